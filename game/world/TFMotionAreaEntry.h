#pragma once

#include "VXLibNG/TFIndexedList.h"
#include "VXLibNG/VXGeoSegment2D.h"

#include <vector>

class TFSector;
class TFSectorMotionArea;

// One motion area of a layer as 'STAT' describes it, for the pathfinder: the obstacle
// sub-sectors of the area (the active entry holds those active now, its inactive twin the
// others), the area and its wall segments.
struct TFMotionAreaEntry
{
    TFIndexedList<TFSector*> subSectors;
    TFSectorMotionArea* area = nullptr;
    std::vector<VXGeoSegment2D> walls;
    u8 isLift = 0;
};
