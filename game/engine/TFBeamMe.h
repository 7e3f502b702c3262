#pragma once

#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXTypes.h"

#include <string>

// A start record of the mission file: a point where a PC of the gang enters the map. The level
// loader reads them ('SCOT'), the campaign places the gang on them after the load.
struct TFBeamMe
{
    VXGeoPoint2D position;
    u16 layer = 0;
    u16 sectorId = 65535;      // 65535: the grid's fallback motion area
    u16 projectionArea = 65535; // 65535: none
    u16 material = 0;
    u32 direction = 0; // the low 4 bits are one of the 16 directions
    u16 index = 0;     // 0, 1, 2 ... in file order
    u16 flags = 0;     // bit i from bit 0 of the record's byte i
    u32 recordByte = 0;
    u32 initialAction = 0;
    std::string scriptReference;
};
