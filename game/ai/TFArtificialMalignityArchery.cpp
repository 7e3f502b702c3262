// Archers choose whom to shoot without hitting a comrade, walk their archery paths to a free
// shooting point, and seniors leave an enemy to the juniors already at it.

#include "game/ai/TFArtificialMalignity.h"

#include "game/campaign/TFRandom.h"
#include "game/campaign/TFSoldierProfile.h"
#include "game/characters/TFBow.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFSword.h"
#include "game/engine/TFEngine.h"
#include "game/world/TFArcheryPath.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSectorArchery.h"
#include "game/world/TFTacticLists.h"

#include <cmath>
#include <vector>

namespace
{

// Gives an archer his target and his place to shoot from, and tells a senior soldier when to hold
// back. ChooseArcheryTarget scores the enemies seen and drops those whose line of fire runs past a
// comrade. ChooseArcheryPoint settles on a sector and leaves its choice in archeryPathIndex,
// archeryPointIndex and archeryStep, which GetArcheryPoint turns back into a point. Points and
// sectors are shared between archers through occupant and saved, so a change of either goes
// through the two Reserve methods, which give back the old one before taking the new.
constexpr float kArcheryBlockingAngle = 0.25f; // radians either side of the line of fire
// Added to a squared distance for each comrade already shooting at the enemy. An enemy 150 away
// with two shooters scores 22500 + 20000 = 42500 and loses to a free one 200 away, who scores
// 40000.
constexpr float kArcheryShooterWeight = 10000.0f;

struct ArcheryBearing
{
    TFElement* element;
    float squared;
    float angle;
};

// Squared distance and angle from the archer, y foreshortening undone; measured once per actor.
ArcheryBearing ArcheryBearingOf(const VXGeoPoint2D& from, TFElement* element)
{
    const VXGeoPoint2D& to = element->GetPlacement().mapPoint;
    const float dx = to.x - from.x;
    const float dy = (to.y - from.y) * TFArtificialMalignity::kHeightScale;
    return {element, dx * dx + dy * dy, std::atan2(dy, dx)};
}

} // namespace

// Works in two passes: the first measures the comrades and counts who shoots at whom, the second
// keeps the enemy with the lowest score and a free line of fire. Returns nullptr when no enemy is
// in range, valid and unblocked.
TFElement* TFArtificialMalignity::ChooseArcheryTarget()
{
    TFElementActorHuman& actor = Actor();
    TFEngine* engine = TFEngine::GetInstance();
    const VXGeoPoint2D& own = actor.GetPlacement().mapPoint;
    const bool leaving = actor.GetSide() == 0 && engine && engine->levelFlag && !actor.IsRider();

    std::vector<ArcheryBearing> comrades;
    std::vector<std::pair<TFElement*, u16>> shooters;
    for (const TFElementHandle& handle : seenEnemies)
        if (TFElement* e = handle.Get())
            shooters.emplace_back(e, 0);
    for (const TFElementHandle& handle : humans)
    {
        TFElement* h = handle.Get();
        // The archer's own bearing would be distance 0 and angle 0, which would block enemies
        // within 0.25 radians of that angle.
        if (!h || h == &actor)
            continue;
        comrades.push_back(ArcheryBearingOf(own, h));
        TFArtificialMalignity* mind = (h->kind & 31) == ElementSoldier ? SoldierMindOf(h) : nullptr;
        if (mind && mind->personTarget.IsSet() &&
            OneOf(mind->substate,
                  {SubstateAttackingBowShooting, SubstateAttackingBowLoading, SubstateAttackingBowAiming}))
            for (auto& s : shooters)
                if (s.first == mind->personTarget.Get())
                    ++s.second;
    }

    const TFBow* bow = actor.GetBow();
    // Without a bow the range is 0, so an enemy at any distance above zero fails the range test.
    const float range = bow ? static_cast<float>(bow->GetMaxRange()) : 0.0f;
    double best = 4294967296.0;
    TFElement* result = nullptr;
    for (const auto& [enemy, count] : shooters)
    {
        const ArcheryBearing b = ArcheryBearingOf(own, enemy);
        if (b.squared > range * range || !IsValidTarget(enemy))
            continue;
        double score = b.squared;
        // Beyond 100 units a leaving archer adds 0 to 9999 at random, so his choice among far
        // enemies varies from call to call.
        if (b.squared > 10000.0f && leaving)
            score += static_cast<double>(TFRandom::Next() % 10000);
        score += kArcheryShooterWeight * count;
        // Tested before the walk over the comrades, which is then spared for enemies that cannot
        // win. An equal score goes on and, if unblocked, replaces the earlier choice.
        if (score > best)
            continue;
        bool blocked = false;
        for (const ArcheryBearing& h : comrades)
        {
            // Comrades crouched or behind a raised shield (action states 12 to 14) never block.
            const auto* comrade = dynamic_cast<const TFElementActor*>(h.element);
            const u32 stance = comrade ? comrade->GetActionState() : 0;
            if (h.squared > score || (stance >= 12 && stance <= 14))
                continue;
            // For a leaving archer only comrades of a PC kind hold back the shot.
            if (leaving && !IsPCKind(h.element))
                continue;
            float diff = std::fabs(h.angle - b.angle);
            while (diff > 6.2831855f)
                diff -= 6.2831855f;
            if (diff < kArcheryBlockingAngle)
            {
                blocked = true;
                break;
            }
        }
        if (!blocked)
        {
            result = enemy;
            best = score;
        }
    }
    return result;
}

