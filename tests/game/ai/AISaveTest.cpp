// The AI's savegame records: a soldier saved mid-fight reads back into a fresh soldier that
// writes the same bytes; older archives leave out their later fields; damaged records fail.

#include "AITestKit.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXSerialize.h"
#include "game/campaign/TFArchiveVersion.h"
#include "game/world/TFSectorBuilding.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace
{

constexpr u32 kVersion = ArchiveSourceVoicePlayed;

class AISave : public AIFixture
{
public:
    std::string Write(TFArtificialIntelligence& mind, u32 version, const char* name = "ai.sav")
    {
        const std::string path = m_dir.Path() + "/" + name;
        VXFile file;
        EXPECT_EQ(file.Open(path, VXFILE_WRITE), VXFILE_OK);
        file.SetVersion(version);
        EXPECT_TRUE(mind.SerializeLocal(file));
        EXPECT_EQ(file.Close(), VXFILE_OK);
        return TempDir::Read(path);
    }
    bool Read(TFArtificialIntelligence& mind, const std::string& bytes, u32 version)
    {
        const std::string path = m_dir.Write("in.sav", bytes);
        VXFile file;
        EXPECT_EQ(file.Open(path, VXFILE_READ), VXFILE_OK);
        file.SetVersion(version);
        return mind.SerializeLocal(file);
    }
    // Where the owner's element index lies in a local record of the version.
    static size_t OwnerOffset(const std::string& bytes, u32 version)
    {
        size_t at = 16;
        if (version >= 38)
            at += 28 + 4;
        if (version >= 33)
        {
            u32 count = 0;
            std::memcpy(&count, bytes.data() + at, 4);
            at += 4 + 4 * count;
        }
        if (version >= 14)
            at += 2;
        if (version >= 12)
        {
            u32 count = 0;
            std::memcpy(&count, bytes.data() + at, 4);
            at += 4 + 12 * count;
        }
        return at;
    }
    // A soldier in the middle of a fight, with something in every kind of field.
    TestSoldier* Fighter()
    {
        TestSoldier* s = AddSoldier(300, 300);
        TestSoldier* comrade = AddSoldier(340, 300);
        TestNPC<TestCivilianMind>* hero = Place(std::make_unique<TestNPC<TestCivilianMind>>(ElementPC, 0), 320, 300);
        s->SetState(AIStateAttacking, SubstateAttackingSwordFight);
        s->SetAITimer(20);
        s->personTarget.Set(hero);
        s->humans.Append(TFElementHandle(s));
        s->humans.Append(TFElementHandle(comrade));
        s->npcsA.Append(TFElementHandle(comrade));
        s->seenEnemies.Append(TFElementHandle(hero));
        s->forbiddenRemarks.Append(12);
        s->targetLocation = TFMapLocation{320.0f, 300.0f, nullptr, 0};
        TFStimulus heard(EventHear);
        heard.parameterKind = 1;
        heard.SetLocation(0, TFMapLocation{40.0f, 50.0f, nullptr, 0});
        heard.SetU32(16, 13);
        heard.SetU16(20, 7);
        s->deferredEvents.Append(heard);
        TFStimulus door(EventDoorCombat);
        door.parameterKind = 8;
        door.SetU16(0, 30);
        door.SetLocation(4, TFMapLocation{1.0f, 2.0f, nullptr, 0});
        door.SetElement(24, hero);
        s->deferredEvents.Append(door);
        s->pendingAlert = heard;
        s->crowdValue = 1234;
        s->blockedRetries = 3;
        s->ownSeekPointA = std::make_unique<TFSeekPoint>();
        s->ownSeekPointA->x = 10.0f;
        s->ownSeekPointB = std::make_unique<TFSeekPoint>();
        s->seekRoute.Append(s->ownSeekPointA.get());
        s->seekRoute.Append(s->ownSeekPointB.get());
        s->currentSeekPoint = s->ownSeekPointB.get();
        s->seekDirections.Append(5);
        s->patrolLocations.push_back(std::make_unique<TFMapLocation>(TFMapLocation{7.0f, 8.0f, nullptr, 0}));
        s->decisionScore = 8;
        s->decisionReady = 0;
        s->courage = 60;
        s->searchRecord[0] = 61;
        s->searchRecord[1] = 60;
        return s;
    }

private:
    TempDir m_dir;
};

// Write, read into a fresh soldier, write: the same bytes, at the current and older versions.
TEST_F(AISave, WriteReadWriteGivesTheSameBytes)
{
    TestSoldier* s = Fighter();
    for (u32 version : {48u, 37u, 21u, 9u, 4u})
    {
        const std::string first = Write(*s, version);
        TestSoldier* fresh = AddSoldier(600, 600);
        ASSERT_TRUE(Read(*fresh, first, version)) << version;
        // Each soldier writes its own element index: the one place the two records differ.
        const size_t owner = OwnerOffset(first, version);
        std::string again = Write(*fresh, version, "again.sav");
        ASSERT_EQ(again.size(), first.size()) << version;
        again.replace(owner, 2, first, owner, 2);
        EXPECT_TRUE(again == first) << version;
        if (version == 48)
        {
            EXPECT_EQ(fresh->state, u32(AIStateAttacking));
            EXPECT_EQ(fresh->substate, SubstateAttackingSwordFight);
            EXPECT_EQ(fresh->deferredEvents.GetCount(), 2);
            EXPECT_EQ(fresh->deferredEvents.GetAt(1)->GetElement(24), s->personTarget.Get());
            EXPECT_EQ(fresh->seekRoute.GetCount(), 2);
            EXPECT_EQ(*fresh->seekRoute.GetAt(0), fresh->ownSeekPointA.get());
            EXPECT_EQ(fresh->currentSeekPoint, fresh->ownSeekPointB.get());
            EXPECT_EQ(fresh->decisionScore, 8u);
            EXPECT_EQ(fresh->searchRecord[1], 60u);
        }
        if (version == 4)
            EXPECT_EQ(fresh->searchRecord[0], 0u) << "version 4 ends before the strike memory";
        if (version < 38)
            EXPECT_EQ(fresh->crowdValue, version >= 20 ? 1234u : 0u);
    }
}

// A knocked-out comrade one looter chose after a brawl stays his: the mark reads back, so that a
// loaded game's other looters pass him by; older records read it clear, and a mark neither set nor
// clear is refused.
TEST_F(AISave, TheMarkOfAChosenLootVictimReadsBack)
{
    TestSoldier* victim = AddSoldier(300, 300);
    const std::string clear = Write(*victim, ArchiveLootVictimMark, "clear.sav");
    victim->unsavedFlag = 1;
    const std::string marked = Write(*victim, ArchiveLootVictimMark);
    TestSoldier* fresh = AddSoldier(600, 600);
    ASSERT_TRUE(Read(*fresh, marked, ArchiveLootVictimMark));
    EXPECT_EQ(fresh->unsavedFlag, 1);

    fresh->unsavedFlag = 1;
    ASSERT_TRUE(
        Read(*fresh, Write(*victim, ArchiveLootVictimMark - 1, "older.sav"), ArchiveLootVictimMark - 1));
    EXPECT_EQ(fresh->unsavedFlag, 0);

    ASSERT_EQ(clear.size(), marked.size());
    const auto at = std::mismatch(clear.begin(), clear.end(), marked.begin()).first - clear.begin();
    std::string damaged = marked;
    damaged[static_cast<size_t>(at)] = 2;
    EXPECT_FALSE(Read(*fresh, damaged, ArchiveLootVictimMark));
}

// The entrance a soldier ran to stays held with his building across a save, though another of its
// doors lies nearer his last movement target: a group he calls from inside gathers there, as
// without the save. Older records take the nearest door; a door the building lacks is refused.
TEST_F(AISave, TheEntranceHeldWithABuildingReadsBack)
{
    grid::FarmEntry farm{true, {}};
    for (uint16_t x : {300, 900})
    {
        grid::Door door;
        door.type = 1;
        door.a = {x, 380, 0, 0};
        door.x = x, door.y = 400;
        door.b = {x, 420, 65535, 0};
        farm.doors.push_back(door);
    }
    LoadLevel({}, {}, {}, {farm});
    ASSERT_EQ(engine->grid.GetBuildings().size(), 1u);
    TFSectorBuilding* house = engine->grid.GetBuildings()[0];
    ASSERT_EQ(house->doors.GetCount(), 2);
    TFPassage* nearer = *house->doors.GetAt(0);
    TFPassage* held = *house->doors.GetAt(1);
    TestSoldier* s = AddSoldier(600, 300);
    s->building = house;
    s->movementTarget = TFMapLocation{300.0f, 440.0f, Ground(), 0};
    s->buildingEntry = nearer;
    const std::string first = Write(*s, ArchiveEntranceExitAndRemarkTurn, "first.sav");
    s->buildingEntry = held;
    const std::string saved = Write(*s, ArchiveEntranceExitAndRemarkTurn);
    TestSoldier* fresh = AddSoldier(600, 600);
    ASSERT_TRUE(Read(*fresh, saved, ArchiveEntranceExitAndRemarkTurn));
    EXPECT_EQ(fresh->GetBuildingEntry(), held);

    ASSERT_TRUE(Read(*fresh, Write(*s, ArchiveLootVictimMark, "older.sav"), ArchiveLootVictimMark));
    EXPECT_EQ(fresh->GetBuildingEntry(), nearer) << "an older record takes the door nearest the target";

    ASSERT_EQ(first.size(), saved.size());
    const auto at = std::mismatch(first.begin(), first.end(), saved.begin()).first - first.begin();
    std::string damaged = saved;
    damaged[static_cast<size_t>(at)] = 2;
    EXPECT_FALSE(Read(*fresh, damaged, ArchiveEntranceExitAndRemarkTurn)) << "a third door";
}

// A recruit on his run off the map keeps the exit he chose: loaded beside it, he walks out through
// it on arrival, where one that forgot it would be sent off to the nearest exit first. Older
// records forget it; an exit the level does not have is refused.
TEST_F(AISave, TheMapExitOfALeavingRecruitReadsBack)
{
    LoadLevel({});
    engine->levelFlag = 1;
    engine->grid.AddMapExit({{900.0f, 400.0f, Ground(), 0}, VXGeoPoint2D(960.0f, 400.0f)});
    engine->grid.AddMapExit({{700.0f, 100.0f, Ground(), 0}, VXGeoPoint2D(700.0f, 40.0f)});
    TestSoldier* s = AddSoldier(400, 400, 0);
    s->SetState(AIStateAttacking, SubstateAttackingSwordFight);
    s->SendEvent(EventQuitSwordFight);
    ASSERT_EQ(std::tuple(s->substate, s->leaveExit),
              std::tuple(u32(SubstateFleeingFellHandRunToLeaveMap), u16(1)));
    EndAllElements();
    const std::string saved = Write(*s, ArchiveEntranceExitAndRemarkTurn);

    TestSoldier* fresh = AddSoldier(706, 104, 0);
    ASSERT_TRUE(Read(*fresh, saved, ArchiveEntranceExitAndRemarkTurn));
    EXPECT_EQ(fresh->leaveExit, 1);
    fresh->SendEvent(EventReachPoint);
    EXPECT_EQ(fresh->substate, SubstateFleeingFellHandLeaveMap);
    EndAllElements();

    TestSoldier* older = AddSoldier(706, 104, 0);
    ASSERT_TRUE(Read(*older, Write(*s, ArchiveLootVictimMark, "older.sav"), ArchiveLootVictimMark));
    EXPECT_EQ(older->leaveExit, 65535);

    // The exit is the record's last word.
    std::string damaged = saved;
    const u16 third = 2;
    std::memcpy(damaged.data() + damaged.size() - 2, &third, 2);
    TestSoldier* refused = AddSoldier(706, 104, 0);
    EXPECT_FALSE(Read(*refused, damaged, ArchiveEntranceExitAndRemarkTurn));
}

// A kind-1 event's place goes out with its handle and padding bytes as zeros.
TEST_F(AISave, AHeardPlaceIsWrittenWithoutItsHandle)
{
    TestSoldier* s = Fighter();
    const std::string bytes = Write(*s, 48);
    std::string raw(16, '\0');
    const float x = 40.0f, y = 50.0f;
    std::memcpy(raw.data(), &x, 4);
    std::memcpy(raw.data() + 4, &y, 4);
    EXPECT_NE(bytes.find(raw), std::string::npos);
}

// Damaged records fail the read cleanly: out-of-range states and counts past the end.
TEST_F(AISave, DamagedRecordsFail)
{
    TestSoldier* s = Fighter();
    const std::string good = Write(*s, 48);
    {
        TestSoldier* fresh = AddSoldier(600, 600);
        EXPECT_FALSE(Read(*fresh, good.substr(0, good.size() - 3), 48)) << "cut in the strike memory";
    }
    // The state word follows the signature, the movement target, the remarks, the talk flags,
    // the history and the owner.
    const size_t history = 16 + 28 + 4 + 4 + 4 + 2;
    u32 count = 0;
    std::memcpy(&count, good.data() + history, 4);
    const size_t stateAt = history + 4 + count * 12 + 2;
    struct Case
    {
        const char* what;
        size_t offset;
        u32 value;
    };
    const Case cases[] = {
        {"history past its size", history, 27},
        {"state 7", stateAt, 7},
        {"substate 254", stateAt + 8, 254},
        {"alert level 3", stateAt + 12, 3},
        {"remarks past the end", 16 + 28 + 4, 0x40000000},
    };
    for (const Case& c : cases)
    {
        std::string bad = good;
        std::memcpy(bad.data() + c.offset, &c.value, 4);
        TestSoldier* fresh = AddSoldier(600, 600);
        EXPECT_FALSE(Read(*fresh, bad, 48)) << c.what;
    }
}

// Commands left to run come with the waypoint whose program holds them. A soldier off any route
// writes none, whatever its count held; a record that has some without a route is refused, where
// the loaded soldier would take command after command from no program for ever.
TEST_F(AISave, CommandsLeftWithoutTheirWaypointAreRefused)
{
    TestSoldier* s = Fighter();
    s->onPath = 0;
    s->waypointCommandCount = 3;
    const std::string good = Write(*s, 48);
    TestSoldier* fresh = AddSoldier(600, 600);
    ASSERT_TRUE(Read(*fresh, good, 48));
    EXPECT_EQ(fresh->waypointCommandCount, 0);
    // The count is the u16 before the macro byte: the one byte that a running macro changes.
    s->macroRunning = 1;
    const std::string running = Write(*s, 48, "running.sav");
    ASSERT_EQ(running.size(), good.size());
    const size_t macro =
        static_cast<size_t>(std::mismatch(good.begin(), good.end(), running.begin()).first - good.begin());
    ASSERT_LT(macro, good.size());
    std::string bad = good;
    const u16 five = 5;
    std::memcpy(bad.data() + macro - 2, &five, 2);
    TestSoldier* damaged = AddSoldier(600, 600);
    EXPECT_FALSE(Read(*damaged, bad, 48));
}

// A patroller on set 0: a long list at the first waypoint, a short one at the second.
class AISaveRoute : public AISave
{
public:
    TestSoldier* Patroller()
    {
        namespace wp = waypoint_program;
        const std::string longList =
            wp::Always({wp::Wait(2), wp::Turn(4), wp::Wait(3), wp::Wait(4), wp::Wait(5)});
        LoadLevel({{rail::WayPoint{200, 200, 0, 0, false, longList},
                    rail::WayPoint{600, 200, 0, 0, false, wp::Always({wp::Wait(9)})}}});
        TestSoldier* s = AddSoldier(200, 200);
        s->onPath = 1;
        s->path.SetWayPointSetById(0);
        s->SetState(AIStateDefault, SubstateDefaultEnRoute);
        s->storedPercent = 50, s->percentStored = 1;
        s->SendEvent(EventReachPoint); // the long list starts: its first wait
        return s;
    }
    // Where the cursor and the count lie: the two u16 before the macro byte, the one byte that a
    // running macro changes.
    size_t MacroOffset(TestSoldier& s, const std::string& bytes)
    {
        s.macroRunning ^= 1;
        const std::string other = Write(s, kVersion, "macro.sav");
        s.macroRunning ^= 1;
        return static_cast<size_t>(std::mismatch(bytes.begin(), bytes.end(), other.begin()).first -
                                   bytes.begin());
    }
};

// A patroller walks on from a waypoint whose list was longer than the next one's: the ended list
// leaves its cursor past the next waypoint's program. It points nowhere, goes out as none, and
// the savegame loads.
TEST_F(AISaveRoute, TheCursorOfAnEndedListIsNotHeldToTheNextWaypoint)
{
    TestSoldier* s = Patroller();
    Tick(2);
    s->SendEvent(EventDone); // the turn
    Tick(3 + 4 + 5);
    ASSERT_EQ(s->path.GetCurrent(), 1) << "on to the second waypoint";
    ASSERT_EQ(s->waypointCommandCount, 0);
    ASSERT_GT(s->commandCursor, (*s->path.GetSet())[1]->data.size());
    const std::string bytes = Write(*s, kVersion);
    TestSoldier* fresh = AddSoldier(600, 600);
    ASSERT_TRUE(Read(*fresh, bytes, kVersion));
    EXPECT_EQ(fresh->waypointCommandCount, 0);
    EXPECT_EQ(fresh->commandCursor, 0);
    // An older savegame holds the cursor as it stood: with no command left it reads as none.
    std::string older = bytes;
    const size_t macro = MacroOffset(*s, bytes);
    const u16 stale = 40;
    std::memcpy(older.data() + macro - 4, &stale, 2);
    TestSoldier* old = AddSoldier(600, 600);
    ASSERT_TRUE(Read(*old, older, kVersion));
    EXPECT_EQ(old->commandCursor, 0);
}

// A list that runs reads back where it stood; a cursor and count that are not the rest of one of
// the waypoint's lists would run bytes no level check has seen as commands, and are refused.
TEST_F(AISaveRoute, ACommandCursorAndCountMustBeTheRestOfAList)
{
    TestSoldier* s = Patroller();
    Tick(2); // the first wait is over: the turn runs
    ASSERT_EQ(s->substate, u32(SubstateDefaultInMacroWaitingForDone));
    const u16 cursor = s->commandCursor, count = s->waypointCommandCount;
    ASSERT_GT(count, 0);
    const std::string good = Write(*s, kVersion);
    {
        TestSoldier* fresh = AddSoldier(600, 600);
        ASSERT_TRUE(Read(*fresh, good, kVersion));
        EXPECT_EQ(fresh->commandCursor, cursor);
        EXPECT_EQ(fresh->waypointCommandCount, count);
    }
    const size_t macro = MacroOffset(*s, good);
    struct Case
    {
        const char* what;
        u16 cursor, count;
    };
    const Case cases[] = {
        {"a count past its list", cursor, static_cast<u16>(count + 3)},
        {"a count short of its list", cursor, static_cast<u16>(count - 1)},
        {"a cursor inside an operand", static_cast<u16>(cursor - 1), static_cast<u16>(count + 1)},
        {"a cursor in the branch table", 3, static_cast<u16>(cursor + count - 3)},
    };
    for (const Case& c : cases)
    {
        std::string bad = good;
        std::memcpy(bad.data() + macro - 4, &c.cursor, 2);
        std::memcpy(bad.data() + macro - 2, &c.count, 2);
        TestSoldier* fresh = AddSoldier(600, 600);
        EXPECT_FALSE(Read(*fresh, bad, kVersion)) << c.what;
    }
}

// The first refusal heard while a record is read.
std::string g_firstRefusal;
void HearRefusal(const char* message)
{
    if (g_firstRefusal.empty())
        g_firstRefusal = message;
}

// Each field is held to its kind and bounds as it is read, and a field out of them refuses the
// record naming the field: a soldier's drink level (the level and the ale never take it past
// 100), states and substates, flags, and places that are not numbers.
TEST_F(AISave, AFieldOutOfItsBoundsIsRefusedNamingIt)
{
    TestSoldier* s = Fighter();
    s->missionFlag = 100;
    s->targetLocation.x = 1234.5f;
    s->dangerPoint = VXGeoPoint2D(2345.5f, 40.0f);
    const std::string good = Write(*s, kVersion);
    const size_t history = 16 + 28 + 4 + 4 + 4 + 2;
    u32 count = 0;
    std::memcpy(&count, good.data() + history, 4);
    const size_t stateAt = history + 4 + count * 12 + 2;
    s->macroRunning ^= 1;
    const std::string other = Write(*s, kVersion, "macro.sav");
    s->macroRunning ^= 1;
    const size_t macro =
        static_cast<size_t>(std::mismatch(good.begin(), good.end(), other.begin()).first - good.begin());
    auto find = [&](float value)
    {
        char bytes[4];
        std::memcpy(bytes, &value, 4);
        return good.find(std::string(bytes, 4));
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* field;
        size_t offset;
        std::string bytes;
    };
    auto u32Bytes = [](u32 v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto floatBytes = [](float v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    const Case cases[] = {
        {"state", stateAt, u32Bytes(7)},
        {"eventState", stateAt + 4, u32Bytes(7)},
        {"substate", stateAt + 8, u32Bytes(254)},
        {"alertLevel", stateAt + 12, u32Bytes(3)},
        {"timerSubstate", stateAt + 16, u32Bytes(254)},
        {"classCode", stateAt + 20, u32Bytes(5)},
        {"missionFlag (drink level)", stateAt + 24, std::string(1, char(101))},
        {"missionFlag (drink level)", stateAt + 24, std::string(1, char(200))},
        {"speedOverride", stateAt + 31, std::string(1, char(2))},
        {"onPath", macro - 3, std::string(1, char(2))},
        {"macroRunning", macro, std::string(1, char(2))},
        {"timer0Armed", macro + 13, std::string(1, char(2))},
        {"targetLocation", find(1234.5f), floatBytes(nan)},
        {"dangerPoint", find(2345.5f), floatBytes(nan)},
    };
    {
        TestSoldier* fresh = AddSoldier(600, 600);
        ASSERT_TRUE(Read(*fresh, good, kVersion));
        EXPECT_EQ(fresh->missionFlag, 100);
    }
    ASSERT_EQ(good[macro - 3], 0) << "the fighter is off any route";
    const ReportListener previous = SetThreadReportListener(&HearRefusal);
    for (const Case& c : cases)
    {
        ASSERT_NE(c.offset, std::string::npos) << c.field;
        std::string bad = good;
        bad.replace(c.offset, c.bytes.size(), c.bytes);
        g_firstRefusal.clear();
        TestSoldier* fresh = AddSoldier(600, 600);
        EXPECT_FALSE(Read(*fresh, bad, kVersion)) << c.field;
        EXPECT_NE(g_firstRefusal.find(std::string("TFArtificialIntelligenceLocalAI ") + c.field),
                  std::string::npos)
            << c.field << ": " << g_firstRefusal;
    }
    SetThreadReportListener(previous);
}

// The remarks said in three variants take their turns across a save: the first such remark after
// the load is the variant the game that saved would have said, not the first variant again. Older
// records leave the turn as it is; a turn past the third variant is refused.
TEST_F(AISave, TheTurnOfTheRemarkVariantsReadsBack)
{
    TempDir dir;
    auto transfer = [&](const std::string& path, bool write, u32 version)
    {
        VXFile file;
        EXPECT_EQ(file.Open(path, write ? VXFILE_WRITE : VXFILE_READ), VXFILE_OK);
        file.SetVersion(version);
        return TFArtificialIntelligence::SerializeGlobal(file);
    };
    TestSoldier* s = AddSoldier(300, 300);
    auto nextVariant = [&]
    {
        audio.speeches.clear();
        s->currentRemark = TFArtificialIntelligence::kNoRemark;
        s->PlayRemark(20, 0x0808);
        EXPECT_EQ(audio.speeches.size(), 1u);
        return audio.speeches.empty() ? 99u : audio.speeches[0].variant;
    };
    nextVariant();
    const std::string path = dir.Path() + "/global.sav", older = dir.Path() + "/older.sav";
    ASSERT_TRUE(transfer(path, true, ArchiveEntranceExitAndRemarkTurn));
    ASSERT_TRUE(transfer(older, true, ArchiveLootVictimMark));
    const u32 unsaved = nextVariant();
    EXPECT_EQ(unsaved, 2u);

    // A new process starts the turn at the first variant.
    TFArtificialIntelligence::Global().remarkVariant = 0;
    ASSERT_TRUE(transfer(path, false, ArchiveEntranceExitAndRemarkTurn));
    EXPECT_EQ(nextVariant(), unsaved);
    ASSERT_TRUE(transfer(older, false, ArchiveLootVictimMark));
    EXPECT_EQ(TFArtificialIntelligence::Global().remarkVariant, unsaved) << "an older record leaves the turn";

    // The turn is the record's last word.
    std::string damaged = TempDir::Read(path);
    const u16 fourth = 3;
    std::memcpy(damaged.data() + damaged.size() - 2, &fourth, 2);
    const std::string bad = dir.Write("bad.sav", damaged);
    EXPECT_FALSE(transfer(bad, false, ArchiveEntranceExitAndRemarkTurn));
}

// The global record: the counters and the seed, which the random numbers continue from. The
// seed is the game's random state, so a save leaves the game's draws as they were and two saves
// of one state are the same bytes whenever they are made.
TEST_F(AISave, TheGlobalRecordSeedsTheRandomNumbers)
{
    TempDir dir;
    auto write = [&](const std::string& path)
    {
        VXFile file;
        EXPECT_EQ(file.Open(path, VXFILE_WRITE), VXFILE_OK);
        file.SetVersion(48);
        EXPECT_TRUE(TFArtificialIntelligence::SerializeGlobal(file));
    };
    const std::string path = dir.Path() + "/global.sav", again = dir.Path() + "/again.sav";
    TFRandom::Seed(4242);
    TFRandom::Next();
    const u32 before = TFRandom::GetState();
    TFArtificialIntelligence::Global().alertCounters[2] = 3;
    write(path);
    EXPECT_EQ(TFRandom::GetState(), before);
    write(again);
    EXPECT_EQ(TempDir::Read(path), TempDir::Read(again));
    const u32 next = TFRandom::Next();
    TFArtificialIntelligence::Global().alertCounters[2] = 0;
    TFRandom::Seed(99);
    {
        VXFile file;
        ASSERT_EQ(file.Open(path, VXFILE_READ), VXFILE_OK);
        file.SetVersion(48);
        ASSERT_TRUE(TFArtificialIntelligence::SerializeGlobal(file));
    }
    EXPECT_EQ(TFArtificialIntelligence::Global().alertCounters[2], 3);
    EXPECT_EQ(TFRandom::Next(), next);
}

} // namespace
