// Patrol groups: the chief's members sorted into pairs, led along his route every eighth tick,
// joining when the chief sees them free, and dismissed by script.

#include "game/ai/TFArtificialIntelligence.h"

#include "game/characters/TFElementActorHuman.h"
#include "game/engine/TFEngine.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPositionInterface.h"

#include <cmath>
#include <vector>

// Keeps a chief's patrol as three lists of handles and steers the followers. missionList fills
// groupListC; FormPatrolGroup splits that into groupListA, the followers in pair order, and
// groupListB, living members who cannot follow yet. LeadPatrol records the chief's track, sends
// followers in groupListA to points along it and moves members over from groupListB.
// MoveToFollowPoint is the follower's side and needs the groupChief link that joining sets.
// DisbandGroup cuts that link and empties the lists.
void TFArtificialIntelligence::ResolveGroupMembers()
{
    groupListA.Clear();
    groupListB.Clear();
    groupListC.Clear();
    const TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return;
    for (u16 index : missionList)
        // An index past the level's soldiers names nobody.
        if (index < engine->soldiers.Size())
            groupListC.Append(TFElementHandle(engine->soldiers[index]));
}

// Sorts from scratch out of groupListC, which it leaves untouched, so it can run again on reaching
// the route or on a PatrolStart command. A handle that yields no element, no mind or no human ends
// up in neither list.
void TFArtificialIntelligence::FormPatrolGroup()
{
    groupListA.Clear();
    groupListB.Clear();
    std::vector<float> distances; // parallel to groupListA: nearest first
    for (const TFElementHandle& handle : groupListC)
    {
        TFElement* member = handle.Get();
        TFArtificialIntelligence* mind = Of(member);
        auto* human = dynamic_cast<TFElementActorHuman*>(member);
        if (!member || !mind || !human)
            continue;
        const float d = GetSquaredDistanceTo(member);
        const bool civilian = (member->kind & 31) == ElementCivilian;
        if (owner->HasLineOfSight(member) && mind->state == AIStateDefault && (civilian || human->IsAvailable()))
        {
            size_t at = 0;
            // Insertion sort on squared distance, which orders like the distance itself. A tie
            // goes in front: with {4, 9} and d = 9 the index is 1. Handle and distance must go in
            // at the same index, or the two lists stop matching.
            while (at < distances.size() && distances[at] < d)
                ++at;
            groupListA.InsertAt(handle, static_cast<i32>(at));
            distances.insert(distances.begin() + static_cast<std::ptrdiff_t>(at), d);
            mind->groupChief.Set(&Actor());
        }
        else if (!member->IsDead())
            groupListB.Append(handle);
    }
    // Each pair stands one on either side of the chief.
    const VXGeoPoint2D p = Actor().GetPlacement().mapPoint;
    // With five followers k takes 0 and 1, so the fifth stays unpaired at the end.
    for (i32 k = 0; 2 * k + 1 < groupListA.GetCount(); ++k)
    {
        TFElement* a = groupListA.GetAt(2 * k)->Get();
        TFElement* b = groupListA.GetAt(2 * k + 1)->Get();
        if (!a || !b)
            continue;
        const VXGeoPoint2D& pa = a->GetPlacement().mapPoint;
        const VXGeoPoint2D& pb = b->GetPlacement().mapPoint;
        // The sign of the cross product tells on which side of the chief the two stand. With the
        // chief at (0,0), a at (0,1) and b at (1,0) it is 0 - 1 = -1, so they swap; the other way
        // round it is 1 and they stay.
        const float cross = (pa.x - p.x) * (pb.y - p.y) - (pa.y - p.y) * (pb.x - p.x);
        if (cross < 0.0f)
        {
            // The handle is copied because RemoveAt takes it out of the list. [a, b] becomes [b],
            // and inserting at 2k + 1 gives [b, a].
            const TFElementHandle first = *groupListA.GetAt(2 * k);
            groupListA.RemoveAt(2 * k);
            groupListA.InsertAt(first, 2 * k + 1);
        }
    }
}

void TFArtificialIntelligence::DisbandGroup()
{
    // Runs over groupListC rather than groupListA, so waiting members are released too. One busy
    // in another state loses its chief but is not sent back to duty.
    for (const TFElementHandle& handle : groupListC)
        if (TFArtificialIntelligence* mind = Of(handle.Get()))
        {
            mind->groupChief.Set(nullptr);
            if (mind->state == AIStateDefault)
                mind->ReturnToDuty(0);
        }
    groupListC.Clear();
    groupListB.Clear();
    groupListA.Clear();
}

void TFArtificialIntelligence::SetFollowDirection(u32 direction)
{
    followDirection = static_cast<u16>(direction);
    if (substate == SubstateDefaultPatrolEnRouteWaiting)
        TurnToDirection(static_cast<u8>(direction & 15), 0);
}

