// run_level on the demo mission with tools/inputs/minimap_open.txt: the minimap opens before the
// band has seen the sentry (his post at 560,700), so his dot is the hidden marker; on frame 11 the
// hero spots him and from then on his dot has the colour of his side. The sleeper, seen from the
// start, lies knocked out all along.

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "ShotPixels.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

namespace
{

struct Dot
{
    u8 r, g, b;
};

// Marker colours of the demo art: hidden, a soldier of side 1, one knocked out.
constexpr Dot kHidden{200, 200, 200}, kSide1{230, 60, 40}, kSide1Out{160, 90, 60};

// The pixels of the dot's colour (a dot's middle, after the 5-bit screen's rounding) within 6
// pixels of where a map point lies on the open minimap: the map (2048 x 1536 units at an eighth)
// stands left of the button at (1024 - 83, 38) inside a frame of 14 pixels at the sides and 24 at
// the top and bottom.
u32 DotPixels(const shot_pixels::Shot& shot, u32 mapX, u32 mapY, Dot dot)
{
    const u32 x = 1024 - 83 - (2048 / 8 + 28) + 14 + mapX / 8, y = 38 + 24 + mapY / 8;
    return shot_pixels::Count(shot, x - 6, y - 6, x + 7, y + 7, [dot](u8 r, u8 g, u8 b)
                              { return std::abs(r - dot.r) < 12 && std::abs(g - dot.g) < 12 && std::abs(b - dot.b) < 12; });
}

} // namespace

TEST(MinimapRun, AnUnseenSoldierIsHiddenAndASeenOneShowsHisSide)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 20 --size 1024x768 --dump '" + folder.Path() + "/records' --dump-at 10 --input '" +
                           run_level_trace::InputFile("minimap_open.txt") + "'",
        std::regex("^(screenshot|  minimap: |  npc 0 blip)"));
    ASSERT_TRUE(run_level_trace::InOrder(trace, {"minimap: open", "screenshot at 10", "npc 0 blip 0"})) << trace;
    std::smatch unseenShot, seenShot;
    ASSERT_TRUE(std::regex_search(trace, unseenShot, std::regex("screenshot at 10: (\\S+)"))) << trace;
    ASSERT_TRUE(std::regex_search(trace, seenShot, std::regex("screenshot: (\\S+)"))) << trace;
    shot_pixels::Shot unseen, seen;
    ASSERT_TRUE(shot_pixels::Load(folder.Path() + "/" + unseenShot[1].str(), unseen));
    ASSERT_TRUE(shot_pixels::Load(folder.Path() + "/" + seenShot[1].str(), seen));

    EXPECT_GE(DotPixels(unseen, 560, 700, kHidden), 5u) << "the sentry, not yet seen";
    EXPECT_EQ(DotPixels(unseen, 560, 700, kSide1), 0u);
    EXPECT_GE(DotPixels(seen, 560, 700, kSide1), 5u) << "the sentry, seen";
    EXPECT_EQ(DotPixels(seen, 560, 700, kHidden), 0u);
    for (const shot_pixels::Shot* shot : {&unseen, &seen})
        EXPECT_GE(DotPixels(*shot, 200, 880, kSide1Out), 5u) << "the sleeper";
}
