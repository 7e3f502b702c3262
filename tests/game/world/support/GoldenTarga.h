/*
 * Widens 16-bit pixels to 8-bit channels, and checks a picture against a stored one. Expect drives
 * the file work: in rewrite mode it calls Write and stops there, otherwise it calls Read and
 * compares sizes and decoded pixels. Pictures in memory keep the top row first in red, green, blue
 * order. Write and Read alone deal with the file's blue, green, red order and its row direction,
 * so the two must change together.
 */
#pragma once

// Golden pictures as 24-bit Targas (uncompressed, bottom row first), compared byte for byte.
// TF_REWRITE_EXPECTED=1 rewrites the stored file; a mismatch writes the actual picture and a
// difference picture (white where they differ) beside the build.

#include "RewriteExpected.h"
#include "VXLibNG/VXTypes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace golden
{

// Rows of width x 3 bytes (red, green, blue), top row first.
struct Picture
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// A 5-6-5 or 5-5-5 pixel widened to 8 bits a channel.
inline void Widen(uint16_t p, bool format565, uint8_t* out)
{
    // A 16-bit value shifted by 11 leaves just 5 bits, so 5-6-5 needs no mask; in 5-5-5 the mask
    // drops the unused top bit.
    const int r = format565 ? p >> 11 : (p >> 10) & 31;
    const int g = format565 ? (p >> 5) & 63 : (p >> 5) & 31;
    const int b = p & 31;
    // The top bits are repeated in the low ones so that the full range is reached: 31 gives 248 |
    // 7 = 255 and 16 gives 128 | 4 = 132, where a plain shift would stop at 248.
    out[0] = static_cast<uint8_t>(r << 3 | r >> 2);
    out[1] = format565 ? static_cast<uint8_t>(g << 2 | g >> 4) : static_cast<uint8_t>(g << 3 | g >> 2);
    out[2] = static_cast<uint8_t>(b << 3 | b >> 2);
}

inline bool Write(const std::string& path, const Picture& picture)
{
    std::ofstream out(path, std::ios::binary);
    uint8_t header[18] = {};
    header[2] = 2;
    // Sizes are stored low byte first in 16 bits: a width of 640 becomes 128, 2.
    header[12] = static_cast<uint8_t>(picture.width), header[13] = static_cast<uint8_t>(picture.width >> 8);
    header[14] = static_cast<uint8_t>(picture.height), header[15] = static_cast<uint8_t>(picture.height >> 8);
    header[16] = 24;
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    // Byte 17 of the header stays 0, which declares the bottom row first, so the rows must go out
    // in reverse.
    for (int y = picture.height - 1; y >= 0; --y)
        for (int x = 0; x < picture.width; ++x)
        {
            const uint8_t* p = &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
            const char bgr[3] = {static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0])};
            out.write(bgr, 3);
        }
    // A failed open or write leaves the stream in a failed state, so one test at the end covers
    // them all.
    return static_cast<bool>(out);
}

inline bool Read(const std::string& path, Picture& picture)
{
    std::ifstream in(path, std::ios::binary);
    uint8_t header[18];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header) || header[2] != 2 || header[16] != 24)
        return false;
    // Byte 0 is the length of an optional text between header and pixels.
    in.ignore(header[0]);
    picture.width = header[12] | header[13] << 8;
    picture.height = header[14] | header[15] << 8;
    const bool topFirst = (header[17] & 0x20) != 0;
    picture.rgb.assign(static_cast<size_t>(picture.width) * picture.height * 3, 0);
    for (int row = 0; row < picture.height; ++row)
    {
        const int y = topFirst ? row : picture.height - 1 - row;
        for (int x = 0; x < picture.width; ++x)
        {
            uint8_t bgr[3];
            // A truncated file fails here with the size already set and the remaining pixels
            // black, so callers must heed the result.
            if (!in.read(reinterpret_cast<char*>(bgr), 3))
                return false;
            uint8_t* p = &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
            p[0] = bgr[2], p[1] = bgr[1], p[2] = bgr[0];
        }
    }
    return true;
}

// Compares with the stored golden of that name (in folder); see the file comment.
inline void Expect(const std::string& folder, const std::string& name, const Picture& actual)
{
    const std::string path = folder + "/" + name + ".tga";
    if (rewrite_expected::Requested())
    {
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(Write(path, actual)) << path;
        return;
    }
    Picture expected;
    const bool stored = Read(path, expected);
    const bool same = stored && expected.width == actual.width && expected.height == actual.height &&
                      expected.rgb == actual.rgb;
    if (same)
        return;
    const std::string failures = std::string(TF_BINARY_DIR) + "/golden-failures";
    std::filesystem::create_directories(failures);
    Write(failures + "/" + name + ".actual.tga", actual);
    // Equal byte counts keep every index below inside both buffers.
    if (stored && expected.rgb.size() == actual.rgb.size())
    {
        Picture difference = actual;
        for (size_t i = 0; i < difference.rgb.size(); i += 3)
        {
            const bool differs = expected.rgb[i] != actual.rgb[i] || expected.rgb[i + 1] != actual.rgb[i + 1] ||
                                 expected.rgb[i + 2] != actual.rgb[i + 2];
            difference.rgb[i] = difference.rgb[i + 1] = difference.rgb[i + 2] = differs ? 255 : 0;
        }
        Write(failures + "/" + name + ".difference.tga", difference);
    }
    ADD_FAILURE() << name << (stored ? " differs from " : " has no golden at ") << path << "; actual in " << failures;
}

} // namespace golden
