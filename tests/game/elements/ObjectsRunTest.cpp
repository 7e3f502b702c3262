// run_level on the demo mission with tools/inputs/objects.txt and the element trace: the hero
// takes the ransom-gold bag, another PC the food pile, and the hero reads the scroll. The trace must equal
// the recorded one, and two runs must print the same; TF_REWRITE_EXPECTED=1 records it afresh.

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace
{

std::string RecordPath()
{
    return std::string(TF_SOURCE_DIR) + "/tests/game/elements/data/objects_run.txt";
}

// The run's element lines.
std::string RunObjects(const std::string& folder)
{
    return run_level_trace::Lines(
        folder, "--frames 400 --element-trace --input '" + run_level_trace::InputFile("objects.txt") + "'",
        std::regex("^element "));
}

} // namespace

TEST(ObjectsRun, TheHeroTakesTheGoldAPeasantTheFoodAndTheHeroReadsTheScrollAsRecorded)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir first, second;
    ASSERT_TRUE(demo_data::CopyTo(first.Path())) << "the demo_data test writes the demo data first";
    ASSERT_TRUE(demo_data::CopyTo(second.Path()));
    const std::string trace = RunObjects(first.Path());
    if (run_level_trace::Rewrite(RecordPath(), trace))
        GTEST_SKIP() << "recorded " << RecordPath();
    std::string recorded;
    ASSERT_TRUE(run_level_trace::ReadRecording(RecordPath(), recorded))
        << RecordPath() << " is missing: run with TF_REWRITE_EXPECTED=1";
    EXPECT_EQ(trace, recorded);
    EXPECT_EQ(RunObjects(second.Path()), trace);
    // What the run is about: the gold pays 500, the food fills the empty counter.
    EXPECT_NE(trace.find("ransom 100 -> 600"), std::string::npos);
    // Serials follow the level's other elements: only the kinds are checked here.
    EXPECT_TRUE(std::regex_search(trace, std::regex("item 23 serial [0-9]+ taken")));
    EXPECT_NE(trace.find("pc 2 action 13 supplies 2"), std::string::npos);
    EXPECT_TRUE(std::regex_search(trace, std::regex("scroll serial [0-9]+ status 1 -> 2")));
}
