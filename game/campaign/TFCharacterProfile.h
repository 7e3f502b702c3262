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
    // The table's columns, column 0 first.
    enum Column : i32
    {
        ColumnTypeName = 0,
        ColumnLookupName = 1,
        ColumnReplacementProfile = 2,
        ColumnHero = 3,
        ColumnSkill1Level = 4,
        ColumnSkill0Level = 5,
        ColumnValue6 = 6,
        ColumnVoice = 7,
        ColumnHandToHandWeapon = 8,
        ColumnShootWeapon = 9,
        // The three actions, each followed by its count.
        ColumnAction1 = 10,
        ColumnActionCount1 = 11,
        ColumnAction2 = 12,
        ColumnActionCount2 = 13,
        ColumnAction3 = 14,
        ColumnActionCount3 = 15,
        ColumnAbility1 = 16,
        ColumnAbility2 = 17,
        ColumnAbility3 = 18,
        ColumnAbility4 = 19,
        ColumnOffsetIndex = 20,
        ColumnBoxMinimumX = 21,
        ColumnBoxMinimumY = 22,
        ColumnBoxMaximumX = 23,
        ColumnBoxMaximumY = 24,
        ColumnPointX = 25,
        ColumnPointY = 26,
        ColumnRegenerationPeriod = 27,
        ColumnWeaponMaterial = 28,
        ColumnArmourMaterial = 29,
        ColumnValue30 = 30,
        ColumnValue31 = 31,
    };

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
