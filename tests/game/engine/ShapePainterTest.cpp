// The shape painter: clipping to the visible map box, the zoom, dotted chains, the ground circle,
// translucent polygons and the colours of both pixel formats.

#include "game/engine/TFShapePainter.h"
#include "platform/DisplayDevice.h"

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXGeoPolygon2D.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// A painter over a small surface of its own, cleared to 0; Picture() reads it back as text, one
// character a pixel ('.' for 0, '#' for anything else).
class PainterFixture : public testing::Test
{
protected:
    void Make(u16 width, u16 height, platform::PixelFormat format = platform::PixelFormat::Rgb565)
    {
        platform::DisplayDevice::ClearFaults();
        platform::DisplayDevice::SetDefaultFormat(format);
        manager = std::make_unique<VXDrawManager>(false);
        ASSERT_TRUE(manager->Initialize(64, 64, 1));
        target = manager->CreateSurface(width, height);
        ASSERT_NE(target, VXSURFACE_INVALID);
        manager->Fill(target, nullptr, 0);
        painter = std::make_unique<TFShapePainter>(manager.get());
        painter->SetTarget(target, VXGeoBoundingBox2D(100, 200, 100 + width - 1, 200 + height - 1), 1.0f);
        w = width, h = height;
    }
    void TearDown() override
    {
        painter.reset();
        manager.reset();
        platform::DisplayDevice::SetDefaultFormat(platform::PixelFormat::Rgb565);
    }

    std::vector<std::string> Picture()
    {
        std::vector<std::string> rows;
        VXViewport view;
        if (!manager->GetViewport(target, view))
            return rows;
        for (i32 y = 0; y < h; ++y)
        {
            std::string row;
            for (i32 x = 0; x < w; ++x)
                row += view.At(x, y) ? '#' : '.';
            rows.push_back(row);
        }
        manager->ReleaseViewport(view);
        return rows;
    }
    u32 Count()
    {
        u32 n = 0;
        for (const std::string& row : Picture())
            for (char c : row)
                n += c == '#';
        return n;
    }

    std::unique_ptr<VXDrawManager> manager;
    std::unique_ptr<TFShapePainter> painter;
    VXSurfaceId target = VXSURFACE_INVALID;
    i32 w = 0, h = 0;
};

TEST_F(PainterFixture, SegmentsAreClippedToTheBoxAndScaledByTheZoom)
{
    Make(8, 4);
    // Wholly outside: nothing.
    painter->DrawSegment(VXGeoSegment2D({0, 0}, {50, 50}), 0xFFFF);
    EXPECT_EQ(Count(), 0u);
    // Crossing the box: only its inside part.
    painter->DrawSegment(VXGeoSegment2D({90, 201}, {200, 201}), 0xFFFF);
    EXPECT_EQ(Picture(), (std::vector<std::string>{"........", "########", "........", "........"}));

    Make(32, 4);
    painter->SetTarget(target, VXGeoBoundingBox2D(100, 200, 131, 203), 2.0f);
    painter->DrawSegment(VXGeoSegment2D({100, 200}, {110, 200}), 0xFFFF);
    EXPECT_EQ(Picture()[0], std::string(21, '#') + std::string(11, '.')); // 20 pixels long, both ends drawn
}

TEST_F(PainterFixture, BoxesAndPolylinesDrawOnlyTheirInsideParts)
{
    Make(6, 4);
    painter->DrawBox(VXGeoBoundingBox2D(96, 198, 102, 201), 0xFFFF);
    painter->DrawPolyline({{104, 203}}, 0xFFFF); // one point: nothing
    // The fill takes the far corner as exclusive: [100, 102) x [200, 201).
    EXPECT_EQ(Picture(), (std::vector<std::string>{"##....", "......", "......", "......"}));
    painter->DrawPolyline({{104, 203}, {105, 203}, {105, 200}}, 0xFFFF);
    EXPECT_EQ(Picture(), (std::vector<std::string>{"##...#", ".....#", ".....#", "....##"}));
}

TEST_F(PainterFixture, DottedChainsCarryTheirPhaseFromSegmentToSegment)
{
    Make(40, 3);
    float phase = 0.0f;
    // Two straight segments of 15 units, spacing 10: dots at 0 and 10, then at 5 and 15 of the
    // second (20 and 30 of the chain), leaving the phases 5 and 10.
    // Each dot is the square of half size 1 around its centre: two pixels left of it and on it.
    // Each segment tells the dots it drew (the run tools print a slot's line by them).
    EXPECT_EQ(painter->DrawDottedLine({101, 201}, {116, 201}, phase, 10.0f, 1.0f, 0xFFFF), 2u);
    EXPECT_FLOAT_EQ(phase, 5.0f);
    EXPECT_EQ(painter->DrawDottedLine({116, 201}, {131, 201}, phase, 10.0f, 1.0f, 0xFFFF), 2u);
    EXPECT_FLOAT_EQ(phase, 10.0f);
    std::string expected(40, '.');
    for (int x : {0, 1, 10, 11, 20, 21, 30, 31})
        expected[x] = '#';
    EXPECT_EQ(Picture()[0], expected);
    EXPECT_EQ(Picture()[1], expected);
    EXPECT_EQ(Picture()[2], std::string(40, '.'));
    // A segment shorter than the gap draws nothing and uses up part of it.
    Make(40, 3);
    EXPECT_EQ(painter->DrawDottedLine({101, 201}, {105, 201}, phase, 10.0f, 1.0f, 0xFFFF), 0u);
    EXPECT_FLOAT_EQ(phase, 6.0f);
    EXPECT_EQ(Picture()[0], std::string(40, '.'));
}

