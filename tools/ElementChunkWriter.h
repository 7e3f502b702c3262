#pragma once

// Writes the mission file's chunks of the things lying on a level: 'ZORG' (bonuses and relics),
// byte for byte as the engine's readers read them. Shared by the data tools, the tests and the
// fuzz seeds.

#include "tools/ChunkWriter.h"

#include <cstdint>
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

} // namespace level
