// Every recorded story under tools/inputs/ run as its header says, with --check: the story's own
// expect lines hold what its header promises, and a story that states no check fails. Then again
// without its key lines, where its checks must fail. The stories
// are dealt to eight suites, so that CTest runs them side by side. Also: a failing expect ends the
// run with code 4 and names its line.

#include "tools/StoryChecks.h"
#include "DemoDataFolder.h"
#include "ScopedEnvironment.h"
#include "TempDir.h"
#include "game/start/support/StoryHeader.h"

#include "VXLibNG/VXMD5.h"
#include "game/start/TFConsole.h"
#include "game/start/TFVersionRecord.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;

constexpr size_t kStoryShares = 8;

struct CheckedStory
{
    std::string name;
    std::vector<std::string> runs; // the header's commands: "run_level <arguments>" or "run_game <arguments>"
    long cost = 0;                 // the frames or passes they ask for, to deal the stories evenly
    // The header says that the story's promises hold without any input ("# No key line: <why>").
    bool keyless = false;
    size_t keyLines = 0; // input lines marked "# key"
};

std::string StoryFolder()
{
    return std::string(TF_SOURCE_DIR) + "/tools/inputs";
}

// The header's command lines ("#   run_level <game folder> HF --frames 80 --input x.txt ..."),
// without what they print ("-> ...") or where it goes ("> trace.txt").
CheckedStory ReadCheckedStory(const fs::path& file)
{
    CheckedStory story{file.stem().string(), {}, 0};
    std::ifstream in(file);
    const std::regex command("^#\\s+(run_level|run_game) <game folder> (.*)$");
    const std::regex key("^[^#].*[ \\t]+#[ \\t]*key([ \\t:].*)?$");
    for (std::string line; std::getline(in, line);)
    {
        if (line.rfind("# No key line:", 0) == 0)
            story.keyless = true;
        if (std::regex_match(line, key))
            ++story.keyLines;
        std::smatch m;
        if (!std::regex_match(line, m, command))
            continue;
        std::string arguments = story_header::ArgumentsOnly(m[2]);
        arguments = std::regex_replace(arguments, std::regex("--input ([^ ]+)"), "--input '" + StoryFolder() + "/$1'");
        std::smatch n;
        if (std::regex_search(arguments, n, std::regex("--(frames|passes) ([0-9]+)")))
            story.cost += std::stol(n[2]);
        else
            story.cost += 3000;
        story.runs.push_back(std::string(m[1]) + " " + arguments);
    }
    return story;
}

// Share 'share' of the stories, dealt longest first to the share with the least so far.
std::vector<CheckedStory> StoryShare(size_t share)
{
    std::vector<CheckedStory> stories;
    for (const auto& entry : fs::directory_iterator(StoryFolder()))
        if (entry.path().extension() == ".txt")
            stories.push_back(ReadCheckedStory(entry.path()));
    std::sort(stories.begin(), stories.end(),
              [](const CheckedStory& a, const CheckedStory& b) { return a.cost != b.cost ? a.cost > b.cost : a.name < b.name; });
    std::vector<long> load(kStoryShares, 0);
    std::vector<CheckedStory> mine;
    for (const CheckedStory& story : stories)
    {
        const size_t to = static_cast<size_t>(std::min_element(load.begin(), load.end()) - load.begin());
        load[to] += story.cost;
        if (to == share)
            mine.push_back(story);
    }
    std::sort(mine.begin(), mine.end(), [](const CheckedStory& a, const CheckedStory& b) { return a.name < b.name; });
    return mine;
}

struct CheckedRun
{
    int code = -1;
    std::string output;
};

// Runs "<tool> <arguments>" in 'folder'.
CheckedRun StartTool(const std::string& folder, const std::string& tool, const std::string& arguments)
{
    const std::string command = "cd '" + folder + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" TF_BINARY_DIR "/" +
                                tool + "' . " + arguments + " 2>&1";
    CheckedRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return run;
}

// The lines of what a run printed that tell of its checks and of what went wrong.
std::string CheckVerdict(const std::string& output)
{
    std::string kept;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("check failed: ", 0) == 0 || line.rfind("checks: ", 0) == 0 ||
            line.find("run_level:") != std::string::npos || line.find("run_game:") != std::string::npos ||
            line.find("ERROR") != std::string::npos)
            kept += "  " + line + "\n";
    return kept;
}

