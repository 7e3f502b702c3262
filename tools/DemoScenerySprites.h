#pragma once

// The sprites of the demo level's scenery (profiles in "scenery" of the animated scenery
// folder): a hearth fire, a shimmer of water, a pennant, an archery butt, a lever and a hand cart
// in 16 directions. Deterministic: the same bytes every run.

#include "game/engine/TFSpriteBankWriter.h"
#include "game/engine/TFSpriteScriptWriter.h"
#include "tools/DemoArt.h"
#include "tools/DemoMapArt.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace demo_scenery
{

using demo::KeyedCanvas;
using demo::Rgb;

constexpr const char* kSpriteFile = "scenery";
// The sound the hearth's first frame gives (the demo's one short effect).
constexpr u16 kHearthSound = 1;

inline TFSpriteImage Image(const KeyedCanvas& canvas)
{
    TFSpriteImage image;
    image.width = static_cast<u16>(canvas.Width());
    image.height = static_cast<u16>(canvas.Height());
    image.pixels = canvas.Pixels();
    return image;
}

inline KeyedCanvas DrawHearth(int frame)
{
    KeyedCanvas c(40, 48);
    c.ShadowEllipse(20, 42, 16, 4);
    for (int i = 0; i < 7; i++) // the ring of stones
    {
        const float a = float(i) * 3.14159265f / 3.5f;
        c.Ellipse(20 + std::cos(a) * 14, 40 + std::sin(a) * 4, 4, 3, Rgb(120, 116, 108));
    }
    c.Limb(10, 40, 30, 37, 3, Rgb(90, 60, 34));
    c.Limb(12, 36, 28, 41, 3, Rgb(80, 52, 30));
    const float sway = std::sin(float(frame) * 1.7f) * 2.5f;
    const float tall = 22.0f + float((frame * 5) % 7);
    c.Ellipse(20 + sway * 0.5f, 40 - tall * 0.5f, 8, tall * 0.5f, Rgb(230, 110, 30), 0.1f);
    c.Ellipse(20 + sway, 40 - tall * 0.4f, 5, tall * 0.36f, Rgb(250, 200, 60), 0.05f);
    c.Ellipse(20 - sway * 0.3f, 38 - tall * 0.2f, 2.5f, tall * 0.16f, Rgb(255, 245, 200), 0.0f);
    return c;
}

inline KeyedCanvas DrawShimmer(int frame)
{
    KeyedCanvas c(56, 20);
    c.Ellipse(28, 10, 26, 8, Rgb(70, 110, 150), 0.1f);
    for (int i = 0; i < 4; i++)
    {
        const float x = 10.0f + float((i * 13 + frame * 5) % 36);
        c.Box(x, 6.0f + float(i % 3) * 3.0f, 7, 1, Rgb(200, 225, 245));
    }
    return c;
}

// The pennant on its pole: lowered (furled at the foot) or flying in one of four phases.
inline KeyedCanvas DrawFlag(int frame, bool flying)
{
    KeyedCanvas c(32, 64);
    c.Box(6, 4, 2, 58, Rgb(96, 70, 40));
    if (!flying)
    {
        c.Ellipse(9, 54, 4, 5, Rgb(170, 40, 40));
        return c;
    }
    for (int x = 0; x < 22; x++)
    {
        const float wave = std::sin(float(x) * 0.4f + float(frame) * 1.6f) * 2.0f;
        const float h = 12.0f - float(x) * 0.3f;
        c.Box(8.0f + float(x), 6.0f + wave, 1, h, x % 6 < 3 ? Rgb(190, 40, 40) : Rgb(230, 200, 70));
    }
    return c;
}

// A straw butt on a trestle with its painted rings.
inline KeyedCanvas DrawButt()
{
    KeyedCanvas c(40, 52);
    c.ShadowEllipse(20, 48, 14, 3);
    c.Limb(10, 48, 16, 30, 3, Rgb(100, 70, 40));
    c.Limb(30, 48, 24, 30, 3, Rgb(100, 70, 40));
    c.Ellipse(20, 24, 16, 18, Rgb(200, 170, 90));
    c.Ellipse(20, 24, 11, 12, Rgb(230, 230, 220), 0.05f);
    c.Ellipse(20, 24, 7, 8, Rgb(60, 90, 170), 0.05f);
    c.Ellipse(20, 24, 3, 3, Rgb(200, 40, 40), 0.0f);
    return c;
}

// A lever in a wooden block: up, or pulled toward the viewer.
inline KeyedCanvas DrawLever(bool pulled)
{
    KeyedCanvas c(32, 40);
    c.ShadowEllipse(16, 36, 12, 3);
    c.Box(6, 26, 20, 10, Rgb(110, 80, 50));
    c.Limb(16, 28, pulled ? 28.0f : 18.0f, pulled ? 20.0f : 4.0f, 3, Rgb(150, 150, 160));
    c.Ellipse(pulled ? 28.0f : 18.0f, pulled ? 20.0f : 4.0f, 3, 3, Rgb(60, 40, 30));
    return c;
}

// A two-wheeled hand cart seen from direction d of 16 (0 up the screen, clockwise), its wheel
// spokes at one of four phases.
inline KeyedCanvas DrawCart(int direction, int phase)
{
    KeyedCanvas c(64, 48);
    const float a = float(direction) * 3.14159265f / 8.0f;
    const float fx = std::sin(a), fy = -std::cos(a) * 0.57f; // forward on the screen
    const float sx = -fy / 0.57f * 0.57f, sy = fx * 0.57f;   // sideways, squashed
    const float cx = 32, cy = 30;
    c.ShadowEllipse(cx, cy + 8, 24, 7);
    // The bed: a quadrilateral drawn as thick limbs along its length.
    for (int i = -3; i <= 3; i++)
    {
        const float ox = sx * float(i) * 3.0f, oy = sy * float(i) * 3.0f;
        c.Limb(cx - fx * 18 + ox, cy - fy * 18 + oy - 8, cx + fx * 18 + ox, cy + fy * 18 + oy - 8, 4,
               i == -3 || i == 3 ? Rgb(110, 76, 44) : Rgb(150, 108, 64));
    }
    // The shafts ahead, the wheels on both sides.
    c.Limb(cx + fx * 18 + sx * 6, cy + fy * 18 + sy * 6 - 6, cx + fx * 34 + sx * 5, cy + fy * 34 + sy * 5 - 4, 2,
           Rgb(90, 60, 34));
    c.Limb(cx + fx * 18 - sx * 6, cy + fy * 18 - sy * 6 - 6, cx + fx * 34 - sx * 5, cy + fy * 34 - sy * 5 - 4, 2,
           Rgb(90, 60, 34));
    for (int side : {-1, 1})
    {
        const float wx = cx + sx * 12.0f * float(side), wy = cy + sy * 12.0f * float(side) - 2;
        c.Ellipse(wx, wy, 3.0f + std::fabs(fx) * 5.0f, 8, Rgb(70, 50, 30));
        const float spoke = float(phase) * 3.14159265f / 4.0f;
        c.Limb(wx - std::cos(spoke) * 5 * std::fabs(fx), wy - std::sin(spoke) * 6, wx + std::cos(spoke) * 5 * std::fabs(fx),
               wy + std::sin(spoke) * 6, 1, Rgb(180, 150, 100));
    }
    return c;
}

// The inn: its footprint on the map and how it is built. The map shows it unroofed (the floor
// boards at the eaves); its roof is a patch's sprite that hides while a PC is inside.
constexpr int kInnLeft = 1320, kInnTop = 80, kInnRight = 1440, kInnBottom = 180;
// The roof sprite's frame: the footprint with room for the ridge above it.
constexpr int kInnRoofWidth = kInnRight - kInnLeft + 8, kInnRoofHeight = kInnBottom + 4;

inline demo_map::HouseStyle InnStyle(bool roofed)
{
    demo_map::HouseStyle s;
    s.walls = demo_map::Walls::Plaster;
    s.wall = Rgb(234, 224, 198);
    s.wallHeight = 32;
    s.doorFrom = 1370, s.doorTo = 1390;
    if (roofed)
    {
        s.roof = demo_map::Roof::Tiles;
        s.roofColour = Rgb(170, 78, 52);
        s.ridge = 42;
        s.chimney = true;
    }
    else
    {
        s.roof = demo_map::Roof::Deck;
        s.roofColour = Rgb(150, 112, 72);
        s.pitch = 0;
        s.ridge = 0;
    }
    return s;
}

// The inn's roof as the map would paint it, keyed where the unroofed inn looks the same; by night
// in the night map's colours. The frame's left edge lies 4 left of the inn, its top at map y 0.
inline KeyedCanvas DrawInnRoof(bool night)
{
    using demo_map::Point;
    const float left = kInnLeft - 4;
    const std::vector<Point> footprint = {{kInnLeft - left, kInnTop},
                                          {kInnRight - left, kInnTop},
                                          {kInnRight - left, kInnBottom},
                                          {kInnLeft - left, kInnBottom}};
    auto paint = [&](bool roofed) {
        demo::Canvas c(kInnRoofWidth, kInnRoofHeight);
        std::vector<demo_map::Lamp> lamps;
        demo_map::HouseStyle style = InnStyle(roofed);
        style.doorFrom -= left, style.doorTo -= left;
        demo_map::PaintHouse(c, footprint, style, demo_map::Light{}, lamps);
        return c;
    };
    demo::Canvas roofed = paint(true);
    const demo::Canvas open = paint(false);
    std::vector<bool> roof(size_t(kInnRoofWidth) * kInnRoofHeight);
    for (int y = 0; y < kInnRoofHeight; y++)
        for (int x = 0; x < kInnRoofWidth; x++)
        {
            const demo::Colour& a = roofed.At(x, y);
            const demo::Colour& b = open.At(x, y);
            roof[size_t(y) * kInnRoofWidth + x] = a.r != b.r || a.g != b.g || a.b != b.b;
        }
    if (night)
        demo_map::MakeNight(roofed, {});
    KeyedCanvas c(kInnRoofWidth, kInnRoofHeight);
    for (int y = 0; y < kInnRoofHeight; y++)
        for (int x = 0; x < kInnRoofWidth; x++)
            if (roof[size_t(y) * kInnRoofWidth + x])
                c.Plot(x, y, KeyedCanvas::Opaque(roofed.At(x, y)));
    return c;
}

// The paddock's gate of three rails between its posts: shut, or swung back against the fence.
constexpr int kGateWidth = 64, kGateHeight = 32;
inline KeyedCanvas DrawGate(bool open)
{
    KeyedCanvas c(kGateWidth, kGateHeight);
    const demo::Colour wood = Rgb(150, 116, 76), post = Rgb(96, 70, 44);
    if (open)
        for (float y : {6.0f, 11.0f, 16.0f})
            c.Limb(10, y + 8, 2, y, 2, wood);
    else
    {
        for (float y : {6.0f, 11.0f, 16.0f})
            c.Box(7, y, 50, 2, wood);
        c.Limb(7, 18, 57, 4, 2, wood);
    }
    c.Box(5, 0, 4, 22, post);
    c.Box(55, 0, 4, 22, post);
    return c;
}

// Adds the scenery frames to the bank and the profiles to the day and night scripts.
inline void AddSprites(TFSpriteBankWriter& bank, std::map<std::string, std::vector<TFSpriteScriptProfile>>& scripts)
{
    std::vector<TFSpriteScriptProfile> profiles;
    auto profile = [&](const char* name, u16 width, u16 height, i32 anchorY) {
        TFSpriteScriptProfile p;
        p.name = name;
        p.maxWidth = width;
        p.maxHeight = height;
        p.offsetX = width / 2;
        p.offsetY = anchorY;
        return p;
    };
    auto sequence = [](TFSpriteScriptProfile& p, u16 animation, const std::vector<u32>& ids, u16 duration,
                       const std::vector<int>& events = {}, u16 event = 0) {
        TFSpriteScriptSequence s;
        s.animation = animation;
        for (u32 id : ids)
        {
            TFSpriteScriptFrame frame;
            frame.frameId = id;
            frame.duration = duration;
            s.frames.push_back(frame);
        }
        s.anchorX = p.offsetX;
        s.anchorY = p.offsetY;
        for (int e : events)
            s.frames[static_cast<size_t>(e)].event = event;
        p.sequences.push_back(s);
    };
    auto frames = [&](int count, auto draw) {
        std::vector<u32> ids;
        for (int f = 0; f < count; f++)
            ids.push_back(bank.AddSpanFrame(Image(draw(f))));
        return ids;
    };

    TFSpriteScriptProfile hearth = profile("Hearth", 40, 48, 42);
    sequence(hearth, 0, frames(6, DrawHearth), 3, {0}, kHearthSound);
    profiles.push_back(hearth);

    TFSpriteScriptProfile shimmer = profile("Shimmer", 56, 20, 10);
    sequence(shimmer, 0, frames(6, DrawShimmer), 4);
    profiles.push_back(shimmer);

    TFSpriteScriptProfile flag = profile("Flag", 32, 64, 62);
    sequence(flag, 0, frames(1, [](int) { return DrawFlag(0, false); }), 12);
    sequence(flag, 1, frames(4, [](int f) { return DrawFlag(f, true); }), 3);
    profiles.push_back(flag);

    TFSpriteScriptProfile butt = profile("Butt", 40, 52, 48);
    sequence(butt, 3, frames(1, [](int) { return DrawButt(); }), 12);
    profiles.push_back(butt);

    TFSpriteScriptProfile lever = profile("Lever", 32, 40, 36);
    sequence(lever, 3, frames(1, [](int) { return DrawLever(false); }), 12);
    sequence(lever, 4, frames(1, [](int) { return DrawLever(true); }), 12);
    profiles.push_back(lever);

    // The cart rolls in animation 0 and stands in animation 1, in 16 directions each.
    TFSpriteScriptProfile cart = profile("Cart", 64, 48, 38);
    std::vector<std::vector<u32>> rolling;
    for (int d = 0; d < 16; d++)
        rolling.push_back(frames(4, [d](int f) { return DrawCart(d, f); }));
    for (int d = 0; d < 16; d++)
        sequence(cart, 0, rolling[static_cast<size_t>(d)], 2);
    for (int d = 0; d < 16; d++)
        sequence(cart, 1, {rolling[static_cast<size_t>(d)][0]}, 12);
    profiles.push_back(cart);

    // The gate shut in state 0 (animation 148) and open in state 1 (150).
    TFSpriteScriptProfile gate = profile("Gate", kGateWidth, kGateHeight, 22);
    sequence(gate, 148, frames(1, [](int) { return DrawGate(false); }), 12);
    sequence(gate, 150, frames(1, [](int) { return DrawGate(true); }), 12);
    profiles.push_back(gate);

    for (const char* folder : {"Day", "Night"})
    {
        auto& list = scripts[std::string("Data\\Animations\\") + folder + "\\" + kSpriteFile + ".tfs"];
        list.insert(list.end(), profiles.begin(), profiles.end());
        // The inn's roof, shown in state 0 only, anchored on the middle of the inn's front.
        TFSpriteScriptProfile roof = profile("Inn roof", kInnRoofWidth, kInnRoofHeight, kInnBottom);
        roof.offsetX = (kInnLeft + kInnRight) / 2 - (kInnLeft - 4);
        sequence(roof, 148, frames(1, [folder](int) { return DrawInnRoof(folder[0] == 'N'); }), 12);
        list.push_back(roof);
    }
}

} // namespace demo_scenery
