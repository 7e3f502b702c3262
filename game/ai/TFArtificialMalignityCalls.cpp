// The calls soldiers pass to each other: a comrade asked to look somewhere, the tower guard's
// alarms, the combat alert, and the run to an officer to report.

#include "game/ai/TFArtificialMalignity.h"

#include "game/ai/TFArtificialIntelligenceHost.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/characters/TFOrder.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFTitbits.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorKind.h"

#include <cstdlib>

namespace
{
namespace soldier_calls
{

// Turns what a soldier perceives, or is told by others, into a change of state. ReactToPerception
// is the entry: it weighs an event against the current state, in many cases offers it to
// PropagateAlert first, and then hands it to a reaction or answer method. CallLookThere sends a
// call whose matching case there ends in AnswerLookThere. The answers set a state, store
// targetLocation, direct the eyes and arm a timer that ends the wait. RunToOfficer picks one
// officer, keeps him in otherPerson and may refuse, so its result matters.
TFArtificialMalignity* SoldierMind(TFElement* element)
{
    // One cast straight to the soldier's mind (the general mind is a virtual base: each cast searches).
    return dynamic_cast<TFArtificialMalignity*>(element);
}

// Substates in which a plain soldier is already on his way to, or with, an officer.
bool ReportsToAnOfficer(u32 substate)
{
    // The first test covers a range of the enum, so the substates between these two have to stay
    // together; the others are named one by one.
    return (substate >= SubstateSeekingSoldierCalledByOfficer &&
            substate <= SubstateSeekingSoldierGiveAlertingReportToOfficerEnd) ||
           substate == SubstateSeekingGroupCalledByOfficer || substate == SubstateSeekingGroupGoToOfficer ||
           substate == SubstateSeekingGroupGetInstructedByOfficer ||
           substate == SubstateSeekingRunningToOfficer || substate == SubstateSeekingRunningToOfficerSeen;
}

} // namespace soldier_calls
} // namespace

// Asks idle comrades of the same side within the radius to look at a place. The caller himself is
// left out.
void TFArtificialMalignity::CallLookThere(const TFMapLocation& location, u16 radius)
{
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return;
    // The leading :: picks the event constant; without it the name would mean this method.
    TFStimulus call(::CallLookThere);
    // The receiving case reads the place from slot 0 with GetLocation(0), so the slots here and
    // there have to agree.
    call.parameterKind = 4;
    call.SetLocation(0, location);
    call.SetElement(20, &Actor());
    const VXGeoVector3D& here = Actor().GetPlacement().worldPoint;
    // Converted to float before multiplying: a radius of 50000 squared is 2500000000, more than a
    // 32-bit int can hold.
    const float reach = static_cast<float>(radius) * static_cast<float>(radius);
    // Answers may change the lists: walk a copy.
    const std::vector<TFElement*> comrades = engine->sideSoldiers[Actor().GetSide() & 1].items;
    for (TFElement* comrade : comrades)
    {
        TFArtificialIntelligence* mind = comrade == &Actor() ? nullptr : TFArtificialIntelligence::Of(comrade);
        if (!mind)
            continue;
        // Comrades who are fighting, fleeing or on another search are left to it; among the
        // seekers only those just watching are asked.
        const bool idle =
            mind->state == AIStateDefault || mind->state == AIStateWondering ||
            (mind->state == AIStateSeeking && (mind->substate == SubstateSeekingJustWatching ||
                                               mind->substate == SubstateSeekingJustWatchingSidewards));
        const VXGeoVector3D& there = comrade->GetPlacement().worldPoint;
        const float dx = there.x - here.x, dy = there.y - here.y, dz = there.z - here.z;
        // Height counts too. With a radius of 300, a comrade 200 off in x, 200 in y and 100 in z
        // gives exactly 90000, which is not below the limit, so he is not called.
        if (idle && dx * dx + dy * dy + dz * dz < reach)
            mind->HandleEvent(&call);
    }
}

// Drops what the soldier was doing and has him watch the place until a timer of 100 runs out.
void TFArtificialMalignity::AnswerLookThere(const TFMapLocation& location)
{
    const TFElementActorHuman& actor = Actor();
    const TFEngine* engine = TFEngine::GetInstance();
    // Soldiers leaving the map with the player keep their faces blank.
    if (!(actor.GetSide() == 0 && !actor.IsRider() && engine && engine->levelFlag))
        SetEmoticonFor(2, 10);
    StopActing();
    SetState(AIStateWondering, SubstateWonderingWatching);
    targetLocation = location;
    owner->SetViewTarget(location);
    TurnToward(targetLocation, -1, 0);
    SetAITimer(100);
}

