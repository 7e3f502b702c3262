#pragma once

#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXTypes.h"

#include <vector>

class TFGangMember;
class TFSector;
class TFSectorScript;

// Where a camp production record lays out what it makes: a spot bound by the camp script.
struct TFProductionDropPoint
{
    static constexpr u16 kNoFloor = 65535;
    VXGeoPoint2D position;
    u16 layer = 0;
    TFSector* sector = nullptr;  // the location's sector, which a new item takes over
    u16 floorIndex = kNoFloor;   // the floor under the position among the grid's sight obstacles
};

// What camp production asks of the level it runs in: counting the items lying about, the PCs in a
// zone, laying out piles and putting the workers back. The engine answers for the running level;
// tests answer with a fixture of their own.
class TFProductionWorld
{
public:
    struct Occupant
    {
        TFGangMember* member = nullptr;
        VXGeoPoint2D position;
        u16 floorIndex = TFProductionDropPoint::kNoFloor;
        bool hasBow = false;
    };

    virtual ~TFProductionWorld() = default;

    // Items of a bonus id lying in play: each pile adds its count; for bonus id 1 each arrow
    // lying on the ground adds 1.
    virtual u32 CountItems(u32 bonusId) = 0;
    // The PCs standing in the zone.
    virtual std::vector<Occupant> GetZoneOccupants(TFSectorScript* zone) = 0;
    // A new pile of `count` items of the bonus id at the drop point.
    virtual void PlaceItems(u32 bonusId, u16 count, const TFProductionDropPoint& at) = 0;
    // A relic of the item code on show at the drop point.
    virtual void PlaceRelic(u32 itemCode, const TFProductionDropPoint& at) = 0;
    // Heals the member's PC, its life points capped at 100; false when the level has no such PC.
    virtual bool Heal(TFGangMember* member, u32 amount) = 0;
    // Puts the member's PC back where it worked, on the zone's layer, with its zone field set to
    // the worker kind; false when the level has no such PC.
    virtual bool PutBack(TFGangMember* member, const VXGeoPoint2D& position, u16 floorIndex, TFSectorScript* zone,
                         u32 kind) = 0;
    // Every script zone's actor set rebuilt from the actors standing in it, without events.
    virtual void ReenterZones() = 0;
};
