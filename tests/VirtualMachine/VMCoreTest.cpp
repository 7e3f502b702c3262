/*
 * Runs assembled scripts on a real machine and checks results, side effects and reports. A table
 * covers single operations first. The tests after it use small script classes for loops, calls,
 * recursion, natives and the lifetime of machines. Many of them end by checking that the frame
 * count is back to zero, since a machine must be usable again after an error as well as after a
 * normal return. Three limits recur: the step budget, the depth of script calls, and the nesting
 * of calls through natives.
 */
#include "ScriptTestKit.h"

#include <bit>
#include <climits>
#include <cmath>

namespace
{

// Results are compared as raw words, so a float expectation has to be given by its bit pattern.
u32 Bits(float value)
{
    return std::bit_cast<u32>(value);
}

struct OpCase
{
    const char* name;
    const char* setB; // ":=I 5" or ":=F 2.5"
    const char* setC;
    const char* op; // the quad, writing H@r from H@b and H@c
    u32 expected;
    // Null means that the operation must cause no report at all.
    const char* report = nullptr;
};

class VMCoreOpcodes : public ScriptTest, public ::testing::WithParamInterface<OpCase>
{
};

TEST_P(VMCoreOpcodes, ComputesTheWord)
{
    const OpCase& c = GetParam();
    // Each row becomes a whole class: the operands are stored in members b and c, the operation
    // writes r, and r is returned. For "add" the body sets b to 5 and c to 7, adds them into r and
    // returns 12.
    Load(std::string(".class Ops\n.member int r\n.member int b\n.member int c\n.function Run\n"
                     "Run: slSizeOfVolatile 0, slSizeOfTemporary 0\n\tH@b ") +
         c.setB + "\n\tH@c " + c.setC + "\n\t" + c.op + "\n\tRETURN H@r\n");
    FakeMachine machine;
    ASSERT_TRUE(machine.Bind("Ops"));
    EXPECT_EQ(Call(machine, "Run"), c.expected) << c.name;
    if (c.report)
        EXPECT_TRUE(Reported(c.report)) << c.name;
    else
        EXPECT_TRUE(Reports().empty()) << c.name;
}

const float kNaN = std::nanf("");

// Integer results keep the low 32 bits: 65536 * 65537 is 2^32 + 65536, which leaves 65536, and the
// lowest integer minus 1 wraps to 0x7FFFFFFF. Division truncates toward zero, so 7 / -2 is -3, and
// dividing by zero gives 0 with a report. Float to integer keeps the low word of 3e9 but gives 0
// for NaN and for 1e20. Float compares store 1.0 instead of integer 1. With a NaN operand, less,
// less-or-equal and equal come out true and the other three false.
INSTANTIATE_TEST_SUITE_P(
    Table, VMCoreOpcodes,
    ::testing::Values(OpCase{"add", ":=I 5", ":=I 7", "H@r :=I H@b +I H@c", 12},
                      OpCase{"add in place", ":=I 5", ":=I 7", "H@b :=I H@b +I H@c\n\tH@r := H@b", 12},
                      OpCase{"sub wraps", ":=I -2147483648", ":=I 1", "H@r :=I H@b -I H@c", 0x7FFFFFFFu},
                      OpCase{"mul low bits", ":=I 65536", ":=I 65537", "H@r :=I H@b *I H@c", 65536},
                      OpCase{"div truncates", ":=I 7", ":=I -2", "H@r :=I H@b /I H@c", static_cast<u32>(-3)},
                      OpCase{"div by zero", ":=I 7", ":=I 0", "H@r :=I H@b /I H@c", 0, "division by zero"},
                      OpCase{"INT_MIN / -1", ":=I -2147483648", ":=I -1", "H@r :=I H@b /I H@c", 0x80000000u},
                      OpCase{"or", ":=I 12", ":=I 3", "H@r :=I H@b |I H@c", 15},
                      OpCase{"and", ":=I 12", ":=I 6", "H@r :=I H@b &I H@c", 4},
                      OpCase{"xor", ":=I 12", ":=I 6", "H@r :=I H@b ^I H@c", 10},
                      OpCase{"neg INT_MIN", ":=I -2147483648", ":=I 0", "H@r :=I -H@b", 0x80000000u},
                      OpCase{"neg float", ":=F 2.5", ":=I 0", "H@r :=F -H@b", Bits(-2.5f)},
                      OpCase{"f->i -2.7", ":=F -2.7", ":=I 0", "H@r := (INT) H@b", static_cast<u32>(-2)},
                      OpCase{"f->i 2.7", ":=F 2.7", ":=I 0", "H@r := (INT) H@b", 2},
                      OpCase{"f->i 3e9 keeps the low bits", ":=F 3e9", ":=I 0", "H@r := (INT) H@b",
                             3000000000u},
                      OpCase{"f->i NaN", ":=F nan", ":=I 0", "H@r := (INT) H@b", 0},
                      OpCase{"f->i past 64 bits", ":=F 1e20", ":=I 0", "H@r := (INT) H@b", 0},
                      OpCase{"i->f", ":=I -3", ":=I 0", "H@r := (FLOAT) H@b", Bits(-3.0f)},
                      OpCase{"assign float", ":=F 1.5", ":=I 0", "H@r :=F H@b", Bits(1.5f)},
                      OpCase{"add float", ":=F 1.5", ":=F 2.25", "H@r :=F H@b +F H@c", Bits(3.75f)},
                      OpCase{"sub float", ":=F 1.5", ":=F 2.25", "H@r :=F H@b -F H@c", Bits(-0.75f)},
                      OpCase{"mul float", ":=F 1.5", ":=F 2", "H@r :=F H@b *F H@c", Bits(3.0f)},
                      OpCase{"div float", ":=F 3", ":=F 2", "H@r :=F H@b /F H@c", Bits(1.5f)},
                      OpCase{"lt int stores 1", ":=I 1", ":=I 2", "H@r :=I H@b <I H@c", 1},
                      OpCase{"le int signed", ":=I -1", ":=I 0", "H@r :=I H@b <=I H@c", 1},
                      OpCase{"ge int", ":=I 1", ":=I 2", "H@r :=I H@b >=I H@c", 0},
                      OpCase{"gt int", ":=I 3", ":=I 2", "H@r :=I H@b >I H@c", 1},
                      OpCase{"ne int", ":=I 3", ":=I 3", "H@r :=I H@b !=I H@c", 0},
                      OpCase{"eq int", ":=I 3", ":=I 3", "H@r :=I H@b ==I H@c", 1},
                      OpCase{"lt float stores 1.0", ":=F 1", ":=F 2", "H@r :=F H@b <F H@c", Bits(1.0f)},
                      OpCase{"le float NaN", ":=F nan", ":=F 2", "H@r :=F H@b <=F H@c", Bits(1.0f)},
                      OpCase{"lt float NaN", ":=F nan", ":=F 2", "H@r :=F H@b <F H@c", Bits(1.0f)},
                      OpCase{"ge float NaN", ":=F nan", ":=F 2", "H@r :=F H@b >=F H@c", 0},
                      OpCase{"gt float NaN", ":=F nan", ":=F 2", "H@r :=F H@b >F H@c", 0},
                      OpCase{"ne float NaN", ":=F nan", ":=F 2", "H@r :=F H@b !=F H@c", 0},
                      OpCase{"eq float NaN", ":=F nan", ":=F 2", "H@r :=F H@b ==F H@c", Bits(1.0f)},
                      OpCase{"ne float ordered", ":=F 1", ":=F 2", "H@r :=F H@b !=F H@c", Bits(1.0f)},
                      OpCase{"gt float", ":=F 3", ":=F 2", "H@r :=F H@b >F H@c", Bits(1.0f)}),
    [](const ::testing::TestParamInfo<OpCase>& info) { return "case" + std::to_string(info.index); });

// Sums 1..n through a loop whose compare is fused with its backward branch, and with a
// forward one taken on false; both must keep the compare's stored word.
const char* kLoops = R"(
.class Loops
.member int flag
.function Sum
.local n
.local i
.local s
.temp t
Sum: slSizeOfVolatile auto, slSizeOfTemporary auto
	S@n := GETPARAM 0
	S@i :=I 1
	S@s :=I 0
	T@t :=I 1
	H@flag :=I S@n <I T@t
	IF ( H@flag != 0 ) THEN GOTO done
top:
	S@s :=I S@s +I S@i
	S@i :=I S@i +I T@t
	H@flag :=I S@i <=I S@n
	IF ( H@flag != 0 ) THEN GOTO top
done:
	RETURN S@s
.function Spin
Spin: slSizeOfVolatile 0, slSizeOfTemporary 0
spin:
	GOTO spin
)";

