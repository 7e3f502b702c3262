#pragma once

#include "VXLibNG/VXTypes.h"

#include <string>

// One sound that started, for tools that record what was heard: the request's kind (1-5, or 6
// for a level music piece and 8 for a jingle), its id and parameter (the material of an effect),
// volume and pan (-1 to 1), its sample's length, and when it started in milliseconds of output
// since the device opened. Music and jingles carry their file's name. A speech whose set has no
// sound for its id and variant is recorded too, as not found: nothing is heard and the speaker is
// told at once that it has finished.
struct TFSoundTrace
{
    bool found = true;
    u32 kind = 0;
    u32 soundId = 0;
    u32 parameter = 0;
    float volume = 0.0f;
    float pan = 0.0f;
    u32 lengthMs = 0;
    u32 timeMs = 0;
    std::string name;
};