// The eyes go to the reported place while the body turns to the guard. Without a guard he does not
// turn, but he still watches the place.
void TFArtificialMalignity::AnswerTowerGuardAlert(const TFMapLocation& location, TFElement* guard)
{
    SetEmoticonFor(2, 10);
    reconReport.RaiseAlertPoint(5, location);
    // A knight goes straight into the seeking state; the other ranks only start to wonder.
    if (GetRank() == RankKnight)
        SetState(AIStateSeeking, SubstateSeekingKnightWatchingTowerGuard);
    else
        SetState(AIStateWondering, SubstateWonderingWatchingTowerGuard);
    targetLocation = location;
    owner->SetViewTarget(targetLocation);
    if (guard)
        TurnToward(GetElementLocation(guard, 1), static_cast<i16>(guard->GetPlacement().worldPoint.z), 0);
    SetAITimer(100);
}

// A private runs to report and an officer gathers his group. Other ranks only note the place and
// the alert point.
void TFArtificialMalignity::AnswerTowerGuardCall(const TFMapLocation& location)
{
    targetLocation = location;
    reconReport.RaiseAlertPoint(5, location);
    switch (GetRank())
    {
    case RankSoldier:
        RunToOfficer(targetLocation);
        // Has to follow RunToOfficer, which sets the severity to 8 on its way. The value 11 is set
        // even when no run came about.
        reactionSeverity = 11;
        break;
    case RankOfficer:
        CallGroup(targetLocation, 0);
        break;
    default:
        break;
    }
}

// Enters the seeking state at once, but a reaction time of 50 passes before the timer's event can
// carry him further.
void TFArtificialMalignity::AnswerCombatAlert(const TFMapLocation& location)
{
    SetEmoticonFor(2, 10);
    SetState(AIStateSeeking, SubstateSeekingCombatAlertReactionTime);
    targetLocation = location;
    owner->SetViewTarget(targetLocation);
    TurnToward(targetLocation, -1, 0);
    SetReactionTimer(50);
}