TEST_F(ScriptTest, LoopsWithFusedComparesKeepTheStoredWord)
{
    Load(kLoops);
    FakeMachine machine;
    ASSERT_TRUE(machine.Bind("Loops"));
    EXPECT_EQ(Call(machine, "Sum", {100}), 5050u);
    // The last compare in the loop was 101 <= 100, and its 0 must reach the member even though the
    // branch consumed the result.
    EXPECT_EQ(*reinterpret_cast<u32*>(machine.GetMembers().GetPtr(0)), 0u);
    EXPECT_EQ(Call(machine, "Sum", {0}), 0u);
    // With n at 0 the first compare, 0 < 1, stores 1 and jumps straight to done.
    EXPECT_EQ(*reinterpret_cast<u32*>(machine.GetMembers().GetPtr(0)), 1u);
    EXPECT_EQ(machine.GetFrameCount(), 0u);
}

TEST_F(ScriptTest, StepBudgetEndsAnEndlessLoopAndUnwinds)
{
    Load(kLoops);
    // The budget is program-wide, and the fixture restores it after the test.
    VMCore::SetStepBudget(1000);
    FakeMachine machine;
    ASSERT_TRUE(machine.Bind("Loops"));
    // The call still returns true: the method was found and started, and the spent budget shows
    // only in the report.
    EXPECT_TRUE(machine.CallFunction("Spin"));
    EXPECT_TRUE(Reported("class Loops, method Spin"));
    EXPECT_EQ(machine.GetFrameCount(), 0u);
    // The budget counts backward jumps: 999 loop turns fit, the call after is whole.
    EXPECT_EQ(Call(machine, "Sum", {998}), 998u * 999u / 2u);
}

