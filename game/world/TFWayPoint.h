#pragma once

#include "VXLibNG/VXTypes.h"

#include <string>
#include <vector>

class VXFile;
class TFFastFindGrid;
class TFSector;

// One waypoint of a designer's patrol or scripted walk ('RAIL'). Its data is either raw
// designer bytes or the name of the script class the waypoint runs as a script object.
class TFWayPoint
{
    template <class> friend struct TFSavedMembersProbe;

public:
    // Fixed bytes of a stored waypoint, before its data.
    static constexpr u32 kRecordSize = 11;

    // Reads one waypoint; its sector id must name a sector of the grid (65535: none) and its
    // layer one of the grid's. Returns the bytes read.
    u32 Load(VXFile& file, const TFFastFindGrid& grid);
    // The savegame part: the class signature, then the variables of the waypoint's script when
    // one is bound to it.
    bool Serialize(VXFile& file);

    i16 x = 0;
    i16 y = 0;
    TFSector* sector = nullptr;
    u16 layer = 0;
    u8 hasScript = 0;
    std::vector<u8> data;    // raw designer data when hasScript is 0
    std::string scriptClass; // the class name when hasScript is 1
};
