/*
 * Gives scripts their basic operations. Bind puts each function into the native table under its
 * number; a function takes its arguments with TFNativeTable::Pop, as many words as the template
 * number says, and returns one word as its result. The three global natives share the set that
 * TFScriptGlobals holds as current, so a level's set must be made current before its scripts use
 * them.
 */
#include "game/script/TFScriptNatives.h"

#include "VXLibNG/VXConsoleSurface.h"
#include "VirtualMachine/VMReport.h"
#include "game/campaign/TFRandom.h"
#include "game/script/TFNativeTable.h"
#include "game/script/TFScriptGlobals.h"

namespace
{

u32 DeclareScriptGlobal(VMNativeArgs* args)
{
    auto [index, value] = TFNativeTable::Pop<2>(args);
    // Without a current set the declaration is dropped and, unlike in the two natives below, not
    // reported.
    if (TFScriptGlobals* globals = TFScriptGlobals::GetCurrent())
        globals->Declare(static_cast<i32>(index), value);
    return 0;
}

u32 SetScriptGlobal(VMNativeArgs* args)
{
    auto [index, value] = TFNativeTable::Pop<2>(args);
    TFScriptGlobals* globals = TFScriptGlobals::GetCurrent();
    if (!globals || !globals->Set(static_cast<i32>(index), value))
        VMReport::Emit(0, "TFScript", 0, "Script Error: Non-valid ID for script global");
    return 0;
}

u32 GetScriptGlobal(VMNativeArgs* args)
{
    auto [index] = TFNativeTable::Pop<1>(args);
    TFScriptGlobals* globals = TFScriptGlobals::GetCurrent();
    u32 value = 0;
    if (!globals || !globals->Get(static_cast<i32>(index), value))
    {
        VMReport::Emit(0, "TFScript", 0, "Script Error: Non-valid ID for script global");
        // A global may hold this word too, so the result alone does not prove a failure.
        return static_cast<u32>(-1);
    }
    return value;
}

u32 NativeFalse(VMNativeArgs* args)
{
    TFNativeTable::Pop<1>(args);
    return 0;
}

u32 NativeZero(VMNativeArgs*)
{
    return 0;
}

u32 NativeNoOp(VMNativeArgs* args)
{
    TFNativeTable::Pop<1>(args);
    return 0;
}

u32 IsNull(VMNativeArgs* args)
{
    auto [value] = TFNativeTable::Pop<1>(args);
    return value == 0 ? 1 : 0;
}

u32 AreEqual(VMNativeArgs* args)
{
    auto [a, b] = TFNativeTable::Pop<2>(args);
    return a == b ? 1 : 0;
}

u32 Random(VMNativeArgs* args)
{
    auto [n] = TFNativeTable::Pop<1>(args);
    // The game's one generator, so that a seeded run replays the scripts' draws too.
    const i32 value = TFRandom::Next();
    i32 modulus = static_cast<i32>(n);
    // The draw above has been made already, so a call with 0 still moves the generator on.
    if (modulus == 0)
        return 0;
    // The smallest i32 divided by -1 overflows, so -1 is answered without dividing. Otherwise a
    // draw of 17 with 5 gives 2.
    return static_cast<u32>(modulus == -1 ? 0 : value % modulus);
}

// Prints on the debug console when the running program has made one.
u32 ConsolePrint(VMNativeArgs* args)
{
    auto [value] = TFNativeTable::Pop<1>(args);
    VXConsoleSurface* console = VXConsoleSurface::GetInstance();
    if (console && console->IsCreated())
        console->ConsolePrintf("%d\n", static_cast<i32>(value));
    return 0;
}

u32 BitAnd(VMNativeArgs* args)
{
    auto [a, b] = TFNativeTable::Pop<2>(args);
    return a & b;
}

u32 BitOr(VMNativeArgs* args)
{
    auto [a, b] = TFNativeTable::Pop<2>(args);
    return a | b;
}

u32 BitXor(VMNativeArgs* args)
{
    auto [a, b] = TFNativeTable::Pop<2>(args);
    return a ^ b;
}

} // namespace

void TFScriptNatives::Bind()
{
    TFNativeTable::Bind(0, &DeclareScriptGlobal);
    TFNativeTable::Bind(1, &SetScriptGlobal);
    TFNativeTable::Bind(2, &GetScriptGlobal);
    TFNativeTable::Bind(58, &NativeFalse);
    TFNativeTable::Bind(85, &IsNull);
    TFNativeTable::Bind(86, &AreEqual);
    // Slots 111 and 159 share one function, which leaves its arguments alone.
    TFNativeTable::Bind(111, &NativeZero);
    TFNativeTable::Bind(155, &NativeNoOp);
    TFNativeTable::Bind(159, &NativeZero);
    TFNativeTable::Bind(161, &Random);
    TFNativeTable::Bind(162, &ConsolePrint);
    TFNativeTable::Bind(206, &BitAnd);
    TFNativeTable::Bind(207, &BitOr);
    TFNativeTable::Bind(208, &BitXor);
}
