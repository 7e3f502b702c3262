#pragma once

#include "VXLibNG/VXTypes.h"

#include <vector>

// The outline of an obstacle's faces as seen from the eye: a closed 3-D polygon of obstacle
// vertices, each taken at its top or its bottom height.
struct TFSilhouetteChain
{
    struct Entry
    {
        u16 vertex;
        u8 top; // 1: the vertex at its top height, 0: at its bottom height
    };
    u8 flag = 0;
    std::vector<Entry> entries;
};
