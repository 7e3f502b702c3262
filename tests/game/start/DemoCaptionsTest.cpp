// The intro captions are wrapped by the game's text layout inside the 640 x 480 slide.

#include "tools/DemoCaptions.h"

#include <gtest/gtest.h>

TEST(DemoCaptions, EveryCaptionWrapsInsideTheSlide)
{
    const VXGeoBoundingBox2D strip(24, 410, 616, 478);
    demo::CanvasFont font(nullptr, "DejaVu Serif", 20, 400, demo::Colour{});
    if (font.GetHeight() == 0)
        GTEST_SKIP() << "no serif face is installed";
    for (const char16_t* caption : demo::kSlideCaptions)
    {
        // As one line each caption is wider than the strip: centred, it ran off the picture's edges.
        EXPECT_GT(font.GetTextWidth(caption), strip.max.x - strip.min.x);
        VXTextLayout layout = demo::LayOutCaption(nullptr, "DejaVu Serif", 20, 400, caption, strip, demo::Colour{});
        EXPECT_TRUE(layout.GetRemainder().empty());
        EXPECT_LE(layout.GetBounds().max.x, strip.max.x);
        EXPECT_GE(layout.GetBounds().min.x, strip.min.x);
        EXPECT_LE(layout.GetBounds().max.y, strip.max.y);
    }
}
