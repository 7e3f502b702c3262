// run_level on the demo mission with tools/inputs/supplies.txt and the element trace: the PCs'
// supplies actions from their own action codes. The hero drops arrows as a pile and a second drop
// from the same spot joins it; the third PC, hurt, fetches the food and eats a piece. Two runs
// print the same lines.

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace
{

std::string RunSupplies(const std::string& folder)
{
    return run_level_trace::Lines(
        folder, "--frames 300 --element-trace --input '" + run_level_trace::InputFile("supplies.txt") + "'",
        std::regex("^element "));
}

} // namespace

TEST(SuppliesRun, APCDropsSuppliesOntoOnePileAndEatsFromItsFood)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir first, second;
    ASSERT_TRUE(demo_data::CopyTo(first.Path())) << "the demo_data test writes the demo data first";
    ASSERT_TRUE(demo_data::CopyTo(second.Path()));
    const std::string trace = RunSupplies(first.Path());
    EXPECT_EQ(RunSupplies(second.Path()), trace);
    // Three arrows become a pile of three (item 17 refills action 1); the two more from the same
    // spot and facing join it instead of making a second pile.
    EXPECT_TRUE(std::regex_search(trace, std::regex("element \\d+ item 17 serial \\d+ state 3 at \\d+,\\d+\\n"
                                                    "element \\d+ pc 0 action 1 supplies 3\\n")))
        << trace;
    EXPECT_TRUE(std::regex_search(trace, std::regex("element \\d+ item 17 serial \\d+ state 3 -> 5\\n"
                                                    "element \\d+ pc 0 action 1 supplies 1\\n")));
    const std::regex newPile("element [1-9]\\d* item 17 serial \\d+ state 3 at");
    EXPECT_EQ(
        std::distance(std::sregex_iterator(trace.begin(), trace.end(), newPile), std::sregex_iterator()), 1);
    // One meal: a piece of food for 40 health.
    EXPECT_NE(trace.find("pc 2 action 13 supplies 2"), std::string::npos);
    EXPECT_TRUE(std::regex_search(trace, std::regex("element \\d+ pc 2 action 13 supplies 1\\n"
                                                    "element \\d+ pc 2 health 30 -> 70\\n")));
}
