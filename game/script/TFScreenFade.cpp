/*
 * Dims the screen and brings it back by copying it once into system memory and repainting it from
 * that copy at changing brightness. Every step reads the unscaled copy, so truncation losses do
 * not add up from step to step. Run returns only after the last flip.
 */
#include "game/script/TFScreenFade.h"

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXOwnedSurface.h"
#include "VXLibNG/VXViewport.h"

#include <algorithm>

u16 TFScreenFade::ScalePixel(u16 pixel, float f, bool sixBitGreen)
{
    auto scale = [f](u32 channel) { return static_cast<u32>(static_cast<float>(channel) * f); };
    if (sixBitGreen)
    {
        // Masking with 62 makes green even: a full 63 is read as 62, and at f = 0.5 gives 31.
        const u32 red = pixel >> 11, green = (pixel >> 5) & 62, blue = pixel & 31;
        return static_cast<u16>((scale(red) << 11) | (scale(green) << 5) | scale(blue));
    }
    // A 5-5-5 screen: read as 5-6-5 its red would take the green's top bit.
    const u32 red = (pixel >> 10) & 31, green = (pixel >> 5) & 31, blue = pixel & 31;
    return static_cast<u16>((scale(red) << 10) | (scale(green) << 5) | scale(blue));
}

namespace
{

void DrawStep(VXDrawManager& draw, VXSurfaceId copy, float f)
{
    VXViewport from, to;
    if (!draw.GetViewport(copy, from))
        return;
    if (draw.GetViewport(0, to))
    {
        const bool sixBitGreen = to.bitDepth == 16;
        // The smaller size of the two bounds the loops, so neither surface is accessed outside its
        // area.
        const i32 width = std::min(from.width, to.width), height = std::min(from.height, to.height);
        for (i32 y = 0; y < height; ++y)
            for (i32 x = 0; x < width; ++x)
                to.At(x, y) = TFScreenFade::ScalePixel(from.At(x, y), f, sixBitGreen);
        draw.ReleaseViewport(to);
    }
    draw.ReleaseViewport(from);
    draw.Flip();
}

} // namespace

bool TFScreenFade::Run(VXDrawManager& draw, i32 steps, u16 width, u16 height)
{
    steps = std::clamp(steps, 0, kMaxSteps);
    VXOwnedSurface owned = VXOwnedSurface::Create(&draw, width, height, VXSURFACE_SYSTEMMEMORY);
    const VXSurfaceId copy = owned.Get();
    if (copy == VXSURFACE_INVALID)
        return false;
    draw.Blit(0, nullptr, copy, nullptr);
    // With 4 steps this draws 1, 0.75, 0.5 and 0.25, and the next loop 0.25 up to 1. With 0 steps
    // neither loop runs, so nothing divides by zero.
    for (i32 i = steps; i >= 1; --i)
        DrawStep(draw, copy, static_cast<float>(i) / static_cast<float>(steps));
    for (i32 i = steps - 1; i >= 0; --i)
        DrawStep(draw, copy, static_cast<float>(steps - i) / static_cast<float>(steps));
    draw.Blit(copy, nullptr, 0, nullptr);
    draw.Flip();
    // Repeated after the flip, so that surface 0 holds the unscaled picture then too.
    draw.Blit(copy, nullptr, 0, nullptr);
    return owned.Reset();
}
