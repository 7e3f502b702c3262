// Ale laid out, replayed: run_level has the hero set two jugs down behind the sentry's back and
// walk off unseen with the recruits (ale.txt), or set one jug down before the captain and his two
// footmen (ale_pair.txt). The sleeper drinks the two jugs one at a time; of the three who go for
// the one jug, only the nearest drinks it. Every tick's AI lines must equal the recorded run;
// TF_REWRITE_EXPECTED=1 records it afresh.

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "TempDir.h"

#include <gtest/gtest.h>

TEST(AleReplay, TheSleeperDrinksTheTwoJugsOneAtATimeAndGoesBackToHisPost)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 1200 --ai-trace --input '" + run_level_trace::InputFile("ale.txt") + "'",
        std::regex("^ai "));
    // What the run shows, whatever the recording, in this order: the sleeper wakes and sees the
    // ale, goes to the first jug and drinks it, then to the second and drinks that, and only then
    // returns to duty. Nobody sees the band.
    ASSERT_TRUE(run_level_trace::InOrder(
        trace,
        {"npc 5: State change: SUBSTATE-SLEEPING-AWAKENING", "npc 5: Speak: \"Qu'est-ce que c'est?\"",
         "npc 5: State change: SUBSTATE-WONDERING-ALE-REACTIONTIME",
         "npc 5: State change: SUBSTATE-WONDERING-APPROACHING-ALE", "npc 5: Speak: \"Hmm! Ca c'est gentil!\"",
         "npc 5: State change: SUBSTATE-WONDERING-DRINKING-ALE",
         "npc 5: State change: SUBSTATE-WONDERING-APPROACHING-ALE",
         "npc 5: State change: SUBSTATE-WONDERING-DRINKING-ALE",
         "npc 5: State change: SUBSTATE-DEFAULT-GOTOPOST", "npc 5: State change: SUBSTATE-DEFAULT-ONPOST"}));
    for (const char* alarm : {"EVENT-VIEW", "EVENT-SEES-SHADOW", "CALL-ALERT", "SUBSTATE-ATTACKING"})
        EXPECT_EQ(trace.find(alarm), std::string::npos) << alarm;
    run_level_trace::ExpectRecorded(std::string(TF_SOURCE_DIR) + "/tests/game/ai/data/ale_replay.txt", trace);
}

TEST(AleReplay, OfThreeWhoGoForOneJugTheNearestDrinksItAndTheOthersStandBack)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 300 --ai-trace --input '" + run_level_trace::InputFile("ale_pair.txt") + "'",
        std::regex("^ai "));
    // Both footmen see the jug and set out for it; the right one, farther off, sees the left one
    // ahead of him and stands back, and only then does the left one drink; both, free again, go
    // back to their chief, the captain, and wait on his patrol.
    EXPECT_TRUE(run_level_trace::InOrder(trace, {"npc 9: State change: SUBSTATE-WONDERING-ALE-REACTIONTIME",
                                            "npc 10: State change: SUBSTATE-WONDERING-ALE-REACTIONTIME",
                                            "npc 9: State change: SUBSTATE-WONDERING-APPROACHING-ALE",
                                            "npc 10: State change: SUBSTATE-WONDERING-APPROACHING-ALE",
                                            "npc 10: State change: SUBSTATE-WONDERING-ALE-AWAY",
                                            "npc 9: State change: SUBSTATE-WONDERING-DRINKING-ALE",
                                            "npc 9: State change: SUBSTATE-DEFAULT-GOTOCHIEF",
                                            "npc 9: State change: SUBSTATE-DEFAULT-PATROL-ENROUTE-WAITING"}));
    // The captain, an officer no nearer, stands back as well; the right footman goes back to his
    // chief while the left one drinks.
    EXPECT_TRUE(run_level_trace::InOrder(trace, {"npc 4: State change: SUBSTATE-WONDERING-APPROACHING-ALE",
                                            "npc 4: State change: SUBSTATE-WONDERING-ALE-AWAY",
                                            "npc 9: State change: SUBSTATE-WONDERING-DRINKING-ALE"}));
    EXPECT_TRUE(run_level_trace::InOrder(trace, {"npc 10: State change: SUBSTATE-WONDERING-ALE-AWAY",
                                            "npc 10: State change: SUBSTATE-DEFAULT-GOTOCHIEF",
                                            "npc 10: State change: SUBSTATE-DEFAULT-PATROL-ENROUTE-WAITING",
                                            "npc 9: State change: SUBSTATE-DEFAULT-GOTOCHIEF"}));
    for (const char* second : {"npc 4: State change: SUBSTATE-WONDERING-DRINKING-ALE",
                               "npc 10: State change: SUBSTATE-WONDERING-DRINKING-ALE", "EVENT-VIEW",
                               "SUBSTATE-SEEKING-HEARDSTEPS", "CALL-ALERT", "SUBSTATE-ATTACKING"})
        EXPECT_EQ(trace.find(second), std::string::npos) << second;
    run_level_trace::ExpectRecorded(std::string(TF_SOURCE_DIR) + "/tests/game/ai/data/ale_pair_replay.txt", trace);
}
