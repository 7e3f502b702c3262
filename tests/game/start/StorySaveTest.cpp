// The recorded stories saved in the middle and loaded in a fresh process: from the frame of the
// save on, the loaded run prints what the run that never stopped prints, its records are the same
// bytes and its last screenshot the same pixels.

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "ShotPixels.h"
#include "TempDir.h"
#include "game/start/support/StorySaveRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

struct StoryCase
{
    const char* input;
    const char* mission;
    unsigned save, last;
    const char* options;
    // The records the two runs dump at the story's end are the same, byte for byte.
    bool sameRecords;
    // The cursor's shape waits for the pointer to pick again after a load: where the pointer rests
    // on something, the cursor (and with it the picture) is not compared.
    bool samePicture;
};

// Saved where the story is under way: the roof slid away over the hero, the gate opened by the
// lever, the hero mid-ride on the lift, in the well's zone while its cut-scene plays, the minimap
// open, a pile dropped and the lamb fetched, the knight gathering a net, the coins on the meadow,
// the archer's shots, the hero's bow armed with its preview drawn and his arrow still to fly, the
// sentry's fight and the camp after the won fair.
// Each is saved while no remark or ambient sound plays: a sound playing when the game is saved
// starts again from its beginning on load, and its end is heard later than in the game that saved.
const StoryCase kStories[] = {
    {"shed", "HF", 60, 200, "", true, true},
    {"lever_click", "HF", 190, 260, "--script-trace", true, false},
    {"lift", "HF", 120, 260, "", true, true},
    // The hero leaving the lift by its door at the save: he steps off on the side he rode to, and
    // the soldier waiting at the ladder runs at him as in the game that saved.
    {"lift", "HF", 173, 260, "--ai-trace", false, false},
    {"script_tour", "HF", 283, 720, "--script-trace", true, true},
    // The loaded game says so on its bottom line for 100 frames, beyond this short story's end.
    {"minimap_open", "HF", 15, 30, "--size 1024x768", true, false},
    {"supplies", "HF", 130, 300, "--element-trace", true, false},
    // The knight bending to gather the net: only the gathering's end is his to hear.
    {"nets", "HF", 190, 210, "--element-trace --ai-trace", true, false},
    {"money", "HF", 200, 400, "--ai-trace", true, true},
    {"archers", "HF", 113, 300, "--ai-trace", true, true},
    // The arrow shot after the load and the preview's projectile keep the serials of the run that
    // never stopped: the element trace prints them and the records hold them.
    {"aimed_shot", "HF", 40, 80, "--element-trace", true, false},
    {"alert", "HF", 311, 420, "--ai-trace", true, false},
    // The camp's load in place tells its script with a message the run that never stopped did not
    // send: the sequences and elements made after the load still take the ids of that run.
    {"camp_tour", "WM", 40, 200, "--back-from HF --script-trace", true, false},
    {"camp_tour", "WM", 100, 200, "--script-trace", true, false},
};

// More stories, each saved between two ambient sounds and while nobody speaks. The players' own
// moves: the hero climbing the cleated face with the pointer resting on the jump zone (the jump's
// preview marks its landing on the frames the game that saved marked it), two PCs stepping round
// each other, the sentry searching for the steps he heard, the arrows in flight and the recruit at
// the lever.
const StoryCase kMoves[] = {
    // The previews' spare projectile is made again by the load and takes another serial: the
    // records are not compared.
    {"climb", "HF", 110, 250, "--preview-trace", false, true},
    {"cross_paths", "HF", 180, 300, "", true, true},
    {"heard_steps", "HF", 238, 400, "--ai-trace", true, true},
    {"shoot", "HF", 78, 130, "--element-trace --preview-trace", true, false},
    {"lever_skill_click", "HF", 110, 220, "--element-trace --script-trace", true, true},
};

