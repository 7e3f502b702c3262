#pragma once

#include "game/characters/TFWeapon.h"

class VXGeoVector3D;
struct TFWeaponProfile;

// A human's hand-to-hand weapon: how much a blow does, from which distance and with which swing,
// and how well its holder guards against a blow from a direction. Without a profile every
// question gets its default answer.
class TFSword : public TFWeapon
{
    template <class> friend struct TFSavedMembersProbe;

public:
    static constexpr u32 kThrustCount = 10;
    static constexpr u32 kWordCount = 14;

    TFSword() = default;
    // Entry `index` of the hand-to-hand weapon table; an index past the table leaves none.
    explicit TFSword(u32 index);
    explicit TFSword(TFWeaponProfile* profile) : m_profile(profile) {}

    TFWeaponProfile* GetProfile() const { return m_profile; }

    // Weapon word 0-13 (0 for another index).
    u16 GetWeaponParameter(i32 i) const;
    // The chance in percent that the defender, facing `defenderFacing` (0-15), parries a blow of the
    // attacker whose thrust has the side (0 left, 1 right, 2 none; another value counts as frontal).
    u16 GetGuard(const VXGeoVector3D& defender, u32 defenderFacing, const VXGeoVector3D& attacker, i32 side) const;

    u32 GetThrustKind(u32 t) const;
    u32 GetThrustSide(u32 t) const;
    u16 GetThrustValue8(u32 t) const;
    // The damage of blow i for a holder whose damage factor is given (1 but for common soldiers):
    // thrusts 0-9 scaled and truncated, 12 and 13 give 1, the rest 0.
    u16 GetThrustScaledValue(u32 i, float factor) const;
    u16 GetThrustValue12(u32 t) const;
    u16 GetThrustValue14(u32 t) const;
    float GetThrustAngle1(i32 t) const;
    float GetThrustAngle2(i32 t) const;
    float GetThrustAngle3(i32 t) const;
    u16 GetThrustValue22(u32 t) const;
    i16 GetThrustValue26(i32 t) const;
    // Weapon word i < distance <= weapon word j.
    bool IsDistanceBetween(float distance, i32 i, i32 j) const;

    // The profile as its hand-to-hand weapon table index.
    bool Serialize(VXFile& file) override;
    static bool SerializePointer(VXFile& file, TFSword*& sword);

private:
    const struct TFWeaponThrust* Thrust(i64 t) const;
    float ThrustAngle(i32 t, int which) const;

    TFWeaponProfile* m_profile = nullptr; // not owned
};
