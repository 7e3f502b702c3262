#pragma once

// The in-mission interface's pictures of the demo data: the portraits' gauge and strip, a face
// for every character of the table, the bottom strip's buttons, and the short briefings'
// separator and bullet, and the drag trail's glow.

#include "VXLibNG/VXPicture16.h"
#include "VXLibNG/VXResourceManager.h"
#include "tools/DemoArt.h"
#include "tools/DemoMenuArt.h"
#include "tools/ResourceFileWriter.h"

#include <cmath>
#include <tuple>
#include <memory>
#include <vector>

namespace demo_interface
{

using demo::Canvas;
using demo::Colour;
using demo::Rgb;

// Opaque pictures (the portraits are hit by their pixels).
inline std::unique_ptr<VXPicture16> Band(int width, int height, Colour top, Colour bottom)
{
    Canvas c(width, height);
    c.VerticalGradient({{0.f, top}, {1.f, bottom}});
    c.FillRect(0, 0, float(width), 1, Rgb(20, 16, 12));
    c.FillRect(0, float(height - 1), float(width), 1, Rgb(20, 16, 12));
    return c.ToPicture();
}

struct Face
{
    u32 id;
    Colour background, skin, hair, tunic;
};

// A head and shoulders on the left of a 112 x 50 card; the name is written to its right.
inline std::unique_ptr<VXPicture16> FaceCard(const Face& f)
{
    Canvas c(112, 50);
    c.VerticalGradient({{0.f, f.background}, {1.f, demo::Mix(f.background, Rgb(0, 0, 0), 0.5f)}});
    c.FillCircle(24, 58, 20, f.tunic);
    c.FillCircle(24, 22, 12, f.skin);
    c.FillCircle(24, 14, 11, f.hair);
    c.FillCircle(24, 24, 10, f.skin);
    c.FillCircle(20, 22, 1.4f, Rgb(30, 24, 20));
    c.FillCircle(28, 22, 1.4f, Rgb(30, 24, 20));
    c.FillRect(0, 0, 112, 1, Rgb(20, 16, 12));
    c.FillRect(0, 49, 112, 1, Rgb(20, 16, 12));
    return c.ToPicture();
}

inline std::vector<Face> DemoFaces()
{
    const Colour skin = Rgb(226, 184, 150), darker = Rgb(196, 150, 116);
    return {
        {71, Rgb(52, 70, 110), skin, Rgb(74, 60, 48), Rgb(58, 82, 132)},
        {42, Rgb(90, 110, 60), skin, Rgb(150, 96, 40), Rgb(120, 100, 60)},
        {72, Rgb(80, 60, 40), darker, Rgb(40, 36, 34), Rgb(90, 70, 50)},
        {73, Rgb(110, 50, 70), skin, Rgb(190, 140, 60), Rgb(140, 40, 60)},
        {74, Rgb(50, 90, 80), darker, Rgb(60, 40, 30), Rgb(40, 90, 70)},
        {75, Rgb(100, 80, 40), skin, Rgb(120, 120, 120), Rgb(110, 90, 40)},
        {113, Rgb(120, 100, 64), skin, Rgb(96, 80, 60), Rgb(170, 140, 90)},
        {114, Rgb(104, 110, 70), darker, Rgb(140, 110, 70), Rgb(196, 160, 92)},
        {115, Rgb(90, 90, 100), skin, Rgb(60, 50, 40), Rgb(150, 130, 100)},
    };
}

// A bar of the given width from one point to another.
inline void Bar(Canvas& c, float x0, float y0, float x1, float y1, float width, const Colour& ink)
{
    const float dx = x1 - x0, dy = y1 - y0, length = std::max(0.001f, std::sqrt(dx * dx + dy * dy));
    const float nx = -dy / length * width * 0.5f, ny = dx / length * width * 0.5f;
    c.FillPolygon({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}, ink);
}

// What an action button shows: the thing the action uses, drawn round (cx, 17). `dim` greys it
// for the disabled look.
enum class ActionGlyph
{
    Circle, // the named companions' buttons, which the demo tables give no action
    Triangle,
    Square,
    Bow,
    Ale,
    Purse,
    Net,
    Apple,
    Wasps,
    Meat,
};

inline void DrawActionGlyph(Canvas& c, float cx, ActionGlyph glyph, Colour tint, bool dim)
{
    const Colour grey = Rgb(110, 106, 100);
    auto ink = [&](Colour colour) { return dim ? demo::Mix(colour, grey, 0.75f) : colour; };
    const float cy = 17;
    switch (glyph)
    {
    case ActionGlyph::Circle:
        c.FillCircle(cx, cy, 9, ink(tint));
        break;
    case ActionGlyph::Triangle:
        c.FillPolygon({{cx, 6}, {cx + 10, 28}, {cx - 10, 28}}, ink(tint));
        break;
    case ActionGlyph::Square:
        c.FillRect(cx - 9, 8, 18, 18, ink(tint));
        break;
    case ActionGlyph::Bow:
    {
        // The stave bent to the left, its string, and an arrow across them.
        const Colour wood = ink(Rgb(176, 120, 60)), string = ink(Rgb(230, 226, 210));
        for (int i = 0; i < 10; ++i)
        {
            const float a0 = -1.35f + 2.7f * i / 10, a1 = -1.35f + 2.7f * (i + 1) / 10;
            Bar(c, cx + 4 - 12 * std::cos(a0), cy + 13 * std::sin(a0), cx + 4 - 12 * std::cos(a1),
                cy + 13 * std::sin(a1), 2.5f, wood);
        }
        Bar(c, cx + 4 - 12 * std::cos(1.35f), cy - 13 * std::sin(1.35f), cx + 4 - 12 * std::cos(1.35f),
            cy + 13 * std::sin(1.35f), 1, string);
        Bar(c, cx - 11, cy, cx + 12, cy, 1.5f, ink(Rgb(150, 110, 60)));
        c.FillPolygon({{cx + 14, cy}, {cx + 9, cy - 3}, {cx + 9, cy + 3}}, ink(Rgb(200, 204, 214)));
        c.FillPolygon({{cx - 11, cy}, {cx - 14, cy - 3}, {cx - 9, cy}, {cx - 14, cy + 3}}, ink(Rgb(200, 60, 50)));
        break;
    }
    case ActionGlyph::Ale:
    {
        // A wooden tankard with its handle, hoops round it and foam spilling over the brim.
        const Colour wood = ink(Rgb(160, 104, 52)), hoop = ink(Rgb(90, 70, 50)), foam = ink(Rgb(244, 236, 214));
        c.FillRect(cx - 8, cy - 6, 14, 18, wood);
        for (const float y : {cy - 3.0f, cy + 8.0f})
            c.FillRect(cx - 8, y, 14, 2, hoop);
        Bar(c, cx + 6, cy - 3, cx + 11, cy - 1, 2.5f, wood);
        Bar(c, cx + 11, cy - 1, cx + 11, cy + 7, 2.5f, wood);
        Bar(c, cx + 11, cy + 7, cx + 6, cy + 9, 2.5f, wood);
        for (int k = 0; k < 4; ++k)
            c.FillCircle(cx - 7 + 4.0f * k, cy - 7, 3, foam);
        c.FillCircle(cx - 8, cy - 2, 1.6f, foam); // a drip down the side
        break;
    }
    case ActionGlyph::Purse:
    {
        // A leather purse drawn shut by its cord, a coin or two spilling beside it.
        const Colour leather = ink(Rgb(130, 82, 44)), gold = ink(Rgb(236, 196, 70));
        c.FillCircle(cx - 2, cy + 4, 9, leather);
        c.FillPolygon({{cx - 6, cy - 4}, {cx + 2, cy - 4}, {cx + 4, cy - 10}, {cx - 8, cy - 10}}, leather);
        Bar(c, cx - 8, cy - 4, cx + 4, cy - 4, 2, ink(Rgb(220, 190, 120)));
        c.FillCircle(cx - 4, cy + 2, 2.5f, ink(Rgb(170, 116, 70)));
        for (const auto& [x, y] : {std::pair<float, float>{cx + 10, cy + 9}, {cx + 12, cy + 3}})
        {
            c.FillCircle(x, y, 3.2f, gold);
            c.FillCircle(x - 0.8f, y - 0.8f, 1.2f, ink(Rgb(252, 236, 150)));
        }
        break;
    }
    case ActionGlyph::Net:
    {
        // A square mesh, knotted at the crossings, its weights hanging at the corners.
        const Colour cord = ink(Rgb(214, 196, 150));
        for (int k = 0; k < 4; ++k)
        {
            const float t = -9 + 6.0f * k;
            Bar(c, cx + t, cy - 10, cx + t + 2, cy + 10, 1.2f, cord);
            Bar(c, cx - 10, cy + t, cx + 10, cy + t + 2, 1.2f, cord);
        }
        for (const float x : {cx - 10.0f, cx + 10.0f})
            for (const float y : {cy - 10.0f, cy + 10.0f})
                c.FillCircle(x, y, 2, ink(Rgb(110, 110, 120)));
        break;
    }
    case ActionGlyph::Apple:
        c.FillCircle(cx - 3, cy + 2, 7, ink(Rgb(200, 40, 30)));
        c.FillCircle(cx + 3, cy + 2, 7, ink(Rgb(200, 40, 30)));
        c.FillCircle(cx - 3, cy - 1, 2.5f, ink(Rgb(240, 120, 100)));
        Bar(c, cx, cy - 5, cx + 1, cy - 10, 1.5f, ink(Rgb(90, 60, 30)));
        c.FillPolygon({{cx + 1, cy - 8}, {cx + 8, cy - 11}, {cx + 5, cy - 6}}, ink(Rgb(70, 140, 50)));
        break;
    case ActionGlyph::Wasps:
    {
        // A papery nest hung from a twig, wasps about it.
        Bar(c, cx - 10, cy - 12, cx + 8, cy - 12, 1.5f, ink(Rgb(90, 60, 30)));
        c.FillCircle(cx - 1, cy + 1, 9, ink(Rgb(170, 150, 110)));
        for (int k = 0; k < 3; ++k)
            Bar(c, cx - 8, cy - 3 + 4.0f * k, cx + 6, cy - 3 + 4.0f * k, 1, ink(Rgb(120, 100, 70)));
        c.FillCircle(cx - 1, cy + 9, 2, ink(Rgb(40, 30, 20)));
        for (const auto& [x, y] : {std::pair<float, float>{cx + 10, cy - 4}, {cx + 12, cy + 6}, {cx - 12, cy + 4}})
        {
            c.FillCircle(x, y, 2, ink(Rgb(240, 200, 40)));
            c.FillRect(x - 0.5f, y - 2, 1, 4, ink(Rgb(30, 24, 16)));
        }
        break;
    }
    case ActionGlyph::Meat:
        // A roast leg of lamb with its bone.
        c.FillCircle(cx - 3, cy + 2, 8, ink(Rgb(170, 90, 50)));
        c.FillCircle(cx - 5, cy, 3, ink(Rgb(210, 130, 80)));
        Bar(c, cx + 2, cy - 2, cx + 11, cy - 10, 3.5f, ink(Rgb(236, 228, 206)));
        c.FillCircle(cx + 11, cy - 11, 2.2f, ink(Rgb(236, 228, 206)));
        c.FillCircle(cx + 12.5f, cy - 9, 2.2f, ink(Rgb(236, 228, 206)));
        break;
    }
}

// An action button's look: a plate with what the action uses, in five states: disabled, idle,
// idle under the pointer, selected, selected under the pointer.
inline std::unique_ptr<VXPicture16> ActionLook(int width, ActionGlyph glyph, Colour tint, int state)
{
    Canvas c(width, 35);
    const Colour plate = state == 0 ? Rgb(70, 66, 60) : state >= 3 ? Rgb(150, 110, 40) : Rgb(84, 62, 40);
    c.VerticalGradient({{0.f, demo::Mix(plate, Rgb(255, 255, 255), state == 2 || state == 4 ? 0.3f : 0.1f)},
                        {1.f, demo::Mix(plate, Rgb(0, 0, 0), 0.4f)}});
    DrawActionGlyph(c, width * 0.5f, glyph, tint, state == 0);
    c.FillRect(0, 0, float(width), 1, Rgb(20, 16, 12));
    c.FillRect(0, 34, float(width), 1, Rgb(20, 16, 12));
    c.FillRect(float(width - 1), 0, 1, 35, Rgb(20, 16, 12));
    return c.ToPicture();
}

// A slot icon (33 x 33): an empty frame (14) or the same frame lit while its command runs (15).
inline std::unique_ptr<VXPicture16> SlotLook(bool running, int state)
{
    Canvas c(33, 33);
    const Colour rim = running ? Rgb(220, 180, 60) : state == 0 ? Rgb(80, 76, 70) : Rgb(150, 120, 80);
    c.FillRect(0, 0, 33, 33, rim);
    c.FillRect(3, 3, 27, 27, state == 2 ? Rgb(70, 56, 36) : Rgb(40, 30, 20));
    return c.ToPicture();
}

// The minimap's collapsed button: a small framed field with a pond and a red dot.
inline std::unique_ptr<VXPicture16> MinimapButton(int state)
{
    Canvas c(44, 30);
    const Colour wood = state == 2 ? Rgb(150, 110, 60) : state == 3 ? Rgb(90, 60, 30) : Rgb(120, 84, 46);
    c.FillRect(0, 0, 44, 30, Rgb(36, 24, 14));
    c.FillRect(2, 2, 40, 26, wood);
    c.FillRect(8, 7, 28, 16, Rgb(90, 130, 70));
    c.FillRect(14, 11, 6, 4, Rgb(60, 90, 150));
    c.FillCircle(28, 15, 2.5f, Rgb(230, 60, 40));
    return c.ToPicture();
}

// The clock of the bottom strip (1): a round dial, pointer over and pressed lighter and darker.
inline std::unique_ptr<VXPicture16> ClockLook(int state)
{
    Canvas c(40, 40);
    const Colour rim = state == 0 ? Rgb(90, 86, 80) : state == 2 ? Rgb(230, 190, 90) : Rgb(190, 150, 70);
    c.FillCircle(20, 20, 20, rim);
    c.FillCircle(20, 20, 16, state == 3 ? Rgb(190, 180, 150) : Rgb(236, 226, 196));
    c.FillRect(19, 8, 2, 13, Rgb(40, 30, 20));
    c.FillPolygon({{20, 19}, {30, 25}, {29, 27}, {19, 21}}, Rgb(40, 30, 20));
    std::vector<demo::Point> round;
    for (int i = 0; i < 24; ++i)
        round.push_back({20 + 20 * std::cos(i * 0.2618f), 20 + 20 * std::sin(i * 0.2618f)});
    return demo::KeyedPicture(c, round);
}

// The fight indicator (63): two crossed blades over the face.
inline std::unique_ptr<VXPicture16> SwordLook()
{
    Canvas c(26, 26);
    const std::vector<demo::Point> a = {{2, 5}, {5, 2}, {24, 21}, {21, 24}};
    const std::vector<demo::Point> b = {{21, 2}, {24, 5}, {5, 24}, {2, 21}};
    c.FillPolygon(a, Rgb(220, 224, 232));
    c.FillPolygon(b, Rgb(220, 224, 232));
    c.FillRect(3, 17, 6, 6, Rgb(150, 100, 40));
    c.FillRect(17, 17, 6, 6, Rgb(150, 100, 40));
    return demo::KeyedPicture(c, {{2, 5}, {5, 2}, {13, 10}, {21, 2}, {24, 5}, {16, 13}, {24, 21}, {21, 24}, {13, 16}, {5, 24}, {2, 21}, {10, 13}});
}

// The rescue buttons: the amulet that wakes a knocked-out PC (165), the shield of its guard
// (209: picture 2 is the guard's blink), the trumpet that calls a new member (224, 94 x 31, its
// disabled look empty so that it hides while there is nobody to call).
inline std::unique_ptr<VXPicture16> AmuletLook(int state)
{
    Canvas c(36, 44);
    const Colour gold = state == 0 ? Rgb(110, 104, 96) : state == 2 ? Rgb(255, 220, 110) : Rgb(214, 170, 60);
    c.FillRect(17, 0, 2, 10, Rgb(60, 40, 20));
    c.FillCircle(18, 26, 16, gold);
    c.FillCircle(18, 26, 9, state == 3 ? Rgb(40, 90, 60) : Rgb(60, 160, 100));
    std::vector<demo::Point> shape = {{16, 0}, {20, 0}, {20, 10}};
    for (int i = 0; i <= 24; ++i)
        shape.push_back({18 + 16 * std::sin(i * 0.2618f), 26 - 16 * std::cos(i * 0.2618f)});
    shape.push_back({16, 10});
    return demo::KeyedPicture(c, shape);
}

inline std::unique_ptr<VXPicture16> GuardLook(int state)
{
    Canvas c(36, 42);
    const Colour field = state == 0 ? Rgb(90, 90, 90) : state == 2 ? Rgb(220, 60, 50) : Rgb(120, 40, 36);
    const std::vector<demo::Point> shield = {{0, 0}, {36, 0}, {36, 20}, {18, 42}, {0, 20}};
    c.FillPolygon(shield, Rgb(230, 210, 150));
    c.FillPolygon({{4, 4}, {32, 4}, {32, 19}, {18, 36}, {4, 19}}, state == 3 ? demo::Mix(field, Rgb(0, 0, 0), 0.3f) : field);
    return demo::KeyedPicture(c, shield);
}

inline std::unique_ptr<VXPicture16> TrumpetLook(int state)
{
    Canvas c(94, 31);
    if (state == 0)
        return demo::KeyedPicture(c, {{-3, -3}, {-2, -3}, {-2, -2}});
    const Colour brass = state == 2 ? Rgb(255, 214, 100) : state == 3 ? Rgb(170, 120, 40) : Rgb(220, 170, 60);
    const std::vector<demo::Point> horn = {{4, 12}, {60, 12}, {90, 2}, {90, 29}, {60, 19}, {4, 19}};
    c.FillPolygon(horn, brass);
    c.FillRect(0, 10, 6, 11, brass);
    c.FillRect(30, 8, 4, 4, Rgb(120, 80, 30));
    return demo::KeyedPicture(c, {{0, 10}, {6, 10}, {6, 12}, {60, 12}, {90, 2}, {90, 29}, {60, 19}, {6, 19}, {6, 21}, {0, 21}});
}

// The home camp's requirement icons (44 x 44): a framed head in a character's colours (index 0
// an empty place), or a glyph for an action.
inline std::unique_ptr<VXPicture16> RequirementHead(Colour background, Colour hair, bool empty)
{
    Canvas c(44, 44);
    c.FillRect(0, 0, 44, 44, Rgb(30, 24, 16));
    c.FillRect(2, 2, 40, 40, empty ? Rgb(70, 60, 46) : background);
    if (!empty)
    {
        c.FillCircle(22, 38, 14, demo::Mix(background, Rgb(0, 0, 0), 0.35f));
        c.FillCircle(22, 18, 9, Rgb(226, 186, 150));
        c.FillRect(13, 8, 18, 5, hair);
    }
    else
        c.FillRect(20, 12, 4, 20, Rgb(110, 96, 74));
    return c.ToPicture();
}

inline std::unique_ptr<VXPicture16> RequirementAction(int glyph)
{
    Canvas c(44, 44);
    c.FillRect(0, 0, 44, 44, Rgb(30, 24, 16));
    c.FillRect(2, 2, 40, 40, Rgb(60, 74, 58));
    const Colour ink = Rgb(236, 220, 170);
    const float a = glyph * 0.57f;
    if (glyph == 0)
        return c.ToPicture();
    // A few dots arranged by the action's number: each action a recognisable pattern.
    for (int k = 0; k < 1 + glyph % 4; ++k)
        c.FillCircle(22 + 11 * std::cos(a + k * 1.57f), 22 + 11 * std::sin(a + k * 1.57f), 4, ink);
    c.FillCircle(22, 22, glyph % 2 ? 5.f : 3.f, ink);
    return c.ToPicture();
}

// One character's action buttons: their resources and what each shows. The hero's buttons show
// the actions of his town profile (bow, ale, purse), the one he plays on every demo level (none
// sets the level's hero flag); the two recruits show net and apples, wasps and a meal; the named
// companions, whom the demo tables give no actions, keep plain shapes.
struct ActionButtonSet
{
    u32 ids[3];
    int actions; // 2 or 3
    Colour tint;
    ActionGlyph glyphs[3];
};

inline std::vector<ActionButtonSet> DemoActionButtons()
{
    using G = ActionGlyph;
    const G plain[3] = {G::Circle, G::Triangle, G::Square};
    auto named = [&plain](u32 a, u32 b, u32 c, Colour tint)
    { return ActionButtonSet{{a, b, c}, 3, tint, {plain[0], plain[1], plain[2]}}; };
    return {
        {{76, 77, 78}, 3, Rgb(230, 210, 120), {G::Bow, G::Ale, G::Purse}},
        named(43, 44, 45, Rgb(140, 220, 120)),
        named(79, 80, 81, Rgb(220, 160, 110)),
        named(85, 86, 87, Rgb(120, 200, 210)),
        named(88, 89, 90, Rgb(210, 130, 130)),
        named(82, 83, 84, Rgb(230, 150, 200)),
        {{192, 193, 0}, 2, Rgb(200, 200, 160), {G::Net, G::Apple, G::Square}},
        {{116, 117, 0}, 2, Rgb(180, 210, 150), {G::Wasps, G::Meat, G::Square}},
        {{194, 195, 0}, 2, Rgb(210, 180, 140), {G::Circle, G::Triangle, G::Square}},
    };
}

// A chevron pointing up (-1), down (1), left (-2) or right (2), drawn once or twice side by side.
inline auto Chevron(int direction, int count = 1)
{
    return [direction, count](Canvas& c, const Colour& ink)
    {
        const float s = float(c.Width());
        for (int i = 0; i < count; ++i)
        {
            const float shift = count == 1 ? 0.0f : (i == 0 ? -0.12f : 0.12f) * s;
            std::vector<demo::Point> points = {{-0.22f, -0.12f}, {0.0f, 0.1f}, {0.22f, -0.12f},
                                               {0.22f, 0.04f},   {0.0f, 0.26f}, {-0.22f, 0.04f}};
            for (demo::Point& p : points)
            {
                const float x = p.x, y = p.y - 0.07f;
                if (direction == -1)
                    p = {x, -y};
                else if (direction == 2)
                    p = {y, x};
                else if (direction == -2)
                    p = {-y, x};
                else
                    p = {x, y};
                p = {s * 0.5f + p.x * s + (direction == 2 || direction == -2 ? shift : 0.0f),
                     s * 0.5f + p.y * s + (direction == 1 || direction == -1 ? shift : 0.0f)};
            }
            c.FillPolygon(points, ink);
        }
    };
}

// A tent, the camp button's sign.
inline auto Tent()
{
    return [](Canvas& c, const Colour& ink)
    {
        const float s = float(c.Width());
        c.FillPolygon({{s * 0.5f, s * 0.24f}, {s * 0.78f, s * 0.72f}, {s * 0.22f, s * 0.72f}}, ink);
        c.FillPolygon({{s * 0.5f, s * 0.46f}, {s * 0.59f, s * 0.72f}, {s * 0.41f, s * 0.72f}}, Rgb(30, 24, 16));
    };
}

// A frame piece: a wooden bar of the given polygon over the colour key, with a lighter grain.
inline std::unique_ptr<VXPicture16> FramePiece(int width, int height, const std::vector<demo::Point>& shape)
{
    Canvas c(width, height);
    c.VerticalGradient({{0.f, Rgb(120, 84, 48)}, {1.f, Rgb(70, 46, 26)}});
    for (int y = 2; y < height; y += 5)
        c.FillRect(0, float(y), float(width), 1, Rgb(140, 102, 60), 0.35f);
    return demo::KeyedPicture(c, shape);
}

// The frame around the view: thin bars along the screen's edges, so that they hide little of the
// level. The top piece is the whole top bar and the left and right bars down to the lower corners:
// one for 1024 x 768 (46) and one for 800 x 600 (47), each as wide as its screen; the lower
// corners (48, 49) close the sides and the bottom, and the bottom bar between them at 800 (50) and
// 1024 (51) pixels wide.
inline void AddFramePieces(ResourceFileWriter& w, demo_menus::PictureStore& store)
{
    constexpr float t = 6.0f; // bar thickness
    for (const auto& [id, W, screenHeight] : {std::tuple<u32, float, float>{46, 1024, 768}, {47, 800, 600}})
    {
        const float H = screenHeight - 165 + 8; // down into the lower corners
        w.AddPicture(id, 0,
                     store.Keep(FramePiece(int(W), int(H),
                                           {{0, 0}, {W, 0}, {W, H}, {W - t, H}, {W - t, t + 6}, {W - t - 6, t},
                                            {t + 6, t}, {t, t + 6}, {t, H}, {0, H}})));
    }
    w.AddPicture(48, 0, store.Keep(FramePiece(320, 165, {{0, 0}, {t, 0}, {t, 165 - t - 8}, {t + 8, 165 - t}, {320, 165 - t}, {320, 165}, {0, 165}})));
    w.AddPicture(49, 0, store.Keep(FramePiece(320, 165, {{320 - t, 0}, {320, 0}, {320, 165}, {0, 165}, {0, 165 - t}, {320 - t - 8, 165 - t}, {320 - t, 165 - t - 8}})));
    w.AddPicture(50, 0, store.Keep(FramePiece(160, 110, {{0, 110 - t}, {160, 110 - t}, {160, 110}, {0, 110}})));
    w.AddPicture(51, 0, store.Keep(FramePiece(384, 110, {{0, 110 - t}, {384, 110 - t}, {384, 110}, {0, 110}})));
}

// The bottom strip's buttons: the zoom buttons (4, 5), the posture arrows (2 crouch, 3 stand up;
// two-state buttons: disabled, idle, idle under the pointer, chosen, chosen under the pointer),
// "Quick Start" (23), the home camp's paging buttons (184, 185) and "Select All" (240), then
// the mission information and camp buttons and the frame.
inline void AddStripButtons(ResourceFileWriter& w, demo_menus::PictureStore& store)
{
    using demo_menus::RoundButton;
    using demo_menus::RoundButtonLooks;
    const Colour brown = Rgb(110, 70, 36), green = Rgb(40, 110, 50), blue = Rgb(50, 70, 130);
    w.AddMasked(VXRESOURCE_BTTN, 4, 0, 0x0F, RoundButtonLooks(store, 24, brown, demo_menus::Letter(u"+")));
    w.AddMasked(VXRESOURCE_BTTN, 5, 0, 0x0F, RoundButtonLooks(store, 24, brown, demo_menus::Letter(u"\u2212")));
    for (const auto& [id, direction] : {std::pair<u32, int>{2, 1}, {3, -1}})
        w.AddMasked(VXRESOURCE_TOGL, id, 0, 0x1F,
                    {store.Keep(RoundButton(32, 0, blue, Chevron(direction))),
                     store.Keep(RoundButton(32, 1, blue, Chevron(direction))),
                     store.Keep(RoundButton(32, 2, blue, Chevron(direction))),
                     store.Keep(RoundButton(32, 1, green, Chevron(direction))),
                     store.Keep(RoundButton(32, 2, green, Chevron(direction)))});
    w.AddMasked(VXRESOURCE_BTTN, 23, 0, 0x0F, RoundButtonLooks(store, 26, green, Chevron(2, 2)));
    w.AddMasked(VXRESOURCE_BTTN, 184, 0, 0x0F, RoundButtonLooks(store, 30, brown, Chevron(-2)));
    w.AddMasked(VXRESOURCE_BTTN, 185, 0, 0x0F, RoundButtonLooks(store, 30, brown, Chevron(2)));
    w.AddMasked(VXRESOURCE_BTTN, 240, 0, 0x0F, RoundButtonLooks(store, 36, blue, Chevron(-1, 2)));
    // The mission information button (60) and the home camp's camp button (241).
    w.AddMasked(VXRESOURCE_BTTN, 60, 0, 0x0F, RoundButtonLooks(store, 36, blue, demo_menus::Letter(u"?")));
    w.AddMasked(VXRESOURCE_BTTN, 241, 0, 0x0F, RoundButtonLooks(store, 40, green, Tent()));
    AddFramePieces(w, store);
}

// The drag trail's glow (70): only the first column's blue bits count, each row's glow being 31
// less its blue. The glow is strongest in the middle rows and fades to both edges; written
// without dithering, since a dithered blue would speckle the glow.
inline std::unique_ptr<VXPicture16> TrailGlow()
{
    const u16 strength[] = {3, 8, 14, 20, 26, 30, 31, 31, 30, 26, 20, 14, 8, 3};
    std::vector<uint16_t> words;
    for (u16 s : strength)
        words.push_back(static_cast<uint16_t>(31 - s));
    return Canvas::PictureFrom565(words, 1, static_cast<int>(words.size()), VXPICTURE_BZIP2);
}

inline void AddPictures(ResourceFileWriter& w, demo_menus::PictureStore& store)
{
    AddStripButtons(w, store);
    w.AddPicture(70, 0, store.Keep(TrailGlow()));
    // The portrait's parts are buttons: one look per state (disabled, idle, pointer over,
    // pressed), the same picture in each.
    auto button = [&w, &store](u32 id, std::unique_ptr<VXPicture16> picture)
    {
        VXPicture16* look = store.Keep(std::move(picture));
        w.AddMasked(VXRESOURCE_BTTN, id, 0, 0x0F, {look, look, look, look});
    };
    // Gauge full (39) and empty (40), the strip under the portrait (41).
    button(39, Band(112, 23, Rgb(90, 190, 80), Rgb(30, 110, 40)));
    button(40, Band(112, 23, Rgb(120, 30, 26), Rgb(60, 12, 10)));
    button(41, Band(112, 23, Rgb(96, 70, 44), Rgb(54, 38, 24)));
    for (const Face& face : DemoFaces())
        button(face.id, FaceCard(face));
    // Action buttons (two-state buttons, five looks): 40, 32 and 40 pixels wide with three
    // actions, 56 with two.
    for (const ActionButtonSet& set : DemoActionButtons())
        for (int i = 0; i < set.actions; ++i)
        {
            const int width = set.actions == 2 ? 56 : i == 1 ? 32 : 40;
            std::vector<VXPicture16*> looks;
            for (int state = 0; state < 5; ++state)
                looks.push_back(store.Keep(ActionLook(width, set.glyphs[i], set.tint, state)));
            w.AddMasked(VXRESOURCE_TOGL, set.ids[i], 0, 0x1F, looks);
        }
    // The slot icons (14 empty, 15 running): disabled, idle, pointer over, pressed.
    for (u32 id : {14u, 15u})
    {
        std::vector<VXPicture16*> looks;
        for (int state = 0; state < 4; ++state)
            looks.push_back(store.Keep(SlotLook(id == 15, state)));
        w.AddMasked(VXRESOURCE_BTTN, id, 0, 0x0F, looks);
    }
    // The minimap's button (61: pictures 1 normal, 2 under the pointer, 3 pressed; 0 unused).
    {
        std::vector<VXPicture16*> looks;
        for (int state = 0; state < 4; ++state)
            looks.push_back(store.Keep(MinimapButton(state)));
        w.AddPictureList(61, 0, looks);
    }
    // The minimap's markers (30): 21 dots, one per marker kind; the colour key around them.
    {
        const Colour kinds[21] = {
            Rgb(60, 200, 250), Rgb(90, 90, 90),   Rgb(30, 110, 160), Rgb(200, 200, 200), Rgb(230, 60, 40),
            Rgb(90, 40, 30),   Rgb(160, 90, 60),  Rgb(250, 210, 40), Rgb(110, 90, 30),   Rgb(200, 160, 60),
            Rgb(200, 90, 200), Rgb(80, 40, 80),   Rgb(150, 90, 150), Rgb(240, 240, 220), Rgb(110, 110, 100),
            Rgb(180, 180, 150), Rgb(140, 100, 60), Rgb(250, 250, 120), Rgb(255, 140, 0),  Rgb(250, 250, 250),
            Rgb(120, 250, 120)};
        std::vector<VXPicture16*> dots;
        for (const Colour& colour : kinds)
        {
            Canvas c(7, 7);
            c.FillCircle(3.5f, 3.5f, 3.5f, Rgb(10, 10, 10));
            c.FillCircle(3.5f, 3.5f, 2.2f, colour);
            const std::vector<demo::Point> round = {{2, 0}, {5, 0}, {7, 2}, {7, 5}, {5, 7}, {2, 7}, {0, 5}, {0, 2}};
            dots.push_back(store.Keep(demo::KeyedPicture(c, round)));
        }
        w.AddPictureList(30, 0, dots);
    }
    // Four looks each (disabled, idle, pointer over, pressed): the clock and the rescue buttons.
    auto looks = [&w, &store](u32 id, auto draw)
    {
        std::vector<VXPicture16*> pictures;
        for (int state = 0; state < 4; ++state)
            pictures.push_back(store.Keep(draw(state)));
        w.AddMasked(VXRESOURCE_BTTN, id, 0, 0x0F, pictures);
    };
    looks(1, ClockLook);
    looks(165, AmuletLook);
    looks(209, GuardLook);
    looks(224, TrumpetLook);
    w.AddPictureList(63, 0, {store.Keep(SwordLook())});
    // The requirements row: characters (242), actions (243), places of the team (244) in the
    // orders of their tables, the selection's glow (276).
    {
        const Colour heads[][2] = {
            {Rgb(70, 60, 46), Rgb(0, 0, 0)},       {Rgb(52, 70, 110), Rgb(74, 60, 48)},
            {Rgb(50, 90, 80), Rgb(60, 40, 30)},    {Rgb(100, 80, 40), Rgb(120, 120, 120)},
            {Rgb(90, 110, 60), Rgb(150, 96, 40)},  {Rgb(80, 60, 40), Rgb(40, 36, 34)},
            {Rgb(110, 50, 70), Rgb(190, 140, 60)}, {Rgb(120, 100, 64), Rgb(96, 80, 60)},
            {Rgb(104, 110, 70), Rgb(140, 110, 70)}, {Rgb(90, 90, 100), Rgb(60, 50, 40)},
        };
        // Resource 244's order: empty, Bram, Elsbeth, three farmhands, Tavish, Orrin, Wystan, Hobb.
        const int placeOrder[10] = {0, 4, 6, 7, 8, 9, 1, 3, 2, 5};
        std::vector<VXPicture16*> characters, places, actions;
        for (int i = 0; i < 7; ++i)
            characters.push_back(store.Keep(RequirementHead(heads[i][0], heads[i][1], i == 0)));
        for (int i = 0; i < 10; ++i)
            places.push_back(store.Keep(RequirementHead(heads[placeOrder[i]][0], heads[placeOrder[i]][1], i == 0)));
        for (int i = 0; i < 11; ++i)
            actions.push_back(store.Keep(RequirementAction(i)));
        w.AddPictureList(242, 0, characters);
        w.AddPictureList(243, 0, actions);
        w.AddPictureList(244, 0, places);
        Canvas glow(46, 44);
        glow.FillRect(0, 0, 46, 44, Rgb(250, 220, 120));
        w.AddPictureList(276, 0, {store.Keep(glow.ToPicture())});
    }
    // The skill panel: the first skill's icon (217, a sword), the archer's second (216, an
    // arrow), the one-row (218) and two-row (219) frames.
    {
        Canvas sword(14, 14);
        sword.FillRect(0, 0, 14, 14, Rgb(40, 30, 20));
        sword.FillPolygon({{2, 11}, {10, 2}, {12, 4}, {3, 12}}, Rgb(220, 224, 232));
        Canvas arrow(14, 14);
        arrow.FillRect(0, 0, 14, 14, Rgb(40, 30, 20));
        arrow.FillRect(2, 6, 9, 2, Rgb(190, 150, 90));
        arrow.FillPolygon({{10, 3}, {13, 7}, {10, 11}}, Rgb(220, 224, 232));
        w.AddPictureList(217, 0, {store.Keep(sword.ToPicture())});
        w.AddPictureList(216, 0, {store.Keep(arrow.ToPicture())});
        for (const auto& [id, height] : {std::pair<u32, int>{218, 24}, {219, 42}})
        {
            Canvas frame(91, height);
            frame.FillRect(0, 0, 91, float(height), Rgb(212, 170, 64));
            frame.FillRect(2, 2, 87, float(height - 4), Rgb(54, 40, 26));
            w.AddPictureList(id, 0, {store.Keep(frame.ToPicture())});
        }
    }
    // The short briefings' separator (283) and the bullet of a briefing done (142).
    w.AddPicture(283, 0, store.Keep(Band(300, 4, Rgb(212, 170, 64), Rgb(120, 90, 30))));
    Canvas bullet(12, 12);
    bullet.FillRect(0, 0, 12, 12, Rgb(40, 30, 20));
    bullet.FillCircle(6, 6, 4.5f, Rgb(212, 170, 64));
    // Its second picture is the requirements row's "not met" mark.
    Canvas cross(12, 12);
    cross.FillRect(0, 0, 12, 12, Rgb(40, 30, 20));
    cross.FillPolygon({{1, 3}, {3, 1}, {11, 9}, {9, 11}}, Rgb(220, 50, 40));
    cross.FillPolygon({{9, 1}, {11, 3}, {3, 11}, {1, 9}}, Rgb(220, 50, 40));
    w.AddPictureList(142, 0, {store.Keep(bullet.ToPicture()), store.Keep(cross.ToPicture())});
}

} // namespace demo_interface
