#pragma once

#include "VXLibNG/VXTypes.h"

// The level music's moods, by the highest alert among the soldiers; each has its own pieces.
enum TFMusicMode : u32
{
    MusicQuiet = 0,
    MusicAlert = 1,
    MusicFight = 2,
};
