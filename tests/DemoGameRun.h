#pragma once

#include "VXLibNG/TFFontManager.h"
#include "game/ai/TFArtificialIntelligence.h"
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

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

// The running game over a copy of the demo data, started in the program entry's order at 640 x 480
// with scripts on and TFRandom seeded with 1: it enters the folder and puts back the folder, the
// start-up record, the graphics profile and the random state when it goes.
class DemoGameRun
{
public:
    explicit DemoGameRun(const std::string& folder)
        : m_previous(std::filesystem::current_path()), m_record(g_startupRecord),
          m_graphics(TFEngine::ProfileGraphics()), m_random(TFRandom::GetState())
    {
        std::filesystem::current_path(folder);
        platform::FileSystem::ForgetListings();
        TFRandom::Seed(1);
        TFFontManager::Instance();
        frameHolder = std::make_unique<TFFrameHolder>();
        g_startupRecord.Fill();
        g_startupRecord.scriptsEnabled = 1;
        TFEngine::ProfileGraphics().resolution = VXGeoVector2D(640, 480);
        devices = std::make_unique<TFGameDevices>();
        devices->StartDisplay(640, 480, false);
        devices->StartResources();
        campaign = std::make_unique<TFCampaign>();
        devices->StartInput(true);
    }
    DemoGameRun(const DemoGameRun&) = delete;
    DemoGameRun& operator=(const DemoGameRun&) = delete;
    ~DemoGameRun()
    {
        game.reset();
        campaign.reset();
        devices.reset();
        frameHolder.reset();
        TFMessenger::DestroyInstance();
        g_startupRecord = m_record;
        TFEngine::ProfileGraphics() = m_graphics;
        TFRandom::Seed(m_random);
        std::filesystem::current_path(m_previous);
        platform::FileSystem::ForgetListings();
    }

    // The demo mission's game with the campaign's gang placed; 'location' overrides where the
    // mission plays. Null when the campaign has no demo mission.
    TFGame* StartDemoMission(u32 location = 0)
    {
        TFMission* mission = nullptr;
        for (TFMission& record : campaign->GetMissions())
            if (record.profile && record.profile->missionName == "HarrowdaleFair")
                mission = &record;
        if (!mission)
            return nullptr;
        campaign->ForceMission(mission->profile->missionName, mission->profile->levelName, false);
        campaign->SelectNextMission();
        if (location)
            mission->profile->location = location;
        game = TFGame::Create(mission);
        return game.get();
    }

    // Plays `game` to its active frame `frame`, calls `at` there and leaves on the next frame;
    // false when the game ended before it.
    static bool RunCallingAt(TFGame& game, u32 frame, const std::function<void(TFGame&)>& at)
    {
        bool called = false;
        game.frameHook = [&](TFGame& g)
        {
            if (called)
                g.requestCode = GameRequestLeave;
            else if (g.GetActiveFrameCount() >= frame)
            {
                called = true;
                at(g);
            }
        };
        game.Run();
        return called;
    }

    // Frames follow each other without waiting for the wall clock.
    platform::ManualClock clock;
    std::unique_ptr<TFFrameHolder> frameHolder;
    std::unique_ptr<TFGameDevices> devices;
    std::unique_ptr<TFCampaign> campaign;
    std::unique_ptr<TFGame> game;

private:
    std::filesystem::path m_previous;
    TFStartupRecord m_record;
    TFGraphicConfig m_graphics;
    u32 m_random = 0;
};
