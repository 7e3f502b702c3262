#pragma once

#include "VXLibNG/VXTypes.h"

#include <vector>

// One order of a door crossing, before it is put on the walk: its code, where it goes (the
// door's middle or the far end point), its flags and how its value is made. An entry with code
// kNone only marks the walk as going backwards from there on.
struct TFDoorOrder
{
    static constexpr u32 kNone = 0xFFFFFFFF;
    enum Where : u8
    {
        Nowhere,
        Middle,
        Far
    };
    enum Value : u8
    {
        None,
        Fixed,        // the fixed number
        Outline,      // the outline's length: 0.03 x the distance from the near end to the middle
        Attribute,    // the sum of the sprite attributes named, sign kept
        AbsAttribute, // the same, without its sign
    };

    u32 code = kNone;
    Where at = Nowhere;
    u8 reverse = 0;
    u8 faceTravel = 1;
    Value value = None;
    float fixed = 0.0f;
    std::vector<u32> attributes;
    bool backwards = false;

    bool operator==(const TFDoorOrder&) const = default;
};
