#pragma once

#include "VirtualMachine/SCFunction.h"
#include "VirtualMachine/SCQuad.h"
#include "VirtualMachine/SCVariable.h"
#include "VirtualMachine/VMCode.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One script class of the program: member variables, methods and the quads of all methods.
// Compiler quads are filled by the writing side only; machine quads by the reader. 'code' is
// the checked, decoded form the machine runs, built once when the program is loaded.
class SCClass
{
public:
    virtual ~SCClass() = default;

    std::string firstString;
    std::string className;
    i32 memberSize = 0;
    std::vector<std::unique_ptr<SCVariable>> variables;
    std::vector<std::unique_ptr<SCFunction>> functions;
    std::vector<SCQuad> compilerQuads;
    std::vector<VMQuad> quads;
    VMCode code;
    bool checked = false;

    SCFunction* FindFunction(std::string_view name) const;
    // Reads or writes one class record. Writing takes the compiler quads, or the machine quads
    // when there are none, so that a program that was read writes back whole.
    u32 Serialize(SCBuffer& buffer);
};
