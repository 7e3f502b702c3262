// Waypoint sets and their followers: 'RAIL' read back from our writer (broken chunks fatal, in
// child processes), walking a set, the track and follow points, and the clearance reports, on
// the square-block meadow.

#include "support/GridLevelLoader.h"

#include "ChildProcess.h"
#include "PathGraphFixture.h"
#include "TempDir.h"
#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXFile.h"
#include "game/campaign/TFArchiveVersion.h"
#include "game/campaign/TFSaveGame.h"
#include "game/world/TFDoor.h"
#include "game/world/TFHikingGuide.h"
#include "game/world/TFPath.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSectorMotionArea.h"
#include "tools/RailWriter.h"

#include <cmath>
#include <functional>

namespace
{

constexpr u16 kMeadow = 0; // the fixture's only motion area takes the first sector id

rail::WayPoint At(int16_t x, int16_t y, uint16_t layer = 0)
{
    return rail::WayPoint{x, y, kMeadow, layer, false, ""};
}

// The meadow's motion areas in 'STAT' and then the given 'RAIL' bytes.
std::string LevelWith(const std::function<void(ChunkWriter&)>& rail)
{
    // 'STAT' comes first because LoadLevel reads the chunks in this order, and the waypoints name
    // sectors that must exist by then.
    ChunkWriter w;
    w.Begin("STAT", 2);
    grid::GridWriter::WriteMotionAreas(w, {{path_fixture::SquareBlockMeadow()}});
    w.End();
    rail(w);
    return ToBytes(w);
}

// Builds the motion areas first and then lets the guide read its sets, which look up their sectors
// in this grid. The file must hold 'STAT' followed by 'RAIL'.
void LoadLevel(TFFastFindGrid& grid, TFHikingGuide& guide, const std::string& path)
{
    // Without the reset, sectors of a second load in the same process would be numbered onward and
    // kMeadow would no longer name the meadow.
    TFFastFindGrid::ResetIdCounters();
    grid.SetSize(20, 15);
    VXFile file;
    ASSERT_EQ(file.Open(path, VXFILE_READ), VXFILE_OK);
    OpenChunk(file, MakeChunkId("STAT"), 2);
    grid.LoadMotionAreas(file);
    CloseChunk(file);
    grid.Compact();
    guide.LoadPathHunk(file, grid);
}

// A square footprint around the origin: 10 gives a box from -10 to 10 both ways.
VXGeoBoundingBox2D Body(float half)
{
    VXGeoBoundingBox2D box(VXGeoPoint2D(-half, -half));
    box.max = VXGeoPoint2D(half, half);
    return box;
}

class HikingGuideTest : public testing::Test
{
protected:
    // A fresh grid each time: a grid reads its level once.
    void Load(const std::vector<rail::Set>& sets)
    {
        // This destroys the previous grid with its sectors. Sector pointers taken before a Load
        // must be fetched again afterwards, and the guide's old sets are stale until LoadLevel has
        // replaced them.
        m_owned = std::make_unique<TFFastFindGrid>();
        LoadLevel(*m_owned, m_guide,
                  m_dir.Write("level.bin", LevelWith([&](ChunkWriter& w) { rail::WriteRail(w, sets); })));
    }

