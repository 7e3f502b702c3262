#pragma once

#include "VXLibNG/VXTypes.h"

#include <string>

// A row of "civilians.csv": a kind of civilian.
struct TFCivilianProfile
{
    static constexpr int kColumnCount = 6;
    // The table's columns, column 0 first.
    enum Column : i32
    {
        ColumnSpriteScript = 0,
        ColumnSpriteProfile = 1,
        ColumnThirdName = 2,
        ColumnKind = 3,
        ColumnAttitude = 4,
        ColumnVoice = 5,
    };

    std::string spriteScript;
    std::string spriteProfile;
    std::string thirdName;
    u32 kind = 0;     // TFCivilianKind
    u32 attitude = 0; // 1 friendly, 0 hostile
    u32 voice = 0;
};
