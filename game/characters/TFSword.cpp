/*
 * Answers what a fight asks about one hand-to-hand weapon, reading a single profile row that the
 * object points to but does not own. The word getters go through GetWeaponParameter and the thrust
 * getters through Thrust; those two make the null and range checks, so the functions built on them
 * hold none of their own and only choose a default. GetThrustSide and GetGuard belong together:
 * the side a thrust reports is the side the guard lookup expects. Saving stores a reference to the
 * row and not its contents.
 */
#include "game/characters/TFSword.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXGeoVector2D.h"
#include "VXLibNG/VXGeoVector3D.h"
#include "game/campaign/TFProfileManager.h"
#include "game/campaign/TFWeaponProfile.h"
#include "game/characters/TFThrustKind.h"

namespace
{

// Guard words by where the blow comes from.
constexpr i32 kGuardAbove = 4;
constexpr i32 kGuardFront = 5;
constexpr i32 kGuardLeft = 6; // relative directions 11-14
constexpr i32 kGuardBack = 7;
constexpr i32 kGuardRight = 8; // relative directions 2-5
// A blow from at least this much higher counts as from above.
constexpr float kAboveHeight = 20.0f;
constexpr float kMapYScale = 0.57357645f;

} // namespace

TFSword::TFSword(u32 index)
{
    // An index past the table is reported and leaves m_profile null, so the object stays usable
    // and gives its defaults.
    const auto& weapons = TFProfileManager::GetInstance()->GetWeapons();
    if (index < weapons.size())
        m_profile = weapons[index];
    else
        ReportError(0, __FILE__, __LINE__, "TFSword: weapon index %u past the table (%zu rows)", index,
                    weapons.size());
}

u16 TFSword::GetWeaponParameter(i32 i) const
{
    if (!m_profile || i < 0 || i >= static_cast<i32>(kWordCount))
        return 0;
    // Words 0-10 lie in the parameter array; 11 to 13 are kept in separate fields of the profile
    // and are mapped by hand below.
    if (i <= 10)
        return m_profile->parameters[i];
    // With flagA 0x34 and flagB 0x12 the word is 0x1234.
    if (i == 11) // the two flag bytes read as one little-endian word
        return static_cast<u16>(m_profile->flagA | m_profile->flagB << 8);
    return i == 12 ? m_profile->parameter11 : m_profile->parameter12;
}

u16 TFSword::GetGuard(const VXGeoVector3D& defender, u32 defenderFacing, const VXGeoVector3D& attacker, i32 side) const
{
    // Height is tested first, so a blow from 20 or more above ignores both direction and side.
    if (attacker.z >= defender.z + kAboveHeight)
        return GetWeaponParameter(kGuardAbove);
    i32 d = VXGeoVector2D(attacker.x - defender.x, attacker.y - defender.y).GetDirection16(kMapYScale);
    // A sided thrust lands a quarter turn (4 of 16 steps) away from the attacker's own direction.
    // An unknown side takes the defender's facing, which makes r 0 and so gives the front guard.
    if (side == 0)
        d += 4;
    else if (side == 1)
        d -= 4;
    else if (side != 2)
        d = static_cast<i32>(defenderFacing);
    // The remainder of a negative number is negative in C++, hence the added 16. Facing 14 and d 1
    // give -13, then 3, the right guard; with side 0, d is 5, which gives -9, then 7, the back
    // guard.
    const i32 r = ((d - static_cast<i32>(defenderFacing)) % 16 + 16) % 16;
    if (r >= 15 || r <= 1)
        return GetWeaponParameter(kGuardFront);
    if (r <= 5)
        return GetWeaponParameter(kGuardRight);
    if (r <= 10)
        return GetWeaponParameter(kGuardBack);
    return GetWeaponParameter(kGuardLeft);
}

// The 64-bit index takes both the u32 and the i32 callers without wrapping: -1 stays negative and
// 0xFFFFFFFF stays large, and both give null.
const TFWeaponThrust* TFSword::Thrust(i64 t) const
{
    return m_profile && t >= 0 && t < kThrustCount ? &m_profile->thrusts[t] : nullptr;
}

u32 TFSword::GetThrustKind(u32 t) const
{
    const TFWeaponThrust* thrust = Thrust(t);
    return thrust ? thrust->kind : 0;
}

u32 TFSword::GetThrustSide(u32 t) const
{
    const TFWeaponThrust* thrust = Thrust(t);
    if (!thrust)
        return 2;
    // Only lateral and circular thrusts have a side. For the other kinds the stored side is
    // ignored and 2 is returned, which GetGuard takes as no turn.
    switch (thrust->kind)
    {
    case ThrustLateral:
    case ThrustTrueHalfCircle:
    case ThrustTrueCircle:
    case ThrustFalseHalfCircle:
    case ThrustFalseCircle:
        return thrust->side;
    default: return 2;
    }
}

u16 TFSword::GetThrustValue8(u32 t) const
{
    const TFWeaponThrust* thrust = Thrust(t);
    return thrust ? thrust->value[0] : 0;
}

u16 TFSword::GetThrustScaledValue(u32 i, float factor) const
{
    if (const TFWeaponThrust* thrust = Thrust(i))
        return static_cast<u16>(static_cast<float>(thrust->value[1]) * factor);
    return i == 12 || i == 13 ? 1 : 0;
}

u16 TFSword::GetThrustValue12(u32 t) const
{
    const TFWeaponThrust* thrust = Thrust(t);
    return thrust ? thrust->value[2] : GetWeaponParameter(0);
}

u16 TFSword::GetThrustValue14(u32 t) const
{
    const TFWeaponThrust* thrust = Thrust(t);
    return thrust ? thrust->value[3] : GetWeaponParameter(2);
}

// Turns whole degrees into radians: 90 becomes 0.25 of a turn, about 1.5708. `which` is not
// checked and must be 0 to 2.
float TFSword::ThrustAngle(i32 t, int which) const
{
    const TFWeaponThrust* thrust = Thrust(t);
    return thrust ? static_cast<float>(thrust->angle[which]) * (1.0f / 360.0f) * 6.2831854820251465f : 0.0f;
}

float TFSword::GetThrustAngle1(i32 t) const
{
    return ThrustAngle(t, 0);
}

float TFSword::GetThrustAngle2(i32 t) const
{
    return ThrustAngle(t, 1);
}

float TFSword::GetThrustAngle3(i32 t) const
{
    return ThrustAngle(t, 2);
}

u16 TFSword::GetThrustValue22(u32 t) const
{
    const TFWeaponThrust* thrust = Thrust(t);
    return thrust ? thrust->value5 : 0;
}

i16 TFSword::GetThrustValue26(i32 t) const
{
    const TFWeaponThrust* thrust = Thrust(t);
    return thrust ? static_cast<i16>(thrust->value7) : 1;
}

bool TFSword::IsDistanceBetween(float distance, i32 i, i32 j) const
{
    // The lower bound is excluded and the upper one included, so ranges that share a bound do not
    // overlap. Without a profile both words are 0 and no distance fits.
    return GetWeaponParameter(i) < distance && distance <= GetWeaponParameter(j);
}

bool TFSword::Serialize(VXFile& file)
{
    return TFProfileManager::GetInstance()->SerializeWeaponReference(file, m_profile);
}

bool TFSword::SerializePointer(VXFile& file, TFSword*& sword)
{
    return SerializeWeaponPointer(file, sword);
}
