// The script machine against Lua 5.4 on the same five workloads, each started from the game's
// side by one call (CallFunction here, lua_pcall there): an integer loop, a float loop, calls
// of a two-argument method, three members read and written, and a native (a registered C
// function in Lua). Both sides run the same loop shape: the scripts have no counted-for
// construct, so Lua's loops are written as while loops too. The run ends with VM/Lua ratios
// (goal: at most 1.0 each).
#include "RunTimesReporter.h"

#include "VirtualMachine/VMCore.h"
#include "tools/ScriptAssembler.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{

// The sum of 0 to 9,999 is 49,995,000, so the integer and call loops stay well inside 32 bits.
// Keep it above zero: the script tests at the bottom of its loops and runs a body once even for 0,
// while Lua's while loops would run none.
constexpr u32 kTurns = 10000;

// Pops its one argument itself: top counts bytes while base is indexed in 4-byte words, so a top
// of 4 drops to 0 and base[0] is read.
u32 Increment(VMNativeArgs* args)
{
    args->top -= 4;
    return args->base[args->top / 4] + 1;
}

const VMNativeEntry kNatives[] = {{&Increment, 1, "Increment", 1}};

// The named slots get their offsets from the assembler (auto), but Add addresses its two by byte:
// 0 and 4, within the 8 it reserves. The H@ members keep their values from one call to the next.
const char* kScript = R"(
.class Bench
.member int a
.member int b
.member int c

.function IntLoop
.local n
.local i
.local s
.temp one
.temp t
IntLoop: slSizeOfVolatile auto, slSizeOfTemporary auto
	S@n := GETPARAM 0
	S@i :=I 0
	S@s :=I 0
	T@one :=I 1
top:
	S@s :=I S@s +I S@i
	S@i :=I S@i +I T@one
	T@t :=I S@i <I S@n
	IF ( T@t != 0 ) THEN GOTO top
	RETURN S@s

.function FloatLoop
.local n
.local i
.local x
.temp one
.temp k
.temp h
.temp t
FloatLoop: slSizeOfVolatile auto, slSizeOfTemporary auto
	S@n := GETPARAM 0
	S@i :=I 0
	S@x :=F 1
	T@one :=I 1
	T@k :=F 0.999
	T@h :=F 0.5
floop:
	S@x :=F S@x *F T@k
	S@x :=F S@x +F T@h
	S@i :=I S@i +I T@one
	T@t :=I S@i <I S@n
	IF ( T@t != 0 ) THEN GOTO floop
	RETURN S@x

.function CallLoop
.local n
.local i
.local s
.temp one
.temp t
CallLoop: slSizeOfVolatile auto, slSizeOfTemporary auto
	S@n := GETPARAM 0
	S@i :=I 0
	S@s :=I 0
	T@one :=I 1
cloop:
	PARAM S@s
	PARAM S@i
	CALL Add
	S@s := GETRETURN
	S@i :=I S@i +I T@one
	T@t :=I S@i <I S@n
	IF ( T@t != 0 ) THEN GOTO cloop
	RETURN S@s
Add: slSizeOfVolatile 8, slSizeOfTemporary 0
	S@0 := GETPARAM 0
	S@4 := GETPARAM 4
	S@0 :=I S@0 +I S@4
	RETURN S@0

.function MemberLoop
.local n
.local i
.temp one
.temp t
MemberLoop: slSizeOfVolatile auto, slSizeOfTemporary auto
	S@n := GETPARAM 0
	S@i :=I 0
	T@one :=I 1
mloop:
	H@a :=I H@a +I T@one
	H@b :=I H@b +I H@a
	H@c :=I H@c ^I H@b
	S@i :=I S@i +I T@one
	T@t :=I S@i <I S@n
	IF ( T@t != 0 ) THEN GOTO mloop
	RETURN H@c

.function NativeLoop
.local n
.local i
.local s
.temp one
.temp t
NativeLoop: slSizeOfVolatile auto, slSizeOfTemporary auto
	S@n := GETPARAM 0
	S@i :=I 0
	S@s :=I 0
	T@one :=I 1
nloop:
	NATIVEPARAM S@s
	NATIVECALL Increment
	S@s := NATIVEGETRETURN
	S@i :=I S@i +I T@one
	T@t :=I S@i <I S@n
	IF ( T@t != 0 ) THEN GOTO nloop
	RETURN S@s
)";

// The loops are globals because RunLua fetches them by name. Add and self are locals of the chunk,
// reached as upvalues, and self lives on between calls like the script's members.
const char* kLua = R"(
function IntLoop(n)
  local i, s = 0, 0
  while i < n do s = s + i; i = i + 1 end
  return s
