/*
 * Tests 2D vector and point arithmetic on a map whose y axis points down the screen and may be
 * compressed by a scale. Methods that take the scale work as if y had first been divided by it, so
 * angles and lengths are those on the ground. Directions come as 16 indices, counted clockwise
 * from up. The tests build vectors from known angles with MapVector or SetDirection16 and check
 * that the methods recover them, including the wrap from 15 to 0.
 */
#include "VXLibNG/VXGeoVector2D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

constexpr float kMapScale = 0.57357645f;
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// The map vector of ground angle `degrees` (0 up the screen, clockwise) under y scale s.
VXGeoVector2D MapVector(double degrees, float s)
{
    // Sine goes to x and negative cosine to y because 0 points up and y grows downwards: 0 degrees
    // gives (0, -s) and 90 degrees gives (1, 0).
    double r = degrees * kDegree;
    return VXGeoVector2D(static_cast<float>(std::sin(r)), static_cast<float>(-std::cos(r) * s));
}

} // namespace

TEST(VXGeoVector2D, DirectionsOfTheCardinalAndDiagonalVectors)
{
    // An index covers 22.5 degrees, so (1, 0) at 90 degrees is 4. With the map scale, (1,
    // -kMapScale) becomes (1, -1) on the ground, which is 45 degrees and index 2. A zero vector
    // gives 0.
    struct Case
    {
        float x, y, f;
        u8 dir;
    } cases[] = {
        {1, 0, 1, 4},    {0, 1, 1, 8},   {-1, 0, 1, 12}, {1, -1, 1, 2},
        {-1, -1, 1, 14}, {0, 0, 1, 0},   {0, -1, 1, 0},  {1, -kMapScale, kMapScale, 2},
        {1, 1, 1, 6},    {-1, 1, 1, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VXGeoVector2D(c.x, c.y).GetDirection16(c.f), c.dir) << c.x << "," << c.y << " f " << c.f;
}

TEST(VXGeoVector2D, EachDirectionOwnsTheSectorCentredOnIt)
{
    // Just inside either boundary of each sector, on the ground (s = 1) and on the map.
    for (float s : {1.0f, kMapScale})
    {
        for (int i = 0; i < 16; ++i)
        {
            double centre = i * 22.5;
            // A sector reaches 11.25 degrees to either side of its centre, so 11.2 is still inside
            // and the 11.3 used below is already past it.
            for (double offset : {-11.2, -5.0, 0.0, 5.0, 11.2})
            {
                VXGeoVector2D v = MapVector(centre + offset, s);
                EXPECT_EQ(v.GetDirection16(s), i) << "s " << s << " angle " << centre + offset;
            }
            // Across the boundary to the next direction.
            EXPECT_EQ(MapVector(centre + 11.3, s).GetDirection16(s), (i + 1) & 15)
                << "s " << s << " dir " << i;
        }
    }
}

TEST(VXGeoVector2D, SetDirectionRoundTripsAndWraps)
{
    for (float s : {1.0f, kMapScale})
    {
        for (u8 i = 0; i < 16; ++i)
        {
            VXGeoVector2D v;
            v.SetDirection16(i, s);
            EXPECT_EQ(v.GetDirection16(s), i);
            EXPECT_NEAR(v.GetLength(s), 1.0f, 1e-6f);
        }
        VXGeoVector2D a, b;
        // Indices beyond 15 wrap around: 19 - 16 = 3.
        a.SetDirection16(19, s);
        b.SetDirection16(3, s);
        EXPECT_EQ(a, b);
    }
    VXGeoVector2D v;
    v.SetDirection16(2, kMapScale);
    // Index 2 is 45 degrees; only y carries the scale, so the length is 1 on the ground but less
    // on the map.
    EXPECT_FLOAT_EQ(v.x, 0.70710677f);
    EXPECT_FLOAT_EQ(v.y, -0.70710677f * kMapScale);
}

TEST(VXGeoVector2D, DirectionRangesWrapPastFifteen)
{
    auto inRange = [](u8 first, u8 last)
    {
        // Bit i is set when direction i lies in the range, so a single number shows the whole
        // result.
        u16 mask = 0;
        for (u8 i = 0; i < 16; ++i)
        {
            VXGeoVector2D v;
            v.SetDirection16(i, 1.0f);
            if (v.IsDirectionInRange(first, last))
                mask |= static_cast<u16>(1u << i);
        }
        return mask;
    };
    // When the first index is above the last, the range runs through 0: 14, 15, 0, 1 and 2.
    EXPECT_EQ(inRange(14, 2), 0b1100'0000'0000'0111);
    EXPECT_EQ(inRange(5, 5), 1u << 5);
    EXPECT_EQ(inRange(3, 6), 0b0000'0000'0111'1000);
}

TEST(VXGeoVector2D, AnglesAndDirectionIndicesConvertBothWays)
{
    for (u8 i = 0; i < 16; ++i)
        EXPECT_EQ(AngleToDirection16(Direction16ToAngle(i)), i);
    EXPECT_EQ(AngleToDirection16(0.0f), 0);
    EXPECT_EQ(AngleToDirection16(0.39f), 0);
    EXPECT_EQ(AngleToDirection16(0.40f), 1);
    EXPECT_EQ(AngleToDirection16(-0.1f), 15);
    // Negative angles round down before wrapping: -0.40 / 0.3927 is just under -1, so it becomes
    // -2 and then 14.
    EXPECT_EQ(AngleToDirection16(-0.40f), 14);
    EXPECT_EQ(AngleToDirection16(7.0f), 1); // a full turn wraps
    // The added 0.1 moves the angle off the start of its sector, so rounding cannot drop it into
    // the one before.
    EXPECT_FLOAT_EQ(Direction16ToAngle(4), static_cast<float>(4 * 0.0625 * 6.2831854820251465 + 0.1));
}

TEST(VXGeoVector2D, AnglesBetweenVectors)
{
    const float pi = 3.14159274f;
    VXGeoVector2D up(0, -1), right(1, 0), down(0, 1);
    EXPECT_FLOAT_EQ(up.GetAngle(up, 1), 0.0f);
    EXPECT_FLOAT_EQ(up.GetAngle(down, 1), pi);
    // A zero vector has no direction; the result is pi, not 0.
    EXPECT_FLOAT_EQ(VXGeoVector2D().GetAngle(up, 1), pi);
    // Clockwise turns are positive, so swapping the two vectors changes the sign.
    EXPECT_FLOAT_EQ(up.GetAngle(right, 1), pi / 2);
    EXPECT_FLOAT_EQ(right.GetAngle(up, 1), -pi / 2);
    // At right angles the dot product is zero of either sign: the side is the cross product's.
    for (float zero : {0.0f, -0.0f})
    {
        EXPECT_FLOAT_EQ(VXGeoVector2D(-1, zero).GetAngle(VXGeoVector2D(0, 50), 1), -pi / 2) << zero;
        EXPECT_FLOAT_EQ(VXGeoVector2D(-1, zero).GetAngle(VXGeoVector2D(0, -50), 1), pi / 2) << zero;
        EXPECT_FLOAT_EQ(VXGeoVector2D(zero, 1).GetAngle(VXGeoVector2D(-3, 0), 1), pi / 2) << zero;
    }
    // Behind and clockwise, behind and anticlockwise.
    EXPECT_NEAR(up.GetAngle(VXGeoVector2D(1, 1), 1), 3 * pi / 4, 1e-6);
    EXPECT_NEAR(up.GetAngle(VXGeoVector2D(-1, 1), 1), -3 * pi / 4, 1e-6);
    // On the map, (1, -s) is 45 degrees from up on the ground.
    EXPECT_NEAR(up.GetAngle(VXGeoVector2D(1, -kMapScale), kMapScale), pi / 4, 1e-6);
}

TEST(VXGeoVector2D, TurnsKeepTheGroundLength)
{
    VXGeoVector2D up(0, -1);
    VXGeoVector2D r = up.GetRotated90(true, 1);
    EXPECT_EQ(r, VXGeoVector2D(1, 0));
    EXPECT_EQ(up.GetRotated90(false, 1), VXGeoVector2D(-1, 0));
    for (float s : {1.0f, kMapScale})
    {
        VXGeoVector2D v(3, -2);
        // Two quarter turns the same way reverse the vector exactly, whatever the scale.
        EXPECT_EQ(v.GetRotated90(true, s).GetRotated90(true, s), -v);
        EXPECT_EQ(v.GetRotated90(false, s).GetRotated90(false, s), -v);
        VXGeoVector2D turned = v.GetRotated(0.7f, s);
        // The length is kept on the ground; on a compressed map the drawn length may change with
        // the turn.
        EXPECT_NEAR(turned.GetLength(s), v.GetLength(s), 1e-5f);
        EXPECT_NEAR(v.GetAngle(turned, s), 0.7f, 1e-6f);
    }
    VXGeoVector2D q = up.GetRotated(3.14159265f / 2, 1);
    EXPECT_NEAR(q.x, 1.0f, 1e-7f);
    EXPECT_NEAR(q.y, 0.0f, 1e-7f);
    VXGeoVector2D inPlace = up;
    inPlace.Rotate90(true, 1);
    EXPECT_EQ(inPlace, r);
}

TEST(VXGeoVector2D, LengthsAndProducts)
{
    // On the ground this is (3, -4): length 5, square 25, larger part 4 and sum 7.
    VXGeoVector2D v(3, -4 * kMapScale);
    EXPECT_FLOAT_EQ(v.GetLength(kMapScale), 5.0f);
    EXPECT_FLOAT_EQ(v.GetSquareLength(kMapScale), 25.0f);
    EXPECT_FLOAT_EQ(v.GetMaxNorm(kMapScale), 4.0f);
    EXPECT_FLOAT_EQ(v.GetManhattanLength(kMapScale), 7.0f);
    EXPECT_FLOAT_EQ(VXGeoVector2D(3, 4).GetLength(1), 5.0f);
    VXGeoVector2D n = v.GetNormalized(kMapScale);
    EXPECT_NEAR(n.GetLength(kMapScale), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(n.x, 0.6f);

    VXGeoVector2D a(2, 3), b(5, -1);
    EXPECT_FLOAT_EQ(a.DotProduct(b), 7.0f);
    // 2 * -1 - 3 * 5 = -17. Each term holds one y, so a scale of 0.5 divides the result once and
    // gives -34.
    EXPECT_FLOAT_EQ(a.CrossProduct(b, 1), -17.0f);
    EXPECT_FLOAT_EQ(a.CrossProduct(b, 0.5f), -34.0f);
    EXPECT_EQ(2.0f * a, a * 2.0f);
    EXPECT_EQ(a * 2.0f, VXGeoVector2D(4, 6));
    EXPECT_EQ(a / 2.0f, VXGeoVector2D(1, 1.5f));
}

TEST(VXGeoPoint2D, ArithmeticWithVectors)
{
    VXGeoPoint2D a(5, 7), b(2, 3);
    VXGeoVector2D d = a - b;
    EXPECT_EQ(d, VXGeoVector2D(3, 4)); // from the second operand to the first
    EXPECT_EQ(b + d, a);
    EXPECT_EQ(a - d, b);
    VXGeoPoint2D c = b;
    c += d;
    EXPECT_EQ(c, a);
    c -= d;
    EXPECT_EQ(c, b);
    // A vector made from two points runs from the first to the second, the reverse of the operand
    // order in a - b.
    EXPECT_EQ(VXGeoVector2D(b, a), d);
    VXGeoPoint2D f(-1.5f, 2.5f);
    // Floor rounds towards minus infinity, so -1.5 becomes -2, where a cast to int would give -1.
    f.Floor();
    EXPECT_EQ(f, VXGeoPoint2D(-2, 2));
    EXPECT_TRUE(VXGeoPoint2D() == VXGeoPoint2D(0, 0));
    EXPECT_TRUE(a != b);
}
