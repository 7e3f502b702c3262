// The civilian's substate machine: the alarm run to a soldier and the report, the reaction times,
// admiring the hero, the whistle, the chased child and the patrol member; the search for the
// soldier to alert and the chased child's escape point.

#include "game/ai/TFArtificialBonhomie.h"

#include "game/campaign/TFRandom.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/engine/TFEngine.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPassage.h"
#include "game/characters/TFActorPassageUser.h"
#include "game/world/TFPassageUser.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSectorMotionArea.h"

#include <cmath>

namespace
{

// The same factor goes into GetDirection16 and SetDirection16, so that the direction measured from
// the chaser and the step taken agree.
constexpr float kBonhomieIso = 0.57357645f;

u32 BonhomieSubstateOf(TFElement* element)
{
    const TFArtificialIntelligence* mind = TFArtificialIntelligence::Of(element);
    return mind ? mind->substate : 0;
}

// No mind gives all ones rather than a low number, so AlarmArrival's test for AIStateDefault fails
// and a patrol member does not go on waiting for its chief.
u32 BonhomieStateOf(TFElement* element)
{
    const TFArtificialIntelligence* mind = TFArtificialIntelligence::Of(element);
    return mind ? mind->state : 0xFFFFFFFFu;
}

// Hands a soldier's mind a call with the civilian as its value; false when it refuses or is none.
bool BonhomieCallSoldier(TFElement* soldier, u32 id, TFElement* caller)
{
    TFArtificialIntelligence* mind = TFArtificialIntelligence::Of(soldier);
    if (!mind)
        return false;
    TFStimulus call;
    call.SetValue(id, caller);
    return mind->HandleEvent(&call);
}

} // namespace