// Returns true once the soldier is on his way. False means that a comrade is already reporting,
// that no officer qualifies, or that the one chosen could not be reached.
bool TFArtificialMalignity::RunToOfficer(const TFMapLocation&)
{
    using namespace soldier_calls;
    // Done before any of the early returns, so his gaze is released even when he stays.
    owner->LookAt(nullptr);
    TFElement* officer = nullptr;
    TFElement* partner = otherPerson.Get();
    // The partner counts only while flag 0x10 is set; otherwise partnerMind is null and the search
    // below decides.
    TFArtificialMalignity* partnerMind = (seekFlags & 0x10) && partner ? SoldierMind(partner) : nullptr;
    // The officer who sent him: still waiting for him alone, or for his whole group.
    const bool sentBy = partnerMind && partnerMind->GetRank() == RankOfficer;
    if (sentBy && partnerMind->substate == SubstateSeekingOfficerWaitForInstructedSoldier)
        officer = partner;
    else if (sentBy && partnerMind->substate == SubstateSeekingOfficerWaitForInstructedGroup)
    {
        // An officer waiting for a whole group is walked to directly, without the search or the
        // severity. Clearing flag 0x10 makes a later call search for an officer in the normal way.
        SetState(AIStateSeeking, SubstateSeekingSoldierReturnToOfficer);
        SetEmoticon(0);
        MoveNear(GetElementLocation(partner, 1), 40, 1);
        SetAITimer(20);
        seekFlags &= static_cast<u16>(~0x10u);
        return true;
    }
    else
    {
        TFEngine* engine = TFEngine::GetInstance();
        if (!engine)
            return false;
        // Also the limit of the search: an officer scoring 1400 or more is never chosen.
        i32 best = 1400;
        const TFPositionInterface& here = Actor().GetPlacement();
        for (TFElement* comrade : engine->sideSoldiers[Actor().GetSide() & 1].items)
        {
            TFArtificialMalignity* mind = comrade == &Actor() ? nullptr : SoldierMind(comrade);
            if (!mind)
                continue;
            const u32 rank = mind->GetRank();
            // Privates are checked in the same walk as officers, so one who is already reporting
            // cancels the run even if a suitable officer was found earlier in the list.
            if (rank == RankSoldier)
            {
                // A comrade in sight already reports: one report is enough.
                if (ReportsToAnOfficer(mind->substate) && owner->HasLineOfSight(comrade))
                    return false;
                continue;
            }
            // The officer must be at ease and not locked, since a busy one could not take the
            // report.
            if (rank != RankOfficer || mind->state != AIStateDefault || mind->locked)
                continue;
            auto* human = dynamic_cast<TFElementActorHuman*>(comrade);
            if (!human || !human->IsAvailable())
                continue;
            i32 d = static_cast<i32>(GetMaxNormDistanceTo(comrade));
            const TFPositionInterface& there = comrade->GetPlacement();
            // Inside a building each layer of difference costs 100. An officer 300 away and two
            // layers up scores 500 and loses to one 450 away in the open.
            if (there.sector && (there.sector->kind & TF_SECTOR_BUILDING))
                d += 100 * std::abs(static_cast<i32>(here.layer) - static_cast<i32>(there.layer));
            if (d < best)
            {
                best = d;
                officer = comrade;
            }
        }
        if (!officer)
        {
            // With no officer to be found the seek flags are dropped altogether, unlike the return
            // above, which keeps them.
            seekFlags = 0;
            return false;
        }
    }
    reactionSeverity = 8;
    SetState(AIStateSeeking, SubstateSeekingRunningToOfficer);
    otherPerson.Set(officer);
    owner->AddDetectable(officer, 3);
    // Where the officer can be reached: on a lift or in a doorway, at its door.
    groupLocation = GetElementLocation(officer, 0);
    u16 facing = 0;
    // For a human, GetLocation may replace the plain position just stored in groupLocation. The
    // facing it also delivers is not needed for the walk.
    if (const TFElementActorHuman* human = dynamic_cast<const TFElementActorHuman*>(officer))
        human->GetLocation(groupLocation, facing);
    MoveNear(groupLocation, 70, 1);
    SetAITimer(50);
    // MoveNear can report at once that there is no way. The flag is cleared so that it is not
    // acted on twice, but the substate, otherPerson and the timer stay set, so the caller has to
    // choose what comes next.
    if (couldntReachPending)
    {
        couldntReachPending = 0;
        return false;
    }
    return true;
}

