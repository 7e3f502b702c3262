/*
 * Checks the table of native functions that scripts call, the store of script globals, the random
 * native and the rule for mission names. The first test holds the whole table against its
 * catalogue with a hand-built argument stack; the second runs a small script on a bound virtual
 * machine and then drives the globals store directly. The table and the current-globals pointer
 * are shared, so a slot or pointer that a test changes is put back before it ends.
 */
#include "game/campaign/TFRandom.h"
#include "ScriptGameTestKit.h"

#include "game/script/TFNativeCatalogue.h"
#include "game/script/TFNativeTable.h"
#include "game/script/TFScriptGlobals.h"
#include "game/script/TFScriptNatives.h"

#include <cstring>
#include <set>

namespace
{

TEST_F(GameScriptTest, EverySlotTakesItsArgumentsAndNamesItsRow)
{
    const VMNativeEntry* table = VMCore::GetNativeTable();
    ASSERT_EQ(VMCore::GetNativeCount(), 265u);
    std::set<std::string> names;
    TFScriptGlobals globals;
    TFScriptGlobals::SetCurrent(&globals);
    // Slot 4 serves as the stub here whatever its body is.
    const VMNativeFunction gate = table[4].function;
    // With slot 4 unbound, the log check below has a slot that is sure to be unavailable; its own
    // function waits in gate until Bind returns it.
    TFNativeTable::Unbind(4);
    testing::internal::CaptureStderr();
    for (u32 id = 0; id < 265; ++id)
    {
        const TFNativeRow& row = TFNativeCatalogue::Row(id);
        EXPECT_EQ(row.id, id);
        EXPECT_LE(row.arity, 8);
        EXPECT_STREQ(table[id].name, row.name);
        EXPECT_EQ(table[id].arity, row.arity);
        if (id != 159)
        {
            EXPECT_TRUE(names.insert(row.name).second) << row.name;
        }
        for (u32 k = 0; k < row.arity; ++k)
            EXPECT_NE(row.args[k], TFNativeKind::Void) << row.name;
        // Two words below the arguments must stay where they are.
        u32 words[12] = {0xAAAA, 0xBBBB};
        // top counts bytes: 8 for the two guard words plus 4 per argument. With arity 2 it starts
        // at 16, and the native must bring it down to 8 by taking exactly its own arguments.
        VMNativeArgs args{words, 8 + 4u * row.arity};
        u32 result = table[id].function(&args);
        EXPECT_EQ(args.top, 8u) << row.name;
        EXPECT_EQ(words[0], 0xAAAAu);
        if (!table[id].available)
        {
            EXPECT_EQ(result, static_cast<u32>(row.failure)) << row.name;
        }
    }
    // Unavailable slots log once per game.
    u32 words[12] = {};
    VMNativeArgs args{words, 4};
    table[4].function(&args);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("native 4 (GetGate) not available yet"), std::string::npos);
    // The loop already called slot 4 once and the call above was the second, so equal first and
    // last positions prove a single log line.
    EXPECT_EQ(log.find("native 4 (GetGate) not available yet"),
              log.rfind("native 4 (GetGate) not available yet"));
    EXPECT_EQ(log.find("native 0 (DeclareScriptGlobal) not available yet"), std::string::npos);
    TFNativeTable::Bind(4, gate);
    TFScriptGlobals::SetCurrent(nullptr);
    // The loop accepts an unavailable slot that returns its row's failure value, so a lost binding
    // could pass there; this list names ids that must be bound.
    for (u32 id : {0u,   1u,   2u,   3u,   6u,   10u,  29u,  30u,  31u,  32u,  43u,  44u,  54u,
                   55u,  56u,  58u,  74u,  75u,  76u,  77u,  78u,  79u,  80u,  81u,  82u,  83u,
                   84u,  85u,  86u,  95u,  108u, 109u, 110u, 111u, 142u, 143u, 155u, 159u, 160u,
                   161u, 162u, 206u, 207u, 208u, 211u, 216u, 217u, 222u, 238u, 240u})
        EXPECT_TRUE(TFNativeTable::IsAvailable(id)) << id;
    EXPECT_EQ(std::string(TFNativeCatalogue::Row(71).name), "RecordSeekActorMessageWithArguments");
    EXPECT_EQ(TFNativeCatalogue::Row(71).arity, 8);
}

