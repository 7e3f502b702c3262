#pragma once

#include "VXLibNG/TFIndexedList.h"
#include "VXLibNG/VXGeoBoundingBox2D.h"

class TFElement;
class TFSector;
class TFObstacleLine;
class TFMotionEdgeLine;
class TFSightObstacle;

// What a piece of moving scenery (a cart, a drawbridge) blocks with, as the grid's queries read
// it. The scenery element keeps it up to date as it moves and registers it with the grid
// (TFFastFindGrid::AddMobile) while it is in the world; the grid owns nothing of it.
struct TFMobileObstacles
{
    TFElement* element = nullptr;
    u16 layer = 0;
    // The element's bounding box (its position interface's) and the box around its obstacles.
    VXGeoBoundingBox2D box;
    VXGeoBoundingBox2D obstacleBox;
    // Posts (corner points) and walls (motion edge lines, kind 0x82) that bodies steer around.
    TFIndexedList<TFObstacleLine*> posts;
    TFIndexedList<TFMotionEdgeLine*> walls;
    TFIndexedList<TFSightObstacle*> sightObstacles;
    // The polygon the scenery covers: a body whose footprint meets it is blocked.
    const TFSector* sector = nullptr;
};
