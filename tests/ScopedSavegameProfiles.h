#pragma once

#include "game/campaign/TFPlayerProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "platform/FileSystem.h"

#include <string>

// The player profiles read from the game folder's "Data\Savegame" (made when missing) with a
// current profile to save into, for as long as this lives; the manager's folder is put back after.
class ScopedSavegameProfiles
{
public:
    ScopedSavegameProfiles()
    {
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
    ~ScopedSavegameProfiles()
    {
        TFPlayerProfileManager::Instance().Reset();
        TFPlayerProfileManager::Instance().SetBaseFolder(m_baseFolder);
    }
    ScopedSavegameProfiles(const ScopedSavegameProfiles&) = delete;
    ScopedSavegameProfiles& operator=(const ScopedSavegameProfiles&) = delete;

    TFPlayerProfile* Profile() const { return m_profile; }

private:
    std::string m_baseFolder;
    TFPlayerProfile* m_profile = nullptr;
};