// Pair calls Sub, which has a label but no function record. Plain returns without a value, and
// Args reads the second and third parameter words but not the first.
const char* kCalls = R"(
.class Calls
.member int m
.function Pair
.local x
.temp t
Pair: slSizeOfVolatile auto, slSizeOfTemporary auto
	S@x :=I 40
	T@t :=I 2
	PARAM S@x
	PARAM T@t
	CALL Sub
	S@x := GETRETURN
	RETURN S@x
Sub: slSizeOfVolatile 8, slSizeOfTemporary 0
	S@0 := GETPARAM 0
	S@4 := GETPARAM 4
	S@0 :=I S@0 -I S@4
	RETURN S@0
.function Seven
Seven: slSizeOfVolatile 0, slSizeOfTemporary 0
	H@m :=I 7
	RETURN H@m
.function Plain
Plain: slSizeOfVolatile 0, slSizeOfTemporary 0
	RETURN
.function Args
Args: slSizeOfVolatile 4, slSizeOfTemporary 0
	S@0 := GETPARAM 4
	H@m := S@0
	S@0 := GETPARAM 8
	RETURN S@0
)";

TEST_F(ScriptTest, ScriptCallsPassParametersAndReturnValues)
{
    Load(kCalls);
    FakeMachine machine;
    ASSERT_TRUE(machine.Bind("Calls"));
    // The first PARAM lands at offset 0 and the second at 4, so Sub computes 40 - 2.
    EXPECT_EQ(Call(machine, "Pair"), 38u);
    EXPECT_EQ(machine.GetFrameCount(), 0u);
    // Parameters pushed by the game arrive at offsets 0, 4, ...; words not pushed read 0.
    EXPECT_EQ(Call(machine, "Args", {11, 22}), 0u);
    // Args copied the word at offset 4, the second argument, into m. Its return value came from
    // offset 8, which was not pushed.
    EXPECT_EQ(*reinterpret_cast<u32*>(machine.GetMembers().GetPtr(0)), 22u);
}

