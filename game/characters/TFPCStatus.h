#pragma once

#include "game/characters/TFHumanStatus.h"

#include <string>

// What a member of the player's band carries from mission to mission besides its skills: health,
// the knocked-out flag, nine ammunition counters, a display name and the start slot the campaign
// last placed it on.
class TFPCStatus : public TFHumanStatus
{
    template <class> friend struct TFSavedMembersProbe;

public:
    static constexpr u16 kNoStartSlot = 0xFFFF;
    static constexpr u32 kCounterCount = 9;

    TFPCStatus() = default;
    // Skills from the profile, a built name, and the profile's three actions' counters: their
    // starting counts (adjusted by difficulty) or 0.
    TFPCStatus(const TFCharacterProfile& profile, bool withStartingAmmunition);

    // The counter of a PC action, null for an action without one.
    u16* GetAmmunitionPtr(i32 action);
    void SetAmmunition(i32 action, u16 count);
    void ClearAmmunition();

    u16 GetHealth() const { return m_health; }
    void SetHealth(u16 health) { m_health = health; }
    u8 GetKnockedOut() const { return m_knockedOut; }
    void SetKnockedOut(u8 knockedOut) { m_knockedOut = knockedOut; }
    const std::u16string& GetName() const { return m_name; }
    void SetName(const std::u16string& name) { m_name = name; }
    u16 GetStartSlot() const { return m_startSlot; }
    void SetStartSlot(u16 slot) { m_startSlot = slot; }

    // The display name of a new member: a hero's fixed name, else a first and a last name not yet
    // given in the campaign (entered into its list).
    static std::u16string BuildName(const TFCharacterProfile& profile);
    // A profile's starting or maximum count as the player's difficulty adjusts it: 6 and 12 become
    // 8 and 15 on easy, 4 and 9 on hard.
    static u16 AdjustForDifficulty(u16 count);
    // The counter index of a PC action, -1 for none.
    static i32 GetCounterIndex(i32 action);

    bool Serialize(VXFile& file) override;

private:
    u16 m_health = 100;
    u8 m_knockedOut = 0;
    u16 m_ammunition[kCounterCount] = {};
    std::u16string m_name;
    u16 m_startSlot = kNoStartSlot;
};
