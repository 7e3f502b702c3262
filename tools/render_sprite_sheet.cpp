// Renders one animation of a sprite-script profile into a Targa sheet: one row per direction
// (16), one column per frame, each frame at its hot spot over a light background with its shadow.
//
//   render_sprite_sheet <game folder> <script file> <profile> <animation> <out.tga> [folder mode]

#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFSpriteLevel.h"
#include "game/engine/TFSpriteScriptor.h"

#include "VXLibNG/VXPictureTGA.h"
#include "VXLibNG/VXViewport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Draws the frames of one animation into a 16-bit sheet in memory and saves it as a Targa file.
// The profile gives the animation's first sequence; the run of sequences from there becomes the
// rows, and the longest one sets the number of columns. Each frame is drawn alone into a scratch
// buffer, then copied to its cell with key-coloured pixels left out and shadow pixels recoloured.
// The frame holder and the scriptor are used after the working directory has moved to the game
// folder.
int main(int argc, char** argv)
{
    if (argc != 6 && argc != 7)
    {
        std::fprintf(stderr, "usage: render_sprite_sheet <game folder> <file> <profile> <animation> <out.tga> "
                             "[folder mode]\n");
        return 2;
    }
    // Resolved before the directory changes below; a relative "out.tga" would otherwise land in
    // the game folder.
    const std::string output = std::filesystem::absolute(argv[5]).string();
    const u32 animation = static_cast<u32>(std::strtoul(argv[4], nullptr, 10));
    const u32 mode = argc == 7 ? static_cast<u32>(std::strtoul(argv[6], nullptr, 10)) : 0;
    std::error_code ec;
    std::filesystem::current_path(argv[1], ec);
    // The animation number indexes the profile's table further down, so it must be below the
    // count.
    if (ec || animation >= kAnimationCount)
    {
        std::fprintf(stderr, "render_sprite_sheet: bad folder or animation\n");
        return 1;
    }
    TFFrameHolder holder;
    if (!holder.Load())
        return 1;
    TFSpriteProfile profile;
    TFSpriteScriptor::Instance()->GetProfile(profile, mode, argv[2], argv[3]);
    const u16 first = (*profile.animations)[animation];
    if (first == kNoAnimation)
    {
        std::fprintf(stderr, "render_sprite_sheet: the profile has no animation %u\n", animation);
        return 1;
    }
    // The sequences of the animation, at most 16 (scenery has one).
    std::vector<const TFSpriteSequence*> rows;
    // An animation's sequences are taken as one unbroken run, so the first entry of another
    // animation ends it.
    for (u32 s = first; s < profile.sequences->size() && rows.size() < 16; ++s)
    {
        if ((*profile.sequences)[s].animation != animation)
            break;
        rows.push_back(&(*profile.sequences)[s]);
    }
    // Starting at 1 keeps the sheet's width above zero even if no sequence has a frame.
    size_t columns = 1;
    for (const TFSpriteSequence* s : rows)
        columns = std::max(columns, s->frameIds.size());
    // The 4 extra pixels leave a margin of 2 on each side: a largest frame of 60 x 80 gives cells
    // of 64 x 84.
    const int cellW = std::max(1, int(profile.maxFrameSize.x)) + 4;
    const int cellH = std::max(1, int(profile.maxFrameSize.y)) + 4;
    const int width = cellW * int(columns);
    const int height = cellH * int(rows.size());
    std::vector<u16> sheet(size_t(width) * height);
    // Two light shades alternate by cell, like a chessboard, to show where cells meet.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            sheet[size_t(y) * width + x] = ((x / cellW + y / cellH) & 1) ? 0xDEFB : 0xEF7D;

    std::vector<u16> scratch;
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r]->frameIds.size(); ++c)
        {
            const u32 id = rows[r]->frameIds[c];
            const u16 w = holder.GetFrameWidth(id), h = holder.GetFrameHeight(id);
            scratch.assign(size_t(w) * h, 0);
            VXViewport view;
            view.width = w;
            view.height = h;
            // Pitch is in bytes here, two per pixel, unlike the pixel indexes used for scratch and
            // sheet.
            view.pitch = w * 2;
            view.bitDepth = 16;
            // The copy loop below skips this same value, so the two must change together.
            view.colorKey = 0x07C0;
            view.pixels = scratch.data();
            holder.DrawFrame(view, id, 0);
            // Cell origin plus margin plus hot spot: with 64-pixel cells, column 3 and hot spot 5
            // give 199. A hot spot may push a frame out of its cell, so the loop clips at the
            // sheet's edges.
            const int left = int(c) * cellW + 2 + int(rows[r]->hotSpots[c].x);
            const int top = int(r) * cellH + 2 + int(rows[r]->hotSpots[c].y);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    const u16 p = scratch[size_t(y) * w + x];
                    const int sx = left + x, sy = top + y;
                    if (p == 0x07C0 || sx < 0 || sy < 0 || sx >= width || sy >= height)
                        continue;
                    // Shadow pixels become a mid grey that shows on the light background.
                    sheet[size_t(sy) * width + sx] = p == TFSpriteLevel::ShadowColour() ? 0x8410 : p;
                }
        }

    std::unique_ptr<u8[]> pixels(new u8[sheet.size() * 2]);
    std::copy_n(reinterpret_cast<const u8*>(sheet.data()), sheet.size() * 2, pixels.get());
    VXPictureTGA picture;
    picture.SetPixels(VXPICTURE_16BIT, static_cast<u16>(width), static_cast<u16>(height), std::move(pixels));
    if (!picture.Save(output))
    {
        std::fprintf(stderr, "render_sprite_sheet: cannot write %s\n", output.c_str());
        return 1;
    }
    // The second number is the longest row's frame count, not the total.
    std::printf("%zu directions of %zu frames written to %s\n", rows.size(), columns, output.c_str());
    TFSpriteScriptor::Destroy();
    return 0;
}
