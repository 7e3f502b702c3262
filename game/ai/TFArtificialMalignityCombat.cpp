// The soldier AI in combat: the reaction to a seen enemy, the approach, entering and leaving a
// sword fight, the enemy lists and the combat decision with its survey, courage test and the
// carrying out of each decision.

#include "game/ai/TFArtificialMalignity.h"

#include "game/campaign/TFRandom.h"
#include "game/campaign/TFSoldierProfile.h"
#include "game/campaign/TFWeaponProfile.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFOrder.h"
#include "game/characters/TFSword.h"
#include "game/engine/TFEngine.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceManager.h"
#include "game/characters/TFBow.h"
#include "game/world/TFArcheryPath.h"
#include "game/world/TFDoor.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPassage.h"
#include "game/characters/TFActorPassageUser.h"
#include "game/world/TFPassageUser.h"
#include "game/world/TFSectorMotionArea.h"
#include "game/world/TFJumpLine.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorBuilding.h"
#include "game/world/TFSectorKind.h"
#include "game/world/TFSectorLift.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace
{

// The substates in which a soldier runs at, or fights, its enemy.
bool IsEngagedSubstate(u32 substate)
{
    return TFArtificialMalignity::IsEngagedSubstateOf(substate);
}

// Works on x and y alone: layer, sector and height are ignored, so two places above one another
// are at distance 0.
float PlaneLength(const TFMapLocation& a, const TFMapLocation& b)
{
    return VXGeoVector2D(b.x - a.x, b.y - a.y).GetLength(1.0f);
}

// Gives the square, so limits compared with it must be squared too: the 100.0f in ApproachEnemy
// stands for 10 units.
float PlaneSquare(const TFMapLocation& a, const TFMapLocation& b)
{
    return VXGeoVector2D(b.x - a.x, b.y - a.y).GetSquareLength(1.0f);
}


// The charge flag of the sword's weapon record.
bool SwordCharges(const TFElementActorHuman& human)
{
    // A human without a sword, or a sword without a profile, counts as not charging.
    const TFSword* sword = human.GetSword();
    return sword && sword->GetProfile() && sword->GetProfile()->flagA != 0;
}

// The height is cut to a whole number towards zero. The element is not tested here, so callers
// must pass one that exists.
i32 Height(TFElement* element)
{
    return static_cast<i32>(element->GetPlacement().worldPoint.z);
}


} // namespace

// Gives null for a null element and for one that is not a human, so callers can pass a handle's
// content directly and test the result once.
TFElementActorHuman* TFArtificialMalignity::HumanOf(TFElement* element)
{
    return dynamic_cast<TFElementActorHuman*>(element);
}

TFArtificialMalignity* TFArtificialMalignity::SoldierMindOf(TFElement* element)
{
    // One cast straight to the soldier's mind: going through the general mind first searched
    // the element's classes twice (the mind is a virtual base, so each cast is a full search).
    return dynamic_cast<TFArtificialMalignity*>(element);
}

// The low four bits of kind hold the value compared here; a null element is simply not of this
// kind.
bool TFArtificialMalignity::IsPCKind(const TFElement* element)
{
    return element && (element->kind & 15) == 12;
}

// Without a sword the value is 0, so a reach built from it shrinks to the fixed 10 that the
// callers add.
float TFArtificialMalignity::SwordParameter(const TFElementActorHuman& human, i32 index)
{
    const TFSword* sword = human.GetSword();
    return sword ? static_cast<float>(sword->GetWeaponParameter(index)) : 0.0f;
}

