#pragma once

#include "game/campaign/TFPlayerProfile.h"

// The player profiles. Until profiles are stored there is one current profile, set up with the
// defaults; tests and tools change it in place.
class TFPlayerProfileManager
{
public:
    static TFPlayerProfile& GetCurrentProfile();
};
