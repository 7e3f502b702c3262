#pragma once

#include "game/world/TFMapPoint.h"
#include "game/world/TFScriptObject.h"

class TFFastFindGrid;
class TFSector;

// A named spot of the level's scripts (kind 64), the object behind "Location" handles.
class TFLocation : public TFMapPoint
{
public:
    TFLocation() : TFMapPoint(64) {}

    // s16 x, s16 y, u16 sector id (65535: the fallback motion area), u16 layer.
    void Load(VXFile& file, TFFastFindGrid& grid);

    TFScriptObject script;
    u16 layer = 0;
    TFSector* sector = nullptr;
};
