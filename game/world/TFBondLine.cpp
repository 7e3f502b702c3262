/*
 * Loads a line that links two sight obstacles and draws it, with a short highlight after
 * MarkCrossed that Draw counts down.
 */
#include "game/world/TFBondLine.h"

#include "VXLibNG/ReportError.h"
#include "game/engine/TFShapePainter.h"
#include "game/world/TFHunkReader.h"

u32 TFBondLine::Load(VXFile& file, const std::vector<TFSightObstacle*>& obstacles)
{
    TFHunkReader in(file);
    const float x1 = in.S16(), y1 = in.S16(), x2 = in.S16(), y2 = in.S16();
    segment = VXGeoSegment2D(VXGeoPoint2D(x1, y1), VXGeoPoint2D(x2, y2));
    for (TFSightObstacle** slot : {&obstacleA, &obstacleB})
    {
        const u16 index = in.U16();
        // The slot is left as it was, which is null on a newly built line.
        if (index == 65535)
            continue;
        if (index >= obstacles.size())
            ReportError(1, __FILE__, __LINE__, "Broken level: bond line names sight obstacle %u of %u", index,
                        static_cast<u32>(obstacles.size()));
        *slot = obstacles[index];
    }
    // Six 16-bit words were read: four coordinates and two obstacle indices.
    return 12;
}

void TFBondLine::Draw(VXDrawManager& draw, const VXGeoBoundingBox2D& viewBox, float zoom, u16 c)
{
    if (highlight == 0)
    {
        TFLine::Draw(draw, viewBox, zoom, c);
        return;
    }
    // The countdown runs per draw, not by time.
    --highlight;
    for (float dy : {1.0f, -1.0f})
        TFShapePainter::PaintSegment(draw, VXSURFACE_SCREEN, viewBox, zoom,
                                     VXGeoSegment2D(VXGeoPoint2D(segment.p1.x, segment.p1.y + dy),
                                                    VXGeoPoint2D(segment.p2.x, segment.p2.y + dy)),
                                     colour);
}

void TFBondLine::MarkCrossed()
{
    // The colour must be chosen before the count restarts. A first crossing at 0 gives 64000;
    // another three draws later finds 7 and gives 4000.
    colour = highlight > 0 ? 4000 : 64000;
    highlight = 10;
}