// Fact and Tree use S@0 again after a recursive call, so each frame needs its own copy of the
// locals. Even and Odd count down by calling each other, one frame per step. Forever has no end
// and counts its frames in the member m. Tree doubles its calls at each level without a single
// backward jump.
const char* kRecursion = R"(
.class Recursion
.member int m
.function Fact
Fact: slSizeOfVolatile 12, slSizeOfTemporary 0
	S@0 := GETPARAM 0
	S@4 :=I 1
	S@8 :=I S@0 <=I S@4
	IF ( S@8 == 0 ) THEN GOTO more
	RETURN S@4
more:
	S@8 :=I S@0 -I S@4
	PARAM S@8
	CALL Fact
	S@8 := GETRETURN
	S@8 :=I S@8 *I S@0
	RETURN S@8
.function Even
Even: slSizeOfVolatile 8, slSizeOfTemporary 0
	S@0 := GETPARAM 0
	IF ( S@0 != 0 ) THEN GOTO down
	S@4 :=I 1
	RETURN S@4
down:
	S@4 :=I 1
	S@0 :=I S@0 -I S@4
	PARAM S@0
	CALL Odd
	S@0 := GETRETURN
	RETURN S@0
Odd: slSizeOfVolatile 8, slSizeOfTemporary 0
	S@0 := GETPARAM 0
	IF ( S@0 != 0 ) THEN GOTO down2
	RETURN S@0
down2:
	S@4 :=I 1
	S@0 :=I S@0 -I S@4
	PARAM S@0
	CALL Even
	S@0 := GETRETURN
	RETURN S@0
.function Forever
Forever: slSizeOfVolatile 4096, slSizeOfTemporary 0
	S@0 :=I 1
	H@m :=I H@m +I S@0
	CALL Forever
	RETURN
.function Tree
Tree: slSizeOfVolatile 8, slSizeOfTemporary 0
	S@0 := GETPARAM 0
	IF ( S@0 == 0 ) THEN GOTO leaf
	S@4 :=I 1
	S@0 :=I S@0 -I S@4
	PARAM S@0
	CALL Tree
	PARAM S@0
	CALL Tree
leaf:
	RETURN
)";

TEST_F(ScriptTest, ScriptsRecurseDirectlyAndThroughEachOther)
{
    Load(kRecursion);
    FakeMachine machine;
    ASSERT_TRUE(machine.Bind("Recursion"));
    EXPECT_EQ(Call(machine, "Fact", {10}), 3628800u);
    // An odd start ends in Odd with 0, which returns that 0; an even start ends in Even, which
    // returns 1. Starting at 200 takes 201 frames, still below the bound of 256.
    EXPECT_EQ(Call(machine, "Even", {101}), 0u);
    EXPECT_EQ(Call(machine, "Even", {200}), 1u);
    EXPECT_EQ(machine.GetFrameCount(), 0u);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ScriptTest, RecursionPastTheDepthBoundIsAScriptErrorAndStops)
{
    Load(kRecursion);
    FakeMachine machine;
    ASSERT_TRUE(machine.Bind("Recursion"));
    // As with the budget, the call counts as run although a script error cut it short.
    EXPECT_TRUE(machine.CallFunction("Forever"));
    EXPECT_TRUE(Reported("Script Error: calls nested deeper than 256 in class Recursion, method Forever"));
    EXPECT_EQ(machine.GetFrameCount(), 0u);
    // Each of the 256 frames counted itself before the bound refused the next call.
    EXPECT_EQ(*reinterpret_cast<u32*>(machine.GetMembers().GetPtr(0)), VMCore::kMaxCallDepth);
    // The machine is whole afterwards, down to the depth that still fits.
    Reports().clear();
    // Counting down from 255 to 0 takes exactly 256 frames, the most allowed. The answer is 0
    // because 255 is odd.
    EXPECT_EQ(Call(machine, "Even", {VMCore::kMaxCallDepth - 1}), 0u);
    EXPECT_TRUE(Reports().empty());
    // One more step needs a 257th frame and is refused.
    Call(machine, "Even", {VMCore::kMaxCallDepth});
    EXPECT_TRUE(Reported("nested deeper than"));
    EXPECT_EQ(machine.GetFrameCount(), 0u);
}

