// Route search over passages: routes through chains of doors, ties, refused passages, the
// reinforcement points of mode 0 and the length limit, on small worlds of sectors in a row.

#include "game/world/TFDoor.h"
#include "game/world/TFDoorConnection.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPassageUser.h"
#include "game/world/TFRouteSearch.h"
#include "game/world/TFSectorMotionArea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

struct Walker : TFPassageUser
{
    u32 GetKindWord() const override { return 12; } // a player character
};

// Sectors and the doors between them; the grid owns the doors and their connections.
struct World
{
    TFSectorMotionArea* Area()
    {
        areas.push_back(std::make_unique<TFSectorMotionArea>());
        return areas.back().get();
    }
    // A door from a to b (leaving a goes from end A to end B), its ends 10 apart around x.
    TFDoor* Door(TFSectorMotionArea* a, TFSectorMotionArea* b, float x, float y, u32 type = 0)
    {
        auto* d = new TFDoor();
        d->type = type;
        d->sectorA = a;
        d->sectorB = b;
        d->pointA = VXGeoPoint2D(x - 5, y);
        d->pointB = VXGeoPoint2D(x + 5, y);
        d->position = VXGeoPoint2D(x, y);
        d->cost = std::hypot(d->pointB.x - d->pointA.x, d->pointB.y - d->pointA.y) + 50.0f;
        a->AddDoor(d, 1);
        b->AddDoor(d, 0);
        for (TFPassage* earlier : grid.GetDoors())
            earlier->Connect(*d);
        grid.AddDoor(d);
        return d;
    }
    // n + 1 sectors in a row joined by n doors at x = 100, 200, ...
    std::vector<TFDoor*> Chain(u32 n, u32 reinforcementAt = UINT32_MAX)
    {
        std::vector<TFDoor*> doors;
        TFSectorMotionArea* previous = Area();
        for (u32 i = 0; i < n; ++i)
        {
            TFSectorMotionArea* next = Area();
            doors.push_back(Door(previous, next, 100.0f * (i + 1), 50, i == reinforcementAt ? 8 : 0));
            previous = next;
        }
        return doors;
    }
    std::vector<TFPassage*> Route(const VXGeoPoint2D& goal, const TFSector* goalSector, u32 mode, bool& found)
    {
        TFIndexedList<TFPassage*> route;
        found = grid.FindRoute(route, walker, VXGeoPoint2D(50, 50), *areas.front(), goal, goalSector, mode);
        return {route.begin(), route.end()};
    }
    std::vector<TFPassage*> RouteToDoor(const TFDoor& door, u32 mode, bool& found)
    {
        TFIndexedList<TFPassage*> route;
        found = grid.FindRouteToDoor(route, walker, VXGeoPoint2D(50, 50), *areas.front(), door, mode);
        return {route.begin(), route.end()};
    }

    TFFastFindGrid grid;
    std::vector<std::unique_ptr<TFSectorMotionArea>> areas;
    Walker walker;
};

TEST(RouteSearch, GoesThroughTheDoorsInOrderTakingTheShorterOfTwo)
{
    World w;
    std::vector<TFDoor*> chain = w.Chain(3);
    // A second door into the first room, far off to the side.
    TFDoor* detour = w.Door(w.areas[0].get(), w.areas[1].get(), 100, 900);
    bool found = false;
    EXPECT_EQ(w.Route(VXGeoPoint2D(350, 50), w.areas[3].get(), 1, found),
              (std::vector<TFPassage*>{chain[0], chain[1], chain[2]}));
    EXPECT_TRUE(found);
    // The detour was seeded but never led anywhere shorter.
    EXPECT_EQ(detour->visited, 1);
    EXPECT_EQ(detour->predecessor, nullptr);
    // A route to the door itself stops at it.
    EXPECT_EQ(w.RouteToDoor(*chain[1], 1, found), (std::vector<TFPassage*>{chain[0], chain[1]}));
    EXPECT_TRUE(found);
    // Nothing reaches a sector that no door leads into.
    TFSectorMotionArea* island = w.Area();
    EXPECT_TRUE(w.Route(VXGeoPoint2D(900, 900), island, 1, found).empty());
    EXPECT_FALSE(found);
}