// The settings of the configuration folder in use unlock the console with the code the console
// stories type.
bool UnlockConsole()
{
    platform::Settings settings;
    return settings.Open(kProductKey, true) &&
           settings.SetString(TFConsole::UNLOCK_DIGEST_SETTING,
                              ComputeStringDigest("WELLSPRING").GetHexDigest());
}

// A story's run: a fresh copy of the test tree's demo data, and settings of the story's own, which
// unlock the console with the code the console stories type, as their headers ask; a story that
// changes its settings leaves no trace.
class StoryRun : public ::testing::TestWithParam<CheckedStory>
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(GetParam().runs.empty())
            << GetParam().name << ": the header names no run_level or run_game command";
        if (!fs::exists(TF_BINARY_DIR "/run_level") || !fs::exists(TF_BINARY_DIR "/run_game"))
            GTEST_SKIP() << "run_level or run_game is not built";
        ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
        home.emplace("XDG_CONFIG_HOME", config.Path().c_str());
        ASSERT_TRUE(UnlockConsole());
    }

    TempDir folder, config;
    std::optional<ScopedEnvironment> home;
};

class StoryChecks : public StoryRun
{
};

TEST_P(StoryChecks, HoldsWhatItsHeaderPromises)
{
    const CheckedStory& story = GetParam();
    for (const std::string& command : story.runs)
    {
        const size_t space = command.find(' ');
        const CheckedRun run = StartTool(folder.Path(), command.substr(0, space), command.substr(space + 1) + " --check");
        EXPECT_EQ(run.code, 0) << story.name << ": " << command << "\n" << CheckVerdict(run.output);
    }
}

// The story once more without its key lines: the input its header's promises turn on. Its checks
// must then fail, or they do not hold the story to what that input does. The commands before the
// first that plays the story's own input set its folder up and run as they are; that one runs
// with --cut, which ends it at its first failed check. The cut runs change only the input, so one
// tree runs them: a sanitizer tree already plays every story whole.
class StoryKeyLines : public StoryRun
{
};

TEST_P(StoryKeyLines, FailTheStoryWhenLeftOut)
{
    const CheckedStory& story = GetParam();
    if (story.keyless)
    {
        EXPECT_EQ(story.keyLines, 0u)
            << story.name << ": the header says no key line, yet lines are marked \"# key\"";
        return;
    }
    ASSERT_GT(story.keyLines, 0u) << story.name
                                  << ": no line is marked \"# key\", and the header does not say "
                                  << "\"# No key line: <why>\"";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the plain tree runs the cut stories";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    GTEST_SKIP() << "the plain tree runs the cut stories";
#endif
#endif
    const std::string own = "/" + story.name + ".txt'";
    for (const std::string& command : story.runs)
    {
        const size_t space = command.find(' ');
        const bool cut = command.find(own) != std::string::npos;
        const CheckedRun run = StartTool(folder.Path(), command.substr(0, space),
                                         command.substr(space + 1) + (cut ? " --check --cut" : " --check"));
        if (!cut)
        {
            ASSERT_EQ(run.code, 0) << story.name << ": " << command << "\n" << CheckVerdict(run.output);
            continue;
        }
        EXPECT_EQ(run.code, 4) << story.name << ": " << command
                               << " without its key lines holds every check\n"
                               << CheckVerdict(run.output);
        return;
    }
    ADD_FAILURE() << story.name << ": no header command plays the story's own input";
}

