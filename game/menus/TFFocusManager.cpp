/*
 * Turns key changes and repeat ticks into widget events and merges them into the mouse's chain.
 * ProcessInput is the entry point: it first lets the mouse take the focus away, then tries
 * navigation, and turns to the mapped keys when navigation produced no events. The focus is an
 * index into the tab order or into the group, -1 meaning none, and at most one of the two is set
 * at a time. Event records are linked through their own next pointers, so the chain helpers relink
 * them in place and allocate nothing.
 */
#include "game/menus/TFFocusManager.h"

#include "VXLibNG/VXFocusable.h"
#include "VXLibNG/VXFocusableButton.h"
#include "VXLibNG/VXInput.h"
#include "VXLibNG/VXKeyboardState.h"
#include "VXLibNG/VXWidget.h"
#include "VXLibNG/VXWidgetEvent.h"
#include "VXLibNG/VXWidgetManager.h"
#include "VXLibNG/VXWidgetMouse.h"
#include "platform/KeyCodes.h"

#include <algorithm>

namespace
{

// Compares addresses, not contents: linking a record a second time would cut the chain short or
// close it into a loop.
bool InChain(const VXWidgetEvent* chain, const VXWidgetEvent* event)
{
    for (; chain; chain = chain->next)
        if (chain == event)
            return true;
    return false;
}

// Appends the records of a chain one by one; none, and records already in the chain, are left
// out (a widget owns one record, which may already be there from the mouse).
VXWidgetEvent* Append(VXWidgetEvent* chain, VXWidgetEvent* events)
{
    // The successor is saved and the link cut before appending, so that one record is added at a
    // time and each is checked against the chain as it has grown so far.
    while (events)
    {
        VXWidgetEvent* next = events->next;
        if (!InChain(chain, events))
        {
            events->next = nullptr;
            chain = VXAppendEvents(chain, events);
        }
        events = next;
    }
    return chain;
}

// Keeps the order of the remaining records. The last one kept ends the chain because its link was
// cleared when it was taken over; the result is null when every record came from the sender.
VXWidgetEvent* WithoutSender(VXWidgetEvent* chain, const void* sender)
{
    VXWidgetEvent* head = nullptr;
    VXWidgetEvent* tail = nullptr;
    while (chain)
    {
        VXWidgetEvent* next = chain->next;
        if (chain->sender != sender)
        {
            chain->next = nullptr;
            if (tail)
                tail->next = chain;
            else
                head = chain;
            tail = chain;
        }
        chain = next;
    }
    return head;
}

// A held key's repeat ticks reach the arrows even though no key changed.
bool HasRepeatTick(const VXKeyboardState& keys)
{
    for (u32 code = 0; code < 256; ++code)
        if (keys.GetKeyState(code) == VXKEY_DOWN && keys.GetRepeatState(code) == VXKEY_REPEAT_NOW)
            return true;
    return false;
}

} // namespace

// The four slots keep their meaning and only the codes in them change, so Navigate can compare
// with m_codes without knowing the direction of the menu.
TFFocusManager::TFFocusManager(bool horizontal)
{
    if (horizontal)
    {
        m_codes[0] = kLeft;
        m_codes[1] = kRight;
        m_codes[2] = kUp;
        m_codes[3] = kDown;
    }
    else
    {
        m_codes[0] = kUp;
        m_codes[1] = kDown;
        m_codes[2] = kLeft;
        m_codes[3] = kRight;
    }
}

// The order of the calls is the order the arrows walk. An unreachable button is skipped by the
// arrows but can still be focused by a mapped key or by lying under the mouse.
void TFFocusManager::AddButton(VXFocusableButton* button, bool reachable)
{
    m_tabOrder.push_back({button, static_cast<u8>(reachable ? 1 : 0)});
}

void TFFocusManager::AddFocusable(VXFocusable* focusable)
{
    m_group.push_back(focusable);
    focusable->SetFocusOwner(this);
}

// MappedKeys looks up codes 0 to 255, so a larger scan code would never be found.
void TFFocusManager::MapKey(VXFocusableButton* button, u16 scanCode)
{
    m_keyMap[scanCode] = button;
}

