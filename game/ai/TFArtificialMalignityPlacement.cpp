// Fight positions: a snapshot of the melee round a fighting soldier, the places he could take
// (beside his formation neighbours, on a ring at sword reach round each enemy, at a passage
// towards an enemy in another sector), and their rating by the strikes each side could land.

#include "game/ai/TFArtificialMalignity.h"
#include "game/ai/TFFightPlacement.h"

#include "game/campaign/TFSoldierProfile.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/characters/TFSword.h"
#include "game/engine/TFEngine.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFJumpLine.h"
#include "game/world/TFSectorMotionArea.h"
#include "game/world/TFPositionInterface.h"
#include "VXLibNG/VXGeoSegment2D.h"

#include <cmath>
#include <vector>

namespace
{

// Chooses where a soldier should stand in a melee and whom he should fight, then starts the move.
// ChooseFightPosition builds records for his own place, the places he could take, the enemies and
// the other humans; GeneratePlacementCandidates fills and thins the choices, and ScorePlacement
// rates each against the other two lists. TakeFightPosition turns the winner into a state and a
// movement order. The lists are shared scratch storage, and the enemies' fighterCount is filled
// during the snapshot, so it has to be complete before rating starts.
constexpr float kPlacementIso = 0.57357645f;
// The reciprocal of kPlacementIso, so the two must change together. Multiplying by it undoes the
// flattening of map y: about 57.36 on the map is 100 on the ground.
constexpr float kPlacementUnIso = 1.7434468f;

// The snapshot's lists, reused from call to call (the choice runs on the main thread only).
struct PlacementScratch
{
    std::vector<TFFightPlacement> candidates, enemies, allies;
};
// Each call gives the same lists, so a second choice started while one is running would clear the
// records still in use.
PlacementScratch& Scratch()
{
    static PlacementScratch scratch;
    return scratch;
}

// The vector lies on flat ground; callers multiply y by kPlacementIso before adding it to a map
// place.
VXGeoVector2D UnitOf(u16 direction)
{
    VXGeoVector2D v;
    v.SetDirection16(static_cast<u8>(direction & 15), 1.0f);
    return v;
}

VXGeoVector2D Between(const TFMapLocation& from, const TFMapLocation& to)
{
    return VXGeoVector2D(to.x - from.x, to.y - from.y);
}

// Only x and y change. Sector and layer are carried over from the start, so the result is taken to
// lie on the same floor.
TFMapLocation Moved(const TFMapLocation& location, const VXGeoVector2D& by)
{
    TFMapLocation out = location;
    out.x += by.x;
    out.y += by.y;
    return out;
}

u16 FacingOf(const TFElementActorHuman* human)
{
    return static_cast<u16>(const_cast<TFElementActorHuman*>(human)->GetPlacement().direction & 15);
}

// The front link stands for the opponent a human is fighting now; null covers both a missing human
// and one without links.
TFElementActorHuman* FirstLinkOf(const TFElementActorHuman* human)
{
    return human && !human->links.empty() ? human->links.front().opponent : nullptr;
}

} // namespace

// With no opponent the location and facing are left untouched, so they mean something only while
// opponent is set.
void TFArtificialMalignity::SetPlacementOpponent(TFFightPlacement& record, TFElementActorHuman* opponent)
{
    record.opponent = opponent;
    if (!opponent)
        return;
    record.opponentLocation = GetElementLocation(opponent, 0);
    record.opponentFacing = FacingOf(opponent);
}

// Tests the line from where the soldier stands now, with his own footprint but on the layer of the
// place. Without an engine the place counts as blocked.
bool TFArtificialMalignity::IsStraightWalkFree(const TFMapLocation& place)
{
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return false;
    TFPositionInterface& p = Actor().GetPlacement();
    return engine->grid.CanMoveStraight(p.mapPoint, VXGeoPoint2D(place.x, place.y), place.layer, p.GetFootprint(0));
}

