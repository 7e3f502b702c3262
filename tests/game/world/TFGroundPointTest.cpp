/*
 * Checks how points on the map relate to edges and ground: projecting a walker back to the map
 * edge, lifting a map point onto a raised floor, and picking the ground seen at a view position. A
 * floor at height z is drawn z units further up, so ground y is view y plus height. The last test
 * passes the sector limit, which ends the program, and therefore runs in a child process.
 */
#include "support/GridLevelLoader.h"

#include "ChildProcess.h"
#include "game/world/TFSectorMotionArea.h"
#include "game/world/TFSectorSight.h"
#include "game/world/TFSightObstacle.h"
#include "tools/DemoGrid.h"

namespace
{

TEST(GroundPoint, MapEdgeLiesBehindTheDirection)
{
    TFFastFindGrid g;
    // Ten by seven cells of 64 units make 640 by 448, so the last coordinates are 639 and 447.
    g.SetSize(10, 7); // map box (0, 0) - (639, 447)
    const struct
    {
        VXGeoPoint2D at;
        // There are 16 directions in a circle: 0 is up, 4 right, 8 down and 12 left.
        u16 direction;
        VXGeoPoint2D edge;
        // The point beyond the edge lies 60 units out at the sides, 30 above the top and 80 below
        // the bottom (447 to 527).
        VXGeoPoint2D outside;
    } cases[] = {
        {{100, 200}, 4, {0, 200}, {-60, 200}},     // walking right: the left edge
        {{100, 200}, 12, {639, 200}, {699, 200}},  // walking left
        {{100, 200}, 8, {100, 0}, {100, -30}},     // walking down: the top edge
        {{100, 200}, 0, {100, 447}, {100, 527}},   // walking up: the bottom edge
    };
    for (const auto& c : cases)
    {
        VXGeoPoint2D edge, outside;
        ASSERT_TRUE(g.ProjectToMapEdge(edge, outside, c.at, c.direction)) << c.direction;
        EXPECT_NEAR(edge.x, c.edge.x, 1e-3) << c.direction;
        EXPECT_NEAR(edge.y, c.edge.y, 1e-3) << c.direction;
        EXPECT_NEAR(outside.x, c.outside.x, 1e-3) << c.direction;
        EXPECT_NEAR(outside.y, c.outside.y, 1e-3) << c.direction;
    }
    VXGeoPoint2D edge(1, 1), outside;
    EXPECT_FALSE(g.ProjectToMapEdge(edge, outside, VXGeoPoint2D(700, 200), 4)) << "outside the map";
}

TEST(GroundPoint, LiftOntoTheFloorUnderThePoint)
{
    TFFastFindGrid::ResetIdCounters();
    TFFastFindGrid g;
    TFSectorMotionArea area;
    TFSightObstacle floor;
    // A level top at 30 over (0, 0) - (100, 100).
    for (VXGeoPoint2D p : {VXGeoPoint2D(0, 0), VXGeoPoint2D(100, 0), VXGeoPoint2D(100, 100), VXGeoPoint2D(0, 100)})
        floor.points.push_back({p.x, p.y, 30, 0});
    floor.topPlane.Set(VXGeoVector3D(0, 0, 30), VXGeoVector3D(100, 0, 30), VXGeoVector3D(0, 100, 30));
    floor.topPlane.Compute();
    // The outline as seen on the map: y 0 to 100 moved up by the height of 30.
    floor.mapBox = VXGeoBoundingBox2D(0, -30, 100, 70);
    std::unique_ptr<TFSectorSight> sight(floor.CreateSightSector());
    // The floor gets a plain pointer here; sight owns the sector and keeps it alive until the test
    // ends.
    floor.sightSector = sight.get();
    area.floors.Append(&floor);

    // Map y 20 plus height 30 gives ground y 50, which is inside the floor. Map y 90 below is past
    // the box's lower edge at 70.
    const VXGeoVector3D on = g.LiftPointToFloor(VXGeoPoint2D(50, 20), &area);
    EXPECT_NEAR(on.z, 30.0f, 1e-4);
    EXPECT_NEAR(on.y, 50.0f, 1e-4);
    EXPECT_EQ(g.LiftPointToFloor(VXGeoPoint2D(50, 90), &area).z, 0.0f) << "beside the floor";
    EXPECT_EQ(g.LiftPointToFloor(VXGeoPoint2D(50, 20), nullptr).z, 0.0f);
    // With this slope the plane runs along the line of view, so there is no single meeting point
    // and the height falls back to 0.
    floor.topPlane.b = 1.0f;
    EXPECT_EQ(g.LiftPointToFloor(VXGeoPoint2D(50, 20), &area).z, 0.0f) << "a plane seen edge-on";

    VXGeoVector3D picked(1, 2, 3);
    g.SetSize(10, 7); // the picking ray starts at the top of the map
    // The area and its floor were never added to this grid, so the ray has nothing to hit.
    g.PickGroundPoint(picked, VXGeoPoint2D(50, 20), 0);
    EXPECT_EQ(picked.z, 3.0f) << "no hit leaves the point as it was";
}

class GroundPointOnTheDemoGrid : public GridLevelTest
{
};

TEST_F(GroundPointOnTheDemoGrid, APointOfTheViewLiesOnTheFloorItShows)
{
    TFFastFindGrid& g = Load(grid::DemoLevel(), nullptr, grid::kDemoWidthCells, grid::kDemoHeightCells);
    const struct
    {
        VXGeoPoint2D view;
        // For the planks, view y 300 plus height 50 gives ground y 350.
        VXGeoVector3D ground;
    } cases[] = {
        {{100, 100}, {100, 100, 0}},  // the meadow
        {{250, 650}, {250, 650, 0}},  // the pond: the ground under the hole
        {{600, 300}, {600, 350, 50}}, // the walkway's planks, 50 above the meadow
        {{750, 285}, {750, 335, 50}}, // its jump zone stands on the planks too
    };
    for (const auto& c : cases)
    {
        // Since a miss leaves the point unchanged, the start of -1 makes a miss fail even where
        // the expected height is 0.
        VXGeoVector3D picked(-1, -1, -1);
        g.PickGroundPoint(picked, c.view, 4);
        EXPECT_NEAR(picked.x, c.ground.x, 1e-3) << c.view.x << "," << c.view.y;
        EXPECT_NEAR(picked.y, c.ground.y, 1e-3) << c.view.x << "," << c.view.y;
        EXPECT_NEAR(picked.z, c.ground.z, 1e-3) << c.view.x << "," << c.view.y;
    }
    // Beside the grid the ray meets nothing.
    for (VXGeoPoint2D beside : {VXGeoPoint2D(1300, 100), VXGeoPoint2D(-1, 100), VXGeoPoint2D(100, 5000)})
    {
        VXGeoVector3D picked(1, 2, 3);
        g.PickGroundPoint(picked, beside, 4);
        EXPECT_EQ(picked.z, 3.0f) << beside.x << "," << beside.y;
    }
}

// googletest skips tests with this prefix in a normal run; the test below starts it by name in a
// child process.
TEST(GridLimitsChild, DISABLED_TooManySectors)
{
    TFFastFindGrid::ResetIdCounters();
    TFFastFindGrid g;
    // The loop includes the limit itself, so it keeps one sector more than kMaxSectors.
    for (u32 i = 0; i <= TFFastFindGrid::kMaxSectors; ++i)
        g.KeepSector(new TFSector());
}

TEST(GridLimits, SectorIdsStayBelowTheLimit)
{
    TempDir dir;
    std::string errors;
    EXPECT_EQ(RunTestInFolder(dir.Path(), "GridLimitsChild.DISABLED_TooManySectors", &errors), 255);
    // The message is checked besides the exit code, so that a child ending for another reason does
    // not pass.
    EXPECT_NE(errors.find("more than 32767 sectors"), std::string::npos) << errors;
}

} // namespace
