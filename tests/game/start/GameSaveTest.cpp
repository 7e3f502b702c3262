// Savegames of the running demo mission: a save, a load in place and a save again give the same
// bytes, each field read written again as it was; damaged copies are refused, naming the file and
// the record, and the game goes on as it was; a save that cannot be completed leaves the old files
// whole.

#include "DemoSavegameSuite.h"
#include "TempDir.h"
#include "VXLibNG/TFFontManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXInputEvent.h"
#include "VXLibNG/VXSerialize.h"
#include "VXLibNG/VXThreadedInput.h"
#include "VXLibNG/VXWideFormat.h"
#include "VXLibNG/VXWidgetMouse.h"
#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/campaign/TFPlayerProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFRandom.h"
#include "game/campaign/TFSaveGame.h"
#include "game/campaign/TFSaveGameManager.h"
#include "game/campaign/TFSectorProduction.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/characters/TFElementActorPC.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFGroundMark.h"
#include "game/engine/TFTitbits.h"
#include "game/interface/TFPartyBar.h"
#include "game/interface/TFWidgetPortrait.h"
#include "game/menus/TFMenuLayout.h"
#include "game/menus/TFMenuMissionState.h"
#include "game/menus/TFMenuSaveGames.h"
#include "game/script/TFScriptHandles.h"
#include "game/script/TFSequenceElement.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFCommandMessage.h"
#include "game/start/TFGame.h"
#include "game/start/TFGameDevices.h"
#include "game/start/TFMessenger.h"
#include "game/start/TFOuterLoop.h"
#include "game/start/TFPassHook.h"
#include "game/start/TFStartupRecord.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSectorScript.h"
#include "game/world/TFSightObstacle.h"
#include "platform/FileSystem.h"
#include "platform/ManualClock.h"
#include "tools/SavegameSweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

class GameSaveTest : public DemoSavegameSuite
{
protected:
    // Runs the demo mission with its gang walking, and calls `atFrame` on each listed frame.
    void RunDemo(std::initializer_list<u32> frames, const std::function<void(TFGame&, u32)>& atFrame)
    {
        TFGame* game = m_run->StartDemoMission();
        ASSERT_NE(game, nullptr);
        const u32 last = std::max(frames);
        game->frameHook = [&, frames, last](TFGame& g)
        {
            const u32 frame = g.GetActiveFrameCount();
            TFEngine& engine = *g.GetEngine();
            engine.waitForPaths = 1;
            if (frame == 2 && !engine.pcs.items.empty())
                engine.MoveGroupTo(VXGeoPoint2D(900, 950), 6, 0, nullptr, nullptr);
            for (u32 f : frames)
                if (f == frame)
                    atFrame(g, frame);
            if (frame >= last)
                g.requestCode = GameRequestLeave;
        };
        game->Run();
    }

    TFSaveGame& Entry(const std::string& name) { return *m_profile->AddSaveGame(u"test", name); }
    bool Save(TFGame& g, const std::string& name)
    {
        return g.SerializeGame(g.CurrentMissionId(), &Entry(name), true);
    }
    bool Load(TFGame& g, const std::string& name)
    {
        return g.SerializeGame(g.CurrentMissionId(), &Entry(name), false);
    }
    std::string Bytes(const std::string& name) { return TempDir::Read(platform::FileSystem::ToNative(Entry(name).GetFilePath())); }
    void Write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(platform::FileSystem::ToNative(Entry(name).GetFilePath()), std::ios::binary) << bytes;
    }

    // The 16 bytes that open a record of the class in a savegame.
    static std::string Signature(const char* name) { return savegame_sweep::Signature(name); }

    // What a refused save or load leaves alone: the profile's savegames and pictures and the
    // campaign backup, bytes and times (Play goes by the times), and the profiles archive and the
    // last good one, bytes.
    struct Kept
    {
        std::string bytes;
        fs::file_time_type time;
        bool timed;
    };
    std::map<std::string, Kept> Files() const
    {
        std::map<std::string, Kept> files;
        auto add = [&files](const std::string& path, bool timed)
        {
            std::error_code ec;
            const fs::path native = platform::FileSystem::ToNative(path);
            if (fs::is_regular_file(native, ec))
                files[path] = {TempDir::Read(native.string()), fs::last_write_time(native, ec), timed};
        };
        std::error_code ec;
        for (const auto& entry :
             fs::directory_iterator(platform::FileSystem::ToNative(m_profile->GetFolder()), ec))
            add(m_profile->GetFolder() + "\\" + entry.path().filename().string(), true);
        add(TFCampaign::GetBackupPath(), true);
        add(TFPlayerProfileManager::Instance().GetArchivePath(), false);
        add(TFPlayerProfileManager::Instance().GetLastGoodArchivePath(), false);
        return files;
    }
    void ExpectKept(const std::map<std::string, Kept>& before) const
    {
        const std::map<std::string, Kept> after = Files();
        for (const auto& [path, kept] : before)
        {
            const auto found = after.find(path);
            if (found == after.end())
            {
                ADD_FAILURE() << path << " is gone";
                continue;
            }
            EXPECT_TRUE(found->second.bytes == kept.bytes) << path << " changed";
            if (kept.timed)
                EXPECT_TRUE(found->second.time == kept.time) << path << " was written again";
        }
        for (const auto& [path, kept] : after)
            EXPECT_TRUE(before.count(path)) << path << " was made";
    }
};

TEST_F(GameSaveTest, SaveLoadSaveGivesTheSameBytes)
{
    ASSERT_NE(m_profile, nullptr);
    u32 checked = 0;
    RunDemo({1, 30, 60}, [&](TFGame& g, u32 frame)
    {
        SCOPED_TRACE(frame);
        // A click's mark still playing when the game is saved plays on after the load: the one
        // added here and one waiting off the map, where it does not age.
        TFGroundMark& marks = g.GetEngine()->groundMarks;
        marks.AddGroundMark(VXGeoPoint2D(300.0f + frame, 400.0f), 0);
        marks.AddGroundMark(VXGeoPoint2D(-5000.0f, -5000.0f), 1);
        const std::vector<TFGroundMark::Mark> saved = marks.GetMarks();
        // So does a number floating up over the first PC.
        TFTitbits& titbits = g.GetEngine()->titbits;
        ASSERT_FALSE(g.GetEngine()->pcs.items.empty());
        TFElement* pc = g.GetEngine()->pcs.items.front();
        titbits.AddTitbit(VXGeoVector3D(0.0f, 0.0f, 1.0f), 0, TitbitKindNumber, pc, 40 + frame, nullptr, false, -1);
        const std::vector<TFTitbit> floating = titbits.GetTitbits();
        // The PC's posture comes back too, whatever it stood in before the load.
        pc->SetPosture(10);
        // So do an armed action and its locked buttons, and the mission-state question with its
        // box's step: each is written again as it was read.
        auto* character = dynamic_cast<TFElementActorPC*>(pc);
        ASSERT_NE(character, nullptr);
        character->selectedAction = character->GetProfile()->actions[0];
        std::fill(std::begin(character->actionLocked), std::end(character->actionLocked), u8{1});
        g.ShowMissionStatePopup(QuestionGiveUp);
        g.popupWindow->Draw();
        ASSERT_TRUE(Save(g, "Savegame_000")) << g.lastRefusal;
        marks.Clear();
        titbits.Clear();
        pc->SetPosture(1);
        ASSERT_TRUE(Load(g, "Savegame_000")) << g.lastRefusal;
        EXPECT_EQ(std::pair(pc->GetPosture(), pc->previousPosture), std::pair(10u, 1u));
        ASSERT_EQ(titbits.GetTitbits().size(), floating.size());
        for (size_t i = 0; i < floating.size(); ++i)
        {
            EXPECT_EQ(titbits.GetTitbits()[i].kind, floating[i].kind);
            EXPECT_EQ(titbits.GetTitbits()[i].param, floating[i].param);
            EXPECT_EQ(titbits.GetTitbits()[i].owner, floating[i].owner);
        }
        ASSERT_EQ(marks.GetMarks().size(), saved.size());
        for (size_t i = 0; i < saved.size(); ++i)
        {
            EXPECT_EQ(marks.GetMarks()[i].point, saved[i].point);
            EXPECT_EQ(marks.GetMarks()[i].frame, saved[i].frame);
            EXPECT_EQ(marks.GetMarks()[i].layer, saved[i].layer);
        }
        ASSERT_TRUE(Save(g, "Savegame_001")) << g.lastRefusal;
        const std::string first = Bytes("Savegame_000"), second = Bytes("Savegame_001");
        EXPECT_GT(first.size(), 1000u);
        EXPECT_TRUE(first == second) << "sizes " << first.size() << " and " << second.size();
        // A save keeps "Continue" as the game to go on with.
        EXPECT_EQ(Bytes("Continue"), second);
        pc->SetPosture(1);
        character->selectedAction = character->pendingAction = 0;
        std::fill(std::begin(character->actionLocked), std::end(character->actionLocked), u8{0});
        if (g.popupWindow)
            g.popupWindow->SetActive(false);
        ++checked;
    });
    EXPECT_EQ(checked, 3u);
}

