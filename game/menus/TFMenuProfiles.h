#pragma once

#include "VXLibNG/VXWidgetInputField.h"
#include "game/interface/TFWidgetMenuButton.h"
#include "game/menus/TFMenuScreen.h"

class TFPlayerProfileManager;
class VXWidgetManager;

// Chooses, creates, renames and deletes player profiles (at most ten): ten name slots, each
// showing a profile's name and, right-aligned, its difficulty and campaign progress. A click
// selects a slot; Select makes its profile current and closes the menu, Rename edits the selected
// slot's name, New asks for a new player, Delete asks before it removes a profile.
class TFMenuProfiles : public TFMenuScreen
{
public:
    static constexpr u32 kSlots = 10;
    static constexpr u32 kLayoutPicture = 188;
    static constexpr u32 kButtonPicture = 190;

    explicit TFMenuProfiles(TFMenuLayout* layout);
    ~TFMenuProfiles() override;

    // On a layout of its own over the caller's screen; the result is the manager's current profile.
    static void Run(VXWidgetManager* caller);

    bool Initialize();
    void OnEvent(const VXWidgetEvent* event) override;
    // The first slot that is hovered, selected, pressed or editing; -1 for none.
    i32 GetSelectedSlot();

    VXWidgetInputField& GetSlot(u32 index) { return m_slots[index]; }
    TFWidgetMenuButton& GetSelectButton() { return m_select; }
    TFWidgetMenuButton& GetNewButton() { return m_new; }
    TFWidgetMenuButton& GetRenameButton() { return m_rename; }
    TFWidgetMenuButton& GetDeleteButton() { return m_delete; }

private:
    void FillSlots();
    void ShowProfile(u32 slot);
    void UpdateButtons();
    void OnSelect();
    void OnNew();
    void OnRename();
    void OnRenameCommit(u32 slot);
    void OnDelete();

    TFWidgetMenuButton m_select;
    TFWidgetMenuButton m_new;
    TFWidgetMenuButton m_rename;
    TFWidgetMenuButton m_delete;
    VXWidgetInputField m_slots[kSlots];
    TFPlayerProfileManager* m_profiles;
};
