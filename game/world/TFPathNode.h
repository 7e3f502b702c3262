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

// An obstacle corner of the sector graph, with the search's own fields.
struct TFPathNode
{
    // An open portal as the search reads it, without going to the portal.
    struct Edge
    {
        TFPathNode* destination;
        TFPathPortal* portal;
        float cost;
        u32 classMask;
    };
    static constexpr u16 kNearClasses = 4;

    VXGeoPoint2D position;
    u8 nearQuadrants[kNearClasses] = {}; // classQuadrants of the first classes, next to the position
    u8 visited = 0;
    float g = 1e10f;
    float h = 1e10f;
    float f = 2e10f;
    TFPathPortal* parent = nullptr;
    u8 arrivalQuadrants = 0;
    u8 startQuadrants = 0;
    TFIndexedList<TFPathPortal*> openPortals;
    TFIndexedList<TFPathPortal*> closedPortals;
    std::vector<Edge> searchEdges; // the open portals in a row, for the search
    u32 doorMask = 0;
    VXGeoVector2D edge1;
    VXGeoVector2D edge2;
    std::vector<u8> classQuadrants; // per movement class; 0: the class does not use the node

    // Forgets what the last search learnt.
    void ResetSearch()
    {
        visited = 0;
        g = h = 1e10f;
        f = 2e10f;
        parent = nullptr;
    }

    // The usable quadrants of a class; a class the level data does not list uses none.
    u8 GetQuadrants(u16 movementClass) const
    {
        if (movementClass < kNearClasses)
            return nearQuadrants[movementClass];
        return movementClass < classQuadrants.size() ? classQuadrants[movementClass] : 0;
    }
};
