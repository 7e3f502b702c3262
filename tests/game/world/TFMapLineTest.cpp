/*
 * Pins the geometry that keeps movers off walls and corners and decides when a body is hidden. The
 * line tests take two steps: a nearness query gives the distance, and a slide turns a blocked step
 * into one of the same length that follows the wall or circles the point. The mask tests do
 * likewise from outline to obstacle, first one 2D polyline and then a solid with a top and a
 * bottom plane. Screen coordinates apply, so a smaller y is higher up.
 */
#include "game/world/TFMask.h"
#include "game/world/TFMotionEdgeLine.h"
#include "game/world/TFObstacleLine.h"
#include "game/world/TFSightObstacle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// A wall along y = 0 from x = 0 to 100, walkable below it (normal (0, 1)).
TFMotionEdgeLine Wall()
{
    TFMotionEdgeLine wall;
    wall.kind |= 0x1;
    wall.segment = VXGeoSegment2D(VXGeoPoint2D(0, 0), VXGeoPoint2D(100, 0));
    // Inner range 2 plus a band of 4 puts the outer range at 6. The slide's factor is 1 / 4 and
    // its offset -2 / 4, so lambda runs from 0 at the inner edge to 1 at the outer one.
    wall.SetRange(2.0f, 4.0f);
    wall.ComputeNormal();
    return wall;
}

TEST(MotionEdgeLine, NearWallIsOneSidedUnlessMarked)
{
    TFMotionEdgeLine wall = Wall();
    EXPECT_EQ(wall.normal, VXGeoVector2D(0, 1));
    EXPECT_EQ(wall.outer, 6.0f);
    const struct
    {
        VXGeoPoint2D p;
        bool near;
        float s;
    } cases[] = {
        {{50, 3}, true, 3},     {{50, 6}, false, 6},   {{50, -3}, false, -3}, // behind: distance still given
        {{-1, 3}, false, 3},    {{100, 3}, true, 3},   {{101, 3}, false, 3},
    };
    for (const auto& c : cases)
    {
        // Starts at a value no case expects, which proves that the distance is written even when
        // the answer is false.
        float s = 99;
        EXPECT_EQ(wall.IsNearWall(c.p, s), c.near) << c.p.x << "," << c.p.y;
        EXPECT_EQ(s, c.s);
    }
    wall.kind |= 0x100;
    float s = 0;
    EXPECT_TRUE(wall.IsNearWall(VXGeoPoint2D(50, -3), s));
}

// Slides worked by hand from the wall's range (inner 2, outer 6, factor 0.25, offset -0.5).
TEST(MotionEdgeLine, SlideKeepsTheStepLengthAlongTheWall)
{
    TFMotionEdgeLine wall = Wall();
    const struct
    {
        const char* what;
        VXGeoVector2D move;
        VXGeoPoint2D p;
        float q;
        bool ok;
        VXGeoVector2D out;
    } cases[] = {
        // q = 3, m = 0: lambda = 3 x 0.25 - 0.5 = 0.25, e = 3 - (0.75 x 3 + 3 x 0.25) = 0; k = 5.
        {"in the soft band, moving along", {1, -1}, {50, 3}, 3.0f, true, {5, 0}},
        {"in the soft band, moving back", {-1, -1}, {50, 3}, 3.0f, true, {-5, 0}},
        // q = 1 < m + inner: s = 1 < 2, e = 5 x -0.95 = -4.75, k = sqrt(25 - 22.5625) = 1.5612495.
        {"too close", {1, 0}, {50, 1}, 1.0f, true, {1.5612495f, 4.75f}},
        {"beyond the range", {1, 0}, {50, 7}, 7.0f, false, {0, 0}},
    };
    for (const auto& c : cases)
    {
        VXGeoVector2D out(0, 0);
        // The arguments after the two points are the step length 5, the distance q and the margin
        // m = 0. The component across the wall is fixed first and the rest of the 5 goes along it,
        // with the sign taken from the move.
        EXPECT_EQ(wall.ComputeSlide(out, c.move, c.p, c.p, 5.0f, c.q, 0.0f), c.ok) << c.what;
        EXPECT_NEAR(out.x, c.out.x, 1e-4) << c.what;
        EXPECT_NEAR(out.y, c.out.y, 1e-4) << c.what;
    }
}

TEST(ObstacleLine, NearnessByDistanceAndWedge)
{
    TFObstacleLine corner(VXGeoPoint2D(0, 0), 0.0f, 5.0f);
    float d = 0;
    EXPECT_TRUE(corner.IsNear(VXGeoPoint2D(-3, 4), d)) << "no angular limit when made";
    // A 3-4-5 triangle: a distance equal to the range still counts here, whereas the wall refuses
    // its outer range of 6.
    EXPECT_EQ(d, 5.0f);
    EXPECT_FALSE(corner.IsNear(VXGeoPoint2D(3, 4.1f), d));

    // Normals up and right: a convex corner accepts the quarter up and to the right only.
    corner.SetNormals(VXGeoVector2D(0, -1), VXGeoVector2D(1, 0));
    EXPECT_EQ(corner.reflex, 0);
    EXPECT_EQ(corner.kind & 0x4, 0u);
    // The three probes lie about 2.83 from the corner, well inside the range of 5, so the wedge
    // alone decides.
    EXPECT_TRUE(corner.IsNear(VXGeoPoint2D(2, -2), d));
    EXPECT_FALSE(corner.IsNear(VXGeoPoint2D(-2, 2), d));
    EXPECT_FALSE(corner.IsNear(VXGeoPoint2D(2, 2), d));
    // Swapped, the corner is reflex: everything but that quarter counts.
    corner.SetNormals(VXGeoVector2D(1, 0), VXGeoVector2D(0, -1));
    EXPECT_EQ(corner.reflex, 1);
    EXPECT_TRUE(corner.IsNear(VXGeoPoint2D(-2, 2), d));
    EXPECT_TRUE(corner.IsNear(VXGeoPoint2D(2, 2), d));
    EXPECT_FALSE(corner.IsNear(VXGeoPoint2D(2, -2), d));

    // The counter is shared by all obstacle lines and earlier tests advance it, so the ids are
    // checked relative to its current value.
    const u32 next = TFObstacleLine::GetIdCounter();
    TFObstacleLine a, b;
    EXPECT_EQ(a.id, next);
    EXPECT_EQ(b.id, next + 1);
}