void TFFocusManager::AddPassThrough(VXWidget* widget)
{
    m_passThrough.push_back(widget);
}

VXFocusableButton* TFFocusManager::GetFocusedButton() const
{
    return m_focusedButton >= 0 ? m_tabOrder[static_cast<size_t>(m_focusedButton)].button : nullptr;
}

VXFocusable* TFFocusManager::GetFocusedFocusable() const
{
    return m_focusedFocusable >= 0 ? m_group[static_cast<size_t>(m_focusedFocusable)] : nullptr;
}

bool TFFocusManager::IsPassThrough(const void* sender) const
{
    for (VXWidget* widget : m_passThrough)
        if (static_cast<const void*>(widget) == sender)
            return true;
    return false;
}

// Returns the mouse's chain untouched while a widget or window holds the capture, so keys cannot
// move the focus in the middle of a drag or press. The manager is remembered for the length of the
// call alone, for GetWidgetManager.
VXWidgetEvent* TFFocusManager::ProcessInput(VXWidgetEvent* events, const VXWidgetMouse* mouse,
                                            VXWidgetManager* manager)
{
    if (!manager || manager->GetCapturedWidget() || manager->GetCapturedWindow() || !mouse)
        return events;
    m_currentManager = manager;

    // A widget's event under a moved mouse takes the keyboard focus away; window events and
    // pass-through widgets do not.
    for (VXWidgetEvent* event = events; event; event = event->next)
    {
        if (event->kind == VXEVENT_WINDOW_OVER || IsPassThrough(event->sender))
            continue;
        // Only the first event that counts is looked at, and the position is stored only here:
        // moving over empty ground leaves the focus alone. ClearFocus drops a button's focus; a
        // focused member of the group keeps its own.
        if (mouse->position != m_lastMouse)
        {
            ClearFocus();
            m_lastMouse = mouse->position;
        }
        break;
    }

    if (mouse->keys && (mouse->keys->HasChanged() || HasRepeatTick(*mouse->keys)))
    {
        VXWidgetEvent* navigation = nullptr;
        // Navigation comes first so that Return goes to a focused button rather than to the button
        // it is mapped to.
        if (m_navigationEnabled && !m_tabOrder.empty())
            navigation = Navigate(ReadNavigationKey(*mouse->keys), mouse);
        if (navigation)
        {
            // The mouse's record from the same widget has to go before the merge, since Append
            // leaves out a record it still finds in the chain.
            events = WithoutSender(events, navigation->sender);
            events = Append(events, navigation);
        }
        else if (m_keyMapEnabled)
        {
            events = Append(events, MappedKeys(*mouse->keys));
        }
    }
    m_currentManager = nullptr;
    return events;
}

// The first matching scan code wins, so with two arrows down the lower code decides. Masking turns
// keypad Enter, 0x9C, into 0x1C, the main Return key.
u32 TFFocusManager::ReadNavigationKey(const VXKeyboardState& keys) const
{
    for (u32 code = 0; code < 256; ++code)
    {
        const u32 state = keys.GetKeyState(code);
        const u32 repeat = keys.GetRepeatState(code);
        // Keypad keys share the low seven bits of the main ones and act alike.
        const u32 key = VXInput::KeyToVirtualKey(code & 0x7F);
        if (state == VXKEY_DOWN && (repeat == VXKEY_REPEAT_UP || repeat == VXKEY_REPEAT_NOW))
        {
            switch (key)
            {
            case VirtualKey::Left:
                return kLeft;
            case VirtualKey::Up:
                return kUp;
            case VirtualKey::Right:
                return kRight;
            case VirtualKey::Down:
                return kDown;
            case VirtualKey::Return:
                // Only the first press of Return counts; its repeat ticks are passed over, so
                // holding the key does not press again.
                if (repeat == VXKEY_REPEAT_UP)
                    return kReturnPressed;
                break;
            default:
                break;
            }
        }
        else if (state == VXKEY_IDLE && keys.HasKeyChanged(code) && key == VirtualKey::Return)
        {
            return kReturnReleased;
        }
    }
    return kNone;
}