    TempDir m_dir;
    // The guide stays the same across loads. It is also the instance that TFPath finds its sets
    // through, which is why the paths below are never handed a guide.
    TFHikingGuide m_guide;
    std::unique_ptr<TFFastFindGrid> m_owned;
    TFFastFindGrid& Grid() { return *m_owned; }
};

TEST_F(HikingGuideTest, ReadsSetsAndReplacesThemOnTheNextChunk)
{
    rail::WayPoint scripted = At(100, 120);
    scripted.script = true;
    scripted.data = "GateWatch";
    // Sector 65535 means none and comes back as null. The data has a zero byte in the middle, so
    // its length is given explicitly.
    rail::WayPoint raw{-5, 700, 65535, 0, false, std::string("\x01\x00\x02", 3)};
    Load({{scripted, raw}, {}, {At(900, 900)}});
    ASSERT_EQ(m_guide.GetSetCount(), 3);
    const TFWayPointSet& first = *m_guide.GetSet(0);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0]->x, 100);
    EXPECT_EQ(first[0]->y, 120);
    EXPECT_EQ(first[0]->sector, Grid().GetActiveAreas()[0][0]->area);
    // With the script flag the data bytes are the name of a class; without it they stay raw bytes,
    // as for the second waypoint.
    EXPECT_EQ(first[0]->scriptClass, "GateWatch");
    EXPECT_EQ(first[1]->x, -5);
    EXPECT_EQ(first[1]->sector, nullptr);
    EXPECT_EQ(first[1]->data, (std::vector<u8>{1, 0, 2}));
    EXPECT_TRUE(m_guide.GetSet(1)->empty());
    EXPECT_EQ(m_guide.IndexOfSet(m_guide.GetSet(2)), 2);
    EXPECT_EQ(m_guide.IndexOfSet(nullptr), TFHikingGuide::kNoSet);
    EXPECT_EQ(m_guide.GetSet(3), nullptr);
    EXPECT_EQ(TFHikingGuide::GetInstance(), &m_guide);

    // A building door whose outside end lies within 5 units takes the waypoint inside.
    auto* door = new TFDoor();
    door->type = 1;
    // This end is 4 right and 5 down from the waypoint at (100, 120). That is about 6.4 in a
    // straight line, so the limit of 5 is not a straight-line distance.
    door->pointA = VXGeoPoint2D(104, 125);
    door->pointB = VXGeoPoint2D(150.7f, 160.2f);
    door->layerB = 0;
    door->sectorB = Grid().GetActiveAreas()[0][0]->area;
    Grid().AddDoor(door);
    m_guide.LinkToBuildings(Grid());
    // Waypoints hold whole numbers, and the fraction is cut off rather than rounded: 150.7 becomes
    // 150.
    EXPECT_EQ(first[0]->x, 150);
    EXPECT_EQ(first[0]->y, 160);
    EXPECT_EQ(m_guide.GetSet(2)->front()->x, 900);

    // The new chunk replaces all three sets, so first must not be used from here on.
    Load({{At(1, 2)}});
    EXPECT_EQ(m_guide.GetSetCount(), 1);
}

// Run only as a child process, in a folder where the parent has put level.bin; hence the relative
// name.
TEST(HikingGuideFatalChild, DISABLED_LoadsLevel)
{
    TFFastFindGrid grid;
    TFHikingGuide guide;
    LoadLevel(grid, guide, "level.bin");
}

