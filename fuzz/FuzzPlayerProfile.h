#pragma once

// The player profile that the savegame targets save into and load from: the game folder's own
// savegame folder, its first profile made current when none is.

#include "game/campaign/TFPlayerProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "platform/FileSystem.h"

inline TFPlayerProfile* FuzzCurrentProfile()
{
    TFPlayerProfileManager& profiles = TFPlayerProfileManager::Instance();
    profiles.Reset();
    profiles.SetBaseFolder("Data\\Savegame");
    platform::FileSystem::CreateDirectory("Data\\Savegame");
    profiles.Load();
    if (!profiles.GetCurrentProfile())
        profiles.SetCurrentProfileAt(0);
    return profiles.GetCurrentProfile();
}
