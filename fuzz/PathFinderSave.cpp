// The pathfinder's savegame record over the square block's graph: the request queue with its
// references and the door-state words; then the loaded queue is pumped through the worker.
#include "fuzz/FuzzTarget.h"

#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXFile.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFMotionAreaEntry.h"
#include "game/world/TFPathFinder.h"
#include "game/world/TFSectorMotionArea.h"
#include "tests/PathGraphFixture.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace
{

// The square block's level, its graph read by the game's readers.
struct Level
{
    Level()
    {
        ChunkStack::Entries().clear(); // a fatal end leaves the last input's chunks open
        ChunkWriter w;
        path_fixture::WriteSquareBlockStat(w);
        path_fixture::ReadSquareBlockStat(WriteFuzzFile("level.dat", w.Data().data(), w.Data().size()), grid, paths);
        paths.ResetDoorStates();
        area = grid.GetActiveAreas()[0][0]->area->id;
    }

    TFFastFindGrid grid;
    TFPathFinder paths{grid};
    u16 area = 0;
};

bool Transfer(TFPathFinder& paths, const std::string& path, u32 mode)
{
    VXFile file;
    return file.Open(path, mode) == VXFILE_OK && paths.Serialize(file);
}

} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    TFSequenceManager manager;
    Level level;
    const bool loaded = Transfer(level.paths, WriteFuzzFile("paths.sav", data, size), VXFILE_READ);
    manager.ResolvePointers();
    if (!loaded)
        return;
    // Whatever was restored is searched and delivered without reading past a table.
    VXGeoPointList2D points;
    const VXGeoBoundingBox2D view(0, 0, 640, 480);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (!level.paths.GetQueue().IsEmpty() && std::chrono::steady_clock::now() < until)
    {
        TFPathRequest* finished = nullptr;
        if (level.paths.Update(finished, points, view))
            delete finished;
        else
            std::this_thread::yield();
    }
    level.paths.StopThread();
}

std::vector<std::string> FuzzSeeds()
{
    // Two requests around the block with the door word turned, and an empty queue.
    std::vector<std::string> seeds;
    for (int requests : {2, 0})
    {
        Level level;
        for (int i = 0; i < requests; ++i)
        {
            auto* r = new TFPathRequest;
            r->startSectorId = level.area;
            r->movementClass = static_cast<u16>(i);
            r->priority = static_cast<u8>(i + 1);
            r->start = VXGeoPoint2D(200, 350);
            r->goal = VXGeoPoint2D(500, 350);
            level.paths.Request(r);
        }
        level.paths.SetDoorState(0, 0, requests ? 0x55555556u : 0x55555555u);
        Transfer(level.paths, FuzzFolder() + "/seed.sav", VXFILE_WRITE);
        seeds.push_back(ReadFuzzFile("seed.sav"));
    }
    return seeds;
}
