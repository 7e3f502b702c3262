// run_level on the demo mission with tools/inputs/console_commands.txt: the console's commands
// that act on the level answer in order, NUKE leaves no soldier standing, ALARM brings the newly
// recruited member in through the reinforcement door, SEEKANDDESTROY and PCSIGHT draw into the
// screenshot, and WIN ends the mission won; a knocked-out hero loses the fair.

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "ShotGolden.h"
#include "ShotPixels.h"
#include "ScopedEnvironment.h"
#include "TempDir.h"

#include "VXLibNG/VXMD5.h"
#include "game/start/TFConsole.h"
#include "game/start/TFVersionRecord.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <fstream>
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
        folder.Path(), "--frames 40 --dump '" + folder.Path() + "/records' --dump-at 3 --dump-at 8 --input '" +
                           run_level_trace::InputFile("console_commands.txt") + "'",
        std::regex("^(console: |mission: |campaign after|pc \\d+ at |Soldiers standing|screenshot at )"));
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

    // Before the two displays (frame 3) and with both (frame 8): the seek points' boxes (0xF456)
    // and watch arrows (0x07FF) appear, and the other two PCs' sight cones, which reach south
    // from where they stand by the hero, light the meadow under them.
    std::smatch before, after;
    ASSERT_TRUE(std::regex_search(trace, before, std::regex("screenshot at 3: (\\S+)"))) << trace;
    ASSERT_TRUE(std::regex_search(trace, after, std::regex("screenshot at 8: (\\S+)"))) << trace;
    shot_pixels::Shot without, with;
    ASSERT_TRUE(shot_pixels::Load(folder.Path() + "/" + before[1].str(), without));
    ASSERT_TRUE(shot_pixels::Load(folder.Path() + "/" + after[1].str(), with));
    const auto box = [](u8 r, u8 g, u8 b) { return r > 237 && g > 128 && g < 148 && b > 171 && b < 191; };
    const auto arrow = [](u8 r, u8 g, u8 b) { return r < 16 && g > 240 && b > 240; };
    const u32 mapRows = with.height - 88;
    EXPECT_EQ(shot_pixels::Count(without, 0, 0, without.width, mapRows, box), 0u);
    EXPECT_EQ(shot_pixels::Count(without, 0, 0, without.width, mapRows, arrow), 0u);
    EXPECT_GE(shot_pixels::Count(with, 0, 0, with.width, mapRows, box), 40u) << "the seek points' boxes";
    EXPECT_GE(shot_pixels::Count(with, 0, 0, with.width, mapRows, arrow), 40u) << "the seek points' arrows";
    const auto brightness = [](const shot_pixels::Shot& shot, u32 x0, u32 y0, u32 x1, u32 y1)
    {
        u32 sum = 0;
        for (u32 y = y0; y < y1; ++y)
            for (u32 x = x0; x < x1; ++x)
                sum += shot.At(x, y)[0] + shot.At(x, y)[1] + shot.At(x, y)[2];
        return sum / ((x1 - x0) * (y1 - y0));
    };
    for (const auto& [x0, y0] : {std::pair<u32, u32>{600, 470}, {380, 500}})
        EXPECT_GT(brightness(with, x0, y0, x0 + 100, y0 + 50), brightness(without, x0, y0, x0 + 100, y0 + 50) * 5 / 4)
            << "a PC's sight cone at " << x0 << "," << y0;
}

// tools/inputs/debug_displays.txt: the debug switches answer, and their displays draw into the
// screenshot: the free cone's sight sphere as slices on the ground, the one at the eye's height in
// red (the meadow is never that red), on the map view only, never over the interface's rows.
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
    shot_pixels::Shot shot;
    ASSERT_TRUE(shot_pixels::Load(folder.Path() + "/screen000.tga", shot));
    const auto eyeSlice = [](u8 r, u8 g, u8 b) { return r > 240 && g > 50 && g < 80 && b < 16; };
    const u32 mapRows = shot.height - 80;
    EXPECT_GT(shot_pixels::Count(shot, 0, 0, shot.width, mapRows, eyeSlice), 200u) << "the slice at the eye's height";
    EXPECT_EQ(shot_pixels::Count(shot, 0, mapRows, shot.width, shot.height, eyeSlice), 0u) << "under the map view";
}