// The watch and the meadow: the shield bearers' line, the lamb fetched, footsteps across the view
// with every sound printed, the rider's charge and the captain running for help.
const StoryCase kWatch[] = {
    {"phalanx", "HF", 200, 330, "--ai-trace", true, true},
    {"objects", "HF", 200, 330, "--element-trace", true, true},
    {"sound_walk", "HF", 180, 300, "--sound-trace", true, true},
    {"rider", "HF", 141, 290, "--ai-trace", true, true},
    {"run_for_help", "HF", 180, 330, "--ai-trace", true, true},
};

// The hero in the amulet's sleep borne by the second recruit (his portrait's slot icons stand
// where the game that saved showed them), the townswoman running through the gate to the shield
// bearer, the sentry running through it at the hero and the weary sentry resting: the NPCs posted
// or made weary before the save are followed by the loaded run as by the run that saved.
const StoryCase kSetUp[] = {
    {"carry", "HF", 100, 300, "--sound-trace", true, true},
    {"door_alert", "HF", 100, 210, "--ai-trace", true, true},
    {"door_fight", "HF", 130, 240, "--ai-trace", true, true},
    {"weary", "HF", 200, 600, "", true, true},
};

// The stories of remarks, each saved between two of them (a remark being said when the game is
// saved ends at once on load, with the talk event its flags ask for): the ale, the apple thrown,
// the missing guard, the walk away from the sentry, the purse, the shield pair, the captain's
// combat orders, the sentry who sees the hero and the hero finishing off a knocked-out soldier.
// Where the hero's action is under way at the save his action buttons stay greyed after the load,
// as the game that saved greyed them at the action's commitment.
const StoryCase kTalk[] = {
    {"ale", "HF", 520, 1200, "--ai-trace", true, true},
    {"apple", "HF", 200, 500, "--ai-trace", true, true},
    {"missing_guard", "HF", 200, 760, "--ai-trace", true, true},
    {"walk_away", "HF", 130, 300, "--ai-trace", true, true},
};
const StoryCase kOrders[] = {
    {"purse", "HF", 110, 220, "--element-trace", true, true},
    {"shield_pair", "HF", 136, 260, "--titbit-trace", true, true},
    {"combat_orders", "HF", 190, 300, "--ai-trace", true, true},
    {"sentry_sees", "HF", 320, 430, "--ai-trace", true, true},
    {"finish_cut", "HF", 94, 210, "--ai-trace", true, true},
};

// Saved while remarks were being said: the load ends each and sends its completion, and the run
// that saved ends them in the same way once saved. The NPCs' answers to those completions (the
// chief's next words, remembered as said lately; a timer drawn) hold after the records read
// behind the AI's: the remarks said lately, the random state.
const StoryCase kCutRemarks[] = {
    {"chief", "HF", 542, 662, "--ai-trace", true, true},
    {"carry_body", "HF", 546, 666, "--ai-trace", true, true},
};

// The soldiers' temptations, each saved while one is under way: the captain turning from the jug
// his footman reached first and not yet back at his patrol (twice: just turned, and watching the
// footman drink), the sleeper drinking his first jug with the second still on his list, the child
// chased for the apple, the wasp in the armour and the brawl over the coins.
const StoryCase kTemptations[] = {
    {"ale_pair", "HF", 125, 300, "--ai-trace", true, true},
    // Saved while the map's random sound snd_003 plays: it starts again from its beginning on load,
    // so its next delay is drawn three frames later, and the records differ in that delay.
    {"ale_pair", "HF", 141, 300, "--ai-trace", false, true},
    {"ale", "HF", 950, 1140, "--ai-trace", true, true},
    {"apple", "HF", 150, 500, "--ai-trace", true, true},
    {"wasps", "HF", 200, 600, "--ai-trace", true, true},
    {"money_officer", "HF", 400, 620, "--ai-trace", true, true},
};

