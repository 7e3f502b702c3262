// run_level on the demo mission with tools/inputs/console_commands.txt: the console's commands
// that act on the level answer in order, and WIN ends the mission won.

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

TEST(ConsoleCommandsRun, TheCommandsActOnTheLevelAndWinWins)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 40 --input '" + run_level_trace::InputFile("console_commands.txt") + "'",
        std::regex("^(console: |mission: |campaign after)"));
    EXPECT_TRUE(run_level_trace::InOrder(trace, {"console: Nuking ...", "console: Nuked 14 soldiers",
                                                 "console: Seek points displayed", "console: PCs can see",
                                                 "console: Mission won !", "mission: won", "killed 14"}));
}