TEST(RouteSearch, OfEqualTotalsTheLaterInsertedComesFirst)
{
    for (bool leftFirst : {true, false})
    {
        World w;
        TFSectorMotionArea* start = w.Area();
        TFSectorMotionArea* goal = w.Area();
        // Mirror images around the start (50, 50) and the goal straight above it.
        TFDoor* a = w.Door(start, goal, leftFirst ? 30 : 70, 50);
        TFDoor* b = w.Door(start, goal, leftFirst ? 70 : 30, 50);
        b->pointA = VXGeoPoint2D(leftFirst ? 65 : 35, 50);
        b->pointB = VXGeoPoint2D(leftFirst ? 75 : 25, 50);
        a->pointA = VXGeoPoint2D(leftFirst ? 35 : 65, 50);
        a->pointB = VXGeoPoint2D(leftFirst ? 25 : 75, 50);
        bool found = false;
        EXPECT_EQ(w.Route(VXGeoPoint2D(50, 150), goal, 1, found), (std::vector<TFPassage*>{b})) << leftFirst;
        EXPECT_EQ(a->total, b->total);
    }
}

TEST(RouteSearch, RefusedPassageLearnsItsCostButIsNeverGoneThrough)
{
    World w;
    TFSectorMotionArea* start = w.Area();
    TFSectorMotionArea* hall = w.Area();
    TFSectorMotionArea* yard = w.Area();
    TFDoor* entry = w.Door(start, hall, 100, 50);
    TFDoor* barred = w.Door(hall, yard, 200, 50);
    TFDoor* around = w.Door(hall, yard, 200, 700);
    barred->enabled = 0;
    bool found = false;
    EXPECT_EQ(w.Route(VXGeoPoint2D(300, 50), yard, 1, found), (std::vector<TFPassage*>{entry, around}));
    EXPECT_TRUE(found);
    EXPECT_EQ(barred->visited, 1);
    ASSERT_NE(barred->predecessor, nullptr);
    EXPECT_FLOAT_EQ(barred->costSoFar, entry->costSoFar + entry->cost + barred->predecessor->cost);
    // Through the start area's own passage a refusal leaves nothing to search.
    entry->enabled = 0;
    EXPECT_TRUE(w.Route(VXGeoPoint2D(300, 50), yard, 1, found).empty());
    EXPECT_FALSE(found);
}

TEST(RouteSearch, ReinforcementPointsAndTheLengthLimit)
{
    const struct
    {
        const char* what;
        u32 doors, reinforcementAt;
        bool toDoor;
        u32 mode;
        bool found;
        size_t length;
    } cases[] = {
        // Mode 0 refuses a reinforcement point; FindRoute only passes the mode to the first hop.
        {"reinforcement first, mode 1", 2, 0, false, 1, true, 2},
        {"reinforcement first, mode 0", 2, 0, false, 0, false, 0},
        {"reinforcement later, mode 1", 2, 1, false, 1, false, 0},
        {"reinforcement later, to the door, mode 1", 2, 1, true, 1, true, 2},
        {"reinforcement later, to the door, mode 0", 2, 1, true, 0, false, 0},
        // 101 predecessors are the most a route may have; to a door there is no limit.
        {"102 doors", 102, UINT32_MAX, false, 1, true, 102},
        {"103 doors", 103, UINT32_MAX, false, 1, false, 102},
        {"103 doors, to the door", 103, UINT32_MAX, true, 1, true, 103},
    };
    for (const auto& c : cases)
    {
        World w;
        std::vector<TFDoor*> chain = w.Chain(c.doors, c.reinforcementAt);
        bool found = false;
        const std::vector<TFPassage*> route =
            c.toDoor ? w.RouteToDoor(*chain.back(), c.mode, found)
                     : w.Route(VXGeoPoint2D(100.0f * c.doors + 50, 50), w.areas.back().get(), c.mode, found);
        EXPECT_EQ(found, c.found) << c.what;
        ASSERT_EQ(route.size(), c.length) << c.what;
        // Whatever the list holds is the tail of the chain, in walking order.
        for (size_t i = 0; i < route.size(); ++i)
            EXPECT_EQ(route[i], chain[chain.size() - route.size() + i]) << c.what << " " << i;
    }
}

} // namespace
