#pragma once

#include "VXLibNG/VXWidgetPushButton.h"
#include "game/interface/TFWidgetCustom.h"

// The portrait's health gauge: a push button over the gauge renderer. Enabling it again starts
// it from the pointer's absence; disabling it leaves a leave event behind.
class TFWidgetGaugeButton : public VXWidgetPushButton<TFWidgetCustom>
{
public:
    bool SetEnabled(bool enabled) override
    {
        if (enabled && !m_enabled)
            m_mousePhase = VXPHASE_AWAY;
        if (!enabled)
            m_event.kind = VXEVENT_RIGHT_CLICK;
        m_enabled = enabled ? 1 : 0;
        return true;
    }
};
