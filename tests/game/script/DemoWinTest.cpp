// The demo mission won by walking: the game folder the demo data tool writes, the campaign's
// hero on its start slot, a walk to the place the mission's script marked, and the script's own
// victory check through the running game's ticks.

#include "TempDir.h"
#include "VXLibNG/TFFontManager.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/campaign/TFRandom.h"
#include "game/characters/TFElementActorPC.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFFrameHolder.h"
#include "game/script/TFScriptHandles.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/start/TFGame.h"
#include "game/start/TFGameDevices.h"
#include "game/start/TFMessenger.h"
#include "game/start/TFStartupRecord.h"
#include "platform/FileSystem.h"
#include "platform/ManualClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace
{

namespace fs = std::filesystem;

const std::string kTool = std::string(TF_BINARY_DIR) + "/make_demo_data";

// The marked place of the demo mission's script (point location 0).
const VXGeoPoint2D kMark(640, 480);

class DemoWinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(kTool)) << "build make_demo_data first";
        const std::string command = "'" + kTool + "' '" + m_folder.Path() + "' > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        m_previous = fs::current_path();
        fs::current_path(m_folder.Path());
        platform::FileSystem::ForgetListings();
        m_record = g_startupRecord;
        m_graphics = TFEngine::ProfileGraphics();
        m_random = TFRandom::GetState();
        TFRandom::Seed(1);
    }
    void TearDown() override
    {
        TFMessenger::DestroyInstance();
        g_startupRecord = m_record;
        TFEngine::ProfileGraphics() = m_graphics;
        TFRandom::Seed(m_random);
        fs::current_path(m_previous);
        platform::FileSystem::ForgetListings();
    }

    TempDir m_folder;
    fs::path m_previous;
    TFStartupRecord m_record;
    TFGraphicConfig m_graphics;
    u32 m_random = 0;
};

TEST_F(DemoWinTest, TheHeroWalkingToTheMarkWinsTheMission)
{
    const u32 liveHandles = TFScriptHandles::GetLiveCount();
    // The program entry's order, as the level tool runs it.
    platform::ManualClock clock;
    TFFontManager::Instance();
    auto frameHolder = std::make_unique<TFFrameHolder>();
    g_startupRecord.Fill();
    g_startupRecord.scriptsEnabled = 1;
    TFEngine::ProfileGraphics().resolution = VXGeoVector2D(640, 480);
    TFGameDevices devices;
    devices.StartDisplay(640, 480, false);
    devices.StartResources();
    auto campaign = std::make_unique<TFCampaign>();
    devices.StartInput(true);
    TFMission* mission = nullptr;
    for (TFMission& record : campaign->GetMissions())
        if (record.profile && record.profile->missionName == "HarrowdaleFair")
            mission = &record;
    ASSERT_NE(mission, nullptr);
    campaign->ChooseMission(mission);
    campaign->SelectNextMission();
    TFGame::SetEngineHook([](TFEngine& engine) { engine.placeGang = TFElementActorPC::PlaceGang; });
    auto game = std::make_unique<TFGame>(mission, devices.GetThreadedInput(), nullptr);
    TFGame::SetEngineHook(nullptr);

    TFElement* hero = nullptr;
    bool wonBeforeTheWalk = false;
    u32 wonAtFrame = 0;
    game->frameHook = [&](TFGame& g)
    {
        TFEngine& engine = *g.GetEngine();
        const u32 frame = g.GetActiveFrameCount();
        if (frame == 80)
        {
            // Two victory checks have passed with the hero on its start slot.
            wonBeforeTheWalk = engine.missionWon != 0;
            for (TFElement* pc : engine.pcs)
                if (pc->IsHero())
                    hero = pc;
            if (!hero)
            {
                g.requestCode = GameRequestLeave;
                return;
            }
            const VXGeoPoint2D near(kMark.x, kMark.y + 30);
            engine.sequenceManager.LaunchElement(
                new TFSequenceElementMovement(1, 20, hero, 6, near, nullptr, 0.0f, 0));
        }
        if (engine.missionWon && !wonAtFrame)
            wonAtFrame = frame;
        if (wonAtFrame || frame == 1500)
            g.requestCode = GameRequestLeave;
    };
    game->Run();
    ASSERT_NE(hero, nullptr) << "the campaign placed no hero";
    EXPECT_FALSE(wonBeforeTheWalk);
    const VXGeoPoint2D at = hero->GetMapPoint();
    EXPECT_GT(wonAtFrame, 80u) << "the hero stands at " << at.x << "," << at.y;
    EXPECT_LT(VXGeoVector2D(at.x - kMark.x, at.y - kMark.y).GetLength(1.0f), 64.0f);
    game.reset();
    EXPECT_EQ(TFScriptHandles::GetLiveCount(), liveHandles) << "every word the scripts held went stale";
    campaign.reset();
    devices.Stop();
    frameHolder.reset();
}

} // namespace
