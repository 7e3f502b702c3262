#pragma once

#include "VXLibNG/VXTypes.h"

// How a sword thrust moves, as the weapon profile gives it for each of its ten thrusts.
enum TFThrustKind : u32
{
    ThrustStraight = 0,
    ThrustLateral = 1,
    ThrustPushAside = 2,
    ThrustTrueHalfCircle = 3,
    ThrustTrueCircle = 4,
    ThrustFalseHalfCircle = 5,
    ThrustFalseCircle = 6,
};
