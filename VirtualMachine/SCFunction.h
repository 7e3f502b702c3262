#pragma once

#include "VXLibNG/VXTypes.h"

#include <string>

class SCBuffer;

// A method of a script class, found by exact name. The words 1-4 are kept and written back
// unread; 'stackNeed' is worked out when the class is checked and never stored.
class SCFunction
{
public:
    std::string name;
    i32 entry = 0;
    i32 words[3] = {};
    i32 volatileSize = 0;
    i32 word4 = 0;

    // Bytes of frame stack that a call of this method and everything it calls can use.
    u32 stackNeed = 0;

    static constexpr u32 kRecordBytes = 4 + 4 + 12 + 4 + 4;
    u32 Serialize(SCBuffer& buffer);
};
