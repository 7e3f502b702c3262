/*
 * Each handler dispatches its message, if one is set, before raising the event it returns.
 */
#include "game/interface/TFWidgetTitbitButton.h"

#include "game/start/TFMessenger.h"

namespace
{

void PostTitbitMessage(TFMessage* message)
{
    if (message)
        TFMessenger::Instance().Dispatch(*message);
}

} // namespace

VXWidgetEvent* TFWidgetTitbitButton::OnMouseOver(const VXWidgetMouse*)
{
    PostTitbitMessage(overMessage);
    return RaiseEvent(VXEVENT_OVER);
}

VXWidgetEvent* TFWidgetTitbitButton::OnClick(const VXWidgetMouse* mouse)
{
    PostTitbitMessage(clickMessage);
    // A click can also come from the hot key, so its double release counts like a double click of
    // the mouse. Without a hot key or keyboard state the key reads as idle.
    const u32 key = m_hotKey != 0 && mouse->keys ? mouse->keys->GetKeyState(m_hotKey) : VXKEY_IDLE;
    const bool twice = (mouse->buttons & VXMOUSE_LEFT_DOUBLE_CLICK) != 0 || key == VXKEY_RELEASED_TWICE;
    return RaiseEvent(twice ? VXEVENT_DOUBLE_CLICK : VXEVENT_CLICK);
}

VXWidgetEvent* TFWidgetTitbitButton::OnPress(const VXWidgetMouse*)
{
    PostTitbitMessage(pressMessage);
    return RaiseEvent(VXEVENT_OVER);
}

VXWidgetEvent* TFWidgetTitbitButton::OnRightClick(const VXWidgetMouse*)
{
    PostTitbitMessage(rightClickMessage);
    return RaiseEvent(VXEVENT_RIGHT_CLICK);
}

bool TFWidgetTitbitButton::SetEnabled(bool enabled)
{
    // Only a change from disabled resets the phase; enabling an enabled button leaves it as it is.
    if (enabled && !m_enabled)
        m_mousePhase = VXPHASE_AWAY;
    if (!enabled)
        m_event.kind = VXEVENT_RIGHT_CLICK;
    m_enabled = enabled ? 1 : 0;
    return true;
}
