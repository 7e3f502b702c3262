#include "game/start/TFGameServices.h"

#include "VXLibNG/VXThreadedInput.h"

namespace
{
TFGameServices g_defaultServices;
TFGameServices* g_services = &g_defaultServices;
} // namespace

TFGameServices& TFGameServices::Get()
{
    return *g_services;
}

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
