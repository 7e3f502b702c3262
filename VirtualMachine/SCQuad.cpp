/*
 * Turns compiler quads into machine quads or lines of script text, and holds the compiler's
 * message table. Both paths switch on op and read the same three operands, so the operand roles of
 * an opcode must agree in the two switches. Symbol numbers are looked up at conversion, which lets
 * a quad be built before its target is numbered. The warning level is one global shared by all
 * quads, and it filters GetMessage only.
 */
#include "VirtualMachine/SCQuad.h"

#include "VirtualMachine/SCBuffer.h"

#include <cstdio>

namespace
{

// The level is the lowest warning level at which GetMessage hands out the text.
struct Message
{
    u8 level;
    const char* text;
};

// The index is the printed number less one, so entry 12 is E13. The letter does not decide the
// level: W12 has level 0 and E21 level 1.
const Message kMessages[SCQuad::kMessageCount] = {
    {0, "E01:Syntax error"},
    {0, "E02:Variable already defined"},
    {0, "E03:Function already defined"},
    {1, "W04:Function already declared"},
    {0, "E05:Event already defined"},
    {1, "W06:Event already declared"},
    {0, "E07:Symbol not defined"},
    {0, "E08:Incompatibles types"},
    {0, "E09:Type of expression not expected"},
    {0, "E10:Instruction RETURN is required"},
    {0, "E11:Wrong type for return value"},
    {0, "W12:Instruction RETURN (value) is required"},
    {0, "E13:Method not defined"},
    {0, "E14:Method not declared"},
    {0, "E15:Wrong number of parameters"},
    {0, "E16:Type of one parameter is wrong"},
    {1, "W17:Native type already declared"},
    {1, "W18:Native function already declared"},
    {1, "W19:Unknown native type"},
    {0, "E20:Uncallable symbol"},
    {1, "E21:Symbol already defined"},
    {0, "E22:Class already defined"},
    {0, "E23:String without end"},
    {2, "W24:Visibility conflict between two variables(They have the same name, one of them is hidden.)"},
    {0, "E25:Unable to recover from previous error(s); stopping compilation"},
    {0, "E26:Declaration and definition dont match"},
    {0, "E27:Symbol is not a variable."},
    {0, "E28:Invalid break"},
    {0, "E29:Invalid continue"},
    {0, "E30:Case expression must be constant integer"},
    {0, "E31:Switch expression must be integer"},
};

i32 g_warningLevel = 0;

const char* SymbolName(const SCQuadArg& arg)
{
    return arg.symbol ? arg.symbol->name.c_str() : "";
}

bool HasNumber(const SCQuadArg& arg)
{
    return arg.kind != SC_ARG_SYMBOL || (arg.symbol && arg.symbol->number >= 0);
}

// Reads the symbol's present number, since arg.value is a copy from when the operand was made. A
// method numbered -1 then and 40 now gives 40.
u32 NumberOf(const SCQuadArg& arg)
{
    return arg.kind == SC_ARG_SYMBOL && arg.symbol ? static_cast<u32>(arg.symbol->number) : arg.value;
}

void AppendMessage(std::string* messages, const char* format, const char* message, const char* name)
{
    // Longer lines are cut to 511 characters by snprintf, which still terminates them.
    char line[512];
    std::snprintf(line, sizeof line, format, message ? message : "", name);
    if (messages)
        *messages += line;
}

} // namespace

const char* SCQuad::GetMessage(u32 index)
{
    // At warning level 1, index 3 (level 1) is returned and index 23 (level 2) gives null.
    if (index >= kMessageCount || g_warningLevel < kMessages[index].level)
        return nullptr;
    return kMessages[index].text;
}

const char* SCQuad::GetMessageText(u32 index)
{
    return index < kMessageCount ? kMessages[index].text : nullptr;
}

void SCQuad::SetWarningLevel(i32 level)
{
    g_warningLevel = level;
}

i32 SCQuad::GetWarningLevel()
{
    return g_warningLevel;
}

