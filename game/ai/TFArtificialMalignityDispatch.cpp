// The soldier's event dispatch, its substate machine for sleeping, duty and looking about, his
// reactions, and his look sequences.

#include "game/ai/TFArtificialMalignity.h"

#include "game/campaign/TFRandom.h"
#include "game/engine/TFEngine.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFWayPoint.h"

// Routes one stimulus through the soldier's AI: it is logged, filtered and graded for severity,
// then handed by id to the substate machine, the reactions or the perception handler. The substate
// machine mostly works in steps: entering a substate starts a timer, a move or a look sequence,
// and the matching timer, arrival or done event picks the next step. Reactions may interrupt that,
// feed events back through the dispatch or replay deferred ones. The handlers share the state and
// substate pair, the AI timer and the person target, so an event means different things depending
// on when it arrives.
bool TFArtificialMalignity::DispatchEvent(const TFStimulus* event)
{
    // Logged before the filter, so the history also holds events that the filter then rejects.
    AppendEventHistory(HistoryEvent, static_cast<u16>(event->eventId));
    if (!PreFilterEvent(*event))
    {
        // A filtered event still needs the closing step that the normal path runs at the end, and
        // it reports true to the caller, unlike an event without a consumer, which reports false.
        FinishEventHandling();
        return true;
    }
    // Graded before the switch, so the handlers below already see the severity of the event they
    // are working on. Ids that end in the default branch are graded too: EventPanic sets 8
    // although no handler takes it.
    NoteEventSeverity(event);
    bool result = false;
    switch (event->eventId)
    {
    case EventReachPoint:
    case EventDone:
    case EventTimer:
    case EventSyncCharly:
    case CallInstruction:
    case CallCoordinate:
    case CallReport:
    case EventGaloppLoopEnd:
    case EventMyTalk1:
    case EventMyTalk2:
    case EventMyTalk3:
    case CallYourTalk1:
    case CallYourTalk2:
    case CallYourTalk3:
    case EventMyTalk0:
    case CallYourTalk0:
        // These are mostly answers to something the soldier himself started or waits for, such as
        // a timer, an arrival or a line of talk, so their meaning depends wholly on the current
        // substate.
        result = AdvanceSubstate(event);
        break;
    case EventOutOfView:
    case EventCouldntReachPoint:
    case EventImpossible:
    case EventSeesSoldier:
    case EventFitAgain:
    case EventMissesCharly:
    case EventObjectAway:
    case EventSeesCharly:
    case EventAfterScriptGoOn:
    case EventQuitSwordFight:
    case EventSwordStrike:
    case EventWaspAway:
    case EventNetAway:
    case EventSeesBeggar:
    case EventSeesBrawl:
    case CallAlert:
    case CallCombatAlert:
    case CallHey:
    case CallGoToOfficer:
    case CallMrOfficerIAmBack:
    case CallCharlyIsBack:
    case CallPatrolCoordinate:
    case CallFinishBrawl:
    case EventAdversaryWeak:
    case EventAfterCombatInjury:
    case CallCleanUpAfterBrawl:
    case EventGoodStrike:
    case EventLethalStrike:
    case EventEnemyNear:
        result = HandleReaction(event);
        break;
    case EventView:
    case EventHear:
    case EventPCShotAtMe:
    case EventSeesBody:
    case EventSeesObject:
    case EventSeesFriendInTrouble:
    case EventGotHit:
    case EventLoseConsciousness:
    case EventEnterSwordFight:
    case EventApple:
    case EventGetArrow:
    // The leading :: names the enumerator at global scope, so a class member of the same name
    // cannot be picked instead.
    case ::CallLookThere:
    case CallTowerGuardAlert:
    case CallTowerGuardCallsMe:
    case EventDoorCombat:
    case EventSeesShadow:
    case EventArrowLaunched:
    case EventStone:
    case EventStop:
        result = ReactToPerception(event);
        break;
    case EventReturnToDuty:
        // Going back to duty has no result of its own, so the event reports false.
        ReturnToDuty(0);
        break;
    default:
        // EventPanic, EventWasp, EventNet, CallHint, CallYouJustWait, EventAppleChaseNear and ids beyond
        // the vocabulary reach no consumer.
        break;
    }
    FinishEventHandling();
    return result;
}

// Writes a rank from 2 to 10 into latestEventSeverity, higher being graver. An id that is not
// listed leaves the former value standing, so after EventGotHit and then EventTimer the field
// still reads 10.
void TFArtificialMalignity::NoteEventSeverity(const TFStimulus* event)
{
    switch (event->eventId)
    {
    case EventView:
    case EventPCShotAtMe:
    case EventGotHit:
    case EventEnterSwordFight:
    case EventSwordStrike:
    case CallCombatAlert:
        latestEventSeverity = 10;
        break;
    case EventGetArrow:
        latestEventSeverity = 9;
        break;
    case EventHear:
        // The kind is tested first, so the value is read only from a parameter of kind 1. The &&
        // binds before the ?:, which gives 9 for kind 1 with value 13, and 2 for kind 1 with value
        // 12 or for another kind.
        latestEventSeverity = event->parameterKind == 1 && event->GetU32(16) == 13 ? 9 : 2;
        break;
    case EventPanic:
    case CallAlert:
    case CallHey:
    case CallHint:
    case CallInstruction:
    case CallMrOfficerIAmBack:
        latestEventSeverity = 8;
        break;
    case EventSeesFriendInTrouble:
        latestEventSeverity = 7;
        break;
    case EventSeesBody:
        latestEventSeverity = 6;
        break;
    case EventSeesSoldier:
    case EventMissesCharly:
    case EventSeesCharly:
        latestEventSeverity = 4;
        break;
    case ::CallLookThere:
        latestEventSeverity = 3;
        break;
    case EventSeesObject:
        latestEventSeverity = 2;
        break;
    default:
        break;
    }
}

