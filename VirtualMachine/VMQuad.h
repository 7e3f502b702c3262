#pragma once

#include "VXLibNG/VXTypes.h"

#include <cstring>

// Opcodes of the script machine. A quad is the opcode byte and 8 operand bytes: a, b, c are
// u16 symbol references at bytes 0, 2, 4; T is the u32 at bytes 0-3, X the u32 at bytes 4-7.
enum VMOpcode : u8
{
    Q_EMPTY = 0,
    Q_NOP,
    Q_PARAM,
    Q_BEGINFUNCTION,
    Q_ENDFUNCTION,
    Q_CALL,
    Q_RETURN,
    Q_RETURNVALUE,
    Q_GETPARAM,
    Q_SETPARAM,
    Q_GETRETURN,
    Q_NATIVEPARAM,
    Q_NATIVECALL,
    Q_NATIVEGETRETURN,
    Q_GOTO,
    Q_IFNOTZERO,
    Q_IFZERO,
    Q_ASSIGNINT,
    Q_ASSIGNFLOAT,
    Q_SETINT,
    Q_SETFLOAT,
    Q_NEGINT,
    Q_NEGFLOAT,
    Q_FLOATTOINT,
    Q_INTTOFLOAT,
    Q_ADDINT,
    Q_SUBINT,
    Q_MULINT,
    Q_DIVINT,
    Q_ORINT,
    Q_ANDINT,
    Q_XORINT,
    Q_ADDFLOAT,
    Q_SUBFLOAT,
    Q_MULFLOAT,
    Q_DIVFLOAT,
    Q_LEINT,
    Q_LTINT,
    Q_GEINT,
    Q_GTINT,
    Q_NEINT,
    Q_EQINT,
    Q_LEFLOAT,
    Q_LTFLOAT,
    Q_GEFLOAT,
    Q_GTFLOAT,
    Q_NEFLOAT,
    Q_EQFLOAT,
    Q_OPCODE_COUNT
};

// Storage flags in bits 15-14 of a symbol reference; bits 13-0 are the byte offset.
enum VMStorage : u16
{
    VM_GLOBAL = 0x0000,
    VM_MEMBER = 0x4000,
    VM_VOLATILE = 0x8000,
    VM_TEMPORARY = 0xC000,
};
constexpr u16 kVMOffsetMask = 0x3FFF;

struct VMQuad
{
    u8 opcode = Q_EMPTY;
    u8 operands[8] = {};

    u16 A() const { return Get16(0); }
    u16 B() const { return Get16(2); }
    u16 C() const { return Get16(4); }
    u32 T() const { return Get32(0); }
    u32 X() const { return Get32(4); }

    void SetA(u16 v) { Set16(0, v); }
    void SetB(u16 v) { Set16(2, v); }
    void SetC(u16 v) { Set16(4, v); }
    void SetT(u32 v) { Set32(0, v); }
    void SetX(u32 v) { Set32(4, v); }

private:
    u16 Get16(int at) const { return static_cast<u16>(operands[at] | (operands[at + 1] << 8)); }
    u32 Get32(int at) const
    {
        return static_cast<u32>(operands[at]) | (static_cast<u32>(operands[at + 1]) << 8) |
               (static_cast<u32>(operands[at + 2]) << 16) | (static_cast<u32>(operands[at + 3]) << 24);
    }
    void Set16(int at, u16 v)
    {
        operands[at] = static_cast<u8>(v);
        operands[at + 1] = static_cast<u8>(v >> 8);
    }
    void Set32(int at, u32 v)
    {
        for (int i = 0; i < 4; ++i)
            operands[at + i] = static_cast<u8>(v >> (8 * i));
    }
};

// Argument block of a native call: 'top' bytes of words pushed by Q_NATIVEPARAM; a native
// takes its n arguments off the top (top -= 4n) and reads them from base + top.
struct VMNativeArgs
{
    static constexpr u32 kCapacityWords = 12;
    u32* base = nullptr;
    u32 top = 0;
};

using VMNativeFunction = u32 (*)(VMNativeArgs* args);

// One slot of the native table: the function, how many words it takes off the argument block,
// its name (for reports and tools) and whether its target exists yet.
struct VMNativeEntry
{
    VMNativeFunction function = nullptr;
    u8 arity = 0;
    const char* name = "";
    u8 available = 0;
};
