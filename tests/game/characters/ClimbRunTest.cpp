// run_level on the demo mission with tools/inputs/climb.txt: the hero climbs the walkway's plank
// edge and comes down again alone, then steps onto the hands of a recruit braced at the bare face,
// is let down by him where he stood, steps up again and, clicking the edge above, climbs on from
// the hands while the recruit stands up. With tools/inputs/carry.txt a recruit bears the hero,
// asleep under the amulet, and lays him down; with tools/inputs/carry_body.txt a guard the hero
// felled. With tools/inputs/climb_down.txt the hero gets down from the hands by himself. With
// tools/inputs/pullup.txt he pulls himself up onto the loft, 70 above the meadow, and gets down.

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

namespace
{

// Where each line of 'story' is found in 'trace', each after the one before; npos from the first
// line missing or out of order on (the failure names it).
std::vector<size_t> FindStory(const std::string& trace, const std::vector<std::string>& story)
{
    std::vector<size_t> found(story.size(), std::string::npos);
    size_t at = 0;
    for (size_t i = 0; i < story.size(); ++i)
    {
        at = trace.find(story[i], at);
        if (at == std::string::npos)
        {
            ADD_FAILURE() << "missing, or out of order: " << story[i] << "\n" << trace;
            break;
        }
        found[i] = at;
        at += story[i].size();
    }
    return found;
}

} // namespace

TEST(ClimbRun, TheHeroClimbsTheWalkwayEdgeAloneAndOnFromABracedRecruitsHands)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 380 --input '" + run_level_trace::InputFile("climb.txt") + "'",
        std::regex("^  pc [01] (posture|layer|at )"));
    // In this order: up onto the walkway (layer 1) and down to the meadow (layer 0), each a climb
    // (posture 9); the recruit braced (14), the hero on his hands (16) and the recruit holding (15);
    // the recruit letting him down (14), the hero standing (1) and the recruit standing up (1);
    // braced again, the hero back on the hands; then he climbs on from them up the bare face, and
    // the recruit stands up (1).
    const std::vector<std::string> story = {
        "pc 0 posture 9 state 2",  "pc 0 layer 1 sector",     "pc 0 posture 9 state 2",  "pc 0 layer 0 sector 0",
        "pc 1 posture 14 state 0", "pc 0 posture 16 state 0", "pc 1 posture 15 state 0", "pc 1 posture 14 state 0",
        "pc 0 posture 1 state 0",  "pc 1 posture 1 state 0",  "pc 1 posture 14 state 0", "pc 0 posture 16 state 0",
        "pc 1 posture 15 state 0", "pc 0 posture 9 state 2",  "pc 0 layer 1 sector",     "pc 1 posture 1 state 0"};
    const std::vector<size_t> at = FindStory(trace, story);
    if (at.back() == std::string::npos)
        return;
    const size_t letDown = at[8], backOn = at[11];
    // Let down, the hero stands where he stood on the hands: at the recruit's own point.
    const std::string between = trace.substr(letDown, backOn - letDown);
    const std::regex point("pc 0 at ([0-9.]+),([0-9.]+)");
    for (auto it = std::sregex_iterator(between.begin(), between.end(), point); it != std::sregex_iterator(); ++it)
        EXPECT_LT(std::hypot(std::stof((*it)[1]) - 415.0f, std::stof((*it)[2]) - 396.0f), 10.0f) << it->str();
}

TEST(ClimbRun, ARecruitClickingTheSleepingHeroLiftsHimCarriesHimAndLaysHimDown)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 300 --input '" + run_level_trace::InputFile("carry.txt") + "'",
        std::regex("^  pc [02] (posture|bears)"));
    // Knocked out lying (3); the recruit walks up (state 2), lifts him (the hero borne, 7; the
    // recruit bearing, 11), walks with him (11, state 2) and stops, then lays him down: the hero
    // lies knocked out again and the recruit stands free.
    const std::vector<std::string> story = {
        "pc 0 posture 3 state 0", "pc 2 posture 1 state 2",  "pc 2 bears pc 0",
        "pc 0 posture 7 state 0", "pc 2 posture 11 state 0", "pc 2 posture 11 state 2",
        "pc 2 posture 11 state 0", "pc 0 posture 3 state 0", "pc 2 posture 1 state 0",
        "pc 2 bears nobody"};
    FindStory(trace, story);
}