// The watch on duty and alarmed, saved mid-way: the officer's patrol on its round, the captain
// waiting for the footman he sent to look, the miller's wife fleeing after her report, the
// officer's group searching for the missing guard, the sentry's comrades with shield and bow and
// the townswoman panicking at a fight.
const StoryCase kAlarms[] = {
    // The remark log that the console switched on is the process's, off in the loaded run.
    {"duty", "HF", 800, 1100, "--ai-trace", true, false},
    {"chief", "HF", 200, 600, "--ai-trace", true, true},
    {"civilians", "HF", 810, 960, "--ai-trace", true, true},
    {"missing_guard", "HF", 460, 760, "--ai-trace", true, true},
    {"sentry_sees", "HF", 120, 400, "--ai-trace", true, true},
    // The saving game's notice is still shown at the story's end.
    {"panic", "HF", 80, 120, "--ai-trace", true, false},
};

// Saved in the middle of what a character does: the hero in the flight of his jump up the
// cleated face, and the shield bearers standing linked in their line. The saving game's notice is
// still shown at the stories' ends.
const StoryCase kMidAction[] = {
    {"climb", "HF", 66, 80, "", true, false},
    {"phalanx", "HF", 300, 330, "--ai-trace", true, false},
};

using story_save::FramesAfter;

std::string ScreenshotOf(const std::string& folder, const std::string& output)
{
    const std::string key = "screenshot: ";
    const size_t at = output.find(key);
    if (at == std::string::npos)
        return "";
    const std::string name = output.substr(at + key.size(), output.find('\n', at) - at - key.size());
    const std::string bytes = TempDir::Read(folder + "/" + name);
    std::filesystem::remove(folder + "/" + name);
    return bytes;
}

// The saving run's last picture still shows the game's notice ("Game saved", 100 frames): one line
// centred on the screen at the top of the bottom strip, 160 rows above the screen's foot, in the
// titbits' font over the dark outline of the "Background" font.
void ExpectSavedNotice(const std::string& folder, const std::string& tga)
{
    const std::string file = folder + "/notice.tga";
    std::ofstream(file, std::ios::binary) << tga;
    shot_pixels::Shot shot;
    ASSERT_TRUE(shot_pixels::Load(file, shot));
    std::filesystem::remove(file);
    const u32 x0 = shot.width / 2 - 100, x1 = shot.width / 2 + 100, y0 = shot.height - 162, y1 = shot.height - 140;
    auto near = [](u8 v, int want) { return std::abs(int(v) - want) < 12; };
    u32 letters = 0, sum = 0;
    for (u32 y = y0; y < y1; ++y)
        for (u32 x = x0; x < x1; ++x)
            if (shot.At(x, y)[0] > 240 && shot.At(x, y)[1] > 240 && near(shot.At(x, y)[2], 0x83))
            {
                ++letters;
                sum += x;
            }
    const u32 outline = shot_pixels::Count(shot, x0, y0, x1, y1, [&](u8 r, u8 g, u8 b)
                                           { return near(r, 0x31) && near(g, 0x29) && near(b, 0x20); });
    ASSERT_GE(letters, 40u) << "the notice's letters at the strip's top";
    EXPECT_GE(outline, 40u) << "their outline";
    EXPECT_NEAR(double(sum) / letters, shot.width / 2.0, 12.0) << "centred";
    EXPECT_EQ(shot_pixels::Count(shot, x0, y0 + 24, x1, y1 + 24, [&](u8 r, u8 g, u8 b)
                                 { return r > 240 && g > 240 && near(b, 0x83); }),
              0u)
        << "one line";
}

