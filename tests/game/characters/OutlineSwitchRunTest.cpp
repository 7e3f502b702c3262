// run_level on the demo mission with tools/inputs/outline_toggle.txt: the hero stands just behind
// the stone tower, which hides him. With the outline switch on (frame 10) the tower's picture shows
// the edge line of his outline colour where he stands; switched off again (frame 20), none.

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "ShotPixels.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

TEST(OutlineSwitchRun, TheSwitchShowsTheHerosEdgeWhereTheTowerHidesHim)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 30 --dump '" + folder.Path() + "/records' --dump-at 10 --dump-at 20 --input '" +
                           run_level_trace::InputFile("outline_toggle.txt") + "'",
        std::regex("^(screenshot|pc 0 at|frames: )"));
    ASSERT_NE(trace.find("pc 0 at 590,548"), std::string::npos) << "behind the tower\n" << trace;
    std::smatch onShot, offShot, origin;
    ASSERT_TRUE(std::regex_search(trace, onShot, std::regex("screenshot at 10: (\\S+)"))) << trace;
    ASSERT_TRUE(std::regex_search(trace, offShot, std::regex("screenshot at 20: (\\S+)"))) << trace;
    ASSERT_TRUE(std::regex_search(trace, origin, std::regex("view origin: (\\d+),(\\d+)"))) << trace;
    shot_pixels::Shot on, off;
    ASSERT_TRUE(shot_pixels::Load(folder.Path() + "/" + onShot[1].str(), on));
    ASSERT_TRUE(shot_pixels::Load(folder.Path() + "/" + offShot[1].str(), off));

    // The tower's picture (x 560 to 620, y 440 to 640 on the map) as far as the view shows it.
    const int ox = std::stoi(origin[1]), oy = std::stoi(origin[2]);
    const u32 x0 = u32(std::max(0, 560 - ox)), y0 = u32(std::max(0, 440 - oy));
    const u32 x1 = u32(std::max(0, 620 - ox)), y1 = u32(std::max(0, 640 - oy));
    ASSERT_GT(y1, y0);
    // A PC's outline colour, light green (165, 255, 82), which neither the tower's stones nor the
    // dimmed outline of a hidden PC come near.
    const auto edge = [](u8 r, u8 g, u8 b) { return r >= 150 && r <= 180 && g >= 240 && b >= 66 && b <= 98; };
    EXPECT_GE(shot_pixels::Count(on, x0, y0, x1, y1, edge), 60u) << "the edge line where the tower hides him";
    EXPECT_EQ(shot_pixels::Count(off, x0, y0, x1, y1, edge), 0u) << "switched off";
}
