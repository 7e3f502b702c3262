#pragma once

#include "game/interface/TFWidgetFocusColumnList.h"

class TFKeyConfig;

// The key configuration list: one row per bindable action, its name on the left and its key on
// the right. A click on the selected row (or the release of Return) makes the row wait for a key;
// the next key that goes down is bound to it and taken from any other row, reserved keys are
// refused. Scan codes are written straight into the key configuration given.
class TFWidgetKeyList : public TFWidgetFocusColumnList
{
public:
    static constexpr u32 kEventBound = VXEVENT_EDIT_END; // a key was taken while a row waited
    static constexpr u32 kFirstActionText = 151;
    static constexpr u32 kNoKeyText = 233;
    static constexpr u32 kRefusedKeyText = 234;

    TFWidgetKeyList();

    VXWidgetEvent* HandleMouse(const VXWidgetMouse* mouse) override;

    void SetKeyConfig(TFKeyConfig* config);
    TFKeyConfig* GetKeyConfig() const { return m_config; }
    void Refresh();
    void SetRowKey(u16 row, const std::u16string& keyText);
    // The name of a key: a text of its own for the keys the table names, else the character the
    // key types without Shift and Caps Lock; empty for codes that name nothing. Always true.
    static bool GetKeyName(u16 code, std::u16string& text);
    static bool IsReservedKey(u16 code);

    bool IsModified() const { return m_modified != 0; }
    u16 GetBindingRow() const { return m_bindingRow; }
    u16 GetOldKey() const { return m_oldKey; }

private:
    void EnableOwnerKeys(bool on);
    void StartBinding();
    VXWidgetEvent* TakeKey(const VXWidgetMouse* mouse);
    u16* SlotKey(u16 row);

    TFKeyConfig* m_config = nullptr;
    u8 m_modified = 0;
    u16 m_oldKey = kNone;
    u16 m_bindingRow = kNone;
    u8 m_swallowReturn = 0;
    VXWidgetEvent m_bindEvent;
};