// Besides returning the winner it changes the soldier: his target becomes his first link, and his
// neighbours and partners are replaced by those of the chosen place. TakeFightPosition only has to
// act on the result.
TFFightPlacement TFArtificialMalignity::ChooseFightPosition()
{
    TFElementActorHuman& actor = Actor();
    PlacementScratch& scratch = Scratch();
    std::vector<TFFightPlacement>& k = scratch.candidates;
    std::vector<TFFightPlacement>& e = scratch.enemies;
    std::vector<TFFightPlacement>& a = scratch.allies;
    k.clear();
    e.clear();
    a.clear();

    personTarget.Set(FirstLinkOf(&actor));
    TFFightPlacement own;
    own.actor = &actor;
    own.location = GetElementLocation(&actor, 0);
    SetPlacementOpponent(own, HumanOf(personTarget.Get()));
    // Staying put is always entry 0, and PenaliseCrowdedCandidates never removes that entry, so
    // there is at least one choice to rate.
    k.push_back(own);
    GeneratePlacementCandidates(k);

    for (const TFElementHandle& handle : seenEnemies)
    {
        TFElementActorHuman* enemy = HumanOf(handle.Get());
        if (!enemy)
            continue;
        // The counts must be back at zero before the loop over the humans adds to them, or
        // fighters from an earlier choice would still be counted.
        enemy->fighterCount = 0;
        TFFightPlacement record;
        record.actor = enemy;
        record.location = GetElementLocation(enemy, 0);
        SetPlacementOpponent(record, FirstLinkOf(enemy));
        e.push_back(record);
    }
    for (const TFElementHandle& handle : humans)
    {
        TFElementActorHuman* h = HumanOf(handle.Get());
        if (!h || h == &actor)
            continue;
        TFFightPlacement record;
        // A soldier's own mind supplies his record; other humans get one from their present place
        // and first link.
        TFArtificialMalignity* mind = (h->kind & 31) == ElementSoldier ? SoldierMindOf(h) : nullptr;
        if (mind)
            record = mind->MakeOwnPlacement();
        else
        {
            record.actor = h;
            record.location = GetElementLocation(h, 0);
            SetPlacementOpponent(record, FirstLinkOf(h));
        }
        if (record.opponent)
            ++record.opponent->fighterCount;
        a.push_back(record);
    }

    size_t best = 0;
    i32 bestScore = -2147483647;
    for (size_t i = 0; i < k.size(); ++i)
    {
        const i32 score = ScorePlacement(k[i], a, e);
        // Strictly greater, so the earliest entry wins a tie and a soldier does not leave his
        // place for one that is merely as good.
        if (score > bestScore)
        {
            bestScore = score;
            best = i;
        }
    }
    // A copy, because the scratch list is cleared by the next choice.
    TFFightPlacement result = k[best];
    if (!result.crossing && result.opponent)
        result.crossing = actor.FindAttackPosition(result.opponent);
    // Written even when null, so taking a place outside a formation also drops the old neighbours.
    // The left one becomes the first partner, the right one the second.
    leftNeighbour.Set(result.leftNeighbour);
    rightNeighbour.Set(result.rightNeighbour);
    actor.SetFirstPartner(result.leftNeighbour);
    actor.SetSecondPartner(result.rightNeighbour);
    result.score = bestScore;
    lastPlacement = result;
    ++placementChoices;
    return result;
}

// Returns true when a new state was set and false when the soldier stays put with the opponent he
// has. The neighbours, targetLocation and layerObject are updated in both cases.
bool TFArtificialMalignity::TakeFightPosition()
{
    const TFFightPlacement p = ChooseFightPosition();
    targetLocation = p.location;
    layerObject = p.crossing;
    if (p.newOpponent)
    {
        personTarget.Set(p.opponent);
        if (p.mustMove)
        {
            SetState(AIStateAttacking, SubstateAttackingApproachingNewEnemy);
            // At a passage he only has to come within 30 of the place; elsewhere he walks to the
            // place itself.
            if (p.crossing)
                MoveNear(p.location, 30, 0x800);
            else
                MoveTo(p.location, 0x800, 1.0f);
        }
        else
        {
            // The new opponent can be fought from here, so he is engaged at once instead of after
            // a walk.
            SetState(AIStateAttacking, SubstateAttackingSwordFight);
            Actor().EngageOpponent(p.opponent);
            SetAITimer(20);
        }
        return true;
    }
    if (p.mustMove)
    {
        SetState(AIStateAttacking, SubstateAttackingMovingAroundOldEnemy);
        MoveTo(p.location, 0x800, 1.0f);
        return true;
    }
    return false;
}

