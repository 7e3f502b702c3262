// Every run_level story saved at the frames where its run changes (an order, a posture, a
// substate, an element) and loaded in a fresh process plays on as the run that saved, once that
// run has ended its remarks under way as the load ends them, but for what
// story_save::CutShortByLoad excuses. CTest runs a thin sweep: a few stories at a few frames.
// TF_STORY_SWEEP=dense takes every story and every such frame (scripts/story-save-sweep.sh runs it
// in parallel shards).

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "TempDir.h"
#include "game/start/support/StoryHeader.h"
#include "game/start/support/StorySaveRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

struct SweptStory
{
    std::string name;
    std::string mission;
    std::string options; // the header command's options but for its input, length and check
    unsigned frames = 0;
};

// gtest names a story by its file in failures, not by its bytes.
void PrintTo(const SweptStory& story, std::ostream* out)
{
    *out << story.name;
}

bool Dense()
{
    const char* sweep = std::getenv("TF_STORY_SWEEP");
    return sweep && std::string(sweep) == "dense";
}

// The story's first run_level command, unless it saves, loads, opens the savegame menu or runs on
// the wall clock itself: those runs are not the game's alone to replay.
bool ReadSweptStory(const fs::path& file, SweptStory& story)
{
    std::ifstream in(file);
    static const std::regex command(R"(^#\s+run_level <game folder> (\w+) (.*)$)");
    for (std::string line; std::getline(in, line);)
    {
        std::smatch m;
        if (!std::regex_match(line, m, command))
            continue;
        std::string arguments = story_header::ArgumentsOnly(m[2]);
        static const std::regex own(
            R"(--(save|load|from|menu|realtime|hold-at|hold-seconds|dump|dump-at)\b)");
        std::smatch frames;
        if (std::regex_search(arguments, own) ||
            !std::regex_search(arguments, frames, std::regex(R"(--frames (\d+))")))
            return false;
        story.name = file.stem().string();
        story.mission = m[1];
        story.frames = static_cast<unsigned>(std::stoul(frames[1]));
        story.options = std::regex_replace(arguments, std::regex(R"(--(frames|input) \S+|--check)"), "");
        return true;
    }
    return false;
}

std::vector<SweptStory> SweptStories()
{
    // The thin sweep: a fight, a lift ride, the shield line, a thrown apple and a house entered.
    const std::set<std::string> thin = {"duel", "inside_house", "lift", "phalanx", "titbits"};
    std::vector<SweptStory> stories;
    for (const auto& entry : fs::directory_iterator(std::string(TF_SOURCE_DIR) + "/tools/inputs"))
    {
        SweptStory story;
        if (entry.path().extension() == ".txt" && ReadSweptStory(entry.path(), story) &&
            (Dense() || thin.count(story.name)))
            stories.push_back(story);
    }
    std::sort(stories.begin(), stories.end(),
              [](const SweptStory& a, const SweptStory& b) { return a.name < b.name; });
    return stories;
}

// 'frames' taken evenly down to 'most'.
std::vector<unsigned> SpreadDownTo(const std::vector<unsigned>& frames, size_t most)
{
    if (frames.size() <= most)
        return frames;
    std::vector<unsigned> spread;
    for (size_t i = 0; i < most; ++i)
        spread.push_back(frames[i * frames.size() / most]);
    return spread;
}

// The frames on which the run that never stopped prints a new order, posture, substate or
// element, spread evenly down to 'most'.
std::vector<unsigned> FramesOfChange(const std::string& output, unsigned last, size_t most)
{
    static const std::regex frameLine(R"(^frame (\d+) cursor)");
    static const std::regex change(R"(posture|order|SUBSTATE|action state|^element )");
    std::vector<unsigned> frames;
    unsigned frame = 0;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
    {
        std::smatch m;
        if (std::regex_search(line, m, frameLine))
            frame = static_cast<unsigned>(std::stoul(m[1]));
        // A save needs a frame to follow it; the story's first frames set it up.
        else if (std::regex_search(line, change) && frame > 2 && frame + 10 < last &&
                 (frames.empty() || frames.back() != frame))
            frames.push_back(frame);
    }
    return SpreadDownTo(frames, most);
}

