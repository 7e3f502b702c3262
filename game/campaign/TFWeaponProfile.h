#pragma once

#include "VXLibNG/VXTypes.h"

// One thrust of a hand-to-hand weapon: 13 columns of its row, stored in declaration order.
struct TFWeaponThrust
{
    u32 target = 0; // TFThrustTarget
    u32 kind = 0;   // TFThrustKind
    u32 side = 0;   // TFThrustSide: 0 left, 1 right, 2 none
    u16 value[4] = {};
    u16 angle[3] = {}; // degrees, stored as absolute values
    u16 value5 = 0;
    u16 value6 = 0;
    u16 value7 = 0; // read as a signed number by the sword view
};

// A row of "Hand To Hand Weapon.csv". The sword view reads the leading fields as a row of 16-bit
// words (parameters 0 to 10, the two flags as one word, parameters 11 and 12), so their order and
// widths stay as they are.
struct TFWeaponProfile
{
    static constexpr int kThrustCount = 10;
    static constexpr int kThrustColumns = 13;
    static constexpr int kFirstThrustColumn = 15;
    static constexpr int kColumnCount = kFirstThrustColumn + kThrustCount * kThrustColumns; // 145

    u16 parameters[11] = {};
    u8 flagA = 0;
    u8 flagB = 0;
    u16 parameter11 = 0;
    u16 parameter12 = 0;
    TFWeaponThrust thrusts[kThrustCount];
};
