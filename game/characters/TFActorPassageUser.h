#pragma once

#include "game/world/TFPassageUser.h"

class TFElementActorHuman;

// A human as the passages, lifts and jump lines see it: its kind, whether it rides, a PC's
// abilities, its posture (16 while it stands on a lifter and jumps from there) and the motion
// area it stands in.
class TFActorPassageUser : public TFPassageUser
{
public:
    explicit TFActorPassageUser(const TFElementActorHuman* human = nullptr) : m_human(human) {}
    void Set(const TFElementActorHuman* human) { m_human = human; }

    u32 GetKindWord() const override;
    bool IsRider() const override;
    bool HasAbility(u32 ability) const override;
    u32 GetMovementType() const override;
    const TFSector* GetMotionArea() const override;

private:
    const TFElementActorHuman* m_human;
};
