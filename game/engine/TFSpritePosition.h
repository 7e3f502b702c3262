#pragma once

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXGeoVector2D.h"
#include "VXLibNG/VXGeoVector3D.h"
#include "VXLibNG/VXTypes.h"

class VXFile;

// The part of an element's position that its sprite reads and writes while it animates and
// draws: the world point (x, y, height z), the projected ground point (x, y - z), the whole-pixel
// drawing point (ground point minus the profile's drawing offset, rounded down), the facing and
// the layer. Flags say which forms are current; Validate derives the others.
class TFSpritePosition
{
public:
    enum PositionFlags : u32
    {
        kWorldValid = 0x1,
        kMapValid = 0x2,
        kDrawValid = 0x4,
        kAllValid = 7,
    };

    void Validate();
    void SetWorldPoint(const VXGeoVector3D& p)
    {
        worldPoint = p;
        positionFlags = kWorldValid;
    }
    void SetMapPoint(const VXGeoPoint2D& p)
    {
        mapPoint = p;
        positionFlags = kMapValid;
    }
    bool Serialize(VXFile& file);

    u32 positionFlags = 0;
    VXGeoVector3D worldPoint;
    VXGeoPoint2D mapPoint;
    VXGeoPoint2D drawOrigin;
    VXGeoVector2D drawOffset;
    u16 direction = 0;
    u16 targetDirection = 0;
    u16 layer = 65535;
    VXGeoVector3D velocity;
    VXGeoVector3D stepAccumulator; // per-step displacement, cleared when an animation restarts
};
