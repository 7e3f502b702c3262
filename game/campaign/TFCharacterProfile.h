#pragma once

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXTypes.h"

#include <string>

// A row of "characters.csv": a playable kind of character. Index 0 is the hero, index 1 its
// town variant (the campaign's first gang member).
struct TFCharacterProfile
{
    static constexpr int kColumnCount = 32;

    u32 index = 0; // position in the table, set by the reader
    std::string typeName;
    std::string lookupName;
    std::string replacementProfile;
    u8 replacementGiven = 0;
    u8 hero = 0;
    u16 skill1Level = 0;
    u16 skill0Level = 0;
    u16 value6 = 0;
    u32 voice = 0;
    u32 handToHandWeapon = 0; // weapon table index + 1; 0 names none
    u32 shootWeapon = 0;      // shoot weapon table index + 1; 0 names none
    u32 actions[3] = {};
    u16 actionCounts[3] = {};
    u32 abilities[4] = {};
    u8 offsetIndex = 0;
    VXGeoBoundingBox2D box;
    VXGeoPoint2D point;
    u16 orderWeight = 0; // 10 - index, wrapping; larger weights rank first
    u16 regenerationPeriod = 0;
    u16 value31 = 0;
    u16 value30 = 0;
    u32 weaponMaterial = 0;
    u32 armourMaterial = 0;
};
