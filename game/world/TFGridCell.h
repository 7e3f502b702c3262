#pragma once

#include "game/world/TFGridList.h"

class TFMapPoint;
class TFLine;
class TFSector;
class TFSightObstacle;
class TFMask;

// The compacted lists of one 64 x 64 cell of one layer.
struct TFGridCell
{
    TFGridList<TFMapPoint> points;
    TFGridList<TFLine> lines;
    TFGridList<TFSector> sectors;
    TFGridList<TFSightObstacle> sightObstacles;
    TFGridList<TFMask> masks;
};
