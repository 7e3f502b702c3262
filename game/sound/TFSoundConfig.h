#pragma once

#include "VXLibNG/VXTypes.h"

class VXFile;

// A player's sound settings, kept in the player profile. The volume steps run 0-9 (factor
// step / 9); the remark level selects which of the characters' own remarks are spoken (0 none,
// above 8 all).
class TFSoundConfig
{
public:
    TFSoundConfig() { SetDefaults(); }

    void SetDefaults();
    // Signature "TFSoundConfig", then use3D, lowQuality, dialogue, speech, effects, music,
    // remarkLevel. A failed field is reported and gives false.
    bool Serialize(VXFile& file);

    u16 music = 9;
    u16 dialogue = 9;
    u16 effects = 9;
    u16 speech = 9;
    u16 remarkLevel = 5;
    u8 use3D = 0;
    // Set: 16 channels and the plain mixer instead of 32 channels and the quality mixer.
    u8 lowQuality = 0;
};
