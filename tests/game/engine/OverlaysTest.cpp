// The map's overlays without pictures: titbits (refusals, twins, depth order, each kind's
// lifetime, the frame's blink and dot phases, their savegame records) and the ground marks'
// savegame records.

#include "game/campaign/TFArchiveVersion.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFGroundMark.h"
#include "game/engine/TFTitbits.h"
#include "game/start/TFGraphicConfig.h"
#include "game/world/TFHikingGuide.h"
#include "game/world/TFPath.h"
#include "game/world/TFWayPoint.h"

#include "EngineTestSupport.h"

#include "TempDir.h"

#include "VXLibNG/VXFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Drives the mark lists on their own, with no level and no pictures, and checks them through what
// their calls return and what their lists then hold. Marks go in through Add, are moved on by
// Update once a tick and by BeginFrame once a frame, and pass to bytes and back through Save and
// Load. Broken savegames are made by changing single bytes of a good one, at offsets counted from
// its end or from the size of an empty record. The debug shapes at the end need an engine and so
// have a fixture of their own.
class OverlaysTest : public testing::Test
{
protected:
    // The switch lies in the program's profile and not in the list, so a test that turns it off
    // would leave the puffs and dust of later tests refused.
    void TearDown() override { TFEngine::ProfileGraphics().showTitbits = 1; }

    // Adds a mark without owner or linked element at x 50. With id -1 the list numbers the mark
    // itself, any other id is taken as given, and a result of -1 means that the mark was refused.
    i32 Add(u32 kind, u16 param = 1, float y = 100.0f, bool twin = false, i32 id = -1)
    {
        return titbits.AddTitbit(VXGeoVector3D(50.0f, y, 0.0f), 0, kind, nullptr, param, nullptr, twin, id);
    }

    // Writes one record in the newest layout these tests use and hands back its raw bytes. The
    // file is closed before it is read again, so that buffered bytes are not missed.
    template <class Record> std::string Save(Record& record)
    {
        VXFile file;
        EXPECT_EQ(file.Open(dir / "overlay.sav", VXFILE_WRITE), VXFILE_OK);
        file.SetVersion(ArchiveTitbitPhases);
        EXPECT_TRUE(record.Serialize(file));
        EXPECT_EQ(file.Close(), VXFILE_OK);
        return TempDir::Read(dir / "overlay.sav");
    }

    // Reads a record from bytes and returns what Serialize says, without expecting success, since
    // the tests of broken records need the refusal. The version is set by hand because it decides
    // which fields Serialize looks for.
    template <class Record>
    bool Load(Record& record, const std::string& bytes, u32 version = ArchiveTitbitPhases)
    {
        VXFile file;
        EXPECT_EQ(file.Open(dir.Write("load.sav", bytes), VXFILE_READ), VXFILE_OK);
        file.SetVersion(version);
        return record.Serialize(file);
    }

    TempDir dir;
    TFTitbits titbits;
};

TEST_F(OverlaysTest, AddingRefusesWhatCannotShow)
{
    struct Case
    {
        const char* what;
        u32 kind;
        u16 param;
        u8 showTitbits;
        // Checked in two ways: by the returned id, and by the list holding one mark or none.
        bool added;
    };
    // The switch stops puffs and dust but not the icon, and a number or a posture mark is refused
    // for its own lack even while the switch is on.
    const Case cases[] = {
        {"a number of nothing", TitbitKindNumber, 0, 1, false},
        {"a number", TitbitKindNumber, 7, 1, true},
        {"a posture mark without its PC", TitbitKindPosture, 0, 1, false},
        {"a puff while titbits are off", TitbitKindMobilePuff, 0, 0, false},
        {"dust while titbits are off", TitbitKindRunDust, 0, 0, false},
        {"reserved puff while titbits are off", TitbitKindPuff, 0, 0, false},
        {"dust while titbits are on", TitbitKindRunDust, 0, 1, true},
        {"an icon while titbits are off", TitbitKindIcon, 3, 0, true},
    };
    for (const Case& c : cases)
    {
        // Emptied for each case, so that the expected size is 1 or 0 whatever the cases before it
        // added.
        titbits.Clear();
        TFEngine::ProfileGraphics().showTitbits = c.showTitbits;
        const i32 id = Add(c.kind, c.param);
        EXPECT_EQ(id != -1, c.added) << c.what;
        EXPECT_EQ(titbits.GetTitbits().size(), c.added ? 1u : 0u) << c.what;
    }
}

