#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXGeoPolygon2D.h"
#include "VXLibNG/VXGeoVector2D.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using platform::DisplayDevice;
using platform::PixelFormat;
using platform::SurfaceRect;
namespace Result = platform::SurfaceResult;

class DrawBlitTest : public ::testing::TestWithParam<PixelFormat>
{
protected:
    void SetUp() override
    {
        DisplayDevice::ClearFaults();
        DisplayDevice::SetDefaultFormat(GetParam());
        manager = std::make_unique<VXDrawManager>(false);
        ASSERT_TRUE(manager->Initialize(32, 24, 1));
    }
    void TearDown() override
    {
        manager.reset();
        DisplayDevice::ClearFaults();
        DisplayDevice::SetDefaultFormat(PixelFormat::Rgb565);
    }
    bool Is16() const { return GetParam() == PixelFormat::Rgb565; }
    u16 Key() const { return Is16() ? 0x07C0 : 0x03E0; }
    u16 Mask() const { return Is16() ? 0xFFFF : 0x7FFF; }

    u32 R(u16 p) const { return Is16() ? p >> 11 : (p >> 10) & 0x1F; }
    u32 G(u16 p) const { return Is16() ? (p >> 5) & 0x3F : (p >> 5) & 0x1F; }
    u32 B(u16 p) const { return p & 0x1F; }
    u16 Pack(u32 r, u32 g, u32 b) const
    {
        return static_cast<u16>(Is16() ? (r << 11) | (g << 5) | b : (r << 10) | (g << 5) | b);
    }

    VXSurfaceId Make(u16 w, u16 h, u16 colour)
    {
        const VXSurfaceId id = manager->CreateSurface(w, h);
        EXPECT_NE(id, VXSURFACE_INVALID);
        EXPECT_TRUE(manager->FillRect(id, nullptr, colour));
        return id;
    }
    u16 Pixel(VXSurfaceId id, int x, int y)
    {
        VXViewport view;
        EXPECT_TRUE(manager->GetViewport(id, view));
        const u16 value = view.At(x, y);
        EXPECT_TRUE(manager->ReleaseViewport(view));
        return value;
    }
    void Set(VXSurfaceId id, int x, int y, u16 value)
    {
        VXViewport view;
        ASSERT_TRUE(manager->GetViewport(id, view));
        view.At(x, y) = value;
        EXPECT_TRUE(manager->ReleaseViewport(view));
    }
    // Counts the pixels of a surface that hold a value.
    int Count(VXSurfaceId id, u16 value)
    {
        VXViewport view;
        EXPECT_TRUE(manager->GetViewport(id, view));
        int n = 0;
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x)
                n += view.At(x, y) == value;
        EXPECT_TRUE(manager->ReleaseViewport(view));
        return n;
    }

    std::unique_ptr<VXDrawManager> manager;
};

INSTANTIATE_TEST_SUITE_P(Formats, DrawBlitTest, ::testing::Values(PixelFormat::Rgb565, PixelFormat::Rgb555),
                         [](const auto& info)
                         { return info.param == PixelFormat::Rgb565 ? "Rgb565" : "Rgb555"; });

