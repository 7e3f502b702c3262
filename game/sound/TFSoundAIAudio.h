#pragma once

#include "game/ai/TFAIAudio.h"

class TFSound;

// The soldiers' music moods reach the sound system through this while it lives. Their speech
// keeps the silent form's answer (ended at once) until the NPCs' voices are given speech sets.
class TFSoundAIAudio : public TFAIAudio
{
public:
    explicit TFSoundAIAudio(TFSound& sound) : m_sound(sound) {}

    void FadeMusicTo(u32 mode) override;
    void SetMusicMode(u32 mode) override;

private:
    TFSound& m_sound;
};
