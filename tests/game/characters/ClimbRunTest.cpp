// run_level on the demo mission with tools/inputs/climb.txt: the hero climbs the walkway's plank
// edge and comes down again alone, then steps onto the hands of a recruit braced at the bare face
// and, clicking the edge above, climbs on from them while the recruit stands up. With
// tools/inputs/carry.txt a recruit bears the hero, asleep under the amulet, and lays him down.

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ClimbRun, TheHeroClimbsTheWalkwayEdgeAloneAndOnFromABracedRecruitsHands)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 380 --input '" + run_level_trace::InputFile("climb.txt") + "'",
        std::regex("^  pc [01] (posture|layer)"));
    // In this order: up onto the walkway (layer 1) and down to the meadow (layer 0), each a climb
    // (posture 9); the recruit braced (14), the hero on his hands (16) and the recruit holding (15);
    // then the hero climbs on from the hands up the bare face, and the recruit stands up (1).
    const std::vector<std::string> story = {"pc 0 posture 9 state 2", "pc 0 layer 1 sector",
                                            "pc 0 posture 9 state 2", "pc 0 layer 0 sector 0",
                                            "pc 1 posture 14 state 0", "pc 0 posture 16 state 0",
                                            "pc 1 posture 15 state 0", "pc 0 posture 9 state 2",
                                            "pc 0 layer 1 sector",     "pc 1 posture 1 state 0"};
    size_t at = 0;
    for (const std::string& line : story)
    {
        at = trace.find(line, at);
        ASSERT_NE(at, std::string::npos) << "missing, or out of order: " << line << "\n" << trace;
        at += line.size();
    }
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
    size_t at = 0;
    for (const std::string& line : story)
    {
        at = trace.find(line, at);
        ASSERT_NE(at, std::string::npos) << "missing, or out of order: " << line << "\n" << trace;
        at += line.size();
    }
}
