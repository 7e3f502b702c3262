// run_level on the demo mission with tools/inputs/duel.txt: the hero is linked with the sentry
// and strikes by pointer zone while the sentry fights back. Two runs in fresh copies of the demo
// data must print the same NPC and AI lines, blow for blow (timings and screenshot names aside).

#include "DemoDataFolder.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace
{

const char* const kDuelRunLevel = TF_BINARY_DIR "/run_level";

// Every line the run prints about NPCs, their minds and the fighters' health.
std::string DuelLines(const std::string& folder)
{
    const std::string command = "cd '" + folder + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                                kDuelRunLevel + "' . HF --frames 700 --ai-trace --input '" + TF_SOURCE_DIR +
                                "/tools/inputs/duel.txt' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "run_level did not start";
    std::string lines;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
    {
        const std::string line(buffer);
        if (line.rfind("ai ", 0) == 0 || line.rfind("  npc ", 0) == 0 || line.rfind("  pc ", 0) == 0)
            lines += line;
    }
    pclose(pipe);
    return lines;
}

} // namespace

TEST(DuelRun, TwoRunsOfTheDuelPrintTheSameBlows)
{
    if (!std::filesystem::exists(kDuelRunLevel))
        GTEST_SKIP() << "run_level is not built";
    TempDir first, second;
    ASSERT_TRUE(demo_data::CopyTo(first.Path())) << "the demo_data test writes the demo data first";
    ASSERT_TRUE(demo_data::CopyTo(second.Path()));
    const std::string trace = DuelLines(first.Path());
    // What the run is about: the link (whichever side makes it: a sentry that sees the hero first
    // attacks), the fight, the hero's strikes at the sentry.
    EXPECT_NE(trace.find("npc 0 blip 0 posture 1 state 7 health 400 knockout 0 links 1"), std::string::npos);
    EXPECT_NE(trace.find("npc 0: State change: SUBSTATE-ATTACKING-SWORDFIGHT"), std::string::npos);
    EXPECT_NE(trace.find("npc 0 event EVENT-SWORDSTRIKE"), std::string::npos);
    EXPECT_EQ(DuelLines(second.Path()), trace);
}
