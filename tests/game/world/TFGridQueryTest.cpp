/*
 * Checks the grid's spatial queries on grids that the tests size themselves. Map points collected
 * by box are compared with a plain scan over all points, and repulsive points are filtered by
 * layer, box, width and actor kind, also after a removal. The last test runs the walks over a grid
 * that has a size but no cells. The result lists are indexed, so asking twice must not add a
 * member twice.
 */
#include "support/GridLevelLoader.h"

#include "game/world/TFLocation.h"
#include "game/world/TFMapPoint.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace
{

// Random points (kinds 2, 6 and 64, some inactive) against a scan of all of them: the cells of
// a box hold the same members, each once, however often the box is asked for.
TEST(GridQueries, PointsInBoxMatchAScan)
{
    TempDir dir;
    TFFastFindGrid grid;
    // At 64 units a cell this is a map of 768 by 640, the range the random points are drawn from.
    grid.SetSize(12, 10);
    ChunkWriter w;
    grid::GridWriter::WriteStatHunk(w, {{}}); // one layer without areas
    ASSERT_TRUE(grid::LoadGridLevelFile(grid, dir.Write("level.bin", ToBytes(w)), false));
    // The fixed seed gives the same number sequence on every run, so a failing box number can be
    // traced again.
    std::mt19937 rng(11);
    std::vector<TFMapPoint*> all;
    // The kinds act as bit sets: mask 2 matches kinds 2 and 6, mask 4 matches only 6, and 64
    // matches neither.
    const u32 kinds[] = {2, 6, 64};
    for (int i = 0; i < 300; ++i)
    {
        auto* p = new TFMapPoint(VXGeoPoint2D(static_cast<float>(rng() % 768), static_cast<float>(rng() % 640)),
                                 kinds[rng() % 3]);
        p->active = rng() % 5 != 0;
        grid.AddPoint(p, 0, true);
        all.push_back(p);
    }
    grid.Compact();
    for (int q = 0; q < 50; ++q)
    {
        // The corner runs from -60 to 839 across and from -60 to 739 down, so some boxes lie
        // partly or wholly off the map.
        const float x = static_cast<float>(rng() % 900) - 60, y = static_cast<float>(rng() % 800) - 60;
        const VXGeoBoundingBox2D box(x, y, x + static_cast<float>(rng() % 300), y + static_cast<float>(rng() % 300));
        const u32 mask = q % 2 ? 2u : 4u;
        TFIndexedList<TFMapPoint*> got;
        grid.CollectPointsInBox(got, 0, box, mask);
        // The second call fills the same list again and must add nothing.
        grid.CollectPointsInBox(got, 0, box, mask);
        std::set<TFMapPoint*> seen(got.begin(), got.end());
        // The set drops duplicates, so equal sizes mean the list held each pointer once.
        EXPECT_EQ(seen.size(), static_cast<size_t>(got.GetCount()));
        // Points are not filtered by the box: every point of the box's clamped cells counts.
        const i32 x0 = std::clamp(TFFastFindGrid::CellCoordinate(box.min.x), 0, 11);
        const i32 x1 = std::clamp(TFFastFindGrid::CellCoordinate(box.max.x), 0, 11);
        const i32 y0 = std::clamp(TFFastFindGrid::CellCoordinate(box.min.y), 0, grid.GetHeight() - 1);
        const i32 y1 = std::clamp(TFFastFindGrid::CellCoordinate(box.max.y), 0, grid.GetHeight() - 1);
        std::set<TFMapPoint*> expected;
        for (TFMapPoint* p : all)
        {
            const i32 cx = std::clamp(TFFastFindGrid::CellCoordinate(p->point.x), 0, 11);
            const i32 cy = std::clamp(TFFastFindGrid::CellCoordinate(p->point.y), 0, grid.GetHeight() - 1);
            if (p->active && (p->kind & mask) == mask && cx >= x0 && cx <= x1 && cy >= y0 && cy <= y1)
                expected.insert(p);
        }
        EXPECT_EQ(seen, expected) << q;
    }
}

TFLocation At(float x, float y, u16 layer)
{
    TFLocation where;
    where.point = VXGeoPoint2D(x, y);
    where.layer = layer;
    return where;
}

// Returns the ids in the order the grid lists them, so the comparisons below check order too. The
// query must return true even when it finds nothing, as for kind 7.
std::vector<u32> Collected(TFFastFindGrid& grid, u16 layer, u32 actorKind)
{
    TFIndexedList<TFObstacleLine*> out;
    EXPECT_TRUE(grid.CollectStaticRepulsivePoints(out, layer, VXGeoBoundingBox2D(0, 0, 500, 500), actorKind));
    std::vector<u32> ids;
    for (TFObstacleLine* p : out)
        ids.push_back(p->id);
    return ids;
}

TEST(GridQueries, RepulsivePointsByActorKindAndRemoval)
{
    TFFastFindGrid grid;
    grid.SetSize(10, 10);
    // The last argument selects the actor kinds affected: of those asked for below, 0xF reaches
    // 12, 20, 4 and 0, while 0x2 reaches only 20.
    const u32 all = grid.AddStaticRepulsivePoint(At(100, 100, 0), 10, 20, 0xF);
    const u32 soldiers = grid.AddStaticRepulsivePoint(At(200, 100, 0), 10, 20, 0x2);
    const u32 upper = grid.AddStaticRepulsivePoint(At(300, 100, 1), 10, 20, 0xF);
    const u32 flat = grid.AddStaticRepulsivePoint(At(400, 100, 0), 10, 0, 0xF); // no width
    const u32 outside = grid.AddStaticRepulsivePoint(At(600, 100, 0), 10, 20, 0xF);
    (void)flat;
    (void)outside;

    // Each other point drops out for its own reason: soldiers by kind, upper by layer, flat by its
    // zero width and outside because x 600 is past the box's 500.
    EXPECT_EQ(Collected(grid, 0, 12), std::vector<u32>({all}));
    EXPECT_EQ(Collected(grid, 0, 20), std::vector<u32>({all, soldiers}));
    EXPECT_EQ(Collected(grid, 0, 4), std::vector<u32>({all}));
    EXPECT_EQ(Collected(grid, 0, 0), std::vector<u32>({all}));
    EXPECT_TRUE(Collected(grid, 0, 7).empty());
    EXPECT_EQ(Collected(grid, 1, 12), std::vector<u32>({upper}));

    grid.RemoveStaticRepulsivePoint(soldiers);
    grid.RemoveStaticRepulsivePoint(soldiers); // reported, nothing changes
    // The points without width or outside the query box are still stored; only the queries skip
    // them.
    ASSERT_EQ(grid.GetStaticRepulsivePoints().size(), 4u);
    EXPECT_EQ(grid.GetStaticRepulsivePoints()[1].id, upper);
    // The layers are a list parallel to the points. Before the removal it was 0, 0, 1, 0, 0; if it
    // did not shrink at the same index, upper would be looked up with a wrong layer.
    EXPECT_EQ(grid.GetStaticRepulsiveLayers(), std::vector<u16>({0, 1, 0, 0}));
    EXPECT_EQ(Collected(grid, 1, 20), std::vector<u32>({upper}));
}

} // namespace