end
function FloatLoop(n)
  local i, x = 0, 1.0
  while i < n do x = x * 0.999 + 0.5; i = i + 1 end
  return x
end
local function Add(a, b) return a + b end
function CallLoop(n)
  local i, s = 0, 0
  while i < n do s = Add(s, i); i = i + 1 end
  return s
end
local self = {a = 0, b = 0, c = 0}
function MemberLoop(n)
  local i = 0
  while i < n do
    self.a = self.a + 1; self.b = self.b + self.a; self.c = self.c ~ self.b
    i = i + 1
  end
  return self.c
end
function NativeLoop(n)
  local i, s = 0, 0
  while i < n do s = Increment(s); i = i + 1 end
  return s
end
)";

// The returned 1 is the number of results left on the Lua stack, not the result itself.
int LuaIncrement(lua_State* state)
{
    lua_pushinteger(state, luaL_checkinteger(state, 1) + 1);
    return 1;
}

struct Machine
{
    SCSerialize program;
    // Declared before core, which is given the addresses of program and globals and so must be
    // built after them and destroyed first.
    VMArray globals;
    VMCore core{&program, &globals};

    Machine()
    {
        VMCore::InstallNativeTable(kNatives, 1);
        // The largest budget there is, so that the step count does not end a long run.
        VMCore::SetStepBudget(UINT64_MAX);
        // Takes the same native table as the machine, so that the name Increment in the script and
        // the installed function agree.
        ScriptAssembler assembler(kNatives, 1);
        std::vector<u8> bytes;
        std::string errors;
        if (!assembler.Assemble(kScript, bytes, errors))
            std::fprintf(stderr, "%s", errors.c_str());
        program.LoadFromBytes(bytes.data(), static_cast<u32>(bytes.size()), "bench");
        // Binding comes after loading, since the class Bench is defined by the program just
        // loaded.
        core.Bind("Bench");
    }
};

struct Lua
{
    lua_State* state = luaL_newstate();
    Lua()
    {
        luaL_openlibs(state);
        lua_register(state, "Increment", &LuaIncrement);
        if (luaL_dostring(state, kLua) != LUA_OK)
            std::fprintf(stderr, "%s\n", lua_tostring(state, -1));
    }
    ~Lua() { lua_close(state); }
};

// The machine is built before the timed loop, so assembling and loading the script do not count.
void RunMachine(benchmark::State& state, const char* method)
{
    Machine machine;
    u32 turns = kTurns;
    for (auto _ : state)
    {
        // The parameter is pushed anew for every call; 4 is the size of turns in bytes.
        machine.core.PushParameter(&turns, 4);
        machine.core.CallFunction(method);
        u32 result = 0;
        machine.core.GetReturnValue(result);
        benchmark::DoNotOptimize(result);
    }
}

void RunLua(benchmark::State& state, const char* method)
{
    Lua lua;
    for (auto _ : state)
    {
        lua_getglobal(lua.state, method);
        lua_pushinteger(lua.state, kTurns);
        // One argument in, one result out; the pop below then leaves the stack as it was, so it
        // does not grow over the iterations.
        lua_call(lua.state, 1, 1);
        benchmark::DoNotOptimize(lua_tonumber(lua.state, -1));
        lua_pop(lua.state, 1);
    }
}

// Each name must exist as a .function of the script and as a global Lua function; it is also the
// benchmark's name after "VM/" or "Lua/".
const char* const kWorkloads[] = {"IntLoop", "FloatLoop", "CallLoop", "MemberLoop", "NativeLoop"};

} // namespace

int main(int argc, char** argv)
{
    for (const char* workload : kWorkloads)
    {
        benchmark::RegisterBenchmark((std::string("VM/") + workload).c_str(), RunMachine, workload);
        benchmark::RegisterBenchmark((std::string("Lua/") + workload).c_str(), RunLua, workload);
    }
    benchmark::Initialize(&argc, argv);
    RunTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nVM/Lua time ratios (goal: at most 1.0)\n");
    for (const char* workload : kWorkloads)
    {
        auto vm = reporter.times.find(std::string("VM/") + workload);
        auto lua = reporter.times.find(std::string("Lua/") + workload);
        // A workload is left out when either side has no time, for instance after a filter on the
        // command line. With 0.3 ms against 0.4 ms it prints 0.75.
        if (vm != reporter.times.end() && lua != reporter.times.end() && lua->second > 0)
            std::printf("  %-11s %.2f\n", workload, vm->second / lua->second);
    }
    benchmark::Shutdown();
    return 0;
}
