/*
 * Finds a chain of passages from an actor's motion area to a goal sector or door. Seed clears the
 * last search and puts the usable start passages on the open list; the shared Expand loop then
 * takes the lowest total, tries its connections and links each improved neighbour to its
 * predecessor; BuildRoute follows those links back from the goal. Seed must run before either
 * expansion, which works on whatever m_open and the passages' fields hold.
 */
#include "game/world/TFRouteSearch.h"

#include "game/world/TFDoor.h"
#include "game/world/TFDoorConnection.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPassage.h"
#include "game/world/TFSectorMotionArea.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{

float Distance(const VXGeoPoint2D& a, const VXGeoPoint2D& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Direction 1 crosses from side A to side B, any other value from B to A.
const TFSector* ExitSector(const TFPassage& p)
{
    return p.searchDirection == 1 ? p.sectorB : p.sectorA;
}

const VXGeoPoint2D& ExitPoint(const TFPassage& p)
{
    return p.searchDirection == 1 ? p.pointB : p.pointA;
}

TFPassage* OtherEnd(const TFDoorConnection& k, const TFPassage* p)
{
    return k.door0 == p ? k.door1 : k.door0;
}

// What the two expansions differ in: the goal test, the estimate's target and whether a
// passage's own cost counts on the way.
template <typename IsGoal>
TFPassage* Expand(TFIndexedList<TFPassage*>& open, TFRouteSearch& search, const TFPassageUser& actor,
                  const VXGeoPoint2D& goal, bool addOwnCost, u32 expandMode, IsGoal isGoal)
{
    while (!open.IsEmpty())
    {
        // The front has the lowest total. The goal is tested on removal, not on insertion, so a
        // cheaper way into it found meanwhile can still win.
        TFPassage* l = *open.GetAt(0);
        open.RemoveAt(0);
        if (isGoal(*l))
            return l;
        const TFSector* exit = ExitSector(*l);
        const bool forward = l->searchDirection == 1;
        for (TFDoorConnection* k : forward ? l->connectionsB : l->connectionsA)
        {
            if (k == l->predecessor)
                continue;
            // When both ends share the sector l was entered from, the hop is dropped, as it would
            // turn straight back there.
            if (forward ? k->door0->sectorA == k->door1->sectorA : k->door0->sectorB == k->door1->sectorB)
                continue;
            TFPassage* n = OtherEnd(*k, l);
            const float g = l->costSoFar + k->cost + (addOwnCost ? l->cost : 0.0f);
            // Only a strictly lower cost reopens a visited passage; at equal cost the first
            // predecessor stays.
            if (n->visited && !(g < n->costSoFar))
                continue;
            n->predecessor = k;
            n->costSoFar = g;
            // n is crossed away from the sector l leads into: if that is its B side, it runs from
            // B to A.
            n->searchDirection = n->sectorB == exit ? 0 : 1;
            if (!n->visited)
                n->estimate = Distance(ExitPoint(*n), goal);
            // The estimate starts at n's exit, so its own cost is added here: cost 2, estimate 10
            // and g 5 give 17, while costSoFar stays 5.
            n->total = n->cost + n->estimate + g;
            n->visited = 1;
            // A refused passage keeps what it learnt but is never expanded.
            if (n->CanPass(n->searchDirection, actor, 0, 0, expandMode))
                search.InsertIntoOpenList(n);
        }
    }
    return nullptr;
}

} // namespace

void TFRouteSearch::ResetRouteSearch()
{
    m_open.Clear();
    for (TFPassage* p : m_grid.GetDoors())
    {
        // Clearing these two fields is enough, since the others are read only after the new search
        // has set them along with visited.
        p->visited = 0;
        p->predecessor = nullptr;
    }
}

// Scans for the first entry whose total is not lower: 7 goes between 5 and 9. A passage whose
// total has dropped can be inserted ahead of its old entry, which stays in the list.
void TFRouteSearch::InsertIntoOpenList(TFPassage* passage)
{
    if (m_open.IsEmpty())
    {
        m_open.Append(passage);
        return;
    }
    if (passage->total <= (*m_open.GetAt(0))->total)
    {
        m_open.InsertAt(passage, 0);
        return;
    }
    for (i32 i = 1; i < m_open.GetCount(); ++i)
    {
        TFPassage* entry = *m_open.GetAt(i);
        // Everything before it has a lower total, so its present place is still right and no
        // second entry is needed.
        if (entry == passage)
            return;
        if (passage->total <= entry->total)
        {
            m_open.InsertAt(passage, i);
            return;
        }
    }
    m_open.Append(passage);
}

