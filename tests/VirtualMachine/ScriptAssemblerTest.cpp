/*
 * Checks the way from script text to bytes and back. The SCQuad tests convert single symbolic
 * quads to machine operands and to text, including the messages for undefined names and the
 * warning level that filters them. The assembler tests then use whole sources: a table of faulty
 * ones that must be refused with a line and a message, and one large program that is assembled,
 * loaded, disassembled and assembled again to identical bytes.
 */
#include "ScriptTestKit.h"

#include "VirtualMachine/SCBuffer.h"

#include <bit>

namespace
{

TEST(SCQuad, ConvertsNamesToNumbers)
{
    SCSymbol method{"Open", 0, 57, 1};
    SCQuad call;
    call.op = Q_CALL;
    call.arg1 = SCQuadArg::Symbol(&method);
    SCBuffer buffer;
    EXPECT_EQ(call.Serialize(buffer), 9u);
    // Nine bytes are one opcode byte and eight operand bytes. The method's index 57 fills the
    // first four operand bytes in little-endian order and the unused ones stay zero.
    EXPECT_EQ(buffer.GetBytes(), (std::vector<u8>{5, 57, 0, 0, 0, 0, 0, 0, 0}));

    // An index of -1 marks a method that was named but never defined, so the conversion has no
    // target to write.
    SCSymbol undefined{"Close", 0, -1, 1};
    call.arg1 = SCQuadArg::Symbol(&undefined);
    VMQuad out;
    std::string messages;
    EXPECT_FALSE(call.InitializeVMQuadWithSCQuad(out, &messages));
    EXPECT_EQ(messages, "InitializeVMQuadWithSCQuad(Q_CALL):E13:Method not defined (Close)\n");
    std::string text;
    // Emptied so that the next comparison sees the message of the text pass alone.
    messages.clear();
    call.SerializeText(text, &messages);
    // The text keeps its mnemonic even though the name could not be written.
    EXPECT_EQ(text, "\tCALL ");
    EXPECT_EQ(messages, "SCQuad::Serialize:E13:Method not defined (Close)\n");

    SCSymbol member{"door", SC_STORAGE_MEMBER, 8, 0};
    SCQuad set;
    set.op = Q_SETFLOAT;
    set.arg1 = SCQuadArg::Symbol(&member);
    set.arg2 = SCQuadArg::Float(2.5f);
    ASSERT_TRUE(set.InitializeVMQuadWithSCQuad(out));
    // The operand joins the storage and the offset: 0x4000 for members plus 8 gives 0x4008.
    EXPECT_EQ(out.A(), 0x4008);
    EXPECT_EQ(out.X(), std::bit_cast<u32>(2.5f));
    text.clear();
    set.SerializeText(text);
    EXPECT_EQ(text, "\tH@door :=F 2.500000");

    // A quad whose operation was never set has no machine form.
    SCQuad empty;
    EXPECT_FALSE(empty.InitializeVMQuadWithSCQuad(out));
}

TEST(SCQuad, TextFormsAndMessageLevels)
{
    // The storage decides the prefix in the text: S for stack, T for temporary, G for global and H
    // for members.
    SCSymbol a{"a", SC_STORAGE_STACK, 0, 0}, b{"b", SC_STORAGE_TEMPORARY, 4, 0}, c{"c", SC_STORAGE_GLOBAL, 0, 0};
    struct Case
    {
        u32 op;
        const char* text;
    } cases[] = {
        {Q_ORINT, "\tS@a :=I T&@b |I G*@c"},  {Q_ANDINT, "\tS@a :=I T&@b &I G*@c"},
        {Q_XORINT, "\tS@a :=I T&@b ^I G*@c"}, {Q_LEFLOAT, "\tS@a :=F T&@b <=F G*@c"},
        {Q_FLOATTOINT, "\tS@a := (INT) T&@b"}, {Q_NEGINT, "\tS@a :=I -T&@b"},
    };
    for (const Case& test : cases)
    {
        SCQuad quad;
        quad.op = test.op;
        quad.arg1 = SCQuadArg::Symbol(&a);
        // The second argument of Symbol adds a mark after the prefix: 1 prints an ampersand, -1 an
        // asterisk, and the default prints nothing. All three operands are set for each case, so
        // the conversion and negation rows also show that an unneeded arg3 is left out of the
        // text.
        quad.arg2 = SCQuadArg::Symbol(&b, 1);
        quad.arg3 = SCQuadArg::Symbol(&c, -1);
        std::string text;
        quad.SerializeText(text);
        EXPECT_EQ(text, test.text);
    }
    // At level 0 GetMessage holds back some messages by returning null, while errors such as E13
    // still come through. The index is one below the printed number, so 12 gives E13.
    EXPECT_EQ(SCQuad::GetWarningLevel(), 0);
    EXPECT_EQ(SCQuad::GetMessage(3), nullptr);
    EXPECT_STREQ(SCQuad::GetMessage(12), "E13:Method not defined");
    SCQuad::SetWarningLevel(2);
    EXPECT_STREQ(SCQuad::GetMessage(23), SCQuad::GetMessageText(23));
    // The level belongs to SCQuad as a whole and not to one quad, so it must go back to 0 or later
    // tests would see more messages.
    SCQuad::SetWarningLevel(0);
    EXPECT_EQ(SCQuad::GetMessage(31), nullptr);
}

struct ErrorCase
{
    const char* source;
    // A fragment that must occur somewhere in the collected error text.
    const char* error;
};

class ScriptAssemblerErrors : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(ScriptAssemblerErrors, RefusesWithLineAndText)
{
    ScriptAssembler assembler(FakeNatives::Table(), FakeNatives::kCount);
    std::vector<u8> bytes;
    std::string errors;
    EXPECT_FALSE(assembler.Assemble(GetParam().source, bytes, errors));
    EXPECT_NE(errors.find(GetParam().error), std::string::npos) << errors;
    // A refused source must leave no partial program in the output.
    EXPECT_TRUE(bytes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptAssemblerErrors,
    ::testing::Values(
        ErrorCase{".class A\n.function F\nF: slSizeOfVolatile 0, slSizeOfTemporary 0\n\tCALL Nope\n\tRETURN\n",
                  "line 4: E13:Method not defined (Nope)"},
        ErrorCase{".class A\n.function F\n.function G\nG: slSizeOfVolatile 0, slSizeOfTemporary 0\n\tRETURN\n",
                  "line 2: E13:Method not defined (F)"},
        ErrorCase{".class A\nF: slSizeOfVolatile 0, slSizeOfTemporary 0\n\tEMPTY\n\tRETURN\n",
                  "line 3: E01:Syntax error"},
        ErrorCase{".class A\nF: slSizeOfVolatile 0, slSizeOfTemporary 0\n\tGOTO away\n", "E07:Symbol not defined (away)"},
        ErrorCase{".class A\nF: slSizeOfVolatile 0, slSizeOfTemporary 0\n\tH@x :=I 1\n\tRETURN\n",
                  "E07:Symbol not defined (H@x)"},
        ErrorCase{".class A\n.member int x\n.member float x\n", "line 3: E02:Variable already defined"},
        ErrorCase{".class A\n.function F\n.function F\n", "line 3: E03:Function already defined"},
        ErrorCase{".class A\n.member Sword x\n", "W19:Unknown native type"},
        ErrorCase{".class A\n.class A\n", "E22:Class already defined"},
        ErrorCase{".class A\nF: slSizeOfVolatile 0, slSizeOfTemporary 0\n\tNATIVECALL Nothing\n\tRETURN\n",
                  "E14:Method not declared (Nothing)"},
        ErrorCase{".class A\nF: slSizeOfVolatile 0, slSizeOfTemporary 0\n\tNOP\n", "line 3: class A, quad 1: a path falls off"},
        ErrorCase{".class A\nF: slSizeOfVolatile 0, slSizeOfTemporary 0\n\tNATIVECALL Two\n\tRETURN\n",
                  "line 3: class A, quad 1: native 2 (Two) takes 2 arguments, 0 pushed"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return "case" + std::to_string(info.index); });

// Every opcode, exact floats, a native named by number where its name leads elsewhere, a
// helper without a method record, explicit sizes, offsets and words.
const char* kEverything = R"(
.class Everything first="kept" size=40
.member int count
.member float speed offset=8
.member bool flag
.member Location spot
.member Actor owner offset=32
.function Run words=0,5,0,-1
.function Other entry=Helper volatile=12
.local a
.local b
.temp t
Run: slSizeOfVolatile auto, slSizeOfTemporary auto
	NOP
	S@a := GETPARAM 4
	SETPARAM 0 := S@a
	S@b :=I -17
	S@a :=F 0.1
	S@b :=F F#7fc00001
	T@t :=F -0
	T@t :=F 1e-10
	H@speed :=F H@speed
	S@a := S@b
	S@a :=I -S@b
	S@a :=F -S@b
	S@a := (INT) S@b
	S@a := (FLOAT) S@b
	S@a :=I S@a +I S@b
	S@a :=I S@a -I S@b
	S@a :=I S@a *I S@b
	S@a :=I S@a /I T@t
	S@a :=I S@a |I S@b
	S@a :=I S@a &I S@b
	S@a :=I S@a ^I S@b
	S@a :=F S@a +F S@b
	S@a :=F S@a -F S@b
	S@a :=F S@a *F S@b
	S@a :=F S@a /F S@b
	S@a :=I S@a <=I S@b
	S@a :=I S@a <I S@b
	S@a :=I S@a >=I S@b
	S@a :=I S@a >I S@b
	S@a :=I S@a !=I S@b
	S@a :=I S@a ==I S@b
	S@a :=F S@a <=F S@b
	S@a :=F S@a <F S@b
	S@a :=F S@a >=F S@b
	S@a :=F S@a >F S@b
	S@a :=F S@a !=F S@b
	S@a :=F S@a ==F S@b
	IF ( S@a == 0 ) THEN GOTO skip
	PARAM S@a
	CALL Helper
	S@a := GETRETURN
skip:
	NATIVEPARAM H@count
	NATIVECALL One
	NATIVECALL 4
	NATIVECALL 0
	H@count := NATIVEGETRETURN
	IF ( H@count != 0 ) THEN GOTO done
	GOTO skip
done:
	RETURN H@count
Helper: slSizeOfVolatile 4, slSizeOfTemporary 0
	S@0 := GETPARAM 0
	RETURN S@0
	ENDFUNCTION
)";

TEST(ScriptAssembler, DisassemblyReassemblesToTheSameBytes)
{
    ScriptAssembler assembler(FakeNatives::Table(), FakeNatives::kCount);
    std::vector<u8> bytes;
    std::string errors;
    ASSERT_TRUE(assembler.Assemble(kEverything, bytes, errors)) << errors;
    SCSerialize program;
    program.LoadFromBytes(bytes.data(), static_cast<u32>(bytes.size()), "everything");
    ASSERT_EQ(program.classes.size(), 1u);
    // Run takes quads 0 to 49, counting the one its label line makes. Helper starts at 50 and adds
    // four, which gives 54.
    EXPECT_EQ(program.classes[0]->quads.size(), 54u);
    // The second record, Other, has no code of its own and takes its entry from Helper.
    EXPECT_EQ(program.classes[0]->functions[1]->entry, 50);

    std::string text = ScriptDisassembler(FakeNatives::Table(), FakeNatives::kCount).Disassemble(program);
    // Slots 0 and 4 are both called Zero and the name leads to slot 0. Slot 4 must therefore stay
    // a number, or assembling again would call a different slot.
    EXPECT_NE(text.find("\tNATIVECALL 4\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\tNATIVECALL Zero\n"), std::string::npos);
    // Local names do not survive in the bytes, so b comes back as its offset 4. The NaN is written
    // as raw bits because a decimal form would lose its payload.
    EXPECT_NE(text.find("\tS@4 :=F F#7fc00001\n"), std::string::npos);
    EXPECT_NE(text.find("\tH@count := NATIVEGETRETURN "), std::string::npos);
    std::vector<u8> again;
    ASSERT_TRUE(assembler.Assemble(text, again, errors)) << errors << text;
    // Comparing bytes instead of text catches any operand, record or float that changed on the way
    // through.
    EXPECT_EQ(again, bytes) << text;
}

} // namespace
