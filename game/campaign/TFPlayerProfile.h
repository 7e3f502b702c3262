#pragma once

#include "VXLibNG/VXTypes.h"

// The player's settings that the campaign and the levels read: difficulty 0 easy, 1 normal,
// 2 hard, and whether the characters' remarks are heard.
struct TFPlayerProfile
{
    u8 difficulty = 1;
    u8 remarks = 1;
};
