// The player control's share of a frame on the demo level: the hover pick and the map cursor
// with 300 elements drawn (a pointer sweeping the view), and a group move of 10 selected PCs to
// a point of the meadow. Each is printed as its share of the 40 ms frame budget (the goal:
// below 1 %).

#include "game/elements/TFElement.h"
#include "game/engine/TFEngine.h"
#include "game/start/TFMessenger.h"
#include "game/start/TFStartupRecord.h"
#include "platform/FileSystem.h"
#include "tools/DemoLevel.h"
#include "VXLibNG/VXDrawManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace
{

constexpr double kFrameBudget = 0.040;

// Answers the hit tests of modes 1 and 5 within 12 units of its position.
class Target : public TFElement
{
public:
    Target(u32 kindWord, float px, float py) : TFElement(kindWord)
    {
        x = px;
        y = py;
    }
    bool HitTest(const VXGeoPoint2D& p, TFElement*, u32 mode) override
    {
        return (mode == 1 || mode == 5) && std::fabs(p.x - x) <= 12.0f && std::fabs(p.y - y) <= 12.0f;
    }
};

// The demo level written to a temporary folder and loaded by an engine on a headless screen.
struct Level
{
    Level()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        folder = std::filesystem::temp_directory_path() / "tf-control-bench";
        std::filesystem::create_directories(folder);
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        platform::FileSystem::ForgetListings();
        demo_level::Write();
        TFEngine::ProfileGraphics().resolution = VXGeoVector2D(1024, 768);
        manager = std::make_unique<VXDrawManager>(false);
        manager->Initialize(1024, 768, 1);
        engine = std::make_unique<TFEngine>(manager.get(), nullptr);
        g_startupRecord.levelsFolder = "Data\\Levels";
        TFMissionRecord record;
        record.levelName = demo_level::kLevelName;
        record.missionName = demo_level::kMissionName;
        engine->placeGang = [](TFElementKindList&, const std::vector<TFBeamMe>&) {};
        loaded = engine->LoadLevel(record);
        std::filesystem::current_path(previous);
        platform::FileSystem::ForgetListings();
        engine->SetOrigin(VXGeoPoint2D(300, 500));
    }
    ~Level()
    {
        engine.reset();
        manager.reset();
        TFMessenger::DestroyInstance();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    bool Loaded(benchmark::State& state)
    {
        if (!loaded)
            state.SkipWithError("the demo level did not load");
        return loaded;
    }
    TFElement* Add(TFElement* e)
    {
        engine->AddElement(e, false, true);
        engine->frameDrawList.Append(e);
        return e;
    }

    std::filesystem::path folder;
    std::unique_ptr<VXDrawManager> manager;
    std::unique_ptr<TFEngine> engine;
    bool loaded = false;
};

using Clock = std::chrono::steady_clock;

// The loop's time per iteration as a share of the frame budget, in percent.
void ReportShare(benchmark::State& state, Clock::time_point start)
{
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["share_of_40ms_percent"] =
        100.0 * seconds / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1)) /
        kFrameBudget;
}

void BM_HoverAndCursor300Elements(benchmark::State& state)
{
    Level level;
    if (!level.Loaded(state))
        return;
    // 300 objects and NPCs over the visible part of the map, and one selected PC.
    for (int i = 0; i < 300; ++i)
        level.Add(new Target(i % 3 == 0 ? ElementNPC : ElementObject, 320.0f + static_cast<float>((i * 37) % 980),
                             520.0f + static_cast<float>((i * 53) % 660)));
    TFElement* pc = level.Add(new Target(ElementPC, 700, 880));
    level.engine->selection.Append(pc);
    u32 frame = 0;
    const auto start = Clock::now();
    for (auto _ : state)
    {
        const VXGeoPoint2D p(310.0f + static_cast<float>((frame * 13) % 1000),
                             510.0f + static_cast<float>((frame * 7) % 680));
        level.engine->HoverPick(p);
        level.engine->UpdateCursor(p);
        benchmark::DoNotOptimize(level.engine->cursorId);
        ++frame;
    }
    ReportShare(state, start);
}
BENCHMARK(BM_HoverAndCursor300Elements)->Unit(benchmark::kMicrosecond);

void BM_GroupMoveOf10PCs(benchmark::State& state)
{
    Level level;
    if (!level.Loaded(state))
        return;
    // Ten PCs in a loose crowd (some farther than 70 units apart): the ring and its claims.
    for (int i = 0; i < 10; ++i)
        level.engine->selection.Append(
            level.Add(new Target(ElementPC, 600.0f + 45.0f * static_cast<float>(i % 5), 850.0f + 90.0f * (i / 5))));
    const VXGeoPoint2D p(1100, 1000);
    level.engine->HoverPick(p);
    const auto start = Clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(level.engine->RunGroupMove(p, false, 6, true));
    ReportShare(state, start);
}
BENCHMARK(BM_GroupMoveOf10PCs)->Unit(benchmark::kMicrosecond);

} // namespace
