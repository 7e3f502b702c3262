#pragma once

#include "VXLibNG/VXGeoPoint2D.h"
#include "game/world/TFMapLocation.h"

// A way off the map: the place a leaving actor runs to and the point beyond it that it then walks
// to as it leaves.
struct TFMapExit
{
    TFMapLocation place;
    VXGeoPoint2D outerPoint;
};
