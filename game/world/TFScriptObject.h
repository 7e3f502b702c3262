#pragma once

#include "VXLibNG/VXTypes.h"

// The script-visible part of a location or a script zone, as the grid's script objects list
// holds it: a flag byte (a zone's has-script flag) and the handle kind (2 for script zones).
struct TFScriptObject
{
    u8 flag = 0;
    u32 handleKind = 0;
};
