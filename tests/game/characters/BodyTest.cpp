/*
 * Checks the points, obstacle ranges and wall fitting that TFHumanBody works out for a body
 * against worked numbers. Pose puts the body at one fixed place, so an expected point less (100,
 * 200, 10) is the offset that the posture, facing or animation data gives. The last test needs a
 * map: WallGrid loads a small level from a temporary file and adds one wall, and bodies are then
 * dropped in the open and beside it.
 */
#include "TempDir.h"
#include "game/characters/TFHumanBody.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFMotionEdgeLine.h"
#include "game/world/TFPositionInterface.h"
#include "tools/GridLevelFile.h"
#include "tools/GridWriter.h"

#include <gtest/gtest.h>

#include <tuple>

namespace
{

// Direction 4 faces along +x, so with the default an offset along the facing shows up in x alone;
// direction 8 faces along +y.
TFBodyPose Pose(u32 posture, u16 direction = 4, bool rider = false, bool halfSize = false)
{
    TFBodyPose pose;
    pose.world = VXGeoVector3D(100, 200, 10);
    // The projected y is the world y less the height: 200 - 10 = 190. It has to change along with
    // the world point.
    pose.projected = VXGeoPoint2D(100, 190);
    pose.anchor = VXGeoPoint2D(76, 110);
    pose.direction = direction;
    // The direction indexes both tables, so a new case must pass one that lies inside them.
    pose.facing = VXGeoVector2D(DirectionX[direction], DirectionY[direction]);
    pose.posture = posture;
    pose.rider = rider;
    pose.halfSize = halfSize;
    return pose;
}

// A tuple lets one EXPECT_EQ compare all three coordinates. The comparison is exact, with no
// tolerance, so an expected fraction must be the very float the code computes.
std::tuple<float, float, float> Xyz(const VXGeoVector3D& v)
{
    return {v.x, v.y, v.z};
}

TEST(HumanBody, PointsFollowThePostureGroup)
{
    struct Case
    {
        const char* what;
        TFBodyPose pose;
        std::tuple<float, float, float> centre, foot, eye, torso;
    };
    // Less the ground height of 10, standing gives centre 45, foot 5, eye 45 and torso 25; posture
    // 16 is 40 higher in all four. Lying spreads foot and eye to both sides of the centre: 8 in x
    // for the half size row, 9.18 in y for the full size one.
    const Case cases[] = {
        {"no group keeps the world point", Pose(0), {100, 200, 10}, {100, 200, 10}, {100, 200, 10}, {100, 200, 10}},
        {"posture 2 neither", Pose(2), {100, 200, 10}, {100, 200, 10}, {100, 200, 10}, {100, 200, 10}},
        {"standing", Pose(1), {100, 200, 55}, {100, 200, 15}, {100, 200, 55}, {100, 200, 35}},
        {"rider", Pose(1, 4, true), {100, 200, 70}, {100, 200, 15}, {100, 200, 70}, {100, 200, 40}},
        {"lying half size, facing right", Pose(3, 4, false, true), {100, 200, 12}, {92, 200, 15}, {108, 200, 15},
         {100, 200, 15}},
        {"lying facing down", Pose(12, 8), {100, 200, 12}, {100, 190.82f, 15}, {100, 209.18f, 15}, {100, 200, 15}},
        {"low", Pose(20), {100, 200, 35}, {100, 200, 15}, {100, 200, 35}, {100, 200, 20}},
        {"sitting 7", Pose(7), {100, 200, 35}, {100, 200, 55}, {100, 200, 10}, {100, 200, 65}},
        {"16", Pose(16), {100, 200, 95}, {100, 200, 55}, {100, 200, 95}, {100, 200, 75}},
        {"19 leans along the facing", Pose(19), {140, 200, 55}, {100, 200, 15}, {140, 200, 55}, {100, 200, 35}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Xyz(TFHumanBody::GetCenterPoint(c.pose)), c.centre) << c.what;
        EXPECT_EQ(Xyz(TFHumanBody::GetFootPoint(c.pose)), c.foot) << c.what;
        EXPECT_EQ(Xyz(TFHumanBody::GetEyePoint(c.pose)), c.eye) << c.what;
        EXPECT_EQ(Xyz(TFHumanBody::GetTorsoPoint(c.pose)), c.torso) << c.what;
    }
    // The fight asks for the standing eye whatever the posture.
    EXPECT_EQ(Xyz(TFHumanBody::GetEyePoint(Pose(3), 1)), std::tuple(100.f, 200.f, 55.f));
}

TEST(HumanBody, FramePointsSightAndShots)
{
    const VXGeoVector2D data(24, 60); // from the anchor (76, 110) to (100, 170)
    // The map point (100, 170) becomes world y 180 by adding the ground height of 10. The extra 7
    // raises z to 17 but leaves y alone.
    EXPECT_EQ(Xyz(TFHumanBody::GetHotSpotPoint(Pose(1), data, 7)), std::tuple(100.f, 180.f, 17.f));
    // -666 is not added as a height, which would give -656; the rider gets 45 above the ground
    // instead.
    EXPECT_EQ(Xyz(TFHumanBody::GetHotSpotPoint(Pose(1, 4, true), data, -666)), std::tuple(100.f, 180.f, 55.f));
    EXPECT_EQ(Xyz(TFHumanBody::GetAnimationPoint(Pose(1, 4, true), data, 1)), std::tuple(100.f, 180.f, 50.f));
    EXPECT_EQ(Xyz(TFHumanBody::GetAnimationPoint(Pose(1), data, 25)), std::tuple(100.f, 180.f, 10.f));

    EXPECT_EQ(TFHumanBody::GetShotAnimation(0), 93u);
    EXPECT_EQ(TFHumanBody::GetShotAnimation(2), 237u);
    EXPECT_EQ(Xyz(TFHumanBody::GetShotOrigin(Pose(1), data, 1)), std::tuple(100.f, 180.f, 60.f));
    EXPECT_EQ(Xyz(TFHumanBody::GetShotOrigin(Pose(19), data, 2)), std::tuple(120.f, 180.f, 50.f));

    // The rider looks from 10 behind at 65; the others by posture.
    EXPECT_EQ(Xyz(TFHumanBody::GetSightOrigin(Pose(1, 4, true), data, 283)), std::tuple(90.f, 200.f, 75.f));
    EXPECT_EQ(Xyz(TFHumanBody::GetSightOrigin(Pose(17), data, 283)), std::tuple(100.f, 185.f, 15.f));
    // One posture, two animations: 283 puts the origin 8 to the right and 119 puts it 8 to the
    // left, both 32 up.
    EXPECT_EQ(Xyz(TFHumanBody::GetSightOrigin(Pose(7), data, 283)), std::tuple(108.f, 200.f, 42.f));
    EXPECT_EQ(Xyz(TFHumanBody::GetSightOrigin(Pose(7), data, 119)), std::tuple(92.f, 200.f, 42.f));
    // Postures 12 and 13 mirror each other, 30 to either side in x, with the same 5 added to y and
    // z.
    EXPECT_EQ(Xyz(TFHumanBody::GetSightOrigin(Pose(12), data, 283)), std::tuple(130.f, 205.f, 15.f));
    EXPECT_EQ(Xyz(TFHumanBody::GetSightOrigin(Pose(13), data, 283)), std::tuple(70.f, 205.f, 15.f));
    EXPECT_EQ(Xyz(TFHumanBody::GetSightOrigin(Pose(19), data, 283)), std::tuple(110.f, 200.f, 55.f));
    EXPECT_EQ(Xyz(TFHumanBody::GetSightOrigin(Pose(1), data, 283)), std::tuple(100.f, 200.f, 55.f));
}

TEST(HumanBody, ObstacleRangeByPostureLinksAndPile)
{
    struct Case
    {
        const char* what;
        TFBodyPose pose;
        bool links, piled, blocks;
        float bottom, height, x;
    };
    // Bottoms leave out the pose's height of 10: standing starts at 4, not 14. The rider row has
    // posture 20 to show that riding is decided before posture. Links raise the height from 12 to
    // 60 / 2 = 30 for posture 1, but not for posture 10.
    const Case cases[] = {
        {"rider first", Pose(20, 4, true), true, false, true, 20, 35, 100},
        {"fighter: half the sword's reach", Pose(1), true, false, true, 4, 30, 100},
        {"standing", Pose(1), false, false, true, 4, 12, 100},
        {"posture 10", Pose(10), true, false, true, 4, 12, 100},
        {"lying", Pose(3), false, false, true, 10, 15, 100},
        {"piled", Pose(18), false, true, true, 5, 7, 100},
        {"crouching, 10 behind", Pose(8), false, false, true, 10, 15, 90},
        {"posture 7 blocks nothing", Pose(7), false, false, false, 0, 0, 0},
        {"posture 0 neither", Pose(0), false, false, false, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        // A new obstacle for each row, so that no values carry over from the row before.
        TFBodyObstacle obstacle;
        ASSERT_EQ(TFHumanBody::GetObstacle(c.pose, c.links, 60, c.piled, obstacle), c.blocks) << c.what;
        if (c.blocks)
        {
            // Reached for blocking rows only, so the zeros in the other rows are placeholders and
            // are not compared.
            EXPECT_EQ(std::tuple(obstacle.bottom, obstacle.height, obstacle.point.x), std::tuple(c.bottom, c.height, c.x))
                << c.what;
        }
    }
}

// A one-area 640 x 640 map with a wall along x = 300 whose free side is x > 300.
struct WallGrid
{
    WallGrid()
    {
        grid.SetSize(10, 10);
        ChunkWriter w;
        grid::GridWriter::WriteStatHunk(w, {{}});
        const std::string bytes(w.Data().begin(), w.Data().end());
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(grid::LoadGridLevelFile(grid, dir.Write("level.bin", bytes), false));
        auto* line = new TFMotionEdgeLine();
        line->segment = VXGeoSegment2D(VXGeoPoint2D(300, 100), VXGeoPoint2D(300, 500));
        // The normal points to the free side, towards larger x.
        line->normal = VXGeoVector2D(1, 0);
        grid.AddLine(line, 0, true);
        grid.Compact();
    }
    TempDir dir;
    TFFastFindGrid grid;
};

TEST(HumanBody, FallenBodyIsMovedOutOfTheWall)
{
    WallGrid g;
    auto fallAt = [&g](float x, float y)
    {
        TFPositionInterface position(12);
        position.layer = 0;
        // The box is this footprint moved to the map point, so its left edge is x - 8: 392 for a
        // body at 400.
        position.footprint = VXGeoBoundingBox2D(-8, -4, 8, 4);
        position.SetMapPoint(VXGeoPoint2D(x, y));
        position.Validate();
        // The result is true for the body in the open as well, which stays put, so it does not
        // tell whether the point changed; the coordinates do.
        const bool moved = TFHumanBody::FitLyingBody(g.grid, position);
        return std::tuple(moved, position.mapPoint.x, position.mapPoint.y, position.boundingBox.min.x);
    };
    // In the open the body stays where it fell.
    EXPECT_EQ(fallAt(400, 300), std::tuple(true, 400.f, 300.f, 392.f));
    // Five units from the wall: pushed until the 20-wide box clears it (centre 311), the box follows.
    EXPECT_EQ(fallAt(305, 300), std::tuple(true, 311.f, 300.f, 303.f));
}

} // namespace
