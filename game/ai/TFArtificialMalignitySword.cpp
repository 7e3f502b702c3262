// The soldier AI in a sword fight: the fight step, observing a fight, the reactions to strikes,
// the reach tests, finishing off a helpless enemy, losing sight of an enemy, and the small
// routines of the fight: the alarm relay, the strike memory, the crowd test and the remarks.

#include "game/ai/TFArtificialMalignity.h"

#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFRandom.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFOrder.h"
#include "game/characters/TFSword.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorBuilding.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace
{

u8 DirectionBetween(const VXGeoPoint2D& from, const VXGeoPoint2D& to)
{
    return static_cast<u8>(VXGeoVector2D(to.x - from.x, to.y - from.y).GetDirection16(TFArtificialMalignity::kIso) & 15);
}

// The largest absolute component of the 3-D offset, y as on the ground.
float MaxNorm3D(TFElement* a, TFElement* b)
{
    const VXGeoVector3D& p = a->GetPlacement().worldPoint;
    const VXGeoVector3D& q = b->GetPlacement().worldPoint;
    return std::max({std::fabs(q.x - p.x), std::fabs((q.y - p.y) * 1.7434468f), std::fabs(q.z - p.z)});
}

// A distance compared with a whole number of units: truncated first, so 45.4 is no farther than
// a reach of 45. Kept wider than 16 bits, so that a far actor never wraps round to a near one.
u32 WholeDistance(float distance)
{
    return static_cast<u32>(distance);
}

bool InBox(TFElement* element, const VXGeoPoint2D& centre, float halfX, float halfY)
{
    const VXGeoPoint2D& p = element->GetPlacement().mapPoint;
    return std::fabs(p.x - centre.x) <= halfX && std::fabs(p.y - centre.y) <= halfY;
}

bool CanWalkStraight(TFElementActorHuman& actor, const VXGeoPoint2D& from, const VXGeoPoint2D& to)
{
    TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
    return grid && grid->CanMoveStraight(from, to, actor.GetPlacement().layer, actor.GetPlacement().footprint);
}

} // namespace

// --- The sword fight step ---

TFElementActorHuman* TFArtificialMalignity::FindNearestLinkedActor(const TFElementActorHuman* actor, TFElement* element)
{
    TFElementActorHuman* best = nullptr;
    u32 bound = 65432;
    if (!actor || !element)
        return nullptr;
    const VXGeoPoint2D& there = element->GetPlacement().mapPoint;
    for (const TFFightLink& link : actor->links)
    {
        if (!link.opponent)
            continue;
        const VXGeoPoint2D& p = link.opponent->GetPlacement().mapPoint;
        const u32 distance = WholeDistance(VXGeoVector2D(p.x - there.x, p.y - there.y).GetMaxNorm(1.0f));
        if (distance < bound)
        {
            bound = distance;
            best = link.opponent;
        }
    }
    return best;
}

