#pragma once

#include "VXLibNG/VXTypes.h"

#include <string>

// What the campaign reads of a mission's start slot. The level loader fills one per start
// record; the list index is the slot's home-camp number.
struct TFStartSlot
{
    float x = 0;
    float y = 0;
    u8 direction = 0;
    u16 homeNumber = 0;
    u16 needFlags = 0;   // bits: 0 climb, 1 jump, 2 lockpick, 3 bow, 4 carry, 5 tie, 6 hit, 7 lever, 8 eat, 9 search
    u32 requiredPC = 0;  // 0 none, 1 to 6 a named hero
    std::string name;
};