TEST_F(PainterFixture, TheGroundCircleIsFlattenedByTheMapsAngle)
{
    Make(240, 140);
    VXViewport view;
    ASSERT_TRUE(manager->GetViewport(target, view));
    painter->PaintGroundCircle(view, {220, 270}, 100, 0xFFFF); // centre at pixel (120, 70)
    manager->ReleaseViewport(view);
    const std::vector<std::string> rows = Picture();
    // The top and bottom rows of the ellipse lie 57 rows from the centre (trunc(100 x 0.5736)).
    EXPECT_EQ(rows[70 - 57][120], '#');
    EXPECT_EQ(rows[70 + 57][120], '#');
    EXPECT_EQ(rows[70 - 58].find('#'), std::string::npos);
    EXPECT_EQ(rows[70 + 58].find('#'), std::string::npos);
    // The centre row reaches about 100 pixels to each side.
    EXPECT_NEAR(static_cast<int>(rows[70].find('#')), 20, 1);
    EXPECT_NEAR(static_cast<int>(rows[70].rfind('#')), 220, 1);
}

TEST_F(PainterFixture, CirclesOfRadiusZeroAndCirclesLeavingTheViewport)
{
    Make(20, 20);
    VXViewport view;
    ASSERT_TRUE(manager->GetViewport(target, view));
    painter->PaintCircle(view, {110, 210}, 0, 0xFFFF);
    manager->ReleaseViewport(view);
    EXPECT_EQ(Count(), 1u);
    EXPECT_EQ(Picture()[10][10], '#');

    Make(20, 20);
    ASSERT_TRUE(manager->GetViewport(target, view));
    painter->PaintCircle(view, {100, 200}, 8, 0xFFFF); // centred on the corner: a quarter shows
    manager->ReleaseViewport(view);
    const std::vector<std::string> rows = Picture();
    EXPECT_EQ(rows[0][8], '#');
    EXPECT_EQ(rows[8][0], '#');
    EXPECT_GT(Count(), 5u);
    EXPECT_LT(Count(), 20u);
}

TEST_F(PainterFixture, PolygonsBlendOverTheBackgroundAndTwoVerticesDrawNothing)
{
    Make(10, 10);
    // The background: a black map of 200 x 300 units; the fill blends white over it fully.
    const VXSurfaceId map = manager->CreateSurface(200, 300);
    manager->Fill(map, nullptr, 0);
    painter->SetTarget(target, VXGeoBoundingBox2D(100, 200, 109, 209), 1.0f, map);
    VXGeoPolygon2D sliver; // touches the box only along its left edge
    sliver.AddVertex({90, 205});
    sliver.AddVertex({100, 205});
    sliver.AddVertex({90, 206});
    painter->FillPolygon(sliver, 0xFFFFFF, 256);
    EXPECT_EQ(Count(), 0u);
    VXGeoPolygon2D square;
    for (const VXGeoPoint2D& p :
         {VXGeoPoint2D(102, 202), VXGeoPoint2D(106, 202), VXGeoPoint2D(106, 206), VXGeoPoint2D(102, 206)})
        square.AddVertex(p);
    painter->FillPolygon(square, 0xFFFFFF, 256);
    const std::vector<std::string> rows = Picture();
    EXPECT_EQ(rows[4][4], '#');
    EXPECT_EQ(rows[0][0], '.');
    EXPECT_EQ(rows[9][9], '.');
}

// The colour of 0xRRGGBB in each pixel format, and the same segment drawn at both depths.
TEST_F(PainterFixture, ColoursFollowThePixelFormat)
{
    const struct
    {
        platform::PixelFormat format;
        u32 rgb;
        u16 expected;
    } cases[] = {
        {platform::PixelFormat::Rgb565, 0xFF0000, 0xF800}, {platform::PixelFormat::Rgb565, 0x00FF00, 0x07E0},
        {platform::PixelFormat::Rgb565, 0x0060D0, 0x031A}, {platform::PixelFormat::Rgb555, 0xFF0000, 0x7C00},
        {platform::PixelFormat::Rgb555, 0x00FF00, 0x03E0}, {platform::PixelFormat::Rgb555, 0x0060D0, 0x019A},
    };
    for (const auto& c : cases)
    {
        Make(4, 1, c.format);
        const u16 colour = painter->MakeColor24(c.rgb);
        EXPECT_EQ(colour, c.expected) << std::hex << c.rgb;
        painter->DrawSegment(VXGeoSegment2D({101, 200}, {102, 200}), colour);
        VXViewport view;
        ASSERT_TRUE(manager->GetViewport(target, view));
        EXPECT_EQ((std::vector<u16>{view.At(0, 0), view.At(1, 0), view.At(2, 0), view.At(3, 0)}),
                  (std::vector<u16>{0, c.expected, c.expected, 0}));
        manager->ReleaseViewport(view);
    }
}

} // namespace
