#pragma once

#include "VirtualMachine/SCQuadArg.h"
#include "VirtualMachine/VMQuad.h"

#include <string>

class SCBuffer;

// A compiler quad: the machine opcode with operands that still name compiler symbols.
// Converting it to a VMQuad binds names to numbers (a method to its entry quad index, a native
// to its table id); the same record prints as one line of the script text form.
class SCQuad
{
public:
    u32 op = Q_EMPTY;
    SCQuadArg arg1;
    SCQuadArg arg2;
    SCQuadArg arg3;

    // Fills 'out'; false when the quad cannot be written as it stands: Q_EMPTY, an opcode
    // above 47, or a call of a method or native that has no number. The reason is appended to
    // 'messages' (the compiler's message file) when given.
    bool InitializeVMQuadWithSCQuad(VMQuad& out, std::string* messages = nullptr) const;
    // The binary form: 9 bytes of the converted quad.
    u32 Serialize(SCBuffer& buffer) const;
    // Appends the text form (no line end).
    void SerializeText(std::string& text, std::string* messages = nullptr) const;

    // The operator text of opcodes 25-47, or null.
    static const char* GetOperatorText(u32 op);

    // Compiler messages 0-30; none (null) when the warning level is below the message's.
    static const char* GetMessage(u32 index);
    // The text of a message whatever the warning level (null past the table).
    static const char* GetMessageText(u32 index);
    static void SetWarningLevel(i32 level);
    static i32 GetWarningLevel();
    static constexpr u32 kMessageCount = 31;
};
