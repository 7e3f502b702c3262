// The civilian's event dispatch and what it does about what it sees and hears: it flees enemies
// and fights, runs to a soldier to raise the alarm, admires the hero, mourns a body and (as a
// child) comes to a whistle.

#include "game/ai/TFArtificialBonhomie.h"

#include "game/characters/TFElementActorHuman.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"

namespace
{

constexpr u32 kBonhomieNoiseAlarm = 7;
constexpr u32 kBonhomieNoiseWhistle = 10;
constexpr u32 kBonhomieYouJustWait = 49;
constexpr u32 kBonhomieAppleChaseNear = 50;
constexpr u32 kBonhomiePatrolCoordinate = 45;

} // namespace

bool TFArtificialBonhomie::HandleEvent(const TFStimulus* event)
{
    AppendEventHistory(HistoryEvent, static_cast<u16>(event->eventId));
    if (!PreFilterEvent(*event))
    {
        FinishEventHandling();
        return true;
    }
    switch (event->eventId)
    {
    case 0: case 2: case 8: case 9: case 10: case 12: case 14: case 15: case 22: case 32: case 70:
        HandlePerception(event);
        break;
    case 1: case 4: case 11: case 13: case 20: case 30: case 45: case 49: case 50:
        HandleOtherEvent(event);
        break;
    case 3: case 5: case 7: case 59: case 60: case 61: case 62: case 63: case 64:
        AdvanceSubstate(event);
        break;
    case EventReturnToDuty:
        ReturnToDuty(0);
        break;
    default:
        break;
    }
    FinishEventHandling();
    return false;
}

bool TFArtificialBonhomie::HandlePerception(const TFStimulus* event)
{
    switch (event->eventId)
    {
    case EventView:
    {
        TFElement* seen = event->GetElement(0);
        if (!seen)
            return false;
        if (state == AIStateDefault || state == AIStateWondering)
            ReactToActorSeen(seen);
        else if (state == AIStateSeeking)
        {
            if (!IsSameSide(seen))
                RaiseReport(GetElementLocation(seen, 0), 5, 6);
        }
        else if (state == AIStateFleeing && (!IsSameSide(seen) || IsInFight(seen)) &&
                 (substate == SubstateFleeingHiding || cryCount < 7))
        {
            ++cryCount;
            PlayRemark(83, 1);
            const VXGeoPoint2D at = seen->GetPlacement().mapPoint;
            FleeFrom(at.x, at.y, 8, 2);
        }
        return false;
    }
    case EventHear:
        if (state <= AIStateSeeking)
            ReactToNoise(event->GetLocation(0), event->GetU32(16));
        return false;
    case EventSeesBody:
        if (state == AIStateDefault || state == AIStateWondering)
            if (TFElement* body = event->GetElement(0))
                ReactToBody(body);
        return false;
    case EventPanic:
        // The soldiers' alarm names the soldier who frightened her; other panics give a point.
        if (event->parameterKind == 3)
        {
            const TFElement* frightener = event->GetElement(0);
            if (!frightener)
                return false;
            dangerPoint = frightener->GetPlacement().mapPoint;
        }
        else
            dangerPoint = VXGeoPoint2D(event->GetFloat(0), event->GetFloat(4));
        FleeFrom(dangerPoint.x, dangerPoint.y, 8, 2);
        return false;
    case EventStop:
        if (state != AIStateSleeping)
        {
            StopActing();
            SetState(AIStateSeeking, 252);
            SetAITimer(100);
        }
        return false;
    default:
        return false; // shots, objects, hits: the filter and the actor deal with them
    }
}

void TFArtificialBonhomie::ReactToActorSeen(TFElement* actor)
{
    if (IsInFight(actor))
    {
        const VXGeoPoint2D at = actor->GetPlacement().mapPoint;
        FleeFrom(at.x, at.y, 8, 2);
        return;
    }
    if (IsSameSide(actor))
    {
        SetState(AIStateWondering, 59);
        if ((actor->kind & 15) == ElementPC && actor->IsHero())
            PlayRemark(82, 0);
        StopActing();
        TurnToward(GetElementLocation(actor, 0), -1, 0);
        SetAITimer(60);
        return;
    }
    const TFSector* sector = Actor().GetPlacement().sector;
    if (sector && (sector->kind & 0x2000))
    {
        PlayRemark(83, 1);
        Flee(8, 0, 2);
        return;
    }
    personTarget.Set(actor);
    targetLocation = GetElementLocation(actor, 0);
    SetState(AIStateWondering, 60);
    StopActing();
    RaiseReport(targetLocation, 5, 6);
    TurnToward(targetLocation, -1, 0);
    SetAITimer(30);
}