TEST_P(DrawBlitTest, AlphaBlitRulesGiveTheirPixels)
{
    // Source 0x5A5A over 0x1C71 through the alpha pixel 0x4D2D. At 16 bits the 8-bit channels are
    // S = (88, 72, 208), D = (24, 140, 136); at 15 bits S = (176, 144, 208), D = (56, 24, 136).
    const u16 s = 0x5A5A, q = 0x4D2D, d = 0x1C71;
    struct Case
    {
        u32 flags;
        u16 sourceWidth; // 2: same size; 1: stretched to 2
        u16 expected16, expected15;
    } cases[] = {
        // Span rules on 64ths: red a = min(2h, 255) >> 2 with h = 0x4D (16) or 0x9A (15): 38 and 63.
        {0x101, 2, 0x3B16, 0x5639},
        // Blue a = 2 x 13 = 26.
        {0x401, 2, 0x3394, 0x3534},
        // Inverse, a from the source's blue: 2 x 26 = 52.
        {0x1401, 2, 0x23F2, 0x24B2},
        // Shadow: D x 26 / 64.
        {0x2401, 2, 0x09C6, 0x0826},
        // Portable 16-bit red, unkeyed: a = (q >> 8) & 0xF8 = 72 on 256ths; red 24 x 184 / 256 +
        // 88 x 72 / 256 = 17 + 24 = 41 -> 5 bits 5.
        {0x100, 2, 0x2BD3, 0},
        // Portable green, 16 bits a = (q >> 3) & 0xFC = 164; 15 bits a = 16 x 9 = 144.
        {0x200, 2, 0x4316, 0},
        {0x201, 2, 0x4316, 0x3D76},
        // Stretched portable routines, both blend terms masked: red 16 at 72, red 15 at 8 x 19 = 152.
        {0x100, 1, 0x2BD3, 0x3D75},
        // Green 16 unkeyed at (q >> 3) & 0xF8 = 160, keyed at min(16 x 20, 255) = 255; green 15 at 144.
        {0x200, 1, 0x3B16, 0},
        {0x201, 1, 0x5239, 0x3D75},
    };
    for (const Case& c : cases)
    {
        const u16 expected = Is16() ? c.expected16 : c.expected15;
        if (!expected)
            continue;
        const VXSurfaceId src = Make(c.sourceWidth, c.sourceWidth, s), alpha = Make(2, 2, q), dst = Make(2, 2, d);
        ASSERT_TRUE(manager->AlphaBlitRect(src, nullptr, dst, nullptr, alpha, c.flags));
        EXPECT_EQ(Pixel(dst, 1, 1), expected) << std::hex << "flags " << c.flags << " width " << c.sourceWidth;
        manager->DeleteSurface(src);
        manager->DeleteSurface(alpha);
        manager->DeleteSurface(dst);
    }
}

std::vector<std::string> g_blitReports;

void HearBlitReport(const char* message)
{
    g_blitReports.push_back(message);
}

TEST_P(DrawBlitTest, EveryAlphaFlagSetWithARoutineDrawsAndTheRestAreRefused)
{
    // A source of middling red, so that no rule lets the destination through whole.
    const u16 s = 0x2A5A, q = 0x4D2D, d = 0x1C71;
    const ReportListener previous = SetThreadReportListener(&HearBlitReport);
    for (u32 stretch : {1U, 2U})
        for (u32 channel : {0U, 0x100U, 0x200U, 0x400U})
            for (u32 variant : {0U, 0x1000U, 0x2000U})
                for (u32 keyed : {0U, 1U})
                    for (u16 source : {s, Key()})
                    {
                        const u32 flags = channel | variant | keyed;
                        // The inverse and shadow variants need the key, but for the 15-bit green
                        // inverse stretch; the 15-bit format has no unkeyed green stretch.
                        const bool green15Stretch = !Is16() && stretch == 2 && channel == 0x200 && !keyed;
                        // The shadow is read from the blue channel only: red and green have none.
                        const bool redOrGreenShadow =
                            variant == 0x2000 && (channel == 0x100 || channel == 0x200);
                        const bool refused = (variant && !keyed && !(green15Stretch && variant == 0x1000)) ||
                                             (green15Stretch && !variant) || redOrGreenShadow;
                        const u16 side = static_cast<u16>(2 * stretch);
                        const VXSurfaceId src = Make(2, 2, source), alpha = Make(2, 2, q), dst = Make(side, side, d);
                        g_blitReports.clear();
                        ASSERT_TRUE(manager->AlphaBlitRect(src, nullptr, dst, nullptr, alpha, flags)) << flags;
                        const std::string trace =
                            "flags " + std::to_string(flags) + " stretch " + std::to_string(stretch);
                        EXPECT_EQ(g_blitReports, refused ? std::vector<std::string>{"Incompatible flag in the blit"}
                                                         : std::vector<std::string>{})
                            << trace;
                        if (refused || (keyed && source == Key()))
                        {
                            EXPECT_EQ(Count(dst, d), side * side) << trace;
                        }
                        else if (source == s)
                        {
                            EXPECT_NE(Pixel(dst, 1, 1), d) << trace;
                        }
                        manager->DeleteSurface(src);
                        manager->DeleteSurface(alpha);
                        manager->DeleteSurface(dst);
                    }
    SetThreadReportListener(previous);
}

