#pragma once

#include "VXLibNG/VXTypes.h"

class VXFile;

// A player's sound settings, kept in the player profile: four volume steps (0 silent to 9 full),
// the level of the player characters' own remarks (0 none, above 8 every remark), and the
// device wishes (3D sound, low quality). The sound options edit a copy and assign it back.
class TFSoundConfig
{
    template <class> friend struct TFSavedMembersProbe;

public:
    TFSoundConfig() { SetDefaults(); }

    void SetDefaults();
    // Class signature, then use3D, lowQuality, dialogue, speech, effects, music, remarkLevel (this
    // order, not the declaration's). False when a field could not be read or written.
    bool Serialize(VXFile& file);

    // The record's size after its class signature.
    static constexpr u32 kFieldBytes = 12;

    u16 music = 9;
    u16 dialogue = 9;
    u16 effects = 9;
    u16 speech = 9;
    u16 remarkLevel = 5;
    u8 use3D = 0;
    // Set: 16 channels and the plain mixer instead of 32 channels and the quality mixer.
    u8 lowQuality = 0;
};
