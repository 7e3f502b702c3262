#pragma once

#include "VXLibNG/VXTypes.h"

// How far a sound reaches: beyond the far distance it keeps the far volume, within the near
// distance the near volume, and between them the volume runs linearly.
struct TFSoundRange
{
    float farDistance = 0.0f;
    float farVolume = 0.0f;
    float nearDistance = 0.0f;
    float nearVolume = 0.0f;
};

// How a request is heard: volume 0-1, pan -1 (left) to 1 (right), depth -1 to 1 (3D only), the
// channel priority 0-255, and the same in the library's units.
struct TFSoundChannelParams
{
    float volume = 0.0f;
    float pan = 0.0f;
    float depth = 0.0f;
    u16 priority = 0;
    u16 volume255 = 0;
    u16 pan255 = 128;
    u16 depth255 = 128;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};
