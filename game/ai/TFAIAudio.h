#pragma once

#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXTypes.h"

class TFElementActor;

// The AI's one way to the sound: the music mode that follows the soldiers' alert and the
// speech channel through which NPCs say their remarks. The form installed by default plays
// nothing and ends every speech at once, as the game does with the level's sound off; the
// sound subsystem installs its own.
class TFAIAudio
{
public:
    virtual ~TFAIAudio() = default;

    // Music modes: 0 quiet, 1 alert, 2 fight.
    virtual void FadeMusicTo(u32 /*mode*/) {}
    virtual void SetMusicMode(u32 /*mode*/) {}
    // Queues a speech (kind 2 or 3 of the speech banks, the voice, the index within the kind, a
    // variant) at a map position, and tells the owner (OnSpeechEnded with the index) when it has
    // ended.
    virtual void PlaySpeech(u32 kind, u32 voice, u32 index, u32 variant, const VXGeoPoint2D& position,
                            TFElementActor* owner);
    // Stops the owner's running speech or drops its queued one; true when one was playing.
    virtual bool StopSpeech(TFElementActor* /*owner*/) { return false; }

    static TFAIAudio& Get();
    // Null puts the do-nothing form back.
    static void Install(TFAIAudio* audio);
};
