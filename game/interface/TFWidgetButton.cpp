/*
 * Runs a menu button as a state machine with six phases: idle, over and pressed, each unchecked or
 * checked. HandleMouse passes the input to the handler of the current phase, which moves the
 * phase, keeps m_checked in step, sets or releases the mouse capture and returns an event or null;
 * the sound comes last. Activate toggles the button from the keyboard without the over and pressed
 * phases. GetState puts a key press and then the focus ahead of the mouse phase.
 */
#include "game/interface/TFWidgetButton.h"

#include "VXLibNG/VXMouseCursor.h"
#include "VXLibNG/VXSoundSeam.h"
#include "VXLibNG/VXWidgetManager.h"
#include "VXLibNG/VXWidgetMouse.h"
#include "game/interface/TFUIRendererMenuButton.h"

namespace
{

constexpr u16 kClickOrDouble = VXMOUSE_LEFT_CLICK | VXMOUSE_LEFT_DOUBLE_CLICK;

} // namespace

TFWidgetButton::TFWidgetButton()
{
    m_sounds.entries[VXEVENT_OVER] = 1;
    m_sounds.entries[VXEVENT_CLICK] = 0;
}

bool TFWidgetButton::Create(TFMenuLayout* layout, const std::u16string& text, const VXGeoPoint2D& position,
                            u32 resource)
{
    TFWidgetCheckTextButton::Create(text, VXGeoBoundingBox2D(position, position), 0, resource);
    m_renderer.SetStyle(layout);
    return true;
}

bool TFWidgetButton::IsHit(const VXGeoPoint2D& point)
{
    return m_area.ContainsStrictly(point) && m_renderer.IsOpaqueAt(point - m_area.min);
}

// Lets the button follow a drag after the pointer has left it; ReleaseCaptures has to end this
// once the mouse button is up.
void TFWidgetButton::Capture(const VXWidgetMouse* mouse)
{
    if (mouse->manager)
        mouse->manager->SetCapturedWidget(this);
}

void TFWidgetButton::ReleaseCaptures(const VXWidgetMouse* mouse)
{
    if (!mouse->manager)
        return;
    mouse->manager->SetCapturedWidget(nullptr);
    mouse->manager->SetCapturedWindow(nullptr);
}

VXWidgetEvent* TFWidgetButton::HandleMouse(const VXWidgetMouse* mouse)
{
    VXWidgetEvent* event = nullptr;
    switch (m_mousePhase)
    {
    case kIdleUnchecked:
        event = OnIdleUnchecked(mouse);
        break;
    case kOverUnchecked:
        event = OnOverUnchecked(mouse);
        break;
    case kPressedUnchecked:
        event = OnPressedUnchecked(mouse);
        break;
    case kIdleChecked:
        event = OnIdleChecked(mouse);
        break;
    case kOverChecked:
        event = OnOverChecked(mouse);
        break;
    case kPressedChecked:
        event = OnPressedChecked(mouse);
        break;
    default:
        break;
    }
    // Called after the handler, so the sound table gets the new phase, and also when the event is
    // null.
    VXSoundSeam::Get().PlayWidgetSound(m_sounds, event, m_mousePhase, false);
    return event;
}

VXWidgetEvent* TFWidgetButton::OnIdleUnchecked(const VXWidgetMouse* mouse)
{
    // A pointer that arrives with the left button held is ignored, so a drag begun elsewhere
    // cannot press this button.
    if (m_enabled && IsHit(mouse->position) && !(mouse->buttons & VXMOUSE_LEFT_HELD))
    {
        m_mousePhase = kOverUnchecked;
        return RaiseEvent(VXEVENT_OVER);
    }
    return nullptr;
}

VXWidgetEvent* TFWidgetButton::OnOverUnchecked(const VXWidgetMouse* mouse)
{
    if (IsHit(mouse->position))
    {
        if (mouse->buttons & VXMOUSE_LEFT_HELD)
        {
            m_mousePhase = kPressedUnchecked;
            Capture(mouse);
        }
        return nullptr;
    }
    // While the button is held outside, phase and capture stay, so dragging back in presses it
    // again; only letting go outside returns it to idle.
    if (!(mouse->buttons & VXMOUSE_LEFT_HELD))
    {
        m_mousePhase = kIdleUnchecked;
        m_checked = 0;
        if (mouse->buttons & kClickOrDouble)
            ReleaseCaptures(mouse);
    }
    return nullptr;
}

