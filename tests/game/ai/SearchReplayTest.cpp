// The soldiers' searches on the demo mission, replayed through run_level: steps heard behind the
// sentry (while the captain waits at his post for the round's patroller), a guard drawn off,
// felled and found by the patroller, a guard drawn off and missed by his captain.
// Each run must show its story's lines, and every tick's AI lines must equal its recorded run;
// TF_REWRITE_EXPECTED=1 records them afresh.
// A game quick-saved mid-search or mid-conversation and loaded by a second process must go on
// with the saving run's AI lines (remarks left out: every load empties the memory of recent
// remarks). The hero's invisibility is a console switch that no save keeps, so the loaded run
// switches it on again.

#include "DemoDataFolder.h"
#include "RewriteExpected.h"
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
     480,
     {"npc 0: Event in frame 8: EVENT-HEAR", "npc 0: Speak: \"Qui va la?...\"",
      "npc 0: State change: SUBSTATE-SEEKING-HEARDSTEPS-REACTIONTIME",
      "npc 0: State change: SUBSTATE-SEEKING-HEARDSTEPS", "npc 0: State change: SUBSTATE-SEEKING-SEEKPOINT",
      "npc 0: State change: SUBSTATE-SEEKING-SEEKPOINT-WATCHING-SIDEWARDS",
      "npc 0: State change: SUBSTATE-DEFAULT-GOTOPOST", "npc 0: Speak: \"Il faut que je retourne a mon poste...\"",
      // Meanwhile the captain, his check on the guard done, waits at his post for the patroller.
      "npc 4: State change: SUBSTATE-DEFAULT-SYNCHRONIZING", "npc 0: State change: SUBSTATE-DEFAULT-ONPOST"}},
    // The guard drawn off north of the forge, out of the captain's sight, and felled there by the
    // round the patroller walks: the patroller finds and wakes him. The captain, who misses the
    // guard while he lies, calls his footmen; one of them later finds the guard back on post and
    // sends him to the captain, who lectures him.
    {"body",
     1200,
     {"npc 2 knocked out", "npc 3: Speak: \"Ca va?\"", "npc 3: State change: SUBSTATE-SEEKING-BODY-REACTIONTIME",
      "npc 3: State change: SUBSTATE-SEEKING-BODY", "npc 4: Speak: \"Je ne le trouve pas!\"",
      "npc 4: Speak: \"A moi, la garde!\"", "npc 4: State change: SUBSTATE-SEEKING-OFFICER-WAIT-FOR-GROUP",
      "npc 9: State change: SUBSTATE-SEEKING-GROUP-CALLED-BY-OFFICER",
      "npc 10: State change: SUBSTATE-SEEKING-GROUP-CALLED-BY-OFFICER", "npc 3: Speak: \"Leve-toi!\"",
      "npc 3: State change: SUBSTATE-SEEKING-BODY-AWAKENING-SLEEPER",
      "npc 2: State change: SUBSTATE-SLEEPING-AWAKENING", "npc 2: State change: SUBSTATE-WONDERING-LOOKING-1",
      "npc 3: State change: SUBSTATE-DEFAULT-GOTOROUTE", "npc 2: State change: SUBSTATE-WONDERING-LOOKING-2",
      "npc 2: State change: SUBSTATE-WONDERING-LOOKING-3-SIDEWARDS",
      "npc 2: State change: SUBSTATE-DEFAULT-GOTOPOST", "npc 2: State change: SUBSTATE-DEFAULT-ONPOST",
      "npc 9: State change: SUBSTATE-SEEKING-SEND-CHARLY-TO-OFFICER",
      "npc 2: State change: SUBSTATE-SEEKING-CHARLY-SENT-TO-OFFICER",
      "npc 2: State change: SUBSTATE-SEEKING-CHARLY-GO-TO-OFFICER",
      "npc 2: State change: SUBSTATE-SEEKING-CHARLY-GO-TO-OFFICER-SEEN",
      "npc 4: State change: SUBSTATE-SEEKING-OFFICER-WAIT-FOR-CHARLY",
      "npc 2: State change: SUBSTATE-SEEKING-CHARLY-GET-LECTURE-BY-OFFICER",
      "npc 4: Speak: \"Alors? On quitte son poste?\"", "npc 4: Speak: \"Tu me feras trois jours!\"",
      "npc 4: Speak: \"Rompez!\"", "npc 2: State change: SUBSTATE-DEFAULT-GOTOPOST",
      "npc 4: State change: SUBSTATE-DEFAULT-GOTOROUTE", "npc 2: State change: SUBSTATE-DEFAULT-ONPOST"}},
    // The guard drawn off out of the captain's sight: the captain's look-out runs out, he gives
    // him up and calls his watch, his footmen with the patroller; the patroller he instructs sees
    // the guard and sends him back, while the footmen search the seek points round the captain
    // and one of them, finding the guard, comes back to report.
    {"missing_guard",
     760,
     {"npc 2: State change: SUBSTATE-SEEKING-HEARDSTEPS", "npc 2: State change: SUBSTATE-SEEKING-SEEKPOINT-WATCHING",
      "npc 4: State change: SUBSTATE-DEFAULT-LOOKING-SIDEWARDS-FOR-CHARLY",
      "npc 4: State change: SUBSTATE-DEFAULT-LOOKING-FOR-CHARLY",
      "npc 3: State change: SUBSTATE-SEEKING-GROUP-CALLED-BY-OFFICER", "npc 4: Speak: \"Je ne le trouve pas!\"",
      "npc 4: Speak: \"A moi, la garde!\"", "npc 4: State change: SUBSTATE-SEEKING-OFFICER-WAIT-FOR-GROUP",
      "npc 9: State change: SUBSTATE-SEEKING-GROUP-CALLED-BY-OFFICER",
      "npc 10: State change: SUBSTATE-SEEKING-GROUP-CALLED-BY-OFFICER",
      "npc 3: State change: SUBSTATE-SEEKING-GROUP-GO-TO-OFFICER",
      "npc 3: State change: SUBSTATE-SEEKING-GROUP-GET-INSTRUCTED-BY-OFFICER",
      "npc 9: State change: SUBSTATE-SEEKING-GROUP-GO-TO-OFFICER",
      "npc 9: State change: SUBSTATE-SEEKING-GROUP-GET-INSTRUCTED-BY-OFFICER",
      "npc 10: State change: SUBSTATE-SEEKING-GROUP-GO-TO-OFFICER",
      "npc 10: State change: SUBSTATE-SEEKING-GROUP-GET-INSTRUCTED-BY-OFFICER",
      "npc 4: Speak: \"Trouvez-moi ce tire au flanc! Execution!\"",
      "npc 10: State change: SUBSTATE-SEEKING-SEEKPOINT",
      "npc 3: State change: SUBSTATE-SEEKING-SEND-CHARLY-TO-OFFICER",
      "npc 2: State change: SUBSTATE-SEEKING-CHARLY-SENT-TO-OFFICER",
      "npc 2: State change: SUBSTATE-SEEKING-CHARLY-GO-TO-OFFICER",
      "npc 10: State change: SUBSTATE-SEEKING-SEEKPOINT-WATCHING",
      "npc 10: State change: SUBSTATE-SEEKING-SEEKPOINT-WATCHING-SIDEWARDS",
      "npc 2: State change: SUBSTATE-SEEKING-CHARLY-GO-TO-OFFICER-SEEN",
      "npc 4: State change: SUBSTATE-SEEKING-OFFICER-WAIT-FOR-CHARLY",
      "npc 2: State change: SUBSTATE-SEEKING-CHARLY-GET-LECTURE-BY-OFFICER",
      "npc 4: Speak: \"Alors? On quitte son poste?\"", "npc 4: Speak: \"Tu me feras trois jours!\"",
      "npc 4: Speak: \"Rompez!\"", "npc 2: State change: SUBSTATE-DEFAULT-GOTOPOST",
      "npc 4: State change: SUBSTATE-DEFAULT-GOTOROUTE",
      "npc 2: State change: SUBSTATE-DEFAULT-ONPOST",
      "npc 10: State change: SUBSTATE-SEEKING-SOLDIER-RETURN-TO-OFFICER"}},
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

