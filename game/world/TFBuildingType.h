#pragma once

#include "VXLibNG/VXTypes.h"

// Who may enter a building; any other type lets everyone in. The level files carry these numbers,
// so every value stays as it is.
enum TFBuildingType : i32
{
    BuildingTypeNoStrayAnimals = 1, // everyone but animals of another type than 1
    BuildingTypeCivilians = 2,      // civilians only
    BuildingTypeSkilledPC = 3,      // only a PC with the skill for it
};
