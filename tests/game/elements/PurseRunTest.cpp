// run_level on the demo mission with tools/inputs/purse.txt and the element trace: the hero's
// purse flies, bursts into five coins, the sentry hears it and sees the coins, and a click on a
// coin walks the hero into reach of the purse, and he takes it with its five coins. Two runs print
// the same lines.

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace
{

std::string RunPurse(const std::string& folder)
{
    return run_level_trace::Lines(
        folder, "--frames 200 --element-trace --input '" + run_level_trace::InputFile("purse.txt") + "'",
        std::regex("^(flight |element |  pc 0 (throws|at|goes)|  npc 0 event EVENT-(HEAR|SEESOBJECT))"));
}

std::size_t Count(const std::string& text, const std::regex& pattern)
{
    return static_cast<std::size_t>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), pattern), std::sregex_iterator()));
}

} // namespace

TEST(PurseRun, APurseBurstsIntoFiveCoinsThatTheSentryHearsAndSees)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir first, second;
    ASSERT_TRUE(demo_data::CopyTo(first.Path())) << "the demo_data test writes the demo data first";
    ASSERT_TRUE(demo_data::CopyTo(second.Path()));
    const std::string trace = RunPurse(first.Path());
    EXPECT_EQ(RunPurse(second.Path()), trace);
    EXPECT_NE(trace.find("pc 0 throws the purse"), std::string::npos) << trace;
    EXPECT_NE(trace.find("pc 0 action 4 supplies 11"), std::string::npos);
    EXPECT_TRUE(std::regex_search(trace, std::regex("element \\d+ item 7 serial \\d+ leaves the level")));
    EXPECT_EQ(Count(trace, std::regex("element \\d+ item 8 serial \\d+ state 1 at")), 5u);
    EXPECT_EQ(Count(trace, std::regex("flight \\d+ item 8 serial \\d+ launched")), 5u);
    EXPECT_EQ(Count(trace, std::regex("flight \\d+ serial \\d+ ends at \\d+,\\d+ layer 0")), 6u);
    EXPECT_NE(trace.find("EVENT-HEAR"), std::string::npos);
    EXPECT_NE(trace.find("EVENT-SEESOBJECT"), std::string::npos);
    // The click on a coin walks the hero into reach of the purse (within 30 of 600,810), and he
    // gathers it with every coin.
    EXPECT_TRUE(std::regex_search(trace, std::regex("pc 0 at 5[7-9]\\d\\.\\d,810\\.0")));
    EXPECT_TRUE(std::regex_search(trace, std::regex("element \\d+ item 7 serial \\d+ taken")));
    EXPECT_EQ(Count(trace, std::regex("element \\d+ item 8 serial \\d+ taken")), 5u);
}
