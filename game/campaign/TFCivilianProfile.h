#pragma once

#include "VXLibNG/VXTypes.h"

#include <string>

// A row of "civilians.csv": a kind of civilian.
struct TFCivilianProfile
{
    static constexpr int kColumnCount = 6;

    std::string spriteScript;
    std::string spriteProfile;
    std::string thirdName;
    u32 kind = 0;     // TFCivilianKind
    u32 attitude = 0; // 1 friendly, 0 hostile
    u32 voice = 0;
};