TFFightPlacement TFArtificialMalignity::MakeOwnPlacement()
{
    TFFightPlacement record;
    record.actor = &Actor();
    TFElementActorHuman* opponent = nullptr;
    if (substate == SubstateAttackingApproachingNewEnemy || substate == SubstateAttackingMovingAroundOldEnemy)
    {
        record.location = GetElementLocation(&Actor(), 0);
        opponent = FirstLinkOf(&Actor());
    }
    else
    {
        record.location = targetLocation;
        opponent = HumanOf(personTarget.Get());
    }
    SetPlacementOpponent(record, opponent);
    return record;
}

// When either flag stops it, only the entry for the present place remains, and it is not checked
// for crowding.
void TFArtificialMalignity::GeneratePlacementCandidates(std::vector<TFFightPlacement>& k)
{
    if (fightPlacementFlag || missionFlag != 0)
        return;
    bool formationTried = false;
    if (GetRank() == RankSoldier && humans.GetCount() > 2 && profile && profile->flag8 == 1)
    {
        TFElementActorHuman* left = nullptr;
        TFElementActorHuman* right = nullptr;
        FindNeighbours(left, right);
        // Set as soon as one neighbour is found, even if no place beside him turns out usable.
        // Such a soldier is not offered the ring round the enemies and may be left with only his
        // present place.
        formationTried = left || right;
        if (left && right)
            PlaceBetweenNeighbours(k, left, right);
        else if (left)
            PlaceBesideLeftNeighbour(k, left);
        else if (right)
            PlaceBesideRightNeighbour(k, right);
    }
    if (!formationTried)
        for (const TFElementHandle& handle : seenEnemies)
            if (TFElementActorHuman* enemy = HumanOf(handle.Get()))
                AddCandidatesAroundOpponent(k, enemy);
    // Runs last, since it judges the present place and all the generated ones by the same rules.
    PenaliseCrowdedCandidates(k);
}

// k < 0: x stands to the left of the owner's facing; k > 0: to the right.
static float NeighbourSide(TFElementActorHuman& owner, TFElementActorHuman* x, bool& usable)
{
    usable = false;
    if (!x || (x->kind & 15) == ElementPC)
        return 0.0f;
    const VXGeoVector2D f = UnitOf(FacingOf(&owner));
    const VXGeoVector2D g = UnitOf(FacingOf(x));
    // Humans facing more than a quarter turn apart do not make a line: directions 0 and 3 still
    // match, 0 and 5 do not.
    if (f.DotProduct(g) < 0.0f)
        return 0.0f;
    const TFPositionInterface& a = owner.GetPlacement();
    const TFPositionInterface& b = x->GetPlacement();
    // The map y is stretched back to ground scale because the facing vector is on flat ground;
    // mixing the two would shift the dividing line between left and right.
    const VXGeoVector2D w(b.mapPoint.x - a.mapPoint.x, (b.mapPoint.y - a.mapPoint.y) * kPlacementUnIso);
    usable = true;
    // The cross product gives the side: with facing (1, 0), an offset of (0, -10) gives -10 and
    // lies to the left.
    return f.x * w.y - f.y * w.x;
}

// Only plain soldiers qualify. One standing exactly ahead or behind gives zero and counts for
// neither side.
bool TFArtificialMalignity::IsLeftNeighbour(TFElementActorHuman* x)
{
    const TFArtificialMalignity* mind = SoldierMindOf(x);
    if (!mind || mind->GetRank() != RankSoldier)
        return false;
    bool usable = false;
    const float k = NeighbourSide(Actor(), x, usable);
    return usable && k < 0.0f;
}

// The mirror of IsLeftNeighbour; as the sign decides, nobody can be both.
bool TFArtificialMalignity::IsRightNeighbour(TFElementActorHuman* x)
{
    const TFArtificialMalignity* mind = SoldierMindOf(x);
    if (!mind || mind->GetRank() != RankSoldier)
        return false;
    bool usable = false;
    const float k = NeighbourSide(Actor(), x, usable);
    return usable && k > 0.0f;
}

