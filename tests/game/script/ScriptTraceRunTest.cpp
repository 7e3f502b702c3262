// run_level with the script trace on the demo mission (tools/inputs/script_tour.txt) and on the
// hub: every native call the level scripts make, with arguments, result and reports, and the
// closing line of the natives no script called. The lines must equal the recorded ones, and two
// runs must print the same; TF_REWRITE_EXPECTED=1 records them afresh.

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace
{

std::string RecordPath(const std::string& name)
{
    return std::string(TF_SOURCE_DIR) + "/tests/game/script/data/" + name;
}

// The patches' states show the inn's roof hiding while the hero is inside and the paddock's gate opened.
const std::regex kScriptLines("^(script:|mission:|dialogue opened|popup page|  patch [0-9]+ state)");

struct TraceCase
{
    const char* mission;
    const char* arguments;
    const char* recording;
};

class ScriptTraceRun : public testing::TestWithParam<TraceCase>
{
};

} // namespace

TEST_P(ScriptTraceRun, PrintsEveryNativeCallAsRecorded)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    const TraceCase& c = GetParam();
    TempDir first, second;
    ASSERT_TRUE(demo_data::CopyTo(first.Path())) << "the demo_data test writes the demo data first";
    ASSERT_TRUE(demo_data::CopyTo(second.Path()));
    const std::string trace = run_level_trace::Lines(first.Path(), c.arguments, kScriptLines, c.mission);
    const std::string path = RecordPath(c.recording);
    if (run_level_trace::Rewrite(path, trace))
        GTEST_SKIP() << "recorded " << path;
    std::string recorded;
    ASSERT_TRUE(run_level_trace::ReadRecording(path, recorded))
        << path << " is missing: run with TF_REWRITE_EXPECTED=1";
    EXPECT_EQ(trace, recorded);
    EXPECT_EQ(run_level_trace::Lines(second.Path(), c.arguments, kScriptLines, c.mission), trace);
    // No native of the scripts falls on the table's stand-in, and the run closes with the natives no
    // script called.
    EXPECT_EQ(trace.find("not available yet"), std::string::npos);
    EXPECT_TRUE(std::regex_search(trace, std::regex("\nscript: natives no script called:( [0-9]+)+\n")));
}

INSTANTIATE_TEST_SUITE_P(
    DemoLevels, ScriptTraceRun,
    testing::Values(TraceCase{"HF", "--frames 720 --script-trace --input '" TF_SOURCE_DIR "/tools/inputs/script_tour.txt'",
                              "script_tour_run.txt"},
                    TraceCase{"WM", "--frames 200 --script-trace --input '" TF_SOURCE_DIR "/tools/inputs/camp_tour.txt'",
                              "hub_script_run.txt"}),
    [](const testing::TestParamInfo<TraceCase>& info) { return std::string(info.param.mission); });

