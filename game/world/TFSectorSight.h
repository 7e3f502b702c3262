#pragma once

#include "game/world/TFSector.h"

class TFSightObstacle;

// The outline of a floor obstacle's top as drawn on the map (kind 0x20).
class TFSectorSight : public TFSector
{
public:
    explicit TFSectorSight(TFSightObstacle* o) : TFSector(TF_SECTOR_SIGHT), obstacle(o) {}

    TFSightObstacle* obstacle;
};
