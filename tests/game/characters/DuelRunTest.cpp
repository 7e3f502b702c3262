// run_level on the demo mission with tools/inputs/duel.txt: the hero is linked with the sentry
// and strikes by clicks and drawn gestures while the sentry fights back and parries the strike he
// has seen before. Two runs in fresh copies of the demo
// data must print the same NPC and AI lines, blow for blow (timings and screenshot names aside),
// and the fight as a player sees it is held to its goldens.

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "ShotGolden.h"
#include "ShotPixels.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Every line the run prints about NPCs, their minds and the fighters' health ('more': further
// arguments, such as shots).
std::string DuelLines(const std::string& folder, const std::string& more = std::string())
{
    return run_level_trace::Lines(
        folder, "--frames 700 --ai-trace --input '" + run_level_trace::InputFile("duel.txt") + "'" + more,
        std::regex("^(ai |  npc |  pc )"));
}

// The green of the hero's health gauge on his portrait, at the left of the party bar of a
// 1024 x 768 screen: its length in pixels along the gauge's middle row.
u32 PortraitHealth(const shot_pixels::Shot& shot)
{
    const auto green = [](u8 r, u8 g, u8 b) { return g > 100 && r < 80 && b < 80; };
    return shot_pixels::Count(shot, 60, 650, 200, 651, green);
}

} // namespace

TEST(DuelRun, TwoRunsOfTheDuelPrintTheSameBlows)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir first, second;
    ASSERT_TRUE(demo_data::CopyTo(first.Path())) << "the demo_data test writes the demo data first";
    ASSERT_TRUE(demo_data::CopyTo(second.Path()));
    // The first run also shows the fight at the hero's first thrust (frame 66), at a strike of the
    // sentry (328) and at its end (700).
    const std::string trace = DuelLines(first.Path(), " --dump duel.sav --dump-at 66 --dump-at 328");
    // What the run is about: the link (whichever side makes it: a sentry that sees the hero first
    // attacks), the fight, the hero's strikes at the sentry.
    EXPECT_NE(trace.find("npc 0 blip 0 posture 1 state 7 health 400 knockout 0 links 1"), std::string::npos);
    EXPECT_NE(trace.find("npc 0: State change: SUBSTATE-ATTACKING-SWORDFIGHT"), std::string::npos);
    EXPECT_NE(trace.find("npc 0 event EVENT-SWORDSTRIKE"), std::string::npos);
    // The two gestures drawn with the pointer held (frames 210-241) strike too, before the next
    // click on the sentry.
    EXPECT_TRUE(std::regex_search(trace, std::regex("npc 0 event EVENT-SWORDSTRIKE tick (21[7-9]|2[2-5][0-9]) ")));
    // The sentry learns the hero's first clicked strike when it lands, and parries the same strike
    // the next time it comes; a strike he has not yet seen gets no parry.
    const size_t seen = trace.find("npc 0 event EVENT-SWORDSTRIKE");
    const size_t again = trace.find("npc 0 event EVENT-SWORDSTRIKE", seen + 1);
    const size_t parry = trace.find("npc 0: State change: SUBSTATE-ATTACKING-SWORDFIGHT-PARADE");
    ASSERT_NE(again, std::string::npos);
    ASSERT_NE(parry, std::string::npos) << "the repeated strike is parried";
    EXPECT_GT(parry, again) << "the first strike, not yet known, is not parried";
    EXPECT_EQ(DuelLines(second.Path()), trace);

    // As a player sees it: the two face each other, each shot shows another pose of their strikes,
    // and the hero's gauge on his portrait falls with his health (90 at the thrust, 70 at the end).
    const std::vector<std::pair<std::string, std::string>> shots = shot_golden::FolderShots(first.Path(), 3);
    EXPECT_EQ(shot_golden::Check(shots, TF_SOURCE_DIR "/tests/game/characters/data/duel_shots.txt"), "");
    shot_pixels::Shot thrust, end;
    ASSERT_TRUE(shot_pixels::Load(first.Path() + "/screen000.tga", thrust));
    ASSERT_TRUE(shot_pixels::Load(first.Path() + "/screen002.tga", end));
    const u32 before = PortraitHealth(thrust), after = PortraitHealth(end);
    EXPECT_GT(before, 90u);
    EXPECT_LT(after, before - 15) << "the portrait's gauge fell from " << before << " to " << after;
    EXPECT_GT(after, 0u);
}

// A linked hero ordered to run off leaves the fight: the link breaks once the two are apart, the
// sentry's mind hears that the fight is over, and the sentry runs after him and links again. The
// last frame shows the fight's gauges under both fighters, as the selected hero in a fight asks.
TEST(DuelRun, TheSentryFollowsAHeroWhoRunsOffFromTheFight)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 300 --ai-trace --input '" + run_level_trace::InputFile("walk_away.txt") + "'",
        std::regex("^(ai |  npc |pc 0 at |frames: )"));
    size_t at = 0;
    for (const char* step : {"npc 0 blip 0 posture 1 state 7 health 400 knockout 0 links 1", // the duel
                             "npc 0 event EVENT-QUIT-SWORDFIGHT",                            // the break
                             "npc 0: State change: SUBSTATE-ATTACKING-RUNNING-TO-ENEMY",
                             "npc 0 blip 0 posture 1 state 3 health 400 knockout 0 links 1", // caught up
                             "npc 0: State change: SUBSTATE-ATTACKING-SWORDFIGHT"})
    {
        at = trace.find(step, at);
        ASSERT_NE(at, std::string::npos) << "missing, in this order: " << step;
    }

    // Each gauge is a red bar (health) and, four rows under it, a cyan one (rest), 20 pixels at the
    // full, its left end 10 left of its fighter's map point, the red 8 under it: one under the hero
    // and one under the sentry beside him.
    std::smatch hero, origin;
    ASSERT_TRUE(std::regex_search(trace, hero, std::regex("pc 0 at (\\d+),(\\d+)"))) << trace;
    ASSERT_TRUE(std::regex_search(trace, origin, std::regex("view origin: (\\d+),(\\d+)"))) << trace;
    const int heroX = std::stoi(hero[1]) - 10 - std::stoi(origin[1]);
    const int heroY = std::stoi(hero[2]) + 12 - std::stoi(origin[2]);
    shot_pixels::Shot shot;
    ASSERT_TRUE(shot_pixels::Load(folder.Path() + "/screen000.tga", shot));
    const auto rest = [](u8 r, u8 g, u8 b) { return r < 24 && g > 180 && g < 230 && b > 230; };
    const auto health = [](u8 r, u8 g, u8 b) { return r > 230 && g < 24 && b < 24; };
    const std::vector<shot_pixels::Run> rests = shot_pixels::Runs(shot, 10, rest);
    ASSERT_EQ(rests.size(), 2u) << "one rest bar under each fighter";
    bool underHero = false;
    for (const shot_pixels::Run& bar : rests)
    {
        EXPECT_GE(bar.length, 18u);
        EXPECT_EQ(shot_pixels::Count(shot, bar.x, bar.y - 4, bar.x + 10, bar.y - 3, health), 10u)
            << "the health bar over the rest bar at " << bar.x << "," << bar.y;
        underHero = underHero || (std::abs(int(bar.x) - heroX) <= 1 && std::abs(int(bar.y) - heroY) <= 1);
        EXPECT_LT(std::abs(int(bar.x) - heroX) + std::abs(int(bar.y) - heroY), 60) << "beside the hero";
    }
    EXPECT_TRUE(underHero) << "a gauge at the hero's feet, " << heroX << "," << heroY;
}