void TFArtificialMalignity::SwordFight(u8 adversaryWeak)
{
    TFElementActorHuman& actor = Actor();
    TFEngine* engine = TFEngine::GetInstance();
    TFSequenceManager* manager = Manager();
    if (substate == SubstateAttackingSwordFight)
        SetAITimer(20);
    if (manager && manager->IsElementPending(&actor, 50))
        return;
    if (actor.currentElement && actor.currentElement->next && actor.currentElement->next->actionCode == 50)
        return;
    if (actor.links.empty())
    {
        TFStimulus quit(EventQuitSwordFight);
        HandleEvent(&quit);
        return;
    }
    TFElementActorHuman* opponent = actor.links.front().opponent;
    TFElementActorHuman* current = HumanOf(personTarget.Get());
    if (current && current->GetSide() == actor.GetSide())
    {
        ReleaseFightLinks();
        actor.SetFirstPartner(static_cast<TFElementActorHuman*>(nullptr));
        actor.SetSecondPartner(static_cast<TFElementActorHuman*>(nullptr));
        SetState(AIStateAttacking, SubstateAttackingQuittingSwordFight);
        SetAITimer(3);
        return;
    }
    personTarget.Set(opponent);
    if (!opponent)
        return;
    const VXGeoPoint2D& own = actor.GetPlacement().mapPoint;
    const VXGeoPoint2D& theirs = opponent->GetPlacement().mapPoint;
    if (!owner->HasLineOfSight(opponent))
    {
        opponent->GetLocation(targetLocation, confrontDirection);
        confrontedActor.Set(opponent);
        confronting = 1;
        ReleaseFightLinks();
        owner->LookAt(nullptr);
        if (IsPCKind(opponent) && CheckTemptation(2, 0))
        {
            PlayRemark(RemarkHalt, 0);
            StartSeeking(targetLocation, 300, 258, confrontDirection);
        }
        else
        {
            actor.GetPlacement().direction = actor.GetPlacement().targetDirection = DirectionBetween(own, theirs);
            ChooseNextEnemy(0);
        }
        return;
    }
    // The opponent must be straight ahead or one step to either side.
    const i32 facing = static_cast<i32>(actor.GetPlacement().direction & 15);
    const i32 turn = ((facing - static_cast<i32>(DirectionBetween(own, theirs)) + 16) % 16);
    if (turn != 0 && turn != 1 && turn != 15)
        return;

    // Comrades fighting near, and the nearest one fighting more than one.
    humans.Clear();
    humans.AddUnique(TFElementHandle(&actor));
    TFElementActorHuman* comradeInNeed = nullptr;
    const u16 side = actor.GetSide();
    if (engine)
    {
        u32 needBound = 65432;
        for (TFElement* element : engine->sideMembers[side & 1].items)
        {
            TFElementActorHuman* x = HumanOf(element);
            if (!x || x == &actor || x->links.empty())
                continue;
            const u32 distance = WholeDistance(MaxNorm3D(&actor, x));
            if (distance >= 500)
                continue;
            humans.AddUnique(TFElementHandle(x));
            if (x->links.size() > 1 && distance < needBound)
            {
                needBound = distance;
                comradeInNeed = x;
            }
        }
    }
    const i32 fighters = humans.GetCount();
    seenEnemies.Clear();
    i32 engagedEnemies = 0;
    if (engine)
        for (TFElement* element : engine->sideMembers[side == 0 ? 1 : 0].items)
        {
            TFElementActorHuman* e = HumanOf(element);
            if (!e || !e->IsAvailable() || !owner->HasLineOfSight(e))
                continue;
            seenEnemies.AddUnique(TFElementHandle(e));
            if (!e->links.empty())
                ++engagedEnemies;
        }
    if (side == 0 && engine && engine->levelFlag && !actor.IsRider() && RunToLeaveMap())
        return;
    if (!actor.links.empty())
    {
        if (opponent->links.size() > 1 && comradeInNeed)
        {
            TFElementActorHuman* x = FindNearestLinkedActor(comradeInNeed, &actor);
            TFElementActorHuman* y = FindNearestLinkedActor(opponent, x);
            if (y == &actor && x)
            {
                if (actor.EngageOpponent(x))
                    personTarget.Set(x);
                return;
            }
        }
        personTarget.Set(opponent);
    }
    if (Global().soldiersStupid)
        return;
    if (static_cast<u32>(TFRandom::Next() % 100) <= missionFlag)
        return;
    if (static_cast<u32>(TFRandom::Next() % 100) <= missionFlag)
        return;
    const u32 distance3D = WholeDistance(GetDistanceTo(opponent));
    if (adversaryWeak && GetRank() == RankSoldier && !actor.links.empty() &&
        distance3D > SwordParameter(actor, 2) && actor.GetHandToHandLevel() >= 60)
    {
        SetState(AIStateAttacking, SubstateAttackingMovingAroundOldEnemy);
        MoveNear(GetElementLocation(opponent, 0), static_cast<u16>(SwordParameter(actor, 1)), 0x801);
        return;
    }
    if (!fightTestFlag && !(fighters == 1 && engagedEnemies == 1) && TFRandom::Next() % 3 == 0 && TakeFightPosition())
        return;
    TFElementActorHuman* target = HumanOf(personTarget.Get());
    if (!target)
        return;
    const TFMapLocation here = GetElementLocation(&actor, 0), there = GetElementLocation(target, 0);
    const u32 d = WholeDistance(VXGeoVector2D(there.x - here.x, there.y - here.y).GetLength(1.0f));
    if (d > SwordParameter(actor, 2) && d > SwordParameter(*target, 2) && !layerObject && !fightTestFlag)
    {
        SetState(AIStateAttacking, SubstateAttackingMovingAroundOldEnemy);
        MoveNear(GetElementLocation(opponent, 0), static_cast<u16>(SwordParameter(actor, 1)), 0x800);
        return;
    }
    if (fightTestFlag)
    {
        const TFMapLocation post = owner->GetPost();
        if (VXGeoVector2D(post.x - here.x, post.y - here.y).GetMaxNorm(1.0f) > 20.0f)
        {
            SetState(AIStateAttacking, SubstateAttackingMovingAroundOldEnemy);
            MoveTo(post, 0x800, 1.0f);
            return;
        }
    }
    // A sword move.
    const u32 order = target->currentOrder ? target->currentOrder->code : 283;
    if (order == 102 || (order >= 104 && order <= 110))
        return;
    // The fight stances are the actors' action states 7 to 11.
    if (target->GetActionState() < 7 || target->GetActionState() > 11)
        return;
    const u32 move = actor.ChooseStrike(0);
    if (move == 0 || !manager)
        return;
    auto* sequence = new TFSequence();
    u16 count = 0;
    if (IsPCKind(target))
    {
        actor.SetTimedMark(3, 2, 1, 1.0f);
        count = GetScriptedCount();
    }
    SetState(AIStateAttacking, SubstateAttackingSwordFightSpecialStrike);
    StopActing();
    if (move == 61 || (move >= 64 && move <= 67))
        PlayRemark(actor.IsVIP() ? RemarkNotKillYouYet : RemarkCharge, 0);
    auto* prepare = new TFSequenceElementGeneric(1, 160, &actor);
    prepare->SetParamShort(2, count);
    prepare->AddToSequence(sequence);
    (new TFSequenceElementTarget(2, move, &actor, opponent))->AddToSequence(sequence);
    manager->Launch(sequence);
}

