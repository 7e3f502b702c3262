#pragma once

// Writes the mission file's chunks of the things lying on a level: 'ZORG' (bonuses and relics)
// and 'SKRO' (scrolls),
// byte for byte as the engine's readers read them. Shared by the data tools, the tests and the
// fuzz seeds.

#include "tools/ChunkWriter.h"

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

} // namespace level
