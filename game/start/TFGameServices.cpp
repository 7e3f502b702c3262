/*
 * Keeps the one pointer by which other code reaches the running game's services, and answers the
 * default queries that need the player profile or the threaded input.
 */
#include "game/start/TFGameServices.h"

#include "VXLibNG/VXThreadedInput.h"
#include "game/campaign/TFPlayerProfileManager.h"

namespace
{
TFGameServices g_defaultServices;
TFGameServices* g_services = &g_defaultServices;
} // namespace

TFGameServices& TFGameServices::Get()
{
    return *g_services;
}

// The object is only pointed to and is not deleted here, so its owner must call Install(nullptr)
// before destroying it.
void TFGameServices::Install(TFGameServices* services)
{
    g_services = services ? services : &g_defaultServices;
}

VXGeoPoint2D TFGameServices::GetCursorPosition()
{
    return VXThreadedInput::GetCursorPosition();
}

void TFGameServices::SetWheelFromMotion(bool on)
{
    VXThreadedInput::SetTrackingMode(on);
}

const TFKeyConfig* TFGameServices::GetKeyConfig()
{
    return &TFPlayerProfileManager::Current().keys;
}

u16 TFGameServices::GetScreenWidth()
{
    return static_cast<u16>(TFPlayerProfileManager::Current().graphic.resolution.x);
}

u16 TFGameServices::GetScreenHeight()
{
    return static_cast<u16>(TFPlayerProfileManager::Current().graphic.resolution.y);
}
