/*
 * Keeps the forms of a sprite's position in step: the point that was set last is the source, the
 * others are derived from it, and a load rebuilds them from the world point.
 */
#include "game/engine/TFSpritePosition.h"

#include "VXLibNG/VXFile.h"

#include <cmath>

void TFSpritePosition::Validate()
{
    // The world point wins. A map point keeps the old height: y 50 with z 10 gives world y 60.
    if ((positionFlags & kWorldValid) != 0)
        mapPoint = VXGeoPoint2D(worldPoint.x, worldPoint.y - worldPoint.z);
    else if ((positionFlags & kMapValid) != 0)
        worldPoint = VXGeoVector3D(mapPoint.x, mapPoint.y + worldPoint.z, worldPoint.z);
    drawOrigin = VXGeoPoint2D(std::floor(mapPoint.x - drawOffset.x), std::floor(mapPoint.y - drawOffset.y));
    positionFlags = kAllValid;
}

bool TFSpritePosition::Serialize(VXFile& file)
{
    bool ok = worldPoint.Serialize(file) && drawOffset.Serialize(file);
    ok = ok && file.Serialize(&direction, 2) == VXFILE_OK && file.Serialize(&targetDirection, 2) == VXFILE_OK &&
         file.Serialize(&layer, 2) == VXFILE_OK && velocity.Serialize(file);
    if (ok && file.IsReading())
    {
        // Only the low four bits count, so 17 becomes 1.
        direction &= 15;
        targetDirection &= 15;
        positionFlags = kWorldValid;
        Validate();
    }
    return ok;
}
