#include "game/sound/TFSoundAIAudio.h"

#include "game/sound/TFSound.h"

void TFSoundAIAudio::FadeMusicTo(u32 mode)
{
    m_sound.FadeMusicTo(mode);
}

void TFSoundAIAudio::SetMusicMode(u32 mode)
{
    m_sound.SetMusicMode(mode);
}