// Either result may come back null. Each side is settled separately, first from the stored link
// and then by a search.
void TFArtificialMalignity::FindNeighbours(TFElementActorHuman*& left, TFElementActorHuman*& right)
{
    TFElementActorHuman& actor = Actor();
    const VXGeoVector3D& me = actor.GetPlacement().worldPoint;
    auto nearest = [&](bool wantLeft)
    {
        TFElementActorHuman* found = nullptr;
        u32 bound = 0xFFFFFFFFu;
        for (const TFElementHandle& handle : humans)
        {
            TFElementActorHuman* h = HumanOf(handle.Get());
            if (!h || h == &actor || !(wantLeft ? IsLeftNeighbour(h) : IsRightNeighbour(h)))
                continue;
            const VXGeoVector3D& p = h->GetPlacement().worldPoint;
            const float dx = p.x - me.x, dy = (p.y - me.y) * kPlacementUnIso, dz = p.z - me.z;
            // The squared distance is enough for comparing and is cut to a whole number; on equal
            // values the human found first stays.
            const u32 d = static_cast<u32>(dx * dx + dy * dy + dz * dz);
            if (d < bound)
            {
                bound = d;
                found = h;
            }
        }
        return found;
    };
    TFElementActorHuman* keptLeft = HumanOf(leftNeighbour.Get());
    TFElementActorHuman* keptRight = HumanOf(rightNeighbour.Get());
    // A stored neighbour who still qualifies is kept even if someone else is nearer by now, so the
    // line does not reshuffle at each choice.
    left = keptLeft && IsLeftNeighbour(keptLeft) ? keptLeft : nearest(true);
    right = keptRight && IsRightNeighbour(keptRight) ? keptRight : nearest(false);
}

// Offers a place 30 to the side of the left neighbour, facing the way he faces. Nothing is added
// if he stands in another sector.
void TFArtificialMalignity::PlaceBesideLeftNeighbour(std::vector<TFFightPlacement>& k, TFElementActorHuman* left)
{
    const TFMapLocation at = GetElementLocation(left, 0);
    if (at.sector != Actor().GetPlacement().sector)
        return;
    VXGeoVector2D g = UnitOf(FacingOf(left));
    // Turned on flat ground and flattened only afterwards; flattening first would spoil the right
    // angle. A purely vertical offset of 30 becomes about 17.2 on the map.
    VXGeoVector2D o = g.GetRotated90(true, 1.0f) * 30.0f;
    o.y *= kPlacementIso;
    g.y *= kPlacementIso;
    AddPlacementCandidate(k, Moved(at, o), g, left, nullptr);
}

void TFArtificialMalignity::PlaceBesideRightNeighbour(std::vector<TFFightPlacement>& k, TFElementActorHuman* right)
{
    const TFMapLocation at = GetElementLocation(right, 0);
    if (at.sector != Actor().GetPlacement().sector)
        return;
    VXGeoVector2D g = UnitOf(FacingOf(right));
    VXGeoVector2D o = g.GetRotated90(true, 1.0f) * 30.0f;
    o.y *= kPlacementIso;
    g.y *= kPlacementIso;
    // The same sideways offset as for a left neighbour, but negated, so the soldier ends up on the
    // other side.
    AddPlacementCandidate(k, Moved(at, -o), g, nullptr, right);
}

void TFArtificialMalignity::PlaceBetweenNeighbours(std::vector<TFFightPlacement>& k, TFElementActorHuman* left,
                                                   TFElementActorHuman* right)
{
    const TFMapLocation l = GetElementLocation(left, 0), r = GetElementLocation(right, 0);
    TFSector* mine = Actor().GetPlacement().sector;
    if (l.sector != mine || r.sector != mine)
        return;
    // The line from left to right gives both the midpoint and, turned by a quarter, the front: (0,
    // 0) and (60, 0) give a place at (30, 0). If both stand on one point the front is a zero
    // vector, and AddPlacementCandidate then accepts no enemy.
    const VXGeoVector2D d = Between(l, r);
    AddPlacementCandidate(k, Moved(l, d * 0.5f), d.GetRotated90(false, 1.0f), left, right);
}