// Each substate answers only the events it waits for and ignores the rest. The alarm goes from the
// run to the soldier, through being seen by him and the start, pointing and end of the report, to
// the flight from targetLocation. The return value is false on every path.
bool TFArtificialBonhomie::AdvanceSubstate(const TFStimulus* event)
{
    const u32 id = event->eventId;
    TFElement* soldier = otherPerson.Get();
    switch (substate)
    {
    case SubstateDefaultGoToPost:
    case SubstateDefaultGoToPostTurn:
    case SubstateDefaultGoToRoute:
    case SubstateDefaultGoToRouteTurn:
    case SubstateDefaultOnPost:
    case SubstateDefaultEnRoute:
    case SubstateDefaultInMacro:
    case SubstateDefaultInMacroWaitingForDone:
    case SubstateFleeingRunToHide:
    case SubstateFleeingRunToDoor:
    case SubstateFleeingHiding:
        HandleDefaultSubstate(event);
        return false;
    case SubstateFleeingPanic:
        // With no panic runs left the count starts again, so that new sightings can restart the
        // flight in HandlePerception.
        if (panicRunsLeft == 0)
            cryCount = 0;
        HandleDefaultSubstate(event);
        return false;
    case SubstateDefaultPatrolEnRoute:
    case SubstateDefaultPatrolEnRouteRunning:
        if (id == EventReachPoint)
        {
            if (followDirection != Actor().GetPlacement().direction)
                TurnToDirection(static_cast<u8>(followDirection), 0);
            SetState(AIStateDefault, SubstateDefaultPatrolEnRouteWaiting);
        }
        return false;
    case SubstateDefaultPatrolEnRouteWaiting:
        if (id == EventTimer)
        {
            // The member looks at its chief's state every 200 ticks and waits on while he is in
            // the default or wondering state; otherwise, or without a chief's mind, it goes back
            // to duty.
            const u32 chiefState = BonhomieStateOf(groupChief.Get());
            if (chiefState == AIStateDefault || chiefState == AIStateWondering)
                SetAITimer(200);
            else
                ReturnToDuty(0);
        }
        return false;
    case SubstateWonderingCivilianAdmiringHero:
    case SubstateDefaultChildApproachedWhistling:
    case SubstateSeekingGotStopEvent:
        if (id == EventTimer)
            ReturnToDuty(0);
        return false;
    case SubstateWonderingCivilianEnemyReactionTime:
    case SubstateWonderingCivilianBodyReactionTime:
        // The search runs only on the timer, because the event is tested first. On success it has
        // already set the new state; on failure the civilian flees from what it saw.
        if (id == EventTimer && !RunToAlertSoldiers(0))
        {
            PlayRemark(RemarkHelp, 0);
            FleeFromLocation(targetLocation);
        }
        return false;
    case SubstateWonderingWatchingWhistling:
        if (id == EventTimer)
        {
            PlayRemark(RemarkMyHusbandWillHear, 0);
            SetState(AIStateWondering, SubstateWonderingChildApproachingWhistling);
            MoveNear(targetLocation, 50, 1);
        }
        return false;
    case SubstateWonderingChildApproachingWhistling:
        if (id == EventReachPoint)
        {
            SetState(AIStateDefault, SubstateDefaultChildApproachedWhistling);
            SetAITimer(100);
        }
        return false;
    case SubstateSeekingCivilianRunningToSoldier:
        if (id == EventReachPoint)
            AlarmArrival();
        return false;
    case SubstateSeekingCivilianRunningToSoldierSeen:
        if (id == EventReachPoint)
        {
            // The soldier may have been called away during the approach, so the report starts only
            // if he is still waiting.
            if (BonhomieSubstateOf(soldier) == SubstateSeekingWaitForAlertingCivilian)
            {
                SetState(AIStateSeeking, SubstateSeekingCivilianGiveAlertingReportToSoldierStart);
                SetAITimer(10);
            }
            else
                ReturnToDuty(0);
        }
        else if (id == EventTimer)
        {
            // Checked every 20 ticks on the way, so that the civilian does not finish the approach
            // to a soldier who has stopped waiting.
            if (BonhomieSubstateOf(soldier) == SubstateSeekingWaitForAlertingCivilian)
                SetAITimer(20);
            else
                ReturnToDuty(0);
        }
        return false;
    case SubstateSeekingCivilianGiveAlertingReportToSoldierStart:
        if (id == EventTimer)
        {
            SetState(AIStateSeeking, SubstateSeekingCivilianGiveAlertingReportToSoldierPoint);
            BonhomieCallSoldier(soldier, CallReport, &Actor());
            PlayRemark(RemarkTheyWentThatWay, 0);
            // The next substate waits for EventDone, not for a timer.
            LookAt(targetLocation);
        }
        return false;
    case SubstateSeekingCivilianGiveAlertingReportToSoldierPoint:
        if (id == EventDone)
        {
            SetState(AIStateSeeking, SubstateSeekingCivilianGiveAlertingReportToSoldierEnd);
            if (soldier)
                TurnToward(GetElementLocation(soldier, 0), -1, 0);
            SetAITimer(30);
        }
        return false;
    case SubstateSeekingCivilianGiveAlertingReportToSoldierEnd:
        if (id == EventTimer)
            FleeFromLocation(targetLocation);
        return false;
    case SubstateFleeingChildChased:
        // ChildRun may leave this substate unchanged, in which case each arrival starts another
        // run.
        if (id == EventReachPoint)
            ChildRun(false);
        else if (id == CallYourTalk1)
            PlayRemark(RemarkCannotCatchMe, 0);
        return false;
    case SubstateFleeingChildChasedSupplementalRuns:
        if (id == EventReachPoint)
            ChildRun(true);
        return false;
    case SubstateFleeingChildChasedEnd:
        if (id == EventTimer)
            ReturnToDuty(0);
        return false;
    case SubstateFleeingChildFriendChased:
        if (id == EventReachPoint)
        {
            if (TFElement* chaser = otherPerson.Get())
                TurnToward(GetElementLocation(chaser, 0), -1, 0);
            SetState(AIStateFleeing, SubstateFleeingChildChasedEnd);
            SetAITimer(50);
        }
        return false;
    default:
        return false;
    }
}

