#pragma once

// The pictures of the front door and the campaign map: menu pages, parchments, the campaign map,
// the buttons and icons of the menus and of the home camp, the blazons, the credits. All drawn here
// with the demo's canvas; the texts on them are the game's own.

#include "VXLibNG/VXPicture16.h"
#include "VXLibNG/VXResourceManager.h"
#include "tools/DemoArt.h"
#include "tools/ResourceFileWriter.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace demo_menus
{

using demo::Canvas;
using demo::Colour;
using demo::Point;
using demo::Rgb;

inline const char* const kSerif = "DejaVu Serif";
inline const char* const kSans = "DejaVu Sans";

// Owns the pictures until the resource file is saved.
class PictureStore
{
public:
    VXPicture16* Keep(std::unique_ptr<VXPicture16> picture)
    {
        m_pictures.push_back(std::move(picture));
        return m_pictures.back().get();
    }

private:
    std::vector<std::unique_ptr<VXPicture16>> m_pictures;
};

// --- Shapes ----------------------------------------------------------------------------------------

inline std::vector<Point> Box(float left, float top, float width, float height)
{
    return {{left, top}, {left + width, top}, {left + width, top + height}, {left, top + height}};
}

inline std::vector<Point> Circle(float cx, float cy, float radius, int steps = 32)
{
    std::vector<Point> points;
    for (int i = 0; i < steps; ++i)
    {
        const float a = 6.2831853f * float(i) / float(steps);
        points.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
    return points;
}

// Aged paper with a darker rim: the ground of every popup and menu page.
inline void Parchment(Canvas& c, const Colour& paper = Rgb(222, 200, 158))
{
    const float w = float(c.Width()), h = float(c.Height());
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
        {
            const float edge = std::min(std::min(float(x), w - 1 - x), std::min(float(y), h - 1 - y));
            const float grain = 0.04f * std::sin(x * 0.31f + y * 0.17f) + 0.03f * std::sin(y * 0.53f - x * 0.07f);
            const float shade = 1.0f - 0.35f * demo::Clamp01(1.0f - edge / 24.0f) + grain;
            c.At(x, y) = Colour{paper.r * shade, paper.g * shade, paper.b * shade};
        }
}

inline std::unique_ptr<VXPicture16> Framed(Canvas& c, float radius)
{
    const auto shape = demo::RoundedRect(0, 0, float(c.Width()), float(c.Height()), radius);
    return demo::KeyedPicture(c, shape, VXPICTURE_BZIP2);
}

// A round button face with a symbol drawn by the caller, in one of four looks: disabled, idle,
// under the pointer, pressed.
template <class Symbol>
std::unique_ptr<VXPicture16> RoundButton(int size, int look, const Colour& face, Symbol symbol)
{
    Canvas c(size, size);
    const float r = size * 0.5f;
    const Colour rim = look == 0 ? Rgb(90, 88, 84) : look == 2 ? Rgb(255, 226, 140) : Rgb(212, 170, 64);
    const Colour body = look == 0 ? Rgb(70, 68, 66) : look == 3 ? demo::Mix(face, Rgb(0, 0, 0), 0.35f)
                                                  : look == 2 ? demo::Mix(face, Rgb(255, 255, 255), 0.2f)
                                                              : face;
    c.FillPolygon(Circle(r, r, r), rim);
    c.FillPolygon(Circle(r, r, r - 3), body);
    c.FillPolygon(Circle(r, r - (look == 3 ? -2 : 2), r - 7), Rgb(255, 255, 255), 0.1f);
    symbol(c, look == 0 ? Rgb(150, 146, 140) : Rgb(250, 240, 214));
    return demo::KeyedPicture(c, Circle(r, r, r));
}

template <class Symbol>
std::vector<VXPicture16*> RoundButtonLooks(PictureStore& store, int size, const Colour& face, Symbol symbol)
{
    std::vector<VXPicture16*> looks;
    for (int look = 0; look < 4; ++look)
        looks.push_back(store.Keep(RoundButton(size, look, face, symbol)));
    return looks;
}

// --- Pages -----------------------------------------------------------------------------------------

// A night camp under the trees: the main menu's page, the buttons on its right. The page is as
// large as the largest screen; the layout shows its middle, so the camp drawn around the middle
// 640 x 480 fills every screen size with the menu standing on it.
inline std::unique_ptr<VXPicture16> CampPage(bool dusk)
{
    const float ox = 192, oy = 144; // the middle 640 x 480
    Canvas c(1024, 768);
    c.VerticalGradient({{0.f, dusk ? Rgb(24, 20, 52) : Rgb(8, 12, 30)},
                        {(oy + 264) / 768.f, dusk ? Rgb(96, 60, 86) : Rgb(30, 34, 70)},
                        {1.f, Rgb(10, 10, 14)}});
    for (int i = 0; i < 150; ++i)
        c.FillCircle(std::fmod(i * 83.7f + 11.f, 1024.f), std::fmod(i * 41.3f + 5.f, 200.f + oy), 0.8f,
                     Rgb(255, 248, 220), 0.7f);
    c.FillPolygon(demo::Ridge(1024, 768, 300 + oy, 30, 0.3f, 0.1f), Rgb(26, 24, 46));
    demo::TreeLine(c, 380 + oy, 150, 40, 0.45f, Rgb(12, 18, 16));
    c.FillRect(0, 380 + oy, 1024, 768 - 380 - oy, Rgb(14, 16, 14));
    // The camp fire with its glow, two tents beside it, a third tent and a cart at the edges.
    c.Glow(300 + ox, 400 + oy, 120, Rgb(255, 150, 60), 0.35f);
    auto tent = [&](float left, float base, float width, float height, const Colour& cloth)
    {
        c.FillPolygon({{left, base}, {left + width / 2, base - height}, {left + width, base}}, cloth);
        c.FillPolygon({{left + width * 0.36f, base}, {left + width / 2, base - height * 0.54f},
                       {left + width * 0.64f, base}},
                      Rgb(30, 20, 14));
    };
    tent(160 + ox, 410 + oy, 100, 70, Rgb(120, 84, 50));
    c.FillPolygon({{330 + ox, 405 + oy}, {372 + ox, 350 + oy}, {414 + ox, 405 + oy}}, Rgb(104, 72, 44));
    tent(40, 470 + oy, 120, 84, Rgb(70, 52, 34));
    c.FillRect(860, 430 + oy, 110, 26, Rgb(52, 36, 24));
    c.FillCircle(880, 460 + oy, 14, Rgb(36, 26, 18));
    c.FillCircle(950, 460 + oy, 14, Rgb(36, 26, 18));
    c.FillPolygon({{290 + ox, 405 + oy}, {300 + ox, 378 + oy}, {310 + ox, 405 + oy}}, Rgb(255, 200, 90));
    c.FillPolygon({{294 + ox, 405 + oy}, {300 + ox, 388 + oy}, {306 + ox, 405 + oy}}, Rgb(255, 240, 170));
    c.FillRect(0, 0, 1024, 768, Rgb(0, 0, 0), 0.15f);
    c.TitleText(kSerif, 34, 700, u"TAVISH FENN", 230 + ox, 60 + oy, Rgb(246, 214, 120));
    c.Vignette(0.4f);
    return c.ToPicture();
}

// A plain page for the file question: a dark board.
inline std::unique_ptr<VXPicture16> QuestionBoard()
{
    Canvas c(420, 220);
    c.VerticalGradient({{0.f, Rgb(40, 30, 26)}, {1.f, Rgb(20, 14, 12)}});
    return c.ToPicture(VXPICTURE_ZLIB);
}

// A parchment sheet (popups, the mission screen).
inline std::unique_ptr<VXPicture16> Sheet(int width, int height)
{
    Canvas c(width, height);
    Parchment(c);
    return Framed(c, 14);
}

// A whole menu page of parchment. A page is laid on the screen without its colour key, so the
// corners outside the rounded sheet are black like the screen around it, never the key's green.
inline std::unique_ptr<VXPicture16> Page(int width, int height)
{
    Canvas paper(width, height);
    Parchment(paper);
    Canvas c(width, height);
    c.FillPolygon(demo::RoundedRect(0, 0, float(width), float(height), 14), Rgb(255, 255, 255));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            c.At(x, y) = demo::Mix(Rgb(0, 0, 0), paper.At(x, y), c.At(x, y).g / 255.0f);
    return c.ToPicture();
}

// --- The campaign map ------------------------------------------------------------------------------

struct MapPlace
{
    float x, y; // centre of the place on the 629 x 480 map
    const char16_t* name;
};

// The places of the map's locations 1 to 9 (the markers stand on them).
inline const MapPlace kMapPlaces[] = {
    {226, 161, u"Cross 1"},   {252, 314, u"Cross 2"},  {361, 153, u"Cross 3"},
    {82, 214, u"Dunmarch"},   {425, 355, u"Leyholt"},  {439, 73, u"Lindcrest"},
    {319, 254, u"Caldmere"},  {300, 420, u"Wendmoor"}, {138, 64, u"Yarrowby"},
};

inline std::unique_ptr<VXPicture16> CampaignMap()
{
    Canvas c(629, 480);
    Parchment(c, Rgb(214, 196, 150));
    // A river from the north-east to the south-west, forests, and roads between the places.
    for (float t = 0; t < 1; t += 0.002f)
    {
        const float x = 600 - 560 * t + 30 * std::sin(t * 9);
        const float y = 20 + 440 * t;
        c.FillCircle(x, y, 4 + 3 * t, Rgb(90, 130, 160), 0.8f);
    }
    for (int i = 0; i < 40; ++i)
    {
        const float x = std::fmod(i * 97.1f + 40, 600.f) + 10, y = std::fmod(i * 61.7f + 90, 440.f) + 20;
        c.FillCircle(x, y, 9, Rgb(70, 100, 60), 0.5f);
    }
    const int roads[][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 4}, {1, 6}, {2, 5}, {2, 6}, {3, 8}, {6, 7}, {0, 8}};
    for (const auto& road : roads)
    {
        const MapPlace& a = kMapPlaces[road[0]];
        const MapPlace& b = kMapPlaces[road[1]];
        for (float t = 0; t < 1; t += 0.01f)
            if (int(t * 100) % 4 < 2)
                c.FillCircle(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, 1.5f, Rgb(110, 80, 50));
    }
    for (const MapPlace& place : kMapPlaces)
        c.Text(kSerif, 12, 400, place.name, place.x, place.y + 30, Rgb(60, 40, 24));
    c.TitleText(kSerif, 22, 700, u"The Valley", 314, 28, Rgb(246, 214, 120));
    return c.ToPicture();
}

// A pin on the map: disabled, at rest, under the pointer, pressed.
inline std::unique_ptr<VXPicture16> Marker(int look)
{
    Canvas c(24, 32);
    const Colour head = look == 0 ? Rgb(110, 104, 96) : look == 2 ? Rgb(250, 80, 60) : look == 3 ? Rgb(140, 20, 16) : Rgb(200, 40, 30);
    c.FillPolygon({{6, 16}, {12, 31}, {18, 16}}, Rgb(60, 40, 30));
    c.FillPolygon(Circle(12, 11, 10), Rgb(40, 20, 10));
    c.FillPolygon(Circle(12, 11, 8), head);
    c.FillCircle(9, 8, 2.5f, Rgb(255, 255, 255), 0.5f);
    return demo::KeyedPicture(c, {{1, 11}, {3, 4}, {12, 0}, {21, 4}, {23, 11}, {18, 19}, {12, 32}, {6, 19}});
}

// A small coloured emblem (the story state's pictures, taken cities, attack icons).
inline std::unique_ptr<VXPicture16> Emblem(int size, const Colour& colour, bool sword)
{
    Canvas c(size, size);
    const float r = size * 0.5f;
    c.FillPolygon(Circle(r, r, r), Rgb(40, 26, 16));
    c.FillPolygon(Circle(r, r, r - 2), colour);
    if (sword)
    {
        c.FillPolygon({{r - 1.5f, 3}, {r + 1.5f, 3}, {r + 1.5f, size - 5.f}, {r - 1.5f, size - 5.f}}, Rgb(240, 240, 240));
        c.FillRect(r - 5, size - 8.f, 10, 2, Rgb(240, 240, 240));
    }
    return demo::KeyedPicture(c, Circle(r, r, r));
}

// A blazon: open (outlined), won (gilded), or of the mission's own group (silver).
inline std::unique_ptr<VXPicture16> Blazon(int width, int height, int frame)
{
    Canvas c(width, height);
    const float w = float(width), h = float(height);
    const std::vector<Point> shield = {{0, 0}, {w, 0}, {w, h * 0.55f}, {w * 0.5f, h}, {0, h * 0.55f}};
    const Colour fill = frame == 1 ? Rgb(230, 180, 60) : frame == 2 ? Rgb(190, 196, 206) : Rgb(70, 56, 44);
    c.FillPolygon(shield, Rgb(40, 26, 16));
    const float inset = std::max(1.f, w / 10);
    c.FillPolygon({{inset, inset}, {w - inset, inset}, {w - inset, h * 0.55f - inset * 0.5f}, {w * 0.5f, h - inset * 1.5f},
                   {inset, h * 0.55f - inset * 0.5f}},
                  fill);
    return demo::KeyedPicture(c, shield);
}

// The tries left: 0 to 3 candles lit, or a full row for more.
inline std::unique_ptr<VXPicture16> Tries(int frame)
{
    Canvas c(32, 32);
    c.FillPolygon(Circle(16, 16, 15), Rgb(40, 26, 16));
    c.FillPolygon(Circle(16, 16, 13), Rgb(90, 70, 50));
    const int lit = frame == 4 ? 5 : frame + 1;
    for (int i = 0; i < 5; ++i)
        c.FillCircle(16 + 8 * std::cos(i * 1.2566f - 1.57f), 16 + 8 * std::sin(i * 1.2566f - 1.57f), 2.5f,
                     i < lit ? Rgb(255, 210, 90) : Rgb(60, 50, 40));
    return demo::KeyedPicture(c, Circle(16, 16, 16));
}

// --- Symbols ---------------------------------------------------------------------------------------

inline auto Tick()
{
    return [](Canvas& c, const Colour& ink)
    {
        const float s = float(c.Width());
        c.FillPolygon({{s * 0.25f, s * 0.5f}, {s * 0.32f, s * 0.42f}, {s * 0.45f, s * 0.56f}, {s * 0.7f, s * 0.28f},
                       {s * 0.77f, s * 0.36f}, {s * 0.45f, s * 0.72f}},
                      ink);
    };
}

inline auto Cross()
{
    return [](Canvas& c, const Colour& ink)
    {
        const float s = float(c.Width());
        c.FillPolygon({{s * 0.3f, s * 0.25f}, {s * 0.75f, s * 0.7f}, {s * 0.7f, s * 0.75f}, {s * 0.25f, s * 0.3f}}, ink);
        c.FillPolygon({{s * 0.7f, s * 0.25f}, {s * 0.75f, s * 0.3f}, {s * 0.3f, s * 0.75f}, {s * 0.25f, s * 0.7f}}, ink);
    };
}

inline auto Letter(const char16_t* text)
{
    return [text](Canvas& c, const Colour& ink)
    {
        const float s = float(c.Width());
        c.Text(kSerif, int(s * 0.45f), 700, text, s * 0.5f, s * 0.66f, ink);
    };
}

inline auto Dot(float share)
{
    return [share](Canvas& c, const Colour& ink)
    {
        const float s = float(c.Width());
        c.FillCircle(s * 0.5f, s * 0.5f, s * share, ink);
    };
}

// --- The input field -------------------------------------------------------------------------------

// Disabled, idle, under the pointer, editing (or selected), pressed; then the caret. The options'
// switches are drawn with the same pictures, on as editing (or on under the pointer as pressed):
// those two are lit, a red board with a burning lamp at the right end, the others dark with the
// lamp out, so a switch's on and off differ at a glance. A disabled one is a washed-out grey.
inline std::vector<std::unique_ptr<VXPicture16>> InputField()
{
    std::vector<std::unique_ptr<VXPicture16>> pictures;
    const Colour rims[5] = {Rgb(120, 118, 114), Rgb(150, 120, 70), Rgb(212, 170, 64), Rgb(255, 226, 140),
                            Rgb(255, 236, 170)};
    const Colour boards[5] = {Rgb(92, 90, 88), Rgb(30, 24, 20), Rgb(48, 36, 28), Rgb(140, 34, 28), Rgb(168, 44, 34)};
    for (int look = 0; look < 5; ++look)
    {
        const bool lit = look >= 3;
        Canvas c(420, 32);
        c.FillPolygon(demo::RoundedRect(0, 0, 420, 32, 8), rims[look]);
        c.FillPolygon(demo::RoundedRect(3, 3, 414, 26, 6), boards[look]);
        c.FillCircle(410, 16, 5, lit ? Rgb(255, 214, 90) : Rgb(20, 16, 14));
        if (lit)
            c.FillCircle(409, 15, 2, Rgb(255, 250, 220));
        pictures.push_back(Framed(c, 8));
    }
    // The game puts the caret's picture a pixel left of the last letter's advance, where a letter's
    // stroke may still reach: the bar stands three keyed columns further right, after the letter.
    Canvas caret(5, 16);
    caret.FillRect(0, 0, 5, 16, Rgb(255, 240, 200));
    pictures.push_back(demo::KeyedPicture(caret, {{3, 0}, {5, 0}, {5, 16}, {3, 16}}));
    return pictures;
}

// --- Credits ---------------------------------------------------------------------------------------

inline const char16_t* const kCredits[] = {
    u"TAVISH FENN",
    u"",
    u"A tale of the valley of Wendmoor",
    u"",
    u"",
    u"The band",
    u"Tavish, who would not bow",
    u"The peasants who followed",
    u"",
    u"",
    u"Made by",
    u"A small crew of builders",
    u"who rebuilt every stone of it",
    u"from plans and patience",
    u"",
    u"",
    u"Pictures",
    u"Painted by the game's own brushes",
    u"",
    u"Words",
    u"Written for this valley alone",
    u"",
    u"Sounds",
    u"Still waiting in the woods",
    u"",
    u"",
    u"Thanks",
    u"To everyone who kept the fire lit",
    u"and the kettle warm",
    u"",
    u"",
    u"",
    u"Go well, and keep your bow strung.",
};

inline std::unique_ptr<VXPicture16> CreditsPicture()
{
    // The first line stands at the picture's top, so it rises into view as the roll begins; the
    // roll stops with the middle of the picture's last 768 rows on the screen's middle, where the
    // last line stands.
    const int lineStep = 40, top = 24;
    const int count = int(sizeof kCredits / sizeof kCredits[0]);
    Canvas c(480, top + (count - 1) * lineStep + 384 + 16);
    for (int i = 0; i < count; ++i)
    {
        const bool heading = i == 0 || i == 5 || i == 10 || i == 16 || i == 19 || i == 22 || i == 26;
        c.Text(kSerif, heading ? 26 : 20, heading ? 700 : 400, kCredits[i], 240, float(top + i * lineStep),
               heading ? Rgb(246, 214, 120) : Rgb(240, 226, 196));
    }
    // Everything but the text is the colour key: the roll blends only the letters.
    std::vector<uint16_t> words = c.To565();
    for (uint16_t& w : words)
        if (w == 0)
            w = demo::kColourKey565;
    return Canvas::PictureFrom565(words, c.Width(), c.Height(), VXPICTURE_BZIP2);
}

// The credits' background: a dark wood in the night, left plain so the letters stand out. The roll
// rises from the screen's bottom edge, so the picture fills the largest screen (1024 x 768) and a
// smaller one shows its middle: the letters never rise over a bare border. The wood stands on the
// bottom edge of the middle 640 x 480, with dark ground below it.
inline std::unique_ptr<VXPicture16> CreditsBackground()
{
    Canvas c(1024, 768);
    c.VerticalGradient({{0.f, Rgb(4, 6, 18)},
                        {0.19f, Rgb(6, 10, 24)},
                        {0.6f, Rgb(16, 22, 40)},
                        {0.81f, Rgb(6, 8, 10)},
                        {1.f, Rgb(4, 6, 6)}});
    demo::TreeLine(c, 624, 160, 48, 0.2f, Rgb(4, 8, 8));
    c.FillRect(0, 620, 1024, 148, Rgb(12, 16, 14));
    return c.ToPicture();
}

} // namespace demo_menus
