// Walking paths through the engine: the level loader reads the sector graph, the worker thread
// searches, and the tick hands paths to their requesters or parks and gives up the hopeless.

#include "DemoDataFolder.h"
#include "EngineLevelFiles.h"
#include "EngineTestSupport.h"

#include "PathGraphFixture.h"
#include "TempDir.h"
#include "tools/DemoLevel.h"
#include "game/engine/TFSprite.h"
#include "game/world/TFMotionAreaEntry.h"
#include "game/world/TFPath.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSectorMotionArea.h"

#include <chrono>
#include <map>
#include <thread>
#include <vector>

namespace
{

class EnginePathsTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        MakeEngine(320, 240);
        m_in = std::make_unique<InFolder>(m_folder.Path());
        FixtureLevel fixture;
        fixture.mapWidth = 1280;
        fixture.mapHeight = 960;
        fixture.proto = [](ChunkWriter& w) { path_fixture::WriteSquareBlockStat(w); };
        fixture.Write();
        ASSERT_TRUE(engine->LoadLevel(FixtureMission()));
        // A usable PC keeps the mission going.
        engine->AddElement(new FakeElement(12), false, true);
        m_area = engine->grid.GetActiveAreas()[0][0]->area->id;
    }
    void TearDown() override
    {
        engine->StopPathfinder();
        EngineFixture::TearDown();
        m_in.reset();
    }

    TFPathRequest* Request(TFElement* actor, VXGeoPoint2D start, VXGeoPoint2D goal)
    {
        auto* r = new TFPathRequest();
        r->startSectorId = m_area;
        r->start = start;
        r->goal = goal;
        r->actor = actor;
        return r;
    }

    TempDir m_folder;
    std::unique_ptr<InFolder> m_in;
    u16 m_area = 0;
};

