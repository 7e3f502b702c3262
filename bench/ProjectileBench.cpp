// Projectiles on the demo level's grid: Launch of each flying kind at seeded targets across the
// meadow, against the floor of tracing the same flight segments straight through the grid (goal
// within 1.3 times the floor); and one tick of 100 projectiles in flight (goal under 1 % of the
// 40 ms frame). The ratios are printed at the end of the run.

#include "game/elements/TFElement.h"
#include "game/elements/TFElementProjectile.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFSightObstacle.h"
#include "tools/DemoGrid.h"
#include "tools/GridLevelFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <unistd.h>
#include <vector>

namespace
{

constexpr double kFrameSeconds = 0.040;
constexpr u32 kItems[] = {TFElementProjectile::ItemApple, TFElementProjectile::ItemArrow,
                          TFElementProjectile::ItemStone, TFElementProjectile::ItemPurse,
                          TFElementProjectile::ItemCoin,  TFElementProjectile::ItemNet,
                          TFElementProjectile::ItemNest};

struct Shot
{
    VXGeoVector3D start, velocity;
    u32 item;
};

class Field
{
public:
    // The element services keep a pointer to this object's grid, so the field must stay in place
    // for as long as projectiles fly. The grid is sized and loaded before that pointer is handed
    // out.
    Field()
    {
        TFFastFindGrid::ResetIdCounters();
        grid.SetSize(grid::kDemoWidthCells, grid::kDemoHeightCells);
        ChunkWriter w;
        grid::GridWriter::WriteLevel(w, grid::DemoLevel());
        grid::LoadGridLevelWritten(grid, w);
        TFElement::Services().grid = &grid;
        // The fixed seed gives the same 256 shots on each run, so launch and floor are compared on
        // equal work.
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> x(200.0f, 1400.0f), y(300.0f, 1000.0f);
        for (int i = 0; i < 256; ++i)
        {
            const VXGeoVector3D from(x(rng), y(rng), 40.0f), to(x(rng), y(rng), 0.0f);
            // The kinds take turns: shot 255 gets entry 255 % 7 = 3, the purse. The launch
            // velocity is computed with the same settings for all kinds.
            const u32 item = kItems[i % std::size(kItems)];
            shots.push_back({from, TFElementProjectile::ComputeLaunchVelocity(to - from, 30.0f, 0.4f, 0, nullptr), item});
        }
    }

    TFFastFindGrid grid;
    std::vector<Shot> shots;
};

// Built on the first call, which each benchmark makes ahead of its timed loop, and then shared by
// all three.
Field& TheField()
{
    static Field field;
    return field;
}

// Seconds per iteration, passed from the reporter to main. A benchmark that was filtered out
// leaves its value at zero.
double g_launch = 0.0, g_floor = 0.0, g_tick = 0.0;

void BM_Launch(benchmark::State& state)
{
    Field& f = TheField();
    TFElementProjectile p(0, nullptr);
    size_t i = 0;
    for (auto _ : state)
    {
        const Shot& s = f.shots[i++ % f.shots.size()];
        // The one projectile is reused for every shot, so its kind has to be set again before each
        // launch.
        p.SetItemIndex(s.item);
        p.Launch(s.start, s.velocity);
        benchmark::DoNotOptimize(p.GetFlightPoints().size());
    }
}

// The same segments, traced straight through the grid without the flight's bookkeeping.
void BM_TraceFloor(benchmark::State& state)
{
    Field& f = TheField();
    TFElementProjectile p(0, nullptr);
    std::vector<std::vector<VXGeoVector3D>> paths;
    for (const Shot& s : f.shots)
    {
        p.SetItemIndex(s.item);
        p.Launch(s.start, s.velocity);
        // Flight points do not supply the start here, so it is put in front: three flight points
        // give four entries and three segments. A flight without points leaves one entry, and the
        // tracing loop below then does nothing.
        std::vector<VXGeoVector3D> path{s.start};
        for (const TFFlightPoint& fp : p.GetFlightPoints())
            path.push_back(fp.point);
        paths.push_back(path);
    }
    size_t i = 0;
    for (auto _ : state)
    {
        const auto& path = paths[i++ % paths.size()];
        VXGeoVector3D hit;
        TFSightObstacle* obstacle = nullptr;
        for (size_t k = 1; k < path.size(); ++k)
            benchmark::DoNotOptimize(f.grid.TraceSegment(path[k - 1], path[k], hit, obstacle, 3));
    }
}

void BM_TickOf100(benchmark::State& state)
{
    Field& f = TheField();
    std::vector<std::unique_ptr<TFElementProjectile>> flying;
    for (int i = 0; i < 100; ++i)
    {
        const Shot& s = f.shots[static_cast<size_t>(i)];
        auto p = std::make_unique<TFElementProjectile>(0, nullptr);
        p->SetItemIndex(s.item);
        flying.push_back(std::move(p));
    }
    size_t round = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Relaunches all 100 on rounds 0, 8, 16 and so on, outside the timing. Round 0 makes sure
        // that none is updated before its first launch, and each flight gets at most eight
        // updates.
        if (round++ % 8 == 0)
            for (size_t i = 0; i < flying.size(); ++i)
                flying[i]->Launch(f.shots[i].start, f.shots[i].velocity);
        state.ResumeTiming();
        for (auto& p : flying)
            benchmark::DoNotOptimize(p->Update());
    }
}

BENCHMARK(BM_Launch);
BENCHMARK(BM_TraceFloor);
BENCHMARK(BM_TickOf100);

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
        {
            // Names must match exactly, so registering a benchmark with an argument would change
            // its name and lose its time here.
            const std::string name = r.benchmark_name();
            // The adjusted time comes in the benchmark's own unit. Dividing by 1e9 gives seconds
            // only while these three keep the default of nanoseconds.
            const double seconds = r.GetAdjustedRealTime() / 1e9;
            if (name == "BM_Launch")
                g_launch = seconds;
            else if (name == "BM_TraceFloor")
                g_floor = seconds;
            else if (name == "BM_TickOf100")
                g_tick = seconds;
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Without a floor time there is nothing to divide by, so the ratio is left out. For the line
    // after it, a tick of 0.4 ms gives 100 * 0.0004 / 0.04 = 1 %.
    if (g_floor > 0.0)
        std::printf("launch / traced floor: %.2f (goal 1.3)\n", g_launch / g_floor);
    std::printf("tick of 100 projectiles: %.3f %% of the 40 ms frame (goal 1 %%)\n", 100.0 * g_tick / kFrameSeconds);
    return 0;
}
