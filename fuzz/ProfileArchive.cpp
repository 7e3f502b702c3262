// The player profiles archive "Profiles", read as the program entry reads it at start-up; a
// damaged archive is kept aside and replaced by the records that read, else the default profile.

#include "fuzz/FuzzTarget.h"

#include "game/campaign/TFPlayerProfileManager.h"

#include <cstdio>

namespace
{

TFPlayerProfileManager& Manager()
{
    TFPlayerProfileManager& manager = TFPlayerProfileManager::Instance();
    manager.SetBaseFolder("Data\\Savegame");
    manager.Reset();
    return manager;
}

} // namespace

bool FuzzFatalFails()
{
    return true;
}

void FuzzOneInput(const uint8_t* data, size_t size)
{
    WriteFuzzFile("Data/Savegame/Profiles", data, size);
    // Each input alone: no last good archive from the input before.
    std::remove("Data/Savegame/Profiles.last");
    Manager().Load();
}

std::vector<std::string> FuzzSeeds()
{
    TFPlayerProfileManager& manager = Manager();
    WriteFuzzFile("Data/Savegame/.keep", "", 0);
    std::vector<std::string> seeds;
    // The first start's archive, and one of three profiles with a played campaign.
    manager.CreateDefaultProfiles();
    seeds.push_back(ReadFuzzFile("Data/Savegame/Profiles"));
    manager.CreateProfile(u"Hollin", 0)->score = 900;
    TFPlayerProfile* third = manager.CreateProfile(u"Sedge Marr", 2);
    third->playTime = 5400;
    third->graphic.resolution = VXGeoVector2D(1024, 768);
    manager.SetCurrentProfile(third);
    manager.Save();
    seeds.push_back(ReadFuzzFile("Data/Savegame/Profiles"));
    manager.Reset();
    return seeds;
}
