/*
 * Turns a cursor id into a small colour-keyed picture and hands it to a resource writer.
 * AddCursors walks the game's cursor table; for each id DrawCursor asks LookOf for a base shape,
 * badge, colour and struck flag, then paints them on a CursorArt. That class keeps colour and
 * coverage on two canvases, and its Picture method joins them into 16-bit pixels at the end.
 * Shapes cover what was drawn before them, so the order is base, badge, strike line. The hot spot
 * is chosen together with the base shape and travels with the picture.
 */
#pragma once

// The demo data's pointers: one cursor animation for every id the game asks for (the arrow
// itself is drawn by make_demo_data). Each shows what a click would do: a small arrow with a
// badge for the actions on a person or a thing, a crosshair for aimed shots, an arc for throws
// and jumps, a red ring for ground that cannot be reached, a door for doors; a cursor for an
// action without a target under the pointer is the same picture greyed and struck through.

#include "VXLibNG/VXPicture16.h"
#include "game/engine/TFMapCursors.h"
#include "tools/DemoArt.h"
#include "tools/ResourceFileWriter.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace demo_cursors
{

using demo::Canvas;
using demo::Colour;
using demo::Rgb;

// DrawCursor's switch over these has no default: an enumerator without a case there gives a
// picture with at most a badge and a strike line, and the hot spot stays at (1, 1).
enum class Base
{
    Arrow,
    NoGo,
    Crosshair,
    Hourglass,
    Swords,
    ThrowArc,
    JumpArc,
    Door,
};

// LookOf fills this by position, so reordering or inserting members means changing its return
// lines too.
struct Look
{
    Base base;
    // Points at a string literal in LookOf, so nothing has to own or free it. DrawCursor tests the
    // pointer itself: null means no badge.
    const char16_t* badge; // drawn on a disc at the lower right, or none
    Colour colour;
    bool struck; // greyed and struck through: no target under the pointer
};

// Struck looks often repeat an unstruck one and differ only in the last flag, such as 66 and 67,
// or the far apart 98 and 268 and 245 and 269. A change to one of such a pair has to be made in
// the other to keep them matching.
inline Look LookOf(u16 id)
{
    const Colour red = Rgb(214, 46, 38), grey = Rgb(150, 146, 140), blue = Rgb(40, 140, 235),
                 violet = Rgb(168, 60, 230), green = Rgb(60, 170, 70), gold = Rgb(226, 180, 60),
                 brown = Rgb(150, 96, 50), white = Rgb(240, 236, 226);
    switch (id)
    {
    case 22:
        return {Base::Hourglass, nullptr, gold, false};
    case 28:
        return {Base::Arrow, u"+", green, false};
    case 29:
        return {Base::NoGo, u"+", green, false};
    case 35:
        return {Base::NoGo, nullptr, red, false};
    case 36:
        return {Base::Arrow, u"~", blue, false};
    case 52:
        return {Base::Crosshair, nullptr, red, false};
    // Grey by its palette colour alone: it is not struck, so no line crosses it. The crosshair of
    // 275 is red faded by Shade and does get the line.
    case 53:
        return {Base::Crosshair, nullptr, grey, false};
    case 62:
        return {Base::Crosshair, nullptr, violet, false};
    case 63:
        return {Base::Crosshair, nullptr, blue, false};
    case 64:
        return {Base::Swords, nullptr, red, false};
    case 65:
        return {Base::Arrow, u"U", brown, false};
    case 66:
        return {Base::JumpArc, nullptr, green, false};
    case 67:
        return {Base::JumpArc, nullptr, green, true};
    case 91:
        return {Base::Arrow, u"\u2191", green, false};
    case 92:
        return {Base::Arrow, u"\u2191", green, true};
    case 93:
        return {Base::Arrow, u"+", red, false};
    case 94:
        return {Base::Arrow, u"!", gold, false};
    case 95:
        return {Base::Arrow, u"!", gold, true};
    case 96:
        return {Base::Door, u"K", gold, false};
    case 97:
        return {Base::Door, u"K", gold, true};
    case 98:
        return {Base::Arrow, u"2", blue, false};
    case 99:
        return {Base::JumpArc, u"2", blue, false};
    case 100:
        return {Base::ThrowArc, nullptr, gold, false};
    case 101:
        return {Base::ThrowArc, nullptr, gold, true};
    case 102:
        return {Base::Arrow, u"&", brown, false};
    case 103:
        return {Base::Arrow, u"$", gold, false};
    case 104:
        return {Base::Arrow, u"$", gold, true};
    case 105:
        return {Base::Arrow, u"\u2665", red, false};
    case 106:
        return {Base::Arrow, u"\u2665", red, true};
    case 112:
        return {Base::Arrow, u"$", red, false};
    case 166:
        return {Base::Crosshair, u"\u2191", violet, false};
    case 167:
        return {Base::Crosshair, u"\u2191", blue, false};
    case 168:
        return {Base::Crosshair, u"\u2191", red, false};
    case 169:
        return {Base::Arrow, u"H", gold, false};
    case 170:
        return {Base::Arrow, u"H", gold, true};
    case 171:
        return {Base::Arrow, u"\u2192", green, false};
    case 172:
        return {Base::Arrow, u"\u2192", green, true};
    case 173:
        return {Base::ThrowArc, nullptr, blue, false};
    case 174:
        return {Base::ThrowArc, nullptr, blue, true};
    case 175:
        return {Base::ThrowArc, nullptr, violet, false};
    case 176:
        return {Base::ThrowArc, nullptr, violet, true};
    case 177:
        return {Base::ThrowArc, nullptr, green, false};
    case 178:
        return {Base::ThrowArc, nullptr, green, true};
    case 179:
        return {Base::ThrowArc, nullptr, brown, false};
    case 180:
        return {Base::ThrowArc, nullptr, brown, true};
    case 181:
        return {Base::Arrow, u"?", blue, false};
    case 182:
        return {Base::Arrow, u"L", gold, false};
    case 183:
        return {Base::Arrow, u"L", gold, true};
    case 197:
        return {Base::Swords, nullptr, gold, false};
    case 198:
        return {Base::Arrow, u"H", green, false};
    case 202:
        return {Base::Arrow, u"1", gold, false};
    case 203:
        return {Base::Arrow, u"2", gold, false};
    case 204:
        return {Base::Arrow, u"3", gold, false};
    case 205:
        return {Base::Arrow, u"4", gold, false};
    case 206:
        return {Base::Arrow, u"5", gold, false};
    case 222:
        return {Base::Arrow, u"P", red, false};
    case 223:
        return {Base::Arrow, u"P", blue, false};
    case 245:
        return {Base::Arrow, u"2", green, false};
    case 246:
        return {Base::Arrow, u"\u2192", blue, false};
    case 247:
        return {Base::Arrow, u"\u21d2", blue, false};
    case 248:
        return {Base::Arrow, u"S", white, false};
    case 268:
        return {Base::Arrow, u"2", blue, true};
    case 269:
        return {Base::Arrow, u"2", green, true};
    case 270:
        return {Base::Door, nullptr, brown, false};
    case 271:
        return {Base::Door, nullptr, red, true};
    case 274:
        return {Base::Arrow, u"L", brown, false};
    case 275:
        return {Base::Crosshair, nullptr, red, true};
    // An id without a case still gets a usable picture, the plain gold arrow, so a new entry in
    // the cursor table does not fail here.
    default:
        return {Base::Arrow, nullptr, gold, false};
    }
}

// Paint and coverage of one 32 x 32 cursor picture; a colour-keyed picture has no partial
// transparency, so a pixel is in where its coverage is at least half.
class CursorArt
{
public:
    static constexpr int kSize = 32;

    CursorArt() : m_paint(kSize, kSize), m_mask(kSize, kSize) {}

    // Fills the same outline in both canvases. White in the mask means covered, so the colour
    // painted here will show in Picture.
    void Polygon(const std::vector<demo::Point>& points, const Colour& c)
    {
        m_paint.FillPolygon(points, c);
        m_mask.FillPolygon(points, Rgb(255, 255, 255));
    }
    void Disc(float x, float y, float r, const Colour& c)
    {
        m_paint.FillCircle(x, y, r, c);
        m_mask.FillCircle(x, y, r, Rgb(255, 255, 255));
    }
    // Clears coverage only; the paint below stays but is skipped by Picture. A shape drawn later
    // over the hole covers those pixels again.
    void Hole(float x, float y, float r) { m_mask.FillCircle(x, y, r, Rgb(0, 0, 0)); }
    // A stroke from a to b with a dark rim.
    void Line(float ax, float ay, float bx, float by, float width, const Colour& c)
    {
        Bar(ax, ay, bx, by, width + 2.5f, kRim);
        Bar(ax, ay, bx, by, width, c);
    }
    // Builds a rectangle by moving both ends half the width along the normal. From (16, 1) to (16,
    // 9) with width 2 the normal offset is (-1, 0), which gives the corners (15, 1), (15, 9), (17,
    // 9) and (17, 1).
    void Bar(float ax, float ay, float bx, float by, float width, const Colour& c)
    {
        float dx = bx - ax, dy = by - ay, length = std::hypot(dx, dy);
        // Two equal ends have no direction, and the division by the length below would fail.
        if (length <= 0)
            return;
        float nx = -dy / length * width / 2, ny = dx / length * width / 2;
        Polygon({{ax + nx, ay + ny}, {bx + nx, by + ny}, {bx - nx, by - ny}, {ax - nx, ay - ny}}, c);
    }
    // Paints full discs from large to small and then opens the middle, so it wipes out whatever
    // was drawn inside its radius. Strokes that cross or fill the ring must therefore come after
    // it. With radius 9 and width 2.5 the discs have radii 11.45, 10.25 and 7.75, and the hole
    // 6.55.
    void Ring(float x, float y, float r, float width, const Colour& c)
    {
        Disc(x, y, r + width / 2 + 1.2f, kRim);
        Disc(x, y, r + width / 2, c);
        Disc(x, y, r - width / 2, kRim);
        Hole(x, y, r - width / 2 - 1.2f);
    }
    // Text goes into the paint but not the mask, so it shows only where a shape already gives
    // coverage. Draw the disc under it first, as DrawCursor does for badges.
    void Glyph(const std::u16string& text, float x, float baseline, int height, const Colour& c)
    {
        m_paint.Text("DejaVu Sans", height, 700, text, x, baseline, c);
    }

    std::unique_ptr<VXPicture16> Picture() const
    {
        // Every pixel starts as the transparent key; the loop replaces only the covered ones.
        std::vector<uint16_t> words(size_t(kSize) * kSize, demo::kColourKey565);
        for (int y = 0; y < kSize; y++)
            for (int x = 0; x < kSize; x++)
            {
                // The mask is drawn in pure white and black only, so one channel is enough to read
                // the coverage, from 0 to 255.
                const Colour& m = m_mask.At(x, y);
                if (m.g < 127.5f)
                    continue;
                const Colour& p = m_paint.At(x, y);
                uint16_t w = demo::Pack565(int(p.r), int(p.g), int(p.b));
                // A covered pixel whose colour happens to pack to the key would turn transparent,
                // so it takes the next value instead.
                words[size_t(y) * kSize + x] = w == demo::kColourKey565 ? uint16_t(w + 1) : w;
            }
        return Canvas::PictureFrom565(words, kSize, kSize, VXPICTURE_ZLIB);
    }

    static constexpr Colour kRim = {24, 14, 6};

private:
    // Both have the same size and must stay in step: a shape drawn into one alone is either
    // invisible or shows whatever paint lies there.
    Canvas m_paint, m_mask;
};

// The arrow of the badge cursors: the start cursor's shape at two thirds of its size.
inline void SmallArrow(CursorArt& art, const Colour& body)
{
    // The shift by 1 after scaling keeps the rim at the picture's edge: its leftmost x of -1.5
    // becomes -0.05. The body's tip at (0.5, 0.5) lands on (1.35, 1.35), next to the arrow's hot
    // spot (1, 1).
    const float k = 0.7f;
    auto scaled = [k](std::vector<demo::Point> points)
    {
        for (auto& p : points)
            p = {p.x * k + 1, p.y * k + 1};
        return points;
    };
    art.Polygon(
        scaled({{-1, -1.5f}, {-1.5f, 27}, {6.5f, 22}, {10.5f, 30.5f}, {17, 27.5f}, {13, 19.5f}, {22, 19.5f}}),
        CursorArt::kRim);
    art.Polygon(scaled({{0.5f, 0.5f}, {0.5f, 24}, {7, 19}, {11, 28}, {15, 26}, {11, 18}, {19, 18}}), body);
}

// A cursor struck through keeps its action's colour, faded towards grey.
inline Colour Shade(const Look& look)
{
    return look.struck ? demo::Mix(look.colour, Rgb(128, 124, 118), 0.6f) : look.colour;
}

// The hot spot is in pixels from the picture's top left corner. The picture belongs to this struct
// until AddCursors moves it out.
struct Drawn
{
    std::unique_ptr<VXPicture16> picture;
    u16 hotX, hotY;
};

inline Drawn DrawCursor(u16 id)
{
    Look look = LookOf(id);
    const Colour arrowGold = Rgb(236, 188, 72);
    const Colour own = Shade(look);
    CursorArt art;
    // These values serve the arrow, whose tip is there; the other bases set their own.
    u16 hotX = 1, hotY = 1;
    switch (look.base)
    {
    case Base::Arrow:
        SmallArrow(art, look.struck ? Rgb(170, 164, 156) : arrowGold);
        break;
    case Base::NoGo:
        art.Ring(16, 16, 11, 4, own);
        art.Line(8.5f, 8.5f, 23.5f, 23.5f, 4, own);
        hotX = hotY = 16;
        break;
    case Base::Crosshair:
        art.Ring(16, 16, 9, 2.5f, own);
        art.Line(16, 1, 16, 9, 2, own);
        art.Line(16, 23, 16, 31, 2, own);
        art.Line(1, 16, 9, 16, 2, own);
        art.Line(23, 16, 31, 16, 2, own);
        art.Disc(16, 16, 2.2f, CursorArt::kRim);
        art.Disc(16, 16, 1.3f, own);
        hotX = hotY = 16;
        break;
    case Base::Hourglass:
        art.Polygon({{6, 2}, {26, 2}, {17.5f, 16}, {26, 30}, {6, 30}, {14.5f, 16}}, CursorArt::kRim);
        art.Polygon({{8.5f, 4}, {23.5f, 4}, {15.5f, 16}, {23.5f, 28}, {8.5f, 28}, {16.5f, 16}}, own);
        art.Polygon({{11, 28}, {21, 28}, {16, 21}}, Rgb(250, 230, 170));
        hotX = hotY = 16;
        break;
    case Base::Swords:
        for (int side = 0; side < 2; side++)
        {
            // The second pass mirrors the first about x = 16: the blades run from (2, 2) to (25,
            // 25) and from (30, 2) to (7, 25), and s turns the short coloured stroke round to
            // match.
            float s = side ? -1.f : 1.f, x0 = side ? 30.f : 2.f, x1 = side ? 7.f : 25.f;
            art.Line(x0, 2, x1, 25, 3, Rgb(226, 230, 236));
            art.Line(x1 - s * 5, 20, x1 + s * 1, 28, 3, own);
        }
        hotX = 16;
        hotY = 12;
        break;
    case Base::ThrowArc:
    case Base::JumpArc:
    {
        const bool jump = look.base == Base::JumpArc;
        // A parabola from the lower left to the landing point, dotted for a throw, drawn for a jump.
        const float x0 = 3, y0 = 26, x1 = 27, y1 = 26, peak = jump ? 6.f : 4.f;
        // All rims are drawn before any coloured dot. Near the top of a jump the dots are only
        // about 1.2 pixels apart, so a rim of radius 2.6 drawn in the same pass would cover the
        // dot before it.
        for (int i = 0; i <= (jump ? 20 : 6); i++)
        {
            float t = float(i) / (jump ? 20 : 6);
            // The last term lifts the path by y0 - peak at t = 0.5: for a throw 26 - 4 * 22 * 0.25
            // = 4, which is the peak. At t = 0 and t = 1 it vanishes, so both ends stay at 26.
            float x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t - 4 * (y0 - peak) * t * (1 - t);
            art.Disc(x, y, jump ? 2.6f : 2.4f, CursorArt::kRim);
        }
        for (int i = 0; i <= (jump ? 20 : 6); i++)
        {
            float t = float(i) / (jump ? 20 : 6);
            float x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t - 4 * (y0 - peak) * t * (1 - t);
            art.Disc(x, y, jump ? 1.5f : 1.4f, own);
        }
        if (jump)
        {
            art.Polygon({{21, 20}, {30.5f, 22}, {26, 30.5f}}, CursorArt::kRim);
            art.Polygon({{22.5f, 21.5f}, {28.5f, 23}, {25.5f, 28.5f}}, own);
        }
        else
            art.Ring(x1, y1, 3, 1.5f, own);
        hotX = 27;
        hotY = 26;
        break;
    }
    case Base::Door:
        art.Polygon({{6, 30}, {6, 7}, {16, 1}, {26, 7}, {26, 30}}, CursorArt::kRim);
        art.Polygon({{8, 28}, {8, 8}, {16, 3.5f}, {24, 8}, {24, 28}}, own);
        art.Polygon({{11, 27}, {11, 10}, {21, 10}, {21, 27}}, demo::Mix(own, Rgb(0, 0, 0), 0.35f));
        art.Disc(19, 19, 1.6f, Rgb(240, 210, 120));
        hotX = 16;
        hotY = 16;
        break;
    }
    if (look.badge)
    {
        const Colour disc = Shade(look);
        // The rim reaches 24 + 7.8 = 31.8, just inside the 32 pixel picture.
        art.Disc(24, 24, 7.8f, CursorArt::kRim);
        art.Disc(24, 24, 6.6f, disc);
        // Weighs the channels by perceived brightness to pick a readable letter colour. Unfaded
        // gold gives about 181 and gets dark text, while green gives about 126 and gets light
        // text.
        const bool light = disc.r * 0.3f + disc.g * 0.59f + disc.b * 0.11f > 170;
        art.Glyph(look.badge, 24, 28, 11, light ? Rgb(30, 20, 10) : Rgb(255, 252, 240));
    }
    // Last, so that the base cannot cover it. The line runs about 11.3 pixels from the badge's
    // centre, beyond its rim, and leaves the letter readable.
    if (look.struck)
        art.Line(4, 28, 28, 4, 2.5f, Rgb(214, 46, 38));
    return {art.Picture(), hotX, hotY};
}

// Every cursor of the game but the arrow, one frame each, drawn plain (mode 1) with its shadow
// (mode 2) like the arrow.
inline void AddCursors(ResourceFileWriter& writer, std::vector<std::unique_ptr<VXPicture16>>& owned,
                       u16 arrowId)
{
    for (const TFMapCursor& cursor : kTFMapCursors)
    {
        if (cursor.id == arrowId)
            continue;
        Drawn drawn = DrawCursor(cursor.id);
        // The picture moves into the list before the writer gets its raw pointer. Growth of the
        // list moves only the owning pointers, so addresses already handed out stay valid as long
        // as the caller keeps the list's entries.
        owned.push_back(std::move(drawn.picture));
        writer.AddCursor(cursor.id, 2, drawn.hotX, drawn.hotY, 4, {owned.back().get()});
    }
}

} // namespace demo_cursors
