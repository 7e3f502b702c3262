// The archer knight shooting at the hero, replayed: run_level walks the hero into his view past
// sword reach (archers.txt). A shield bearer before him raises his shield and covers him; he loads,
// aims and shoots, and decides again after each arrow; every tick's AI lines must equal the
// recorded run; TF_REWRITE_REPLAY=1 records it afresh.

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

TEST(ArcherReplay, TheArcherLoadsAimsAndShootsTickForTick)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 300 --ai-trace --input '" + run_level_trace::InputFile("archers.txt") + "'",
        std::regex("^ai "));
    // The cycle, whatever the recording: a shot decided, loading, aiming, shooting, and again.
    const std::vector<std::string> cycle = {
        "npc 1: State change: SUBSTATE-ATTACKING-BOW-LOADING", "npc 1: Decision: DECISION-SHOOT",
        "npc 1: State change: SUBSTATE-ATTACKING-BOW-AIMING", "npc 1: State change: SUBSTATE-ATTACKING-BOW-SHOOTING",
        "npc 1: State change: SUBSTATE-ATTACKING-BOW-LOADING"};
    size_t at = 0;
    for (const std::string& part : cycle)
    {
        at = trace.find(part, at);
        ASSERT_NE(at, std::string::npos) << part;
        ++at;
    }
    EXPECT_EQ(trace.find("npc 1: Decision: DECISION-ARCHER-STEP-BACK"), std::string::npos)
        << "out of sword reach the archer shoots";
    // A shield bearer before him raises his shield, is paired with him and the archer takes cover.
    for (const char* part : {"npc 7: State change: SUBSTATE-ATTACKING-PROTECTING-WITH-SHIELD",
                             "npc 1: Decision: DECISION-COVER-BEHIND-SHIELD-BEARER", "npc 7: covers archer npc 1"})
        EXPECT_NE(trace.find(part), std::string::npos) << part;
    const std::string recording = std::string(TF_SOURCE_DIR) + "/tests/game/ai/data/archers_replay.txt";
    if (run_level_trace::Rewrite(recording, trace))
        GTEST_SKIP() << "recorded " << recording;
    std::string recorded;
    ASSERT_TRUE(run_level_trace::ReadRecording(recording, recorded)) << recording << " is missing: run with TF_REWRITE_REPLAY=1";
    auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    };
    const std::vector<std::string> want = lines(recorded), got = lines(trace);
    for (size_t i = 0; i < std::max(want.size(), got.size()); ++i)
        ASSERT_EQ(i < got.size() ? got[i] : "(end)", i < want.size() ? want[i] : "(end)")
            << "first difference at line " << i + 1;
}
