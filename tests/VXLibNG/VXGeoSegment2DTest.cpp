/*
 * Tests how segments, half-lines and infinite lines meet, and how a segment measures distance and
 * projection. An intersection returns a shape that is empty, a point or a segment; CheckShape
 * compares it with the Expect of a table row. The yes-or-no methods are checked beside it, since
 * both must give the same verdict. Fixed tables cover the special positions, such as upright,
 * collinear, touching and very small figures, and a run over random pairs then checks that the
 * methods agree with one another.
 */
#include "VXLibNG/VXGeoSegment2D.h"

#include <gtest/gtest.h>

#include <random>

namespace
{

using P = VXGeoPoint2D;
using S = VXGeoSegment2D;

// Expected result of an intersection: kind, and the point or the segment's two ends.
struct Expect
{
    u8 kind;
    // For a point only a is compared; for a segment a and b are its ends in the order p1, p2; for
    // an empty result neither is read.
    P a, b;
};

// A computed crossing is compared with a tolerance, while the ends of a shared piece are compared
// by the point's own ==. Swapped ends therefore fail, even though they describe the same piece.
void CheckShape(const VXGeoShape2D& shape, const Expect& e, const char* what)
{
    // A failed ASSERT leaves this function, which keeps the pointers below from being read when
    // the shape is of another kind. The calling test carries on with its next row.
    ASSERT_EQ(shape.GetKind(), e.kind) << what;
    if (e.kind == VXGEO_SHAPE_POINT)
    {
        EXPECT_NEAR(shape.GetPoint()->x, e.a.x, 1e-5) << what;
        EXPECT_NEAR(shape.GetPoint()->y, e.a.y, 1e-5) << what;
    }
    else if (e.kind == VXGEO_SHAPE_SEGMENT)
    {
        EXPECT_EQ(shape.GetSegment()->p1, e.a) << what;
        EXPECT_EQ(shape.GetSegment()->p2, e.b) << what;
    }
}

} // namespace

