#pragma once

#include "game/interface/VXWidgetButtonBitmap.h"

class VXWidgetPicture;

// The button of a location on the campaign map. A mission on its last try makes it blink between
// its rest and hover pictures once a second while the pointer is away; the location's attack icon
// is drawn over it.
class TFCampaignMapMarker : public VXWidgetButtonBitmap
{
public:
    TFCampaignMapMarker();

    void Draw() override;
    void Invalidate() override;
    VXWidgetDirtyRecord* Update(u32 frame) override;
    u32 GetState() override;

    u8 lastTry = 0;
    u8 blinkPhase = 0;
    u32 lastToggle = 0;  // milliseconds
    u32 blinkPeriod = 0; // milliseconds; 1000 once a mission is shown
    VXWidgetPicture* attackIcon = nullptr;
};
