/*
 * Moves a variable through a buffer: type first, then name, then offset.
 */
#include "VirtualMachine/SCVariable.h"

#include "VirtualMachine/SCBuffer.h"

u32 SCVariable::Serialize(SCBuffer& buffer)
{
    u32 moved = type.Serialize(buffer);
    moved += buffer.SerializeName(name);
    return moved + buffer.SerializeI32(offset);
}
