#pragma once

#include "VXLibNG/VXTypes.h"

// An edge of the cone rasteriser in view units, x0 < x1. Rows, slopes and intensities are 16.16
// fixed point (an intensity's unit is 1/65536 of 1/256 of full tint); they are kept in 64 bits
// so that far shadow points never overflow them.
struct TFConeEdge
{
    u8 direction = 0; // 1: runs left to right as it was given
    u8 outline = 0;   // 1: an edge of the clipped cone polygon
    u8 cls = 0;       // visibility class: 0 at the surface, 1 at 40 above it
    i32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    i64 row = 0;
    i64 slope = 0;
    i64 intensity = 0;
    i64 step = 0;
};
