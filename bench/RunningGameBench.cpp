// The running game on the demo level at 1024 x 768, headless, on the virtual clock, with the
// right arrow held so that the view scrolls every frame. Counters: the mean update (input to
// engine tick) and drawing time of a frame in milliseconds, and both together as a share of the
// 40 ms frame budget; the goal is at most 0.1 on one core.

#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXInputEvent.h"
#include "VXLibNG/VXThreadedInput.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/elements/TFElement.h"
#include "game/engine/TFEngine.h"
#include "game/start/TFGame.h"
#include "game/start/TFGameDevices.h"
#include "game/start/TFKeyConfig.h"
#include "game/start/TFStartupRecord.h"
#include "platform/FileSystem.h"
#include "platform/ManualClock.h"
#include "tools/DemoLevel.h"
#include "tools/DemoLevelPack.h"
#include "tools/DemoScripts.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace
{

constexpr u16 kWidth = 1024;
constexpr u16 kHeight = 768;
constexpr u32 kFramesPerRun = 50;
constexpr double kFrameBudgetMs = 40.0;
constexpr u32 kRightArrow = 0xCD;

// Key set 1 with the right arrow scrolling right.
bool WriteKeySet()
{
    std::error_code ec;
    std::filesystem::create_directories("Data/Configuration", ec);
    platform::FileSystem::ForgetListings();
    TFKeyConfig keys;
    *keys.GetKeyPtr(KeyScrollRight) = kRightArrow;
    VXFile file;
    return file.Open("Data\\Configuration\\keyset1.cfg", VXFILE_WRITE) == VXFILE_OK && keys.Serialize(file);
}

// A bare player character, so that the mission runs (the characters come later).
class StandInCharacter : public TFElement
{
public:
    StandInCharacter() : TFElement(ElementPC) {}
    u16 GetStartIndex() const override { return 0; }
};

void RunningGame(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::filesystem::path previous = std::filesystem::current_path();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tf-bench-running-game";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    platform::FileSystem::ForgetListings();
    if (!demo_level::Write() || !demo_level::WritePack() || !demo_scripts::Write(TF_SOURCE_DIR "/tools/scripts") ||
        !WriteKeySet())
    {
        state.SkipWithError("cannot write the demo level");
        return;
    }
    platform::ManualClock clock;
    g_startupRecord.Fill();
    TFEngine::ProfileGraphics().resolution = VXGeoVector2D(kWidth, kHeight);
    TFGameDevices devices;
    devices.StartDisplay(kWidth, kHeight, false);
    devices.StartInput(true);

    TFMissionProfile profile;
    profile.levelName = demo_level::kLevelName;
    profile.missionName = demo_level::kMissionName;
    TFMission mission(&profile);
    TFGame::SetEngineHook(
        [](TFEngine& engine)
        {
            engine.placeGang = [](TFElementKindList& all, const std::vector<TFBeamMe>&)
            { all.Append(new StandInCharacter); };
        });

    double updateMs = 0.0, drawMs = 0.0;
    u64 frames = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto game = std::make_unique<TFGame>(&mission, devices.GetThreadedInput(), nullptr);
        game->frameHook = [&](TFGame& g)
        {
            if (g.GetActiveFrameCount() == 1)
            {
                VXInputEvent key;
                key.kind = VXINPUT_EVENT_KEYBOARD;
                key.offset = kRightArrow;
                key.data = 0x80;
                VXThreadedInput::PushEvent(key);
            }
            if (g.GetFrameCount() == 0)
                return;
            updateMs += static_cast<double>(g.GetLastUpdateMicros()) / 1000.0;
            drawMs += static_cast<double>(g.GetLastDrawMicros()) / 1000.0;
            ++frames;
            if (g.GetActiveFrameCount() == kFramesPerRun)
                g.requestCode = GameRequestLeave;
        };
        state.ResumeTiming();
        benchmark::DoNotOptimize(game->Run());
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
    TFGame::SetEngineHook(nullptr);
    const double n = frames ? static_cast<double>(frames) : 1.0;
    state.counters["update_ms"] = updateMs / n;
    state.counters["draw_ms"] = drawMs / n;
    state.counters["budget_share"] = (updateMs + drawMs) / n / kFrameBudgetMs;
    devices.Stop();
    std::filesystem::current_path(previous);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

BENCHMARK(RunningGame)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
