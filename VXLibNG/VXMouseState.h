#pragma once

#include "VXLibNG/VXTypes.h"

// The mouse as one frame sees it: movements since the caller last cleared them, and the buttons
// (1 while pressed).
struct VXMouseState
{
    i16 x = 0;
    i16 y = 0;
    i16 wheel = 0;
    u8 left = 0;
    u8 right = 0;
    u8 middle = 0;
};