// Runs the level tool beside this program over the suite's demo data; its exit code, or -1.
int RunLevelTool(const std::vector<std::string>& arguments, const std::string& output)
{
    const std::string tool = fs::read_symlink("/proc/self/exe").parent_path() / "run_level";
    if (!fs::exists(tool))
        return -2;
    std::vector<const char*> argv{tool.c_str()};
    for (const std::string& a : arguments)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0)
    {
        // Only calls that never allocate between fork and exec (a test thread may hold the lock).
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = open("/dev/null", O_WRONLY);
        if (out < 0 || null < 0 || dup2(out, 1) < 0 || dup2(null, 2) < 0)
            _exit(120);
        execv(tool.c_str(), const_cast<char* const*>(argv.data()));
        _exit(121);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The bytes of the screenshot that run_level's output names after `key` ("screenshot: " for the
// last frame's, "screenshot at N: " for a --dump-at frame's), which is then removed from the game
// folder.
std::string Screenshot(const std::string& folder, const std::string& output, const std::string& key = "screenshot: ")
{
    const size_t at = output.find(key);
    if (at == std::string::npos)
        return "";
    const std::string path = folder + "/" + output.substr(at + key.size(), output.find('\n', at) - at - key.size());
    const std::string bytes = TempDir::Read(path);
    fs::remove(path);
    return bytes;
}

// The walk of save_walk.txt in two processes, with sound: one quick-saves at frame 64, while the
// ambient sound waits out its random delay (a sound playing when the game is saved starts again
// on load), and dumps its records at three later frames; the other, started afresh, loads the
// quick save and dumps at the same points of the game. The dumps are the same bytes, at frames
// after the sound has played again and drawn its next delay, and where an NPC is kept from
// repeating a remark; so are the screenshots once the pointer has moved after the load.
TEST_F(GameSaveTest, ALoadInAFreshProcessGoesOnAsTheGameThatSaved)
{
    TempDir exchange;
    const std::string folder = s_folder->Path(), here = exchange.Path();
    const std::string input = here + "/walk.txt";
    std::ofstream(input) << "2 point 812 484\n3 button 0 down\n4 button 0 up\n150 point 600 400\n";
    const int saved = RunLevelTool({folder, "HF", "--frames", "200", "--input", input, "--save", "64", "--dump",
                                    here + "/a.sav", "--dump-at", "150", "--dump-at", "194"},
                                   here + "/a.txt");
    if (saved == -2)
        GTEST_SKIP() << "run_level is not built beside the tests";
    ASSERT_EQ(saved, 0) << TempDir::Read(here + "/a.txt");
    ASSERT_EQ(RunLevelTool({folder, "HF", "--load", "QuickSave", "--from", "64", "--frames", "136", "--input", input,
                            "--dump", here + "/b.sav", "--dump-at", "86", "--dump-at", "130"},
                           here + "/b.txt"),
              0)
        << TempDir::Read(here + "/b.txt");
    const std::string outA = TempDir::Read(here + "/a.txt"), outB = TempDir::Read(here + "/b.txt");
    for (u32 last : {150u, 194u, 200u})
    {
        SCOPED_TRACE(last);
        const bool end = last == 200;
        const std::string a = TempDir::Read(here + (end ? "/a.sav" : "/a.sav." + std::to_string(last)));
        const std::string b = TempDir::Read(here + (end ? "/b.sav" : "/b.sav." + std::to_string(last - 64)));
        EXPECT_GT(a.size(), 1000u);
        EXPECT_TRUE(a == b) << "sizes " << a.size() << " and " << b.size();
        const std::string shotA =
            Screenshot(folder, outA, end ? "screenshot: " : "screenshot at " + std::to_string(last) + ": ");
        const std::string shotB =
            Screenshot(folder, outB, end ? "screenshot: " : "screenshot at " + std::to_string(last - 64) + ": ");
        EXPECT_GT(shotA.size(), 1000u);
        // Once the pointer has moved after the load, the screenshots are the same pixels, the
        // pointer's shine included.
        if (last > 150)
            EXPECT_TRUE(shotA == shotB) << "sizes " << shotA.size() << " and " << shotB.size();
    }
}

// The flight lines of an element trace from frame `from` on, renumbered from there: "flight <n>
// serial <s> at|ends ...".
std::string FlightsFrom(const std::string& trace, u32 from)
{
    std::istringstream in(trace);
    std::string line, out;
    while (std::getline(in, line))
    {
        unsigned frame = 0, serial = 0;
        char rest[160] = {};
        if (std::sscanf(line.c_str(), "flight %u serial %u %159[^\n]", &frame, &serial, rest) == 3 && frame > from)
            out += std::to_string(frame - from) + " " + std::to_string(serial) + " " + rest + "\n";
    }
    return out;
}

// Things in the air survive a save: an arrow glancing off a companion and a thrown purse, saved
// while they fly, are rebuilt in a fresh process that loads the quick save and fly on as in the
// game that saved: the same points, the same landings, and for the purse the same five coins; the
// records are the same byte for byte, the draws for what is only heard included.
TEST_F(GameSaveTest, ThingsInFlightGoOnAfterALoadInAFreshProcess)
{
    TempDir exchange;
    const std::string folder = s_folder->Path(), here = exchange.Path();
    struct Case
    {
        const char* what;
        const char* lines;
        u32 save, last;
    };
    const Case cases[] = {
        {"arrow glancing off", "2 place 0 578 880\n2 place 1 578 655\n60 shoot 0 578 655\n", 105, 180},
        {"purse in flight", "2 place 0 520 810\n70 throw 0 purse 600 810\n", 80, 180},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string input = here + "/flight.txt";
        std::ofstream(input) << c.lines;
        const int saved = RunLevelTool({folder, "HF", "--frames", std::to_string(c.last), "--input", input, "--save",
                                        std::to_string(c.save), "--dump", here + "/a.sav", "--element-trace"},
                                       here + "/a.txt");
        if (saved == -2)
            GTEST_SKIP() << "run_level is not built beside the tests";
        ASSERT_EQ(saved, 0) << TempDir::Read(here + "/a.txt");
        ASSERT_EQ(RunLevelTool({folder, "HF", "--load", "QuickSave", "--from", std::to_string(c.save), "--frames",
                                std::to_string(c.last - c.save), "--input", input, "--dump", here + "/b.sav",
                                "--element-trace"},
                               here + "/b.txt"),
                  0)
            << TempDir::Read(here + "/b.txt");
        const std::string savingRun = TempDir::Read(here + "/a.txt");
        // The save was taken while the thing flew.
        EXPECT_NE(savingRun.find("flight " + std::to_string(c.save) + " serial "), std::string::npos) << savingRun;
        const std::string flights = FlightsFrom(savingRun, c.save);
        EXPECT_NE(flights.find(" ends at "), std::string::npos) << flights;
        EXPECT_EQ(FlightsFrom(TempDir::Read(here + "/b.txt"), 0), flights);
        const std::string a = TempDir::Read(here + "/a.sav"), b = TempDir::Read(here + "/b.sav");
        EXPECT_GT(a.size(), 1000u);
        EXPECT_TRUE(a == b) << "sizes " << a.size() << " and " << b.size();
    }
}

// A load rebuilds the party bar from the loaded game: the portrait of the PC selected when the
// game was saved shows its buttons again after the selection was dropped.
TEST_F(GameSaveTest, ALoadShowsTheSavedSelectionOnThePortraits)
{
    ASSERT_NE(m_profile, nullptr);
    u32 checked = 0;
    RunDemo({20}, [&](TFGame& g, u32)
    {
        TFEngine& engine = *g.GetEngine();
        ASSERT_FALSE(engine.pcs.items.empty());
        auto* pc = dynamic_cast<TFElementActorPC*>(engine.pcs.items.front());
        ASSERT_TRUE(pc && pc->GetPortrait());
        TFButtonMessage select(BtnSelectOnly, pc->GetHandle());
        TFMessenger::Instance().Dispatch(select);
        ASSERT_TRUE(engine.IsSelectedHandle(pc->GetHandle()));
        ASSERT_TRUE(pc->GetPortrait()->IsExpanded());
        ASSERT_TRUE(Save(g, "Savegame_000")) << g.lastRefusal;
        TFButtonMessage drop(BtnDeselect, 0);
        TFMessenger::Instance().Dispatch(drop);
        ASSERT_FALSE(pc->GetPortrait()->IsExpanded());
        ASSERT_TRUE(Load(g, "Savegame_000")) << g.lastRefusal;
        EXPECT_TRUE(engine.IsSelectedHandle(pc->GetHandle()));
        EXPECT_TRUE(pc->GetPortrait()->IsExpanded());
        ++checked;
    });
    EXPECT_EQ(checked, 1u);
}

// What play keeps for the rest of a level stays after a load: a PC its script took out of play
// stays out, a disguise an NPC saw through stays seen through, and a walk cut short still ends as
// not its own doing.
TEST_F(GameSaveTest, ALoadKeepsAPCOutOfPlayADisguiseSeenThroughAndAWalkCutShort)
{
    ASSERT_NE(m_profile, nullptr);
    u32 checked = 0;
    RunDemo({20},
            [&](TFGame& g, u32)
            {
                TFEngine& engine = *g.GetEngine();
                ASSERT_FALSE(engine.pcs.items.empty());
                ASSERT_FALSE(engine.npcs.items.empty());
                TFElement* out = engine.pcs.items.front();
                auto* walker = dynamic_cast<TFElementActorPC*>(engine.pcs.items.front());
                auto* npc = dynamic_cast<TFElementActorNPC*>(engine.npcs.items.front());
                ASSERT_TRUE(walker && npc);
                ASSERT_NE(walker->currentElement, nullptr) << "the gang walks from frame 2";
                engine.SetCharacterAvailable(out, false);
                npc->unmasked = 1;
                walker->currentElement->interrupted = 1;
                ASSERT_TRUE(Save(g, "Savegame_000")) << g.lastRefusal;
                engine.SetCharacterAvailable(out, true);
                npc->unmasked = 0;
                walker->currentElement->interrupted = 0;
                ASSERT_TRUE(Load(g, "Savegame_000")) << g.lastRefusal;
                EXPECT_EQ(out->available, 0);
                EXPECT_EQ(npc->unmasked, 1);
                ASSERT_NE(walker->currentElement, nullptr);
                EXPECT_EQ(walker->currentElement->interrupted, 1);
                ++checked;
            });
    EXPECT_EQ(checked, 1u);
}

// The displays the console switched on, the free view cone's eye and the group mode the clock
// armed are the game's: a load gives them back as they were saved, and the clock's next click
// moves on from the saved slot.
TEST_F(GameSaveTest, ALoadKeepsTheConsolesDisplaysAndTheClocksGroupMode)
{
    ASSERT_NE(m_profile, nullptr);
    u32 checked = 0;
    RunDemo({20},
            [&](TFGame& g, u32)
            {
                TFEngine& engine = *g.GetEngine();
                TFMessenger& messenger = TFMessenger::Instance();
                engine.showCompanies = engine.showNoises = engine.freeShadowPolygon = 1;
                engine.freeShadowEye = VXGeoVector3D(321.0f, 654.0f, 87.0f);
                engine.freeShadowParams.direction = VXGeoVector2D(0.0f, 1.0f);
                g.ClickClock();
                ASSERT_EQ(g.groupMode, 1);
                const u16 slot = g.groupSlot;
                ASSERT_TRUE(Save(g, "Savegame_000")) << g.lastRefusal;
                engine.showCompanies = engine.showNoises = engine.freeShadowPolygon = 0;
                engine.freeShadowEye = VXGeoVector3D(500.0f, 500.0f, 100.0f);
                engine.freeShadowParams.direction = VXGeoVector2D(-1.0f, 0.0f);
                TFButtonMessage off(BtnGroupSlotOff, 0);
                messenger.Dispatch(off);
                ASSERT_EQ(g.groupMode, 0);
                ASSERT_TRUE(Load(g, "Savegame_000")) << g.lastRefusal;
                EXPECT_EQ(engine.showCompanies, 1);
                EXPECT_EQ(engine.showNoises, 1);
                EXPECT_EQ(engine.freeShadowPolygon, 1);
                EXPECT_EQ(engine.freeShadowEye.x, 321.0f);
                EXPECT_EQ(engine.freeShadowEye.z, 87.0f);
                EXPECT_EQ(engine.freeShadowParams.direction.y, 1.0f);
                EXPECT_EQ(g.groupMode, 1);
                EXPECT_EQ(g.groupSlot, slot);
                EXPECT_EQ(messenger.groupSlotMode, 1);
                EXPECT_EQ(messenger.valueWord, slot);
                g.ClickClock();
                EXPECT_EQ(g.groupSlot, (slot + 1) % 3);
                ++checked;
            });
    EXPECT_EQ(checked, 1u);
}

// A game saved between the mission's end and the frames that act on it ends after a load as the
// game that saved: the engine's end request stays for its tick, and the mission-state question
// open over the game grows on from the step its box had reached.
TEST_F(GameSaveTest, ALoadInTheMissionsLastFramesEndsAsTheGameThatSaved)
{
    ASSERT_NE(m_profile, nullptr);
    u32 checked = 0;
    RunDemo({20},
            [&](TFGame& g, u32)
            {
                TFEngine& engine = *g.GetEngine();
                engine.endWonRequest = 1;
                g.ShowMissionStatePopup(QuestionLeaveWon);
                ASSERT_TRUE(g.popupWindow && g.popupWindow->IsActive());
                g.popupWindow->Draw();
                g.popupWindow->Draw();
                const float step = g.popupWindow->GetStep();
                const std::u16string text = g.popupWindow->GetQuestionText();
                ASSERT_TRUE(Save(g, "Savegame_000")) << g.lastRefusal;
                engine.endWonRequest = 0;
                g.popupWindow->SetActive(false);
                ASSERT_TRUE(Load(g, "Savegame_000")) << g.lastRefusal;
                EXPECT_EQ(engine.endWonRequest, 1);
                ASSERT_TRUE(g.popupWindow && g.popupWindow->IsActive()) << "the question is gone";
                EXPECT_TRUE(g.popupWindow->IsAnimating() && g.popupWindow->IsShowing());
                EXPECT_EQ(g.popupWindow->GetStep(), step);
                EXPECT_TRUE(g.popupWindow->GetQuestionText() == text);
                // A game saved without them loads without them.
                engine.endWonRequest = 0;
                g.popupWindow->SetActive(false);
                ASSERT_TRUE(Save(g, "Savegame_001")) << g.lastRefusal;
                engine.endLostRequest = 1;
                g.ShowMissionStatePopup(QuestionGiveUp);
                ASSERT_TRUE(Load(g, "Savegame_001")) << g.lastRefusal;
                EXPECT_EQ(engine.endLostRequest, 0);
                EXPECT_FALSE(g.popupWindow && g.popupWindow->IsActive());
                ++checked;
            });
    EXPECT_EQ(checked, 1u);
}

// Each field of up to four bytes that the first records of the running game, the engine and a
// PC read, its lowest bit turned: a load either refuses it or keeps it, so that the game saved
// again writes the same bytes as the file it read. A load that reads a field and then moves it
// elsewhere (a locked button's armed action made pending) fails here.
TEST_F(GameSaveTest, EachFieldALoadAcceptsIsWrittenAgainAsItWasRead)
{
    ASSERT_NE(m_profile, nullptr);
    u32 checked = 0;
    RunDemo({30},
            [&](TFGame& g, u32)
            {
                // The first PC aims, so that its buttons' fields meet an armed action.
                auto* pc = dynamic_cast<TFElementActorPC*>(g.GetEngine()->pcs.items.front());
                ASSERT_NE(pc, nullptr);
                pc->selectedAction = pc->GetProfile()->actions[0];
                ASSERT_TRUE(Save(g, "Savegame_000")) << g.lastRefusal;
                const std::string good = Bytes("Savegame_000");
                std::vector<savegame_sweep::Field> fields;
                {
                    savegame_sweep::FieldRecorder recorder(good);
                    ASSERT_TRUE(Load(g, "Savegame_000")) << g.lastRefusal;
                    fields = recorder.Fields();
                }
                // Each kind's first record and the bytes its fields span.
                std::map<std::string, u32> firstRecord;
                std::map<u32, std::pair<u32, u32>> span;
                for (const savegame_sweep::Field& f : fields)
                {
                    firstRecord.emplace(f.kind, f.record);
                    auto [at, added] = span.emplace(f.record, std::pair(f.offset, f.offset + f.size));
                    at->second.second = std::max(at->second.second, f.offset + f.size);
                }
                u32 tried = 0, kept = 0, ordinal = 0, record = 0;
                for (const savegame_sweep::Field& f : fields)
                {
                    ordinal = f.record == record ? ordinal + 1 : 0;
                    record = f.record;
                    // A reference to no element (all ones) turned names one that does not exist,
                    // which the reader drops; the element directory follows the running game's
                    // record without a signature of its own, from its field 18 on, and is left
                    // out; a mission end dialog read as open is asked for again (field 2), to open
                    // at the next frame.
                    if (f.size > 4 || firstRecord[f.kind] != f.record ||
                        (f.kind != "TFGame" && f.kind != "TFEngine" && f.kind != "TFElementActorPC") ||
                        (f.kind == "TFGame" && (ordinal == 2 || ordinal >= 18)) ||
                        good.compare(f.offset, f.size, std::string(f.size, '\xFF')) == 0)
                        continue;
                    std::string changed = good;
                    changed[f.offset] = static_cast<char>(changed[f.offset] ^ 1);
                    Write("Savegame_000", changed);
                    ++tried;
                    if (!Load(g, "Savegame_000"))
                        continue;
                    ASSERT_TRUE(Save(g, "Savegame_001")) << g.lastRefusal;
                    const std::string again = Bytes("Savegame_001");
                    // The record is written again as it was read, the turned field included.
                    const auto [from, to] = span[f.record];
                    if (again.size() == changed.size() &&
                        again.compare(from, to - from, changed, from, to - from) == 0)
                        ++kept;
                    else
                        ADD_FAILURE()
                            << f.kind << " field " << ordinal << " at " << f.offset << " (" << f.size
                            << " bytes) read turned: its record is written again otherwise";
                }
                Write("Savegame_000", good);
                ASSERT_TRUE(Load(g, "Savegame_000")) << g.lastRefusal;
                pc->selectedAction = 0;
                EXPECT_GT(tried, 20u);
                EXPECT_GT(kept, 0u);
                ++checked;
            });
    EXPECT_EQ(checked, 1u);
}

// The tick returned the loss; the quick save of that frame is loaded through the game's own
// request, and the frame after it ends the mission lost.
TEST_F(GameSaveTest, ALoadActsOnTheMissionEndTheTickHadReturned)
{
    ASSERT_NE(m_profile, nullptr);
    // The debriefing that the end opens is closed at its first pass.
    u32 windows = 0;
    TFMenuLayout::SetWindowObserver([&windows](TFMenuWindow*, bool opened) { windows += opened ? 1 : 0; });
    TFPassHook::Set([](TFPassHook::Kind kind)
                    { g_windowDestroyed = kind == TFPassHook::kMenu ? 1 : g_windowDestroyed; });
    u32 lastFrame = 0;
    RunDemo({20, 21, 22, 23, 60},
            [&](TFGame& g, u32 frame)
            {
                lastFrame = frame;
                if (frame != 20)
                    return;
                g.requestCode = GameRequestLost;
                ASSERT_TRUE(Save(g, "Savegame_002")) << g.lastRefusal;
                g.requestCode = GameRequestLoad;
                g.requestSaveGame = &Entry("Savegame_002");
            });
    TFPassHook::Set(nullptr);
    TFMenuLayout::SetWindowObserver(nullptr);
    g_windowDestroyed = 0;
    EXPECT_LT(lastFrame, 60u) << "the loaded game never ended";
    EXPECT_GE(windows, 1u) << "no debriefing";
}

// A PC saved aiming, all three buttons locked, loads aiming: its armed action stays selected and
// nothing is left pending, as in the game that saved.
TEST_F(GameSaveTest, ALoadKeepsTheArmedActionOfAPCWithItsButtonsLocked)
{
    ASSERT_NE(m_profile, nullptr);
    u32 checked = 0;
    RunDemo({20},
            [&](TFGame& g, u32)
            {
                auto* pc = dynamic_cast<TFElementActorPC*>(g.GetEngine()->pcs.items.front());
                ASSERT_NE(pc, nullptr);
                const u32 action = pc->GetProfile()->actions[0];
                ASSERT_NE(action, 0u);
                pc->selectedAction = action;
                pc->pendingAction = 0;
                std::fill(std::begin(pc->actionLocked), std::end(pc->actionLocked), u8{1});
                ASSERT_TRUE(Save(g, "Savegame_000")) << g.lastRefusal;
                pc->selectedAction = 0;
                pc->pendingAction = action;
                ASSERT_TRUE(Load(g, "Savegame_000")) << g.lastRefusal;
                EXPECT_EQ(pc->selectedAction, action);
                EXPECT_EQ(pc->pendingAction, 0u);
                std::fill(std::begin(pc->actionLocked), std::end(pc->actionLocked), u8{0});
                pc->selectedAction = 0;
                ++checked;
            });
    EXPECT_EQ(checked, 1u);
}

// The map view's pointer, which the hover and a zoom's focus read (it stays where the map last
// saw it while the pointer is over the interface), and the noise display's rings still spreading
// come back as they were saved.
TEST_F(GameSaveTest, ALoadKeepsTheMapsPointerAndTheSpreadingNoiseRings)
{
    ASSERT_NE(m_profile, nullptr);
    u32 checked = 0;
    RunDemo({20},
            [&](TFGame& g, u32)
            {
                TFEngine& engine = *g.GetEngine();
                engine.showNoises = 1;
                const u32 noise[7] = {
                    0x43C80000u /* 400.0f */, 0x43960000u /* 300.0f */, 0, 0, 0, (20u << 16) | 900u, 0};
                engine.RecordNoise(noise);
                engine.noiseAges.back() = 134;
                const auto rings = engine.recordedNoises;
                const auto ages = engine.noiseAges;
                engine.pointer = VXGeoPoint2D(123.0f, 45.0f);
                ASSERT_TRUE(Save(g, "Savegame_000")) << g.lastRefusal;
                const TFSector* hovered = engine.hoveredSector;
                engine.recordedNoises.clear();
                engine.noiseAges.clear();
                engine.pointer = VXGeoPoint2D(600.0f, 400.0f);
                ASSERT_TRUE(Load(g, "Savegame_000")) << g.lastRefusal;
                EXPECT_EQ(engine.recordedNoises, rings);
                EXPECT_EQ(engine.noiseAges, ages);
                EXPECT_EQ(engine.pointer, VXGeoPoint2D(123.0f, 45.0f));
                EXPECT_EQ(engine.hoveredSector, hovered);
                ++checked;
            });
    EXPECT_EQ(checked, 1u);
}

// What a portrait has under way at a save goes on after the load as it would have: its slot icon
// marked as running and blinking where it was, and the double click that would undo its targeted
// click awaited for as many frames as it had left.
TEST_F(GameSaveTest, ALoadGoesOnWithASlotIconsMarkAndBlinkAndATargetedClickUnderWay)
{
    ASSERT_NE(m_profile, nullptr);
    u32 checked = 0;
    RunDemo(
        {20},
        [&](TFGame& g, u32)
        {
            TFEngine& engine = *g.GetEngine();
            ASSERT_FALSE(engine.pcs.items.empty());
            auto guards = [&engine]
            {
                std::vector<u16> left;
                for (TFElement* element : engine.pcs.items)
                    if (auto* pc = dynamic_cast<TFElementActorPC*>(element); pc && pc->GetPortrait())
                        left.push_back(pc->GetPortrait()->GetDoubleClickGuard());
                return left;
            };
            auto* pc = dynamic_cast<TFElementActorPC*>(engine.pcs.items.back());
            ASSERT_TRUE(pc && pc->GetPortrait());
            TFWidgetPortrait& portrait = *pc->GetPortrait();
            portrait.MarkSlotIcon(1);
            portrait.BlinkSlotIcon(2);
            for (int i = 0; i < 7; ++i)
                portrait.UpdateBlinking();
            // A heal armed by the PC while recording its slot 1 and clicked on its own
            // portrait: recorded, it may care for any living PC.
            TFMessenger& messenger = TFMessenger::Instance();
            engine.selection.Clear();
            engine.selection.Append(pc);
            messenger.pendingAction = 16;
            messenger.groupSlotMode = 1;
            messenger.valueWord = 1;
            for (TFElement* element : engine.pcs.items)
                if (auto* target = dynamic_cast<TFElementActorPC*>(element); target && target->GetPortrait())
                {
                    const VXGeoBoundingBox2D face = target->GetPortrait()->GetPictureWidget().GetArea();
                    VXWidgetMouse m;
                    m.position = VXGeoPoint2D((face.min.x + face.max.x) / 2, (face.min.y + face.max.y) / 2);
                    m.buttons = VXMOUSE_LEFT_CLICK;
                    target->GetPortrait()->HandleMouse(&m);
                }
            messenger.pendingAction = 0;
            messenger.groupSlotMode = 0;
            const std::vector<u16> saved = guards();
            ASSERT_NE(std::count(saved.begin(), saved.end(), 5), 0)
                << "a targeted click awaits its double click";
            const u32 resource = portrait.GetSlotIconWidget(1).GetRenderer().GetResourceId();
            ASSERT_TRUE(Save(g, "Savegame_000")) << g.lastRefusal;
            // The portraits as later frames leave them: the mark gone, the blinking over, the
            // double click no longer awaited.
            portrait.RestoreSlotIcons();
            for (int i = 0; i < 40; ++i)
                portrait.UpdateBlinking();
            for (TFElement* element : engine.pcs.items)
                if (auto* target = dynamic_cast<TFElementActorPC*>(element); target && target->GetPortrait())
                    for (int i = 0; i < 6; ++i)
                    {
                        VXWidgetMouse m;
                        m.position = VXGeoPoint2D(-100, -100);
                        target->GetPortrait()->HandleMouse(&m);
                    }
            ASSERT_FALSE(portrait.IsSlotIconMarked(1));
            ASSERT_TRUE(Load(g, "Savegame_000")) << g.lastRefusal;
            EXPECT_TRUE(portrait.IsSlotIconMarked(1));
            EXPECT_EQ(portrait.GetSlotIconWidget(1).GetRenderer().GetResourceId(), resource);
            EXPECT_EQ(guards(), saved);
            // The blinking goes on from its seventh frame: hidden for three more, then shown.
            std::vector<u8> shown;
            for (int i = 0; i < 5; ++i)
            {
                portrait.UpdateBlinking();
                shown.push_back(portrait.GetSlotIconWidget(2).GetRenderer().showTitbit);
            }
            EXPECT_EQ(shown, (std::vector<u8>{0, 0, 0, 1, 1}));
            ++checked;
        });
    EXPECT_EQ(checked, 1u);
}

// After a load each slot looks and refuses as when the game was saved, whatever the portrait
// showed before the load.
TEST_F(GameSaveTest, ALoadKeepsTheSlotsAsTheyWereSaved)
{
    ASSERT_NE(m_profile, nullptr);
    u32 checked = 0;
    RunDemo({20}, [&](TFGame& g, u32)
    {
        TFEngine& engine = *g.GetEngine();
        ASSERT_FALSE(engine.pcs.items.empty());
        auto* pc = dynamic_cast<TFElementActorPC*>(engine.pcs.items.front());
        ASSERT_TRUE(pc && pc->GetPortrait());
        pc->DisableAction(0);
        pc->LockAction(1);
        ASSERT_TRUE(Save(g, "Savegame_000")) << g.lastRefusal;
        pc->EnableAction(0);
        pc->UnlockAction(1);
        pc->DisableAction(2);
        ASSERT_TRUE(Load(g, "Savegame_000")) << g.lastRefusal;
        // The disabled slot keeps its flag and, as in the party bar of the game that saved, its
        // look; the locked one stays grey; the one disabled only after the save is free again.
        const bool disabled[3] = {true, true, false}, lit[3] = {true, false, true};
        for (u16 slot = 0; slot < 3; ++slot)
        {
            SCOPED_TRACE(slot);
            EXPECT_EQ(g.IsSlotDisabled(pc->GetHandle(), slot), disabled[slot]);
            EXPECT_EQ(pc->GetPortrait()->IsActionButtonEnabled(slot), lit[slot]);
        }
        ++checked;
    });
    EXPECT_EQ(checked, 1u);
}

// After a load the bottom strip follows the loaded state: the posture arrows the selection offers,
// and the zoom buttons the view allows.
// A load gives each walker back what its position held beside the point: the ground material
// its steps sound by, and the target and layer of a displacement under way (a climb's end), with
// its anti-collision switched off while it plays.
TEST_F(GameSaveTest, ALoadKeepsTheGroundAndTheDisplacementOfEachWalker)
{
    ASSERT_NE(m_profile, nullptr);
    u32 checked = 0;
    RunDemo({20}, [&](TFGame& g, u32)
    {
        TFEngine& engine = *g.GetEngine();
        ASSERT_FALSE(engine.pcs.items.empty());
        TFPositionInterface& p = engine.pcs.items.front()->GetPlacement();
        p.groundMaterial = 5;
        p.spritePoint3D = VXGeoVector3D(518.0f, 340.0f, 18.0f);
        p.field32 = 1;
        p.antiCollision = 0;
        ASSERT_TRUE(Save(g, "Savegame_000")) << g.lastRefusal;
        p.groundMaterial = 1;
        p.spritePoint3D = VXGeoVector3D();
        p.field32 = 0;
        p.antiCollision = 1;
        ASSERT_TRUE(Load(g, "Savegame_000")) << g.lastRefusal;
        EXPECT_EQ(p.groundMaterial, 5u);
        EXPECT_EQ(p.spritePoint3D.x, 518.0f);
        EXPECT_EQ(p.spritePoint3D.y, 340.0f);
        EXPECT_EQ(p.spritePoint3D.z, 18.0f);
        EXPECT_EQ(p.field32, 1u);
        EXPECT_EQ(p.antiCollision, 0u);
        ++checked;
    });
    EXPECT_EQ(checked, 1u);
}

// The party bar is emptied before the saved PCs fill it again: in the home camp, where a PC's
// being unavailable hides nothing, portraits shown after the save are gone after the load.
TEST_F(GameSaveTest, ALoadInTheCampEmptiesThePartyBarBeforeThePCsFillIt)
{
    ASSERT_NE(m_profile, nullptr);
    TFGame* game = m_run->StartDemoMission(8);
    ASSERT_NE(game, nullptr);
    auto send = [](u32 code)
    {
        TFButtonMessage message(code, 0, 0);
        TFMessenger::Instance().Dispatch(message);
    };
    // The campaign as the stay began, which Run writes first.
    ASSERT_TRUE(TFCampaign::GetInstance()->WriteBackup());
    game->RefreshPartyBar();
    send(BtnDeselect);
    game->RefreshPartyBar();
    ASSERT_EQ(game->partyBar->GetCount(), 0u);
    ASSERT_TRUE(Save(*game, "Savegame_000")) << game->lastRefusal;
    send(BtnSelectOnly);
    game->RefreshPartyBar();
    ASSERT_GT(game->partyBar->GetCount(), 0u);
    ASSERT_TRUE(Load(*game, "Savegame_000")) << game->lastRefusal;
    EXPECT_EQ(game->partyBar->GetCount(), 0u);
}

// The camp script binds the fletchers' zone and its drop point as the camp starts; a load in
// place keeps them, so a band member left in the zone still works there when the band sets off.
TEST_F(GameSaveTest, ALoadInTheCampKeepsTheZonesThatTheCampScriptBound)
{
    ASSERT_NE(m_profile, nullptr);
    TFGame* game = m_run->StartDemoMission(8);
    ASSERT_NE(game, nullptr);
    u32 checked = 0;
    game->frameHook = [&](TFGame& g)
    {
        if (g.GetActiveFrameCount() == 2)
        {
            ++checked;
            ASSERT_TRUE(TFCampaign::GetInstance()->WriteBackup());
            TFSectorProduction* fletchers = TFCampaign::GetInstance()->GetProduction(0);
            ASSERT_NE(fletchers, nullptr);
            // Bound as the camp script binds it: a zone at rate 300 with one drop point.
            static TFSectorScript zone;
            fletchers->SetZone(&zone, 300);
            TFProductionDropPoint point;
            point.position = VXGeoPoint2D(500, 600);
            fletchers->AddDropPoint(point);
            const size_t dropPoints = fletchers->dropPoints.size();
            auto* pc = dynamic_cast<TFElementActorPC*>(g.GetEngine()->pcs.items.front());
            ASSERT_NE(pc, nullptr);
            zone.Place(pc);
            ASSERT_TRUE(Save(g, "Savegame_000")) << g.lastRefusal;
            ASSERT_TRUE(Load(g, "Savegame_000")) << g.lastRefusal;
            fletchers = TFCampaign::GetInstance()->GetProduction(0);
            ASSERT_NE(fletchers, nullptr);
            EXPECT_EQ(fletchers->zone, &zone);
            EXPECT_EQ(fletchers->rate, 300);
            EXPECT_EQ(fletchers->dropPoints.size(), dropPoints);
            TFGame::ResetProductionSectors();
            EXPECT_GE(fletchers->GetWorkerCount(), 1u);
        }
        if (g.GetActiveFrameCount() >= 2)
            g.requestCode = GameRequestLeave;
    };
    game->Run();
    EXPECT_EQ(checked, 1u);
}

TEST_F(GameSaveTest, ALoadSetsThePostureArrowsAndZoomButtons)
{
    ASSERT_NE(m_profile, nullptr);
    u32 checked = 0;
    RunDemo({20}, [&](TFGame& g, u32)
    {
        TFEngine& engine = *g.GetEngine();
        ASSERT_FALSE(engine.pcs.items.empty());
        TFElement* pc = engine.pcs.items.front();
        TFButtonMessage select(BtnSelectOnly, pc->GetHandle());
        TFMessenger::Instance().Dispatch(select);
        g.UpdatePostureToggles();
        ASSERT_EQ(g.GetSelectionPosture(), 1u) << "the hero stands";
        // A zoom under way and a posture arrow asked for end with a save or a load.
        const auto mark = [&g] { g.zoomInRunning = g.zoomOutRunning = g.partyScrollUp = g.partyScrollDown = 1; };
        const auto cleared = [&g]
        { return g.zoomInRunning == 0 && g.zoomOutRunning == 0 && g.partyScrollUp == 0 && g.partyScrollDown == 0; };
        mark();
        // Between a posture's change and its event the arrows still show the posture before:
        // the load shows them so too.
        g.postureDownOffered = 0;
        g.postureUpOffered = 1;
        ASSERT_TRUE(Save(g, "Savegame_000")) << g.lastRefusal;
        EXPECT_TRUE(cleared()) << "after the save";

        TFButtonMessage drop(BtnDeselect, 0);
        TFMessenger::Instance().Dispatch(drop);
        g.UpdatePostureToggles();
        EXPECT_EQ(g.postureDownOffered, 0) << "nothing selected offers nothing";
        g.zoomInShown = g.zoomOutShown = 2;
        mark();

        ASSERT_TRUE(Load(g, "Savegame_000")) << g.lastRefusal;
        EXPECT_TRUE(cleared()) << "after the load";
        EXPECT_EQ(g.postureDownOffered, 0);
        EXPECT_EQ(g.postureUpOffered, 1);
        EXPECT_EQ(g.zoomInShown, engine.CanZoomIn() ? 1 : 0);
        EXPECT_EQ(g.zoomOutShown, engine.CanZoomOut() ? 1 : 0);
        ++checked;
    });
    EXPECT_EQ(checked, 1u);
}

// A load, in place or through Restart Mission, puts the drawn pointer back where the saved game had
// it, and the interface's pointer with it: apart, the widgets would answer another place than the
// one the player sees.
TEST_F(GameSaveTest, ALoadPutsTheInterfacesPointerWithTheDrawnOne)
{
    ASSERT_NE(m_profile, nullptr);
    u32 checked = 0;
    RunDemo({20}, [&](TFGame& g, u32)
    {
        VXWidgetManager& widgets = g.GetWidgetManager();
        const auto pointAt = [&](const VXGeoPoint2D& point)
        {
            VXThreadedInput::SetCursorPosition(point, VXThreadedInput::GetCursorHotspot());
            ASSERT_TRUE(widgets.SetCursorPosition(point));
        };
        const VXGeoPoint2D saved(300, 200), later(120, 450);
        pointAt(saved);
        ASSERT_TRUE(Save(g, "Savegame_000")) << g.lastRefusal;
        ASSERT_TRUE(g.SaveOrLoadRestart(true)) << g.lastRefusal;
        for (const bool restart : {false, true})
        {
            pointAt(later);
            ASSERT_TRUE(restart ? g.SaveOrLoadRestart(false) : Load(g, "Savegame_000")) << g.lastRefusal;
            EXPECT_EQ(VXThreadedInput::GetCursorPosition(), saved) << (restart ? "restart" : "load");
            EXPECT_EQ(widgets.GetCursorPosition(), saved) << (restart ? "restart" : "load");
        }
        ++checked;
    });
    EXPECT_EQ(checked, 1u);
}

TEST_F(GameSaveTest, DamagedSavegamesAreRefusedAndTheGameGoesOn)
{
    ASSERT_NE(m_profile, nullptr);
    RunDemo({40}, [&](TFGame& g, u32)
    {
        TFEngine& engine = *g.GetEngine();
        // A pointer whose bytes are found in the level's record: the noise rings' count follows.
        const VXGeoPoint2D mapPointer(321.25f, 123.75f);
        engine.pointer = mapPointer;
        ASSERT_TRUE(Save(g, "QuickSave")) << g.lastRefusal;
        const std::string good = Bytes("QuickSave");
        const size_t pointerAt = good.rfind(std::string(reinterpret_cast<const char*>(&mapPointer.x), 4) +
                                            std::string(reinterpret_cast<const char*>(&mapPointer.y), 4));
        ASSERT_NE(pointerAt, std::string::npos);
        const float notANumber = std::nanf("");
        // The first PC's directory entry (code 1, serial, gang index): the element directory
        // follows the running game's record (its signature and twenty bytes).
        const TFElement* pc = engine.pcs.items.front();
        auto signatureOf = [&](const char* name) { return Signature(name); };
        const std::string signature = signatureOf("TFGame");
        const size_t gameRecord = good.find(signature);
        ASSERT_NE(gameRecord, std::string::npos);
        size_t at = gameRecord + 16 + 20 + 4;
        for (;;)
        {
            ASSERT_LT(at + 6, good.size());
            u16 code = 0;
            u32 serial = 0;
            std::memcpy(&code, good.data() + at, 2);
            std::memcpy(&serial, good.data() + at + 2, 4);
            if (serial == pc->serial)
            {
                ASSERT_EQ(code, 1);
                break;
            }
            at += code == 1 ? 10 : 6;
        }
        auto patched = [&](size_t offset, const void* bytes, size_t size)
        {
            std::string copy = good;
            std::memcpy(copy.data() + offset, bytes, size);
            return copy;
        };
        const u32 unused = 0x7FFFFF00, all = 0xFFFFFFFFu, badMagic = 0x12345678, later = TFSaveGame::kArchiveVersion + 1;
        const i32 noGang = -1;
        const u16 unbuildable = 0x4005;
        std::string flipped = good;
        flipped[16 + 3] ^= 0x20; // inside the first campaign image's signature
        // A running sequence element's signature: the read stops halfway through the sequences,
        // whose references must not outlive it.
        const size_t sequence =
            good.find(signatureOf("TFSequenceElement::Serialize"), good.find(signatureOf("TFSequenceManager")) + 16);
        ASSERT_NE(sequence, std::string::npos);
        std::string flippedSequence = good;
        flippedSequence[sequence + 5] ^= 0x20;
        // The level's record ends the file; its camera fields open it: the zoom after the cheat
        // flags, two bytes and the origin, the scroll steps at the start of the raw camera block.
        VXFile levelImage;
        levelImage.OpenMemory();
        levelImage.SetVersion(TFSaveGame::kArchiveVersion);
        ASSERT_TRUE(engine.SerializeLevel(levelImage));
        const std::vector<u8> levelBytes = levelImage.TakeBytes();
        const size_t level = good.size() - levelBytes.size();
        ASSERT_EQ(good.compare(level, 64, reinterpret_cast<const char*>(levelBytes.data()), 64), 0);
        const size_t zoomAt = level + 14, blockAt = level + 42;
        float savedZoom = 0.0f;
        std::memcpy(&savedZoom, good.data() + zoomAt, 4);
        ASSERT_EQ(savedZoom, engine.zoom);
        const u16 farStep = 1000;
        const float tinyZoom = 0.001f, otherFactor = 0.75f;
        struct Case
        {
            const char* what;
            std::string bytes;
            const char* record;
        };
        const Case cases[] = {
            {"cut inside the header", good.substr(0, 10), "header"},
            {"cut after the header", good.substr(0, 16), "campaign backup"},
            {"cut inside the elements", good.substr(0, at + 4), "elements"},
            {"cut before the end", good.substr(0, good.size() - 2), ""},
            {"wrong magic", patched(0, &badMagic, 4), "header"},
            {"an archive from a later game", patched(12, &later, 4), "header"},
            {"a flipped signature byte", flipped, "campaign backup"},
            {"a flipped byte in a sequence element's signature", flippedSequence, "sequences"},
            {"cut inside a sequence element's signature", good.substr(0, sequence + 8), "sequences"},
            {"count 0xFFFFFFFF", patched(16 + 16 + 1 + 108 + 1, &all, 4), "campaign backup"},
            {"code 0x4005",
             patched(at + 2, &unused, 4).replace(at, 2, reinterpret_cast<const char*>(&unbuildable), 2),
             "elements"},
            {"gang index -1",
             patched(at + 2, &unused, 4).replace(at + 6, 4, reinterpret_cast<const char*>(&noGang), 4),
             "elements"},
            {"a horizontal scroll step past the speed table", patched(blockAt + 2, &farStep, 2), "camera"},
            {"a vertical scroll step past the speed table", patched(blockAt + 4, &farStep, 2), "camera"},
            {"a zoom of 0.001", patched(zoomAt, &tinyZoom, 4), "camera"},
            {"a zoom factor of the camera changed", patched(blockAt + 284, &otherFactor, 4), "camera"},
            {"a map pointer that is no number", patched(pointerAt, &notANumber, 4), "camera"},
            {"noise rings past the file's end", patched(pointerAt + 8, &all, 4), "camera"},
        };
        ASSERT_TRUE(Save(g, "Savegame_000"));
        const std::string before = Bytes("Savegame_000");
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            Write("QuickSave", c.bytes);
            EXPECT_FALSE(Load(g, "QuickSave"));
            EXPECT_NE(g.lastRefusal.find("load refused: " + Entry("QuickSave").GetFilePath() + ": " + c.record), std::string::npos)
                << g.lastRefusal;
            ASSERT_TRUE(Save(g, "Savegame_000")) << g.lastRefusal;
            EXPECT_TRUE(Bytes("Savegame_000") == before);
        }

        // A disc that fills up: the old savegame and its picture stay as they were.
        Write("QuickSave", good);
        const std::string picture = TempDir::Read(platform::FileSystem::ToNative(Entry("QuickSave").GetPicturePath()));
        const std::string temporary = platform::FileSystem::ToNative(Entry("QuickSave").GetFilePath()) + ".tmp";
        fs::create_symlink("/dev/full", temporary);
        EXPECT_FALSE(Save(g, "QuickSave"));
        EXPECT_NE(g.lastRefusal.find("save refused"), std::string::npos);
        EXPECT_TRUE(Bytes("QuickSave") == good);
        EXPECT_EQ(TempDir::Read(platform::FileSystem::ToNative(Entry("QuickSave").GetPicturePath())), picture);
        std::error_code ec;
        fs::remove(temporary, ec);
    });
}

