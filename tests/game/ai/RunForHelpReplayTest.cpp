// Running for help, replayed: run_level has the hero and both recruits come upon the captain alone
// (run_for_help.txt). One officer against three gives way and, having called nobody yet, runs to
// the inn and fetches the three footmen sitting there off duty. The runs for help through a door:
// a townswoman who hears a cry runs through the paddock's gate to the soldier beyond it
// (door_alert.txt), or, the gate shut, to one she has a route to (door_alert_shut.txt); and the
// sentry runs through the gate at the hero (door_fight.txt). Every tick's AI lines must equal
// the recorded run; TF_REWRITE_EXPECTED=1 records it afresh.

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace
{

std::string DoorRun(const std::string& input, unsigned frames, const std::regex& kept)
{
    TempDir folder;
    EXPECT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    return run_level_trace::Lines(folder.Path(),
                                  "--frames " + std::to_string(frames) + " --ai-trace --input '" +
                                      run_level_trace::InputFile(input) + "'",
                                  kept);
}

std::string DoorRecording(const std::string& name)
{
    return std::string(TF_SOURCE_DIR) + "/tests/game/ai/data/" + name + "_replay.txt";
}

// The wife's and the soldiers' state changes and calls, and the sectors the posted ones enter.
const std::regex kDoorLines("^(ai \\d+ npc (0|4|7|11): (State change|Speak: )|  npc (0|4|7|10|11) (event CALL-ALERT|layer)"
                            "|  pc 0 layer|  patch 2)");

} // namespace

TEST(RunForHelpReplay, TheCaptainAloneAgainstThreeRunsToTheInnAndCallsItsTenants)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(folder.Path(),
                                                     "--frames 360 --ai-trace --input '" +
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

TEST(RunForHelpReplay, ATownswomanRunsThroughTheGateToTheSoldierBeyondIt)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    const std::string trace = DoorRun("door_alert.txt", 200, kDoorLines);
    EXPECT_TRUE(run_level_trace::InOrder(
        trace, {"  patch 2 state 1", "npc 0: Speak: \"Ouille!\"",
                "npc 11: State change: SUBSTATE-SEEKING-CIVILIAN-RUNNING-TO-SOLDIER", "  npc 11 layer 0 sector 25",
                "  npc 7 event CALL-ALERT", "npc 7: State change: SUBSTATE-SEEKING-WAIT-FOR-ALERTING-CIVILIAN",
                "npc 11: State change: SUBSTATE-SEEKING-CIVILIAN-GIVE-ALERTING-REPORT-TO-SOLDIER-START",
                "npc 7: State change: SUBSTATE-SEEKING-GET-ALERTING-REPORT-FROM-CIVILIAN"}));
    run_level_trace::ExpectRecorded(DoorRecording("door_alert"), trace);
}

TEST(RunForHelpReplay, WithTheGateShutSheRunsToASoldierSheHasARouteTo)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    const std::string trace = DoorRun("door_alert_shut.txt", 200, kDoorLines);
    // The first search picks the bearer and finds no path; the second, by routes, does not.
    EXPECT_TRUE(run_level_trace::InOrder(
        trace, {"npc 0: Speak: \"Ouille!\"", "ai 78 npc 11: State change: SUBSTATE-SEEKING-CIVILIAN-RUNNING-TO-SOLDIER",
                "ai 78 npc 11: State change: SUBSTATE-SEEKING-CIVILIAN-RUNNING-TO-SOLDIER", "  npc 4 event CALL-ALERT",
                "npc 11: State change: SUBSTATE-SEEKING-CIVILIAN-GIVE-ALERTING-REPORT-TO-SOLDIER-START"}));
    for (const char* never : {"  npc 11 layer 0 sector 25", "  npc 7 event CALL-ALERT", "  patch 2 state 1"})
        EXPECT_EQ(trace.find(never), std::string::npos) << never;
}

TEST(RunForHelpReplay, TheSentryRunsThroughTheGateAtTheHero)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    const std::string trace = DoorRun("door_fight.txt", 210, kDoorLines);
    EXPECT_TRUE(run_level_trace::InOrder(
        trace, {"  patch 2 state 1", "  pc 0 layer 0 sector 25", "npc 0: Speak: \"Declinez votre identite! \"",
                "npc 0: State change: SUBSTATE-ATTACKING-RUNNING-TO-ENEMY", "  npc 0 layer 0 sector 25",
                "npc 0: State change: SUBSTATE-ATTACKING-SWORDFIGHT"}));
    run_level_trace::ExpectRecorded(DoorRecording("door_fight"), trace);
}
