#pragma once

#include "VXLibNG/VXTypes.h"

// The natives that need no level: script globals, the constant and no-op slots, null and
// equality tests, bit operations, the script random generator and the console print. Bind puts them into the
// native table.
class TFScriptNatives
{
public:
    static void Bind();
    // The generator of Random (161): state = state * 214013 + 2531011, bits 16-30.
    static void SeedRandom(u32 seed);
};
