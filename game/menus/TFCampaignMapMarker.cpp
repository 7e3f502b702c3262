/*
 * Blinks between two pictures while lastTry is set, and draws and invalidates an optional attack
 * icon together with the marker.
 */
#include "game/menus/TFCampaignMapMarker.h"

#include "game/interface/VXWidgetPicture.h"
#include "platform/Clock.h"

TFCampaignMapMarker::TFCampaignMapMarker() : lastToggle(platform::Clock::TickCount())
{
}

void TFCampaignMapMarker::Draw()
{
    VXWidgetButtonBitmap::Draw();
    // Drawn after the marker so that it lies on top.
    if (attackIcon && attackIcon->IsEnabled())
        attackIcon->Draw();
}

void TFCampaignMapMarker::Invalidate()
{
    VXWidgetButtonBitmap::Invalidate();
    if (attackIcon)
        attackIcon->Invalidate();
}

VXWidgetDirtyRecord* TFCampaignMapMarker::Update(u32 frame)
{
    const u32 now = platform::Clock::TickCount();
    // With a period of 500 and the last toggle at tick 1000, the phase flips on the first update
    // at 1500 or later.
    if (lastTry && now - lastToggle >= blinkPeriod)
    {
        blinkPhase = blinkPhase ? 0 : 1;
        lastToggle = now;
    }
    VXWidgetDirtyRecord* record = VXWidgetButtonBitmap::Update(frame);
    // A redrawn marker would cover the icon, so the icon is invalidated too.
    if (record && record->change != VXCHANGE_NONE && attackIcon)
        attackIcon->Invalidate();
    return record;
}

u32 TFCampaignMapMarker::GetState()
{
    if (lastTry && m_enabled && m_mousePhase == VXPHASE_AWAY)
    {
        // Redrawn every frame while it blinks.
        VXWidgetButtonBitmap::Invalidate();
        return blinkPhase ? 2 : 1;
    }
    return VXWidgetButtonBitmap::GetState();
}
