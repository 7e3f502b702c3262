#pragma once

#include "VXLibNG/VXSoundSeam.h"

class TFSound;

// The widgets' and menus' way to the sound system: installed while a sound system lives.
class TFSoundMenuSeam : public VXSoundSeam
{
public:
    explicit TFSoundMenuSeam(TFSound& sound) : m_sound(sound) {}

    void PlayWidgetSound(VXWidgetSoundTable& table, const VXWidgetEvent* events, u32 state, bool force) override;
    void PlayMenuMusic() override;
    void SetActivation(u32 mode) override;
    void KeepPace() override;

private:
    TFSound& m_sound;
};
