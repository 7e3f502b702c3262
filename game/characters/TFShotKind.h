#pragma once

#include "VXLibNG/VXTypes.h"

// How a bow shot is aimed at what it can reach.
enum TFShotKind : u32
{
    ShotFlat = 0,
    ShotHigh = 1,
    ShotFromAlert = 2, // a soldier's shot from the alert stance
};