// --- Observing a fight ---

void TFArtificialMalignity::ObserveFight()
{
    if (TryCoverArcher(0))
        return;
    TFElementActorHuman& actor = Actor();
    TFEngine* engine = TFEngine::GetInstance();
    const u16 side = actor.GetSide();
    seenEnemies.Clear();
    humans.Clear();
    humans.AddUnique(TFElementHandle(&actor));
    if (engine)
    {
        for (TFElement* element : engine->sideMembers[side == 0 ? 1 : 0].items)
        {
            TFElementActorHuman* e = HumanOf(element);
            if (e && e->IsAvailable() && MaxNorm3D(&actor, e) < 500.0f && owner->HasClearSightTo(e))
            {
                seenEnemies.AddUnique(TFElementHandle(e));
                e->fighterCount = 0;
            }
        }
        for (TFElement* element : engine->sideMembers[side & 1].items)
        {
            TFElementActorHuman* x = HumanOf(element);
            if (!x || x == &actor || !x->IsAvailable() || static_cast<u32>(MaxNorm3D(&actor, x)) >= 500)
                continue;
            humans.AddUnique(TFElementHandle(x));
            TFArtificialMalignity* mind = SoldierMindOf(x);
            if (mind && mind->state == AIStateAttacking && IsEngagedSubstateOf(mind->substate))
                if (TFElementActorHuman* theirs = HumanOf(mind->personTarget.Get()))
                    ++theirs->fighterCount;
        }
    }
    TFElementActorHuman* enemy = ChooseEnemy(2);
    personTarget.Set(enemy);
    owner->LookAt(enemy);
    if (!enemy)
    {
        ChooseNextEnemy(0);
        return;
    }
    const TFMapLocation here = GetElementLocation(&actor, 0);
    const TFMapLocation there = GetElementLocation(enemy, 0);
    auto hold = [&]() {
        actor.GetPlacement().targetDirection = DirectionBetween(VXGeoPoint2D(here.x, here.y), VXGeoPoint2D(there.x, there.y));
        owner->LookAt(enemy);
        StopActing();
        SetState(AIStateAttacking, SubstateAttackingObserve);
        SetAITimer(20);
    };
    auto moveTo = [&](const VXGeoPoint2D& p)
    {
        SetState(AIStateAttacking, SubstateAttackingObserveAndMove);
        owner->LookAt(enemy);
        MoveTo(TFMapLocation{p.x, p.y, here.sector, here.layer}, 0x800, 1.0f);
    };
    if (fightTestFlag)
    {
        hold();
        return;
    }
    if (TestCourage() == 2)
    {
        targetLocation = there;
        TFMapLocation back{};
        if (FindStepBackPosition(targetLocation, 250, 50, back, TFArtificialMalignity::kIso))
        {
            SetState(AIStateFleeing, SubstateFleeingRetireFromCombat);
            MoveTo(back, 1, 1.0f);
        }
        else
            FleeFrom(targetLocation.x, targetLocation.y, 8, 2);
        // The retreat stands: what follows would replace its state and walk.
        return;
    }
    // An enemy who turns his back, fights nobody or fights a crowded comrade is free to attack.
    const VXGeoVector2D v(there.x - here.x, there.y - here.y);
    const u16 isoDistance = static_cast<u16>(VXGeoVector2D(here.x - there.x, here.y - there.y).GetLength(TFArtificialMalignity::kIso));
    VXGeoVector2D enemyFacing;
    enemy->GetFacingVector(enemyFacing);
    bool free = enemyFacing.x * v.x + enemyFacing.y * v.y > 0.0f || enemy->links.empty() ||
                (enemy->links.front().opponent && enemy->links.front().opponent->links.size() >= 3) || isoDistance < 30;
    if (free)
        for (const TFElementHandle& handle : humans)
        {
            TFElement* x = handle.Get();
            TFArtificialMalignity* mind = x && x != &actor ? SoldierMindOf(x) : nullptr;
            if (mind && mind->personTarget.Get() == enemy &&
                mind->substate >= SubstateAttackingRunningToEnemy &&
                mind->substate <= SubstateAttackingChargingEnemy)
            {
                free = false;
                break;
            }
        }
    if (free)
    {
        SetEnemy(enemy);
        return;
    }
    const u16 bravery = std::min<u16>(GetProfileColumn(5), 100);
    const i32 keep = static_cast<i32>((100.0f - 200.0f) * static_cast<float>(bravery) * 0.01f + 200.0f);
    VXGeoPoint2D reference = VXGeoPoint2D(there.x, there.y);
    float r = VXGeoVector2D(there.x - here.x, there.y - here.y).GetLength(TFArtificialMalignity::kIso);
    if (!enemy->links.empty() && enemy->links.front().opponent && enemy->links.front().opponent != &actor)
    {
        const VXGeoPoint2D& p = enemy->links.front().opponent->GetPlacement().mapPoint;
        const float other = VXGeoVector2D(p.x - here.x, p.y - here.y).GetLength(TFArtificialMalignity::kIso);
        if (other < r)
        {
            reference = p;
            r = other;
        }
    }
    const VXGeoPoint2D own = VXGeoPoint2D(here.x, here.y);
    if (r < static_cast<float>(keep - 50) || r > static_cast<float>(keep + 50))
    {
        const bool away = r < static_cast<float>(keep - 50);
        VXGeoVector2D w = away ? VXGeoVector2D(own.x - reference.x, own.y - reference.y)
                               : VXGeoVector2D(reference.x - own.x, reference.y - own.y);
        w = w.GetNormalized(TFArtificialMalignity::kIso);
        const float length = away ? static_cast<float>(keep) - r : r - static_cast<float>(keep);
        const VXGeoPoint2D p(own.x + w.x * length, own.y + w.y * length);
        if (CanWalkStraight(actor, own, p))
        {
            moveTo(p);
            return;
        }
    }
    if (TFRandom::Next() & 1)
    {
        hold();
        return;
    }
    bool sideways = IsFightCrowded();
    for (int attempt = 0; attempt < 2; ++attempt, sideways = !sideways)
    {
        VXGeoVector2D w = VXGeoVector2D(reference.x - own.x, reference.y - own.y).GetRotated90(sideways, TFArtificialMalignity::kIso);
        w = w.GetNormalized(TFArtificialMalignity::kIso);
        const VXGeoPoint2D p(own.x + w.x * 50.0f, own.y + w.y * 50.0f);
        if (CanWalkStraight(actor, own, p) && CanWalkStraight(actor, own, reference) && CanWalkStraight(actor, p, reference))
        {
            moveTo(p);
            return;
        }
    }
    hold();
}

