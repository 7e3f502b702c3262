#include "game/campaign/TFPlayerProfileManager.h"

TFPlayerProfile& TFPlayerProfileManager::GetCurrentProfile()
{
    static TFPlayerProfile profile;
    return profile;
}