// A broken chunk ends the program, so each case loads in a child of its own. A set may hold 256
// waypoints, as many as a path's one-byte index (0 to 255) can name; one more is refused.
TEST(HikingGuideFatal, BrokenWaypointSetsEndTheProgram)
{
    const struct
    {
        const char* name;
        // The level has one layer, so waypoints may use layer 0 or the extra layer 1, and layer 2
        // is refused.
        std::function<void(ChunkWriter&)> rail;
        const char* message; // null: loads
    } cases[] = {
        {"256 waypoints", [](ChunkWriter& w) { rail::WriteRail(w, {rail::Set(256, At(10, 10))}); }, nullptr},
        {"257 waypoints", [](ChunkWriter& w) { rail::WriteRail(w, {rail::Set(257, At(10, 10))}); },
         "waypoint set 0 has 257 waypoints"},
        {"missing sector", [](ChunkWriter& w) { rail::WriteRail(w, {{{10, 10, 999, 0, false, ""}}}); },
         "names sector 999"},
        {"layer past the extra one", [](ChunkWriter& w) { rail::WriteRail(w, {{At(10, 10, 2)}}); }, "waypoint layer"},
        {"sets past the chunk",
         [](ChunkWriter& w)
         {
             // Announces nine sets, but the chunk ends right after the count.
             w.Begin("RAIL", 3);
             w.U16(9);
             w.End();
         },
         "waypoint sets do not fit"},
        {"waypoints past the chunk",
         [](ChunkWriter& w)
         {
             // One set of 40 waypoints, with none of them following.
             w.Begin("RAIL", 3);
             w.U16(1);
             w.U16(40);
             w.End();
         },
         "waypoints do not fit"},
        {"data past the chunk",
         [](ChunkWriter& w)
         {
             w.Begin("RAIL", 3);
             w.U16(1);
             w.U16(1);
             // A whole waypoint head: x, y, no sector and layer 0. A cleared script flag and a
             // data length of 500 follow, without the data.
             for (uint16_t v : {10, 10, 65535, 0})
                 w.U16(v);
             w.U8(0);
             w.U16(500);
             w.End();
         },
         "waypoint data bytes do not fit"},
    };
    for (const auto& c : cases)
    {
        TempDir dir;
        dir.Write("level.bin", LevelWith(c.rail));
        std::string errors;
        const int code = RunTestInFolder(dir.Path(), "HikingGuideFatalChild.DISABLED_LoadsLevel", &errors);
        if (!c.message)
        {
            EXPECT_EQ(code, 0) << c.name << "\n" << errors;
            continue;
        }
        EXPECT_EQ(code, 255) << c.name << "\n" << errors;
        EXPECT_NE(errors.find(c.message), std::string::npos) << c.name << "\n" << errors;
    }
}

// Walking sets of 0, 1, 2 and 4 waypoints: after each step "current, direction (+/-), next
// waypoint (x: none)".
TEST_F(HikingGuideTest, WalkingASetTurnsAtItsEnds)
{
    Load({{}, {At(0, 0)}, {At(0, 0), At(1, 0)}, {At(0, 0), At(1, 0), At(2, 0), At(3, 0)}});
    const struct
    {
        u16 set;
        // The value 7 starts beyond the set of four. Walking then goes backward through 6 and 5,
        // and no next waypoint is found because those indexes do not exist either.
        u8 start; // 255: from the set's start
        const char* steps; // N: Next, P: Previous
        // Reaching the end does not flip the direction at once: "3+2" stands at waypoint 3, still
        // marked forward, though the next one is already 2. The step after it turns the sign,
        // giving "2-1". Previous undoes a step without changing the sign, so from there it leads
        // to "3-2".
        const char* expected;
    } cases[] = {
        {0, 255, "NN", "0+x 0+x"},
        {1, 255, "NP", "0+0 0+0"},
        {2, 255, "NNNN", "1+0 0-1 1+0 0-1"},
        {3, 255, "NNNNP", "1+2 2+3 3+2 2-1 3-2"},
        {3, 255, "NNNNNNP", "1+2 2+3 3+2 2-1 1-0 0-1 1-0"},
        {3, 7, "NN", "6-x 5-x"},
    };
    for (const auto& c : cases)
    {
        TFPath path;
        path.SetWayPointSetById(c.set);
        if (c.start != 255)
            path.SetCurrentWayPoint(c.start);
        std::string walked;
        for (const char* s = c.steps; *s; ++s)
        {
            const u8 before = path.GetCurrent();
            *s == 'N' ? path.Next() : path.Previous();
            // Previous means the waypoint left by the latest step, whichever way that step went.
            EXPECT_EQ(path.GetPrevious(), before);
            const TFWayPoint* next = path.GetNextWayPoint();
            // In these sets each waypoint's x equals its index, so printing x names the waypoint.
            walked += (walked.empty() ? "" : " ") + std::to_string(path.GetCurrent()) + (path.IsForward() ? "+" : "-") +
                      (next ? std::to_string(next->x) : "x");
        }
        EXPECT_EQ(walked, c.expected) << c.set << " " << c.steps;
    }

    TFPath path;
    path.SetWayPointSetById(3);
    EXPECT_EQ(path.GetSetId(), 3);
    // The path stands at the start, so waypoint 0 and the next one, 1, count, but 2 does not.
    EXPECT_TRUE(path.IsGoing(1) && !path.IsGoing(2) && path.IsGoing(0));
    path.SetWayPointSetById(9); // no such set
    EXPECT_EQ(path.GetSet(), nullptr);
    EXPECT_EQ(path.GetSetId(), TFHikingGuide::kNoSet);
    EXPECT_EQ(path.GetNextWayPoint(), nullptr);
    path.SetWayPointSet(m_guide.GetSet(2));
    // The set was given by pointer; its number is found again from the guide.
    EXPECT_EQ(path.GetSetId(), 2);
}

