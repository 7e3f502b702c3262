#pragma once

#include "VXLibNG/VXTypes.h"

// An element's minimap dot code (its minimapCode): which dot the minimap draws for it. A family's
// "by state" code follows the human's state (standing, dead, knocked out); its other codes pin one
// look. The scripts and the savegames carry these numbers, so every value stays as it is.
enum TFMinimapCode : u32
{
    MinimapCodeNone = 0,   // no dot
    MinimapCodeByKind = 1, // the dot of the element's kind and state
    MinimapGreen = 100,
    MinimapGreenKnockedOut = 101,
    MinimapGreenDead = 102,
    MinimapGreenByState = 111, // humans only
    MinimapRed = 200,
    MinimapRedKnockedOut = 201,
    MinimapRedDead = 202,
    MinimapRedByState = 222, // humans only
    MinimapBlue = 300,
    MinimapBlueKnockedOut = 301,
    MinimapBlueDead = 302,
    MinimapBlueByState = 333, // humans only
    MinimapVIP = 400,
    MinimapVIPKnockedOut = 401,
    MinimapVIPDead = 402,
    MinimapVIPByState = 444,
    MinimapObject = 500,
    MinimapPlainActor = 666, // the dot of an actor that is not human
};
