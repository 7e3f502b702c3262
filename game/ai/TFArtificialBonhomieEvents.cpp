// The civilian's event dispatch and what it does about what it sees and hears: it flees enemies
// and fights, runs to a soldier to raise the alarm, admires the hero, mourns a body and (as a
// child) comes to a whistle.

#include "game/ai/TFArtificialBonhomie.h"

#include "game/characters/TFElementActorHuman.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"

namespace
{

// Noise kinds, compared with the value that EventHear carries and HandlePerception reads with
// GetU32(16).
constexpr u32 kBonhomieNoiseAlarm = 7;
constexpr u32 kBonhomieNoiseWhistle = 10;

} // namespace

// Returns true when PreFilterEvent stops the event and false once it has reached the switch,
// whether or not a case acted on it. FinishEventHandling runs on both ways out. The method is
// entered again from within itself when deferred events are replayed and when AlarmArrival sends
// its own arrival.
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
    case EventView:
    case EventHear:
    case EventPCShotAtMe:
    case EventSeesBody:
    case EventSeesObject:
    case EventSeesFriendInTrouble:
    case EventGotHit:
    case EventLoseConsciousness:
    case EventPanic:
    case EventGetArrow:
    case EventStop:
        HandlePerception(event);
        break;
    case EventOutOfView:
    case EventCouldntReachPoint:
    case EventSeesSoldier:
    case EventFitAgain:
    case EventAfterScriptGoOn:
    case EventNetAway:
    case CallPatrolCoordinate:
    case CallYouJustWait:
    case EventAppleChaseNear:
        HandleOtherEvent(event);
        break;
    case EventReachPoint:
    case EventDone:
    case EventTimer:
    case EventMyTalk1:
    case EventMyTalk2:
    case EventMyTalk3:
    case CallYourTalk1:
    case CallYourTalk2:
    case CallYourTalk3:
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

// What the civilian does depends on its state: calm, it reacts in full; seeking, it keeps to its
// errand; fleeing, it may start the flight again.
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
            // The run to the soldier goes on; only the report is brought up to date with the newly
            // seen enemy.
            if (!IsSameSide(seen))
                RaiseReport(GetElementLocation(seen, 0), 5, 6);
        }
        else if (state == AIStateFleeing && (!IsSameSide(seen) || IsInFight(seen)) &&
                 (substate == SubstateFleeingHiding || cryCount < 7))
        {
            // While it is running, sightings restart the flight only at counts 0 to 6, so seven
            // times. From 7 on only a hiding civilian still reacts, until ReturnToDuty or the end
            // of the panic runs sets the count back to 0.
            ++cryCount;
            PlayRemark(RemarkHelp, 1);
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
            // Written only once the frightener is found, so a missing one leaves the old
            // dangerPoint and starts no flight.
            dangerPoint = frightener->GetPlacement().mapPoint;
        }
        else
            dangerPoint = VXGeoPoint2D(event->GetFloat(0), event->GetFloat(4));
        FleeFrom(dangerPoint.x, dangerPoint.y, 8, 2);
        return false;
    case EventStop:
        if (state != AIStateSleeping)
        {
            // The civilian stands for 100 ticks; SubstateSeekingGotStopEvent then answers the
            // timer with ReturnToDuty.
            StopActing();
            SetState(AIStateSeeking, SubstateSeekingGotStopEvent);
            SetAITimer(100);
        }
        return false;
    default:
        return false; // shots, objects, hits: the filter and the actor deal with them
    }
}

// The fight test comes before the side test, so even a friend who is fighting is fled from.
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
        SetState(AIStateWondering, SubstateWonderingCivilianAdmiringHero);
        // A friend who is no hero still gets the stop and the 60-tick look, only without the
        // remark.
        if ((actor->kind & 15) == ElementPC && actor->IsHero())
            PlayRemark(RemarkHowHandsome, 0);
        StopActing();
        TurnToward(GetElementLocation(actor, 0), -1, 0);
        SetAITimer(60);
        return;
    }
    const TFSector* sector = Actor().GetPlacement().sector;
    // In a sector with this bit the reaction time and the run to a soldier are both skipped.
    if (sector && (sector->kind & 0x2000))
    {
        PlayRemark(RemarkHelp, 1);
        Flee(8, 0, 2);
        return;
    }
    personTarget.Set(actor);
    // Kept for the whole alarm: AdvanceSubstate looks toward this location during the report and
    // flees from it at the end, or when no soldier can be found.
    targetLocation = GetElementLocation(actor, 0);
    SetState(AIStateWondering, SubstateWonderingCivilianEnemyReactionTime);
    StopActing();
    RaiseReport(targetLocation, 5, 6);
    TurnToward(targetLocation, -1, 0);
    // When the 30 ticks are up, AdvanceSubstate tries RunToAlertSoldiers and flees if that fails.
    SetAITimer(30);
}

