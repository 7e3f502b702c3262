// The townsfolk of the demo mission, replayed: run_level walks the hero toward the pond into the
// miller's wife's view (civilians.txt). She stares, runs to the footman, reports and flees into a house; he
// waits for her, takes the report and looks; the beggar pleads at the inn, only on the tick of his
// frame phase. A sword fight near her frightens her off (panic.txt): she runs away from the
// soldier. Every tick's AI lines must equal the recorded run; TF_REWRITE_EXPECTED=1 records it
// afresh.

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

TEST(CivilianReplay, TheAlarmOfTheMillersWifeReplaysTickForTick)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 960 --ai-trace --input '" + run_level_trace::InputFile("civilians.txt") + "'",
        std::regex("^ai "));
    // What the run shows, whatever the recording: her alarm, his waiting and looking.
    for (const char* part : {"npc 11: State change: SUBSTATE-WONDERING-CIVILIAN-ENEMY-REACTIONTIME",
                             "npc 11: State change: SUBSTATE-SEEKING-CIVILIAN-RUNNING-TO-SOLDIER",
                             "npc 11: State change: SUBSTATE-SEEKING-CIVILIAN-GIVE-ALERTING-REPORT-TO-SOLDIER-POINT",
                             "npc 11: State change: SUBSTATE-SEEKING-CIVILIAN-GIVE-ALERTING-REPORT-TO-SOLDIER-END",
                             "npc 11: State change: SUBSTATE-FLEEING-RUN-TO-DOOR",
                             "npc 11: State change: SUBSTATE-FLEEING-HIDING",
                             "npc 0: State change: SUBSTATE-SEEKING-WAIT-FOR-ALERTING-CIVILIAN",
                             "npc 0: State change: SUBSTATE-SEEKING-GET-ALERTING-REPORT-FROM-CIVILIAN-LOOK"})
        EXPECT_NE(trace.find(part), std::string::npos) << part;
    // The beggar (NPC 12) pleads with one of his three pleas, and only on his phase 0: the ticks
    // 112 + 256k, traced as frames 111 + 256k.
    const std::regex plea("ai (\\d+) npc 12: Speak: \"(L'aumone, mon bon seigneur, l'aumone!|Mais qui a fait ca\\?|"
                          "C'est affreux, affreux)\"");
    unsigned pleas = 0;
    for (std::sregex_iterator it(trace.begin(), trace.end(), plea), end; it != end; ++it, ++pleas)
        EXPECT_EQ(std::stoul((*it)[1].str()) % 256, 111u) << (*it)[0].str();
    EXPECT_GE(pleas, 1u);
    run_level_trace::ExpectRecorded(std::string(TF_SOURCE_DIR) + "/tests/game/ai/data/civilians_replay.txt", trace);
}

TEST(CivilianReplay, TheWifeFrightenedByASwordFightRunsAwayFromTheSoldier)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 120 --ai-trace --input '" + run_level_trace::InputFile("panic.txt") + "'",
        std::regex("^ai |^  npc \\d+ (at .* flees|posted)"));
    ASSERT_TRUE(run_level_trace::InOrder(
        trace, {"npc 0 posted", "npc 0: State change: SUBSTATE-ATTACKING-SWORDFIGHT", "npc 11: Event in frame 36: EVENT-PANIC",
                "npc 11: State change: SUBSTATE-FLEEING-RUN-TO-DOOR"}));
    // The panic names the soldier, so she runs from where he stands (the sentry was put at
    // 90,830), not from the map's corner, and her goal lies on the far side of her from him.
    std::smatch flight;
    const std::regex flees("npc 11 at (-?\\d+),(-?\\d+) flees from (-?\\d+),(-?\\d+) toward (-?\\d+),(-?\\d+)");
    ASSERT_TRUE(std::regex_search(trace, flight, flees)) << trace;
    const auto value = [&](int i) { return std::stof(flight[i].str()); };
    EXPECT_EQ(value(3), 90.0f);
    EXPECT_EQ(value(4), 830.0f);
    const float toGoalX = value(5) - value(1), toGoalY = value(6) - value(2);
    const float toSoldierX = value(3) - value(1), toSoldierY = value(4) - value(2);
    EXPECT_LT(toGoalX * toSoldierX + toGoalY * toSoldierY, 0.0f) << flight.str();
    run_level_trace::ExpectRecorded(std::string(TF_SOURCE_DIR) + "/tests/game/ai/data/panic_replay.txt", trace);
}
