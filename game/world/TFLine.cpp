/*
 * Draws a line's segment on the screen surface by handing it to the shared shape painter.
 */
#include "game/world/TFLine.h"

#include "game/engine/TFShapePainter.h"

void TFLine::Draw(VXDrawManager& draw, const VXGeoBoundingBox2D& viewBox, float zoom, u16 colour)
{
    TFShapePainter::PaintSegment(draw, VXSURFACE_SCREEN, viewBox, zoom, segment, colour);
}
