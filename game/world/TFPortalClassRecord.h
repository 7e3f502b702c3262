#pragma once

#include "VXLibNG/TFIndexedList.h"

// How one movement class passes a portal: the quadrants of the destination it arrives by, and
// per corner pair the quadrant at the source and at the destination (parallel lists).
struct TFPortalClassRecord
{
    u8 kind = 255; // 255: the class has no record (the portal's entry stays null)
    u8 entryQuadrants = 0;
    TFIndexedList<u8> sourceQuadrants;
    TFIndexedList<u8> destinationQuadrants;
};
