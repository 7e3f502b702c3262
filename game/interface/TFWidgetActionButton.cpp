/*
 * Turns mouse input into a selected state, a message for the game and an event for the caller.
 * HandleMouse settles m_checked and m_mousePhase first and then calls one of the On handlers,
 * which go through Post; a left click also releases the rest of the ring. GetState later derives
 * the picture from the same two fields. Select and Release change the selection from outside,
 * without message or event.
 */
#include "game/interface/TFWidgetActionButton.h"

#include "game/start/TFMessenger.h"

VXWidgetEvent* TFWidgetActionButton::Post(TFMessage* message, u32 kind)
{
    // A null message skips only the dispatch; the event is still raised.
    if (message)
        TFMessenger::Instance().Dispatch(*message);
    return RaiseEvent(kind);
}

// Sets only the flag; the phase follows when HandleMouse next finds the pointer over the button.
void TFWidgetActionButton::Select()
{
    m_checked = 1;
}

void TFWidgetActionButton::Release()
{
    if (!m_checked)
        return;
    m_checked = 0;
    if (m_mousePhase == kIdleChecked)
        m_mousePhase = kIdleUnchecked;
    else if (m_mousePhase == kOverChecked)
        m_mousePhase = kOverUnchecked;
}

void TFWidgetActionButton::ReleaseRing(TFWidgetActionButton* from, TFWidgetActionButton* end)
{
    // The ring is closed, but a button outside any ring must not loop forever.
    for (u32 guard = 0; from && from != end && guard < 64; ++guard)
    {
        from->Release();
        from = from->ringNext;
    }
}

VXWidgetEvent* TFWidgetActionButton::HandleMouse(const VXWidgetMouse* mouse)
{
    // The box test comes first, so the picture is asked only about points within the area, given
    // relative to its corner.
    const bool over = m_area.ContainsStrictly(mouse->position) && m_renderer.IsOpaqueAt(mouse->position - m_area.min);
    if (!m_enabled)
    {
        // A disabled button explains itself under the mouse even without its tooltip flag.
        if (over && m_renderer.PictureForState(0) != 0)
            return RaiseEvent(VXEVENT_DISABLED_OVER);
        return nullptr;
    }
    // The key works wherever the pointer is, but a disabled button has already returned above.
    if (m_hotKey != 0 && mouse->keys && mouse->keys->GetKeyState(m_hotKey) == VXKEY_RELEASED)
    {
        m_checked = 1;
        if (m_mousePhase == kIdleChecked)
            return OnClickSelected(mouse);
        m_mousePhase = kIdleChecked;
        return OnClick(mouse);
    }
    if (over)
    {
        const u32 buttons = mouse->buttons;
        // Compared for equality, so a click that arrives together with another button bit falls
        // through to the hover case.
        if (buttons == VXMOUSE_LEFT_CLICK)
        {
            if (m_checked)
                return OnClickSelected(mouse);
            m_checked = 1;
            m_mousePhase = kIdleChecked;
            return OnClick(mouse);
        }
        if (buttons == VXMOUSE_LEFT_DOUBLE_CLICK)
        {
            m_checked = 1;
            // The phase is tested here and not the flag, since the flag has just been set.
            if (m_mousePhase == kIdleChecked)
                return OnClickSelected(mouse);
            m_mousePhase = kIdleChecked;
            return OnClick(mouse);
        }
        if (buttons == VXMOUSE_RIGHT_CLICK)
        {
            if (!m_checked)
                return OnRightClickIdle(mouse);
            m_checked = 0;
            m_mousePhase = kOverUnchecked;
            return OnRightClick(mouse);
        }
        if (buttons == VXMOUSE_RIGHT_DOUBLE_CLICK)
            return OnRightDoubleClick(mouse);
        m_mousePhase = m_checked ? kOverChecked : kOverUnchecked;
        return OnMouseOver(mouse);
    }
    Rest();
    return nullptr;
}

u32 TFWidgetActionButton::GetState()
{
    if (!m_enabled)
        return 0;
    u32 state = 1;
    switch (m_mousePhase)
    {
    case kOverUnchecked:
    case kOverChecked:
        if (m_hoverEvents)
            state = m_checked ? 4 : 2;
        else
            state = m_checked ? 3 : 1;
        break;
    case kIdleChecked:
    case kPressedChecked:
        state = 3;
        break;
    default:
        state = 1;
        break;
    }
    // States 1 and 3 also cover a hovered button without m_hoverEvents, which therefore gives 255
    // as well.
    if ((state == 1 || state == 3) && !m_showIdlePicture)
        return 255;
    return state;
}

VXWidgetEvent* TFWidgetActionButton::OnClick(const VXWidgetMouse*)
{
    VXWidgetEvent* event = Post(clickMessage, VXEVENT_CLICK);
    // Starting at the neighbour and ending at this button releases the others and keeps this one
    // selected.
    ReleaseRing(ringNext, this);
    return event;
}

VXWidgetEvent* TFWidgetActionButton::OnClickSelected(const VXWidgetMouse*)
{
    VXWidgetEvent* event = Post(clickSelectedMessage, kEventClickSelected);
    ReleaseRing(ringNext, this);
    return event;
}

VXWidgetEvent* TFWidgetActionButton::OnRightClick(const VXWidgetMouse*)
{
    return Post(rightClickSelectedMessage, VXEVENT_RIGHT_CLICK);
}

VXWidgetEvent* TFWidgetActionButton::OnRightClickIdle(const VXWidgetMouse*)
{
    return Post(rightClickIdleMessage, kEventRightClickIdle);
}

VXWidgetEvent* TFWidgetActionButton::OnRightDoubleClick(const VXWidgetMouse*)
{
    return Post(rightDoubleClickMessage, kEventRightDoubleClick);
}
