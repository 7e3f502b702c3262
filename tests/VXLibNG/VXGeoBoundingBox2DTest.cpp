/*
 * Pins down how a 2D box tests and clips points, boxes, segments, lines, polylines and polygons,
 * above all where they touch its edges and corners. Many cases run against one constant box, kBox,
 * so results can be read off against 0 and 10. Edges count as inside except in ContainsHalfOpen. A
 * box carries a validity flag apart from its corners: an invalid box contains and meets nothing,
 * and GetIntersection returns one when there is no overlap.
 */
#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoArrayPolygon2D.h"
#include "VXLibNG/VXGeoPolygon2D.h"
#include "VXLibNG/VXGeoSegment2D.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace
{

using P = VXGeoPoint2D;

// In the notes below y grows downwards: y = 0 is the top edge, y = 10 the bottom one.
const VXGeoBoundingBox2D kBox(0, 0, 10, 10);

VXGeoPolygon2D MakePolygon(std::initializer_list<P> points)
{
    VXGeoPolygon2D polygon;
    for (const P& p : points)
        polygon.AddVertex(p);
    return polygon;
}

// Copies the vertices so that one comparison covers their number, values and order.
std::vector<P> Vertices(const VXGeoPolygon2D& polygon)
{
    return std::vector<P>(polygon.begin(), polygon.end());
}

} // namespace

TEST(VXGeoBoundingBox2D, InvalidBoxesHoldNothing)
{
    VXGeoBoundingBox2D empty;
    EXPECT_FALSE(empty.IsValid());
    EXPECT_FALSE(empty.Contains(P(0, 0)));
    EXPECT_FALSE(empty.Intersects(kBox));
    EXPECT_FALSE(kBox.Intersects(empty));
    EXPECT_TRUE(empty.IsSegmentOutside(VXGeoSegment2D(P(0, 0), P(1, 1))));
    EXPECT_FALSE(empty.IntersectsSegment(VXGeoSegment2D(P(0, 0), P(1, 1))));
    EXPECT_EQ(empty.ClipSegment(VXGeoSegment2D(P(0, 0), P(1, 1))).GetKind(), VXGEO_SHAPE_NONE);
    // Coherence concerns the order of the corners, not the flag, so an invalid box can be
    // coherent; the next test has a valid one that is not.
    EXPECT_TRUE(empty.IsCoherent());

    empty.AddPoint(P(5, 7));
    EXPECT_TRUE(empty.IsValid());
    EXPECT_EQ(empty.min, P(5, 7));
    EXPECT_EQ(empty.max, P(5, 7));
}

TEST(VXGeoBoundingBox2D, AssignmentCopiesCornersOnlyFromValidBoxes)
{
    VXGeoBoundingBox2D box(1, 2, 3, 4);
    VXGeoBoundingBox2D invalid(7, 7, 8, 8);
    invalid.Invalidate();
    // Only the flag comes across: box turns invalid but keeps its own corners, not the source's
    // (7, 7) and (8, 8).
    box = invalid;
    EXPECT_FALSE(box.IsValid());
    EXPECT_EQ(box.min, P(1, 2));
    EXPECT_EQ(box.max, P(3, 4));
    // A new object has no earlier corners to keep, and min reads (0, 0) instead of (7, 7).
    VXGeoBoundingBox2D copy(invalid);
    EXPECT_EQ(copy.min, P(0, 0));

    // operator+ gives a valid box even from an invalid one, while operator+= below moves the
    // corners and leaves the flag off.
    VXGeoBoundingBox2D moved = invalid + VXGeoVector2D(1, 1);
    EXPECT_TRUE(moved.IsValid());
    EXPECT_EQ(moved.min, P(8, 8));
    invalid += VXGeoVector2D(1, 1);
    EXPECT_FALSE(invalid.IsValid());

    VXGeoBoundingBox2D grown;
    // x runs from 5 to 1, which Set reports by returning false; it still stores the corners and
    // marks the box valid, so callers that need them ordered must look at the result.
    EXPECT_FALSE(grown.Set(P(5, 5), P(1, 9)));
    EXPECT_TRUE(grown.IsValid());
    EXPECT_FALSE(grown.IsCoherent());
    // After its move, invalid spans (8, 8) to (9, 9), which lifts max from (1, 9) to (9, 9).
    grown.AddBox(invalid); // corners count whatever the flag
    EXPECT_EQ(grown.max, P(9, 9));
}

