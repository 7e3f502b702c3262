#include "support/GridLevelLoader.h"

#include "game/world/TFBondLine.h"
#include "game/world/TFBushMarker.h"
#include "game/world/TFDoor.h"
#include "game/world/TFJumpLine.h"
#include "game/world/TFJumpPassage.h"
#include "game/world/TFJumpZone.h"
#include "game/world/TFLocation.h"
#include "game/world/TFMask.h"
#include "game/world/TFSectorArchery.h"
#include "game/world/TFSectorBuilding.h"
#include "game/world/TFSectorDark.h"
#include "game/world/TFSectorLift.h"
#include "game/world/TFSectorLiftCabin.h"
#include "game/world/TFSectorScript.h"
#include "game/world/TFSectorSight.h"
#include "game/world/TFSectorText.h"
#include "game/world/TFSeekLocation.h"
#include "game/world/TFSightObstacle.h"
#include "tools/DemoGrid.h"

#include <cmath>

namespace
{

// Ambiance 1 is day, 2 night.
class AmbianceHost : public TFGridHost
{
public:
    explicit AmbianceHost(u32 ambiance) : m_ambiance(ambiance) {}
    u32 GetAmbiance() const override { return m_ambiance; }

private:
    u32 m_ambiance;
};

class DemoGridTest : public GridLevelTest
{
protected:
    TFFastFindGrid& LoadDemo(u32 ambiance = 1)
    {
        m_host = std::make_unique<AmbianceHost>(ambiance);
        return Load(grid::DemoLevel(), m_host.get(), grid::kDemoWidthCells, grid::kDemoHeightCells);
    }

    std::unique_ptr<AmbianceHost> m_host;
};

TEST_F(DemoGridTest, SectorIdsFollowTheReadersOrder)
{
    TFFastFindGrid& g = LoadDemo();
    struct Expect
    {
        u16 id;
        u32 kind;
    };
    const Expect table[] = {
        {0, 0x43},     {1, 0x42},     {2, 0x42},     {3, 0x243},    {4, 0x43},     {5, 0x3},      {6, 0x90},
        {7, 0x90},     {8, 0x4000},   {9, 0x440},    {12, 0x2003},  {13, 0x1040},  {14, 0x1040},  {15, 0x20},
        {16, 0x8040},  {17, 0x8040},  {18, 0x800},   {19, 0x8}, // without scripts a zone keeps no outline bit
    };
    for (const Expect& e : table)
    {
        SCOPED_TRACE(e.id);
        TFSector* s = e.id == 18 ? TFTacticLists::ArcherySectors().at(0).get() : g.GetSector(e.id);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->id, e.id);
        EXPECT_EQ(s->kind, e.kind);
    }
    // The lift's doors have no floor: their sectors took ids 10 and 11 and were dropped.
    EXPECT_EQ(g.GetSector(10), nullptr);
    EXPECT_EQ(g.GetSector(11), nullptr);
    EXPECT_EQ(g.GetFallbackMotionArea()->id, 5);
}