// The campaign part of a savegame, read before the game is built for it (Play, a load from the
// menu): a damaged record is refused with the file, the record and the reason, and the campaign
// stays as it was, also when the record that fails follows one that read.
TEST_F(GameSaveTest, ADamagedCampaignIsRefusedBeforeAGameIsBuiltForIt)
{
    ASSERT_NE(m_profile, nullptr);
    u32 checked = 0;
    RunDemo({20}, [&](TFGame& g, u32)
    {
        TFCampaign& campaign = *TFCampaign::GetInstance();
        ASSERT_TRUE(Save(g, "QuickSave")) << g.lastRefusal;
        const std::string good = Bytes("QuickSave");
        const std::string campaignSignature = Signature("TFCampaign");
        const size_t current = good.find(campaignSignature, 17);
        const size_t member = good.find(Signature("TFPCStatus"), current);
        ASSERT_NE(current, std::string::npos);
        ASSERT_NE(member, std::string::npos);

        // Every mission record of the backup names a profile past the tables.
        const size_t missions = 16 + 16 + 1 + 108 + 1;
        u32 count = 0;
        std::memcpy(&count, good.data() + missions, 4);
        ASSERT_GT(count, 0u);
        std::string lostProfiles = good;
        const u32 pastTheTables = 0x7FFFFFFF;
        for (u32 i = 0; i < count; ++i)
            std::memcpy(lostProfiles.data() + missions + 4 + i * 32 + 28, &pastTheTables, 4);
        ASSERT_EQ(lostProfiles.compare(missions + 4 + count * 32, 8, good, missions + 4 + count * 32, 8), 0);
        std::string badMember = good;
        badMember[member + 3] ^= 0x20;
        std::string badBackupMember = good;
        badBackupMember[good.find(Signature("TFPCStatus"), 16) + 3] ^= 0x20;
        // The gang list after the campaign's roster, then the empty candidate pool: the gang's
        // last index names its first member again, or the pool names the gang's first member.
        ASSERT_TRUE(campaign.GetCandidatePool().empty());
        std::vector<i32> gangList{static_cast<i32>(campaign.GetGang().size())};
        for (const TFGangMember* in : campaign.GetGang())
            gangList.push_back(campaign.IndexInRoster(in));
        gangList.push_back(0);
        ASSERT_GE(gangList.size(), 3u);
        const std::string listBytes(reinterpret_cast<const char*>(gangList.data()), gangList.size() * 4);
        const size_t gang = good.find(listBytes, member);
        ASSERT_NE(gang, std::string::npos);
        const size_t poolAt = gang + listBytes.size() - 4;
        std::vector<i32> twice(gangList.begin(), gangList.end() - 1);
        twice[0] += 1;
        twice.push_back(gangList[1]);
        std::string gangTwice = good.substr(0, gang);
        gangTwice.append(reinterpret_cast<const char*>(twice.data()), twice.size() * 4)
            .append(good, poolAt, std::string::npos);
        const i32 pool[] = {1, gangList[1]};
        std::string poolInGang = good.substr(0, poolAt);
        poolInGang.append(reinterpret_cast<const char*>(pool), sizeof pool)
            .append(good, poolAt + 4, std::string::npos);

        struct Case
        {
            const char* what;
            std::string bytes;
            const char* refusal;
        };
        const Case cases[] = {
            {"missions without profiles", lostProfiles,
             "campaign backup: TFCampaign mission: a mission it names has no mission profile"},
            {"a member's signature after the backup read", badMember, "campaign: Digital signature"},
            {"a member's signature in the backup", badBackupMember, "campaign backup: Digital signature"},
            {"cut inside the campaign", good.substr(0, current + 40), "campaign: "},
            {"a gang member named twice", gangTwice,
             "campaign: TFCampaign gang: the gang list names a roster member twice"},
            {"a candidate who is in the gang", poolInGang,
             "campaign: TFCampaign pool: the candidate pool names a member of the gang"},
        };
        const std::vector<u8> before = campaign.SaveImage();
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            Write("QuickSave", c.bytes);
            EXPECT_FALSE(campaign.LoadSaveGame(Entry("QuickSave")));
            EXPECT_EQ(campaign.GetLoadRefusal().rfind("load refused: " + Entry("QuickSave").GetFilePath() + ": " + c.refusal, 0), 0u)
                << campaign.GetLoadRefusal();
            EXPECT_TRUE(campaign.SaveImage() == before) << "the refused load changed the campaign";
        }
        Write("QuickSave", good);
        EXPECT_TRUE(campaign.LoadSaveGame(Entry("QuickSave"))) << campaign.GetLoadRefusal();
        ++checked;
    });
    EXPECT_EQ(checked, 1u);
}

