#pragma once

#include "game/world/TFSectorMotionArea.h"

class TFDoor;
class TFElement;
class TFSectorLiftCabin;
class TFPassageUser;

// A lift (kind 515): a motion area ridden between its doors. Its cabin is a sector of its own
// in the grid; its doors are in the grid's door list.
class TFSectorLift : public TFSectorMotionArea
{
    template <class> friend struct TFSavedMembersProbe;

public:
    TFSectorLift() : TFSectorMotionArea(kWalkableMotionArea | TF_SECTOR_LIFT) {}

    // u8 type, the cabin's polygon, u16 door count and the doors, u16 value.
    u32 LoadDetails(VXFile& file, TFFastFindGrid& grid) override;
    bool CanBeUsedBy(const TFPassageUser& user) const;

    // A rider waiting to board asks each tick: the lift holds while its timer runs down, then
    // answers ready when empty or when this side called it.
    bool IsReadyA() { return IsReady(callA); }
    bool IsReadyB() { return IsReady(callB); }
    // Boarding (entering) or leaving through a door of side A (type 4) or B.
    void CountOccupantA(const TFElement* actor, bool entering) { Count(actor, entering, callA, 100); }
    void CountOccupantB(const TFElement* actor, bool entering) { Count(actor, entering, callB, 80); }
    // The animation a rider plays for the requested one, heading toward the last or first door.
    u32 GetAnimationTowardLastDoor(u32 requested) const { return Animation(requested, false); }
    u32 GetAnimationTowardFirstDoor(u32 requested) const { return Animation(requested, true); }
    // PC riders, riders, both call flags and the hold timer.
    bool Serialize(VXFile& file) override;
    // The state word of a sector that has one (kind 0x200): a lift's type, 1 for anyone, 2 for
    // humans only, 3 for PCs who can climb. Every other sector reads 1. In states 2 and 3 the
    // player's aimed shots and move-and-act orders are refused there.
    static u16 StateWordOf(const TFSector* sector);
    static bool IsOrderBlocking(const TFSector* sector);

    u32 liftType = 1;
    u16 riders = 0;
    i16 pcRiders = 0;
    u8 callB = 0;
    u8 callA = 0;
    u16 detailValue = 0;
    u32 holdTimer = 0;
    TFDoor* firstDoor = nullptr; // greatest position y
    TFDoor* lastDoor = nullptr;  // smallest position y
    TFSectorLiftCabin* cabin = nullptr;

private:
    bool IsReady(u8 call);
    void Count(const TFElement* actor, bool entering, u8& call, u32 hold);
    u32 Animation(u32 requested, bool towardFirst) const;
};