bool TFArtificialMalignity::IsEngagedSubstateOf(u32 value)
{
    return OneOf(value, {SubstateAttackingRunningToEnemy, SubstateAttackingWalkingToEnemy,
                         SubstateAttackingChargingEnemy, SubstateAttackingSwordFight,
                         SubstateAttackingSwordFightSpecialStrike, SubstateAttackingSwordFightParade,
                         SubstateAttackingApproachingNewEnemy, SubstateAttackingMovingAroundOldEnemy,
                         SubstateAttackingSwordFightStepBack});
}

bool TFArtificialMalignity::IsFightCrowded()
{
    TFElementActorHuman& actor = Actor();
    VXGeoVector2D facing;
    actor.GetFacingVector(facing);
    const VXGeoVector2D s = facing.GetRotated90(false, TFArtificialMalignity::kIso);
    const VXGeoPoint2D& own = actor.GetPlacement().mapPoint;
    i16 sum = 0;
    for (const TFElementHandle& handle : humans)
    {
        TFElement* x = handle.Get();
        TFArtificialMalignity* mind = x && x != &actor ? SoldierMindOf(x) : nullptr;
        if (!mind || !(OneOf(mind->substate, {SubstateAttackingObserve, SubstateAttackingObserveAndMove}) ||
                       (mind->substate >= SubstateAttackingBowShooting &&
                        mind->substate <= SubstateAttackingBowObservingLoading) ||
                       (mind->substate >= SubstateAttackingProtectingWithShield &&
                        mind->substate <= SubstateAttackingRunningToPhalanx)))
            continue;
        const VXGeoPoint2D& p = x->GetPlacement().mapPoint;
        const i16 c = static_cast<i16>(s.x * (p.x - own.x) + s.y * (p.y - own.y));
        if (c > 0 && c <= 200)
            sum = static_cast<i16>(sum + 200 - c);
        else if (c >= -200 && c <= 0)
            sum = static_cast<i16>(sum - 200 - c);
    }
    return sum > 0;
}

