#pragma once

#include "game/world/TFLine.h"

class TFSector;

// An edge of a script zone (kinds 0x18), linked to its sector.
class TFScriptEdgeLine : public TFLine
{
public:
    TFScriptEdgeLine() { kind = TF_LINE_SCRIPT | TF_LINE_TRACKED; }

    u8 ownsObject = 0;
    u32 value = 1;
    void* object = nullptr;
    TFSector* sector = nullptr;
};
