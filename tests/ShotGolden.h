#pragma once

// What a screen shows, in a few hundred numbers: the mean colour of each block of a 16 x 12 grid
// over a shot the game wrote. A run's shots are held to the golden lines kept beside the test, one
// line a shot, with a tolerance that lets a dither step or the pointer's box pass but not a picture
// gone missing, a page drawn grey or a window left unopened. TF_REWRITE_EXPECTED=1 writes the goldens
// from the run instead.

#include "RewriteExpected.h"
#include "VXLibNG/VXPictureTGA.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace shot_golden
{

constexpr u32 kColumns = 16, kRows = 12;
// A block's channel may stray this far (of 255) from its golden.
constexpr int kChannelSlack = 12;
// Blocks allowed beyond it in one shot: the pointer's box and a blinking button.
constexpr u32 kStrayBlocks = 3;

// The block means of 5-6-5 pixels ('pitch' words a row) as hexadecimal red, green and blue bytes,
// row by row.
inline std::string Blocks(const u16* pixels, u32 width, u32 height, size_t pitch)
{
    std::string text;
    for (u32 row = 0; row < kRows; ++row)
        for (u32 column = 0; column < kColumns; ++column)
        {
            const u32 x0 = column * width / kColumns, x1 = (column + 1) * width / kColumns;
            const u32 y0 = row * height / kRows, y1 = (row + 1) * height / kRows;
            u64 sum[3] = {0, 0, 0};
            for (u32 y = y0; y < y1; ++y)
                for (u32 x = x0; x < x1; ++x)
                {
                    const u32 word = pixels[size_t(y) * pitch + x];
                    sum[0] += (word >> 11) * 255 / 31;
                    sum[1] += (word >> 5 & 63) * 255 / 63;
                    sum[2] += (word & 31) * 255 / 31;
                }
            const u64 count = std::max<u64>(1, u64(x1 - x0) * (y1 - y0));
            char hex[8];
            std::snprintf(hex, sizeof hex, "%02x%02x%02x", unsigned(sum[0] / count), unsigned(sum[1] / count),
                          unsigned(sum[2] / count));
            text += hex;
        }
    return text;
}

// The blocks of a shot the game wrote; empty when it cannot be read.
inline std::string Blocks(const std::string& tga)
{
    VXPictureTGA shot;
    if (!shot.Load(tga) || !(shot.GetFormat() == VXPICTURE_16BIT || shot.ConvertTo(VXPICTURE_16BIT)))
        return std::string();
    std::vector<u16> words(size_t(shot.GetWidth()) * shot.GetHeight());
    for (u32 y = 0; y < shot.GetHeight(); ++y)
        for (u32 x = 0; x < shot.GetWidth(); ++x)
        {
            const u8* at = shot.GetPixels() + size_t(y) * shot.GetPitch() + size_t(x) * 2;
            words[size_t(y) * shot.GetWidth() + x] = static_cast<u16>(at[0] | at[1] << 8);
        }
    return Blocks(words.data(), shot.GetWidth(), shot.GetHeight(), shot.GetWidth());
}

// Empty when the blocks match the golden within the tolerance, else the blocks that stray.
inline std::string Compare(const std::string& golden, const std::string& blocks)
{
    if (golden.size() != blocks.size() || blocks.size() != size_t(kColumns) * kRows * 6)
        return "a shot of another size or none";
    std::string stray;
    u32 count = 0;
    for (size_t block = 0; block < size_t(kColumns) * kRows; ++block)
        for (size_t channel = 0; channel < 3; ++channel)
        {
            const size_t at = block * 6 + channel * 2;
            const int want = std::stoi(golden.substr(at, 2), nullptr, 16);
            const int have = std::stoi(blocks.substr(at, 2), nullptr, 16);
            if (std::abs(want - have) > kChannelSlack)
            {
                ++count;
                stray += " (" + std::to_string(block % kColumns) + ", " + std::to_string(block / kColumns) +
                         ") " + golden.substr(block * 6, 6) + " -> " + blocks.substr(block * 6, 6);
                break;
            }
        }
    return count > kStrayBlocks ? std::to_string(count) + " blocks stray:" + stray : std::string();
}

// Holds named shots (name, blocks) to the golden file, one line a shot ("<name> <blocks>"); what
// strays, one line a shot, or empty. With TF_REWRITE_EXPECTED=1 the file is written instead.
inline std::string Check(const std::vector<std::pair<std::string, std::string>>& shots, const std::string& goldenFile)
{
    if (rewrite_expected::Requested())
    {
        std::ofstream out(goldenFile, std::ios::binary);
        for (const auto& [name, blocks] : shots)
            out << name << " " << blocks << "\n";
        return std::string();
    }
    std::ifstream in(goldenFile, std::ios::binary);
    if (!in)
        return goldenFile + " is missing: run with TF_REWRITE_EXPECTED=1";
    std::vector<std::string> golden;
    for (std::string line; std::getline(in, line);)
        golden.push_back(line);
    std::string failures;
    if (golden.size() != shots.size())
        failures += "the golden holds " + std::to_string(golden.size()) + " shots, the run made " +
                    std::to_string(shots.size()) + "\n";
    for (size_t i = 0; i < std::min(golden.size(), shots.size()); ++i)
    {
        const auto& [name, blocks] = shots[i];
        if (golden[i].compare(0, name.size() + 1, name + " ") != 0)
            failures += name + ": the golden line is for another shot\n";
        else if (std::string why = Compare(golden[i].substr(name.size() + 1), blocks); !why.empty())
            failures += name + ": " + why + "\n";
    }
    return failures;
}

// The shots 'screen000.tga' onwards that a run wrote into 'folder', with their blocks.
inline std::vector<std::pair<std::string, std::string>> FolderShots(const std::string& folder, u32 count)
{
    std::vector<std::pair<std::string, std::string>> shots;
    for (u32 i = 0; i < count; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof name, "screen%03u.tga", i);
        shots.emplace_back(name, Blocks(folder + "/" + name));
    }
    return shots;
}

} // namespace shot_golden
