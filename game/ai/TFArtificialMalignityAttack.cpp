// The soldier's close-combat substates: the reaction time, the run at the enemy, the overview
// look, the sword fight, the reserve, observing, a helpless enemy, and an archer stepping back.

#include "game/ai/TFArtificialMalignity.h"

#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFOrder.h"
#include "game/characters/TFSword.h"
#include "game/engine/TFEngine.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorKind.h"

// Moves a soldier through close combat as a state machine. AdvanceAttackSubstate takes an event,
// looks at the current substate and passes on to the next, usually along with a timer, a walk or
// an action whose own event continues the chain; a substate entered without such a wake-up would
// stall. Where the next step is open, it leaves the choice to TakeCombatDecision, ChooseNextEnemy,
// SwordFight or ObserveFight. ApproachHelplessEnemy deals with an enemy who is down, and
// ReactToViewInAttack decides which substates a new sighting may interrupt. The element launched
// here starts the observing stance and a VIP's stand over a downed PC.
void TFArtificialMalignity::LaunchFightElement()
{
    if (TFSequenceManager* manager = Manager())
    {
        auto* engage = new TFSequenceElementGeneric(1, 50, &Actor());
        engage->SetParam(33, 0);
        engage->SetParam(24, 0);
        engage->SetParamBool(34, false);
        manager->LaunchElement(engage);
    }
}

// Polls until the soldier is out of action states 7 to 11: each call within them rearms a timer of
// 3, whose event leads back here. Only after that is the next enemy chosen.
void TFArtificialMalignity::QuitSwordFightTimer()
{
    const u32 stance = Actor().GetActionState();
    if (stance >= 7 && stance <= 11)
    {
        if (Actor().GetCurrentActionCode() != 51)
            ReleaseFightLinks();
        SetAITimer(3);
    }
    else
        ChooseNextEnemy(0);
}