TEST_F(HikingGuideTest, TrackTimesAndTheirShift)
{
    // Legs of 100 east and 57 (a ground distance of 99.4) south.
    Load({{At(100, 100), At(200, 100), At(200, 157), At(300, 157)}});
    TFPath path;
    path.SetWayPointSetById(0);
    // The track is built from the waypoints before the current one, so index 3 gives points for 0,
    // 1 and 2.
    path.SetCurrentWayPoint(3);
    path.BuildTrackFromWayPoints();
    ASSERT_EQ(path.GetTrack().size(), 3u);
    EXPECT_EQ(path.GetTrack()[1].time, 100);
    // Times are ground distances walked: 100 plus 99.4, cut to 199. The 57 units south count as
    // more because the view foreshortens that axis.
    EXPECT_EQ(path.GetTrack()[2].time, 199);
    // Directions are sixteenths of a circle. The mask wraps negative differences, and the
    // remainder by 8 accepts a quarter turn either way, 4 or 12.
    EXPECT_EQ(((path.GetTrack()[1].direction - path.GetTrack()[0].direction) & 15) % 8, 4) << "a quarter turn";
    // An index past the set builds only what the set holds.
    path.ClearTrack();
    path.SetCurrentWayPoint(200);
    path.BuildTrackFromWayPoints();
    EXPECT_EQ(path.GetTrack().size(), 3u);

    path.ClearTrack();
    TFPositionInterface walker(20);
    walker.layer = 0;
    walker.footprint = Body(10);
    std::vector<TFMapLocation> points;
    std::vector<u8> directions;
    std::vector<u16> times;
    for (float x : {0.0f, 0.0f, 600.0f, 900.0f, 1200.0f})
    {
        walker.mapPoint = VXGeoPoint2D(x, 800);
        path.RecordTrackPosition(walker);
        if (x == 900.0f) // forgets all but the last two points
            path.BuildFollowPoints(points, directions, 0, walker, Grid());
    }
    for (const TFTrackPoint& p : path.GetTrack())
        times.push_back(p.time);
    // At x 900 only the points with times 600 and 900 remain. The point at 1200 is added, and the
    // times are shifted so that the oldest is 0: 600, 900 and 1200 become 0, 300 and 600.
    EXPECT_EQ(times, (std::vector<u16>{0, 300, 600}));
    EXPECT_TRUE(points.empty());
}

