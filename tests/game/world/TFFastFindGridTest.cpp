/*
 * Checks how the grid lays out its cells and how it turns level files into sectors, lines, points
 * and masks. The first tests call the grid's cell arithmetic directly. The later ones fill in a
 * level description, have it written out as bytes and read back, then compare what the grid holds.
 * Sector ids run through them all: motion areas take the first ids in layer order, the fallback
 * area the next, and other records follow, so adding an area shifts the later numbers. Bushes,
 * seek spots and archery sectors land in static lists shared by all grids, and one test is about
 * who empties them.
 */
#include "support/GridLevelLoader.h"

#include "game/world/TFBondLine.h"
#include "game/world/TFBushMarker.h"
#include "game/world/TFJumpLine.h"
#include "game/world/TFJumpZone.h"
#include "game/world/TFMask.h"
#include "game/world/TFMotionEdgeLine.h"
#include "game/world/TFObstacleLine.h"
#include "game/world/TFSectorArchery.h"
#include "game/world/TFSectorBuilding.h"
#include "game/world/TFSectorScript.h"
#include "game/world/TFSectorText.h"
#include "game/world/TFSeekLocation.h"
#include "game/world/TFTacticLists.h"

#include <memory>
#include <random>
#include <set>

namespace
{

TEST(FastFindGrid, SizeAddsFourRowsBelowTheMap)
{
    // 480 / 64 is 7 in whole numbers, so the half row at the bottom is dropped. The height becomes
    // 7 + 4 = 11 rows, while the map box covers just the 7 map rows and ends at 7 * 64 - 1 = 447.
    TFFastFindGrid g;
    g.SetSize(640 / 64, 480 / 64);
    EXPECT_EQ(g.GetWidth(), 10);
    EXPECT_EQ(g.GetHeight(), 11);
    EXPECT_EQ(g.GetMapBox().min, VXGeoPoint2D(0, 0));
    EXPECT_EQ(g.GetMapBox().max, VXGeoPoint2D(639, 447));
}

TEST(FastFindGrid, CellCoordinatesTruncateToSixteenBitsAndShift)
{
    // The fraction is cut towards zero first, then the shift rounds down: -63.9 becomes -63 and
    // lands in cell -1, not 0. 40000 does not fit in sixteen signed bits, so it wraps to 40000 -
    // 65536 = -25536, and -25536 / 64 = -399. Callers therefore have to clamp the result before
    // using it as an index.
    const struct
    {
        float v;
        i32 cell;
    } cases[] = {{0, 0}, {63.9f, 0}, {64, 1}, {-1, -1}, {-63.9f, -1}, {-64, -1}, {-65, -2}, {40000, -399}, {1e20f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(TFFastFindGrid::CellCoordinate(c.v), c.cell) << c.v;
}

// The walk visits exactly the cells of the clamped bounding cells whose box the segment meets,
// row by row and left to right.
TEST(FastFindGrid, SegmentWalkMatchesTheCellTest)
{
    TFFastFindGrid g;
    g.SetSize(20, 15);
    // The fixed seed repeats the generator's sequence on each run, so a failing segment comes back
    // when the test is run again.
    std::mt19937 rng(7);
    auto coord = [&](int lo, int hi) {
        // Half of the ends on cell borders, where the closed boxes touch.
        const int v = std::uniform_int_distribution<int>(lo, hi)(rng);
        // Snapping goes towards zero: 700 becomes 640, and -100 becomes -64 because the remainder
        // of a negative number is negative. The ranges reach past the 1280 wide map on both sides,
        // so the clamping is exercised too.
        return static_cast<float>(rng() % 2 ? v - v % 64 : v);
    };
    for (int i = 0; i < 4000; ++i)
    {
        const VXGeoSegment2D s(VXGeoPoint2D(coord(-100, 1400), coord(-100, 1300)),
                               VXGeoPoint2D(coord(-100, 1400), coord(-100, 1300)));
        std::vector<std::pair<i32, i32>> walked;
        g.ForEachSegmentCell(s, [&](i32 cx, i32 cy) { walked.emplace_back(cx, cy); });
        std::vector<std::pair<i32, i32>> expected;
        const VXGeoBoundingBox2D box(s);
        // The cell range comes from the segment's ends, not from touching boxes. A vertical
        // segment at x = 64 touches the closed box of column 0, yet both its ends give column 1,
        // so column 0 is not expected. Rows clamp to 18 because 15 map rows plus 4 make 19.
        const i32 x0 = std::clamp(TFFastFindGrid::CellCoordinate(std::min(s.p1.x, s.p2.x)), 0, 19);
        const i32 x1 = std::clamp(TFFastFindGrid::CellCoordinate(std::max(s.p1.x, s.p2.x)), 0, 19);
        const i32 y0 = std::clamp(TFFastFindGrid::CellCoordinate(std::min(s.p1.y, s.p2.y)), 0, 18);
        const i32 y1 = std::clamp(TFFastFindGrid::CellCoordinate(std::max(s.p1.y, s.p2.y)), 0, 18);
        for (i32 cy = y0; cy <= y1; ++cy)
            for (i32 cx = x0; cx <= x1; ++cx)
                if (s.IntersectsBox(VXGeoBoundingBox2D(cx * 64.0f, cy * 64.0f, cx * 64.0f + 64, cy * 64.0f + 64)))
                    expected.emplace_back(cx, cy);
        // Comparing vectors checks the order of the visits and that no cell comes twice, not just
        // which cells were met.
        ASSERT_EQ(walked, expected) << s.p1.x << "," << s.p1.y << " - " << s.p2.x << "," << s.p2.y;
    }
}

class GridHunkTest : public GridLevelTest
{
protected:
    // The base for most tests below. The walkway lies over the meadow but on layer 1, so the same
    // point can belong to either. Records that tests add get ids from 3 on, and the extra layer
    // behind the two real ones has index 2.
    static grid::Level TwoLayers()
    {
        grid::Level level;
        grid::MotionArea meadow;
        meadow.polygon = Rect(0, 0, 1279, 959);
        grid::MotionArea walkway;
        walkway.polygon = Rect(400, 270, 800, 330);
        level.layers = {{meadow}, {walkway}}; // ids 0, 1; fallback 2
        return level;
    }
};

// With no motion areas the fallback area takes id 0. Layer 0 then exists although the layer count
// is 0: it is the extra one, kept one past the count.
TEST_F(GridHunkTest, NoLayersStillMakeTheFallbackAreaAndTheExtraLayer)
{
    TFFastFindGrid& g = Load(grid::Level{});
    EXPECT_EQ(g.GetLayerCount(), 0);
    ASSERT_NE(g.GetFallbackMotionArea(), nullptr);
    EXPECT_EQ(g.GetSector(0), g.GetFallbackMotionArea());
    EXPECT_NE(g.GetLayer(0), nullptr);
    EXPECT_EQ(g.GetLayer(1), nullptr);
}

TEST_F(GridHunkTest, MotionAreasMakeCornersEdgesAndEntries)
{
    grid::Level level;
    grid::MotionArea ell; // an L: one reflex corner at (100, 100)
    ell.polygon = {{0, 0}, {200, 0}, {200, 100}, {100, 100}, {100, 200}, {0, 200}};
    // The wall is kept as a record of the area's entry and adds no corner or edge. The sub-sector
    // with mask 5 is what cuts the hole, so the counts below are 4 + 1 corners and 6 + 4 lines.
    ell.walls = {{0, 0, 10, 10}};
    ell.lock = 1;
    ell.subSectors = {{5, Rect(20, 20, 60, 60)}};
    level.layers = {{ell}};
    TFFastFindGrid& g = Load(level);

    const TFGridLayer* l = g.GetLayer(0);
    std::vector<VXGeoPoint2D> corners;
    for (TFMapPoint* p : l->points)
        corners.push_back(p->point);
    // The hole's four corners stand out into the area; the area's only one is the reflex one.
    ASSERT_EQ(corners.size(), 5u);
    EXPECT_EQ(corners[0], VXGeoPoint2D(100, 100));
    EXPECT_EQ(l->lines.count, 6 + 4);
    auto* edge = static_cast<TFMotionEdgeLine*>(l->lines.items[1]); // (0,0) -> (200,0)
    EXPECT_EQ(edge->kind, 0x83u);
    EXPECT_EQ(edge->sectorId, 0);
    EXPECT_EQ(edge->normal, VXGeoVector2D(0, 1)) << "into the walkable side";
    // The area's six edges fill places 0 to 5, so place 7 is one of the hole's. The hole has an id
    // of its own, the one after its area.
    auto* holeEdge = static_cast<TFMotionEdgeLine*>(l->lines.items[7]);
    EXPECT_EQ(holeEdge->kind, 0x82u);
    EXPECT_EQ(holeEdge->sectorId, 1);

    // Loading makes an entry in both the active and the inactive lists, but the hole's record
    // hangs on the active entry and the inactive one has none.
    auto& entries = g.GetActiveAreas();
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_EQ(entries[0].size(), 1u);
    EXPECT_EQ(entries[0][0]->area->animationLock, 1);
    EXPECT_EQ(entries[0][0]->walls.size(), 1u);
    ASSERT_EQ(entries[0][0]->subSectors.GetCount(), 1);
    EXPECT_EQ((*entries[0][0]->subSectors.GetAt(0))->doorMask, 5u);
    EXPECT_EQ(g.GetInactiveAreas()[0].size(), 1u);
    EXPECT_EQ(g.GetInactiveAreas()[0][0]->subSectors.GetCount(), 0);

    TFSector* out = nullptr;
    // Two answers mean no sector: 65535 for a point in a hole of an area, 65534 where no area
    // covers the point, as in the notch of the L at (150, 150).
    EXPECT_EQ(g.FindSectorOnLayer(VXGeoPoint2D(40, 40), VXGeoPoint2D(), 0, out), 65535) << "a hole";
    EXPECT_EQ(g.FindSectorOnLayer(VXGeoPoint2D(150, 50), VXGeoPoint2D(), 0, out), 0);
    EXPECT_EQ(g.FindSectorOnLayer(VXGeoPoint2D(150, 150), VXGeoPoint2D(), 0, out), 65534);
    EXPECT_EQ(g.FindSectorOnLayer(VXGeoPoint2D(150, 50), VXGeoPoint2D(), 1, out), 65534) << "past the tables";
}

TEST_F(GridHunkTest, MaterialsLightAndBondsFollowTheirRecords)
{
    struct Ambiance : TFGridHost
    {
        u32 GetAmbiance() const override { return 2; }
    } night;
    grid::Level level = TwoLayers();
    level.materials = {{12, Rect(0, 0, 100, 100)}, {3, Rect(100, 0, 200, 100)}}; // ids 3, 4
    // The darks take ids 5 to 7. The third has mask 4 and also covers (5, 5) on layer 0, so the
    // check there also shows that mask 4 does not match ambiance 2.
    level.darks = {{0, Rect(0, 0, 50, 50), 0}, {1, Rect(0, 0, 50, 50), 0xFFFFFFFF}, {0, Rect(0, 0, 9, 9), 4}};
    level.defaultMaterials = {0};
    // 65535 names no obstacle, so the bond's ends stay null while the line itself is still made.
    level.bonds = {{{10, 10, 30, 30}, 65535, 65535, 1}};
    m_grid.reset();
    TFFastFindGrid& g = Load(level, &night);
    auto* first = static_cast<TFSectorText*>(g.GetSector(3));
    EXPECT_EQ(first->material, g.GetDefaultMaterial()) << "a material of 9 or more";
    EXPECT_TRUE(g.GetMaterials().empty()) << "emptied by compaction";
    EXPECT_EQ(g.GetSector(4)->kind, 0x90u) << "kept though no obstacle uses it";
    // The point lies inside the second material's rectangle, and still the default comes back.
    EXPECT_EQ(g.GetMaterialAt(VXGeoPoint2D(150, 50), 0), g.GetDefaultMaterial()) << "never entered into cells";

    EXPECT_FALSE(g.IsPointInDarkSector(VXGeoPoint2D(5, 5), 0)) << "mask 0 is never lit";
    EXPECT_TRUE(g.IsPointInDarkSector(VXGeoPoint2D(5, 5), 1));
    EXPECT_EQ(g.GetSector(5), nullptr);

    // The walkway's four edges come first, so the bond is at place 4.
    ASSERT_EQ(g.GetLayer(1)->lines.count, 4 + 1);
    auto* bond = dynamic_cast<TFBondLine*>(g.GetLayer(1)->lines.items[4]);
    ASSERT_NE(bond, nullptr);
    EXPECT_EQ(bond->obstacleA, nullptr);
    TFIndexedList<TFLine*> lines;
    // The segment crosses the bond at (20, 20). The walkway's edges start at x = 400 and stay out
    // of reach.
    g.CollectLinesAlongSegment(lines, 1, VXGeoSegment2D(VXGeoPoint2D(0, 20), VXGeoPoint2D(40, 20)), 0xC);
    EXPECT_EQ(lines.GetCount(), 1);
}

TEST_F(GridHunkTest, BuildingsStandOnTheTopLayer)
{
    grid::Level level = TwoLayers();
    grid::Door d;
    d.type = 4;
    d.polygon = Rect(10, 10, 40, 40);
    d.a = {20, 50, 0, 0};
    d.x = 20, d.y = 30;
    // The record gives layer 0 for this end, yet the building and the door's floor must come out
    // on layer 1, the highest real layer.
    d.b = {20, 10, 65535, 0};
    level.farm = {{true, {d}}};
    TFFastFindGrid& g = Load(level);
    ASSERT_EQ(g.GetBuildings().size(), 1u);
    EXPECT_EQ(g.GetBuildings()[0]->layer, 1);
    EXPECT_EQ(g.GetSector(g.GetBuildings()[0]->id), g.GetBuildings()[0]);
    // Its door's floor lies on the higher of its ends' layers: the building's.
    const TFGridLayer* top = g.GetLayer(1);
    EXPECT_EQ(top->sectors.items[top->sectors.count - 1]->kind, 0x1040u);
}

TEST_F(GridHunkTest, TacticHunkSkipsUnknownSubHunksAndStartsAfresh)
{
    grid::Level level = TwoLayers();
    // A well-formed hunk with a tag the reader does not know and four bytes of content. The second
    // tactic hunk after it can be read just if the reader steps over exactly this much.
    ChunkWriter unknown;
    unknown.Begin("XXXX", 7);
    unknown.U32(0xDEADBEEF);
    unknown.End();
    grid::Tactic t;
    t.bushes = {{100, 100, 0, 5}, {200, 200, 65535, -1}};
    t.seekSpots = {{10, 10, 0, 0, 3}, {15, 10, 0, 0, 4}};
    ChunkWriter w;
    grid::GridWriter::WriteStatHunk(w, level.layers);
    grid::GridWriter::WriteTacticHunk(w, t, {unknown.Data()});
    grid::Tactic second;
    second.bushes = {{300, 300, 1, 9}};
    grid::GridWriter::WriteTacticHunk(w, second);
    TFFastFindGrid& g = LoadBytes(ToBytes(w));

    ASSERT_EQ(TFTacticLists::Bushes().size(), 1u) << "the second 'HIRN' emptied the lists first";
    EXPECT_EQ(TFTacticLists::Bushes()[0]->value, 9);
    // The sector comes from the number in the record, not from the position: (300, 300) is outside
    // the walkway, which starts at x = 400.
    EXPECT_EQ(TFTacticLists::Bushes()[0]->sector, g.GetSector(1));
    // The box reaches 100 to the left of the bush but only about 57.36 upwards.
    EXPECT_EQ(TFTacticLists::Bushes()[0]->box.min, VXGeoPoint2D(200, 300 - 57.357643f));
    EXPECT_TRUE(TFTacticLists::SeekLocations().empty());
}

// Bushes, seek spots and archery sectors point into the sectors of the grid that read them:
// the next level's grid starts with its own, and they go with their grid.
TEST(GridTacticLists, TheListsGoWithTheirGrid)
{
    TempDir dir;
    // Writes a level with the given number of bushes. The counts differ between the two files, so
    // the list's size tells whose entries it holds.
    auto level = [&](const char* name, int bushes) {
        grid::Level l;
        grid::MotionArea meadow;
        meadow.polygon = Rect(0, 0, 1279, 959);
        l.layers = {{meadow}};
        for (int i = 0; i < bushes; ++i)
            l.tactic.bushes.push_back({static_cast<int16_t>(100 + 50 * i), 100, 0, 1});
        l.tactic.seekSpots = {{10, 10, 0, 0, 3}};
        l.tactic.archery = {{0, Rect(100, 800, 200, 900), {}}};
        ChunkWriter w;
        grid::GridWriter::WriteLevel(w, l);
        return dir.Write(name, ToBytes(w));
    };
    const std::string first = level("first.bin", 2), second = level("second.bin", 3);

    TFFastFindGrid::ResetIdCounters();
    auto older = std::make_unique<TFFastFindGrid>();
    older->SetSize(20, 15);
    LoadGridFile(*older, first);
    ASSERT_EQ(TFTacticLists::Bushes().size(), 2u);
    {
        // The older grid is still alive here. Ids start again from 0, so that the newer grid's
        // meadow is sector 0.
        TFFastFindGrid::ResetIdCounters();
        TFFastFindGrid newer;
        newer.SetSize(20, 15);
        LoadGridFile(newer, second);
        // A grid that no longer owns the lists must not empty them when it goes. Three bushes, not
        // five, also show that the second load replaced the first's entries.
        older.reset(); // the lists are the newer grid's now: they stay
        ASSERT_EQ(TFTacticLists::Bushes().size(), 3u);
        EXPECT_EQ(TFTacticLists::Bushes()[0]->sector, newer.GetSector(0));
        ASSERT_EQ(TFTacticLists::ArcherySectors().size(), 1u);
    }
    EXPECT_TRUE(TFTacticLists::Bushes().empty());
    EXPECT_TRUE(TFTacticLists::SeekLocations().empty());
    EXPECT_TRUE(TFTacticLists::ArcherySectors().empty());
}

TEST_F(GridHunkTest, SeekSpotsAndFallbackSectorsKeepTheirOrder)
{
    grid::Level level = TwoLayers();
    // The same 65535 is treated in two ways: a bush falls back to the fallback area, a seek spot
    // keeps a null sector and just its layer. Code that uses seek spots has to expect the null.
    level.tactic.bushes = {{200, 200, 65535, -1}};
    level.tactic.seekSpots = {{10, 10, 0, 0, 3}, {15, 10, 65535, 1, 4}};
    TFFastFindGrid& g = Load(level);
    EXPECT_EQ(TFTacticLists::Bushes()[0]->sector, g.GetFallbackMotionArea());
    ASSERT_EQ(TFTacticLists::SeekLocations().size(), 2u);
    EXPECT_EQ(TFTacticLists::SeekLocations()[1]->sector, nullptr);
    EXPECT_EQ(TFTacticLists::SeekLocations()[1]->layer, 1);
}

TEST_F(GridHunkTest, JumpLinesLieOnTheirPartnersLayer)
{
    grid::Level level = TwoLayers();
    level.jumpZones = {{Rect(0, 0, 100, 100), 0, 0, 0}, {Rect(400, 270, 500, 300), 1, 1, 0}};
    // The first line has height 0 and names zone 0, the second has height 30 and names zone 1. The
    // value of the first is 30 - 0 = 30.
    level.jumpPairs = {{{10, 10, 0, 90, 10, 0, 0}, {410, 280, 30, 490, 280, 30, 1}, 7}};
    TFFastFindGrid& g = Load(level);
    auto* ground = static_cast<TFJumpZone*>(g.GetSector(3));
    TFJumpLine* fromGround = ground->jumpLines.at(0);
    EXPECT_EQ(fromGround->layer, 1) << "the line naming the layer-0 zone";
    EXPECT_EQ(fromGround->GetStartArea(), g.GetSector(1));
    EXPECT_EQ(fromGround->partner->layer, 0);
    EXPECT_EQ(fromGround->pairFlag, 7);
    EXPECT_EQ(ground->GetLineValue(fromGround), 30.0f);
    EXPECT_EQ(ground->GetLineValue(fromGround->partner), 0.0f) << "a line of another zone";
    auto* walkway = static_cast<TFSectorMotionArea*>(g.GetSector(1));
    EXPECT_EQ(walkway->jumpLines.GetCount(), 1);
    EXPECT_EQ(walkway->doors.GetCount(), 1) << "the jump passage touches it";
}

TEST_F(GridHunkTest, ScriptZonesOfFewPointsStayOutOfTheCells)
{
    grid::Level level = TwoLayers();
    level.locations = {{50, 60, 65535, 1}};
    // Locations take no sector id, so the zones get 3 and 4, although all three count as script
    // objects.
    level.scriptZones = {{Rect(0, 0, 100, 200), 0, 0, "Gate"}, {{{0, 0}, {5, 5}}, 0, 1, ""}};
    TFFastFindGrid& g = Load(level);
    ASSERT_EQ(g.GetScriptObjects().size(), 3u);
    auto* zone = static_cast<TFSectorScript*>(g.GetSector(3));
    EXPECT_EQ(zone->className, "Gate");
    // The corner read as 200 is stored about 0.00035 higher, and the exact comparison pins that
    // shift.
    EXPECT_EQ(zone->polygon.GetVertex(2).y, 200.000348367f);
    EXPECT_EQ(g.GetLayer(0)->sectors.count, 2) << "meadow and the first zone";
    EXPECT_EQ(g.GetLayer(1)->sectors.count, 1) << "the two-point zone is not entered";
    EXPECT_NE(g.GetSector(4), nullptr) << "but kept";
    EXPECT_EQ(g.GetLayer(1)->points.count, 1) << "the location";
}

TEST_F(GridHunkTest, MasksWithASecondOutlineAlsoLieOnTheExtraLayer)
{
    grid::Level level = TwoLayers();
    level.obstacles = {grid::GridWriter::Prism(Rect(100, 100, 200, 200), 60.0f)};
    grid::Mask both;
    both.flags = 0x1 | 0x2 | 0x4;
    both.first = {{100, 200}, {200, 200}};
    both.second = {{100, 150}, {150, 190}, {200, 150}};
    both.x = 100, both.y = 40, both.width = 100, both.height = 160;
    both.data = {1, 2, 3};
    grid::Mask lonely = both;
    lonely.flags = 0x2 | 0x10; // obstacle mask without obstacles
    level.masks = {both, lonely};
    TFFastFindGrid& g = Load(level);

    const TFGridLayer* extra = g.GetLayer(2);
    ASSERT_EQ(extra->masks.count, 0) << "entered into cells only";
    TFIndexedList<TFMask*> found;
    // Asks for the cell on the extra layer, where the mask is found although that layer's own list
    // is empty. The lonely mask does not turn up here.
    g.CollectMasksInCell(found, g.GetCellIndex(VXGeoPoint2D(150, 150), 2), 0);
    ASSERT_EQ(found.GetCount(), 1);
    TFMask* mask = *found.GetAt(0);
    EXPECT_EQ(mask->GetValue(2), 3);
    EXPECT_EQ(mask->baseLine, 200.0f);
    EXPECT_EQ(g.GetLayer(0)->masks.count, 2);
    EXPECT_EQ(g.GetLayer(0)->masks.items[1]->flags, 0x10u) << "lost its second outline";

    found.Clear();
    g.CollectMasksInBox(found, 0, VXGeoBoundingBox2D(0, 0, 1000, 1000));
    // The mask's rectangle spans columns 1 to 3 and rows 0 to 3, so the search must drop repeats.
    // Layer 0 lists two masks, but the lonely one is not among the results.
    EXPECT_EQ(found.GetCount(), 1) << "once, though in many cells";
    // Switching off this mask empties the result, so it was the one found above. The flag is
    // looked at during the search, with no need to enter the mask into the cells again.
    mask->active = 0;
    found.Clear();
    g.CollectMasksInBox(found, 0, VXGeoBoundingBox2D(0, 0, 1000, 1000));
    EXPECT_EQ(found.GetCount(), 0);
}

} // namespace
