// run_level on the demo mission with tools/inputs/titbits.txt and the titbit trace: each NPC's
// alert mark from the start, the knocked-out sleeper's stars, and a thrown apple's hit on the
// sentry (its mark and the dazed picture, which goes when he looks for the thrower), each seen
// where it stands in the screenshots; the sentry's marks as they show over his head.

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "ShotPixels.h"
#include "TempDir.h"
#include "tools/DemoOverlayArt.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
        folder.Path(), "--frames 120 --titbit-trace --dump '" + folder.Path() + "/records' --dump-at 40 --input '" +
                           run_level_trace::InputFile("titbits.txt") + "'",
        std::regex("^(titbit |  pc 1 throws|  npc 0 event EVENT-APPLE|screenshot|frames: )"));
    const std::regex alert("titbit 0 added kind 9 param 0 owner kind (4|20) ");
    const auto alerts = std::distance(std::sregex_iterator(trace.begin(), trace.end(), alert), std::sregex_iterator());
    EXPECT_EQ(alerts, 17) << "one alert mark per NPC\n" << trace;
    EXPECT_TRUE(std::regex_search(trace, std::regex("titbit 0 added kind 1 param 0 owner kind 20 ")))
        << "the sleeper's stars\n" << trace;
    EXPECT_TRUE(run_level_trace::InOrder(trace, {"pc 1 throws the apple", "npc 0 event EVENT-APPLE",
                                                 "added kind 13 param 3 owner kind 20", "added kind 2 param 0 owner kind 20",
                                                 "gone kind 2 param 0 owner kind 20"}));

    // Each mark is a disc of its own colour in the demo art: the stars of a sleeper whose stun
    // value is full (sequence 5), the dazed picture (sequence 1) and the apple's mark (sequence 22).
    std::smatch dazedShot, appleShot, origin;
    ASSERT_TRUE(std::regex_search(trace, dazedShot, std::regex("screenshot at 40: (\\S+)"))) << trace;
    ASSERT_TRUE(std::regex_search(trace, appleShot, std::regex("screenshot: (\\S+)"))) << trace;
    ASSERT_TRUE(std::regex_search(trace, origin, std::regex("view origin: (\\d+),(\\d+)"))) << trace;
    shot_pixels::Shot dazed, apple;
    ASSERT_TRUE(shot_pixels::Load(folder.Path() + "/" + dazedShot[1].str(), dazed));
    ASSERT_TRUE(shot_pixels::Load(folder.Path() + "/" + appleShot[1].str(), apple));
    const auto disc = [](u16 sequence)
    {
        const demo::Colour colour = demo::IconColour(TFTitbits::kSequenceResources[sequence]);
        return [colour](u8 r, u8 g, u8 b)
        { return std::abs(r - colour.r) < 16 && std::abs(g - colour.g) < 16 && std::abs(b - colour.b) < 16; };
    };
    const u32 ox = std::stoi(origin[1]), oy = std::stoi(origin[2]);
    // Over the sentry's head (post at 560,700): dazed at frame 40, the apple's mark once that went.
    const u32 x0 = 560 - 30 - ox, y0 = 700 - 100 - oy, x1 = x0 + 80, y1 = y0 + 90;
    EXPECT_GE(shot_pixels::Count(dazed, x0, y0, x1, y1, disc(1)), 40u) << "dazed over the sentry";
    EXPECT_GE(shot_pixels::Count(apple, x0, y0, x1, y1, disc(22)), 40u) << "the apple's mark over the sentry";
    EXPECT_EQ(shot_pixels::Count(apple, x0, y0, x1, y1, disc(1)), 0u) << "no longer dazed";
    // Over the sleeper, who lies at 200,880 with the view's left edge just west of him.
    EXPECT_GE(shot_pixels::Count(dazed, 0, 880 - 80 - oy, 200 + 40 - ox, 880 - 20 - oy, disc(5)), 40u)
        << "the sleeper's stars";
}

