#pragma once

#include "VXLibNG/VXTypes.h"

#include <vector>

class VXFile;

// Binding slots of the key configuration; what the keyboard translator does with each slot is
// in TFKeyboardInput.
enum TFKeyBinding : u16
{
    KeyZoomIn = 0,
    KeyZoomOut = 1,
    KeyScrollUp = 2,
    KeyScrollDown = 3,
    KeyScrollLeft = 4,
    KeyScrollRight = 5,
    KeyMinimap = 6,
    KeySelectMember1 = 7,
    KeySelectMember2 = 8,
    KeySelectMember3 = 9,
    KeySelectMember4 = 10,
    KeySelectMember5 = 11,
    KeySelectAll = 12,
    KeyDeselectAll = 13,
    KeyCrouch = 14,
    KeyStandUp = 15,
    KeyAddModifier = 16,
    KeyToggleSpriteFlag = 17,
    KeyUseSlot1 = 18,
    KeyUseSlot2 = 19,
    KeyUseSlot3 = 20,
    KeySuspendAction = 21,
    KeyClock = 22,
    KeyLaunchSlotAction = 23,
    KeyCancelSlotActions = 24,
    KeySelectModifier = 25,
    KeyQuickSave = 26,
    KeyQuickLoad = 27,
};

// A player's keyboard bindings: 28 slots of DirectInput key codes (0 = unbound) plus a spare
// word, and the number of the key set they came from. Stored in the player profile and in the
// two preset key-set files "keyset1.cfg" and "keyset2.cfg" (76 bytes each).
class TFKeyConfig
{
    template <class> friend struct TFSavedMembersProbe;

public:
    static constexpr u16 kBindingCount = 28;
    static constexpr u32 kBlockSize = 58; // 28 codes and the spare word

    TFKeyConfig();

    static u16 GetBindingCount() { return kBindingCount; }
    // Address of the key code of a slot (28, the spare word, included); a slot past the block
    // is a fatal report.
    u16* GetKeyPtr(u16 slot);
    const u16* GetKeyPtr(u16 slot) const;
    // The lowest slot bound to the key code, 65535 when none is.
    u16 FindBinding(u16 keyCode) const;

    u16 GetSetNumber() const { return m_setNumber; }
    void SetSetNumber(u16 number) { m_setNumber = number; }
    // The whole 58-byte block: 28 codes in slot order, then the spare word.
    const u16* GetBlock() const { return m_bindings.data(); }

    // Class signature, set number, then the binding block, by the file's direction.
    bool Serialize(VXFile& file);

    // Reads (or, with 'write', writes) key set 0 or 1 from "data\configuration\keyset1.cfg" or
    // "keyset2.cfg"; the set number becomes set + 2. A file that does not open is reported and
    // changes nothing.
    void Load(u16 set, bool write);

private:
    std::vector<u16> m_bindings; // kBlockSize bytes
    u16 m_setNumber;
};
