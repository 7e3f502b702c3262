#pragma once

#include "game/characters/TFWeapon.h"

struct TFShootWeaponProfile;

// A human's shoot weapon: its two ranges, the chance that an arrow hits at a distance for a
// shooter of a level, and what an arrow does. Without a profile every answer is 0.
class TFBow : public TFWeapon
{
    template <class> friend struct TFSavedMembersProbe;

public:
    TFBow() = default;
    // Entry `index` of the shoot-weapon table; an index past the table leaves none.
    explicit TFBow(u32 index);
    explicit TFBow(TFShootWeaponProfile* profile) : m_profile(profile) {}

    TFShootWeaponProfile* GetProfile() const { return m_profile; }

    // Range of set 0 (short) or 1 (long); 0 for another set.
    u16 GetRange(i32 set) const;
    // The long range when the profile says so, else the short one.
    u16 GetMaxRange() const;
    i32 GetDistanceSet(float distance) const;
    // Percent 0-100 that an arrow of a shooter of the level hits at the distance.
    u32 GetHitChance(u32 level, u32 distance) const;
    u16 GetArrowDamage(i32 set) const;

    bool Serialize(VXFile& file) override;
    static bool SerializePointer(VXFile& file, TFBow*& bow);

private:
    TFShootWeaponProfile* m_profile = nullptr; // not owned
};
