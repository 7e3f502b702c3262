#pragma once

#include "VXLibNG/VXKeyboardState.h"
#include "VXLibNG/VXMouseCursor.h"
#include "VXLibNG/VXWidgetEvent.h"
#include "VXLibNG/VXWidgetMouse.h"

// A picture that reports the mouse: over it (on an opaque pixel) kind 0, a left click kind 2, or
// 7 for a click straight after a click; its hot key released clicks it too. Shows its picture 0
// while enabled and nothing otherwise (a frame picture shows its frame).
template <class Base> class VXClickablePicture : public Base
{
public:
    VXWidgetEvent* HandleMouse(const VXWidgetMouse* mouse) override
    {
        if (!this->m_enabled)
            return nullptr;
        if (this->m_area.ContainsStrictly(mouse->position) &&
            this->m_renderer.IsOpaqueAt(mouse->position - this->m_area.min))
        {
            if (mouse->buttons & VXMOUSE_LEFT_CLICK)
                return Click();
            return this->RaiseEvent(VXEVENT_OVER);
        }
        if (this->m_hotKey != 0 && mouse->keys && mouse->keys->GetKeyState(this->m_hotKey) == VXKEY_RELEASED)
            return Click();
        this->m_mousePhase = 0;
        return nullptr;
    }
    u32 GetState() override { return this->m_enabled ? ShownPicture() : 255; }
    bool SetEnabled(bool enabled)
    {
        this->m_enabled = enabled ? 1 : 0;
        return true;
    }

protected:
    virtual u32 ShownPicture() { return 0; }

private:
    VXWidgetEvent* Click()
    {
        const bool again = this->m_event.kind == VXEVENT_CLICK || this->m_event.kind == VXEVENT_REPEATED_CLICK;
        return this->RaiseEvent(again ? VXEVENT_REPEATED_CLICK : VXEVENT_CLICK);
    }
};
