#pragma once

// The pictures of the map's overlays in the interface resources: the actor marker's, the ground
// mark's and the titbits'. Written by make_demo_data and by tests that draw the overlays.

#include "VXLibNG/VXPicture16.h"
#include "game/engine/TFTitbits.h"
#include "tools/DemoArt.h"
#include "tools/ResourceFileWriter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace demo
{

// The map overlays' pictures: an elliptic ring of the given size and colour, keyed elsewhere.
inline std::unique_ptr<VXPicture16> OverlayRing(int width, int height, float thickness, const Colour& colour)
{
    std::vector<uint16_t> words(size_t(width) * height, kColourKey565);
    const float cx = (width - 1) * 0.5f, cy = (height - 1) * 0.5f;
    const float rx = width * 0.5f, ry = height * 0.5f;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
        {
            const float dx = (x - cx) / rx, dy = (y - cy) / ry;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float inner = 1.0f - thickness / std::min(rx, ry);
            if (d <= 1.0f && d >= inner)
                words[size_t(y) * width + x] = Canvas::Quantise(colour, x, y);
        }
    return Canvas::PictureFrom565(words, width, height, VXPICTURE_ZLIB);
}

// A filled disc with a darker rim: the titbits' icons, puffs and dust.
inline std::unique_ptr<VXPicture16> OverlayDisc(int size, const Colour& colour)
{
    Canvas c(size, size);
    const float r = size * 0.5f;
    c.FillCircle(r, r, r, Mix(colour, Rgb(0, 0, 0), 0.4f));
    c.FillCircle(r, r, r - 2.0f, colour);
    std::vector<Point> shape;
    for (int i = 0; i < 24; i++)
    {
        const float a = 2.0f * 3.14159265f * float(i) / 24.0f;
        shape.push_back({r + r * std::cos(a), r + r * std::sin(a)});
    }
    return KeyedPicture(c, shape);
}

// The perception gauge over an NPC that has noticed something: a bar that fills from the bottom as
// its suspicion grows (level 0 to 15) and turns from yellow to red, its fill pulsing over the eight
// frames of a level.
inline std::unique_ptr<VXPicture16> AlertGauge(int level, int frame)
{
    constexpr int kWidth = 10, kHeight = 24;
    Canvas c(kWidth, kHeight);
    c.FillRect(0, 0, kWidth, kHeight, Rgb(40, 30, 24));
    c.FillRect(2, 2, kWidth - 4, kHeight - 4, Rgb(96, 86, 74));
    const float fill = float(kHeight - 4) * float(level + 1) / 16.0f;
    const float pulse = 0.5f + 0.5f * std::sin(float(frame) * 2.0f * 3.14159265f / 8.0f);
    const Colour colour = Mix(Rgb(250, 220, 60), Rgb(235, 40, 30), float(level) / 15.0f);
    c.FillRect(2, float(kHeight - 2) - fill, kWidth - 4, fill, Mix(colour, Rgb(255, 255, 255), 0.3f * pulse));
    return KeyedPicture(c, RoundedRect(0, 0, kWidth, kHeight, 3));
}

// The colour of a titbit's plain disc icon, told apart by its resource id.
inline Colour IconColour(u32 id)
{
    return Rgb(80 + int(id * 37 % 170), 80 + int(id * 91 % 170), 80 + int(id * 53 % 170));
}

// The pulsing marker under selected characters (6 normal, 69 alternate: nine frames growing),
// the ground mark of a move order (68: six frames shrinking) and the titbits' pictures (each of
// their resources four frames; the puffs, dust and trails six frames that grow and fade; the
// perception gauge eight frames for each of its 16 levels).
inline void AddOverlayPictures(ResourceFileWriter& resources, std::vector<std::unique_ptr<VXPicture16>>& owned)
{
    auto list = [&](u32 id, std::vector<std::unique_ptr<VXPicture16>> frames)
    {
        std::vector<VXPicture16*> pictures;
        for (auto& frame : frames)
        {
            owned.push_back(std::move(frame));
            pictures.push_back(owned.back().get());
        }
        resources.AddPictureList(id, 0, pictures);
    };
    for (const auto& [id, colour] : {std::pair<u32, Colour>{6, Rgb(40, 230, 60)}, {69, Rgb(235, 40, 30)}})
    {
        std::vector<std::unique_ptr<VXPicture16>> frames;
        for (int f = 0; f < 9; f++)
            frames.push_back(OverlayRing(30 + 2 * f, 14 + f, 2.0f, colour));
        list(id, std::move(frames));
    }
    {
        std::vector<std::unique_ptr<VXPicture16>> frames;
        for (int f = 0; f < 6; f++)
            frames.push_back(OverlayRing(34 - 4 * f, 18 - 2 * f, 3.0f, Rgb(250, 220, 90)));
        list(68, std::move(frames));
    }
    std::vector<u32> done;
    for (u16 s = 0; s < TFTitbits::kSequenceCount; s++)
    {
        const u32 id = TFTitbits::kSequenceResources[s];
        if (std::find(done.begin(), done.end(), id) != done.end())
            continue;
        done.push_back(id);
        std::vector<std::unique_ptr<VXPicture16>> frames;
        if (s == 11) // the perception gauge
        {
            for (int level = 0; level < 16; level++)
                for (int f = 0; f < 8; f++)
                    frames.push_back(AlertGauge(level, f));
            list(id, std::move(frames));
            continue;
        }
        const bool cloud = s == 7 || s == 9 || s == 20;
        const Colour colour = cloud ? Rgb(200, 190, 170) : IconColour(id);
        for (int f = 0; f < (cloud ? 6 : 4); f++)
            frames.push_back(OverlayDisc(cloud ? 8 + 2 * f : 14 + (f & 1) * 2,
                                         cloud ? Mix(colour, Rgb(120, 110, 100), f / 6.0f) : colour));
        list(id, std::move(frames));
    }
}

} // namespace demo
