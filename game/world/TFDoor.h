#pragma once

#include "game/world/TFPassage.h"

class TFFastFindGrid;
class TFSectorDoor;
class TFSectorMotionArea;

// A door or gate of the map, a door of a building or a lift, or a reinforcement point (type 8).
// The type selects the rules of CanPass; types 4 to 6 ask the owner (a building's entry
// rules, a lift's CanBeUsedBy; without an owner everyone passes).
class TFDoor : public TFPassage
{
    template <class> friend struct TFSavedMembersProbe;

public:
    // Ten flag bytes, an empty polygon record (4 bytes) and the three points (20 bytes).
    static constexpr u32 kMinRecordSize = 34;

    TFDoor() { kind = kDoor; }
    ~TFDoor() override;

    // Reads one door record; owner is the building or lift the door belongs to, or null.
    // The ends must name motion areas (65535: the fallback area) on existing layers.
    u32 Load(VXFile& file, TFFastFindGrid& grid, TFSectorMotionArea* owner);
    bool CanPass(u8 direction, const TFPassageUser& user, u8 firstHop, u32 defaultResult, u32 mode) const override;
    // pcLocked, closedToSoldiers, closedToCivilians, pcMayUnlock, pcBarred, state1, state2.
    bool Serialize(VXFile& file) override;
    bool IsNearDoor(float x, float y, const TFSector* sector) const;
    void SwapFlagBanks();

    u32 type = 0;
    u8 pcLocked = 0;
    u8 closedToSoldiers = 0;
    u8 closedToCivilians = 0;
    u8 pcMayUnlock = 0;
    u8 secondBank[4] = {}; // pcLocked, closedToSoldiers, closedToCivilians, pcMayUnlock
    VXGeoPoint2D position;
    TFSectorDoor* doorSector = nullptr;
    u8 pcBarred = 0;
    // Set when a script opens the door to someone (clears flag 1, 2 or 3): the door's rules
    // changed since the paths through it were planned. Not saved.
    u8 refresh = 0;
    static constexpr u16 kLastDoorState = 2;
    u16 state1 = 0;
    u16 state2 = 0;
    TFSectorMotionArea* owner = nullptr;
    // The patch whose display this door updates when an actor passes it (a patch with doorMode
    // not 0); null for none.
    class TFPatch* displayPatch = nullptr;

private:
    bool OwnerAdmits(const TFPassageUser& user) const;
    bool IsBuildingFull(u8 direction) const;
};
