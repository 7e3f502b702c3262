// The attack roles' substates: the archer's load, aim and shot, his archery path, the shield
// bearer's cover and advance, the phalanx, the too-proud senior, the tower guard, the fight at a
// door, the rider's passes and the wait at a ladder.

#include "game/ai/TFArtificialMalignity.h"

#include "game/campaign/TFRandom.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/world/TFArcheryPath.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorKind.h"
#include "game/engine/TFEngine.h"

#include <algorithm>

namespace
{

// A raised shield is the actor's action state 12 or 13, not its body posture.
bool RoleInShieldPosture(const TFElementActorHuman& actor)
{
    return actor.GetActionState() == 12 || actor.GetActionState() == 13;
}

// A null element or one that is no actor fails the cast and counts as not drawing.
bool RoleDrawingBow(TFElement* element)
{
    const TFElementActor* actor = dynamic_cast<const TFElementActor*>(element);
    return actor && TFElementActor::IsAimingState(actor->GetActionState());
}

} // namespace

// Runs one step of the current attack substate: each case answers the few events it waits for,
// usually the end of an action, a timer or an arrival, and starts whatever will raise the next
// one. An event that a case does not name is ignored. The result is false on every path, so it
// does not tell whether the event was used. enemy is read once on entry and may be null or out of
// date after a call that changes personTarget.
bool TFArtificialMalignity::AdvanceRoleSubstate(const TFStimulus* event)
{
    TFElementActorHuman& actor = Actor();
    const u32 id = event->eventId;
    TFElement* enemy = personTarget.Get();
    switch (substate)
    {
    // The archer's cycle.
    case SubstateAttackingBowShooting:
        if (id == EventDone)
        {
            RefreshSeenEnemies();
            TakeCombatDecision();
        }
        else if (id == CallCoordinate)
        {
            StopActing();
            TakeCombatDecision();
        }
        break;
    case SubstateAttackingBowLoading:
        if (id == EventDone)
        {
            SetState(AIStateAttacking, SubstateAttackingBowAiming);
            // Better shots aim for less time: level 60 waits (110 - 60) / 2 = 25, and from level
            // 110 on the max keeps the wait at 0, where a negative value would turn into a huge
            // unsigned one.
            SetAITimer(static_cast<u32>(std::max(0, (110 - static_cast<i32>(actor.GetShootingLevel())) / 2)));
        }
        break;
    case SubstateAttackingBowAiming:
        if (id == EventTimer)
        {
            SetEmoticon(0);
            // An enemy within striking reach ends the aiming without a shot, unless decisionFlagB
            // is set; clearing decisionFlag comes before the new decision.
            if (!decisionFlagB && enemy && IsWithinStrikeReach(GetElementLocation(SelfElement(), 0), enemy))
            {
                decisionFlag = 0;
                TakeCombatDecision();
            }
            else
            {
                SetState(AIStateAttacking, SubstateAttackingBowShooting);
                LaunchTurnToward(enemy);
            }
        }
        break;
    case SubstateAttackingBowObserving:
        if (id == EventTimer)
        {
            if (actor.GetPosture() == 19)
                RefreshSeenEnemies();
            else
                StopActing();
            TakeCombatDecision();
        }
        break;
    case SubstateAttackingBowObservingLoading:
        if (id == EventDone)
        {
            SetState(AIStateAttacking, SubstateAttackingBowObserving);
            SetAITimer(50);
        }
        break;
    // The archery path.
    case SubstateAttackingArcherRunOnShootingPath:
        // Every arrival moves on along the path. A point not meant for shooting is just a stop on
        // the way, and the next arrival continues from there. A shooting point held by someone
        // else is stepped over within the same loop, and the first free one is reserved for the
        // final sprint. When the path gives no further point, no new move is started.
        if (id == EventReachPoint)
        {
            // The path's length bounds the walk, also for indexes read from a save.
            for (u32 guard = 0; guard < 65536; ++guard)
            {
                StepArcheryPoint();
                TFArcheryPath* p = GetArcheryPoint();
                if (!p)
                    break;
                const TFMapLocation at{p->point.x, p->point.y, p->sector, p->layer};
                if (!p->shooting)
                {
                    MoveTo(at, 0x401, 1.0f);
                    break;
                }
                if (p->occupant && p->occupant != SelfElement())
                    continue;
                SetState(AIStateAttacking, SubstateAttackingArcherRunOnShootingPathFinalSprint);
                ReserveArcheryPoint(p);
                MoveTo(at, 1, 1.0f);
                break;
            }
        }
        break;
    case SubstateAttackingArcherRunOnShootingPathFinalSprint:
        if (id == EventReachPoint)
        {
            SetState(AIStateAttacking, SubstateAttackingArcherRunOnShootingPathTurn);
            // The shooting point gives the direction to shoot from it.
            TurnToDirection(static_cast<u8>(archeryPoint ? archeryPoint->direction & 15 : actor.GetPlacement().direction & 15), 0);
        }
        break;
    case SubstateAttackingArcherRunOnShootingPathTurn:
        if (id == EventDone)
        {
            // Compares whole units of height: with decisionValue 100, a z of 149 leads to another
            // choice of enemy, while 150 sets decisionFlag and leads to a combat decision.
            if (static_cast<i32>(actor.GetPlacement().worldPoint.z) < static_cast<i32>(decisionValue) + 50)
                ChooseNextEnemy(0);
            else
            {
                decisionFlag = 1;
                TakeCombatDecision();
            }
        }
        break;
    case SubstateAttackingArcherWaitOnAcheryPath:
    case SubstateAttackingArcherWaitOnAcheryPathBending:
    case SubstateAttackingArcherWaitOnBendPoint:
        if (id == EventTimer)
            ReturnToDuty(0);
        break;
    // Shield bearers.
    case SubstateAttackingProtectingWithShield:
        // Only the timer drives this case, so every branch has to set a new one or hand over to
        // another decision. The order is a priority: raise the shield, join neighbours in a
        // phalanx, keep covering an archer, and only then think of an enemy of his own.
        if (id != EventTimer)
            break;
        if (!RoleInShieldPosture(actor))
        {
            LaunchShieldElement(106, enemy);
            // The next timer checks the posture again, so a shield that did not go up is tried
            // once more.
            SetAITimer(20);
        }
        else if (leftNeighbour.IsSet() || rightNeighbour.IsSet())
        {
            SetState(AIStateAttacking, SubstateAttackingPhalanx);
            owner->LookAt(enemy);
            SetAITimer(5);
        }
        else if (coveredArcher.IsSet())
        {
            FaceEnemy(enemy);
            SetAITimer(30);
        }
        else
        {
            if (!enemy)
            {
                enemy = ChooseEnemy(4);
                personTarget.Set(enemy);
            }
            // Holding the shield up pays only against an enemy who is aiming a bow; against others
            // he picks a new course.
            if (!enemy || !RoleDrawingBow(enemy))
                ChooseNextEnemy(0);
            else if ((TFRandom::Next() & 3) == 0)
            {
                SetState(AIStateAttacking, SubstateAttackingAdvancingWithShield);
                LaunchShieldElement(107, nullptr);
            }
            else
                SetAITimer(10);
        }
        break;
    case SubstateAttackingAdvancingWithShield:
        // The end of the shield action starts the walk to within 75 units of the enemy and a short
        // timer; when it fires he first tries to cover an archer and turns to another enemy only
        // if that fails.
        if (id == EventDone && enemy)
        {
            MoveNear(GetElementLocation(enemy, 0), 75, 1);
            SetAITimer(10);
        }
        else if (id == EventTimer && !TryCoverArcher(0))
            ChooseNextEnemy(1);
        break;
    case SubstateAttackingBowRunningBehindShieldBearer:
        // Arrival, the turn to the enemy and a wait of 5 follow one another, each started by the
        // event before it, and the combat decision comes at the end.
        if (id == EventReachPoint)
            LookAtActor(enemy, 0);
        else if (id == EventDone)
        {
            SetAITimer(5);
            owner->LookAt(enemy);
        }
        else if (id == EventTimer)
        {
            RefreshSeenEnemies();
            TakeCombatDecision();
        }
        break;
    case SubstateAttackingPhalanx:
        if (id == EventTimer)
        {
            if (!RoleInShieldPosture(actor) && enemy)
            {
                LaunchShieldElement(106, enemy);
                SetAITimer(20);
            }
            else if (!UpdatePhalanx())
            {
                // Read again because the local value dates from before UpdatePhalanx, which may
                // have changed the target.
                enemy = personTarget.Get();
                if (enemy)
                {
                    FaceEnemy(enemy);
                    SetAITimer(20);
                }
                else
                    ChooseNextEnemy(0);
            }
        }
        else if (id == CallInstruction)
        {
            // The direction is stored apart because it is needed only on arrival, when the man
            // turns into line.
            phalanxDirection = groupDirection;
            targetLocation = groupLocation;
            SetState(AIStateAttacking, SubstateAttackingRunningToPhalanx);
            MoveTo(targetLocation, 1, 1.0f);
            // An archer in the middle of his bow cycle is told that his cover is moving. The call
            // is a local object, so it is handled directly, before it goes out of scope.
            if (TFArtificialMalignity* archer = SoldierMindOf(coveredArcher.Get());
                archer && OneOf(archer->substate, {SubstateAttackingBowShooting, SubstateAttackingBowLoading,
                                                   SubstateAttackingBowAiming}))
            {
                TFStimulus call(CallCoordinate);
                archer->HandleEvent(&call);
            }
        }
        break;
    case SubstateAttackingRunningToPhalanx:
        if (id == EventReachPoint)
            TurnToDirection(static_cast<u8>(phalanxDirection & 15), 0);
        else if (id == EventDone)
        {
            TFArtificialMalignity* left = SoldierMindOf(leftNeighbour.Get());
            TFArtificialMalignity* right = SoldierMindOf(rightNeighbour.Get());
            // The line shares one target, taken from the left neighbour if there is one. If he has
            // none, the right neighbour is not asked and the man leaves the phalanx for a new
            // decision.
            if (left)
                enemy = left->personTarget.Get();
            else if (right)
                enemy = right->personTarget.Get();
            else
                enemy = ChooseEnemy(0);
            personTarget.Set(enemy);
            if (!enemy)
            {
                TakeCombatDecision();
                break;
            }
            SetState(AIStateAttacking, SubstateAttackingPhalanx);
            LaunchShieldElement(106, enemy);
            owner->LookAt(enemy);
            SetAITimer(20);
        }
        break;
    // The too-proud.
    case SubstateAttackingTooProudToAttack:
        if (id == EventTimer)
        {
            RefreshSeenEnemies();
            SetEmoticon(0);
            SetState(AIStateAttacking, SubstateAttackingTooProudToAttackOverview);
            // About one time in sixteen he looks left and right, otherwise he just waits. The
            // following substate takes both ways: the end of the look starts a short timer, and a
            // timer leads to the decision.
            if ((TFRandom::Next() & 15) == 0)
                PlayLookSequence(LookSequenceLeftThenRight);
            else
                SetAITimer(20);
        }
        break;
    case SubstateAttackingTooProudToAttackOverview:
        if (id == EventDone)
        {
            owner->LookAt(enemy);
            SetAITimer(5);
        }
        else if (id == EventTimer)
        {
            TakeCombatDecision();
            // substate is read after TakeCombatDecision on purpose: the remark is spoken only if
            // the decision took him into close combat or on his way to the enemy.
            if (IsCloseCombat(substate) ||
                OneOf(substate, {SubstateAttackingRunningToEnemy, SubstateAttackingWalkingToEnemy,
                                 SubstateAttackingChargingEnemy}))
                PlayRemark(actor.IsVIP() ? RemarkOutOfMyWay : RemarkIWillShowYou, 0);
        }
        break;
    case SubstateAttackingTooProudToAttackRetire:
        if (id == EventReachPoint)
        {
            SetState(AIStateAttacking, SubstateAttackingTooProudToAttackRetireTurn);
            TurnToward(targetLocation, -1, 0);
        }
        break;
    case SubstateAttackingTooProudToAttackRetireTurn:
    case SubstateAttackingTooProudToAttackApproach:
        // The two substates share a body but wait for different events: the retreat ends with a
        // finished turn, the approach with an arrival. Testing the pair keeps one from reacting to
        // the other's event.
        if ((substate == SubstateAttackingTooProudToAttackRetireTurn && id == EventDone) ||
            (substate == SubstateAttackingTooProudToAttackApproach && id == EventReachPoint))
        {
            if (enemy && owner->HasClearSightTo(enemy))
                TakeCombatDecision();
            else
                ChooseNextEnemy(0);
        }
        break;
    // The tower guard and the fight at a door.
    case SubstateAttackingTowerGuardAlert:
        if (id == EventDone)
        {
            // The alarm goes out before the guard's own decision, which may change his state and
            // target location.
            RaiseTowerGuardAlert(targetLocation);
            TakeCombatDecision();
        }
        break;
    case SubstateAttackingTowerGuardObserve:
    case SubstateAttackingDoorFightWaiting:
        if (id == EventTimer)
            ChooseNextEnemy(0);
        break;
    // The fight at a door runs in a chain: wait, step out to targetLocation, turn to
    // groupDirection, then draw swords if there is an enemy, or wait 150 before choosing again.
    case SubstateAttackingDoorFightDelay:
        if (id == EventTimer)
        {
            SetState(AIStateAttacking, SubstateAttackingDoorFightLeaving);
            MoveTo(targetLocation, 1, 1.0f);
        }
        break;
    case SubstateAttackingDoorFightLeaving:
        if (id == EventReachPoint)
        {
            SetState(AIStateAttacking, SubstateAttackingDoorFightTurning);
            TurnToDirection(static_cast<u8>(groupDirection & 15), 0);
        }
        break;
    case SubstateAttackingDoorFightTurning:
        if (id == EventDone)
        {
            if (enemy)
                EnterSwordFight();
            else
            {
                SetState(AIStateAttacking, SubstateAttackingDoorFightWaiting);
                SetAITimer(150);
            }
        }
        break;
    // The rider.
    case SubstateAttackingRiderChargingApproachingBlindly:
        // The blind ride met nobody on the way, so he leaves the attack and starts to look around.
        if (id == EventReachPoint)
        {
            SetState(AIStateWondering, SubstateWonderingLooking1);
            SetAITimer(30);
        }
        break;
    case SubstateAttackingRiderChargingApproaching:
        if (id == EventReachPoint)
            ChooseNextEnemy(0);
        else if (id == EventGaloppLoopEnd && !StartRiderCharge())
        {
            SetState(AIStateAttacking, SubstateAttackingRunningToEnemy);
            ApproachEnemy(1);
        }
        break;
    case SubstateAttackingRiderChargingPassing:
        if (id == EventReachPoint)
        {
            // The state has to change before the event below is sent. With no room to run out, the
            // arrival is simulated so that the next substate turns him at once; the old state
            // would take it as another pass and search again.
            SetState(AIStateAttacking, SubstateAttackingRiderChargingGettingDistance);
            TFMapLocation out{};
            if (FindGallopDirection(out))
                MoveTo(out, 1, 1.0f);
            else
                SendEventToSelf(EventReachPoint);
        }
        break;
    case SubstateAttackingRiderChargingGettingDistance:
        if (id == EventReachPoint)
        {
            // He turns to where the target was when the charge was planned, not to where it is
            // now; the end of the turn brings the next look for enemies.
            TurnToward(targetLocation, -1, 0);
            SetState(AIStateAttacking, SubstateAttackingRiderChargingReturning);
        }
        break;
    case SubstateAttackingRiderChargingReturning:
        if (id == EventDone)
            ContinueRiderCharge();
        break;
    case SubstateAttackingDummyBehaviour:
        if (id == EventDone)
            TurnToDirection(static_cast<u8>((actor.GetPlacement().direction + 3) & 15), 0);
        break;
    // The wait at a ladder.
    case SubstateAttackingRunningToLadder:
        if (id == EventReachPoint)
        {
            LookAtActor(enemy, 0);
            owner->LookAt(enemy);
            SetState(AIStateAttacking, SubstateAttackingWaitingAtLadder);
            // The shortest wait, so that the ladder is checked almost at once after arrival.
            SetAITimer(1);
        }
        else if (id == EventTimer)
            ApproachEnemy(0);
        break;
    case SubstateAttackingWaitingAtLadder:
        if (id == EventTimer)
        {
            const TFSector* under = enemy ? enemy->GetPlacement().sector : nullptr;
            // He stays below only while the enemy stands in a lift sector, and looks again every
            // 20. Without an enemy or a sector the wait ends as well.
            if (!under || !(under->kind & TF_SECTOR_LIFT))
                ApproachEnemy(0);
            else
            {
                LookAtActor(enemy, 0);
                owner->LookAt(enemy);
                SetAITimer(20);
            }
        }
        break;
    default:
        break;
    }
    return false;
}

