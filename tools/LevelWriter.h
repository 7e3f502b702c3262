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

// An effect's record ('FLIM' and the head of a patch record): its sprite (script file and
// profile, placement), drawing flags and mask points.
struct EffectRecord
{
    std::string spriteFile, profile;
    int16_t x = 0, y = 0;
    uint16_t height = 0;
    uint8_t drawBlended = 1, active = 1, alwaysLive = 0;
    grid::Polygon maskPoints;
};

inline void WriteEffectRecord(ChunkWriter& w, const EffectRecord& e)
{
    WriteName(w, e.spriteFile);
    WriteName(w, e.profile);
    w.S16(e.x);
    w.S16(e.y);
    w.U16(e.height);
    w.U8(e.drawBlended);
    w.U8(e.active);
    w.U8(e.alwaysLive);
    w.U8(0);
    w.U16(static_cast<uint16_t>(e.maskPoints.size()));
    for (const grid::Point& p : e.maskPoints)
    {
        w.S16(p.x);
        w.S16(p.y);
    }
    w.U8(0);
}

// A switchable piece of the background ('TUPO'): its look, what it switches in each state, the
// zone whose outline PCs cross to switch it, and the doors that follow it.
struct PatchRecord
{
    struct MaskRef
    {
        uint16_t layer, index;
    };
    EffectRecord effect;
    uint8_t switchable = 1;
    uint32_t portal = 0; // 0: no passage; else 2 x door + 1
    uint16_t portalSector = 0, portalLayer = 0;
    uint8_t showInState0 = 1, hasTransition = 0, showInState1 = 0;
    int16_t x = 0, y = 0;
    uint16_t value = 0;
    uint8_t reversible = 1, graphicSwap = 0;
    std::vector<MaskRef> masksOn, masksOff;
    std::vector<uint16_t> obstaclesOn, obstaclesOff;
    grid::Polygon floorOn, extraOn, floorOff, extraOff, trigger, secondTrigger;
    uint8_t doorMode = 0, doorMode2 = 0;
    std::vector<uint16_t> doors;
    uint16_t layer = 0;
};

inline void WritePatchRecord(ChunkWriter& w, const PatchRecord& p)
{
    WriteEffectRecord(w, p.effect);
    w.U8(p.switchable);
    w.U32(p.portal);
    if (p.portal)
    {
        w.U16(p.portalSector);
        w.U16(p.portalLayer);
    }
    w.U8(p.showInState0);
    w.U8(p.hasTransition);
    w.U8(p.showInState1);
    w.S16(p.x);
    w.S16(p.y);
    w.U16(p.value);
    w.U16(p.layer);
    w.U8(p.reversible);
    w.U8(p.graphicSwap);
    auto masks = [&](const std::vector<PatchRecord::MaskRef>& list)
    {
        w.U16(static_cast<uint16_t>(list.size()));
        for (const PatchRecord::MaskRef& m : list)
        {
            w.U16(m.layer);
            w.U16(m.index);
        }
    };
    auto indices = [&](const std::vector<uint16_t>& list)
    {
        w.U16(static_cast<uint16_t>(list.size()));
        for (uint16_t i : list)
            w.U16(i);
    };
    masks(p.masksOn);
    indices(p.obstaclesOn);
    grid::GridWriter::WritePolygon(w, p.floorOn);
    grid::GridWriter::WritePolygon(w, p.extraOn);
    masks(p.masksOff);
    indices(p.obstaclesOff);
    grid::GridWriter::WritePolygon(w, p.floorOff);
    grid::GridWriter::WritePolygon(w, p.extraOff);
    grid::GridWriter::WritePolygon(w, p.trigger);
    grid::GridWriter::WritePolygon(w, p.secondTrigger);
    w.U8(p.doorMode);
    w.U8(p.doorMode2);
    indices(p.doors);
    w.U16(p.layer);
}

// 'TUPO' (proto-level): the patches.
inline void WritePatches(ChunkWriter& w, const std::vector<PatchRecord>& patches)
{
    w.Begin("TUPO", 3);
    w.U16(static_cast<uint16_t>(patches.size()));
    for (const PatchRecord& p : patches)
        WritePatchRecord(w, p);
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