// The AI lines without remarks after tick `after`, ticks counted from there, of run_level with
// the input file and the arguments; with `saved` set when the run reported its quick save.
std::vector<std::string> SearchLinesAfter(const std::string& folder, const std::string& input,
                                          const std::string& arguments, unsigned after, bool* saved = nullptr)
{
    const std::string command = "cd '" + folder + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                                kSearchRunLevel + "' . HF --ai-trace --input '" + input + "' " + arguments +
                                " 2>/dev/null";
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return lines;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
    {
        const std::string line(buffer);
        if (saved && line == "saved: QuickSave\n")
            *saved = true;
        std::istringstream in(line);
        std::string word;
        unsigned tick = 0;
        if (!(in >> word >> tick) || word != "ai" || tick <= after || line.find(": Speak") != std::string::npos)
            continue;
        std::string rest;
        std::getline(in, rest);
        lines.push_back("ai " + std::to_string(tick - after) + rest);
    }
    pclose(pipe);
    return lines;
}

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
    if (rewrite_expected::Requested())
    {
        std::ofstream(SearchRecordPath(run), std::ios::binary) << trace;
        GTEST_SKIP() << "recorded " << SearchRecordPath(run);
    }
    std::ifstream in(SearchRecordPath(run), std::ios::binary);
    ASSERT_TRUE(in) << SearchRecordPath(run) << " is missing: run with TF_REWRITE_EXPECTED=1";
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

