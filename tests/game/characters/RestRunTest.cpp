// run_level on the demo mission with tools/inputs/weary.txt: a weary footman standing at his post
// rests, losing a tenth of his recovery every 64 ticks.

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

TEST(RestRun, AWearyFootmanStandingAtHisPostRestsEvery64Ticks)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 600 --input '" + run_level_trace::InputFile("weary.txt") + "'",
        std::regex("^  npc 0 fatigue "));
    // 50 when made weary, then 5 less (recovery 50 / 10) at each of his rest ticks, 64 apart.
    std::vector<unsigned> fatigue, ticks;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);)
    {
        unsigned value = 0, tick = 0;
        if (std::sscanf(line.c_str(), "  npc 0 fatigue %u at tick %u", &value, &tick) == 2)
        {
            fatigue.push_back(value);
            ticks.push_back(tick);
        }
    }
    ASSERT_EQ(fatigue, (std::vector<unsigned>{50, 45, 40, 35, 30, 25, 20, 15, 10})) << trace;
    for (size_t i = 2; i < ticks.size(); ++i)
        EXPECT_EQ(ticks[i] - ticks[i - 1], 64u) << trace;
}
