#pragma once

#include "VXLibNG/TFIndexedList.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXGeoVector2D.h"

#include <vector>

struct TFPathPortal;

// Corner quadrant bits; a body of half size (w, h) passes quadrant 1 at (x - w, y - h),
// 2 at (x + w, y - h), 4 at (x + w, y + h), 8 at (x - w, y + h). Clockwise: 1, 2, 4, 8.
enum TFCornerQuadrant : u8
{
    TF_QUADRANT_TOP_LEFT = 1,
    TF_QUADRANT_TOP_RIGHT = 2,
    TF_QUADRANT_BOTTOM_RIGHT = 4,
    TF_QUADRANT_BOTTOM_LEFT = 8,
};

// An obstacle corner of the sector graph. What one search learns of a node (whether it was
// reached, its costs, the portal it was reached by, its quadrants seen from the start and
// toward the goal) lives in the pathfinder's table under the node's index, valid for the search
// that stamped it: a search starts without visiting every node to clear it.
struct TFPathNode
{
    // An open portal as the search reads it, without going to the portal or its destination.
    struct Edge
    {
        u32 destination; // node index
        float cost;
        u32 classMask;   // bit c: class c may use the portal (classes from 32 on ask the portal)
        u32 portal;      // index in the pathfinder's portals
    };
    static constexpr u16 kNearClasses = 4;

    VXGeoPoint2D position;
    u8 nearQuadrants[kNearClasses] = {}; // classQuadrants of the first classes, next to the position
    u32 index = 0;                       // in the pathfinder's node table
    u16 layer = 0;                       // where the level data put the node
    u16 area = 0;
    std::vector<Edge> searchEdges; // the open portals in a row, for the search
    TFIndexedList<TFPathPortal*> openPortals;
    TFIndexedList<TFPathPortal*> closedPortals;
    u32 doorMask = 0;
    VXGeoVector2D edge1;
    VXGeoVector2D edge2;
    std::vector<u8> classQuadrants; // per movement class; 0: the class does not use the node

    // The usable quadrants of a class; a class the level data does not list uses none.
    u8 GetQuadrants(u16 movementClass) const
    {
        if (movementClass < kNearClasses)
            return nearQuadrants[movementClass];
        return movementClass < classQuadrants.size() ? classQuadrants[movementClass] : 0;
    }
};