// --- Strikes and reach ---

void TFArtificialMalignity::ReactToSwordStrike(TFElement* strikerElement)
{
    TFElementActorHuman* striker = HumanOf(strikerElement);
    if (!striker)
        return;
    TFElementActorHuman& actor = Actor();
    const u32 code = striker->GetCurrentActionCode();
    if (code == 0 || (code != searchRecord[0] && code != searchRecord[1] && code != searchRecord[2]))
        return;
    PassOnTalk(code, true);
    const u32 order = striker->currentOrder ? striker->currentOrder->code : 283;
    const u32 thrust = TFElementActorHuman::OrderToThrustIndex(order);
    u16 reach = 0;
    if (const TFSword* sword = striker->GetSword(); sword && thrust < TFSword::kThrustCount)
    {
        const u32 kind = sword->GetThrustKind(thrust);
        if (kind == 2 || kind == 4 || kind == 6)
            reach = sword->GetThrustValue14(thrust);
    }
    const u32 move = actor.ChooseStrike(1);
    TFSequenceManager* manager = Manager();
    if (move == 52)
    {
        StopActing();
        TFMapLocation back{};
        if (actor.GetHandToHandLevel() >= 50 && reach != 0 &&
            FindStepBackPosition(GetElementLocation(striker, 0), static_cast<u16>(reach + 20), static_cast<u16>(reach + 10),
                                 back, 1.0f))
        {
            SetState(AIStateAttacking, SubstateAttackingSwordFightStepBack);
            MoveTo(back, actor.IsRider() ? 0x800 : 0x801, 1.0f);
            return;
        }
        if (manager)
            manager->LaunchElement(new TFSequenceElement(1, 52, &actor));
        SetState(AIStateAttacking, SubstateAttackingSwordFightParade);
        const TFSprite* sprite = striker->GetSprite();
        SetAITimer((sprite ? sprite->GetAnimationDuration(order) : 0) + 10);
        return;
    }
    if (move >= 59 && move <= 67)
    {
        SetEmoticon(3);
        SetState(AIStateAttacking, SubstateAttackingSwordFightSpecialStrike);
        StopActing();
        if (manager)
            manager->LaunchElement(new TFSequenceElementTarget(1, move, &actor, actor.GetOpponent()));
    }
}

bool TFArtificialMalignity::FindStepBackPosition(TFMapLocation threat, u16 distance, u16 least, TFMapLocation& out,
                                                 float yScale)
{
    TFElementActorHuman& actor = Actor();
    const TFMapLocation here = GetElementLocation(&actor, 0);
    const VXGeoVector2D u(here.x - threat.x, here.y - threat.y);
    const float length = u.GetLength(yScale);
    const u8 direction = u.GetDirection16(yScale);
    if (length >= static_cast<float>(distance))
    {
        out = here;
        return true;
    }
    const float limit = std::max(10.0f, static_cast<float>(least) - length);
    for (float step = static_cast<float>(distance) - length; step > limit; step -= 10.0f)
        for (const i32 offset : {0, 1, -1, 2, -2, 3, -3})
        {
            VXGeoVector2D v;
            v.SetDirection16(static_cast<u8>((direction + offset + 16) & 15), yScale);
            const VXGeoPoint2D p(here.x + v.x * step, here.y + v.y * step);
            if (CanWalkStraight(actor, VXGeoPoint2D(here.x, here.y), p))
            {
                out = TFMapLocation{p.x, p.y, here.sector, here.layer};
                return true;
            }
        }
    return false;
}

