// run_level on the demo mission with tools/inputs/nets.txt and wasps.txt: a net spoiled by a VIP,
// a net holding two guards until a comrade gathers it up off them, after which they answer his call,
// and a wasps' nest whose twenty wasps sting the sentry until the nest falls silent, each sting
// leaving him to look about him. Each trace must equal its recording, and two
// runs must print the same; TF_REWRITE_EXPECTED=1 records them afresh.

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <iterator>
#include <regex>
#include <string>

namespace
{

std::string NetsRecordPath(const std::string& name)
{
    return std::string(TF_SOURCE_DIR) + "/tests/game/elements/data/" + name + "_run.txt";
}

std::string RunOnce(const std::string& folder, const std::string& input, u32 frames, const std::regex& kept)
{
    return run_level_trace::Lines(folder,
                                  "--frames " + std::to_string(frames) + " --element-trace --ai-trace --input '" +
                                      run_level_trace::InputFile(input) + "'",
                                  kept);
}

// Runs twice, compares with the recording and gives back the trace (empty when it was recorded).
std::string NetsRecordedRun(const std::string& name, u32 frames, const std::regex& kept)
{
    TempDir first, second;
    EXPECT_TRUE(demo_data::CopyTo(first.Path())) << "the demo_data test writes the demo data first";
    EXPECT_TRUE(demo_data::CopyTo(second.Path()));
    const std::string trace = RunOnce(first.Path(), name + ".txt", frames, kept);
    if (run_level_trace::Rewrite(NetsRecordPath(name), trace))
        return {};
    std::string recorded;
    EXPECT_TRUE(run_level_trace::ReadRecording(NetsRecordPath(name), recorded))
        << NetsRecordPath(name) << " is missing: run with TF_REWRITE_EXPECTED=1";
    EXPECT_EQ(trace, recorded);
    EXPECT_EQ(RunOnce(second.Path(), name + ".txt", frames, kept), trace);
    return trace;
}

std::size_t CountOf(const std::string& text, const std::regex& pattern)
{
    return static_cast<std::size_t>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), pattern), std::sregex_iterator()));
}

} // namespace

TEST(NetsRun, AVipSpoilsANetAndAComradeFreesTwoNettedGuardsAsRecorded)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    const std::string trace = NetsRecordedRun(
        "nets", 300,
        std::regex("^(element |  pc \\d throws|  npc [0-2] (event (EVENT-NET|CALL-LOOKTHERE)|blip .* posture 17 )|ai \\d+ "
                   "npc [0-2]: (State change: SUBSTATE-(WONDERING-UNDER-NET|SEEKING-NET|SEEKING-TAKING-NET|"
                   "WONDERING-LOOKING-1|WONDERING-WATCHING)|Speak: \"Aidons))"));
    if (trace.empty())
        GTEST_SKIP() << "recorded";
    EXPECT_TRUE(std::regex_search(trace, std::regex("net serial \\d+ holds 0, narrow")));
    EXPECT_TRUE(std::regex_search(trace, std::regex("net serial \\d+ holds 2, wide")));
    EXPECT_EQ(CountOf(trace, std::regex("npc [02] event EVENT-NET tick")), 2u);
    EXPECT_EQ(CountOf(trace, std::regex("npc [02] event EVENT-NET-AWAY")), 2u);
    // The knight bends to the net and gathers it up once: it slides to him, and only then are the
    // guards free and the net gone.
    EXPECT_EQ(CountOf(trace, std::regex("npc 1: State change: SUBSTATE-SEEKING-TAKING-NET")), 1u);
    EXPECT_TRUE(run_level_trace::InOrder(trace, {"npc 1: State change: SUBSTATE-SEEKING-TAKING-NET", "gathered\n",
                                                 "npc 0 event EVENT-NET-AWAY", "leaves the level"}));
    EXPECT_NE(trace.find("pc 1 action 17 supplies 0"), std::string::npos);
    // Freed, both guards look about them and answer the knight's call to look where he points.
    for (const char* guard : {"npc 0", "npc 2"})
        EXPECT_TRUE(run_level_trace::InOrder(
            trace, {(std::string(guard) + " event EVENT-NET-AWAY").c_str(),
                    (std::string(guard) + ": State change: SUBSTATE-WONDERING-LOOKING-1").c_str(),
                    (std::string(guard) + " event CALL-LOOKTHERE").c_str(),
                    (std::string(guard) + ": State change: SUBSTATE-WONDERING-WATCHING").c_str()}))
            << guard;
}

TEST(WaspsRun, TwentyWaspsStingTheSentryUntilTheNestFallsSilentAsRecorded)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    const std::string trace =
        NetsRecordedRun("wasps", 600,
                        std::regex("^(element |  pc \\d throws|  npc 0 event EVENT-WASP|ai \\d+ npc 0: State change: "
                                   "SUBSTATE-(WONDERING-LOOKING-1|DEFAULT-ONPOST)\n)"));
    if (trace.empty())
        GTEST_SKIP() << "recorded";
    EXPECT_TRUE(std::regex_search(trace, std::regex("nest serial \\d+ wasps 20\\n")));
    EXPECT_EQ(CountOf(trace, std::regex("item 10 serial \\d+ state 1 at")), 20u);
    EXPECT_EQ(CountOf(trace, std::regex("item 10 serial \\d+ leaves the level")), 20u);
    EXPECT_TRUE(std::regex_search(trace, std::regex("nest serial \\d+ wasps 0\\n")));
    EXPECT_NE(trace.find("npc 0 event EVENT-WASP tick"), std::string::npos);
    // Each time the wasps leave him he looks about him instead of staying deaf in his armour.
    EXPECT_TRUE(run_level_trace::InOrder(trace, {"npc 0 event EVENT-WASP-AWAY",
                                                 "npc 0: State change: SUBSTATE-WONDERING-LOOKING-1", "wasps 0\n",
                                                 "npc 0 event EVENT-WASP-AWAY",
                                                 "npc 0: State change: SUBSTATE-WONDERING-LOOKING-1"}));
}