// Index 40 is declared in a store of 10 words, which then holds 56, so reading index 56 asks for
// the first word past the end. count is written twice and ends with the AreEqual result.
const char* kGlobals = R"(
.class Globals
.member int result
.member int count
.function Run
.temp index
.temp value
Run: slSizeOfVolatile 0, slSizeOfTemporary auto
	T@index :=I 40
	T@value :=I 7
	NATIVEPARAM T@index
	NATIVEPARAM T@value
	NATIVECALL DeclareScriptGlobal
	T@index :=I 56
	NATIVEPARAM T@index
	NATIVECALL GetScriptGlobal
	H@result := NATIVEGETRETURN
	NATIVECALL 159
	H@count := NATIVEGETRETURN
	T@index :=I 12
	T@value :=I 10
	NATIVEPARAM T@index
	NATIVEPARAM T@value
	NATIVECALL BitXor
	T@index := NATIVEGETRETURN
	NATIVEPARAM T@index
	NATIVEPARAM T@value
	NATIVECALL AreEqual
	H@count := NATIVEGETRETURN
	RETURN H@result
)";

TEST_F(GameScriptTest, ScriptGlobalsGrowByDeclaringAndStayCapped)
{
    Load(kGlobals);
    TFScriptGlobals globals;
    globals.Words().resize(10, 0);
    TFScriptGlobals::SetCurrent(&globals);
    TFVirtualMachine machine;
    machine.InitializeExtensionsOnce();
    ASSERT_TRUE(machine.Bind("Globals"));
    ASSERT_TRUE(machine.CallFunction("Run"));
    u32 result = 0;
    machine.GetReturnValue(result);
    EXPECT_EQ(result, static_cast<u32>(-1));
    EXPECT_TRUE(Reported("Script Error: Non-valid ID for script global"));
    EXPECT_EQ(globals.GetSize(), 56u);
    EXPECT_EQ(globals.Words()[40], 7u);
    u32 count = 0;
    std::memcpy(&count, machine.GetMembers().GetPtr(4), 4);
    EXPECT_EQ(count, 0u); // 12 ^ 10 = 6 differs from 10

    // kMaxWords is one past the last index allowed, so the store stays at 56 words; kMaxWords - 1
    // grows it to exactly the cap.
    globals.Declare(static_cast<i32>(TFScriptGlobals::kMaxWords), 1);
    EXPECT_EQ(globals.GetSize(), 56u);
    globals.Declare(static_cast<i32>(TFScriptGlobals::kMaxWords) - 1, 1);
    EXPECT_EQ(globals.GetSize(), TFScriptGlobals::kMaxWords);
    globals.Declare(-1, 5);
    TFScriptGlobals::SetCurrent(nullptr);
}

TEST_F(GameScriptTest, RandomFollowsItsSeed)
{
    const VMNativeEntry* table = VMCore::GetNativeTable();
    auto draw = [&](i32 n)
    {
        u32 words[12] = {static_cast<u32>(n)};
        VMNativeArgs args{words, 4};
        return table[161].function(&args);
    };
    TFRandom::Seed(1);
    EXPECT_EQ(draw(32768), 41u);
    EXPECT_EQ(draw(32768), 18467u);
    EXPECT_EQ(draw(0), 0u);
    EXPECT_LT(draw(10), 10u);
    TFRandom::Seed(1);
    // Seed 1 yields 41, 18467, 6334: this draw takes the first, Next() uses up the second, and the
    // draw after it gets the third.
    EXPECT_EQ(draw(100), 41u);
    // The scripts draw from the game's one generator: a draw elsewhere moves theirs on.
    TFRandom::Next();
    EXPECT_EQ(draw(32768), 6334u);
}

TEST(TFVirtualMachine, MissionNamesMakeSafeScriptPaths)
{
    EXPECT_EQ(TFVirtualMachine::ScriptPathOf("Moor Hollow_2-b"), "Data\\Levels\\Moor Hollow_2-b");
    for (const char* bad : {"", "../etc", "a/b", "a\\b", "C:x", "name.scb"})
        EXPECT_EQ(TFVirtualMachine::ScriptPathOf(bad), "") << bad;
    EXPECT_TRUE(TFVirtualMachine::IsValidMissionName(std::string(111, 'a')));
    EXPECT_FALSE(TFVirtualMachine::IsValidMissionName(std::string(112, 'a')));
}

} // namespace
