#pragma once

#include "VXLibNG/VXTypes.h"

class VXFile;
struct TFCharacterProfile;
struct TFSoldierProfile;

// The two skills of a human, each a level (0-100) and the experience gathered towards the next
// one. Skill 0 is hand to hand, skill 1 shooting; any other index is ignored (0 when read).
class TFHumanStatus
{
    template <class> friend struct TFSavedMembersProbe;

public:
    static constexpr u32 kHandToHand = 0;
    static constexpr u32 kShooting = 1;
    static constexpr u32 kMaxLevel = 100;

    TFHumanStatus() = default;
    explicit TFHumanStatus(const TFCharacterProfile& profile);
    explicit TFHumanStatus(const TFSoldierProfile& profile);
    virtual ~TFHumanStatus() = default;

    // Adds the points and carries whole hundreds into the level while it is below 100.
    void AddExperience(u32 skill, u32 points);
    // Stores the level as given: neither clamped nor carried.
    void SetLevel(u32 skill, u32 level);
    // Multiplies the progress (truncated) and carries like AddExperience.
    void ScaleExperience(u32 skill, float factor);
    u32 GetLevel(u32 skill) const { return skill < 2 ? m_level[skill] : 0; }
    u32 GetProgress(u32 skill) const { return skill < 2 ? m_progress[skill] : 0; }

    virtual bool Serialize(VXFile& file);

private:
    void Carry(u32 skill);

    u32 m_progress[2] = {0, 0};
    u32 m_level[2] = {0, 0};
};
