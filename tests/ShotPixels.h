#pragma once

// The pixels of a shot that a run wrote, as red, green and blue bytes with rows top down, for tests
// that look for a mark of a known colour where it belongs.

#include "VXLibNG/VXPictureTGA.h"

#include <string>
#include <vector>

namespace shot_pixels
{

struct Shot
{
    u32 width = 0, height = 0;
    std::vector<u8> rgb;

    const u8* At(u32 x, u32 y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

inline bool Load(const std::string& tga, Shot& shot)
{
    VXPictureTGA picture;
    if (!picture.Load(tga) || !picture.ConvertTo(VXPICTURE_24BIT))
        return false;
    shot.width = picture.GetWidth();
    shot.height = picture.GetHeight();
    shot.rgb.resize(size_t(shot.width) * shot.height * 3);
    for (u32 y = 0; y < shot.height; ++y)
        for (u32 x = 0; x < shot.width * 3; ++x)
            shot.rgb[size_t(y) * shot.width * 3 + x] = picture.GetPixels()[size_t(y) * picture.GetPitch() + x];
    return true;
}

// The pixels of the box [x0, x1) x [y0, y1) that `match` (red, green, blue) takes.
template <class Match>
u32 Count(const Shot& shot, u32 x0, u32 y0, u32 x1, u32 y1, Match match)
{
    u32 count = 0;
    for (u32 y = y0; y < y1 && y < shot.height; ++y)
        for (u32 x = x0; x < x1 && x < shot.width; ++x)
            count += match(shot.At(x, y)[0], shot.At(x, y)[1], shot.At(x, y)[2]) ? 1 : 0;
    return count;
}

struct Run
{
    u32 x, y, length;
};

// Each row's runs of at least `least` pixels that `match` takes, left to right, rows top down.
template <class Match>
std::vector<Run> Runs(const Shot& shot, u32 least, Match match)
{
    std::vector<Run> runs;
    for (u32 y = 0; y < shot.height; ++y)
        for (u32 x = 0; x < shot.width;)
        {
            u32 end = x;
            while (end < shot.width && match(shot.At(end, y)[0], shot.At(end, y)[1], shot.At(end, y)[2]))
                ++end;
            if (end - x >= least)
                runs.push_back({x, y, end - x});
            x = end > x ? end : x + 1;
        }
    return runs;
}

} // namespace shot_pixels