// Whether a save at `save` cannot be taken or replayed: a menu over the game ran through it or
// the frame before (a menu's passes print no frame line, and the save is asked for at the step
// before its frame), or it opened one (its input asked for the menu, and the game had not read
// that input when it saved).
bool InMenuAt(const std::string& output, unsigned save)
{
    static const std::regex frameLine(R"(^frame (\d+) cursor)");
    std::set<unsigned> played;
    bool menu = false;
    unsigned frame = 0;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
    {
        std::smatch m;
        if (std::regex_search(line, m, frameLine))
            played.insert(frame = static_cast<unsigned>(std::stoul(m[1])));
        else if (frame == save && played.count(save) && line.rfind("menu opened", 0) == 0)
            menu = true;
    }
    return !played.count(save) || !played.count(save - 1) || menu;
}

// Every frame of the run after the story's first set-up frames that a frame follows, for a story
// whose trace shows no change to save at (a short story, or one that only looks).
std::vector<unsigned> EveryFrame(unsigned last)
{
    std::vector<unsigned> frames;
    for (unsigned save = 3; save + 1 < last; ++save)
        frames.push_back(save);
    return frames;
}

class StorySaveSweep : public ::testing::TestWithParam<SweptStory>
{
};

TEST_P(StorySaveSweep, SavedAtEveryChangeAndLoadedPlaysOnAsTheRunThatSaved)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    const SweptStory& story = GetParam();
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::regex everything(".*");
    const std::string traces = " --ai-trace --element-trace ";
    const std::string file = run_level_trace::InputFile(story.name + ".txt");
    const std::string probe = run_level_trace::Lines(folder.Path(),
                                                     "--frames " + std::to_string(story.frames) +
                                                         " --input '" + file + "' " + story.options + traces,
                                                     everything, story.mission);
    // A save inside one of the story's clicks is left out (the loaded run has not the press), and
    // one inside a menu.
    std::vector<unsigned> frames = FramesOfChange(probe, story.frames, Dense() ? 12 : 2);
    std::ifstream storyFile(file, std::ios::binary);
    const std::string storyText((std::istreambuf_iterator<char>(storyFile)),
                                std::istreambuf_iterator<char>());
    auto unfit = [&](unsigned save)
    { return story_save::ButtonHeldAt(storyText, save) || InMenuAt(probe, save); };
    std::erase_if(frames, unfit);
    if (frames.empty()) // saved at frames spread over the run
    {
        frames = EveryFrame(story.frames);
        const bool inMenus = !frames.empty() && std::ranges::all_of(frames, [&](unsigned save)
                                                                    { return InMenuAt(probe, save); });
        // A story that plays in menus from its set-up to its end (the texts' review, the page after
        // a lost mission) has no frame that takes a save: said, not failed.
        if (inMenus)
            GTEST_SKIP() << "every frame of " << story.name
                         << " after its set-up is inside a menu, where no save is taken";
        std::erase_if(frames, unfit);
        frames = SpreadDownTo(frames, Dense() ? 12 : 2);
    }
    ASSERT_FALSE(frames.empty()) << "no frame to save at in " << story.name;
    for (unsigned save : frames)
    {
        SCOPED_TRACE(story.name + " saved at " + std::to_string(save));
        // Each save from a fresh copy, so that a savegame of an earlier frame is not the one loaded.
        TempDir game;
        ASSERT_TRUE(demo_data::CopyTo(game.Path()));
        const std::string input = game.Path() + "/story.txt", loadedInput = game.Path() + "/loaded.txt";
        story_save::WriteInputs(file, save, input, loadedInput);
        const std::string saving = run_level_trace::Lines(
            game.Path(),
            "--frames " + std::to_string(story.frames) + " --save " + std::to_string(save) +
                " --save-ends-remarks --input '" + input + "' " + story.options + traces,
            everything, story.mission);
        const std::string loaded =
            run_level_trace::Lines(game.Path(),
                                   "--load QuickSave --from " + std::to_string(save) + " --frames " +
                                       std::to_string(story.frames - save) + " --input '" + loadedInput +
                                       "' " + story.options + traces,
                                   everything, story.mission);
        ASSERT_EQ(loaded.find("load refused"), std::string::npos) << loaded;
        const story_save::Comparison c = story_save::Compare(
            story_save::FramesAfter(saving, save + 1, 0), story_save::FramesAfter(loaded, save + 1, save),
            story_save::CutShortByLoad(saving, loaded, save));
        EXPECT_TRUE(c.fault.empty()) << "first difference after the load, " << c.fault;
        std::printf("%s saved at %u: compared %zu lines%s%s\n", story.name.c_str(), save, c.compared,
                    c.allowed.empty() ? "" : "; excused ", c.allowed.c_str());
    }
}