const char* SCQuad::GetOperatorText(u32 code)
{
    static const char* const kTexts[] = {"+I", "-I", "*I", "/I", "|I", "&I", "^I", "+F", "-F", "*F", "/F", "<=I",
                                         "<I", ">=I", ">I", "!=I", "==I", "<=F", "<F", ">=F", ">F", "!=F", "==F"};
    // The table follows the opcode order without gaps: opcode 25 gives entry 0, "+I", and 47 gives
    // entry 22, "==F".
    if (code < Q_ADDINT || code > Q_EQFLOAT)
        return nullptr;
    return kTexts[code - Q_ADDINT];
}

bool SCQuad::InitializeVMQuadWithSCQuad(VMQuad& out, std::string* messages) const
{
    // Clears what the caller's quad held, so operands that an opcode does not set keep VMQuad's
    // defaults.
    out = VMQuad();
    out.opcode = static_cast<u8>(op);
    switch (op)
    {
    case Q_EMPTY:
        if (messages)
            *messages += "SCQuad::Serialize(): Serialize a Q_EMPTY(not initialized) instruction !\n";
        return false;
    case Q_NOP:
    case Q_ENDFUNCTION:
    case Q_RETURN:
        return true;
    case Q_PARAM:
    case Q_RETURNVALUE:
    case Q_GETRETURN:
    case Q_NATIVEPARAM:
    case Q_NATIVEGETRETURN:
        out.SetA(arg1.GetReference());
        return true;
    case Q_BEGINFUNCTION:
        // The two frame sizes, printed in the text form as slSizeOfVolatile and slSizeOfTemporary,
        // go in as plain 16-bit numbers without storage flags; arg1 appears only in the text.
        out.SetA(static_cast<u16>(arg2.value));
        out.SetB(static_cast<u16>(arg3.value));
        return true;
    case Q_CALL:
    case Q_NATIVECALL:
        // A callee without a number has nothing to bind to. The message comes straight from the
        // table, so the warning level cannot hide it.
        if (!HasNumber(arg1))
        {
            AppendMessage(messages,
                          op == Q_CALL ? "InitializeVMQuadWithSCQuad(Q_CALL):%s (%s)\n"
                                       : "InitializeVMQuadWithSCQuad(Q_NATIVECALL):%s (%s)\n",
                          kMessages[12].text, SymbolName(arg1));
            return false;
        }
        out.SetT(NumberOf(arg1));
        return true;
    case Q_GETPARAM:
    case Q_IFNOTZERO:
    case Q_IFZERO:
    case Q_SETINT:
        out.SetA(arg1.GetReference());
        out.SetX(NumberOf(arg2));
        return true;
    case Q_SETPARAM:
        // The operands swap roles here: arg1 is the number and arg2 the reference, the reverse of
        // Q_GETPARAM.
        out.SetX(NumberOf(arg1));
        out.SetA(arg2.GetReference());
        return true;
    case Q_GOTO:
        out.SetT(NumberOf(arg1));
        return true;
    case Q_ASSIGNINT:
    case Q_ASSIGNFLOAT:
    case Q_NEGINT:
    case Q_NEGFLOAT:
    case Q_FLOATTOINT:
    case Q_INTTOFLOAT:
        out.SetA(arg1.GetReference());
        out.SetB(arg2.GetReference());
        return true;
    case Q_SETFLOAT:
        out.SetA(arg1.GetReference());
        // The bit pattern of the float goes in unconverted, for example 0x3F800000 for 1.0.
        out.SetX(arg2.value);
        return true;
    default:
        // Arithmetic and comparisons share one shape: the result in A and the two inputs in B and
        // C.
        if (op >= Q_ADDINT && op <= Q_EQFLOAT)
        {
            out.SetA(arg1.GetReference());
            out.SetB(arg2.GetReference());
            out.SetC(arg3.GetReference());
            return true;
        }
        if (messages)
            *messages += "SCQuad::InitializeVMQuadWithSCQuad: Unknown SCQuad.\n";
        return false;
    }
}

