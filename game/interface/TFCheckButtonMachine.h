/*
 * Turns mouse and hot key input into a checked flag, a phase and widget events. HandleMouse tries
 * the hot key first, then the pointer, and falls back to Rest when neither applies; GetState later
 * maps the phase to a picture number. The flag and the phase are separate, so code that changes
 * m_checked must also move the phase, as Toggle and SetChecked do.
 */
#pragma once

#include "VXLibNG/VXWidgetPushButton.h"

// The two-state button over any renderer base: a click toggles it. Phases: 5 over and unchecked,
// 6 idle and unchecked, 7 pressed showing the unchecked look, 8 over and checked, 9 idle and
// checked, 10 pressed showing the checked look. A held hot key shows the look the button will
// take; a held mouse button shows the current one. Pictures: 0 disabled, 1 unchecked, 2 unchecked
// under the mouse, 3 checked, 4 checked under the mouse.
template <class Base> class TFCheckButtonMachine : public VXWidgetPushButton<Base>
{
public:
    static constexpr u32 kOverUnchecked = 5;
    static constexpr u32 kIdleUnchecked = 6;
    static constexpr u32 kPressedUnchecked = 7;
    static constexpr u32 kOverChecked = 8;
    static constexpr u32 kIdleChecked = 9;
    static constexpr u32 kPressedChecked = 10;

    TFCheckButtonMachine() { this->m_mousePhase = kIdleUnchecked; }

    VXWidgetEvent* HandleMouse(const VXWidgetMouse* mouse) override
    {
        if (!this->m_enabled)
        {
            // A disabled button reacts only to let its tooltip show, and only if it has a disabled
            // picture to be hit on.
            if (this->m_tooltipOn && this->IsHit(mouse->position) && this->m_renderer.PictureForState(0) != 0)
                return this->RaiseEvent(VXEVENT_DISABLED_OVER);
            return nullptr;
        }
        if (this->m_hotKey != 0 && mouse->keys)
        {
            const u32 key = mouse->keys->GetKeyState(this->m_hotKey);
            if (key == VXKEY_DOWN)
            {
                // The phase runs ahead of the flag here: an unchecked button goes to
                // kPressedChecked and GetState gives 3, while m_checked stays 0 until the key is
                // released.
                this->m_mousePhase = m_checked ? kPressedUnchecked : kPressedChecked;
                return this->OnPress(mouse);
            }
            if (key == VXKEY_RELEASED || key == VXKEY_RELEASED_TWICE)
            {
                Toggle();
                return this->OnClick(mouse);
            }
        }
        if (this->IsHit(mouse->position))
        {
            if (mouse->buttons & VXMOUSE_LEFT_HELD)
            {
                this->m_mousePhase = m_checked ? kPressedChecked : kPressedUnchecked;
                return this->OnPress(mouse);
            }
            // A double click reports the current state without toggling, so a fast second click
            // does not undo the first.
            if (mouse->buttons & VXMOUSE_LEFT_DOUBLE_CLICK)
                return this->RaiseEvent(VXEVENT_REPEATED_CLICK, m_checked ? 1 : 0);
            if (mouse->buttons & VXMOUSE_LEFT_CLICK)
            {
                // The toggle comes before OnClick because the event carries the new state as its
                // parameter.
                Toggle();
                return this->OnClick(mouse);
            }
            if (mouse->buttons & (VXMOUSE_RIGHT_CLICK | VXMOUSE_RIGHT_DOUBLE_CLICK))
                return this->OnRightClick(mouse);
            if (this->m_hoverEvents)
            {
                this->m_mousePhase = m_checked ? kOverChecked : kOverUnchecked;
                return this->OnMouseOver(mouse);
            }
        }
        // Reached when the pointer is elsewhere, and also when it is over the button with hover
        // events off.
        Rest();
        return nullptr;
    }

    u32 GetState() override
    {
        if (!this->m_enabled)
            return 0;
        u32 state = 0;
        switch (this->m_mousePhase)
        {
        case kOverUnchecked:
            state = this->m_hoverEvents ? 2 : 1;
            break;
        case kOverChecked:
            state = this->m_hoverEvents ? 4 : 3;
            break;
        case kIdleChecked:
        case kPressedChecked:
            state = 3;
            break;
        default:
            state = 1;
            break;
        }
        // With the idle picture switched off, 255 is returned in place of 1 or 3; the hover
        // pictures 2 and 4 and the disabled picture 0 are not affected.
        if ((state == 1 || state == 3) && !this->m_showIdlePicture)
            return 255;
        return state;
    }

    VXWidgetEvent* OnClick(const VXWidgetMouse*) override
    {
        // A click that finds the previous event still a click is reported as a repeated one.
        const bool again = this->m_event.kind == VXEVENT_CLICK || this->m_event.kind == VXEVENT_REPEATED_CLICK;
        return this->RaiseEvent(again ? VXEVENT_REPEATED_CLICK : VXEVENT_CLICK, m_checked ? 1 : 0);
    }
    // Stores the flag only; the phase stays.
    bool SetEnabled(bool enabled) override
    {
        this->m_enabled = enabled ? 1 : 0;
        return true;
    }

    // A menu showing a setting: no event.
    void SetChecked(bool on)
    {
        // Acts only on a change, and moves only the over and idle phases; a pressed phase is left
        // for HandleMouse to end.
        if (on && !m_checked)
        {
            m_checked = 1;
            if (this->m_mousePhase == kOverUnchecked)
                this->m_mousePhase = kOverChecked;
            else if (this->m_mousePhase == kIdleUnchecked)
                this->m_mousePhase = kIdleChecked;
        }
        else if (!on && m_checked)
        {
            m_checked = 0;
            // Forgets an earlier click, so the next one is reported as VXEVENT_CLICK and not as
            // repeated.
            this->m_event.kind = VXEVENT_OVER;
            if (this->m_mousePhase == kOverChecked)
                this->m_mousePhase = kOverUnchecked;
            else if (this->m_mousePhase == kIdleChecked)
                this->m_mousePhase = kIdleUnchecked;
        }
    }
    bool IsChecked() const { return m_checked != 0; }

protected:
    void Toggle()
    {
        m_checked = m_checked ? 0 : 1;
        this->m_mousePhase = m_checked ? kIdleChecked : kIdleUnchecked;
    }
    // Drops the over or pressed look but keeps the checked or unchecked side that the phase was
    // showing.
    void Rest()
    {
        if (this->m_mousePhase == kOverUnchecked || this->m_mousePhase == kPressedUnchecked)
            this->m_mousePhase = kIdleUnchecked;
        else if (this->m_mousePhase == kOverChecked || this->m_mousePhase == kPressedChecked)
            this->m_mousePhase = kIdleChecked;
    }

    u8 m_checked = 0;
};
