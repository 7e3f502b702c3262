#include <gtest/gtest.h>

#include "FakeGame.h"
#include "VXLibNG/VXViewport.h"

#include <cmath>

namespace
{

class Trail : public MessengerTest
{
protected:
    TFGestureCode Gesture(std::initializer_list<VXGeoPoint2D> points,
                          VXGeoVector2D facing = VXGeoVector2D(0, -1))
    {
        M().trail.Clear();
        for (const VXGeoPoint2D& p : points)
            M().trail.AddBack(p);
        return M().RecognizeGesture(VXGeoPoint2D(500, 500), facing);
    }
};

TEST_F(Trail, GesturesOfDrawnShapes)
{
    using P = VXGeoPoint2D;
    // Too short to mean anything, or just a stroke.
    EXPECT_EQ(Gesture({}), GestureNone);
    EXPECT_EQ(Gesture({P(0, 0)}), GestureNone);
    EXPECT_EQ(Gesture({P(0, 0), P(5, 9)}), GestureNone);
    EXPECT_EQ(Gesture({P(0, 0), P(10, 0)}), GestureStroke);
    EXPECT_EQ(Gesture({P(0, 0), P(0, -100)}), GestureStroke); // two points skip every test
    // Strokes along and across the facing (up the screen).
    EXPECT_EQ(Gesture({P(100, 200), P(100, 150), P(100, 100)}), GestureStrokeAhead);
    EXPECT_EQ(Gesture({P(100, 100), P(100, 150), P(100, 200)}), GestureStrokeBack);
    EXPECT_EQ(Gesture({P(0, 0), P(50, 0), P(100, 0)}), GestureSideStrokeA);
    EXPECT_EQ(Gesture({P(100, 0), P(50, 0), P(0, 0)}), GestureSideStrokeB);
    // The facing turns the meaning: the same rightward stroke runs ahead for a character
    // facing right.
    EXPECT_EQ(Gesture({P(0, 0), P(50, 0), P(100, 0)}, VXGeoVector2D(1, 0)), GestureStrokeAhead);
    // Straight down at a character facing east lies on the same side as a stroke one pixel off
    // it: the facing's zero y is negative zero once turned round, which must not flip the side.
    VXGeoVector2D east;
    east.SetDirection16(4, 0.57357645f);
    EXPECT_EQ(Gesture({P(100, 100), P(100, 125), P(100, 150)}, east), GestureSideStrokeA);
    EXPECT_EQ(Gesture({P(100, 100), P(100, 125), P(101, 150)}, east), GestureSideStrokeA);
    // Arcs bulge to one side of the chord by more than 0.3 of its length.
    EXPECT_EQ(Gesture({P(0, 0), P(50, -40), P(100, 0)}), GestureArcA);
    EXPECT_EQ(Gesture({P(0, 0), P(50, 40), P(100, 0)}), GestureArcB);
    EXPECT_EQ(Gesture({P(0, 0), P(50, -29), P(100, 0)}), GestureSideStrokeA);
    // Loops, in both senses.
    EXPECT_EQ(Gesture({P(0, 0), P(100, 0), P(100, 100), P(0, 100), P(0, 5)}), GestureLoopClockwise);
    EXPECT_EQ(Gesture({P(0, 0), P(0, 100), P(100, 100), P(100, 0), P(5, 0)}), GestureLoopOther);
    // First and last points together: the loop test sees an angle of 0.
    EXPECT_EQ(Gesture({P(0, 0), P(100, 0), P(100, 100), P(0, 0)}), GestureLoopClockwise);
    // A trail crossing itself.
    EXPECT_EQ(Gesture({P(0, 0), P(100, 100), P(100, 0), P(0, 100)}), GestureCross);
}

TEST_F(Trail, RampFromThePictureColumn)
{
    const u16 column[3] = {0x001F, 0x000F, 0xFFE0}; // blue 31, 15, 0
    M().BuildTrailRamp(column, 3, 16);
    EXPECT_EQ(M().rampProfile, (std::vector<u16>{0, 16, 31}));
    ASSERT_EQ(M().rampColours.size(), 96u);
    // Strength 32, row 2: v = 31: red (961 << 6) & 0xF800, green (279 << 2) & 0x07E0.
    EXPECT_EQ(M().rampColours[31 * 3 + 2], ((961 << 6) & 0xF800) | ((279 << 2) & 0x07E0));
    EXPECT_EQ(M().rampColours[31 * 3 + 0], 0);
    M().BuildTrailRamp(column, 3, 15);
    EXPECT_EQ(M().rampColours[31 * 3 + 2], ((961 << 5) & 0x7C00) | ((279 << 1) & 0x03E0));
    // No blue in any shade.
    for (u16 c : M().rampColours)
        EXPECT_EQ(c & 0x1F, 0);
}

TEST_F(Trail, StampsGlowAndAgeOnTheLockedSurface)
{
    const u16 column[4] = {0, 0, 0, 0}; // full glow on every row
    M().BuildTrailRamp(column, 4, 16);
    std::vector<u16> pixels(20 * 10, 0x0841); // dim grey
    VXViewport target;
    target.width = 20;
    target.height = 10;
    target.pitch = 40;
    target.bitDepth = 16;
    target.pixels = pixels.data();

    M().trail.AddBack(VXGeoPoint2D(3, 5));
    M().trailLife.Append(TFMessenger::kTrailLife);
    M().DrawTrailOn(target, 8);
    // Rows 5 to 7 are stamped, row 8 lies beyond the screen height.
    u16 glow = M().rampColours[31 * 4];
    for (int row = 5; row < 8; ++row)
        EXPECT_EQ(pixels[row * 20 + 3], glow) << row; // background dimmed to nothing, glow added
    EXPECT_EQ(pixels[8 * 20 + 3], 0x0841);
    EXPECT_EQ(pixels[4 * 20 + 3], 0x0841);
    EXPECT_EQ(pixels[5 * 20 + 4], 0x0841);
    EXPECT_FLOAT_EQ(*M().trailLife.GetAt(0), 111.5f);

    *M().trailLife.GetAt(0) = 50;
    M().DrawTrailOn(target, 8);
    EXPECT_FLOAT_EQ(*M().trailLife.GetAt(0), 44);
    *M().trailLife.GetAt(0) = 2;
    M().DrawTrailOn(target, 8);
    EXPECT_FLOAT_EQ(*M().trailLife.GetAt(0), 0);

    // Points off the surface draw nothing and touch nothing.
    std::vector<u16> before = pixels;
    for (VXGeoPoint2D p :
         {VXGeoPoint2D(-3, 2), VXGeoPoint2D(25, 2), VXGeoPoint2D(2, 60), VXGeoPoint2D(2, -3)})
    {
        M().trail.Clear();
        M().trailLife.Clear();
        M().trail.AddBack(p);
        M().trailLife.Append(110);
        M().DrawTrailOn(target, 600);
    }
    EXPECT_EQ(pixels[0 * 20 + 2], glow); // only the row of (2, -3) that reaches the surface
    pixels[0 * 20 + 2] = before[2];
    EXPECT_EQ(pixels, before);
}

TEST_F(Trail, SegmentsBetweenPointsAreFilledColumnByColumn)
{
    const u16 column[1] = {0};
    M().BuildTrailRamp(column, 1, 16);
    std::vector<u16> pixels(40 * 40, 0);
    VXViewport target;
    target.width = 40;
    target.height = 40;
    target.pitch = 80;
    target.bitDepth = 16;
    target.pixels = pixels.data();
    M().trail.AddBack(VXGeoPoint2D(30, 10)); // right to left
    M().trail.AddBack(VXGeoPoint2D(20, 10));
    M().trailLife.Append(110);
    M().trailLife.Append(110);
    M().DrawTrailOn(target, 40);
    for (int x = 20; x <= 30; ++x)
        EXPECT_NE(pixels[10 * 40 + x], 0) << x;
    EXPECT_EQ(pixels[10 * 40 + 19], 0);
    EXPECT_EQ(pixels[10 * 40 + 31], 0);
}

} // namespace
