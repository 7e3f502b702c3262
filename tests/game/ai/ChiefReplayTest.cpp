// A footman sent off by his captain, replayed (chief.txt): the hero runs past the captain's
// footmen unseen, the captain sends the left one to look, and once he has reported and been
// dismissed he goes back to his chief and waits on his patrol. Every tick's AI lines must equal
// the recorded run; TF_REWRITE_EXPECTED=1 records it afresh.

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "TempDir.h"

#include <gtest/gtest.h>

TEST(ChiefReplay, AFootmanSentToLookGoesBackToHisChiefOnceTheChiefIsFree)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 600 --ai-trace --input '" + run_level_trace::InputFile("chief.txt") + "'",
        std::regex("^ai "));
    // The left footman (npc 9) is drawn away by the captain's order, searches, comes back to
    // report, and only after the dismissal, his chief (npc 4) back on duty, goes to him.
    EXPECT_TRUE(run_level_trace::InOrder(
        trace, {"npc 9: Event in frame 17: EVENT-HEAR", "npc 4: Speak: \"Soldat!\"",
                "npc 9: State change: SUBSTATE-SEEKING-SOLDIER-CALLED-BY-OFFICER", "npc 4: Speak: \"Va voir par la\"",
                "npc 9: Speak: \"J'y vais!\"", "npc 9: State change: SUBSTATE-SEEKING-SEEKPOINT-WATCHING",
                "npc 9: State change: SUBSTATE-SEEKING-SOLDIER-RETURN-TO-OFFICER",
                "npc 9: Speak: \"Sire, il n'y a rien, Sire!\"", "npc 4: Speak: \"Rompez!\"",
                "npc 4: State change: SUBSTATE-DEFAULT-GOTOROUTE", "npc 9: State change: SUBSTATE-DEFAULT-GOTOCHIEF",
                "npc 9: State change: SUBSTATE-DEFAULT-PATROL-ENROUTE-WAITING"}));
    // The right footman (npc 10) comes back while his chief still waits on the left one's
    // report: a chief not free to lead sends nobody to him, so he goes to his own post.
    EXPECT_TRUE(run_level_trace::InOrder(trace, {"npc 10: State change: SUBSTATE-DEFAULT-LOOKING-OFFICER-FOR-ADVICE",
                                                 "npc 4: State change: SUBSTATE-SEEKING-OFFICER-WAIT-FOR-INSTRUCTED-SOLDIER",
                                                 "npc 10: State change: SUBSTATE-DEFAULT-GOTOPOST",
                                                 "npc 10: State change: SUBSTATE-DEFAULT-ONPOST"}));
    EXPECT_EQ(trace.find("npc 10: State change: SUBSTATE-DEFAULT-GOTOCHIEF"), std::string::npos);
    for (const char* alarm : {"EVENT-VIEW", "CALL-ALERT", "SUBSTATE-ATTACKING"})
        EXPECT_EQ(trace.find(alarm), std::string::npos) << alarm;
    run_level_trace::ExpectRecorded(std::string(TF_SOURCE_DIR) + "/tests/game/ai/data/chief_replay.txt", trace);
}
