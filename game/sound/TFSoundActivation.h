#pragma once

#include "VXLibNG/VXTypes.h"

// What the sound does as the application loses or regains the focus and as menus open over play.
enum TFSoundActivation : u32
{
    SoundFocusLost = 0, // the whole output pauses
    SoundFocusRegained = 1,
    SoundMenuOpened = 2,  // the menu music plays, the game's channels pause
    SoundPlayResumed = 3, // the menu music stops, the game's channels play on
};
