/*
 * Keeps a human's two skills by turning gathered experience into levels, one hundred points at a
 * time. Adding and scaling both change the progress first and then pass it to the same carry step,
 * so they share its cap. Levels taken from a profile or set directly skip that step.
 */
#include "game/characters/TFHumanStatus.h"

#include "VXLibNG/VXSerialize.h"
#include "game/campaign/TFCharacterProfile.h"
#include "game/campaign/TFSoldierProfile.h"
#include "game/characters/TFFieldArchive.h"

TFHumanStatus::TFHumanStatus(const TFCharacterProfile& profile)
    : m_level{profile.skill0Level, profile.skill1Level}
{
}

TFHumanStatus::TFHumanStatus(const TFSoldierProfile& profile)
    : m_level{profile.skill0Level, profile.skill1Level}
{
}

void TFHumanStatus::AddExperience(u32 skill, u32 points)
{
    if (skill >= 2)
        return;
    m_progress[skill] += points;
    Carry(skill);
}

void TFHumanStatus::SetLevel(u32 skill, u32 level)
{
    if (skill < 2)
        m_level[skill] = level;
}

void TFHumanStatus::ScaleExperience(u32 skill, float factor)
{
    if (skill >= 2)
        return;
    // Progress 80 with factor 1.5 becomes 120, which the carry turns into one level and 20 left
    // over.
    const float scaled = static_cast<float>(m_progress[skill]) * factor;
    // A negative or huge factor would make the conversion undefined: keep it in the u32 range.
    m_progress[skill] = !(scaled > 0.0f) ? 0u : scaled >= 4294967040.0f ? 0xFFFFFF00u : static_cast<u32>(scaled);
    Carry(skill);
}

void TFHumanStatus::Carry(u32 skill)
{
    // At the top level the progress keeps growing; it no longer buys anything.
    if (m_level[skill] >= kMaxLevel || m_progress[skill] < 100)
        return;
    // The sum is 64-bit so that it cannot wrap before the cap is applied. Level 98 with progress
    // 350 gives 101, stored as 100, and the progress keeps 50.
    const u64 level = static_cast<u64>(m_level[skill]) + m_progress[skill] / 100;
    m_level[skill] = level > kMaxLevel ? kMaxLevel : static_cast<u32>(level);
    m_progress[skill] %= 100;
}

bool TFHumanStatus::Serialize(VXFile& file)
{
    TFSaveFields f(file);
    return SerializeClassSignature(file, "TFHumanStatus") && f.Plain("TFHumanStatus m_level", m_level[0]) &&
           f.Plain("TFHumanStatus m_progress", m_progress[0]) &&
           f.Plain("TFHumanStatus m_level", m_level[1]) && f.Plain("TFHumanStatus m_progress", m_progress[1]);
}
