#pragma once

// The demo level's scenery: a hearth fire and a flat shimmer of water, a pennant by the archery
// butt (furled until something raises it), a hand cart running back and forth on its own rail
// set south of the start slots, the archery butt and a lever with their scripts. The game's data
// places all of it; a test asks for it with TestContents (its sprites are drawn among the demo
// sprites).

#include "tools/DemoScenerySprites.h"
#include "tools/ElementChunkWriter.h"
#include "tools/RailWriter.h"

#include <functional>
#include <string>
#include <vector>

namespace demo_scenery
{

// The cart's route: three waypoints along y 1010, west to east.
constexpr int16_t kCartWest = 560, kCartMiddle = 760, kCartEast = 960, kCartY = 1010;

// The mission file's part of the scenery.
struct MissionScenery
{
    std::vector<level::LevelTarget> targets;
    std::vector<level::LevelMobile> carts;
    rail::Set cartRoute; // written after the patrols' sets when there is a cart
};

// What a test's level holds besides the game's own data (which places everything); `edit` may
// change the records before they are written (broken records).
struct Contents
{
    bool effects = false;
    bool cart = false;
    bool targets = false;
    std::function<void(MissionScenery&)> edit;
};

inline Contents& TestContents()
{
    static Contents contents;
    return contents;
}

inline level::EffectRecord Effect(const char* profile, int16_t x, int16_t y, uint16_t height)
{
    level::EffectRecord e;
    e.spriteFile = kSpriteFile;
    e.profile = profile;
    e.x = x;
    e.y = y;
    e.height = height;
    return e;
}

// The proto-level's effects: the hearth west of the start slots, a flat shimmer of water east
// of them, and the pennant by the butt, furled and inactive until the level raises it.
inline std::vector<level::EffectRecord> Effects()
{
    level::EffectRecord hearth = Effect("Hearth", 560, 860, 1);
    level::EffectRecord shimmer = Effect("Shimmer", 960, 840, 0);
    shimmer.alwaysLive = 1;
    level::EffectRecord flag = Effect("Flag", 1070, 930, 1);
    flag.active = 0;
    return {hearth, shimmer, flag};
}

// The cart's rail set: at the west end it stands a tick, faces east and rolls at 3; the middle
// has no commands; at the east end (going forward) it stands a tick, faces west, starts at 2 and
// speeds up to 5 by the middle. A facing comes after the animation, which shows facing 0.
inline rail::Set CartRoute()
{
    const rail::Block west = rail::Block{}.Pause(1).Animation(0).Direction(4).Speed(3.0f);
    const rail::Block east = rail::Block{}.Pause(1).Animation(0).Direction(12).Speed(2.0f).Accelerate(5.0f, 1);
    return {
        rail::WayPoint{kCartWest, kCartY, 65535, 0, false, rail::CommandData(west)},
        rail::WayPoint{kCartMiddle, kCartY, 65535, 0, false, ""},
        rail::WayPoint{kCartEast, kCartY, 65535, 0, false,
                       rail::CommandData({rail::Condition{1, {{100, east}}}})},
    };
}

// The cart on rail set `setId`, starting at the west end.
inline level::LevelMobile Cart(uint16_t setId)
{
    level::LevelMobile m;
    // The record names the frame's top-left corner: the cart's anchor (32, 38) lands on the waypoint.
    m.effects = {Effect("Cart", -32, -38, 0)};
    m.platform = {{-24, -10}, {24, -10}, {24, 10}, {-24, 10}};
    m.wayPointSet = setId;
    m.startIndex = 0;
    return m;
}

// The archery butt (arrows, stones, apples) and the lever beside it (pulled by hand or by one who
// knows levers), with their scripts.
inline std::vector<level::LevelTarget> Targets(uint16_t sectorId)
{
    auto target = [&](const char* profile, int16_t x, int16_t y, uint32_t mask, const char* script) {
        level::LevelTarget t;
        t.x = t.mapX = x;
        t.y = t.mapY = y;
        t.animation = 3;
        t.sectorId = sectorId;
        t.spriteFile = kSpriteFile;
        t.profile = profile;
        t.mask = mask;
        t.scriptClass = script;
        return t;
    };
    return {target("Butt", 1040, 930, 0x1 | 0x20 | 0x40, "DemoButt"), target("Lever", 1080, 890, 0x10 | 0x4, "DemoLever")};
}

// The mission's scenery: everything for the game's data (`full`), else what the test asked
// for; the cart's rail set takes id `railSetId`.
inline MissionScenery Mission(bool full, uint16_t railSetId, uint16_t sectorId)
{
    const Contents& asked = TestContents();
    MissionScenery m;
    if (full || asked.targets)
        m.targets = Targets(sectorId);
    if (full || asked.cart)
    {
        m.carts.push_back(Cart(railSetId));
        m.cartRoute = CartRoute();
    }
    if (asked.edit)
        asked.edit(m);
    return m;
}

} // namespace demo_scenery