// tools/inputs/sentry_sees.txt walks the hero into the sentry's view. While the sentry's suspicion
// grows (frame 96) his mark is the perception gauge, a bar that fills in yellow to red; once he has
// seen the hero and goes at him (frame 125) it is the icon of an NPC facing an enemy (emoticon 3,
// sequence 13), a disc in the demo art. Both stand over his head, by his post at 560,700.
TEST(TitbitsRun, TheSentrysMarkShowsOverHisHead)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 125 --dump '" + folder.Path() + "/records' --dump-at 96 --input '" +
                           run_level_trace::InputFile("sentry_sees.txt") + "'",
        std::regex("^(screenshot|frames: )"));
    std::smatch gaugeShot, iconShot, origin;
    ASSERT_TRUE(std::regex_search(trace, gaugeShot, std::regex("screenshot at 96: (\\S+)"))) << trace;
    ASSERT_TRUE(std::regex_search(trace, iconShot, std::regex("screenshot: (\\S+)"))) << trace;
    ASSERT_TRUE(std::regex_search(trace, origin, std::regex("view origin: (\\d+),(\\d+)"))) << trace;
    // From a head's height over the post's left to a little right of it, where he steps off.
    const u32 x0 = 560 - 30 - std::stoi(origin[1]), y0 = 700 - 100 - std::stoi(origin[2]);
    const u32 x1 = x0 + 80, y1 = y0 + 90;

    // Orange to red; the yellow flowers in the grass stay out.
    const auto gauge = [](u8 r, u8 g, u8 b) { return r > 230 && g >= 40 && g <= 170 && b < 130; };
    const demo::Colour colour = demo::IconColour(TFTitbits::kSequenceResources[13]);
    const auto icon = [&](u8 r, u8 g, u8 b)
    { return std::abs(r - colour.r) < 16 && std::abs(g - colour.g) < 16 && std::abs(b - colour.b) < 16; };
    shot_pixels::Shot suspicious, alerted;
    ASSERT_TRUE(shot_pixels::Load(folder.Path() + "/" + gaugeShot[1].str(), suspicious));
    ASSERT_TRUE(shot_pixels::Load(folder.Path() + "/" + iconShot[1].str(), alerted));
    EXPECT_GE(shot_pixels::Count(suspicious, x0, y0, x1, y1, gauge), 20u) << "the gauge's fill";
    EXPECT_EQ(shot_pixels::Count(suspicious, x0, y0, x1, y1, icon), 0u);
    EXPECT_GE(shot_pixels::Count(alerted, x0, y0, x1, y1, icon), 40u) << "the icon";
    EXPECT_EQ(shot_pixels::Count(alerted, x0, y0, x1, y1, gauge), 0u);
}

// tools/inputs/slot_mark.txt arms the hero's first action slot with the clock and prepares a walk
// with a click on the meadow 26 frames later. The slot's mark, the walk icon (frame 0 of sequence
// 6, a disc in the demo art), stands on the clicked ground point, and a dotted line leads to it from
// the hero, who stays where he is; before the click (frame 28) neither is there.
TEST(TitbitsRun, APreparedWalkIsMarkedWhereItGoes)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 48 --size 1024x768 --titbit-trace --dump '" + folder.Path() +
                           "/records' --dump-at 28 --input '" + run_level_trace::InputFile("slot_mark.txt") + "'",
        std::regex("^(titbit \\d+ added kind 3 |  group mode|pc 0 at |screenshot|frames: )"));
    std::smatch mark, before, after, origin;
    ASSERT_TRUE(std::regex_search(trace, mark, std::regex("titbit (\\d+) added kind 3 param 0 at (\\d+),(\\d+)")))
        << trace;
    EXPECT_TRUE(run_level_trace::InOrder(trace, {"group mode: slot 0", "screenshot at 28", "group mode: off",
                                                 "added kind 3 param 0", "pc 0 at 700,880"}))
        << trace;
    EXPECT_GE(std::stoi(mark[1]), 31) << "made by the map click";
    ASSERT_TRUE(std::regex_search(trace, before, std::regex("screenshot at 28: (\\S+)"))) << trace;
    ASSERT_TRUE(std::regex_search(trace, after, std::regex("screenshot: (\\S+)"))) << trace;
    ASSERT_TRUE(std::regex_search(trace, origin, std::regex("view origin: (\\d+),(\\d+)"))) << trace;
    shot_pixels::Shot unmarked, marked;
    ASSERT_TRUE(shot_pixels::Load(folder.Path() + "/" + before[1].str(), unmarked));
    ASSERT_TRUE(shot_pixels::Load(folder.Path() + "/" + after[1].str(), marked));

    const demo::Colour colour = demo::IconColour(TFTitbits::kSequenceResources[6]);
    const auto disc = [&](u8 r, u8 g, u8 b)
    { return std::abs(r - colour.r) < 16 && std::abs(g - colour.g) < 16 && std::abs(b - colour.b) < 16; };
    const u32 x = std::stoi(mark[2]) - std::stoi(origin[1]), y = std::stoi(mark[3]) - std::stoi(origin[2]);
    EXPECT_GE(shot_pixels::Count(marked, x - 12, y - 12, x + 12, y + 12, disc), 40u) << "the mark at " << x << "," << y;
    EXPECT_EQ(shot_pixels::Count(unmarked, x - 12, y - 12, x + 12, y + 12, disc), 0u);
    // The dots between the mark and the hero (700,880 on the map), clear of both.
    const u32 hx = 700 - std::stoi(origin[1]), hy = 880 - std::stoi(origin[2]);
    const auto dot = [](u8 r, u8 g, u8 b) { return r < 12 && g < 12 && b < 12; };
    EXPECT_GE(shot_pixels::Count(marked, x + 12, y, hx - 12, hy - 20, dot), 8u) << "the dotted line";
    EXPECT_EQ(shot_pixels::Count(unmarked, x + 12, y, hx - 12, hy - 20, dot), 0u);
}
