#pragma once

// Writer of the pathfinder's half of 'STAT' (movement classes, per layer and motion area the
// node groups, then the portals and their per-class records), byte for byte as
// TFPathFinder::LoadMotionHunk takes it, and of a whole 'STAT' chunk with the grid's half first.

#include "tools/ChunkWriter.h"
#include "tools/GridWriter.h"

#include <cstdint>
#include <vector>

namespace graph
{

struct Node
{
    std::vector<uint8_t> classQuadrants; // per movement class
    int16_t x = 0, y = 0;
    int16_t edge2x = 0, edge2y = 0, edge1x = 0, edge1y = 0;
    uint32_t doorMask = 0;
    std::vector<uint16_t> portals; // indices into Graph::portals
};

// A node's place: layer, area, group, node.
struct NodeRef
{
    uint16_t layer = 0, area = 0, group = 0, node = 0;
};

struct Portal
{
    NodeRef destination;
    NodeRef source;
    float cost = 0.0f;
    uint32_t doorMask = 0;
    std::vector<uint16_t> records; // per movement class, indices into Graph::records
};

struct ClassRecord
{
    uint8_t kind = 0; // 255: no record
    uint8_t entryQuadrants = 0;
    std::vector<uint8_t> sourceQuadrants;
    std::vector<uint8_t> destinationQuadrants;
};

using Group = std::vector<Node>;
using Area = std::vector<Group>;

struct Graph
{
    std::vector<std::pair<float, float>> classes; // half width, half height
    std::vector<std::vector<Area>> layers;        // one list of areas per layer
    std::vector<Portal> portals;
    std::vector<ClassRecord> records;
};

class GraphWriter
{
public:
    static void WriteMotionHunk(ChunkWriter& w, const Graph& g)
    {
        w.U16(static_cast<uint16_t>(g.classes.size()));
        for (const auto& [hw, hh] : g.classes)
        {
            w.F32(hw);
            w.F32(hh);
        }
        w.U16(static_cast<uint16_t>(g.layers.size()));
        for (const auto& areas : g.layers)
        {
            w.U16(static_cast<uint16_t>(areas.size()));
            for (const Area& area : areas)
            {
                w.U16(static_cast<uint16_t>(area.size()));
                for (const Group& group : area)
                {
                    w.U16(static_cast<uint16_t>(group.size()));
                    for (const Node& n : group)
                        WriteNode(w, n);
                }
            }
        }
        w.U16(static_cast<uint16_t>(g.portals.size()));
        for (const Portal& p : g.portals)
        {
            for (const NodeRef& r : {p.destination, p.source})
            {
                w.U16(r.layer);
                w.U16(r.area);
                w.U16(r.group);
                w.U16(r.node);
            }
            w.F32(p.cost);
            w.U32(p.doorMask);
            w.U16(static_cast<uint16_t>(p.records.size()));
            for (uint16_t r : p.records)
                w.U16(r);
        }
        w.U16(static_cast<uint16_t>(g.records.size()));
        for (const ClassRecord& r : g.records)
        {
            w.U8(r.kind);
            if (r.kind == 255)
                continue;
            w.U8(r.entryQuadrants);
            WriteBytes(w, r.sourceQuadrants);
            WriteBytes(w, r.destinationQuadrants);
        }
    }

    // A whole 'STAT' chunk: the grid's motion areas, then the graph.
    static void WriteStatHunk(ChunkWriter& w, const std::vector<std::vector<grid::MotionArea>>& areas, const Graph& g)
    {
        w.Begin("STAT", 2);
        grid::GridWriter::WriteMotionAreas(w, areas);
        WriteMotionHunk(w, g);
        w.End();
    }

private:
    // A u16 count, then the bytes.
    static void WriteBytes(ChunkWriter& w, const std::vector<uint8_t>& bytes)
    {
        w.U16(static_cast<uint16_t>(bytes.size()));
        for (uint8_t b : bytes)
            w.U8(b);
    }

    static void WriteNode(ChunkWriter& w, const Node& n)
    {
        WriteBytes(w, n.classQuadrants);
        w.S16(n.x);
        w.S16(n.y);
        w.S16(n.edge2x);
        w.S16(n.edge2y);
        w.S16(n.edge1x);
        w.S16(n.edge1y);
        w.U32(n.doorMask);
        w.U16(static_cast<uint16_t>(n.portals.size()));
        for (uint16_t p : n.portals)
            w.U16(p);
    }
};

} // namespace graph