TEST(VXGeoSegment2D, IntersectionOfTwoSegments)
{
    // Collinear segments give a segment even when they share just one end: (0, 0)-(10, 0) and (10,
    // 0)-(20, 0) yield a piece of length 0 at (10, 0), not a point.
    struct Case
    {
        const char* what;
        S s1, s2;
        // The order of the ends is part of the expectation. In the upright overlap the second
        // segment runs from y 12 down to 5, yet the result runs from 5 to 10.
        Expect e;
    } cases[] = {
        {"crossing diagonals",
         S(P(0, 0), P(10, 10)),
         S(P(0, 10), P(10, 0)),
         {VXGEO_SHAPE_POINT, P(5, 5), P()}},
        {"overlap", S(P(0, 0), P(10, 0)), S(P(5, 0), P(20, 0)), {VXGEO_SHAPE_SEGMENT, P(5, 0), P(10, 0)}},
        {"end to end",
         S(P(0, 0), P(10, 0)),
         S(P(10, 0), P(20, 0)),
         {VXGEO_SHAPE_SEGMENT, P(10, 0), P(10, 0)}},
        {"contained", S(P(0, 0), P(10, 0)), S(P(0, 0), P(5, 0)), {VXGEO_SHAPE_SEGMENT, P(0, 0), P(5, 0)}},
        {"this inside other",
         S(P(2, 0), P(4, 0)),
         S(P(0, 0), P(5, 0)),
         {VXGEO_SHAPE_SEGMENT, P(2, 0), P(4, 0)}},
        {"other starts lower",
         S(P(2, 0), P(8, 0)),
         S(P(0, 0), P(5, 0)),
         {VXGEO_SHAPE_SEGMENT, P(2, 0), P(5, 0)}},
        {"collinear apart", S(P(0, 0), P(10, 0)), S(P(11, 0), P(20, 0)), {VXGEO_SHAPE_NONE, P(), P()}},
        {"lines cross outside", S(P(0, 0), P(10, 10)), S(P(10, 0), P(20, -10)), {VXGEO_SHAPE_NONE, P(), P()}},
        {"parallel", S(P(0, 0), P(10, 0)), S(P(0, 1), P(10, 1)), {VXGEO_SHAPE_NONE, P(), P()}},
        {"vertical with horizontal",
         S(P(3, 0), P(3, 10)),
         S(P(0, 5), P(10, 5)),
         {VXGEO_SHAPE_POINT, P(3, 5), P()}},
        {"horizontal with vertical",
         S(P(0, 5), P(10, 5)),
         S(P(3, 0), P(3, 10)),
         {VXGEO_SHAPE_POINT, P(3, 5), P()}},
        // A flat segment must not meet a vertical one beyond its end.
        {"vertical beyond the end",
         S(P(0, 0), P(10, 0)),
         S(P(20, -1), P(20, 1)),
         {VXGEO_SHAPE_NONE, P(), P()}},
        {"vertical above", S(P(3, 0), P(3, 10)), S(P(0, 20), P(10, 20)), {VXGEO_SHAPE_NONE, P(), P()}},
        {"both vertical overlap",
         S(P(1, 0), P(1, 10)),
         S(P(1, 12), P(1, 5)),
         {VXGEO_SHAPE_SEGMENT, P(1, 5), P(1, 10)}},
        {"both vertical apart", S(P(1, 0), P(1, 10)), S(P(2, 0), P(2, 10)), {VXGEO_SHAPE_NONE, P(), P()}},
        // Figures far below the tolerance's size still cross at a point, and still overlap when
        // they lie on one line.
        {"tiny crossing diagonals",
         S(P(0, 0), P(3e-5f, 3e-5f)),
         S(P(0, 3e-5f), P(3e-5f, 0)),
         {VXGEO_SHAPE_POINT, P(1.5e-5f, 1.5e-5f), P()}},
        {"tiny crossing apart",
         S(P(0, 0), P(3e-5f, 3e-5f)),
         S(P(0, 3e-5f), P(1e-5f, 2e-5f)),
         {VXGEO_SHAPE_NONE, P(), P()}},
        {"tiny overlap",
         S(P(0, 0), P(4e-5f, 0)),
         S(P(2e-5f, 0), P(6e-5f, 0)),
         {VXGEO_SHAPE_SEGMENT, P(2e-5f, 0), P(4e-5f, 0)}},
    };
    // In the tiny case that misses, the second segment lies on x + y = 3e-5 and stops at x 1e-5,
    // short of the crossing at 1.5e-5.
    for (const Case& c : cases)
        CheckShape(c.s1.GetIntersection(c.s2), c.e, c.what);

    // Segments meeting at an end with slopes that do not divide evenly: the computed crossing may
    // stray past the end by rounding, which the range tolerance absorbs.
    for (float y : {0.1f, 0.3f, 0.7f, 1.3f})
    {
        // Both segments have (3, y) as an end, so the crossing must come out at x 3 whatever the
        // slopes y / 3 and 7 - y round to.
        S a(P(0, 0), P(3, y));
        S b(P(3, y), P(4, 7));
        VXGeoShape2D shape = a.GetIntersection(b);
        // This must be an ASSERT, as the next line reads through the point's pointer.
        ASSERT_EQ(shape.GetKind(), VXGEO_SHAPE_POINT) << y;
        EXPECT_NEAR(shape.GetPoint()->x, 3.0f, 1e-5f);
    }
}