TEST_F(EnginePathsTest, TickDeliversPathsAndGivesUpRequestsWithoutOne)
{
    EXPECT_EQ(engine->pathFinder->GetClassCount(), 1);
    FakeElement walkerA(68), walkerB(68), stuckA(68), stuckB(68);
    std::map<const TFElement*, std::vector<VXGeoPoint2D>> found;
    engine->onPathFound = [&](TFPathRequest& r, const VXGeoPointList2D& points)
    { found[r.actor] = std::vector<VXGeoPoint2D>(points.begin(), points.end()); };
    std::vector<std::pair<const TFElement*, u32>> givenUp;
    engine->onPathGivenUp = [&](TFPathRequest& r) { givenUp.emplace_back(r.actor, engine->tick - r.failTick); };

    const VXGeoPoint2D west(200, 350), east(500, 350), north(350, 200), south(350, 500);
    engine->pathFinder->Request(Request(&walkerA, west, east));
    engine->pathFinder->Request(Request(&stuckA, west, VXGeoPoint2D(305, 350))); // goal touches the block
    engine->pathFinder->Request(Request(&walkerB, south, north));
    engine->pathFinder->Request(Request(&stuckB, north, VXGeoPoint2D(350, 395)));
    engine->StartPathfinder();
    for (int i = 0; i < 5000 && engine->parkedPathRequests.GetCount() + found.size() < 4; ++i)
    {
        EXPECT_EQ(engine->Tick(), 0u);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(found.size(), 2u);
    ASSERT_EQ(engine->parkedPathRequests.GetCount(), 2);
    EXPECT_TRUE(engine->pathFinder->GetQueue().IsEmpty());
    engine->StopPathfinder();

    // Each path runs from start to goal around the block, every leg a free corridor for the class.
    const struct
    {
        const TFElement* actor;
        VXGeoPoint2D start, goal;
    } legs[] = {{&walkerA, west, east}, {&walkerB, south, north}};
    for (const auto& c : legs)
    {
        const std::vector<VXGeoPoint2D>& path = found[c.actor];
        ASSERT_EQ(path.size(), 4u);
        EXPECT_EQ(path.front(), c.start);
        EXPECT_EQ(path.back(), c.goal);
        ASSERT_TRUE(engine->pathFinder->FindPath(0, m_area, 0, c.start, c.goal)); // sets the search's class
        for (size_t i = 1; i < path.size(); ++i)
            EXPECT_TRUE(engine->pathFinder->IsCorridorFree(path[i - 1], path[i])) << i;
    }

    // Dropping one actor's parked request frees it at once; the other is given up after 101 ticks.
    engine->DropParkedPathRequests(&stuckA);
    ASSERT_EQ(engine->parkedPathRequests.GetCount(), 1);
    const u32 parkedAt = (*engine->parkedPathRequests.GetAt(0))->failTick;
    while (engine->tick < parkedAt + 100)
        EXPECT_EQ(engine->Tick(), 0u);
    EXPECT_TRUE(givenUp.empty());
    EXPECT_EQ(engine->Tick(), 0u);
    EXPECT_EQ(givenUp, (std::vector<std::pair<const TFElement*, u32>>{{&stuckB, 101u}}));
    EXPECT_TRUE(engine->parkedPathRequests.IsEmpty());
}

// A displacement (a jump and the like) takes the free share of its way on the loaded level: the
// level's walls decide which share is tried, and a free point outside the start's motion area
// keeps the sprite where it was.
TEST_F(EnginePathsTest, DisplacementsStopAtTheLevelsWalls)
{
    TFSector* meadow = engine->grid.GetActiveAreas()[0][0]->area;
    TFSector narrow; // a motion area that ends at x = 140
    for (const VXGeoPoint2D& p : {VXGeoPoint2D(140, 0), VXGeoPoint2D(1279, 0), VXGeoPoint2D(1279, 959), VXGeoPoint2D(140, 959)})
        narrow.polygon.AddVertex(p);
    const struct
    {
        float dx;
        TFSector* area;
        float endX;
    } cases[] = {
        {50, meadow, 250},   // free
        {120, meadow, 260},  // the whole way and three quarters reach the block at x = 300: half
        {200, meadow, 250},  // the whole way and half blocked: a quarter
        {-100, &narrow, 200}, // free but outside the area: nowhere
    };
    for (const auto& c : cases)
    {
        TFSprite sprite;
        sprite.GetPosition().SetWorldPoint(VXGeoVector3D(200, 350, 0));
        sprite.GetPosition().Validate();
        const VXGeoVector2D jump(c.dx, 0);
        sprite.ClampAnimationDisplacement(3, TFMapLocation{200, 350, c.area, 0}, &jump,
                                          VXGeoBoundingBox2D(-10, -10, 10, 10), 0);
        // Without the animation the whole way is one tick.
        EXPECT_FLOAT_EQ(sprite.GetPosition().velocity.x, c.endX - 200) << c.dx;
    }
}

TEST_F(EnginePathsTest, StopAndRestartWithRequestsWaitingLosesNone)
{
    FakeElement walker(68);
    u32 delivered = 0;
    engine->onPathFound = [&](TFPathRequest&, const VXGeoPointList2D&) { ++delivered; };
    for (int round = 0; round < 20; ++round)
    {
        engine->StartPathfinder();
        for (int k = 0; k < 3; ++k)
            engine->pathFinder->Request(Request(&walker, VXGeoPoint2D(200, 350), VXGeoPoint2D(500, 350)));
        engine->Tick();
        engine->StopPathfinder();
    }
    // Requests that a stop left in the queue are searched after the next start.
    engine->StartPathfinder();
    for (int i = 0; i < 5000 && delivered < 60; ++i)
    {
        engine->Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(delivered + engine->parkedPathRequests.GetCount(), 60u);
}

class DemoPatrolTest : public EngineFixture
{
};

TEST_F(DemoPatrolTest, DemoMissionPatrolsAreClearForTheWidestBody)
{
    TempDir folder;
    InFolder in(folder.Path());
    ASSERT_TRUE(demo_level::Write({}, {}, {}, {}, false, {}, demo_data::Folder()));
    MakeEngine(1024, 768);
    engine->placeGang = [](TFElementKindList&, const std::vector<TFBeamMe>&) {};
    TFMissionRecord record;
    record.levelName = demo_level::kLevelName;
    record.missionName = demo_level::kMissionName;
    ASSERT_TRUE(engine->LoadLevel(record));
    const u16 sets = static_cast<u16>(demo_patrols::Sets().size());
    ASSERT_EQ(engine->hikingGuide.GetSetCount(), sets);
    TFPositionInterface walker(20);
    float halfWidth = 0, halfHeight = 0;
    for (u16 c = 0; c < engine->pathFinder->GetClassCount(); ++c)
    {
        halfWidth = std::max(halfWidth, engine->pathFinder->GetClassHalfSize(c).x);
        halfHeight = std::max(halfHeight, engine->pathFinder->GetClassHalfSize(c).y);
    }
    walker.footprint = VXGeoBoundingBox2D(VXGeoPoint2D(-halfWidth, -halfHeight));
    walker.footprint.max = VXGeoPoint2D(halfWidth, halfHeight);
    for (u16 id = 0; id < sets; ++id)
    {
        TFPath patrol;
        patrol.SetWayPointSetById(id);
        ASSERT_GE(engine->hikingGuide.GetSet(id)->size(), id == demo_patrols::kOfficerPost ? 1u : 4u);
        std::vector<TFPath::ClearanceFault> faults;
        EXPECT_TRUE(patrol.CheckClearance(walker, engine->grid, nullptr, &faults))
            << id << ": " << (faults.empty() ? "" : faults[0].text);
    }
}

} // namespace
