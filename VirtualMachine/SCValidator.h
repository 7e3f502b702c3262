#pragma once

#include "VirtualMachine/SCClass.h"

#include <string>

// Proves a class safe to run before any machine binds it, then decodes it for the machine.
// Rules: opcodes 1-47; a function starts at every Q_BEGINFUNCTION and nothing comes before the
// first; method entries and call targets are function starts; no global references; member,
// volatile and temporary offsets word-aligned and inside their sizes (at most 16 KiB); jumps
// stay in their function and no path falls off its end; pending Q_PARAM and
// Q_NATIVEPARAM counts agree where paths meet and are 0 at returns; at most 16 parameters,
// none pending at a native call; a native call gets exactly its arity and none is pending at a
// script call; parameter offsets below 64; native ids inside the table.
class SCValidator
{
public:
    static constexpr u32 kMaxAreaBytes = 16 * 1024;
    static constexpr u32 kParameterBlockBytes = 64;
    static constexpr u32 kMaxParameters = kParameterBlockBytes / 4;
    static constexpr u32 kMaxStackBytes = 1u << 20;

    struct Error
    {
        i32 quad = -1; // -1: the class as a whole
        std::string rule;
    };

    // Checks 'scriptClass' against the native table; on success fills its code, the methods'
    // stack needs and sets 'checked'.
    static bool Validate(SCClass& scriptClass, const VMNativeEntry* natives, u32 nativeCount, Error& error);
};
