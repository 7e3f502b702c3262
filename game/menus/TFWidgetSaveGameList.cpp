#include "game/menus/TFWidgetSaveGameList.h"

#include "VXLibNG/VXKeyboardState.h"
#include "VXLibNG/VXWidgetMouse.h"

namespace
{

constexpr u32 kScanReturn = 28;
constexpr u32 kScanUp = 200;
constexpr u32 kScanDown = 208;

bool Counts(const VXKeyboardState& keys, u32 code)
{
    const u32 repeat = keys.GetRepeatState(code);
    return keys.GetKeyState(code) == VXKEY_DOWN && (repeat == VXKEY_REPEAT_UP || repeat == VXKEY_REPEAT_NOW);
}

} // namespace

TFWidgetSaveGameList::TFWidgetSaveGameList()
{
    m_sounds.Add(TFLIST_EVENT_HOVER, 1);
    m_sounds.Add(TFLIST_EVENT_SELECT, 1);
    m_sounds.Add(VXEVENT_CLICK, 0);
}

VXWidgetEvent* TFWidgetSaveGameList::KeySelect(u16 row)
{
    m_selectedRow = row;
    m_hoveredRow = kNone;
    m_keyEvent = VXWidgetEvent{TFLIST_EVENT_SELECT, static_cast<VXWidget*>(this), row, nullptr};
    return &m_keyEvent;
}

VXWidgetEvent* TFWidgetSaveGameList::HandleKeys(const VXWidgetMouse* mouse)
{
    const u16 count = GetRowCount();
    if (!mouse->keys || count == 0 || !m_hasFocus || !m_keysEnabled)
        return nullptr;
    const VXKeyboardState& keys = *mouse->keys;
    const u16 visible = m_renderer.GetVisibleLineCount();
    if (Counts(keys, kScanDown))
    {
        if (m_selectedRow == kNone)
            return KeySelect(StartRow());
        u16 row = m_selectedRow;
        if (row + 1 < count)
        {
            ++row;
            if (row >= m_firstVisibleRow + visible)
                ++m_firstVisibleRow;
        }
        return KeySelect(row);
    }
    if (Counts(keys, kScanUp))
    {
        if (m_selectedRow == kNone)
            return KeySelect(StartRow());
        u16 row = m_selectedRow;
        if (row > 0)
        {
            --row;
            if (row < m_firstVisibleRow)
                --m_firstVisibleRow;
        }
        return KeySelect(row);
    }
    if (Counts(keys, kScanReturn))
    {
        m_keyEvent = VXWidgetEvent{VXEVENT_CLICK, static_cast<VXWidget*>(this), 0, nullptr};
        return &m_keyEvent;
    }
    return nullptr;
}

VXWidgetEvent* TFWidgetSaveGameList::HandleMouse(const VXWidgetMouse* mouse)
{
    if (!mouse)
        return nullptr;
    VXWidgetEvent* keyEvent = HandleKeys(mouse);
    if (keyEvent)
        keyEvent->next = nullptr;
    VXWidgetEvent* events = VXAppendEvents(keyEvent, TFWidgetList::HandleMouse(mouse));
    m_lastSound = m_sounds.Play(events, GetMousePhase(), false);
    return events;
}

VXWidgetEvent* TFWidgetSaveGameList::TakeFocus(bool focus)
{
    VXWidgetEvent* event = nullptr;
    if (focus && GetRowCount() != 0 && m_selectedRow == kNone)
    {
        m_selectedRow = StartRow();
        m_keyEvent = VXWidgetEvent{TFLIST_EVENT_SELECT, static_cast<VXWidget*>(this), m_selectedRow, nullptr};
        event = &m_keyEvent;
    }
    m_hasFocus = focus ? 1 : 0;
    m_lastSound = m_sounds.Play(event, GetMousePhase(), false);
    return event;
}