TEST(ScriptTraceTour, TheWellsCutSceneLocksAndUnlocksAndTheMissionIsWon)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    std::string trace;
    ASSERT_TRUE(run_level_trace::ReadRecording(RecordPath("script_tour_run.txt"), trace));
    // In order: the lever opens the paddock's gate and starts the cart; the first PC at the well
    // gets briefing 1 and the recorded cut-scene, the user is locked through it and free after it;
    // the hero rings the inn's bell, goes in (the roof hides) and comes out again (the roof is
    // back, the bell rings once more); the band talks near the mark, and the mission is won.
    size_t at = 0;
    for (const char* line : {"native 145 OpenPatch(patch:", "native 67 RecordStartMobileElement(0)\n",
                             "\n  patch 2 state 1 ",
                             "native 79 IsActorPC(element:1.1) -> 1\nscript: native 26 AddShortBriefing(1, 1)\n"
                             "script: native 30 Start() -> 1\nscript: native 54 RecordLockUser() -> 1\n",
                             "script: native 55 RecordUnLockUser() -> 1\nscript: native 31 Thanx() -> 1\n",
                             "IsUserLocked() -> 1\n", "IsUserLocked() -> 0\n", "native 137 MakeNoise(location:",
                             "\n  patch 1 state 1 ", "\n  patch 1 state 0 ", "native 137 MakeNoise(location:",
                             "native 17 PlayDialog(0)\n", "\nmission: won\n"})
    {
        at = trace.find(line, at);
        ASSERT_NE(at, std::string::npos) << "missing in order: " << line;
    }
    std::string hub;
    ASSERT_TRUE(run_level_trace::ReadRecording(RecordPath("hub_script_run.txt"), hub));
    EXPECT_NE(hub.find("script: native 196 SetCampaignCustomValue(0, 1)\n"), std::string::npos);
    // The camp's round: both production zones bound with a drop point each, the debriefing at the
    // fire (which tells the fair to show its opening), and a recruit at the store.
    at = 0;
    for (const char* line : {"native 199 SetProductionZone(0, sector:", "native 200 AddProductionDropPoint(0, ",
                             "native 199 SetProductionZone(5, sector:", "native 200 AddProductionDropPoint(5, ",
                             "\npopup page: ", "native 239 Debrief()\nscript: native 196 SetCampaignCustomValue(1, 1)\n",
                             "native 241 SetRecruitSkills(1, 1, 2)\nscript: native 261 WasRecruitedFromPool() -> "})
    {
        at = hub.find(line, at);
        ASSERT_NE(at, std::string::npos) << "missing in order: " << line;
    }
    // A recruit runs onto the way out: he joins the next mission's team as he steps on, and the
    // hourglass, finding him there, keeps him in it from then on.
    std::smatch stepOn;
    ASSERT_TRUE(std::regex_search(hub, stepOn,
                                  std::regex("native 79 IsActorPC\\((element:[0-9.]+)\\) -> 1\nscript: native 173 "
                                             "IsCampaignMode\\(\\) -> 0\nscript: native 165 "
                                             "AddPCToNextMissionTeam\\((element:[0-9.]+)\\)\n")))
        << "no PC joined at the way out";
    const std::string recruit = stepOn[1];
    EXPECT_EQ(stepOn[2].str(), recruit);
    const size_t joined = static_cast<size_t>(stepOn.position(0));
    EXPECT_EQ(hub.find("RemovePCFromNextMissionTeam(" + recruit + ")", joined), std::string::npos);
    EXPECT_NE(hub.find("IsCharacterInside(" + recruit + ", location:6.1) -> 1\nscript: native 165 "
                       "AddPCToNextMissionTeam(" + recruit + ")",
                       joined),
              std::string::npos);
}

// Back in the camp after a won fair (run_level --back-from HF, a single frame): the fair's win
// brought its bonus of 1000 to the score; the fletchers' and the cooks' work yields by the fair's
// value, workers and rate, lies in piles at their drop points, and the fire's debriefing tells it.
TEST(CampReturn, AWonFairMakesTheCampsWorkYieldAndTheDebriefingTellsIt)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir dir;
    ASSERT_TRUE(demo_data::CopyTo(dir.Path()));
    const std::string lines =
        run_level_trace::Lines(dir.Path(), "--frames 1 --element-trace --back-from HF",
                               std::regex("^(element 0 item .* at (610,500|1110,530)|[0-9]+ (arrows|legs) |camp debr|campaign before)"),
                               "WM");
    // 20 x 2 workers x 0.3 arrows (one pile of five at the single drop point, the stores full) and
    // 20 x 1 worker x 0.2 legs of lamb.
    EXPECT_TRUE(std::regex_search(lines, std::regex("element 0 item [0-9]+ serial [0-9]+ state 5 at 610,500\n")))
        << lines;
    EXPECT_TRUE(std::regex_search(lines, std::regex("element 0 item [0-9]+ serial [0-9]+ state 4 at 1110,530\n")))
        << lines;
    EXPECT_NE(lines.find("campaign before: score 1000, "), std::string::npos) << lines;
    EXPECT_NE(lines.find("camp debriefing:\n12 arrows were fletched by 2 workers the stores are full.\n"
                         "4 legs of lamb were roasted by 1 worker.\n"),
              std::string::npos)
        << lines;
}
