/*
 * Computes the pixels in memory, then moves the buffer into a new picture that the caller owns.
 */
#pragma once

#include "VXLibNG/VXPicture16.h"

#include <memory>

// A small 5-6-5 picture with a gradient, for the seeds of the picture readers.
inline std::unique_ptr<VXPicture16> FuzzSeedPicture(u16 width, u16 height, u32 compression)
{
    std::unique_ptr<u8[]> pixels(new u8[static_cast<size_t>(width) * height * 2]);
    for (u32 i = 0; i < static_cast<u32>(width) * height; ++i)
    {
        // A column adds one step of red, two of green and one of blue, a row one of green: pixel
        // (1, 1) is 0x0861, stored as 61 08.
        u16 colour = static_cast<u16>((i % width) * 0x0841 + (i / width) * 0x20);
        pixels[i * 2] = static_cast<u8>(colour);
        pixels[i * 2 + 1] = static_cast<u8>(colour >> 8);
    }
    auto picture = std::make_unique<VXPicture16>();
    picture->SetPixels(3, width, height, std::move(pixels));
    picture->SetCompression(compression);
    return picture;
}
