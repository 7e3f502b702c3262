// 'RAIL', the mission's waypoint sets, over a fixed grid; then followers walk every set.
#include "fuzz/FuzzTarget.h"

#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXFile.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHikingGuide.h"
#include "game/world/TFPath.h"
#include "game/world/TFPositionInterface.h"
#include "tests/PathGraphFixture.h"
#include "tools/RailWriter.h"

#include <string>

// The input is appended after a well-formed STAT chunk, so the same meadow grid is written for
// each run and the fuzzed bytes are what LoadPathHunk reads next.
void FuzzOneInput(const uint8_t* data, size_t size)
{
    ChunkStack::Entries().clear(); // a fatal end leaves the last input's chunks open
    ChunkWriter w;
    w.Begin("STAT", 2);
    grid::GridWriter::WriteMotionAreas(w, {{path_fixture::SquareBlockMeadow()}});
    w.End();
    w.Bytes(data, size);
    const std::string path = WriteFuzzFile("rail.dat", w.Data().data(), w.Data().size());
    // Reset before the grid is built, so ids do not depend on earlier inputs in the same process.
    TFFastFindGrid::ResetIdCounters();
    TFFastFindGrid grid;
    grid.SetSize(20, 15);
    VXFile file;
    if (file.Open(path, VXFILE_READ) != VXFILE_OK)
        return;
    OpenChunk(file, MakeChunkId("STAT"), 2);
    grid.LoadMotionAreas(file);
    CloseChunk(file);
    grid.Compact();
    TFHikingGuide guide;
    guide.LoadPathHunk(file, grid);
    guide.LinkToBuildings(grid);
    TFPositionInterface walker(20);
    // The box starts as the single point (-10, -10); setting max makes it 20 by 20 around the
    // origin.
    walker.footprint = VXGeoBoundingBox2D(VXGeoPoint2D(-10, -10));
    walker.footprint.max = VXGeoPoint2D(10, 10);
    walker.layer = 0;
    // At most 8 sets with 6 steps each are walked, however many sets the input declares.
    for (u16 id = 0; id < guide.GetSetCount() && id < 8; ++id)
    {
        TFPath follower;
        follower.SetWayPointSetById(id);
        follower.CheckClearance(walker, grid);
        for (int step = 0; step < 6; ++step)
        {
            follower.Next();
            if (const TFWayPoint* next = follower.GetNextWayPoint())
            {
                // The walker is put on the waypoint first, so that the track is recorded from
                // there.
                walker.mapPoint = VXGeoPoint2D(next->x, next->y);
                follower.RecordTrackPosition(walker);
            }
        }
        follower.BuildTrackFromWayPoints();
        std::vector<TFMapLocation> points;
        std::vector<u8> directions;
        follower.BuildFollowPoints(points, directions, 4, walker, grid);
    }
}

std::vector<std::string> FuzzSeeds()
{
    rail::WayPoint scripted{100, 120, 0, 0, true, "GateWatch"};
    // The length 3 is explicit because the text holds a zero byte, at which a plain C string would
    // end after one byte.
    rail::WayPoint raw{700, 80, 65535, 1, false, std::string("\x05\x00\x07", 3)};
    const std::vector<rail::Set> sets = {
        {{150, 560, 0, 0, false, ""}, {370, 560, 0, 0, false, ""}, {370, 740, 0, 0, false, ""}},
        {scripted, raw},
        {},
    };
    ChunkWriter w;
    rail::WriteRail(w, sets);
    return {std::string(w.Data().begin(), w.Data().end())};
}