// Alerts the guard's own side within 800 units and sees that one officer is called: a near one
// directly, or a far one through a soldier sent to him. Without an engine only the location is
// stored and the remark played.
void TFArtificialMalignity::RaiseTowerGuardAlert(const TFMapLocation& location)
{
    targetLocation = location;
    PlayRemark(RemarkAlarm, 0);
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return;
    TFStimulus alert(CallTowerGuardAlert);
    alert.parameterKind = 4;
    alert.SetLocation(0, location);
    alert.SetElement(20, SelfElement());
    // One limit serves near and far officers alike. Any near distance is below any far one, so a
    // near officer at 250000 still replaces a far one found at 900000, and after him no far
    // officer can be chosen.
    u32 best = 0xFFFFFFFFu;
    TFElement* nearOfficer = nullptr;
    TFElement* farOfficer = nullptr;
    std::vector<TFElement*> called;
    // A copy, because HandleEvent runs other soldiers' behaviour inside the loop, and a change to
    // the engine's list would make the iteration invalid.
    const std::vector<TFElement*> members = engine->sideMembers[Actor().GetSide() & 1].items;
    for (TFElement* element : members)
    {
        TFArtificialMalignity* mind = element != SelfElement() ? SoldierMindOf(element) : nullptr;
        TFElementActorHuman* human = HumanOf(element);
        if (!mind || !human || !human->IsAvailableToAI() || mind->decisionFlagB)
            continue;
        // Men inside buildings neither hear the alarm nor count as officers to call.
        if (const TFSector* sector = element->GetPlacement().sector; sector && (sector->kind & TF_SECTOR_BUILDING))
            continue;
        const u32 d = static_cast<u32>(GetSquaredDistanceTo(element));
        const u32 rank = mind->GetRank();
        const bool officer = rank == RankOfficer;
        // The distance is squared, and 640000 is 800 times 800; exactly 800 units already counts
        // as far.
        if (d < 640000)
        {
            mind->HandleEvent(&alert);
            // Only plain soldiers may be sent to fetch an officer; knights keep to their watch.
            if (rank == RankSoldier && !nearOfficer)
                called.push_back(element);
            if (officer && d < best)
            {
                best = d;
                nearOfficer = element;
            }
        }
        else if (officer && d < best)
        {
            best = d;
            farOfficer = element;
        }
    }
    TFStimulus fetch(CallTowerGuardCallsMe);
    fetch.parameterKind = 4;
    fetch.SetLocation(0, location);
    fetch.SetElement(20, SelfElement());
    // The near officer has had the general alert already and now gets the personal call as well;
    // nobody has to be sent.
    if (nearOfficer)
    {
        Of(nearOfficer)->HandleEvent(&fetch);
        return;
    }
    if (!farOfficer || called.empty())
        return;
    // A runner must be closer to the officer than the guard is, so that sending him shortens the
    // way. Both distances are squared, which keeps the comparison valid.
    const float officerToGuard = GetSquaredDistanceTo(farOfficer);
    TFElement* runner = nullptr;
    for (TFElement* c : called)
        if (TFArtificialIntelligence* mind = Of(c); mind && mind->GetSquaredDistanceTo(farOfficer) < officerToGuard)
            runner = c;
    if (runner)
        Of(runner)->HandleEvent(&fetch);
}
