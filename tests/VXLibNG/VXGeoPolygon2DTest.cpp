/*
 * Tests two polygon classes against the same shapes and query points. MakeArray and MakeList build
 * them vertex by vertex; the tests then ask for the convexity and orientation codes, for points
 * inside, and for the distance to the outline. The codes are cached in public fields beside
 * validity flags, so the order of calls matters: GetConvexity fills them in, and changing a vertex
 * marks them out of date. The second class can be constructed from the first and takes over its
 * codes.
 */
#include "VXLibNG/VXGeoPolygon2D.h"
#include "VXLibNG/VXGeoArrayPolygon2D.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace
{

using P = VXGeoPoint2D;

// Vertices keep the order of the list, and the orientation code depends on it: a square listed
// backwards gives 6 instead of 5.
VXGeoArrayPolygon2D MakeArray(std::initializer_list<P> points)
{
    VXGeoArrayPolygon2D polygon;
    for (const P& p : points)
        polygon.AddVertex(p);
    return polygon;
}

VXGeoPolygon2D MakeList(std::initializer_list<P> points)
{
    VXGeoPolygon2D polygon;
    for (const P& p : points)
        polygon.AddVertex(p);
    return polygon;
}

const std::initializer_list<P> kSquare = {P(0, 0), P(10, 0), P(10, 10), P(0, 10)};
// A 30 by 30 block with a notch from x 10 to 20, open at y 30, so a horizontal line at y 20 passes
// four upright edges.
const std::initializer_list<P> kU = {P(0, 0),   P(30, 0),  P(30, 30), P(20, 30),
                                     P(20, 10), P(10, 10), P(10, 30), P(0, 30)};

} // namespace

TEST(VXGeoArrayPolygon2D, ConvexityAndOrientation)
{
    // Convexity 3 goes with orientation 5 or 6 for the two ways round and 7 for points on one
    // line; a concave outline gives 4 and orientation 0.
    struct Case
    {
        std::initializer_list<P> points;
        u16 convexity, orientation;
    } cases[] = {
        {kSquare, 3, 5},
        {{P(0, 10), P(10, 10), P(10, 0), P(0, 0)}, 3, 6},
        {{P(0, 0), P(5, 5), P(10, 10)}, 3, 7},
        {{P(0, 0), P(20, 0), P(20, 10), P(10, 10), P(10, 20), P(0, 20)}, 4, 0},
        {kU, 4, 0},
    };
    for (const Case& c : cases)
    {
        VXGeoArrayPolygon2D polygon = MakeArray(c.points);
        EXPECT_EQ(polygon.convexityValid, 0);
        EXPECT_EQ(polygon.GetConvexity(), c.convexity);
        EXPECT_EQ(polygon.orientation, c.orientation);
        EXPECT_EQ(polygon.convexityValid, 1);
        EXPECT_EQ(polygon.orientationValid, 1);
    }

    // Cached until a vertex changes.
    VXGeoArrayPolygon2D square = MakeArray(kSquare);
    EXPECT_EQ(square.GetConvexity(), 3);
    square.convexity = 42; // a stale value stands while the flag says it is current
    EXPECT_EQ(square.GetConvexity(), 42);
    // The turn at (10, 0) has cross product 20 and the one at (2, 2) has -60; opposite signs make
    // the outline concave.
    square.SetVertex(2, P(2, 2)); // now concave
    EXPECT_EQ(square.convexityValid, 0);
    EXPECT_EQ(square.GetConvexity(), 4);

    // Two vertices enclose nothing: the answer is still 3, but the orientation field is not
    // written, so the 99 survives.
    VXGeoArrayPolygon2D two = MakeArray({P(0, 0), P(1, 1)});
    two.orientation = 99;
    EXPECT_EQ(two.GetConvexity(), 3);
    EXPECT_EQ(two.orientation, 99);
}

