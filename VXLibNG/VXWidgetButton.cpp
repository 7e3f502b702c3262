/*
 * Turns a frame's mouse and hot key input into at most one event and keeps the mouse phase that
 * GetState maps to a picture. HandleMouse runs down a fixed list of tests, and an enabled button
 * leaves through the first that matches. The kind left in m_event by the last raise is state too:
 * OnClick reads it to tell a first click from a repeated one.
 */
#include "VXLibNG/VXWidgetButton.h"

#include "VXLibNG/VXKeyboardState.h"
#include "VXLibNG/VXMouseCursor.h"
#include "VXLibNG/VXWidgetMouse.h"

VXWidgetEvent* VXWidgetButton::HandleMouse(const VXWidgetMouse* mouse)
{
    if (!m_enabled)
    {
        // A disabled button keeps its phase and can raise nothing but this event.
        if (m_tooltipOn && IsHit(mouse->position) && m_renderer.PictureForState(0) != 0)
            return RaiseEvent(VXEVENT_DISABLED_OVER);
        return nullptr;
    }
    // The order of the tests is binding: the hot key wins over the mouse, a held button over a
    // click of the same frame.
    if (m_hotKey != 0 && mouse->keys)
    {
        const u32 key = mouse->keys->GetKeyState(m_hotKey);
        if (key == VXKEY_DOWN)
        {
            m_mousePhase = VXPHASE_PRESSED;
            return OnPress(mouse);
        }
        if (key == VXKEY_RELEASED || key == VXKEY_RELEASED_TWICE)
        {
            m_mousePhase = VXPHASE_CLICKED;
            return OnClick(mouse);
        }
    }
    if (IsHit(mouse->position))
    {
        if (mouse->buttons & VXMOUSE_LEFT_HELD)
        {
            m_mousePhase = VXPHASE_PRESSED;
            return OnPress(mouse);
        }
        if (mouse->buttons & (VXMOUSE_LEFT_CLICK | VXMOUSE_LEFT_DOUBLE_CLICK))
        {
            m_mousePhase = VXPHASE_CLICKED;
            return OnClick(mouse);
        }
        if (mouse->buttons & (VXMOUSE_RIGHT_CLICK | VXMOUSE_RIGHT_DOUBLE_CLICK))
        {
            m_mousePhase = VXPHASE_OVER;
            return OnRightClick(mouse);
        }
        if (m_hoverEvents)
        {
            m_mousePhase = VXPHASE_OVER;
            return OnMouseOver(mouse);
        }
        return nullptr;
    }
    if (m_mousePhase != VXPHASE_AWAY)
    {
        // Reset so that leaving is raised once. A hot key released with the mouse elsewhere also
        // ends here on a later frame, because it left the phase at CLICKED.
        m_mousePhase = VXPHASE_AWAY;
        return OnMouseLeave(mouse);
    }
    return nullptr;
}

u32 VXWidgetButton::GetState()
{
    if (!m_enabled)
        return 0;
    switch (m_mousePhase)
    {
    case VXPHASE_AWAY:
        return m_showIdlePicture ? 1 : 255;
    case VXPHASE_OVER:
        return 2;
    default:
        return 3;
    }
}

VXWidgetEvent* VXWidgetButton::OnMouseLeave(const VXWidgetMouse*)
{
    return RaiseEvent(VXEVENT_LEAVE);
}

VXWidgetEvent* VXWidgetButton::OnMouseOver(const VXWidgetMouse*)
{
    return RaiseEvent(VXEVENT_OVER);
}

VXWidgetEvent* VXWidgetButton::OnClick(const VXWidgetMouse*)
{
    // Read before RaiseEvent overwrites the kind. An event in between, such as OVER from hovering
    // or holding, makes the next click a plain one.
    const bool again = m_event.kind == VXEVENT_CLICK || m_event.kind == VXEVENT_REPEATED_CLICK;
    return RaiseEvent(again ? VXEVENT_REPEATED_CLICK : VXEVENT_CLICK);
}

VXWidgetEvent* VXWidgetButton::OnPress(const VXWidgetMouse*)
{
    return RaiseEvent(VXEVENT_OVER);
}

VXWidgetEvent* VXWidgetButton::OnRightClick(const VXWidgetMouse*)
{
    return RaiseEvent(VXEVENT_RIGHT_CLICK);
}

bool VXWidgetButton::IsHit(const VXGeoPoint2D& point)
{
    // The picture is asked only about points inside the area, relative to its corner: with min
    // (100, 50), point (110, 55) looks up (10, 5).
    return m_area.ContainsStrictly(point) && m_renderer.IsOpaqueAt(point - m_area.min);
}

bool VXWidgetButton::SetEnabled(bool enabled)
{
    m_enabled = enabled ? 1 : 0;
    return true;
}
