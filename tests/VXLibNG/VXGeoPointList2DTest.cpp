/*
 * Checks the containers of 2D points and the shape object that owns one figure at a time. The list
 * keeps a cursor between indexed accesses, which each edit has to leave in step, so it is compared
 * with a std::vector through a long run of random edits. The array test follows insertion and the
 * modified flag, and the shape test covers copies, self-assignment and changes of kind. Copies of
 * lists and shapes must never share storage with their source.
 */
#include "VXLibNG/VXGeoPointList2D.h"
#include "VXLibNG/VXGeoPointArray2D.h"
#include "VXLibNG/VXGeoPolygon2D.h"
#include "VXLibNG/VXGeoSegment2D.h"
#include "VXLibNG/VXGeoShape2D.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

namespace
{

using P = VXGeoPoint2D;

VXGeoPointList2D MakeList(std::initializer_list<P> points)
{
    VXGeoPointList2D list;
    for (const P& p : points)
        list.AddBack(p);
    return list;
}

} // namespace

TEST(VXGeoPointList2D, IndexedAccessFollowsEveryChange)
{
    // Random reads, insertions and removals checked against a plain vector: the cursor must never
    // hand out a stale node, whichever end or cursor position a lookup walks from.
    std::mt19937 rng(7);
    VXGeoPointList2D list;
    std::vector<P> model;
    for (int i = 0; i < 10; ++i)
    {
        list.AddBack(P(static_cast<float>(i), 0));
        model.push_back(P(static_cast<float>(i), 0));
    }
    // Mixes single steps (6 to 7), jumps and both ends, so lookups start from many cursor
    // positions.
    for (u32 i : {6u, 7u, 9u, 5u, 0u, 2u, 8u, 3u, 4u, 1u})
        EXPECT_EQ(list.GetAt(i), model[i]);
    // Inserted points take x values from 100 up, above the first ten, so no two points match and a
    // wrong node cannot pass by chance.
    float next = 100;
    for (int step = 0; step < 2000; ++step)
    {
        // The generator's seed is fixed, so a failing step can be repeated. 0 to 5 read, 6 and 7
        // add, 8 and 9 remove; on an empty list, reads and removals do nothing.
        int op = static_cast<int>(rng() % 10);
        if (op < 6 && !model.empty())
        {
            u32 i = rng() % model.size();
            ASSERT_EQ(list.GetAt(i), model[i]) << "step " << step;
        }
        else if (op == 6)
        {
            list.AddBack(P(next, 1));
            model.push_back(P(next++, 1));
        }
        else if (op == 7)
        {
            list.AddFront(P(next, 2));
            model.insert(model.begin(), P(next++, 2));
        }
        else if (op == 8 && !model.empty())
        {
            u32 i = rng() % model.size();
            list.RemoveAt(i);
            model.erase(model.begin() + i);
        }
        else if (!model.empty())
        {
            list.RemoveFront();
            model.erase(model.begin());
        }
        ASSERT_EQ(list.GetCount(), model.size());
    }
    list.GetAt(0).x = -1; // references reach the stored point
    EXPECT_EQ(list.GetAt(0).x, -1);
    // Clearing must also drop the cursor, or the GetAt(0) after the next insertion could reach a
    // node that is gone.
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0u);
    list.AddBack(P(1, 1));
    EXPECT_EQ(list.GetAt(0), P(1, 1));
}

TEST(VXGeoPointList2D, CopiesAreIndependent)
{
    VXGeoPointList2D a = MakeList({P(1, 1), P(2, 2), P(3, 3)});
    // Sets the cursor of a before copying: if b took it over as it is, the write through b below
    // would land in a.
    a.GetAt(1);
    VXGeoPointList2D b(a);
    b.GetAt(1) = P(9, 9);
    EXPECT_EQ(a.GetAt(1), P(2, 2));
    VXGeoPointList2D c;
    c = b;
    b.Clear();
    EXPECT_EQ(c.GetCount(), 3u);
    EXPECT_EQ(c.GetAt(1), P(9, 9));

    VXGeoPointArray2D array;
    array.AddBack(P(4, 4));
    array.AddBack(P(5, 5));
    VXGeoPointList2D fromArray(array);
    EXPECT_EQ(fromArray.GetCount(), 2u);
    EXPECT_EQ(fromArray.GetAt(1), P(5, 5));
}

TEST(VXGeoPointList2D, SelfIntersectionOfOpenChains)
{
    // Neighbouring edges share a vertex, and that does not count as an intersection.
    EXPECT_FALSE(MakeList({P(0, 0), P(10, 10), P(10, 0)}).IsSelfIntersecting());
    EXPECT_FALSE(MakeList({P(0, 0), P(10, 0), P(10, 10), P(0, 10)}).IsSelfIntersecting());
    // The first and last edges cross at (5, 5).
    EXPECT_TRUE(MakeList({P(0, 0), P(10, 10), P(10, 0), P(0, 10)}).IsSelfIntersecting());
    // Crossing between the last edge and the first of five points.
    EXPECT_TRUE(MakeList({P(0, 5), P(10, 5), P(10, 10), P(5, 10), P(5, 0)}).IsSelfIntersecting());
    // The closing edge is never tested.
    EXPECT_FALSE(MakeList({P(0, 0), P(10, 0), P(10, 10), P(20, -5)}).IsSelfIntersecting());
}

