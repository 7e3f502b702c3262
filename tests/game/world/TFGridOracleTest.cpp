/*
 * Checks the grid's point, dark-sector, box and mask queries against scans over all objects of a
 * layer, on random levels. A seeded generator builds a level that keeps the loader's reference
 * rules, the fixture loads it, and the same random sequence then supplies the query points and
 * boxes. For sectors in a box the scan repeats the grid's rule of answering by cells, while masks
 * are judged by their own boxes. The first mismatch ends the test for that seed.
 */
#include "support/GridLevelLoader.h"

#include "game/world/TFJumpLine.h"
#include "game/world/TFJumpZone.h"
#include "game/world/TFMask.h"
#include "game/world/TFSectorLift.h"
#include "game/world/TFSectorLiftCabin.h"

#include <algorithm>
#include <cfloat>
#include <random>
#include <set>

namespace
{

// A generated level on a 1000 x 700 map: the last cell column and row are partial, and door
// floors and jump zones (read without clamping) reach past the map on every side.
struct Generator
{
    explicit Generator(unsigned seed) : rng(seed) {}

    // Both limits can come up, so Int(0, 5) == 0 holds one time in six.
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    grid::Polygon Box(int x0, int y0, int x1, int y1)
    {
        // The limits bind the first corner only. The size comes on top, so a box asked for up to x
        // = 900 can reach 1200.
        const int ax = Int(x0, x1), ay = Int(y0, y1);
        return Rect(ax, ay, ax + Int(20, 300), ay + Int(20, 200));
    }

    grid::Polygon Quad(int x0, int y0, int x1, int y1)
    {
        // A convex quadrilateral: a box with its corners pulled in.
        const int ax = Int(x0, x1), ay = Int(y0, y1), w = Int(40, 300), h = Int(40, 200);
        // Each vertex stays on a side of its own and moves along it by at most a third, which
        // keeps the outline convex. With w = 300, the first one lies 0 to 100 units from the left
        // corner.
        return {{static_cast<int16_t>(ax + Int(0, w / 3)), static_cast<int16_t>(ay)},
                {static_cast<int16_t>(ax + w), static_cast<int16_t>(ay + Int(0, h / 3))},
                {static_cast<int16_t>(ax + w - Int(0, w / 3)), static_cast<int16_t>(ay + h)},
                {static_cast<int16_t>(ax), static_cast<int16_t>(ay + h - Int(0, h / 3))}};
    }

    grid::Level Make()
    {
        grid::Level level;
        level.layers.resize(2);
        for (auto& areas : level.layers)
            for (int i = Int(3, 6); i > 0; --i)
            {
                grid::MotionArea a;
                a.polygon = Quad(-50, -50, 900, 600);
                a.lift = Int(0, 5) == 0;
                if (Int(0, 1))
                    a.subSectors = {{0, Box(0, 0, 900, 600)}};
                areas.push_back(a);
            }
        // Ids: the areas of both layers with their sub-sectors, then the fallback area.
        std::vector<uint16_t> areaIds;
        // Repeats the loader's numbering: an area takes one id and its sub-sector the next, so if
        // area 0 has a sub-sector, the second area is 2. The walk has to keep the loader's order,
        // layer 0 first.
        uint16_t id = 0;
        for (auto& areas : level.layers)
            for (auto& a : areas)
            {
                // Sub-sector ids are left out, so that doors and jump zones name motion areas, as
                // the loader demands.
                areaIds.push_back(id);
                if (a.lift)
                    liftIds.push_back(id);
                id = static_cast<uint16_t>(id + 1 + a.subSectors.size());
            }
        id++; // fallback
        // Only areas marked as lifts get an entry, because a lift entry that names a plain area
        // ends the program.
        for (uint16_t lift : liftIds)
            level.lifts.push_back({lift, 1, Box(0, 0, 900, 600), {}, 0});
        id = static_cast<uint16_t>(id + liftIds.size());
        auto anyArea = [&] { return areaIds[static_cast<size_t>(Int(0, static_cast<int>(areaIds.size()) - 1))]; };
        grid::FarmEntry loose;
        for (int i = Int(1, 4); i > 0; --i)
        {
            grid::Door d;
            d.polygon = Box(-100, -100, 1000, 700);
            // The layer is drawn apart from the sector, so an end may name an area together with
            // the layer it is not on.
            d.a = {10, 10, anyArea(), static_cast<uint16_t>(Int(0, 1))};
            d.b = {20, 20, anyArea(), static_cast<uint16_t>(Int(0, 1))};
            loose.doors.push_back(d);
        }
        level.farm = {loose};
        for (int i = Int(2, 4); i > 0; --i)
            level.jumpZones.push_back({Box(-100, -100, 1000, 700), anyArea(), static_cast<uint16_t>(Int(0, 1)), 0});
        for (uint16_t z = 0; z < level.jumpZones.size(); ++z)
        {
            // Pairs form a ring, for three zones 0-1, 1-2 and 2-0. Each zone thus has a jump line,
            // without which the loader ends the program, and with at least two zones none is
            // paired with itself.
            const auto other = static_cast<uint16_t>((z + 1) % level.jumpZones.size());
            const int16_t x = static_cast<int16_t>(Int(0, 900)), y = static_cast<int16_t>(Int(0, 600));
            level.jumpPairs.push_back({{x, y, 10, static_cast<int16_t>(x + 40), y, 10, z},
                                       {y, x, 0, static_cast<int16_t>(y + 30), x, 0, other}, 0});
        }
        for (int i = Int(1, 3); i > 0; --i)
            level.darks.push_back({static_cast<uint16_t>(Int(0, 1)), Box(-50, -50, 900, 600), 0xFFFFFFFF});
        for (int i = Int(5, 20); i > 0; --i)
        {
            grid::Mask m;
            // Layer 2 lies above the two layers that hold areas; the box queries go up to it as
            // well.
            m.layer = static_cast<uint16_t>(Int(0, 2));
            m.flags = static_cast<uint8_t>(Int(0, 1) | 4);
            m.x = static_cast<int16_t>(Int(-100, 1000));
            m.y = static_cast<int16_t>(Int(-100, 700));
            m.width = static_cast<int16_t>(Int(1, 400));
            m.height = static_cast<int16_t>(Int(1, 300));
            if (m.flags & 1)
                m.first = {{m.x, static_cast<int16_t>(m.y + m.height)},
                           {static_cast<int16_t>(m.x + m.width), static_cast<int16_t>(m.y + m.height)}};
            level.masks.push_back(m);
        }
        return level;
    }