// The events of the button losing the focus come before those of the button gaining it. The old
// button also loses its pressed look, which a held Return may have given it.
VXWidgetEvent* TFFocusManager::MoveFocusTo(int entry)
{
    VXWidgetEvent* chain = nullptr;
    if (m_focusedButton >= 0)
    {
        VXFocusableButton* old = m_tabOrder[static_cast<size_t>(m_focusedButton)].button;
        old->SetFlag(true);
        chain = Append(chain, old->SetFocus(false));
        old->SetPressedLook(false);
    }
    m_focusedButton = entry;
    if (entry >= 0)
    {
        VXFocusableButton* button = m_tabOrder[static_cast<size_t>(entry)].button;
        button->SetFlag(false);
        chain = Append(chain, button->SetFocus(true));
    }
    return chain;
}

VXWidgetEvent* TFFocusManager::StepButtons(bool forward, const VXWidgetMouse* mouse)
{
    const int count = static_cast<int>(m_tabOrder.size());
    // With no button the arrows can reach, they focus nothing, not even the one under the mouse:
    // a focus there would take Return and hold off the mapped keys.
    if (std::none_of(m_tabOrder.begin(), m_tabOrder.end(), [](const Entry& entry)
                     { return entry.reachable && entry.button->GetWidget()->IsEnabled(); }))
        return nullptr;
    if (m_focusedButton < 0)
    {
        // The button under the mouse counts as focused, silently.
        for (int i = 0; i < count; ++i)
            if (m_tabOrder[static_cast<size_t>(i)].button->IsHit(mouse->position))
            {
                // The step then starts from this button: with the mouse over button 1, the next
                // key goes to button 2, not to button 0.
                MoveFocusTo(i);
                break;
            }
    }
    int start;
    if (forward)
        start = m_focusedButton < 0 ? 0 : m_focusedButton + 1;
    else
        start = m_focusedButton <= 0 ? count - 1 : m_focusedButton - 1;
    // Tries each entry once, wrapping at both ends: with three buttons, going forward from 2
    // starts at 3 and lands on 0, and going back past 0 turns -1 into 2. The focused button comes
    // last, so a lone reachable button gets the focus again.
    for (int tried = 0; tried < count; ++tried)
    {
        const int i = ((forward ? start + tried : start - tried) % count + count) % count;
        const Entry& entry = m_tabOrder[static_cast<size_t>(i)];
        if (entry.reachable && entry.button->GetWidget()->IsEnabled())
            return MoveFocusTo(i);
    }
    return nullptr;
}

// A null result means no events, which lets ProcessInput go on to the mapped keys; it does not
// mean that nothing changed, as the pressed look shows.
VXWidgetEvent* TFFocusManager::Navigate(u32 code, const VXWidgetMouse* mouse)
{
    if (code == kNone)
        return nullptr;
    if (code == m_codes[1] || code == m_codes[0])
    {
        // While a member of the group has the focus, the button arrows are left to it.
        if (m_focusedFocusable >= 0)
            return nullptr;
        return StepButtons(code == m_codes[1], mouse);
    }
    const int members = static_cast<int>(m_group.size());
    if (code == m_codes[3])
    {
        if (m_focusedFocusable < 0)
            return nullptr;
        VXWidgetEvent* chain = m_group[static_cast<size_t>(m_focusedFocusable)]->TakeFocus(false);
        // Stepping past the last member leaves the group with nothing focused; there is no wrap to
        // the first.
        ++m_focusedFocusable;
        if (m_focusedFocusable >= members)
        {
            m_focusedFocusable = -1;
            return chain;
        }
        return Append(chain, m_group[static_cast<size_t>(m_focusedFocusable)]->TakeFocus(true));
    }
    if (code == m_codes[2])
    {
        if (members == 0 || m_focusedFocusable == 0)
            return nullptr;
        VXWidgetEvent* chain = nullptr;
        // The group is entered at its last member, after any button has given up the focus. With
        // three members the previous key goes from -1 to 2, 1, 0 and stays there.
        if (m_focusedFocusable < 0)
        {
            chain = ClearFocus();
            m_focusedFocusable = members - 1;
        }
        else
        {
            chain = m_group[static_cast<size_t>(m_focusedFocusable)]->TakeFocus(false);
            --m_focusedFocusable;
        }
        return Append(chain, m_group[static_cast<size_t>(m_focusedFocusable)]->TakeFocus(true));
    }
    if (code == kReturnReleased)
    {
        if (m_focusedButton < 0)
            return nullptr;
        // The button acts when Return is released, not when it goes down. It gives up the focus
        // first, so its focus event precedes whatever Activate returns.
        VXFocusableButton* button = m_tabOrder[static_cast<size_t>(m_focusedButton)].button;
        VXWidgetEvent* chain = button->SetFocus(false);
        button->SetPressedLook(false);
        chain = Append(chain, button->Activate());
        m_focusedButton = -1;
        return chain;
    }
    if (code == kReturnPressed && m_focusedButton >= 0)
        m_tabOrder[static_cast<size_t>(m_focusedButton)].button->SetPressedLook(true);
    return nullptr;
}