// Takes the event in the light of the current substate. An event that the substate does not wait
// for changes nothing in the branches written out here, which return false in either case; the
// larger groups pass on their own handler's result. A new substate must be added to one of the
// groups, since the default branch ignores its events.
bool TFArtificialMalignity::AdvanceSubstate(const TFStimulus* event)
{
    // The helpers below receive the address of this local copy, which ends with the call, so they
    // must not keep the pointer.
    const TFStimulus copy = *event;
    const u32 id = copy.eventId;
    TFElementActorHuman& actor = Actor();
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
        return HandleDefaultSubstate(&copy);
    case SubstateSleepingAwakening:
        // EventFitAgain enters this substate with a timer of 100. Either that timer or a finished
        // action ends the awakening and starts the looking about.
        if (id == EventDone || id == EventTimer)
        {
            // The waypoint set from the mission values is assigned on the first waking only: the
            // flag set here blocks a second assignment while it stays set, and kNoSet means there
            // is none to assign.
            if (!waypointSetPending && missionValues[1] != kNoSet)
            {
                waypointSetPending = 1;
                path.SetWayPointSetById(missionValues[1]);
                onPath = 1;
            }
            SetEmoticon(2);
            SetState(AIStateWondering, SubstateWonderingLooking1);
            SetAITimer(30);
        }
        return false;
    case SubstateDefaultOnPostLookingSidewards:
        if (id == EventDone)
        {
            SetState(AIStateDefault, SubstateDefaultOnPost);
            // The wait before the next event on post is drawn anew after each sideways look, so
            // the looks do not follow a fixed beat.
            SetAITimer(static_cast<u32>(GetRandomDutyDelay()));
        }
        return false;
    case SubstateDefaultLookingOfficerForAdvice:
        if (id == EventTimer)
            ReturnToDuty(0);
        return false;
    case SubstateDefaultLookingForCharly:
        // This poll repeats every 10 timer units, because LookOutForCharly sets the timer again
        // before it returns.
        if (id == EventTimer)
            LookOutForCharly();
        return false;
    case SubstateDefaultLookingSidewardsForCharly:
        if (id == EventDone)
        {
            // A timer that fires during the sideways look is ignored in this substate, so the poll
            // has to be started again here or it would stop.
            SetState(AIStateDefault, SubstateDefaultLookingForCharly);
            SetAITimer(10);
        }
        return false;
    case SubstateDefaultDetectedCharly:
        if (id == EventTimer)
        {
            // A waypoint macro that was under way is resumed where the soldier stands; without one
            // he goes back to duty by the normal way.
            if (macroRunning)
            {
                SetState(AIStateDefault, SubstateDefaultInMacro);
                ExecuteWaypointCommands(0);
            }
            else
                ReturnToDuty(0);
        }
        return false;
    case SubstateDefaultSynchronizing:
        if (id == EventTimer)
        {
            // The wait for the partner has no time limit of its own. It is renewed in steps of 20
            // as long as the partner has an AI, is alive and is in the default state; once one of
            // these fails, the soldier gives up waiting.
            TFArtificialIntelligence* partner = Of(combatElement.Get());
            if (partner && partner->state == AIStateDefault && !partner->Actor().IsDead())
                SetAITimer(20);
            else
                ReturnToDuty(0);
        }
        else if (id == EventSyncCharly && copy.GetU16(0) == checkCount)
        {
            // Reached only when the number carried by the sync event equals checkCount, so a
            // signal meant for another sync point does not release him. The substate is set before
            // the commands run, because they may change it again.
            SetState(AIStateDefault, SubstateDefaultInMacro);
            ExecuteWaypointCommands(0);
        }
        return false;
    case SubstateDefaultPatrolEnRoute:
    case SubstateDefaultPatrolEnRouteRunning:
        if (id == EventReachPoint)
        {
            // The low four bits hold one of 16 directions. The turn is skipped when he already
            // faces the right way.
            if (followDirection != (actor.GetPlacement().direction & 15))
                TurnToDirection(static_cast<u8>(followDirection), 0);
            SetState(AIStateDefault, SubstateDefaultPatrolEnRouteWaiting);
            // Starts the check on the group chief, made in the waiting substate each time this
            // timer runs out.
            SetAITimer(200);
        }
        return false;
    case SubstateDefaultPatrolEnRouteWaiting:
        if (id == EventTimer)
        {
            // A patrol member stays put while his chief is on duty or merely wondering. If the
            // chief is missing or has gone over to another state, such as seeking or attacking,
            // the member returns to duty by himself.
            TFArtificialIntelligence* chief = Of(groupChief.Get());
            if (chief && (chief->state == AIStateDefault || chief->state == AIStateWondering))
                SetAITimer(200);
            else
                ReturnToDuty(0);
        }
        return false;
    case SubstateDefaultLookingShadow:
        if (id == EventTimer)
        {
            // He keeps watching in steps of 10 until the awareness has dropped to zero, and only
            // then leaves.
            if (owner->peakAwareness != 0)
                SetAITimer(10);
            else
                ReturnToDuty(0);
        }
        return false;
    case SubstateDefaultGoToChief:
        if (id == EventReachPoint)
        {
            // The chief may have gone while the soldier was walking to him, so the handle is
            // resolved again on arrival.
            TFElement* chief = groupChief.Get();
            if (!chief)
                ReturnToDuty(0);
            else
            {
                LookAtActor(chief, 0);
                SetState(AIStateDefault, SubstateDefaultPatrolEnRouteWaiting);
                SetAITimer(200);
            }
        }
        return false;
    case SubstateDefaultPatrolChiefReturnToPatrol:
        if (id == EventReachPoint)
            ReturnToDuty(0);
        return false;
    // Looking about: after a waking or a noise, three looks, each turning on by 5 sixteenths.
    case SubstateWonderingWatching:
    case SubstateWonderingAppleChasingChildEnd:
    case SubstateWonderingWatchingTowerGuard:
        if (id == EventTimer)
            ReturnToDuty(0);
        return false;
    case SubstateWonderingLooking1:
    case SubstateWonderingLooking2:
    case SubstateWonderingLooking3:
        if (id == EventTimer)
        {
            // The step relies on the enum order: each look is followed directly by its sidewards
            // substate, and that by the next look. Inserting a value between them would break the
            // chain. The state is set before the sequence starts, so that its EventDone finds the
            // sidewards substate.
            SetState(AIStateWondering, substate + 1);
            PlayLookSequence(TFRandom::Next() % 2 == 0 ? LookSequenceLeftThenRight
                                                       : LookSequenceRightThenLeft);
        }
        return false;
    case SubstateWonderingLooking1Sidewards:
    case SubstateWonderingLooking2Sidewards:
        if (id == EventDone)
        {
            SetState(AIStateWondering, substate + 1);
            // Direction 14 becomes (14 + 5) % 16 = 3. The third look ends in ReturnToDuty instead,
            // so a full round makes two turns, 10 sixteenths in all.
            TurnToDirection(static_cast<u8>((actor.GetPlacement().direction + 5) % 16), 0);
            // The pause is 30 plus the low three bits of a random number, so 30 to 37. The next
            // look waits for this timer and ignores the EventDone of the turn.
            SetAITimer(30 + static_cast<u32>(TFRandom::Next() & 7));
        }
        return false;
    case SubstateWonderingLooking3Sidewards:
        if (id == EventDone)
            ReturnToDuty(0);
        return false;
    // The flight that a script's fleeing state starts: the shared hiding and panic handling.
    case SubstateFleeingRunToHide: case SubstateFleeingRunToDoor: case SubstateFleeingHiding:
        // The shared handler does the work, but its result is dropped, so events in flight report
        // false.
        HandleDefaultSubstate(&copy);
        return false;
    case SubstateFleeingPanic:
        // Once the last panic run has ended, whether he arrived or was blocked, the retry count is
        // cleared before the shared handler runs, so that handler starts from zero. While runs are
        // left the count is kept.
        if ((id == EventReachPoint || id == EventCouldntReachPoint) && panicRunsLeft == 0)
            blockedRetries = 0;
        HandleDefaultSubstate(&copy);
        return false;
    // Temptations: the apple chase, money, brawls, ale and the officer who ends a brawl.
    case SubstateWonderingAppleReactionTime:
    case SubstateWonderingAppleChasingChild:
    case SubstateWonderingAppleChasingChildWaiting:
    case SubstateWonderingMoneyReactionTime:
    case SubstateWonderingApproachingMoney:
    case SubstateWonderingRunningForMoney:
    case SubstateWonderingTakingMoney:
    case SubstateWonderingBrawlReactionTime:
    case SubstateWonderingBrawlApproaching:
    case SubstateWonderingBrawlHitting:
    case SubstateWonderingBrawlGotHit:
    case SubstateWonderingBrawlRecovering:
    case SubstateWonderingWatchingForMoreMoney:
    case SubstateWonderingApproachingToLoot:
    case SubstateWonderingLooting:
    case SubstateWonderingAleReactionTime:
    case SubstateWonderingApproachingAle:
    case SubstateWonderingDrinkingAle:
    case SubstateWonderingAleAway:
    case SubstateWonderingOfficerSeeingBrawl:
    case SubstateWonderingOfficerApproachingBrawl:
    case SubstateWonderingOfficerFinishingBrawl:
    case SubstateWonderingSoldierLookingOfficerWhoFinishedBrawl:
    case SubstateWonderingAppleSauceInTheVisor:
    case SubstateWonderingApproachingBrawlVictim:
    case SubstateWonderingAwakenBrawlVictim:
    case SubstateWonderingOfficerFinishingBrawlWaiting:
        // Each of these groups gives its events to a handler of its own, which reads the substate
        // again to tell its members apart. Moving a label to another group therefore also needs a
        // matching case in that group's handler.
        return AdvanceTemptationSubstate(&copy);
    // Searching: heard steps, seek points, watching, bodies, nets, the arrow, the missing comrade.
    case SubstateWonderingHeardWhistling:
    case SubstateWonderingWatchingWhistling:
    case SubstateSeekingHeardStepsReactionTime:
    case SubstateSeekingHeardSteps:
    case SubstateSeekingSeekPoint:
    case SubstateSeekingSeekPointWatching:
    case SubstateSeekingSeekPointWatchingSidewards:
    case SubstateSeekingSeekPointPassedAmbushPointLeft:
    case SubstateSeekingSeekPointPassedAmbushPointRight:
    case SubstateSeekingSeekPointCheckingAmbushPoint:
    case SubstateSeekingSeekPointApproachingBeggar:
    case SubstateSeekingSeekPointIdentifyingBeggar1:
    case SubstateSeekingSeekPointIdentifyingBeggar2:
    case SubstateSeekingJustWatching:
    case SubstateSeekingJustWatchingSidewards:
    case SubstateSeekingKnightWatchingTowerGuard:
    case SubstateSeekingBodyReactionTime:
    case SubstateSeekingBody:
    case SubstateSeekingNet:
    case SubstateSeekingTakingNet:
    case SubstateSeekingBodyLookingDeadBody:
    case SubstateSeekingBodyAwakeningSleeper:
    case SubstateSeekingOfficerLookingForSoldiers1:
    case SubstateSeekingOfficerLookingForSoldiers1Sidewards:
    case SubstateSeekingOfficerLookingForSoldiers2:
    case SubstateSeekingOfficerLookingForSoldiers2Sidewards:
    case SubstateSeekingOfficerLookingForSoldiers3:
    case SubstateSeekingOfficerLookingForSoldiers3Sidewards:
    case SubstateSeekingArrowReactionTime:
    case SubstateSeekingArrow:
    case SubstateSeekingArrowJustWatching:
    case SubstateSeekingCharly:
    case SubstateSeekingCharlyWatching:
    case SubstateSeekingDetectedCharly:
    case SubstateSeekingLookingResurrectedCharly:
    case SubstateSeekingCombatAlertReactionTime:
    case SubstateSeekingCombatAlert:
    case SubstateSeekingHeardStepsPreReactionTime:
    case SubstateSeekingGotStopEvent:
        return AdvanceSearchSubstate(&copy);
    // An officer's combat orders, and the way round to the enemy.
    case SubstateAttackingOfficerGivingOrders:
    case SubstateAttackingOfficerGivingOrdersWaiting:
    case SubstateAttackingWayRoundToEnemy:
    case SubstateAttackingWayRoundWatching:
        return AdvanceOrdersSubstate(&copy);
    // Soldiers reporting to officers.
    case SubstateSeekingOfficerGetReportFromSoldier:
    case SubstateSeekingOfficerGetAlertingReportFromSoldier:
    case SubstateSeekingSoldierReturnToOfficer:
    case SubstateSeekingSoldierGiveReportToOfficer:
    case SubstateSeekingSoldierGiveAlertingReportToOfficerStart:
    case SubstateSeekingSoldierGiveAlertingReportToOfficerPoint:
    case SubstateSeekingSoldierGiveAlertingReportToOfficerEnd:
    case SubstateSeekingRunningToOfficer:
    case SubstateSeekingRunningToOfficerSeen:
    case SubstateSeekingOfficerWaitForAlertingSoldier:
        return AdvanceReportSubstate(&copy);
    // An officer instructing one soldier; the missing comrade sent back and lectured.
    case SubstateSeekingOfficerCallSoldier:
    case SubstateSeekingOfficerWaitForSoldier:
    case SubstateSeekingOfficerInstructSoldier:
    case SubstateSeekingOfficerWaitForInstructedSoldier:
    case SubstateSeekingSoldierCalledByOfficer:
    case SubstateSeekingSoldierGoToOfficer:
    case SubstateSeekingSoldierGetInstructedByOfficer:
    case SubstateSeekingSendCharlyToOfficer:
    case SubstateSeekingCharlySentToOfficer:
    case SubstateSeekingCharlyGoToOfficer:
    case SubstateSeekingCharlyGoToOfficerSeen:
    case SubstateSeekingCharlyGetLectureByOfficer:
    case SubstateSeekingOfficerWaitForCharly:
    case SubstateSeekingOfficerLectureCharly:
    case SubstateSeekingOfficerLectureCharlyPointing:
    case SubstateSeekingCharlyGetLectureByOfficer2:
        return AdvanceLectureSubstate(&copy);
    // A civilian bringing the alarm.
    case SubstateSeekingWaitForAlertingCivilian:
    case SubstateSeekingGetReportFromCivilian:
    case SubstateSeekingGetAlertingReportFromCivilian:
    case SubstateSeekingGetAlertingReportFromCivilianLook:
        return AdvanceCivilianReportSubstate(&copy);
    // An officer calling a group, its members coming and being sent searching.
    case SubstateSeekingOfficerCallGroup:
    case SubstateSeekingOfficerWaitForGroup:
    case SubstateSeekingOfficerWaitInsideHouseToInstructGroup:
    case SubstateSeekingOfficerLeavingHouseToInstructGroup:
    case SubstateSeekingOfficerInstructGroup:
    case SubstateSeekingOfficerInstructGroupPointing:
    case SubstateSeekingOfficerWaitForInstructedGroup:
    case SubstateSeekingGroupCalledByOfficer:
    case SubstateSeekingGroupGoToOfficer:
    case SubstateSeekingGroupGetInstructedByOfficer:
        return AdvanceGroupSubstate(&copy);
    // Close combat.
    case SubstateAttackingReactionTimeTurning:
    case SubstateAttackingReactionTime:
    case SubstateAttackingReactionTimeRunning:
    case SubstateAttackingRunningToEnemy:
    case SubstateAttackingWalkingToEnemy:
    case SubstateAttackingChargingEnemy:
    case SubstateAttackingOverviewLookLeft:
    case SubstateAttackingOverviewLookRight:
    case SubstateAttackingSwordFight:
    case SubstateAttackingSwordFightSpecialStrike:
    case SubstateAttackingSwordFightParade:
    case SubstateAttackingQuittingSwordFight:
    case SubstateAttackingReserve:
    case SubstateAttackingReserveOverview:
    case SubstateAttackingApproachToObserve:
    case SubstateAttackingObserve:
    case SubstateAttackingObserveAndMove:
    case SubstateAttackingApproachingNewEnemy:
    case SubstateAttackingMovingAroundOldEnemy:
    case SubstateAttackingApproachingSleepingEnemy:
    case SubstateAttackingKillingSleepingEnemy:
    case SubstateAttackingArcherRetireFromCombat:
    case SubstateAttackingArcherRetireFromCombatTurn:
    case SubstateAttackingReactionTimeBending:
    case SubstateAttackingSwordFightStepBack:
    case SubstateAttackingReturnToOtherPCAfterMenacing:
    case SubstateAttackingLastReserve:
        return AdvanceAttackSubstate(&copy);
    // Attack roles: archers, shield bearers, the phalanx, the too-proud, the tower guard, the
    // door fight, the rider and the wait at a ladder.
    case SubstateAttackingBowShooting:
    case SubstateAttackingBowLoading:
    case SubstateAttackingBowAiming:
    case SubstateAttackingBowObserving:
    case SubstateAttackingBowObservingLoading:
    case SubstateAttackingProtectingWithShield:
    case SubstateAttackingAdvancingWithShield:
    case SubstateAttackingBowRunningBehindShieldBearer:
    case SubstateAttackingPhalanx:
    case SubstateAttackingRunningToPhalanx:
    case SubstateAttackingTooProudToAttack:
    case SubstateAttackingTooProudToAttackOverview:
    case SubstateAttackingTooProudToAttackRetire:
    case SubstateAttackingTooProudToAttackRetireTurn:
    case SubstateAttackingTooProudToAttackApproach:
    case SubstateAttackingTowerGuardAlert:
    case SubstateAttackingTowerGuardObserve:
    case SubstateAttackingArcherRunOnShootingPath:
    case SubstateAttackingArcherRunOnShootingPathFinalSprint:
    case SubstateAttackingArcherRunOnShootingPathTurn:
    case SubstateAttackingArcherWaitOnAcheryPath:
    case SubstateAttackingArcherWaitOnAcheryPathBending:
    case SubstateAttackingDoorFightDelay:
    case SubstateAttackingDoorFightLeaving:
    case SubstateAttackingDoorFightTurning:
    case SubstateAttackingDoorFightWaiting:
    case SubstateAttackingRiderChargingApproachingBlindly:
    case SubstateAttackingRiderChargingApproaching:
    case SubstateAttackingRiderChargingPassing:
    case SubstateAttackingRiderChargingGettingDistance:
    case SubstateAttackingRiderChargingReturning:
    case SubstateAttackingArcherWaitOnBendPoint:
    case SubstateAttackingDummyBehaviour:
    case SubstateAttackingRunningToLadder:
    case SubstateAttackingWaitingAtLadder:
        return AdvanceRoleSubstate(&copy);
    // Standing over a knocked-out hero while he stays down, near and in his coma: a hero only
    // knocked out (his status clear) is left at the first look.
    case SubstateMenacingPCInComa:
        if (id == EventTimer)
        {
            TFElement* hero = personTarget.Get();
            // The null test comes first and guards the calls after it. He has to be nearer than
            // 100; at exactly 100 the guard ends. While all conditions hold, the check is repeated
            // every 20.
            if (hero && GetMaxNormDistanceTo(hero) < 100.0f && TFElementActorHuman::IsDown(hero) &&
                hero->IsKnockedOut())
                SetAITimer(20);
            else
                ReturnToDuty(0);
        }
        return false;
    case SubstateFleeingRunForArrowReserves:
        if (id == EventReachPoint)
        {
            // The reserve fills the quiver whatever was left in it.
            actor.SetAmmunition(1, 20);
            StartSeeking(targetLocation, 300, 2, 666);
        }
        return false;
    case SubstateFleeingRunToAlertSoldiers:
        // CallGroup acts as well as answers: the && lets it run only on arrival, and its failure
        // alone leads into the block.
        if (id == EventReachPoint && !CallGroup(targetLocation, seekFlags))
        {
            // Nobody there to alert: the flight goes on to a door.
            SetState(AIStateFleeing, SubstateFleeingRunToDoor);
            // No new move has been started, so no arrival would come by itself. The event he sends
            // himself drives the door substate on, and the substate has to be set first because
            // the event is read against it.
            SendEventToSelf(EventReachPoint);
        }
        return false;
    case SubstateFleeingRetireFromCombat:
        if (id == EventReachPoint)
        {
            SetState(AIStateFleeing, SubstateFleeingRetireFromCombatTurn);
            // Having retired, he turns back toward the target location; the EventDone of that turn
            // leads to the check whether the enemy can be seen.
            TurnToward(targetLocation, 1, 0);
        }
        return false;
    case SubstateFleeingRetireFromCombatTurn:
        if (id == EventDone)
        {
            TFElement* enemy = personTarget.Get();
            // A fresh combat decision needs an enemy who still exists and is in clear sight.
            // Otherwise another enemy is chosen.
            if (enemy && owner->HasClearSightTo(enemy))
                TakeCombatDecision();
            else
                ChooseNextEnemy(0);
        }
        return false;
    case SubstateFleeingFellHandRunToLeaveMap:
        if (id == EventReachPoint)
            ArriveAtMapExit();
        else if (id == EventTimer)
        {
            // While he runs for the exit, the timer acts as a watch: unless his posture is 3 or
            // the target has no sector, the run is ordered anew, which gets him going again if
            // something halted it. The current action is stopped first so that it does not compete
            // with the new move.
            if (actor.GetPosture() != 3 && movementTarget.sector)
            {
                StopActing();
                MoveTo(movementTarget, 1, 1.0f);
            }
            // Set again even when no move was ordered, so the watch goes on until he arrives.
            SetAITimer(30);
        }
        return false;
    case SubstateFleeingFellHandLeaveMap:
        if (id == EventReachPoint)
        {
            AddFlags(4);
            actor.inWorld = 0;
            // Gone from the map, he no longer holds the alert or its music.
            SetAlertLevel(0, 0);
        }
        return false;
    default:
        return false; // a substate not listed takes no event
    }
}

