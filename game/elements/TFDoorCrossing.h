#pragma once

#include "VXLibNG/VXTypes.h"

// What decides the orders of a door crossing: the door's type, the lift's type for a lift door,
// who crosses (a PC, a soldier), whether the far side locks animations, the posture the walk
// was offered in, its walk style, whether the actor starts inside the door's building or lift,
// and whether a soldier crosses in the alert stance.
struct TFDoorCrossing
{
    u32 type = 0;
    u32 liftType = 0;
    bool pc = false;
    bool lock = false;
    u32 startPosture = 1;
    u32 walkStyle = 6;
    bool inside = false;
    bool soldier = false;
    bool alert = false;
};
