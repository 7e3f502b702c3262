/*
 * Turns pointer, keyboard and focus input into the events and sounds of a menu button. The mouse
 * phase and the focus look are kept apart, and GetState merges them into the picture to draw.
 * HandleMouse follows a press until its release with the widget captured, and Activate and
 * SetFocus raise events for the focus manager without changing the mouse phase.
 */
#include "game/interface/TFWidgetMenuButton.h"

#include "VXLibNG/VXMouseCursor.h"
#include "VXLibNG/VXSoundSeam.h"
#include "VXLibNG/VXWidgetManager.h"
#include "VXLibNG/VXWidgetMouse.h"

#include <algorithm>

namespace
{

void ClearCaptures(const VXWidgetMouse* mouse)
{
    if (!mouse->manager)
        return;
    mouse->manager->SetCapturedWidget(nullptr);
    mouse->manager->SetCapturedWindow(nullptr);
}

} // namespace

TFWidgetMenuButton::TFWidgetMenuButton()
{
    m_sounds.entries[VXEVENT_OVER] = 1;
    m_sounds.entries[VXEVENT_CLICK] = 0;
}

bool TFWidgetMenuButton::Create(TFMenuLayout* layout, const std::u16string& text, u32 resource)
{
    const VXGeoBoundingBox2D empty(VXGeoPoint2D(0, 0), VXGeoPoint2D(0, 0));
    TFWidgetMenuButtonBase::Create(text, empty, 0, resource);
    m_renderer.SetStyle(layout);
    return true;
}

bool TFWidgetMenuButton::IsHit(const VXGeoPoint2D& point)
{
    // The opacity test takes a point relative to the button's corner, so transparent parts of the
    // picture do not react.
    return m_area.ContainsStrictly(point) && m_renderer.IsOpaqueAt(point - m_area.min);
}

bool TFWidgetMenuButton::SetEnabled(bool enabled)
{
    m_enabled = enabled ? 1 : 0;
    return true;
}

VXWidgetEvent* TFWidgetMenuButton::HandleMouse(const VXWidgetMouse* mouse)
{
    VXWidgetEvent* event = nullptr;
    if (m_enabled)
    {
        const bool hit = IsHit(mouse->position);
        const bool held = (mouse->buttons & VXMOUSE_LEFT_HELD) != 0;
        switch (m_mousePhase)
        {
        case kIdle:
            // The pointer must arrive with the left button up; a press begun elsewhere and dragged
            // onto the button does not press it.
            if (hit && !held)
                m_mousePhase = kOver;
            break;
        case kOver:
            if (hit && held)
            {
                m_mousePhase = kPressedOver;
                if (mouse->manager)
                    mouse->manager->SetCapturedWidget(this);
            }
            else if (hit)
                event = RaiseEvent(VXEVENT_OVER);
            else
                m_mousePhase = kIdle;
            break;
        case kPressedOver:
            // A release over the button is the click; one outside, in kPressedOutside, ends the
            // press without an event. Both drop the captures.
            if (hit && (mouse->buttons & (VXMOUSE_LEFT_CLICK | VXMOUSE_LEFT_DOUBLE_CLICK)))
            {
                ClearCaptures(mouse);
                m_mousePhase = kOver;
                event = RaiseEvent(VXEVENT_CLICK);
            }
            else if (!hit)
                m_mousePhase = kPressedOutside;
            break;
        case kPressedOutside:
            if (hit)
                m_mousePhase = kPressedOver;
            else if (mouse->buttons & VXMOUSE_LEFT_CLICK)
            {
                ClearCaptures(mouse);
                m_mousePhase = kIdle;
            }
            break;
        default:
            break;
        }
    }
    VXSoundSeam::Get().PlayWidgetSound(m_sounds, event, m_mousePhase, false);
    return event;
}

u32 TFWidgetMenuButton::GetState()
{
    if (!m_enabled)
        return 0;
    // The phase and look constants share one scale, so the larger wins: kOver (1) with
    // kPressedByKey (3) gives state 3, and kIdle (0) with kFocused (1) gives 2.
    switch (std::max(m_mousePhase, m_focusLook))
    {
    case kIdle:
        return 1;
    case kOver:
        return m_hoverSuppressed ? 1 : 2;
    case kPressedOutside:
        return 2;
    default:
        return 3;
    }
}

VXWidgetEvent* TFWidgetMenuButton::Activate()
{
    if (!m_enabled)
        return nullptr;
    VXWidgetEvent* event = RaiseEvent(VXEVENT_CLICK);
    VXSoundSeam::Get().PlayWidgetSound(m_sounds, event, m_mousePhase, false);
    return event;
}

VXWidgetEvent* TFWidgetMenuButton::SetFocus(bool focus)
{
    // The look is stored even for a disabled button, so it shows the focus once enabled, though no
    // event is raised.
    m_focusLook = focus ? kFocused : kNoFocus;
    if (!m_enabled)
        return nullptr;
    VXWidgetEvent* event = focus ? RaiseEvent(VXEVENT_OVER) : nullptr;
    VXSoundSeam::Get().PlayWidgetSound(m_sounds, event, m_focusLook, false);
    return event;
}