VXWidgetEvent* TFWidgetButton::OnPressedUnchecked(const VXWidgetMouse* mouse)
{
    if (IsHit(mouse->position))
    {
        if (mouse->buttons & kClickOrDouble)
        {
            m_mousePhase = kIdleChecked;
            m_checked = 1;
            ReleaseCaptures(mouse);
            return RaiseEvent(VXEVENT_CLICK);
        }
        return nullptr;
    }
    if (mouse->buttons & VXMOUSE_LEFT_HELD)
    {
        // Dragging off steps back to the over phase but keeps the capture, so OnOverUnchecked sees
        // either the return or the release.
        m_mousePhase = kOverUnchecked;
        m_checked = 0;
    }
    return nullptr;
}

VXWidgetEvent* TFWidgetButton::OnIdleChecked(const VXWidgetMouse* mouse)
{
    if (m_enabled && IsHit(mouse->position) && !(mouse->buttons & VXMOUSE_LEFT_HELD))
    {
        m_mousePhase = kOverChecked;
        return RaiseEvent(VXEVENT_OVER);
    }
    return nullptr;
}

VXWidgetEvent* TFWidgetButton::OnOverChecked(const VXWidgetMouse* mouse)
{
    if (IsHit(mouse->position))
    {
        if (mouse->buttons & VXMOUSE_LEFT_HELD)
        {
            m_mousePhase = kPressedChecked;
            Capture(mouse);
        }
        return nullptr;
    }
    if (!(mouse->buttons & VXMOUSE_LEFT_HELD))
    {
        m_mousePhase = kIdleChecked;
        m_checked = 1;
        if (mouse->buttons & kClickOrDouble)
            ReleaseCaptures(mouse);
    }
    return nullptr;
}

VXWidgetEvent* TFWidgetButton::OnPressedChecked(const VXWidgetMouse* mouse)
{
    if (IsHit(mouse->position))
    {
        if (!(mouse->buttons & kClickOrDouble))
            return nullptr;
        // A release with only the double-click bit counts as a double click; with the plain click
        // bit set it is a single click and unchecks.
        const bool doubleClick = (mouse->buttons & VXMOUSE_LEFT_CLICK) == 0;
        m_mousePhase = doubleClick ? kIdleChecked : kIdleUnchecked;
        m_checked = doubleClick ? 1 : 0;
        ReleaseCaptures(mouse);
        VXWidgetEvent* event = RaiseEvent(VXEVENT_REPEATED_CLICK);
        if (doubleClick)
        {
            // A member holds the second event because the returned chain is read after this method
            // ends; the next double click overwrites it.
            m_secondEvent.kind = VXEVENT_DOUBLE_CLICK;
            m_secondEvent.sender = this;
            m_secondEvent.param = 0;
            m_secondEvent.next = nullptr;
            event->next = &m_secondEvent;
        }
        return event;
    }
    if (mouse->buttons & VXMOUSE_LEFT_HELD)
        m_mousePhase = kOverChecked;
    return nullptr;
}

u32 TFWidgetButton::GetState()
{
    if (m_pressedByKey)
        return 3;
    if (m_focused)
        return 2;
    return TFWidgetCheckTextButton::GetState();
}

VXWidgetEvent* TFWidgetButton::Activate()
{
    if (!m_enabled)
        return nullptr;
    // The phase decides here, not m_checked, and both ways end in an idle phase.
    if (m_mousePhase == kIdleChecked)
    {
        m_checked = 0;
        m_mousePhase = kIdleUnchecked;
        return RaiseEvent(VXEVENT_REPEATED_CLICK);
    }
    m_checked = 1;
    m_mousePhase = kIdleChecked;
    return RaiseEvent(VXEVENT_CLICK);
}

VXWidgetEvent* TFWidgetButton::SetFocus(bool focus)
{
    m_focused = focus ? 1 : 0;
    // The focus flag is kept even for a disabled button; an event comes only when an enabled one
    // gains the focus.
    return m_enabled && focus ? RaiseEvent(VXEVENT_REPEATED_CLICK) : nullptr;
}

// Affects the picture alone: phase and m_checked stay as they are and no event is raised.
void TFWidgetButton::SetPressedLook(bool pressed)
{
    if (m_enabled)
        m_pressedByKey = pressed ? 1 : 0;
}
