#pragma once

#include "game/interface/VXWidgetPicture.h"
#include "game/menus/TFCampaignMapMarker.h"

class TFMission;

// One place of the campaign map: its marker, the picture of the city once it is taken, the small
// attack icon of attack and tactical missions, and the accessible mission waiting there.
struct TFCampaignMapLocation
{
    TFCampaignMapMarker marker;
    VXWidgetPicture takenCity;
    VXWidgetPicture attackIcon;
    TFMission* mission = nullptr;
};
