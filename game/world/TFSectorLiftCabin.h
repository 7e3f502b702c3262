#pragma once

#include "game/world/TFSector.h"

class TFSectorLift;

// The cabin of a lift (kind 0x440), referring to its lift.
class TFSectorLiftCabin : public TFSector
{
public:
    explicit TFSectorLiftCabin(TFSectorLift* l) : TFSector(TF_SECTOR_LIFT_CABIN), lift(l) {}

    TFSectorLift* lift;
};
