#pragma once

// Writes a mission file's 'TOTO' chunk (inside 'BOYZ'): the player characters the level places
// itself, one record each, byte for byte as the PC's level reader reads them. Shared by the data
// tools, the tests and the fuzz seeds.

#include "tools/ChunkWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace level
{

// One PC placed by the level file.
struct LevelCharacter
{
    int16_t x = 0, y = 0;
    uint32_t direction = 0; // the low 4 bits are one of the 16 directions
    uint32_t initialAction = 0;
    uint16_t projectionArea = 65535; // index into the level's sight obstacles; 65535: none
    uint16_t sectorId = 65535;       // 65535: the grid's fallback motion area
    uint16_t layer = 0;
    uint32_t material = 0;
    uint32_t character = 0; // row of the characters table
    uint32_t spare = 0;
    // The script flag is written when a class name is given or when `scripted` asks for it
    // (an empty name then, which the reader refuses).
    bool scripted = false;
    std::string scriptClass;
};

inline void WriteLevelCharacter(ChunkWriter& w, const LevelCharacter& c)
{
    w.S16(c.x);
    w.S16(c.y);
    w.U32(c.direction);
    w.U32(c.initialAction);
    w.U16(c.projectionArea);
    w.U16(c.sectorId);
    w.U16(c.layer);
    w.U32(c.material);
    w.U32(c.character);
    w.U32(c.spare);
    const bool scripted = c.scripted || !c.scriptClass.empty();
    w.U8(scripted ? 1 : 0);
    if (scripted)
    {
        w.U16(static_cast<uint16_t>(c.scriptClass.size()));
        w.Bytes(c.scriptClass.data(), c.scriptClass.size());
    }
}

// 'TOTO' version 2: u16 count, then the records.
inline void WriteLevelCharacters(ChunkWriter& w, const std::vector<LevelCharacter>& characters)
{
    w.Begin("TOTO", 2);
    w.U16(static_cast<uint16_t>(characters.size()));
    for (const LevelCharacter& c : characters)
        WriteLevelCharacter(w, c);
    w.End();
}

} // namespace level