// tools/inputs/sound_panel.txt: the overlay that the debug keys' End turns on carries the sound
// panel: the memory lines' grey-blue panel and the playing count's green box at the bottom right.
TEST(ConsoleCommandsRun, TheFrameRateOverlayShowsTheSoundPanel)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder, config;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    ScopedEnvironment home("XDG_CONFIG_HOME", config.Path().c_str());
    {
        platform::Settings settings;
        ASSERT_TRUE(settings.Open(kProductKey, true));
        ASSERT_TRUE(settings.SetString(TFConsole::UNLOCK_DIGEST_SETTING,
                                       ComputeStringDigest("WELLSPRING").GetHexDigest()));
    }
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 12 --input '" + run_level_trace::InputFile("sound_panel.txt") + "'",
        std::regex("^(console: |screenshot: )"));
    ASSERT_TRUE(run_level_trace::InOrder(trace, {"console: Praised be His Name.", "screenshot: screen000.tga"}))
        << trace;
    shot_pixels::Shot shot;
    ASSERT_TRUE(shot_pixels::Load(folder.Path() + "/screen000.tga", shot));
    const u32 w = shot.width, h = shot.height;
    const auto panel = [](u8 r, u8 g, u8 b) { return r > 115 && r < 135 && g > 115 && g < 135 && b > 150 && b < 170; };
    const auto green = [](u8 r, u8 g, u8 b) { return r > 24 && r < 40 && g > 120 && g < 136 && b > 56 && b < 72; };
    // Most of the memory panel shows between its four lines of text.
    EXPECT_GT(shot_pixels::Count(shot, w - 184, h - 112, w - 4, h - 70, panel), 180u * 42u / 2u);
    EXPECT_GT(shot_pixels::Count(shot, w - 184, h - 152, w - 32, h - 142, green), 200u);
    EXPECT_EQ(shot_pixels::Count(shot, 0, 0, w - 200, h, panel), 0u) << "nowhere else";
}

// tools/inputs/companies_noise.txt: the company numbers stand under the soldiers of company 1 in
// view (the sentry, the officer and the two shield bearers) and the running hero's noise shows as
// white ground rings around him under the sphere's dark blue slices, only while both displays
// are on (frame 20), neither before (frame 4) nor after they are switched off again (frame 36).
TEST(ConsoleCommandsRun, CompanyNumbersAndNoiseRingsShowWhereTheyBelong)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 36 --size 1024x768 --dump '" + folder.Path() + "/records' --dump-at 4 --dump-at 20 --input '" +
                           run_level_trace::InputFile("companies_noise.txt") + "'",
        std::regex("^(console: |screenshot|frames: )"));
    ASSERT_TRUE(run_level_trace::InOrder(trace, {"screenshot at 4", "console: Company number displayed",
                                                 "console: Noise display enabled.", "screenshot at 20",
                                                 "console: Company number hidden", "console: Noise display disabled.",
                                                 "screenshot: "}))
        << trace;
    std::smatch origin;
    ASSERT_TRUE(std::regex_search(trace, origin, std::regex("view origin: (\\d+),(\\d+)"))) << trace;
    const u32 ox = std::stoi(origin[1]), oy = std::stoi(origin[2]);
    shot_pixels::Shot shots[3];
    for (u32 i = 0; i < 3; ++i)
        ASSERT_TRUE(shot_pixels::Load(folder.Path() + "/screen00" + std::to_string(i) + ".tga", shots[i])) << i;

    // The numbers' pale yellow, in each soldier's text box (40 x 20 under his feet).
    const auto digit = [](u8 r, u8 g, u8 b) { return r > 240 && g > 240 && b > 110 && b < 150; };
    for (const auto& [x, y] : {std::pair<u32, u32>{560, 700}, {1100, 680}, {1050, 655}, {1050, 705}})
    {
        const u32 x0 = x - 20 - ox, y0 = y - oy;
        EXPECT_GE(shot_pixels::Count(shots[1], x0, y0, x0 + 40, y0 + 20, digit), 8u) << "the number under " << x << "," << y;
        EXPECT_EQ(shot_pixels::Count(shots[0], x0, y0, x0 + 40, y0 + 20, digit), 0u) << "before, under " << x << "," << y;
        EXPECT_EQ(shot_pixels::Count(shots[2], x0, y0, x0 + 40, y0 + 20, digit), 0u) << "after, under " << x << "," << y;
    }
    // The hero (700,880) has not left his place yet at frame 20: rings left and right of him,
    // slices over him.
    const u32 hx = 700 - ox, hy = 880 - oy;
    const auto ring = [](u8 r, u8 g, u8 b) { return r > 247 && g > 247 && b > 247; };
    const auto slice = [](u8 r, u8 g, u8 b) { return r < 10 && g < 10 && b > 60 && b < 100; };
    for (u32 i = 0; i < 3; ++i)
    {
        const u32 left = shot_pixels::Count(shots[i], hx - 150, hy - 20, hx - 60, hy + 20, ring);
        const u32 right = shot_pixels::Count(shots[i], hx + 60, hy - 20, hx + 150, hy + 20, ring);
        const u32 over = shot_pixels::Count(shots[i], hx - 100, hy - 170, hx + 100, hy - 40, slice);
        if (i == 1)
        {
            EXPECT_GE(left, 40u) << "rings west of the hero";
            EXPECT_GE(right, 40u) << "rings east of the hero";
            EXPECT_GE(over, 400u) << "the sphere's slices over him";
        }
        else
            EXPECT_EQ(left + right + over, 0u) << "shot " << i;
    }
}