TEST_F(DemoGridTest, ReferencesLandOnTheirSectors)
{
    TFFastFindGrid& g = LoadDemo();
    TFSector* meadow = g.GetSector(0);
    TFSector* walkway = g.GetSector(4);
    auto* lift = static_cast<TFSectorLift*>(g.GetSector(3));

    // Lift: cabin, doors ordered by their y, the doors' ends.
    ASSERT_NE(lift->cabin, nullptr);
    EXPECT_EQ(lift->cabin->lift, lift);
    ASSERT_NE(lift->firstDoor, nullptr);
    EXPECT_EQ(lift->firstDoor->position.y, 770.0f);
    EXPECT_EQ(lift->lastDoor->position.y, 630.0f);
    EXPECT_EQ(lift->firstDoor->sectorA, meadow);
    EXPECT_EQ(lift->firstDoor->sectorB, lift);

    // Storehouse: its door ends in it, on the top layer.
    ASSERT_EQ(g.GetBuildings().size(), 1u);
    TFSectorBuilding* store = g.GetBuildings()[0];
    EXPECT_EQ(store->layer, 1);
    ASSERT_EQ(store->doors.GetCount(), 1);

    // Doors: two of the lift, the storehouse's, the stair, the jump, the reinforcement point.
    ASSERT_EQ(g.GetDoors().size(), 6u);
    auto* stair = static_cast<TFDoor*>(g.GetDoors()[3]);
    EXPECT_EQ(stair->sectorA, meadow);
    EXPECT_EQ(stair->sectorB, walkway);
    EXPECT_EQ(stair->layerB, 1);
    EXPECT_EQ(g.GetDoors()[4]->kind, TFPassage::kJump);
    EXPECT_EQ(g.GetDoors()[5], g.GetReinforcementDoors().at(0));
    ASSERT_EQ(g.GetReinforcementDoors().size(), 1u);
    TFDoor* reinforcement = g.GetReinforcementDoors()[0];
    EXPECT_EQ(reinforcement->type, 8u);
    EXPECT_EQ(reinforcement->sectorB, meadow);
    EXPECT_EQ(reinforcement->position.x, 0.0f);
    EXPECT_LT(reinforcement->pointA.x, -49.0f);

    // The walkway's floor, its sight sector and the planks' material.
    ASSERT_EQ(g.GetSightObstacles().size(), 2u + grid::SightProps().size());
    TFSightObstacle* planks = g.GetSightObstacles()[0];
    auto* walkwayArea = static_cast<TFSectorMotionArea*>(walkway);
    ASSERT_EQ(walkwayArea->floors.GetCount(), 1);
    EXPECT_EQ(*walkwayArea->floors.GetAt(0), planks);
    ASSERT_NE(planks->sightSector, nullptr);
    EXPECT_EQ(planks->sightSector->id, 15);
    EXPECT_EQ(walkwayArea->GetFloorAt(VXGeoPoint2D(600, 300)), planks);
    EXPECT_EQ(g.GetMaterialAt(VXGeoPoint2D(600, 300), 1), 5u);
    EXPECT_EQ(g.GetMaterialAt(VXGeoPoint2D(600, 470), 0), 2u);

    // Bond line between the planks and the wall.
    const TFGridLayer* ground = g.GetLayer(0);
    const TFBondLine* bond = nullptr;
    for (TFLine* line : ground->lines)
        if (auto* b = dynamic_cast<TFBondLine*>(line))
            bond = b;
    ASSERT_NE(bond, nullptr);
    EXPECT_EQ(bond->obstacleA, planks);
    EXPECT_EQ(bond->obstacleB, g.GetSightObstacles()[1]);

    // Jump pair: each edge lies on its own floor and is used from there. The walkway's zone holds
    // the meadow's edge, climbed 50 up from the meadow; the meadow's zone holds the walkway's edge,
    // a deep drop of 50 from the walkway.
    auto* high = static_cast<TFJumpZone*>(g.GetSector(16));
    auto* low = static_cast<TFJumpZone*>(g.GetSector(17));
    ASSERT_EQ(high->jumpLines.size(), 1u);
    ASSERT_EQ(low->jumpLines.size(), 1u);
    const TFJumpLine* up = high->jumpLines[0];
    const TFJumpLine* down = low->jumpLines[0];
    EXPECT_EQ(up->partner, down);
    EXPECT_EQ(up->segment.p1.y, 400.0f);
    EXPECT_EQ(up->layer, 0);
    EXPECT_EQ(up->GetStartArea(), meadow);
    EXPECT_EQ(high->GetLineValue(up), 50.0f);
    EXPECT_EQ(up->deepDrop, 0);
    EXPECT_EQ(down->segment.p1.y, 280.0f);
    EXPECT_EQ(down->layer, 1);
    EXPECT_EQ(down->GetStartArea(), walkway);
    EXPECT_EQ(low->GetLineValue(down), -50.0f);
    EXPECT_EQ(down->deepDrop, 1);

    // Mission objects.
    ASSERT_EQ(TFTacticLists::Bushes().size(), 1u);
    EXPECT_EQ(TFTacticLists::Bushes()[0]->sector, meadow);
    ASSERT_EQ(TFTacticLists::SeekLocations().size(), 1u);
    EXPECT_EQ(TFTacticLists::SeekLocations()[0]->direction, 4);
    ASSERT_EQ(TFTacticLists::ArcherySectors().size(), 1u);
    EXPECT_EQ(TFTacticLists::ArcherySectors()[0]->firstShooting, 1);
    EXPECT_EQ(g.GetScriptObjects().size(), 3u);
    EXPECT_EQ(g.GetScriptObjects()[2]->handleKind, 2u);
    EXPECT_EQ(g.GetScriptObjects()[2]->flag, 0) << "scripts are off without an engine";
}

