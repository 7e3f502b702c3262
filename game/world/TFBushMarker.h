#pragma once

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoVector3D.h"

class VXFile;
class TFFastFindGrid;
class TFSector;

// A hiding bush of the AI: its point, sector, value and a box 100 units wide each way (the
// height scaled by the map's vertical factor). Its layer is its sector's. The AI's level set-up
// gives it its display point (lifted by the floor under it, 32 above) and its index.
class TFBushMarker
{
public:
    virtual ~TFBushMarker() = default;

    // s16 x, s16 y, u16 sector id (65535: the fallback motion area), s16 value.
    void Load(VXFile& file, TFFastFindGrid& grid);

    VXGeoPoint2D point;
    TFSector* sector = nullptr;
    i16 value = 0;
    VXGeoBoundingBox2D box;
    VXGeoVector3D displayPoint;
    u16 index = 0;
};