TEST(VXGeoBoundingBox2D, PointTestsOnTheEdges)
{
    struct Case
    {
        P p;
        // halfOpen leaves out the right and bottom edges, so of two boxes side by side only one
        // claims a point on their common edge.
        bool contains, halfOpen, border;
    } cases[] = {
        {P(5, 5), true, true, false},         {P(0, 0), true, true, true},
        {P(10, 5), true, false, true},        {P(5, 10), true, false, true},
        {P(10, 10), true, false, true},       {P(10.5f, 5), false, false, false},
        {P(-0.001f, 5), false, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(kBox.Contains(c.p), c.contains) << c.p.x << "," << c.p.y;
        EXPECT_EQ(kBox.ContainsHalfOpen(c.p), c.halfOpen) << c.p.x << "," << c.p.y;
        EXPECT_EQ(kBox.IsOnBorder(c.p), c.border) << c.p.x << "," << c.p.y;
    }
    EXPECT_TRUE(kBox.ContainsBox(VXGeoBoundingBox2D(0, 0, 10, 10)));
    EXPECT_FALSE(kBox.ContainsBox(VXGeoBoundingBox2D(0, 0, 10, 11)));
    EXPECT_EQ(kBox.GetCenter(), P(5, 5));
}

TEST(VXGeoBoundingBox2D, BoxesThatTouchIntersect)
{
    VXGeoBoundingBox2D right(10, 2, 20, 8);
    EXPECT_TRUE(kBox.Intersects(right));
    // The boxes share only the line x = 10, so the result is valid with zero width.
    VXGeoBoundingBox2D shared = kBox.GetIntersection(right);
    EXPECT_TRUE(shared.IsValid());
    EXPECT_EQ(shared.min, P(10, 2));
    EXPECT_EQ(shared.max, P(10, 8));

    VXGeoBoundingBox2D apart(10.5f, 0, 20, 10);
    EXPECT_TRUE(kBox.IsSeparatedFrom(apart));
    EXPECT_FALSE(kBox.GetIntersection(apart).IsValid());

    // Larger of the mins, smaller of the maxes: x runs from max(0, -5) = 0 to min(10, 5) = 5.
    VXGeoBoundingBox2D overlap = kBox.GetIntersection(VXGeoBoundingBox2D(-5, 5, 5, 15));
    EXPECT_EQ(overlap.min, P(0, 5));
    EXPECT_EQ(overlap.max, P(5, 10));
    EXPECT_FALSE(overlap != VXGeoBoundingBox2D(0, 5, 5, 10));
}

TEST(VXGeoBoundingBox2D, SegmentAndLineTests)
{
    struct Case
    {
        P a, b;
        // outside needs both ends beyond the same edge, so false does not mean a hit: from (-10,
        // 5) to (5, -10) one end is left of the box and the other above it, yet the line x + y =
        // -5 passes the corner by.
        bool outside, intersects;
    } cases[] = {
        {P(2, 2), P(3, 3), false, true},       // inside
        {P(-5, 5), P(15, 5), false, true},     // through
        {P(-10, 5), P(5, -10), false, false},  // its line misses the corner
        {P(-10, 10), P(10, -10), false, true}, // touches the corner (0, 0)
        {P(-5, -1), P(15, -1), true, false},   // above
        {P(11, -5), P(12, 15), true, false},   // right
        {P(10, 10), P(20, 20), false, true},   // one end on the corner
    };
    for (const Case& c : cases)
    {
        VXGeoSegment2D s(c.a, c.b);
        EXPECT_EQ(kBox.IsSegmentOutside(s), c.outside) << c.a.x << "," << c.a.y;
        EXPECT_EQ(kBox.IntersectsSegment(s), c.intersects) << c.a.x << "," << c.a.y;
        EXPECT_EQ(s.IntersectsBox(kBox), c.intersects);
    }
    // Lines are unbounded; half-lines only run ahead of their origin.
    EXPECT_TRUE(kBox.IntersectsLine(VXGeoLine2D(P(20, 5), P(30, 5))));
    EXPECT_FALSE(kBox.IntersectsLine(VXGeoLine2D(P(20, 11), P(30, 11))));
    EXPECT_TRUE(kBox.IsLineOutside(VXGeoLine2D(P(-1, 0), P(-1, 5))));
    // The second point gives the direction: through (19, 5) the half-line runs left into the box,
    // through (21, 5) away from it.
    EXPECT_TRUE(kBox.IntersectsHalfLine(VXGeoHalfLine2D(P(20, 5), P(19, 5))));
    EXPECT_FALSE(kBox.IntersectsHalfLine(VXGeoHalfLine2D(P(20, 5), P(21, 5))));
    EXPECT_TRUE(kBox.IsHalfLineOutside(VXGeoHalfLine2D(P(20, 5), P(21, 5))));
}

TEST(VXGeoBoundingBox2D, ClipSegmentKeepsThePartInside)
{
    struct Case
    {
        P a, b;
        bool empty;
        // Expected ends in the order a to b, not read when empty is set. In the right-edge row y
        // rises 3 over 18, so at x = 10 it is 5 + 8 / 6 = 6.333. In the bottom-edge row x gains 2
        // while y falls 4, so y = 10 is met at x = 6.
        P c, d;
    } cases[] = {
        {P(-5, 5), P(15, 5), false, P(0, 5), P(10, 5)},         // horizontal, clamped
        {P(15, 5), P(-5, 5), false, P(10, 5), P(0, 5)},         // direction kept
        {P(5, -3), P(5, 13), false, P(5, 0), P(5, 10)},         // vertical, clamped
        {P(-5, -5), P(15, 15), false, P(0, 0), P(10, 10)},      // diagonal
        {P(15, 15), P(-5, -5), false, P(10, 10), P(0, 0)},      // reversed diagonal
        {P(-5, 20), P(15, 20), true, P(), P()},                 // beyond the bottom edge
        {P(5, 5), P(6, 6), false, P(5, 5), P(6, 6)},            // inside
        {P(-5, 5), P(5, -5), false, P(0, 0), P(0, 0)},          // touches a corner: length 0
        {P(-10, 5), P(5, -10), true, P(), P()},                 // line misses the box
        {P(2, 5), P(20, 8), false, P(2, 5), P(10, 6.3333335f)}, // exit through the right edge
        {P(5, 12), P(7, 8), false, P(6, 10), P(7, 8)},          // entry through the bottom edge
    };
    for (const Case& c : cases)
    {
        VXGeoShape2D shape = kBox.ClipSegment(VXGeoSegment2D(c.a, c.b));
        if (c.empty)
        {
            EXPECT_EQ(shape.GetKind(), VXGEO_SHAPE_NONE) << c.a.x << "," << c.a.y;
            continue;
        }
        // Fatal, because the lines below need a segment to read.
        ASSERT_EQ(shape.GetKind(), VXGEO_SHAPE_SEGMENT) << c.a.x << "," << c.a.y;
        EXPECT_FLOAT_EQ(shape.GetSegment()->p1.x, c.c.x);
        EXPECT_FLOAT_EQ(shape.GetSegment()->p1.y, c.c.y);
        EXPECT_FLOAT_EQ(shape.GetSegment()->p2.x, c.d.x);
        EXPECT_FLOAT_EQ(shape.GetSegment()->p2.y, c.d.y);
    }
}

TEST(VXGeoBoundingBox2D, ClipPolygonCutsToTheBox)
{
    VXGeoPolygon2D out;
    // A leftover vertex: ClipPolygon has to replace what out held, not append to it.
    out.AddVertex(P(99, 99));

    // Inside: unchanged.
    kBox.ClipPolygon(MakePolygon({P(2, 2), P(8, 2), P(5, 8)}), out);
    EXPECT_EQ(Vertices(out), (std::vector<P>{P(2, 2), P(8, 2), P(5, 8)}));

    // Covering the box: its four corners.
    kBox.ClipPolygon(MakePolygon({P(-5, -5), P(15, -5), P(15, 15), P(-5, 15)}), out);
    // Which corner comes first is left open; the checks on neighbours catch a corner written twice
    // in a row.
    std::vector<P> corners = Vertices(out);
    ASSERT_EQ(corners.size(), 4u);
    for (const P& p : corners)
        EXPECT_TRUE((p.x == 0 || p.x == 10) && (p.y == 0 || p.y == 10)) << p.x << "," << p.y;
    EXPECT_NE(corners[0], corners[1]);
    EXPECT_NE(corners[1], corners[2]);
    EXPECT_NE(corners[2], corners[3]);

    // Beyond one edge: empty.
    kBox.ClipPolygon(MakePolygon({P(12, 2), P(18, 2), P(15, 8)}), out);
    EXPECT_EQ(out.GetCount(), 0u);

    // A triangle sticking out of the right edge loses its tip.
    kBox.ClipPolygon(MakePolygon({P(5, 2), P(15, 5), P(5, 8)}), out);
    // Both slanted edges are cut halfway, at x = 10: y is (2 + 5) / 2 = 3.5 and (5 + 8) / 2 = 6.5.
    std::vector<P> cut = Vertices(out);
    ASSERT_EQ(cut.size(), 4u);
    EXPECT_EQ(cut[0], P(5, 2));
    EXPECT_EQ(cut[1], P(10, 3.5f));
    EXPECT_EQ(cut[2], P(10, 6.5f));
    EXPECT_EQ(cut[3], P(5, 8));

    // A triangle over a corner becomes the piece inside, with the box corner as a vertex.
    kBox.ClipPolygon(MakePolygon({P(5, 5), P(15, 5), P(5, 15)}), out);
    // The long side, x + y = 20, passes exactly through the box corner (10, 10). That point lies
    // on two box edges at once, and the count of 4 demands that it appears only once.
    std::vector<P> piece = Vertices(out);
    VXGeoBoundingBox2D bounds;
    for (const P& p : piece)
    {
        EXPECT_TRUE(kBox.Contains(p)) << p.x << "," << p.y;
        bounds.AddPoint(p);
    }
    EXPECT_EQ(piece.size(), 4u);
    EXPECT_EQ(bounds.min, P(5, 5));
    EXPECT_EQ(bounds.max, P(10, 10));

    // Clipping in place works from the original vertices.
    VXGeoPolygon2D self = MakePolygon({P(-5, -5), P(15, -5), P(15, 15), P(-5, 15)});
    kBox.ClipPolygon(self, self);
    EXPECT_EQ(self.GetCount(), 4u);
}

TEST(VXGeoBoundingBox2D, PolylinesAndArrayPolygons)
{
    VXGeoArrayPolygon2D big;
    for (P p : {P(-50, -50), P(50, -50), P(50, 50), P(-50, 50)})
        big.AddVertex(p);
    EXPECT_TRUE(kBox.IntersectsArrayPolygon(big)); // the box lies wholly inside
    EXPECT_TRUE(big.IntersectsBox(kBox));
    EXPECT_FALSE(kBox.IntersectsPolyline(big)); // the outline alone stays clear of it

    VXGeoArrayPolygon2D far;
    for (P p : {P(20, 20), P(30, 20), P(30, 30)})
        far.AddVertex(p);
    EXPECT_FALSE(kBox.IntersectsArrayPolygon(far));

    // Only the closing edge from the last vertex back to the first crosses the box.
    VXGeoArrayPolygon2D closing;
    for (P p : {P(-5, 5), P(-5, 20), P(15, 20), P(15, 5)})
        closing.AddVertex(p);
    // The three open edges run along x = -5, y = 20 and x = 15, all clear of the box; the closing
    // edge along y = 5 cuts through it.
    EXPECT_FALSE(kBox.IntersectsPolyline(closing));
    EXPECT_TRUE(kBox.IntersectsArrayPolygon(closing));

    VXGeoPointArray2D single;
    // One point has no edges, so the point itself is tested; an empty array meets nothing.
    single.AddBack(P(3, 3));
    EXPECT_TRUE(kBox.IntersectsPolyline(single));
    EXPECT_FALSE(kBox.IntersectsPolyline(VXGeoPointArray2D()));
}