TEST_F(DemoGridTest, PointQueriesAnswerOnTheDemoMap)
{
    TFFastFindGrid& g = LoadDemo();
    TFSector* out = nullptr;
    u16 layer = 0;
    const VXGeoPoint2D origin(0, 0);
    struct Case
    {
        VXGeoPoint2D p;
        u16 id;
        u16 layer;
    };
    const Case cases[] = {
        {{100, 100}, 0, 0},       // meadow
        {{250, 650}, 65535, 0},   // the pond is a hole
        {{600, 300}, 4, 1},       // the walkway over the meadow
        {{920, 680}, 3, 0},       // lift
        {{1110, 310}, 13, 1},     // the storehouse door's floor, on the top layer with its building
        {{750, 285}, 16, 1},      // the jump zone on the walkway
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        EXPECT_EQ(g.FindSectorUnderPoint(c.p, origin, out, layer), c.id);
        EXPECT_EQ(layer, c.layer);
    }
    EXPECT_EQ(g.FindWalkableSectorUnderPoint(VXGeoPoint2D(750, 285), out, layer), 4);
    EXPECT_EQ(layer, 1);
    EXPECT_EQ(g.FindGroundSectorUnderPoint(VXGeoPoint2D(600, 300), origin, out, layer), 0);
    EXPECT_EQ(layer, 0);
    EXPECT_TRUE(g.IsPointInDarkSector(VXGeoPoint2D(1100, 800), 0));
    EXPECT_FALSE(g.IsPointInDarkSector(VXGeoPoint2D(1100, 800), 1));

    TFIndexedList<TFMask*> masks;
    g.CollectMasksForPoint(masks, 0, VXGeoBoundingBox2D(570, 500, 600, 600), VXGeoPoint2D(590, 600));
    EXPECT_EQ(masks.GetCount(), 1);
    masks.Clear();
    g.CollectMasksForPoint3D(masks, g.GetLayerCount(), VXGeoBoundingBox2D(570, 500, 600, 600),
                             VXGeoVector3D(590, 600, 0), false);
    EXPECT_EQ(masks.GetCount(), 1);
}

TEST_F(DemoGridTest, NightLightsTheCopseOnTheGround)
{
    TFFastFindGrid& g = LoadDemo(2);
    auto* copse = static_cast<TFSectorDark*>(g.GetSector(8));
    EXPECT_EQ(copse->centre.x, 1120.0f);
    EXPECT_EQ(copse->centre.y, 800.0f);
    EXPECT_EQ(copse->centre3D.z, 0.0f);
    EXPECT_NEAR(copse->radius, std::hypot(80.0f, 80.0f), 1e-3);
}

} // namespace

namespace
{

// The level builder's three calls give the same bytes as the whole level in one file, and the
// picture shows the pond where the hole is.
TEST(DemoGridWriters, PiecesMakeTheWholeLevel)
{
    ChunkWriter whole;
    grid::GridWriter::WriteLevel(whole, grid::DemoLevel());
    ChunkWriter pieces;
    pieces.Begin("STAT", 2);
    grid::WriteDemoMotionAreas(pieces);
    pieces.End();
    grid::WriteDemoProtoLevelHunks(pieces);
    grid::WriteDemoMissionHunks(pieces);
    EXPECT_EQ(pieces.Data(), whole.Data());

    std::vector<uint16_t> picture;
    grid::PaintDemoGrid(picture, 1280, 960);
    ASSERT_EQ(picture.size(), 1280u * 960u);
    EXPECT_EQ(picture[650u * 1280 + 250], grid::Demo565(50, 90, 170));
    EXPECT_EQ(picture[10u * 1280 + 10], grid::Demo565(88, 140, 64));
}

} // namespace
