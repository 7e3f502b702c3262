// run_level on the demo mission with tools/inputs/scenery.txt and the element trace: the level's
// effects, targets and the cart, which runs its route between the waypoints. The scenery lines
// must equal the recorded ones, and two runs must print the same; TF_REWRITE_REPLAY=1 records
// them afresh.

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

const char* const kSceneryRunLevel = TF_BINARY_DIR "/run_level";

std::string SceneryRecordPath()
{
    return std::string(TF_SOURCE_DIR) + "/tests/game/elements/data/scenery_run.txt";
}

// The run's scenery lines.
std::string RunSceneryLines(const std::string& folder)
{
    const std::string command = "cd '" + folder + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + kSceneryRunLevel +
                                "' . HF --frames 400 --element-trace --input '" + TF_SOURCE_DIR +
                                "/tools/inputs/scenery.txt' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "run_level did not start";
    std::string lines;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        if (std::string(buffer).rfind("scenery ", 0) == 0)
            lines += buffer;
    pclose(pipe);
    return lines;
}

} // namespace

TEST(SceneryRun, TheCartRunsBetweenItsWaypointsAsRecorded)
{
    if (!std::filesystem::exists(kSceneryRunLevel))
        GTEST_SKIP() << "run_level is not built";
    TempDir first, second;
    ASSERT_TRUE(demo_data::CopyTo(first.Path())) << "the demo_data test writes the demo data first";
    ASSERT_TRUE(demo_data::CopyTo(second.Path()));
    const std::string trace = RunSceneryLines(first.Path());
    const char* rewrite = std::getenv("TF_REWRITE_REPLAY");
    if (rewrite && std::string(rewrite) == "1")
    {
        std::ofstream(SceneryRecordPath(), std::ios::binary) << trace;
        GTEST_SKIP() << "recorded " << SceneryRecordPath();
    }
    std::ifstream in(SceneryRecordPath(), std::ios::binary);
    ASSERT_TRUE(in) << SceneryRecordPath() << " is missing: run with TF_REWRITE_REPLAY=1";
    std::stringstream recorded;
    recorded << in.rdbuf();
    EXPECT_EQ(trace, recorded.str());
    EXPECT_EQ(RunSceneryLines(second.Path()), trace);
    // What the run is about: the cart reaches the east end, turns and comes back by the middle.
    EXPECT_TRUE(std::regex_search(trace, std::regex("cart serial [0-9]+ reaches 96[0-9],1010 speed 2.00, heads for waypoint 1")));
    EXPECT_TRUE(std::regex_search(trace, std::regex("cart serial [0-9]+ reaches 7[56][0-9],1010 speed 5.00, heads for waypoint 0")));
    EXPECT_TRUE(std::regex_search(trace, std::regex("target serial [0-9]+ mask 0x61 at 1040,930 scripted")));
}