void TFArtificialIntelligence::SetGroupFollowDirection(u16 direction)
{
    for (const TFElementHandle& handle : groupListA)
        if (TFArtificialIntelligence* mind = Of(handle.Get()))
            mind->SetFollowDirection(direction);
}

void TFArtificialIntelligence::LeadPatrol()
{
    TFElementActorHuman& chief = Actor();
    if (chief.IsIncapacitated() || (groupListA.IsEmpty() && groupListB.IsEmpty()) || !path.GetSet() ||
        state != AIStateDefault || substate == SubstateDefaultPatrolChiefReturnToPatrol || patrolStopped == 1)
        return;
    // Recorded before the tick test below, so the track is finer than the eight-tick rhythm of the
    // orders.
    path.RecordTrackPosition(chief.GetPlacement());
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine || engine->GetTick() % 8 != 0)
        return;
    std::vector<TFMapLocation> places;
    std::vector<u8> directions;
    path.BuildFollowPoints(places, directions, static_cast<u16>(groupListA.GetCount()), chief.GetPlacement(),
                           engine->grid);
    for (size_t i = 0; i < places.size() && static_cast<i32>(i) < groupListA.GetCount(); ++i)
    {
        TFElement* follower = groupListA.GetAt(static_cast<i32>(i))->Get();
        TFArtificialIntelligence* mind = Of(follower);
        if (!mind)
            continue;
        const TFMapLocation at = GetElementLocation(follower, 0);
        // The larger of the two axis offsets counts: (3, 2) is close enough, (4, 0) is not. A
        // follower already there gets neither a call nor a new direction.
        if (std::max(std::fabs(at.x - places[i].x), std::fabs(at.y - places[i].y)) <= 3.0f)
            continue;
        TFStimulus call(45);
        call.parameterKind = 2;
        call.SetLocation(0, places[i]);
        mind->HandleEvent(&call);
        // Set after the event, because SetFollowDirection turns the follower at once if the event
        // left it waiting.
        mind->SetFollowDirection(i < directions.size() ? directions[i] : 0);
    }
    for (i32 i = 0; i < groupListB.GetCount();)
    {
        TFElement* member = groupListB.GetAt(i)->Get();
        TFArtificialIntelligence* mind = Of(member);
        // The member's own free test: a civilian member in DEFAULT joins as a soldier does.
        if (mind && mind->owner && owner->HasLineOfSight(member) && mind->owner->IsFreeToFollow() &&
            mind->state == AIStateDefault)
        {
            // Joins at the tail, without the sorting by distance and side that FormPatrolGroup
            // does. The index stays put after the removal, since the next member has slid into it.
            groupListA.Append(*groupListB.GetAt(i));
            groupListB.RemoveAt(i);
            mind->groupChief.Set(&chief);
            continue;
        }
        ++i;
    }
}

void TFArtificialIntelligence::MoveToFollowPoint(const TFMapLocation& location)
{
    TFElement* chief = groupChief.Get();
    if (!chief)
        return;
    const TFMapLocation point = location;
    // Duties that may be interrupted are stopped first, a follower already on patrol just gets the
    // new target, and in any other substate the call is ignored.
    switch (substate)
    {
    case SubstateDefaultGoToPost:
    case SubstateDefaultGoToPostTurn:
    case SubstateDefaultOnPost:
    case SubstateDefaultOnPostLookingSidewards:
    case SubstateDefaultEnRoute:
    case SubstateDefaultInMacro:
    case SubstateDefaultGoToChief:
        StopActing();
        break;
    case SubstateDefaultPatrolEnRoute:
    case SubstateDefaultPatrolEnRouteWaiting:
    case SubstateDefaultPatrolEnRouteRunning:
        break;
    default:
        return;
    }
    const TFMapLocation own = GetElementLocation(&Actor(), 0);
    const VXGeoVector2D toPoint(point.x - own.x, point.y - own.y);
    const float length = toPoint.GetLength(1.0f);
    // Speed grows with the gap: 15 gives 0.8, 30 gives 1.3, and beyond about 51 it passes 2 and
    // the follower runs instead.
    const float speed = 0.3f + length * 0.033333335f;
    const TFMapLocation chiefAt = GetElementLocation(chief, 0);
    const VXGeoVector2D toChief(chiefAt.x - own.x, chiefAt.y - own.y);
    // A negative weighted dot product means the point lies away from the chief. When it is also
    // near, say (-10, 0) with the chief at (50, 0), the follower turns to the chief instead of
    // walking back.
    if (length <= 30.0f && toPoint.x * toChief.x + toPoint.y * toChief.y * 3.0396068f < 0.0f)
    {
        TurnTowardVector(toChief, 0);
        return;
    }
    if (speed > 2.0f)
    {
        SetState(AIStateDefault, SubstateDefaultPatrolEnRouteRunning);
        MoveTo(point, 0x2401, 1.0f);
    }
    else
    {
        SetState(AIStateDefault, SubstateDefaultPatrolEnRoute);
        MoveTo(point, static_cast<u16>(walkingFlags | 0x2400), speed);
    }
}
