// Coins thrown before the captain's post, replayed: run_level throws the hero's purse between
// the guard on post and the captain (money.txt), or just north of the captain's left footman
// (money_officer.txt). The guard pockets the coins and the others brawl with him over them; in the
// second run the captain, back on duty, ends his footmen's brawl in a short dialogue. Every tick's
// AI lines must equal the recorded run; TF_REWRITE_EXPECTED=1 records it afresh.

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

TEST(MoneyReplay, CoinsThrownBetweenTheSoldiersReplayTickForTick)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 400 --ai-trace --input '" + run_level_trace::InputFile("money.txt") + "'",
        std::regex("^ai "));
    // What the run shows, whatever the recording: both see the coins; the footman, quicker to
    // decide, runs for them and pockets them one by one, and the captain, seeing a coin gone,
    // goes for him with his fists.
    for (const char* part :
         {"npc 2: State change: SUBSTATE-WONDERING-MONEY-REACTIONTIME",
          "npc 4: State change: SUBSTATE-WONDERING-MONEY-REACTIONTIME", "npc 2: Speak: \"Ah, de l'or!\"",
          "npc 2: State change: SUBSTATE-WONDERING-RUNNING-FOR-MONEY",
          "npc 2: State change: SUBSTATE-WONDERING-TAKING-MONEY",
          "npc 4: State change: SUBSTATE-WONDERING-BRAWL-REACTIONTIME",
          "npc 4: State change: SUBSTATE-WONDERING-BRAWL-APPROACHING", "npc 4: Speak: \"Eh! C'est a moi!\"",
          "npc 4: State change: SUBSTATE-WONDERING-BRAWL-HITTING"})
        EXPECT_NE(trace.find(part), std::string::npos) << part;
    run_level_trace::ExpectRecorded(std::string(TF_SOURCE_DIR) + "/tests/game/ai/data/money_replay.txt",
                                    trace);
}

TEST(MoneyReplay, TheCaptainEndsHisFootmensBrawlOverTheCoinsInAShortDialogue)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(),
        "--frames 820 --ai-trace --input '" + run_level_trace::InputFile("money_officer.txt") + "'",
        std::regex("^ai "));
    // Both footmen see the coins; the guard on post takes the first and both footmen go for him.
    EXPECT_TRUE(run_level_trace::InOrder(
        trace, {"npc 9: State change: SUBSTATE-WONDERING-MONEY-REACTIONTIME",
                "npc 10: State change: SUBSTATE-WONDERING-MONEY-REACTIONTIME",
                "npc 2: Speak: \"Ah, de l'or!\"", "npc 2: State change: SUBSTATE-WONDERING-TAKING-MONEY",
                "npc 9: State change: SUBSTATE-WONDERING-BRAWL-REACTIONTIME",
                "npc 10: State change: SUBSTATE-WONDERING-BRAWL-REACTIONTIME",
                "npc 9: Speak: \"Eh! C'est a moi!\"", "npc 9: State change: SUBSTATE-WONDERING-BRAWL-HITTING",
                "npc 10: State change: SUBSTATE-WONDERING-BRAWL-HITTING"}));
    // The guard, struck by the brawlers while he pockets the coins, is drawn into their brawl.
    EXPECT_NE(trace.find("npc 2: State change: SUBSTATE-WONDERING-BRAWL-GOTHIT"), std::string::npos);
    // The captain, back on duty, sees them still at it and ends it: his opening line, both
    // footmen turning to him, each footman's answer in turn once the line before it is over, his
    // dismissal; one footman goes to wake the comrade felled in the brawl, both go back to their
    // chief, and the captain to his round. The frames these fall in are the recording's to hold;
    // here only who does what, and in which order.
    const std::string events = std::regex_replace(trace, std::regex("Event in frame [0-9]+: "), "Event: ");
    EXPECT_TRUE(run_level_trace::InOrder(
        events, {"npc 4: Event: EVENT-SEES-BRAWL",
                 "npc 4: Speak: \"Qu'est-ce qu'ils font, encore?\"",
                 "npc 4: State change: SUBSTATE-WONDERING-OFFICER-SEEING-BRAWL",
                 "npc 4: State change: SUBSTATE-WONDERING-OFFICER-APPROACHING-BRAWL",
                 "npc 4: State change: SUBSTATE-WONDERING-OFFICER-FINISHING-BRAWL",
                 "npc 4: Speak: \"Hkhmmmm!",
                 "npc 9: Event: CALL-FINISH-BRAWL",
                 "npc 9: State change: SUBSTATE-WONDERING-SOLDIER-LOOKING-OFFICER-WHO-FINISHED-BRAWL",
                 "npc 10: Event: CALL-FINISH-BRAWL",
                 "npc 10: State change: SUBSTATE-WONDERING-SOLDIER-LOOKING-OFFICER-WHO-FINISHED-BRAWL",
                 "npc 9: Speak: \"Sire, il vous a insulte, Sire!\"",
                 "npc 4: Event: CALL-YOURTALK-1",
                 "npc 10: Speak: \"Sire, il vous a insulte, Sire!\"",
                 "npc 4: Event: CALL-YOURTALK-2",
                 "npc 4: Speak: \"Rompez!\"",
                 "npc 4: State change: SUBSTATE-WONDERING-OFFICER-FINISHING-BRAWL-WAITING",
                 "npc 9: Event: CALL-CLEAN-UP-AFTER-BRAWL",
                 "npc 9: State change: SUBSTATE-WONDERING-APPROACHING-BRAWL-VICTIM",
                 "npc 10: State change: SUBSTATE-DEFAULT-GOTOCHIEF",
                 "npc 10: State change: SUBSTATE-DEFAULT-PATROL-ENROUTE-WAITING",
                 "npc 9: State change: SUBSTATE-WONDERING-AWAKEN-BRAWL-VICTIM",
                 "npc 9: State change: SUBSTATE-DEFAULT-GOTOCHIEF",
                 "npc 4: State change: SUBSTATE-DEFAULT-GOTOROUTE"}));
    for (const char* alarm : {"EVENT-VIEW", "CALL-ALERT", "SUBSTATE-ATTACKING"})
        EXPECT_EQ(trace.find(alarm), std::string::npos) << alarm;
    run_level_trace::ExpectRecorded(
        std::string(TF_SOURCE_DIR) + "/tests/game/ai/data/money_officer_replay.txt", trace);
}
