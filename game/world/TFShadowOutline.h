#pragma once

#include "VXLibNG/VXGeoVector3D.h"

#include <vector>

// A silhouette chain clipped against one surface: points (x, y, height above the clipping level).
struct TFShadowOutline
{
    u8 flag = 0;
    std::vector<VXGeoVector3D> points;
};