TEST(ClimbRun, ARecruitBearsAKnockedOutGuardAwayAndLaysHimDown)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 650 --ai-trace --input '" + run_level_trace::InputFile("carry_body.txt") + "'",
        std::regex("^(  pc 2 (posture|bears)|  npc 2 blip|frame [0-9]+ cursor 91)"));
    // The guard felled (lying, 3); the pointer on him shows the carry cursor; the recruit walks up
    // (state 2), lifts him (the recruit bearing, 11; the guard borne, 7), walks with him (11, state
    // 2) and stops, then lays him down: the recruit stands free and the guard lies again; borne, he
    // is never shown lying, even when a comrade comes upon him and tries to wake him.
    const std::vector<std::string> story = {
        "npc 2 blip 0 posture 3",  "cursor 91",               "pc 2 posture 1 state 2",
        "pc 2 bears npc 2",        "pc 2 posture 11 state 0", "npc 2 blip 0 posture 7",
        "pc 2 posture 11 state 2", "pc 2 posture 11 state 0", "pc 2 posture 1 state 0",
        "pc 2 bears nobody",       "npc 2 blip 0 posture 3"};
    const std::vector<size_t> found = FindStory(trace, story);
    const std::string borne = trace.substr(found[5], found[9] == std::string::npos ? 0 : found[9] - found[5]);
    EXPECT_EQ(borne.find("npc 2 blip 0 posture 3"), std::string::npos) << "stood up while borne:\n" << borne;
}

TEST(ClimbRun, TheHeroOnARecruitsHandsGetsDownAtARightClickAndLeavesHimBraced)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 360 --input '" + run_level_trace::InputFile("climb_down.txt") + "'",
        std::regex("^  pc [01] posture"));
    // On the hands (the hero 16, the recruit 15); the hero comes down (1) before the recruit,
    // who never stands up once braced, is braced again (14).
    const std::vector<size_t> at = FindStory(trace, {"pc 1 posture 14 state 0", "pc 0 posture 16 state 0",
                                                     "pc 1 posture 15 state 0", "pc 0 posture 1 state 0",
                                                     "pc 1 posture 14 state 0"});
    if (at.front() != std::string::npos)
        EXPECT_EQ(trace.find("pc 1 posture 1 ", at.front()), std::string::npos) << trace;
}

TEST(ClimbRun, TheHeroPullsHimselfUpOntoTheLoftOverItsEdgeAndLetsHimselfDownAgain)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 230 --input '" + run_level_trace::InputFile("pullup.txt") + "'",
        std::regex("^(  pc 0 (posture|layer|at )|frame [0-9]+ cursor 6[67])"));
    // Up: the jump-up cursor; reaching up (9), then pulled up crouching (10) onto the loft (layer
    // 1) before standing (1). Down: the jump-down cursor; crouched at the edge (10), let down over
    // it (9) onto the meadow (layer 0), landing crouched (10) and standing up (1). A step up, as at
    // the walkway's 50, would go from 9 straight to standing.
    const std::vector<std::string> story = {"cursor 66",
                                            "pc 0 posture 9 state 2",
                                            "pc 0 layer 1 sector",
                                            "pc 0 posture 10 state 0",
                                            "pc 0 posture 1 state 0",
                                            "cursor 67",
                                            "pc 0 posture 10 state 0",
                                            "pc 0 posture 9 state 2",
                                            "pc 0 layer 0 sector 0",
                                            "pc 0 posture 10 state 0",
                                            "pc 0 posture 1 state 0"};
    const std::vector<size_t> at = FindStory(trace, story);
    if (at.back() == std::string::npos)
        return;
    // Up there he stands on the loft's floor (map rows 130 to 190), down again before its posts
    // (their foot at row 260).
    const std::regex point("pc 0 at ([0-9.]+),([0-9.]+)");
    const std::string up = trace.substr(at[4], at[6] - at[4]);
    const std::string down = trace.substr(at[10]);
    for (const auto& [part, onLoft] : {std::pair{up, true}, std::pair{down, false}})
    {
        size_t points = 0;
        for (auto it = std::sregex_iterator(part.begin(), part.end(), point); it != std::sregex_iterator();
             ++it, ++points)
        {
            const float y = std::stof((*it)[2]);
            EXPECT_TRUE(onLoft ? y > 130.0f && y < 190.0f : y > 260.0f) << it->str();
        }
        EXPECT_GT(points, 0u) << part;
    }
}

TEST(ClimbRun, OnTheLoftAClickOnTheMeadowTakesTheHeroDownOverTheEdgeAndOnToThePoint)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 420 --input '" + run_level_trace::InputFile("loft_down.txt") + "'",
        std::regex("^(  pc 0 (posture|layer|goes)|frame 12[5-8] cursor|pc 0 at )"));
    // Up on the loft (layer 1) and idle; the meadow beyond shows the walk cursor; he walks to the
    // edge (state 2), crouches there (10), lets himself down (9) onto the meadow (layer 0), lands
    // crouched, stands, walks on and stops at the point clicked.
    const std::vector<std::string> story = {"pc 0 layer 1 sector",     "pc 0 goes idle",
                                            "frame 125 cursor 17",     "pc 0 posture 1 state 2",
                                            "pc 0 posture 10 state 0", "pc 0 posture 9 state 2",
                                            "pc 0 layer 0 sector 0",   "pc 0 posture 10 state 0",
                                            "pc 0 posture 1 state 2",  "pc 0 goes idle",
                                            "pc 0 at 400,420"};
    FindStory(trace, story);
}
