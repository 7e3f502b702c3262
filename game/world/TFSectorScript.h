#pragma once

#include "VXLibNG/TFIndexedList.h"
#include "game/world/TFScriptObject.h"
#include "game/world/TFSector.h"

#include <string>

class TFElement;

// A script zone (kind 136): a sector with an optional script class, keeping the set of actors
// inside. Binding the class to a script machine and the enter/leave calls belong to the zone's
// behaviour; the record keeps the class name.
class TFSectorScript : public TFSector
{
public:
    TFSectorScript() : TFSector(TF_SECTOR_SCRIPT | TF_SECTOR_OUTLINED) { script.handleKind = 2; }

    // Polygon (not clamped; every y raised by 0.000348367), u16 area id, u16 layer, u8
    // has-script and, when set, u16 n and n characters of the class name. Without scripts the
    // has-script flag is cleared.
    void Load(VXFile& file, TFFastFindGrid& grid, bool scriptsEnabled);
    bool HasScript() const { return script.flag != 0; }

    TFScriptObject script; // flag: has-script
    u32 field4 = 2;
    std::string className;
    u16 areaId = 65535;
    TFIndexedList<TFElement*> actors;
    u32 productionKind = 14;
};