// Returns false on every path, so the result does not tell whether the event was used. Where
// PropagateAlert returns true, the soldier's own reaction is left out.
bool TFArtificialMalignity::ReactToPerception(const TFStimulus* event)
{
    TFElementActorHuman& actor = Actor();
    // Only parameter kinds 3 and 5 carry an element in slot 0. For the others it stays null, and
    // the methods it is passed to have to cope with that.
    TFElement* other = event->parameterKind == 3 || event->parameterKind == 5 ? event->GetElement(0) : nullptr;
    // Relies on the order of the states: everything up to AIStateSeeking counts as calm, whereas
    // EventView below also sets a lower bound.
    const bool calm = state <= AIStateSeeking;
    switch (event->eventId)
    {
    case EventView:
        if (state >= AIStateDefault && state <= AIStateSeeking)
        {
            if (!PropagateAlert(event))
                ReactToSeenEnemy(other);
        }
        else if (state == AIStateAttacking)
            ReactToViewInAttack(other);
        else if (state == AIStateMenacing)
        {
            // He does not react to the victim he is standing over, only to someone else coming
            // into view.
            if (other != sleepingVictim.Get())
                ReactToSeenEnemy(other);
        }
        else if (state == AIStateFleeing && substate != SubstateFleeingRunForArrowReserves &&
                 substate != SubstateFleeingFellHandRunToLeaveMap &&
                 (substate == SubstateFleeingHiding || blockedRetries < 20))
        {
            // Counts the sightings while fleeing. From 20 on a running soldier ignores them, so he
            // does not change course for ever; one in hiding still reacts.
            ++blockedRetries;
            const TFSector* sector = actor.GetPlacement().sector;
            // Inside a building he turns to fight instead of running on; outside he flees from the
            // position of the one he saw.
            if (sector && (sector->kind & TF_SECTOR_BUILDING))
                StartBuildingFight();
            else if (other)
                FleeFrom(other->GetPlacement().mapPoint.x, other->GetPlacement().mapPoint.y, 8, 2);
        }
        break;
    case EventHear:
        // The state is tested first, so a soldier who is not calm does not pass the alert on
        // either. The cases below use the same order.
        if (calm && !PropagateAlert(event))
            ReactToNoise(event);
        break;
    case EventSeesBody:
        if (calm && !PropagateAlert(event))
            ReactToBody(other);
        break;
    case EventSeesObject:
        if (calm && !PropagateAlert(event))
            ReactToObject(event->GetElement(0));
        break;
    case EventGetArrow: // an arrow struck beside him
        if (calm && !PropagateAlert(event))
            ReactToArrow(event->GetLocation(0));
        break;
    case EventSeesShadow: // a shadow
        if (state == AIStateDefault && !PropagateAlert(event))
            ReactToShadow(event->GetLocation(0));
        break;
    case ::CallLookThere:
        // There is no state test here, because CallLookThere has already picked out the idle
        // comrades before sending.
        if (!PropagateAlert(event))
            AnswerLookThere(event->GetLocation(0));
        break;
    case CallTowerGuardAlert:
        if ((state == AIStateDefault || state == AIStateWondering) && !PropagateAlert(event))
            AnswerTowerGuardAlert(event->GetLocation(0), event->GetElement(20));
        break;
    case CallTowerGuardCallsMe:
        // PropagateAlert is not asked, since the answer itself brings in an officer or the group.
        if (state == AIStateDefault || state == AIStateWondering)
            AnswerTowerGuardCall(event->GetLocation(0));
        break;
    case EventApple:
        // A soldier linked to an opponent in a sword fight ignores the apple.
        if (actor.links.empty())
        {
            StopActing();
            targetLocation = event->GetLocation(0);
            SetState(AIStateWondering, SubstateWonderingAppleSauceInTheVisor);
            // The dazed mark while the apple's sauce runs down the visor.
            TFTitbits* titbits = TFTitbits::GetInstance();
            // The check keeps a second hit from adding another mark while one is still shown.
            if (titbits && !titbits->HasTitbit(TitbitKindDazed, &actor))
            {
                VXGeoVector3D eye;
                actor.GetSightOrigin(eye);
                titbits->AddTitbit(eye, actor.layer, TitbitKindDazed, &actor, 0, nullptr, false, -1);
            }
            if (auto* npc = dynamic_cast<TFElementActorNPC*>(&actor))
                npc->SetViewModeAlert();
            SetAITimer(60);
        }
        break;
    case EventStone: // a stone
        // Narrower than calm: a soldier already seeking is not distracted by a stone.
        if (state <= AIStateWondering)
            StartAppleReaction(event->GetLocation(0));
        break;
    case EventEnterSwordFight:
        personTarget.Set(other);
        decisionFlag = 0;
        SetEmoticonFor(3, 30);
        SetState(AIStateAttacking, SubstateAttackingSwordFight);
        AlertCiviliansAround();
        // The timer's event reaches the sword-fight case of AdvanceAttackSubstate, which makes the
        // first move.
        SetAITimer(20);
        break;
    case EventDoorCombat: // a fight at a door
        // The slots read here are the delay at 0, the place at 4, the direction at 20 and the
        // opponent at 24. They hold only for parameter kind 8, so other kinds are ignored.
        if (event->parameterKind == 8)
        {
            personTarget.Set(event->GetElement(24));
            targetLocation = event->GetLocation(4);
            groupDirection = event->GetU16(20);
            SetState(AIStateAttacking, SubstateAttackingDoorFightDelay);
            SetAITimer(event->GetU16(0));
        }
        break;
    case EventStop:
    {
        const bool fighting =
            state == AIStateAttacking && (substate == SubstateAttackingSwordFight ||
                                          substate == SubstateAttackingSwordFightSpecialStrike ||
                                          substate == SubstateAttackingSwordFightParade ||
                                          substate == SubstateAttackingApproachingNewEnemy ||
                                          substate == SubstateAttackingMovingAroundOldEnemy ||
                                          substate == SubstateAttackingSwordFightStepBack);
        // A sleeping soldier or one in the middle of a sword fight ignores the stop. In other
        // attack substates it does break off the attack.
        if (state == AIStateSleeping || fighting)
            break;
        SetState(AIStateSeeking, SubstateSeekingGotStopEvent);
        StopActing();
        SetEmoticon(2);
        owner->ClearDetectableMarks(nullptr);
        SetAITimer(100);
        break;
    }
    case EventGotHit:
        ReactToHit(event);
        break;
    case EventArrowLaunched: // an arrow launched at him
        // While he protects himself he turns to each new shooter, except during order 171. When
        // advancing or running to the phalanx he turns in any case.
        if ((substate == SubstateAttackingProtectingWithShield &&
             !(actor.currentOrder && actor.currentOrder->code == 171)) ||
            substate == SubstateAttackingAdvancingWithShield || substate == SubstateAttackingRunningToPhalanx)
            TurnShieldToShooter(other);
        break;
    default:
        break; // EventPCShotAtMe, EventSeesFriendInTrouble and EventLoseConsciousness change nothing
    }
    return false;
}