void PlayStoriesSavedAndLoaded(const StoryCase* first, const StoryCase* end)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::regex everything(".*");
    for (const StoryCase* story = first; story != end; ++story)
    {
        const StoryCase& c = *story;
        SCOPED_TRACE(std::string(c.input) + " saved at " + std::to_string(c.save));
        // The load leaves the pick under the pointer to its next move: both runs move it a pixel
        // after the save, and the frames are compared from there on. The console's unseen switch
        // is the process's, not the game's: the loaded run starts with it as the saving run had it
        // when it saved. Once saved, the saving run ends the remarks under way as the load does.
        const std::string input = folder.Path() + "/story.txt", loadedInput = folder.Path() + "/loaded.txt";
        story_save::WriteInputs(run_level_trace::InputFile(std::string(c.input) + ".txt"), c.save, input,
                                loadedInput);
        const std::string saving = run_level_trace::Lines(
            folder.Path(),
            "--frames " + std::to_string(c.last) + " --save " + std::to_string(c.save) +
                " --save-ends-remarks --dump a.sav --input '" + input + "' " + c.options,
            everything, c.mission);
        const std::string shotA = ScreenshotOf(folder.Path(), saving);
        if (std::string(c.input) == "minimap_open")
            ExpectSavedNotice(folder.Path(), shotA);
        const std::string loaded = run_level_trace::Lines(folder.Path(),
                                                          "--load QuickSave --from " + std::to_string(c.save) +
                                                              " --frames " + std::to_string(c.last - c.save) +
                                                              " --dump b.sav --input '" + loadedInput + "' " +
                                                              c.options,
                                                          everything, c.mission);
        const std::string shotB = ScreenshotOf(folder.Path(), loaded);
        ASSERT_EQ(loaded.find("load refused"), std::string::npos) << loaded;
        const std::vector<std::string> want = FramesAfter(saving, c.save + 1, 0),
                                       got = FramesAfter(loaded, c.save + 1, c.save);
        ASSERT_GT(want.size(), 10u) << saving;
        for (size_t i = 0; i < std::max(want.size(), got.size()); ++i)
        {
            const std::string w = i < want.size() ? want[i] : "(end)", g = i < got.size() ? got[i] : "(end)";
            if (w != g)
            {
                ADD_FAILURE() << "first difference after the load, line " << i + 1 << "\n  saving run: " << w
                              << "\n  loaded run: " << g;
                break;
            }
        }
        const std::string a = TempDir::Read(folder.Path() + "/a.sav"), b = TempDir::Read(folder.Path() + "/b.sav");
        EXPECT_GT(a.size(), 1000u);
        EXPECT_GT(shotA.size(), 1000u);
        // Braced: the gtest macro ends in an if of its own.
        if (c.sameRecords)
        {
            EXPECT_TRUE(a == b) << "records of " << a.size() << " and " << b.size() << " bytes";
        }
        if (c.samePicture)
        {
            EXPECT_TRUE(shotA == shotB) << "screenshots of " << shotA.size() << " and " << shotB.size() << " bytes";
        }
    }
}

TEST(StorySave, AStorySavedMidwayAndLoadedInAFreshProcessGoesOnAsTheRunThatNeverStopped)
{
    PlayStoriesSavedAndLoaded(std::begin(kStories), std::end(kStories));
}

TEST(StorySaveMoves, ThePlayersMovesSavedMidwayAndLoadedInAFreshProcessGoOnAsTheRunsThatNeverStopped)
{
    PlayStoriesSavedAndLoaded(std::begin(kMoves), std::end(kMoves));
}

TEST(StorySaveWatch, TheWatchSavedMidwayAndLoadedInAFreshProcessGoesOnAsTheRunsThatNeverStopped)
{
    PlayStoriesSavedAndLoaded(std::begin(kWatch), std::end(kWatch));
}

TEST(StorySaveSetUp, StoriesSetUpBeforeTheSaveAndLoadedInAFreshProcessGoOnAsTheRunsThatNeverStopped)
{
    PlayStoriesSavedAndLoaded(std::begin(kSetUp), std::end(kSetUp));
}

TEST(StorySaveTalk, StoriesOfRemarksSavedBetweenThemAndLoadedInAFreshProcessGoOnAsTheRunsThatNeverStopped)
{
    PlayStoriesSavedAndLoaded(std::begin(kTalk), std::end(kTalk));
}

TEST(StorySaveOrders, OrdersAndFightsSavedBetweenRemarksAndLoadedInAFreshProcessGoOnAsTheRunsThatNeverStopped)
{
    PlayStoriesSavedAndLoaded(std::begin(kOrders), std::end(kOrders));
}