void TFArtificialBonhomie::ReactToNoise(const TFMapLocation& location, u32 kind)
{
    if (kind == kBonhomieNoiseAlarm)
    {
        targetLocation = location;
        if (Actor().GetSide() != 0 && RunToAlertSoldiers(0))
            return;
        FleeFromLocation(targetLocation);
        return;
    }
    if (kind == kBonhomieNoiseWhistle && IsChild())
    {
        SetEmoticon(2);
        SetState(AIStateWondering, 67);
        targetLocation = location;
        TurnToward(targetLocation, -1, 0);
        SetAITimer(70);
    }
}

void TFArtificialBonhomie::ReactToBody(TFElement* body)
{
    targetLocation = GetElementLocation(body, 0);
    SetState(AIStateWondering, 61);
    StopActing();
    PlayRemark(78, 0);
    RaiseReport(targetLocation, 2, 3);
    TurnToward(targetLocation, -1, 0);
    SetAITimer(60);
}

bool TFArtificialBonhomie::HandleOtherEvent(const TFStimulus* event)
{
    switch (event->eventId)
    {
    case EventCouldntReachPoint:
        if (substate == SubstateFleeingPanic)
        {
            if (panicRunsLeft == 0)
                cryCount = 0;
            HandleDefaultSubstate(event);
        }
        else
            ReturnToDuty(0);
        return false;
    case EventSeesSoldier:
    {
        if (substate != 142)
            return false;
        TFElement* soldier = event->GetElement(0);
        TFArtificialIntelligence* mind = Of(soldier);
        if (!mind)
            return false;
        otherPerson.Set(soldier);
        owner->ClearDetectables(3);
        TFStimulus call;
        call.SetValue(CallAlert, &Actor());
        if (mind->HandleEvent(&call))
        {
            SetState(AIStateSeeking, 143);
            PlayRemark(80, 0);
            MoveNear(GetElementLocation(soldier, 0), 70, 1);
            SetAITimer(20);
        }
        else
            Flee(8, 0, 2);
        return false;
    }
    case EventFitAgain:
        owner->BroadcastForgetAll(&Actor());
        owner->SetViewMode(1);
        ReturnToDuty(0);
        return false;
    case EventAfterScriptGoOn:
        while (!deferredEvents.IsEmpty() && !busyFlags && !locked)
        {
            const TFStimulus deferred = *deferredEvents.GetAt(0);
            deferredEvents.RemoveAt(0);
            // A go-on deferred meanwhile is dropped: replays never nest.
            if (deferred.eventId != EventAfterScriptGoOn)
                HandleEvent(&deferred);
        }
        if (state != AIStateDefault)
            return false;
        if (!path.GetSet())
        {
            ReturnToDuty(0);
            return false;
        }
        path.Next();
        SetState(AIStateDefault, SubstateDefaultEnRoute);
        if (const TFWayPoint* waypoint = CurrentWayPoint())
            MoveTo(GetWayPointLocation(waypoint), walkingFlags, 1.0f);
        return false;
    case EventNetAway:
        FleeFromLocation(targetLocation);
        return false;
    case kBonhomiePatrolCoordinate:
        MoveToFollowPoint(event->GetLocation(0));
        return false;
    case kBonhomieYouJustWait:
    case kBonhomieAppleChaseNear:
    {
        TFElement* chaser = event->GetElement(0);
        otherPerson.Set(chaser);
        TFMapLocation escape;
        if (FindEscapePoint(escape))
        {
            MoveTo(escape, 1, 1.0f);
            SetState(AIStateFleeing, event->eventId == kBonhomieYouJustWait ? 225 : 228);
        }
        else if (chaser)
        {
            const VXGeoPoint2D at = chaser->GetPlacement().mapPoint;
            FleeFrom(at.x, at.y, 8, 2);
        }
        return false;
    }
    default:
        return false;
    }
}