// Kinds other than the alarm and the whistle are ignored and leave targetLocation as it was.
void TFArtificialBonhomie::ReactToNoise(const TFMapLocation& location, u32 kind)
{
    if (kind == kBonhomieNoiseAlarm)
    {
        targetLocation = location;
        // Civilians of side 0 do not look for a soldier and flee at once; the others flee only
        // when no run could be started.
        if (Actor().GetSide() != 0 && RunToAlertSoldiers(0))
            return;
        FleeFromLocation(targetLocation);
        return;
    }
    if (kind == kBonhomieNoiseWhistle && IsChild())
    {
        SetEmoticon(2);
        SetState(AIStateWondering, SubstateWonderingWatchingWhistling);
        targetLocation = location;
        TurnToward(targetLocation, -1, 0);
        // After 70 ticks of watching, the child walks to within 50 of targetLocation, so the
        // location must be kept until then.
        SetAITimer(70);
    }
}

// Takes the same path as an enemy sighting, with 60 ticks of reaction instead of 30 and a lower
// report priority, so that a body does not displace a reported enemy.
void TFArtificialBonhomie::ReactToBody(TFElement* body)
{
    targetLocation = GetElementLocation(body, 0);
    SetState(AIStateWondering, SubstateWonderingCivilianBodyReactionTime);
    StopActing();
    PlayRemark(RemarkPoorMan, 0);
    RaiseReport(targetLocation, 2, 3);
    TurnToward(targetLocation, -1, 0);
    SetAITimer(60);
}

bool TFArtificialBonhomie::HandleOtherEvent(const TFStimulus* event)
{
    switch (event->eventId)
    {
    case EventCouldntReachPoint:
        // A panic run that cannot reach its goal is handled like one that did, so that the shared
        // handler can carry the panic on. Other moves are given up for duty.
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
        // Matters only during the run: RunToAlertSoldiers put the soldiers on the detection list
        // so that one met on the way can be alerted early.
        if (substate != SubstateSeekingCivilianRunningToSoldier)
            return false;
        TFElement* soldier = event->GetElement(0);
        TFArtificialIntelligence* mind = Of(soldier);
        if (!mind)
            return false;
        // The soldier seen may not be the one being run to; from here on the report goes to him.
        otherPerson.Set(soldier);
        owner->ClearDetectables(3);
        TFStimulus call;
        call.SetValue(CallAlert, &Actor());
        if (mind->HandleEvent(&call))
        {
            SetState(AIStateSeeking, SubstateSeekingCivilianRunningToSoldierSeen);
            PlayRemark(RemarkHeyGuard, 0);
            MoveNear(GetElementLocation(soldier, 0), 70, 1);
            // The timer makes AdvanceSubstate check every 20 ticks that the soldier is still
            // waiting.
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
            // Copied and removed before it is handled, because HandleEvent may itself change the
            // list. If a replayed event sets busyFlags or locked, the loop ends and the rest stay
            // deferred.
            const TFStimulus deferred = *deferredEvents.GetAt(0);
            deferredEvents.RemoveAt(0);
            // A go-on deferred meanwhile is dropped: replays never nest.
            if (deferred.eventId != EventAfterScriptGoOn)
                HandleEvent(&deferred);
        }
        // A replayed event may have started something else, which must not be overwritten by the
        // walk to the next waypoint.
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
    case CallPatrolCoordinate:
        MoveToFollowPoint(event->GetLocation(0));
        return false;
    case CallYouJustWait:
    case EventAppleChaseNear:
    {
        // Without a chaser FindEscapePoint fails and the child stays as it is. With one but no
        // free straight run, it flees the ordinary way.
        TFElement* chaser = event->GetElement(0);
        otherPerson.Set(chaser);
        TFMapLocation escape;
        if (FindEscapePoint(escape))
        {
            MoveTo(escape, 1, 1.0f);
            SetState(AIStateFleeing, event->eventId == CallYouJustWait ? SubstateFleeingChildChased
                                                                       : SubstateFleeingChildFriendChased);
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
