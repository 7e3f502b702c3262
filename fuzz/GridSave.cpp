// The grid's part of a savegame over the square block's fixture grid: the doors' states and the
// static repulsive points with their layers; then the points are searched as the walkers do.
#include "fuzz/FuzzTarget.h"

#include "VXLibNG/TFIndexedList.h"
#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFLocation.h"
#include "game/world/TFObstacleLine.h"
#include "game/world/TFPathFinder.h"
#include "tests/PathGraphFixture.h"

#include <string>

namespace
{

// The square block's grid, read by the game's readers.
struct GridLevel
{
    GridLevel()
    {
        ChunkStack::Entries().clear(); // a fatal end leaves the last input's chunks open
        ChunkWriter w;
        path_fixture::WriteSquareBlockStat(w);
        path_fixture::ReadSquareBlockStat(WriteFuzzFile("grid.dat", w.Data().data(), w.Data().size()), grid, paths);
    }

    TFFastFindGrid grid;
    TFPathFinder paths{grid};
};

bool TransferGrid(TFFastFindGrid& grid, const std::string& path, u32 mode)
{
    return FuzzTransfer(
        path, mode, [&grid](VXFile& file) { return grid.Serialize(file); }, [] {});
}

} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    GridLevel level;
    if (!TransferGrid(level.grid, WriteFuzzFile("grid.sav", data, size), VXFILE_READ))
        return;
    TFIndexedList<TFObstacleLine*> found;
    for (u16 layer = 0; layer < 2; ++layer)
        level.grid.CollectStaticRepulsivePoints(found, layer, VXGeoBoundingBox2D(0, 0, 1280, 960), layer);
}

std::vector<std::string> FuzzSeeds()
{
    GridLevel level;
    TFLocation here;
    here.point = VXGeoPoint2D(200.0f, 150.0f);
    level.grid.AddStaticRepulsivePoint(here, 40.0f, 80.0f, 3);
    here.point = VXGeoPoint2D(400.0f, 300.0f);
    level.grid.AddStaticRepulsivePoint(here, 25.0f, 0.0f, 0);
    if (!TransferGrid(level.grid, FuzzFolder() + "/seed.sav", VXFILE_WRITE))
        return {};
    return {ReadFuzzFile("seed.sav")};
}
