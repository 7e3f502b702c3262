#pragma once

#include "VXLibNG/VXTypes.h"

struct TFConeEdge;

// What happens to the rasteriser's state when the sweep reaches a column.
struct TFConeEvent
{
    enum Kind : u32
    {
        Edge = 0,      // subtype 3 enters the edge into the active list, 4 removes it
        Count = 1,     // subtype 3 adds 1 to the class's count, 4 takes 1 off
        Intensity = 2, // subtype 3 makes the edge the upper intensity edge, 4 the lower one
    };
    u8 cls = 0;
    u32 kind = Edge;
    u32 subtype = 3;
    TFConeEdge* edge = nullptr;
    i32 column = 0;
};