std::string CheckedStoryName(const ::testing::TestParamInfo<CheckedStory>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Share0, StoryChecks, ::testing::ValuesIn(StoryShare(0)), CheckedStoryName);
INSTANTIATE_TEST_SUITE_P(Share1, StoryChecks, ::testing::ValuesIn(StoryShare(1)), CheckedStoryName);
INSTANTIATE_TEST_SUITE_P(Share2, StoryChecks, ::testing::ValuesIn(StoryShare(2)), CheckedStoryName);
INSTANTIATE_TEST_SUITE_P(Share3, StoryChecks, ::testing::ValuesIn(StoryShare(3)), CheckedStoryName);
INSTANTIATE_TEST_SUITE_P(Share4, StoryChecks, ::testing::ValuesIn(StoryShare(4)), CheckedStoryName);
INSTANTIATE_TEST_SUITE_P(Share5, StoryChecks, ::testing::ValuesIn(StoryShare(5)), CheckedStoryName);
INSTANTIATE_TEST_SUITE_P(Share6, StoryChecks, ::testing::ValuesIn(StoryShare(6)), CheckedStoryName);
INSTANTIATE_TEST_SUITE_P(Share7, StoryChecks, ::testing::ValuesIn(StoryShare(7)), CheckedStoryName);
INSTANTIATE_TEST_SUITE_P(Share0, StoryKeyLines, ::testing::ValuesIn(StoryShare(0)), CheckedStoryName);
INSTANTIATE_TEST_SUITE_P(Share1, StoryKeyLines, ::testing::ValuesIn(StoryShare(1)), CheckedStoryName);
INSTANTIATE_TEST_SUITE_P(Share2, StoryKeyLines, ::testing::ValuesIn(StoryShare(2)), CheckedStoryName);
INSTANTIATE_TEST_SUITE_P(Share3, StoryKeyLines, ::testing::ValuesIn(StoryShare(3)), CheckedStoryName);
INSTANTIATE_TEST_SUITE_P(Share4, StoryKeyLines, ::testing::ValuesIn(StoryShare(4)), CheckedStoryName);
INSTANTIATE_TEST_SUITE_P(Share5, StoryKeyLines, ::testing::ValuesIn(StoryShare(5)), CheckedStoryName);
INSTANTIATE_TEST_SUITE_P(Share6, StoryKeyLines, ::testing::ValuesIn(StoryShare(6)), CheckedStoryName);
INSTANTIATE_TEST_SUITE_P(Share7, StoryKeyLines, ::testing::ValuesIn(StoryShare(7)), CheckedStoryName);

