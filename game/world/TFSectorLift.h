#pragma once

#include "game/world/TFSectorMotionArea.h"

class TFDoor;
class TFSectorLiftCabin;
class TFPassageUser;

// A lift (kind 515): a motion area ridden between its doors. Its cabin is a sector of its own
// in the grid; its doors are in the grid's door list.
class TFSectorLift : public TFSectorMotionArea
{
public:
    TFSectorLift() : TFSectorMotionArea(kWalkableMotionArea | TF_SECTOR_LIFT) {}

    // u8 type, the cabin's polygon, u16 door count and the doors, u16 value.
    u32 LoadDetails(VXFile& file, TFFastFindGrid& grid) override;
    bool CanBeUsedBy(const TFPassageUser& user) const;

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
};
