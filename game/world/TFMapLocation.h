#pragma once

#include "VXLibNG/VXTypes.h"

class TFSector;

// Where an element stands: its map point, the sector it is in and its layer.
struct TFMapLocation
{
    float x = 0.0f;
    float y = 0.0f;
    TFSector* sector = nullptr;
    u16 layer = 65535;
};