u32 SCQuad::Serialize(SCBuffer& buffer) const
{
    VMQuad quad;
    InitializeVMQuadWithSCQuad(quad);
    // Opcode and operands go out separately, giving the nine bytes that SCClass reads back, free
    // of any struct padding.
    u32 moved = buffer.Serialize(&quad.opcode, 1);
    return moved + buffer.Serialize(quad.operands, 8);
}

void SCQuad::SerializeText(std::string& text, std::string* messages) const
{
    std::string x, y, z;
    // An absent operand is skipped because SCQuadArg::Serialize would print a complaint about it;
    // its string stays empty.
    if (arg1.kind != SC_ARG_NONE)
        arg1.Serialize(x);
    if (arg2.kind != SC_ARG_NONE)
        arg2.Serialize(y);
    if (arg3.kind != SC_ARG_NONE)
        arg3.Serialize(z);
    switch (op)
    {
    case Q_EMPTY:
        std::printf("SCQuad::Flush(): Flush a Q_EMPTY(not initialized) instruction !");
        return;
    case Q_NOP:
        text += "\tNOP ";
        return;
    case Q_PARAM:
        text += "\tPARAM " + x;
        return;
    case Q_BEGINFUNCTION:
        text += "\t" + x + ": slSizeOfVolatile " + y + ", slSizeOfTemporary " + z;
        return;
    case Q_ENDFUNCTION:
        return;
    case Q_CALL:
    case Q_NATIVECALL:
        text += op == Q_CALL ? "\tCALL " : "\tNATIVECALL ";
        if (HasNumber(arg1))
            text += x;
        else
            AppendMessage(messages, "SCQuad::Serialize:%s (%s)\n", kMessages[12].text, SymbolName(arg1));
        return;
    case Q_RETURN:
        text += "\tRETURN ";
        return;
    case Q_RETURNVALUE:
        text += "\tRETURN " + x;
        return;
    case Q_GETPARAM:
        text += "\t" + x + " := GETPARAM " + y;
        return;
    case Q_SETPARAM:
        text += "\tSETPARAM " + x + " := " + y;
        return;
    case Q_GETRETURN:
        text += "\t" + x + " := GETRETURN";
        return;
    case Q_NATIVEPARAM:
        text += "\tNATIVEPARAM " + x;
        return;
    case Q_NATIVEGETRETURN:
        text += "\t" + x + " := NATIVEGETRETURN ";
        return;
    case Q_GOTO:
        text += "\tGOTO " + x;
        return;
    case Q_IFNOTZERO:
        text += "\tIF ( " + x + " != 0 ) THEN GOTO " + y;
        return;
    case Q_IFZERO:
        text += "\tIF ( " + x + " == 0 ) THEN GOTO " + y;
        return;
    case Q_ASSIGNINT:
        text += "\t" + x + " := " + y;
        return;
    case Q_ASSIGNFLOAT:
    case Q_SETFLOAT:
        text += "\t" + x + " :=F " + y;
        return;
    case Q_SETINT:
        text += "\t" + x + " :=I " + y;
        return;
    case Q_NEGINT:
        text += "\t" + x + " :=I -" + y;
        return;
    case Q_NEGFLOAT:
        text += "\t" + x + " :=F -" + y;
        return;
    case Q_FLOATTOINT:
        text += "\t" + x + " := (INT) " + y;
        return;
    case Q_INTTOFLOAT:
        text += "\t" + x + " := (FLOAT) " + y;
        return;
    default:
        break;
    }
    const char* operatorText = GetOperatorText(op);
    if (!operatorText)
    {
        std::printf("SCQuad::Serialize: Unknown SCQuad.\n");
        return;
    }
    // Two ranges are needed because the integer comparisons sit between float arithmetic and float
    // comparisons. The mark tells the operands' type, so a comparison of floats also prints :=F.
    // Adding the integers 2 and 3 into a global r gives G@r :=I 2 +I 3.
    bool isFloat = (op >= Q_ADDFLOAT && op <= Q_DIVFLOAT) || op >= Q_LEFLOAT;
    text += "\t" + x + (isFloat ? " :=F " : " :=I ") + y + " " + operatorText + " " + z;
}
