#pragma once

// Writes a mission file's 'OILE' chunk (inside 'BOYZ'): the level's townsfolk, one record each,
// byte for byte as the civilian's level reader reads them. Shared by the data tools, the tests
// and the fuzz seeds.

#include "tools/ChunkWriter.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace level
{

// One civilian placed by the level file.
struct LevelCivilian
{
    uint16_t x = 0, y = 0;
    uint32_t direction = 0;          // the low 4 bits are one of the 16 directions
    uint32_t startValue = 0;         // the mind's initial action
    uint16_t projectionArea = 65535; // index into the level's sight obstacles; 65535: none
    uint16_t sectorId = 65535;       // 65535: the grid's fallback motion area
    uint16_t layer = 0;
    uint32_t material = 0;
    uint32_t profile = 0;            // row of the civilians table
    uint16_t route = 65535;          // the waypoint set the civilian walks; 65535: a post
    uint32_t money = 0;
    // Written only for a beggar's profile (`beggar`): ten lists of scroll indices.
    bool beggar = false;
    std::array<std::vector<uint16_t>, 10> hints;
    // The script flag is written when a class name is given or when `scripted` asks for it.
    bool scripted = false;
    std::string scriptClass;
};

inline void WriteLevelCivilian(ChunkWriter& w, const LevelCivilian& c)
{
    w.U16(c.x);
    w.U16(c.y);
    w.U32(c.direction);
    w.U32(c.startValue);
    w.U16(c.projectionArea);
    w.U16(c.sectorId);
    w.U16(c.layer);
    w.U32(c.material);
    w.U32(c.profile);
    w.U16(c.route);
    w.U32(c.money);
    if (c.beggar)
        for (const std::vector<uint16_t>& list : c.hints)
        {
            w.U16(static_cast<uint16_t>(list.size()));
            for (uint16_t scroll : list)
                w.U16(scroll);
        }
    const bool scripted = c.scripted || !c.scriptClass.empty();
    w.U8(scripted ? 1 : 0);
    if (scripted)
    {
        w.U16(static_cast<uint16_t>(c.scriptClass.size()));
        w.Bytes(c.scriptClass.data(), c.scriptClass.size());
    }
}

// 'OILE' version 3: u16 count, then the records.
inline void WriteLevelCivilians(ChunkWriter& w, const std::vector<LevelCivilian>& civilians)
{
    w.Begin("OILE", 3);
    w.U16(static_cast<uint16_t>(civilians.size()));
    for (const LevelCivilian& c : civilians)
        WriteLevelCivilian(w, c);
    w.End();
}

} // namespace level
