#pragma once

// Reads a level's proto-level file, and optionally its mission file, into a grid and a
// pathfinder alone, the way the level loader hands the chunks over: 'STAT' in its two halves,
// every chunk the grid knows to the grid, the rest skipped; then the grid's fixed arrays and
// every door in its first state. For tools and tests that need a level's geometry without an
// engine.

#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXFile.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPathFinder.h"

#include <string>

namespace level_grid
{

// Reads the chunks from the file's position up to `end`: 'STAT' in its two halves, the grid's
// chunks to the grid, the rest skipped.
inline void ReadChunksUpTo(TFFastFindGrid& grid, TFPathFinder& paths, VXFile& file, u32 end)
{
    while (file.Tell() < end)
    {
        const u32 id = PeekChunkId(file);
        if (id == MakeChunkId("STAT"))
        {
            OpenChunk(file, id, 2);
            grid.LoadMotionAreas(file);
            paths.LoadMotionHunk(file);
            CloseChunk(file);
        }
        else if (!grid.LoadHunk(id, file))
            SkipChunk(file);
    }
}

// Reads the chunks inside the file's outer chunk; false when the file does not open.
inline bool ReadChunks(TFFastFindGrid& grid, TFPathFinder& paths, const std::string& path, u32 outer)
{
    VXFile file;
    if (file.Open(path, VXFILE_READ) != VXFILE_OK)
        return false;
    OpenChunk(file, outer, 2);
    const ChunkStackEntry& top = ChunkStack::Entries().back();
    ReadChunksUpTo(grid, paths, file, top.start + top.size - 4);
    CloseChunk(file);
    return true;
}

// The proto-level ('MEUH'), then the mission ('DUTY') unless its path is empty.
inline bool ReadLevel(TFFastFindGrid& grid, TFPathFinder& paths, const std::string& protoPath,
                      const std::string& missionPath = "")
{
    if (!ReadChunks(grid, paths, protoPath, MakeChunkId("MEUH")))
        return false;
    if (!missionPath.empty() && !ReadChunks(grid, paths, missionPath, MakeChunkId("DUTY")))
        return false;
    grid.Compact();
    paths.ResetDoorStates();
    return true;
}

} // namespace level_grid