TEST_P(DrawBlitTest, PortableStretchWalksForwardAtAnyScale)
{
    // Four distinct source pixels at 1.5 x: the forward accumulator repeats the second column and
    // the second row (a nearest-pixel lookup would repeat the first ones).
    const u16 p[4] = {Pack(1, 2, 3), Pack(4, 5, 6), Pack(7, 8, 9), Pack(10, 11, 12)};
    const VXSurfaceId src = Make(2, 2, 0);
    for (int i = 0; i < 4; ++i)
        Set(src, i % 2, i / 2, p[i]);
    const VXSurfaceId dst = Make(3, 3, Pack(31, 0, 31));
    const SurfaceRect whole{0, 0, 2, 2};
    ASSERT_TRUE(manager->TranslucentBlitRect(src, &whole, dst, nullptr, 100, 0));
    const int expected[3][3] = {{0, 1, 1}, {2, 3, 3}, {2, 3, 3}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Pixel(dst, x, y), p[expected[y][x]]) << x << "," << y;

    // The alpha blit's portable keys stretch at 1.5 x too; an alpha at its largest red (0xF8 of
    // 256) keeps the source's top bits.
    const VXSurfaceId alpha = Make(2, 2, 0xFFFF & Mask());
    ASSERT_TRUE(manager->FillRect(dst, nullptr, 0));
    ASSERT_TRUE(manager->AlphaBlitRect(src, nullptr, dst, nullptr, alpha, 0x100));
    EXPECT_EQ(Count(dst, 0), 0);
    EXPECT_EQ(Pixel(dst, 2, 2), Pixel(dst, 1, 1));
    EXPECT_NE(Pixel(dst, 0, 0), Pixel(dst, 1, 1));
    // Keyed: the key's pixels are not repeated and leave the destination.
    Set(src, 1, 1, Key());
    ASSERT_TRUE(manager->FillRect(dst, nullptr, 0));
    ASSERT_TRUE(manager->AlphaBlitRect(src, nullptr, dst, nullptr, alpha, 0x201));
    EXPECT_EQ(Count(dst, 0), 4);
    EXPECT_EQ(Pixel(dst, 2, 2), 0);
    // Span routines still take only 2 and 0.5 and report the rest.
    ASSERT_TRUE(manager->FillRect(dst, nullptr, 0));
    ASSERT_TRUE(manager->AlphaBlitRect(src, nullptr, dst, nullptr, alpha, 0x101));
    EXPECT_EQ(Count(dst, 0), 9);

    // Shrinking and clipping at once: the source lands at 0.5 x partly off the surface.
    const VXSurfaceId big = Make(8, 8, 0xFFFF & Mask());
    const SurfaceRect shrunk{1, 1, 5, 5};
    ASSERT_TRUE(manager->AlphaBlitRect(big, nullptr, dst, &shrunk, big, 0x100));
    EXPECT_EQ(Count(dst, 0), 9 - 4);
    EXPECT_NE(Pixel(dst, 2, 2), 0);
    ASSERT_TRUE(manager->FillRect(dst, nullptr, 0));
    const SurfaceRect over{-1, -1, 3, 3};
    ASSERT_TRUE(manager->AlphaBlitRect(big, nullptr, dst, &over, big, 0x100));
    EXPECT_EQ(Count(dst, 0), 0);
}

TEST_P(DrawBlitTest, AlphaBlitRefusesWhatHasNoMeaning)
{
    const VXSurfaceId src = Make(4, 4, 0x1234), dst = Make(8, 8, 0x0042);
    // Conflicting parts and unknown bits draw nothing but are not failures.
    for (u32 flags : {0x4001U, 0x3001U, 0x301U, 0x10001U})
    {
        EXPECT_TRUE(manager->AlphaBlitRect(src, nullptr, dst, nullptr, src, flags));
        EXPECT_EQ(Count(dst, 0x0042), 64);
    }
    // Only doubling and halving stretch.
    const SurfaceRect triple{0, 0, 12, 12};
    EXPECT_TRUE(manager->AlphaBlitRect(src, nullptr, 1, &triple, src, 0x1401));
    EXPECT_NE(Pixel(1, 0, 0), 0x1234);
    const SurfaceRect empty{3, 3, 3, 5};
    EXPECT_FALSE(manager->AlphaBlitRect(src, nullptr, dst, &empty, src, 1));
    EXPECT_FALSE(manager->AlphaBlitRect(99, nullptr, dst, nullptr, src, 1));
    EXPECT_FALSE(manager->AlphaBlitRect(src, nullptr, dst, nullptr, 99, 1));
    EXPECT_FALSE(manager->AlphaBlitRect(src, nullptr, 99, nullptr, src, 1));
    // Nothing stays locked after the failures.
    EXPECT_TRUE(manager->AlphaBlitRect(src, nullptr, dst, nullptr, src, 1));
}