// Returns false on every path. The event must not be null, whereas enemy is null when the target
// is gone or not a human, so cases that read it test it first.
bool TFArtificialMalignity::AdvanceAttackSubstate(const TFStimulus* event)
{
    TFElementActorHuman& actor = Actor();
    const u32 id = event->eventId;
    TFElementActorHuman* enemy = HumanOf(personTarget.Get());
    switch (substate)
    {
    case SubstateAttackingReactionTimeTurning:
        if (id == EventDone || id == EventTimer)
        {
            SetState(AIStateAttacking, SubstateAttackingReactionTime);
            const bool running = enemy && enemy->currentOrder && enemy->currentOrder->code == 10;
            // The short wait of 1 is for an enemy nearer than 30 whose order code is not 10. One
            // standing 25 away gives 1; the same one under order 10, or no enemy at all, gives 10.
            SetAITimer(running || !enemy || GetDistanceTo(enemy) >= 30.0f ? 10 : 1);
        }
        break;
    case SubstateAttackingReactionTime:
        if (id == EventTimer)
        {
            // An archer in posture 19 performs action 31 first, and the combat decision waits for
            // its EventDone in the bending substate.
            if (actor.GetPosture() == 19 && actor.GetBow())
            {
                RefreshSeenEnemies();
                SetState(AIStateAttacking, SubstateAttackingReactionTimeBending);
                LaunchAction(31);
            }
            else
                TakeCombatDecision();
        }
        break;
    case SubstateAttackingReactionTimeRunning:
        if (id == EventReachPoint || id == EventTimer)
        {
            // The timer can fire while he is still running, so the run is ended before the
            // decision starts something else.
            StopActing();
            TakeCombatDecision();
        }
        break;
    case SubstateAttackingRunningToEnemy:
    case SubstateAttackingWalkingToEnemy:
    case SubstateAttackingChargingEnemy:
        if (id == EventReachPoint)
            ApproachEnemy(1);
        else if (id == EventTimer)
            ApproachEnemy(0);
        break;
    case SubstateAttackingReactionTimeBending:
        if (id == EventDone)
            TakeCombatDecision();
        break;
    case SubstateAttackingOverviewLookLeft:
        if (id == EventDone)
        {
            SetState(AIStateAttacking, SubstateAttackingOverviewLookRight);
            PlayLookSequence(LookSequenceRight);
        }
        break;
    case SubstateAttackingOverviewLookRight:
        // This substate is passed twice: the end of the look starts a pause of 10, and the end of
        // the pause brings the decision.
        if (id == EventDone)
            SetAITimer(10);
        else if (id == EventTimer)
            TakeCombatDecision();
        break;
    case SubstateAttackingSwordFight:
        if (id == EventReachPoint || id == EventDone || id == EventTimer)
        {
            SetEmoticon(0);
            SwordFight(0);
            // SwordFight may have moved him to another substate, so it is read again and the
            // remark is made only if he is still fighting.
            if (substate == SubstateAttackingSwordFight)
                PlayRemark(RemarkGallowsBird, 0);
        }
        break;
    case SubstateAttackingSwordFightSpecialStrike:
        if (id == EventDone || id == EventTimer)
        {
            SetState(AIStateAttacking, SubstateAttackingSwordFight);
            SetAITimer(20);
        }
        break;
    case SubstateAttackingSwordFightParade:
        if (id == EventTimer)
        {
            // If the parade runs out with the soldier still in action state 10, action 54 is
            // launched before the fight resumes.
            if (actor.GetActionState() == 10)
                LaunchAction(54);
            SetState(AIStateAttacking, SubstateAttackingSwordFight);
            SetAITimer(20);
        }
        break;
    case SubstateAttackingSwordFightStepBack:
        if (id == EventReachPoint)
        {
            SetState(AIStateAttacking, SubstateAttackingSwordFight);
            SetAITimer(20);
        }
        break;
    case SubstateAttackingQuittingSwordFight:
        if (id == EventTimer)
            QuitSwordFightTimer();
        break;
    case SubstateAttackingApproachingNewEnemy:
        if (id == EventReachPoint)
        {
            if (!enemy)
            {
                ChooseNextEnemy(0);
                break;
            }
            const TFSword* sword = actor.GetSword();
            const float reach = sword ? static_cast<float>(sword->GetWeaponParameter(1)) : 0.0f;
            // Allows 10 beyond the weapon's reach. With a reach of 40 he engages at any distance
            // below 50, and from 50 on he walks closer first.
            const float far = reach + 10.0f;
            bool fight = true;
            if (GetSquaredDistanceTo(enemy) >= far * far)
            {
                MoveNear(GetElementLocation(enemy, 0), static_cast<u16>(reach), 1);
                // A reachedPending set after MoveNear counts as having arrived, so the fight
                // starts at once. It is cleared so that it is not taken for a later arrival.
                // Otherwise he keeps this substate and the next EventReachPoint repeats the test.
                fight = reachedPending != 0;
                reachedPending = 0;
            }
            if (fight)
            {
                SetState(AIStateAttacking, SubstateAttackingSwordFight);
                SetAITimer(20);
                actor.EngageOpponent(enemy);
            }
        }
        break;
    case SubstateAttackingMovingAroundOldEnemy:
        if (id == EventReachPoint)
        {
            SetState(AIStateAttacking, SubstateAttackingSwordFight);
            SetAITimer(20);
            SwordFight(0);
        }
        else if (id == EventTimer)
            QuitSwordFightTimer();
        break;
    case SubstateAttackingReturnToOtherPCAfterMenacing:
        if (id == EventDone)
            EnterSwordFight();
        break;
    case SubstateAttackingReserve:
        if (id == EventTimer)
        {
            // The reserve wakes the comrades waiting with it.
            TFStimulus call;
            call.SetValue(CallCoordinate, &actor);
            // Comrades react inside HandleEvent, so the walk uses a copy that stays valid if
            // humans changes.
            const TFIndexedList<TFElementHandle> companions = humans;
            for (const TFElementHandle& handle : companions)
            {
                TFElement* x = handle.Get();
                TFArtificialIntelligence* mind = x && x != &actor && (x->kind & 31) == ElementSoldier ? Of(x) : nullptr;
                if (mind && mind->substate == SubstateAttackingReserve)
                    mind->HandleEvent(&call);
            }
        }
        // A woken comrade gets CallCoordinate, not EventTimer, so he enters here without calling
        // others in turn. This keeps the soldiers in reserve from waking each other in circles.
        if (id == EventTimer || id == CallCoordinate)
        {
            RefreshSeenEnemies();
            SetEmoticon(0);
            SetState(AIStateAttacking, SubstateAttackingReserveOverview);
            SetAITimer(20);
        }
        break;
    case SubstateAttackingReserveOverview:
    case SubstateAttackingLastReserve:
        if (id == EventTimer)
            TakeCombatDecision();
        break;
    case SubstateAttackingApproachToObserve:
        if (id == EventTimer)
        {
            if (enemy)
            {
                const VXGeoPoint2D& from = actor.GetPlacement().mapPoint;
                const VXGeoPoint2D& to = enemy->GetPlacement().mapPoint;
                // The facing is written straight into the placement, so there is no turn to wait
                // for.
                actor.GetPlacement().direction = VXGeoVector2D(to.x - from.x, to.y - from.y).GetDirection16(0.57357645f);
            }
            // Stopping comes first so that it ends the approach and not the element launched next.
            StopActing();
            LaunchFightElement();
            SetState(AIStateAttacking, SubstateAttackingObserve);
            SetEmoticon(0);
            SetAITimer(50);
        }
        break;
    case SubstateAttackingObserve:
        if (id == EventTimer)
            ObserveFight();
        break;
    case SubstateAttackingObserveAndMove:
        if (id == EventReachPoint)
            ObserveFight();
        break;
    // Arrival leads to a look at the enemy, and only the end of that look to the strike or the
    // menace.
    case SubstateAttackingApproachingSleepingEnemy:
        if (id == EventReachPoint)
            LookAtActor(enemy, 0);
        else if (id == EventDone)
            ApproachHelplessEnemy(enemy);
        break;
    case SubstateAttackingKillingSleepingEnemy:
        if (id == EventDone)
        {
            PlayRemark(RemarkOneLess, 0);
            ChooseNextEnemy(0);
        }
        break;
    // An archer who stepped back out of sword reach turns to the enemy and decides again.
    case SubstateAttackingArcherRetireFromCombat:
        if (id == EventReachPoint)
        {
            SetState(AIStateAttacking, SubstateAttackingArcherRetireFromCombatTurn);
            // Without an enemy he turns to the stored location instead, so that an EventDone still
            // follows and the next substate can choose someone else.
            if (enemy)
                LookAtActor(enemy, 1);
            else
                TurnToward(targetLocation, 1, 0);
        }
        break;
    case SubstateAttackingArcherRetireFromCombatTurn:
        if (id == EventDone)
        {
            if (!enemy || !owner->HasClearSightTo(enemy))
            {
                ChooseNextEnemy(0);
                break;
            }
            // The target is put back among the seen enemies, without a duplicate, so that the
            // decision below can take him into account.
            if (seenEnemies.Find(TFElementHandle(enemy), 1) < 0)
                seenEnemies.AddUnique(TFElementHandle(enemy));
            TakeCombatDecision();
        }
        break;
    default:
        break;
    }
    return false;
}