TEST_F(OverlaysTest, TwinsShareTheIdAndLieJustBehind)
{
    // The twin flag makes this one call file two marks, the icon at place 0 and its twin at place
    // 1. With the two single marks that follow, the list holds four.
    const i32 first = Add(TitbitKindIcon, 5, 100.0f, true);
    const i32 second = Add(TitbitKindIcon, 6, 100.0f, false);
    const i32 given = Add(TitbitKindDestination, 9, 100.0f, false, 40);
    EXPECT_NE(first, second);
    EXPECT_EQ(given, 40);
    EXPECT_EQ(titbits.GetNextId(), second + 1) << "a given id takes no new one";
    ASSERT_EQ(titbits.GetTitbits().size(), 4u);
    const TFTitbit& mark = titbits.GetTitbits()[0];
    const TFTitbit& twin = titbits.GetTitbits()[1];
    EXPECT_EQ(twin.kind, TitbitKindIconTwin);
    EXPECT_EQ(twin.id, first);
    EXPECT_LT(twin.depth, mark.depth);
    EXPECT_TRUE(titbits.HasTwin(first));
    EXPECT_FALSE(titbits.HasTwin(second));
    EXPECT_EQ(titbits.GetParamById(second), 6);
    EXPECT_EQ(titbits.GetParamById(given), 9);
    // 65535 is the largest u16 and stands for an id that no mark has.
    EXPECT_EQ(titbits.GetParamById(999), 65535);

    // The frame sorts the twin before its mark.
    titbits.BeginFrame();
    // The frame's sort is ascending by depth, so the twin with its slightly smaller depth moves
    // from place 1 to place 0.
    EXPECT_EQ(titbits.GetTitbits()[0].kind, TitbitKindIconTwin);
}

TEST_F(OverlaysTest, DepthSortKeepsEqualDepthsInListOrderLikeAStableSort)
{
    // Nearly sorted keys with runs of equal depths, as the frame before leaves them.
    std::vector<TFTitbit> marks(300);
    for (size_t i = 0; i < marks.size(); ++i)
    {
        // Whole-number division gives runs of three: places 0 to 2 get depth 0, places 3 to 5
        // depth 1. The id records the starting place, which is what tells marks of equal depth
        // apart afterwards.
        marks[i].depth = static_cast<float>(i / 3);
        marks[i].id = static_cast<i32>(i);
    }
    // Spreads a few small disorders over the list. The first swap is between places 7 and 12,
    // whose depths are 2 and 4.
    for (size_t i = 7; i + 5 < marks.size(); i += 37)
        std::swap(marks[i].depth, marks[i + 5].depth);
    // The depths otherwise end at 99, so the first mark has to travel to the very end and the last
    // one to the very front, the longest ways a sort can have to move a mark.
    marks.front().depth = 500.0f;
    marks.back().depth = -1.0f;
    std::vector<TFTitbit> expected = marks;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const TFTitbit& a, const TFTitbit& b) { return a.depth < b.depth; });
    TFTitbits::SortByDepth(marks);
    // The ids are compared and not the depths, because the depths would match after any correct
    // sort, stable or not.
    for (size_t i = 0; i < marks.size(); ++i)
        ASSERT_EQ(marks[i].id, expected[i].id) << "place " << i;
}

TEST_F(OverlaysTest, EachKindLivesItsTicks)
{
    // Without pictures the puffs, dust and trails have no frames to play and end at once.
    struct Case
    {
        const char* what;
        u32 kind;
        u16 param;
        int ticks; // updates the mark survives; -1 for kept
    };
    const Case cases[] = {
        {"stun mark at a point counts its param down", TitbitKindStun, 3, 2},
        {"stun mark at a point of param 0", TitbitKindStun, 0, 0},
        {"number floats 25 ticks", TitbitKindNumber, 4, 25},
        {"cursor mark lasts one tick", TitbitKindCursorMark, 0, 0},
        {"puff without pictures", TitbitKindMobilePuff, 0, 0},
        {"dust without pictures", TitbitKindRunDust, 0, 0},
        {"trail without pictures", TitbitKindProjectileTrail, 0, 0},
        {"icon stays for its producer", TitbitKindIcon, 2, -1},
        {"destination stays for its producer", TitbitKindDestination, 0, -1},
        {"zone icon stays for its producer", TitbitKindZone, 0, -1},
        {"alert mark stays", TitbitKindAlert, 0, -1},
    };
    for (const Case& c : cases)
    {
        titbits.Clear();
        // A refused mark would leave the list empty and look like one that ended at its first
        // update, so the add has to be checked first.
        ASSERT_NE(Add(c.kind, c.param), -1) << c.what;
        int survived = 0;
        // Counts the updates that leave the mark in place. A stun mark of param 3 is still there
        // after two and gone after the third, which gives 2; a mark gone at the first update gives
        // 0.
        for (; survived < 40; ++survived)
        {
            titbits.Update();
            if (titbits.GetTitbits().empty())
                break;
        }
        // A kept mark is one that outlasts all 40 updates, well past the 25 of the longest-lived
        // timed mark here.
        EXPECT_EQ(survived, c.ticks == -1 ? 40 : c.ticks) << c.what;
    }
}

