// The demo mission's soldiers on duty, replayed: 3,000 ticks from a fixed seed with paths answered
// on their tick. Each tick's new history lines, the NPCs' states and substates when they change
// and the alert counters must equal the recorded run; TF_REWRITE_EXPECTED=1 records it afresh.

#include "DemoDataFolder.h"
#include "DemoGameRun.h"
#include "RewriteExpected.h"
#include "TempDir.h"
#include "VXLibNG/TFFontManager.h"
#include "game/ai/TFArtificialIntelligence.h"
#include "game/ai/TFArtificialIntelligenceHost.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/campaign/TFRandom.h"
#include "game/characters/TFElementActorPC.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFFrameHolder.h"
#include "game/start/TFGame.h"
#include "game/start/TFGameDevices.h"
#include "game/start/TFMessenger.h"
#include "game/start/TFStartupRecord.h"
#include "platform/FileSystem.h"
#include "platform/ManualClock.h"
#include "tools/AITrace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

constexpr u32 kTicks = 3000;

std::string RecordPath()
{
    return std::string(TF_SOURCE_DIR) + "/tests/game/ai/data/duty_replay.txt";
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The tick a trace line belongs to ("ai <tick> ...").
std::string TickOf(const std::string& line)
{
    std::istringstream in(line);
    std::string word, tick;
    in >> word >> tick;
    return tick;
}

class DutyReplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = std::make_unique<TempDir>();
        ASSERT_TRUE(demo_data::CopyTo(m_folder->Path())) << "the demo_data test writes the demo data first";
        // What earlier tests in this program left in the program-wide AI state must not steer
        // the replay: the remark memory, the counters and the NPCs' numbering start afresh.
        TFArtificialIntelligence::ResetGlobals();
        TFArtificialIntelligenceHost::NextNumber() = 0;
        m_run = std::make_unique<DemoGameRun>(m_folder->Path());
    }
    void TearDown() override
    {
        m_run.reset();
        m_folder.reset();
    }

    // The demo mission with the campaign's gang, run for kTicks; returns the trace.
    std::string Run()
    {
        TFGame* game = m_run->StartDemoMission();
        if (!game)
            return "no demo mission";
        std::string trace;
        AITrace ai;
        std::vector<std::pair<u32, u32>> states;
        game->frameHook = [&](TFGame& g)
        {
            TFEngine& engine = *g.GetEngine();
            engine.waitForPaths = 1;
            const u32 done = g.GetActiveFrameCount();
            if (g.GetFrameCount() > 0 && g.WasLastFrameActive())
            {
                const u32 tick = done - 1;
                trace += ai.Lines(engine, tick);
                states.resize(engine.npcs.Size(), {~0u, ~0u});
                for (u32 i = 0; i < engine.npcs.Size(); ++i)
                    if (TFArtificialIntelligence* mind = TFArtificialIntelligence::Of(engine.npcs[i]);
                        mind && states[i] != std::make_pair(mind->state, mind->substate))
                    {
                        states[i] = {mind->state, mind->substate};
                        trace += "ai " + std::to_string(tick) + " npc " + std::to_string(i) + " is in " +
                                 std::to_string(mind->state) + "/" + std::to_string(mind->substate) + "\n";
                    }
            }
            if (done >= kTicks)
                g.requestCode = GameRequestLeave;
        };
        game->Run();
        return trace;
    }

    std::unique_ptr<TempDir> m_folder;
    std::unique_ptr<DemoGameRun> m_run;
};

TEST_F(DutyReplay, TheSoldiersDutyReplaysTickForTick)
{
    const std::string trace = Run();
    if (rewrite_expected::Requested())
    {
        std::ofstream(RecordPath(), std::ios::binary) << trace;
        GTEST_SKIP() << "recorded " << RecordPath();
    }
    std::ifstream in(RecordPath(), std::ios::binary);
    ASSERT_TRUE(in) << RecordPath() << " is missing: run with TF_REWRITE_EXPECTED=1";
    std::stringstream recorded;
    recorded << in.rdbuf();
    const std::vector<std::string> want = SplitLines(recorded.str()), got = SplitLines(trace);
    for (size_t i = 0; i < std::max(want.size(), got.size()); ++i)
    {
        const std::string w = i < want.size() ? want[i] : "(end)", g = i < got.size() ? got[i] : "(end)";
        if (w != g)
        {
            ADD_FAILURE() << "first difference at tick " << TickOf(i < got.size() ? g : w) << "\n  recorded: " << w
                          << "\n  replayed: " << g;
            break;
        }
    }
    // The run shows the duty it is about: the sleeper comes to and one soldier is alert a while.
    EXPECT_NE(trace.find("EVENT-FITAGAIN"), std::string::npos);
    EXPECT_NE(trace.find("alert counters: 13 1 0"), std::string::npos); // of fourteen soldiers
    EXPECT_NE(trace.find("SUBSTATE-DEFAULT-INMACRO-WAITING-FOR-DONE"), std::string::npos);
}

} // namespace
