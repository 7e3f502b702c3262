// Coins thrown between the footman and the captain, replayed: run_level throws the hero's purse
// between them (money.txt). Both look and see the coins; the footman pockets them and the captain
// brawls with him over them; every tick's AI lines must equal the recorded run;
// TF_REWRITE_REPLAY=1 records it afresh.

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "TempDir.h"

#include <gtest/gtest.h>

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
    for (const char* part : {"npc 2: State change: SUBSTATE-WONDERING-MONEY-REACTIONTIME",
                             "npc 4: State change: SUBSTATE-WONDERING-MONEY-REACTIONTIME",
                             "npc 2: Speak: \"Ah, de l'or!\"",
                             "npc 2: State change: SUBSTATE-WONDERING-RUNNING-FOR-MONEY",
                             "npc 2: State change: SUBSTATE-WONDERING-TAKING-MONEY",
                             "npc 4: State change: SUBSTATE-WONDERING-BRAWL-REACTIONTIME",
                             "npc 4: State change: SUBSTATE-WONDERING-BRAWL-APPROACHING",
                             "npc 4: Speak: \"Eh! C'est a moi!\"",
                             "npc 4: State change: SUBSTATE-WONDERING-BRAWL-HITTING"})
        EXPECT_NE(trace.find(part), std::string::npos) << part;
    const std::string recording = std::string(TF_SOURCE_DIR) + "/tests/game/ai/data/money_replay.txt";
    if (run_level_trace::Rewrite(recording, trace))
        GTEST_SKIP() << "recorded " << recording;
    std::string recorded;
    ASSERT_TRUE(run_level_trace::ReadRecording(recording, recorded)) << recording << " is missing: run with TF_REWRITE_REPLAY=1";
    EXPECT_TRUE(run_level_trace::SameLines(recorded, trace));
}
