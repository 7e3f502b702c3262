#pragma once

#include "VXLibNG/VXTypes.h"

// One reach of a shoot weapon: its range and three curves of hit chances at 0, 20, 40, 60, 80
// and 100 percent of the range.
struct TFShootRange
{
    u16 range = 0;
    u16 value = 0;
    u16 curves[3][6] = {};
};

// A row of "Shoot Weapon.csv": the short block in columns 0 to 19, the long range flag in column
// 20 and the long block in columns 21 to 40. Every number is stored as its absolute value.
struct TFShootWeaponProfile
{
    static constexpr int kColumnCount = 41;
    static constexpr int kLongBlockColumn = 21;

    TFShootRange ranges[2]; // short, long
    u8 longRange = 0;
};
