#pragma once

#include "VXLibNG/VXTypes.h"

// How an NPC's view cone moves and what it watches.
enum TFViewConeMode : u32
{
    ViewConeOff = 0,
    ViewConeAhead = 1,
    ViewConeHalfRight = 2,
    ViewConeHalfLeft = 3,
    ViewConeWide = 4,
    ViewConeLeaving = 5,
    ViewConeWatchElement = 6,
    ViewConeWatchPoint = 7,
    ViewConeAlarm = 8,
};
