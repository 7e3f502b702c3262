// The console's commands on a level and a campaign: the display switches with their replies,
// "LEVEL TEXT", the money, amulet and blazon commands with their typed amounts, and the plain
// commands on the level's sides, its NPCs, the gang and the mission.

#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFPlayerProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFSaveGame.h"
#include "VXLibNG/VXFile.h"
#include "platform/FileSystem.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFSprite.h"
#include "game/start/TFConsole.h"
#include "game/start/TFConsoleCommands.h"
#include "game/start/TFMessenger.h"
#include "game/start/TFStartupRecord.h"
#include "game/start/TFVersionRecord.h"
#include "platform/DisplayDevice.h"
#include "platform/Settings.h"
#include "tools/DemoTables.h"

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXMD5.h"

#include "ChildProcess.h"
#include "TempDir.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFGangMember.h"
#include "game/characters/TestHuman.h"
#include "game/campaign/TFCharacterProfile.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/script/TFSequenceElementDamage.h"
#include "game/script/TFSequenceManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Gives each test a fresh campaign, draw manager and engine, and an unlocked console singleton
// whose replies are collected in printed. Tests type commands through Enter and then look at the
// replies and at the engine or campaign fields behind them.
class ConsoleCommandsTest : public testing::Test
{
protected:
    // The order matters: the settings folder and the unlock digest come before the console is
    // first used, and the console gets its output, engine and commands before the unlock word is
    // typed.
    void SetUp() override
    {
        // The value is copied because setenv may invalidate the pointer that getenv returned.
        // hadConfig tells an unset variable from an empty one, which TearDown must restore
        // differently.
        const char* old = std::getenv("XDG_CONFIG_HOME");
        oldConfig = old ? old : "";
        hadConfig = old != nullptr;
        // Points the settings at a temporary folder, so that the digest written below does not
        // land in the user's own configuration.
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        platform::Settings settings;
        ASSERT_TRUE(settings.Open(kProductKey, true));
        // The digest is that of the upper-case word, while the test types it in lower case below
        // and still expects the console to unlock.
        ASSERT_TRUE(settings.SetString(TFConsole::UNLOCK_DIGEST_SETTING,
                                       ComputeStringDigest("OPENSESAME").GetHexDigest()));

        ASSERT_TRUE(demo::WriteDemoTables(tables.Path()));
        campaign = std::make_unique<TFCampaign>(tables.Path().c_str(), false);
        platform::DisplayDevice::ClearFaults();
        manager = std::make_unique<VXDrawManager>(false);
        ASSERT_TRUE(manager->Initialize(640, 480, 1));
        engine = std::make_unique<TFEngine>(manager.get(), nullptr);

        TFConsole& console = *TFConsole::Instance();
        TFConsole::Output output;
        // The callbacks capture this fixture, yet the console is a singleton that would outlive
        // it; TearDown therefore has to destroy the console.
        output.print = [this](const char* line) { printed.push_back(line); };
        output.printRich = [this](const char* line)
        {
            // A rich line goes into both lists, so the replies that Enter returns keep the order
            // of plain and rich lines together.
            printed.push_back(line);
            rich.push_back(line);
        };
        output.inputLine = [](u16, const char*) {};
        output.show = [](bool) {};
        output.bitDepth = []() -> u16 { return 16; };
        console.SetOutput(output);
        console.SetEngine(engine.get());
        TFConsoleCommands::Install(console);
        Enter("opensesame");
        ASSERT_FALSE(console.IsLocked());
        printed.clear();
    }