TEST(ObstacleLine, SlideCirclesThePoint)
{
    TFObstacleLine post(VXGeoPoint2D(10, 0), 0.0f, 4.0f);
    VXGeoVector2D out;
    // t = q = 2 in the band: lambda = 0.5, R = 0.5 x 10 + 2 x 0.5 = 6; a = ((25 - 36) / 10 + 10) / 2 = 4.45.
    ASSERT_TRUE(post.ComputeSlide(out, VXGeoVector2D(1, 1), VXGeoPoint2D(0, 0), VXGeoPoint2D(0, 0), 5.0f, 2.0f, 0.0f));
    EXPECT_NEAR(out.x, 4.45f, 1e-4);
    // The end point is where a circle of radius 5 around the mover meets one of radius 6 around
    // the post: 4.45 along and about 2.28 across. Either side is accepted, hence the fabs.
    EXPECT_NEAR(std::fabs(out.y), std::sqrt(25.0f - 4.45f * 4.45f), 1e-4);
    EXPECT_NEAR(std::hypot(out.x, out.y), 5.0f, 1e-4);
    // The formula for a divides by the distance to the point, which is 0 here, so the slide has to
    // be refused.
    EXPECT_FALSE(post.ComputeSlide(out, VXGeoVector2D(1, 0), VXGeoPoint2D(10, 0), VXGeoPoint2D(), 5.0f, 0.0f, 0.0f))
        << "standing on the point";
    EXPECT_FALSE(post.ComputeSlide(out, VXGeoVector2D(1, 0), VXGeoPoint2D(0, 0), VXGeoPoint2D(), 5.0f, 4.0f, 0.0f))
        << "at the outer range";
}

TEST(Mask, OutlineTestAtItsEnds)
{
    // A V shape: at x = 25 the outline runs at y = 75, so 74 is behind it and 76 is not. A point
    // exactly on the line is not behind.
    VXGeoPointArray2D outline;
    for (VXGeoPoint2D p : {VXGeoPoint2D(0, 100), VXGeoPoint2D(50, 50), VXGeoPoint2D(100, 100)})
        outline.AddBack(p);
    const struct
    {
        VXGeoPoint2D p;
        bool behind;
    } cases[] = {
        {{-1, -1000}, false}, // left of the first point, however high
        {{0, 99}, true},      {{0, 100}, false},  {{25, 74}, true},  {{25, 76}, false},
        {{50, 49}, true},     // on a vertex: the segment ending there
        {{100, 99}, true},    // the last x: the last segment
        {{101, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFMask::IsBehindOutline(outline, c.p), c.behind) << c.p.x << "," << c.p.y;

    VXGeoPointArray2D single;
    single.AddBack(VXGeoPoint2D(10, 10));
    EXPECT_FALSE(TFMask::IsBehindOutline(single, VXGeoPoint2D(10, 0))) << "one point has no segment";
}

TEST(Mask, ObstacleMasksTestTheBodiesHeights)
{
    TFSightObstacle roof;
    roof.points = {{0, 0, 40, 20}, {100, 0, 40, 20}, {100, 100, 40, 20}, {0, 100, 40, 20}};
    for (const TFSightPoint& p : roof.points)
        roof.outline.AddVertex(VXGeoPoint2D(p.x, p.y));
    roof.groundBox = VXGeoBoundingBox2D(0, 0, 100, 100);
    roof.topPlane.Set(VXGeoVector3D(0, 0, 40), VXGeoVector3D(100, 0, 40), VXGeoVector3D(0, 100, 40));
    roof.topPlane.Compute();
    roof.bottomPlane.Set(VXGeoVector3D(0, 0, 20), VXGeoVector3D(100, 0, 20), VXGeoVector3D(0, 100, 20));
    roof.bottomPlane.Compute();
    TFMask mask;
    mask.flags = TF_MASK_OBSTACLES;
    mask.obstacles = {&roof};
    EXPECT_TRUE(mask.IsBehind(VXGeoVector3D(50, 50, 30), false)) << "below the top";
    // The top is at 40, yet 39.95 already counts as clear of it: the comparison leaves a small
    // tolerance. The second argument selects the plane, false for the top and true for the bottom.
    EXPECT_FALSE(mask.IsBehind(VXGeoVector3D(50, 50, 39.95f), false));
    EXPECT_TRUE(mask.IsBehind(VXGeoVector3D(50, 50, 10), true)) << "under the bottom";
    EXPECT_FALSE(mask.IsBehind(VXGeoVector3D(50, 50, 30), true));
    // Height 0 is below the top, so it is the ground position that rejects this point.
    EXPECT_FALSE(mask.IsBehind(VXGeoVector3D(150, 50, 0), false)) << "beside the body";
}

} // namespace