TEST_P(DrawBlitTest, AlphaBlitStretchesByTwoAndHalfAndClips)
{
    // Alpha from the blue channel at its largest: 62/64 of the source over black.
    const u16 colour = Pack(31, Is16() ? 63 : 31, 0);
    const u16 drawn = Pack(31 * 62 / 64, (Is16() ? 63 : 31) * 62 / 64, 0);
    const VXSurfaceId src = Make(4, 4, colour), alpha = Make(4, 4, 0x001F), dst = Make(16, 16, 0);

    // Doubled over the left and bottom edges: whole 2 x 2 blocks inside the surface are drawn.
    const SurfaceRect doubled{-2, 13, 6, 21};
    ASSERT_TRUE(manager->AlphaBlitRect(src, nullptr, dst, &doubled, alpha, 0x401));
    EXPECT_EQ(Count(dst, drawn), 6 * 2);
    EXPECT_EQ(Pixel(dst, 5, 14), drawn);
    EXPECT_EQ(Pixel(dst, 6, 14), 0);

    // Any shrink halves; the alpha surface bounds what is read.
    ASSERT_TRUE(manager->FillRect(dst, nullptr, 0));
    const SurfaceRect shrunk{14, -1, 17, 2};
    ASSERT_TRUE(manager->AlphaBlitRect(src, nullptr, dst, &shrunk, alpha, 0x401));
    EXPECT_EQ(Count(dst, drawn), 2 * 1);
    EXPECT_EQ(Pixel(dst, 15, 0), drawn);

    // Same size, over the right edge, with a source box.
    ASSERT_TRUE(manager->FillRect(dst, nullptr, 0));
    const SurfaceRect part{1, 1, 4, 4}, at{14, 14, 17, 17};
    ASSERT_TRUE(manager->AlphaBlitRect(src, &part, dst, &at, alpha, 0x401));
    EXPECT_EQ(Count(dst, drawn), 4);
}

TEST_P(DrawBlitTest, TranslucentBlitWeighsTheSource)
{
    const u16 s = Pack(20, 10, 4), d = Pack(4, 30, 28);
    const VXSurfaceId src = Make(4, 4, s);
    Set(src, 0, 0, Key());
    Set(src, 1, 0, d);
    auto run = [&](u16 percent, u32 flags)
    {
        const VXSurfaceId dst = Make(4, 4, d);
        EXPECT_TRUE(manager->TranslucentBlitRect(src, nullptr, dst, nullptr, percent, flags));
        return dst;
    };
    VXSurfaceId dst = run(100, 1);
    EXPECT_EQ(Pixel(dst, 0, 0), d); // keyed
    EXPECT_EQ(Pixel(dst, 3, 3), s);
    dst = run(100, 0);
    EXPECT_EQ(Pixel(dst, 0, 0), Key());
    dst = run(0, 0);
    EXPECT_EQ(Count(dst, d), 16);
    dst = run(100, VXBLIT_NODRAW);
    EXPECT_EQ(Count(dst, d), 16);
    dst = run(50, 0);
    // Half of each 8-bit channel, truncated, packed back.
    auto half = [&](u32 a, u32 b, int bits)
    { return ((a << (8 - bits)) / 2 + (b << (8 - bits)) / 2) >> (8 - bits); };
    EXPECT_EQ(Pixel(dst, 2, 2), Pack(half(20, 4, 5), half(10, 30, Is16() ? 6 : 5), half(4, 28, 5)));

    // A different size needs a source box; with one it stretches, keeping the format's key see-through.
    const VXSurfaceId big = Make(8, 8, d);
    EXPECT_FALSE(manager->TranslucentBlitRect(src, nullptr, big, nullptr, 100, 0));
    const SurfaceRect whole{0, 0, 4, 4};
    ASSERT_TRUE(manager->TranslucentBlitRect(src, &whole, big, nullptr, 100, 0));
    EXPECT_EQ(Pixel(big, 0, 0), d);
    EXPECT_EQ(Pixel(big, 1, 1), d);
    EXPECT_EQ(Pixel(big, 7, 7), s);
    EXPECT_EQ(Count(big, s), 64 - 4 - 4); // the key's block and the block equal to the destination

    // Clipped at the top left.
    const VXSurfaceId small = Make(3, 3, d);
    const SurfaceRect over{-2, -2, 2, 2};
    ASSERT_TRUE(manager->TranslucentBlitRect(src, nullptr, small, &over, 100, 0));
    EXPECT_EQ(Pixel(small, 1, 1), s);
    EXPECT_EQ(Pixel(small, 2, 2), d);
}

