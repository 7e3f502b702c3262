#pragma once

#include "VXLibNG/VXPicture16.h"

#include <cstring>
#include <memory>
#include <vector>

// Fills a 16-bit (5-6-5) picture with the given pixels, row after row.
inline void FillPicture(VXPicture16& picture, u16 width, u16 height, const std::vector<u16>& words)
{
    auto bytes = std::make_unique<u8[]>(static_cast<size_t>(width) * height * 2);
    std::memcpy(bytes.get(), words.data(), static_cast<size_t>(width) * height * 2);
    picture.SetPixels(3, width, height, std::move(bytes));
}