TEST(VXGeoSegment2D, SegmentsMeet)
{
    // Touching counts as meeting, whether at a shared end, with an end on the other's middle or
    // along a common stretch.
    struct Case
    {
        S s1, s2;
        bool meet;
    } cases[] = {
        {S(P(0, 0), P(10, 10)), S(P(0, 10), P(10, 0)), true},
        {S(P(0, 0), P(10, 0)), S(P(10, 0), P(10, 10)), true}, // shared end
        {S(P(0, 0), P(10, 0)), S(P(5, 0), P(20, 0)), true},   // collinear overlap
        {S(P(0, 0), P(10, 0)), S(P(5, 0), P(5, 5)), true},    // end on the other
        {S(P(0, 0), P(10, 0)), S(P(0, 1), P(10, 1)), false},  // parallel
        {S(P(0, 0), P(10, 10)), S(P(10, 0), P(20, -10)), false},
        {S(P(0, 0), P(10, 0)), S(P(11, 0), P(20, 0)), false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.s1.Intersects(c.s2), c.meet) << c.s2.p1.x << "," << c.s2.p1.y;
        // The question is asked the other way round too, since the answer may not depend on which
        // segment is the object.
        EXPECT_EQ(c.s2.Intersects(c.s1), c.meet) << c.s2.p1.x << "," << c.s2.p1.y;
    }
}

TEST(VXGeoHalfLine2D, IntersectionWithSegments)
{
    // Starts at the origin and runs towards positive x, so anything at negative x lies behind it.
    VXGeoHalfLine2D h(P(0, 0), P(1, 0));
    struct Case
    {
        const char* what;
        S s;
        // A collinear segment is cut at the origin: (-5, 0)-(5, 0) leaves (0, 0)-(5, 0). If just
        // the origin is left the result is a point, unlike two segments touching end to end, which
        // give a piece of length 0.
        Expect e;
        bool meets;
    } cases[] = {
        {"ahead", S(P(5, -1), P(5, 1)), {VXGEO_SHAPE_POINT, P(5, 0), P()}, true},
        {"behind", S(P(-5, -1), P(-5, 1)), {VXGEO_SHAPE_NONE, P(), P()}, false},
        {"collinear across the origin", S(P(-5, 0), P(5, 0)), {VXGEO_SHAPE_SEGMENT, P(0, 0), P(5, 0)}, true},
        {"collinear ending at the origin", S(P(-5, 0), P(0, 0)), {VXGEO_SHAPE_POINT, P(0, 0), P()}, true},
        {"collinear ahead", S(P(3, 0), P(8, 0)), {VXGEO_SHAPE_SEGMENT, P(3, 0), P(8, 0)}, true},
        {"collinear behind", S(P(-8, 0), P(-3, 0)), {VXGEO_SHAPE_NONE, P(), P()}, false},
        {"parallel", S(P(0, 1), P(5, 1)), {VXGEO_SHAPE_NONE, P(), P()}, false},
        // The segment's first end lies on the half-line, the rest on either side of it.
        {"first end ahead, rest below", S(P(5, 0), P(5, 1)), {VXGEO_SHAPE_POINT, P(5, 0), P()}, true},
        {"first end ahead, rest above", S(P(5, 0), P(5, -1)), {VXGEO_SHAPE_POINT, P(5, 0), P()}, true},
        {"first end behind", S(P(-5, 0), P(5, 10)), {VXGEO_SHAPE_NONE, P(), P()}, false},
    };
    for (const Case& c : cases)
    {
        CheckShape(h.GetIntersectionWithSegment(c.s), c.e, c.what);
        EXPECT_EQ(h.IntersectsSegment(c.s), c.meets) << c.what;
        // The segment offers the same test from its side, and it has to agree with the half-line's
        // own.
        EXPECT_EQ(c.s.IntersectsHalfLine(h), c.meets) << c.what;
    }

    // A vertical half-line pointing up the screen.
    VXGeoHalfLine2D up(P(0, 0), P(0, -1));
    // The direction is negative y, so a crossing at y -4 lies ahead and the one at y 4 below lies
    // behind.
    CheckShape(up.GetIntersectionWithSegment(S(P(-1, -4), P(1, -4))), {VXGEO_SHAPE_POINT, P(0, -4), P()},
               "up");
    CheckShape(up.GetIntersectionWithSegment(S(P(-1, 4), P(1, 4))), {VXGEO_SHAPE_NONE, P(), P()}, "down");
    // The part from y 3 to 0 is behind the origin and is cut off, which leaves (0, 0)-(0, -2).
    CheckShape(up.GetIntersectionWithSegment(S(P(0, 3), P(0, -2))), {VXGEO_SHAPE_SEGMENT, P(0, 0), P(0, -2)},
               "up collinear");
}

