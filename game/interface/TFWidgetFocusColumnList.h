#pragma once

#include "VXLibNG/VXFocusable.h"
#include "game/interface/TFWidgetColumnList.h"
#include "game/interface/TFWidgetSounds.h"

// A two-column list that the focus manager can give the keyboard to: Up and Down move the
// selection, Return activates the selected row, and its changes sound in the menu's sound group.
class TFWidgetFocusColumnList : public TFWidgetColumnList, public VXFocusable
{
public:
    static constexpr u32 kSoundGroup = 20;

    TFWidgetFocusColumnList();

    VXWidgetEvent* HandleMouse(const VXWidgetMouse* mouse) override;
    VXWidget* GetWidget() override { return this; }
    VXWidgetEvent* TakeFocus(bool focus) override;

    bool HasFocus() const { return m_hasFocus != 0; }
    bool AreKeysEnabled() const { return m_keysEnabled != 0; }
    void SetKeysEnabled(bool on) { m_keysEnabled = on ? 1 : 0; }
    // The menu sound of the last step (group << 16 | entry), -1 when none played.
    i32 GetLastSound() const { return m_lastSound; }

protected:
    // The navigation keys, then the mouse; the key event in front of the mouse's chain.
    VXWidgetEvent* HandleKeysAndMouse(const VXWidgetMouse* mouse);

    u8 m_hasFocus = 0;
    u8 m_keysEnabled = 1;
    TFWidgetSounds m_sounds{kSoundGroup};
    VXWidgetEvent m_keyEvent;
    i32 m_lastSound = -1;
};
