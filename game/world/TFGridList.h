#pragma once

#include "VXLibNG/VXTypes.h"

// A compacted grid list: a 16-bit count and an array of exactly that many object pointers
// (null when empty). The arrays live in the grid's pools and die with it.
template <typename T> struct TFGridList
{
    u16 count = 0;
    T** items = nullptr;

    T** begin() const { return items; }
    T** end() const { return items + count; }
};