// Both callers restore the view mode first. From here the normal looking about takes over: after
// 30 the first look begins, and the third one ends in ReturnToDuty.
void TFArtificialMalignity::RecoverFromTrap()
{
    // Freed of the wasps or the net, he looks about him and notices everything anew.
    SetEmoticon(2);
    owner->ClearDetectableMarks(nullptr);
    SetState(AIStateWondering, SubstateWonderingLooking1);
    SetAITimer(30);
}

// One step of the poll for the missing comrade, run on each timer in the looking substate.
void TFArtificialMalignity::LookOutForCharly()
{
    // The chance of a sideways look grows with the worry; past 1000 the search begins.
    const u16 r = static_cast<u16>(TFRandom::Next() % 5000);
    // The draw lies between 0 and 4999. At a watchValue of 0 the values 0 to 9 pass, 10 in 5000;
    // at 1000 the values 0 to 1009 pass, about one in five.
    if (r < watchValue + 10)
    {
        SetState(AIStateDefault, SubstateDefaultLookingSidewardsForCharly);
        PlayLookSequence((TFRandom::Next() & 1) ? LookSequenceLeftThenRight : LookSequenceRightThenLeft);
    }
    // Raised after the draw, so the new worry counts only from the next poll on. The search needs
    // more than 1000; exactly 1000 goes on polling.
    watchValue = static_cast<u16>(watchValue + worryRate);
    if (watchValue > 1000)
    {
        watchValue = 0;
        StartLookingForCharly();
    }
    SetAITimer(10);
}

