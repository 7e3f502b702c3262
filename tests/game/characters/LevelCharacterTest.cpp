// PCs that a level file places itself: written by the level writer, read back through the
// engine's level load, and broken records refused with their report (in child processes).

#include "ChildProcess.h"
#include "RecordingScript.h"
#include "TempDir.h"
#include "game/engine/DemoLevelFixture.h"
#include "game/campaign/TableFolder.h"
#include "game/engine/EngineLevelFiles.h"

#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXDrawManager.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFRandom.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFGangMember.h"
#include "game/engine/TFBeamMe.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFSpriteScriptor.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFMessenger.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSightObstacle.h"
#include "tools/CharacterChunkWriter.h"
#include "tools/DemoLevel.h"
#include "tools/DemoSprites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <tuple>

namespace
{

// The demo campaign's character rows: 1 the hero's town profile (a VIP, the campaign's first
// member), 2 and 3 peasants.
constexpr u32 kHeroTown = 1;
constexpr u32 kPeasantA = 2;
constexpr u32 kPeasantB = 3;
// The walkway's planks: the level's first sight obstacle, a floor on layer 1.
constexpr u16 kPlanks = 0;
constexpr u16 kWall = 1;

level::LevelCharacter OnWalkway()
{
    level::LevelCharacter c;
    c.x = 600;
    c.y = 320;
    c.direction = 0x25; // only the low 4 bits count
    c.initialAction = 162;
    c.projectionArea = kPlanks;
    c.sectorId = demo_level::HamletId(4);
    c.layer = 1;
    c.material = 5;
    c.character = kPeasantB;
    return c;
}

level::LevelCharacter OnMeadow(u32 character)
{
    level::LevelCharacter c;
    c.x = 300;
    c.y = 1200;
    c.direction = 3;
    c.character = character;
    return c;
}

// The demo level with its sprites and the demo campaign, in a folder of its own; the engine
// loads the level with the given PC records.
class LevelCharacters : public DemoLevelFixture
{
public:
    // With placeTeam the campaign's team enters on the level's start records, as in a game.
    void Load(const std::vector<level::LevelCharacter>& characters, bool withSprites = true, bool placeTeam = false)
    {
        LoadContents({.pcs = characters, .withSprites = withSprites, .placeTeam = placeTeam});
    }
};

TEST(LevelCharacter, RecordsPlaceUnavailablePCsAndJoinTheGang)
{
    LevelCharacters level;
    TFGangMember* hero = level.Campaign().GetGang().at(0);
    hero->SetHealth(40);
    level.Load({OnWalkway(), OnMeadow(kPeasantA), OnMeadow(kHeroTown)});
    const TFEngine& engine = *level.engine;
    ASSERT_EQ(engine.pcs.Size(), 3u);

    auto* walkway = dynamic_cast<TFElementActorPC*>(engine.pcs[0]);
    ASSERT_NE(walkway, nullptr);
    const TFPositionInterface& p = walkway->GetPlacement();
    EXPECT_EQ(p.mapPoint, VXGeoPoint2D(600, 320));
    EXPECT_EQ(std::tuple(p.layer, p.direction, p.targetDirection, p.groundMaterial),
              std::tuple(u16(1), u16(5), u16(5), 5u));
    EXPECT_EQ(p.sector, engine.grid.GetSector(demo_level::HamletId(4)));
    EXPECT_EQ(p.carrier, engine.grid.GetSightObstacles()[kPlanks]);
    EXPECT_EQ(std::tuple(walkway->GetPosture(), walkway->GetActionState()), std::tuple(6u, 0u));
    EXPECT_EQ(walkway->startSlot, TFElementActorPC::kNoSlot);
    EXPECT_EQ(walkway->available, 0);
    EXPECT_EQ(walkway->GetProfile(), level.Campaign().GetProfiles().GetCharacters()[kPeasantB]);

    // Without a sector the PC stands in the grid's fallback area.
    auto* meadow = dynamic_cast<TFElementActorPC*>(engine.pcs[1]);
    ASSERT_NE(meadow, nullptr);
    EXPECT_EQ(meadow->GetPlacement().sector, engine.grid.GetSectorOrFallback(65535));
    EXPECT_EQ(meadow->GetPlacement().carrier, nullptr);

    // Peasants join the gang as new placed members; the VIP the gang has comes back healed.
    const auto& gang = level.Campaign().GetGang();
    ASSERT_EQ(gang.size(), 3u);
    EXPECT_EQ(engine.pcs[2]->available, 0);
    EXPECT_EQ(static_cast<TFElementActorPC*>(engine.pcs[2])->GetGangMember(), hero);
    EXPECT_EQ(hero->GetHealth(), 100);
    for (TFGangMember* member : gang)
        EXPECT_EQ(member->placed, 1) << member->profile->typeName;
    EXPECT_EQ(walkway->GetGangMember(), gang[1]);
}

// Level files hold a PC's record packed, every field at its fixed offset; the word after the
// character is read past, whatever it holds.
TEST(LevelCharacter, RecordFieldsLieAtTheirOffsets)
{
    level::LevelCharacter c = OnMeadow(kPeasantA);
    c.x = -3; // signed
    c.direction = 0x23;
    c.initialAction = 162;
    c.layer = 1;
    c.material = 0x0405;
    c.spare = 0xFFFFFFFF;
    level::LevelCharacter scripted = c;
    scripted.scriptClass = "Guard";
    ChunkWriter w;
    level::WriteLevelCharacter(w, scripted);
    const std::vector<uint8_t>& b = w.Data();
    const auto valueAt = [&b](size_t at, size_t size)
    {
        u32 v = 0;
        for (size_t i = 0; i < size; ++i)
            v |= static_cast<u32>(b.at(at + i)) << (8 * i);
        return v;
    };
    const std::vector<std::tuple<size_t, size_t, u32>> fields = {
        {0, 2, 0xFFFD},     {2, 2, c.y},         {4, 4, 0x23}, {8, 4, 162},
        {12, 2, 65535},     {14, 2, 65535},      {16, 2, 1},   {18, 4, 0x0405},
        {22, 4, kPeasantA}, {26, 4, 0xFFFFFFFF}, {30, 1, 1},   {31, 2, 5},
    };
    for (const auto& [at, size, value] : fields)
        EXPECT_EQ(valueAt(at, size), value) << "offset " << at;
    ASSERT_EQ(b.size(), TFElementActorPC::kLevelRecordSize + 2 + 5);
    EXPECT_EQ(std::string(b.end() - 5, b.end()), "Guard");

    c.x = 300;
    LevelCharacters level;
    level.Load({c});
    ASSERT_EQ(level.engine->pcs.Size(), 1u);
    const auto* pc = dynamic_cast<TFElementActorPC*>(level.engine->pcs[0]);
    ASSERT_NE(pc, nullptr);
    const TFPositionInterface& p = pc->GetPlacement();
    EXPECT_EQ(std::tuple(p.mapPoint, p.direction, p.layer, p.groundMaterial),
              std::tuple(VXGeoPoint2D(300, c.y), u16(3), u16(1), 0x0405u));
    EXPECT_EQ(pc->GetPosture(), 6u);
    EXPECT_EQ(pc->GetProfile(), level.Campaign().GetProfiles().GetCharacters()[kPeasantA]);
}

// A PC back on its home-camp slot is nudged by whole units, at most five on each axis, where the
// ground is free, and faces a direction drawn anew.
TEST(LevelCharacter, AScatteredPCStandsAFewUnitsOffItsSlotFacingAnywhere)
{
    LevelCharacters level;
    level.Load({OnMeadow(kPeasantA)});
    TFEngine& engine = *level.engine;
    ASSERT_EQ(engine.pcs.Size(), 1u);
    TFElement* pc = engine.pcs[0];
    TFPositionInterface& p = pc->GetPlacement();
    const VXGeoPoint2D slot = p.mapPoint;
    const u32 savedState = TFRandom::GetState(), savedHeard = TFRandom::GetHeardState();
    TFRandom::Seed(59);
    std::set<u16> directions;
    bool moved = false;
    for (int i = 0; i < 40; ++i)
    {
        p.SetMapPoint(slot);
        p.Validate();
        engine.ScatterElement(pc);
        const VXGeoVector2D offset = p.mapPoint - slot;
        EXPECT_LE(std::fabs(offset.x), 5.0f) << i;
        EXPECT_LE(std::fabs(offset.y), 5.0f) << i;
        EXPECT_EQ(offset.x, std::trunc(offset.x)) << i;
        EXPECT_EQ(p.direction, p.targetDirection);
        EXPECT_LT(p.direction, 16u);
        EXPECT_EQ(pc->x, p.worldPoint.x) << "the element's own point follows";
        moved = moved || offset.x != 0.0f || offset.y != 0.0f;
        directions.insert(p.direction);
    }
    TFRandom::Seed(savedState);
    TFRandom::SeedHeard(savedHeard);
    EXPECT_TRUE(moved);
    EXPECT_GE(directions.size(), 8u);
}

// The interface commands that reach the messenger: code, argument, value.
class ButtonLog : public TFMessageListener
{
public:
    ButtonLog() { TFMessenger::Instance().AddListener(this); }
    ~ButtonLog() override { TFMessenger::Instance().RemoveListener(this); }
    void ProcessMessage(TFMessage& message) override
    {
        if (message.Is(TFMessageKind::Button))
        {
            const auto& button = static_cast<const TFButtonMessage&>(message);
            sent.emplace_back(button.code, button.argument, button.value);
        }
    }
    std::vector<std::tuple<u32, u32, u32>> sent;
};

size_t PCsOf(const TFEngine& engine, const TFGangMember* member)
{
    size_t n = 0;
    for (TFElement* e : engine.pcs)
        if (auto* pc = dynamic_cast<TFElementActorPC*>(e); pc && pc->GetGangMember() == member)
            ++n;
    return n;
}

// One PC per VIP: a level may name the hero under either of its two rows, and the team's
// placement skips a member that the level's own records placed.
TEST(LevelCharacter, AVIPBecomesOnePCWhicheverRecordPlacesIt)
{
    {
        LevelCharacters level;
        TFGangMember* hero = level.Campaign().GetGang().at(0);
        level.Load({OnMeadow(0)}); // the hero's other row
        EXPECT_EQ(level.Campaign().GetGang().size(), 1u);
        EXPECT_EQ(PCsOf(*level.engine, hero), 1u);
    }
    {
        LevelCharacters level;
        TFGangMember* hero = level.Campaign().GetGang().at(0);
        ASSERT_EQ(level.Campaign().GetNextMissionTeam(), std::vector<TFGangMember*>{hero});
        level.Load({OnMeadow(kHeroTown)}, true, true);
        EXPECT_EQ(PCsOf(*level.engine, hero), 1u);
        EXPECT_EQ(hero->placed, 1);
    }
}

// A PC that dies leaves the gang for good, unless it is a VIP while the band has amulets; it
// tells the engine (code 20) and empties its three slots (code 3); a peasant counts as lost.
TEST(LevelCharacter, ADeadPCLeavesTheGangAndTheLevel)
{
    struct Case
    {
        const char* name;
        u32 character;
        i32 amulets;
        bool leavesGang;
        i32 lost;
    };
    const Case cases[] = {
        {"peasant", kPeasantA, 0, true, 1},
        {"peasant while the band has amulets", kPeasantA, 2, true, 1},
        {"VIP", kHeroTown, 0, true, 0},
        {"VIP while the band has amulets", kHeroTown, 2, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LevelCharacters level;
        level.Load({OnMeadow(c.character)});
        auto* pc = dynamic_cast<TFElementActorPC*>(level.engine->pcs[0]);
        ASSERT_NE(pc, nullptr);
        TFGangMember* member = pc->GetGangMember();
        level.Campaign().SetValue(0, c.amulets);
        pc->knockOutLevel = 80;
        pc->knockedOut = 1;
        // A member the script added to the gang during the mission leaves the statistics' names.
        TFGangMember stranger(level.Campaign().GetProfiles().GetCharacters()[kPeasantB], false);
        stranger.SetName(u"Hobart Quill");
        member->SetName(u"Tamsin Rook");
        level.engine->missionStat.AddRecruit(stranger);
        level.engine->missionStat.AddRecruit(*member);
        ButtonLog log;
        pc->SetHealth(0, 0, 1);
        EXPECT_TRUE(pc->IsDead());

        const auto& gang = level.Campaign().GetGang();
        EXPECT_EQ(std::find(gang.begin(), gang.end(), member) == gang.end(), c.leavesGang);
        EXPECT_TRUE(level.Campaign().IsInRoster(member));
        std::vector<std::tuple<u32, u32, u32>> expected, naming;
        if (c.leavesGang)
            expected.emplace_back(BtnSetFocusActor, pc->GetHandle(), 0);
        for (u32 slot = 0; slot < 3; ++slot)
            expected.emplace_back(BtnCancelSlotAction, pc->GetHandle(), slot);
        // What the engine sends on in answer names no PC.
        for (const auto& sent : log.sent)
            if (std::get<1>(sent) == pc->GetHandle())
                naming.push_back(sent);
        EXPECT_EQ(naming, expected);
        EXPECT_EQ(level.engine->missionStat.peasantsLost, c.lost);
        EXPECT_EQ(level.engine->missionStat.recruitNames, std::vector<std::u16string>{stranger.GetName()});
        EXPECT_EQ(std::tuple(pc->knockedOut, pc->knockOutLevel), std::tuple(u8(0), u16(0)));
    }
}

// A blow that would kill the hero while the band has amulets spends one: he sleeps (knocked out,
// 5 life points, lying, his slots emptied), a second such blow does nothing and the sleep does not
// wear off; a peasant so struck dies.
TEST(LevelCharacter, AnAmuletSparesTheHeroAKillingBlowAndHeSleepsUntilWoken)
{
    for (const u32 character : {kHeroTown, kPeasantA})
    {
        SCOPED_TRACE(character == kHeroTown ? "hero" : "peasant");
        LevelCharacters level;
        level.Load({OnMeadow(character)});
        auto* pc = dynamic_cast<TFElementActorPC*>(level.engine->pcs[0]);
        ASSERT_NE(pc, nullptr);
        level.Campaign().SetValue(0, 2);
        pc->SetHealth(10, 0, 0);
        ButtonLog log;
        pc->ReduceHealth(15, nullptr);
        if (character == kPeasantA)
        {
            EXPECT_TRUE(pc->IsDead());
            EXPECT_EQ(level.Campaign().GetValue(0), 2);
            continue;
        }
        EXPECT_FALSE(pc->IsDead());
        EXPECT_TRUE(pc->IsKnockedOut());
        EXPECT_EQ(pc->knockedOut, 1);
        EXPECT_EQ(pc->GetHealth(), 5);
        EXPECT_EQ(pc->GetPosture(), 3u);
        EXPECT_EQ(level.Campaign().GetValue(0), 1);
        std::vector<std::tuple<u32, u32, u32>> emptied;
        for (const auto& sent : log.sent)
            if (std::get<0>(sent) == BtnCancelSlotAction)
                emptied.push_back(sent);
        EXPECT_EQ(emptied.size(), 3u);

        pc->ReduceHealth(50, nullptr);
        EXPECT_EQ(pc->GetHealth(), 5) << "asleep, a killing blow does nothing";
        EXPECT_EQ(level.Campaign().GetValue(0), 1);
        pc->KnockOut(0, nullptr, 0);
        EXPECT_EQ(pc->knockedOut, 1) << "the sleep does not wear off";
        pc->Resuscitate();
        EXPECT_FALSE(pc->IsKnockedOut());
        EXPECT_EQ(pc->knockedOut, 0);
        EXPECT_EQ(pc->GetHealth(), 50);
    }
}

// The countdown that the portrait signal starts and the tick steps is the PC's own timer, the
// one its record saves.
TEST(LevelCharacter, TheEngineStepsThePCsOwnTickTimer)
{
    LevelCharacters level;
    level.Load({OnMeadow(kPeasantA)});
    TFEngine& engine = *level.engine;
    auto* pc = dynamic_cast<TFElementActorPC*>(engine.pcs[0]);
    ASSERT_NE(pc, nullptr);
    engine.SetCharacterAvailable(pc, true);
    TFButtonMessage signal(BtnPortraitSignal, pc->GetHandle(), 0);
    TFMessenger::Instance().Dispatch(signal);
    EXPECT_EQ(pc->tickTimer, 100);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(engine.Tick(), 0u);
    EXPECT_EQ(pc->tickTimer, 95);
}

// At the mission's end the knocked-out members of the gang come round with 50 life points.
TEST(LevelCharacter, TheMissionEndRevivesKnockedOutPCs)
{
    LevelCharacters level;
    level.Load({OnMeadow(kPeasantA), OnMeadow(kPeasantB)});
    TFEngine& engine = *level.engine;
    auto* down = dynamic_cast<TFElementActorPC*>(engine.pcs[0]);
    auto* up = dynamic_cast<TFElementActorPC*>(engine.pcs[1]);
    ASSERT_TRUE(down && up);
    down->KnockOut(90, nullptr, 1);
    down->GetPCStatus()->SetKnockedOut(1);
    down->SetHealth(5, 0, 0);
    up->SetHealth(70, 0, 0);
    engine.EndMission();
    EXPECT_FALSE(down->IsKnockedOut());
    EXPECT_EQ(std::tuple(down->knockedOut, down->GetHealth(), up->GetHealth()), std::tuple(u8(0), i16(50), i16(70)));
}

// The purse costs 50 of the gang's money: money and purses left enable the PC's purse button.
TEST(LevelCharacter, MoneyEnablesThePurse)
{
    LevelCharacters level;
    level.Load({});
    level.engine->levelFlag = 0; // the hero plays its town row, which throws purses
    auto* pc = new TFElementActorPC(level.Campaign().GetGang().at(0));
    level.engine->AddElement(pc, true, true);
    const u32 button = pc->GetActionIndex(4);
    ASSERT_LT(button, 3u);
    struct Step
    {
        i32 money;
        u16 purses;
        u8 disabled;
    };
    for (const Step& s : {Step{50, 3, 0}, Step{49, 3, 1}, Step{50, 0, 1}, Step{500, 1, 0}})
    {
        pc->GetPCStatus()->SetAmmunition(4, s.purses);
        level.Campaign().SetValue(1, s.money);
        EXPECT_EQ(pc->actionDisabled[button], s.disabled) << s.money << " " << s.purses;
    }
    level.Campaign().AddValue(1, -1); // 499
    EXPECT_EQ(pc->actionDisabled[button], 0);
    EXPECT_EQ(level.engine->missionStat.moneyGained, -1);
}

// A start record puts the PC on its floor and binds its script class.
TEST(LevelCharacter, AStartRecordsFloorAndScript)
{
    LevelCharacters level;
    level.Load({});
    ASSERT_TRUE(LoadRecordingScript());
    level.engine->scriptsEnabled = 1;
    TFBeamMe start;
    start.position = VXGeoPoint2D(600, 320);
    start.layer = 1;
    start.sectorId = demo_level::HamletId(4);
    start.projectionArea = kPlanks;
    start.scriptReference = "StartUp";
    start.initialAction = 162;
    auto* pc = new TFElementActorPC(level.Campaign().GetGang().at(0));
    level.engine->AddElement(pc, true, true);
    pc->BeamTo(start);
    EXPECT_EQ(pc->GetPlacement().carrier, level.engine->grid.GetSightObstacles()[kPlanks]);
    EXPECT_EQ(std::tuple(pc->scriptBound, pc->scriptClassName), std::tuple(u8(1), std::string("StartUp")));
    ASSERT_EQ(RecordedCalls().size(), 1u);
    EXPECT_EQ(RecordedCalls()[0].rfind("Initialize", 0), 0u);
    EXPECT_EQ(pc->GetPosture(), 6u);
    UnloadRecordingScript();
}

// Broken records: the case number comes from the parent through the environment.
constexpr const char* kCaseVariable = "TF_BROKEN_PC_RECORD";

struct BrokenCase
{
    const char* message;
    level::LevelCharacter record;
};

std::vector<BrokenCase> BrokenCases()
{
    auto with = [](auto change) {
        level::LevelCharacter c = OnWalkway();
        change(c);
        return c;
    };
    return {
        {"names character 9 of 4", with([](auto& c) { c.character = 9; })},
        {"names sector 4000, which does not exist", with([](auto& c) { c.sectorId = 4000; })},
        {"names projection area 300 of", with([](auto& c) { c.projectionArea = 300; })},
        {"PC (600,320) not lying on projection area", with([](auto& c) { c.projectionArea = kWall; })},
        {"PC (100,100) map position not lying in projection area screen box", with([](auto& c) {
             c.x = 100;
             c.y = 100;
         })},
        {"PC record on layer 3", with([](auto& c) { c.layer = 3; })},
        {"no valid script class name", with([](auto& c) { c.scripted = true; })},
    };
}

TEST(LevelCharacterChild, DISABLED_BrokenRecord)
{
    const char* which = std::getenv(kCaseVariable);
    ASSERT_NE(which, nullptr);
    LevelCharacters level;
    level.Load({BrokenCases().at(std::strtoul(which, nullptr, 10)).record}, false);
}

// Cut or overlong chunks fail before any record is used.
TEST(LevelCharacterChild, DISABLED_BrokenChunk)
{
    const char* which = std::getenv(kCaseVariable);
    ASSERT_NE(which, nullptr);
    ChunkWriter w;
    w.Begin("TOTO", 2);
    if (which[0] == 'c')
        w.U16(40); // forty records in the room of one
    else
        w.U16(1);
    level::LevelCharacter c = OnMeadow(kPeasantA);
    c.scriptClass = "Guard";
    level::WriteLevelCharacter(w, c);
    w.End();
    std::vector<uint8_t> bytes = w.Data();
    if (which[0] == 'n')
        bytes[bytes.size() - 7] = 0x40; // the name's length runs past the chunk
    ChunkWriter raw;
    raw.Bytes(bytes.data(), bytes.size());
    ASSERT_TRUE(raw.SaveTo("toto.bin"));
    VXFile file;
    ASSERT_EQ(file.Open("toto.bin", VXFILE_READ), VXFILE_OK);
    TFElementActorPC::LoadLevelChunk(file, [](TFElementActorPC* pc) { delete pc; });
}

// A start record on something that is no floor, or off its floor, is a broken level.
TEST(LevelCharacterChild, DISABLED_BrokenStart)
{
    const char* which = std::getenv(kCaseVariable);
    ASSERT_NE(which, nullptr);
    LevelCharacters level;
    level.Load({});
    TFBeamMe start;
    start.position = VXGeoPoint2D(600, 320);
    start.layer = 1;
    start.sectorId = demo_level::HamletId(4);
    start.projectionArea = which[0] == 'w' ? kWall : which[0] == 'n' ? 300 : kPlanks;
    if (which[0] == 'o')
        start.position = VXGeoPoint2D(100, 100);
    TFElementActorPC pc(level.Campaign().GetGang().at(0));
    pc.BeamTo(start);
}

TEST(LevelCharacterFatal, BrokenRecordsEndTheProgramWithTheirReport)
{
    struct Run
    {
        std::string child, which, message;
    };
    std::vector<Run> runs = {{"BrokenChunk", "count", "PC records do not fit"},
                             {"BrokenChunk", "name", "script name bytes of a PC record do not fit"},
                             {"BrokenStart", "wall", "Beam-me (600,320) not lying on projection area"},
                             {"BrokenStart", "off", "Beam-me (100,100) map position not lying in projection area"},
                             {"BrokenStart", "none", "Beam-me (600,320) names projection area 300 of"}};
    const std::vector<BrokenCase> cases = BrokenCases();
    for (size_t i = 0; i < cases.size(); ++i)
        runs.push_back({"BrokenRecord", std::to_string(i), cases[i].message});
    for (const Run& run : runs)
    {
        TempDir folder;
        std::string errors;
        setenv(kCaseVariable, run.which.c_str(), 1);
        EXPECT_EQ(RunTestInFolder(folder.Path(), "LevelCharacterChild.DISABLED_" + run.child, &errors), 255)
            << run.message;
        EXPECT_NE(errors.find(run.message), std::string::npos) << run.message << ": " << errors;
    }
    unsetenv(kCaseVariable);
}

} // namespace