// A savegame whose header names a mission the campaign has not got is loaded from the main menu
// into the one game built for the mission its campaign was playing; another mission's id over
// the fair's level builds that mission's game, which refuses the fair or plays it, once.
TEST_F(GameSaveTest, ALoadFromTheMenuBuildsOneGameWhateverMissionTheHeaderNames)
{
    ASSERT_NE(m_profile, nullptr);
    std::string good;
    RunDemo({20}, [&](TFGame& g, u32)
    {
        ASSERT_TRUE(Save(g, "QuickSave")) << g.lastRefusal;
        good = Bytes("QuickSave");
    });
    m_run->game.reset();
    ASSERT_GT(good.size(), 12u);
    u32 camp = 0;
    for (TFMission& record : m_run->campaign->GetMissions())
        if (record.profile && record.profile->location == TFCampaign::kHomeCampLocation)
            camp = record.profile->id;
    ASSERT_NE(camp, 0u);
    struct Case
    {
        const char* what;
        u32 missionId;
        bool loads;
    };
    const Case cases[] = {
        {"a mission no campaign has", 0x7FFFFFF0u, true},
        {"no mission", 0xFFFFFFFFu, true},
        {"the home camp", camp, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        std::memcpy(bytes.data() + 8, &c.missionId, 4);
        Write("QuickSave", bytes);
        const savegame_sweep::Outcome outcome = savegame_sweep::LoadAsAPlayer(
            Entry("QuickSave"), *m_run->campaign, m_run->clock, savegame_sweep::Way::kLoad, 3);
        EXPECT_NE(outcome.kind, savegame_sweep::Outcome::kFault) << outcome.text;
        if (c.loads)
            EXPECT_EQ(outcome.kind, savegame_sweep::Outcome::kLoaded) << outcome.text;
    }
}

// The in-game menu that a load of "Continue" opens by itself: a save made from it is written
// with the picture of the loaded game, as from the menu that the player opens.
TEST_F(GameSaveTest, ASaveFromTheMenuThatContinueOpensWritesItsPicture)
{
    ASSERT_NE(m_profile, nullptr);
    TFGame* loaded = nullptr;
    bool menuSaved = false;
    u32 passes = 0;
    TFPassHook::Set(
        [&](TFPassHook::Kind kind)
        {
            if (kind != TFPassHook::kMenu || !loaded)
                return;
            if (passes == 0)
                menuSaved = Save(*loaded, "Savegame_003");
            if (passes < 2)
            {
                VXInputEvent escape;
                escape.kind = VXINPUT_EVENT_KEYBOARD;
                escape.offset = 1;
                escape.data = passes == 0 ? 0x80 : 0;
                VXThreadedInput::PushEvent(escape);
            }
            if (++passes > 200)
                g_windowDestroyed = 1; // a menu that never closes ends the run
        });
    RunDemo({5, 9}, [&](TFGame& g, u32 frame)
    {
        if (frame != 5)
            return;
        ASSERT_TRUE(Save(g, "QuickSave")) << g.lastRefusal;
        ASSERT_TRUE(Load(g, "Continue")) << g.lastRefusal;
        loaded = &g;
    });
    TFPassHook::Set(nullptr);
    g_windowDestroyed = 0;
    EXPECT_GT(passes, 0u) << "the menu opened by itself";
    EXPECT_LT(passes, 200u);
    EXPECT_TRUE(menuSaved);
    EXPECT_TRUE(fs::exists(platform::FileSystem::ToNative(Entry("Savegame_003").GetPicturePath())));
}

// A load answers sight questions afresh: an answer remembered from before the load does not
// stand for the loaded game (here a wall that stopped blocking while the game ran on).
// The camera following the walking hero, saved in the middle of a burst: loaded into an engine
// whose follow knows nothing (as a fresh game's), the view goes on where the saving game's went.
TEST_F(GameSaveTest, ALoadFollowsAsTheGameThatSaved)
{
    ASSERT_NE(m_profile, nullptr);
    VXGeoPoint2D onward, afterLoad;
    RunDemo({6, 14, 40, 66},
            [&](TFGame& g, u32 frame)
            {
                TFEngine& engine = *g.GetEngine();
                if (frame == 6)
                    engine.FocusCameraOn(engine.pcs.items.front());
                else if (frame == 14)
                {
                    ASSERT_NE(engine.followFrames, 0u) << "the save should fall inside a burst";
                    ASSERT_TRUE(Save(g, "QuickSave")) << g.lastRefusal;
                }
                else if (frame == 40)
                {
                    onward = engine.origin;
                    engine.followLastPoint = VXGeoPoint2D(0, 0);
                    engine.followVelocity = VXGeoVector2D(0, 0);
                    engine.followFrames = 0;
                    ASSERT_TRUE(Load(g, "QuickSave")) << g.lastRefusal;
                }
                else
                    afterLoad = engine.origin;
            });
    EXPECT_EQ(afterLoad, onward);
}

TEST_F(GameSaveTest, ALoadForgetsTheSightAnswersOfTheGameBefore)
{
    ASSERT_NE(m_profile, nullptr);
    u32 checked = 0;
    RunDemo({20}, [&](TFGame& g, u32)
    {
        TFFastFindGrid& grid = g.GetEngine()->grid;
        ASSERT_GT(grid.GetSightObstacles().size(), 1u);
        TFSightObstacle& wall = *grid.GetSightObstacles()[1]; // the demo level's wall, no floor
        const VXGeoBoundingBox2D box = wall.groundBox;
        const float y = (box.min.y + box.max.y) * 0.5f, z = wall.GetBottomAt(box.min.x, y) + 5.0f;
        const VXGeoVector3D west(box.min.x - 10.0f, y, z), east(box.max.x + 10.0f, y, z);
        ASSERT_TRUE(Save(g, "Savegame_000")) << g.lastRefusal;
        ASSERT_FALSE(grid.IsLineOfSightFree(west, east, TF_SIGHT_BLOCK1));

        const u32 kind = wall.kind;
        wall.kind &= ~(TF_SIGHT_BLOCK1 | TF_SIGHT_BLOCK2);
        ASSERT_TRUE(Load(g, "Savegame_000")) << g.lastRefusal;
        EXPECT_TRUE(grid.IsLineOfSightFree(west, east, TF_SIGHT_BLOCK1));
        wall.kind = kind;
        ++checked;
    });
    EXPECT_EQ(checked, 1u);
}

// A savegame of our own damaged at seeded single bytes and cut where its records begin and
// inside their signatures: no load ends the program, and every refused load leaves the running
// game as it was (it saves the same bytes again).
TEST_F(GameSaveTest, EveryDamageToASavegameIsRefusedOrReadNeverFatal)
{
    ASSERT_NE(m_profile, nullptr);
    u32 checked = 0;
    RunDemo({40}, [&](TFGame& g, u32)
    {
        ASSERT_TRUE(Save(g, "QuickSave")) << g.lastRefusal;
        const std::string good = Bytes("QuickSave");
        ASSERT_TRUE(Save(g, "Savegame_000"));
        const std::string before = Bytes("Savegame_000");
        ASSERT_EQ(before, good);

        // Every kind of record the game writes: the first of each, cut just before its signature
        // and in the middle of it.
        const std::vector<const char*>& kinds = savegame_sweep::RecordKinds();
        std::vector<size_t> cuts = {0, 8, 16, good.size() - 1};
        for (const char* kind : kinds)
        {
            const std::string signature = Signature(kind);
            if (const size_t at = good.find(signature); at != std::string::npos)
                cuts.insert(cuts.end(), {at, at + 8});
        }
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        ASSERT_GT(cuts.size(), 40u) << "the records were found";

        // Single bytes at seeded offsets; the game's own streams are put back after the draws.
        const u32 gameRandom = TFRandom::GetState(), heardRandom = TFRandom::GetHeardState();
        TFRandom::Seed(0x5A4E);
        std::vector<std::pair<size_t, char>> flips;
        for (int i = 0; i < 40; ++i)
            flips.emplace_back(TFRandom::Below(static_cast<u32>(good.size())), static_cast<char>(1 + TFRandom::Below(255)));
        TFRandom::Seed(gameRandom);
        TFRandom::SeedHeard(heardRandom);

        auto tryLoad = [&](const std::string& bytes, const std::string& what)
        {
            SCOPED_TRACE(what);
            Write("QuickSave", bytes);
            if (Load(g, "QuickSave"))
            {
                // Damage to a value that any value fits: the game goes on from it. The good one
                // brings the game back.
                Write("QuickSave", good);
                ASSERT_TRUE(Load(g, "QuickSave")) << g.lastRefusal;
                return;
            }
            EXPECT_NE(g.lastRefusal.find("load refused"), std::string::npos) << g.lastRefusal;
            ASSERT_TRUE(Save(g, "Savegame_000")) << g.lastRefusal;
            ASSERT_TRUE(Bytes("Savegame_000") == before) << "the refused load changed the running game";
        };
        for (size_t cut : cuts)
            tryLoad(good.substr(0, cut), "cut at " + std::to_string(cut));
        for (const auto& [offset, change] : flips)
        {
            std::string damaged = good;
            damaged[offset] = static_cast<char>(damaged[offset] ^ change);
            tryLoad(damaged, "byte " + std::to_string(offset));
        }
        ++checked;
    });
    EXPECT_EQ(checked, 1u);
}

// A savegame folder that takes no file and a disc that is full: each save is refused and the
// player reads why at the bottom of the screen; the old savegames stay as they were, the
// ExQuickSave entry is listed only with its file, and leaving with "Continue" unsaved is not
// done at the first asking.
TEST_F(GameSaveTest, SavesThatCannotBeWrittenAreToldAndLoseNothing)
{
    ASSERT_NE(m_profile, nullptr);
    std::error_code ec;
    std::vector<std::string> blocked;
    auto block = [&](const std::string& name, bool fullDisc)
    {
        const std::string temporary = platform::FileSystem::ToNative(m_profile->GetFolder() + "\\" + name) + ".tmp";
        if (fullDisc)
            fs::create_symlink("/dev/full", temporary);
        else
        {
            // Permissions mean nothing to a test run by the administrator: a folder where the
            // file would be written stands for a folder that takes no file.
            fs::create_directories(temporary);
            std::ofstream(temporary + "/keep") << "x";
        }
        blocked.push_back(temporary);
    };
    auto unblock = [&]
    {
        for (const std::string& temporary : blocked)
            fs::remove_all(temporary, ec);
        blocked.clear();
    };
    u32 checked = 0;
    RunDemo({30, 31}, [&](TFGame& g, u32 frame)
    {
        if (frame == 31)
        {
            // The request to leave found the game unsaved: the game goes on and says why.
            EXPECT_EQ(g.requestCode, GameRequestNone);
            EXPECT_EQ(g.bottomText.rfind(u"save refused: ", 0), 0u);
            unblock();
            ++checked;
            return;
        }
        ASSERT_TRUE(Save(g, "QuickSave")) << g.lastRefusal;
        EXPECT_EQ(g.bottomText, GetText(256));
        const std::string good = Bytes("QuickSave");
        for (bool fullDisc : {false, true})
        {
            SCOPED_TRACE(fullDisc ? "a full disc" : "a folder that takes no file");
            for (u32 i = 0; i < m_profile->GetCount(); ++i)
                if (m_profile->GetSaveGameAt(i) == m_profile->FindSaveGame("ExQuickSave"))
                    m_profile->DeleteSaveGameAt(i);
            block("QuickSave", fullDisc);
            block("ExQuickSave", fullDisc);
            EXPECT_FALSE(Save(g, "QuickSave"));
            EXPECT_EQ(g.lastRefusal.rfind("save refused: " + Entry("QuickSave").GetFilePath(), 0), 0u) << g.lastRefusal;
            EXPECT_EQ(g.bottomText, VXWiden(g.lastRefusal));
            EXPECT_GT(g.overlayCountdown, 0u);
            EXPECT_TRUE(Bytes("QuickSave") == good);
            // The quick save's copy into ExQuickSave cannot be made: no entry without its file.
            m_profile->PrepareQuickSave();
            EXPECT_EQ(m_profile->FindSaveGame("ExQuickSave"), nullptr);
            unblock();
        }
        // With room again, the save works and says so; then the way out through "Continue"
        // meets a full disc.
        EXPECT_TRUE(Save(g, "QuickSave")) << g.lastRefusal;
        EXPECT_EQ(g.bottomText, GetText(256));
        m_profile->AddSaveGame(u"", "Continue");
        block("Continue", true);
        g.requestCode = GameRequestContinue;
        ++checked;
    });
    unblock();
    EXPECT_EQ(checked, 2u);
}

// A refused save leaves the savegame list as it was: the entry made for a new savegame, or for a
// first quick save, leaves the list with the number it took, and the next store of the profiles
// archive names nothing that cannot be loaded; a refused quick save leaves "ExQuickSave" too.
TEST_F(GameSaveTest, ARefusedSaveLeavesTheListAsItWas)
{
    ASSERT_NE(m_profile, nullptr);
    TFPlayerProfileManager& profiles = TFPlayerProfileManager::Instance();
    u32 checked = 0;
    RunDemo({20},
            [&](TFGame& g, u32)
            {
                // The quick save below is a first one: the suite's earlier tests may have left theirs.
                for (const char* name : {"QuickSave", "ExQuickSave"})
                    for (u32 i = 0; i < m_profile->GetCount(); ++i)
                        if (m_profile->GetSaveGameAt(i) == m_profile->FindSaveGame(name))
                            m_profile->DeleteSaveGameAt(i);
                ASSERT_TRUE(profiles.Save());
                ASSERT_TRUE(profiles.Save());
                const std::map<std::string, Kept> before = Files();
                const u32 count = m_profile->GetCount();
                const u32 next = m_profile->GetNextNumber();
                // The save menu's new savegame, then the save its request makes.
                TFSaveGame* made = m_profile->GetSaveGameAt(m_profile->CreateSaveGame(u"Refused"));
                const std::string name = made->GetName();
                std::vector<std::string> blocked;
                for (const std::string& entry : {name, std::string("QuickSave")})
                {
                    // A folder where the file would be written stands for a folder that takes no file.
                    blocked.push_back(platform::FileSystem::ToNative(m_profile->GetFolder() + "\\" + entry) +
                                      ".tmp");
                    fs::create_directories(blocked.back() + "/keep");
                }
                EXPECT_FALSE(g.SerializeGame(g.CurrentMissionId(), made, true));
                EXPECT_NE(g.lastRefusal.find(name + ": the file cannot be written"), std::string::npos)
                    << g.lastRefusal;
                EXPECT_EQ(m_profile->GetCount(), count);
                EXPECT_EQ(m_profile->GetNextNumber(), next);
                // A first quick save stores the archive itself.
                g.QuickSave();
                EXPECT_EQ(g.lastRefusal.rfind("save refused: ", 0), 0u) << g.lastRefusal;
                EXPECT_EQ(m_profile->FindSaveGame("QuickSave"), nullptr);
                EXPECT_EQ(m_profile->GetCount(), count);
                std::error_code ec;
                for (const std::string& path : blocked)
                    fs::remove_all(path, ec);
                ASSERT_TRUE(profiles.Save());
                ExpectKept(before);
                // A refused quick save over an earlier pair leaves "ExQuickSave" as it was, its time too.
                g.QuickSave();
                g.QuickSave();
                ASSERT_NE(m_profile->FindSaveGame("ExQuickSave"), nullptr) << g.lastRefusal;
                const std::map<std::string, Kept> pair = Files();
                fs::create_directories(blocked.back() + "/keep");
                g.QuickSave();
                EXPECT_EQ(g.lastRefusal.rfind("save refused: ", 0), 0u) << g.lastRefusal;
                EXPECT_EQ(m_profile->FindSaveGame("ExQuickSave")->GetTitle(), GetText(249));
                fs::remove_all(blocked.back(), ec);
                ExpectKept(pair);
                ++checked;
            });
    EXPECT_EQ(checked, 1u);
}

// The save menu's save over a savegame under a new title, refused: the entry keeps its old title,
// and the next store of the profiles archive writes the same bytes as before.
TEST_F(GameSaveTest, ARefusedSaveOverASavegameKeepsItsTitle)
{
    ASSERT_NE(m_profile, nullptr);
    TFPlayerProfileManager& profiles = TFPlayerProfileManager::Instance();
    u32 checked = 0;
    RunDemo({20},
            [&](TFGame& g, u32)
            {
                TFSaveGame* old = m_profile->GetSaveGameAt(m_profile->CreateSaveGame(u"Old mill"));
                ASSERT_TRUE(g.SerializeGame(g.CurrentMissionId(), old, true)) << g.lastRefusal;
                TFMenuLayout layout(0, TFMenuSaveGames::kBackgroundPicture, 0, &g.GetWidgetManager());
                TFMenuSaveGames menu(&layout, false);
                ASSERT_TRUE(menu.Initialize());
                // The list as the menu shows it, newest first, stored (twice: the last good
                // archive too).
                ASSERT_TRUE(profiles.Save());
                ASSERT_TRUE(profiles.Save());
                const std::map<std::string, Kept> before = Files();
                auto send = [&menu](u32 kind, VXWidget* sender)
                {
                    VXWidgetEvent event;
                    event.kind = kind;
                    event.sender = sender;
                    menu.OnEvent(&event);
                };
                TFIndexedList<std::u16string>& rows = menu.GetList().GetRowTexts();
                u16 row = 0;
                while (row < menu.GetList().GetRowCount() && *rows.GetAt(row) != u"Old mill")
                    ++row;
                ASSERT_LT(row, menu.GetList().GetRowCount());
                menu.GetList().SetSelectedRow(row);
                send(TFLIST_EVENT_SELECT, &menu.GetList());
                menu.GetNameField().GetTextModel().SetText(u"New mill");
                send(VXEVENT_EDIT_CHANGE, &menu.GetNameField());
                // Return answers the overwrite question yes.
                u32 passes = 0;
                TFPassHook::Set(
                    [&passes](TFPassHook::Kind)
                    {
                        if (++passes % 50 != 1)
                            return;
                        for (const bool down : {true, false})
                        {
                            VXInputEvent key;
                            key.kind = VXINPUT_EVENT_KEYBOARD;
                            key.offset = passes == 1 ? 28 : 1;
                            key.data = down ? 0x80 : 0;
                            VXThreadedInput::PushEvent(key);
                        }
                    });
                send(VXEVENT_CLICK, &menu.GetActionButton());
                TFPassHook::Set(nullptr);
                ASSERT_EQ(menu.GetChosen(), old);

                const std::string blocked = platform::FileSystem::ToNative(old->GetFilePath()) + ".tmp";
                fs::create_directories(blocked + "/keep");
                EXPECT_FALSE(g.SerializeGame(g.CurrentMissionId(), old, true));
                std::error_code ec;
                fs::remove_all(blocked, ec);
                EXPECT_EQ(old->GetTitle(), u"Old mill");
                ASSERT_TRUE(profiles.Save());
                ExpectKept(before);
                ++checked;
            });
    EXPECT_EQ(checked, 1u);
}

// A refused load changes nothing on disk, in place or from the main menu: with "Continue" kept, a
// cut quick save chosen in Load Game writes neither "Restart" nor the campaign backup, and Play
// still takes "Continue".
TEST_F(GameSaveTest, ARefusedLoadLeavesEveryFileAndWhatPlayTakes)
{
    ASSERT_NE(m_profile, nullptr);
    u32 checked = 0;
    RunDemo({20},
            [&](TFGame& g, u32)
            {
                ASSERT_TRUE(Save(g, "QuickSave")) << g.lastRefusal;
                const std::string good = Bytes("QuickSave");
                Write("QuickSave", good.substr(0, good.size() / 2));
                const std::map<std::string, Kept> before = Files();
                EXPECT_FALSE(Load(g, "QuickSave"));
                EXPECT_EQ(g.lastRefusal.rfind("load refused: ", 0), 0u) << g.lastRefusal;
                ExpectKept(before);
                ++checked;
            });
    m_run->game.reset();
    ASSERT_EQ(checked, 1u);
    TFPlayerProfile* profile = TFPlayerProfileManager::Instance().GetCurrentProfile();
    ASSERT_NE(profile->FindSaveGame("Restart"), nullptr);
    const TFSaveGame* played = TFOuterLoop::ChooseSaveGameToContinue(profile);
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->GetName(), "Continue");
    const std::map<std::string, Kept> before = Files();
    const savegame_sweep::Outcome outcome = savegame_sweep::LoadAsAPlayer(
        Entry("QuickSave"), *m_run->campaign, m_run->clock, savegame_sweep::Way::kLoad, 3);
    EXPECT_EQ(outcome.kind, savegame_sweep::Outcome::kRefused) << outcome.text;
    ExpectKept(before);
    EXPECT_EQ(TFOuterLoop::ChooseSaveGameToContinue(profile), played);
}

