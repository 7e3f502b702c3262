/*
 * Adds keyboard focus and menu sounds to the two-column list. HandleMouse takes the navigation
 * keys first and the mouse second, then plays the sound for the joined event chain.
 */
#include "game/interface/TFWidgetFocusColumnList.h"

#include "VXLibNG/VXWidgetMouse.h"

TFWidgetFocusColumnList::TFWidgetFocusColumnList()
{
    m_sounds.Add(TFLIST_EVENT_HOVER, 1);
    m_sounds.Add(TFLIST_EVENT_SELECT, 1);
    m_sounds.Add(VXEVENT_CLICK, 0);
}

VXWidgetEvent* TFWidgetFocusColumnList::HandleKeysAndMouse(const VXWidgetMouse* mouse)
{
    // Without focus, or with the keys switched off, the mouse is still handled, so the list stays
    // usable by pointer.
    VXWidgetEvent* keyEvent = m_hasFocus && m_keysEnabled ? HandleNavigationKeys(mouse, m_keyEvent) : nullptr;
    return VXAppendEvents(keyEvent, TFWidgetColumnList::HandleMouse(mouse));
}

VXWidgetEvent* TFWidgetFocusColumnList::HandleMouse(const VXWidgetMouse* mouse)
{
    if (!mouse)
        return nullptr;
    VXWidgetEvent* events = HandleKeysAndMouse(mouse);
    m_lastSound = m_sounds.Play(events, GetMousePhase(), events != nullptr);
    return events;
}

VXWidgetEvent* TFWidgetFocusColumnList::TakeFocus(bool focus)
{
    VXWidgetEvent* event = SelectOnFocus(focus, m_keyEvent);
    m_hasFocus = focus ? 1 : 0;
    m_lastSound = m_sounds.Play(event, GetMousePhase(), false);
    return event;
}
