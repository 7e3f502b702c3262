// The soldiers' searches on the demo mission, replayed through run_level: steps heard behind the
// sentry, a guard felled and found by the patroller. Each run must show its story's lines, and
// every tick's AI lines must equal its recorded run; TF_REWRITE_REPLAY=1 records them afresh.

#include "DemoDataFolder.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

const char* const kSearchRunLevel = TF_BINARY_DIR "/run_level";

struct SearchRun
{
    const char* input;  // under tools/inputs/, without ".txt"
    unsigned frames;
    std::vector<std::string> story; // line ends the run shows, in this order
};

const SearchRun kSearchRuns[] = {
    {"heard_steps",
     400,
     {"npc 0: Event in frame 8: EVENT-HEAR", "npc 0: Speak: \"Qui va la?...\"",
      "npc 0: State change: SUBSTATE-SEEKING-HEARDSTEPS-REACTIONTIME",
      "npc 0: State change: SUBSTATE-SEEKING-HEARDSTEPS", "npc 0: State change: SUBSTATE-SEEKING-SEEKPOINT",
      "npc 0: State change: SUBSTATE-SEEKING-SEEKPOINT-WATCHING-SIDEWARDS",
      "npc 0: State change: SUBSTATE-DEFAULT-GOTOPOST", "npc 0: Speak: \"Il faut que je retourne a mon poste...\"",
      "npc 0: State change: SUBSTATE-DEFAULT-ONPOST"}},
    {"body",
     760,
     {"npc 2 knocked out", "npc 3: Speak: \"Ca va?\"", "npc 3: State change: SUBSTATE-SEEKING-BODY-REACTIONTIME",
      "npc 3: State change: SUBSTATE-SEEKING-BODY", "npc 3: Speak: \"Leve-toi!\"",
      "npc 3: State change: SUBSTATE-SEEKING-BODY-AWAKENING-SLEEPER",
      "npc 2: State change: SUBSTATE-SLEEPING-AWAKENING", "npc 3: State change: SUBSTATE-DEFAULT-GOTOROUTE",
      "npc 2: State change: SUBSTATE-WONDERING-LOOKING-1", "npc 2: State change: SUBSTATE-WONDERING-LOOKING-2",
      "npc 2: State change: SUBSTATE-WONDERING-LOOKING-3-SIDEWARDS",
      "npc 2: State change: SUBSTATE-DEFAULT-GOTOPOST", "npc 2: State change: SUBSTATE-DEFAULT-ONPOST"}},
};

std::string SearchRecordPath(const SearchRun& run)
{
    return std::string(TF_SOURCE_DIR) + "/tests/game/ai/data/" + run.input + "_replay.txt";
}

// The AI lines of the run.
std::string SearchTrace(const std::string& folder, const SearchRun& run)
{
    const std::string command = "cd '" + folder + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                                kSearchRunLevel + "' . HF --frames " + std::to_string(run.frames) +
                                " --ai-trace --input '" + TF_SOURCE_DIR + "/tools/inputs/" + run.input +
                                ".txt' 2>/dev/null";
    std::string trace;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return trace;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        if (std::string(buffer).rfind("ai ", 0) == 0)
            trace += buffer;
    pclose(pipe);
    return trace;
}

std::vector<std::string> SearchLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class SearchReplay : public ::testing::TestWithParam<SearchRun>
{
};

} // namespace

TEST_P(SearchReplay, TheStoryRunsAndReplaysTickForTick)
{
    if (!std::filesystem::exists(kSearchRunLevel))
        GTEST_SKIP() << "run_level is not built";
    const SearchRun& run = GetParam();
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = SearchTrace(folder.Path(), run);
    // What the run shows, whatever the recording, in the story's order.
    size_t from = 0;
    for (const std::string& part : run.story)
    {
        const size_t at = trace.find(part + "\n", from);
        ASSERT_NE(at, std::string::npos) << part << " (in order)";
        from = at;
    }
    const char* rewrite = std::getenv("TF_REWRITE_REPLAY");
    if (rewrite && std::string(rewrite) == "1")
    {
        std::ofstream(SearchRecordPath(run), std::ios::binary) << trace;
        GTEST_SKIP() << "recorded " << SearchRecordPath(run);
    }
    std::ifstream in(SearchRecordPath(run), std::ios::binary);
    ASSERT_TRUE(in) << SearchRecordPath(run) << " is missing: run with TF_REWRITE_REPLAY=1";
    std::stringstream recorded;
    recorded << in.rdbuf();
    const std::vector<std::string> want = SearchLines(recorded.str()), got = SearchLines(trace);
    for (size_t i = 0; i < std::max(want.size(), got.size()); ++i)
    {
        const std::string w = i < want.size() ? want[i] : "(end)", g = i < got.size() ? got[i] : "(end)";
        ASSERT_EQ(g, w) << "first difference at line " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, SearchReplay, ::testing::ValuesIn(kSearchRuns),
                         [](const ::testing::TestParamInfo<SearchRun>& info) { return std::string(info.param.input); });
