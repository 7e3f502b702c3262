// What a script pays for the natives that take an element handle, with 2,000 registered elements:
// IsActorDead, GetProperty and IsCharacterInside against NativeZero (the call alone, the floor),
// each called through the native table as the script machine calls it. Beside them, a Lua 5.4 C
// function that checks its light-userdata argument in a Lua table, called through lua_call. The
// run ends with each native's time over the floor's (goal: at most 2.0) and Lua's.
#include "BenchHuman.h"
#include "RunTimesReporter.h"

#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFHumanStatus.h"
#include "game/script/TFNativeTable.h"
#include "game/script/TFScript.h"
#include "game/script/TFScriptHandles.h"
#include "game/script/TFVirtualMachine.h"
#include "game/world/TFSectorScript.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr u32 kElements = 2000;

// A human with nothing to draw: what the handle natives ask of an actor.
class NativeHuman : public BenchHuman
{
public:
    NativeHuman() : BenchHuman(ElementCivilian) {}
    void LeaveLevel(u32) override {}
};

// The registry full, the handles taken, one script zone holding the middle actor.
struct Level
{
    Level()
    {
        TFVirtualMachine::InstallNatives();
        // As on a level: each element keeps its registry index.
        TFScript::SetScriptIndexWriter([](TFElement* element, u16 index) { element->registryIndex = index; });
        for (u32 i = 0; i < kElements; ++i)
        {
            humans.push_back(std::make_unique<NativeHuman>());
            TFScript::RegisterElement(humans.back().get());
            handles.push_back(TFScriptHandles::Acquire(humans.back().get(), TFHandleKind::Element));
        }
        zone.Place(humans[kElements / 2].get());
        zoneHandle = TFScriptHandles::Acquire(&zone, TFHandleKind::Sector);
    }
    ~Level()
    {
        TFScriptHandles::ReleaseAll();
        TFScript::ClearRegistry();
    }

    std::vector<std::unique_ptr<NativeHuman>> humans;
    std::vector<u32> handles;
    TFSectorScript zone;
    u32 zoneHandle = 0;
};

Level& TheLevel()
{
    static Level level;
    return level;
}

// Calls the native as the machine does: its arguments on the stack, popped by the native.
void RunNative(benchmark::State& state, u32 id)
{
    Level& level = TheLevel();
    const VMNativeEntry& entry = TFNativeTable::Entries()[id];
    std::vector<u32> words(VMNativeArgs::kCapacityWords);
    u32 turn = 0;
    for (auto _ : state)
    {
        const u32 handle = level.handles[turn++ % kElements];
        words[0] = handle;
        words[1] = id == 97 ? level.zoneHandle : 0; // IsCharacterInside's zone, GetProperty's health
        VMNativeArgs args;
        args.base = words.data();
        args.top = 4 * entry.arity;
        benchmark::DoNotOptimize(entry.function(&args));
    }
}

// Lua's side: the registered pointers are the keys of a table, the function's upvalue.
int LuaIsKnown(lua_State* lua)
{
    void* element = lua_touserdata(lua, 1);
    const bool known = element && lua_rawgetp(lua, lua_upvalueindex(1), element) != LUA_TNIL;
    lua_pop(lua, 1);
    lua_pushboolean(lua, known && !static_cast<NativeHuman*>(element)->IsDead());
    return 1;
}

void RunLua(benchmark::State& state)
{
    Level& level = TheLevel();
    lua_State* lua = luaL_newstate();
    lua_createtable(lua, 0, kElements);
    for (const auto& human : level.humans)
    {
        lua_pushboolean(lua, 1);
        lua_rawsetp(lua, -2, human.get());
    }
    lua_pushcclosure(lua, &LuaIsKnown, 1);
    lua_setglobal(lua, "IsKnown");
    lua_getglobal(lua, "IsKnown");
    const int function = lua_gettop(lua);
    u32 turn = 0;
    for (auto _ : state)
    {
        lua_pushvalue(lua, function);
        lua_pushlightuserdata(lua, level.humans[turn++ % kElements].get());
        lua_call(lua, 1, 1);
        benchmark::DoNotOptimize(lua_toboolean(lua, -1));
        lua_pop(lua, 1);
    }
    lua_close(lua);
}

struct Row
{
    const char* name;
    u32 id;
};
const Row kRows[] = {{"IsActorDead", 87}, {"GetProperty", 118}, {"IsCharacterInside", 97}};

} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("Native/NativeZero", RunNative, 111u);
    for (const Row& row : kRows)
        benchmark::RegisterBenchmark((std::string("Native/") + row.name).c_str(), RunNative, row.id);
    benchmark::RegisterBenchmark("Lua/CheckedCFunction", RunLua);
    benchmark::Initialize(&argc, argv);
    RunTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto floor = reporter.times.find("Native/NativeZero");
    if (floor != reporter.times.end() && floor->second > 0)
    {
        std::printf("\nTime over NativeZero's (goal: at most 2.0)\n");
        for (const Row& row : kRows)
            if (auto it = reporter.times.find(std::string("Native/") + row.name); it != reporter.times.end())
                std::printf("  %-18s %.2f\n", row.name, it->second / floor->second);
        if (auto lua = reporter.times.find("Lua/CheckedCFunction"); lua != reporter.times.end())
            std::printf("  %-18s %.2f\n", "Lua C function", lua->second / floor->second);
    }
    benchmark::Shutdown();
    return 0;
}
