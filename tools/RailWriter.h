#pragma once

// Writer of 'RAIL' (mission file): the level's waypoint sets, byte for byte as
// TFHikingGuide::LoadPathHunk reads them. Sector ids are the grid's (65535: none). Waypoints of
// moving scenery carry command blocks, built with Block and CommandData.

#include "tools/ChunkWriter.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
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

// Commands of moving scenery, appended to a block's bytes.
struct Block
{
    std::string bytes;

    Block& Raw(uint8_t b)
    {
        bytes.push_back(static_cast<char>(b));
        return *this;
    }
    Block& Word(uint16_t v)
    {
        return Raw(static_cast<uint8_t>(v & 0xFF)).Raw(static_cast<uint8_t>(v >> 8));
    }
    Block& Float(float v)
    {
        char b[4];
        std::memcpy(b, &v, 4);
        bytes.append(b, 4);
        return *this;
    }
    Block& Animation(uint16_t a) { return Raw(128).Word(a); }
    Block& Speed(float v) { return Raw(129).Float(v); }
    Block& Accelerate(float target, uint16_t wayPoint) { return Raw(130).Float(target).Word(wayPoint); }
    Block& Pause(uint16_t v) { return Raw(131).Word(v); }
    Block& Direction(uint16_t d) { return Raw(134).Word(d); }
};

// A choice among blocks: (percentage, block) entries.
using Choice = std::vector<std::pair<uint8_t, Block>>;

// One condition: 1 travelling forward, 2 backward, anything else always.
struct Condition
{
    uint8_t direction = 0;
    Choice choice;
};

// A waypoint's command data: the header (1 or 2 conditions), their tables, then the blocks.
inline std::string CommandData(const std::vector<Condition>& conditions)
{
    std::string out;
    auto word = [&](size_t at, uint16_t v) {
        out[at] = static_cast<char>(v & 0xFF);
        out[at + 1] = static_cast<char>(v >> 8);
    };
    out.resize(2 + conditions.size() * 3);
    word(0, static_cast<uint16_t>(conditions.size()));
    for (size_t c = 0; c < conditions.size(); ++c)
    {
        out[2 + c * 3] = static_cast<char>(conditions[c].direction);
        word(3 + c * 3, static_cast<uint16_t>(out.size()));
        const size_t table = out.size();
        out.resize(table + 2 + conditions[c].choice.size() * 3);
        word(table, static_cast<uint16_t>(conditions[c].choice.size()));
        for (size_t e = 0; e < conditions[c].choice.size(); ++e)
        {
            const auto& [percent, block] = conditions[c].choice[e];
            out[table + 2 + e * 3] = static_cast<char>(percent);
            word(table + 3 + e * 3, static_cast<uint16_t>(out.size()));
            const size_t at = out.size();
            out.resize(at + 2);
            word(at, static_cast<uint16_t>(block.bytes.size()));
            out += block.bytes;
        }
    }
    return out;
}

// The common case: one block whatever the direction.
inline std::string CommandData(const Block& block)
{
    return CommandData({Condition{0, Choice{{100, block}}}});
}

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
