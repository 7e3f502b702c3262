/*
 * Keeps the row of portraits in step with the PCs that join and leave. Add and Remove queue a
 * portrait and set its flag at once; Update then changes the shown list and the window manager,
 * sorts and lays out. A portrait stands in at most one of the two queues, since joining one takes
 * it out of the other. Scrolling moves an offset into the sorted list and marks the layout
 * pending, so it shows at the next Update. The lists hold plain pointers and delete nothing, so a
 * portrait about to be destroyed has to go through Forget.
 */
#include "game/interface/TFPartyBar.h"

#include "VXLibNG/VXWidgetManager.h"
#include "game/characters/TFElementActorPC.h"
#include "game/interface/TFWidgetPortrait.h"

#include <algorithm>

namespace
{

bool BarHas(const std::vector<TFWidgetPortrait*>& list, const TFWidgetPortrait* portrait)
{
    return std::find(list.begin(), list.end(), portrait) != list.end();
}

void BarErase(std::vector<TFWidgetPortrait*>& list, const TFWidgetPortrait* portrait)
{
    list.erase(std::remove(list.begin(), list.end(), portrait), list.end());
}

} // namespace

TFPartyBar::TFPartyBar(VXWidgetManager* manager) : m_manager(manager)
{
}

TFPartyBar::~TFPartyBar()
{
    for (const std::vector<TFWidgetPortrait*>* list : {&m_shown, &m_toAdd, &m_toRemove})
        for (TFWidgetPortrait* portrait : *list)
            portrait->partyBar = nullptr;
}

void TFPartyBar::Add(TFWidgetPortrait* portrait)
{
    if (!portrait)
        return;
    // A portrait that is already shown may be queued too; Update then leaves its single entry
    // alone.
    if (!BarHas(m_toAdd, portrait))
        m_toAdd.push_back(portrait);
    // Also for one queued already: a load that took it out of the bar and adds it back.
    portrait->inPartyBar = 1;
    portrait->partyBar = this;
    // Cancels a removal that has not been applied yet, so the portrait keeps its place and its
    // window.
    BarErase(m_toRemove, portrait);
}

void TFPartyBar::Remove(TFWidgetPortrait* portrait)
{
    if (!portrait)
        return;
    if (!BarHas(m_toRemove, portrait))
        m_toRemove.push_back(portrait);
    // The flag drops now, but the portrait stays in the shown list, and FindByCharacter still
    // finds it there, until Update runs.
    portrait->inPartyBar = 0;
    BarErase(m_toAdd, portrait);
}

void TFPartyBar::RemoveAll()
{
    // Also the portraits waiting for the next update: a bar emptied before a load keeps none of
    // the game it replaces.
    std::vector<TFWidgetPortrait*> leaving = m_shown;
    leaving.insert(leaving.end(), m_toAdd.begin(), m_toAdd.end());
    // Remove erases from m_toAdd, so the loop must run over a copy.
    for (TFWidgetPortrait* portrait : leaving)
        Remove(portrait);
}

u32 TFPartyBar::Clear()
{
    m_toAdd.clear();
    RemoveAll();
    // Applied here and not at the next frame, so the shown list is empty on return.
    Update();
    m_offset = 0;
    m_layoutPending = 0;
    return 0;
}

void TFPartyBar::Forget(TFWidgetPortrait* portrait)
{
    BarErase(m_toAdd, portrait);
    BarErase(m_toRemove, portrait);
    if (BarHas(m_shown, portrait))
    {
        BarErase(m_shown, portrait);
        // The slots close up at the next Update, although the portrait itself is gone at once.
        m_layoutPending = 1;
    }
    // A portrait that was only queued has no window yet.
    if (m_manager && m_manager->HasWindow(portrait))
        m_manager->RemoveWindow(portrait);
}

void TFPartyBar::Update()
{
    if (m_toAdd.empty() && m_toRemove.empty())
    {
        // With both queues empty, only a scroll or a forgotten portrait can have left a layout to
        // do.
        if (m_layoutPending)
            Lay();
        return;
    }
    for (TFWidgetPortrait* portrait : m_toRemove)
    {
        if (BarHas(m_shown, portrait))
        {
            BarErase(m_shown, portrait);
            if (m_manager)
                m_manager->RemoveWindow(portrait);
        }
        if (!BarHas(m_toAdd, portrait))
            portrait->partyBar = nullptr;
    }
    m_toRemove.clear();
    for (TFWidgetPortrait* portrait : m_toAdd)
    {
        if (!BarHas(m_shown, portrait))
        {
            m_shown.push_back(portrait);
            if (m_manager)
                m_manager->AddWindow(portrait);
        }
        // No portrait may cover the minimap.
        if (m_manager && m_frontWindow && m_manager->HasWindow(m_frontWindow))
            m_manager->BringWindowToFront(m_frontWindow);
    }
    Sort();
    m_toAdd.clear();
    Lay();
}

