/*
 * Joins passages that touch the same sector into the edges of a route graph. Connect compares the
 * ends of two passages, stores each match in the level-wide list and files a plain pointer to it
 * with both passages. Clearing that list therefore leaves the pointers in the passages dangling.
 */
#include "game/world/TFPassage.h"

#include "game/world/TFDoorConnection.h"

#include <cmath>

bool TFPassage::CanPass(u8, const TFPassageUser&, u8, u32, u32) const
{
    return false;
}

std::vector<std::unique_ptr<TFDoorConnection>>& TFPassage::Connections()
{
    static std::vector<std::unique_ptr<TFDoorConnection>> connections;
    return connections;
}

void TFPassage::Connect(TFPassage& b)
{
    struct Case
    {
        TFSector* mine;
        TFSector* theirs;
        const VXGeoPoint2D* myPoint;
        const VXGeoPoint2D* theirPoint;
        TFIndexedList<TFDoorConnection*>* myList;
        TFIndexedList<TFDoorConnection*>* theirList;
    };
    const Case cases[4] = {
        {sectorB, b.sectorB, &pointB, &b.pointB, &connectionsB, &b.connectionsB},
        {sectorB, b.sectorA, &pointB, &b.pointA, &connectionsB, &b.connectionsA},
        {sectorA, b.sectorB, &pointA, &b.pointB, &connectionsA, &b.connectionsB},
        {sectorA, b.sectorA, &pointA, &b.pointA, &connectionsA, &b.connectionsA},
    };
    for (const Case& c : cases)
    {
        // An end without a sector never matches, not even another empty end.
        if (!c.mine || c.mine != c.theirs)
            continue;
        const float d = std::hypot(c.myPoint->x - c.theirPoint->x, c.myPoint->y - c.theirPoint->y);
        // Owning through unique_ptr keeps each connection's address stable while the vector grows.
        Connections().push_back(std::make_unique<TFDoorConnection>(TFDoorConnection{&b, this, c.mine, d}));
        c.myList->Append(Connections().back().get());
        c.theirList->Append(Connections().back().get());
    }
}
