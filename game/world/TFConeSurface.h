#pragma once

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoPolygon2D.h"

class TFSightObstacle;

// One surface the view cone lies on: the ground (no obstacle) or the top of a floor obstacle.
// Polygons are in drawn map coordinates (y lowered by the surface's height there).
struct TFConeSurface
{
    TFSightObstacle* obstacle = nullptr;
    VXGeoBoundingBox2D workingBox; // where its shadows are worked out: the visible part and the apex
    VXGeoBoundingBox2D visibleBox; // the box of the clipped polygon
    VXGeoBoundingBox2D screenBox;  // the visible box relative to the view's top-left corner
    VXGeoPolygon2D polygon;        // the apex and the rim
    VXGeoPolygon2D clipped;
    float litRadius = 0.0f;
    float radius = 0.0f;
};
