#include "game/sound/TFSoundAIAudio.h"

#include "game/elements/TFElementActor.h"
#include "game/sound/TFSound.h"

void TFSoundAIAudio::FadeMusicTo(u32 mode)
{
    m_sound.FadeMusicTo(mode);
}

void TFSoundAIAudio::SetMusicMode(u32 mode)
{
    m_sound.SetMusicMode(mode);
}

void TFSoundAIAudio::PlaySpeech(u32 kind, u32 voice, u32 index, u32 variant, const VXGeoPoint2D& position,
                                TFElementActor* owner)
{
    // Every kind the AI speaks is placed at the speaker (only placement 0 means the listener).
    m_sound.PlaySpeech(kind, voice, static_cast<u16>(index), static_cast<i32>(variant), &position, owner);
}

bool TFSoundAIAudio::StopSpeech(TFElementActor* owner)
{
    return m_sound.StopSpeech(owner);
}