// What the sweep gives the loaded run or leaves out around a save, read from story lines as the
// stories write them, with a comment after the input.
TEST(StorySaveInputs, APressOrKeyHeldAcrossTheSaveIsSeenOnACommentedLine)
{
    const std::string click = "197 button 0 down   # key\n198 button 0 up\n";
    EXPECT_TRUE(story_save::ButtonHeldAt(click, 197));
    EXPECT_FALSE(story_save::ButtonHeldAt(click, 198));

    // The scroll key held from frame 2 to 25 is pressed again in the loaded run.
    const std::string story = "2 key 205 down   # key\n25 key 205 up\n";
    TempDir folder;
    const std::string file = folder.Path() + "/story.txt", saving = folder.Path() + "/saving.txt",
                      loaded = folder.Path() + "/loaded.txt";
    std::ofstream(file, std::ios::binary) << story;
    story_save::WriteInputs(file, 3, saving, loaded);
    EXPECT_NE(TempDir::Read(loaded).find("\n4 key 205 down\n"), std::string::npos) << TempDir::Read(loaded);
    EXPECT_EQ(TempDir::Read(saving).find("4 key 205 down"), std::string::npos);
    story_save::WriteInputs(file, 25, saving, loaded);
    EXPECT_EQ(TempDir::Read(loaded).find("26 key"), std::string::npos) << TempDir::Read(loaded);
}

// A tool's equip before the save is given again on the loaded run's second frame, after the load
// has put the PC's own profile back; its stock is the savegame's and is not given again.
TEST(StorySaveInputs, AnEquipBeforeTheSaveIsGivenAgainAfterTheLoad)
{
    TempDir folder;
    const std::string file = folder.Path() + "/story.txt", saving = folder.Path() + "/saving.txt",
                      loaded = folder.Path() + "/loaded.txt";
    std::ofstream(file, std::ios::binary)
        << "2 equip 2 1 5\n2 stock 2 5 6\n22 button 0 down\n24 button 0 up\n";
    story_save::WriteInputs(file, 3, saving, loaded);
    const std::string given = TempDir::Read(loaded);
    EXPECT_NE(given.find("\n4 equip 2 1 5\n"), std::string::npos) << given;
    EXPECT_EQ(given.find("3 equip"), std::string::npos) << given;
    EXPECT_EQ(given.find("stock"), given.rfind("stock")) << given;
    EXPECT_EQ(TempDir::Read(saving).find("4 equip"), std::string::npos);
}