    // GoogleTest calls this even when an assertion in SetUp failed, so some of the pointers may
    // still be null; reset accepts that.
    void TearDown() override
    {
        // The console goes first, since it holds the engine's address and callbacks into this
        // fixture. The engine then goes before the draw manager it was built on.
        TFConsole::Destroy();
        engine.reset();
        manager.reset();
        campaign.reset();
        TFMessenger::DestroyInstance();
        if (hadConfig)
            setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    // Types the line and Enter; returns the replies.
    std::vector<std::string> Enter(const std::string& text)
    {
        // Only the replies to this one line are returned. The rich list is not cleared here, so a
        // test that reads it clears it itself.
        printed.clear();
        // The cast through unsigned char keeps a character above 127 from being sign-extended into
        // a large key code.
        for (char c : text)
            TFConsole::Instance()->HandleKey(u16(static_cast<unsigned char>(c)));
        TFConsole::Instance()->HandleKey(TFConsole::KEY_ENTER);
        return printed;
    }

    TempDir config, tables;
    std::string oldConfig;
    bool hadConfig = false;
    std::unique_ptr<TFCampaign> campaign;
    std::unique_ptr<VXDrawManager> manager;
    std::unique_ptr<TFEngine> engine;
    // Holds the lines of the latest Enter only, plain and rich.
    std::vector<std::string> printed;
    std::vector<std::string> rich; // the lines that went to the rich print (colour markup)
};

using Lines = std::vector<std::string>;

// Each switch is typed twice, so a row sees it go from 0 to 1 and back, and the loop leaves every
// listed flag at 0 for the checks after it.
TEST_F(ConsoleCommandsTest, DisplaySwitchesToggleAndReplyByTheirNewState)
{
    const struct
    {
        const char* typed;
        // A pointer to member lets one loop read a different flag of the same engine for each row.
        u8 TFEngine::*field;
        // ANIM replies with nothing and LIGHT with the same line both times, so for those two only
        // the flag shows which way the switch went.
        Lines on, off;
    } cases[] = {
        {"big brother", &TFEngine::showActorInfos, {"Actor infos displayed !"}, {"Actors infos hidden !"}},
        {"companies", &TFEngine::showCompanies, {"Company number displayed"}, {"Company number hidden"}},
        {"elevation", &TFEngine::showElevation, {"Elevation display enabled."}, {"Elevation display disabled."}},
        {"zenovar", &TFEngine::show3DObstacles, {"3D-obstacles displayed."}, {"3D-obstacles hidden."}},
        {"graphus", &TFEngine::showPathGraph, {"The seven bridges of Koenigsberg."}, {"Graph hidden."}},
        {"motion", &TFEngine::showMotionObstacles, {"Motion obstacles displayed."}, {"Motion obstacles hidden."}},
        {"projection", &TFEngine::showProjectionAreas, {"Projection areas displayed."}, {"Projection areas hidden."}},
        {"railroad", &TFEngine::showRailroads, {"Railroads displayed."}, {"Railroads hidden."}},
        {"anim", &TFEngine::showAnimationLines, {}, {}},
        {"light", &TFEngine::showLightZones, {"Light zones\n"}, {"Light zones\n"}},
        {"noise",
         &TFEngine::showNoises,
         {"noise", "Noise display enabled.", "  White circles: Noises",
          "  Black circles: Deafness because of covering noises, explosions etc...",
          "  A NPC can hear a nois when he resp. his black circle is entirely within a white circle."},
         {"noise", "Noise display disabled."}},
        {"cestlazone", &TFEngine::showScriptZones, {"Zone", "Script zone display enabled."},
         {"Zone", "Script zone display disabled."}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(Enter(c.typed), c.on);
        // The raw pointer is needed because unique_ptr has no ->* operator.
        EXPECT_EQ(engine.get()->*c.field, 1);
        EXPECT_EQ(Enter(c.typed), c.off);
        EXPECT_EQ(engine.get()->*c.field, 0);
    }
    // MOTION carries the doors with it; GRAPHUS clears the graph's details each time.
    engine->showPathGraphDetails = 1;
    // The loop left both switches at 0, so these two lines turn them on; showDoors must follow to
    // 1, and the details flag set above must drop to 0.
    Enter("motion");
    Enter("graphus");
    EXPECT_EQ(engine->showDoors, 1);
    EXPECT_EQ(engine->showPathGraphDetails, 0);
}

// The command only sets a flag in deferredInterfaceCalls, so the test looks at the flag and the
// reply, not at any text being shown.
TEST_F(ConsoleCommandsTest, LevelTextSetsOneDeferredCallByItsThirdWord)
{
    EXPECT_EQ(Enter("level text"),
              (Lines{"Displayes all texts of the current level. Possible options are:", " DG for dialogues",
                     " DB for debriefings", " PT for popup texts", " SB for short berinfings"}));
    // An unknown third word gets no reply at all, not even the list of options.
    EXPECT_EQ(Enter("level text xx"), Lines{});
    const struct
    {
        const char* word;
        // The slots follow the order of the printed options: "pt" is the third of them and sets
        // slot 2.
        u32 slot;
        const char* reply;
    } cases[] = {{"dg", 0, "Displaying all dialogues..."},
                 {"db", 1, "Displaying all debriefings..."},
                 {"pt", 2, "Displaying all popup texts..."},
                 {"sb", 3, "Displaying all short briefings..."}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(Enter(std::string("level text ") + c.word), Lines{c.reply});
        EXPECT_EQ(engine->deferredInterfaceCalls[c.slot], 1) << c.word;
    }
    // Typed again, a switch stays set.
    Enter("level text sb");
    EXPECT_EQ(engine->deferredInterfaceCalls[3], 1);
}

// Checks three commands that share one pattern: a missing amount takes a default, a word or number
// sets it, and the sum is held at the largest i32. The defaults are 1000 for EZB, 100 for AMULETS
// and 1 for WAPPEN.
TEST_F(ConsoleCommandsTest, MoneyAmuletsAndBlazonsGrowByTheTypedAmount)
{
    // The hints appear only when EZB is typed alone; with any second word in the table, even one
    // worth nothing such as "cent", the reply is the first line only.
    const Lines hints{"Money !", "Try also the following :", "CASH CENT", "CASH THOUSAND", "CASH TENTHOUSAND",
                      "CASH HUNDREDTHOUSAND"};
    const struct
    {
        const char* typed;
        // The index of the campaign value the command changes: 1 for EZB, 0 for AMULETS and 3 for
        // WAPPEN.
        u32 value;
        // What is really added, which can be less than what was typed. Starting from 100, "ezb
        // 2147483600" would reach 2147483700, so it stops at 2147483647 and the growth is
        // 2147483547. A negative amount adds 0.
        i32 grows;
        // AMULETS names the typed amount even when the cap lets less in: its reply says 2147483647
        // although only 2147483644 are added to the 3 already there.
        Lines replies;
        // The rows about the cap need a starting value above 0; the others leave it out and start
        // from 0.
        i32 before = 0;
    } cases[] = {
        {"ezb", 1, 1000, hints},
        {"ezb thousand", 1, 1000, {"Money !"}},
        {"ezb hundred", 1, 100, {"Money !"}},
        {"ezb tenthousand", 1, 10000, {"Money !"}},
        {"ezb hundredthousand", 1, 100000, {"Money !"}},
        {"ezb 250", 1, 250, {"Money !"}},
        {"ezb cent", 1, 0, {"Money !"}},
        {"ezb -5", 1, 0, {"Money !"}},
        {"ezb 99999999999999999999", 1, 2147483647, {"Money !"}},
        {"amulets", 0, 100, {"Amulets [amount]", "100 amulets added to the campaign."}},
        {"amulets 7", 0, 7, {"Amulets [amount]", "7 amulets added to the campaign."}},
        {"wappen", 3, 1, {"Blazons !"}},
        {"wappen 4", 3, 4, {"Blazons !"}},
        // A sum past what a campaign value holds stops at the largest value instead of wrapping.
        {"ezb 99999999999999999999", 1, 2147483647 - 100, {"Money !"}, 100},
        {"ezb 2147483600", 1, 2147483647 - 100, {"Money !"}, 100},
        {"amulets 2147483647",
         0,
         2147483647 - 3,
         {"Amulets [amount]", "2147483647 amulets added to the campaign."},
         3},
        {"wappen 99999999999", 3, 2147483647 - 9, {"Blazons !"}, 9},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        // Set anew for each row, since the rows share one campaign and the amounts would otherwise
        // add up.
        campaign->SetValue(c.value, c.before);
        EXPECT_EQ(Enter(c.typed), c.replies);
        // The sum cannot overflow in the test itself, because the capped rows give their growth as
        // the maximum less the starting value.
        EXPECT_EQ(campaign->GetValue(c.value), c.before + c.grows);
    }
}

TEST_F(ConsoleCommandsTest, TheLockedConsolesCashRunsTheMoneyCommand)
{
    // Drops the console that SetUp unlocked; the next Instance call makes a new one, which starts
    // locked and needs its output and commands again.
    TFConsole::Destroy();
    TFConsole& console = *TFConsole::Instance();
    TFConsole::Output output;
    // Only the plain print is set, which is enough for the replies checked here. No engine is
    // given to this console, as the money command works on the campaign.
    output.print = [this](const char* line) { printed.push_back(line); };
    console.SetOutput(output);
    TFConsoleCommands::Install(console);
    ASSERT_TRUE(console.IsLocked());
    campaign->SetValue(1, 0);
    EXPECT_EQ(Enter("cash"), (Lines{"Money !", "Try also the following :", "CASH CENT", "CASH THOUSAND",
                                    "CASH TENTHOUSAND", "CASH HUNDREDTHOUSAND"}));
    EXPECT_EQ(Enter("cash thousand"), Lines{"Money !"});
    // The two commands add 1000 each: the bare word by its default, the second by its amount.
    EXPECT_EQ(campaign->GetValue(1), 2000);
}

} // namespace

namespace
{

// Commands without a switch state or typed amount: first those checked mainly by their reply, then
// those that change the messenger, the gang or the engine.
TEST_F(ConsoleCommandsTest, PlainCommandsReplyAndActOnTheLevelAndTheCampaign)
{
    const struct
    {
        const char* typed;
        Lines replies;
    } cases[] = {
        {"fps", {"FPS displayed."}},
        {"forget", {"Checking Memory result is 1"}},
        {"zorbek", {"Valid"}},
        {"zorbek a b", {"Valid", "Calling the memory police..."}},
        {"ubiquity", {"Unblip !"}},
    };
    // ZORBEK gets a second line when two more words follow it, so it has a row for each form.
    for (const auto& c : cases)
        EXPECT_EQ(Enter(c.typed), c.replies) << c.typed;
    // Looked at after the whole loop, so it shows only that one of the commands above has left the
    // overlay request pending.
    EXPECT_EQ(TFMessenger::Instance().overlayPending, 1);

    // The campaign starts with a gang of its own, so the new member is counted against the size
    // before the command.
    const size_t gang = campaign->GetGang().size();
    EXPECT_EQ(Enter("kolkoz"), Lines{"New member !"});
    EXPECT_EQ(campaign->GetGang().size(), gang + 1);

    EXPECT_EQ(Enter("loose"), Lines{"Mission lost !"});
    // The command only leaves a request in the engine; the test does not run a frame that would
    // act on it.
    EXPECT_EQ(engine->endLostRequest, 1);
}

TEST_F(ConsoleCommandsTest, IAmTheWinnerWinsTheMissionWithTheCampaignsWinningState)
{
    // The command writes into the current mission's profile, so a mission has to be chosen first;
    // the two assertions make sure that it became the current one.
    TFMission* mission = campaign->SelectNextMission();
    ASSERT_NE(mission, nullptr);
    ASSERT_EQ(campaign->GetCurrentMission(), mission);
    // Cleared first, so that the 9 expected below can only come from the command.
    mission->profile->aresOnWin = 0;
    EXPECT_EQ(Enter("i am the winner"), Lines{"Campaign won !"});
    EXPECT_EQ(mission->profile->aresOnWin, 9);
    // Comparing both flags as one pair shows the two values together when either is wrong.
    EXPECT_EQ(std::pair(engine->missionWon, engine->victoryTextPending), std::pair(u8(1), u8(1)));
}

// The level's money that the band has not taken yet comes to the campaign with the win.
TEST_F(ConsoleCommandsTest, WinBringsTheMoneyTheLevelStillHolds)
{
    // States the precondition that no mission was selected: WIN must pay out and set missionWon in
    // that case too.
    ASSERT_EQ(campaign->GetCurrentMission(), nullptr);
    // The expected gain is what is carried plus what lies in bonuses, less what was already
    // gained: 58 + 40 - 30 = 68.
    engine->missionStat.moneyCarried = 58;
    engine->missionStat.moneyInBonuses = 40;
    engine->missionStat.moneyGained = 30;
    const i32 before = campaign->GetValue(1);
    EXPECT_EQ(Enter("win"), Lines{"Mission won !"});
    EXPECT_EQ(campaign->GetValue(1), before + 68);
    EXPECT_EQ(engine->missionWon, 1);
}

TEST_F(ConsoleCommandsTest, HighlandersMakeOneSideInvulnerableAndUnblipShowsEveryNPC)
{
    // These live on the stack while the engine's lists keep their addresses. The engine is
    // destroyed only in TearDown, after the test body, so each one must be taken out of its list
    // before the body ends.
    TestHuman friendOne, foeOne;
    // Side 0 holds the friends and side 1 the foes. HIGHLANDER must touch only the first and
    // HIGHLANDER2 only the second, which is why one human stands on each.
    engine->sideMembers[0].Append(&friendOne);
    engine->sideMembers[1].Append(&foeOne);
    EXPECT_EQ(Enter("highlander2"), Lines{"Foes invulnerable"});
    EXPECT_EQ(std::pair(friendOne.invulnerable, foeOne.invulnerable), std::pair(u8(0), u8(1)));
    EXPECT_EQ(Enter("highlander"), Lines{"Friends invulnerable"});
    EXPECT_EQ(friendOne.invulnerable, 1);
    // Typed again, the flags stay set.
    Enter("highlander");
    EXPECT_EQ(friendOne.invulnerable, 1);

    // Starts blipped, so that UBIQUITY has a flag to clear; the reply alone would look the same
    // without it.
    TestHuman blipped;
    blipped.blip = 1;
    engine->npcs.Append(&blipped);
    Enter("ubiquity");
    EXPECT_EQ(blipped.blip, 0);
    engine->npcs.Remove(&blipped);
    engine->sideMembers[0].Remove(&friendOne);
    engine->sideMembers[1].Remove(&foeOne);
}

// The shadow report names the shadow of the first blipped NPC: on while its sprite shows the blip
// profile. Without a blipped NPC it has no such line.
TEST_F(ConsoleCommandsTest, ShadowStatusTellsWhetherTheFirstBlippedNPCShowsItsShadow)
{
    // Three NPCs in list order: one not blipped, the first blipped one and a second blipped one.
    // Only the middle one may decide the report.
    TestHuman seen, hidden, later;
    seen.blip = 0;
    hidden.blip = later.blip = 1;
    for (TestHuman* npc : {&seen, &hidden, &later})
        engine->npcs.Append(npc);
    // The outer two get the toggled sprite and the middle one does not. A report that looked at
    // the first NPC, or at the last blipped one, would say "yes" where "no" is expected.
    seen.GetSprite()->ToggleReplacement();
    later.GetSprite()->ToggleReplacement();
    auto report = [&]
    {
        // Enter clears only the plain list, so without this the lines of the previous report would
        // still be here.
        rich.clear();
        const Lines lines = Enter("status shadow");
        // The colour line comes first and by the plain print, so the returned rich list holds the
        // NPC line alone, or nothing.
        EXPECT_EQ(lines.at(0).rfind("Used color for shadow ... ", 0), 0u);
        return rich;
    };
    EXPECT_EQ(report(), Lines{"Shadow enabled on NPC ..... <COLOR=FF0000>no<COLOR=FFFFFF>"});
    hidden.GetSprite()->ToggleReplacement();
    EXPECT_EQ(report(), Lines{"Shadow enabled on NPC ..... <COLOR=FF4488>yes<COLOR=FFFFFF>"});
    // Both flags must go, otherwise the third NPC would become the first blipped one and the line
    // would still appear.
    hidden.blip = later.blip = 0;
    EXPECT_EQ(report(), Lines{});
    for (TestHuman* npc : {&seen, &hidden, &later})
        engine->npcs.Remove(npc);
}

// The damage each PC was given through the console, in launch order: owner, amount, second value.
struct Hurt
{
    const TFElement* pc;
    u16 amount, second;
    // EXPECT_EQ on whole vectors needs this; it compares the PC by address and both amounts.
    bool operator==(const Hurt&) const = default;
};

// Reads the damage back from the sequence manager's pending elements instead of from the PCs'
// health, as the tests run no frame that would apply it.
std::vector<Hurt> LaunchedHurts()
{
    std::vector<Hurt> hurts;
    TFSequenceManager* manager = TFSequenceManager::GetInstance();
    // Without a manager nothing can have been launched, so the list is empty.
    if (!manager)
        return hurts;
    // The pending list may hold other kinds of elements, so only damage elements with action code
    // 38 are kept, in the order of the list.
    for (TFSequenceElement* e : manager->GetPendingElements())
        if (auto* damage = dynamic_cast<TFSequenceElementDamage*>(e); damage && damage->actionCode == 38)
            hurts.push_back({damage->owner, damage->amount, damage->secondAmount});
    return hurts;
}

// Adds two PCs to the level of the base fixture, the hero and one peasant, for the commands that
// act on PCs or on the selection.
class ConsolePCCommandsTest : public ConsoleCommandsTest
{
protected:
    void SetUp() override
    {
        // The base must come first, because the PCs are built from its campaign's profiles and
        // entered into its engine's lists.
        ConsoleCommandsTest::SetUp();
        ASSERT_NE(TFSequenceManager::GetInstance(), nullptr);
        const auto& characters = campaign->GetProfiles().GetCharacters();
        for (const TFCharacterProfile* character : characters)
            if (character->index == 0 || character->lookupName == "Paysan A")
            {
                // The profile list hands out const pointers while a gang member takes a mutable
                // one. The second argument is true only for the character with index 0.
                auto* member = new TFGangMember(const_cast<TFCharacterProfile*>(character), character->index == 0);
                // The roster is not the gang: the WIN test relies on the peasant being on the
                // level without belonging to the gang yet.
                campaign->AddToRoster(member);
                pcs.push_back(std::make_unique<TFElementActorPC>(member));
                engine->pcs.Append(pcs.back().get());
                // Each PC goes into both engine lists, and TearDown has to take it out of both.
                engine->allElements.Append(pcs.back().get());
            }
        // Hero and Peasant read fixed positions in pcs, so exactly two must be there, in the order
        // of the character list: the one with index 0 first.
        ASSERT_EQ(pcs.size(), 2u);
    }
    void TearDown() override
    {
        // Pending damage points to the PCs as its owners, so it is deleted before they are.
        if (TFSequenceManager* manager = TFSequenceManager::GetInstance())
            manager->DeleteAll();
        engine->selection.Clear();
        for (auto& pc : pcs)
        {
            // The engine keeps plain pointers, so each PC leaves its lists before pcs.clear
            // destroys it.
            engine->pcs.Remove(pc.get());
            engine->allElements.Remove(pc.get());
        }
        pcs.clear();
        // The base comes last, since the steps above still use its engine.
        ConsoleCommandsTest::TearDown();
    }
    TFElement* Hero() const { return pcs[0].get(); }
    TFElement* Peasant() const { return pcs[1].get(); }

