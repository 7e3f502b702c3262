#pragma once

// Writer of 'RAIL' (mission file): the level's waypoint sets, byte for byte as
// TFHikingGuide::LoadPathHunk reads them. Sector ids are the grid's (65535: none).

#include "tools/ChunkWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rail
{

struct WayPoint
{
    int16_t x = 0, y = 0;
    uint16_t sectorId = 65535;
    uint16_t layer = 0;
    bool script = false; // data names a script class
    std::string data;
};

using Set = std::vector<WayPoint>;

inline void WriteRail(ChunkWriter& w, const std::vector<Set>& sets)
{
    w.Begin("RAIL", 3);
    w.U16(static_cast<uint16_t>(sets.size()));
    for (const Set& set : sets)
    {
        w.U16(static_cast<uint16_t>(set.size()));
        for (const WayPoint& p : set)
        {
            w.S16(p.x);
            w.S16(p.y);
            w.U16(p.sectorId);
            w.U16(p.layer);
            w.U8(p.script ? 1 : 0);
            w.U16(static_cast<uint16_t>(p.data.size()));
            w.Bytes(p.data.data(), p.data.size());
        }
    }
    w.End();
}

} // namespace rail
