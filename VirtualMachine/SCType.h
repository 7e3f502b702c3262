#pragma once

#include "VXLibNG/VXTypes.h"

#include <string>

class SCBuffer;

enum SCTypeKind : u8
{
    SC_TYPE_BOOL = 1,
    SC_TYPE_INT = 2,
    SC_TYPE_FLOAT = 3,
    SC_TYPE_VOID = 4,
    SC_TYPE_NATIVE = 7,
};

// The type of a member variable: a kind and, for native types (kind 7), the type's name,
// which picks the serializer that saves the value.
class SCType
{
public:
    u8 kind = 0;
    std::string typeName;

    // "bool", "int", "float", "void", the native name for kind 7, "NotExpected" for 0, 5, 6
    // and 8; any other kind prints a line and gives an empty name.
    std::string GetTypeName() const;
    u32 Serialize(SCBuffer& buffer);
};