TEST_F(HikingGuideTest, FollowPointsAlternateSidesAndKeepClearOfObstacles)
{
    Load({{At(0, 0)}});
    TFPath path;
    path.SetWayPointSetById(0);
    TFPositionInterface leader(20);
    leader.footprint = Body(10);
    leader.layer = 0;
    leader.direction = VXGeoVector2D(1, 0).GetDirection16(TFPositionInterface::kIsometricFactor); // east
    // Records a straight eastward walk of 300 units with a point every 10, leaving the leader at
    // its end.
    auto walk = [&](float x0, float y)
    {
        path.ClearTrack();
        for (float x = x0; x <= x0 + 300; x += 10)
        {
            leader.mapPoint = VXGeoPoint2D(x, y);
            path.RecordTrackPosition(leader);
        }
    };
    std::vector<TFMapLocation> points;
    std::vector<u8> directions;
    walk(500, 600);
    path.BuildFollowPoints(points, directions, 4, leader, Grid());
    ASSERT_EQ(points.size(), 4u);
    // The leader stands at 800. The first pair of places is 30 units behind it and the second pair
    // 60, one place on either side of the track.
    EXPECT_EQ(points[0].x, 770.0f);
    EXPECT_EQ(points[2].x, 740.0f);
    for (size_t k : {0u, 2u})
    {
        EXPECT_NEAR(points[k].y - 600.0f, 600.0f - points[k + 1].y, 0.001f) << k;
        // The sideways distance is 20 on the ground, which the factor shortens along y.
        EXPECT_NEAR(std::fabs(points[k].y - 600.0f), 20.0f * TFPositionInterface::kIsometricFactor, 0.01f) << k;
        // The leader was given no sector, so its track points and the places made from them have
        // none.
        EXPECT_EQ(points[k].sector, nullptr);
    }
    EXPECT_EQ(path.GetTrack().front().x, 730.0f) << "the point before the last used one stays";
    EXPECT_EQ(directions.size(), 4u);

    // Just below the block a side toward it is pulled in.
    points.clear();
    // The block's lower edge is at 400. A full offset of about 11.5 would put the upper place at
    // 406.5, and a footprint reaching 10 further would enter the block.
    walk(100, 418);
    path.BuildFollowPoints(points, directions, 2, leader, Grid());
    ASSERT_EQ(points.size(), 2u);
    // Which of the two places comes first is left open here, so they are sorted by y.
    const float up = std::min(points[0].y, points[1].y), down = std::max(points[0].y, points[1].y);
    EXPECT_NEAR(down - 418.0f, 20.0f * TFPositionInterface::kIsometricFactor, 0.01f);
    EXPECT_LT(418.0f - up, 0.5f * 20.0f * TFPositionInterface::kIsometricFactor);

    // More ages than the track holds: nothing more, and the track stays whole.
    points.clear();
    path.ClearTrack();
    // These points span just 20 units, less than the 30 that the first pair needs behind the
    // leader.
    for (float x : {500.0f, 510.0f, 520.0f})
    {
        leader.mapPoint = VXGeoPoint2D(x, 600);
        path.RecordTrackPosition(leader);
    }
    path.BuildFollowPoints(points, directions, 2, leader, Grid());
    EXPECT_TRUE(points.empty());
    EXPECT_EQ(path.GetTrack().size(), 3u);
}

TEST_F(HikingGuideTest, ClearanceReportsEachBlockedPair)
{
    // The block spans 300..400 both ways.
    const struct
    {
        const char* what;
        rail::Set set;
        u32 kind;
        // Half the body's width decides what is too near. At y 295 the gap to the block is 5, less
        // than 10. At y 285 it is 15, which stops a body of 20 but not the player character's 10;
        // that difference brings out the rider text.
        float half;
        std::vector<std::string> faults;
    } cases[] = {
        {"clear, and a pair across layers is not tested", {At(100, 100), At(250, 100), At(350, 350, 1)}, 20, 10, {}},
        {"through the block",
         {At(100, 350), At(250, 350), At(450, 350)},
         20,
         10,
         {"Path intersects obstacle between waypoints (250, 350) and (450, 350)."}},
        {"too near",
         {At(250, 295), At(450, 295), At(450, 450), At(295, 450), At(295, 200)},
         20,
         10,
         {"Path too near to obstacle between waypoints (250, 295) and (450, 295).",
          "Path too near to obstacle between waypoints (295, 450) and (295, 200)."}},
        {"a rider where a player character would pass",
         {At(250, 285), At(450, 285)},
         259,
         20,
         {"Path too near to obstacle (for a rider) between waypoints (250, 285) and (450, 285)."}},
    };
    TFPositionInterface pc(12);
    pc.footprint = Body(10);
    for (const auto& c : cases)
    {
        Load({c.set});
        // Made after Load, since the path takes its set from the guide as it is at that moment.
        TFPath path;
        path.SetWayPointSetById(0);
        TFPositionInterface actor(c.kind);
        actor.footprint = Body(c.half);
        std::vector<TFPath::ClearanceFault> faults;
        // The result is true exactly when no pair of waypoints is blocked.
        EXPECT_EQ(path.CheckClearance(actor, Grid(), &pc, &faults), c.faults.empty()) << c.what;
        std::vector<std::string> texts;
        for (const auto& f : faults)
            texts.push_back(f.text);
        EXPECT_EQ(texts, c.faults) << c.what;
    }
}

} // namespace