// A remark said across the save ends on the loaded run's first frame, which is not compared: its
// talk event, dated from the save on, names its speaker as cut short; the events the savegame
// keeps as the speaker's history do not. The run that saved ends it in the same way; of the cut
// speaker only the completion dated at the load's tick is excused, in either run. What he says
// and how it ends after that, and everybody else's lines, are compared to the end.
TEST(StorySaveInputs, ARemarkCutShortExcusesOnlyTheCompletionTheLoadSends)
{
    const std::string saving =
        "frame 618 cursor 17\nai 618 npc 2: Speak: \"Who goes?\"\n"
        "ai 618 npc 6: Speak: \"Halt!\"\nai 619 npc 6: Speak finished after 1 frames\n";
    const std::string loaded = "frame 0 cursor 17\n  npc 4 event CALL-YOURTALK-1 tick 612 frame 0\n"
                               "  npc 4 event EVENT-MYTALK-2 tick 620 frame 0\nframe 1 cursor 17\n";
    const story_save::CutByLoad cut = story_save::CutShortByLoad(saving, loaded, 620);
    EXPECT_EQ(cut.speakers, (std::set<std::string>{"npc 2", "npc 4"}));
    EXPECT_TRUE(story_save::CutShortByLoad(saving, loaded, 621).speakers.count("npc 4") == 0);

    const std::string pc = "  pc 1 at 410.0,388.0 sequence 12 frame 3";
    // The run that saved, its remark ended once saved: the completion, then what follows.
    const std::vector<std::string> want = {"frame 621",
                                           "  npc 4 event EVENT-MYTALK-2 tick 621 frame 621",
                                           "ai 621 npc 4: Event in frame 621: EVENT-MYTALK-2",
                                           "frame 622",
                                           pc,
                                           "ai 630 npc 4: Speak finished after 6 frames",
                                           "  npc 4 event EVENT-MYTALK-1 tick 631 frame 630"};
    struct Case
    {
        const char* what;
        std::vector<std::string> got;
        bool fault;
    };
    const std::vector<std::string> rest(want.begin() + 3, want.end());
    auto after = [&](std::initializer_list<std::string> first, const std::vector<std::string>& then)
    {
        std::vector<std::string> lines(first);
        lines.insert(lines.end(), then.begin(), then.end());
        return lines;
    };
    const Case cases[] = {
        {"the completion on the loaded run's first frame", after({"frame 621"}, rest), false},
        {"a PC elsewhere after it",
         after({"frame 621", "frame 622", "  pc 1 at 411.0,388.0 sequence 12 frame 3"},
               {want.begin() + 5, want.end()}),
         true},
        {"another NPC's line in its place",
         after({"frame 621", "ai 621 npc 5: Speak finished after 9 frames"}, rest), true},
        {"the speaker's next remark ending elsewhere",
         after({"frame 621", "frame 622", pc, "ai 629 npc 4: Speak finished after 5 frames"},
               {want.begin() + 6, want.end()}),
         true},
        {"the speaker's next remark refused as said lately",
         after({"frame 621", "frame 622", pc, "ai 630 npc 4: Speak impossible! Code #2"},
               {want.begin() + 6, want.end()}),
         true},
        {"the speaker's later completion gone", after({"frame 621"}, {want.begin() + 3, want.end() - 1}),
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const story_save::Comparison compared = story_save::Compare(want, c.got, cut);
        EXPECT_EQ(!compared.fault.empty(), c.fault) << compared.fault;
        EXPECT_NE(compared.allowed.find("npc 4"), std::string::npos) << compared.allowed;
    }
}

// A remark nobody cut short is no excuse: an NPC who says something else, and what follows it,
// are faults.
TEST(StorySaveInputs, AnNPCsOtherLineAfterASpeakIsCompared)
{
    const std::vector<std::string> want = {"frame 40", "ai 40 npc 4: Speak: \"Halt!\"", "frame 41",
                                           "  pc 1 at 10.0,20.0 sequence 3 frame 1"};
    std::vector<std::string> got = want;
    got[1] = "ai 40 npc 4: Speak: \"Onward!\"";
    EXPECT_FALSE(story_save::Compare(want, got).fault.empty());
    got = want;
    got[3] = "  pc 1 at 12.0,20.0 sequence 3 frame 1";
    got.insert(got.begin() + 2, "ai 40 npc 4: Speak finished after 1 frames");
    EXPECT_NE(story_save::Compare(want, got).fault.find("Speak finished"), std::string::npos);
}

// A sound the load started again excuses its own lines in either run, and no other sound's.
TEST(StorySaveInputs, ASoundStartedAgainExcusesThatSoundsLinesOnly)
{
    const std::string loaded =
        "music frame 0 at 40 ms harrow_quiet\n"
        "sound frame 0 at 40 ms kind 1 id 1 material 0 volume 0.581 pan 0.231 length 2000 ms "
        "snd_001.wav\nframe 0 cursor 17\nsound frame 1 at 80 ms kind 1 id 3 material 0 volume "
        "0.5 pan 0 length 1200 ms snd_003.wav\nframe 1 cursor 17\n";
    const story_save::CutByLoad cut = story_save::CutShortByLoad("", loaded, 30);
    EXPECT_EQ(cut.sounds,
              (std::map<std::string, unsigned>{{"music harrow_quiet", ~0u}, {"sound snd_001.wav", 81}}));
    const std::string again = "sound frame 80 at * ms kind 1 id 1 material 0 volume 0.581 pan 0.231 length "
                              "2000 ms snd_001.wav";
    const std::string other = "sound frame 138 at * ms kind 1 id 3 material 0 volume 0.500 pan 0.000 length "
                              "1200 ms snd_003.wav";
    const std::vector<std::string> want = {"frame 80", "frame 137", "frame 138", other};
    EXPECT_TRUE(
        story_save::Compare(want, {"frame 80", again, "frame 137", "frame 138", other}, cut).fault.empty());
    const story_save::Comparison shifted =
        story_save::Compare(want, {"frame 80", "frame 137", other, "frame 138"}, cut);
    EXPECT_NE(shifted.fault.find("snd_003.wav"), std::string::npos) << shifted.fault;
    // Past its length the restarted sound's next play is compared.
    const std::string later = "sound frame 90 at * ms kind 1 id 1 material 0 volume 0.581 pan 0.231 length "
                              "2000 ms snd_001.wav";
    EXPECT_FALSE(
        story_save::Compare(want, {"frame 80", later, "frame 137", "frame 138", other}, cut).fault.empty());
}

std::string SweptStoryName(const ::testing::TestParamInfo<SweptStory>& info)
{
    return std::regex_replace(info.param.name, std::regex("[^A-Za-z0-9]"), "_");
}

INSTANTIATE_TEST_SUITE_P(Stories, StorySaveSweep, ::testing::ValuesIn(SweptStories()), SweptStoryName);

} // namespace