// archeryPathIndex picks the sector and archeryPointIndex the point within it. Both are checked
// against the current sizes, so an index out of range gives nullptr.
TFArcheryPath* TFArtificialMalignity::GetArcheryPoint()
{
    auto& sectors = TFTacticLists::ArcherySectors();
    if (archeryPathIndex >= sectors.size())
        return nullptr;
    auto& paths = sectors[archeryPathIndex]->paths;
    return archeryPointIndex < paths.size() ? paths[archeryPointIndex].get() : nullptr;
}

// The old point is freed only if this soldier still occupies it, so another's booking is left
// alone. Passing nullptr just gives the point back.
void TFArtificialMalignity::ReserveArcheryPoint(TFArcheryPath* point)
{
    if (archeryPoint && archeryPoint->occupant == SelfElement())
        archeryPoint->occupant = nullptr;
    archeryPoint = point;
    if (point)
        point->occupant = SelfElement();
}

// Freeing before taking lets the same sector be booked again with its count unchanged. The test
// above zero keeps the count from dropping below it.
void TFArtificialMalignity::ReserveArcherySector(TFSectorArchery* sector)
{
    if (archerySector && archerySector->saved > 0)
        --archerySector->saved;
    archerySector = sector;
    if (sector)
        ++sector->saved;
}