void TFPartyBar::Sort()
{
    const u16 count = static_cast<u16>(m_shown.size());
    if (count < 2)
        return;
    // A bubble sort keeps portraits of equal order where they were.
    for (u16 pass = 0; pass < count - 1; ++pass)
    {
        bool swapped = false;
        // The larger bar order comes first: orders 1, 3, 2 become 3, 1, 2 and then 3, 2, 1 within
        // one pass.
        for (u16 i = 0; i + 1 < count; ++i)
            if (m_shown[i]->GetBarOrder() < m_shown[i + 1]->GetBarOrder())
            {
                std::swap(m_shown[i], m_shown[i + 1]);
                swapped = true;
            }
        if (!swapped)
            break;
    }
}

void TFPartyBar::Lay()
{
    const u32 count = GetCount();
    if (count <= kSlots)
    {
        for (u32 i = 0; i < count; ++i)
        {
            m_shown[i]->PlaceInSlot(static_cast<u16>(i));
            m_shown[i]->SetActive(true);
        }
        // Everyone fits, so an earlier scroll is dropped.
        m_offset = 0;
    }
    else
    {
        // The row may have shrunk since the offset was set.
        m_offset %= count;
        for (u32 i = 0; i < count; ++i)
        {
            // The portrait at index m_offset gets slot 0 and those before it wrap to the end. With
            // 7 portraits and an offset of 2, index 2 goes to slot 0, index 6 to slot 4, and
            // indices 0 and 1 to slots 5 and 6, which are inactive.
            const u32 slot = (count - m_offset + i) % count;
            m_shown[i]->PlaceInSlot(static_cast<u16>(slot));
            m_shown[i]->SetActive(slot < kSlots);
        }
    }
    m_layoutPending = 0;
}

TFWidgetPortrait* TFPartyBar::FindByCharacter(const TFElementActorPC* pc) const
{
    for (const std::vector<TFWidgetPortrait*>* list : {&m_shown, &m_toAdd})
        for (TFWidgetPortrait* portrait : *list)
            if (portrait->GetPC() == pc)
                return portrait;
    return nullptr;
}

i32 TFPartyBar::IndexOf(const TFWidgetPortrait* portrait) const
{
    const auto it = std::find(m_shown.begin(), m_shown.end(), portrait);
    return it == m_shown.end() ? -1 : static_cast<i32>(it - m_shown.begin());
}

void TFPartyBar::ScrollBack()
{
    const u32 count = GetCount();
    if (count <= kSlots)
        return;
    // The count is added before the 1 is taken off because the offset is unsigned: from 0 with 7
    // portraits it becomes 6.
    m_offset = (m_offset + count - 1) % count;
    m_layoutPending = 1;
}

void TFPartyBar::ScrollForward()
{
    const u32 count = GetCount();
    if (count <= kSlots)
        return;
    m_offset = (m_offset + 1) % count;
    m_layoutPending = 1;
}

void TFPartyBar::PlaceAll()
{
    const u32 count = GetCount();
    // The inverse of Lay's formula, from slot to index. It moves the visible portraits only and
    // leaves their active state and the pending layout as they are. An empty row never reaches the
    // modulo.
    for (u32 slot = 0; slot < std::min(count, kSlots); ++slot)
        m_shown[(m_offset + slot) % count]->PlaceInSlot(static_cast<u16>(slot));
}

void TFPartyBar::ShowPortraitButtons(bool show)
{
    for (TFWidgetPortrait* portrait : m_shown)
    {
        // Hiding applies to every shown portrait, showing only to those whose PC can act and be
        // selected.
        if (!show)
            portrait->HideButtons();
        else if (!portrait->IsOutOfAction() && portrait->GetPC() && portrait->GetPC()->IsSelectable())
            portrait->ShowButtons();
    }
}

void TFPartyBar::ShowPortraitButtonsAt(const TFElementActorPC* pc, bool show)
{
    if (TFWidgetPortrait* portrait = FindByCharacter(pc))
    {
        if (show)
            portrait->ShowButtons();
        else
            portrait->HideButtons();
    }
}

void TFPartyBar::RefreshSlotIcons(u16 slot)
{
    for (TFWidgetPortrait* portrait : m_shown)
        if (portrait->IsActive())
            portrait->ShiftSlotIcon(slot);
}

void TFPartyBar::TickPortraits()
{
    for (TFWidgetPortrait* portrait : m_shown)
        portrait->UpdateBlinking();
}