TEST_F(OverlaysTest, AHidingMarkLastsWhileItsOwnerHides)
{
    // Postures 21 and 22 are the hiding ones; the owner's action state has nothing to do with it.
    TFElement hider(12);
    // The posture is changed on the element after the mark was added, so the mark has to look at
    // its owner again at each update and cannot rely on what it saw at the start.
    hider.posture = 21;
    ASSERT_NE(titbits.AddTitbit(VXGeoVector3D(), 0, TitbitKindPosture, &hider, 0, nullptr, false, -1), -1);
    for (int tick = 0; tick < 5; ++tick)
        titbits.Update();
    hider.posture = 22;
    titbits.Update();
    EXPECT_EQ(titbits.GetTitbits().size(), 1u);
    hider.posture = 1;
    titbits.Update();
    EXPECT_TRUE(titbits.GetTitbits().empty());
}

TEST_F(OverlaysTest, RemovalsTakeOnlyTheirMarks)
{
    Add(TitbitKindFollowMark);
    Add(TitbitKindIcon);
    Add(TitbitKindFollowMark);
    Add(TitbitKindFollowMark);
    // The result tells whether a mark was removed, so the second call, with no follow mark left,
    // returns false.
    EXPECT_TRUE(titbits.RemoveFollowMarks());
    ASSERT_EQ(titbits.GetTitbits().size(), 1u);
    EXPECT_EQ(titbits.GetTitbits()[0].kind, TitbitKindIcon);
    EXPECT_FALSE(titbits.RemoveFollowMarks());
    EXPECT_TRUE(titbits.HasTitbit(TitbitKindIcon, nullptr));
    titbits.RemoveTitbit(TitbitKindIcon, nullptr);
    EXPECT_TRUE(titbits.GetTitbits().empty());
}

TEST_F(OverlaysTest, FramesStepTheBlinkAndTheDotPhase)
{
    // The blink counts 15 down to 0 and starts over; the dot phase steps by one and stays in (0, 10].
    std::vector<u32> blinks;
    std::vector<float> phases;
    // Seventeen frames cover a full round of both counters and the start of the next. The blink
    // starts at 15 and the phase at 10, so the first frame gives 14 and, by wrapping, 1.
    for (int i = 0; i < 17; ++i)
    {
        titbits.BeginFrame();
        blinks.push_back(titbits.GetBlinkCounter());
        phases.push_back(titbits.GetDotPhase());
    }
    EXPECT_EQ(blinks[0], 14u);
    EXPECT_EQ(blinks[14], 0u);
    EXPECT_EQ(blinks[15], 15u);
    EXPECT_EQ(blinks[16], 14u);
    EXPECT_FLOAT_EQ(phases[0], 1.0f);
    EXPECT_FLOAT_EQ(phases[9], 10.0f);
    EXPECT_FLOAT_EQ(phases[10], 1.0f);
}

