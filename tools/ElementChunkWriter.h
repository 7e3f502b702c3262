#pragma once

// Writes the chunks of the things lying on a level: 'ZORG' (bonuses and relics), 'SKRO'
// (scrolls), 'TING' (moving scenery with its 'FLIM' and 'WOAW'), 'BOOM' (scripted targets) and
// the proto-level's 'FLIM' (scenery effects),
// byte for byte as the engine's readers read them. Shared by the data tools, the tests and the
// fuzz seeds.

#include "tools/ChunkWriter.h"
#include "tools/GridWriter.h"
#include "tools/LevelWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace level
{

// Bonus kinds of the mission file.
enum BonusKind : uint16_t
{
    BonusArrows = 0,
    BonusStones = 1,
    BonusApples = 2,
    BonusAle = 3,
    BonusFood = 4,
    BonusPlants = 5,
    BonusNets = 6,
    BonusWaspsNest = 7,
    BonusPurses = 8,
    BonusRansomGold = 9,
    BonusClover = 10,
    BonusShield = 11,
    BonusFirstRelic = 12, // 12 to 18
};

// One bonus placed by the mission file.
struct LevelBonus
{
    uint16_t kind = BonusArrows;
    uint16_t state = 1; // pieces, the shield's look, or the ransom gold's amount (1-5 pick 100 to 5000)
    uint16_t x = 0, y = 0;
    uint32_t direction = 0;
    uint16_t projectionArea = 65535; // 65535: none
    uint16_t sectorId = 65535;       // 65535: the grid's fallback sector
    uint16_t layer = 0;
};

inline void WriteLevelBonus(ChunkWriter& w, const LevelBonus& b)
{
    w.U16(b.kind);
    w.U16(b.state);
    w.U16(b.x);
    w.U16(b.y);
    w.U32(b.direction);
    w.U32(0);
    w.U16(b.projectionArea);
    w.U16(b.sectorId);
    w.U16(b.layer);
}

// 'ZORG' version 2: u16 count, then 22-byte records.
inline void WriteLevelBonuses(ChunkWriter& w, const std::vector<LevelBonus>& bonuses)
{
    w.Begin("ZORG", 2);
    w.U16(static_cast<uint16_t>(bonuses.size()));
    for (const LevelBonus& b : bonuses)
        WriteLevelBonus(w, b);
    w.End();
}

// One scroll placed by the mission file.
struct LevelScroll
{
    uint16_t x = 0, y = 0;
    uint32_t direction = 0;
    uint16_t projectionArea = 65535;
    uint16_t sectorId = 65535;
    uint16_t layer = 0;
    uint8_t presence[3] = {1, 1, 1}; // there at difficulty 0, 1, 2
    uint8_t altLook = 0;
    uint8_t revealed = 0;
    // The script flag is written when a class name is given or when `scripted` asks for it (an
    // empty name then, which the reader refuses).
    bool scripted = false;
    std::string scriptClass;
};

inline void WriteLevelScroll(ChunkWriter& w, const LevelScroll& s)
{
    w.U16(s.x);
    w.U16(s.y);
    w.U32(s.direction);
    w.U32(0);
    w.U16(s.projectionArea);
    w.U16(s.sectorId);
    w.U16(s.layer);
    for (uint8_t p : s.presence)
        w.U8(p);
    w.U8(s.altLook);
    w.U8(s.revealed);
    const bool scripted = s.scripted || !s.scriptClass.empty();
    w.U8(scripted ? 1 : 0);
    if (scripted)
    {
        w.U16(static_cast<uint16_t>(s.scriptClass.size()));
        w.Bytes(s.scriptClass.data(), s.scriptClass.size());
    }
}

// 'SKRO' version 4: u16 count, then the records.
inline void WriteLevelScrolls(ChunkWriter& w, const std::vector<LevelScroll>& scrolls)
{
    w.Begin("SKRO", 4);
    w.U16(static_cast<uint16_t>(scrolls.size()));
    for (const LevelScroll& s : scrolls)
        WriteLevelScroll(w, s);
    w.End();
}

// 'FLIM' version 2: u16 count, then the effect records.
inline void WriteLevelEffects(ChunkWriter& w, const std::vector<EffectRecord>& effects)
{
    w.Begin("FLIM", 2);
    w.U16(static_cast<uint16_t>(effects.size()));
    for (const EffectRecord& e : effects)
        WriteEffectRecord(w, e);
    w.End();
}

// One moving scenery element: the effects that show it (points relative to the start waypoint),
// the sight obstacles and the platform polygon that ride with it, and its route.
struct LevelMobile
{
    std::vector<EffectRecord> effects;
    std::vector<grid::SightObstacle> obstacles;
    grid::Polygon platform;
    bool pickable = false;
    bool orientable = false;
    int16_t pickX = 0, pickY = 0;
    uint16_t wayPointSet = 0;
    uint32_t startIndex = 0;
    uint16_t projectionArea = 65535;
};

inline void WriteLevelMobile(ChunkWriter& w, const LevelMobile& m)
{
    WriteLevelEffects(w, m.effects);
    w.Begin("WOAW", 3);
    w.U16(static_cast<uint16_t>(m.obstacles.size()));
    for (const grid::SightObstacle& o : m.obstacles)
        grid::GridWriter::WriteSightObstacle(w, o);
    w.End();
    w.U8(0);
    w.U16(static_cast<uint16_t>(m.platform.size()));
    for (const grid::Point& p : m.platform)
    {
        w.S16(p.x);
        w.S16(p.y);
    }
    w.U8(0);
    w.S16(0);
    w.S16(0);
    w.U8(m.pickable ? 1 : 0);
    if (m.pickable)
    {
        w.S16(m.pickX);
        w.S16(m.pickY);
    }
    w.U8(m.orientable ? 1 : 0);
    if (m.orientable)
    {
        w.S16(m.pickX);
        w.S16(m.pickY);
    }
    w.U16(m.wayPointSet);
    w.U32(m.startIndex);
    w.U32(0);
    w.U16(m.projectionArea);
}

// 'TING' version 3: u16 count, then the mobiles.
inline void WriteLevelMobiles(ChunkWriter& w, const std::vector<LevelMobile>& mobiles)
{
    w.Begin("TING", 3);
    w.U16(static_cast<uint16_t>(mobiles.size()));
    for (const LevelMobile& m : mobiles)
        WriteLevelMobile(w, m);
    w.End();
}

// One scripted target of the mission file.
struct LevelTarget
{
    int16_t x = 0, y = 0;  // world point
    int16_t height = 0;    // negative: derive the world position from the map point
    uint32_t direction = 0;
    uint32_t animation = 0;
    uint16_t projectionArea = 65535;
    uint16_t sectorId = 65535;
    uint16_t layer = 0;
    std::string spriteFile, profile;
    uint32_t mask = 0;
    int16_t mapX = 0, mapY = 0;
    grid::Polygon maskPoints;
    uint8_t drawBlended = 1;
    bool scripted = false; // written with the class name, also when the name is empty
    std::string scriptClass;
};

inline void WriteLevelTarget(ChunkWriter& w, const LevelTarget& t)
{
    w.S16(t.x);
    w.S16(t.y);
    w.S16(t.height);
    w.U32(t.direction);
    w.U32(t.animation);
    w.U16(t.projectionArea);
    w.U16(t.sectorId);
    w.U16(t.layer);
    WriteName(w, t.spriteFile);
    WriteName(w, t.profile);
    w.U32(t.mask);
    w.S16(t.mapX);
    w.S16(t.mapY);
    w.U16(0);
    w.U16(0);
    w.U8(0);
    w.U16(static_cast<uint16_t>(t.maskPoints.size()));
    for (const grid::Point& p : t.maskPoints)
    {
        w.S16(p.x);
        w.S16(p.y);
    }
    w.U8(0);
    w.U8(t.drawBlended);
    const bool scripted = t.scripted || !t.scriptClass.empty();
    w.U8(scripted ? 1 : 0);
    if (scripted)
        WriteName(w, t.scriptClass);
}

// 'BOOM' version 5 (a sub-chunk of 'BOYZ'): u16 count, then the targets.
inline void WriteLevelTargets(ChunkWriter& w, const std::vector<LevelTarget>& targets)
{
    w.Begin("BOOM", 5);
    w.U16(static_cast<uint16_t>(targets.size()));
    for (const LevelTarget& t : targets)
        WriteLevelTarget(w, t);
    w.End();
}

} // namespace level