// Run after each approach, so it checks again that the enemy is still down; one who got up, or is
// gone, sends the soldier to the next enemy. A PC is menaced, anyone else is killed once near
// enough.
void TFArtificialMalignity::ApproachHelplessEnemy(TFElementActorHuman* enemy)
{
    TFElementActorHuman& actor = Actor();
    if (!enemy || !TFElementActorHuman::IsDown(enemy))
    {
        ChooseNextEnemy(0);
        return;
    }
    // A PC down by an ordinary knock-out is menaced too: the killing thrust (69) takes soldiers only,
    // and a refused thrust sends him through the overview look back to the hero, for ever.
    if ((enemy->kind & 15) == 12)
    {
        TFElement* captor = enemy->GetCaptor();
        // A PC held by another soldier is left to him. No captor, or this soldier as captor, lets
        // the menace go ahead.
        if (captor && captor != &actor)
        {
            ReturnToDuty(0);
            return;
        }
        StopActing();
        SetState(AIStateMenacing, SubstateMenacingPCInComa);
        // A VIP takes up the fight stance instead of action 138 and does not record the PC as his
        // sleeping victim.
        if (!actor.IsVIP())
        {
            PlayRemark(RemarkGotOne, 0);
            LaunchAction(138);
            SetSleepingVictim(enemy);
        }
        else
        {
            StopActing();
            LaunchFightElement();
        }
        SetAITimer(20);
        return;
    }
    // The walk below asks for 20, well inside this limit of 40, so after a completed approach the
    // next call strikes instead of walking again.
    if (GetDistanceTo(enemy) < 40.0f)
    {
        // The substate is set before the element is launched, so its EventDone arrives where the
        // remark and the next choice are waiting.
        SetState(AIStateAttacking, SubstateAttackingKillingSleepingEnemy);
        StopActing();
        if (TFSequenceManager* manager = Manager())
            manager->LaunchElement(new TFSequenceElementTarget(1, 69, &actor, enemy));
    }
    else
        MoveNear(GetElementLocation(enemy, 0), 20, 1);
}