TEST_P(DrawBlitTest, ShadowBlitTintsShadowPixels)
{
    const u16 shadow = 0x001F, tint = Pack(8, 8, 8), d = Pack(30, 20, 10), other = Pack(1, 2, 3);
    const VXSurfaceId src = Make(3, 1, shadow);
    Set(src, 1, 0, Key());
    Set(src, 2, 0, other);
    for (u16 percent : {0, 50, 100})
    {
        const VXSurfaceId dst = Make(3, 1, d);
        ASSERT_TRUE(manager->ShadowBlitRect(src, nullptr, dst, nullptr, shadow, percent, tint, 0));
        EXPECT_EQ(Pixel(dst, 1, 0), d);
        EXPECT_EQ(Pixel(dst, 2, 0), other);
        const u16 expected = percent == 0 ? d : percent == 100 ? tint : Pack(19, 14, 9); // 50: half of each
        EXPECT_EQ(Pixel(dst, 0, 0), expected) << percent;
    }
    // Another size is reported but drawn at the destination's size, within both surfaces.
    const VXSurfaceId wide = Make(6, 2, d);
    EXPECT_TRUE(manager->ShadowBlitRect(src, nullptr, wide, nullptr, shadow, 100, tint, 0));
    EXPECT_EQ(Pixel(wide, 0, 0), tint);
    EXPECT_EQ(Pixel(wide, 3, 0), d);
    EXPECT_EQ(Pixel(wide, 0, 1), d);
}

TEST_P(DrawBlitTest, BlendBlitDarkensTheKeyValue)
{
    const u16 blue = 0x001F, colour = Pack(3, 5, 7), d = Is16() ? 0xFFFF : 0x7FFF;
    const VXSurfaceId src = Make(2, 2, blue);
    Set(src, 1, 0, colour);
    Set(src, 1, 1, Key());
    const VXSurfaceId dst = Make(4, 4, d);
    const SurfaceRect corner{0, 0, 2, 2};
    ASSERT_TRUE(manager->BlendBlitRect(src, nullptr, dst, &corner, blue, 50, 1));
    const u16 halved = Pack(15, Is16() ? 31 : 15, 15);
    EXPECT_EQ(Pixel(dst, 0, 0), halved);
    EXPECT_EQ(Pixel(dst, 1, 0), colour);
    EXPECT_EQ(Pixel(dst, 1, 1), d);
    EXPECT_EQ(Pixel(dst, 2, 2), d);

    const VXSurfaceId big = Make(4, 4, d);
    const SurfaceRect doubled{0, 0, 4, 4};
    ASSERT_TRUE(manager->BlendBlitRect(src, nullptr, big, &doubled, blue, 50, 0));
    EXPECT_EQ(Pixel(big, 1, 1), halved);
    EXPECT_EQ(Pixel(big, 3, 1), colour);
    EXPECT_EQ(Pixel(big, 3, 3), Key());
    const SurfaceRect tripled{0, 0, 6, 6};
    const VXSurfaceId other = Make(6, 6, d);
    EXPECT_TRUE(manager->BlendBlitRect(src, nullptr, other, &tripled, blue, 50, 0));
    EXPECT_EQ(Count(other, d), 36);
    const SurfaceRect empty{1, 1, 1, 3};
    EXPECT_FALSE(manager->BlendBlitRect(src, nullptr, other, &empty, blue, 50, 0));
    EXPECT_TRUE(manager->BlendBlitRect(src, nullptr, other, nullptr, blue, 50, 0));
}

