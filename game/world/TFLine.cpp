#include "game/world/TFLine.h"

#include "game/world/TFMapDraw.h"

void TFLine::Draw(VXDrawManager& draw, const VXGeoBoundingBox2D& viewBox, float zoom, u16 colour)
{
    TFMapDraw::Segment(draw, segment, viewBox, zoom, colour);
}
