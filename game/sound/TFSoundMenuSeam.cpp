/*
 * Forwards the menus' calls: widget sounds go to the static TFWidgetSounds::Play, while music,
 * activation and pacing go to the sound system given at construction.
 */
#include "game/sound/TFSoundMenuSeam.h"

#include "game/interface/TFWidgetSounds.h"
#include "game/sound/TFSound.h"

void TFSoundMenuSeam::PlayWidgetSound(VXWidgetSoundTable& table, const VXWidgetEvent* events, u32 state, bool force)
{
    TFWidgetSounds::Play(table, events, state, force);
}

void TFSoundMenuSeam::PlayMenuMusic()
{
    m_sound.PlayMenuMusic();
}

void TFSoundMenuSeam::SetActivation(u32 mode)
{
    m_sound.SetActivation(mode);
}

void TFSoundMenuSeam::KeepPace()
{
    m_sound.KeepPace();
}