// Adds one record for each enemy that can be fought from the place, so the same spot may be rated
// several times with different opponents. No enemy in reach and in front means no record.
void TFArtificialMalignity::AddPlacementCandidate(std::vector<TFFightPlacement>& k, const TFMapLocation& place,
                                                  const VXGeoVector2D& direction, TFElementActorHuman* left,
                                                  TFElementActorHuman* right)
{
    if (seenEnemies.GetCount() == 0 || !IsStraightWalkFree(place))
        return;
    TFElementActorHuman& actor = Actor();
    const float reach = SwordParameter(actor, 3);
    const TFMapLocation here = GetElementLocation(&actor, 0);
    for (const TFElementHandle& handle : seenEnemies)
    {
        TFElementActorHuman* enemy = HumanOf(handle.Get());
        if (!enemy)
            continue;
        const VXGeoVector2D v = Between(place, GetElementLocation(enemy, 0));
        // An enemy exactly to the side gives a dot product of zero and is refused along with those
        // behind, since the soldier is to keep the front of the line.
        if (v.GetMaxNorm(1.0f) >= reach || v.GetSquareLength(1.0f) >= reach * reach || v.DotProduct(direction) <= 0.0f)
            continue;
        TFFightPlacement record;
        record.actor = &actor;
        record.location = place;
        SetPlacementOpponent(record, enemy);
        // A shift of 3 or less counts as already standing there and costs no walk.
        record.mustMove = Between(here, place).GetMaxNorm(1.0f) > 3.0f ? 1 : 0;
        record.formation = 1;
        record.leftNeighbour = left;
        record.rightNeighbour = right;
        // Puts formation places ahead of ordinary ones unless the strike ratings differ by more.
        // ScorePlacement multiplies it with the rest by 1.5, so it weighs 750.
        record.bonus = 500;
        k.push_back(record);
    }
}

// Offers one of three things: fighting from the present spot, a place at a passage, or a ring of
// places at sword reach. It can also add nothing, when the enemy is the current target and
// layerObject is set.
void TFArtificialMalignity::AddCandidatesAroundOpponent(std::vector<TFFightPlacement>& k, TFElementActorHuman* enemy)
{
    TFElementActorHuman& actor = Actor();
    const float reach = SwordParameter(actor, 1);
    // Lies outside 0 to 15, so no direction of the ring is left out unless it is replaced below.
    u16 skipped = 666;
    if (enemy->IsLinked(&actor))
    {
        // This enemy is already linked to the soldier without being his target, so he can turn to
        // him where he stands and no ring is needed.
        if (enemy != personTarget.Get())
        {
            TFFightPlacement record;
            record.actor = &actor;
            record.location = GetElementLocation(&actor, 0);
            SetPlacementOpponent(record, enemy);
            k.push_back(record);
            return;
        }
        if (layerObject)
            return;
        // The ring place for this direction is roughly where he stands already, and that spot is
        // covered by entry 0.
        skipped = FacingOf(&actor);
    }
    const TFMapLocation at = GetElementLocation(enemy, 0);
    if (TFJumpLine* passage = actor.FindAttackPosition(enemy); passage && layerObject)
    {
        // The place on our edge of the passage facing the enemy's projection on its far edge.
        const TFJumpLine* far = passage->partner ? passage->partner : passage;
        const VXGeoSegment2D& s = far->segment;
        const float t = s.GetProjectionRatio(VXGeoPoint2D(at.x, at.y));
        // The distance along the far edge is measured off backwards from p2 of the near one: a
        // ratio of 0.25 on a far edge of 80 gives 20, so the place lies 20 from p2 towards p1.
        const float l = t * VXGeoVector2D(s.p1, s.p2).GetLength(1.0f);
        VXGeoVector2D u(passage->segment.p1, passage->segment.p2);
        u.Normalize(1.0f);
        TFFightPlacement record;
        record.actor = &actor;
        record.location.x = passage->segment.p2.x - l * u.x;
        record.location.y = passage->segment.p2.y - l * u.y;
        // This place is not derived from another location, so sector and layer have to be set by
        // hand from the passage.
        record.location.sector = passage->GetStartArea();
        record.location.layer = passage->layer;
        SetPlacementOpponent(record, enemy);
        record.mustMove = 1;
        record.crossing = passage;
        k.push_back(record);
        return;
    }
    for (u16 d = 0; d < 16; ++d)
    {
        if (d == skipped)
            continue;
        VXGeoVector2D v = UnitOf(d) * reach;
        v.y *= kPlacementIso;
        // The vector points from the place to the enemy, so it is subtracted; a soldier standing
        // there and facing d looks straight at him.
        const TFMapLocation place = Moved(at, -v);
        if (!IsStraightWalkFree(place))
            continue;
        TFFightPlacement record;
        record.actor = &actor;
        record.location = place;
        SetPlacementOpponent(record, enemy);
        record.mustMove = 1;
        k.push_back(record);
    }
}

