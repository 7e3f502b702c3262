#pragma once

#include "VXLibNG/VXTypes.h"

// The natives that need no level: script globals, the constant and no-op slots, null and
// equality tests, bit operations, Random (the game's generator, TFRandom) and the console print.
// Bind puts them into the native table.
class TFScriptNatives
{
public:
    static void Bind();
};