// Handles events that come from outside the current plan. Many cases first check the state or
// substate and drop the event when it does not fit, since it may arrive after the soldier has
// moved on to something else. Most report false; the calls from comrades and officers can report
// that they were accepted.
bool TFArtificialMalignity::HandleReaction(const TFStimulus* event)
{
    switch (event->eventId)
    {
    case EventCouldntReachPoint:
        switch (substate)
        {
        case SubstateSeekingSeekPoint:
            NextSeekPoint();
            break;
        case SubstateSeekingBody:
            // With no further body to reach, he searches around the place where he stands instead
            // of around the blocked target.
            if (!SeekNextBody())
                StartSeeking(GetElementLocation(&Actor(), 0), 300, 0, 666);
            break;
        case SubstateAttackingObserve:
            // An observer who cannot reach his spot simply goes on observing from where he is.
            break;
        case SubstateFleeingPanic:
            HandleDefaultSubstate(event);
            break;
        default:
            OnCouldntReachBody();
            break;
        }
        return false;
    case EventImpossible:
        if (substate == SubstateAttackingKillingSleepingEnemy)
            ChooseNextEnemy(0);
        else
        {
            // An impossible action counts as done, through the whole dispatch again.
            TFStimulus done(EventDone);
            // This is a nested pass: the done event is handled completely before the outer
            // dispatch reaches its own closing step. Killing a sleeping enemy is excepted, because
            // there a done event would pass for a finished kill.
            HandleEvent(&done);
        }
        return false;
    case EventFitAgain:
        // Only an unconscious soldier can recover, so a late or repeated event cannot pull him out
        // of another activity.
        if (substate != SubstateSleepingUnconscious)
            return false;
        NoticeMoney();
        owner->BroadcastForgetAll(&Actor());
        // A soldier knocked out in a brawl goes straight back to duty, without the awakening and
        // looking about. The flag is cleared so that his next knockout is treated as an ordinary
        // one.
        if (brawlKnockedOut)
        {
            brawlKnockedOut = 0;
            ReturnToDuty(0);
        }
        else
        {
            SetState(AIStateSleeping, SubstateSleepingAwakening);
            SetAITimer(100);
            owner->SetViewMode(1);
        }
        return false;
    case EventAfterScriptGoOn:
        ReplayDeferredEvents();
        return false;
    case EventOutOfView:
        // The && keeps ReactToLostSight from running at all outside the attacking state, where
        // losing sight of someone has no effect.
        return state == AIStateAttacking && ReactToLostSight(event->GetElement(0));
    case EventQuitSwordFight:
    {
        if (!IsCloseCombat(substate))
            return false;
        TFElementActorHuman& actor = Actor();
        const TFEngine* engine = TFEngine::GetInstance();
        // RunToLeaveMap stands last because it acts as well as answers: the side, the level flag
        // and the rider test must all pass before it is tried. If it succeeds, it has set his
        // course and the normal quitting below must not overwrite it.
        if (actor.GetSide() == 0 && engine && engine->levelFlag && !actor.IsRider() && RunToLeaveMap())
            return false;
        SetState(AIStateAttacking, SubstateAttackingQuittingSwordFight);
        // Both partner links are dropped, so he no longer counts as engaged when the short timer
        // of 3 takes him on through the attack handler.
        actor.SetFirstPartner(static_cast<TFElementActorHuman*>(nullptr));
        actor.SetSecondPartner(static_cast<TFElementActorHuman*>(nullptr));
        SetAITimer(3);
        return false;
    }
    case EventSwordStrike:
        // A narrower test than IsCloseCombat: he reacts to a strike while fencing, striking or
        // changing opponents, not in the other attack substates.
        if (substate == SubstateAttackingSwordFight || substate == SubstateAttackingSwordFightSpecialStrike ||
            substate == SubstateAttackingApproachingNewEnemy ||
            substate == SubstateAttackingMovingAroundOldEnemy)
            ReactToSwordStrike(event->GetElement(0));
        return false;
    case EventAdversaryWeak: // the adversary weakens
        if (IsCloseCombat(substate))
            SwordFight(1);
        return false;
    case EventAfterCombatInjury: // after a wound in the fight
        if (IsCloseCombat(substate))
        {
            StopActing();
            SwordFight(0);
            // SwordFight may have moved him to another substate, so it is checked again; the
            // remark is made only if he is in the plain sword fight now.
            if (substate == SubstateAttackingSwordFight)
                PlayRemark(RemarkGallowsBird, 0);
        }
        return false;
    case EventGoodStrike: // a good strike
        // A remark on his own strike belongs to the special strike alone. A VIP uses a different
        // line from a common soldier, here and for the lethal strike.
        if (substate == SubstateAttackingSwordFightSpecialStrike)
            PlayRemark(Actor().IsVIP() ? RemarkThatHurtsEh : RemarkBattleCry, 0);
        return false;
    case EventLethalStrike: // a lethal strike
        if (substate == SubstateAttackingSwordFightSpecialStrike)
            PlayRemark(Actor().IsVIP() ? RemarkTooEasy : RemarkOneLess, 0);
        return false;
    case EventEnemyNear:
        if (substate == SubstateAttackingReactionTimeTurning || substate == SubstateAttackingReactionTime ||
            substate == SubstateAttackingApproachToObserve || substate == SubstateAttackingObserve)
        {
            // EnterSwordFight takes no argument, so the near enemy has to be made the person
            // target first.
            personTarget.Set(event->GetElement(0));
            EnterSwordFight();
        }
        return false;
    case EventSeesCharly:
        // A comrade in view matters only to someone who is searching or looking out for him;
        // others pass over the sight.
        if (state == AIStateSeeking || substate == SubstateDefaultLookingForCharly ||
            substate == SubstateDefaultLookingSidewardsForCharly)
            ReactToSeeingCharly(event->GetElement(0));
        return false;
    case EventWaspAway:
        if (substate == SubstateWonderingWaspInArmour)
        {
            owner->SetViewModeAlert();
            RecoverFromTrap();
        }
        return false;
    case EventNetAway:
        // Unlike the wasp case, this one checks no substate: the view mode is reset and the
        // looking about begins whatever he was doing.
        owner->SetViewMode(1);
        RecoverFromTrap();
        return false;
    case EventSeesBeggar:
        // A range test on the enum, which covers the seek point substates from the walk to the
        // second beggar check. It depends on their staying next to each other in that order.
        if (substate >= SubstateSeekingSeekPoint && substate <= SubstateSeekingSeekPointIdentifyingBeggar2)
        {
            TFElement* beggar = event->GetElement(0);
            // The beggar he is already after is not queued twice. The two lists grow together, so
            // an index into one fits the other; append to both or to neither.
            if (beggar && beggar != soughtActor.Get())
            {
                seekActors.Append(TFElementHandle(beggar));
                seekLocations.Append(GetElementLocation(beggar, 0));
            }
            // Sent also for the beggar he is already after, who was not queued above. Only a null
            // element skips it.
            if (beggar)
                owner->BroadcastForget(beggar, 5);
        }
        return false;
    case EventObjectAway:
    case EventSeesBrawl:
    case CallFinishBrawl:
    case CallCleanUpAfterBrawl:
        return ReactToBrawlEvent(event);
    case CallHey:
        return AnswerOfficerHey(event->GetElement(0));
    case CallGoToOfficer: // CALL-GO-TO-OFFICER
        return AnswerGoToOfficer(event->GetElement(0));
    case CallMrOfficerIAmBack: // CALL-MR-OFFICER-I-AM-BACK
        return AnswerComradeBack(event->GetElement(0));
    case CallCharlyIsBack: // CALL-CHARLY-IS-BACK
        HearCharlyIsBack(event->GetElement(0));
        return false;
    case CallAlert:
        return AcceptAlertCall(event);
    case EventSeesSoldier:
        return ReactToSeenSoldier(event);
    case CallPatrolCoordinate: // CALL-PATROL-COORDINATE
        MoveToFollowPoint(event->GetLocation(0));
        return false;
    case CallCombatAlert:
        // Only plain soldiers answer; one already fighting takes the call without a change.
        if (GetRank() != RankSoldier)
            return false;
        if (state == AIStateDefault || state == AIStateWondering || state == AIStateSeeking)
        {
            AnswerCombatAlert(event->GetLocation(0));
            return true;
        }
        // True here means the call is taken although nothing changes. A sleeping or fleeing
        // soldier, or one in another state not listed above, reports false.
        return state == AIStateAttacking;
    default:
        return false; // EventMissesCharly and every id not listed: nothing
    }
}

