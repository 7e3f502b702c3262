// Damaged copies of a small savegame (the home camp's) loaded the whole way a player loads them:
// from the main menu's load and through Play (which resumes "Continue"), the campaign read, the
// game built, the load in place and a few frames, each change in a child process. No change ends
// the program, none leaves a game running after its refusal, and every refusal names the file,
// the record and the reason.

#include "DemoGameSuite.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "tools/SavegameSweep.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace
{

namespace fs = std::filesystem;

// The child's orders come through its environment: the way in, the first change to try.
constexpr const char* kWayVariable = "TF_SWEEP_WAY";
constexpr const char* kFromVariable = "TF_SWEEP_FROM";

// The plans of the two ways: a byte of each record kind's signature, a few bytes and cuts
// anywhere; "Continue" through Play takes a few bytes and a cut.
std::vector<savegame_sweep::Change> SweepPlan(const std::string& good, savegame_sweep::Way way)
{
    return way == savegame_sweep::Way::kLoad ? savegame_sweep::Plan(good, 1, 6, 2, 0x5EED)
                                             : savegame_sweep::Plan(good, 0, 3, 1, 0xC0DE);
}

const char* SweepName(savegame_sweep::Way way)
{
    return way == savegame_sweep::Way::kLoad ? "QuickSave" : "Continue";
}

class SavegameSweepTest : public DemoGameSuite
{
protected:
    // The home camp played a few frames and quick-saved: "QuickSave" and its copy "Continue".
    static void SetUpTestSuite()
    {
        DemoGameSuite::SetUpTestSuite();
        if (!s_written)
            return;
        DemoGameRun run(s_folder->Path());
        TFPlayerProfileManager& profiles = TFPlayerProfileManager::Instance();
        const std::string base = profiles.GetBaseFolder();
        profiles.Reset();
        profiles.SetBaseFolder(g_startupRecord.savegameFolder);
        platform::FileSystem::CreateDirectory(g_startupRecord.savegameFolder);
        profiles.Load();
        if (!profiles.GetCurrentProfile())
            profiles.SetCurrentProfileAt(0);
        TFMission* camp = nullptr;
        for (TFMission& record : run.campaign->GetMissions())
            if (record.profile && record.profile->location == TFCampaign::kHomeCampLocation)
                camp = &record;
        if (camp && profiles.GetCurrentProfile())
        {
            run.campaign->ForceMission(camp->profile->missionName, camp->profile->levelName, false);
            run.campaign->SelectNextMission();
            run.game = TFGame::Create(camp);
            TFSaveGame* entry = profiles.GetCurrentProfile()->AddSaveGame(u"sweep", "QuickSave");
            run.game->frameHook = [entry](TFGame& g)
            {
                if (g.GetActiveFrameCount() == 3)
                    s_saved = g.SerializeGame(g.CurrentMissionId(), entry, true);
                if (g.GetActiveFrameCount() >= 4)
                    g.requestCode = GameRequestLeave;
            };
            run.game->Run();
            run.game.reset();
            profiles.Save();
        }
        profiles.Reset();
        profiles.SetBaseFolder(base);
    }

    static inline bool s_saved = false;
};

// Tries the plan's changes from the one its environment names, each through the outer loop.
TEST(SavegameSweepChild, DISABLED_Try)
{
    const char* wayText = std::getenv(kWayVariable);
    const char* fromText = std::getenv(kFromVariable);
    ASSERT_TRUE(wayText && fromText);
    const auto way = std::string(wayText) == "play" ? savegame_sweep::Way::kPlay : savegame_sweep::Way::kLoad;
    DemoGameRun run(".");
    TFPlayerProfileManager& profiles = TFPlayerProfileManager::Instance();
    profiles.Reset();
    profiles.SetBaseFolder(g_startupRecord.savegameFolder);
    profiles.Load();
    if (!profiles.GetCurrentProfile())
        profiles.SetCurrentProfileAt(0);
    ASSERT_NE(profiles.GetCurrentProfile(), nullptr);
    TFSaveGame* entry = profiles.GetCurrentProfile()->FindSaveGame(SweepName(way));
    ASSERT_NE(entry, nullptr);
    const std::string good = TempDir::Read(platform::FileSystem::ToNative(entry->GetFilePath()) + ".good");
    const std::vector<savegame_sweep::Change> plan = SweepPlan(good, way);
    for (size_t i = static_cast<size_t>(std::atoi(fromText)); i < plan.size(); ++i)
        savegame_sweep::TryOne(static_cast<u32>(i), plan[i], good, *entry, *run.campaign, run.clock, way, 2);
}

TEST_F(SavegameSweepTest, NoDamageEndsTheProgramOrLeavesAGameRunningAfterItsRefusal)
{
    ASSERT_TRUE(s_written);
    ASSERT_TRUE(s_saved) << "the home camp was saved";
    const std::string folder = s_folder->Path();
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    for (const auto way : {savegame_sweep::Way::kLoad, savegame_sweep::Way::kPlay})
    {
        const std::string name = SweepName(way);
        SCOPED_TRACE(name);
        std::string path;
        for (const auto& profile : fs::directory_iterator(folder + "/Data/Savegame"))
            if (fs::exists(profile.path() / name))
                path = (profile.path() / name).string();
        ASSERT_FALSE(path.empty());
        const std::string good = TempDir::Read(path);
        ASSERT_FALSE(good.empty());
        auto write = [](const std::string& file, const std::string& bytes)
        { std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes; };
        write(path + ".good", good);
        const std::vector<savegame_sweep::Change> plan = SweepPlan(good, way);
        u32 kinds = 0;
        for (const savegame_sweep::Change& change : plan)
            kinds += change.kind.empty() ? 0 : 1;
        if (way == savegame_sweep::Way::kLoad)
            EXPECT_GT(kinds, 25u) << "the record kinds were found";

        std::string lines;
        const savegame_sweep::Tally tally = savegame_sweep::Run(
            static_cast<u32>(plan.size()),
            [&](u32 from)
            {
                write(path, good);
                std::vector<std::string> env = environment;
                env.push_back(std::string(kWayVariable) + "=" + (way == savegame_sweep::Way::kPlay ? "play" : "load"));
                env.push_back(std::string(kFromVariable) + "=" + std::to_string(from));
                std::vector<std::string> args = {"/proc/self/exe", "--gtest_filter=SavegameSweepChild.DISABLED_Try",
                                                 "--gtest_also_run_disabled_tests"};
                return std::make_pair(args, env);
            },
            [&](const std::string& line) { lines += line + "\n"; },
            folder);
        EXPECT_EQ(tally.ended, 0u) << lines;
        EXPECT_EQ(tally.faults, 0u) << lines;
        EXPECT_EQ(tally.loaded + tally.refused, plan.size()) << lines;
        EXPECT_GT(tally.refused, 0u) << lines;
        EXPECT_EQ(TempDir::Read(path), good);
    }
}

} // namespace