// The hero knocked out (TOLVAN T) loses the fair: the level's own loss check ends the mission, and
// the screen a player then meets, "Mission Failed" with the text of how the band fell, is held to
// its golden.
TEST(ConsoleCommandsRun, AKnockedOutHeroLosesTheFairAndTheScreenSaysHow)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 10 --input '" + run_level_trace::InputFile("loss.txt") + "'",
        std::regex("^(console: |mission: |campaign after|screenshot: )"));
    EXPECT_TRUE(run_level_trace::InOrder(trace, {"console: PCs knocked out !", "screenshot: screen000.tga", "mission: lost",
                                                 "campaign after: score 0, soldiers spared 0, killed 0, money 100, "
                                                 "gang 2, mission lost"}))
        << trace;
    EXPECT_EQ(shot_golden::Check(shot_golden::FolderShots(folder.Path(), 1),
                                 TF_SOURCE_DIR "/tests/game/start/data/loss_shot.txt"),
              "");
}

// IRON KNUCKLE lays the soldiers down knocked out: their sprites take the knocked-out posture (3),
// and their own action state is left as it was, not set to a run.
TEST(ConsoleCommandsRun, IronKnuckleLaysTheSoldiersDownInTheKnockedOutPosture)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string input = folder.Path() + "/knuckle.txt";
    ASSERT_TRUE(std::ofstream(input) << "5 console IRON KNUCKLE\n");
    const std::string trace = run_level_trace::Lines(folder.Path(), "--frames 8 --input '" + input + "'",
                                                     std::regex("^(console: |  npc 0 blip)"));
    EXPECT_TRUE(run_level_trace::InOrder(
        trace, {"console: NPCs knocked out !", "npc 0 blip 1 posture 3 state 0 health 400 knockout 100"}))
        << trace;
}

// The run's own flags: the popup texts' review, whose menus count their passes as frames, ends at
// the last frame asked for instead of playing on; a run at 800 x 600 in a folder last run at
// 1024 x 768 lays the game out as a run in a fresh folder does.
TEST(ConsoleCommandsRun, ARunEndsAtItsLastFrameAndIsLaidOutAtItsSize)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir used, fresh;
    ASSERT_TRUE(demo_data::CopyTo(used.Path())) << "the demo_data test writes the demo data first";
    ASSERT_TRUE(demo_data::CopyTo(fresh.Path()));
    const std::string texts = run_level_trace::Lines(
        used.Path(), "--frames 30 --input '" + run_level_trace::InputFile("level_texts.txt") + "'",
        std::regex("^(frame \\d+ cursor|mission: )"));
    const std::regex frame("frame (\\d+) cursor");
    int last = -1;
    for (auto it = std::sregex_iterator(texts.begin(), texts.end(), frame); it != std::sregex_iterator(); ++it)
        last = std::stoi((*it)[1]);
    EXPECT_GE(last, 29) << texts;
    EXPECT_LE(last, 31) << texts;
    EXPECT_NE(texts.find("mission: running"), std::string::npos) << texts;

    const std::regex shot("^screenshot: ");
    const std::string again = run_level_trace::Lines(used.Path(), "--frames 3 --size 800x600", shot);
    const std::string first = run_level_trace::Lines(fresh.Path(), "--frames 3 --size 800x600", shot);
    ASSERT_EQ(again, "screenshot: screen001.tga\n");
    ASSERT_EQ(first, "screenshot: screen000.tga\n");
    const std::string laidOut = TempDir::Read(used / "screen001.tga");
    EXPECT_FALSE(laidOut.empty());
    EXPECT_TRUE(laidOut == TempDir::Read(fresh / "screen000.tga")) << "the 800 x 600 screen differs from a fresh run's";
}
