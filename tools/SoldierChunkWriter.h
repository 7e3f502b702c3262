#pragma once

// Writes a mission file's 'BORG' chunk (inside 'BOYZ'): the level's soldiers, one record each,
// byte for byte as the soldier's level reader reads them. Shared by the data tools, the tests,
// the benchmarks and the fuzz seeds.

#include "tools/ChunkWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace level
{

// One soldier placed by the level file.
struct LevelSoldier
{
    uint16_t x = 0, y = 0;
    uint32_t direction = 0;  // the low 4 bits are one of the 16 directions
    uint32_t startValue = 0; // kept by the soldier's mind
    uint16_t projectionArea = 65535; // index into the level's sight obstacles; 65535: none
    uint16_t sectorId = 65535;       // 65535: the grid's fallback motion area
    uint16_t layer = 0;
    uint32_t material = 0;
    uint32_t profile = 0; // row of the soldiers table
    uint8_t groupTaskExclusion = 0;
    uint32_t company = 0;
    uint32_t impairment = 0; // percent
    uint32_t money = 0;
    std::vector<uint16_t> group; // indices of the chunk's soldiers that follow this one
    uint16_t waypointValues[2] = {65535, 65535};
    // The script flag is written when a class name is given or when `scripted` asks for it
    // (an empty name then, which the reader refuses).
    bool scripted = false;
    std::string scriptClass;
};

inline void WriteLevelSoldier(ChunkWriter& w, const LevelSoldier& s)
{
    w.U16(s.x);
    w.U16(s.y);
    w.U32(s.direction);
    w.U32(s.startValue);
    w.U16(s.projectionArea);
    w.U16(s.sectorId);
    w.U16(s.layer);
    w.U32(s.material);
    w.U32(s.profile);
    w.U8(s.groupTaskExclusion);
    w.U32(s.company);
    w.U32(s.impairment);
    w.U32(s.money);
    w.U16(static_cast<uint16_t>(s.group.size()));
    for (uint16_t member : s.group)
        w.U16(member);
    w.U16(s.waypointValues[0]);
    w.U16(s.waypointValues[1]);
    const bool scripted = s.scripted || !s.scriptClass.empty();
    w.U8(scripted ? 1 : 0);
    if (scripted)
    {
        w.U16(static_cast<uint16_t>(s.scriptClass.size()));
        w.Bytes(s.scriptClass.data(), s.scriptClass.size());
    }
}

// 'BORG' version 4: u16 count, then the records.
inline void WriteLevelSoldiers(ChunkWriter& w, const std::vector<LevelSoldier>& soldiers)
{
    w.Begin("BORG", 4);
    w.U16(static_cast<uint16_t>(soldiers.size()));
    for (const LevelSoldier& s : soldiers)
        WriteLevelSoldier(w, s);
    w.End();
}

} // namespace level
