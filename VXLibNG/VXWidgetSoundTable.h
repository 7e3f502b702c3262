#pragma once

#include "VXLibNG/VXTypes.h"

#include <map>

// What a widget keeps for its menu sounds: its sound group, which event kinds sound which entry
// of the group (menu sound id = group x 65536 + entry), and whether the sound of its current state
// has been played. The widget hands it, with its events and its state, to the sound seam
// (VXSoundSeam), which decides what plays.
struct VXWidgetSoundTable
{
    explicit VXWidgetSoundTable(u32 soundGroup) : group(soundGroup) {}

    u32 group;
    std::map<i32, u32> entries; // event kind -> entry
    u32 lastState = 0;
    u8 played = 0;
};
