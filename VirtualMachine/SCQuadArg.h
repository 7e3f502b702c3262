#pragma once

#include "VirtualMachine/SCSymbol.h"

#include <string>

enum SCQuadArgKind : u8
{
    SC_ARG_NONE = 0,
    SC_ARG_SYMBOL = 1,
    SC_ARG_INT = 2,
    SC_ARG_FLOAT = 3,
};

// One operand of a compiler quad: a symbol, an integer or a float constant. 'reference'
// (-1, 0, 1) only changes the mark printed before a symbol's name.
struct SCQuadArg
{
    u8 kind = SC_ARG_NONE;
    u32 value = 0;
    i8 reference = 0;
    const SCSymbol* symbol = nullptr;

    static SCQuadArg Symbol(const SCSymbol* symbol, i8 reference = 0);
    static SCQuadArg Int(i32 value);
    static SCQuadArg Float(float value);

    // The symbol reference of the machine: the low 16 bits of the number with the storage
    // flags in bits 15-14.
    u16 GetReference() const;
    // Appends the operand's text form.
    void Serialize(std::string& text) const;
};
