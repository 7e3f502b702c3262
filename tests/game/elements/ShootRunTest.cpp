// run_level on the demo mission with tools/inputs/shoot.txt and the element trace: the hero's
// arrow strikes the sentry, a second one glances off a companion and lands where the sentry hears
// it. The flight lines and the sentry's events must equal the recorded ones, and two runs must
// print the same; TF_REWRITE_REPLAY=1 records them afresh.

#include "DemoDataFolder.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace
{

const char* const kShootRunLevel = TF_BINARY_DIR "/run_level";

std::string ShootRecordPath()
{
    return std::string(TF_SOURCE_DIR) + "/tests/game/elements/data/shoot_run.txt";
}

// The run's flight lines, shots, arrow supplies and the events of the sentry's mind.
std::string RunShots(const std::string& folder)
{
    const std::string command = "cd '" + folder + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                                kShootRunLevel + "' . HF --frames 130 --element-trace --input '" + TF_SOURCE_DIR +
                                "/tools/inputs/shoot.txt' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "run_level did not start";
    std::string lines;
    char buffer[512];
    const std::regex kept("^(flight |  pc 0 shoots|element [0-9]+ pc 0 action 1 |  npc 0 event EVENT-(HEAR|GET-ARROW))");
    while (std::fgets(buffer, sizeof buffer, pipe))
        if (std::regex_search(buffer, kept))
            lines += buffer;
    pclose(pipe);
    return lines;
}

} // namespace

TEST(ShootRun, TheArrowStrikesTheSentryAndTheGlancingOneIsHeardAsRecorded)
{
    if (!std::filesystem::exists(kShootRunLevel))
        GTEST_SKIP() << "run_level is not built";
    TempDir first, second;
    ASSERT_TRUE(demo_data::CopyTo(first.Path())) << "the demo_data test writes the demo data first";
    ASSERT_TRUE(demo_data::CopyTo(second.Path()));
    const std::string trace = RunShots(first.Path());
    const char* rewrite = std::getenv("TF_REWRITE_REPLAY");
    if (rewrite && std::string(rewrite) == "1")
    {
        std::ofstream(ShootRecordPath(), std::ios::binary) << trace;
        GTEST_SKIP() << "recorded " << ShootRecordPath();
    }
    std::ifstream in(ShootRecordPath(), std::ios::binary);
    ASSERT_TRUE(in) << ShootRecordPath() << " is missing: run with TF_REWRITE_REPLAY=1";
    std::stringstream recorded;
    recorded << in.rdbuf();
    EXPECT_EQ(trace, recorded.str());
    EXPECT_EQ(RunShots(second.Path()), trace);
    // What the run is about: two arrows leave the bow, one wounds, one is heard landing.
    EXPECT_TRUE(std::regex_search(trace, std::regex("pc 0 action 1 supplies 4")));
    EXPECT_NE(trace.find("EVENT-GET-ARROW"), std::string::npos);
    EXPECT_NE(trace.find("EVENT-HEAR"), std::string::npos);
}