// Works through the events held back during a script, oldest first, and then resumes the route.
// With EventHear, EventAfterScriptGoOn and EventView queued, the first and third are handled and
// the second is thrown away.
void TFArtificialMalignity::ReplayDeferredEvents()
{
    while (!deferredEvents.IsEmpty())
    {
        // Tested before each event, because the one just handled can make him busy or locked
        // again. The rest then stay queued, and the route is not resumed either.
        if (busyFlags || locked)
            return;
        // Copied out before the entry is removed, since the pointer refers to an element of the
        // queue. Removing it before handling also keeps the event from being replayed twice.
        const TFStimulus event = *deferredEvents.GetAt(0);
        deferredEvents.RemoveAt(0);
        // A go-on event deferred meanwhile is dropped: replays never nest.
        if (event.eventId != EventAfterScriptGoOn)
            HandleEvent(&event);
    }
    // If a replayed event has drawn him into another state, that state decides what comes next and
    // the route is left alone.
    if (state != AIStateDefault)
        return;
    if (!path.GetSet())
    {
        ReturnToDuty(0);
        return;
    }
    // The step forward comes before the waypoint is read, so he heads for the next one and not for
    // the one he had before the script.
    path.Next();
    SetState(AIStateDefault, SubstateDefaultEnRoute);
    MoveToWaypoint(CurrentWayPoint(), walkingFlags);
}

