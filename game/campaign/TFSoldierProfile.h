#pragma once

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXTypes.h"

#include <string>

// A row of "soldiers.csv": a kind of soldier.
struct TFSoldierProfile
{
    static constexpr int kColumnCount = 37;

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
