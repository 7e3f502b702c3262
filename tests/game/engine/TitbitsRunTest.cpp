// run_level on the demo mission with tools/inputs/titbits.txt and the titbit trace: each NPC's
// alert mark from the start, the knocked-out sleeper's stars, and a thrown apple's hit on the
// sentry (its mark and the dazed picture, which goes when he looks for the thrower).

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <iterator>
#include <regex>
#include <string>

TEST(TitbitsRun, MarksComeWhereTheirEventsHappen)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 120 --titbit-trace --input '" + run_level_trace::InputFile("titbits.txt") + "'",
        std::regex("^(titbit |  pc 1 throws|  npc 0 event EVENT-APPLE)"));
    const std::regex alert("titbit 0 added kind 9 param 0 owner kind (4|20) ");
    const auto alerts = std::distance(std::sregex_iterator(trace.begin(), trace.end(), alert), std::sregex_iterator());
    EXPECT_EQ(alerts, 17) << "one alert mark per NPC\n" << trace;
    EXPECT_TRUE(std::regex_search(trace, std::regex("titbit 0 added kind 1 param 0 owner kind 20 ")))
        << "the sleeper's stars\n" << trace;
    EXPECT_TRUE(run_level_trace::InOrder(trace, {"pc 1 throws the apple", "npc 0 event EVENT-APPLE",
                                                 "added kind 13 param 3 owner kind 20", "added kind 2 param 0 owner kind 20",
                                                 "gone kind 2 param 0 owner kind 20"}));
}