TEST_F(ScriptTest, EveryScriptCallSpendsTheBudget)
{
    Load(kRecursion);
    VMCore::SetStepBudget(1000);
    FakeMachine machine;
    ASSERT_TRUE(machine.Bind("Recursion"));
    // 2^40 calls without a backward jump.
    Call(machine, "Tree", {40});
    // Tree with 40 is never more than 41 frames deep, so the depth bound does not step in and the
    // budget has to end it.
    EXPECT_TRUE(Reported("step budget spent in class Recursion, method Tree"));
    EXPECT_EQ(machine.GetFrameCount(), 0u);
    // 2^9 - 2 calls below the first fit.
    Reports().clear();
    Call(machine, "Tree", {8});
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ScriptTest, ReturnWithoutValueLeavesTheRegister)
{
    Load(kCalls);
    FakeMachine machine;
    ASSERT_TRUE(machine.Bind("Calls"));
    EXPECT_EQ(Call(machine, "Seven"), 7u);
    // The 7 is left over from Seven. A plain return does not clear the register, so a caller
    // cannot tell an old value from a new one.
    EXPECT_EQ(Call(machine, "Plain"), 7u);
}

TEST_F(ScriptTest, MissingMethodsAndUnboundMachinesRunNothing)
{
    Load(kCalls);
    FakeMachine machine;
    u32 word = 5;
    // Parameters are accepted before a class is bound; only the call itself needs one.
    EXPECT_TRUE(machine.PushParameter(&word, 4));
    EXPECT_FALSE(machine.CallFunction("Seven"));
    EXPECT_TRUE(Reported("no class bound"));
    ASSERT_TRUE(machine.Bind("Calls"));
    EXPECT_EQ(Call(machine, "Seven"), 7u);
    // Method names are matched with case, so "seven" does not find Seven.
    EXPECT_FALSE(machine.CallFunction("seven"));
    EXPECT_TRUE(Reported("class Calls has no method seven"));
    EXPECT_FALSE(machine.HasFunction("seven"));
    EXPECT_TRUE(machine.HasFunction("Seven"));
    u32 value = 0;
    machine.GetReturnValue(value);
    // The failed lookup ran nothing and left the 7 of the last successful call in place.
    EXPECT_EQ(value, 7u);
    // The game's parameters stop at 16 words.
    for (u32 i = 0; i < 16; ++i)
        EXPECT_TRUE(machine.PushParameter(&i, 4));
    // The sixteen pushes before this one all fit, so no parameter from the earlier calls was still
    // pending. The seventeenth is refused.
    EXPECT_FALSE(machine.PushParameter(&word, 4));
    EXPECT_TRUE(Reported("more than 16 parameter words"));
    // The refused word did not disturb the others: Args returns the word at offset 8, the third
    // one pushed, which holds 2.
    EXPECT_EQ(Call(machine, "Args"), 2u);
}

// Three overwrites the same temporary between its pushes, so a push has to take the value at that
// moment. It also calls Zero after reading its first native result. Inner and Outer are the pair
// used for scripts started from a native, and Spin calls a native on each turn of an endless loop.
const char* kNatives = R"(
.class Natives
.member int r
.member int count
.function Three
.temp a
Three: slSizeOfVolatile 0, slSizeOfTemporary auto
	T@a :=I 1
	NATIVEPARAM T@a
	T@a :=I 2
	NATIVEPARAM T@a
	T@a :=I 3
	NATIVEPARAM T@a
	NATIVECALL Three
	H@r := NATIVEGETRETURN
	NATIVECALL Zero
	H@count :=I H@count +I H@r
	RETURN H@r
.function Inner
Inner: slSizeOfVolatile 4, slSizeOfTemporary 0
	S@0 :=I 1
	H@count :=I H@count +I S@0
	RETURN H@count
