#pragma once

#include "VXLibNG/VXTypes.h"

class TFPassage;
class TFSector;

// Two passages that share a sector, with the distance between their ends in it.
struct TFDoorConnection
{
    TFPassage* door0; // the later passage of the pair
    TFPassage* door1; // the earlier one
    TFSector* shared;
    float cost;
};
