// The phalanx: the head of a shield line shares the enemies seen along it, turns the line to face
// the enemy, now and then advances it, and breaks it up when the enemy comes close or round it.
// Links may come from a save: every walk along them stops at a soldier met twice.

#include "game/ai/TFArtificialMalignity.h"

#include "game/campaign/TFRandom.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPositionInterface.h"

#include <algorithm>
#include <vector>

namespace
{

// Runs a line of soldiers linked by leftNeighbour and rightNeighbour as one body. UpdatePhalanx
// may be called on each member, but past the check for a close enemy only the one without a left
// neighbour goes on to act for the line. He first calls ShareChainEnemies, which gives the members
// one common enemy list and target, and then compares the line's facing with the enemy's direction
// to choose between standing, advancing, re-forming and LeavePhalanx. New places travel through
// each member's group fields, followed by an instruction event.
constexpr float kPhalanxSpacing = 25.0f;
constexpr float kPhalanxAdvance = 70.0f;

u16 PhalanxDirectionBetween(const VXGeoPoint2D& from, const VXGeoPoint2D& to)
{
    return VXGeoVector2D(to.x - from.x, to.y - from.y).GetDirection16(TFArtificialMalignity::kIso);
}

} // namespace

// Counts the soldier it is called on and looks only rightwards, so it covers the whole line only
// from the left end, which is where UpdatePhalanx calls it.
bool TFArtificialMalignity::IsChainCoveringArcher()
{
    std::vector<TFArtificialMalignity*> seen;
    for (TFArtificialMalignity* m = this; m && std::find(seen.begin(), seen.end(), m) == seen.end();
         m = SoldierMindOf(m->rightNeighbour.Get()))
    {
        if (m->coveredArcher.IsSet())
            return true;
        seen.push_back(m);
    }
    return false;
}

// True when a seen enemy stands a quarter turn or more away from the given direction, on either
// side or behind.
bool TFArtificialMalignity::IsEnemyOutsideFront(const TFMapLocation& location, u16 direction)
{
    for (const TFElementHandle& handle : seenEnemies)
        if (TFElement* e = handle.Get())
        {
            // The mask wraps the difference into 0 to 15, so both sides are treated alike. With
            // direction 0, an enemy at 3 gives 13 and is inside the front, while one at 4 gives 12
            // and is outside.
            const u32 off = static_cast<u32>(direction - PhalanxDirectionBetween({location.x, location.y}, e->GetPlacement().mapPoint)) & 15;
            if (off >= 4 && off <= 12)
                return true;
        }
    return false;
}

