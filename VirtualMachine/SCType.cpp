/*
 * Names a type from its kind and moves it through a buffer as one kind byte followed by a short
 * name.
 */
#include "VirtualMachine/SCType.h"

#include "VirtualMachine/SCBuffer.h"

#include <cstdio>

std::string SCType::GetTypeName() const
{
    switch (kind)
    {
    case SC_TYPE_BOOL:
        return "bool";
    case SC_TYPE_INT:
        return "int";
    case SC_TYPE_FLOAT:
        return "float";
    case SC_TYPE_VOID:
        return "void";
    case SC_TYPE_NATIVE:
        return typeName;
    case 0:
    case 5:
    case 6:
    case 8:
        return "NotExpected";
    default:
        std::printf("SCType::GetTypeName: Case not expected.\n");
        return std::string();
    }
}

// The name is moved for every kind, so the layout stays the same.
u32 SCType::Serialize(SCBuffer& buffer)
{
    u32 moved = buffer.Serialize(&kind, 1);
    return moved + buffer.SerializeShortName(typeName);
}
