/*
 * Numbers sectors, reads their polygons from level data and draws the outlines. LoadPolygon passes
 * each vertex through AddVertex, which keeps polygon and box in step; a vertex added to the
 * polygon alone could lie outside the box, and Contains would then miss it.
 */
#include "game/world/TFSector.h"

#include "game/world/TFMapDraw.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHunkReader.h"
#include "game/script/TFScriptHandles.h"

#include <algorithm>

u32 TFSector::s_made = 0;

u16 TFSector::NextId()
{
    const u32 made = s_made;
    if (s_made < kOverflowId)
        ++s_made;
    return static_cast<u16>(made);
}

TFSector::TFSector() : id(NextId()) {}

TFSector::TFSector(u32 k) : kind(k), id(NextId()) {}

TFSector::~TFSector()
{
    TFScriptHandles::Release(this);
}

void TFSector::AddVertex(const VXGeoPoint2D& p)
{
    polygon.AddVertex(p);
    // An invalid box is started from the first point instead of being grown.
    if (box.IsValid())
        box.AddPoint(p);
    else
        box = VXGeoBoundingBox2D(p);
}

u32 TFSector::LoadPolygon(VXFile& file, bool clamp)
{
    TFHunkReader in(file);
    in.U8();
    const u16 n = in.U16();
    in.CheckCount(n, 4, "polygon vertices");
    i32 maxX = 0, maxY = 0;
    if (clamp)
    {
        const TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
        // Without a grid both limits are 0, and a clamped polygon collapses onto the origin.
        maxX = grid ? grid->GetWidth() * 64 : 0;
        maxY = grid ? grid->GetHeight() * 64 : 0;
    }
    for (u16 i = 0; i < n; ++i)
    {
        i32 x = in.S16();
        i32 y = in.S16();
        if (clamp)
        {
            x = static_cast<i16>(std::clamp(x, 0, maxX));
            y = static_cast<i16>(std::clamp(y, 0, maxY));
        }
        AddVertex(VXGeoPoint2D(static_cast<float>(x), static_cast<float>(y)));
    }
    in.U8();
    polygon.GetConvexity();
    // Two single bytes and the u16 count make 4, and each vertex adds 4: four vertices take 20.
    return 4u + 4u * n;
}

void TFSector::DrawOutline(VXDrawManager& draw, u16 colour, const VXGeoBoundingBox2D& viewBox, float zoom, u32) const
{
    const u32 n = polygon.GetCount();
    for (u32 i = 0; i < n; ++i)
        TFMapDraw::Segment(draw, VXGeoSegment2D(polygon.GetVertex(i == 0 ? n - 1 : i - 1), polygon.GetVertex(i)),
                           viewBox, zoom, colour);
}
