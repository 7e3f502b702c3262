#pragma once

#include "VXLibNG/VXGeoPoint2D.h"

class VXFile;
class TFFastFindGrid;
class TFSector;

// One point of an archery path. The level record is 28 bytes: f32 x, f32 y, u16 sector id
// (65535: none), u16 layer, u8 shooting flag, then 15 reserved bytes.
class TFArcheryPath
{
    template <class> friend struct TFSavedMembersProbe;

public:
    static constexpr u32 kRecordSize = 28;

    void Load(VXFile& file, TFFastFindGrid& grid);
    // Saves or loads the shooting flag (the geometry comes from the level file).
    bool Serialize(VXFile& file);

    VXGeoPoint2D point;
    TFSector* sector = nullptr;
    u16 layer = 0;
    u8 shooting = 0;
    // The archer who reserved this point (not saved: the archer's record names the point).
    class TFElement* occupant = nullptr;
    // The facing at the point; the level record carries none, so an archer faces his enemy.
    u16 direction = 0;
};
