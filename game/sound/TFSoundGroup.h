#pragma once

#include "VXLibNG/VXTypes.h"

#include <vector>

// A group of a bank: its members are indexes into a sample pool. A material group picks its
// member by the ground material, a random group at random (silent slots make some picks play
// nothing), a single sample is a group of one.
struct TFSoundGroup
{
    enum Kind : u32
    {
        Material = 0,
        Random = 1,
        Single = 2,
    };

    u32 kind = Material;
    u32 value = 0;
    std::vector<u32> members;
    u16 silentSlots = 0;
};