TEST(VXGeoLine2D, IntersectionWithSegmentsAndCoordinates)
{
    VXGeoLine2D l(P(0, 0), P(1, 1));
    // A line has no start: this crossing at (-10, -10) lies on the far side of its first point and
    // still counts.
    CheckShape(l.GetIntersectionWithSegment(S(P(-10, 0), P(-10, -20))), {VXGEO_SHAPE_POINT, P(-10, -10), P()},
               "v");
    CheckShape(l.GetIntersectionWithSegment(S(P(5, 5), P(9, 9))), {VXGEO_SHAPE_SEGMENT, P(5, 5), P(9, 9)},
               "on");
    CheckShape(l.GetIntersectionWithSegment(S(P(0, 1), P(9, 10))), {VXGEO_SHAPE_NONE, P(), P()}, "parallel");
    // The segment lies on x + y = 4, which meets y = x at (2, 2).
    CheckShape(l.GetIntersectionWithSegment(S(P(0, 4), P(4, 0))), {VXGEO_SHAPE_POINT, P(2, 2), P()}, "cross");
    // An upright line has no slope in x, so it gets its own crossing, collinear and missing cases.
    VXGeoLine2D vertical(P(3, 0), P(3, 1));
    CheckShape(vertical.GetIntersectionWithSegment(S(P(0, 0), P(6, 6))), {VXGEO_SHAPE_POINT, P(3, 3), P()},
               "vl");
    CheckShape(vertical.GetIntersectionWithSegment(S(P(3, 9), P(3, 7))),
               {VXGEO_SHAPE_SEGMENT, P(3, 9), P(3, 7)}, "vv");
    // The segment's own line would cross x 3 at y -1.2, before the segment starts at x 4.
    CheckShape(vertical.GetIntersectionWithSegment(S(P(4, 0), P(9, 6))), {VXGEO_SHAPE_NONE, P(), P()},
               "vmiss");

    // The line is y = 2x, so x 2 gives y 4 and y 10 gives x 5.
    VXGeoLine2D m(P(1, 2), P(3, 6));
    EXPECT_FLOAT_EQ(m.GetYAtX(2), 4.0f);
    EXPECT_FLOAT_EQ(m.GetXAtY(10), 5.0f);
    // On an upright line x is the same at any y, and on a level line y is the same at any x;
    // neither may end in a division by zero.
    EXPECT_FLOAT_EQ(vertical.GetXAtY(42), 3.0f);
    EXPECT_FLOAT_EQ(VXGeoLine2D(P(0, 7), P(5, 7)).GetYAtX(42), 7.0f);
    // The first point stays and the second moves to first point plus direction: (1, 2) + (1, 1) =
    // (2, 3).
    m.SetDirection(VXGeoVector2D(1, 1));
    EXPECT_EQ(m.p2, P(2, 3));
}

