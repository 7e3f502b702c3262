#pragma once

#include "DemoGameSuite.h"
#include "game/campaign/TFPlayerProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/start/TFGame.h"
#include "platform/FileSystem.h"

#include <string>

// A demo game suite that saves and loads: each test's run reads the player profiles from the game
// folder's "Data\Savegame" (made when missing) and has a current profile to save into; the
// manager's folder is put back after the test.
class DemoSavegameSuite : public DemoGameSuite
{
protected:
    void SetUp() override
    {
        StartRun();
        if (HasFatalFailure())
            return;
        TFPlayerProfileManager& profiles = TFPlayerProfileManager::Instance();
        m_baseFolder = profiles.GetBaseFolder();
        profiles.Reset();
        profiles.SetBaseFolder("Data\\Savegame");
        platform::FileSystem::CreateDirectory("Data\\Savegame");
        profiles.Load();
        if (!profiles.GetCurrentProfile())
            profiles.SetCurrentProfileAt(0);
        m_profile = profiles.GetCurrentProfile();
    }
    void TearDown() override
    {
        if (m_run)
            m_run->game.reset();
        TFPlayerProfileManager::Instance().Reset();
        TFPlayerProfileManager::Instance().SetBaseFolder(m_baseFolder);
        m_run.reset();
    }

    std::string m_baseFolder;
    TFPlayerProfile* m_profile = nullptr;
};
