#pragma once

// Loading a file of grid hunks into a grid alone, the way the level loader hands them over
// ('STAT' opened here and its grid half read, every other chunk to the grid's readers or
// skipped), and the one-layer sector lookup done by scanning every sector: the reference the
// tests and the benchmark hold the grid's cell lookups against.

#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXFile.h"
#include "tools/ChunkWriter.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFJumpLine.h"
#include "game/world/TFJumpZone.h"
#include "game/world/TFSector.h"

#include <cfloat>
#include <string>
#include <unistd.h>

namespace grid
{

// False when the file does not open.
inline bool LoadGridLevelFile(TFFastFindGrid& grid, const std::string& path, bool compact = true)
{
    VXFile file;
    if (file.Open(path, VXFILE_READ) != VXFILE_OK)
        return false;
    while (file.Tell() + 12 <= file.GetSize())
    {
        const u32 id = PeekChunkId(file);
        if (id == MakeChunkId("STAT"))
        {
            OpenChunk(file, id, 2);
            grid.LoadMotionAreas(file);
            CloseChunk(file);
        }
        else if (!grid.LoadHunk(id, file))
            SkipChunk(file);
    }
    if (compact)
        grid.Compact();
    return true;
}

// Loads hunks a writer holds, through a file of their own as the level loader sees them.
inline bool LoadGridLevelWritten(TFFastFindGrid& grid, const ChunkWriter& written, bool compact = true)
{
    char path[] = "/tmp/tf-gridlevel-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return false;
    close(fd);
    const bool loaded = written.SaveTo(path) && LoadGridLevelFile(grid, path, compact);
    unlink(path);
    return loaded;
}

// FindSectorOnLayer's rules over every sector the layer lists, in their order.
inline u16 ScanSectorsOnLayer(TFFastFindGrid& grid, const VXGeoPoint2D& p, const VXGeoPoint2D& reference, u16 layer,
                              TFSector*& out)
{
    const TFGridLayer* l = grid.GetLayer(layer);
    if (!l)
        return kNothingOnLayer;
    auto eligible = [](const TFSector* s) { return s->active && (s->kind & TF_SECTOR_FLOOR_LEVEL); };
    for (TFSector* s : l->sectors)
        if (eligible(s) && (s->kind & (TF_SECTOR_PATCH | TF_SECTOR_LIFT | TF_SECTOR_DOOR)) && s->Contains(p))
        {
            out = s;
            return s->id;
        }
    TFSector* candidate = nullptr;
    for (TFSector* s : l->sectors)
    {
        if (!eligible(s) || (s->kind & (TF_SECTOR_PATCH | TF_SECTOR_LIFT | TF_SECTOR_DOOR)) ||
            !(s->kind & TF_SECTOR_MOTION) || !s->Contains(p))
            continue;
        if (!(s->kind & TF_SECTOR_WALKABLE))
            return kNoSectorId;
        candidate = s;
    }
    if (!candidate)
        return kNothingOnLayer;
    float best = FLT_MAX;
    for (TFSector* s : l->sectors)
        if (eligible(s) && (s->kind & TF_SECTOR_JUMP_ZONE) && s->Contains(p))
        {
            const VXGeoPoint2D m = static_cast<TFJumpZone*>(s)->jumpLines.front()->GetMiddle();
            const float d = (m.x - reference.x) * (m.x - reference.x) + (m.y - reference.y) * (m.y - reference.y);
            if (d < best)
                best = d, candidate = s;
        }
    out = candidate;
    return candidate->id;
}

} // namespace grid