// Substates not listed here ignore the sighting and run on undisturbed.
void TFArtificialMalignity::ReactToViewInAttack(TFElement* seen)
{
    switch (substate)
    {
    case SubstateAttackingReactionTimeTurning:
    case SubstateAttackingReactionTime:
    case SubstateAttackingReactionTimeRunning:
    case SubstateAttackingOverviewLookLeft:
    case SubstateAttackingOverviewLookRight:
    case SubstateAttackingTooProudToAttackOverview:
        // While he is still reacting or looking round, the enemy is only noted. The decision comes
        // later, from the timer or the end of the look, and can then weigh everyone seen.
        if (seen && seenEnemies.Find(TFElementHandle(seen), 1) < 0)
            seenEnemies.Append(TFElementHandle(seen));
        break;
    case SubstateAttackingApproachingSleepingEnemy:
    case SubstateAttackingKillingSleepingEnemy:
        // Another enemy lying down does not distract him from this one; an enemy on his feet does.
        if (seen && !TFElementActorHuman::IsDown(seen))
            ReactToSeenEnemy(seen);
        break;
    case SubstateAttackingArcherWaitOnAcheryPath:
    case SubstateAttackingArcherWaitOnAcheryPathBending:
    case SubstateAttackingArcherWaitOnBendPoint:
        RefreshSeenEnemies();
        // Both the fresh enemy list and decisionFlag have to be ready before TakeCombatDecision is
        // called. A sighting without an element sets the flag to 0.
        decisionFlag = seen && IsEnemyBelowReach(seen) ? 1 : 0;
        TakeCombatDecision();
        break;
    case SubstateAttackingDoorFightDelay:
    case SubstateAttackingDoorFightLeaving:
        // The sighting matters only inside a building sector; elsewhere the delay or the leaving
        // goes on.
        if (const TFSector* sector = Actor().GetPlacement().sector; sector && (sector->kind & TF_SECTOR_BUILDING))
            StartBuildingFight();
        break;
    case SubstateAttackingRiderChargingApproachingBlindly:
    case SubstateAttackingRiderChargingGettingDistance:
    case SubstateAttackingRiderChargingReturning:
        RefreshSeenEnemies();
        // A new charge has first claim, and the ordinary combat decision is taken only when none
        // can start.
        if (!StartRiderCharge())
            TakeCombatDecision();
        break;
    default:
        break;
    }
}
