#pragma once

#include "VXLibNG/VXTypes.h"
#include "game/sound/TFSoundConfig.h"

// The player's settings that the campaign and the levels read: difficulty 0 easy, 1 normal,
// 2 hard, and the sound settings (whose remark level filters the characters' own remarks).
struct TFPlayerProfile
{
    u8 difficulty = 1;
    TFSoundConfig sound;
};
