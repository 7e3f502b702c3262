#pragma once

// The demo's sprites: three characters that stand, walk, run and crawl in eight drawn directions,
// the blip marker, the thirty item templates and an animated mill for the scenery, written as the
// sprite bank, its index and the sprite scripts. Deterministic: the same bytes on every run.

#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFSpriteBankWriter.h"
#include "game/engine/TFSpriteScriptWriter.h"
#include "tools/DemoArt.h"
#include "tools/DemoPaintedCopy.h"
#include "tools/DemoScenerySprites.h"

#include "VXLibNG/VXFile.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace demo
{

constexpr int kFigureWidth = 48;
constexpr int kFigureHeight = 80;
constexpr int kFeetX = 24;
constexpr int kFeetY = 74;
constexpr int kWalkFrames = 8;
constexpr int kRunFrames = 6;
constexpr int kCrawlFrames = 4;
constexpr u16 kFootfallEvent = 1;

// Animation numbers that characters play: stand, walk, run, crawl and the transitions orders play.
constexpr u16 kStandAnimations[] = {0, 1};
constexpr u16 kWalkAnimations[] = {6, 7};
constexpr u16 kRunAnimation = 10;
constexpr u16 kCrawlAnimation = 16;
constexpr u16 kTrackedTransitions[] = {5, 8, 9, 11, 12, 15};
constexpr u16 kCrawlTransitions[] = {17, 18};
// Going down into the crouch, holding it and standing up out of it: a figure at rest in the crouch
// is drawn kneeling, however long it stays there.
constexpr u16 kCrouchDown = 13, kCrouchStill = 14, kCrouchStandUp = 18;
constexpr u16 kStillTransitions[] = {2, 3, 4, 13, 14, 48, 49, 50, 51, 81, 82, 83, 84, 126, 138, 139, 184, 217, 238, 248};
// The sword fight: guard, strikes, parries, hits, falls and getting up, shown as a crouch.
constexpr u16 kFightAnimations[] = {52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70,
                                    71, 72, 73, 74, 75, 76, 77, 78, 79, 80};
constexpr u16 kFightStepFirst = 55, kFightStepLast = 58;
constexpr u16 kParryAnimation = 76;
constexpr i16 kFightStepStride = 3; // per frame, four frames
// Riding lifts: the walks inside a lift and the steps through its doors and building doors.
constexpr u16 kLiftWalks[] = {20, 21, 35, 38, 228, 231};
constexpr u16 kDoorSteps[] = {19, 22, 23, 24, 34, 36, 37, 39, 227, 229, 230, 232, 255, 256};
// Hits and fight poses, the soldiers' guard, looking about, sitting and their blows, shown
// as a crouch like the fight; the guard's walks stride as the plain walks do.
constexpr u16 kGuardStills[] = {44, 45, 46, 47, 96, 100, 101, 102, 103, 106, 107, 108, 109, 110, 113, 114, 115, 116, 117, 122,
                                123, 127, 133, 140, 141, 142, 150, 152, 153, 154, 158, 159, 160, 162, 163, 166, 189, 202, 203,
                                204, 205, 206, 207, 208, 209, 216, 219, 233, 236, 267, 270};
constexpr u16 kGuardWalks[] = {143, 151};
constexpr u16 kGuardTransitions[] = {144, 145, 146, 147, 148, 149, 156};
// The bow: drawing, holding the two aims, changing between them, the shots and lowering it (the
// second ten the crouched forms), and the alert stance's shot.
constexpr u16 kBowAnimations[] = {85,  86,  87,  88,  89,  90,  91,  92,  93,  94,  234, 235, 237,
                                  272, 273, 274, 275, 276, 277, 278, 279, 280, 281};
// The shield bearer's shield: raised (ending raised), held up, and the two ways of lowering it.
constexpr u16 kShieldRaise = 170, kShieldHeld = 171, kShieldLowerKeep = 172, kShieldLower = 173;
constexpr u16 kShieldAnimations[] = {kShieldRaise, kShieldHeld, kShieldLowerKeep, kShieldLower};
// Steps with the shield raised: toward the partner, away from him, and to either side.
constexpr u16 kShieldSteps[] = {174, 175, 176, 177};
// Struck by an arrow: standing, crouched, and the falls of the dead.
constexpr u16 kArrowHitAnimations[] = {40, 41, 42, 43, 104, 105, 111, 112};
// Among the hits: the falls end with the figure lying, the lying poses hold it there and the
// getting up brings it back on its feet, so that a knocked-out or dead body is seen down.
constexpr u16 kFallAnimations[] = {41, 43, 44, 46, 105, 107, 112, 114};
constexpr u16 kLyingAnimations[] = {45, 47, 48, 106, 108, 109, 113, 115, 116};
constexpr u16 kGetUpAnimations[] = {49, 110, 117};
// Climbing and lifting: over a ledge up and down, the step along a jump line (alone and in a
// fight), the climber on a lifter's hands, and the lifter bracing, holding and standing up.
constexpr u16 kClimbAnimations[] = {25, 26, 27, 28, 29, 30, 31, 32, 33, 97, 98, 99};
constexpr u16 kRideAnimations[] = {128, 129, 130, 131, 132};
constexpr u16 kLiftAnimations[] = {180, 181, 182, 183, 199, 200, 249};

// What a figure wears on its head.
enum class Headwear
{
    Bare,   // its own hair
    Cap,    // a felt cap with a brim, over the hair
    Helmet, // a round steel helmet with a rim
};

struct Figure
{
    std::vector<std::pair<const char*, const char*>> scripts; // (file, profile); the town and second
                                                               // recruit rows show the same figures
    Colour tunic, hair, headwear, skin, legs;
    Headwear kind;
    bool shield = false; // carries a shield on the left arm and can raise it before him
    Colour shieldFace{}, shieldRim{};
};

// The hero in a slate-blue jerkin and an ochre cap, the companions bare-headed in undyed smocks,
// the soldier in a red surcoat and a steel helmet; the character and soldier rows of the game
// tables name these files and profiles.
inline std::vector<Figure> DemoFigures()
{
    return {
        {{{"TavishFenn", "Tavish des landes"}, {"TavishTown", "Tavish des villes"}}, Rgb(58, 82, 132),
         Rgb(92, 56, 30), Rgb(190, 136, 52), Rgb(226, 184, 150), Rgb(74, 60, 48), Headwear::Cap},
        // The townsfolk wear the companions' undyed smocks: the frames are shared.
        {{{"FellHandA", "Paysan A"}, {"FellHandB", "Paysan B"}, {"Villager", "Villager A"}},
         Rgb(170, 140, 90), Rgb(196, 160, 92),
         Rgb(196, 160, 92), Rgb(214, 170, 130), Rgb(96, 80, 60), Headwear::Bare},
        {{{"Sentry", "Sentry A"}, {"Sentry", "Sentry B"}, {"Sentry", "Sentry C"}}, Rgb(170, 40, 36), Rgb(60, 44, 30), Rgb(150, 150, 160),
         Rgb(220, 180, 146), Rgb(60, 60, 70), Headwear::Helmet},
    };
}

// The head's covering: hair, hair under a cap, or a helmet. `fx`, `fy` is the facing on the
// screen (fy > 0 toward the viewer).
inline void DrawHeadwear(KeyedCanvas& c, const Figure& f, float headX, float headY, float fx, float fy)
{
    const Colour dark = Rgb(30, 24, 20);
    const bool away = fy < -0.3f;
    // Hair over the crown, down the back of the head when it is turned away.
    if (away)
        c.Ellipse(headX, headY - 1, 7, 7, f.hair, 0.3f);
    else
        c.Ellipse(headX - fx * 1.5f, headY - 4, 7, 4, f.hair, 0.3f);
    switch (f.kind)
    {
    case Headwear::Bare:
        break;
    case Headwear::Cap:
        c.Ellipse(headX - fx * 0.5f, headY - 6, 6.5f, 3.5f, f.headwear, 0.3f);
        // The brim sticks out the way the figure looks.
        c.Ellipse(headX + fx * 3, headY - 3.5f + fy * 0.5f, 6 + 2 * std::fabs(fx), 1.6f, Mix(f.headwear, dark, 0.25f), 0);
        break;
    case Headwear::Helmet:
        c.Ellipse(headX, headY - 3, 8, 5, f.headwear, 0.35f);
        c.Box(headX - 9, headY - 1, 18, 2, Mix(f.headwear, dark, 0.3f));
        break;
    }
}

enum class Pose
{
    Stand,
    Walk,
    Run,
    Crawl,
    Kneel,
    Lie,   // fallen on its back, head away from where it faced
    Brace, // down on one knee, bent forward, hands cupped low for a climber's foot
    Reach, // both arms up over the head, one knee drawn up: pulling up onto a ledge
    Bear,     // standing, both hands up at the shoulders, steadying a body laid across them
    BearWalk, // walking so
    Drink,    // standing, the near hand lifting a mug: at the chest (phase 0) up to the mouth (1)
    SetDown,  // down on one knee, the near hand setting a jug on the ground before the figure
    Guard,    // the fight stance: the sword held out before the body
    Strike,   // a sword blow: drawn back over the shoulder (phase 0), overhead (0.5), struck home (1)
    Bow,      // the bow held out along the facing, its string drawn to the chest (phase 0) or loosed (1)
    Tied,     // sat on the ground, legs out, arms bound behind, roped round chest and ankles and
              // gagged; phase 1 twists the shoulders against the rope
};

// The earthenware of the mug a soldier drinks from and the jug a PC sets down.
inline Colour JugColour()
{
    return Rgb(176, 112, 58);
}

inline TFSpriteImage ToImage(const KeyedCanvas& canvas)
{
    TFSpriteImage image;
    image.width = static_cast<u16>(canvas.Width());
    image.height = static_cast<u16>(canvas.Height());
    image.pixels = canvas.Pixels();
    return image;
}

// The rope's hemp and the dark of its twist.
inline Colour RopeColour()
{
    return Rgb(212, 184, 118);
}

// A rope band from (x0, y) to (x1, y), two pixels high, its twist marked every third pixel.
inline void RopeBand(KeyedCanvas& c, float x0, float x1, float y)
{
    const Colour rope = RopeColour(), twist = Mix(RopeColour(), Rgb(60, 40, 20), 0.55f);
    c.Box(x0, y, x1 - x0, 2, rope);
    for (int x = int(x0) + 1; x < int(x1); x += 3)
    {
        c.Plot(x, int(y), KeyedCanvas::Opaque(twist));
        c.Plot(x + 1, int(y) + 1, KeyedCanvas::Opaque(twist));
    }
}

// A bound figure sat on the ground: the hips at the feet point, the legs stretched out along the
// facing, the arms pulled behind the back. Two turns of rope hold arms and chest, one the ankles,
// a knot shows on the back and a cloth gags the mouth. `strain` (0 to 1) twists the shoulders
// against the rope.
inline void DrawTied(KeyedCanvas& c, const Figure& f, float fx, float fy, float strain)
{
    const Colour dark = Rgb(30, 24, 20);
    const float hipX = kFeetX, hipY = kFeetY - 4;
    const float footX = hipX + fx * 15, footY = hipY + fy * 15 * 0.55f;
    c.ShadowEllipse(hipX + fx * 6, kFeetY - 2, 15, 5);
    const float twist = strain * 2.5f;
    const float torsoX = hipX - fx * 2 + twist, torsoY = hipY - 13;
    const float half = 9 + 2 * std::fabs(fy);
    auto legs = [&]
    {
        for (int side = -1; side <= 1; side += 2)
        {
            const float spread = side * (2.5f + 1.5f * std::fabs(fy));
            c.Limb(hipX + spread, hipY, footX + spread * 0.6f, footY, 6, f.legs);
            c.Ellipse(footX + spread * 0.6f + fx * 2, footY + 1, 3.5f, 2, dark, 0);
        }
        // The ankles bound together.
        const float ax = hipX + fx * 11, ay = hipY + fy * 11 * 0.55f;
        RopeBand(c, ax - 5, ax + 5, ay - 1);
    };
    auto body = [&]
    {
        // The arms behind the back show as the upper arms and elbows at the sides.
        for (int side = -1; side <= 1; side += 2)
            c.Limb(torsoX + side * (half - 2), torsoY - 8, torsoX + side * (half - 1) - fx * 3, torsoY + 4, 5,
                   f.tunic);
        c.Ellipse(torsoX, torsoY, half, 12, f.tunic);
        c.Box(torsoX - half + 1, torsoY + 7, 2 * half - 2, 3, Mix(f.legs, dark, 0.4f));
        // Two turns round arms and chest.
        RopeBand(c, torsoX - half - 1, torsoX + half + 1, torsoY - 5);
        RopeBand(c, torsoX - half - 1, torsoX + half + 1, torsoY + 1);
        const bool away = fy < -0.3f;
        if (away)
        {
            // Seen from behind: the knot between the shoulder blades, the wrists crossed under it.
            c.Ellipse(torsoX, torsoY - 1, 2.5f, 2.5f, Mix(RopeColour(), dark, 0.3f), 0.2f);
            c.Ellipse(torsoX - 2, torsoY + 5, 2.5f, 2, f.skin, 0);
            c.Ellipse(torsoX + 2, torsoY + 5, 2.5f, 2, f.skin, 0);
            RopeBand(c, torsoX - 4, torsoX + 4, torsoY + 4);
        }
        const float headX = torsoX + fx * 1.5f + twist * 0.5f, headY = torsoY - 19;
        c.Ellipse(headX, headY, 7, 7.5f, f.skin, 0.2f);
        DrawHeadwear(c, f, headX, headY, fx, fy);
        if (!away)
        {
            // The gag across the mouth, its ends tied at the back of the head.
            c.Box(headX - 6 + fx * 1.5f, headY + 2, 12, 2, Rgb(226, 220, 204));
            for (int side = -1; side <= 1; side += 2)
            {
                const float ex = headX + fx * 4 + side * 2.5f * (0.4f + 0.6f * std::fabs(fy));
                if (std::fabs(fx) < 0.9f || side * fx > 0)
                    c.Plot(int(ex), int(headY - 1), KeyedCanvas::Opaque(dark));
            }
        }
    };
    // Legs stretched toward the viewer lie in front of the body, away from him behind it.
    if (fy < 0)
    {
        legs();
        body();
    }
    else
    {
        body();
        legs();
    }
}

// One figure, facing one of 8 directions (as the game counts them: 0 up the screen, away from the
// viewer, then clockwise), at a phase of its cycle (0 to 1).
// `lift` raises the whole figure on the canvas (a climber standing on a lifter's hands).
inline KeyedCanvas DrawFigure(const Figure& f, int direction, Pose pose, float phase, float lift = 0,
                              bool shieldRaised = false)
{
    KeyedCanvas c(kFigureWidth, kFigureHeight);
    const float angle = float(direction) * 3.14159265f / 4.0f;
    const float fx = std::sin(angle), fy = -std::cos(angle); // facing on the screen: fy > 0 toward the viewer
    const float swing = std::sin(phase * 2 * 3.14159265f);
    const Colour dark = Rgb(30, 24, 20);
    if (lift == 0)
        c.ShadowEllipse(kFeetX, kFeetY, pose == Pose::Crawl ? 18 : 13, 4);
    if (pose == Pose::Crawl)
    {
        const float bx = kFeetX - fx * 2, by = kFeetY - 8;
        c.Limb(bx - fx * 10 - 4, by + 4, bx - fx * 16 + swing * 3, kFeetY - 2, 5, f.legs);
        c.Limb(bx - fx * 10 + 4, by + 4, bx - fx * 16 - swing * 3, kFeetY - 2, 5, f.legs);
        c.Ellipse(bx, by, 8 + 6 * std::fabs(fx), 7, f.tunic);
        c.Limb(bx + fx * 6, by, bx + fx * 14 + swing * 4, kFeetY - 1, 4, f.tunic);
        c.Ellipse(bx + fx * 12, by - 6 + fy * 3, 6, 6, f.skin);
        c.Ellipse(bx + fx * 12, by - 9 + fy * 2, 6, 4, f.kind == Headwear::Bare ? f.hair : f.headwear, 0.3f);
        return c;
    }
    if (pose == Pose::Lie)
    {
        // Along the ground, foreshortened up and down the screen; lifted, it lies across a
        // bearer's shoulders and casts no shadow of its own.
        const float lx = -fx * 15, ly = -fy * 15 * 0.55f;
        const float cx = kFeetX, cy = kFeetY - 6 - lift;
        if (lift == 0)
            c.ShadowEllipse(cx, cy + 2, 20, 6);
        for (int side = -1; side <= 1; side += 2)
            c.Limb(cx - lx * 0.2f + side * 2, cy + side, cx - lx + side * 3, cy - ly + side * 1.5f, 5, f.legs);
        c.Ellipse(cx + lx * 0.25f, cy + ly * 0.25f, 9, 6, f.tunic);
        for (int side = -1; side <= 1; side += 2)
            c.Limb(cx + lx * 0.4f, cy + ly * 0.4f + side * 4, cx + lx * 0.1f + side * 6, cy + side * 7, 4, f.tunic);
        const float headX = cx + lx * 0.85f, headY = cy + ly * 0.85f - 2;
        c.Ellipse(headX, headY, 6.5f, 6, f.skin, 0.2f);
        c.Ellipse(headX + lx * 0.15f, headY + ly * 0.15f, 6, 4, f.kind == Headwear::Bare ? f.hair : f.headwear, 0.3f);
        return c;
    }
    if (pose == Pose::Tied)
    {
        DrawTied(c, f, fx, fy, phase);
        return c;
    }
    const bool bearing = pose == Pose::Bear || pose == Pose::BearWalk;
    const float amplitude = pose == Pose::Walk || pose == Pose::BearWalk ? 7.0f : pose == Pose::Run ? 11.0f : 0.0f;
    const bool kneeling = pose == Pose::Kneel || pose == Pose::Brace || pose == Pose::SetDown;
    const float drop = pose == Pose::Kneel || pose == Pose::SetDown ? 12.0f
                       : pose == Pose::Brace ? 16.0f
                       : pose == Pose::Run   ? std::fabs(swing) * 2
                       : pose == Pose::Reach ? 0.0f
                                             : std::fabs(swing);
    // Reaching, the figure pulls itself up by `phase` of a short climb.
    const float raise = lift + (pose == Pose::Reach ? 10.0f * phase : 0.0f);
    const float hipY = 50 + drop - raise;
    const float feetY = kFeetY - raise;
    const float spread = 3 + 2 * std::fabs(fy);
    // Legs: the feet move along the facing, foreshortened up and down the screen.
    for (int side = -1; side <= 1; side += 2)
    {
        const float s = amplitude * swing * float(side);
        const float footX = kFeetX + side * spread + fx * s;
        const float footY = feetY - 2 + fy * s * 0.35f - (kneeling && side > 0 ? 8 : 0) -
                            (pose == Pose::Reach && side > 0 ? 12 : 0);
        const float kneeX = (kFeetX + side * spread + footX) / 2 + fx * (pose == Pose::Reach && side > 0 ? 6 : 2);
        const float kneeY = (hipY + footY) / 2 + (kneeling ? 4 : 0) - (pose == Pose::Reach && side > 0 ? 4 : 0);
        c.Limb(kFeetX + side * spread * 0.7f, hipY, kneeX, kneeY, 6, f.legs);
        c.Limb(kneeX, kneeY, footX, footY, 5, f.legs);
        c.Ellipse(footX + fx * 2, footY + 1, 3.5f, 2, dark, 0);
    }
    // Bracing, the back bends forward over the knees.
    const float lean = pose == Pose::Brace ? 5.0f : 0.0f;
    const float torsoY = hipY - 13 + (pose == Pose::Brace ? 3.0f : 0.0f);
    const float torsoX = kFeetX + fx * lean;
    // The far arm first, then the torso, then the near arm.
    const int farSide = fx >= 0 ? -1 : 1;
    auto arm = [&](int side)
    {
        const float shoulderX = torsoX + side * (7 + 2 * std::fabs(fy));
        if (bearing)
        {
            // Elbows out, hands up by the shoulders where the body lies.
            const float handX = shoulderX + side * 3 + fx * 2, handY = torsoY - 15;
            c.Limb(shoulderX, torsoY - 8, shoulderX + side * 5, torsoY - 3, 5, f.tunic);
            c.Limb(shoulderX + side * 5, torsoY - 3, handX, handY, 4, f.tunic);
            c.Ellipse(handX, handY, 2.5f, 2.5f, f.skin, 0);
            return;
        }
        if (pose == Pose::Reach || pose == Pose::Brace)
        {
            // Reaching, the hands grip over the head; bracing, they meet low in front, fingers
            // laced into a step.
            const float handX = pose == Pose::Reach ? shoulderX + fx * 3 + side * 1.5f : torsoX + fx * 10 + side * 2;
            const float handY = pose == Pose::Reach ? torsoY - 34 + 4 * phase : torsoY + 14 + fy * 3;
            c.Limb(shoulderX, torsoY - 8, handX, handY, 5, f.tunic);
            c.Ellipse(handX, handY, 2.5f, 2.5f, f.skin, 0);
            return;
        }
        if (pose == Pose::SetDown && side != farSide)
        {
            // The near hand reaches down before the knees, the jug's foot on the ground.
            const float handX = torsoX + fx * 11 + side * 2, handY = kFeetY - 10 + fy * 3;
            c.Limb(shoulderX, torsoY - 8, handX, handY - 2, 5, f.tunic);
            c.Box(handX - 3, handY - 4, 7, 9, JugColour());
            c.Box(handX - 3, handY - 5, 7, 2, Mix(JugColour(), dark, 0.4f));
            c.Ellipse(handX, handY - 4, 2.5f, 2.5f, f.skin, 0);
            return;
        }
        if (pose == Pose::Drink && side != farSide)
            return; // drawn over the head, below
        if (pose == Pose::Bow)
        {
            // One hand holds the bow out before the figure; the other draws the string back to
            // the chest, or has let it go and hangs by the bow.
            // Held a little to the archer's left, the bow's tips show past the body from behind.
            const float bowX = torsoX + fx * 14 + fy * 7, bowY = torsoY - 6 + fy * 4 - fx * 2;
            // Toward the viewer the bow is drawn with the near arm, over the body; away from
            // him with the far arm, behind it.
            const int bowSide = fy > -0.3f ? -farSide : farSide;
            if (side == bowSide)
            {
                const Colour wood = Rgb(112, 74, 38);
                // The stave stands across the facing, bent away from the archer.
                const float ax = -fy * 0.5f, ay = 1.0f;
                const float tipX = bowX - fx * 3, tipY = bowY - fy * 2;
                c.Limb(bowX - ax * 14 + fx * 1, bowY - ay * 14, bowX + fx * 3, bowY, 3, wood);
                c.Limb(bowX + fx * 3, bowY, bowX + ax * 14 + fx * 1, bowY + ay * 14, 3, wood);
                const float nockX = phase < 0.5f ? torsoX + fx * 2 : tipX, nockY = phase < 0.5f ? torsoY - 5 : tipY;
                const Colour string = Rgb(230, 226, 210);
                c.Limb(bowX - ax * 14 + fx * 1, bowY - ay * 14, nockX, nockY, 1, string);
                c.Limb(nockX, nockY, bowX + ax * 14 + fx * 1, bowY + ay * 14, 1, string);
                c.Limb(shoulderX, torsoY - 8, bowX, bowY, 5, f.tunic);
                c.Ellipse(bowX, bowY, 2.5f, 2.5f, f.skin, 0);
                return;
            }
            const float handX = phase < 0.5f ? torsoX + fx * 2 + side * 2 : torsoX + fx * 8 + side * 2;
            const float handY = phase < 0.5f ? torsoY - 5 : torsoY - 3 + fy * 3;
            c.Limb(shoulderX, torsoY - 8, handX, handY, 5, f.tunic);
            c.Ellipse(handX, handY, 2.5f, 2.5f, f.skin, 0);
            return;
        }
        if ((pose == Pose::Guard || pose == Pose::Strike) && side != farSide)
        {
            // The sword hand: out before the chest on guard; in a blow it goes back over the
            // shoulder, over the head and down before the figure, the blade following it.
            float handX = torsoX + fx * 9 + side * 3, handY = torsoY - 2 + fy * 3;
            float bladeX = fx * 12 + side * 2, bladeY = -8 + fy * 4;
            if (pose == Pose::Strike && phase < 0.25f)
            {
                handX = shoulderX - fx * 3;
                handY = torsoY - 20;
                bladeX = -fx * 9 + side * 4;
                bladeY = -12;
            }
            else if (pose == Pose::Strike && phase < 0.75f)
            {
                handX = shoulderX + fx * 4;
                handY = torsoY - 22;
                bladeX = fx * 7;
                bladeY = -13;
            }
            else if (pose == Pose::Strike)
            {
                handX = torsoX + fx * 10 + side * 2;
                handY = torsoY - 1 + fy * 4;
                bladeX = fx * 12;
                bladeY = 6 + fy * 5;
            }
            const Colour steel = Rgb(206, 210, 220);
            c.Limb(shoulderX, torsoY - 8, handX, handY, 5, f.tunic);
            c.Limb(handX, handY, handX + bladeX, handY + bladeY, 2, steel);
            c.Limb(handX - bladeY * 0.2f, handY + bladeX * 0.2f, handX + bladeY * 0.2f, handY - bladeX * 0.2f, 2,
                   Rgb(120, 90, 50)); // the cross-guard
            c.Ellipse(handX, handY, 2.5f, 2.5f, f.skin, 0);
            return;
        }
        const float s = -amplitude * swing * float(side) * 0.8f;
        c.Limb(shoulderX, torsoY - 8, shoulderX + fx * s + side * 2, torsoY + 8 + fy * s * 0.3f, 5, f.tunic);
        c.Ellipse(shoulderX + fx * s + side * 2, torsoY + 10 + fy * s * 0.3f, 2.5f, 2.5f, f.skin, 0);
    };
    // The shield: raised, it stands before the body along the facing; lowered, it hangs on the
    // left arm. Its painted face shows when it is turned toward the viewer, else its planks.
    const float lx = fy, ly = -fx; // the figure's left on the screen
    const float outX = shieldRaised ? fx : lx, outY = shieldRaised ? fy : ly;
    const bool shieldNear = outY > -0.2f;
    auto shield = [&]
    {
        const float cx = kFeetX + outX * (shieldRaised ? 9.0f : 10.0f);
        const float cy = torsoY + (shieldRaised ? 1.0f : 4.0f) + outY * 3;
        const float half = 2.5f + 8.0f * std::fabs(outY);
        c.Ellipse(cx, cy, half, 13, f.shieldRim, 0.2f);
        if (half < 4)
            return;
        const bool face = outY > 0;
        c.Ellipse(cx, cy, half - 1.5f, 11.5f, face ? f.shieldFace : Mix(f.shieldRim, Rgb(150, 110, 70), 0.6f), 0.3f);
        if (face)
        {
            c.Box(cx - half + 2, cy - 2, 2 * half - 4, 3, f.shieldRim); // a band across the face
            c.Ellipse(cx, cy - 0.5f, 2.5f, 2.5f, Rgb(190, 190, 200), 0.3f); // the boss
        }
    };
    const bool withShield = f.shield && pose != Pose::Crawl && pose != Pose::Lie;
    if (withShield && !shieldNear)
        shield();
    arm(farSide);
    c.Ellipse(torsoX, torsoY, 9 + 2 * std::fabs(fy), 13, f.tunic);
    c.Box(torsoX - 8 - 2 * std::fabs(fy), torsoY + 7, 16 + 4 * std::fabs(fy), 3, Mix(f.legs, dark, 0.4f));
    arm(-farSide);
    // Drinking, the near hand brings the mug from the chest up to the chin, tipping it as it
    // rises; turned away, the head hides it.
    auto drinkingArm = [&]
    {
        const int side = -farSide;
        const float shoulderX = torsoX + side * (7 + 2 * std::fabs(fy));
        const float handX = torsoX + fx * (6 + 2 * phase) + side * (4 - 2 * phase);
        const float handY = torsoY - 2 - 9 * phase;
        const float elbowX = shoulderX + side * 4, elbowY = torsoY + 2;
        c.Limb(shoulderX, torsoY - 8, elbowX, elbowY, 5, f.tunic);
        c.Limb(elbowX, elbowY, handX, handY, 4, f.tunic);
        const float tip = 3 * phase;
        c.Limb(handX - side * tip, handY - 6 + 2 * phase, handX + side * tip, handY + 1, 5, JugColour());
        c.Ellipse(handX - side * tip, handY - 6 + 2 * phase, 2.5f, 1.2f, Rgb(236, 226, 196), 0); // the froth
        c.Ellipse(handX, handY, 2.5f, 2.5f, f.skin, 0);
    };
    const bool drinkBehindHead = pose == Pose::Drink && fy < -0.3f;
    if (drinkBehindHead)
        drinkingArm();
    const float headX = torsoX + fx * (1.5f + lean), headY = torsoY - 19 + (pose == Pose::Brace ? 3.0f : 0.0f);
    c.Ellipse(headX, headY, 7, 7.5f, f.skin, 0.2f);
    DrawHeadwear(c, f, headX, headY, fx, fy);
    if (withShield && shieldNear)
        shield();
    if (pose == Pose::Drink && !drinkBehindHead)
        drinkingArm();
    if (fy > -0.3f)
    {
        // Eyes on the side the figure faces.
        for (int side = -1; side <= 1; side += 2)
        {
            const float ex = headX + fx * 4 + side * 2.5f * (0.4f + 0.6f * std::fabs(fy));
            if (std::fabs(fx) < 0.9f || side * fx > 0)
                c.Plot(int(ex), int(headY), KeyedCanvas::Opaque(dark));
        }
    }
    return c;
}

// The frame ids of one figure, by drawn direction.
struct FigureFrames
{
    std::array<u32, 8> stand{}, kneel{}, lie{};
    bool shield = false;
    std::array<u32, 8> guard{}; // behind the raised shield
    std::array<std::array<u32, kWalkFrames>, 8> walk{};
    std::array<std::array<u32, kRunFrames>, 8> run{};
    std::array<std::array<u32, kCrawlFrames>, 8> crawl{};
};

inline FigureFrames AddFigureFrames(TFSpriteBankWriter& bank, const Figure& figure)
{
    FigureFrames frames;
    for (int d = 0; d < 8; d++)
    {
        frames.stand[d] = bank.AddSpanFrame(ToImage(DrawFigure(figure, d, Pose::Stand, 0)));
        frames.kneel[d] = bank.AddSpanFrame(ToImage(DrawFigure(figure, d, Pose::Kneel, 0)));
        frames.lie[d] = bank.AddSpanFrame(ToImage(DrawFigure(figure, d, Pose::Lie, 0)));
        if (figure.shield)
            frames.guard[d] = bank.AddSpanFrame(ToImage(DrawFigure(figure, d, Pose::Stand, 0, 0, true)));
        for (int i = 0; i < kWalkFrames; i++)
            frames.walk[d][i] = bank.AddSpanFrame(ToImage(DrawFigure(figure, d, Pose::Walk, float(i) / kWalkFrames)));
        for (int i = 0; i < kRunFrames; i++)
            frames.run[d][i] = bank.AddSpanFrame(ToImage(DrawFigure(figure, d, Pose::Run, float(i) / kRunFrames)));
        for (int i = 0; i < kCrawlFrames; i++)
            frames.crawl[d][i] = bank.AddSpanFrame(ToImage(DrawFigure(figure, d, Pose::Crawl, float(i) / kCrawlFrames)));
    }
    frames.shield = figure.shield;
    return frames;
}

// A figure's frame size and the point of its feet in the frame.
struct FigureBox
{
    int width = kFigureWidth, height = kFigureHeight, feetX = kFeetX, feetY = kFeetY;
};

// ---- the rider: a soldier on a horse, in a larger frame ------------------------------------

constexpr FigureBox kRiderBox{96, 100, 48, 94};

struct Horse
{
    Colour coat, mane, hoof;
};

// The mounted soldier facing one of 8 directions at a phase of his cycle: standing, walking,
// galloping (Run), striking from the saddle (Kneel, leaning forward) or fallen with his horse
// (Lie); the horse's lengths are foreshortened up and down the screen like the ground.
inline KeyedCanvas DrawRider(const Figure& f, const Horse& horse, int direction, Pose pose, float phase)
{
    const FigureBox& box = kRiderBox;
    KeyedCanvas c(box.width, box.height);
    constexpr float kPi = 3.14159265f;
    const float angle = float(direction) * kPi / 4.0f;
    const float fx = std::sin(angle), fy = -std::cos(angle); // as the figure's
    const float ax = fx, ay = fy * 0.55f;   // one unit along the facing, on the screen
    const float sx = fy, sy = -fx * 0.55f;  // one unit to the horse's left
    const float gx = float(box.feetX), gy = float(box.feetY);
    const Colour dark = Rgb(30, 24, 20);
    const Colour pole = Rgb(120, 88, 52);
    if (pose == Pose::Lie)
    {
        // The horse down on its side, legs out, the rider thrown beside it.
        const float cx = gx, cy = gy - 9;
        c.ShadowEllipse(cx, cy + 4, 34, 9);
        for (int leg = -1; leg <= 1; leg += 2)
            c.Limb(cx + ax * leg * 9, cy + ay * leg * 9, cx + ax * leg * 12 - sx * 16, cy + ay * leg * 12 - sy * 16 + 4,
                   4, horse.coat);
        for (int k = -4; k <= 4; ++k)
            c.Ellipse(cx + ax * k * 3.5f, cy + ay * k * 3.5f, 9, 7, horse.coat, 0.25f);
        c.Limb(cx + ax * 14, cy + ay * 14, cx + ax * 25, cy + ay * 25 + 3, 6, horse.coat);
        c.Limb(cx - ax * 14, cy - ay * 14, cx - ax * 22, cy - ay * 22 + 4, 3, horse.mane);
        const float rx = cx + sx * 18, ry = cy + sy * 18 + 3;
        c.Limb(rx - ax * 6, ry - ay * 6, rx - ax * 14, ry - ay * 14 + 2, 5, f.legs);
        c.Ellipse(rx, ry, 8, 6, f.tunic);
        c.Ellipse(rx + ax * 10, ry + ay * 10 - 2, 6, 5.5f, f.skin, 0.2f);
        c.Ellipse(rx + ax * 11, ry + ay * 11 - 4, 6, 4, f.headwear, 0.3f);
        c.Limb(rx - sx * 4 - ax * 10, ry - sy * 4 + 4, rx - sx * 4 + ax * 22, ry - sy * 4 + ay * 22 + 4, 2, pole);
        return c;
    }
    const float swing = std::sin(phase * 2 * kPi);
    const float bob = pose == Pose::Run ? std::fabs(swing) * 3 : pose == Pose::Walk ? std::fabs(swing) : 0.0f;
    const float stride = pose == Pose::Run ? 9.0f : pose == Pose::Walk ? 5.0f : 0.0f;
    const float cx = gx, cy = gy - 32 - bob; // the middle of the horse's barrel
    c.ShadowEllipse(gx, gy - 1, 10 + 20 * std::fabs(fx), 6 + 4 * std::fabs(fy));

    // The four legs: hip under the barrel, the hoof on the ground; a gallop throws them in pairs.
    struct Leg
    {
        float along, side, offset;
    };
    const Leg legs[] = {{1, 1, 0.0f}, {1, -1, 0.15f}, {-1, 1, 0.5f}, {-1, -1, 0.65f}};
    auto leg = [&](const Leg& l)
    {
        const float hipX = cx + ax * l.along * 12 + sx * l.side * 5, hipY = cy + 4 + ay * l.along * 12 + sy * l.side * 5;
        const float reach = stride * std::sin((phase + l.offset) * 2 * kPi);
        const float hoofX = hipX + ax * reach;
        const float hoofY = gy - 2 + ay * (l.along * 12 + reach) + sy * l.side * 5 - (reach > 0 ? reach * 0.4f : 0.0f);
        const float kneeX = (hipX + hoofX) / 2 + ax * 2, kneeY = (hipY + hoofY) / 2;
        c.Limb(hipX, hipY, kneeX, kneeY, 5, horse.coat);
        c.Limb(kneeX, kneeY, hoofX, hoofY, 3.5f, Mix(horse.coat, dark, 0.15f));
        c.Ellipse(hoofX, hoofY, 2.5f, 1.5f, horse.hoof, 0);
    };
    auto nearLeg = [&](const Leg& l) { return ay * l.along + sy * l.side > 0.001f || (std::fabs(ay * l.along + sy * l.side) <= 0.001f && l.along * fy >= 0); };
    // Head and neck toward the facing, the tail the other way.
    auto head = [&]
    {
        const float nx = cx + ax * 13, ny = cy - 4 + ay * 13;
        const float hx = cx + ax * 21, hy = cy - 19 + ay * 21 + bob * 0.5f;
        c.Limb(nx, ny, hx, hy, 8, horse.coat);
        c.Limb(nx - ax * 2, ny - 5, hx - ax * 2, hy - 3, 3, horse.mane);
        c.Limb(hx, hy, hx + ax * 8, hy + 6 + ay * 8, 6, horse.coat);
        c.Ellipse(hx - ax * 1, hy - 5, 1.5f, 3, horse.coat, 0.1f);
        if (fy > -0.3f)
            c.Plot(int(hx + ax * 2 + sx * 2), int(hy + ay * 2 + sy * 2), KeyedCanvas::Opaque(dark));
    };
    auto tail = [&]
    {
        const float tx = cx - ax * 15, ty = cy - 3 - ay * 15;
        c.Limb(tx, ty, tx - ax * 5 + swing * 1.5f, ty + 14 - ay * 5, 3.5f, horse.mane);
    };
    // The rider: seat on the back, legs down the flanks, a lance upright in his right hand.
    const float lean = pose == Pose::Kneel ? 5.0f : 0.0f;
    const float seatX = cx + ax * lean * 0.4f, seatY = cy - 9;
    auto riderLeg = [&](int side)
    {
        c.Limb(seatX + sx * side * 4, seatY + sy * side * 4, seatX + sx * side * 8 + ax * 2, seatY + 14 + sy * side * 8, 5, f.legs);
        c.Ellipse(seatX + sx * side * 8 + ax * 4, seatY + 16 + sy * side * 8, 3, 2, dark, 0);
    };
    auto rider = [&]
    {
        const float torsoX = seatX + ax * lean, torsoY = seatY - 10 + lean * 0.4f;
        const float rightX = torsoX - sx * 7 + ax * 5, rightY = torsoY + 2 - sy * 7 + ay * 5;
        const bool lanceBehind = -sy < 0; // the right hand lies away from the viewer
        auto lance = [&] {
            c.Limb(rightX - ax * lean, rightY + 10, rightX + ax * lean * 3, rightY - 40, 2, pole);
            c.Box(rightX + ax * lean * 3, rightY - 40, 7, 4, f.tunic); // the pennant
        };
        if (lanceBehind)
            lance();
        c.Ellipse(torsoX, torsoY, 7 + 2 * std::fabs(fy), 10, f.tunic);
        c.Box(torsoX - 7 - 2 * std::fabs(fy), torsoY + 5, 14 + 4 * std::fabs(fy), 3, Mix(f.legs, dark, 0.4f));
        // The left hand holds the reins by the horse's neck.
        c.Limb(torsoX + sx * 6, torsoY - 6 + sy * 6, cx + ax * 9 + sx * 2, cy - 10 + ay * 9, 4, f.tunic);
        c.Limb(torsoX - sx * 6, torsoY - 6 - sy * 6, rightX, rightY, 4, f.tunic);
        c.Ellipse(rightX, rightY, 2.5f, 2.5f, f.skin, 0);
        if (!lanceBehind)
            lance();
        const float headX = torsoX + fx * 1.5f, headY = torsoY - 16;
        c.Ellipse(headX, headY, 6.5f, 7, f.skin, 0.2f);
        DrawHeadwear(c, f, headX, headY, fx, fy);
    };

    for (const Leg& l : legs)
        if (!nearLeg(l))
            leg(l);
    if (fy < 0)
        head();
    else
        tail();
    riderLeg(sy > 0 || (sy == 0 && sx < 0) ? -1 : 1); // the far leg
    for (int k = -4; k <= 4; ++k)
        c.Ellipse(cx + ax * k * 3.5f, cy + ay * k * 3.5f, 10, 9, horse.coat, 0.25f);
    c.Ellipse(cx, cy - 4, 9 + 3 * std::fabs(fy), 5, Mix(f.tunic, dark, 0.2f), 0.2f); // the saddle cloth
    for (const Leg& l : legs)
        if (nearLeg(l))
            leg(l);
    riderLeg(sy > 0 || (sy == 0 && sx < 0) ? 1 : -1);
    if (fy >= 0)
    {
        rider();
        head();
    }
    else
    {
        tail();
        rider();
    }
    return c;
}

// The rider's frames in the figure's poses; he never crawls: the walk stands in.
inline FigureFrames AddRiderFrames(TFSpriteBankWriter& bank, const Figure& figure, const Horse& horse)
{
    FigureFrames frames;
    for (int d = 0; d < 8; d++)
    {
        frames.stand[d] = bank.AddSpanFrame(ToImage(DrawRider(figure, horse, d, Pose::Stand, 0)));
        frames.kneel[d] = bank.AddSpanFrame(ToImage(DrawRider(figure, horse, d, Pose::Kneel, 0)));
        frames.lie[d] = bank.AddSpanFrame(ToImage(DrawRider(figure, horse, d, Pose::Lie, 0)));
        for (int i = 0; i < kWalkFrames; i++)
            frames.walk[d][i] = bank.AddSpanFrame(ToImage(DrawRider(figure, horse, d, Pose::Walk, float(i) / kWalkFrames)));
        for (int i = 0; i < kRunFrames; i++)
            frames.run[d][i] = bank.AddSpanFrame(ToImage(DrawRider(figure, horse, d, Pose::Run, float(i) / kRunFrames)));
        for (int i = 0; i < kCrawlFrames; i++)
            frames.crawl[d][i] = frames.walk[d][i * 2];
    }
    return frames;
}

// The soldiers drawn after the rest of the bank: the shield bearer (the soldier with a shield)
// and the rider on a bay horse. Their frames come last so that the earlier frames keep their ids.
inline Figure ShieldBearerFigure()
{
    Figure bearer = DemoFigures()[2];
    bearer.scripts = {{"Sentry", "Sentry Shield"}};
    bearer.shield = true;
    bearer.shieldFace = Rgb(226, 196, 92);
    bearer.shieldRim = Rgb(96, 52, 34);
    return bearer;
}

inline Figure RiderFigure()
{
    Figure rider = DemoFigures()[2];
    rider.scripts = {{"Rider", "Rider A"}};
    return rider;
}

inline Horse RiderHorse()
{
    return {Rgb(128, 82, 46), Rgb(46, 32, 24), Rgb(40, 36, 34)};
}

// A sequence of frames with one duration and stride; events on the given frames.
inline TFSpriteScriptSequence MakeSequence(u16 animation, const std::vector<u32>& ids, u16 duration, i16 stride,
                                           u16 keyFrame, const std::vector<int>& footfalls = {})
{
    TFSpriteScriptSequence s;
    s.animation = animation;
    s.keyFrame = keyFrame;
    s.anchorX = kFeetX;
    s.anchorY = kFeetY - 34;
    for (size_t i = 0; i < ids.size(); i++)
    {
        TFSpriteScriptFrame frame;
        frame.frameId = ids[i];
        frame.duration = duration;
        frame.stride = stride;
        for (int f : footfalls)
            if (size_t(f) == i)
                frame.event = kFootfallEvent;
        s.frames.push_back(frame);
    }
    return s;
}

// 16 sequences per animation; the odd directions show the drawn direction before them.
inline TFSpriteScriptProfile FigureProfile(const std::string& name, const FigureFrames& f, const FigureBox& box = {})
{
    TFSpriteScriptProfile p;
    p.name = name;
    p.maxWidth = static_cast<u16>(box.width);
    p.maxHeight = static_cast<u16>(box.height);
    p.offsetX = box.feetX;
    p.offsetY = box.feetY;
    auto add = [&](u16 animation, auto makeIds, u16 duration, i16 stride, u16 key, std::vector<int> steps = {})
    {
        for (int d = 0; d < 16; d++)
        {
            TFSpriteScriptSequence s = MakeSequence(animation, makeIds(d / 2), duration, stride, key, steps);
            s.anchorX = box.feetX;
            s.anchorY = box.feetY - 34;
            p.sequences.push_back(s);
        }
    };
    auto stand = [&](int d) { return std::vector<u32>{f.stand[d]}; };
    auto walk = [&](int d) { return std::vector<u32>(f.walk[d].begin(), f.walk[d].end()); };
    auto run = [&](int d) { return std::vector<u32>(f.run[d].begin(), f.run[d].end()); };
    auto crawl = [&](int d) { return std::vector<u32>(f.crawl[d].begin(), f.crawl[d].end()); };
    add(kStandAnimations[0], stand, 12, 0, 0);
    add(kStandAnimations[1], stand, 20, 0, 0);
    // Walking covers 4 units a frame of two ticks; running strides out, 6 units every tick.
    for (u16 a : kWalkAnimations)
        add(a, walk, 1, 4, 0, {0, 4});
    add(kRunAnimation, run, 0, 6, 0, {0, 3});
    add(kCrawlAnimation, crawl, 2, 2, 0);
    for (u16 a : kTrackedTransitions)
        add(a, [&](int d) { return std::vector<u32>{f.walk[d][0], f.walk[d][2], f.walk[d][4], f.walk[d][6]}; }, 1, 2, 3,
            {0, 2});
    for (u16 a : kLiftWalks)
        add(a, walk, 1, 4, 0, {0, 4});
    for (u16 a : kDoorSteps)
        add(a, [&](int d) { return std::vector<u32>{f.walk[d][0], f.walk[d][2], f.walk[d][4], f.walk[d][6]}; }, 1, 2, 3,
            {0, 2});
    for (u16 a : kCrawlTransitions)
        if (a == kCrouchStandUp)
            add(a, [&](int d) { return std::vector<u32>{f.crawl[d][0], f.kneel[d], f.stand[d]}; }, 2, 0, 2);
        else
            add(a, [&](int d) { return std::vector<u32>{f.kneel[d], f.crawl[d][0], f.crawl[d][0]}; }, 2, 0, 2);
    // A hit's frames by what it does to the figure: falls, lies, gets up, or crouches and stands.
    auto hit = [&](u16 a, u16 key)
    {
        auto in = [a](const auto& list) { return std::find(std::begin(list), std::end(list), a) != std::end(list); };
        if (in(kFallAnimations))
            add(a, [&](int d) { return std::vector<u32>{f.stand[d], f.kneel[d], f.lie[d]}; }, 2, 0, key);
        else if (in(kLyingAnimations))
            add(a, [&](int d) { return std::vector<u32>{f.lie[d]}; }, 2, 0, 0);
        else if (in(kGetUpAnimations))
            add(a, [&](int d) { return std::vector<u32>{f.lie[d], f.kneel[d], f.stand[d]}; }, 2, 0, key);
        else
            return false;
        return true;
    };
    for (u16 a : kStillTransitions)
        if (a == kCrouchDown)
            add(a, [&](int d) { return std::vector<u32>{f.stand[d], f.kneel[d], f.crawl[d][0]}; }, 2, 0, 2);
        else if (a == kCrouchStill)
            add(a, [&](int d) { return std::vector<u32>{f.crawl[d][0]}; }, 12, 0, 0);
        else if (!hit(a, 2))
            add(a, [&](int d) { return std::vector<u32>{f.stand[d], f.kneel[d], f.stand[d]}; }, 2, 0, 2);
    // The fight steps (toward, away from and round the opponent) stride 12 units in all: a fighter
    // keeps or breaks its distance with them, and walks in the fight stance at their pace.
    // The parry is one quick duck: it must be over before a blow that has already started lands
    // (a fighter parries only when the parry is shorter than the blow's way to its hit).
    for (u16 a : kFightAnimations)
        if (a >= kFightStepFirst && a <= kFightStepLast)
            add(a, [&](int d) { return std::vector<u32>{f.walk[d][0], f.walk[d][2], f.walk[d][4], f.walk[d][6]}; },
                1, kFightStepStride, 0, {0, 2});
        else if (a == kParryAnimation)
            add(a, [&](int d) { return std::vector<u32>{f.kneel[d]}; }, 2, 0, 0);
        else
            add(a, [&](int d) { return std::vector<u32>{f.stand[d], f.kneel[d], f.stand[d]}; }, 2, 0, 2);
    for (u16 a : kGuardStills)
        if (!hit(a, 2))
            add(a, [&](int d) { return std::vector<u32>{f.stand[d], f.kneel[d], f.stand[d]}; }, 2, 0, 2);
    for (u16 a : kGuardWalks)
        add(a, walk, 1, 4, 0, {0, 4});
    for (u16 a : kGuardTransitions)
        add(a, [&](int d) { return std::vector<u32>{f.walk[d][0], f.walk[d][2], f.walk[d][4], f.walk[d][6]}; }, 1, 2, 3,
            {0, 2});
    // A bow shot looses its arrow on the second frame.
    for (u16 a : kBowAnimations)
        add(a, [&](int d) { return std::vector<u32>{f.stand[d], f.kneel[d], f.stand[d]}; }, 2, 0, 1);
    for (u16 a : kArrowHitAnimations)
        if (!hit(a, 1))
            add(a, [&](int d) { return std::vector<u32>{f.stand[d], f.kneel[d], f.kneel[d]}; }, 2, 0, 1);
    // Only a shield bearer's sprite has the shield's animations: 171 makes him one.
    if (f.shield)
    {
        add(kShieldRaise, [&](int d) { return std::vector<u32>{f.stand[d], f.guard[d], f.guard[d]}; }, 2, 0, 1);
        add(kShieldHeld, [&](int d) { return std::vector<u32>{f.guard[d]}; }, 12, 0, 0);
        // The hold and the lowering have a frame after their action frame: a two-frame animation
        // whose action frame is its last never reaches it, and the stance would never change.
        add(kShieldLowerKeep, [&](int d) { return std::vector<u32>{f.guard[d], f.guard[d], f.guard[d]}; }, 2, 0, 1);
        add(kShieldLower, [&](int d) { return std::vector<u32>{f.guard[d], f.stand[d], f.stand[d]}; }, 2, 0, 1);
    }
    return p;
}

// The sword fight's frames by drawn direction: the guard and the three stages of a blow.
struct FightFrames
{
    std::array<u32, 8> guard{};
    std::array<std::array<u32, 3>, 8> strike{};
};

// Drawn after every other frame of the bank, so that the frames before keep their ids.
inline FightFrames AddFightFrames(TFSpriteBankWriter& bank, const Figure& figure)
{
    FightFrames frames;
    for (int d = 0; d < 8; d++)
    {
        frames.guard[d] = bank.AddSpanFrame(ToImage(DrawFigure(figure, d, Pose::Guard, 0)));
        for (int i = 0; i < 3; i++)
            frames.strike[d][i] = bank.AddSpanFrame(ToImage(DrawFigure(figure, d, Pose::Strike, 0.5f * float(i))));
    }
    return frames;
}

// The guard (54, and the soldiers' 77) holds the sword out; the blows (the plain blow 52 and the
// strikes 59-67) swing it, their frames keeping the count, durations and action frame of the
// crouch they replace, so a fight keeps its timing.
inline void AddFightSequences(TFSpriteScriptProfile& p, const FightFrames& fight)
{
    auto isStrike = [](u16 a) { return a == 52 || (a >= 59 && a <= 67); };
    std::map<u16, int> seen;
    for (TFSpriteScriptSequence& s : p.sequences)
    {
        if (s.animation != 54 && s.animation != 77 && !isStrike(s.animation))
            continue;
        const int d = seen[s.animation]++ / 2;
        if (d >= 8)
            continue;
        for (size_t i = 0; i < s.frames.size(); i++)
            s.frames[i].frameId = isStrike(s.animation) ? fight.strike[d][std::min<size_t>(i, 2)] : fight.guard[d];
    }
}

// The bow's frames by drawn direction: drawn and loosed.
struct BowFrames
{
    std::array<u32, 8> drawn{}, loosed{};
};

// Drawn after every other frame of the bank, so that the frames before keep their ids.
inline BowFrames AddBowFrames(TFSpriteBankWriter& bank, const Figure& figure)
{
    BowFrames frames;
    for (int d = 0; d < 8; d++)
    {
        frames.drawn[d] = bank.AddSpanFrame(ToImage(DrawFigure(figure, d, Pose::Bow, 0)));
        frames.loosed[d] = bank.AddSpanFrame(ToImage(DrawFigure(figure, d, Pose::Bow, 1)));
    }
    return frames;
}

// The bow animations (drawing, holding the aims, changing them, the shots, lowering, and the
// alert stance's shot) show the bow: an archer is seen to aim and loose, so that an arrow that strikes
// someone shows where it came from. Frame count, durations and the action frame stay those of
// the frames they replace; a shot's frame after its action frame shows the string let go.
inline void AddBowSequences(TFSpriteScriptProfile& p, const BowFrames& bow)
{
    std::map<u16, int> seen;
    for (TFSpriteScriptSequence& s : p.sequences)
    {
        if (std::find(std::begin(kBowAnimations), std::end(kBowAnimations), s.animation) == std::end(kBowAnimations))
            continue;
        const int d = seen[s.animation]++ / 2;
        if (d >= 8)
            continue;
        for (size_t i = 0; i < s.frames.size(); i++)
            s.frames[i].frameId = i >= 2 && i + 1 == s.frames.size() ? bow.loosed[d] : bow.drawn[d];
    }
}

// The PCs' climbing and lifting frames by drawn direction: pulling up onto a ledge at three
// stages, the lifter braced, and the climber standing and reaching on a lifter's hands.
struct ClimbFrames
{
    std::array<u32, 8> reach0{}, reach1{}, reach2{}, brace{}, raised{}, raisedReach{};
};

// Drawn after every other frame of the bank, so that the frames before keep their ids.
inline ClimbFrames AddClimbFrames(TFSpriteBankWriter& bank, const Figure& figure)
{
    ClimbFrames frames;
    auto add = [&](int d, Pose pose, float phase, float lift = 0)
    { return bank.AddSpanFrame(ToImage(DrawFigure(figure, d, pose, phase, lift))); };
    for (int d = 0; d < 8; d++)
    {
        frames.reach0[d] = add(d, Pose::Reach, 0);
        frames.reach1[d] = add(d, Pose::Reach, 0.5f);
        frames.reach2[d] = add(d, Pose::Reach, 1);
        frames.brace[d] = add(d, Pose::Brace, 0);
        frames.raised[d] = add(d, Pose::Stand, 0, 8);
        frames.raisedReach[d] = add(d, Pose::Reach, 0, 3);
    }
    return frames;
}

// The climbing and lifting animations, 16 sequences each. Where an order acts at its action
// frame (the climb raises the PC, the lifter is braced), the key frame is that pose's.
inline void AddClimbSequences(TFSpriteScriptProfile& p, const FigureFrames& f, const ClimbFrames& c)
{
    auto add = [&](u16 animation, auto pick, u16 duration, i16 stride, u16 key)
    {
        for (int d = 0; d < 16; d++)
            p.sequences.push_back(MakeSequence(animation, pick(d / 2), duration, stride, key));
    };
    using Ids = std::vector<u32>;
    auto stepping = [&](int d) { return Ids{f.walk[d][0], f.walk[d][2], f.walk[d][4], f.walk[d][6]}; };
    auto airborne = [&](int d) { return Ids{c.reach1[d]}; };
    auto landing = [&](int d) { return Ids{f.kneel[d], f.stand[d]}; };
    add(25, [&](int d) { return Ids{f.stand[d], c.reach0[d]}; }, 2, 0, 1);                    // ready to climb
    add(26, airborne, 1, 0, 0);                                                                // the jump up
    add(27, [&](int d) { return Ids{c.reach1[d], c.reach2[d], f.kneel[d], f.stand[d]}; }, 2, 2, 1); // over the edge
    add(28, [&](int d) { return Ids{f.kneel[d], c.reach2[d], c.reach1[d]}; }, 2, 0, 1);      // down over the edge
    add(29, [&](int d) { return Ids{c.reach0[d]}; }, 1, 0, 0);                                // the drop
    add(30, landing, 2, 0, 1);
    for (u16 a : {31, 97})
        add(a, stepping, 1, 2, 3); // to the line
    for (u16 a : {32, 99})
        add(a, airborne, 1, 0, 0);
    for (u16 a : {33, 98})
        add(a, landing, 2, 0, 1);
    // The climber: up onto the hands, let down, standing there, and on over a ledge or a step.
    add(128, [&](int d) { return Ids{f.stand[d], c.reach0[d], c.raised[d]}; }, 2, 0, 2);
    add(129, [&](int d) { return Ids{c.raised[d], c.reach0[d], f.stand[d]}; }, 2, 0, 2);
    add(130, [&](int d) { return Ids{c.raised[d]}; }, 12, 0, 0);
    for (u16 a : {131, 132})
        add(a, [&](int d) { return Ids{c.raised[d], c.raisedReach[d]}; }, 2, 0, 1);
    // The lifter: bending to brace, straightening up, braced, holding, letting down.
    add(180, [&](int d) { return Ids{f.stand[d], f.kneel[d], c.brace[d]}; }, 2, 0, 2);
    for (u16 a : {181, 249})
        add(a, [&](int d) { return Ids{c.brace[d], f.kneel[d], f.stand[d]}; }, 2, 0, 2);
    for (u16 a : {182, 183, 199})
        add(a, [&](int d) { return Ids{c.brace[d]}; }, 12, 0, 0);
    add(200, [&](int d) { return Ids{c.brace[d], f.kneel[d], c.brace[d]}; }, 2, 0, 2);
}

// Bearing a body: the bearer's frames (stooping to it, standing and walking with it on the
// shoulders) and the borne body's (lifted in three stages), by drawn direction.
struct CarryFrames
{
    std::array<u32, 8> bear{};
    std::array<std::array<u32, kWalkFrames>, 8> bearWalk{};
    std::array<std::array<u32, 4>, 8> lifted{}; // lying, a third, two thirds, on the shoulders
};

// Drawn after every other frame of the bank, so that the frames before keep their ids. A figure
// that is only ever borne (not a bearer) gets the body's frames alone.
inline CarryFrames AddCarryFrames(TFSpriteBankWriter& bank, const Figure& figure, bool bearer = true)
{
    CarryFrames frames;
    auto add = [&](int d, Pose pose, float phase, float lift = 0)
    { return bank.AddSpanFrame(ToImage(DrawFigure(figure, d, pose, phase, lift))); };
    for (int d = 0; d < 8; d++)
    {
        if (bearer)
        {
            frames.bear[d] = add(d, Pose::Bear, 0);
            for (int i = 0; i < kWalkFrames; i++)
                frames.bearWalk[d][i] = add(d, Pose::BearWalk, float(i) / kWalkFrames);
        }
        for (int i = 0; i < 4; i++)
            frames.lifted[d][i] = add(d, Pose::Lie, 0, 12.0f * float(i));
    }
    return frames;
}

// The bearer's animations (185 picking up, 186 holding, 187 walking with the body, 188 putting it
// down) and the body's, frame for frame with them (118 and 120 lifted, 119 and 121 borne, 178
// and 179 laid down; the first of each pair for a practised bearer).
inline void AddCarrySequences(TFSpriteScriptProfile& p, const FigureFrames& f, const CarryFrames& c, bool bearer = true)
{
    auto add = [&](u16 animation, auto pick, u16 duration, i16 stride, u16 key, std::vector<int> steps = {})
    {
        for (int d = 0; d < 16; d++)
            p.sequences.push_back(MakeSequence(animation, pick(d / 2), duration, stride, key, steps));
    };
    using Ids = std::vector<u32>;
    if (bearer)
    {
        add(185, [&](int d) { return Ids{f.stand[d], f.kneel[d], f.kneel[d], c.bear[d]}; }, 3, 0, 3);
        add(186, [&](int d) { return Ids{c.bear[d]}; }, 12, 0, 0);
        add(187, [&](int d) { return Ids(c.bearWalk[d].begin(), c.bearWalk[d].end()); }, 1, 4, 0, {0, 4});
        add(188, [&](int d) { return Ids{c.bear[d], f.kneel[d], f.kneel[d], f.stand[d]}; }, 3, 0, 3);
    }
    auto lifting = [&](int d) { return Ids{c.lifted[d][0], c.lifted[d][1], c.lifted[d][2], c.lifted[d][3]}; };
    auto lowering = [&](int d) { return Ids{c.lifted[d][3], c.lifted[d][2], c.lifted[d][1], c.lifted[d][0]}; };
    for (u16 a : {118, 120})
        add(a, lifting, 3, 0, 3);
    for (u16 a : {119, 121})
        add(a, [&](int d) { return Ids{c.lifted[d][3]}; }, 12, 0, 0);
    for (u16 a : {178, 179})
        add(a, lowering, 3, 0, 3);
}

// The ale: a PC setting a jug down (241) and a soldier drinking it (165), by drawn direction.
constexpr u16 kLayOutAleAnimation = 241;
constexpr u16 kDrinkAnimation = 165;
// The ale's own animation, the jug standing on the ground.
constexpr u16 kAleOnGroundAnimation = 195;

struct AleFrames
{
    std::array<u32, 8> setDown{}, drinkLow{}, drinkHigh{};
};

// Drawn after every other frame of the bank, so that the frames before keep their ids: a PC's
// figure gets the jug set down, a soldier's the mug at the chest and at the mouth.
inline AleFrames AddAleFrames(TFSpriteBankWriter& bank, const Figure& figure, bool drinker)
{
    AleFrames frames;
    auto add = [&](int d, Pose pose, float phase) { return bank.AddSpanFrame(ToImage(DrawFigure(figure, d, pose, phase))); };
    for (int d = 0; d < 8; d++)
        if (drinker)
        {
            frames.drinkLow[d] = add(d, Pose::Drink, 0);
            frames.drinkHigh[d] = add(d, Pose::Drink, 1);
        }
        else
            frames.setDown[d] = add(d, Pose::SetDown, 0);
    return frames;
}

// Laying out: down on one knee, the jug set before him; it stands on the ground (the key frame)
// once the hand is back. Drinking: a stoop for the jug, which leaves the ground at the key frame,
// then the mug raised to the mouth, held there a while, and lowered.
inline void AddAleSequences(TFSpriteScriptProfile& p, const FigureFrames& f, const AleFrames& a, bool drinker)
{
    using Ids = std::vector<u32>;
    for (int d = 0; d < 16; d++)
    {
        const int k = d / 2;
        if (!drinker)
        {
            p.sequences.push_back(
                MakeSequence(kLayOutAleAnimation, Ids{f.stand[k], f.kneel[k], a.setDown[k], f.kneel[k], f.stand[k]}, 3, 0, 3));
            continue;
        }
        TFSpriteScriptSequence s = MakeSequence(
            kDrinkAnimation, Ids{f.stand[k], f.kneel[k], a.drinkLow[k], a.drinkHigh[k], a.drinkLow[k], f.stand[k]}, 3, 0, 2);
        s.frames[3].duration = 14;
        p.sequences.push_back(s);
    }
}

// The band's deeds: the throws (218 apple, 220 stone, 124 purse, 243 wasp nest, 168 net), tying
// (240), finishing off (244), listening (251-253), whistling (254), the beggar's disguise (246,
// 247, 242), taking from a body crouched (282), the waits at a lock (239, 271) and alms (125): a
// stoop whose deed is done at the kneel. One finished off falls (164); a beggar given alms bows
// his thanks (264, 265, 266: every profile has them, as the townsfolk share their figures with the
// band). Added after every other sequence of a profile, so that those keep their numbers.
constexpr u16 kDeedAnimations[] = {124, 168, 218, 220, 239, 240, 242, 243, 244, 246, 247, 251, 252, 253, 254, 271, 282,
                                   125};
constexpr u16 kFinishedOffAnimation = 164;
constexpr u16 kStrangleAnimation = 244;
constexpr u16 kStrangleHold = 10;      // ticks: more than the victim's stand and kneel (2 + 2)
constexpr u16 kFinishedOffLying = 100; // ticks on the lying frame, past the strangler's hold
constexpr u16 kThanksAnimations[] = {264, 265, 266};

inline void AddDeedSequences(TFSpriteScriptProfile& p, const FigureFrames& f, bool pc)
{
    using Ids = std::vector<u32>;
    auto add = [&](u16 animation, auto pick, u16 key)
    {
        for (int d = 0; d < 16; d++)
        {
            TFSpriteScriptSequence s = MakeSequence(animation, pick(d / 2), 2, 0, key);
            s.anchorX = kFeetX;
            s.anchorY = kFeetY - 34;
            p.sequences.push_back(s);
        }
    };
    if (pc)
        for (u16 a : kDeedAnimations)
            add(a, [&](int k) { return Ids{f.stand[k], f.kneel[k], f.stand[k]}; }, 1);
    // The strangler holds his last frame while his victim sinks through the three frames of 164
    // (the game steps the victim once a tick while the strangler stands on that frame); the victim
    // then stays on the ground rather than starting his fall again.
    if (pc)
        for (TFSpriteScriptSequence& s : p.sequences)
            if (s.animation == kStrangleAnimation)
                s.frames.back().duration = kStrangleHold;
    add(kFinishedOffAnimation, [&](int k) { return Ids{f.stand[k], f.kneel[k], f.lie[k]}; }, 2);
    for (TFSpriteScriptSequence& s : p.sequences)
        if (s.animation == kFinishedOffAnimation)
            s.frames.back().duration = kFinishedOffLying;
    for (u16 a : kThanksAnimations)
        add(a, [&](int k) { return Ids{f.stand[k], f.kneel[k], f.stand[k]}; }, 1);
}

// Bound (posture 18): the held pose 219 shows the figure sat roped, still, then once twisting
// against the rope, then still again; three frames like the crouch it replaces, so its key frame
// stays the last.
constexpr u16 kTiedAnimation = 219;

struct TiedFrames
{
    std::array<u32, 8> still{}, straining{};
};

// Drawn after every other frame of the bank, so that the frames before keep their ids.
inline TiedFrames AddTiedFrames(TFSpriteBankWriter& bank, const Figure& figure)
{
    TiedFrames frames;
    for (int d = 0; d < 8; d++)
    {
        frames.still[d] = bank.AddSpanFrame(ToImage(DrawFigure(figure, d, Pose::Tied, 0)));
        frames.straining[d] = bank.AddSpanFrame(ToImage(DrawFigure(figure, d, Pose::Tied, 1)));
    }
    return frames;
}

inline void AddTiedSequences(TFSpriteScriptProfile& p, const TiedFrames& tied)
{
    int seen = 0;
    for (TFSpriteScriptSequence& s : p.sequences)
    {
        if (s.animation != kTiedAnimation || s.frames.size() != 3)
            continue;
        const int d = seen++ / 2;
        if (d >= 8)
            continue;
        const u32 ids[3] = {tied.still[d], tied.straining[d], tied.still[d]};
        const u16 durations[3] = {18, 4, 18};
        for (size_t i = 0; i < 3; i++)
        {
            s.frames[i].frameId = ids[i];
            s.frames[i].duration = durations[i];
        }
    }
}

// "Blip 00": the marker an NPC shows until a player character spots him. It plays every animation
// of the given profiles with their frame counts, durations, strides, key frames and events (the
// first profile that has an animation gives it), so that a hidden NPC walks and acts as a seen one
// does; only the picture differs.
inline TFSpriteScriptProfile BlipProfile(u32 frame, const std::vector<const TFSpriteScriptProfile*>& figures)
{
    TFSpriteScriptProfile p;
    p.name = "Blip 00";
    p.maxWidth = kFigureWidth;
    p.maxHeight = kFigureHeight;
    p.offsetX = kFeetX;
    p.offsetY = kFeetY;
    std::set<u16> taken;
    for (const TFSpriteScriptProfile* figure : figures)
        for (const TFSpriteScriptSequence& first : figure->sequences)
        {
            if (!taken.insert(first.animation).second)
                continue;
            // The game plays an animation's sequence by direction from its first one: the 16
            // directions stay together and in order.
            for (const TFSpriteScriptSequence& s : figure->sequences)
                if (s.animation == first.animation)
                {
                    TFSpriteScriptSequence blip = s;
                    for (TFSpriteScriptFrame& f : blip.frames)
                        f.frameId = frame;
                    p.sequences.push_back(blip);
                }
        }
    return p;
}

// A frame of the figures' size with the marker at the feet.
inline KeyedCanvas DrawBlip()
{
    KeyedCanvas c(kFigureWidth, kFigureHeight);
    c.Ellipse(kFeetX, kFeetY, 7.5f, 3.5f, Rgb(250, 210, 60), 0.1f);
    c.Ellipse(kFeetX, kFeetY, 4.5f, 2, Rgb(180, 40, 30), 0.1f);
    return c;
}

// The item templates: file = template name, profile = entry name.
struct ItemLook
{
    const char* file;
    const char* profile;
    int shape; // 0 disc, 1 rod, 2 sack, 3 box, 4 ring, 5 mug, 6 crown, 7 blade
    Colour colour;
};

inline std::vector<ItemLook> DemoItems()
{
    return {
        {"ACCESSORIES_Arrow", "ACCESSOIRES Fleche", 1, Rgb(150, 110, 60)},
        {"ACCESSORIES_Stone", "ACCESSOIRES Cailloux", 0, Rgb(130, 130, 124)},
        {"ACCESSORIES_Ale", "ACCESSOIRES Ale", 5, Rgb(200, 150, 40)},
        {"ACCESSORIES_Apple", "ACCESSOIRES Pomme", 0, Rgb(200, 40, 30)},
        {"ACCESSORIES_MoneyBag", "ACCESSOIRES Bourse d'argent", 2, Rgb(120, 80, 40)},
        {"ACCESSORIES_Wasp", "ACCESSOIRES Guepes", 0, Rgb(150, 120, 70)},
        {"ACCESSORIES_Coat", "Manteau", 3, Rgb(60, 80, 140)},
        {"ACCESSORIES_Net", "ACCESSOIRES Filet", 4, Rgb(200, 190, 150)},
        {"ACCESSORIES_Coin", "ACCESSOIRES Piece d'or", 0, Rgb(240, 200, 50)},
        {"ACCESSORIES_WaspSting", "Guepe", 1, Rgb(230, 200, 30)},
        {"BONUS_Ale", "BONUS Ale", 5, Rgb(210, 160, 50)},
        {"BONUS_FourLeavedClover", "BONUS Trefle", 6, Rgb(60, 170, 60)},
        {"BONUS_Apples", "BONUS Pommes", 0, Rgb(220, 60, 40)},
        {"BONUS_Arrows", "BONUS Fleches", 1, Rgb(170, 130, 70)},
        {"BONUS_Shield", "Shield", 3, Rgb(150, 30, 30)},
        {"BONUS_LegOfLamb", "BONUS Gigots", 2, Rgb(200, 120, 90)},
        {"BONUS_Nets", "BONUS Filets", 4, Rgb(210, 200, 160)},
        {"BONUS_Plants", "BONUS Plantes", 6, Rgb(80, 150, 60)},
        {"BONUS_MoneyBag", "BONUS Bourses d'argent", 2, Rgb(140, 90, 50)},
        {"BONUS_Stones", "BONUS Cailloux", 0, Rgb(150, 150, 140)},
        {"BONUS_WaspsNest", "BONUS Guepes", 0, Rgb(170, 140, 90)},
        {"BONUS_Parchment", "BONUS Parchemin", 3, Rgb(230, 210, 160)},
        {"BONUS_GoldBagsRansom", "BONUS Sac d'or rancon", 2, Rgb(220, 180, 60)},
        {"Relic_Ampulla", "Huile", 5, Rgb(180, 200, 210)},
        {"Relic_Spoon", "Cuillere", 1, Rgb(200, 200, 210)},
        {"Relic_Crown", "Couronne", 6, Rgb(240, 200, 40)},
        {"Relic_Stamp", "Sceau", 0, Rgb(170, 30, 40)},
        {"Relic_Sceptre", "Sceptre", 1, Rgb(230, 190, 60)},
        {"Relic_Book", "Registre", 3, Rgb(110, 60, 40)},
        {"Relic_Sword", "Epee", 7, Rgb(190, 190, 200)},
    };
}

inline KeyedCanvas DrawItem(const ItemLook& item)
{
    KeyedCanvas c(24, 24);
    const Colour dark = Mix(item.colour, Rgb(0, 0, 0), 0.5f);
    c.ShadowEllipse(12, 20, 9, 3);
    switch (item.shape)
    {
    case 0:
        c.Ellipse(12, 13, 7, 7, item.colour);
        break;
    case 1:
        c.Limb(4, 19, 20, 5, 3, item.colour);
        c.Ellipse(20, 5, 3, 3, dark);
        break;
    case 2:
        c.Ellipse(12, 14, 8, 7, item.colour);
        c.Box(9, 5, 6, 3, dark);
        break;
    case 3:
        c.Box(5, 6, 14, 13, item.colour);
        c.Box(5, 6, 14, 2, dark);
        break;
    case 4:
        for (int i = 0; i < 5; i++)
        {
            c.Box(4 + i * 4, 5, 1, 14, item.colour);
            c.Box(4, 5 + i * 3, 17, 1, item.colour);
        }
        break;
    case 5:
        c.Box(6, 7, 10, 12, item.colour);
        c.Limb(16, 10, 19, 14, 3, dark);
        c.Box(6, 6, 10, 2, Rgb(245, 240, 220));
        break;
    case 6:
        c.Box(5, 11, 14, 7, item.colour);
        for (int i = 0; i < 3; i++)
            c.Ellipse(6.5f + i * 5.5f, 9, 2, 3, item.colour);
        break;
    default:
        c.Limb(12, 3, 12, 17, 3, item.colour);
        c.Box(7, 16, 10, 2, dark);
        c.Box(11, 18, 2, 3, dark);
        break;
    }
    return c;
}

// The mill's turning sails, by frame and ambiance.
inline KeyedCanvas DrawMill(int frame, bool night)
{
    KeyedCanvas c(64, 72);
    const Colour wall = night ? Rgb(70, 70, 90) : Rgb(190, 170, 140);
    const Colour roof = night ? Rgb(60, 40, 50) : Rgb(140, 60, 40);
    const Colour sail = night ? Rgb(120, 120, 140) : Rgb(235, 230, 215);
    c.ShadowEllipse(32, 68, 22, 4);
    c.Box(20, 36, 24, 32, wall);
    c.Ellipse(32, 36, 13, 8, roof);
    c.Box(29, 56, 6, 12, night ? Rgb(230, 200, 90) : Rgb(80, 50, 30));
    const float base = float(frame) * 3.14159265f / 16.0f;
    for (int i = 0; i < 4; i++)
    {
        const float a = base + float(i) * 3.14159265f / 2.0f;
        c.Limb(32, 30, 32 + std::cos(a) * 26, 30 + std::sin(a) * 26, 5, sail);
    }
    c.Ellipse(32, 30, 3, 3, roof, 0);
    return c;
}

// The open shed's plank roof south-east of the chapel. Stage 0 is the whole roof; stages 1 to 3
// slide the planks away while a PC walks in; stage 4 leaves the bare rafters (the roof seen
// from under it).
constexpr int kShedWidth = 104, kShedHeight = 84;
inline KeyedCanvas DrawShedRoof(int stage)
{
    KeyedCanvas c(kShedWidth, kShedHeight);
    const Colour plank = Rgb(150, 104, 62), seam = Rgb(96, 64, 36), rafter = Rgb(82, 56, 32);
    for (int x : {6, 50, 94})
        c.Box(float(x), 40, 4, 44, rafter); // the posts
    if (stage >= 4)
    {
        for (int y = 8; y < 44; y += 12)
            c.Box(2, float(y), 100, 3, rafter);
        return c;
    }
    // Each stage takes a quarter of the planks off the roof's back.
    const int planks = 9 - stage * 3;
    for (int i = 0; i < planks; i++)
    {
        const float y = 40.0f - float(i) * 4.5f;
        c.Box(0, y, kShedWidth, 4, plank);
        c.Box(0, y + 3.5f, kShedWidth, 1, seam);
    }
    return c;
}

inline TFSpriteScriptProfile ShedProfile(const std::vector<u32>& stages)
{
    TFSpriteScriptProfile p;
    p.name = "Shed roof";
    p.maxWidth = kShedWidth;
    p.maxHeight = kShedHeight;
    p.offsetX = kShedWidth / 2;
    p.offsetY = kShedHeight;
    auto sequence = [&](u16 animation, std::vector<u32> ids)
    {
        TFSpriteScriptSequence s = MakeSequence(animation, ids, 3, 0, 0);
        s.anchorX = kShedWidth / 2;
        s.anchorY = kShedHeight;
        p.sequences.push_back(s);
    };
    sequence(148, {stages[0]});
    sequence(149, {stages[0], stages[1], stages[2], stages[3]});
    sequence(150, {stages[4]});
    return p;
}

// Copies what WriteDemoSprites wrote into the game folder 'from' (the bank, its index and the
// scripts' two folders) under the current folder; false when 'from' holds no bank.
inline bool CopyDemoSprites(const std::string& from)
{
    for (const char* path : {TFFrameHolder::kBankName, TFFrameHolder::kIndexName, "Data\\Characters", "Data\\Animations"})
        if (!CopyPainted(from, platform::FileSystem::ToNative(path)))
            return false;
    platform::FileSystem::ForgetListings();
    return true;
}

// Writes the bank, its index and every script into the data folder under the current folder.
// The sprites depend on nothing but this program: a game folder 'paintedIn' that holds them
// already (the tests' shared demo data) spares drawing them again.
inline bool WriteDemoSprites(const std::string& paintedIn = {})
{
    if (!paintedIn.empty() && CopyDemoSprites(paintedIn))
        return true;
    TFSpriteBankWriter bank;
    std::map<std::string, std::vector<TFSpriteScriptProfile>> scripts;
    const std::vector<Figure> figures = DemoFigures();
    std::vector<FigureFrames> figureFrames;
    for (const Figure& figure : figures)
    {
        figureFrames.push_back(AddFigureFrames(bank, figure));
        for (const auto& [file, profile] : figure.scripts)
            scripts[std::string("Data\\Characters\\") + file + ".tfs"].push_back(FigureProfile(profile, figureFrames.back()));
    }
    const u32 blipFrame = bank.AddSpanFrame(ToImage(DrawBlip()));

    // Items and scenery share colours within a dictionary each.
    const std::vector<ItemLook> items = DemoItems();
    bank.BeginDictionary();
    std::vector<u32> itemFrames;
    for (const ItemLook& item : items)
        itemFrames.push_back(bank.AddDictionaryFrame(ToImage(DrawItem(item))));
    bank.EndDictionary();
    for (size_t i = 0; i < items.size(); i++)
    {
        TFSpriteScriptProfile p;
        p.name = items[i].profile;
        p.maxWidth = 24;
        p.maxHeight = 24;
        p.offsetX = 12;
        p.offsetY = 20;
        for (int d = 0; d < 16; d++)
            p.sequences.push_back(MakeSequence(0, {itemFrames[i]}, 12, 0, 0));
        // The ale a PC lays out stands still in an animation of its own.
        if (std::string(items[i].file) == "ACCESSORIES_Ale")
            for (int d = 0; d < 16; d++)
                p.sequences.push_back(MakeSequence(kAleOnGroundAnimation, {itemFrames[i]}, 12, 0, 0));
        scripts[std::string("Data\\Characters\\") + items[i].file + ".tfs"].push_back(p);
    }
    for (bool night : {false, true})
    {
        bank.BeginDictionary();
        std::vector<u32> ids;
        for (int f = 0; f < 8; f++)
            ids.push_back(bank.AddDictionaryFrame(ToImage(DrawMill(f, night))));
        bank.EndDictionary();
        TFSpriteScriptProfile p;
        p.name = "Mill";
        p.maxWidth = 64;
        p.maxHeight = 72;
        p.offsetX = 32;
        p.offsetY = 68;
        p.sequences.push_back(MakeSequence(0, ids, 2, 0, 0));
        scripts[night ? "Data\\Animations\\Night\\mill.tfs" : "Data\\Animations\\Day\\mill.tfs"].push_back(p);
    }

    std::vector<u32> shed;
    for (int stage = 0; stage <= 4; stage++)
        shed.push_back(bank.AddSpanFrame(ToImage(DrawShedRoof(stage))));
    scripts["Data\\Animations\\Day\\shed.tfs"].push_back(ShedProfile(shed));
    demo_scenery::AddSprites(bank, scripts);
    // The PCs' figures (the hero and the recruits; not the soldier) climb and lift.
    for (size_t i = 0; i < 2 && i < figures.size(); i++)
    {
        const ClimbFrames climb = AddClimbFrames(bank, figures[i]);
        for (const auto& [file, profile] : figures[i].scripts)
            for (TFSpriteScriptProfile& p : scripts[std::string("Data\\Characters\\") + file + ".tfs"])
                if (p.name == profile)
                    AddClimbSequences(p, figureFrames[i], climb);
    }

    const Figure bearer = ShieldBearerFigure();
    const FigureFrames bearerFrames = AddFigureFrames(bank, bearer);
    scripts["Data\\Characters\\Sentry.tfs"].push_back(FigureProfile(bearer.scripts[0].second, bearerFrames));
    const Figure rider = RiderFigure();
    const FigureFrames riderFrames = AddRiderFrames(bank, rider, RiderHorse());
    scripts["Data\\Characters\\Rider.tfs"].push_back(FigureProfile(rider.scripts[0].second, riderFrames, kRiderBox));

    // The PCs' figures bear each other and the townsfolk; the soldiers are only borne.
    for (size_t i = 0; i < 3 && i < figures.size(); i++)
    {
        const bool bearer = i < 2;
        const CarryFrames carry = AddCarryFrames(bank, figures[i], bearer);
        for (const auto& [file, profile] : figures[i].scripts)
            for (TFSpriteScriptProfile& p : scripts[std::string("Data\\Characters\\") + file + ".tfs"])
                if (p.name == profile)
                    AddCarrySequences(p, figureFrames[i], carry, bearer);
    }

    // The PCs lay ale out; the soldiers on foot drink it, and the rider leans down from the saddle
    // for it and drinks there.
    auto addAle = [&](const Figure& figure, const FigureFrames& frames, bool drinker)
    {
        const AleFrames ale = AddAleFrames(bank, figure, drinker);
        for (const auto& [file, profile] : figure.scripts)
            for (TFSpriteScriptProfile& p : scripts[std::string("Data\\Characters\\") + file + ".tfs"])
                if (p.name == profile)
                    AddAleSequences(p, frames, ale, drinker);
    };
    for (size_t i = 0; i < 2 && i < figures.size(); i++)
        addAle(figures[i], figureFrames[i], false);
    addAle(figures[2], figureFrames[2], true);
    addAle(bearer, bearerFrames, true);
    for (TFSpriteScriptProfile& p : scripts["Data\\Characters\\Rider.tfs"])
        for (int d = 0; d < 16; d++)
        {
            const int k = d / 2;
            TFSpriteScriptSequence s =
                MakeSequence(kDrinkAnimation, {riderFrames.stand[k], riderFrames.kneel[k], riderFrames.stand[k]}, 4, 0, 1);
            s.anchorX = kRiderBox.feetX;
            s.anchorY = kRiderBox.feetY - 34;
            p.sequences.push_back(s);
        }

    // Everyone on foot fights with a sword; the rider keeps his crouch in the saddle.
    auto addFight = [&](const Figure& figure)
    {
        const FightFrames fight = AddFightFrames(bank, figure);
        for (const auto& [file, profile] : figure.scripts)
            for (TFSpriteScriptProfile& p : scripts[std::string("Data\\Characters\\") + file + ".tfs"])
                if (p.name == profile)
                    AddFightSequences(p, fight);
    };
    for (const Figure& figure : figures)
        addFight(figure);
    addFight(bearer);
    // The hero and the sentries shoot, and are seen to hold the bow; the townsfolk's and the
    // shield bearer's frames stay as they are, which keeps the bank small.
    auto addBow = [&](const Figure& figure)
    {
        const BowFrames bow = AddBowFrames(bank, figure);
        for (const auto& [file, profile] : figure.scripts)
            for (TFSpriteScriptProfile& p : scripts[std::string("Data\\Characters\\") + file + ".tfs"])
                if (p.name == profile)
                    AddBowSequences(p, bow);
    };
    addBow(figures[0]);
    addBow(figures[2]);

    auto addDeeds = [&](const Figure& figure, const FigureFrames& frames, bool pc)
    {
        for (const auto& [file, profile] : figure.scripts)
            for (TFSpriteScriptProfile& p : scripts[std::string("Data\\Characters\\") + file + ".tfs"])
                if (p.name == profile)
                    AddDeedSequences(p, frames, pc);
    };
    for (size_t i = 0; i < figures.size(); i++)
        addDeeds(figures[i], figureFrames[i], i < 2);
    addDeeds(bearer, bearerFrames, false);

    // The hero takes up a shield for the two-person stance: raised (170), held (171), lowered
    // (172, 173: the lowering's action frame comes before its end, where the stance is left),
    // and stepping with it raised toward, away from and across his partner (174-177).
    // His figure otherwise carries none; these frames come after every other frame but the bonds'.
    Figure shielded = figures[0];
    shielded.shield = true;
    shielded.shieldFace = Rgb(150, 170, 196);
    shielded.shieldRim = Rgb(70, 56, 40);
    std::array<u32, 8> raised{};
    std::array<std::array<u32, kWalkFrames>, 8> stepping{};
    for (int d = 0; d < 8; d++)
    {
        raised[d] = bank.AddSpanFrame(ToImage(DrawFigure(shielded, d, Pose::Stand, 0, 0, true)));
        for (int i = 0; i < kWalkFrames; i++)
            stepping[d][i] =
                bank.AddSpanFrame(ToImage(DrawFigure(shielded, d, Pose::Walk, float(i) / kWalkFrames, 0, true)));
    }
    for (const auto& [file, profile] : figures[0].scripts)
        for (TFSpriteScriptProfile& p : scripts[std::string("Data\\Characters\\") + file + ".tfs"])
            if (p.name == profile)
                for (int d = 0; d < 16; d++)
                {
                    const int k = d / 2;
                    const std::vector<u32> walking(stepping[k].begin(), stepping[k].end());
                    std::vector<TFSpriteScriptSequence> stance = {
                        MakeSequence(kShieldRaise, {figureFrames[0].stand[k], raised[k], raised[k]}, 2, 0, 1),
                        MakeSequence(kShieldHeld, {raised[k]}, 12, 0, 0),
                        MakeSequence(kShieldLowerKeep, {raised[k], raised[k], raised[k]}, 2, 0, 1),
                        MakeSequence(kShieldLower, {raised[k], figureFrames[0].stand[k], figureFrames[0].stand[k]},
                                     2, 0, 1)};
                    for (u16 a : kShieldSteps)
                        stance.push_back(MakeSequence(a, walking, 1, 4, 0, {0, 4}));
                    for (TFSpriteScriptSequence& s : stance)
                    {
                        s.anchorX = FigureBox{}.feetX;
                        s.anchorY = FigureBox{}.feetY - 34;
                        p.sequences.push_back(s);
                    }
                }

    // Everyone on foot can be bound: the hero and the recruits, the townsfolk, the soldiers.
    auto addTied = [&](const Figure& figure)
    {
        const TiedFrames tied = AddTiedFrames(bank, figure);
        for (const auto& [file, profile] : figure.scripts)
            for (TFSpriteScriptProfile& p : scripts[std::string("Data\\Characters\\") + file + ".tfs"])
                if (p.name == profile)
                    AddTiedSequences(p, tied);
    };
    for (const Figure& figure : figures)
        addTied(figure);
    addTied(bearer);

    // The blip follows the NPCs' finished profiles: the soldiers' first, then the townsfolk's,
    // then the rider's.
    std::vector<const TFSpriteScriptProfile*> npcFigures;
    for (const auto& [file, name] : {std::pair<const char*, const char*>{"Sentry", "Sentry A"},
                                     {"Sentry", "Sentry Shield"}, {"Villager", "Villager A"}, {"Rider", "Rider A"}})
        for (const TFSpriteScriptProfile& p : scripts[std::string("Data\\Characters\\") + file + ".tfs"])
            if (p.name == name)
                npcFigures.push_back(&p);
    scripts["Data\\Characters\\blip00.tfs"].push_back(BlipProfile(blipFrame, npcFigures));

    VXFile::CreateDirectory("Data\\Animations\\Day");
    VXFile::CreateDirectory("Data\\Animations\\Night");
    bool ok = bank.Write(TFFrameHolder::kBankName, TFFrameHolder::kIndexName);
    const u32 stamp = bank.GetStamp();
    for (const auto& [path, profiles] : scripts)
        ok = TFSpriteScriptWriter::Write(path, stamp, profiles) && ok;
    return ok;
}

} // namespace demo
