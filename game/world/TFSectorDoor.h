#pragma once

#include "game/world/TFSector.h"

class TFDoor;

// The floor sector of a door (kind 0x1040).
class TFSectorDoor : public TFSector
{
    template <class> friend struct TFSavedMembersProbe;

public:
    TFSectorDoor() : TFSector(TF_SECTOR_DOOR | TF_SECTOR_FLOOR_LEVEL) {}

    // Class signature of "TFSectorDoor", then the active flag.
    bool Serialize(VXFile& file) override;

    TFDoor* door = nullptr;
};
