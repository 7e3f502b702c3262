/*
 * Answers the passages' questions by asking the human afresh at each call. Without a human the
 * answers are 0, false or null, and an ability needs a PC that has the skill.
 */
#include "game/characters/TFActorPassageUser.h"

#include "game/characters/TFElementActorPC.h"
#include "game/world/TFPositionInterface.h"

u32 TFActorPassageUser::GetKindWord() const
{
    return m_human ? m_human->kind : 0;
}

bool TFActorPassageUser::IsRider() const
{
    return m_human && m_human->IsRider();
}

bool TFActorPassageUser::HasAbility(u32 ability) const
{
    const auto* pc = dynamic_cast<const TFElementActorPC*>(m_human);
    return pc && pc->HasSkill(ability);
}

u32 TFActorPassageUser::GetMovementType() const
{
    return m_human ? m_human->GetPosture() : 0;
}

const TFSector* TFActorPassageUser::GetMotionArea() const
{
    return m_human ? m_human->GetPlacement().sector : nullptr;
}
