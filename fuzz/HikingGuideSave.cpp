// The hiking guide's savegame record over the waypoint sets of a fixed 'RAIL': a signature for
// the guide and one per waypoint.
#include "fuzz/FuzzTarget.h"

#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXFile.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHikingGuide.h"
#include "tests/PathGraphFixture.h"
#include "tools/RailWriter.h"

#include <string>

namespace
{

// Two sets of waypoints on the square block's meadow.
struct Level
{
    Level()
    {
        ChunkStack::Entries().clear(); // a fatal end leaves the last input's chunks open
        ChunkWriter w;
        w.Begin("STAT", 2);
        grid::GridWriter::WriteMotionAreas(w, {{path_fixture::SquareBlockMeadow()}});
        w.End();
        rail::WriteRail(w, {{{100, 100, 0, 0, false, ""}, {200, 100, 0, 0, false, ""}}, {{50, 400, 0, 0, false, ""}}});
        const std::string path = WriteFuzzFile("rail.dat", w.Data().data(), w.Data().size());
        TFFastFindGrid::ResetIdCounters();
        grid.SetSize(20, 15);
        VXFile file;
        static_cast<void>(file.Open(path, VXFILE_READ)); // written just above; unread, the level stays empty
        OpenChunk(file, MakeChunkId("STAT"), 2);
        grid.LoadMotionAreas(file);
        CloseChunk(file);
        grid.Compact();
        guide.LoadPathHunk(file, grid);
    }

    TFFastFindGrid grid;
    TFHikingGuide guide;
};

} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    Level level;
    VXFile file;
    if (file.Open(WriteFuzzFile("guide.sav", data, size), VXFILE_READ) == VXFILE_OK)
        level.guide.Serialize(file);
}

std::vector<std::string> FuzzSeeds()
{
    Level level;
    {
        VXFile file;
        if (file.Open(FuzzFolder() + "/seed.sav", VXFILE_WRITE) != VXFILE_OK)
            return {};
        level.guide.Serialize(file);
    }
    return {ReadFuzzFile("seed.sav")};
}
