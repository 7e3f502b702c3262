#pragma once

#include "VXLibNG/VXKeyboardState.h"
#include "VXLibNG/VXWidget.h"
#include "VXLibNG/VXMouseCursor.h"
#include "VXLibNG/VXWidgetMouse.h"

// The push-button machine over any renderer-owning widget base: pictures disabled, idle, hover and
// pressed in that order, four mouse phases and an optional hot key. The phase handlers raise the
// common events; concrete buttons override single handlers. VXWidgetButton is the machine over
// the bitmap renderer; the game's buttons put it over their own renderers.
template <class Base> class VXWidgetPushButton : public Base
{
public:
    VXWidgetEvent* HandleMouse(const VXWidgetMouse* mouse) override
    {
        if (!this->m_enabled)
        {
            if (this->m_tooltipOn && IsHit(mouse->position) && this->m_renderer.PictureForState(0) != 0)
                return this->RaiseEvent(VXEVENT_DISABLED_OVER);
            return nullptr;
        }
        // The order of the tests is binding: the hot key wins over the mouse, a held button over a
        // click of the same frame.
        if (this->m_hotKey != 0 && mouse->keys)
        {
            const u32 key = mouse->keys->GetKeyState(this->m_hotKey);
            if (key == VXKEY_DOWN)
            {
                this->m_mousePhase = VXPHASE_PRESSED;
                return OnPress(mouse);
            }
            if (key == VXKEY_RELEASED || key == VXKEY_RELEASED_TWICE)
            {
                this->m_mousePhase = VXPHASE_CLICKED;
                return OnClick(mouse);
            }
        }
        if (IsHit(mouse->position))
        {
            if (mouse->buttons & VXMOUSE_LEFT_HELD)
            {
                this->m_mousePhase = VXPHASE_PRESSED;
                return OnPress(mouse);
            }
            if (mouse->buttons & (VXMOUSE_LEFT_CLICK | VXMOUSE_LEFT_DOUBLE_CLICK))
            {
                this->m_mousePhase = VXPHASE_CLICKED;
                return OnClick(mouse);
            }
            if (mouse->buttons & (VXMOUSE_RIGHT_CLICK | VXMOUSE_RIGHT_DOUBLE_CLICK))
            {
                this->m_mousePhase = VXPHASE_OVER;
                return OnRightClick(mouse);
            }
            if (this->m_hoverEvents)
            {
                this->m_mousePhase = VXPHASE_OVER;
                return OnMouseOver(mouse);
            }
            return nullptr;
        }
        if (this->m_mousePhase != VXPHASE_AWAY)
        {
            this->m_mousePhase = VXPHASE_AWAY;
            return OnMouseLeave(mouse);
        }
        return nullptr;
    }

    // Disabled 0, idle 1 (255 when the idle picture is off), hover 2, clicked or pressed 3.
    u32 GetState() override
    {
        if (!this->m_enabled)
            return 0;
        switch (this->m_mousePhase)
        {
        case VXPHASE_AWAY:
            return this->m_showIdlePicture ? 1 : 255;
        case VXPHASE_OVER:
            return 2;
        default:
            return 3;
        }
    }
    // The button keeps its area: only the renderer takes the resource.
    bool SetResource(u32 id) override { return this->m_renderer.SetResource(id); }

    virtual VXWidgetEvent* OnMouseLeave(const VXWidgetMouse*) { return this->RaiseEvent(VXEVENT_LEAVE); }
    virtual VXWidgetEvent* OnMouseOver(const VXWidgetMouse*) { return this->RaiseEvent(VXEVENT_OVER); }
    // Kind 2, or 7 when the previous event of this button was a click too.
    virtual VXWidgetEvent* OnClick(const VXWidgetMouse*)
    {
        const bool again = this->m_event.kind == VXEVENT_CLICK || this->m_event.kind == VXEVENT_REPEATED_CLICK;
        return this->RaiseEvent(again ? VXEVENT_REPEATED_CLICK : VXEVENT_CLICK);
    }
    virtual VXWidgetEvent* OnPress(const VXWidgetMouse*) { return this->RaiseEvent(VXEVENT_OVER); }
    virtual VXWidgetEvent* OnRightClick(const VXWidgetMouse*) { return this->RaiseEvent(VXEVENT_RIGHT_CLICK); }
    // Strictly inside the area and on a pixel of the picture that is not the colour key.
    virtual bool IsHit(const VXGeoPoint2D& point)
    {
        return this->m_area.ContainsStrictly(point) && this->m_renderer.IsOpaqueAt(point - this->m_area.min);
    }
    virtual u32 GetResource() { return this->m_renderer.GetResourceId(); }
    virtual bool SetEnabled(bool enabled)
    {
        this->m_enabled = enabled ? 1 : 0;
        return true;
    }
};
