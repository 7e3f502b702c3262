// The townsfolk of the demo mission, replayed: run_level walks the hero toward the pond into the
// miller's wife's view (civilians.txt). She stares, runs to the footman, reports and flees into a house; he
// waits for her, takes the report and looks; the beggar pleads at the inn. Every tick's AI lines
// must equal the recorded run; TF_REWRITE_REPLAY=1 records it afresh.

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

const char* const kCivilianRunLevel = TF_BINARY_DIR "/run_level";

std::string CivilianRecordPath()
{
    return std::string(TF_SOURCE_DIR) + "/tests/game/ai/data/civilians_replay.txt";
}

// The AI lines of the run.
std::string CivilianRun(const std::string& folder)
{
    const std::string command = "cd '" + folder + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                                kCivilianRunLevel + "' . HF --frames 960 --ai-trace --input '" + TF_SOURCE_DIR +
                                "/tools/inputs/civilians.txt' 2>/dev/null";
    std::string trace;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return trace;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        if (std::string(buffer).rfind("ai ", 0) == 0)
            trace += buffer;
    pclose(pipe);
    return trace;
}

} // namespace

TEST(CivilianReplay, TheAlarmOfTheMillersWifeReplaysTickForTick)
{
    if (!std::filesystem::exists(kCivilianRunLevel))
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = CivilianRun(folder.Path());
    // What the run shows, whatever the recording: her alarm, his waiting and looking, the pleas.
    for (const char* part : {"npc 11: State change: SUBSTATE-WONDERING-CIVILIAN-ENEMY-REACTIONTIME",
                             "npc 11: State change: SUBSTATE-SEEKING-CIVILIAN-RUNNING-TO-SOLDIER",
                             "npc 11: State change: SUBSTATE-SEEKING-CIVILIAN-GIVE-ALERTING-REPORT-TO-SOLDIER-POINT",
                             "npc 11: State change: SUBSTATE-SEEKING-CIVILIAN-GIVE-ALERTING-REPORT-TO-SOLDIER-END",
                             "npc 11: State change: SUBSTATE-FLEEING-RUN-TO-DOOR",
                             "npc 11: State change: SUBSTATE-FLEEING-HIDING",
                             "npc 0: State change: SUBSTATE-SEEKING-WAIT-FOR-ALERTING-CIVILIAN",
                             "npc 0: State change: SUBSTATE-SEEKING-GET-ALERTING-REPORT-FROM-CIVILIAN-LOOK",
                             "npc 12: Speak: \"L'aumone, mon bon seigneur, l'aumone!\""})
        EXPECT_NE(trace.find(part), std::string::npos) << part;
    const char* rewrite = std::getenv("TF_REWRITE_REPLAY");
    if (rewrite && std::string(rewrite) == "1")
    {
        std::ofstream(CivilianRecordPath(), std::ios::binary) << trace;
        GTEST_SKIP() << "recorded " << CivilianRecordPath();
    }
    std::ifstream in(CivilianRecordPath(), std::ios::binary);
    ASSERT_TRUE(in) << CivilianRecordPath() << " is missing: run with TF_REWRITE_REPLAY=1";
    std::stringstream recorded;
    recorded << in.rdbuf();
    EXPECT_TRUE(run_level_trace::SameLines(recorded.str(), trace));
}
