// run_level on the demo mission with tools/inputs/shoot.txt and the element trace: the hero's
// arrow strikes the sentry, a second one glances off a companion and lands where the sentry hears
// it; last the cursor previews the hero's jump up onto the walkway with a ground mark where it
// comes down. The flight lines, the sentry's events and the preview lines must equal the recorded ones,
// and two runs must print the same; TF_REWRITE_EXPECTED=1 records them afresh.

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace
{

std::string ShootRecordPath()
{
    return std::string(TF_SOURCE_DIR) + "/tests/game/elements/data/shoot_run.txt";
}

// The run's flight lines, shots, arrow supplies, the events of the sentry's mind and the previews.
std::string RunShots(const std::string& folder)
{
    return run_level_trace::Lines(
        folder, "--frames 130 --element-trace --preview-trace --input '" + run_level_trace::InputFile("shoot.txt") + "'",
        std::regex(
            "^(flight |  pc 0 shoots|element [0-9]+ pc 0 action 1 |  npc 0 event EVENT-(HEAR|GET-ARROW)|preview "
            "|ground mark )"));
}

} // namespace

TEST(ShootRun, TheArrowStrikesTheSentryAndTheGlancingOneIsHeardAsRecorded)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir first, second;
    ASSERT_TRUE(demo_data::CopyTo(first.Path())) << "the demo_data test writes the demo data first";
    ASSERT_TRUE(demo_data::CopyTo(second.Path()));
    const std::string trace = RunShots(first.Path());
    if (run_level_trace::Rewrite(ShootRecordPath(), trace))
        GTEST_SKIP() << "recorded " << ShootRecordPath();
    std::string recorded;
    ASSERT_TRUE(run_level_trace::ReadRecording(ShootRecordPath(), recorded))
        << ShootRecordPath() << " is missing: run with TF_REWRITE_EXPECTED=1";
    EXPECT_EQ(trace, recorded);
    EXPECT_EQ(RunShots(second.Path()), trace);
    // What the run is about: two arrows leave the bow, one wounds, one is heard landing.
    EXPECT_TRUE(std::regex_search(trace, std::regex("pc 0 action 1 supplies 4")));
    EXPECT_NE(trace.find("EVENT-GET-ARROW"), std::string::npos);
    EXPECT_NE(trace.find("EVENT-HEAR"), std::string::npos);
    // The jump's arc from the meadow's edge up to the walkway's, and its landing mark.
    EXPECT_TRUE(std::regex_search(
        trace, std::regex("preview [0-9]+: item 1 blocked 0 points [0-9]+ lands \\(750.0, 280.0, 50.0\\)")));
    EXPECT_NE(trace.find("ground mark "), std::string::npos);
}