TEST(StorySaveCutRemarks, RemarksCutShortByTheLoadAreAnsweredAsInTheRunThatEndedThemOnceSaved)
{
    PlayStoriesSavedAndLoaded(std::begin(kCutRemarks), std::end(kCutRemarks));
}

// Saved at `save`, loaded in a fresh process and saved again at `again`: the savegame is the one
// the run that never stopped writes at `again`, byte for byte (the random sources' delays drawn
// after the save, the level's records). Each first save falls on a whole second of play (25
// frames), since the campaign keeps the seconds played whole; and on a frame where no ambient
// sound plays, since a sound playing at a save starts again from its beginning on load.
struct SavedAgainCase
{
    const char* input;
    unsigned save, again;
};

const SavedAgainCase kSavedAgain[] = {
    {"save_walk", 75, 150}, {"shed", 50, 200}, {"lift", 125, 260}, {"money", 200, 400},
};

const SavedAgainCase kSavedAgainMoves[] = {
    {"climb", 100, 250}, {"objects", 200, 330}, {"heard_steps", 225, 400}, {"run_for_help", 175, 330},
};

void SaveLoadAndSaveAgain(const SavedAgainCase* first, const SavedAgainCase* end)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo data test writes the demo data first";
    const std::regex everything(".*");
    const std::string quickSave = folder.Path() + "/Data/Savegame/Profile_000/QuickSave";
    for (const SavedAgainCase* story = first; story != end; ++story)
    {
        const SavedAgainCase& c = *story;
        SCOPED_TRACE(std::string(c.input) + " saved at " + std::to_string(c.save) + ", again at " +
                     std::to_string(c.again));
        const std::string input = folder.Path() + "/story.txt";
        {
            std::ifstream text(run_level_trace::InputFile(std::string(c.input) + ".txt"), std::ios::binary);
            std::stringstream lines;
            lines << text.rdbuf();
            std::ofstream(input, std::ios::binary) << lines.str() << "\n" << c.save + 1 << " move 1 0\n";
        }
        const std::string on = " --input '" + input + "'";
        const std::string unbroken = run_level_trace::Lines(
            folder.Path(), "--frames " + std::to_string(c.again + 2) + " --save " + std::to_string(c.again) + on,
            everything);
        const std::string want = TempDir::Read(quickSave);
        const std::string saving = run_level_trace::Lines(
            folder.Path(), "--frames " + std::to_string(c.save + 2) + " --save " + std::to_string(c.save) + on,
            everything);
        const std::string loaded = run_level_trace::Lines(folder.Path(),
                                                          "--load QuickSave --from " + std::to_string(c.save) +
                                                              " --frames " + std::to_string(c.again - c.save + 2) +
                                                              " --save " + std::to_string(c.again - c.save) + on,
                                                          everything);
        for (const std::string* run : {&unbroken, &saving, &loaded})
            ASSERT_EQ(run->find(" refused: "), std::string::npos) << *run;
        const std::string got = TempDir::Read(quickSave);
        ASSERT_GT(want.size(), 1000u) << unbroken;
        size_t at = 0;
        while (at < std::min(want.size(), got.size()) && want[at] == got[at])
            ++at;
        EXPECT_TRUE(want == got) << "savegames of " << want.size() << " and " << got.size()
                                 << " bytes, the first difference at byte " << at;
    }
}

TEST(StorySaveBytes, AGameLoadedAndSavedAgainWritesTheSavegameOfTheRunThatNeverStopped)
{
    SaveLoadAndSaveAgain(std::begin(kSavedAgain), std::end(kSavedAgain));
}

TEST(StorySaveBytesMoves, ThePlayersMovesLoadedAndSavedAgainWriteTheSavegamesOfTheRunsThatNeverStopped)
{
    SaveLoadAndSaveAgain(std::begin(kSavedAgainMoves), std::end(kSavedAgainMoves));
}

TEST(StorySaveTemptations, SoldiersSavedAmidTheirTemptationsAndLoadedInAFreshProcessGoOnAsTheRunsThatNeverStopped)
{
    PlayStoriesSavedAndLoaded(std::begin(kTemptations), std::end(kTemptations));
}

