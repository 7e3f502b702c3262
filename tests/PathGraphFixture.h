#pragma once

// A small sector graph that the path tests of the world and the engine share: one meadow of
// 1280 x 960 with a square block (300..400) whose four outside corners are the nodes, each
// joined to its two neighbours around the block; one body class of half size 10.

#include "tools/DemoGrid.h"
#include "tools/GraphWriter.h"
#include "tools/GridWriter.h"
#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXFile.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPathFinder.h"

#include <cstdint>
#include <string>

namespace path_fixture
{

inline grid::MotionArea SquareBlockMeadow()
{
    grid::MotionArea meadow;
    meadow.polygon = grid::DemoRect(0, 0, 1279, 959);
    meadow.subSectors = {{0, grid::DemoRect(300, 300, 400, 400)}};
    return meadow;
}

inline graph::Graph SquareBlockGraph()
{
    graph::Graph g;
    g.classes = {{10, 10}};
    struct Corner
    {
        int16_t x, y, sx, sy;
        uint8_t q;
    };
    const Corner corners[4] = {{300, 300, -1, -1, 1}, {400, 300, 1, -1, 2}, {400, 400, 1, 1, 4}, {300, 400, -1, 1, 8}};
    graph::Group group;
    for (uint16_t i = 0; i < 4; ++i)
    {
        const Corner& c = corners[i];
        // Edges chosen so that points beyond either side of the corner face it.
        graph::Node n{{c.q}, c.x, c.y, c.sy, 0, 0, static_cast<int16_t>(-c.sx), 0, {}};
        for (uint16_t next : {static_cast<uint16_t>((i + 1) % 4), static_cast<uint16_t>((i + 3) % 4)})
        {
            n.portals.push_back(static_cast<uint16_t>(g.portals.size()));
            g.portals.push_back({{0, 0, 0, next}, {0, 0, 0, i}, 100.0f, 0, {static_cast<uint16_t>(g.records.size())}});
            g.records.push_back({1, corners[next].q, {c.q}, {corners[next].q}});
        }
        group.push_back(n);
    }
    g.layers = {{{group}}};
    return g;
}

// The whole 'STAT' chunk of the fixture.
inline void WriteSquareBlockStat(ChunkWriter& w)
{
    graph::GraphWriter::WriteStatHunk(w, {{SquareBlockMeadow()}}, SquareBlockGraph());
}

// Reads a written 'STAT' chunk of the fixture into a new grid and its pathfinder, as a level
// load does; false when the file does not open.
inline bool ReadSquareBlockStat(const std::string& path, TFFastFindGrid& grid, TFPathFinder& paths)
{
    TFFastFindGrid::ResetIdCounters();
    grid.SetSize(20, 15);
    VXFile file;
    if (file.Open(path, VXFILE_READ) != VXFILE_OK)
        return false;
    OpenChunk(file, MakeChunkId("STAT"), 2);
    grid.LoadMotionAreas(file);
    paths.LoadMotionHunk(file);
    CloseChunk(file);
    grid.Compact();
    return true;
}

} // namespace path_fixture
