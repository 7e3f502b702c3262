#pragma once

#include "game/world/TFSectorMotionArea.h"

class TFElement;
class TFPassageUser;

// A building (kind 8195): a motion area with doors whose occupants leave the map while inside.
class TFSectorBuilding : public TFSectorMotionArea
{
    template <class> friend struct TFSavedMembersProbe;

public:
    TFSectorBuilding() : TFSectorMotionArea(kWalkableMotionArea | TF_SECTOR_BUILDING) {}

    // u16 door count and the doors, each owned by this building.
    u32 LoadDetails(VXFile& file, TFFastFindGrid& grid) override;
    // The entry rules by building type (1: no animals but of actor type 1; 2: civilians only;
    // 3: player characters with ability 21; other types: everyone).
    bool CanEnter(const TFPassageUser& user) const;
    void PaintDetails(u32, i32, u32, u32, u32) override;
    bool IsFull() const { return occupants.GetCount() >= capacity; }

    // The actor leaves the map while inside; a PC takes the body it carries along and shows the
    // dead and unconscious lying inside.
    void Enter(TFElement* actor);
    // Back on the map; the last PC out hides the bodies again.
    void Leave(TFElement* actor);
    // Occupants by creation serial, then the saved byte. Loading refuses unknown serials.
    bool Serialize(VXFile& file) override;

    i32 buildingType = -1;
    // The level data gives no capacity: a building holds whoever enters.
    u16 capacity = 65535;
    TFIndexedList<TFElement*> occupants;
    u8 savedFlag = 0;
};
