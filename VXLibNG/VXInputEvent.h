#pragma once

#include "VXLibNG/VXTypes.h"

// Kinds of a queued input record.
enum VXInputEventKind : u32
{
    VXINPUT_EVENT_MOUSE = 0,
    VXINPUT_EVENT_KEYBOARD = 1,
};

// Mouse record offsets.
enum VXMouseOffset : u32
{
    VXMOUSE_X = 0,
    VXMOUSE_Y = 4,
    VXMOUSE_WHEEL = 8,
    VXMOUSE_LEFT = 12,
    VXMOUSE_RIGHT = 13,
    VXMOUSE_MIDDLE = 14,
};

// One record of the input queue. Keys and buttons: data bit 7 set while pressed. Axes: signed
// relative movement in the low 16 bits.
struct VXInputEvent
{
    u32 kind = VXINPUT_EVENT_MOUSE; // u8 value in a 32-bit slot
    u32 offset = 0;
    u32 data = 0;
    u32 timeStamp = 0;
    u32 sequence = 0;
};
