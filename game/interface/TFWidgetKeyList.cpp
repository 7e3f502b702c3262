/*
 * Shows the bindable actions with their keys and lets a row be rebound. HandleMouse drives it: a
 * click or a released Return calls StartBinding, which empties the row's slot, and TakeKey then
 * looks in each step for a key going down. m_bindingRow holds the waiting row, kNone when none
 * waits. Changes go straight into the TFKeyConfig, whose pointer is kept and not owned, and a
 * selection that moves away brings the old key back.
 */
#include "game/interface/TFWidgetKeyList.h"

#include "VXLibNG/VXFocusOwner.h"
#include "VXLibNG/VXKeyboardState.h"
#include "VXLibNG/VXMouseCursor.h"
#include "VXLibNG/VXWidgetMouse.h"
#include "VXLibNG/WinToolbox.h"
#include "game/start/TFKeyConfig.h"
#include "platform/KeyCodes.h"
#include "platform/KeyLayout.h"

#include <map>

namespace
{

constexpr u32 kKeyListScanReturn = 28;

// Scan codes with a name text of their own.
const std::map<u16, u32>& NamedKeys()
{
    static const std::map<u16, u32> names = [] {
        std::map<u16, u32> m = {
            {0, 233},   {1, 190},   {14, 189},  {15, 225},  {28, 203},  {29, 186},  {42, 183},
            {54, 184},  {55, 206},  {56, 223},  {57, 188},  {58, 185},  {69, 204},  {70, 231},
            {71, 210},  {72, 211},  {73, 212},  {74, 207},  {75, 213},  {76, 214},  {77, 215},
            {78, 208},  {79, 216},  {80, 217},  {81, 218},  {82, 219},  {83, 220},  {87, 201},
            {88, 202},  {156, 209}, {157, 187}, {181, 205}, {183, 230}, {184, 224}, {197, 232},
            {199, 228}, {200, 179}, {201, 226}, {203, 181}, {205, 182}, {207, 229}, {208, 180},
            {209, 227}, {210, 221}, {211, 222},
        };
        // Codes 59 to 68 follow the text ids in step: f = 9 gives code 68 and text 200.
        for (u16 f = 0; f < 10; ++f) // F1 .. F10
            m[static_cast<u16>(59 + f)] = 191u + f;
        return m;
    }();
    return names;
}

} // namespace

TFWidgetKeyList::TFWidgetKeyList()
{
    m_sounds.Add(static_cast<i32>(kEventBound), 0);
}

bool TFWidgetKeyList::GetKeyName(u16 code, std::u16string& text)
{
    text.clear();
    const auto named = NamedKeys().find(code);
    if (named != NamedKeys().end())
    {
        text = ::GetText(named->second);
        return true;
    }
    // A code from a damaged profile names no key.
    if (code > 255)
        return true;
    const u32 character = platform::KeyLayout::Character(static_cast<u8>(code), platform::KeyModifiers{});
    // The text holds 16-bit units, so a character that needs two of them leaves the name empty, as
    // does 0.
    if (character != 0 && character < 0x10000)
        text.push_back(static_cast<char16_t>(character));
    return true;
}

bool TFWidgetKeyList::IsReservedKey(u16 code)
{
    switch (code)
    {
    case KeyCode::Escape:
    case KeyCode::F10:
    case KeyCode::Scroll:
    case KeyCode::F11:
    case KeyCode::NumpadEnter:
    case KeyCode::SysRq:
    case KeyCode::Home:
    case KeyCode::LWin:
    case KeyCode::RWin:
    case KeyCode::Apps:
        return true;
    default:
        return false;
    }
}

void TFWidgetKeyList::SetKeyConfig(TFKeyConfig* config)
{
    // Giving the same configuration again rebuilds nothing; after changing its contents from
    // outside, call Refresh.
    if (config == m_config)
        return;
    m_config = config;
    Refresh();
}

u16* TFWidgetKeyList::SlotKey(u16 row)
{
    return m_config && row < TFKeyConfig::GetBindingCount() ? m_config->GetKeyPtr(row) : nullptr;
}

void TFWidgetKeyList::Refresh()
{
    ClearRows();
    ResetView();
    if (m_config)
        for (u16 slot = 0; slot < TFKeyConfig::GetBindingCount(); ++slot)
        {
            const std::u16string name = ::GetText(kFirstActionText + slot);
            std::u16string key;
            GetKeyName(*m_config->GetKeyPtr(slot), key);
            AddRow(name + u"|" + key, name, 0);
        }
    m_fullRedraw[0] = m_fullRedraw[1] = 1;
    m_modified = 0;
}

void TFWidgetKeyList::SetRowKey(u16 row, const std::u16string& keyText)
{
    if (row >= GetRowCount())
        return;
    *m_rowTexts.GetAt(row) = *m_rowNames.GetAt(row) + u"|" + keyText;
    // The new text is written into the row in place, so both redraw flags are needed to get it
    // drawn.
    m_fullRedraw[0] = m_fullRedraw[1] = 1;
}