// The soldier can have changed state or moved during the run, so both are checked again on arrival
// before he is called.
void TFArtificialBonhomie::AlarmArrival()
{
    TFElement* soldier = otherPerson.Get();
    if (!soldier || BonhomieStateOf(soldier) != AIStateDefault)
    {
        // The soldier is busy (or gone): another one, else back to duty.
        if (!RunToAlertSoldiers(0))
            ReturnToDuty(0);
        return;
    }
    const VXGeoPoint2D here = Actor().GetPlacement().mapPoint;
    const VXGeoPoint2D there = soldier->GetPlacement().mapPoint;
    // 4900 is 70 squared, the distance given to MoveNear. An offset of 50 by 50 gives 5000, so the
    // civilian runs on; 40 by 50 gives 4100 and it speaks to him.
    if (VXGeoVector2D(there.x - here.x, there.y - here.y).GetSquareLength(1.0f) > 4900.0f)
    {
        MoveNear(GetElementLocation(soldier, 0), 70, 1);
        return;
    }
    if (!BonhomieCallSoldier(soldier, CallAlert, &Actor()))
    {
        Flee(8, 0, 2);
        return;
    }
    owner->ClearDetectables(3);
    SetState(AIStateSeeking, SubstateSeekingCivilianRunningToSoldierSeen);
    // The civilian is already close enough and no new move is started, so it sends itself the
    // arrival that the new substate waits for.
    TFStimulus reached(EventReachPoint);
    HandleEvent(&reached);
}

// Works in up to two passes. The first ranks the soldiers by distance alone; if the move to the
// best one fails, the second, with bit 0 set, drops those no route reaches. A false return can
// leave the running substate and otherPerson set, so callers must then flee or return to duty, as
// they do here.
bool TFArtificialBonhomie::RunToAlertSoldiers(u8 flags)
{
    TFEngine* engine = TFEngine::GetInstance();
    TFElementActorHuman& actor = Actor();
    if (!engine)
        return false;
    const TFPositionInterface& here = actor.GetPlacement();
    TFElement* best = nullptr;
    i64 bestCost = 0;
    // A copy, so a change to the engine's list during the loop cannot upset it. The mask keeps the
    // index to 0 or 1.
    const std::vector<TFElement*> soldiers = engine->sideSoldiers[actor.GetSide() & 1].items;
    for (TFElement* element : soldiers)
    {
        auto* human = dynamic_cast<TFElementActorHuman*>(element);
        TFArtificialIntelligence* mind = Of(element);
        if (!human || !mind || !human->IsAvailable() || mind->locked)
            continue;
        // Done before the state is looked at, so that soldiers who are busy now can still raise
        // EventSeesSoldier later in the run.
        if (!(flags & 1))
            owner->AddDetectable(element, 3);
        const u32 s = mind->state;
        if (s == AIStateAttacking || s == AIStateMenacing || s == AIStateFleeing)
        {
            if (owner->HasLineOfSight(element))
            {
                // A fight in sight: the civilian does not run into it.
                owner->ClearDetectables(3);
                return false;
            }
            continue;
        }
        if (s != AIStateDefault)
            continue;
        i64 cost = static_cast<i64>(GetMaxNormDistanceTo(element));
        // Another layer costs as much as 1000 more distance: a soldier 150 away on another layer
        // counts 1150 and loses to one 1100 away on the civilian's own.
        if (element->GetPlacement().layer != here.layer)
            cost += 1000;
        // Only the second pass searches routes, and a soldier in the same sector is taken as
        // reachable without a search.
        if ((flags & 1) && element->GetPlacement().sector != here.sector)
        {
            TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
            const auto* area = dynamic_cast<const TFSectorMotionArea*>(here.sector);
            const TFActorPassageUser passer(&actor);
            const TFPassageUser* user = &passer;
            TFIndexedList<TFPassage*> route;
            if (!grid || !area || !user ||
                !grid->FindRoute(route, *user, here.mapPoint, *area, element->GetPlacement().mapPoint,
                                 element->GetPlacement().sector, 0))
                continue;
        }
        // On equal cost the earlier soldier in the list is kept.
        if (!best || cost < bestCost)
        {
            best = element;
            bestCost = cost;
        }
    }
    if (!best)
    {
        owner->ClearDetectables(3);
        return false;
    }
    SetState(AIStateSeeking, SubstateSeekingCivilianRunningToSoldier);
    otherPerson.Set(best);
    MoveNear(GetElementLocation(best, 0), 70, 1);
    // MoveNear can leave this flag set, which means that the run to the chosen soldier failed.
    if (!couldntReachPending)
    {
        PlayRemark(RemarkHelp, 0);
        return true;
    }
    // Cleared before the second attempt, so that the old failure is not taken for a new one. That
    // attempt has bit 0 set and cannot call itself again.
    couldntReachPending = 0;
    if (!(flags & 1))
        return RunToAlertSoldiers(1);
    owner->ClearDetectables(3);
    return false;
}