// A folder where the campaign backup belongs changes no save or load: each embeds the campaign as
// the mission began, which the game holds, and the load goes on when the file cannot be written.
TEST_F(GameSaveTest, AFolderInTheCampaignBackupsPlaceChangesNoSaveOrLoad)
{
    ASSERT_NE(m_profile, nullptr);
    u32 checked = 0;
    RunDemo({20}, [&](TFGame& g, u32)
    {
        ASSERT_TRUE(Save(g, "Savegame_000")) << g.lastRefusal;
        const std::string backup = platform::FileSystem::ToNative(TFCampaign::GetBackupPath());
        ASSERT_FALSE(TempDir::Read(backup).empty());
        fs::remove(backup);
        fs::create_directory(backup);
        EXPECT_TRUE(Save(g, "Savegame_001")) << g.lastRefusal;
        EXPECT_TRUE(Bytes("Savegame_001") == Bytes("Savegame_000"));
        EXPECT_TRUE(Load(g, "Savegame_000")) << g.lastRefusal;
        EXPECT_TRUE(fs::is_directory(backup));
        fs::remove(backup);
        ++checked;
    });
    EXPECT_EQ(checked, 1u);
}

// A refused load whose image of the game as it stood is refused too (here a group slot the clock
// has not, held by the running game) ends the game, not the program: the refusal says both, the
// campaign is back as it was, no file changes, nothing of the mixed world is saved, and the frame
// loop leaves at its next step.
TEST_F(GameSaveTest, ARefusedLoadThatCannotPutTheGameBackLeavesTheGameNotTheProgram)
{
    ASSERT_NE(m_profile, nullptr);
    u32 checked = 0;
    u32 playedOn = 0;
    RunDemo({20, 30},
            [&](TFGame& g, u32 frame)
            {
                if (frame != 20)
                {
                    ++playedOn;
                    return;
                }
                ASSERT_TRUE(Save(g, "QuickSave")) << g.lastRefusal;
                const std::string good = Bytes("QuickSave");
                Write("QuickSave", good.substr(0, good.size() / 2));
                const std::vector<u8> campaign = m_run->campaign->SaveImage();
                g.groupSlot = 7;
                const std::map<std::string, Kept> before = Files();
                EXPECT_FALSE(Load(g, "QuickSave"));
                EXPECT_EQ(g.lastRefusal.rfind("load refused: ", 0), 0u) << g.lastRefusal;
                EXPECT_NE(g.lastRefusal.find("; the game as it stood could not be read back: TFGame: TFGame "
                                             "groupSlot: a group slot the "
                                             "clock has not; the game is left unsaved"),
                          std::string::npos)
                    << g.lastRefusal;
                EXPECT_TRUE(m_run->campaign->SaveImage() == campaign);
                EXPECT_FALSE(Save(g, "QuickSave"));
                EXPECT_NE(g.lastRefusal.find("save refused: "), std::string::npos) << g.lastRefusal;
                ExpectKept(before);
                ++checked;
            });
    EXPECT_EQ(checked, 1u);
    EXPECT_EQ(playedOn, 0u);
    ASSERT_NE(m_run->game, nullptr);
    EXPECT_FALSE(m_run->game->lostToRefusal.empty());
}

