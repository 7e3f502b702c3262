#pragma once

#include "VXLibNG/VXTypes.h"

// What a store of the sound cache did: hits (a loaded sample was touched), loads, and the bytes
// of its loaded samples.
struct TFSoundStatistics
{
    u32 hits = 0;
    u32 loads = 0;
    u32 bytes = 0;

    void Reset() { hits = loads = bytes = 0; }
};
