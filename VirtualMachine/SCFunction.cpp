/*
 * Moves one method record in the buffer's direction: the name, then six 32-bit words in file
 * order.
 */
#include "VirtualMachine/SCFunction.h"

#include "VirtualMachine/SCBuffer.h"

u32 SCFunction::Serialize(SCBuffer& buffer)
{
    u32 moved = buffer.SerializeName(name);
    moved += buffer.SerializeI32(entry);
    for (i32& word : words)
        moved += buffer.SerializeI32(word);
    moved += buffer.SerializeI32(volatileSize);
    return moved + buffer.SerializeI32(word4);
}
