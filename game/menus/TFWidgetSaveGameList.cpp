/*
 * Chains the keyboard's event with the list's mouse events, then picks one menu sound for the
 * whole chain.
 */
#include "game/menus/TFWidgetSaveGameList.h"

#include "VXLibNG/VXWidgetMouse.h"

TFWidgetSaveGameList::TFWidgetSaveGameList()
{
    m_sounds.Add(TFLIST_EVENT_HOVER, 1);
    m_sounds.Add(TFLIST_EVENT_SELECT, 1);
    m_sounds.Add(VXEVENT_CLICK, 0);
}

VXWidgetEvent* TFWidgetSaveGameList::HandleMouse(const VXWidgetMouse* mouse)
{
    if (!mouse)
        return nullptr;
    // The key event has its own record, apart from the list's, so both can be linked. TakeFocus
    // writes the same record and overwrites an earlier event.
    VXWidgetEvent* keyEvent = m_hasFocus && m_keysEnabled ? HandleNavigationKeys(mouse, m_keyEvent) : nullptr;
    VXWidgetEvent* events = VXAppendEvents(keyEvent, TFWidgetList::HandleMouse(mouse));
    m_lastSound = m_sounds.Play(events, GetMousePhase(), false);
    return events;
}

VXWidgetEvent* TFWidgetSaveGameList::TakeFocus(bool focus)
{
    VXWidgetEvent* event = SelectOnFocus(focus, m_keyEvent);
    m_hasFocus = focus ? 1 : 0;
    m_lastSound = m_sounds.Play(event, GetMousePhase(), false);
    return event;
}
