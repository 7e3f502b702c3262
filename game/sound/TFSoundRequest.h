#pragma once

#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXTypes.h"

class TFElement;
class TFSoundSource;

// Kinds of a sound request and of a channel record.
enum TFSoundChannelKind : u32
{
    SoundChannelFree = 0,
    SoundChannelSource = 1,
    SoundChannelEffect = 2,
    SoundChannelClash = 3,
    SoundChannelMenu = 4,
    SoundChannelSpeech = 5,
    SoundChannelMusic = 6,
    SoundChannelDialogue = 7,
    SoundChannelJingle = 8,
};

// A sound the game asks for: where (map units), which (an effect id, a clash id, a speech id or
// a source's sound id) and its parameter (the material 0-8 for effects, the variant for speech,
// -1 a random one). The source of a source request, the speaker of a speech request.
struct TFSoundRequest
{
    u32 kind = SoundChannelFree;
    VXGeoPoint2D point;
    u32 soundId = 0;
    u32 parameter = 0;
    TFSoundSource* source = nullptr;
    TFElement* speaker = nullptr;
    bool atListener = false; // a speech said at the listener, wherever it moves
};

// A long sound that lives for its sample's duration whether it is heard or not: started when it
// becomes audible, stopped when it falls silent, restarted where it would be by then.
struct TFSoundVoice : TFSoundRequest
{
    static constexpr i32 kWaiting = -2;  // to be started
    static constexpr i32 kInaudible = -1; // not playing: too far to hear

    i32 channel = kWaiting;
    u32 startTime = 0; // system milliseconds when first measured
    u32 duration = 0;  // milliseconds; 0 until measured
    bool resumed = false; // a loaded source's voice: startTime is when it began in the game that saved
};
