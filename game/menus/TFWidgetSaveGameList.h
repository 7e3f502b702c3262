#pragma once

#include "VXLibNG/VXFocusable.h"
#include "game/interface/TFWidgetSounds.h"
#include "game/menus/TFWidgetList.h"

// The savegame list of the load and save menu: a list that the focus manager can give the
// keyboard to, walked with Up and Down and activated with Return, with menu sounds.
class TFWidgetSaveGameList : public TFWidgetList, public VXFocusable
{
public:
    static constexpr u32 kSoundGroup = 20;

    TFWidgetSaveGameList();

    VXWidgetEvent* HandleMouse(const VXWidgetMouse* mouse) override;
    VXWidget* GetWidget() override { return this; }
    VXWidgetEvent* TakeFocus(bool focus) override;

    bool HasFocus() const { return m_hasFocus != 0; }
    bool AreKeysEnabled() const { return m_keysEnabled != 0; }
    void SetKeysEnabled(bool on) { m_keysEnabled = on ? 1 : 0; }
    // The menu sound of the last step (group << 16 | entry), -1 when none played.
    i32 GetLastSound() const { return m_lastSound; }

private:
    u8 m_hasFocus = 0;
    u8 m_keysEnabled = 1;
    TFWidgetSounds m_sounds{kSoundGroup};
    VXWidgetEvent m_keyEvent;
    i32 m_lastSound = -1;
};