namespace
{

// The track comes back with the sector of each point, which a follower sent to it needs to go
// at all; older savegames, which lack the sectors, find the ground under each point again; a
// sector the level does not have is refused.
TEST_F(HikingGuideTest, SavedStatusComesBackWithTheSectorsOfItsTrack)
{
    Load({{At(5, 5), At(9, 9)}, {At(0, 0), At(100, 0), At(200, 0)}});
    TFPath saved;
    saved.SetWayPointSetById(1);
    // The steps lead through 1 and 2 back to 1, so the saved state is current 1, previous 2,
    // moving backward.
    for (int i = 0; i < 3; ++i) // to the end and one back
        saved.Next();
    TFPositionInterface walker(20);
    walker.layer = 0;
    TFSector* const meadow = Grid().GetActiveAreas()[0][0]->area;
    walker.sector = meadow;
    for (float x : {10.0f, 50.0f})
    {
        walker.mapPoint = VXGeoPoint2D(x, 20);
        saved.RecordTrackPosition(walker);
    }
    const std::string path = m_dir.Path() + "/status.sav";
    {
        VXFile out;
        out.SetVersion(TFSaveGame::kArchiveVersion);
        ASSERT_EQ(out.Open(path, VXFILE_WRITE), VXFILE_OK);
        ASSERT_TRUE(saved.SerializeStatus(out));
    }
    const std::string bytes = TempDir::Read(path);
    // Each track point ends with its sector's two bytes; the file ends with the last point.
    constexpr size_t kPointBytes = 4 + 4 + 2 + 1 + 2 + 2;
    // The track ends the file, so its start is found by counting back two points of 15 bytes each.
    const size_t head = bytes.size() - 2 * kPointBytes;
    std::string older = bytes;
    // The later point's sector is erased first, so the offset of the earlier one still holds.
    older.erase(head + 2 * kPointBytes - 2, 2).erase(head + kPointBytes - 2, 2);
    std::string damaged = bytes;
    // Turns the first point's sector id from 0 into 7, by its low byte.
    damaged[head + kPointBytes - 2] = 7;
    // The status before the track: current, previous, forward, the set id and the track count.
    auto withIndex = [&](size_t back, u8 value)
    {
        // Counted back from the track: the point count starts at 2, the set id at 4, the forward
        // flag is at 5, previous at 6 and current at 7. Writing 0xFF at 2 thus claims 255 points
        // where two follow.
        std::string copy = bytes;
        copy[head - back] = static_cast<char>(value);
        return copy;
    };
    const struct
    {
        const char* what;
        // A reference, yet the temporary strings from withIndex stay valid: initializing an
        // aggregate with braces extends their lives to that of cases.
        const std::string& bytes;
        u32 version;
        u16 setCount; // sets in the guide when loading
        u16 setId;
        bool read;
    } cases[] = {
        {"set present", bytes, TFSaveGame::kArchiveVersion, 2, 1, true},
        {"an older savegame", older, ArchivePointerRingsAndTrackSectors - 1, 2, 1, true},
        {"a sector the level lacks", damaged, TFSaveGame::kArchiveVersion, 2, 1, false},
        {"a set the level lacks", bytes, TFSaveGame::kArchiveVersion, 1, TFHikingGuide::kNoSet, false},
        {"a current waypoint past the set", withIndex(7, 3), TFSaveGame::kArchiveVersion, 2, 1, false},
        {"a previous waypoint past the set", withIndex(6, 3), TFSaveGame::kArchiveVersion, 2, 1, false},
        {"more track points than the file holds", withIndex(2, 0xFF), TFSaveGame::kArchiveVersion, 2, 1,
         false}};
    for (const auto& c : cases)
    {
        if (c.setCount == 1)
        {
            Load({{At(0, 0)}});
            // Load has destroyed the grid that the old sector belonged to, so the walker needs the
            // new one.
            walker.sector = Grid().GetActiveAreas()[0][0]->area;
        }
        TFPath loaded;
        VXFile in;
        ASSERT_EQ(in.Open(m_dir.Write("status.sav", c.bytes), VXFILE_READ), VXFILE_OK);
        // This number tells the reader whether sector bytes follow each track point, so it has to
        // match how the bytes were cut.
        in.SetVersion(c.version);
        ASSERT_EQ(loaded.SerializeStatus(in), c.read) << c.what;
        if (!c.read)
            continue;
        EXPECT_EQ(loaded.GetSetId(), c.setId) << c.what;
        EXPECT_EQ(loaded.GetCurrent(), 1) << c.what;
        EXPECT_FALSE(loaded.IsForward()) << c.what;
        ASSERT_EQ(loaded.GetTrack().size(), 2u) << c.what;
        EXPECT_EQ(loaded.GetTrack()[1].x, 50.0f) << c.what;
        // The points were recorded at x 10 and 50, hence 40 units apart.
        EXPECT_EQ(loaded.GetTrack()[1].time, 40) << c.what;
        EXPECT_EQ(loaded.GetTrack()[1].sector, walker.sector) << c.what;
        // The follower's place behind the walker stands on the ground, as in the game that saved.
        std::vector<TFMapLocation> places;
        std::vector<u8> directions;
        // The walker moves 40 units past the last loaded point, so a place 30 behind it depends on
        // the loaded track as well as on the new point.
        walker.mapPoint = VXGeoPoint2D(90, 20);
        loaded.RecordTrackPosition(walker);
        loaded.BuildFollowPoints(places, directions, 1, walker, Grid());
        ASSERT_EQ(places.size(), 1u) << c.what;
        EXPECT_EQ(places[0].sector, walker.sector) << c.what;
    }
}

} // namespace