    std::mt19937 rng;
    // Filled by Make and not emptied, so use a generator for one level: a second Make would also
    // write lift entries for the ids of the first.
    std::vector<uint16_t> liftIds;
};

class DayHost : public TFGridHost
{
public:
    u32 GetAmbiance() const override { return 1; }
};

// Gives the cells under a box as row times width plus column. Each coordinate is clamped by
// itself, so a box off the map falls on border cells instead of none: x from -300 to -100 becomes
// column 0 at both ends.
std::set<i32> CellRange(const TFFastFindGrid& g, const VXGeoBoundingBox2D& box)
{
    std::set<i32> cells;
    const i32 x0 = std::clamp(TFFastFindGrid::CellCoordinate(box.min.x), 0, g.GetWidth() - 1);
    const i32 x1 = std::clamp(TFFastFindGrid::CellCoordinate(box.max.x), 0, g.GetWidth() - 1);
    const i32 y0 = std::clamp(TFFastFindGrid::CellCoordinate(box.min.y), 0, g.GetHeight() - 1);
    const i32 y1 = std::clamp(TFFastFindGrid::CellCoordinate(box.max.y), 0, g.GetHeight() - 1);
    for (i32 y = y0; y <= y1; ++y)
        for (i32 x = x0; x <= x1; ++x)
            cells.insert(y * g.GetWidth() + x);
    return cells;
}

class GridOracleTest : public GridLevelTest, public testing::WithParamInterface<unsigned>
{
};

TEST_P(GridOracleTest, PointAndBoxAnswersMatchAScanOfAllObjects)
{
    Generator gen(GetParam());
    DayHost day;
    TFFastFindGrid& g = Load(gen.Make(), &day, 15, 10); // 1000 x 700: 15.6 x 10.9 cells
    const VXGeoPoint2D ref(static_cast<float>(gen.Int(0, 1000)), static_cast<float>(gen.Int(0, 700)));

    for (int i = 0; i < 3000; ++i)
    {
        // Whole numbers, like the polygon corners, so that points also land exactly on edges and
        // corners, where two methods most easily disagree. The range goes 300 units past the map
        // on each side.
        const VXGeoPoint2D p(static_cast<float>(gen.Int(-300, 1300)), static_cast<float>(gen.Int(-300, 1000)));
        for (u16 layer = 0; layer < 2; ++layer)
        {
            TFSector* fromGrid = nullptr;
            TFSector* fromScan = nullptr;
            const u16 a = g.FindSectorOnLayer(p, ref, layer, fromGrid);
            const u16 b = grid::ScanSectorsOnLayer(g, p, ref, layer, fromScan);
            ASSERT_EQ(a, b) << p.x << "," << p.y << " layer " << layer;
            ASSERT_EQ(fromGrid, fromScan);

            bool dark = false;
            for (TFSector* s : g.GetLayer(layer)->sectors)
                dark = dark || ((s->kind & TF_SECTOR_DARK) && s->polygon.IsPointInside(p));
            ASSERT_EQ(g.IsPointInDarkSector(p, layer), dark) << p.x << "," << p.y;
        }
        // Over the layers: the top layer with an answer decides.
        TFSector* out = nullptr;
        u16 layerOut = 0;
        // 65534 from a layer means that the next lower one is asked; another result is final. If
        // both layers pass, 65535 stands for the sector and for the layer.
        u16 expected = 65535, expectedLayer = 65535;
        for (i32 layer = 1; layer >= 0; --layer)
        {
            TFSector* s = nullptr;
            const u16 r = grid::ScanSectorsOnLayer(g, p, ref, static_cast<u16>(layer), s);
            if (r == 65534)
                continue;
            expected = r, expectedLayer = static_cast<u16>(layer);
            break;
        }
        ASSERT_EQ(g.FindSectorUnderPoint(p, ref, out, layerOut), expected);
        ASSERT_EQ(layerOut, expectedLayer);
    }

    for (int i = 0; i < 500; ++i)
    {
        const float x = static_cast<float>(gen.Int(-200, 1100)), y = static_cast<float>(gen.Int(-200, 800));
        // Sizes run from 0 to 512 units, the width of eight cells, so a box can also be a single
        // point.
        const VXGeoBoundingBox2D box(x, y, x + static_cast<float>(gen.Int(0, 512)),
                                     y + static_cast<float>(gen.Int(0, 512)));
        const u16 layer = static_cast<u16>(gen.Int(0, 2));
        const u32 mask = i % 2 ? TF_SECTOR_FLOOR_LEVEL : kWalkableMotionArea;

        TFIndexedList<TFSector*> sectors;
        g.CollectSectorsInBox(sectors, layer, box, mask);
        g.CollectSectorsInBox(sectors, layer, box, mask); // a second pass adds nothing
        // The set drops repeats, so a size below the list's count would mean that a sector was
        // listed twice.
        std::set<TFSector*> got(sectors.begin(), sectors.end());
        ASSERT_EQ(got.size(), static_cast<size_t>(sectors.GetCount())) << "no duplicates";
        std::set<TFSector*> want;
        const std::set<i32> queryCells = CellRange(g, box);
        if (const TFGridLayer* l = g.GetLayer(layer))
            for (TFSector* s : l->sectors)
            {
                // A sector needs all bits of the mask, not just one of them.
                if (!s->active || (s->kind & mask) != mask)
                    continue;
                // A sector is wanted when its polygon meets a cell that lies in both ranges, even
                // if it misses the query box. With a query from 0 to 10 and a polygon from 40 to
                // 60 on both axes, both lie in cell 0 and the sector is wanted.
                for (i32 c : CellRange(g, s->box))
                {
                    const i32 cx = c % g.GetWidth(), cy = c / g.GetWidth();
                    // Tests the true square of the cell, so a floor wholly off the map, whose
                    // range was clamped to border cells, is not wanted.
                    if (queryCells.count(c) &&
                        s->polygon.IntersectsBox(VXGeoBoundingBox2D(cx * 64.0f, cy * 64.0f, cx * 64.0f + 64, cy * 64.0f + 64)))
                        want.insert(s);
                }
            }
        ASSERT_EQ(got, want);

        TFIndexedList<TFMask*> masks;
        g.CollectMasksInBox(masks, layer, box);
        std::set<TFMask*> gotMasks(masks.begin(), masks.end());
        ASSERT_EQ(gotMasks.size(), static_cast<size_t>(masks.GetCount()));
        std::set<TFMask*> wantMasks;
        // No cell rule here: the mask's own box must meet the query box. If the grid has no such
        // layer, nothing is wanted.
        if (const TFGridLayer* l = g.GetLayer(layer))
            for (TFMask* m : l->masks)
                if (m->active && (m->flags & TF_MASK_VIEW_CONE) && m->box.Intersects(box))
                    wantMasks.insert(m);
        ASSERT_EQ(gotMasks, wantMasks);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, GridOracleTest, testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

} // namespace