void TFWidgetKeyList::EnableOwnerKeys(bool on)
{
    if (m_focusOwner)
        m_focusOwner->EnableKeys(on);
    m_keysEnabled = on ? 1 : 0;
}

void TFWidgetKeyList::StartBinding()
{
    // The old key is saved before the slot is set to 0. That 0 marks the row as still without a
    // key, which HandleMouse checks before it puts the old key back.
    u16* key = SlotKey(m_selectedRow);
    m_oldKey = key ? *key : 0;
    m_bindingRow = m_selectedRow;
    SetRowKey(m_bindingRow, u"");
    if (key)
        *key = 0;
    EnableOwnerKeys(false);
}

VXWidgetEvent* TFWidgetKeyList::TakeKey(const VXWidgetMouse* mouse)
{
    if (!mouse->keys)
        return nullptr;
    const VXKeyboardState& keys = *mouse->keys;
    u32 code = 0;
    // Takes the lowest scan code that changed to down in this step; keys already held do not
    // count. With no such key the loop ends at 256.
    while (code < 256 && !(keys.HasKeyChanged(code) && keys.GetKeyState(code) == VXKEY_DOWN))
        ++code;
    if (code == 256)
        return nullptr;
    u16* key = SlotKey(m_bindingRow);
    // A reserved key leaves m_bindingRow set, so the row goes on waiting after the refusal text
    // appears. The event is sent all the same.
    if (IsReservedKey(static_cast<u16>(code)))
    {
        if (key)
            *key = 0;
        SetRowKey(m_bindingRow, ::GetText(kRefusedKeyText));
    }
    else
    {
        // A key belongs to one row at a time, so its holder loses it first. StartBinding has
        // emptied the waiting slot, so pressing the row's former key again does not find that row
        // as the holder.
        const u16 holder = m_config ? m_config->FindBinding(static_cast<u16>(code)) : kNone;
        if (holder != kNone)
        {
            *m_config->GetKeyPtr(holder) = 0;
            SetRowKey(holder, ::GetText(kNoKeyText));
        }
        std::u16string name;
        GetKeyName(static_cast<u16>(code), name);
        SetRowKey(m_bindingRow, name);
        if (key)
            *key = static_cast<u16>(code);
        m_modified = 1;
        m_bindingRow = kNone;
        // If Return itself was bound, its coming release would start a new binding on the same
        // row; the flag lets that one release pass.
        m_swallowReturn = code == kKeyListScanReturn ? 1 : 0;
    }
    m_bindEvent = VXWidgetEvent{kEventBound, static_cast<VXWidget*>(this), 0, nullptr};
    return &m_bindEvent;
}

VXWidgetEvent* TFWidgetKeyList::HandleMouse(const VXWidgetMouse* mouse)
{
    if (!mouse)
        return nullptr;
    VXWidgetEvent* chain = HandleKeysAndMouse(mouse);
    m_lastSound = m_sounds.Play(chain, GetMousePhase(), chain != nullptr);

    // The owner's keys come back in the step after a binding ends, so the key just bound is not
    // used for navigation in the same step.
    if (m_bindingRow == kNone)
        EnableOwnerKeys(true);
    if (m_bindingRow != kNone && m_bindingRow != m_selectedRow)
    {
        // The selection left the waiting row: a row still without a key gets its old one back.
        u16* key = SlotKey(m_bindingRow);
        if (key && *key == 0)
        {
            *key = m_oldKey;
            std::u16string name;
            GetKeyName(m_oldKey, name);
            SetRowKey(m_bindingRow, name);
        }
        m_bindingRow = m_oldKey = kNone;
    }
    const bool returnReleased = mouse->keys && mouse->keys->GetKeyState(kKeyListScanReturn) == VXKEY_IDLE &&
                                mouse->keys->HasKeyChanged(kKeyListScanReturn);
    // Runs after the check for an abandoned row, so a click that moved the selection away can
    // start a binding in the same step.
    if (m_bindingRow == kNone && m_selectedRow != kNone)
    {
        const bool clicked = (mouse->buttons & VXMOUSE_LEFT_CLICK) && m_area.ContainsStrictly(mouse->position) &&
                             !m_renderer.GetScrollBarBox().Contains(mouse->position);
        if (clicked || (returnReleased && !m_swallowReturn && m_hasFocus))
            StartBinding();
        else if (returnReleased && m_swallowReturn)
            m_swallowReturn = 0;
    }
    if (m_bindingRow != kNone)
    {
        if (VXWidgetEvent* bound = TakeKey(mouse))
        {
            bound->next = chain;
            chain = bound;
            m_sounds.Play(bound, GetMousePhase(), false);
        }
    }
    const i32 sound = m_sounds.Play(chain, GetMousePhase(), false);
    if (sound != -1)
        m_lastSound = sound;
    return chain;
}
