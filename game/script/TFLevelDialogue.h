#pragma once

#include "VXLibNG/VXTypes.h"

#include <vector>

// One dialogue of a mission's resource description: the TEXT resource of its sentences, the WAVE
// resource of their sound files, and each sentence's speaker (0 to 15; higher counts as 15). The
// number of speakers is the number of sentences.
struct TFLevelDialogue
{
    u32 textResource = 0xFFFFFFFFu;
    u32 soundResource = 0xFFFFFFFFu;
    std::vector<u32> speakers;
};