// A good savegame carries its own campaign backup: the main menu's load takes it whatever the
// backup file beside it holds (missing, cut, of another version) and writes the file from it.
TEST_F(GameSaveTest, AGoodSavegameLoadsWhateverTheCampaignBackupFileHolds)
{
    ASSERT_NE(m_profile, nullptr);
    RunDemo({20}, [&](TFGame& g, u32) { ASSERT_TRUE(Save(g, "Savegame_000")) << g.lastRefusal; });
    m_run->game.reset();
    const std::string backup = platform::FileSystem::ToNative(TFCampaign::GetBackupPath());
    const std::string written = TempDir::Read(backup);
    ASSERT_GT(written.size(), 4u);
    std::string otherVersion = written;
    ++otherVersion[0];
    const struct
    {
        const char* name;
        std::function<void()> spoil;
    } cases[] = {
        {"missing", [&] { fs::remove(backup); }},
        {"cut", [&] { std::ofstream(backup, std::ios::binary | std::ios::trunc) << written.substr(0, 3); }},
        {"of another version",
         [&] { std::ofstream(backup, std::ios::binary | std::ios::trunc) << otherVersion; }},
    };
    for (const auto& c : cases)
    {
        c.spoil();
        const savegame_sweep::Outcome outcome = savegame_sweep::LoadAsAPlayer(
            Entry("Savegame_000"), *m_run->campaign, m_run->clock, savegame_sweep::Way::kLoad, 3);
        EXPECT_EQ(outcome.kind, savegame_sweep::Outcome::kLoaded) << c.name << ": " << outcome.text;
        EXPECT_TRUE(TempDir::Read(backup) == written) << c.name;
    }
}

} // namespace

