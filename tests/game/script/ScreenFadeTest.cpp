// The scripts' screen fade scales each pixel by the screen's own format.
#include "game/script/TFScreenFade.h"

#include <gtest/gtest.h>

namespace
{

TEST(ScreenFade, PixelsScaleByTheirFormat)
{
    struct Case
    {
        u16 pixel;
        float f;
        bool sixBitGreen;
        u16 expected;
    } cases[] = {
        // 5-6-5: the green's lowest bit is dropped, each channel truncated.
        {0xFFFF, 1.0f, true, 0xFFDF},
        {0xFFFF, 0.5f, true, (15 << 11) | (31 << 5) | 15},
        {0xF800, 0.5f, true, 15 << 11},
        {0xFFFF, 0.0f, true, 0},
        // 5-5-5: red stays red at half strength, no channel bleeds into its neighbour.
        {0x7FFF, 1.0f, false, 0x7FFF},
        {0x7C00, 0.5f, false, 15 << 10},
        {0x03E0, 0.5f, false, 15 << 5},
        {0x001F, 0.5f, false, 15},
        {0x7FFF, 0.0f, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TFScreenFade::ScalePixel(c.pixel, c.f, c.sixBitGreen), c.expected)
            << std::hex << c.pixel << " at " << c.f << (c.sixBitGreen ? " 5-6-5" : " 5-5-5");
}

} // namespace