TEST_F(OverlaysTest, LoadsKeepTheBlinkAndTheDotPhase)
{
    // A loaded game blinks and lays the slot line's dots where the game that saved does; an older
    // savegame, without them, starts both over; a value neither could hold refuses the list.
    Add(TitbitKindIcon, 3);
    // Three frames take the blink from 15 to 12 and the phase to 3, values that a fresh list does
    // not have.
    for (int i = 0; i < 3; ++i)
        titbits.BeginFrame();
    const std::string bytes = Save(titbits);
    TFTitbits back;
    ASSERT_TRUE(Load(back, bytes));
    EXPECT_EQ(back.GetBlinkCounter(), 12u);
    EXPECT_FLOAT_EQ(back.GetDotPhase(), 3.0f);
    EXPECT_EQ(back.GetTitbits().size(), 1u);

    // Counted from the end: one mark's record, the four bytes of the count before it, and before
    // those eight bytes, the blink counter and then the phase.
    const size_t phasesAt = bytes.size() - TFTitbits::kRecordSize - 4 - 8;
    TFTitbits older;
    // The eight bytes are cut out and the older version is set with it. The two must go together,
    // or the read would take the count for the blink counter.
    ASSERT_TRUE(Load(older, std::string(bytes).erase(phasesAt, 8), ArchivePostureToggles));
    EXPECT_EQ(older.GetBlinkCounter(), 15u);
    EXPECT_FLOAT_EQ(older.GetDotPhase(), 10.0f);
    EXPECT_EQ(older.GetTitbits().size(), 1u);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float past = 10.5f;
    std::string blink16 = bytes;
    // The low byte comes first, so this one byte turns the blink into 16, just past the highest
    // value of 15.
    blink16[phasesAt] = 16;
    std::string nanPhase = bytes;
    nanPhase.replace(phasesAt + 4, 4, reinterpret_cast<const char*>(&nan), 4);
    std::string pastPhase = bytes;
    pastPhase.replace(phasesAt + 4, 4, reinterpret_cast<const char*>(&past), 4);
    for (const std::string* broken : {&blink16, &nanPhase, &pastPhase})
    {
        // One frame gives this list 14 and 1, neither its starting values nor the saved ones, so
        // the checks show that a refused load leaves both counters as they were.
        TFTitbits kept;
        kept.BeginFrame();
        EXPECT_FALSE(Load(kept, *broken));
        EXPECT_EQ(kept.GetBlinkCounter(), 14u);
        EXPECT_FLOAT_EQ(kept.GetDotPhase(), 1.0f);
    }
}

TEST_F(OverlaysTest, TitbitRecordsKeepEveryFieldIn47Bytes)
{
    Add(TitbitKindNumber, 12, 80.0f);
    const std::string one = Save(titbits);
    Add(TitbitKindIcon, 3, 200.0f, true, 77);
    titbits.GetTitbits()[1].highlighted = 1;
    titbits.GetTitbits()[1].frame = 4;
    titbits.GetTitbits()[1].layer = 2;
    const std::string three = Save(titbits);
    // The difference of two savegames drops out the part before the marks. The icon and its twin
    // add two records.
    EXPECT_EQ(three.size() - one.size(), 2 * TFTitbits::kRecordSize);

    TFTitbits back;
    ASSERT_TRUE(Load(back, three));
    ASSERT_EQ(back.GetTitbits().size(), 3u);
    EXPECT_EQ(back.GetNextId(), titbits.GetNextId());
    for (size_t i = 0; i < 3; ++i)
    {
        const TFTitbit& a = titbits.GetTitbits()[i];
        const TFTitbit& b = back.GetTitbits()[i];
        EXPECT_EQ(b.kind, a.kind);
        EXPECT_EQ(b.param, a.param);
        EXPECT_EQ(b.frame, a.frame);
        EXPECT_EQ(b.layer, a.layer);
        EXPECT_EQ(b.highlighted, a.highlighted);
        EXPECT_EQ(b.id, a.id);
        EXPECT_FLOAT_EQ(b.depth, a.depth);
        EXPECT_FLOAT_EQ(b.position.y, a.position.y);
    }
    // The depth is written twice, both copies the same.
    const size_t depthAt = one.size() - TFTitbits::kRecordSize + 12;
    EXPECT_EQ(one.substr(depthAt, 4), one.substr(depthAt + 4, 4));
}

TEST_F(OverlaysTest, BrokenTitbitRecordsRefuseTheList)
{
    Add(TitbitKindIcon, 3);
    const std::string good = Save(titbits);
    // With a single mark saved, the count is the four bytes before its record, and the kind is the
    // first thing inside it.
    const size_t countAt = good.size() - TFTitbits::kRecordSize - 4;
    const size_t kindAt = good.size() - TFTitbits::kRecordSize;

    std::string tooMany = good;
    tooMany[countAt] = 2;
    std::string badKind = good;
    badKind[kindAt] = 18;
    std::string lastKind = good;
    lastKind[kindAt] = 17;
    const struct
    {
        const char* what;
        std::string bytes;
        bool accepted;
    } cases[] = {
        {"a count past the bytes left", tooMany, false},
        {"kind 18", badKind, false},
        {"kind 17", lastKind, true},
        {"a cut record", good.substr(0, good.size() - 5), false},
    };
    for (const auto& c : cases)
    {
        TFTitbits back;
        // The list starts with a mark of its own. An accepted load has to replace it, not add to
        // it, and a refused one has to leave the list empty.
        back.AddTitbit(VXGeoVector3D(), 0, TitbitKindZone, nullptr, 0, nullptr, false, -1);
        EXPECT_EQ(Load(back, c.bytes), c.accepted) << c.what;
        EXPECT_EQ(back.GetTitbits().size(), c.accepted ? 1u : 0u) << c.what;
    }
}