// On false the archer has lost his old point, while his sector booking and path indices stay as
// they were. On true the indices, the step and the sector are all set.
bool TFArtificialMalignity::ChooseArcheryPoint()
{
    // Must come before the search: his old shooting point would otherwise still count as occupied
    // and be passed over.
    ReserveArcheryPoint(nullptr);
    TFElementActorHuman& actor = Actor();
    const TFMapLocation here = GetElementLocation(&actor, 0);
    auto& sectors = TFTacticLists::ArcherySectors();
    size_t index = 0;
    TFSectorArchery* sector = nullptr;
    for (; index < sectors.size(); ++index)
        if (sectors[index]->saved < sectors[index]->shootingCount && sectors[index]->Contains(here))
        {
            sector = sectors[index].get();
            break;
        }
    if (!sector)
        return false;
    TFElement* enemy = personTarget.Get();
    u32 bestPlain = 0xFFFFFFFFu, bestShooting = 0xFFFFFFFFu;
    size_t i = 0, j = 0;
    bool plainFound = false, shootingFound = false;
    for (size_t k = 0; k < sector->paths.size(); ++k)
    {
        TFArcheryPath& p = *sector->paths[k];
        TFMapLocation at{p.point.x, p.point.y, p.sector, p.layer};
        // A single point within the enemy's reach, plain or shooting, rules out the sector, and no
        // other sector is tried.
        if (enemy && IsWithinStrikeReach(at, enemy))
            return false;
        const float dx = p.point.x - here.x, dy = p.point.y - here.y;
        u32 score = static_cast<u32>(dx * dx + dy * dy);
        // A point 50 away in another sector scores 2500 + 10000 = 12500 and loses to one 110 away
        // in the archer's own, at 12100.
        if (p.sector != here.sector)
            score += 10000;
        if (!p.shooting && score < bestPlain)
        {
            bestPlain = score;
            i = k;
            plainFound = true;
        }
        else if (p.shooting && !p.occupant && score < bestShooting)
        {
            bestShooting = score;
            j = k;
            shootingFound = true;
        }
    }
    if (!shootingFound || !plainFound)
        return false;
    archeryPathIndex = static_cast<u16>(index);
    // Before the first shooting point he joins the path at the nearest plain point and walks
    // forward. No shooting point is booked yet.
    if (i < sector->firstShooting)
    {
        archeryPointIndex = static_cast<u16>(i);
        archeryStep = 1;
    }
    else if (i > sector->lastShooting)
    {
        archeryPointIndex = static_cast<u16>(i);
        archeryStep = static_cast<u8>(-1);
    }
    else
    {
        // Between the shooting points he goes straight for the free one, j. The index is set one
        // short of it, so that index plus step gives j: with i = 4 and j = 6 it becomes 5 with
        // step 1. As i and j always differ, the index stays within the path.
        if (i < j)
        {
            archeryStep = 1;
            archeryPointIndex = static_cast<u16>(j - 1);
        }
        else
        {
            archeryStep = static_cast<u8>(-1);
            archeryPointIndex = static_cast<u16>(j + 1);
        }
        ReserveArcheryPoint(sector->paths[j].get());
    }
    ReserveArcherySector(sector);
    return true;
}

// Sets personTarget as a side effect, even when the answer is false. True means that the enemy is
// already being fought, that this soldier is still reacting or giving orders, or that a comrade
// with a lower column 7 is at the enemy or observing.
bool TFArtificialMalignity::IsTooProudToAttack()
{
    TFElementActorHuman& actor = Actor();
    const u16 seniority = GetProfileColumn(7);
    if (seniority == 0 || missionFlag != 0)
        return false;
    TFElementActorHuman* enemy = ChooseEnemy(2);
    personTarget.Set(enemy);
    if (!enemy)
        return false;
    const TFSword* sword = actor.GetSword();
    const float reach = sword ? static_cast<float>(sword->GetWeaponParameter(2)) : 0.0f;
    // An enemy nobody fights who is already within sword reach is taken on, whatever the
    // seniority.
    if (enemy->links.empty() && GetMaxNormDistanceTo(enemy) <= reach)
        return false;
    if (substate == SubstateAttackingReactionTime ||
        substate == SubstateAttackingOfficerGivingOrdersWaiting || !enemy->links.empty())
        return true;
    for (const TFElementHandle& handle : humans)
    {
        TFElement* h = handle.Get();
        TFElementActorHuman* x = HumanOf(h);
        if (!x || x == &actor || (h->kind & 31) != ElementSoldier || !x->IsAvailable())
            continue;
        TFArtificialMalignity* mind = SoldierMindOf(h);
        // Equals do not count: with a seniority of 3, only comrades at 0, 1 or 2 can make him hold
        // back.
        if (!mind || mind->GetProfileColumn(7) >= seniority)
            continue;
        if (OneOf(mind->substate,
                  {SubstateAttackingRunningToEnemy, SubstateAttackingWalkingToEnemy,
                   SubstateAttackingChargingEnemy, SubstateAttackingSwordFight,
                   SubstateAttackingSwordFightSpecialStrike, SubstateAttackingSwordFightParade,
                   SubstateAttackingApproachingNewEnemy, SubstateAttackingMovingAroundOldEnemy,
                   SubstateAttackingSwordFightStepBack}) &&
            mind->personTarget.Get() == enemy)
            return true;
        // Unlike the fighters above, an observing comrade counts whatever his target is, but he
        // must be in clear sight.
        if (OneOf(mind->substate, {SubstateAttackingApproachToObserve, SubstateAttackingObserve,
                                   SubstateAttackingObserveAndMove}) &&
            owner->HasClearSightTo(h))
            return true;
    }
    return false;
}