TEST(VXGeoPointArray2D, InsertionAndTheModifiedFlag)
{
    VXGeoPointArray2D array;
    EXPECT_EQ(array.modified, 1);
    array.Insert(0, P(1, 1)); // on an empty array: appends
    array.modified = 0;
    array.Insert(1, P(3, 3)); // at the count: appends
    EXPECT_EQ(array.modified, 1);
    // Goes in before the point at index 1, so (3, 3) moves up to index 2.
    array.Insert(1, P(2, 2));
    ASSERT_EQ(array.GetCount(), 3u);
    EXPECT_EQ(array.GetAt(1), P(2, 2));
    EXPECT_EQ(array.GetAt(2), P(3, 3));
    // An index equal to the count appends, but one beyond it throws and leaves the array as it
    // was.
    EXPECT_THROW(array.Insert(5, P(9, 9)), std::out_of_range);
    EXPECT_EQ(array.GetCount(), 3u);

    array.modified = 0;
    array.SetAt(0, P(0, 0));
    array.Translate(VXGeoVector2D(1, -1));
    // Neither SetAt nor Translate raises the flag, so it cannot be used to notice that points have
    // moved.
    EXPECT_EQ(array.modified, 0);
    EXPECT_EQ(array.GetAt(0), P(1, -1));
    // Edge 1 joins vertices 1 and 2: (2, 2) and (3, 3), both moved by (1, -1).
    VXGeoSegment2D edge = array.GetEdge(1);
    EXPECT_EQ(edge.p1, P(3, 1));
    EXPECT_EQ(edge.p2, P(4, 2));
}

TEST(VXGeoShape2D, ShapesOwnDeepCopies)
{
    VXGeoShape2D a(VXGeoSegment2D(P(0, 0), P(1, 1)));
    a.value1 = 7;
    VXGeoShape2D b(a);
    b.GetSegment()->p2 = P(5, 5);
    EXPECT_EQ(a.GetSegment()->p2, P(1, 1));
    EXPECT_EQ(b.value1, 7);
    EXPECT_EQ(b.GetKind(), VXGEO_SHAPE_SEGMENT);
    // Asking for a figure of another kind gives null, so check GetKind or the pointer first.
    EXPECT_EQ(b.GetPoint(), nullptr);

    VXGeoPolygon2D polygon;
    polygon.AddVertex(P(0, 0));
    polygon.AddVertex(P(4, 0));
    polygon.AddVertex(P(0, 4));
    VXGeoShape2D c;
    c.SetPolygon(polygon);
    c.value2 = 3;
    VXGeoShape2D d;
    d = c;
    c.GetPolygon()->Clear();
    ASSERT_EQ(d.GetKind(), VXGEO_SHAPE_POLYGON);
    EXPECT_EQ(d.GetPolygon()->GetCount(), 3u);
    EXPECT_EQ(d.value2, 3);

    d.SetPoint(P(2, 2)); // frees the polygon first (the sanitizer build checks the leak)
    EXPECT_EQ(d.GetKind(), VXGEO_SHAPE_POINT);
    EXPECT_EQ(*d.GetPoint(), P(2, 2));
    // value2 belongs to the shape rather than the figure and outlives a change of kind.
    EXPECT_EQ(d.value2, 3);
    // Freeing the old figure before copying would destroy the source here, since both sides are
    // one object.
    d = d;
    EXPECT_EQ(*d.GetPoint(), P(2, 2));
    // The argument refers to the point that d owns, so it has to be copied before the old figure
    // is freed.
    d.SetPoint(*d.GetPoint()); // from its own figure
    EXPECT_EQ(*d.GetPoint(), P(2, 2));

    d.SetEmpty();
    EXPECT_EQ(d.GetKind(), VXGEO_SHAPE_NONE);
    EXPECT_EQ(d.GetObject(), nullptr);
    VXGeoShape2D e(d);
    EXPECT_EQ(e.GetKind(), VXGEO_SHAPE_NONE);

    VXGeoShape2D f;
    // Each setter replaces the figure before it, so only the half-line is left to move into g.
    f.SetPointList(VXGeoPointList2D(polygon));
    f.SetLine(VXGeoLine2D(P(0, 0), P(1, 0)));
    f.SetHalfLine(VXGeoHalfLine2D(P(0, 0), P(1, 0)));
    VXGeoShape2D g(std::move(f));
    EXPECT_EQ(g.GetKind(), VXGEO_SHAPE_HALFLINE);
    EXPECT_EQ(g.GetHalfLine()->p2, P(1, 0));
}
