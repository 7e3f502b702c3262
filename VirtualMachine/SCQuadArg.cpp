/*
 * Builds compiler operands and gives them two outward forms: a 16-bit machine reference and a
 * piece of script text. Constants live in value as raw 32 bits, while symbols are read through the
 * pointer at conversion, so a symbol must outlive its operands and later changes to it show.
 */
#include "VirtualMachine/SCQuadArg.h"

#include "VirtualMachine/VMQuad.h"

#include <bit>
#include <cstdio>

SCQuadArg SCQuadArg::Symbol(const SCSymbol* symbol, i8 reference)
{
    SCQuadArg arg;
    arg.kind = SC_ARG_SYMBOL;
    arg.symbol = symbol;
    arg.reference = reference;
    // A copy of the number at this moment; GetReference follows the symbol instead.
    arg.value = symbol ? static_cast<u32>(symbol->number) : 0;
    return arg;
}

SCQuadArg SCQuadArg::Int(i32 value)
{
    SCQuadArg arg;
    arg.kind = SC_ARG_INT;
    arg.value = static_cast<u32>(value);
    return arg;
}

SCQuadArg SCQuadArg::Float(float value)
{
    SCQuadArg arg;
    arg.kind = SC_ARG_FLOAT;
    // Keeps the bits, so 1.0f is stored as 0x3F800000 and Serialize can cast it back.
    arg.value = std::bit_cast<u32>(value);
    return arg;
}

u16 SCQuadArg::GetReference() const
{
    // Without a symbol the low 16 bits of value are used as they are, with no storage flags added.
    if (kind != SC_ARG_SYMBOL || !symbol)
        return static_cast<u16>(value);
    u16 number = static_cast<u16>(symbol->number);
    switch (symbol->storage)
    {
    case SC_STORAGE_GLOBAL:
        return static_cast<u16>((number & kVMOffsetMask) | VM_GLOBAL);
    case SC_STORAGE_MEMBER:
        return static_cast<u16>((number & kVMOffsetMask) | VM_MEMBER);
    case SC_STORAGE_STACK:
    // Both stack storages share one machine area, so the reference no longer tells them apart.
    case SC_STORAGE_STACK2:
        return static_cast<u16>((number & kVMOffsetMask) | VM_VOLATILE);
    case SC_STORAGE_TEMPORARY:
        return static_cast<u16>((number & kVMOffsetMask) | VM_TEMPORARY);
    default:
        std::printf("SCQuad::InitializeVMQuadSymbolWithSCQuadArg: Unknown storage for symbol.\n");
        return number;
    }
}

void SCQuadArg::Serialize(std::string& text) const
{
    char number[64];
    switch (kind)
    {
    case SC_ARG_NONE:
        std::printf("SCQuadArg::Serialize: SCQuadArg not defined.\n");
        return;
    case SC_ARG_INT:
        // Signed again, so a stored 0xFFFFFFFF prints as -1.
        std::snprintf(number, sizeof number, "%d", static_cast<i32>(value));
        text += number;
        return;
    case SC_ARG_FLOAT:
        std::snprintf(number, sizeof number, "%f", static_cast<double>(std::bit_cast<float>(value)));
        text += number;
        return;
    case SC_ARG_SYMBOL:
        break;
    default:
        std::printf("SCQuadArg::Serialize: Case not expected (for GetType()\n");
        return;
    }
    if (!symbol)
        return;
    // A symbol with a negative number or with flag 1 prints as its bare name. Otherwise a storage
    // letter and a reference mark come first: a global named score gives G@score with reference 0
    // and G*@score with -1.
    if (symbol->number >= 0 && symbol->flag != 1)
    {
        switch (symbol->storage)
        {
        case SC_STORAGE_GLOBAL:
            text += 'G';
            break;
        case SC_STORAGE_MEMBER:
            text += 'H';
            break;
        case SC_STORAGE_STACK:
        case SC_STORAGE_STACK2:
            text += 'S';
            break;
        case SC_STORAGE_TEMPORARY:
            text += 'T';
            break;
        default:
            std::printf("SCQuadArg::Serialize: Unknown storage for symbol.\n");
            break;
        }
        switch (reference)
        {
        case -1:
            text += "*@";
            break;
        case 0:
            text += "@";
            break;
        case 1:
            text += "&@";
            break;
        default:
            std::printf("SCQuadArg::Serialize: Case not expected (for GetReference())\n");
            break;
        }
    }
    text += symbol->name;
}