TEST(StorySaveAlarms, TheWatchAlarmedSavedMidwayAndLoadedInAFreshProcessGoesOnAsTheRunsThatNeverStopped)
{
    PlayStoriesSavedAndLoaded(std::begin(kAlarms), std::end(kAlarms));
}

// The mission a savegame file names: its third header word.
u32 SavedMission(const std::string& bytes)
{
    u32 id = 0;
    if (bytes.size() >= 12)
        std::memcpy(&id, bytes.data() + 8, 4);
    return id;
}

// A game built to load a savegame begins its mission as every game does and writes "Restart":
// after the fair was saved with the hero moved and the fair by night played, the loaded fair's
// Restart Mission (Escape, Up twice to it, Return) restarts the fair, the hero back on his start.
TEST(StorySave, RestartAfterALoadRestartsTheLoadedMission)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::regex everything(".*");
    const std::string profile = folder.Path() + "/Data/Savegame/Profile_000/";
    const std::string moved = folder.Path() + "/moved.txt";
    std::ofstream(moved) << "2 place 0 800 900\n";
    run_level_trace::Lines(folder.Path(), "--frames 90 --input '" + moved + "' --save 80", everything, "HF");
    const u32 fair = SavedMission(TempDir::Read(profile + "QuickSave"));
    run_level_trace::Lines(folder.Path(), "--frames 5", everything, "HN");
    ASSERT_NE(SavedMission(TempDir::Read(profile + "Restart")), fair) << "the night's Restart";
    const std::string input = folder.Path() + "/restart.txt";
    std::ofstream(input) << "5 key 1 down\n6 key 1 up\n10 key 200 down\n11 key 200 up\n14 key 200 down\n"
                            "15 key 200 up\n18 key 28 down\n19 key 28 up\n";
    const std::string run =
        run_level_trace::Lines(folder.Path(), "--load QuickSave --frames 40 --input '" + input + "'", everything, "HF");
    EXPECT_NE(run.find("menu closed, request 5"), std::string::npos) << run;
    EXPECT_EQ(SavedMission(TempDir::Read(profile + "Restart")), fair);
    EXPECT_NE(run.find("pc 0 at 700,880\n"), std::string::npos) << run;
}

// A save asked for at a frame whose step before ran inside the in-game menu has no request step to
// be taken at: run_level says so and writes no savegame, where it said "saved" over nothing. The
// first frame after the menu's own saves as any other.
TEST(StorySave, ASaveAtTheFrameAfterAMenuIsSaidNotTaken)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::regex everything(".*");
    const std::string quickSave = folder.Path() + "/Data/Savegame/Profile_000/QuickSave";
    const std::string input = folder.Path() + "/menu.txt";
    std::ofstream(input) << "5 key 1 down\n6 key 1 up\n15 key 1 down\n16 key 1 up\n";
    const std::string inMenu = run_level_trace::Lines(
        folder.Path(), "--frames 24 --save 18 --input '" + input + "'", everything, "HF");
    EXPECT_NE(inMenu.find("save not taken: a menu ran through its frame"), std::string::npos) << inMenu;
    EXPECT_EQ(inMenu.find("saved: QuickSave"), std::string::npos) << inMenu;
    EXPECT_FALSE(std::filesystem::exists(quickSave));
    const std::string after = run_level_trace::Lines(
        folder.Path(), "--frames 24 --save 20 --input '" + input + "'", everything, "HF");
    EXPECT_NE(after.find("saved: QuickSave"), std::string::npos) << after;
    EXPECT_TRUE(std::filesystem::exists(quickSave));
}

} // namespace

TEST(StorySaveMidAction, ACharacterSavedInTheMiddleOfADeedAndLoadedGoesOnAsTheRunThatNeverStopped)
{
    PlayStoriesSavedAndLoaded(std::begin(kMidAction), std::end(kMidAction));
}