// Tries 15 directions at each radius from 300 down to 20, at most 29 x 15 = 435 tests, and takes
// the first free one. On failure out is left untouched.
bool TFArtificialBonhomie::FindEscapePoint(TFMapLocation& out)
{
    TFElement* chaser = otherPerson.Get();
    TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
    if (!chaser || !grid)
        return false;
    const TFElementActorHuman& actor = Actor();
    const TFMapLocation here = GetElementLocation(&Actor(), 0);
    const TFMapLocation from = GetElementLocation(chaser, 0);
    const u8 away = VXGeoVector2D(here.x - from.x, here.y - from.y).GetDirection16(kBonhomieIso);
    // Turns the start by -2 to +2 of the 16 directions, so the child does not always run the same
    // way. For away = 1 the lowest draw gives 15 and the highest 19 & 15 = 3.
    const i32 start = (away + 14 + TFRandom::Next() % 5) & 15;
    const VXGeoBoundingBox2D footprint = actor.GetPlacement().GetFootprint(0);
    const VXGeoPoint2D origin(here.x, here.y);
    for (float radius = 300.0f; radius > 10.0f; radius -= 10.0f)
        for (i32 k = 0; k < 15; ++k)
        {
            // 0, 1, -1, 2, -2, ... 7, -7: the straight way away first, then either side of it.
            const i32 offset = k == 0 ? 0 : (k % 2 == 1 ? (k + 1) / 2 : -(k / 2));
            VXGeoVector2D step;
            step.SetDirection16(static_cast<u8>(((start + offset) % 15) & 15), kBonhomieIso);
            const VXGeoPoint2D to(origin.x + step.x * radius, origin.y + step.y * radius);
            // The whole footprint must fit along the line, not just its centre.
            if (grid->CanMoveStraight(origin, to, here.layer, footprint))
            {
                // Starting from the present location keeps its layer and other fields; only x and
                // y change.
                out = here;
                out.x = to.x;
                out.y = to.y;
                return true;
            }
        }
    return false;
}

// Ends the chase: when the timer runs out, SubstateFleeingChildChasedEnd answers with
// ReturnToDuty.
void TFArtificialBonhomie::StopAndTurnToChaser(u32 ticks)
{
    SetState(AIStateFleeing, SubstateFleeingChildChasedEnd);
    if (TFElement* chaser = otherPerson.Get())
        TurnToward(GetElementLocation(chaser, 0), -1, 0);
    SetAITimer(ticks);
}

// Called on each arrival of a chased child. The first form picks the next run and decides whether
// the chase goes on; the supplemental form uses up panicRunsLeft and then stops.
void TFArtificialBonhomie::ChildRun(bool supplemental)
{
    TFElement* chaser = otherPerson.Get();
    TFMapLocation escape;
    if (!supplemental)
    {
        if (!FindEscapePoint(escape))
        {
            if (chaser)
                FleeFromLocation(GetElementLocation(chaser, 0));
            return;
        }
        // The child runs faster while the chaser is near: at a distance of 149 the speed is 1.2,
        // from 150 on it is 1.0.
        const float speed = chaser && GetMaxNormDistanceTo(chaser) >= 150.0f ? 1.0f : 1.2f;
        MoveTo(escape, 0x401, speed);
        const u32 chaserSubstate = BonhomieSubstateOf(chaser);
        // While the chaser is in one of these three substates the child stays in
        // SubstateFleeingChildChased and keeps running. Otherwise it gets one last run:
        // panicRunsLeft is 1, the next arrival lowers it to 0 and runs once more, and the arrival
        // after that stops the child.
        if (chaserSubstate != SubstateWonderingAppleChasingChild &&
            chaserSubstate != SubstateWonderingAppleChasingChildWaiting &&
            chaserSubstate != SubstateWonderingAppleChasingChildEnd)
        {
            panicRunsLeft = 1;
            SetState(AIStateFleeing, SubstateFleeingChildChasedSupplementalRuns);
        }
        return;
    }
    if (panicRunsLeft == 0)
    {
        StopAndTurnToChaser(20);
        return;
    }
    --panicRunsLeft;
    // The count is already lowered here, so the last run, with 0 left, moves with flags 1 instead
    // of 0x401.
    if (FindEscapePoint(escape))
        MoveTo(escape, panicRunsLeft > 0 ? 0x401 : 1, 1.0f);
    else
        StopAndTurnToChaser(20);
}
