// Script bytecode files: the bounded reader, then the class checks; a class that passes runs
// every method on a machine with stub natives and a small step budget.
#include "fuzz/FuzzTarget.h"

#include "VirtualMachine/SCValidator.h"
#include "VirtualMachine/VMCore.h"
#include "game/script/TFNativeCatalogue.h"
#include "game/script/TFNativeTable.h"
#include "game/script/TFVirtualMachine.h"
#include "tools/ScriptAssembler.h"

#include <array>

namespace
{

// Takes whatever was pushed and answers 1, so that both arms of a test on a result run.
u32 StubNative(VMNativeArgs* args)
{
    args->top = 0;
    return 1;
}

const std::array<VMNativeEntry, TFNativeCatalogue::kCount>& Stubs()
{
    // Built once, on the first call, and kept for the whole run, so the pointer from data() that
    // goes to the machine and to the validator stays valid for each input.
    static const std::array<VMNativeEntry, TFNativeCatalogue::kCount> stubs = []
    {
        std::array<VMNativeEntry, TFNativeCatalogue::kCount> entries{};
        for (u32 id = 0; id < TFNativeCatalogue::kCount; ++id)
        {
            const TFNativeRow& row = TFNativeCatalogue::Row(id);
            // Arity and name come from the catalogue row, so calls are checked against the real
            // signatures; only the function behind them is replaced.
            entries[id] = VMNativeEntry{&StubNative, row.arity, row.name, 1};
        }
        return entries;
    }();
    return stubs;
}

// Two methods of StartUp plus the helper Twice, which CheckVictoryCondition calls in a loop. S@i
// starts at 0 and doubling it gives 0 again, so the loop is left at once when S@seconds is 0 or
// less; for 1 or more only the step budget ends it.
const char* kSeedProgram = R"(
.class StartUp
.member int message
.member Actor hero
.member float range
.function Initialize
.temp index
Initialize: slSizeOfVolatile 0, slSizeOfTemporary auto
	T@index :=I 0
	NATIVEPARAM T@index
	NATIVEPARAM T@index
	NATIVECALL DeclareScriptGlobal
	NATIVECALL GetHero
	H@hero := NATIVEGETRETURN
	RETURN H@message
.function CheckVictoryCondition
.local seconds
.local i
.temp t
CheckVictoryCondition: slSizeOfVolatile auto, slSizeOfTemporary auto
	S@seconds := GETPARAM 0
	S@i :=I 0
loop:
	T@t :=I S@i <I S@seconds
	IF ( T@t == 0 ) THEN GOTO done
	PARAM S@i
	CALL Twice
	S@i := GETRETURN
	GOTO loop
done:
	H@range :=F 64
	T@t := (INT) H@range
	RETURN T@t
Twice: slSizeOfVolatile 4, slSizeOfTemporary 0
	S@0 := GETPARAM 0
	S@0 :=I S@0 +I S@0
	RETURN S@0
)";

} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    VMCore::InstallNativeTable(Stubs().data(), TFNativeCatalogue::kCount);
    // Bytecode from the input may loop for ever, and a well-formed class can do so too, so the
    // budget has to be set before a method is called.
    VMCore::SetStepBudget(256);
    SCSerialize program;
    program.LoadFromBytes(data, static_cast<u32>(size), "fuzz.scb");
    // Declared outside the loop because every machine made for this input is given the same
    // globals.
    VMArray globals;
    for (auto& scriptClass : program.classes)
    {
        SCValidator::Error error;
        // A refused class is only skipped; the other classes of the same file still get their
        // turn.
        if (!SCValidator::Validate(*scriptClass, Stubs().data(), TFNativeCatalogue::kCount, error))
            continue;
        VMCore machine(&program, &globals);
        if (!machine.Bind(scriptClass->className))
            continue;
        for (const auto& function : scriptClass->functions)
        {
            // Pushes 0, 1 and 2 as four-byte values whatever the method expects, so that GETPARAM
            // has something to read.
            for (u32 arg = 0; arg < 3; ++arg)
                machine.PushParameter(&arg, 4);
            machine.CallFunction(function->name);
        }
    }
}

std::vector<std::string> FuzzSeeds()
{
    // The seed is assembled against the game's own native table, which turns names such as GetHero
    // into calls; the stubs serve only for running.
    ScriptAssembler assembler(TFNativeTable::Entries(), TFNativeTable::Count());
    std::vector<u8> bytes;
    std::string errors;
    if (!assembler.Assemble(kSeedProgram, bytes, errors))
        return {};
    return {std::string(bytes.begin(), bytes.end())};
}
