// Soldiers finding one another: an officer in sight to report to, the nearest soldier to
// instruct, and the officer looking about for one.

#include "game/ai/TFArtificialMalignity.h"

#include "game/characters/TFElementActorHuman.h"
#include "game/engine/TFEngine.h"
#include "game/world/TFPositionInterface.h"

namespace
{
namespace soldier_reports
{

bool SameLocation(const TFMapLocation& a, const TFMapLocation& b)
{
    return a.x == b.x && a.y == b.y && a.sector == b.sector && a.layer == b.layer;
}

} // namespace soldier_reports
} // namespace

TFElementActorHuman* TFArtificialMalignity::FindOfficerNotAware(TFElement* element)
{
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return nullptr;
    for (TFElement* candidate : engine->sideSoldiers[Actor().GetSide() & 1].items)
    {
        TFArtificialMalignity* mind = SoldierMindOf(candidate);
        TFElementActorHuman* officer = HumanOf(candidate);
        if (!mind || !officer || mind->GetRank() != 1 || !officer->IsAvailable() ||
            !owner->HasLineOfSight(candidate) || mind->locked)
            continue;
        if (!mind->owner->IsDetectable(element, 1))
            return officer;
    }
    return nullptr;
}

TFElementActorHuman* TFArtificialMalignity::FindOfficerAt(const TFMapLocation& location)
{
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return nullptr;
    for (TFElement* candidate : engine->sideSoldiers[Actor().GetSide() & 1].items)
    {
        TFArtificialMalignity* mind = SoldierMindOf(candidate);
        TFElementActorHuman* officer = HumanOf(candidate);
        if (!mind || !officer || mind->GetRank() != 1 || !officer->IsAvailable() ||
            !owner->HasLineOfSight(candidate) || mind->locked)
            continue;
        if (soldier_reports::SameLocation(mind->targetLocation, location))
            return officer;
    }
    return nullptr;
}

TFElementActorHuman* TFArtificialMalignity::FindNearestSoldier(u32 side, u16 maximum, u8 flags, u32 rank)
{
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return nullptr;
    u32 best = static_cast<u32>(maximum) * static_cast<u32>(maximum);
    TFElementActorHuman* result = nullptr;
    for (TFElement* element : engine->sideMembers[side & 1].items)
    {
        TFElementActorHuman* human = HumanOf(element);
        if (!human || element == &Actor() || human->IsDead() || human->IsKnockedOut() || !human->inWorld)
            continue;
        TFArtificialMalignity* soldier = SoldierMindOf(element);
        if (rank != 3 && (!soldier || soldier->GetRank() != rank))
            continue;
        TFArtificialIntelligence* mind = Of(element);
        if ((flags & 0x01) && (!mind || mind->state != AIStateDefault))
            continue;
        if ((flags & 0x02) &&
            (!mind || !(mind->state == AIStateDefault || (mind->state == AIStateSeeking && mind->substate == 109))))
            continue;
        const u32 d = static_cast<u32>(GetSquaredDistanceTo(element));
        if (d <= best)
        {
            best = d;
            result = human;
        }
    }
    return result;
}

void TFArtificialMalignity::LookForSoldiers(u32 mode)
{
    TFElementActorHuman* soldier = nullptr;
    if (!groupListA.IsEmpty())
    {
        TFElement* first = groupListA.GetAt(0)->Get();
        if (TFArtificialMalignity* mind = SoldierMindOf(first); mind && mind->GetRank() == 0)
            soldier = HumanOf(first);
    }
    if (!soldier)
        soldier = FindNearestSoldier(Actor().GetSide(), 200, 0x02, 0);
    SelectAlertReceivers(targetLocation, mode);
    SetState(AIStateSeeking, 115);
    if (soldier)
        LookAtActor(soldier, 0);
    else
        TurnToDirection(static_cast<u8>(((Actor().GetPlacement().direction & 15) + 5) % 16), 0);
    SetAITimer(20);
}
