#pragma once

#include "VXLibNG/VXTypes.h"

class VXDrawManager;

// The scripts' fade of the screen to black and back, drawn in the calling script's frame: a copy
// of the screen, each step the screen set to the copy's pixels scaled down, then up again.
class TFScreenFade
{
public:
    // More steps would hold the game for longer than a fade lasts.
    static constexpr i32 kMaxSteps = 100;

    // One pixel scaled by f (0..1) in the surface's format: 5-6-5 (the green's lowest bit
    // dropped) or 5-5-5; each channel truncated.
    static u16 ScalePixel(u16 pixel, float f, bool sixBitGreen);
    // Fades out and in over 'steps' flips (0: only puts the copy back); the copy's deletion.
    static bool Run(VXDrawManager& draw, i32 steps, u16 width, u16 height);
};