TEST(SearchSave, AGameSavedMidSearchGoesOnAsTheRunThatSaved)
{
    if (!std::filesystem::exists(kSearchRunLevel))
        GTEST_SKIP() << "run_level is not built";
    struct Case
    {
        const char* input;
        unsigned save, frames;
        const char* during; // a line of the search after the save
    };
    const Case cases[] = {
        {"heard_steps", 120, 400, "npc 0: State change: SUBSTATE-SEEKING-SEEKPOINT-WATCHING-SIDEWARDS"},
        {"body", 300, 560, "npc 3: State change: SUBSTATE-SEEKING-BODY-AWAKENING-SLEEPER"},
        {"body", 450, 560, "npc 2: State change: SUBSTATE-WONDERING-LOOKING-3-SIDEWARDS"},
        // Mid-conversation: the guard on his way to the captain who waits for him.
        {"body", 985, 1085, "npc 4: State change: SUBSTATE-SEEKING-OFFICER-LECTURE-CHARLY"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.input) + " saved at " + std::to_string(c.save));
        TempDir folder;
        ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
        const std::string input = std::string(TF_SOURCE_DIR) + "/tools/inputs/" + c.input + ".txt";
        bool saved = false;
        const std::vector<std::string> saving = SearchLinesAfter(
            folder.Path(), input, "--frames " + std::to_string(c.frames) + " --save " + std::to_string(c.save),
            c.save, &saved);
        ASSERT_TRUE(saved);
        const std::string again = folder.Path() + "/again.txt";
        {
            std::ifstream in(input, std::ios::binary);
            std::ofstream out(again, std::ios::binary);
            out << in.rdbuf() << c.save << " console GOLDENEYE\n";
        }
        const std::vector<std::string> loaded =
            SearchLinesAfter(folder.Path(), again,
                             "--load QuickSave --from " + std::to_string(c.save) + " --frames " +
                                 std::to_string(c.frames - c.save),
                             0);
        bool during = false;
        for (const std::string& line : saving)
            during = during || line.find(c.during) != std::string::npos;
        EXPECT_TRUE(during) << "the search goes on after the save";
        ASSERT_FALSE(loaded.empty());
        for (size_t i = 0; i < std::max(saving.size(), loaded.size()); ++i)
        {
            const std::string w = i < saving.size() ? saving[i] : "(end)", g = i < loaded.size() ? loaded[i] : "(end)";
            if (w != g)
            {
                ADD_FAILURE() << "first difference after the load\n  saving run: " << w << "\n  loaded run: " << g;
                break;
            }
        }
    }
}
