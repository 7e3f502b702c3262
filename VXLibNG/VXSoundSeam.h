#pragma once

#include "VXLibNG/VXTypes.h"

struct VXWidgetEvent;
struct VXWidgetSoundTable;

// Where the widgets and the menus ask for sound: a widget's menu sounds after each mouse or key
// frame, the menu music, the sound's activation mode (2 menu music, 3 back to the game), and the
// output's pace while a menu runs.
// Silent until the sound subsystem installs its own implementation.
class VXSoundSeam
{
public:
    virtual ~VXSoundSeam() = default;

    // The installed seam (the silent one until another is installed); Install(nullptr) puts the
    // silent one back.
    static VXSoundSeam& Get();
    static void Install(VXSoundSeam* seam);

    // A widget's events of one frame (null for none) and its state after handling (its mouse
    // phase or focus look); force re-arms its table. The table says which event kind sounds which
    // entry and keeps whether the state's sound was played.
    virtual void PlayWidgetSound(VXWidgetSoundTable& /*table*/, const VXWidgetEvent* /*events*/, u32 /*state*/,
                                 bool /*force*/)
    {
    }
    virtual void PlayMenuMusic() {}
    virtual void SetActivation(u32 /*mode*/) {}
    // Once a pass of a loop that runs without the game's frames (a menu's, the credits'): an
    // output that mixes in step with the game's clock mixes up to now, so that the menus' sounds
    // and whatever plays on under them are heard in their time, not piled up at the next frame.
    virtual void KeepPace() {}
};
