#pragma once

#include "VXLibNG/TFIndexedList.h"
#include "VXLibNG/VXGeoPoint2D.h"

#include <memory>
#include <vector>

class VXFile;
class TFSector;
class TFPassageUser;
struct TFDoorConnection;

// An edge of the level's route graph: two sectors joined through two end points, with the test
// of who may use it. The base is never usable.
class TFPassage
{
    template <class> friend struct TFSavedMembersProbe;

public:
    enum Kind : u32
    {
        kBase = 0,
        kDoor = 1,
        kJump = 2,
    };

    TFPassage() = default;
    virtual ~TFPassage() = default;
    TFPassage(const TFPassage&) = delete;
    TFPassage& operator=(const TFPassage&) = delete;

    // direction nonzero: entering (end A to end B).
    virtual bool CanPass(u8 direction, const TFPassageUser& user, u8 firstHop, u32 defaultResult, u32 mode) const;
    virtual bool Serialize(VXFile&) { return true; }

    // Links this passage (earlier in the grid's list) with a later one for every sector the two
    // share, in the order B-B, B-A, A-B, A-A.
    void Connect(TFPassage& other);

    // The connections of the whole level; they die with the grid that made them.
    static std::vector<std::unique_ptr<TFDoorConnection>>& Connections();

    u32 kind = kBase;
    u8 enabled = 1;
    TFSector* sectorA = nullptr;
    TFSector* sectorB = nullptr;
    u16 layerA = 0;
    u16 layerB = 0;
    VXGeoPoint2D pointA;
    VXGeoPoint2D pointB;
    float cost = 0.0f;
    TFIndexedList<TFDoorConnection*> connectionsB;
    TFIndexedList<TFDoorConnection*> connectionsA;
    // Route search (TFRouteSearch): cost so far, estimate to the goal, their sum with the own
    // cost; searchDirection 1 is gone through from A to B.
    float costSoFar = 0.0f;
    float estimate = 0.0f;
    float total = 0.0f;
    u8 visited = 0;
    u8 searchDirection = 0;
    TFDoorConnection* predecessor = nullptr; // null: reached from the start
};
