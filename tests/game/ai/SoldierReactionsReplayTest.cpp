// Soldiers' reactions on the demo mission through run_level, each held to its recording and to the
// order of its story: an apple in the sentry's visor ends in a chased child (apple.txt), and the
// hero's strikes at the sentry are heard as blows (duel.txt with --sound-trace), and the sentry's
// cry when an arrow strikes him is heard by a townswoman 60 units away (cry.txt). In the duel and in
// the sentry's fight with the hero (alert.txt) the hero says none of the remarks that the player's
// default verbosity keeps quiet, and every remark said in either is heard.
// TF_REWRITE_EXPECTED=1 records them afresh.

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace
{

std::string ReactionRecording(const std::string& name)
{
    return std::string(TF_SOURCE_DIR) + "/tests/game/ai/data/" + name + "_replay.txt";
}

std::string ReactionRun(const std::string& input, const std::string& arguments, const std::regex& kept)
{
    TempDir folder;
    EXPECT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    return run_level_trace::Lines(folder.Path(), arguments + " --input '" + run_level_trace::InputFile(input) + "'",
                                  kept);
}

} // namespace

TEST(SoldierReactionsReplay, AnAppleInTheVisorEndsInAChasedChild)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    const std::regex kept("^(  pc \\d throws|  npc (0|13) event (EVENT-APPLE|CALL-YOU-JUST-WAIT)|ai \\d+ npc (0|13): "
                          "State change)");
    const std::string trace = ReactionRun("apple.txt", "--frames 500 --ai-trace", kept);
    EXPECT_TRUE(run_level_trace::InOrder(trace, {"pc 1 throws the apple", "npc 0 event EVENT-APPLE",
                                                 "npc 0: State change: SUBSTATE-WONDERING-APPLE-SAUCE-IN-THE-VISOR",
                                                 "npc 0: State change: SUBSTATE-WONDERING-APPLE-REACTIONTIME",
                                                 "npc 13 event CALL-YOU-JUST-WAIT",
                                                 "npc 0: State change: SUBSTATE-WONDERING-APPLE-CHASING-CHILD",
                                                 "npc 13: State change: SUBSTATE-FLEEING-CHILD-CHASED",
                                                 "npc 0: State change: SUBSTATE-DEFAULT-GOTOPOST"}));
    EXPECT_EQ(trace, ReactionRun("apple.txt", "--frames 500 --ai-trace", kept));
    run_level_trace::ExpectRecorded(ReactionRecording("apple"), trace);
}

TEST(SoldierReactionsReplay, BlowsOnTheSentryAreHeard)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    // The impact sounds of light and heavy blows ("ila_", "iha_") where the sentry stands.
    const std::regex kept("^sound frame \\d+ at \\d+ ms kind 3 ");
    const std::string trace = ReactionRun("duel.txt", "--frames 700 --sound-trace", kept);
    EXPECT_TRUE(std::regex_search(trace, std::regex("kind 3 id \\d+ .* i[lh]a_\\w+\\.wav")));
    run_level_trace::ExpectRecorded(ReactionRecording("duel_sounds"), trace);
}

TEST(SoldierReactionsReplay, AStruckSoldiersCryIsHeardSixtyUnitsAway)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    const std::regex kept("^ai \\d+ npc (0|11): (Speak: |Event in frame \\d+: EVENT-HEAR|State change)");
    const std::string trace = ReactionRun("cry.txt", "--frames 60 --ai-trace", kept);
    EXPECT_TRUE(run_level_trace::InOrder(trace, {"npc 0: Speak: \"Ouille!\"", "npc 11: Event in frame 49: EVENT-HEAR",
                                                 "npc 11: State change: SUBSTATE-SEEKING-CIVILIAN-RUNNING-TO-SOLDIER",
                                                 "npc 11: Speak: \"A l'aide!\""}));
    run_level_trace::ExpectRecorded(ReactionRecording("cry"), trace);
}

// The PCs speak through the "tavi" and "peas" sets: at the default verbosity 5 their remarks 1, 4,
// 6, 11-13 and 17-21 stay unsaid.
TEST(SoldierReactionsReplay, TheHeroKeepsTheRemarksTheVerbosityDropsToHimself)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    const std::regex kept("^sound frame \\d+ .* kind 5 ");
    const std::regex heroSpeech("kind 5 id (\\d+) .* Exclamations\\\\(tavi|peas)_\\d+\\.wav");
    const std::set<unsigned> quiet = {1, 4, 6, 11, 12, 13, 17, 18, 19, 20, 21};
    for (const auto& [input, frames] : {std::pair{"duel.txt", 700}, std::pair{"alert.txt", 450}})
    {
        SCOPED_TRACE(input);
        const std::string trace = ReactionRun(input, "--frames " + std::to_string(frames) + " --sound-trace", kept);
        std::istringstream in(trace);
        int heroRemarks = 0;
        std::smatch m;
        for (std::string line; std::getline(in, line);)
            if (std::regex_search(line, m, heroSpeech))
            {
                const unsigned remark = static_cast<unsigned>(std::stoul(m[1].str()) & 0xFFFF);
                EXPECT_FALSE(quiet.count(remark)) << line;
                ++heroRemarks;
            }
        EXPECT_GE(heroRemarks, 3);
    }
}

// Every remark said in the duel and through the whole of alert.txt is heard. No speech asks for a
// sound its speaker's set lacks (the trace's "no sound" line, the hero's remarks among them), and
// on every frame the NPCs say as many remarks (a "Speak" line that no "Speak impossible" of the same
// NPC follows) as there start speech sounds of the soldiers' and villagers' sets.
TEST(SpokenRemarksReplay, EveryRemarkSaidIsHeard)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    const std::regex kept("^(ai \\d+ npc \\d+: Speak|sound frame \\d+ .* kind 5 |no sound )");
    const std::regex said("^ai (\\d+) npc (\\d+): Speak: ");
    const std::regex heard("^sound frame (\\d+) .* kind 5 .* Exclamations\\\\(sold|vill)_\\d+\\.wav");
    for (const auto& [input, frames] : {std::pair{"duel.txt", 700}, std::pair{"alert.txt", 2000}})
    {
        SCOPED_TRACE(input);
        const std::string trace =
            ReactionRun(input, "--frames " + std::to_string(frames) + " --ai-trace --sound-trace", kept);
        std::vector<std::string> lines;
        std::istringstream in(trace);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        std::map<int, int> saidOn, heardOn;
        std::smatch m;
        for (size_t i = 0; i < lines.size(); ++i)
        {
            EXPECT_NE(lines[i].rfind("no sound ", 0), 0u) << lines[i];
            if (std::regex_search(lines[i], m, said))
            {
                const std::string refused = "ai " + m[1].str() + " npc " + m[2].str() + ": Speak impossible";
                if (i + 1 == lines.size() || lines[i + 1].rfind(refused, 0) != 0)
                    ++saidOn[std::stoi(m[1].str())];
            }
            else if (std::regex_search(lines[i], m, heard))
                ++heardOn[std::stoi(m[1].str())];
        }
        EXPECT_EQ(saidOn, heardOn);
        EXPECT_FALSE(saidOn.empty());
    }
}