TEST_P(DrawBlitTest, LinesSetTheirPixelsAndStayOnTheSurface)
{
    ASSERT_TRUE(manager->FillRect(1, nullptr, 0));
    ASSERT_TRUE(manager->DrawLine(0, VXGeoPoint2D(0, 0), VXGeoPoint2D(10, 0), 0x1111));
    EXPECT_EQ(Count(1, 0x1111), 11);
    EXPECT_EQ(Pixel(1, 10, 0), 0x1111);
    ASSERT_TRUE(manager->DrawLine(0, VXGeoPoint2D(0, 2), VXGeoPoint2D(1, 12), 0x2222));
    EXPECT_EQ(Count(1, 0x2222), 11);
    for (int y = 2; y <= 12; ++y)
        EXPECT_EQ(Pixel(1, 0, y), 0x2222);
    // Across the whole surface and beyond: only the pixels on it are set.
    ASSERT_TRUE(manager->DrawLineXY(1, -40, -30, 100, 80, 0x3333));
    EXPECT_GT(Count(1, 0x3333), 10);
    ASSERT_TRUE(manager->DrawLineXY(1, -5, 30, 50, 30, 0x4444));
    EXPECT_EQ(Count(1, 0x4444), 0);
    EXPECT_FALSE(manager->DrawLineXY(55, 0, 0, 1, 1, 0));
}

TEST_P(DrawBlitTest, RectanglesDrawTheirEdgesClipped)
{
    ASSERT_TRUE(manager->FillRect(1, nullptr, 0));
    ASSERT_TRUE(manager->DrawRectangle(0, VXGeoBoundingBox2D(10, 10, 20, 20), 0x1111));
    EXPECT_EQ(Count(1, 0x1111), 39);
    EXPECT_EQ(Pixel(1, 19, 10), 0x1111);
    EXPECT_EQ(Pixel(1, 19, 20), 0x1111);
    EXPECT_EQ(Pixel(1, 10, 19), 0x1111);
    EXPECT_EQ(Pixel(1, 20, 19), 0x1111);
    EXPECT_EQ(Pixel(1, 20, 20), 0);

    // Over the left border: no left edge. Reaching the screen's size: the far edges are off the surface.
    ASSERT_TRUE(manager->FillRect(1, nullptr, 0));
    ASSERT_TRUE(manager->DrawRectangle(0, VXGeoBoundingBox2D(-5, 2, 4, 6), 0x2222));
    EXPECT_EQ(Count(1, 0x2222), 4 + 4 + 4);
    ASSERT_TRUE(manager->FillRect(1, nullptr, 0));
    ASSERT_TRUE(manager->DrawRectangle(0, VXGeoBoundingBox2D(0, 0, 32, 24), 0x3333));
    EXPECT_EQ(Count(1, 0x3333), 32 + 24 - 1);
    EXPECT_FALSE(manager->DrawRectangle(0, VXGeoBoundingBox2D(40, 0, 50, 10), 0x3333));
    // A corner off whole pixels loses its edges.
    ASSERT_TRUE(manager->FillRect(1, nullptr, 0));
    ASSERT_TRUE(manager->DrawRectangle(0, VXGeoBoundingBox2D(2.5f, 2, 8, 6), 0x4444));
    EXPECT_EQ(Pixel(1, 2, 4), 0);
    EXPECT_EQ(Pixel(1, 8, 4), 0x4444);
}

TEST_P(DrawBlitTest, PolygonsBlendTheirInsideAndClip)
{
    const u16 red = static_cast<u16>(manager->MakeColor(255, 0, 0));
    auto polygon = [](std::initializer_list<VXGeoPoint2D> points)
    {
        VXGeoPolygon2D p;
        for (const auto& point : points)
            p.AddVertex(point);
        return p;
    };
    const VXGeoPolygon2D square = polygon({{2, 2}, {6, 2}, {6, 5}, {2, 5}});
    const VXSurfaceId map = Make(16, 16, 0x0001);
    ASSERT_TRUE(manager->FillRect(1, nullptr, 0));
    ASSERT_TRUE(manager->PaintPolygon(map, 0, square, 2, 0, 0, 0xFF0000, 256));
    EXPECT_EQ(Count(1, red), 5 * 3); // columns 2-6, rows 2-4
    EXPECT_EQ(Pixel(1, 2, 2), red);
    EXPECT_EQ(Pixel(1, 6, 4), red);

    // Half size and double size, with offsets.
    ASSERT_TRUE(manager->FillRect(1, nullptr, 0));
    ASSERT_TRUE(manager->PaintPolygon(map, 0, square, 1, 2, 2, 0xFF0000, 256));
    EXPECT_EQ(Count(1, red), 2 * 2);
    ASSERT_TRUE(manager->FillRect(1, nullptr, 0));
    ASSERT_TRUE(manager->PaintPolygon(map, 0, square, 4, 2, 2, 0xFF0000, 256));
    EXPECT_EQ(Count(1, red), 10 * 6);
    EXPECT_EQ(Pixel(1, 9, 5), red);

    // Far larger than both surfaces, in every direction: only what lies on them is drawn.
    const VXGeoPolygon2D huge = polygon({{-100, -50}, {300, -40}, {200, 400}, {-60, 300}});
    for (u32 step : {1U, 2U, 4U})
    {
        ASSERT_TRUE(manager->FillRect(1, nullptr, 0));
        ASSERT_TRUE(manager->PaintPolygon(map, 0, huge, step, -3, -3, 0xFF0000, 256));
        EXPECT_GT(Count(1, red), 0) << step;
    }
    // A half-transparent fill keeps part of the picture.
    ASSERT_TRUE(manager->PaintPolygon(map, 1, square, 2, 0, 0, 0x000000, 128));
    EXPECT_EQ(Pixel(1, 3, 3), 0x0000);

    VXGeoPolygon2D flat = polygon({{0, 3}, {5, 3}, {9, 3}});
    EXPECT_FALSE(manager->BuildEdgeTable(flat, VXGeoVector2D(0, 0)));
    VXGeoPolygon2D triangle = polygon({{0, 0}, {8, 0}, {4, 6}});
    EXPECT_TRUE(manager->BuildEdgeTable(triangle, VXGeoVector2D(0, 0)));
    EXPECT_FALSE(manager->PaintPolygon(map, 0, flat, 2, 0, 0, 0, 0));
}