// Works in two passes: it first gathers from every member, then hands the finished list back to
// all, so nobody is left with a partial list. On return the first entry is the common target, and
// an empty list clears every member's target.
void TFArtificialMalignity::ShareChainEnemies(TFIndexedList<TFElementHandle>& list, const VXGeoPoint2D& point)
{
    // The line's members from here rightwards, each once.
    std::vector<TFArtificialMalignity*> chain;
    for (TFArtificialMalignity* m = this; m && std::find(chain.begin(), chain.end(), m) == chain.end();
         m = SoldierMindOf(m->rightNeighbour.Get()))
        chain.push_back(m);
    for (TFArtificialMalignity* m : chain)
    {
        TFElementActorHuman& actor = m->Actor();
        // The index moves on only when an entry is kept, because RemoveAt brings the next entry to
        // the same index. Members thus also lose entries that are gone, unavailable, out of sight
        // or on their own side.
        for (i32 i = 0; i < m->seenEnemies.GetCount();)
        {
            TFElement* e = m->seenEnemies.GetAt(i)->Get();
            TFElementActorHuman* h = HumanOf(e);
            if (h && h->IsAvailable() && m->owner->HasLineOfSight(e) && h->GetSide() != actor.GetSide())
            {
                list.AddUnique(TFElementHandle(e));
                ++i;
            }
            else
                m->seenEnemies.RemoveAt(i);
        }
        // Whoever is in clear sight counts, noticed by the member yet or not.
        std::vector<TFElement*> known;
        m->owner->CollectDetectables(0, known);
        for (TFElement* e : known)
            if (e && m->owner->HasClearSightTo(e) && !e->IsDead() && !TFElementActorHuman::IsDown(e))
                list.AddUnique(TFElementHandle(e));
    }
    if (!list.IsEmpty())
    {
        // Distance is taken from halfway between the given point and the last member, so the
        // target suits the line as a whole: with ends at (0, 0) and (100, 0) it is measured from
        // (50, 0).
        const VXGeoPoint2D& end = chain.back()->Actor().GetPlacement().mapPoint;
        const VXGeoPoint2D middle((point.x + end.x) * 0.5f, (point.y + end.y) * 0.5f);
        u16 best = 65432;
        i32 nearest = -1;
        for (i32 i = 0; i < list.GetCount(); ++i)
        {
            TFElement* e = list.GetAt(i)->Get();
            if (!e)
                continue;
            const VXGeoPoint2D& at = e->GetPlacement().mapPoint;
            // The vertical difference is divided by kIso to bring it to the same scale as the
            // horizontal one before the larger of the two is used.
            const float dx = std::fabs(at.x - middle.x), dy = std::fabs(at.y - middle.y) / kIso;
            const u16 d = static_cast<u16>(static_cast<u32>(std::max(dx, dy)));
            if (d < best)
            {
                best = d;
                nearest = i;
            }
        }
        // Only the first place matters, so this is a swap and not a sort. Index 0 needs no move,
        // and -1 means that no entry was picked.
        if (nearest > 0)
            std::swap(*list.GetAt(0), *list.GetAt(nearest));
    }
    for (TFArtificialMalignity* m : chain)
    {
        // The check avoids assigning a list to itself should the caller pass a member's own
        // seenEnemies.
        if (&m->seenEnemies != &list)
            m->seenEnemies = list;
        m->personTarget.Set(list.IsEmpty() ? nullptr : list.GetAt(0)->Get());
    }
}

// The two flags choose which sides break up along with this soldier, who leaves in any case. The
// enemy list is shared only when the left side goes.
void TFArtificialMalignity::LeavePhalanx(bool goRight, bool goLeft)
{
    // The break-up runs outward and comes back: the head shares the enemies while the links still
    // stand, then each member leaves from the ends of the line inward, this soldier last. Each one
    // clears his links, so the next one to decide is no longer linked to him.
    std::vector<TFArtificialMalignity*> seen{this};
    std::vector<TFArtificialMalignity*> lefts;
    if (goLeft)
    {
        for (TFArtificialMalignity* m = SoldierMindOf(leftNeighbour.Get());
             m && std::find(seen.begin(), seen.end(), m) == seen.end(); m = SoldierMindOf(m->leftNeighbour.Get()))
        {
            seen.push_back(m);
            lefts.push_back(m);
        }
        // Sharing runs only rightwards, so it has to start at the leftmost member to reach the
        // whole line. The local list is just the working store; the results stay in the members.
        TFArtificialMalignity* head = lefts.empty() ? this : lefts.back();
        TFIndexedList<TFElementHandle> list;
        head->ShareChainEnemies(list, head->Actor().GetPlacement().mapPoint);
    }
    std::vector<TFArtificialMalignity*> rights;
    // Both walks use the same seen list, so a soldier reached from both sides is told to leave
    // only once.
    if (goRight)
        for (TFArtificialMalignity* m = SoldierMindOf(rightNeighbour.Get());
             m && std::find(seen.begin(), seen.end(), m) == seen.end(); m = SoldierMindOf(m->rightNeighbour.Get()))
        {
            seen.push_back(m);
            rights.push_back(m);
        }
    auto leave = [](TFArtificialMalignity* m)
    {
        // Links and partners go before TakeCombatDecision, so the decision is made by a soldier
        // who no longer belongs to a line.
        m->rightNeighbour.Clear();
        m->leftNeighbour.Clear();
        m->Actor().SetSecondPartner(static_cast<TFElementActorHuman*>(nullptr));
        m->Actor().SetFirstPartner(static_cast<TFElementActorHuman*>(nullptr));
        m->phalanxFlag = 1;
        m->TakeCombatDecision();
    };
    // For a line A, B, C, D broken up from B on both sides, lefts holds A and rights holds C, D,
    // so they leave in the order A, D, C, B.
    for (auto m = lefts.rbegin(); m != lefts.rend(); ++m)
        leave(*m);
    for (auto m = rights.rbegin(); m != rights.rend(); ++m)
        leave(*m);
    leave(this);
}

