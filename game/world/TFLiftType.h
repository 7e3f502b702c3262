#pragma once

#include "VXLibNG/VXTypes.h"

// Who may ride a lift, and which animations its riders play. The level files carry these
// numbers, so every value stays as it is.
enum TFLiftType : u32
{
    LiftTypeDefault = 0,   // lets everyone on; a level's type 0 is read as LiftTypeEveryone
    LiftTypeEveryone = 1,  // every element; a non-human actor only when its lift usage allows
    LiftTypeHumans = 2,    // humans only
    LiftTypeSkilledPC = 3, // only a PC with the skill for it
};
