#pragma once

#include "VXLibNG/VXTypes.h"

#include <string>

// Storage kinds of a compiler symbol.
enum SCStorageKind : u8
{
    SC_STORAGE_GLOBAL = 2,
    SC_STORAGE_MEMBER = 3,
    SC_STORAGE_STACK = 4,
    SC_STORAGE_STACK2 = 5,
    SC_STORAGE_TEMPORARY = 6,
};

// What a quad operand names on the compiler side: a variable (number = byte offset in its
// storage), a method (number = entry quad index) or a native (number = table id); a negative
// number means declared but not defined. 'flag' 1 prints the name without storage prefix.
struct SCSymbol
{
    std::string name;
    u8 storage = 0;
    i32 number = 0;
    u8 flag = 0;
};
