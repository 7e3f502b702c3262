#pragma once

#include "VXLibNG/VXTypes.h"

struct VXWidgetEvent;
struct VXWidgetSoundTable;

// Where the widgets and the menus ask for sound: a widget's menu sounds after each mouse or key
// frame, the menu music, and the sound's activation mode (2 menu music, 3 back to the game).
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
};
