#pragma once

// Writes the engine's records of level files (proto-level ".tfp" and mission ".tfm") byte for
// byte as the engine's level loader reads them, on top of the chunk writer; the grid's hunks are
// the grid writer's. Shared by the data tools and the tests. Sector ids are implicit in level
// files: every sector the readers construct takes the next id, in the order the grid writer
// documents, and records refer to sectors by it.

#include "tools/ChunkWriter.h"
#include "tools/GraphWriter.h"
#include "tools/GridWriter.h"

#include <string>
#include <utility>
#include <vector>

namespace level
{

inline void WriteName(ChunkWriter& w, const std::string& name)
{
    w.U16(static_cast<uint16_t>(name.size()));
    w.Bytes(name.data(), name.size());
}

// 'FOOT' (mission file, first inside 'DUTY'): level stamp, ambiance bit, map name.
inline void WriteFoot(ChunkWriter& w, uint32_t stamp, uint32_t ambiance, const std::string& mapName)
{
    w.Begin("FOOT", 4);
    w.U32(stamp);
    w.U32(ambiance);
    WriteName(w, mapName);
    w.U32(0);
    w.End();
}

// 'SPOK' (proto-level): level stamp, the level flag and the default ground material.
inline void WriteSpok(ChunkWriter& w, uint32_t stamp, uint8_t levelFlag, uint32_t defaultMaterial)
{
    w.Begin("SPOK", 3);
    w.U32(stamp);
    w.U8(levelFlag);
    w.U32(defaultMaterial);
    w.End();
}

// One start record of 'SCOT'.
struct StartRecord
{
    uint16_t x = 0, y = 0;
    uint32_t direction = 0;
    uint32_t initialAction = 0;
    uint16_t projectionArea = 65535;
    uint16_t sectorId = 65535;
    uint16_t layer = 0;
    uint32_t material = 9; // 9 or more: the level's default material
    uint16_t flags = 0;    // bit i becomes bit 0 of byte i
    std::string scriptReference;
    uint8_t recordByte = 0;
};

// 'SCOT' (inside 'BOYZ'): the gang's start records.
inline void WriteScot(ChunkWriter& w, const std::vector<StartRecord>& records)
{
    w.Begin("SCOT", 4);
    w.U16(static_cast<uint16_t>(records.size()));
    for (const StartRecord& r : records)
    {
        w.U16(r.x);
        w.U16(r.y);
        w.U32(r.direction);
        w.U32(r.initialAction);
        w.U16(r.projectionArea);
        w.U16(r.sectorId);
        w.U16(r.layer);
        w.U32(r.material);
        for (int bit = 0; bit < 10; ++bit)
            w.U8(static_cast<uint8_t>((r.flags >> bit) & 1));
        w.U8(r.scriptReference.empty() ? 0 : 1);
        if (!r.scriptReference.empty())
            WriteName(w, r.scriptReference);
        w.U8(r.recordByte);
    }
    w.End();
}

// 'CAVE' (mission): per building of the grid, in order, its tenants (indices into the list of
// every element) and its flag.
inline void WriteCave(ChunkWriter& w, const std::vector<std::vector<uint16_t>>& tenantsPerBuilding)
{
    w.Begin("CAVE", 3);
    w.U16(static_cast<uint16_t>(tenantsPerBuilding.size()));
    for (const auto& tenants : tenantsPerBuilding)
    {
        w.U16(static_cast<uint16_t>(tenants.size()));
        for (uint16_t index : tenants)
            w.U16(index);
        w.U8(0);
    }
    w.End();
}

// A counted chunk with no records (u16 count 0): effects, patches, bonuses, scrolls, mobiles
// and the actor kinds, until their records are written.
inline void WriteEmptyCounted(ChunkWriter& w, const char (&id)[5], uint32_t version)
{
    w.Begin(id, version);
    w.U16(0);
    w.End();
}

// 'STAT' (proto-level): the grid's motion areas, then the sector graph's half with the movement
// classes' body sizes and, per area, no node groups, portals or records (no baked graph yet).
inline void WriteStat(ChunkWriter& w, const std::vector<std::vector<grid::MotionArea>>& layers,
                      const std::vector<std::pair<float, float>>& classHalfSizes)
{
    graph::Graph g;
    g.classes = classHalfSizes;
    for (const auto& areas : layers)
        g.layers.emplace_back(areas.size());
    graph::GraphWriter::WriteStatHunk(w, layers, g);
}

// One sound source of 'LOUD': a point or a line of points (or a sound heard everywhere), what it
// plays and how. Volumes are percent; randomSteps is the file's value (the reader adds 1).
struct SoundSourceRecord
{
    uint32_t soundId = 0;
    uint8_t active = 1;
    uint8_t playMode = 1; // 0 once, 1 loop, 2 again after a random delay, 3 once and then gone
    uint16_t randomMinimum = 0, randomMaximum = 0, randomSteps = 0;
    uint8_t global = 0;
    uint16_t nearDistance = 0, farDistance = 0;
    std::vector<std::pair<int16_t, int16_t>> points;
    uint16_t nearVolume = 100, farVolume = 0;
    uint16_t noiseRadius = 0;
    uint8_t altitude = 3;
    uint32_t ambianceMask = 0xFFFFFFFF;
};

// 'LOUD' (proto-level, version 2): the map's sound sources.
inline void WriteLoud(ChunkWriter& w, const std::vector<SoundSourceRecord>& sources)
{
    w.Begin("LOUD", 2);
    w.U16(static_cast<uint16_t>(sources.size()));
    for (const SoundSourceRecord& s : sources)
    {
        w.U32(s.soundId);
        w.U8(s.active);
        w.U8(s.playMode);
        if (s.playMode == 2)
        {
            w.U16(s.randomMinimum);
            w.U16(s.randomMaximum);
            w.U16(s.randomSteps);
        }
        w.U8(s.global);
        if (!s.global)
        {
            w.U16(s.nearDistance);
            w.U16(s.farDistance);
            w.U8(0);
            w.U16(static_cast<uint16_t>(s.points.size()));
            for (const auto& [x, y] : s.points)
            {
                w.S16(x);
                w.S16(y);
            }
            w.U8(0);
            w.U16(s.nearVolume);
            w.U16(s.farVolume);
            w.U16(s.noiseRadius);
        }
        w.U8(s.altitude);
        w.U32(s.ambianceMask);
    }
    w.End();
}

} // namespace level