bool TFArtificialMalignity::OneOf(u32 value, std::initializer_list<u32> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// --- Engaging an enemy ---

void TFArtificialMalignity::ReactToSeenEnemy(TFElement* seen)
{
    // Filters out enemies not worth a reaction, records the sighting, and then starts in one of
    // several ways: a building fight, running on, an immediate decision, or a short reaction time
    // that ends with the timer.
    TFElementActorHuman* enemy = HumanOf(seen);
    if (!enemy || !CheckTemptation(15, 0))
        return;
    reactionSeverity = latestEventSeverity;
    TFElementActorHuman& actor = Actor();
    // Side 0 leaves alone an enemy who is down, in posture 18 or being carried.
    const u16 side = actor.GetSide();
    if (side == 0 && (TFElementActorHuman::IsDown(enemy) || enemy->GetPosture() == 18 || enemy->carrier))
        return;
    if (IsPCKind(enemy) && enemy->GetCaptor())
        return;
    // A soldier without a bow who stands more than 100 higher is ignored by side 0. With the actor
    // at height 40, an enemy at 150 is passed over, while one at exactly 140 is still reacted to.
    if (side == 0 && Height(enemy) > Height(&actor) + 100 && (enemy->kind & 31) == ElementSoldier && !enemy->GetBow())
        return;
    crowdValue = Now();
    // The flag is kept beyond this method: it later selects action 31 instead of 29 when the bow
    // is made ready, and here it replaces the turn by a shorter wait.
    decisionFlag = IsEnemyBelowReach(enemy) ? 1 : 0;
    if (TFElement* cause = causeElement.Get())
    {
        // The element that caused the event is entered in the list once, then the handle is
        // cleared so that a later sighting does not handle it again.
        if (objects.Find(TFElementHandle(cause), 1) < 0)
            objects.Append(TFElementHandle(cause));
        causeElement.Clear();
    }
    // A report already above level 5 is left as it is, so a sighting does not lower what he knows.
    if (reconReport.level <= 5)
        reconReport.RaiseAlertPoint(5, GetElementLocation(enemy, 1));
    const TFSector* sector = actor.GetPlacement().sector;
    if (sector && (sector->kind & TF_SECTOR_BUILDING))
    {
        // Inside a building the rest of the reaction is skipped; no target is set and no remark is
        // made here.
        StartBuildingFight();
        return;
    }
    RefreshSeenEnemies();
    // The confrontation has turned into a fight with the same person. Left set, the flag would
    // keep ApproachEnemy from following the enemy's movement.
    if (confronting && confrontedActor.Get() == enemy)
        confronting = 0;
    CallLookThere(GetElementLocation(enemy, 0), 100);
    // Running (action state 3): he runs on at the enemy, a third of the way.
    if (actor.GetActionState() == 3)
    {
        SetState(AIStateAttacking, SubstateAttackingReactionTimeRunning);
        personTarget.Set(enemy);
        owner->LookAt(enemy);
        RefreshSeenEnemies();
        MoveNear(GetElementLocation(enemy, 0), static_cast<u16>(GetDistanceTo(enemy) / 3.0f), 1);
        SetAITimer(10);
        return;
    }
    StopActing();
    PlayRemark(RemarkIdentifyYourself, 0);
    personTarget.Set(enemy);
    owner->LookAt(enemy);
    RefreshSeenEnemies();
    if (GetMaxNormDistanceTo(enemy) < 50.0f)
    {
        // The substate must be set before the decision: TakeCombatDecision saves it, and
        // ApproachEnemy considers starting a charge only from a reaction time substate.
        SetState(AIStateAttacking, SubstateAttackingReactionTime);
        TakeCombatDecision();
    }
    else if (decisionFlag)
    {
        SetState(AIStateAttacking, SubstateAttackingReactionTime);
        SetAITimer(5);
    }
    else
    {
        SetState(AIStateAttacking, SubstateAttackingReactionTimeTurning);
        TurnToward(GetElementLocation(enemy, 0), static_cast<i16>(Height(enemy)), 1);
        SetAITimer(20);
    }
}

// Tells whether the enemy lies steeply enough below. Level or higher is no, more than 50 lower is
// yes, and in between the drop must be at least the plane distance, a slope of 45 degrees. A drop
// of 30 at distance 20 gives 900 >= 400 and passes; at distance 40 it gives 900 < 1600 and fails.
bool TFArtificialMalignity::IsEnemyBelowReach(TFElement* enemy)
{
    TFElementActorHuman& actor = Actor();
    // In the alert stance (body posture 19) he shoots bent, whatever the height.
    if (actor.GetPosture() == 19)
        return true;
    const VXGeoPoint2D& own = actor.GetPlacement().mapPoint;
    const VXGeoPoint2D& their = enemy->GetPlacement().mapPoint;
    // The y difference of the map is scaled by kHeightScale first, so that it can be weighed
    // against x and the height.
    const float vx = their.x - own.x, vy = (their.y - own.y) * TFArtificialMalignity::kHeightScale;
    const float dz = enemy->GetPlacement().worldPoint.z - actor.GetPlacement().worldPoint.z;
    if (dz >= 0.0f)
        return false;
    if (dz < -50.0f)
        return true;
    return dz * dz >= vx * vx + vy * vy;
}

// Takes up an enemy and starts towards him. For a rider whose charge starts, the method ends
// before the target is stored, so personTarget keeps what the caller put there. ApproachEnemy may
// leave couldntReachPending set, which the fight decision reads right after this call.
void TFArtificialMalignity::SetEnemy(TFElement* enemy)
{
    if (!enemy)
        return;
    if (Actor().IsRider() && StartRiderCharge())
        return;
    personTarget.Set(enemy);
    targetLocation = GetElementLocation(enemy, 1);
    SetEmoticon(3);
    ApproachEnemy(0);
}

// Turns an approach into a fight. It relies on personTarget for the opponent and on layerObject,
// which ApproachEnemy fills with the attack position. Without a sequence manager no engagement is
// launched, yet the substate and timer are still set.
void TFArtificialMalignity::EnterSwordFight()
{
    TFElementActorHuman& actor = Actor();
    StopActing();
    AlertCiviliansAround();
    // The target is stopped only while he has no fight links, so a fight he is already in is not
    // broken off.
    TFElementActorHuman* target = HumanOf(personTarget.Get());
    // A target walking or running (action states 2 and 3) is stopped to be engaged.
    if (target && target->links.empty() && (target->GetActionState() == 2 || target->GetActionState() == 3))
        target->CancelActions(8);
    if (TFSequenceManager* manager = Manager())
    {
        auto* engage = new TFSequenceElementGeneric(1, 50, &actor);
        engage->SetParamElement(33, target);
        // The attack position of the approach: across a line the actor goes round to it.
        engage->SetParamLayerObject(24, static_cast<TFLine*>(layerObject));
        engage->SetParamBool(34, false);
        manager->LaunchElement(engage);
    }
    // Both partner slots are emptied so that none is carried over from an earlier fight.
    actor.SetFirstPartner(static_cast<TFElementActorHuman*>(nullptr));
    actor.SetSecondPartner(static_cast<TFElementActorHuman*>(nullptr));
    owner->LookAt(nullptr);
    PlayRemark(actor.IsVIP() ? RemarkIWillCrushYou : RemarkDefendYourself, 0);
    SetEmoticon(0);
    SetState(AIStateAttacking, SubstateAttackingSwordFight);
    SetAITimer(20);
}

// Does nothing for a soldier without links. Otherwise it hands the job to sequence element 51 and
// does not change the links in this code itself.
void TFArtificialMalignity::ReleaseFightLinks()
{
    TFElementActorHuman& actor = Actor();
    if (actor.links.empty())
        return;
    if (TFSequenceManager* manager = Manager())
        manager->LaunchElement(new TFSequenceElement(1, 51, &actor));
}

// Rebuilds the list from what the soldier has marked as detected, without the dead. Enemies learnt
// from comrades in TakeCombatDecision, or gathered by CollectNearbyFighters, are lost by this
// call.
void TFArtificialMalignity::RefreshSeenEnemies()
{
    seenEnemies.Clear();
    std::vector<TFElement*> marked;
    owner->CollectMarkedDetectables(0, marked);
    for (TFElement* element : marked)
        if (element && !element->IsDead())
            seenEnemies.AddUnique(TFElementHandle(element));
}

// Fills the list with the available humans of a side nearer than 500. For his own side he comes
// first himself and comrades count only when linked in a fight, so the result is then true even if
// he is alone. For the other side links do not matter.
bool TFArtificialMalignity::CollectNearbyFighters(TFIndexedList<TFElementHandle>& list, u16 side)
{
    list.Clear();
    TFElementActorHuman& actor = Actor();
    TFEngine* engine = TFEngine::GetInstance();
    const bool own = side == actor.GetSide();
    if (own)
        list.Append(TFElementHandle(&actor));
    if (!engine)
        return !list.IsEmpty();
    // The side is masked to 0 or 1 to stay within the two member lists.
    for (TFElement* element : engine->sideMembers[side & 1].items)
    {
        TFElementActorHuman* x = HumanOf(element);
        if (!x || x == &actor || GetMaxNormDistanceTo(x) >= 500.0f || !x->IsAvailable())
            continue;
        if (own && x->links.empty())
            continue;
        list.Append(TFElementHandle(x));
    }
    return !list.IsEmpty();
}

// With bit 1 set he first takes the nearest valid opponent from those around him. Failing that, or
// without the bit, he falls back on what he sees and looks left. ApproachEnemy calls this with 0
// when its target is gone, so the two methods do not call one another in a circle.
void TFArtificialMalignity::ChooseNextEnemy(u8 flags)
{
    TFElementActorHuman& actor = Actor();
    if ((flags & 1) && CollectNearbyFighters(seenEnemies, actor.GetSide() == 0 ? 1 : 0))
    {
        CollectNearbyFighters(humans, actor.GetSide());
        TFElementActorHuman* next = ChooseEnemy(0);
        personTarget.Set(next);
        if (next)
        {
            SetEnemy(next);
            return;
        }
    }
    // The nearby search above may have overwritten the list, so it is built again from his own
    // sight.
    RefreshSeenEnemies();
    reactionSeverity = dutySeverity;
    SetState(AIStateAttacking, SubstateAttackingOverviewLookLeft);
    StopActing();
    PlayLookSequence(LookSequenceLeft);
}

// Despite the name this yields a distance, which ApproachEnemy uses as the limit between running
// and walking. With bravery 40 and a sword reach of 60 it is the larger of 120 and 70, so 120.
// With bravery 100 the first part is 0 and the reach decides: the braver the soldier, the nearer
// he runs before he slows down.
u16 TFArtificialMalignity::GetFightReactionDelay() const
{
    const u16 bravery = GetProfileColumn(5);
    const u16 running = static_cast<u16>(200 - 2 * static_cast<i32>(bravery));
    const u16 reach = static_cast<u16>(SwordParameter(Actor(), 1) + 10.0f);
    return std::max(running, reach);
}

// --- Approaching the enemy ---

void TFArtificialMalignity::ApproachEnemy(u8 reached)
{
    // One step of the approach, made to be repeated: it ends with a timer of 10 and continues from
    // the substate left by the last step. A value of 1 in reached forces a new movement order and
    // lets even a charging soldier go over to the sword fight.
    TFElementActorHuman& actor = Actor();
    if (!actor.links.empty())
    {
        // He is already linked to an opponent, so there is nothing left to approach.
        SetState(AIStateAttacking, SubstateAttackingSwordFight);
        SetAITimer(30);
        return;
    }
    if (TryCoverArcher(0))
        return;
    TFElementActorHuman* enemy = HumanOf(personTarget.Get());
    if (!enemy)
    {
        // The enemy is gone: the fight is over for this one.
        ChooseNextEnemy(0);
        return;
    }
    // Standing on a lifter (body posture 16): the lifter is the one to reach.
    if (enemy->GetPosture() == 16 && enemy->carrier)
    {
        enemy = enemy->carrier;
        personTarget.Set(enemy);
    }
    const float reach = SwordParameter(actor, 1);
    // The sword fight starts 10 beyond the bare reach: with a reach of 60 he engages from 70
    // inwards.
    const i32 engageRange = static_cast<i32>(std::lround(reach + 10.0f));
    auto planeTo = [&](TFElement* a, TFElement* b) {
        return PlaneLength(GetElementLocation(a, 0), GetElementLocation(b, 0));
    };
    i32 d = static_cast<i32>(std::lround(planeTo(&actor, enemy)));
    const u16 runThreshold = GetFightReactionDelay();
    TFJumpLine* attack = actor.FindAttackPosition(enemy);
    // Stored for EnterSwordFight, which passes it on with the engagement; null means no line has
    // to be fought across.
    layerObject = attack;

    // Two soldiers running at two enemies swap them when that shortens their runs.
    if (TFEngine* engine = TFEngine::GetInstance())
    {
        const std::vector<TFElement*> comrades = engine->sideSoldiers[actor.GetSide() & 1].items;
        for (TFElement* x : comrades)
        {
            TFArtificialMalignity* mind = x == &actor ? nullptr : SoldierMindOf(x);
            if (!mind ||
                !OneOf(mind->substate, {SubstateAttackingRunningToEnemy, SubstateAttackingWalkingToEnemy,
                                        SubstateAttackingChargingEnemy}))
                continue;
            TFElementActorHuman* other = HumanOf(mind->personTarget.Get());
            if (!other || other == enemy)
                continue;
            // Both soldiers' present runs are compared with the exchanged ones. If they run 100
            // each now and would run 40 and 50 after the exchange, 200 > 90 and they swap. An
            // equal sum changes nothing, which keeps two soldiers from swapping to and fro. The
            // new target and distance are then used against the next comrade.
            if (planeTo(x, other) + static_cast<float>(d) > planeTo(&actor, other) + planeTo(x, enemy))
            {
                mind->personTarget.Set(enemy);
                personTarget.Set(other);
                enemy = other;
                d = static_cast<i32>(std::lround(planeTo(&actor, enemy)));
            }
        }
    }

    const TFSector* enemySector = enemy->GetPlacement().sector;
    const bool onLadder = enemySector && (enemySector->kind & TF_SECTOR_LIFT);
    if (onLadder)
    {
        // An enemy on a lift whose type is not 1 is met at one of its doors. For type 1, or when
        // the door is missing, the normal approach goes on, but without a charge.
        const auto* lift = dynamic_cast<const TFSectorLift*>(enemySector);
        if (lift && lift->liftType != 1)
        {
            // The end on the soldier's own layer, else the other one.
            const TFDoor* door = lift->lastDoor && lift->lastDoor->layerA == actor.GetPlacement().layer ? lift->lastDoor
                                                                                                      : lift->firstDoor;
            if (door)
            {
                SetState(AIStateAttacking, SubstateAttackingRunningToLadder);
                owner->LookAt(enemy);
                MoveNear(TFMapLocation{door->pointA.x, door->pointA.y, door->sectorA, door->layerA}, 30, 1);
                SetAITimer(30);
                return;
            }
        }
    }

    bool charge = false, fresh = false, replan = false;
    switch (substate)
    {
    case SubstateAttackingReactionTime:
    case SubstateAttackingReactionTimeRunning:
        // A charge begins only from a reaction time: the sword must allow it, bravery must be at
        // least 40, the enemy at least 100 away and not on a lift, no line may lie between them,
        // and the soldier must be on foot.
        charge = SwordCharges(actor) && GetProfileColumn(5) >= 40 && !attack && d >= 100 && !actor.IsRider() && !onLadder;
        if (charge)
            PlayRemark(RemarkCharge, 0);
        fresh = true;
        break;
    case SubstateAttackingRunningToEnemy:
    case SubstateAttackingWalkingToEnemy:
        break;
    case SubstateAttackingChargingEnemy:
        // A charge under way goes on while the ground stays open. A line between the two, or a
        // lift, turns it into an ordinary approach with a new order.
        if (!attack && !onLadder)
            charge = true;
        else
            replan = true;
        break;
    default:
        fresh = true;
        break;
    }
    owner->LookAt(enemy);
    if (actor.IsRider() && StartRiderCharge())
        return;
    // Within range he fights at once, except that a charging soldier must first have been told
    // that he arrived; a charge passing into range is not cut short.
    if (d <= engageRange && (!charge || reached == 1))
    {
        EnterSwordFight();
        return;
    }
    if (reached == 1 || fresh)
        replan = true;
    const TFMapLocation enemyLocation = GetElementLocation(enemy, 0);
    bool walk = false;
    if (charge)
    {
        // The goal is renewed when the enemy has moved away from it. The limit is a square: 10 is
        // a little over 3 units, so a charge follows its enemy more closely than the limit of 100,
        // or 10 units, used below. A running confrontation holds the goal still.
        if (!replan && PlaneSquare(targetLocation, enemyLocation) > 10.0f && !confronting)
            replan = true;
    }
    else
    {
        if (!replan && PlaneSquare(targetLocation, enemyLocation) > 100.0f && !confronting)
            replan = true;
        // With a threshold of 120 he walks when nearer than 130; a rider does not walk.
        walk = d < static_cast<i32>(runThreshold) + 10 && !actor.IsRider();
        // Going from a run to a walk needs a fresh order, even if the enemy has not moved.
        if (substate == SubstateAttackingRunningToEnemy && walk)
            replan = true;
    }
    u16 approach = 0;
    // Only while the enemy's action is 201 can the old order simply run on until the next timer.
    // In the other case charge and walk are dropped and a new run up to the sword's reach is
    // ordered on this step.
    if (enemy->GetCurrentActionCode() == 201)
    {
        if (!replan)
        {
            SetAITimer(10);
            return;
        }
        approach = runThreshold;
    }
    else
    {
        charge = false;
        walk = false;
        approach = static_cast<u16>(std::lround(reach));
    }

    if (!attack)
        targetLocation = enemyLocation;
    else
    {
        // Along the passage to the enemy's side of it.
        const VXGeoSegment2D& segment = attack->segment;
        // The goal is measured back from p2 along the segment. For a segment from (0,0) to (100,0)
        // and t = 0.25 the length is 25 and the goal is (75,0); t = 0 gives p2 and t = 1 gives p1.
        const float t = segment.GetProjectionRatio(enemy->GetPlacement().mapPoint);
        const VXGeoVector2D along(segment.p2.x - segment.p1.x, segment.p2.y - segment.p1.y);
        const float length = t * along.GetLength(1.0f);
        const VXGeoVector2D unit = along.GetNormalized(1.0f);
        targetLocation = TFMapLocation{segment.p2.x - unit.x * length, segment.p2.y - unit.y * length,
                                       static_cast<TFSector*>(attack->owner), attack->layer};
    }
    owner->LookAt(enemy);
    const u16 swordReach = static_cast<u16>(std::lround(reach));
    // The values of next are passed to SetState as plain substate numbers, so a change in the
    // substate enumeration must be carried over here by hand.
    u32 next = 155;
    if (walk)
    {
        // If the enemy's current order has code 10, the walk gets the same flags 0x401 and the
        // same next substate as the run below.
        const u16 flags = enemy->currentOrder && enemy->currentOrder->code == 10 ? 0x401 : 0;
        // At a line he must stand on the computed point itself; in the open he may stop a sword's
        // reach short of the enemy.
        if (attack)
            MoveTo(targetLocation, flags, 1.0f);
        else
            MoveNear(targetLocation, swordReach, flags);
        next = flags ? 155 : 156;
    }
    else if (charge)
    {
        MoveNear(targetLocation, swordReach, 0x1001);
        next = 157;
    }
    else
        MoveNear(targetLocation, approach, 0x401);
    // The move found him already at the goal. The flag is used up here so that it is not taken for
    // the arrival of a later move.
    if (reachedPending)
    {
        reachedPending = 0;
        EnterSwordFight();
        return;
    }
    SetState(AIStateAttacking, next);
    SetAITimer(10);
    TFMapLocation round{};
    // When the direct way fails he tries a way round. If none is found the flag stays set on
    // purpose: the fight decision sees it after SetEnemy and changes to observing.
    if (couldntReachPending && CanReachByRoute(enemy, round))
    {
        couldntReachPending = 0;
        SetState(AIStateAttacking, SubstateAttackingWayRoundToEnemy);
        MoveNear(round, 50, 1);
        // The goal kept for comparison is the enemy's place, not the turning point he is now sent
        // to.
        targetLocation = GetElementLocation(enemy, 0);
    }
}

// Searches a route through the passages to the target and writes where to go first. The result is
// false, with out untouched, when there is no target, grid, motion area under the soldier or
// route. If he can use the whole route, out is the target's own place.
bool TFArtificialMalignity::CanReachByRoute(TFElement* target, TFMapLocation& out)
{
    TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
    if (!target || !grid)
        return false;
    TFElementActorHuman& actor = Actor();
    const TFMapLocation from = GetElementLocation(&actor, 0), to = GetElementLocation(target, 0);
    const auto* area = dynamic_cast<const TFSectorMotionArea*>(from.sector);
    const TFActorPassageUser passer(&actor);
    const TFPassageUser* user = &passer;
    if (!area || !user)
        return false;
    TFIndexedList<TFPassage*> route;
    if (!grid->FindRoute(route, *user, VXGeoPoint2D(from.x, from.y), *area, VXGeoPoint2D(to.x, to.y), to.sector, 0))
        return false;
    // The first passage that will not let the soldier through is where he goes round to.
    for (TFPassage* passage : route)
    {
        if (!passage)
            continue;
        // The search direction selects both the way the passage is tested and its end: side A when
        // it is crossed forward, side B when it is crossed backward.
        const bool forward = passage->searchDirection == 1;
        if (!passage->CanPass(forward ? 1 : 0, *user, 0, 0, 0))
        {
            out = forward ? TFMapLocation{passage->pointA.x, passage->pointA.y, passage->sectorA, passage->layerA}
                          : TFMapLocation{passage->pointB.x, passage->pointB.y, passage->sectorB, passage->layerB};
            return true;
        }
    }
    out = to;
    return true;
}

// Rules on who may be attacked: a VIP takes on heroes alone and no NPC, and a soldier who is a VIP
// is not a target for others. ChooseEnemy skips this test when bit 4 is set.
bool TFArtificialMalignity::IsValidTarget(TFElement* target) const
{
    if (!target)
        return false;
    const bool npc = (target->kind & 15) == 4;
    if (Actor().IsVIP())
    {
        if (npc)
            return false;
        if (!target->IsHero())
            return false;
    }
    if (npc && (target->kind & 31) == ElementSoldier)
        if (const TFElementActorHuman* human = HumanOf(target); human && human->IsVIP())
            return false;
    return true;
}

// --- The combat decision ---

TFElementActorHuman* TFArtificialMalignity::ChooseEnemy(u32 flags)
{
    // Picks the cheapest enemy from seenEnemies, null if none qualifies. The cost is the distance,
    // plus 100 per fighter already on him with bit 1, or 10000 with bit 2; if both bits are set,
    // bit 1 counts. With bit 1 an enemy at 150 with two fighters costs 350 and loses to a free one
    // at 300. The fighter counts come from the survey in TakeCombatDecision.
    TFElementActorHuman* best = nullptr;
    // Costs are summed wide: a crowd of fighters or a far enemy must not wrap round to cheap.
    u32 bound = 65432;
    for (const TFElementHandle& handle : seenEnemies)
    {
        TFElementActorHuman* enemy = HumanOf(handle.Get());
        if (!enemy)
            continue;
        if (!(flags & 4) && !IsValidTarget(enemy))
            continue;
        // A quick rejection before the exact distance: one further off than the best cost so far
        // is not looked at again.
        if (GetMaxNormDistanceTo(enemy) > static_cast<float>(bound))
            continue;
        u32 cost = static_cast<u32>(GetDistanceTo(enemy));
        if (flags & 1)
            cost += 100u * enemy->fighterCount;
        else if (flags & 2)
            cost += 10000u * enemy->fighterCount;
        // On equal cost the one earlier in the list is kept.
        if (cost < bound)
        {
            best = enemy;
            bound = cost;
        }
    }
    return best;
}

// Returns 1 when the soldier holds and 2 when his courage fails. It weighs the group in humans
// against seenEnemies, so both lists must have been filled by TakeCombatDecision first. A random
// draw is part of it, so two calls in the same situation may differ.
u32 TFArtificialMalignity::TestCourage()
{
    TFElementActorHuman& actor = Actor();
    // An archer without arrows, or one caught in a sword fight, fails without a draw.
    if (actor.GetBow() && (actor.GetAmmunition(1) == 0 || !actor.links.empty()))
        return 2;
    if (state == AIStateFleeing)
        return 2;
    u16 strength = 0;
    bool officerNear = false;
    for (const TFElementHandle& handle : humans)
    {
        TFElement* element = handle.Get();
        if (!element)
            continue;
        if (IsPCKind(element))
            strength = static_cast<u16>(strength + 100);
        else if (TFArtificialMalignity* mind = SoldierMindOf(element))
        {
            // A soldier adds 100 plus his profile column 7; a player character or another human
            // adds a plain 100.
            strength = static_cast<u16>(strength + 100 + mind->GetProfileColumn(7));
            if (element != &actor && mind->GetRank() == RankOfficer)
                officerNear = true;
        }
        else
            strength = static_cast<u16>(strength + 100);
    }
    const u32 opposition = 100u * static_cast<u32>(seenEnemies.GetCount());
    // The ratio is in percent, and the added 1 avoids a division by zero when no enemy is listed.
    // One soldier with column 7 at 20 against two enemies gives 120 * 100 / 201 = 59.
    const u16 ratio = static_cast<u16>(static_cast<u32>(strength) * 100u / static_cast<u16>(opposition + 1));
    i16 value = 0;
    if (ratio < 100)
        value = static_cast<i16>(std::max(0, (static_cast<i32>(ratio) - 20) * 50 / 80));
    else
        value = static_cast<i16>(std::min(100, (static_cast<i32>(ratio) - 100) * 50 / 200 + 50));
    const i16 life = actor.GetHealth(), most = actor.GetMaxHealth();
    // Wounds scale the value down: at half his health it is halved.
    if (most > 0 && life < most)
        value = static_cast<i16>(static_cast<i32>(life) * value / most);
    if (GetRank() == RankSoldier && officerNear)
        value = static_cast<i16>(value * 30);
    const u16 bravery = GetProfileColumn(5);
    // With bravery 40 the limit is 30, so a value of 24 leads to a draw from 0 to 99, and the 59
    // results above 40 make him fail. With bravery 100 the limit is 0 and a value of 0 or more
    // holds.
    if (value < 50 - bravery / 2 && static_cast<u16>(TFRandom::Next() % 100) > bravery)
        return 2;
    return 1;
}

namespace
{

// The working values of one decision step.
struct TFCombatSurvey
{
    // Kept because carrying out a decision changes the substate before the remark that depends on
    // the old one.
    u32 savedSubstate = 0;
    // Comrades who are fighting, or who are nearer to this soldier's first enemy than he is.
    u32 engagedCount = 0;
    // Companions who are to go in before this soldier, those with a lower courage value among
    // them.
    u32 aheadCount = 0;
    u16 enemyCount = 0;
    // A squared distance, so the limit 22500 used with it stands for 150. The start value is the
    // largest u32, which lets the first enemy replace it.
    u32 minEnemyDistance = 4294967295u;
    bool lowerGradeSeen = false;
    bool plainSoldierSeen = false;
    bool runnerSeen = false;
    bool noPCEnemy = true;
    // Enemies who are down but alive and not carried; they matter only when no enemy able to fight
    // is left.
    std::vector<TFElementActorHuman*> helplessEnemies;
};

} // namespace

void TFArtificialMalignity::TakeCombatDecision()
{
    // One full decision: survey comrades and enemies, choose by rule or by preset, then hand over
    // to CarryOutDecision. Without an enemy able to fight DecideWithoutEnemy takes over. The
    // survey must come first, because the courage test and the choice of enemy read the lists and
    // counts it fills.
    TFElementActorHuman& actor = Actor();
    TFCombatSurvey survey;
    survey.savedSubstate = substate;
    owner->LookAt(nullptr);
    const u16 side = actor.GetSide();
    for (const TFElementHandle& handle : seenEnemies)
        if (TFElementActorHuman* enemy = HumanOf(handle.Get()))
            enemy->fighterCount = 0;
    TFElementActorHuman* first = ChooseEnemy(0);
    personTarget.Set(first);
    // Squared, like the comrades' distances it is compared with below.
    const float enemyDistance = first ? GetSquaredDistanceTo(first) : 0.0f;
    humans.Clear();
    // He counts in his own group, so the courage test has his strength even when he is alone.
    humans.AddUnique(TFElementHandle(&actor));
    const u16 ownGrade = GetProfileColumn(7);
    if (TFEngine* engine = TFEngine::GetInstance())
    {
        const std::vector<TFElement*> companions = engine->sideMembers[side & 1].items;
        for (TFElement* element : companions)
        {
            TFElementActorHuman* x = HumanOf(element);
            // A companion counts only when he is available and in line of sight; a fight behind a
            // wall does not encourage him.
            if (!x || x == &actor || !x->IsAvailable() || !owner->HasLineOfSight(x))
                continue;
            if (IsPCKind(x))
            {
                humans.AddUnique(TFElementHandle(x));
                if (courage > 0)
                    ++survey.aheadCount;
                continue;
            }
            TFArtificialMalignity* mind = SoldierMindOf(x);
            // The range test depends on the order of the state enumerators from default to
            // attacking.
            if (!mind || mind->state < AIStateDefault || mind->state > AIStateAttacking)
                continue;
            humans.AddUnique(TFElementHandle(x));
            // A lower courage value means going in earlier. The comrade counts if he already
            // attacks, or if this soldier is still in his reaction time and the order of attack is
            // just being settled.
            if (mind->courage < courage &&
                (substate == SubstateAttackingReactionTime || mind->state == AIStateAttacking))
                ++survey.aheadCount;
            if (mind->GetProfileColumn(7) < ownGrade)
                survey.lowerGradeSeen = true;
            if (mind->GetRank() == RankSoldier)
                survey.plainSoldierSeen = true;
            if (mind->substate == SubstateSeekingRunningToOfficer)
                survey.runnerSeen = true;
            TFElementActorHuman* theirs = HumanOf(mind->personTarget.Get());
            if (mind->state == AIStateAttacking && theirs)
            {
                // A comrade's target is added to this soldier's list, so he may take on an enemy
                // he has not seen himself.
                seenEnemies.AddUnique(TFElementHandle(theirs));
                if (IsEngagedSubstate(mind->substate))
                {
                    ++theirs->fighterCount;
                    ++survey.engagedCount;
                }
                else if (first &&
                         PlaneSquare(GetElementLocation(first, 1), GetElementLocation(x, 1)) < enemyDistance)
                    ++survey.engagedCount;
            }
        }
    }
    survey.enemyCount = static_cast<u16>(seenEnemies.GetCount());
    // The index moves on only past entries that stay, since a removal brings the next entry to the
    // same place.
    for (i32 i = 0; i < seenEnemies.GetCount();)
    {
        TFElementActorHuman* enemy = HumanOf(seenEnemies.GetAt(i)->Get());
        if (enemy && IsSameSide(enemy))
        {
            seenEnemies.RemoveAt(i);
            continue;
        }
        if (enemy && enemy->IsAvailable())
        {
            survey.minEnemyDistance = std::min(survey.minEnemyDistance, static_cast<u32>(GetSquaredDistanceTo(enemy)));
            // An enemy with fight links whom no surveyed comrade is fighting is still busy with
            // someone, so he counts as having one fighter.
            if (!enemy->links.empty() && enemy->fighterCount == 0)
                enemy->fighterCount = 1;
            if (IsPCKind(enemy))
                survey.noPCEnemy = false;
            ++i;
            continue;
        }
        if (i < survey.enemyCount)
            --survey.enemyCount;
        seenEnemies.RemoveAt(i);
        if (enemy && !enemy->IsDead() && TFElementActorHuman::IsDown(enemy) && !enemy->carrier)
            survey.helplessEnemies.push_back(enemy);
    }
    if (survey.enemyCount == 0)
    {
        DecideWithoutEnemy(survey.helplessEnemies);
        return;
    }

    u32 decision = 0;
    TFElement* bearer = nullptr;
    // A preset the choice cannot carry out is ignored: the rules choose.
    if (decisionScore != 0 &&
        OneOf(decisionScore,
              {DecisionCassos, DecisionFight, DecisionObserve, DecisionReserve, DecisionMenace, DecisionShoot,
               DecisionArcherStepBack, DecisionLook4Help, DecisionTooProudToAttack, DecisionTowerGuardAlert,
               DecisionTowerGuardObserve, DecisionArcherObserve}))
        decision = decisionScore;
    else
    {
        // Tested once and kept, since a second call would draw again and could contradict the
        // first.
        const u32 c = TestCourage();
        const u16 bravery = GetProfileColumn(5);
        const u32 rank = GetRank();
        if (fightTestFlag)
            decision = DecisionObserve;
        else if (c == 1 && actor.GetBow() && missionFlag == 0)
        {
            TFElementActorHuman* enemy = HumanOf(personTarget.Get());
            // Such a guard raises the alarm once; with alertGiven set an archer shoots from then
            // on.
            if (decisionFlagB)
                decision = alertGiven ? DecisionShoot : DecisionTowerGuardAlert;
            // The archer steps back when he stands within the enemy's reach (the enemy's own
            // place always is, which would keep him stepping back for good).
            else if (enemy && IsWithinStrikeReach(GetElementLocation(&actor, 0), enemy))
                decision = DecisionArcherStepBack;
            else if (TFArtificialMalignity* cover = SoldierMindOf(shieldBearer.Get()))
            {
                // Already covered: he shoots once he stands at the cover point 30 behind his
                // bearer's shield, else he runs there first.
                TFMapLocation shield{};
                u16 facing = 0;
                cover->GetShieldReference(shield, facing);
                VXGeoVector2D along;
                along.SetDirection16(static_cast<u8>(facing & 15), kIso);
                const TFMapLocation own = GetElementLocation(&actor, 0);
                const float dx = shield.x - along.x * 30.0f - own.x, dy = shield.y - along.y * 30.0f - own.y;
                // A square test with 25 on either axis. With the shield at (100,100) facing along
                // (1,0), the cover point is (70,100); an archer at (80,110) is 10 off on both axes
                // and shoots.
                if (std::max(std::fabs(dx), std::fabs(dy)) < 25.0f)
                    decision = DecisionShoot;
                else
                {
                    bearer = shieldBearer.Get();
                    decision = DecisionCoverBehindShieldBearer;
                }
            }
            else if (archeryPoint)
                decision = DecisionShoot;
            else if (enemy && ChooseArcheryPoint())
                decision = DecisionRunToArcheryPoint;
            else if ((bearer = FindNearestShieldBearer()) != nullptr)
                decision = DecisionCoverBehindShieldBearer;
            else
                decision = DecisionShoot;
        }
        else if (c == 1)
        {
            // Once the alarm is given the guard fights an enemy nearer than 150 (22500 squared)
            // and watches one farther off.
            if (decisionFlagB)
                decision = !alertGiven                       ? DecisionTowerGuardAlert
                           : survey.minEnemyDistance < 22500 ? DecisionFight
                                                             : DecisionTowerGuardObserve;
            else if (rank == RankOfficer && survey.plainSoldierSeen && !alertGiven && missionFlag == 0)
                decision = DecisionAlertSoldiers;
            else if (static_cast<u16>(survey.aheadCount) >= survey.enemyCount && survey.minEnemyDistance > 22500)
                decision = DecisionReserve;
            else if (courage == 100 && survey.minEnemyDistance > 22500)
                decision = DecisionLastReserve;
            else if (survey.lowerGradeSeen && IsTooProudToAttack())
                decision = DecisionTooProudToAttack;
            else if (side == 1 && !survey.lowerGradeSeen &&
                     static_cast<float>(static_cast<u16>(survey.engagedCount)) >=
                         (1.0f + 0.045f * static_cast<float>(bravery)) * static_cast<float>(survey.enemyCount))
                decision = DecisionObserve;
            else
                decision = DecisionFight;
        }
        else
        {
            // Help is called for only once, and only if a player character is among the enemies;
            // otherwise failed courage leads to flight.
            const bool mayCall = !alertGiven && !survey.noPCEnemy && missionFlag == 0;
            if (actor.GetBow() && actor.GetAmmunition(1) == 0)
                decision = DecisionRunForNewArrows;
            else if (rank == RankSoldier)
                decision = mayCall ? DecisionLook4Help : DecisionCassos;
            else if (rank == RankOfficer)
                decision = mayCall ? DecisionRunAndAlertSoldiers : DecisionCassos;
            else
                decision = DecisionCassos;
        }
    }
    CarryOutDecision(decision, survey.savedSubstate, survey.runnerSeen, bearer);
}

void TFArtificialMalignity::CryForHelp()
{
    PlayRemark((TFRandom::Next() & 1) ? RemarkHeIsTooStrong : RemarkLetUsFetchHelp, 0);
}

void TFArtificialMalignity::CarryOutDecision(u32 decision, u32 savedSubstate, bool runnerSeen, TFElement* bearer)
{
    // Carries out a decision or, if it proves impossible, replaces it by another and goes round
    // the loop again. A case that succeeds sets the substate, writes the history and returns, so
    // the history shows what was done and not what was first chosen.
    TFElementActorHuman& actor = Actor();
    TFEngine* engine = TFEngine::GetInstance();
    const bool leaving = actor.GetSide() == 0 && engine && engine->levelFlag && !actor.IsRider();
    auto log = [&](u32 d) { AppendEventHistory(HistoryDecision, static_cast<u16>(d)); };
    // Sets personTarget even when nobody is found, so an old target does not outlive a failed
    // choice.
    auto choose = [&](u32 flags) {
        TFElementActorHuman* enemy = ChooseEnemy(flags);
        personTarget.Set(enemy);
        return enemy;
    };
    // A handover chain never returns to a decision already left; the bound is a safeguard.
    for (int step = 0; step < 8; ++step)
    {
        switch (decision)
        {
        case DecisionCassos:
        {
            if (leaving && RunToLeaveMap())
            {
                log(DecisionCassos);
                return;
            }
            CryForHelp();
            // Bit 4 admits those he may not attack, since one can flee from them too. With nobody
            // listed he flees from his own position.
            if (TFElementActorHuman* enemy = choose(4))
                FleeFrom(enemy->GetPlacement().mapPoint.x, enemy->GetPlacement().mapPoint.y, 8, 2);
            else
                FleeFrom(actor.GetPlacement().mapPoint.x, actor.GetPlacement().mapPoint.y, 8, 2);
            log(DecisionCassos);
            return;
        }
        case DecisionFight:
        {
            // Bit 1 makes crowded enemies dearer, which spreads the soldiers over their opponents.
            TFElementActorHuman* enemy = choose(1);
            if (!enemy)
            {
                decision = DecisionObserve;
                continue;
            }
            SetEnemy(enemy);
            // The approach inside SetEnemy found neither a direct way nor a way round. The flag is
            // cleared before he changes to observing, as that case tests it for its own move.
            if (couldntReachPending == 1)
            {
                couldntReachPending = 0;
                decision = DecisionObserve;
                continue;
            }
            log(DecisionFight);
            return;
        }
        case DecisionObserve:
        {
            TFElementActorHuman* enemy = choose(5);
            if (!enemy)
            {
                // Nobody left to watch: back to the post.
                ReturnToDuty(0);
                return;
            }
            owner->LookAt(enemy);
            if (fightTestFlag)
            {
                SetEmoticon(3);
                SetState(AIStateAttacking, SubstateAttackingApproachToObserve);
                SetAITimer(1);
                log(DecisionObserve);
                return;
            }
            MoveNear(GetElementLocation(enemy, 1),
                     static_cast<u16>(InterpolatePercent(200, 100, static_cast<u8>(std::min<u16>(GetProfileColumn(5), 255)))), 0);
            SetEmoticon(3);
            SetState(AIStateAttacking, SubstateAttackingApproachToObserve);
            SetAITimer(50);
            TFMapLocation round{};
            if (couldntReachPending && CanReachByRoute(enemy, round))
            {
                couldntReachPending = 0;
                SetState(AIStateAttacking, SubstateAttackingWayRoundToEnemy);
                MoveNear(round, 50, 1);
                targetLocation = GetElementLocation(enemy, 1);
                return;
            }
            log(DecisionObserve);
            return;
        }
        case DecisionReserve:
        {
            TFElementActorHuman* enemy = choose(5);
            owner->LookAt(enemy);
            SetState(AIStateAttacking, SubstateAttackingReserve);
            SetAITimer(50);
            log(DecisionReserve);
            return;
        }
        case DecisionAlertSoldiers:
        {
            TFElementActorHuman* enemy = choose(4);
            // Set before the attempt, so a failed call is not chosen again at the next decision;
            // he goes into reserve instead.
            alertGiven = 1;
            if (enemy && GiveCombatOrders(GetElementLocation(enemy, 1)))
            {
                PlayRemark(RemarkSoldiersAttack, 0);
                log(DecisionAlertSoldiers);
                return;
            }
            decision = DecisionReserve;
            continue;
        }
        case DecisionRunAndAlertSoldiers:
        {
            TFElementActorHuman* enemy = choose(4);
            alertGiven = 1;
            if (enemy && RunToAlertSoldiers(GetElementLocation(enemy, 1)))
            {
                CryForHelp();
                log(DecisionRunAndAlertSoldiers);
                return;
            }
            decision = DecisionCassos;
            continue;
        }
        case DecisionMenace:
        case DecisionLook4HelpIfNobodyElseDoes:
            log(decision);
            return;
        case DecisionShoot:
        {
            // Without arrows he runs for new ones, and if that cannot be started the chain ends in
            // flight.
            if (actor.GetAmmunition(1) == 0)
            {
                decision = DecisionRunForNewArrows;
                continue;
            }
            TFElement* enemy = ChooseArcheryTarget();
            // The archer's own choice replaces the target found in the survey.
            personTarget.Set(enemy);
            if (!enemy)
            {
                decision = DecisionArcherObserve;
                continue;
            }
            owner->LookAt(enemy);
            // The bow already drawn (the aiming action states 4 to 6).
            if (TFElementActor::IsAimingState(actor.GetActionState()))
            {
                // Shooting takes several decisions: the first loads the bow, one with the bow
                // drawn starts aiming, and the next, still in the aiming substate, shoots.
                if (substate == SubstateAttackingBowAiming)
                {
                    SetState(AIStateAttacking, SubstateAttackingBowShooting);
                    LaunchTurnToward(enemy);
                }
                else
                {
                    SetState(AIStateAttacking, SubstateAttackingBowAiming);
                    // A better shot aims for less time: level 50 gives (110 - 50) / 2 = 30, and
                    // from level 110 on it is 0.
                    SetAITimer(static_cast<u32>(std::max(0, (110 - static_cast<i32>(actor.GetShootingLevel())) / 2)));
                }
            }
            else
            {
                StopActing();
                SetState(AIStateAttacking, SubstateAttackingBowLoading);
                LaunchAction(decisionFlag ? 31 : 29);
            }
            log(DecisionShoot);
            return;
        }
        case DecisionArcherStepBack:
        {
            TFElementActorHuman* enemy = choose(4);
            TFMapLocation point{};
            if (enemy)
            {
                targetLocation = GetElementLocation(enemy, 1);
                // If there is no room to step back he shoots from where he stands.
                if (FindStepBackPosition(targetLocation, 250, 50, point, TFArtificialMalignity::kIso))
                {
                    SetState(AIStateAttacking, SubstateAttackingArcherRetireFromCombat);
                    MoveTo(point, 1, 1.0f);
                    log(DecisionArcherStepBack);
                    return;
                }
            }
            decision = DecisionShoot;
            continue;
        }
        case DecisionLook4Help:
        {
            TFElementActorHuman* enemy = choose(4);
            alertGiven = 1;
            // A comrade already on his way to an officer makes a second runner needless; this
            // soldier flees instead, as he does when no officer can be reached.
            if (!runnerSeen && enemy && RunToOfficer(GetElementLocation(enemy, 1)))
            {
                CryForHelp();
                log(DecisionLook4Help);
                return;
            }
            decision = DecisionCassos;
            continue;
        }
        case DecisionCoverBehindShieldBearer:
        {
            SetShieldBearer(bearer);
            TFArtificialMalignity* cover = SoldierMindOf(bearer);
            // He takes over the bearer's target, since the shield is turned towards that one and
            // the cover lies behind it.
            personTarget.Set(cover ? cover->personTarget.Get() : nullptr);
            TFElement* enemy = personTarget.Get();
            // The cover point lies 30 behind the bearer's place; the bow must reach the enemy from it.
            const TFBow* bow = actor.GetBow();
            const float range = bow ? static_cast<float>(bow->GetMaxRange()) : 0.0f;
            const TFMapLocation enemyLocation = GetElementLocation(enemy, 1);
            if (cover && enemy && ShieldCoverPoint(*cover, targetLocation) &&
                PlaneSquare(targetLocation, enemyLocation) < range * range)
            {
                SetState(AIStateAttacking, SubstateAttackingBowRunningBehindShieldBearer);
                MoveTo(targetLocation, 1, 1.0f);
                // Already there: he shoots only when he faces the enemy from where he stands.
                const VXGeoPoint2D& at = actor.GetPlacement().mapPoint;
                const u16 towards =
                    VXGeoVector2D(enemyLocation.x - at.x, enemyLocation.y - at.y).GetDirection16(kIso);
                // Arriving is not enough: his direction in sixteenths of a circle must match the
                // one to the enemy before he goes over to shooting.
                if (reachedPending && towards == (actor.GetPlacement().direction & 15))
                {
                    reachedPending = 0;
                    decision = DecisionShoot;
                    continue;
                }
                cover->PlayRemark(RemarkArchersBehind, 0);
                log(DecisionCoverBehindShieldBearer);
                return;
            }
            // The tie to the bearer made above is undone, otherwise the next decision would take
            // him for covered.
            SetShieldBearer(nullptr);
            decision = DecisionShoot;
            continue;
        }
        case DecisionTooProudToAttack:
        {
            TFElementActorHuman* enemy = choose(4);
            if (!enemy)
            {
                decision = DecisionFight;
                continue;
            }
            const TFMapLocation there = GetElementLocation(enemy, 1);
            const VXGeoPoint2D& own = actor.GetPlacement().mapPoint;
            // He keeps a band around the enemy: nearer than 100 he steps back, from 100 to 200 he
            // stands and watches, and beyond that he comes up to 150. The y difference is divided
            // by kIso before it is measured.
            const float distance = VXGeoVector2D(there.x - own.x, (there.y - own.y) / TFArtificialMalignity::kIso).GetLength(1.0f);
            if (distance < 100.0f)
            {
                TFMapLocation point{};
                if (!FindStepBackPosition(there, 150, 100, point, TFArtificialMalignity::kIso))
                {
                    decision = DecisionFight;
                    continue;
                }
                SetState(AIStateAttacking, SubstateAttackingTooProudToAttackRetire);
                MoveTo(point, 0, 1.0f);
            }
            else if (distance <= 200.0f)
            {
                TurnToward(there, static_cast<i16>(Height(enemy)), 0);
                owner->LookAt(enemy);
                SetState(AIStateAttacking, SubstateAttackingTooProudToAttack);
                SetAITimer(20);
            }
            else
            {
                SetState(AIStateAttacking, SubstateAttackingTooProudToAttackApproach);
                MoveNear(there, 150, 0);
                // He is near enough already, so he goes straight over to standing and watching.
                if (reachedPending)
                {
                    reachedPending = 0;
                    LookAt(there);
                    SetState(AIStateAttacking, SubstateAttackingTooProudToAttack);
                    SetAITimer(20);
                }
            }
            // The saved substate is needed because SetState above has replaced the current one;
            // the remark is made only on the first reaction.
            if (savedSubstate == SubstateAttackingReactionTime ||
                savedSubstate == SubstateAttackingReactionTimeRunning)
                PlayRemark(actor.IsVIP() ? RemarkTearHimApart : RemarkShowMeWhatYouCanDo, 0);
            log(DecisionTooProudToAttack);
            return;
        }
        case DecisionTowerGuardAlert:
        case DecisionTowerGuardObserve:
        {
            TFElementActorHuman* enemy = choose(4);
            // Marks the alarm as given, so the next decision moves on to watching, fighting or
            // shooting.
            alertGiven = 1;
            if (!enemy)
            {
                decision = DecisionObserve;
                continue;
            }
            targetLocation = GetElementLocation(enemy, 1);
            if (decision == DecisionTowerGuardAlert)
            {
                SetState(AIStateAttacking, SubstateAttackingTowerGuardAlert);
                LookAt(targetLocation);
            }
            else
            {
                SetState(AIStateAttacking, SubstateAttackingTowerGuardObserve);
                TurnToward(targetLocation, static_cast<i16>(Height(enemy)), 0);
                SetAITimer(100);
            }
            log(decision);
            return;
        }
        case DecisionArcherObserve:
        {
            TFElementActorHuman* enemy = choose(5);
            owner->LookAt(enemy);
            // As with shooting, the bow has to be drawn before he can watch over it; if it is not,
            // loading comes first.
            if (TFElementActor::IsAimingState(actor.GetActionState()))
            {
                SetState(AIStateAttacking, SubstateAttackingBowObserving);
                SetAITimer(50);
            }
            else
            {
                StopActing();
                LaunchAction(decisionFlag ? 31 : 29);
                SetState(AIStateAttacking, SubstateAttackingBowObservingLoading);
            }
            log(DecisionArcherObserve);
            return;
        }
        case DecisionRunToArcheryPoint:
        {
            TFArcheryPath* p = GetArcheryPoint();
            // The point may have been taken by another since it was chosen. Then he shoots from
            // where he is.
            if (!p || (p->occupant && p->occupant != SelfElement()))
            {
                decision = DecisionShoot;
                continue;
            }
            TFElement* enemy = personTarget.Get();
            // The enemy's height, not below 0, is remembered for DecideWithoutEnemy, which
            // compares the archer's own height with it.
            decisionValue = enemy ? static_cast<u16>(std::max(0, Height(enemy))) : 0;
            const TFMapLocation at{p->point.x, p->point.y, p->sector, p->layer};
            if (p->shooting)
            {
                SetState(AIStateAttacking, SubstateAttackingArcherRunOnShootingPathFinalSprint);
                // A point marked for shooting is reserved before he starts, so that the occupant
                // test keeps others away; a point on the way is not reserved.
                ReserveArcheryPoint(p);
                MoveTo(at, 1, 1.0f);
            }
            else
            {
                SetState(AIStateAttacking, SubstateAttackingArcherRunOnShootingPath);
                MoveTo(at, 0x401, 1.0f);
            }
            log(DecisionRunToArcheryPoint);
            return;
        }
        case DecisionRunForNewArrows:
            if (RunForNewArrows())
            {
                log(DecisionRunForNewArrows);
                return;
            }
            decision = DecisionCassos;
            continue;
        case DecisionLastReserve:
        {
            TFElementActorHuman* enemy = choose(5);
            const u32 stance = actor.GetActionState();
            if (stance >= 7 && stance <= 11)
            {
                // One time in four he performs action 70; otherwise he is turned to the enemy at
                // once, with the present and the wanted direction set together so that no turn
                // remains to be played.
                if ((TFRandom::Next() & 3) == 0)
                    LaunchAction(70);
                else if (enemy)
                {
                    const VXGeoPoint2D& from = actor.GetPlacement().mapPoint;
                    const VXGeoPoint2D& to = enemy->GetPlacement().mapPoint;
                    actor.GetPlacement().direction = actor.GetPlacement().targetDirection =
                        VXGeoVector2D(to.x - from.x, to.y - from.y).GetDirection16(TFArtificialMalignity::kIso);
                }
            }
            else if (TFSequenceManager* manager = Manager())
            {
                // The same element as in EnterSwordFight, but with no opponent and no line.
                auto* engage = new TFSequenceElementGeneric(1, 50, &actor);
                engage->SetParam(33, 0);
                engage->SetParam(24, 0);
                engage->SetParamBool(34, false);
                manager->LaunchElement(engage);
            }
            owner->LookAt(enemy);
            SetState(AIStateAttacking, SubstateAttackingLastReserve);
            SetAITimer(50);
            log(DecisionLastReserve);
            return;
        }
        default:
            // A decision without a case of its own ends in a fight.
            decision = DecisionFight;
            continue;
        }
    }
}

void TFArtificialMalignity::DecideWithoutEnemy(const std::vector<TFElementActorHuman*>& helpless)
{
    // Goes down a fixed order and takes the first that fits: the fight test, waiting on an archery
    // point, waiting bent, searching for a listed or confronted person, and last the helpless
    // enemies. The order keeps an archer on his point instead of sending him off searching.
    TFElementActorHuman& actor = Actor();
    TFEngine* engine = TFEngine::GetInstance();
    if (fightTestFlag)
    {
        ReturnToDuty(0);
        return;
    }
    if (archeryPoint)
    {
        // With a remembered height of 100, an archer at 140 takes action 29, while one at 150 or
        // higher takes 31, the same action that the flag for a low enemy selects.
        if (Height(&actor) < static_cast<i32>(decisionValue) + 50)
        {
            LaunchAction(29);
            SetState(AIStateAttacking, SubstateAttackingArcherWaitOnAcheryPath);
        }
        else
        {
            LaunchAction(31);
            SetState(AIStateAttacking, SubstateAttackingArcherWaitOnAcheryPathBending);
        }
        SetAITimer(1000);
        return;
    }
    if (decisionFlag && actor.GetBow() && actor.GetPosture() == 19)
    {
        SetState(AIStateAttacking, SubstateAttackingArcherWaitOnBendPoint);
        SetAITimer(500);
        return;
    }
    if (!seenEnemies.IsEmpty() && seenEnemies.GetAt(0)->Get())
    {
        targetLocation = GetElementLocation(seenEnemies.GetAt(0)->Get(), 1);
        StartSeeking(targetLocation, 300, 2, 666);
        return;
    }
    TFElement* confronted = confrontedActor.Get();
    if (confronting && IsPCKind(confronted) && CheckTemptation(2, 0))
    {
        PlayRemark(RemarkHalt, 0);
        if (auto* human = dynamic_cast<TFElementActorHuman*>(confronted))
            human->GetLocation(targetLocation, confrontDirection);
        StartSeeking(targetLocation, 300, 258, confrontDirection);
        return;
    }
    // A foot soldier of side 0 does not go to helpless enemies here while levelFlag is set.
    if (helpless.empty() || (actor.GetSide() == 0 && engine && engine->levelFlag && !actor.IsRider()))
    {
        AttackSleepingEnemy();
        return;
    }
    for (TFElementActorHuman* enemy : helpless)
        seenEnemies.AddUnique(TFElementHandle(enemy));
    TFElementActorHuman* enemy = ChooseEnemy(0);
    personTarget.Set(enemy);
    if (enemy)
    {
        SetState(AIStateAttacking, SubstateAttackingApproachingSleepingEnemy);
        MoveNear(GetElementLocation(enemy, 1), 20, 1);
    }
    else
        ReturnToDuty(0);
}