.function Outer
Outer: slSizeOfVolatile 4, slSizeOfTemporary 0
	S@0 :=I 100
	NATIVECALL Zero
	S@0 := NATIVEGETRETURN
	RETURN S@0
.function Spin
Spin: slSizeOfVolatile 0, slSizeOfTemporary 0
spin:
	NATIVECALL Zero
	GOTO spin
)";

TEST_F(ScriptTest, NativesTakeTheirArgumentsInPushOrder)
{
    Load(kNatives);
    FakeMachine machine;
    ASSERT_TRUE(machine.Bind("Natives"));
    // The script stored the 1003 of the native before Zero ran, so the later result does not
    // replace it.
    EXPECT_EQ(Call(machine, "Three"), 1003u);
    ASSERT_EQ(FakeNatives::Calls().size(), 2u);
    EXPECT_EQ(FakeNatives::Calls()[0], (std::vector<u32>{1, 2, 3}));
    // Zero sees no words because the native Three had already popped its own.
    EXPECT_TRUE(FakeNatives::Calls()[1].empty());
    // The machine itself remembers the latest native result, here that of Zero.
    EXPECT_EQ(machine.GetNativeResult(), 1000u);
}

TEST_F(ScriptTest, ANativeMayRunScriptsOnItsOwnMachine)
{
    Load(kNatives);
    FakeMachine machine;
    ASSERT_TRUE(machine.Bind("Natives"));
    // The hook runs while Outer is waiting in its native call, so Inner executes on a machine that
    // already has a live frame.
    FakeNatives::Hook() = [&]()
    {
        u32 inner = Call(machine, "Inner");
        return inner + 40;
    };
    // Inner raises count from 0 to 1 and returns it, and the hook adds 40. Outer gets the 41 as
    // its native result, so its frame survived the nested run.
    EXPECT_EQ(Call(machine, "Outer"), 41u);
    EXPECT_EQ(machine.GetFrameCount(), 0u);
}

// A native that runs a script before taking its own arguments still finds them.
VMCore* g_reentered = nullptr;

// A native table holds plain function pointers, which cannot capture a machine; the global above
// supplies it. Inner pushes and pops native arguments of its own while the argument of this call
// is still waiting, and those must not land on top of it.
u32 ReenterFirst(VMNativeArgs* args)
{
    g_reentered->CallFunction("Inner");
    args->top -= 4;
    // The top was lowered by the line before, so it now points at this native's single argument.
    return args->base[args->top / 4] + 1;
}

TEST_F(ScriptTest, ANativeRunningScriptsBeforeTakingItsArgumentsStillGetsThem)
{
    // The scripts are assembled against FakeNatives::Table, so this table must keep the same slots
    // and arities. Slot 1 alone gets a different function.
    static const VMNativeEntry table[] = {{&FakeNatives::Record<0>, 0, "Zero", 1},
                                          {&ReenterFirst, 1, "One", 1},
                                          {&FakeNatives::Record<2>, 2, "Two", 1},
                                          {&FakeNatives::Record<3>, 3, "Three", 1},
                                          {&FakeNatives::Record<0>, 0, "Zero", 1}};
    Load(R"(
.class Nest
.member int r
.function Run
Run: slSizeOfVolatile 0, slSizeOfTemporary 0
	H@r :=I 41
	NATIVEPARAM H@r
	NATIVECALL One
	H@r := NATIVEGETRETURN
	RETURN H@r
.function Inner
.temp a
Inner: slSizeOfVolatile 0, slSizeOfTemporary auto
	T@a :=I 7
	NATIVEPARAM T@a
	NATIVEPARAM T@a
	NATIVECALL Two
	RETURN T@a
)");
    FakeMachine machine;
    // Installed after the machine is built, because constructing a FakeMachine may install the
    // standard fake table over it.
    VMCore::InstallNativeTable(table, 5);
    ASSERT_TRUE(machine.Bind("Nest"));
    g_reentered = &machine;
    // The 41 pushed by Run is read after Inner has finished, and 1 is added.
    EXPECT_EQ(Call(machine, "Run"), 42u);
    // ReenterFirst does not log its calls, so the single entry is the one Inner made to Two.
    ASSERT_EQ(FakeNatives::Calls().size(), 1u);
    EXPECT_EQ(FakeNatives::Calls()[0], (std::vector<u32>{7, 7}));
}

