#pragma once

#include "VXLibNG/VXTypes.h"
#include "game/sound/TFSoundRequest.h"

class TFSoundCacheEntry;

// What the sound system knows of one library channel: its kind, the speech id it speaks, the
// sample it plays (counted in the entry's play count, so that the cache keeps it) and whose it is
// (the source of a source loop, the speaker of a speech).
struct TFSoundChannel
{
    u32 kind = SoundChannelFree;
    u32 speechId = 0;
    TFSoundCacheEntry* entry = nullptr;
    TFSoundSource* source = nullptr;
    TFElement* speaker = nullptr;
};