TEST(VXGeoSegment2D, DistancesAndProjections)
{
    S s(P(0, 0), P(10, 0));
    EXPECT_FLOAT_EQ(s.GetDistance(P(5, 3)), 3.0f);
    EXPECT_FLOAT_EQ(s.GetDistance(P(5, -3)), 3.0f);
    // Beyond an end the distance is taken to that end: from (10, 0) to (13, 4) the steps are 3 and
    // 4, which gives 5.
    EXPECT_FLOAT_EQ(s.GetDistance(P(13, 4)), 5.0f);
    EXPECT_FLOAT_EQ(s.GetDistance(P(-3, -4)), 5.0f);
    EXPECT_FLOAT_EQ(s.GetProjectionRatio(P(2.5f, 7)), 0.25f);
    // The ratio is limited to the range 0 to 1, and the nearest point below stops at the ends in
    // the same way.
    EXPECT_FLOAT_EQ(s.GetProjectionRatio(P(-3, 0)), 0.0f);
    EXPECT_FLOAT_EQ(s.GetProjectionRatio(P(12, 0)), 1.0f);
    P nearest;
    s.GetNearestPoint(nearest, P(2.5f, 7));
    EXPECT_EQ(nearest, P(2.5f, 0));
    s.GetNearestPoint(nearest, P(-3, 1));
    EXPECT_EQ(nearest, P(0, 0));
    s.GetNearestPoint(nearest, P(30, 1));
    EXPECT_EQ(nearest, P(10, 0));
    // A projection that falls exactly on an end still counts as inside; at x 10.5 it no longer
    // does.
    EXPECT_TRUE(s.IsProjectionInside(P(0, 9)));
    EXPECT_FALSE(s.IsProjectionInside(P(10.5f, 0)));

    S diagonal(P(0, 0), P(10, 10));
    // The nearest point is (5, 5), so the distance is the square root of 50.
    EXPECT_NEAR(diagonal.GetDistance(P(0, 10)), 7.0710678f, 1e-5f);
    EXPECT_TRUE(diagonal.ContainsPoint(P(4, 4)));
    // This point is on the supporting line but past the end, so being on the line is not enough.
    EXPECT_FALSE(diagonal.ContainsPoint(P(11, 11)));
    EXPECT_FALSE(diagonal.ContainsPoint(P(4, 5)));

    // A segment of length 0 measures from its point.
    S dot(P(1, 1), P(1, 1));
    EXPECT_FLOAT_EQ(dot.GetDistance(P(4, 5)), 5.0f);
    // There is no direction to project on, so the ratio is fixed at 1 and the projection counts as
    // inside, even for a point far away.
    EXPECT_FLOAT_EQ(dot.GetProjectionRatio(P(4, 5)), 1.0f);
    EXPECT_TRUE(dot.IsProjectionInside(P(40, 5)));
}

TEST(VXGeoSegment2D, CollinearSegmentsAtAnAngle)
{
    // At slopes such as 2:3 a line equation may not come out as an exact zero, so these rows check
    // that collinear figures are still recognised as such.
    struct Case
    {
        const char* what;
        S s1, s2;
        Expect e;
    } cases[] = {
        {"end to end at 2:3", S(P(1, 0), P(4, 2)), S(P(4, 2), P(7, 4)), {VXGEO_SHAPE_SEGMENT, P(4, 2), P(4, 2)}},
        {"reversed copy", S(P(1, 0), P(4, 2)), S(P(4, 2), P(1, 0)), {VXGEO_SHAPE_SEGMENT, P(4, 2), P(1, 0)}},
        {"overlap at 3:7", S(P(0, 0), P(6, 14)), S(P(3, 7), P(9, 21)), {VXGEO_SHAPE_SEGMENT, P(3, 7), P(6, 14)}},
        {"contained, steep", S(P(0, 0), P(1, 9)), S(P(0.5f, 4.5f), P(0.25f, 2.25f)),
         {VXGEO_SHAPE_SEGMENT, P(0.5f, 4.5f), P(0.25f, 2.25f)}},
        {"falling, overlap", S(P(-3, 5), P(3, -1)), S(P(1, 1), P(6, -4)), {VXGEO_SHAPE_SEGMENT, P(1, 1), P(3, -1)}},
        {"gap at 2:3", S(P(1, 0), P(4, 2)), S(P(7, 4), P(10, 6)), {VXGEO_SHAPE_NONE, P(), P()}},
        {"gap, falling", S(P(0, 0), P(2, -5)), S(P(4, -10), P(3, -7.5f)), {VXGEO_SHAPE_NONE, P(), P()}},
    };
    for (const Case& c : cases)
    {
        CheckShape(c.s1.GetIntersection(c.s2), c.e, c.what);
        EXPECT_EQ(c.s1.Intersects(c.s2), c.e.kind != VXGEO_SHAPE_NONE) << c.what;
        // Swapping the two may change the order of the ends, so only the kind is compared here.
        EXPECT_EQ(c.s2.GetIntersection(c.s1).GetKind(), c.e.kind) << c.what;
    }

    // The supporting line and half-lines of an angled segment hold a collinear piece too.
    S piece(P(7, 4), P(10, 6));
    // The piece starts at (1, 0) + 2 * (3, 2) = (7, 4), past the two points that define the line
    // but still on it.
    CheckShape(VXGeoLine2D(P(1, 0), P(4, 2)).GetIntersectionWithSegment(piece),
               {VXGEO_SHAPE_SEGMENT, P(7, 4), P(10, 6)}, "line");
    VXGeoHalfLine2D forward(P(1, 0), P(4, 2));
    CheckShape(forward.GetIntersectionWithSegment(piece), {VXGEO_SHAPE_SEGMENT, P(7, 4), P(10, 6)}, "ahead");
    // The origin (8.5, 5) is the middle of the piece and the direction points back, so just the
    // half down to (7, 4) remains.
    VXGeoHalfLine2D backward(P(8.5f, 5), P(1, 0));
    CheckShape(backward.GetIntersectionWithSegment(piece), {VXGEO_SHAPE_SEGMENT, P(8.5f, 5), P(7, 4)}, "across");
    // This half-line lies on the same supporting line but runs away from the piece.
    EXPECT_FALSE(VXGeoHalfLine2D(P(-2, -2), P(-5, -4)).IntersectsSegment(piece));
}

