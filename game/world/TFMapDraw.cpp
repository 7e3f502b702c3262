/*
 * Turns a map segment into view coordinates and draws it, or draws nothing when clipping leaves no
 * segment.
 */
#include "game/world/TFMapDraw.h"

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXGeoShape2D.h"

void TFMapDraw::Segment(VXDrawManager& draw, const VXGeoSegment2D& segment, const VXGeoBoundingBox2D& viewBox,
                        float zoom, u16 colour)
{
    const VXGeoShape2D clipped = viewBox.ClipSegment(segment);
    const VXGeoSegment2D* s = clipped.GetSegment();
    if (!s)
        return;
    // With the view's corner at (100, 50) and zoom 2, map point (110, 60) becomes (10, 10), then
    // (20, 20).
    VXGeoPoint2D a(s->p1.x - viewBox.min.x, s->p1.y - viewBox.min.y);
    VXGeoPoint2D b(s->p2.x - viewBox.min.x, s->p2.y - viewBox.min.y);
    if (zoom != 1.0f)
    {
        a = VXGeoPoint2D(a.x * zoom, a.y * zoom);
        b = VXGeoPoint2D(b.x * zoom, b.y * zoom);
    }
    draw.DrawLine(0, a, b, colour);
}