// Returns true when it broke up the line, looked for another enemy or sent out new places, and
// false when the line stays as it is. Targets and enemy lists may have been updated even on false.
bool TFArtificialMalignity::UpdatePhalanx()
{
    SetEmoticon(0);
    TFElementActorHuman* close = ChooseEnemy(0);
    // Compared as a square, so the limit is 100: an enemy at 99 breaks the line, one at exactly
    // 100 does not. This stands before the left-neighbour check so that each member can raise the
    // alarm.
    if (close && GetSquaredDistanceTo(close) < 10000.0f)
    {
        LeavePhalanx(true, true);
        return true;
    }
    if (leftNeighbour.IsSet())
        return false;
    TFIndexedList<TFElementHandle> shared;
    ShareChainEnemies(shared, Actor().GetPlacement().mapPoint);
    if (seenEnemies.IsEmpty())
    {
        ChooseNextEnemy(0);
        return true;
    }
    Actor().UpdateSightObstacle();
    std::vector<TFArtificialMalignity*> members;
    for (TFArtificialMalignity* m = this; m && std::find(members.begin(), members.end(), m) == members.end();
         m = SoldierMindOf(m->rightNeighbour.Get()))
    {
        members.push_back(m);
        m->personTarget.Set(personTarget.Get());
    }
    // A line with a member still in another substate is left alone, so new places are not handed
    // out until the previous move has ended for all.
    for (TFArtificialMalignity* m : members)
        if (m->substate != SubstateAttackingPhalanx)
            return false;
    const size_t n = members.size();
    TFElement* enemy = personTarget.Get();
    TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
    if (n < 2 || !enemy || !grid)
        return false;
    auto at = [&](size_t i) { return members[i]->Actor().GetPlacement().mapPoint; };
    TFArtificialMalignity* middle = members[n / 2];
    const VXGeoPoint2D mid = at(n / 2);
    const u16 dirE = PhalanxDirectionBetween(mid, enemy->GetPlacement().mapPoint);
    // Index 0 is the left end, so the direction from the right end to the left end plus a quarter
    // turn is the way the line faces: 12 gives (12 + 4) & 15 = 0.
    const u16 facing = static_cast<u16>((PhalanxDirectionBetween(at(n - 1), at(0)) + 4) & 15);
    // The turn still needed, wrapped to 0 to 15. Facing 15 and enemy direction 1 give 2, one step
    // too many to count as facing him.
    const u32 d = static_cast<u32>(dirE - facing) & 15;
    TFPositionInterface& head = Actor().GetPlacement();
    const u16 layer = middle->Actor().GetPlacement().layer;
    // Places from `origin` in steps, in the sector and on the floor of the member they were
    // measured from.
    auto send = [&](const VXGeoPoint2D& origin, const VXGeoVector2D& step, TFArtificialMalignity* from) {
        for (size_t i = 0; i < n; ++i)
        {
            TFArtificialMalignity* m = members[i];
            // Checked again inside the loop, since handling the event for one member can change
            // the substate of a later one.
            if (m->substate != SubstateAttackingPhalanx)
                continue;
            m->groupLocation = GetElementLocation(&from->Actor(), 0);
            m->groupLocation.x = origin.x + step.x * static_cast<float>(i);
            m->groupLocation.y = origin.y + step.y * static_cast<float>(i);
            m->groupDirection = dirE;
            m->groupToLocation = 1;
            // The event carries no place itself, so the group fields above have to be filled in
            // before it is handled.
            TFStimulus call(CallInstruction);
            m->HandleEvent(&call);
        }
    };
    if (d == 0 || d == 1 || d == 15)
    {
        if (IsEnemyOutsideFront(GetElementLocation(&middle->Actor(), 0), dirE))
        {
            LeavePhalanx(true, true);
            return true;
        }
        // While an archer is covered the line holds its ground and no random number is drawn;
        // otherwise it advances about one time in three.
        if (IsChainCoveringArcher() || TFRandom::Next() % 3 != 0)
            return false;
        const VXGeoPoint2D& e = enemy->GetPlacement().mapPoint;
        VXGeoVector2D a(e.x - mid.x, e.y - mid.y);
        a.Normalize(kIso);
        a = a * kPhalanxAdvance;
        VXGeoVector2D s = a.GetRotated90(true, 1.0f);
        s.Normalize(kIso);
        s = s * kPhalanxSpacing;
        // Index n / 2 is the middle, so n / 2 members stand before it and n - n / 2 - 1 after it.
        // Five give two spacings each way, 50 and 50; four give 50 on the left and 25 on the
        // right.
        const float k = static_cast<float>(n / 2);
        const VXGeoPoint2D m2(mid.x + a.x, mid.y + a.y);
        const VXGeoPoint2D p0(m2.x - s.x * k, m2.y - s.y * k);
        const float after = static_cast<float>(n - n / 2 - 1);
        const VXGeoPoint2D p1(m2.x + s.x * after, m2.y + s.y * after);
        const VXGeoBoundingBox2D foot = head.GetFootprint(0);
        // The new line must be free from end to end, but only one of the three ways forward, from
        // the left end, the right end or the middle, has to be open.
        if (!grid->CanMoveStraight(p0, p1, layer, foot) ||
            !(grid->CanMoveStraight(at(0), p0, layer, foot) || grid->CanMoveStraight(at(n - 1), p1, layer, foot) ||
              grid->CanMoveStraight(mid, m2, layer, foot)))
            return false;
        send(p0, s, middle);
        return true;
    }
    VXGeoVector2D s;
    s.SetDirection16(static_cast<u8>((dirE + 4) & 15), kIso);
    s = s * kPhalanxSpacing;
    for (size_t i = 0; i < n; ++i)
    {
        // The anchor is the member who keeps his place while the rest swing round him. Turns of 2
        // to 8 try the right end first, larger ones the left end: with four members, 3 tries 3, 2,
        // 1, 0 and 12 tries 0, 1, 2, 3.
        const size_t j = d >= 2 && d <= 8 ? n - 1 - i : i;
        // Steps back from the anchor to where index 0 must stand. With index 2 at (100, 100) and a
        // step of (25, 0) that is (50, 100), and two steps on the anchor gets his own place again.
        const VXGeoPoint2D o(at(j).x - s.x * static_cast<float>(j), at(j).y - s.y * static_cast<float>(j));
        const VXGeoPoint2D end(o.x + s.x * static_cast<float>(n - 1), o.y + s.y * static_cast<float>(n - 1));
        // The re-formed line lies on the anchor's floor.
        const u16 anchorLayer = members[j]->Actor().GetPlacement().layer;
        if (grid->CanMoveStraight(o, end, anchorLayer, head.GetFootprint(0)))
        {
            send(o, s, members[j]);
            return true;
        }
    }
    // With no anchor that leaves room for the turned line, it breaks up instead of standing with
    // the enemy off its front.
    LeavePhalanx(true, true);
    return true;
}
