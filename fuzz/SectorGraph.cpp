// The pathfinder's half of 'STAT' (movement classes, node groups, portals and their per-class
// records) after a fixed grid half, then door states and searches over what it built, each held
// against the plain form of the search.
#include "fuzz/FuzzTarget.h"

#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXFile.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFMotionAreaEntry.h"
#include "game/world/TFPathFinder.h"
#include "game/world/TFSectorMotionArea.h"
#include "tests/PathGraphFixture.h"
#include "tests/PathSearchReference.h"

#include <string>
#include <utility>
#include <vector>

void FuzzOneInput(const uint8_t* data, size_t size)
{
    ChunkStack::Entries().clear(); // a fatal end leaves the last input's chunks open
    ChunkWriter w;
    w.Begin("STAT", 2);
    grid::GridWriter::WriteMotionAreas(w, {{path_fixture::SquareBlockMeadow()}});
    w.Bytes(data, size);
    w.End();
    const std::string path = WriteFuzzFile("graph.dat", w.Data().data(), w.Data().size());
    TFFastFindGrid::ResetIdCounters();
    TFFastFindGrid grid;
    grid.SetSize(20, 15);
    TFPathFinder paths(grid);
    VXFile file;
    if (file.Open(path, VXFILE_READ) != VXFILE_OK)
        return;
    OpenChunk(file, MakeChunkId("STAT"), 2);
    grid.LoadMotionAreas(file);
    paths.LoadMotionHunk(file);
    CloseChunk(file);
    grid.Compact();
    paths.ResetDoorStates();
    const u16 area = grid.GetActiveAreas()[0][0]->area->id;
    TFIndexedList<TFSector*> activated;
    for (u16 door : {0, 1, 15})
        paths.SetPortalState(0, area, door, activated);
    // Whatever the costs and corners, the search answers as its plain form does.
    path_reference::ReferenceSearch reference(paths, grid);
    for (u16 cls : {0, 1})
        for (const auto& [from, to] : {std::pair{VXGeoPoint2D(200, 350), VXGeoPoint2D(500, 350)},
                                       std::pair{VXGeoPoint2D(350, 500), VXGeoPoint2D(350, 200)}})
        {
            const bool found = paths.FindPath(0, area, cls, from, to);
            const std::vector<VXGeoPoint2D> points(paths.GetResult().begin(), paths.GetResult().end());
            const path_reference::Outcome plain = reference.Find(0, area, cls, from, to);
            if (found != plain.found || points != plain.points)
                __builtin_trap();
        }
}

std::vector<std::string> FuzzSeeds()
{
    // The square block's graph, and the same with a door state on two corners.
    std::vector<std::string> seeds;
    for (uint32_t mask : {0u, 0x1u | 0x4u})
    {
        graph::Graph g = path_fixture::SquareBlockGraph();
        g.layers[0][0][0][1].doorMask = mask;
        g.portals[2].doorMask = mask & 0x1;
        ChunkWriter w;
        graph::GraphWriter::WriteMotionHunk(w, g);
        seeds.emplace_back(w.Data().begin(), w.Data().end());
    }
    return seeds;
}
