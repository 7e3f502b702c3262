#pragma once

#include "VXLibNG/VXGeoPoint2D.h"

class VXFile;
class TFFastFindGrid;
class TFSector;

// A spot searching soldiers look at, as the 'HOLE' sub-hunk gives it.
class TFSeekLocation
{
public:
    virtual ~TFSeekLocation() = default;

    // s16 x, s16 y, u16 sector id (65535: none), u16 layer, u16 direction.
    void Load(VXFile& file, TFFastFindGrid& grid);

    VXGeoPoint2D point;
    TFSector* sector = nullptr;
    u16 layer = 0;
    u16 direction = 0;
};