TEST(VXGeoArrayPolygon2D, PointsInsideTheSquare)
{
    VXGeoArrayPolygon2D square = MakeArray(kSquare);
    square.GetConvexity();
    VXGeoPolygon2D list(square);
    // Points on an edge or a corner count as inside, on all four sides; both classes must agree on
    // this.
    struct Case
    {
        P p;
        bool inside;
    } cases[] = {
        {P(5, 5), true},   {P(0, 5), true},    {P(10, 5), true},     {P(5, 0), true},   {P(10, 10), true},
        {P(0, 0), true},   {P(5, 10), true},   {P(11, 5), false},    {P(5, -1), false}, {P(-1, 5), false},
        {P(-1, 0), false}, {P(11, 10), false}, {P(5, 10.5f), false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(square.IsPointInside(c.p), c.inside) << c.p.x << "," << c.p.y;
        EXPECT_EQ(list.IsPointInside(c.p), c.inside) << c.p.x << "," << c.p.y;
    }
    // A polygon without vertices contains no point, not even the origin.
    EXPECT_FALSE(VXGeoArrayPolygon2D().IsPointInside(P(0, 0)));
}

TEST(VXGeoArrayPolygon2D, ConcavePolygonsWithoutComputedConvexity)
{
    // The ray from (5, 20) crosses the U three times: a stale "convex" code must not cut the count.
    struct Case
    {
        P p;
        bool inside;
    } cases[] = {
        {P(5, 20), true},  {P(25, 20), true}, {P(15, 20), false}, {P(15, 5), true},
        {P(15, 10), true}, {P(10, 20), true}, {P(35, 20), false}, {P(15, 30), false},
    };
    VXGeoArrayPolygon2D u = MakeArray(kU);
    EXPECT_EQ(u.convexity, 3); // the constructor's code, not computed
    VXGeoPolygon2D listU = MakeList(kU);
    for (const Case& c : cases)
    {
        EXPECT_EQ(u.IsPointInside(c.p), c.inside) << c.p.x << "," << c.p.y;
        EXPECT_EQ(listU.IsPointInside(c.p), c.inside) << c.p.x << "," << c.p.y;
    }
    // With the code now computed as concave, the same table must give the same answers as before.
    u.GetConvexity();
    for (const Case& c : cases)
        EXPECT_EQ(u.IsPointInside(c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(VXGeoArrayPolygon2D, ConvexEarlyExitKeepsOutlinePointsInside)
{
    // A diamond whose left vertex and edges are reached after a counted crossing.
    VXGeoArrayPolygon2D diamond = MakeArray({P(5, -5), P(10, 0), P(5, 5), P(0, 0)});
    // The early exit is for convex outlines, so the checks below mean little unless this code is
    // 3.
    ASSERT_EQ(diamond.GetConvexity(), 3);
    EXPECT_TRUE(diamond.IsPointInside(P(0, 0)));
    // On the diamond |x - 5| + |y| is 5: (2, 2) gives 3 + 2 and lies on an edge, while (1, 3)
    // gives 4 + 3 and is outside.
    EXPECT_TRUE(diamond.IsPointInside(P(2, 2)));
    EXPECT_TRUE(diamond.IsPointInside(P(2, -2)));
    EXPECT_TRUE(diamond.IsPointInside(P(5, 0)));
    EXPECT_FALSE(diamond.IsPointInside(P(-1, 0)));
    EXPECT_FALSE(diamond.IsPointInside(P(1, 3)));
}

TEST(VXGeoPolygon2D, CodesFollowTheVertices)
{
    VXGeoArrayPolygon2D u = MakeArray(kU);
    u.GetConvexity();
    VXGeoPolygon2D copy(u);
    EXPECT_EQ(copy.convexity, 4);
    EXPECT_EQ(copy.convexityValid, 1);
    EXPECT_EQ(copy.GetCount(), 8u);
    EXPECT_EQ(copy.GetVertex(3), P(20, 30));
    EXPECT_TRUE(copy.IsPointInside(P(5, 20)));

    VXGeoPolygon2D other;
    other = copy;
    EXPECT_EQ(other.convexity, 4);
    // Removing a vertex clears both flags but does not recompute, so the code itself must not be
    // trusted without its flag.
    other.RemoveVertex(0);
    EXPECT_EQ(other.convexityValid, 0);
    EXPECT_EQ(other.orientationValid, 0);
    EXPECT_EQ(other.convexity, 4); // left as it was
    other.Clear();
    EXPECT_EQ(other.GetCount(), 0u);
    other.AddBack(P(1, 1)); // the list's own additions also mark the codes out of date
    EXPECT_EQ(other.GetCount(), 1u);

    VXGeoArrayPolygon2D array;
    // Index 0 of an empty polygon is a valid place to insert; with one vertex present, index 3 is
    // past the end and throws.
    array.InsertVertex(0, P(1, 1));
    EXPECT_EQ(array.convexityValid, 0);
    EXPECT_THROW(array.InsertVertex(3, P(1, 1)), std::out_of_range);
}

TEST(VXGeoArrayPolygon2D, OutlineDistance)
{
    VXGeoArrayPolygon2D square = MakeArray(kSquare);
    EXPECT_FLOAT_EQ(square.GetOutlineDistance(P(5, 12), 1), 2.0f);
    // The distance is the sum of both axes, not the straight line: from the corner (10, 10) it is
    // 3 + 4 = 7, not 5.
    EXPECT_FLOAT_EQ(square.GetOutlineDistance(P(13, 14), 1), 7.0f);
    EXPECT_FLOAT_EQ(square.GetOutlineDistance(P(5, 4), 1), 4.0f);
    EXPECT_FLOAT_EQ(square.GetOutlineDistance(P(12, 5), 1), 2.0f);
    // x scaled by f: the right edge lies at 20 and the point at 24.
    EXPECT_FLOAT_EQ(square.GetOutlineDistance(P(12, 5), 2), 4.0f);
    // With no edge to measure, the result is a huge distance rather than 0, so an empty polygon
    // never looks close.
    EXPECT_FLOAT_EQ(VXGeoArrayPolygon2D().GetOutlineDistance(P(0, 0), 1), 1.7014117e38f);
}
