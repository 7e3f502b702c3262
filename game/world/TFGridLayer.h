#pragma once

#include "game/world/TFGridList.h"

class TFMapPoint;
class TFLine;
class TFSector;
class TFSightObstacle;
class TFMask;
class TFPatch;

// The compacted lists of one layer. Sight obstacles use layer 0 only.
struct TFGridLayer
{
    TFGridList<TFMapPoint> points;
    TFGridList<TFLine> lines;
    TFGridList<TFSector> sectors;
    TFGridList<TFSightObstacle> sightObstacles;
    TFGridList<TFMask> masks;
    TFGridList<TFPatch> patches;
};