bool TFArtificialMalignity::IsWithinStrikeReach(TFMapLocation point, TFElement* target)
{
    TFElementActorHuman& actor = Actor();
    TFEngine* engine = TFEngine::GetInstance();
    if (!target || shieldBearer.IsSet())
        return false;
    if (actor.GetSide() == 0 && engine && engine->levelFlag && !actor.IsRider())
        return false;
    const VXGeoPoint2D& at = target->GetPlacement().mapPoint;
    const VXGeoVector2D v(point.x - at.x, point.y - at.y);
    const float q = v.GetSquareLength(TFArtificialMalignity::kIso);
    const u32 k = static_cast<u32>(v.GetDirection16(TFArtificialMalignity::kIso) - target->GetPlacement().direction) & 15;
    // By the target's action state: walking (2, 8, 14) or running (3, 9) reaches farther.
    const auto* standing = dynamic_cast<const TFElementActor*>(target);
    const u32 stance = standing ? standing->GetActionState() : 0;
    const u32 column = OneOf(stance, {2, 8, 14}) ? 0 : OneOf(stance, {3, 9}) ? 1 : 2;
    static const u16 kReach[5][3] = {{250, 300, 150}, {150, 250, 100}, {150, 180, 100}, {100, 100, 100}, {80, 80, 80}};
    u32 row = 4;
    if (k == 0)
        row = 0;
    else if (k == 1 || k == 15)
        row = 1;
    else if (k == 2 || k == 14)
        row = 2;
    else if (OneOf(k, {3, 4, 12, 13}))
        row = 3;
    const float r = kReach[row][column];
    return q < r * r;
}

void TFArtificialMalignity::LaunchTurnToward(TFElement* target)
{
    StopActing();
    if (TFSequenceManager* manager = Manager())
        manager->LaunchElement(new TFSequenceElementTarget(1, 35, &Actor(), target));
}

void TFArtificialMalignity::AttackSleepingEnemy()
{
    TFElementActorHuman& actor = Actor();
    TFEngine* engine = TFEngine::GetInstance();
    owner->LookAt(nullptr);
    if (fightTestFlag || (actor.GetSide() == 0 && engine && engine->levelFlag && !actor.IsRider()))
        ReturnToDuty(0);
    seenEnemies.Clear();
    if (engine)
        for (TFElement* element : engine->sideMembers[actor.GetSide() == 0 ? 1 : 0].items)
        {
            TFElementActorHuman* e = HumanOf(element);
            if (e && TFElementActorHuman::IsDown(e) && !e->carrier && owner->HasLineOfSight(e) && IsValidTarget(e))
                seenEnemies.AddUnique(TFElementHandle(e));
        }
    TFElementActorHuman* enemy = ChooseEnemy(0);
    personTarget.Set(enemy);
    if (!enemy)
    {
        ReturnToDuty(0);
        return;
    }
    SetState(AIStateAttacking, SubstateAttackingApproachingSleepingEnemy);
    MoveNear(GetElementLocation(enemy, 1), 20, 1);
}

// --- Losing sight of someone in an attack ---

