/*
 * Fills a point's position from the level file, leaving its kind and active flag alone.
 */
#include "game/world/TFMapPoint.h"

#include "game/world/TFHunkReader.h"

void TFMapPoint::Load(VXFile& file)
{
    TFHunkReader in(file);
    const float x = in.S16();
    const float y = in.S16();
    point = VXGeoPoint2D(x, y);
}
