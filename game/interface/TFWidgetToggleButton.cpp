/*
 * Adds the group rule to a two-state button: the base changes this button's own phase, then the
 * ring in m_next is walked to uncheck the others.
 */
#include "game/interface/TFWidgetToggleButton.h"

VXWidgetEvent* TFWidgetToggleButton::HandleMouse(const VXWidgetMouse* mouse)
{
    VXWidgetEvent* events = TFWidgetButton::HandleMouse(mouse);
    // The phase is read after the base has run, so the others are released only by a click that
    // left this button checked.
    if (m_mousePhase == kIdleChecked && m_next)
        for (const VXWidgetEvent* event = events; event; event = event->next)
            if (event->kind == VXEVENT_CLICK)
            {
                ReleaseOthers();
                break;
            }
    return events;
}

VXWidgetEvent* TFWidgetToggleButton::OnPressedChecked(const VXWidgetMouse* mouse)
{
    VXWidgetEvent* event = TFWidgetButton::OnPressedChecked(mouse);
    // The base has just unchecked the button; phase and flag are set back together.
    if (m_mousePhase == kIdleUnchecked)
    {
        m_mousePhase = kIdleChecked;
        m_checked = 1;
    }
    return event;
}

VXWidgetEvent* TFWidgetToggleButton::Activate()
{
    if (!m_enabled || m_mousePhase != kIdleUnchecked)
        return nullptr;
    VXWidgetEvent* event = TFWidgetButton::Activate();
    ReleaseOthers();
    return event;
}

void TFWidgetToggleButton::ReleaseOthers()
{
    // Stops at a null link as well as back at this button.
    for (TFWidgetToggleButton* other = m_next; other && other != this; other = other->m_next)
        if (other->m_mousePhase == kIdleChecked)
        {
            other->m_mousePhase = kIdleUnchecked;
            other->m_checked = 0;
        }
}