bool TFArtificialMalignity::ReactToLostSight(TFElement* element)
{
    TFElementActorHuman& actor = Actor();
    auto lostEnemy = [&]() {
        if (!element)
            return;
        if (auto* human = dynamic_cast<TFElementActorHuman*>(element))
            human->GetLocation(targetLocation, confrontDirection);
        else
        {
            targetLocation = GetElementLocation(element, 0);
            confrontDirection = static_cast<u16>(element->GetPlacement().direction & 15);
        }
        confronting = 1;
        RefreshSeenEnemies();
        if (!seenEnemies.IsEmpty())
            return;
        if (!actor.links.empty())
            ReleaseFightLinks();
        owner->LookAt(nullptr);
        if (IsPCKind(element) && CheckTemptation(2, 0))
        {
            PlayRemark(RemarkHalt, 0);
            StartSeeking(targetLocation, 300, 0x102, confrontDirection);
            return;
        }
        actor.GetPlacement().direction = actor.GetPlacement().targetDirection =
            DirectionBetween(actor.GetPlacement().mapPoint, element->GetPlacement().mapPoint);
        ChooseNextEnemy(0);
    };
    auto facingTest = [&]() {
        // Only what the soldier was looking toward counts as lost.
        VXGeoPoint2D look;
        const VXGeoPoint2D& own = actor.GetPlacement().mapPoint;
        VXGeoVector2D facing;
        facing.SetDirection16(static_cast<u8>(actor.GetPlacement().direction & 15), 1.0f);
        // Without a look point the cone looks straight ahead.
        if (!owner->GetLookPoint(look))
        {
            lostEnemy();
            return;
        }
        const VXGeoVector2D toLook(look.x - own.x, (look.y - own.y) * TFArtificialMalignity::kIso);
        if (toLook.x * facing.x + toLook.y * facing.y >= 0.0f)
            lostEnemy();
    };
    if (substate >= SubstateAttackingBowShooting && substate <= SubstateAttackingBowObservingLoading &&
        combatFlag)
    {
        RefreshSeenEnemies();
        return true;
    }
    if ((substate >= SubstateAttackingBowShooting && substate <= SubstateAttackingBowObservingLoading) ||
        IsEngagedSubstateOf(substate))
    {
        if (element && element == personTarget.Get() && owner->HasLineOfSight(element))
            return false;
        facingTest();
        return false;
    }
    if (OneOf(substate, {SubstateAttackingReactionTimeRunning, SubstateAttackingApproachToObserve,
                         SubstateAttackingAdvancingWithShield}))
        facingTest();
    else if (OneOf(substate,
                   {SubstateAttackingReactionTime, SubstateAttackingQuittingSwordFight,
                    SubstateAttackingReserve, SubstateAttackingObserve, SubstateAttackingObserveAndMove,
                    SubstateAttackingHitting, SubstateAttackingProtectingWithShield, SubstateAttackingPhalanx,
                    SubstateAttackingTooProudToAttack, SubstateAttackingTooProudToAttackApproach,
                    SubstateAttackingLastReserve}))
        lostEnemy();
    else if (OneOf(substate,
                   {SubstateAttackingTooProudToAttackRetire, SubstateAttackingTooProudToAttackRetireTurn,
                    SubstateAttackingReactionTimeBending}))
        return false;
    else if (substate == SubstateAttackingWayRoundWatching)
    {
        RefreshSeenEnemies();
        if (!seenEnemies.IsEmpty())
            ChooseNextEnemy(0);
        else
            StartSeeking(GetElementLocation(&actor, 0), 300, 0, 666);
    }
    else
        RefreshSeenEnemies();
    return false;
}

// --- Alarm relay, strike memory and small routines ---

bool TFArtificialMalignity::PropagateAlert(const TFStimulus* event)
{
    if (event->reservedFlag)
        return false;
    if (OneOf(event->eventId, {EventHear, EventSeesBody, EventSeesObject}) && *event == pendingAlert)
        return true;
    if (!((state == AIStateDefault && substate != SubstateDefaultPatrolEnRouteRunning) ||
          state == AIStateWondering))
        return false;
    TFElement* chief = groupChief.Get();
    if (chief && chief != &Actor() && (chief->kind & 31) == ElementSoldier && owner->HasLineOfSight(chief))
        if (TFArtificialMalignity* mind = SoldierMindOf(chief))
            return mind->PropagateAlert(event);
    pendingAlert = *event;
    if (groupListA.IsEmpty())
        return false;
    TFStimulus relayed = *event;
    relayed.reservedFlag = 1;
    HandleEvent(&relayed);
    const TFIndexedList<TFElementHandle> members = groupListA;
    for (const TFElementHandle& handle : members)
    {
        TFElement* member = handle.Get();
        if (!member || member == &Actor() || (member->kind & 31) != ElementSoldier || !owner->HasLineOfSight(member))
            continue;
        if (TFArtificialIntelligence* mind = TFArtificialIntelligence::Of(member))
            mind->HandleEvent(&relayed);
    }
    return true;
}

