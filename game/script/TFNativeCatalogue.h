#pragma once

#include "VXLibNG/VXTypes.h"

// What a native argument or result is. Element and other object kinds travel as 32-bit
// handles (TFScriptHandles); floats as their bits.
enum class TFNativeKind : u8
{
    Void,
    Int,
    Float,
    Bool,
    Uint,
    Id,
    Element,
    ElementOrNull,
    Location,
    Sector,
    Door,
    Patch,
    Path,
    SoundSource,
    Building,
    Handle,
};

// One native of the table: its fixed id, name, arguments in script order, result and the
// value a failed call gives.
struct TFNativeRow
{
    u16 id;
    const char* name;
    u8 arity;
    TFNativeKind args[8];
    TFNativeKind result;
    i32 failure;
};

// The one list of the 265 natives; the native table, the bytecode checks (arities), the
// assembler and the disassembler all read it.
class TFNativeCatalogue
{
public:
    static constexpr u32 kCount = 265;
    static const TFNativeRow& Row(u32 id);
    static const TFNativeRow* Rows();
    static const char* KindName(TFNativeKind kind);
};