void TFRouteSearch::Seed(const TFPassageUser& actor, const VXGeoPoint2D& start, const TFSectorMotionArea& startArea,
                         const VXGeoPoint2D& goal, u32 mode)
{
    ResetRouteSearch();
    // The two lists run in parallel, a passage and the side it is entered from; the shorter one
    // sets the count.
    const i32 count = std::min(startArea.doors.GetCount(), startArea.doorFlags.GetCount());
    auto door = startArea.doors.begin();
    auto side = startArea.doorFlags.begin();
    for (i32 i = 0; i < count; ++i, ++door, ++side)
    {
        TFPassage* p = *door;
        const u8 d = *side;
        if (!p->CanPass(d, actor, 1, 0, mode))
            continue;
        p->visited = 1;
        p->predecessor = nullptr;
        p->searchDirection = d == 1 ? 1 : 0;
        p->costSoFar = Distance(start, d == 1 ? p->pointA : p->pointB);
        p->estimate = Distance(goal, ExitPoint(*p));
        p->total = p->cost + p->estimate + p->costSoFar;
        InsertIntoOpenList(p);
    }
}

TFPassage* TFRouteSearch::SearchRoute(const TFPassageUser& actor, const VXGeoPoint2D& goal,
                                      const TFSector* goalSector, u32 expandMode)
{
    return Expand(m_open, *this, actor, goal, true, expandMode,
                  [goalSector](const TFPassage& p) { return ExitSector(p) == goalSector; });
}

TFPassage* TFRouteSearch::SearchRouteToDoor(const TFPassageUser& actor, const TFDoor& goalDoor, u32 expandMode)
{
    // A passage's own cost is left out of the cost so far here, though it still counts in the
    // totals that order the list.
    return Expand(m_open, *this, actor, goalDoor.position, false, expandMode,
                  [&goalDoor](const TFPassage& p) { return &p == &goalDoor; });
}

bool TFRouteSearch::BuildRoute(TFIndexedList<TFPassage*>& route, TFPassage* last, u32 limit)
{
    route.InsertAt(last, 0);
    u32 steps = 0;
    // With limit 100 the check passes for steps 0 to 100, so 101 predecessors join the last
    // passage, 102 in all; one more gives false.
    for (TFPassage* p = last; p->predecessor;)
    {
        if (steps > limit)
            return false;
        ++steps;
        p = OtherEnd(*p->predecessor, p);
        route.InsertAt(p, 0);
    }
    return true;
}

bool TFRouteSearch::FindRoute(TFIndexedList<TFPassage*>& route, const TFPassageUser& actor, const VXGeoPoint2D& start,
                              const TFSectorMotionArea& startArea, const VXGeoPoint2D& goal,
                              const TFSector* goalSector, u32 mode)
{
    Seed(actor, start, startArea, goal, mode);
    // Only the start area's passages see the caller's mode: a reinforcement point can only
    // begin a route.
    TFPassage* last = SearchRoute(actor, goal, goalSector, 0);
    return last && BuildRoute(route, last, 100);
}

bool TFRouteSearch::FindRouteToDoor(TFIndexedList<TFPassage*>& route, const TFPassageUser& actor,
                                    const VXGeoPoint2D& start, const TFSectorMotionArea& startArea,
                                    const TFDoor& goalDoor, u32 mode)
{
    Seed(actor, start, startArea, goalDoor.position, mode);
    TFPassage* last = SearchRouteToDoor(actor, goalDoor, mode);
    // Predecessors only ever lower a non-negative cost, so their chain cannot close on itself.
    return last && BuildRoute(route, last, UINT32_MAX);
}

bool TFFastFindGrid::FindRoute(TFIndexedList<TFPassage*>& route, const TFPassageUser& actor,
                               const VXGeoPoint2D& start, const TFSectorMotionArea& startArea,
                               const VXGeoPoint2D& goal, const TFSector* goalSector, u32 mode)
{
    return TFRouteSearch(*this).FindRoute(route, actor, start, startArea, goal, goalSector, mode);
}

bool TFFastFindGrid::FindRouteToDoor(TFIndexedList<TFPassage*>& route, const TFPassageUser& actor,
                                     const VXGeoPoint2D& start, const TFSectorMotionArea& startArea,
                                     const TFDoor& goalDoor, u32 mode)
{
    return TFRouteSearch(*this).FindRouteToDoor(route, actor, start, startArea, goalDoor, mode);
}
