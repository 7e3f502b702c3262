// Ale laid out for the sleeper, replayed: run_level has the hero set two jugs down behind the
// sentry's back and walk off unseen with the recruits (ale.txt). The sleeper comes to, sees them,
// drinks one and then the other, and goes back to his post; every tick's AI lines must equal the
// recorded run; TF_REWRITE_REPLAY=1 records it afresh.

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
    const char* const story[] = {"npc 5: State change: SUBSTATE-SLEEPING-AWAKENING",
                                 "npc 5: Speak: \"Qu'est-ce que c'est?\"",
                                 "npc 5: State change: SUBSTATE-WONDERING-ALE-REACTIONTIME",
                                 "npc 5: State change: SUBSTATE-WONDERING-APPROACHING-ALE",
                                 "npc 5: Speak: \"Hmm! Ca c'est gentil!\"",
                                 "npc 5: State change: SUBSTATE-WONDERING-DRINKING-ALE",
                                 "npc 5: State change: SUBSTATE-WONDERING-APPROACHING-ALE",
                                 "npc 5: State change: SUBSTATE-WONDERING-DRINKING-ALE",
                                 "npc 5: State change: SUBSTATE-DEFAULT-GOTOPOST",
                                 "npc 5: State change: SUBSTATE-DEFAULT-ONPOST"};
    size_t from = 0;
    for (const char* part : story)
    {
        const size_t at = trace.find(part, from);
        ASSERT_NE(at, std::string::npos) << part << " (in order)";
        from = at + 1;
    }
    for (const char* alarm : {"EVENT-VIEW", "EVENT-SEES-SHADOW", "CALL-ALERT", "SUBSTATE-ATTACKING"})
        EXPECT_EQ(trace.find(alarm), std::string::npos) << alarm;
    const std::string recording = std::string(TF_SOURCE_DIR) + "/tests/game/ai/data/ale_replay.txt";
    if (run_level_trace::Rewrite(recording, trace))
        GTEST_SKIP() << "recorded " << recording;
    std::string recorded;
    ASSERT_TRUE(run_level_trace::ReadRecording(recording, recorded)) << recording << " is missing: run with TF_REWRITE_REPLAY=1";
    EXPECT_TRUE(run_level_trace::SameLines(recorded, trace));
}
