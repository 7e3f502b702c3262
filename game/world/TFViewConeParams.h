#pragma once

#include "VXLibNG/VXGeoVector2D.h"

// What a caller asks of one view cone: the viewer's rule for the radius (height-proportional for
// NPCs in view-cone mode 4), the half-angle in radians, the direction of view (any length; a
// null vector looks along +x) and the range in map units.
struct TFViewConeParams
{
    u8 heightProportional = 0;
    float halfAngle = 0.5f;
    VXGeoVector2D direction{1.0f, 0.0f};
    u16 range = 400;
};