TEST_P(DrawBlitTest, BoxesBecomeTruncatedRectangles)
{
    const VXGeoBoundingBox2D thin(10.7f, 3.2f, 10.9f, 20.0f);
    EXPECT_FALSE(manager->Fill(1, &thin, 0x1234));
    const VXGeoBoundingBox2D box(1.9f, 1.2f, 3.99f, 4.0f);
    ASSERT_TRUE(manager->Fill(1, nullptr, 0));
    ASSERT_TRUE(manager->Fill(1, &box, 0x1234));
    EXPECT_EQ(Count(1, 0x1234), 2 * 3);
    EXPECT_EQ(Pixel(1, 1, 1), 0x1234);

    const VXSurfaceId src = Make(4, 4, 0x0F0F);
    const VXGeoBoundingBox2D from(0, 0, 2, 2), to(20, 20, 24, 24);
    ASSERT_TRUE(manager->Blit(src, &from, 0, &to, 0));
    EXPECT_EQ(Count(1, 0x0F0F), 16);

    VXGeoPoint2D size;
    manager->GetSurfaceSize(0, size);
    EXPECT_EQ(size.x, 32.0f);
    EXPECT_EQ(size.y, 24.0f);
    EXPECT_TRUE(manager->IsOnScreen(VXGeoBoundingBox2D(-10, -10, 0, 0)));
    EXPECT_FALSE(manager->IsOnScreen(VXGeoBoundingBox2D(33, 0, 40, 10)));

    VXGeoBoundingBox2D destination(-10, 5, 100, 50), source(0, 0, 110, 45);
    EXPECT_TRUE(manager->ClipToScreen(destination, source));
    EXPECT_EQ(destination.min.x, 0.0f);
    EXPECT_EQ(destination.max.x, 32.0f);
    EXPECT_EQ(destination.max.y, 24.0f);
    EXPECT_EQ(source.min.x, 10.0f);
    EXPECT_EQ(source.max.x, 42.0f);
    EXPECT_EQ(source.max.y, 19.0f);
}

// Paths that only a real display meets, made to happen.
class DrawFaultTest : public ::testing::Test
{
protected:
    void SetUp() override { DisplayDevice::ClearFaults(); }
    void TearDown() override { DisplayDevice::ClearFaults(); }
};

TEST_F(DrawFaultTest, OutOfVideoMemoryFallsBackToSystemMemory)
{
    VXDrawManager manager(false);
    ASSERT_TRUE(manager.Initialize(16, 16, 0));
    DisplayDevice::InjectedFaults().videoMemoryBytes = 0;
    const VXSurfaceId id = manager.CreateSurface(8, 8, VXSURFACE_VIDEOMEMORY);
    EXPECT_NE(id, VXSURFACE_INVALID);
    EXPECT_TRUE(manager.FillRect(id, nullptr, 1));
}