namespace
{

// Without bound waypoint scripts the guide's record is its signature and one per waypoint, in
// set order; loading it back into the same sets reads it whole.
TEST_F(HikingGuideTest, SavesASignaturePerWayPoint)
{
    Load({{At(5, 5), At(9, 9)}, {}, {At(0, 0)}});
    const std::string path = m_dir.Path() + "/guide.sav";
    {
        VXFile out;
        ASSERT_EQ(out.Open(path, VXFILE_WRITE), VXFILE_OK);
        ASSERT_TRUE(m_guide.Serialize(out));
    }
    const std::string bytes = TempDir::Read(path);
    // One signature of 16 bytes for the guide and one for each of the three waypoints. The empty
    // set adds nothing, and no count is stored, so the record can only be read into sets of the
    // same shape.
    ASSERT_EQ(bytes.size(), 16u * 4);
    // Offset 16 is the first waypoint of the first set and 48 the only one of the third set; the
    // guide's own signature at 0 differs from them.
    EXPECT_EQ(bytes.substr(16, 16), bytes.substr(48, 16)) << "every waypoint signs alike";
    EXPECT_NE(bytes.substr(0, 16), bytes.substr(16, 16));
    VXFile in;
    ASSERT_EQ(in.Open(path, VXFILE_READ), VXFILE_OK);
    ASSERT_TRUE(m_guide.Serialize(in));
    // Ending exactly at the file's size shows that loading consumed every signature.
    EXPECT_EQ(in.GetPosition(), bytes.size());
}

} // namespace