// Builds and launches a short sequence of head or body movements. Substates that start one wait
// for EventDone to go on, so they set their substate before calling this.
void TFArtificialMalignity::PlayLookSequence(u32 variant)
{
    // A fixed look target is released first, so that it does not hold his gaze against the
    // sequence.
    owner->LookAt(nullptr);
    TFSequenceManager* manager = Manager();
    if (!manager)
        return;
    // Created only after the manager has been found, so the early return leaves nothing behind.
    auto* sequence = new TFSequence();
    // Each call makes one element for this actor and adds it to the sequence. The level gives the
    // order: left then right puts 135 at level 1 and 136 at level 2, and the opposite variant
    // swaps the codes.
    auto add = [&](u16 level, u32 code) { (new TFSequenceElement(level, code, &Actor()))->AddToSequence(sequence); };
    switch (variant)
    {
    case LookSequenceLeft:
        add(1, 135);
        break;
    case LookSequenceRight:
        add(1, 136);
        break;
    case LookSequenceLeftThenRight:
        add(1, 135);
        add(2, 136);
        break;
    case LookSequenceRightThenLeft:
        add(1, 136);
        add(2, 135);
        break;
    case LookSequenceBend:
        add(1, 134);
        break;
    // An unknown variant adds no element, but the sequence is launched all the same, empty.
    default:
        break;
    }
    // From here the manager runs the sequence; this method keeps no pointer to it or to its
    // elements.
    manager->Launch(sequence);
}
