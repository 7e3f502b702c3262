#pragma once

#include "VirtualMachine/SCType.h"

// A member variable of a script class: its 4-byte value lives at 'offset' in member storage.
class SCVariable
{
public:
    SCType type;
    std::string name;
    i32 offset = 0;

    u32 Serialize(SCBuffer& buffer);
};