// Whatever the figures, a "meets" answer and a non-empty intersection go together, and a point
// found lies on both figures.
TEST(VXGeoSegment2D, MeetsAgreesWithIntersection)
{
    // The fixed seed makes a failure repeatable with the same build. Whole coordinates from -6 to
    // 6 are few enough that shared ends and segments of length 0 turn up among the pairs.
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> coordinate(-6, 6);
    auto point = [&] { return P(static_cast<float>(coordinate(random)), static_cast<float>(coordinate(random))); };
    int collinear = 0;
    for (int i = 0; i < 20000; ++i)
    {
        S a(point(), point());
        S b(point(), point());
        if (i % 2 == 0)
        {
            // Half of the pairs lie on one line at some angle.
            VXGeoVector2D step = a.p2 - a.p1;
            // Factors are halves from -3 to 3: with a from (0, 0) to (6, 4), factors 0.5 and 1.5
            // give b from (3, 2) to (9, 6). Such small halves are exact in a float, so b really
            // lies on the line of a.
            float k1 = static_cast<float>(coordinate(random)) / 2.0f;
            float k2 = static_cast<float>(coordinate(random)) / 2.0f;
            b = S(a.p1 + step * k1, a.p1 + step * k2);
        }
        VXGeoShape2D shape = a.GetIntersection(b);
        ASSERT_EQ(a.Intersects(b), shape.GetKind() != VXGEO_SHAPE_NONE)
            << a.p1.x << "," << a.p1.y << " " << a.p2.x << "," << a.p2.y << " / " << b.p1.x << "," << b.p1.y
            << " " << b.p2.x << "," << b.p2.y;
        ASSERT_EQ(b.Intersects(a), a.Intersects(b));
        // GetPoint returns null for the other kinds, so the distance check runs for single points
        // only.
        if (const P* p = shape.GetPoint())
        {
            EXPECT_LE(a.GetDistance(*p), 1e-4f);
            EXPECT_LE(b.GetDistance(*p), 1e-4f);
        }
        collinear += shape.GetKind() == VXGEO_SHAPE_SEGMENT;

        VXGeoHalfLine2D h(a.p1, a.p2);
        // Two equal points give a half-line no direction, so such pairs are left out.
        if (a.p1 != a.p2)
        {
            ASSERT_EQ(h.IntersectsSegment(b), h.GetIntersectionWithSegment(b).GetKind() != VXGEO_SHAPE_NONE);
        }
    }
    // Guards the test itself: if the pairs rarely overlapped along a line, the loop would pass
    // without having tested that case.
    EXPECT_GT(collinear, 1000);
}
