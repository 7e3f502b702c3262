/*
 * Checks vector arithmetic, planes used as height functions and a bounding box that grows point by
 * point. A plane takes three points through Set; Compute then derives its unit normal, its d and
 * the coefficients of z = a*x + b*y + c, the height that GetZ returns.
 */
#include "VXLibNG/VXGeoBoundingBox3D.h"
#include "VXLibNG/VXGeoPlane3D.h"
#include "VXLibNG/VXGeoVector2D.h"
#include "VXLibNG/VXGeoVector3D.h"

#include <gtest/gtest.h>

namespace
{

using V = VXGeoVector3D;

void ExpectVector(const V& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-6f);
    EXPECT_NEAR(v.y, y, 1e-6f);
    EXPECT_NEAR(v.z, z, 1e-6f);
}

} // namespace

TEST(VXGeoVector3D, Arithmetic)
{
    V a(1, 2, 3), b(4, -5, 6);
    ExpectVector(a + b, 5, -3, 9);
    ExpectVector(b - a, 3, -7, 3);
    V d;
    ExpectVector(d.SetFromTo(a, b), 3, -7, 3);
    EXPECT_DOUBLE_EQ(a.Dot(b), 12.0);
    ExpectVector(a.CrossProduct(b), 27, 6, -13);
    EXPECT_FLOAT_EQ(V(-7, 3, 5).GetMaxAbsComponent(), 7.0f);
    EXPECT_FLOAT_EQ(V(1, -8, 5).GetMaxAbsComponent(), 8.0f);
    EXPECT_FLOAT_EQ(V(1, 2, -9).GetMaxAbsComponent(), 9.0f);
    EXPECT_FLOAT_EQ(V(4, 4, 4).GetMaxAbsComponent(), 4.0f);
    // Removes the part along the line: against the x axis, (1, 3, 4) keeps (0, 3, 4). A point on
    // the line, as in the next check, gives zero.
    ExpectVector(V(1, 3, 4).GetPerpendicularFromLine(V(0, 0, 0), V(2, 0, 0)), 0, 3, 4);
    ExpectVector(V(5, 5, 5).GetPerpendicularFromLine(V(1, 1, 1), V(2, 2, 2)), 0, 0, 0);
}

TEST(VXGeoPlane3D, HeightsOnPlanes)
{
    struct Case
    {
        V p0, p1, p2;
        // Swapping p1 and p2, as the first two rows do, flips the normal but not the heights. The
        // third row is z = x + 1, so a = 1, b = 0 and c = 1.
        V normal;
        float a, b, c;
    } cases[] = {
        {V(0, 0, 0), V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), 0, 0, 0},
        {V(0, 0, 0), V(0, 1, 0), V(1, 0, 0), V(0, 0, -1), 0, 0, 0},
        {V(0, 0, 1), V(1, 0, 2), V(0, 1, 1), V(-0.70710677f, 0, 0.70710677f), 1, 0, 1},
        {V(0, 0, 5), V(4, 0, 5), V(0, 2, 6), V(0, -0.4472136f, 0.8944272f), 0, 0.5f, 5},
    };
    for (const Case& c : cases)
    {
        VXGeoPlane3D plane;
        plane.Set(c.p0, c.p1, c.p2);
        plane.Compute();
        ExpectVector(plane.GetNormal(), c.normal.x, c.normal.y, c.normal.z);
        EXPECT_NEAR(plane.a, c.a, 1e-6f);
        EXPECT_NEAR(plane.b, c.b, 1e-6f);
        EXPECT_NEAR(plane.c, c.c, 1e-6f);
        // Every defining point lies on the plane.
        for (const V& q : {c.p0, c.p1, c.p2})
        {
            EXPECT_NEAR(plane.GetZ(q.x, q.y), q.z, 1e-5);
            EXPECT_NEAR(plane.normal.Dot(q) + plane.d, 0.0, 1e-5);
        }
    }

    VXGeoPlane3D ramp;
    ramp.Set(V(0, 0, 1), V(1, 0, 2), V(0, 1, 1));
    ramp.Compute();
    EXPECT_NEAR(ramp.GetZ(3, 7), 4.0, 1e-6);
    // Compute is not called again, so the translations themselves must keep the heights right.
    ramp.TranslateXY(VXGeoVector2D(2, 0));
    EXPECT_NEAR(ramp.GetZ(3, 7), 2.0, 1e-6); // now x - 1
    EXPECT_NEAR(ramp.GetZ(5, 7), 4.0, 1e-6);
    ExpectVector(ramp.p1, 3, 0, 2);
    ramp.Translate(V(0, 0, 10));
    EXPECT_NEAR(ramp.GetZ(3, 7), 12.0, 1e-5);
    EXPECT_NEAR(ramp.a, 1.0f, 1e-6f);
}

TEST(VXGeoBoundingBox3D, GrowsPointByPoint)
{
    VXGeoBoundingBox3D box;
    // Gives Reset something to undo: if minX stayed 0, adding (2, 3, 4) below would not bring it
    // to 2.
    box.SetMins(0, 0, 0);
    box.Reset();
    EXPECT_EQ(box.minX, 1e30f);
    EXPECT_EQ(box.maxZ, -1e30f);
    box.AddPoint(2, 3, 4);
    EXPECT_EQ(box.minX, 2);
    EXPECT_EQ(box.maxX, 2);
    EXPECT_EQ(box.minY, 3);
    EXPECT_EQ(box.maxY, 3);
    EXPECT_EQ(box.minZ, 4);
    EXPECT_EQ(box.maxZ, 4);
    box.AddPoint(-1, 5, 4);
    EXPECT_EQ(box.minX, -1);
    EXPECT_EQ(box.maxX, 2);
    EXPECT_EQ(box.maxY, 5);
    box.SetMaxs(9, 9, 9);
    EXPECT_EQ(box.maxX, 9);
    EXPECT_EQ(box.minY, 3);
}
