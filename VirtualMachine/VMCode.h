#pragma once

#include "VirtualMachine/VMQuad.h"

#include <vector>

// A checked class's quads turned into the form the machine runs: one VMOp per quad, at the
// same index, with operands pre-worked (parameter slots as frame offsets, jumps that go back
// marked so that only they pay for the step budget, an integer compare fused with the branch
// that tests it).
struct VMOp
{
    u16 code = 0;
    u16 a = 0;
    u16 b = 0;
    u16 c = 0;
    u32 x = 0;
};

// Decoded codes beyond the 48 opcodes (which keep their numbers).
enum VMDecodedCode : u16
{
    D_GOTO_BACK = Q_OPCODE_COUNT,
    D_IFNOTZERO_BACK,
    D_IFZERO_BACK,
    // Integer compares 36-41 that store their result and branch on it: for each compare, the
    // branch taken when the result is true, or when it is false; then the same going back.
    D_FUSED_FIRST,
    D_FUSED_COUNT = 6 * 2 * 2,
    D_CODE_COUNT = D_FUSED_FIRST + D_FUSED_COUNT
};

struct VMCode
{
    std::vector<VMOp> ops;
};