TEST_F(DrawFaultTest, RestoreSwitchesBackAfterAWrongMode)
{
    VXDrawManager manager(true);
    ASSERT_TRUE(manager.Initialize(16, 16, 1));
    manager.GetDisplayDevice()->LoseAllSurfaces();
    DisplayDevice::InjectedFaults().restoreAll = {Result::WrongMode, Result::WrongMode};
    DisplayDevice::InjectedFaults().setCooperative = {Result::Generic};
    EXPECT_TRUE(manager.RestoreSurfaces());
    EXPECT_TRUE(DisplayDevice::InjectedFaults().restoreAll.empty());
    EXPECT_TRUE(manager.FillRect(1, nullptr, 1));

    DisplayDevice::InjectedFaults().restoreAll = {Result::Generic};
    EXPECT_FALSE(manager.RestoreSurfaces());
}

TEST_F(DrawFaultTest, RestoreThatCannotSetTheModeEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            VXDrawManager manager(true);
            manager.Initialize(16, 16, 1);
            DisplayDevice::InjectedFaults().restoreAll = {Result::WrongMode};
            DisplayDevice::InjectedFaults().setDisplayMode = {Result::Generic};
            manager.RestoreSurfaces();
        },
        ::testing::ExitedWithCode(255), "");
}

TEST_F(DrawFaultTest, FlipFailuresAreReportedAndRecovered)
{
    VXDrawManager manager(true);
    ASSERT_TRUE(manager.Initialize(16, 16, 1));
    DisplayDevice::InjectedFaults().flip = {Result::SurfaceLost};
    EXPECT_TRUE(manager.Flip());
    EXPECT_TRUE(manager.Flip());
    manager.GetDisplayDevice()->LoseAllSurfaces();
    EXPECT_TRUE(manager.Flip()); // lost: reported, the screen restored
    EXPECT_TRUE(manager.FillRect(0, nullptr, 5, VXBLIT_DESTFRONT));
}

TEST_F(DrawFaultTest, ResolutionChangesRecreateTheScreenSurfaces)
{
    for (bool fullscreen : {false, true})
    {
        VXDrawManager manager(fullscreen);
        ASSERT_TRUE(manager.Initialize(16, 16, 1));
        const VXSurfaceId id = manager.CreateSurface(4, 4);
        EXPECT_FALSE(manager.SetResolution(16, 16, 15));
        ASSERT_TRUE(manager.SetResolution(40, 30, 16));
        EXPECT_EQ(manager.GetSurfaceWidth(0), 40);
        EXPECT_EQ(manager.GetSurfaceHeight(1), 30);
        EXPECT_TRUE(manager.HasSurface(id));
        ASSERT_TRUE(manager.FillRect(1, nullptr, 0x0101));
        ASSERT_TRUE(manager.Flip());
        VXViewport view;
        ASSERT_TRUE(manager.GetViewport(0, view, VXBLIT_DESTFRONT | VXBLIT_SOURCEFRONT));
        EXPECT_EQ(view.At(39, 29), 0x0101);
        EXPECT_TRUE(manager.ReleaseViewport(view));
        EXPECT_EQ(manager.CreateSurface(4, 4), id + 1);
    }
}

// A resolution change that gets its screen but not its back buffer does not say it succeeded.
TEST_F(DrawFaultTest, ResolutionChangeWithoutABackBufferFails)
{
    for (bool fullscreen : {false, true})
    {
        VXDrawManager manager(fullscreen);
        ASSERT_TRUE(manager.Initialize(16, 16, 0));
        DisplayDevice::InjectedFaults().createSurface = {Result::Ok, Result::OutOfMemory};
        EXPECT_FALSE(manager.SetResolution(40, 30, 16)) << fullscreen;
        EXPECT_FALSE(manager.HasSurface(1)) << fullscreen;
    }
}

TEST_F(DrawFaultTest, BackBufferOfAWindowCanBeReplaced)
{
    VXDrawManager manager(false);
    ASSERT_TRUE(manager.Initialize(16, 16, 0));
    EXPECT_TRUE(manager.DeleteSurface(1));
    EXPECT_TRUE(manager.CreateSurfaceWithId(1, 16, 16, VXSURFACE_SYSTEMMEMORY));
    EXPECT_TRUE(manager.FillRect(0, nullptr, 3));
}

TEST_F(DrawFaultTest, BackBufferOfAFlipChainCannotBeDeleted)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            VXDrawManager manager(true);
            manager.Initialize(16, 16, 1);
            manager.DeleteSurface(1);
        },
        ::testing::ExitedWithCode(255), "");
}

} // namespace
