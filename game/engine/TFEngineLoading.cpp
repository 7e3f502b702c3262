// The loading screen during a level load: its stage and progress at each chunk of the level's
// files and at each step of the map, and the console line of the chunks that name themselves.

#include "game/engine/TFEngine.h"
#include "game/start/TFLoadingScreen.h"
#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXConsoleSurface.h"

#include <span>

namespace
{

// What a chunk of the level's files adds to the loading screen before it is read.
struct LoadingStep
{
    u32 id;
    u32 stage;      // 0: the stage stays
    float progress;
    const char* line; // the console line, or null
};

constexpr u32 Id(const char (&name)[5])
{
    return MakeChunkId(name);
}

const LoadingStep kProtoLevelSteps[] = {
    {Id("LOUD"), 15, 1.0f, "Loading sound sources data from file"},
    {Id("TEXT"), 16, 1.0f, "Loading material from file"},
    {Id("TUPO"), 8, 1.0f, "Loading background patch"},
    {Id("WOAW"), 12, 1.0f, "Loading sight info from file"},
    {Id("PPPP"), 17, 1.0f, nullptr},
    {Id("SPOK"), 13, 1.0f, "Loading misc info from file"},
    {Id("STAT"), 11, 10.0f, "Loading motion info from file"},
    {Id("DARK"), 16, 1.0f, nullptr},
    {Id(" AZ "), 17, 1.0f, "Loading lifts from file"},
    {Id("007 "), 14, 1.0f, "Loading bond info from file"},
    {Id("FACE"), 10, 1.0f, "Loading mask and sector info from file"},
    {Id("FARM"), 18, 1.0f, "Loading buildings from file"},
    {Id("FLIM"), 9, 1.0f, "Loading elements"},
};

// 'BOYZ' adds its share per actor record (see ReadActors).
const LoadingStep kMissionSteps[] = {
    {Id("RAIL"), 27, 1.0f, nullptr},
    {Id("ZORG"), 28, 1.0f, nullptr},
    {Id("TUPO"), 8, 1.0f, "Loading background patch"},
    {Id("POUF"), 8, 1.0f, "Loading background patch"},
    {Id("SKRO"), 0, 0.0f, nullptr},
    {Id("TING"), 9, 1.0f, nullptr},
    {Id("HIRN"), 27, 1.0f, nullptr},
    {Id("GULP"), 20, 1.0f, nullptr},
    {Id("BOYZ"), 9, 0.0f, nullptr},
    {Id("CAVE"), 9, 1.0f, "Loading building tenants"},
};

void ConsoleLine(const char* line)
{
    VXConsoleSurface* console = VXConsoleSurface::GetInstance();
    if (console && console->IsCreated())
        console->ConsolePrintf("%s\n", line);
}

} // namespace

void TFEngine::ShowLoadingStep(u32 stage, float progress)
{
    TFLoadingScreen& screen = TFLoadingScreen::Instance();
    if (stage)
        screen.stage = stage;
    screen.done += progress;
    screen.Update();
}

void TFEngine::ShowLoadingChunk(u32 id, bool missionFile)
{
    for (const LoadingStep& step : missionFile ? std::span<const LoadingStep>(kMissionSteps)
                                               : std::span<const LoadingStep>(kProtoLevelSteps))
        if (step.id == id)
        {
            if (step.line)
                ConsoleLine(step.line);
            ShowLoadingStep(step.stage, step.progress);
            return;
        }
}

void TFEngine::ShowLoadingStart()
{
    TFLoadingScreen::Instance().Show(levelName, ambiance, kLoadingTotal);
    ConsoleLine("Loading background");
    ShowLoadingStep(7, 0.0f);
}

void TFEngine::ShowLoadingEnd()
{
    TFLoadingScreen& screen = TFLoadingScreen::Instance();
    screen.done = kLoadingTotal;
    screen.Update();
    screen.Hide();
}
