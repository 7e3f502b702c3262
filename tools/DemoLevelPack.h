#pragma once

// The demo level's own loading screen packs, Data\Levels\<ambiance>\<level>.pak (the ambiance as
// two digits), one by day and one by night: the level's map seen from above at half size, first
// washed out to a pale sketch, then in full colour, and the mask that brings the colour in from
// the top-left corner outwards.

#include "VXLibNG/VXPicturePack.h"
#include "platform/FileSystem.h"
#include "tools/DemoArt.h"
#include "tools/DemoLevel.h"
#include "tools/DemoPaintedCopy.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace demo_level
{

constexpr int kPackWidth = 1024;
constexpr int kPackHeight = 768;

inline std::string PackPath(uint32_t ambiance = kAmbiance)
{
    char folder[16];
    std::snprintf(folder, sizeof folder, "%02u", static_cast<unsigned>(ambiance));
    return std::string("Data\\Levels\\") + folder + "\\" + kLevelName + ".pak";
}

// The three pictures in pack order: empty, full, mask.
inline std::vector<std::vector<uint16_t>> PackPictures(bool night = false)
{
    const std::vector<uint16_t>& map = MapWords(night);
    std::vector<uint16_t> full(static_cast<size_t>(kPackWidth) * kPackHeight);
    std::vector<uint16_t> sketch(full.size());
    std::vector<uint16_t> mask(full.size());
    const float reach = std::hypot(float(kPackWidth), float(kPackHeight));
    for (int y = 0; y < kPackHeight; ++y)
        for (int x = 0; x < kPackWidth; ++x)
        {
            const size_t at = static_cast<size_t>(y) * kPackWidth + x;
            const uint16_t p = map[static_cast<size_t>(y * kMapHeight / kPackHeight) * kMapWidth +
                                   x * kMapWidth / kPackWidth];
            full[at] = p;
            // Grey level of the 5-6-5 pixel, mixed into parchment tones.
            const int grey = ((p >> 11) * 8 * 3 + ((p >> 5) & 63) * 4 * 6 + (p & 31) * 8) / 10;
            sketch[at] = grid::Demo565(120 + grey / 3, 104 + grey / 3, 80 + grey / 4);
            const float d = std::hypot(float(x), float(y)) / reach;
            const int v = static_cast<int>(255.0f * (1.0f - d) * (0.94f + 0.06f * std::sin(x * 0.03f)));
            mask[at] = grid::Demo565(v, v, v);
        }
    return {sketch, full, mask};
}

// The packs of the day and of the night; false when one cannot be written. A game folder
// 'paintedIn' that holds them already (the tests' shared demo data) spares painting them again.
inline bool WritePack(const std::string& paintedIn = {})
{
    for (const uint32_t ambiance : {kAmbiance, kNightAmbiance})
    {
        const std::string path = PackPath(ambiance);
        const std::string native = platform::FileSystem::ToNative(path);
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(native).parent_path(), ec);
        platform::FileSystem::ForgetListings();
        if (ec)
            return false;
        if (!paintedIn.empty() && demo::CopyPainted(paintedIn, native))
            continue;
        VXPicturePack pack;
        if (!pack.Create(path))
            return false;
        for (const std::vector<uint16_t>& words : PackPictures(ambiance == kNightAmbiance))
        {
            std::unique_ptr<VXPicture16> picture =
                demo::Canvas::PictureFrom565(words, kPackWidth, kPackHeight, VXPICTURE_BZIP2);
            if (!pack.Append(*picture))
                return false;
        }
        if (!pack.Close())
            return false;
    }
    return true;
}

} // namespace demo_level