// Sorts the blow by situation, in this order: already in a sword fight, standing over a PC, and
// everything else. The first two return early, so they do not stop the current action or change
// the view mode.
void TFArtificialMalignity::ReactToHit(const TFStimulus* event)
{
    TFElementActorHuman& actor = Actor();
    TFElement* hitter = event->parameterKind == 3 ? event->GetElement(0) : nullptr;
    auto* human = dynamic_cast<TFElementActorHuman*>(hitter);
    if (!actor.links.empty())
    {
        // In a sword fight a blow from an enemy draws him in; comrades' blows change nothing.
        if (human && human->GetSide() != actor.GetSide() && !actor.IsLinked(human))
            actor.EngageOpponent(human);
        return;
    }
    if (substate == SubstateMenacingPCInComa && hitter)
    {
        // Struck while standing over the hero: he turns on the one who struck.
        SetState(AIStateAttacking, SubstateAttackingReturnToOtherPCAfterMenacing);
        personTarget.Set(hitter);
        if (TFSequenceManager* manager = Manager())
        {
            // The EventDone of this element is what AdvanceAttackSubstate waits for in the
            // substate just set, and there it leads into the sword fight.
            auto* engage = new TFSequenceElementGeneric(1, 50, &actor);
            engage->SetParam(33, 0);
            engage->SetParam(24, 0);
            engage->SetParamBool(34, false);
            manager->LaunchElement(engage);
        }
        const VXGeoPoint2D from = actor.GetPlacement().mapPoint, to = hitter->GetPlacement().mapPoint;
        actor.GetPlacement().direction = VXGeoVector2D(to.x - from.x, to.y - from.y).GetDirection16(0.57357645f);
        return;
    }
    StopActing();
    // Other parameter kinds name no striker, so the old target is dropped instead of being blamed
    // for the blow.
    if (event->parameterKind != 3)
    {
        personTarget.Clear();
        return;
    }
    if (hitter && (hitter->kind & 31) == ElementSoldier)
    {
        // A blow from a comrade who is brawling draws the struck one into the brawl; any other
        // comrade's blow is let pass.
        const TFArtificialIntelligence* striker = Of(hitter);
        // Another range over the enum, from the brawl's reaction time up to looting.
        if (striker && striker->substate >= SubstateWonderingBrawlReactionTime &&
            striker->substate <= SubstateWonderingLooting)
        {
            secondPerson.Set(hitter);
            SetState(AIStateWondering, SubstateWonderingBrawlGotHit);
            SetEmoticon(0);
        }
    }
    else
    {
        personTarget.Set(hitter);
        SetEnemy(hitter);
    }
    owner->SetViewMode(5);
}

// Runs again for each arrow, so the timer of 15 starts anew and the shield stays up as long as
// arrows keep coming.
void TFArtificialMalignity::TurnShieldToShooter(TFElement* shooter)
{
    if (!shooter)
        return;
    TFElementActorHuman& actor = Actor();
    personTarget.Set(shooter);
    StopActing();
    LaunchShieldElement(176, shooter);
    // Action state 12 is set directly, without waiting for the shield element. ChooseArcheryTarget
    // treats 12 to 14 as not blocking, so archers behind him can shoot past at once.
    actor.SetPostureAndActionState(1, 12);
    // Comes after the change of posture, so that the obstacle is worked out from the new stance.
    actor.UpdateSightObstacle();
    owner->LookAt(shooter);
    SetState(AIStateAttacking, SubstateAttackingProtectingWithShield);
    SetAITimer(15);
}