// An expect text's '*' spans any run within the line, and a '$' ending it is the line's end: an
// empty selection is told from one that holds a PC.
TEST(StoryCheckLines, ATextEndingInDollarHoldsOnlyAtTheLineEnd)
{
    const struct
    {
        const char* line;
        const char* text;
        bool holds;
    } cases[] = {
        {"  selection:", "selection:$", true},
        {"  selection: 0", "selection:$", false},
        {"  selection: 0", "selection:", true},
        {"  selection: 0 1", "selection: *1$", true},
        {"  selection: 1 0", "selection: *1$", false},
        {"pc 0 health 100 -> 98", "health*98$", true},
        {"pc 0 health 100 -> 98 (struck)", "health*98$", false},
        {"ab", "ab*b$", false},
        {"abb", "ab*b$", true},
        {"x", "*$", true},
        {"a $ b", "$ b", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(::StoryChecks::Holds(c.line, c.text), c.holds) << c.line << " / " << c.text;
}

// A story's expect lines against a short run of the demo mission: one that holds, one that does
// not, and a file that states none.
TEST(StoryCheckLines, AFailingExpectEndsTheRunWithCodeFourAndNamesItsLine)
{
    if (!fs::exists(TF_BINARY_DIR "/run_level"))
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string input = folder.Path() + "/story.txt";
    auto write = [&](const std::string& text) { std::ofstream(input) << text; };

    write("# held\n2 expect line \"frame 1 cursor\"\nexpect line \"frame 0 cursor\" \"mission: running\"\n"
          "expect no line \"mission: won\"\n");
    CheckedRun run = StartTool(folder.Path(), "run_level", "HF --frames 5 --check --input '" + input + "'");
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("checks: 3 of 3 held"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("frame 4 cursor"), std::string::npos) << "the run's own lines still print";

    write("# not held\n2 expect line \"frame 3 cursor\"\nexpect line \"mission: won\"\n1 expect no line \"cursor\"\n"
          "9 expect line \"frame\"\n");
    run = StartTool(folder.Path(), "run_level", "HF --frames 5 --check --input '" + input + "'");
    EXPECT_EQ(run.code, 4) << run.output;
    EXPECT_NE(run.output.find("check failed: " + input + ":2: 2 expect line \"frame 3 cursor\": no line holds \"frame 3 cursor\" by frame 2"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(input + ":3: expect line \"mission: won\": no line holds"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(input + ":4: 1 expect no line \"cursor\": printed in frame 0"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(input + ":5: 9 expect line \"frame\": the run ended at frame 4, before frame 9"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("checks: 0 of 4 held"), std::string::npos) << run.output;

    // Without --check the promises are only words; with it, a file must make one.
    run = StartTool(folder.Path(), "run_level", "HF --frames 5 --input '" + input + "'");
    EXPECT_NE(run.code, 4);
    write("# nothing promised\n1 point 10 10\n");
    run = StartTool(folder.Path(), "run_level", "HF --frames 5 --check --input '" + input + "'");
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.output.find("states no expect line"), std::string::npos) << run.output;
    write("expect line frame\n");
    run = StartTool(folder.Path(), "run_level", "HF --frames 5 --check --input '" + input + "'");
    EXPECT_EQ(run.code, 2) << "a text is quoted";

    // Cut of its key line, the click, the story fails, and its run ends at the failed check.
    write("# cut\n2 point 552 354\n3 button 0 down   # key: the click selects the second PC\n4 button 0 up\n"
          "8 expect line \"selection: 1\"\n");
    run = StartTool(folder.Path(), "run_level", "HF --frames 200 --check --input '" + input + "'");
    EXPECT_EQ(run.code, 0) << run.output;
    run = StartTool(folder.Path(), "run_level", "HF --frames 200 --check --cut --input '" + input + "'");
    EXPECT_EQ(run.code, 4) << run.output;
    EXPECT_NE(run.output.find(input + ":5: 8 expect line \"selection: 1\": no line holds"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("frame 30 cursor"), std::string::npos)
        << "the cut run ends at its failed check";
    write("# nothing marked\n2 point 552 354\n8 expect line \"selection: 1\"\n");
    run = StartTool(folder.Path(), "run_level", "HF --frames 20 --check --cut --input '" + input + "'");
    EXPECT_EQ(run.code, 2) << run.output;
    write("# an expect is no key\n8 expect line \"selection: 1\"   # key\n");
    run = StartTool(folder.Path(), "run_level", "HF --frames 20 --check --input '" + input + "'");
    EXPECT_EQ(run.code, 2) << run.output;
}

// What a run prints counts for the frame it tells of: the console's reply to a line typed before
// frame 3 is a line of frame 3, not of frame 2. And a point line after raw pointer motions puts
// the pointer where it says, in both tools: the click after it hits what stands there.
TEST(StoryCheckLines, ALineCountsForItsFrameAndAPointAfterMotionsLandsWhereItSays)
{
    if (!fs::exists(TF_BINARY_DIR "/run_level"))
        GTEST_SKIP() << "run_level is not built";
    TempDir folder, config;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    ScopedEnvironment home("XDG_CONFIG_HOME", config.Path().c_str());
    ASSERT_TRUE(UnlockConsole());
    const std::string input = folder.Path() + "/story.txt";
    std::ofstream(input) << "# typed\n1 type WELLSPRING\n3 type MOTION\n"
                            "2 expect no line \"console: Motion obstacles displayed.\"\n"
                            "3 expect line \"console: Motion obstacles displayed.\"\n";
    CheckedRun run = StartTool(folder.Path(), "run_level", "HF --frames 6 --check --input '" + input + "'");
    EXPECT_EQ(run.code, 0) << run.output;

    // run_level: the second PC's body stands at screen 552,354 (click_select.txt).
    std::ofstream(input)
        << "# moved, then pointed\n2 move 200 100\n3 move -30 40\n5 point 552 354\n6 button 0 down\n"
           "7 button 0 up\n10 expect line \"selection: 1\"\n";
    run = StartTool(folder.Path(), "run_level", "HF --frames 12 --check --input '" + input + "'");
    EXPECT_EQ(run.code, 0) << run.output;

    // run_game, on a first start: a name typed and accepted twice, then pointer motions, then the
    // main menu's Play pointed at and clicked (camp_panels.txt without the motions) begins the game.
    std::ofstream(input)
        << "# moved, then pointed\n10 key 17 down\n11 key 17 up\n22 key 28 down\n23 key 28 up\n"
           "26 key 28 down\n27 key 28 up\n33 move 200 100\n35 move -30 40\n40 point 600 268\n"
           "42 button 0 down\n43 button 0 up\n60 expect line \"game begun: \\\"Wendmoor\\\"\"\n";
    TempDir fresh;
    ASSERT_TRUE(demo_data::CopyTo(fresh.Path()));
    run = StartTool(fresh.Path(), "run_game", "--passes 62 --check --input '" + input + "'");
    EXPECT_EQ(run.code, 0) << run.output;
}

} // namespace
