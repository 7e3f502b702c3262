#pragma once

#include "VXLibNG/VXTypes.h"

#include <vector>

class TFElementActorPC;
class TFWidgetPortrait;
class VXWidgetContainer;
class VXWidgetManager;

// The row of PC portraits along the bottom of the screen: at most five on screen, the others
// scrolled out, in character-table order. Portraits join and leave through two queues that
// Update applies once a frame, so a portrait can be added and removed in the same frame.
class TFPartyBar
{
public:
    static constexpr u32 kSlots = 5;

    explicit TFPartyBar(VXWidgetManager* manager);
    // The portraits it still knows forget it.
    ~TFPartyBar();
    TFPartyBar(const TFPartyBar&) = delete;
    TFPartyBar& operator=(const TFPartyBar&) = delete;

    void Add(TFWidgetPortrait* portrait);
    void Remove(TFWidgetPortrait* portrait);
    void RemoveAll();
    u32 Clear();
    void Update();
    // A portrait being destroyed leaves the lists at once (its window the manager too).
    void Forget(TFWidgetPortrait* portrait);

    u32 GetCount() const { return static_cast<u32>(m_shown.size()); }
    TFWidgetPortrait* GetPortrait(u32 index) const { return index < m_shown.size() ? m_shown[index] : nullptr; }
    TFWidgetPortrait* FindByCharacter(const TFElementActorPC* pc) const;
    i32 IndexOf(const TFWidgetPortrait* portrait) const;
    void ScrollBack();
    void ScrollForward();
    u32 GetOffset() const { return m_offset; }
    void PlaceAll();
    void ShowPortraitButtons(bool show);
    void ShowPortraitButtonsAt(const TFElementActorPC* pc, bool show);
    // A slot entry of the queue ended: every active portrait moves its slot icon `slot` up.
    void RefreshSlotIcons(u16 slot);
    // Every shown portrait's blink step, once per drawn frame.
    void TickPortraits();
    // The window kept in front of every portrait (the minimap); null for none.
    void SetFrontWindow(VXWidgetContainer* window) { m_frontWindow = window; }

private:
    void Sort();
    void Lay();

    std::vector<TFWidgetPortrait*> m_shown;
    std::vector<TFWidgetPortrait*> m_toAdd;
    std::vector<TFWidgetPortrait*> m_toRemove;
    VXWidgetManager* m_manager;
    VXWidgetContainer* m_frontWindow = nullptr;
    u32 m_offset = 0;
    u8 m_layoutPending = 0;
};
