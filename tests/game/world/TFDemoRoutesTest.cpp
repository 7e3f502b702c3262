// Routes over the demo level's passages, read from the level files the demo data tool writes,
// by the grid's and the pathfinder's readers: through the paddock gate, into the inn and up
// the stair to the walkway, in walking order.

#include "TempDir.h"
#include "game/world/TFDoor.h"
#include "game/world/TFPassageUser.h"
#include "game/world/TFSectorBuilding.h"
#include "game/world/TFSectorMotionArea.h"
#include "game/world/TFTacticLists.h"
#include "platform/FileSystem.h"
#include "tools/DemoLevel.h"
#include "tools/LevelGridReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

struct Walker : TFPassageUser
{
    u32 GetKindWord() const override { return 12; } // a player character
};

// The demo level's files written in a folder of their own and read back.
class DemoRoutesTest : public testing::Test
{
protected:
    DemoRoutesTest()
    {
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(m_dir.Path());
        platform::FileSystem::ForgetListings();
        std::filesystem::create_directories("Data/Levels");
        const bool written = demo_level::WriteLevelFiles();
        std::filesystem::current_path(previous);
        platform::FileSystem::ForgetListings();
        EXPECT_TRUE(written);

        TFFastFindGrid::ResetIdCounters();
        grid = std::make_unique<TFFastFindGrid>();
        grid->SetSize(demo_level::kMapWidth / 64, demo_level::kMapHeight / 64);
        paths = std::make_unique<TFPathFinder>(*grid);
        const std::string levels = m_dir.Path() + "/Data/Levels/";
        EXPECT_TRUE(level_grid::ReadLevel(*grid, *paths, levels + demo_level::kLevelName + ".tfp",
                                          levels + demo_level::kMissionName + ".tfm"));

        for (TFPassage* p : grid->GetDoors())
        {
            auto* door = dynamic_cast<TFDoor*>(p);
            if (door && door->position == VXGeoPoint2D(1715, 1100))
                gate = door;
            else if (door && door->position == VXGeoPoint2D(1380, 180))
                innDoor = door;
            else if (door && door->sectorA == Area(100, 100, 0) && door->layerB == 1 && door->type == 0)
                stair = door;
            else if (door && door->position == VXGeoPoint2D(920, 770))
                liftLow = door;
            else if (door && door->position == VXGeoPoint2D(920, 630))
                liftHigh = door;
        }
        EXPECT_TRUE(gate && innDoor && stair);
    }
    ~DemoRoutesTest() override { TFTacticLists::Clear(); }

    // The motion area under a point of a layer.
    TFSectorMotionArea* Area(float x, float y, u16 layer)
    {
        TFSector* sector = nullptr;
        grid->FindSectorOnLayer(VXGeoPoint2D(x, y), VXGeoPoint2D(x, y), layer, sector);
        return dynamic_cast<TFSectorMotionArea*>(sector);
    }

    std::vector<TFPassage*> Route(const TFSectorMotionArea* from, const VXGeoPoint2D& start, const VXGeoPoint2D& goal,
                                  const TFSector* goalSector, bool& found)
    {
        TFIndexedList<TFPassage*> route;
        found = from && grid->FindRoute(route, walker, start, *from, goal, goalSector, 0);
        return {route.begin(), route.end()};
    }

    TempDir m_dir;
    std::unique_ptr<TFFastFindGrid> grid;
    std::unique_ptr<TFPathFinder> paths;
    Walker walker;
    TFDoor* gate = nullptr;
    TFDoor* innDoor = nullptr;
    TFDoor* stair = nullptr;
    TFDoor* liftLow = nullptr;
    TFDoor* liftHigh = nullptr;
};

TEST_F(DemoRoutesTest, RoutesGoThroughTheGateIntoTheInnAndUpTheStair)
{
    ASSERT_TRUE(gate && innDoor && stair && liftLow && liftHigh);
    TFSectorMotionArea* meadow = Area(700, 880, 0);
    TFSectorMotionArea* paddock = Area(1800, 1200, 0);
    TFSectorMotionArea* walkway = Area(600, 300, 1);
    auto* inn = dynamic_cast<TFSectorBuilding*>(innDoor->sectorB);
    ASSERT_TRUE(meadow && paddock && walkway && inn);
    ASSERT_NE(meadow, paddock);
    EXPECT_EQ(gate->sectorA, meadow);
    EXPECT_EQ(gate->sectorB, paddock);

    const VXGeoPoint2D inMeadow(700, 880), inPaddock(1800, 1200), inInn(1380, 130), onWalkway(600, 300);
    const struct
    {
        const char* what;
        TFSectorMotionArea* from;
        VXGeoPoint2D start, goal;
        const TFSector* goalSector;
        std::vector<TFPassage*> route;
    } cases[] = {
        {"meadow to paddock", meadow, inMeadow, inPaddock, paddock, {gate}},
        {"paddock to meadow", paddock, inPaddock, inMeadow, meadow, {gate}},
        {"paddock into the inn", paddock, inPaddock, inInn, inn, {gate, innDoor}},
        {"inn to paddock", inn, inInn, inPaddock, paddock, {innDoor, gate}},
        // From the paddock the lift up to the walkway's east end is the shorter way.
        {"paddock to the walkway", paddock, inPaddock, onWalkway, walkway, {gate, liftLow, liftHigh}},
        {"inn to the walkway", inn, inInn, onWalkway, walkway, {innDoor, stair}},
    };
    for (const auto& c : cases)
    {
        bool found = false;
        EXPECT_EQ(Route(c.from, c.start, c.goal, c.goalSector, found), c.route) << c.what;
        EXPECT_TRUE(found) << c.what;
    }

    // The door variant ends at the inn's door itself.
    TFIndexedList<TFPassage*> route;
    ASSERT_TRUE(grid->FindRouteToDoor(route, walker, inPaddock, *paddock, *innDoor, 0));
    EXPECT_EQ((std::vector<TFPassage*>{route.begin(), route.end()}), (std::vector<TFPassage*>{gate, innDoor}));
}

TEST_F(DemoRoutesTest, ALockedInnDoorLeavesNoRouteIn)
{
    ASSERT_TRUE(innDoor);
    innDoor->pcLocked = 1; // and the walker cannot unlock doors
    bool found = true;
    EXPECT_TRUE(Route(Area(1800, 1200, 0), VXGeoPoint2D(1800, 1200), VXGeoPoint2D(1380, 130), innDoor->sectorB, found)
                    .empty());
    EXPECT_FALSE(found);
    // Leaving a locked inn is refused the same way: the way out is the same door.
    EXPECT_TRUE(Route(static_cast<TFSectorMotionArea*>(innDoor->sectorB), VXGeoPoint2D(1380, 130),
                      VXGeoPoint2D(1800, 1200), Area(1800, 1200, 0), found)
                    .empty());
    EXPECT_FALSE(found);
}

} // namespace
