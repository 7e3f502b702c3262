/*
 * Checks how VXAnimatedSprite stores pictures as surfaces of the draw manager and draws them, once
 * per 16-bit pixel format. Each test adds a colour and an alpha picture to a sprite, draws to
 * surface 1 and reads pixels back from it. That surface is first filled with 0x1111, so this value
 * in a result means that nothing was drawn there.
 */
#include "VXLibNG/VXAnimatedSprite.h"

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXGeoBoundingBox2D.h"

#include "TestPictures.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

class VXAnimatedSpriteTest : public ::testing::TestWithParam<platform::PixelFormat>
{
protected:
    void SetUp() override
    {
        // Set before the manager is created and initialised, so that its surfaces take the format
        // under test.
        platform::DisplayDevice::SetDefaultFormat(GetParam());
        manager = std::make_unique<VXDrawManager>(false);
        ASSERT_TRUE(manager->Initialize(64, 48, 1));
        manager->Fill(1, nullptr, 0x1111);
        // A 4 x 2 picture; the alpha is 0 in its second column only.
        FillPicture(color, 4, 2, {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0821, 0x0842, 0x0863, 0x0884});
        FillPicture(alpha, 4, 2, {0xFFFF, 0, 0x0001, 0xFFFF, 0xFFFF, 0, 0x0001, 0xFFFF});
    }
    bool Is16() const { return GetParam() == platform::PixelFormat::Rgb565; }
    // Each viewport taken here is released again before returning, so drawing and reading can
    // alternate within a test.
    u16 Pixel(int x, int y)
    {
        VXViewport view;
        EXPECT_TRUE(manager->GetViewport(1, view));
        u16 value = view.At(x, y);
        manager->ReleaseViewport(view);
        return value;
    }

    // Sprites are locals of the test bodies and so are destroyed before this manager, which holds
    // their surfaces.
    std::unique_ptr<VXDrawManager> manager;
    VXPicture16 color;
    VXPicture16 alpha;
};

INSTANTIATE_TEST_SUITE_P(Formats, VXAnimatedSpriteTest,
                         ::testing::Values(platform::PixelFormat::Rgb565, platform::PixelFormat::Rgb555),
                         [](const auto& info)
                         { return info.param == platform::PixelFormat::Rgb565 ? "Rgb565" : "Rgb555"; });

} // namespace

TEST_P(VXAnimatedSpriteTest, IdsOnlyGrow)
{
    VXAnimatedSprite sprite(0);
    EXPECT_EQ(sprite.AddPicture(color, alpha, false), 1u);
    EXPECT_EQ(sprite.AddPicture(color, alpha, true), 2u);
    VXSurfaceId colorId = 0;
    VXSurfaceId alphaId = 0;
    ASSERT_TRUE(sprite.GetPictureSurfaces(1, colorId, alphaId));
    // Without keying the alpha gets a surface of its own; a picture added with true as last
    // argument has alpha id 0 instead.
    EXPECT_NE(alphaId, 0u);
    EXPECT_TRUE(manager->HasSurface(colorId));
    sprite.RemovePicture(1);
    EXPECT_FALSE(manager->HasSurface(colorId));
    EXPECT_FALSE(manager->HasSurface(alphaId));
    // The freed id 1 is not handed out again, so a stale id makes DrawPicture fail rather than
    // draw another picture.
    EXPECT_EQ(sprite.AddPicture(color, alpha, false), 3u);
    EXPECT_EQ(sprite.GetPictureCount(), 2u);
    EXPECT_FALSE(sprite.DrawPicture(1, VXGeoBoundingBox2D(0, 0, 4, 2), VXGeoBoundingBox2D(0, 0, 4, 2)));
}

TEST_P(VXAnimatedSpriteTest, KeyFromAlphaDrawsOnlyPixelsWithAlpha)
{
    VXAnimatedSprite sprite(0);
    u32 id = sprite.AddPicture(color, alpha, true);
    VXSurfaceId colorId = 0;
    VXSurfaceId alphaId = 0;
    ASSERT_TRUE(sprite.GetPictureSurfaces(id, colorId, alphaId));
    EXPECT_EQ(alphaId, 0u);
    // The key is pure green in the screen's format: six green bits give 0x3F << 5 = 0x07E0, five
    // give 0x1F << 5 = 0x03E0.
    u16 key = Is16() ? 0x07E0 : 0x03E0;
    EXPECT_EQ(manager->GetColorKey(colorId), key);

    ASSERT_TRUE(sprite.DrawPicture(id, VXGeoBoundingBox2D(0, 0, 4, 2), VXGeoBoundingBox2D(10, 20, 14, 22)));
    EXPECT_EQ(Pixel(11, 20), 0x1111); // alpha 0: keyed out
    EXPECT_EQ(Pixel(11, 21), 0x1111);
    EXPECT_NE(Pixel(10, 20), 0x1111); // any alpha: drawn opaque
    EXPECT_NE(Pixel(12, 20), 0x1111);
    // White keeps all its bits in 5-6-5, but fills only 15 bits in 5-5-5.
    EXPECT_EQ(Pixel(13, 20), Is16() ? 0xFFFF : 0x7FFF);
}

TEST_P(VXAnimatedSpriteTest, DrawsTheVisiblePartOfAPictureOnly)
{
    VXAnimatedSprite sprite(0);
    u32 id = sprite.AddPicture(color, alpha, true);
    // Wholly off screen: true, nothing drawn.
    EXPECT_TRUE(sprite.DrawPicture(id, VXGeoBoundingBox2D(0, 0, 4, 2), VXGeoBoundingBox2D(-10, 0, -6, 2)));
    EXPECT_TRUE(sprite.DrawPicture(id, VXGeoBoundingBox2D(0, 0, 4, 2), VXGeoBoundingBox2D(0, -5, 4, -3)));
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(Pixel(x, 0), 0x1111);
    // Half off the left edge: the screen's first column shows the picture's fourth column.
    EXPECT_TRUE(sprite.DrawPicture(id, VXGeoBoundingBox2D(0, 0, 4, 2), VXGeoBoundingBox2D(-3, 0, 1, 2)));
    // The target starts at x = -3, so source column 3 lands on x = 0. The right edge, 1, is
    // exclusive, which leaves the next pixel untouched.
    EXPECT_EQ(Pixel(0, 0), Is16() ? 0xFFFF : 0x7FFF);
    EXPECT_EQ(Pixel(1, 0), 0x1111);
}

TEST_P(VXAnimatedSpriteTest, PureGreenInkStaysVisible)
{
    // A glyph pixel of the key colour itself moves one green step instead of vanishing.
    VXPicture16 green;
    VXPicture16 opaque;
    FillPicture(green, 1, 1, {0x07E0});
    FillPicture(opaque, 1, 1, {0xFFFF});
    VXAnimatedSprite sprite(0);
    u32 id = sprite.AddPicture(green, opaque, true);
    ASSERT_TRUE(sprite.DrawPicture(id, VXGeoBoundingBox2D(0, 0, 1, 1), VXGeoBoundingBox2D(5, 5, 6, 6)));
    // Green drops from 63 to 62 in 5-6-5 (62 << 5 = 0x07C0) and from 31 to 30 in 5-5-5 (30 << 5 =
    // 0x03C0).
    EXPECT_EQ(Pixel(5, 5), Is16() ? 0x07C0 : 0x03C0);
}