// F5 and F9: a quick save writes "QuickSave", keeping the previous one as "ExQuickSave"; each says so on the bottom line. A quick load asks the frame loop for "QuickSave",
// or for "ExQuickSave" while the add key is held; the bottom line then says it was loaded. A save
// into "Restart" says nothing; it has its picture too.
TEST_F(GameSaveTest, QuickSaveKeepsThePreviousOneAndQuickLoadAsksForEither)
{
    ASSERT_NE(m_profile, nullptr);
    u32 checked = 0;
    RunDemo({20, 30}, [&](TFGame& g, u32 frame)
    {
        TFMessenger& messenger = TFMessenger::Instance();
        const auto command = [&](u32 code)
        {
            TFCommandMessage message(code, 0);
            messenger.Dispatch(message);
        };
        const auto file = [&](const char* name)
        {
            const TFSaveGame* entry = m_profile->FindSaveGame(name);
            return entry ? TempDir::Read(platform::FileSystem::ToNative(entry->GetFilePath())) : std::string();
        };
        if (frame == 20)
        {
            // "Restart", written as the mission began, has its picture like every savegame.
            const TFSaveGame* restart = m_profile->FindSaveGame("Restart");
            ASSERT_NE(restart, nullptr);
            EXPECT_FALSE(TempDir::Read(platform::FileSystem::ToNative(restart->GetPicturePath())).empty());
            ASSERT_TRUE(g.GetEngine()->IsViewIdle());
            command(CmdQuickSave);
            ASSERT_FALSE(file("QuickSave").empty()) << g.lastRefusal;
            EXPECT_EQ(g.bottomText, GetText(256));
            EXPECT_EQ(g.overlayCountdown, 100u);
            return;
        }
        const std::string first = file("QuickSave");
        command(CmdQuickSave);
        EXPECT_EQ(file("ExQuickSave"), first);
        EXPECT_NE(file("QuickSave"), first) << "the band walked on between the two saves";

        command(CmdQuickLoad);
        EXPECT_EQ(g.requestCode, static_cast<u32>(GameRequestLoad));
        ASSERT_NE(g.requestSaveGame, nullptr);
        EXPECT_EQ(g.requestSaveGame->GetName(), "QuickSave");
        messenger.addModifier = 1;
        command(CmdQuickLoad);
        messenger.addModifier = 0;
        ASSERT_NE(g.requestSaveGame, nullptr);
        EXPECT_EQ(g.requestSaveGame->GetName(), "ExQuickSave");
        g.requestCode = GameRequestNone;
        g.requestSaveGame = nullptr;

        g.overlayCountdown = 0;
        ASSERT_TRUE(g.SerializeGame(g.CurrentMissionId(), m_profile->FindSaveGame("ExQuickSave"), false))
            << g.lastRefusal;
        EXPECT_EQ(g.bottomText, GetText(257));
        EXPECT_EQ(g.overlayCountdown, 100u);
        g.overlayCountdown = 0;
        ASSERT_TRUE(g.SaveOrLoadRestart(true)) << g.lastRefusal;
        EXPECT_EQ(g.overlayCountdown, 0u);
        ++checked;
    });
    EXPECT_EQ(checked, 1u);
}
