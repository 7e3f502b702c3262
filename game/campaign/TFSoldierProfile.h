#pragma once

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXTypes.h"

#include <string>

// A row of "soldiers.csv": a kind of soldier.
struct TFSoldierProfile
{
    static constexpr int kColumnCount = 37;
    // The table's columns, column 0 first.
    enum Column : i32
    {
        ColumnSpriteScript = 0,
        ColumnSpriteProfile = 1,
        ColumnThirdName = 2,
        ColumnValue3 = 3,
        ColumnValue4 = 4,
        ColumnValue5 = 5,
        ColumnValue6 = 6,
        ColumnValue7 = 7,
        ColumnFlag8 = 8,
        ColumnSkill1Level = 9,
        ColumnSkill0Level = 10,
        ColumnValue11 = 11,
        ColumnRank = 12,
        ColumnVoice = 13,
        ColumnValue14 = 14,
        // Bits 0 to 4 of the flags, then bit 5 in column 24.
        ColumnFlagBit0 = 15,
        ColumnFlagBit1 = 16,
        ColumnFlagBit2 = 17,
        ColumnFlagBit3 = 18,
        ColumnFlagBit4 = 19,
        ColumnValue20 = 20,
        ColumnValue21 = 21,
        ColumnValue22 = 22,
        ColumnValue23 = 23,
        ColumnFlagBit5 = 24,
        ColumnHandToHandWeapon = 25,
        ColumnShootWeapon = 26,
        ColumnOffsetIndex = 27,
        ColumnBoxMinimumX = 28,
        ColumnBoxMinimumY = 29,
        ColumnBoxMaximumX = 30,
        ColumnBoxMaximumY = 31,
        ColumnPointX = 32,
        ColumnPointY = 33,
        ColumnRegenerationPeriod = 34,
        ColumnWeaponMaterial = 35,
        ColumnArmourMaterial = 36,
    };

    std::string spriteScript;
    std::string spriteProfile;
    std::string thirdName;
    u16 values3To7[5] = {};
    u8 flag8 = 0;
    u16 skill1Level = 0;
    u16 skill0Level = 0;
    u16 value11 = 0;
    u16 value14 = 0;
    u32 voice = 0;
    u32 handToHandWeapon = 0; // weapon table index + 1; 0 names none
    u32 shootWeapon = 0;      // shoot weapon table index + 1; 0 names none
    u16 value22 = 0;
    u16 value21 = 0;
    u16 value20 = 0;
    u16 value23 = 0;
    u32 rank = 0;  // 2 knight, 1 officer, 0 other
    u8 flags = 0;  // bits 0-4: columns 15 to 19, bit 5: column 24
    u8 offsetIndex = 0;
    VXGeoBoundingBox2D box;
    VXGeoPoint2D point;
    u16 regenerationPeriod = 0;
    u32 weaponMaterial = 0;
    u32 armourMaterial = 0;
};