TEST_F(OverlaysTest, GroundMarkRecordsRoundTripAndRefuseFramesPastTheLast)
{
    TFGroundMark marks;
    marks.AddGroundMark(VXGeoPoint2D(300.0f, 200.0f), 1);
    marks.AddGroundMark(VXGeoPoint2D(40.0f, 60.0f), 0);
    const std::string bytes = Save(marks);
    TFGroundMark none;
    // Measured from an empty list, so the offsets below follow the head if its size changes. A
    // mark's frame is the first field of its record, and the count is the last four bytes of the
    // head.
    const size_t head = Save(none).size(); // signature and count
    ASSERT_EQ(bytes.size(), head + 2 * TFGroundMark::kRecordSize);

    TFGroundMark back;
    ASSERT_TRUE(Load(back, bytes));
    ASSERT_EQ(back.GetMarks().size(), 2u);
    EXPECT_EQ(back.GetMarks()[0].layer, 1);
    EXPECT_FLOAT_EQ(back.GetMarks()[1].point.x, marks.GetMarks()[1].point.x);

    std::string lastFrame = bytes, pastLast = bytes, tooMany = bytes;
    lastFrame[head] = 5;
    pastLast[head] = 6;
    tooMany[head - 4] = 3;
    // This load succeeds and puts two marks into the list, so the empty list at the end comes from
    // the refused loads.
    EXPECT_TRUE(Load(back, lastFrame));
    EXPECT_FALSE(Load(back, pastLast));
    EXPECT_FALSE(Load(back, tooMany));
    EXPECT_TRUE(back.GetMarks().empty());
}

class DebugShapeTest : public EngineFixture
{
};

TEST_F(DebugShapeTest, APathsShapeHighlightsOnlySegmentsItHas)
{
    MakeEngine(320, 240);
    // The set owns the waypoints and the path is only given its address, so the set is declared
    // first and outlives the path.
    TFWayPointSet set;
    for (const auto& [x, y] : {std::pair<i16, i16>{10, 10}, {60, 10}, {60, 80}, {5, 80}})
    {
        auto point = std::make_unique<TFWayPoint>();
        point->x = x;
        point->y = y;
        set.push_back(std::move(point));
    }
    TFPath path;
    path.SetWayPointSet(&set);
    engine->AddDebugPath(&path, 0);
    ASSERT_EQ(engine->debugShapes.size(), 1u);
    const TFDebugShape& shape = engine->debugShapes[0];
    ASSERT_EQ(shape.segments.size(), 3u);
    // Reads the shape again at each call, so one function serves the checks before and after the
    // later highlights.
    auto highlighted = [&]
    {
        std::vector<bool> on;
        for (const auto& segment : shape.segments)
            on.push_back(segment.colour == TFDebugShape::kHighlight);
        return on;
    };
    // The new shape highlights the segment ending at waypoint index + 1.
    EXPECT_EQ(highlighted(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(shape.box.min, VXGeoPoint2D(5, 10));
    EXPECT_EQ(shape.box.max, VXGeoPoint2D(60, 80));
    // Later calls only add highlights, and an index past the shape changes nothing.
    const struct
    {
        u32 index;
        std::vector<bool> after;
    } calls[] = {{2, {true, false, true}}, {3, {true, false, true}}, {0xFFFFFFFFu, {true, false, true}},
                 {1, {true, true, true}}};
    // Four waypoints make three segments, 0 to 2. Index 3 would need a fourth, and the largest u32
    // would wrap to 0 if one were added to it; both must leave the colours alone.
    for (const auto& call : calls)
    {
        engine->AddDebugPath(&path, call.index);
        EXPECT_EQ(engine->debugShapes.size(), 1u) << call.index;
        EXPECT_EQ(highlighted(), call.after) << call.index;
    }
    // A null path is accepted and adds no shape.
    engine->AddDebugPath(nullptr, 0);
    EXPECT_EQ(engine->debugShapes.size(), 1u);
}

} // namespace
