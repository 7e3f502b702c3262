#pragma once

#include "VXLibNG/VXWidgetPushButton.h"
#include "game/interface/TFWidgetShiftingTitbit.h"

class TFMessage;

// A push button showing a titbit icon that posts messenger messages (owned by its creator) before
// it reports its event: over, click, press and right click. Enabling it again starts it from the
// pointer's absence; disabling it leaves a right-click kind in its event record.
class TFWidgetTitbitButton : public VXWidgetPushButton<TFWidgetShiftingTitbit>
{
public:
    VXWidgetEvent* OnMouseOver(const VXWidgetMouse* mouse) override;
    VXWidgetEvent* OnClick(const VXWidgetMouse* mouse) override;
    VXWidgetEvent* OnPress(const VXWidgetMouse* mouse) override;
    VXWidgetEvent* OnRightClick(const VXWidgetMouse* mouse) override;
    bool SetEnabled(bool enabled) override;
    bool IsEnabled() const { return m_enabled != 0; }

    TFMessage* overMessage = nullptr;
    TFMessage* clickMessage = nullptr;
    TFMessage* pressMessage = nullptr;
    TFMessage* rightClickMessage = nullptr;
};