// A level without motion areas ('STAT') sizes the grid but makes no cells: every box and segment
// walk over the whole map finds nothing instead of reading past the one empty cell.
TEST(GridQueries, AGridWithoutMotionAreasWalksNoCells)
{
    TFFastFindGrid grid;
    grid.SetSize(12, 10);
    grid.Compact();
    // Box and segment both reach beyond the 768 by 640 map at either end, so they would touch its
    // border cells if there were any.
    const VXGeoBoundingBox2D all(-100, -100, 2000, 2000);
    const VXGeoSegment2D across(VXGeoPoint2D(-50, -50), VXGeoPoint2D(900, 700));
    TFIndexedList<TFSector*> sectors;
    TFIndexedList<TFMask*> masks;
    TFIndexedList<TFLine*> lines;
    TFIndexedList<TFSightObstacle*> obstacles;
    grid.CollectSectorsInBox(sectors, 0, all, 0);
    grid.CollectMasksInBox(masks, 0, all);
    grid.CollectLinesAlongSegment(lines, 0, across, 0);
    grid.CollectSightObstaclesAlongSegment(obstacles, 0, across, 0);
    EXPECT_EQ(sectors.GetCount(), 0u);
    EXPECT_EQ(masks.GetCount(), 0u);
    EXPECT_EQ(lines.GetCount(), 0u);
    EXPECT_EQ(obstacles.GetCount(), 0u);
}
