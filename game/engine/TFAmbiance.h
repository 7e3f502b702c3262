#pragma once

#include "VXLibNG/VXTypes.h"

// A level's light: one bit, which picks the sprites' folder, the shadow colour and the palette.
enum TFAmbiance : u32
{
    AmbianceDay = 1,
    AmbianceFog = 2,
    AmbianceNight = 4,
    AmbianceAttack = 8,
    AmbianceCustom1 = 16,
    AmbianceCustom2 = 32,
    AmbianceCustom3 = 64,
    AmbianceCustom4 = 128,
};
