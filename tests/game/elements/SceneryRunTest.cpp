// run_level on the demo mission with tools/inputs/scenery.txt and the element trace: the level's
// effects, targets and the cart, which runs its route between the waypoints. The scenery lines
// must equal the recorded ones, and two runs must print the same; TF_REWRITE_EXPECTED=1 records
// them afresh.

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace
{

std::string SceneryRecordPath()
{
    return std::string(TF_SOURCE_DIR) + "/tests/game/elements/data/scenery_run.txt";
}

// The run's scenery lines.
std::string RunSceneryLines(const std::string& folder)
{
    return run_level_trace::Lines(
        folder, "--frames 400 --element-trace --input '" + run_level_trace::InputFile("scenery.txt") + "'",
        std::regex("^scenery "));
}

} // namespace

TEST(SceneryRun, TheCartRunsBetweenItsWaypointsAsRecorded)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir first, second;
    ASSERT_TRUE(demo_data::CopyTo(first.Path())) << "the demo_data test writes the demo data first";
    ASSERT_TRUE(demo_data::CopyTo(second.Path()));
    const std::string trace = RunSceneryLines(first.Path());
    if (run_level_trace::Rewrite(SceneryRecordPath(), trace))
        GTEST_SKIP() << "recorded " << SceneryRecordPath();
    std::string recorded;
    ASSERT_TRUE(run_level_trace::ReadRecording(SceneryRecordPath(), recorded))
        << SceneryRecordPath() << " is missing: run with TF_REWRITE_EXPECTED=1";
    EXPECT_EQ(trace, recorded);
    EXPECT_EQ(RunSceneryLines(second.Path()), trace);
    // What the run is about: the cart reaches the east end, turns and comes back by the middle.
    EXPECT_TRUE(std::regex_search(
        trace, std::regex("cart serial [0-9]+ reaches 96[0-9],1010 speed 2.00, heads for waypoint 1")));
    EXPECT_TRUE(std::regex_search(
        trace, std::regex("cart serial [0-9]+ reaches 7[56][0-9],1010 speed 5.00, heads for waypoint 0")));
    EXPECT_TRUE(std::regex_search(trace, std::regex("target serial [0-9]+ mask 0x61 at 1040,930 scripted")));
}
