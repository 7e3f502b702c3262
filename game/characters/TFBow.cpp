#include "game/characters/TFBow.h"

#include "VXLibNG/ReportError.h"
#include "game/campaign/TFProfileManager.h"
#include "game/campaign/TFShootWeaponProfile.h"

#include <cmath>

namespace
{

// y0 + (y1 - y0) / |trunc(x1 - x0)| * |trunc(x - x0)|, the curve's straight piece between two
// points. The callers' x1 - x0 are 20 or 100, never 0.
float Interpolate(float x0, float x1, float y0, float y1, float x)
{
    return y0 + (y1 - y0) / std::fabs(std::trunc(x1 - x0)) * std::fabs(std::trunc(x - x0));
}

} // namespace

TFBow::TFBow(u32 index)
{
    const auto& weapons = TFProfileManager::GetInstance()->GetShootWeapons();
    if (index < weapons.size())
        m_profile = weapons[index];
    else
        ReportError(0, __FILE__, __LINE__, "TFBow: shoot weapon index %u past the table (%zu rows)", index,
                    weapons.size());
}

u16 TFBow::GetRange(i32 set) const
{
    return m_profile && (set == 0 || set == 1) ? m_profile->ranges[set].range : 0;
}

u16 TFBow::GetMaxRange() const
{
    return m_profile ? GetRange(m_profile->longRange ? 1 : 0) : 0;
}

i32 TFBow::GetDistanceSet(float distance) const
{
    return distance <= GetRange(0) ? 0 : 1;
}

u32 TFBow::GetHitChance(u32 level, u32 distance) const
{
    const i32 set = GetDistanceSet(static_cast<float>(distance));
    const u16 range = GetRange(set);
    // A range of 0 would divide by zero below: nothing is in reach of it.
    if (!m_profile || range == 0 || distance > range)
        return 0;
    const float p = std::trunc(static_cast<float>(distance) / range * 100.0f);
    const int band = p < 20 ? 0 : p < 40 ? 1 : p < 60 ? 2 : p < 80 ? 3 : 4;
    const int lowerGroup = level < 50 ? 0 : 1;
    const auto& curves = m_profile->ranges[set].curves;
    const float x0 = static_cast<float>(band * 20), x1 = x0 + 20.0f;
    const float r1 = Interpolate(x0, x1, curves[lowerGroup][band], curves[lowerGroup][band + 1], p);
    const float r2 = Interpolate(x0, x1, curves[lowerGroup + 1][band], curves[lowerGroup + 1][band + 1], p);
    const float chance = std::trunc(Interpolate(0.0f, 100.0f, r1, r2, static_cast<float>(level)));
    // Levels above 100 (scripts may set them) would carry the curve past its ends.
    return chance <= 0.0f ? 0u : chance >= 100.0f ? 100u : static_cast<u32>(chance);
}

u16 TFBow::GetArrowDamage(i32 set) const
{
    return m_profile && (set == 0 || set == 1) ? m_profile->ranges[set].value : 0;
}

bool TFBow::Serialize(VXFile& file)
{
    return TFProfileManager::GetInstance()->SerializeShootWeaponReference(file, m_profile);
}

bool TFBow::SerializePointer(VXFile& file, TFBow*& bow)
{
    return SerializeWeaponPointer(file, bow);
}
