#pragma once

#include "game/ai/TFAIAudio.h"

class TFSound;

// The soldiers' music moods and the NPCs' remarks reach the sound system through this while it
// lives. A remark is a speech placed where the NPC stands: its id is the speaker's voice code
// with the index of the remark within its kind, found in the voice's exclamation set.
class TFSoundAIAudio : public TFAIAudio
{
public:
    explicit TFSoundAIAudio(TFSound& sound) : m_sound(sound) {}

    void FadeMusicTo(u32 mode) override;
    void SetMusicMode(u32 mode) override;
    void PlaySpeech(u32 kind, u32 voice, u32 index, u32 variant, const VXGeoPoint2D& position,
                    TFElementActor* owner) override;
    bool StopSpeech(TFElementActor* owner) override;

private:
    TFSound& m_sound;
};
