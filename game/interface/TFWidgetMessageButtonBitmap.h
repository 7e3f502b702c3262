#pragma once

#include "VXLibNG/VXWidgetButton.h"

// A plain push button of the portrait (its picture and bottom bar) with the portrait's enabling
// rule: enabling it again starts it from the pointer's absence.
class TFWidgetMessageButtonBitmap : public VXWidgetButton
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