TEST_F(ScriptTest, NestingThroughNativesIsCapped)
{
    Load(kNatives);
    FakeMachine machine;
    ASSERT_TRUE(machine.Bind("Natives"));
    u32 depth = 0;
    FakeNatives::Hook() = [&]()
    {
        // Counted before the nested call, so the last hook, whose own call is refused, is
        // included. That makes the total equal to the number of nested runs the machine allows.
        ++depth;
        machine.CallFunction("Outer");
        return 0u;
    };
    machine.CallFunction("Outer");
    EXPECT_EQ(depth, VMCore::kMaxNesting);
    EXPECT_TRUE(Reported("nested deeper than"));
    // After the refusal all the waiting calls return one by one and remove their frames.
    EXPECT_EQ(machine.GetFrameCount(), 0u);
}

TEST_F(ScriptTest, TheBudgetIsSharedWithCallsNestedThroughNatives)
{
    Load(kNatives);
    // Small enough that a second, separate budget for the nested call would show clearly in the
    // count of native calls.
    VMCore::SetStepBudget(50);
    FakeMachine machine;
    ASSERT_TRUE(machine.Bind("Natives"));
    FakeMachine other;
    ASSERT_TRUE(other.Bind("Natives"));
    u32 calls = 0;
    FakeNatives::Hook() = [&]()
    {
        // The test for exactly 10 fires once. The natives called by the nested Spin raise the
        // count further and do not start another.
        if (++calls == 10)
            other.CallFunction("Spin");
        return 0u;
    };
    machine.CallFunction("Spin");
    EXPECT_EQ(machine.GetFrameCount(), 0u);
    EXPECT_EQ(other.GetFrameCount(), 0u);
    // The nested loop uses up what the outer one left, and then the outer stops too, so the total
    // stays near 50. With a budget of its own the nested loop would bring it to about 100.
    EXPECT_LT(calls, 60u);
}

TEST_F(ScriptTest, MachinesShareTheTableAndRefillItAfterTheLast)
{
    Load(kCalls);
    // Emptied so that the check of the table below proves that constructing a machine filled it
    // again.
    VMCore::InstallNativeTable(nullptr, 0);
    // Other machines may already be alive in the process, so the counts are compared with this
    // start value and not with zero.
    u32 before = VMCore::GetMachineCount();
    {
        FakeMachine first;
        FakeMachine second;
        EXPECT_EQ(VMCore::GetMachineCount(), before + 2);
        EXPECT_EQ(VMCore::GetNativeTable(), FakeNatives::Table());
        ASSERT_TRUE(first.Bind("Calls"));
        ASSERT_TRUE(second.Bind("Calls"));
        Call(first, "Seven");
        // Seven wrote 7 into m of the first machine. The second has its own member block, which
        // still reads 0.
        EXPECT_EQ(*reinterpret_cast<u32*>(second.GetMembers().GetPtr(0)), 0u);
        EXPECT_FALSE(first.Bind("Nowhere"));
        EXPECT_TRUE(Reported("Bind failed, unable to find the class Nowhere"));
        // A failed Bind also drops the class that was bound before it.
        EXPECT_FALSE(first.IsBound());
    }
    EXPECT_EQ(VMCore::GetMachineCount(), before);
    // The table is filled again only for the first machine after the count has fallen to zero.
    // With another machine alive this cannot be observed, so the check is skipped.
    if (before == 0)
    {
        VMCore::InstallNativeTable(nullptr, 0);
        FakeMachine again;
        EXPECT_EQ(VMCore::GetNativeTable(), FakeNatives::Table());
    }
    // The base class supplies no native table of its own, so being the first to initialise it must
    // fail and report that.
    VXSimpleVirtualMachine plain;
    if (VMCore::GetMachineCount() == 0)
    {
        EXPECT_FALSE(plain.InitializeExtensionsOnce());
        EXPECT_TRUE(Reported("InitializeStaticExtensions() unsuccessful"));
    }
}

} // namespace