    std::vector<std::unique_ptr<TFElementActorPC>> pcs;
};

// In this table T stands for the hero and A for the peasant. "axtb" therefore hurts the peasant,
// reports the X, hurts the hero and finds no PC for B.
TEST_F(ConsolePCCommandsTest, TolvanKnocksOutThePCsItsLettersName)
{
    const std::string unknown = "Unknown character (use one or more of these : TKHYOEABS) !";
    const struct
    {
        const char* typed;
        Lines replies;
        // In launch order. Both amounts are 100 here, whereas the sleep command below leaves the
        // second at 0.
        std::vector<Hurt> hurts;
    } cases[] = {
        {"tolvan", {"PCs knocked out !"}, {}},
        {"tolvan t", {"PCs knocked out !"}, {{Hero(), 100, 100}}},
        // Letters go left to right; an unknown one is reported and the scan goes on; a named
        // character without a PC on the level adds nothing.
        {"tolvan axtb", {"PCs knocked out !", unknown}, {{Peasant(), 100, 100}, {Hero(), 100, 100}}},
        {"tolvan kk", {"PCs knocked out !"}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        // Removes the damage launched by the previous row, which would otherwise be counted again.
        TFSequenceManager::GetInstance()->DeleteAll();
        EXPECT_EQ(Enter(c.typed), c.replies);
        EXPECT_EQ(LaunchedHurts(), c.hurts);
    }
}

// "WIN" on a mission that names the three peasants: the level's "Paysan A" joins the gang and
// the mission's recruits; the two the level lacks add nobody, and the hero is not named.
TEST_F(ConsolePCCommandsTest, WinAddsTheCharactersTheMissionNamesThatTheLevelHolds)
{
    TFMission* mission = campaign->SelectNextMission();
    ASSERT_NE(mission, nullptr);
    // The name decides whom WIN looks for, so it is overwritten with that of a mission that names
    // the peasants.
    mission->profile->missionName = "H07_Cal_MK";
    mission->profile->location = 1; // not the home camp, where WIN does nothing
    // A copy, not a reference, since WIN changes the gang that GetGang returns.
    const std::vector<TFGangMember*> before = campaign->GetGang();
    TFGangMember* peasant = static_cast<TFElementActorPC*>(Peasant())->GetGangMember();
    // The peasant must not be in the gang yet, or the comparison below would say nothing about WIN
    // adding him.
    ASSERT_EQ(std::count(before.begin(), before.end(), peasant), 0);
    EXPECT_EQ(Enter("win"), Lines{"Mission won !"});
    std::vector<TFGangMember*> expected = before;
    // The recruit is expected at the end, with the earlier members and their order unchanged.
    expected.push_back(peasant);
    EXPECT_EQ(campaign->GetGang(), expected);
    // Only the one peasant who is on the level counts as a recruit, although the mission names
    // three.
    EXPECT_EQ(engine->missionStat.recruitNames.size(), 1u);
    EXPECT_EQ(engine->missionWon, 1);
}

TEST_F(ConsolePCCommandsTest, SleepComaAndRecallHurtTheirPCs)
{
    // Needs no selection: every PC on the level is hurt, in the order of the engine's list.
    EXPECT_EQ(Enter("mister sandman"), Lines{"Sweet dreams !"});
    EXPECT_EQ(LaunchedHurts(), (std::vector<Hurt>{{Hero(), 100, 0}, {Peasant(), 100, 0}}));

    struct Case
    {
        const char* typed;
        bool selected;
        i32 amulets;
        Lines replies;
        std::vector<Hurt> hurts;
    };
    // The recall replies name the PCs by their profiles, so the expected lines are built from the
    // same field.
    const std::string peasant = static_cast<TFElementActorPC*>(Peasant())->GetProfile()->lookupName;
    const std::string hero = static_cast<TFElementActorPC*>(Hero())->GetProfile()->lookupName;
    for (const Case& c : {
             // COMA needs a selected PC and at least one amulet, and strikes only the first PC
             // selected. SAN ALDRIC needs no amulets and strikes the whole selection.
             Case{"coma", false, 5, {"Coma !", "Please, select the PC to make sleep."}, {}},
             Case{"coma", true, 0, {"Coma !", "There not enough amulets left to put the selected PC in the coma."}, {}},
             Case{"coma", true, 1, {"Coma !"}, {{Peasant(), 10000, 0}}},
             Case{"san aldric", false, 0, {"San Aldric", "You must select at least one PC."}, {}},
             Case{"san aldric",
                  true,
                  0,
                  {"San Aldric", peasant + " has been recalled by San Aldric.", hero + " has been recalled by San Aldric."},
                  {{Peasant(), 10000, 0}, {Hero(), 10000, 0}}},
         })
    {
        SCOPED_TRACE(testing::Message() << c.typed << " selected " << c.selected << " amulets " << c.amulets);
        TFSequenceManager::GetInstance()->DeleteAll();
        engine->selection.Clear();
        if (c.selected)
        {
            // The peasant is selected before the hero, the reverse of the level's own order, so
            // the expected hurts show that the commands follow the selection.
            engine->selection.Append(Peasant());
            engine->selection.Append(Hero());
        }
        // Value 0 of the campaign holds the amulets, the same one that AMULETS raises.
        campaign->SetValue(0, c.amulets);
        EXPECT_EQ(Enter(c.typed), c.replies);
        EXPECT_EQ(LaunchedHurts(), c.hurts);
    }
}

// While the vengeance is on, the actor chosen for the view cone is struck down instead.
TEST_F(ConsolePCCommandsTest, DiesIraeStrikesTheChosenActorInsteadOfChoosingIt)
{
    EXPECT_EQ(Enter("dies irae"), (Lines{"Dies irae", "Mine is the vengeance, says the Lord !"}));
    // With the vengeance on, this call must leave currentActor null and launch 10000 damage at the
    // peasant instead.
    engine->SelectActor(Peasant(), false);
    EXPECT_EQ(engine->currentActor, nullptr);
    EXPECT_EQ(LaunchedHurts(), (std::vector<Hurt>{{Peasant(), 10000, 0}}));
    // Clears the first strike, so that the empty list at the end speaks for the second selection
    // alone.
    TFSequenceManager::GetInstance()->DeleteAll();
    // The same words switch the mode off again, with another reply.
    EXPECT_EQ(Enter("dies irae"), (Lines{"Dies irae", "The Lord pardons..."}));
    EXPECT_EQ(g_startupRecord.vengeanceMode, 0);
    engine->SelectActor(Peasant(), false);
    EXPECT_EQ(engine->currentActor, Peasant());
    EXPECT_TRUE(LaunchedHurts().empty());
    // The record is global and outlives this fixture. If the toggle failed above, the mode would
    // otherwise stay on for later tests.
    g_startupRecord.vengeanceMode = 0;
}

// The ammunition commands ask for counts that a PC's own maximum may refuse: only their replies
// are theirs.
TEST_F(ConsolePCCommandsTest, AmmunitionCommandsNeedASelectionForArrowsAndNets)
{
    struct Case
    {
        const char* typed;
        bool selected;
        Lines replies;
    };
    for (const Case& c : {
             // AMOR and WASP MASTER print their heading in either case and add a complaint when
             // nothing is selected; FULLHOUSE does without a selection.
             Case{"amor", false, {"Arrows", "You must selected at meast one PC."}},
             Case{"amor", true, {"Arrows"}},
             Case{"wasp master", false, {"Wasps", "You must selected at meast one PC which must go to paradise."}},
             Case{"wasp master", true, {"Wasps"}},
             Case{"fullhouse", false, {"Ammunition !"}},
         })
    {
        SCOPED_TRACE(testing::Message() << c.typed << " selected " << c.selected);
        engine->selection.Clear();
        if (c.selected)
            engine->selection.Append(Peasant());
        EXPECT_EQ(Enter(c.typed), c.replies);
    }
}

TEST_F(ConsolePCCommandsTest, StatusAndCallNameThePCsByTheirHandles)
{
    char hero[16], peasant[16];
    // CALL takes the handle in hexadecimal without a prefix, the same form in which STATUS prints
    // it.
    std::snprintf(hero, sizeof hero, "%x", Hero()->GetHandle());
    std::snprintf(peasant, sizeof peasant, "%x", Peasant()->GetHandle());
    rich.clear();
    const Lines status = Enter("status pc");
    ASSERT_EQ(status.size(), 4u);
    EXPECT_EQ(rich, status) << "their colour markup goes to the rich print";
    EXPECT_EQ(status[0], std::string("Actor ptr ....................... <COLOR=FF0000>") + hero);
    EXPECT_EQ(status[2], std::string("Actor ptr ....................... <COLOR=FF0000>") + peasant);

    // Words that are no handle, an unknown handle, too few words, or an unknown third word do nothing.
    for (const std::string& typed : {std::string("call zz hideinterface"), std::string("call 123456789 hideinterface"),
                                     std::string("call fffffff hideinterface"), std::string("call ") + hero,
                                     std::string("call ") + hero + " wave"})
        EXPECT_EQ(Enter(typed), Lines{}) << typed;
    EXPECT_EQ(Enter(std::string("call ") + peasant + " hideinterface"),
              Lines{std::string("Hiding interface for ActorPC(<COLOR=FF0000>") + peasant + "<COLOR=FFFFFF>)"});
    // The reply alone would not show that the portrait was hidden, so the PC is asked as well.
    EXPECT_FALSE(static_cast<TFElementActorPC*>(Peasant())->IsPortraitShown());
    EXPECT_EQ(Enter(std::string("call ") + peasant + " displayinterface"),
              Lines{std::string("Displaying interface for ActorPC(<COLOR=FF0000>") + peasant + "<COLOR=FFFFFF>)"});
}

TEST(ConsoleChroma, RotatesTheHuesInItsRangeAndKeepsTheKey)
{
    // Colours in 5-6-5 bits. The key is green 62 of 63 and the test green is 60, just two steps
    // away, so only an exact match may be spared.
    constexpr u16 red = 0xF800, green = 0x0780, key = 0x07C0, black = 0;
    const struct
    {
        // The range and rotation are in degrees; saturation and value are percentages, where 100
        // leaves the colour as it is and 50 halves it.
        float start, end, rotation, saturation, value;
        // Turning red by 180 gives 0x07BF, which is no red, green 61 and blue 31. Halving its
        // saturation gives 0xFBEF, which is full red with green 31 and blue 15.
        std::vector<u16> before, after;
        // Not simply the number of colours that look different: in the first row only red changes,
        // yet two are counted. A colour outside the hue range is not counted.
        u32 patched;
    } cases[] = {
        // Red turns cyan, the key stays; black has no hue to turn.
        {0, 360, 180, 100, 100, {red, key, black}, {0x07BF, key, black}, 2},
        // Only hues within the range turn.
        {100, 140, 180, 100, 100, {red, green}, {red, 0xF01D}, 1},
        // Half the saturation pales red; a value pushed past 1 is held at the brightest step
        // instead of wrapping to black.
        {0, 10, 0, 50, 100, {red}, {0xFBEF}, 1},
        {0, 10, 0, 100, 1000, {0x7800}, {0xF800}, 1},
    };
    for (const auto& c : cases)
    {
        // RotateHues works in place, so it gets a copy and the row stays as written.
        std::vector<u16> colours = c.before;
        EXPECT_EQ(TFConsoleCommands::RotateHues(colours, c.start, c.end, c.rotation, c.saturation, c.value), c.patched);
        EXPECT_EQ(colours, c.after) << c.start << "-" << c.end << " by " << c.rotation;
    }
}

TEST_F(ConsoleCommandsTest, ChromaNeedsFiveNumbersInRangeAndASelectedPC)
{
    const std::string usage = "USAGE: CHROMA <start hue> <end hue> <rotation> <saturation> <value>";
    // The bad lines are no numbers, four, six, a word in place of one, a hue above 360, a negative
    // rotation and a value that is too large.
    for (const char* typed : {"chroma", "chroma 0 360 180 100", "chroma 0 360 180 100 100 1", "chroma 0 360 x 100 100",
                              "chroma 0 361 180 100 100", "chroma 0 360 -5 100 100", "chroma 0 360 180 100 99999"})
        EXPECT_EQ(Enter(typed), Lines{usage}) << typed;
    // Nothing is selected in any of these lines, so the usage replies above also show that the
    // numbers are checked before the selection.
    EXPECT_EQ(Enter("chroma 0 360 180 100 100"), Lines{"You must select at least one PC."});
}

TEST_F(ConsoleCommandsTest, OptimizeMergesNeighbouringFreeEntriesAndListsTheChangePerSize)
{
    TFFrameHolder holder;
    TFFrameBlockPool& pool = holder.GetBlockPool();
    // The pool may already hold free entries, so the counts are compared with these and not with
    // fixed numbers.
    const u32 before64 = pool.GetFreeCount(TFFrameBlockPool::SizeClass(64));
    const u32 before128 = pool.GetFreeCount(TFFrameBlockPool::SizeClass(128));
    // Two neighbouring 64-byte entries at the end of the first block become one of 128.
    const u32 end = TFFrameBlockPool::kBlockSize;
    // The first entry ends at end - 64, exactly where the second begins, so together they form one
    // 128-byte entry at end - 128.
    pool.AddFree({end - 128, 64, 0});
    pool.AddFree({end - 64, 64, 0});
    const Lines lines = Enter("optimize");
    // One heading and a line for each size from 32 to 2097152, doubling each time: 2 to the power
    // of 5 up to 21 makes 17 sizes.
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[0].rfind("Free Blocks map after optimisation (", 0), 0u) << lines[0];
    // Other free entries may merge as well, so the test asks only that the count is not 0.
    EXPECT_NE(lines[0], "Free Blocks map after optimisation (0 merge)");
    EXPECT_EQ(lines[1].substr(0, 6), "00032:");
    EXPECT_EQ(lines[17].substr(0, 8), "2097152:");
    // Both added 64-byte entries must be gone again. The bounds are one-sided because OPTIMIZE may
    // also merge entries that were free before.
    EXPECT_LE(pool.GetFreeCount(TFFrameBlockPool::SizeClass(64)), before64);
    EXPECT_GE(pool.GetFreeCount(TFFrameBlockPool::SizeClass(128)), before128);
}

// The command ends the process, so the DISABLED_ prefix keeps this out of a normal run; the test
// below starts it by its full name.
TEST_F(ConsoleCommandsTest, DISABLED_AssertFalseChild)
{
    Enter("assertfalse");
}

TEST(ConsoleCommandsFatal, AssertFalseEndsTheProgramWithItsReport)
{
    TempDir folder;
    std::string errors;
    // Runs in a child process so that the failed assertion ends only the child; its exit code and
    // error text are what can be checked here.
    EXPECT_NE(RunTestInFolder(folder.Path(), "ConsoleCommandsTest.DISABLED_AssertFalseChild", &errors, 60), 0);
    EXPECT_NE(errors.find("assert( false ) typed at the console"), std::string::npos) << errors;
}

} // namespace

namespace
{

// "CAMPAIGN" reads the campaign of the savegame file it names, relative to the game folder and in
// any case; a name that could leave the folder is not opened, and a file that cannot be read
// whole leaves the campaign as it was.
TEST_F(ConsoleCommandsTest, CampaignLoadsTheTypedSavegameFileAndReportReports)
{
    TempDir game;
    // The working directory belongs to the whole process, so it is kept here and put back at the
    // end for the tests that follow.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::create_directories(game.Path() + "/Saves/Ford");
    // This directory plays the game folder, two levels down, so that "../above.sav" names a file
    // that exists and is still refused.
    std::filesystem::current_path(game.Path() + "/Saves/Ford");
    platform::FileSystem::ForgetListings();
    // A marker that goes into the savegame; finding it again later proves that the campaign was
    // read from the file.
    campaign->SetValue(1, 4242);
    {
        VXFile file;
        ASSERT_EQ(file.Open("Camp.sav", VXFILE_WRITE), VXFILE_OK);
        TFSaveGameHeader header;
        header.missionId = 1;
        // The header comes first and the campaign is then written twice, the layout that CAMPAIGN
        // has to read through.
        ASSERT_TRUE(TFSaveGame::SerializeHeader(file, header));
        ASSERT_TRUE(campaign->Serialize(file));
        ASSERT_TRUE(campaign->Serialize(file)); // as saved, after the one as the mission began
        // Closed before the file is read back, so that the copies made from it are complete.
        ASSERT_EQ(file.Close(), VXFILE_OK);
    }
    const std::string whole = TempDir::Read("Camp.sav");
    // Half the file still has a beginning that can be read, so this checks that a load failing
    // midway changes nothing. The temporary stream closes at the end of the statement.
    std::ofstream("Cut.sav", std::ios::binary) << whole.substr(0, whole.size() / 2);
    std::filesystem::create_directories("Folder");
    // A savegame one folder up: there, but outside the game folder for a typed name.
    std::ofstream("../Above.sav", std::ios::binary) << whole;
    // Called again because files and a folder were added through the standard library since the
    // last call.
    platform::FileSystem::ForgetListings();

    const struct
    {
        const char* typed;
        Lines replies;
        // Value 1 after the command: 4242 if the file was loaded, 7 if the campaign was left
        // alone.
        i32 ransom;
    } cases[] = {
        {"campaign camp.sav", {"Campaign values loaded !"}, 4242},
        {"campaign", {"Verboten : Please enter a valid filename !"}, 7},
        {"campaign camp.sav more", {"Verboten : Please enter a valid filename !"}, 7},
        {"campaign missing.sav", {"Kaputt !"}, 7},
        {"campaign ../above.sav", {"Kaputt !"}, 7},
        {"campaign folder", {"Kaputt !"}, 7},
        {"campaign cut.sav", {"Kaputt !"}, 7},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        // Overwrites what the previous row left, above all the 4242 of the one that loads.
        campaign->SetValue(1, 7);
        EXPECT_EQ(Enter(c.typed), c.replies);
        EXPECT_EQ(campaign->GetValue(1), c.ransom);
        EXPECT_FALSE(campaign->GetGang().empty()) << "the gang survives a refused file";
    }
    const Lines report = Enter("report");
    ASSERT_EQ(report.size(), 1u);
    // Only the beginning is compared; the rest of the line is left open.
    EXPECT_EQ(report[0].rfind("Reporting...", 0), 0u);
    // Leaves the temporary folder before it is removed at the end of the test.
    std::filesystem::current_path(previous);
    platform::FileSystem::ForgetListings();
}

} // namespace
