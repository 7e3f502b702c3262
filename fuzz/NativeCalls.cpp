// Native calls as compiled scripts make them, on the demo mission: each input is a run of calls,
// a native id and, per argument, a word that is raw, null, stale, or a live handle of any kind.
// A native takes exactly its arguments off the stack and never trusts a word it is given.
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzDemoData.h"

#include "game/engine/TFEngine.h"
#include "game/script/TFNativeCatalogue.h"
#include "game/script/TFNativeTable.h"
#include "game/script/TFScriptHandles.h"
#include "game/start/TFGame.h"
#include "game/world/TFHikingGuide.h"
#include "game/world/TFSectorBuilding.h"
#include "tests/DemoGameRun.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{

// Rows that open a window waiting for the player (the dialogue, the console, a popup text, the
// debriefing), and the screen fade, which draws whole screens in the calling frame (its pixels have
// their own test). Headless, a waiting window never closes: the run would hang.
bool IsModal(u32 id)
{
    return id == 17 || id == 23 || id == 202 || id == 239 || id == 262;
}

struct Level
{
    std::unique_ptr<DemoGameRun> run;
    TFGame* game = nullptr;
    std::vector<u32> handles; // live handles of every kind the level has
    u32 stale = 0;
};

Level& Demo()
{
    static Level& level = *new Level;
    if (level.game)
        return level;
    const std::string folder = FuzzFolder() + "/game";
    if (!FuzzWriteDemoGame(folder))
        std::abort();
    level.run = std::make_unique<DemoGameRun>(folder);
    level.game = level.run->StartDemoMission();
    if (!level.game)
        std::abort();
    level.game->frameHook = [](TFGame& g)
    {
        if (g.GetActiveFrameCount() >= 3)
            g.requestCode = GameRequestLeave;
    };
    level.game->Run();
    level.game->frameHook = nullptr;
    TFEngine& engine = *level.game->GetEngine();
    for (u32 i = 0; i < engine.allElements.Size(); ++i)
        level.handles.push_back(TFScriptHandles::Acquire(engine.allElements[i], TFHandleKind::Element));
    for (const TFEngine::ScriptLocation& entry : engine.locationTable)
        level.handles.push_back(TFScriptHandles::Acquire(entry.object, entry.kind));
    for (TFPassage* door : engine.grid.GetDoors())
        level.handles.push_back(TFScriptHandles::Acquire(door, TFHandleKind::Door));
    for (TFPatch* patch : engine.grid.GetPatches())
        level.handles.push_back(TFScriptHandles::Acquire(patch, TFHandleKind::Patch));
    for (TFSectorBuilding* building : engine.grid.GetBuildings())
        level.handles.push_back(TFScriptHandles::Acquire(building, TFHandleKind::Building));
    if (const TFHikingGuide* guide = TFHikingGuide::GetInstance())
        if (const TFWayPointSet* set = guide->GetSet(0))
            level.handles.push_back(TFScriptHandles::Acquire(const_cast<TFWayPointSet*>(set), TFHandleKind::Path));
    static int gone = 0;
    level.stale = TFScriptHandles::Acquire(&gone, TFHandleKind::Element);
    TFScriptHandles::Release(&gone);
    return level;
}

// Reads the input as it goes; past its end every byte is 0.
struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    u8 Byte() { return at < size ? data[at++] : 0; }
    u32 Word()
    {
        u32 word = 0;
        for (int i = 0; i < 4; ++i)
            word |= static_cast<u32>(Byte()) << (8 * i);
        return word;
    }
};

u32 ArgumentWord(Reader& in, const Level& level)
{
    const u8 choice = in.Byte();
    switch (choice % 4)
    {
    case 0:
        return in.Word();
    case 1:
        return 0;
    case 2:
        return level.stale;
    default:
        return level.handles.empty() ? 0 : level.handles[in.Byte() % level.handles.size()];
    }
}

} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    Level& level = Demo();
    Reader in{data, size};
    for (int calls = 0; calls < 64 && in.at < size; ++calls)
    {
        const u32 id = (in.Byte() | (static_cast<u32>(in.Byte()) << 8)) % TFNativeTable::Count();
        if (IsModal(id))
            continue;
        const u32 arity = TFNativeCatalogue::Row(id).arity;
        std::vector<u32> words(VMNativeArgs::kCapacityWords, 0);
        for (u32 i = 0; i < arity; ++i)
            words[i] = ArgumentWord(in, level);
        VMNativeArgs args;
        args.base = words.data();
        args.top = 4 * arity;
        TFNativeTable::Entries()[id].function(&args);
        if (args.top != 0)
            std::abort();
    }
}

std::vector<std::string> FuzzSeeds()
{
    Demo();
    // Every row once with live handles, then with raw words.
    std::string live, raw;
    for (u32 id = 0; id < TFNativeCatalogue::kCount; ++id)
    {
        live += static_cast<char>(id & 0xFF);
        live += static_cast<char>(id >> 8);
        raw += static_cast<char>(id & 0xFF);
        raw += static_cast<char>(id >> 8);
        for (u32 i = 0; i < TFNativeCatalogue::Row(id).arity; ++i)
        {
            live += '\x03';
            live += static_cast<char>(i * 7 + id);
            raw += '\x00';
            raw += std::string("\x05\x00\x00\x80", 4);
        }
    }
    return {live, raw};
}
