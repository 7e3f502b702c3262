#pragma once

#include "VXLibNG/TFIndexedList.h"
#include "VXLibNG/VXGeoPoint2D.h"

class TFDoor;
class TFFastFindGrid;
class TFPassage;
class TFPassageUser;
class TFSector;
class TFSectorMotionArea;

// The chain of passages (doors, gates, jumps) an actor must go through to reach another sector:
// a best-first search over the grid's passages, from the motion area the actor stands in. The
// search fields live in the passages themselves (so searches never overlap: main thread only,
// each runs to its end within one call) and keep their values until the next search.
//
// Open list: sorted by total, a newly inserted passage before the equal totals already there,
// so the most recent of equal totals comes out first.
class TFRouteSearch
{
public:
    explicit TFRouteSearch(TFFastFindGrid& grid) : m_grid(grid) {}

    // The route to the sector that holds the goal. True when found; `route` (emptied by the
    // caller) receives the passages in walking order, at most 102: a longer chain answers false
    // with the last 102 passages in the list. `mode` reaches only the start area's passages.
    bool FindRoute(TFIndexedList<TFPassage*>& route, const TFPassageUser& actor, const VXGeoPoint2D& start,
                   const TFSectorMotionArea& startArea, const VXGeoPoint2D& goal, const TFSector* goalSector,
                   u32 mode);
    // The same, ending at the door itself; every hop is tested with `mode`, and the chain has no
    // length limit.
    bool FindRouteToDoor(TFIndexedList<TFPassage*>& route, const TFPassageUser& actor, const VXGeoPoint2D& start,
                         const TFSectorMotionArea& startArea, const TFDoor& goalDoor, u32 mode);

    // Empties the open list and forgets what every passage of the grid learnt in the last search.
    void ResetRouteSearch();
    void InsertIntoOpenList(TFPassage* passage);
    // The expansion loops over a seeded open list: the passage that reaches the goal, or null.
    TFPassage* SearchRoute(const TFPassageUser& actor, const VXGeoPoint2D& goal, const TFSector* goalSector,
                           u32 expandMode);
    TFPassage* SearchRouteToDoor(const TFPassageUser& actor, const TFDoor& goalDoor, u32 expandMode);

    const TFIndexedList<TFPassage*>& GetOpenList() const { return m_open; }

private:
    // Seeds the open list with the start area's passages that the actor may leave through.
    void Seed(const TFPassageUser& actor, const VXGeoPoint2D& start, const TFSectorMotionArea& startArea,
              const VXGeoPoint2D& goal, u32 mode);
    // Puts the result and its predecessors in front of the route; false after `limit` steps.
    static bool BuildRoute(TFIndexedList<TFPassage*>& route, TFPassage* last, u32 limit);

    TFFastFindGrid& m_grid;
    TFIndexedList<TFPassage*> m_open;
};