// A press focuses the mapped button and shows it pressed; the release activates it. Handling ends
// at the first new press, so two keys pressed together are not both taken.
VXWidgetEvent* TFFocusManager::MappedKeys(const VXKeyboardState& keys)
{
    VXWidgetEvent* chain = nullptr;
    for (u32 code = 0; code < 256; ++code)
    {
        const auto mapped = m_keyMap.find(static_cast<u16>(code));
        const u32 state = keys.GetKeyState(code);
        // Any focus, on a button or in the group, blocks new mapped presses: Escape typed in a
        // focused input field does not reach its button from here.
        if (state == VXKEY_DOWN && keys.GetRepeatState(code) == VXKEY_REPEAT_UP && m_focusedButton < 0 &&
            m_focusedFocusable < 0 && mapped != m_keyMap.end())
        {
            m_heldKeys.push_back(static_cast<u16>(code));
            int entry = -1;
            for (size_t i = 0; i < m_tabOrder.size(); ++i)
                if (m_tabOrder[i].button == mapped->second)
                {
                    entry = static_cast<int>(i);
                    break;
                }
            if (entry < 0)
            {
                // A mapped button outside the tab order still gets the focus.
                m_tabOrder.push_back({mapped->second, 0});
                entry = static_cast<int>(m_tabOrder.size()) - 1;
            }
            chain = Append(chain, MoveFocusTo(entry));
            mapped->second->SetPressedLook(true);
            return chain;
        }
        const auto held = std::find(m_heldKeys.begin(), m_heldKeys.end(), static_cast<u16>(code));
        if (state == VXKEY_IDLE && keys.HasKeyChanged(code) && held != m_heldKeys.end())
        {
            m_heldKeys.erase(held);
            // The button acts only if it still has the focus; when the focus has moved elsewhere
            // since the press, the key is merely forgotten.
            if (mapped != m_keyMap.end() && mapped->second == GetFocusedButton())
            {
                VXFocusableButton* button = mapped->second;
                chain = Append(chain, button->SetFocus(false));
                button->SetPressedLook(false);
                chain = Append(chain, button->Activate());
                m_focusedButton = -1;
            }
        }
    }
    return chain;
}

// Covers the buttons alone; ClearAll takes in the group as well. Forgetting the held keys makes
// the later release of a mapped key do nothing, so moving the mouse onto a widget cancels a press
// under way.
VXWidgetEvent* TFFocusManager::ClearFocus()
{
    VXWidgetEvent* chain = nullptr;
    for (const Entry& entry : m_tabOrder)
        entry.button->SetFlag(false);
    if (m_focusedButton >= 0)
    {
        VXFocusableButton* button = m_tabOrder[static_cast<size_t>(m_focusedButton)].button;
        chain = Append(chain, button->SetFocus(false));
        button->SetPressedLook(false);
        m_focusedButton = -1;
    }
    m_heldKeys.clear();
    return chain;
}

VXWidgetEvent* TFFocusManager::ClearAll()
{
    VXWidgetEvent* chain = nullptr;
    if (m_focusedFocusable >= 0)
    {
        chain = m_group[static_cast<size_t>(m_focusedFocusable)]->TakeFocus(false);
        m_focusedFocusable = -1;
    }
    return Append(chain, ClearFocus());
}
