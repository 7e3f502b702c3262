/*
 * Reads or writes one class record in a fixed order: two names, the variable count and member
 * size, the variables, then the methods and the quads, each behind its count. One function serves
 * both directions so that the layouts stay in step; the lists are rebuilt on reading and walked on
 * writing. A count that was read must pass CheckCount before its list is filled.
 */
#include "VirtualMachine/SCClass.h"

#include "VirtualMachine/SCBuffer.h"

namespace
{
// Smallest variable record: kind, type name length, name length, offset.
constexpr u32 kMinVariableBytes = 1 + 1 + 4 + 4;
constexpr u32 kMinFunctionBytes = 4 + SCFunction::kRecordBytes;
constexpr u32 kQuadBytes = 9;
} // namespace

// Linear search: of methods with the same name the first in file order wins, and null means there
// is none. The class keeps ownership of the result.
SCFunction* SCClass::FindFunction(std::string_view name) const
{
    for (const auto& function : functions)
        if (function->name == name)
            return function.get();
    return nullptr;
}

u32 SCClass::Serialize(SCBuffer& buffer)
{
    bool reading = buffer.IsReading();
    u32 moved = buffer.SerializeName(firstString);
    moved += buffer.SerializeName(className);

    i32 count = static_cast<i32>(variables.size());
    moved += buffer.SerializeI32(count);
    moved += buffer.SerializeI32(memberSize);
    if (reading)
    {
        variables.clear();
        if (!buffer.CheckCount(count, kMinVariableBytes, "variable"))
            return moved;
        // CheckCount weighs only the smallest possible records, so longer names can still run out
        // of bytes. The loop then stops, with the failed record kept as the last entry.
        for (i32 i = 0; i < count && !buffer.Failed(); ++i)
        {
            auto variable = std::make_unique<SCVariable>();
            moved += variable->Serialize(buffer);
            variables.push_back(std::move(variable));
        }
    }
    else
    {
        for (auto& variable : variables)
            moved += variable->Serialize(buffer);
    }

    count = static_cast<i32>(functions.size());
    moved += buffer.SerializeI32(count);
    if (reading)
    {
        functions.clear();
        if (!buffer.CheckCount(count, kMinFunctionBytes, "function"))
            return moved;
        for (i32 i = 0; i < count && !buffer.Failed(); ++i)
        {
            auto function = std::make_unique<SCFunction>();
            moved += function->Serialize(buffer);
            functions.push_back(std::move(function));
        }
    }
    else
    {
        for (auto& function : functions)
            moved += function->Serialize(buffer);
    }

    if (reading)
    {
        moved += buffer.SerializeI32(count);
        quads.clear();
        if (!buffer.CheckCount(count, kQuadBytes, "quad"))
            return moved;
        // The count is known here to be non-negative and to fit: 3 quads need 27 of the bytes
        // left.
        quads.resize(static_cast<u32>(count));
        for (VMQuad& quad : quads)
        {
            moved += buffer.Serialize(&quad.opcode, 1);
            moved += buffer.Serialize(quad.operands, 8);
        }
        // The new quads have not been checked yet, whatever was true of the previous ones.
        checked = false;
        return moved;
    }
    if (!compilerQuads.empty())
    {
        count = static_cast<i32>(compilerQuads.size());
        moved += buffer.SerializeI32(count);
        for (const SCQuad& quad : compilerQuads)
            moved += quad.Serialize(buffer);
        return moved;
    }
    count = static_cast<i32>(quads.size());
    moved += buffer.SerializeI32(count);
    for (VMQuad& quad : quads)
    {
        moved += buffer.Serialize(&quad.opcode, 1);
        moved += buffer.Serialize(quad.operands, 8);
    }
    return moved;
}