// Marks which records mean a change of opponent, then removes or marks down places too far off,
// too close to someone or within reach of further enemies.
void TFArtificialMalignity::PenaliseCrowdedCandidates(std::vector<TFFightPlacement>& k)
{
    TFElementActorHuman& actor = Actor();
    TFElementActorHuman* keep = FirstLinkOf(&actor);
    // If the soldier is the only one linked to his opponent he has to stay with him, and records
    // for others are dropped. Once a second fighter is linked he is free to change.
    if (keep && keep->links.size() > 1)
        keep = nullptr;
    const TFMapLocation here = GetElementLocation(&actor, 0);
    TFElement* target = personTarget.Get();
    for (size_t i = 0; i < k.size();)
    {
        TFFightPlacement& c = k[i];
        c.newOpponent = c.opponent != target ? 1 : 0;
        // The distance limit is 200, compared as a square. An opponent is checked for validity
        // only when he would be a new one.
        bool bad = (keep && c.opponent != keep) || Between(here, c.location).GetSquareLength(1.0f) > 40000.0f ||
                   (c.newOpponent && !IsValidTarget(c.opponent));
        for (const TFElementHandle& handle : seenEnemies)
        {
            if (bad)
                break;
            TFElementActorHuman* enemy = HumanOf(handle.Get());
            if (!enemy)
                continue;
            const u32 d = static_cast<u32>(Between(GetElementLocation(enemy, 0), c.location).GetMaxNorm(1.0f));
            // The distance is cut to a whole number, so 19.9 is too close and 20 is not. Each
            // enemy other than the opponent who can reach the place costs 20: two of them turn a
            // bonus of 500 into 460.
            if (d < 20)
                bad = true;
            else if (enemy != c.opponent && static_cast<float>(d) < SwordParameter(*enemy, 2))
                c.bonus = static_cast<i16>(c.bonus - 20);
        }
        // Places at a passage skip this test; elsewhere another human within 10 rules the place
        // out.
        if (!c.crossing && !bad)
            for (const TFElementHandle& handle : humans)
            {
                TFElementActorHuman* h = HumanOf(handle.Get());
                if (h && h != &actor && Between(GetElementLocation(h, 0), c.location).GetMaxNorm(1.0f) < 10.0f)
                {
                    bad = true;
                    break;
                }
            }
        if (!bad)
            ++i;
        else if (i == 0)
        {
            // The present place must stay in the list as the fallback, so instead of being erased
            // it is marked down heavily and wins only if the others are worse still.
            c.bonus = static_cast<i16>(c.bonus - 1000);
            ++i;
        }
        else
            k.erase(k.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// --- The rating ---

i16 TFArtificialMalignity::RateStrikeChance(TFFightPlacement& record)
{
    // The rating is stored in the record on first use, since RateStrikeBalance asks for the same
    // enemies again for every candidate.
    if (record.strikeRating != TFFightPlacement::kNotRated)
        return static_cast<i16>(record.strikeRating);
    TFElementActorHuman* actor = record.actor;
    if (!record.opponent || !actor)
    {
        record.strikeRating = 0;
        return 0;
    }
    const VXGeoVector2D f = UnitOf(record.opponentFacing);
    VXGeoVector2D w = Between(record.location, record.opponentLocation);
    w.y *= kPlacementUnIso;
    const float q = w.GetSquareLength(1.0f);
    // The vector runs from attacker to opponent, so a positive product means that the opponent
    // looks away from the attacker.
    const bool behind = f.DotProduct(w) > 0.0f;
    const TFSword* sword = actor->GetSword();
    const float reach = SwordParameter(*actor, 2);
    if (!sword || reach * reach < q)
    {
        record.strikeRating = 0;
        return 0;
    }
    const TFSword* guard = record.opponent->GetSword();
    const float factor = TFElementActorNPC::GetDamageFactor(actor);
    const u16 parry = sword->GetWeaponParameter(9);
    const VXGeoVector3D defender(record.opponentLocation.x, record.opponentLocation.y, 0.0f);
    const VXGeoVector3D attacker(record.location.x, record.location.y, 0.0f);
    u32 sum = 0;
    for (u32 t = 0; t < 9; ++t)
    {
        const u16 lo = sword->GetThrustValue12(t), hi = sword->GetThrustValue14(t);
        // The squares are taken in 16 bits, as the thrust table was designed against.
        const u16 lo2 = static_cast<u16>(lo * lo), hi2 = static_cast<u16>(hi * hi);
        // A thrust counts only when the distance lies strictly between its two limits, all
        // compared as squares: at 30 with limits 20 and 40 the test is 400 < 900 < 1600.
        if (!(static_cast<float>(lo2) < q && static_cast<float>(hi2) > q))
            continue;
        const u16 p = guard ? guard->GetGuard(defender, record.opponentFacing, attacker,
                                              static_cast<i32>(sword->GetThrustSide(t)))
                            : 0;
        // The guard takes its percentage off the thrust's value: a guard of 30 against a value of
        // 50 leaves 35. Without a sword the opponent has no guard, and the full value counts.
        sum += static_cast<u32>((100.0f - p) * sword->GetThrustScaledValue(t, factor) * 0.01f);
        sum += static_cast<u32>((100.0f - parry) * sword->GetThrustValue8(t) * 0.01f);
    }
    // Divided by all nine thrusts and not just those in range, so a place where more of them reach
    // rates higher: a sum of 180 gives 20 however many added to it.
    u16 rating = static_cast<u16>(static_cast<u16>(sum) / 9);
    if (behind)
    {
        // The skill is that of the soldier who is choosing, not of the attacker in the record. At
        // 50 he fears an enemy at someone's back, for 3000, but does not yet see the gain of 5000
        // for his own side.
        const bool enemy = actor->GetSide() != Actor().GetSide();
        const u16 skill = GetSkillValue();
        if (enemy && skill > 30)
            rating = static_cast<u16>(rating + 3000);
        else if (!enemy && skill > 70)
            rating = static_cast<u16>(rating + 5000);
    }
    record.strikeRating = rating;
    // The sum was cut to 16 bits, so the rating is at most 65535 / 9 = 7281 plus 5000, which fits
    // the signed result.
    return static_cast<i16>(rating);
}

// What the fighter can do from his place less what the enemies fighting him can do in return: a
// chance of 40 against enemies rated 15 and 30 gives -5.
i32 TFArtificialMalignity::RateStrikeBalance(TFFightPlacement& record, std::vector<TFFightPlacement>& enemies)
{
    i32 r = RateStrikeChance(record);
    for (TFFightPlacement& x : enemies)
        if (x.opponent == record.actor)
            r -= RateStrikeChance(x);
    return r;
}

i32 TFArtificialMalignity::ScorePlacement(TFFightPlacement& c, std::vector<TFFightPlacement>& allies,
                                          std::vector<TFFightPlacement>& enemies)
{
    auto facingToCandidate = [&c]
    { return static_cast<u16>(Between(c.opponentLocation, c.location).GetDirection16(0.573576f) & 15); };
    // An enemy already fighting this soldier will turn with him, so he is taken to face the new
    // place. This has to precede the rating, or walking round him would earn the bonus for a
    // strike from behind.
    for (const TFFightPlacement& b : enemies)
        if (b.opponent == c.actor && c.opponent == b.actor)
            c.opponentFacing = facingToCandidate();
    const float walk =
        c.mustMove ? static_cast<float>(static_cast<u32>(Between(GetElementLocation(&Actor(), 0), c.location).GetMaxNorm(1.0f)))
                   : 0.0f;
    // A tenth of the walked distance is taken off, so 80 costs 8 and decides only between places
    // rated nearly alike.
    const i32 own = static_cast<i32>(static_cast<float>(RateStrikeBalance(c, enemies) + c.bonus) - walk * 0.1f);
    i32 helped = 0;
    for (TFFightPlacement& a : allies)
    {
        if (a.actor == &Actor())
            continue;
        for (const TFFightPlacement& b : enemies)
            if (b.opponent == c.actor && b.actor == a.opponent)
                a.opponentFacing = facingToCandidate();
        const i32 r = RateStrikeBalance(a, enemies);
        helped += r;
        // A comrade who is losing counts extra: a balance of -10 enters the sum as -60.
        if (r < 0)
            helped -= 50;
    }
    i32 unattended = 0;
    for (const TFElementHandle& handle : seenEnemies)
    {
        const TFElementActorHuman* enemy = HumanOf(handle.Get());
        // An enemy nobody else fights costs 1000 unless this record takes him on, which draws free
        // soldiers towards unattended enemies.
        if (enemy && enemy->fighterCount == 0 && enemy != c.opponent)
            unattended -= 1000;
    }
    // The soldier's own prospects weigh half as much again as the rest: own 100, helped -60 and
    // one unattended enemy give 150 - 1060 = -910.
    return static_cast<i32>(static_cast<float>(own) * 1.5f + static_cast<float>(unattended + helped));
}
