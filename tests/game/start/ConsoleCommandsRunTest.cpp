// run_level on the demo mission with tools/inputs/console_commands.txt: the console's commands
// that act on the level answer in order, NUKE leaves no soldier standing, ALARM brings the newly
// recruited member in through the reinforcement door, and WIN ends the mission won.

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

TEST(ConsoleCommandsRun, TheCommandsActOnTheLevelAndWinWins)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 40 --input '" + run_level_trace::InputFile("console_commands.txt") + "'",
        std::regex("^(console: |mission: |campaign after|pc \\d+ at |Soldiers standing)"));
    EXPECT_TRUE(run_level_trace::InOrder(trace, {"console: Nuking ...", "console: Nuked 14 soldiers",
                                                 "console: New member !", "console: Seek points displayed",
                                                 "console: PCs can see",
                                                 "console: Mission won !", "mission: won", "Soldiers standing: 0 of 14",
                                                 "killed 14"}))
        << trace;
    // The three PCs of the level, then the newcomer, who came through the door beyond the west edge.
    const std::regex pc("pc \\d+ at (-?\\d+),\\d+\n");
    std::vector<int> xs;
    for (auto it = std::sregex_iterator(trace.begin(), trace.end(), pc); it != std::sregex_iterator(); ++it)
        xs.push_back(std::stoi((*it)[1]));
    ASSERT_EQ(xs.size(), 4u) << trace;
    EXPECT_LT(xs[3], 0) << "the reinforcement is still walking in from the door";
}

// tools/inputs/debug_displays.txt: the debug switches answer, and their displays draw into the
// screenshot: the free cone's range outline and rim are pure yellow, which the meadow never is.
TEST(ConsoleCommandsRun, DebugDisplaysDrawIntoTheScreenshot)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 70 --input '" + run_level_trace::InputFile("debug_displays.txt") + "'",
        std::regex("^(console: |screenshot: )"));
    ASSERT_TRUE(run_level_trace::InOrder(trace, {"console: Free shadow polygon enabled", "console: Seek points displayed",
                                                 "console: Company number displayed", "console: Noise display enabled.",
                                                 "screenshot: screen000.tga"}))
        << trace;
    // A 16-bit targa (5-5-5 pixels after an 18-byte header and the id field).
    const std::string shot = TempDir::Read(folder.Path() + "/screen000.tga");
    ASSERT_GE(shot.size(), 18u);
    ASSERT_EQ(static_cast<unsigned char>(shot[16]), 16);
    const size_t width = static_cast<unsigned char>(shot[12]) | static_cast<unsigned char>(shot[13]) << 8;
    const size_t height = static_cast<unsigned char>(shot[14]) | static_cast<unsigned char>(shot[15]) << 8;
    const size_t start = 18 + static_cast<unsigned char>(shot[0]);
    ASSERT_GE(shot.size(), start + width * height * 2);
    size_t yellow = 0;
    for (size_t i = start; i + 1 < start + width * height * 2; i += 2)
        yellow += ((static_cast<unsigned char>(shot[i]) | static_cast<unsigned char>(shot[i + 1]) << 8) & 0x7FFF) == 0x7FE0;
    EXPECT_GT(yellow, 500u) << "the cone's range outline";
}
