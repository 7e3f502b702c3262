// Running for help, replayed: run_level has the hero and both recruits come upon the captain alone
// (run_for_help.txt). One officer against three gives way and, having called nobody yet, runs to
// the inn and fetches the three footmen sitting there off duty. Every tick's AI lines must equal
// the recorded run; TF_REWRITE_REPLAY=1 records it afresh.

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "TempDir.h"

#include <gtest/gtest.h>

TEST(RunForHelpReplay, TheCaptainAloneAgainstThreeRunsToTheInnAndCallsItsTenants)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(folder.Path(),
                                                     "--frames 300 --ai-trace --input '" +
                                                         run_level_trace::InputFile("run_for_help.txt") + "'",
                                                     std::regex("^ai "));
    // The captain challenges the band, gives way and runs for the inn rather than simply fleeing;
    // at its door he calls the tenants and sends them searching.
    ASSERT_TRUE(run_level_trace::InOrder(
        trace, {"npc 4: Speak: \"Declinez votre identite! \"",
                "npc 4: State change: SUBSTATE-FLEEING-RUN-TO-ALERT-SOLDIERS",
                "npc 4: Decision: DECISION-RUN-AND-ALERT-SOLDIERS", "npc 4: Speak: \"A moi, la garde!\"",
                "npc 4: State change: SUBSTATE-SEEKING-OFFICER-WAIT-FOR-GROUP",
                "npc 4: State change: SUBSTATE-SEEKING-OFFICER-INSTRUCT-GROUP",
                "npc 4: Speak: \"Examinez les alentours! Execution!\""}));
    // Each tenant takes the call only once the captain is at the door, and is sent out from there.
    for (const char* tenant : {"npc 14: ", "npc 15: ", "npc 16: "})
    {
        const std::string who(tenant);
        EXPECT_TRUE(run_level_trace::InOrder(
            trace, {"npc 4: Speak: \"A moi, la garde!\"",
                    (who + "State change: SUBSTATE-SEEKING-GROUP-CALLED-BY-OFFICER").c_str(),
                    (who + "State change: SUBSTATE-SEEKING-GROUP-GET-INSTRUCTED-BY-OFFICER").c_str(),
                    (who + "State change: SUBSTATE-SEEKING-SEEKPOINT").c_str()}))
            << tenant;
    }
    // No cowardly bolt for a hiding place, and no orders given to soldiers who are not there.
    for (const char* other : {"DECISION-CASSOS", "SUBSTATE-FLEEING-RUN-TO-DOOR", "DECISION-ALERT-SOLDIERS"})
        EXPECT_EQ(trace.find(other), std::string::npos) << other;
    const std::string recording = std::string(TF_SOURCE_DIR) + "/tests/game/ai/data/run_for_help_replay.txt";
    run_level_trace::ExpectRecorded(recording, trace);
}