void TFArtificialMalignity::PassOnTalk(u32 code, bool passOn)
{
    if (code < 59 || code > 67)
        return;
    TFElementActorHuman& actor = Actor();
    TFEngine* engine = TFEngine::GetInstance();
    if (passOn && (code == 66 || code == 67) && engine)
    {
        const VXGeoPoint2D& here = actor.GetPlacement().mapPoint;
        const std::vector<TFElement*> comrades = engine->sideSoldiers[actor.GetSide() & 1].items;
        for (TFElement* element : comrades)
        {
            TFArtificialMalignity* mind = element == &actor ? nullptr : SoldierMindOf(element);
            TFElementActorHuman* human = HumanOf(element);
            if (mind && human && mind->state == AIStateAttacking && human->GetHandToHandLevel() > 69 &&
                InBox(element, here, 400.0f, 400.0f))
                mind->PassOnTalk(code, false);
        }
    }
    if (code != searchRecord[0])
    {
        if (code != searchRecord[1])
            searchRecord[2] = searchRecord[1];
        searchRecord[1] = searchRecord[0];
        searchRecord[0] = code;
        const u16 level = actor.GetHandToHandLevel();
        if (level < 50)
            searchRecord[1] = 0;
        if (level < 80)
            searchRecord[2] = 0;
    }
}

void TFArtificialMalignity::CheckCrowdAround()
{
    if (fightTestFlag)
        return;
    const bool reacting =
        substate == SubstateAttackingReactionTimeTurning || substate == SubstateAttackingReactionTime;
    const bool observing =
        (substate == SubstateAttackingApproachToObserve || substate == SubstateAttackingObserve) &&
        Now() - crowdValue <= 99;
    if (!reacting && !observing)
        return;
    const VXGeoPoint2D here = Actor().GetPlacement().mapPoint;
    const TFIndexedList<TFElementHandle> enemies = seenEnemies;
    for (const TFElementHandle& handle : enemies)
    {
        auto* enemy = dynamic_cast<TFElementActor*>(handle.Get());
        // By the enemy's body posture: standing, crouched, carrying, braced or dragging a body.
        if (!enemy || !InBox(enemy, here, 50.0f, 30.0f) || !OneOf(enemy->GetPosture(), {1, 10, 11, 14, 15}))
            continue;
        TFStimulus near;
        near.SetValue(EventEnemyNear, enemy);
        HandleEvent(&near);
    }
}

void TFArtificialMalignity::PlayStrikeRemark()
{
    if (IsShieldBearer(SelfElement()))
        PlayRemark(RemarkLaugh, 8);
    else if (currentRemark == kNoRemark && TFRandom::Next() % 3 == 0)
        PlayRemark(RemarkLaugh, 0);
}

u16 TFArtificialMalignity::GetScriptedCount() const
{
    const u16 level = Actor().GetHandToHandLevel();
    switch (TFPlayerProfileManager::Current().difficulty)
    {
    case 0:
        return static_cast<u16>(13 - level / 10);
    case 1:
        return static_cast<u16>(10 - level / 10);
    case 2:
        return 0;
    default:
        return 1;
    }
}

bool TFArtificialMalignity::IsFreeToAnswer(TFElement* other) const
{
    TFArtificialMalignity* mind = SoldierMindOf(other);
    if (!mind)
        return true;
    const TFElement* self = &Actor();
    if (TFElement* chief = mind->groupChief.Get(); chief && chief != self)
    {
        const VXGeoPoint2D& a = chief->GetPlacement().mapPoint;
        const VXGeoPoint2D& b = other->GetPlacement().mapPoint;
        if (VXGeoVector2D(a.x - b.x, a.y - b.y).GetMaxNorm(1.0f) < 700.0f)
            return false;
    }
    if (TFElement* partner = mind->otherPerson.Get(); partner && partner != self)
        return false;
    return true;
}

bool TFArtificialMalignity::RunForNewArrows()
{
    TFMapLocation entrance{};
    TFMapLocation inside{};
    TFSectorBuilding* building = FindHidingPlace(nullptr, 1, entrance, &inside);
    PlayRemark(RemarkOutOfArrows, 0);
    if (!building)
        return false;
    TFElement* enemy = personTarget.Get();
    targetLocation = GetElementLocation(enemy ? enemy : &Actor(), 0);
    SetState(AIStateFleeing, SubstateFleeingRunForArrowReserves);
    SetEmoticonFor(3, 100);
    // The arrows are kept inside: he runs through the entrance to its inner side.
    MoveTo(inside, 1, 1.0f);
    return true;
}
