// One tick of the walkers' anti-collision step on the demo level's grid: 30 walkers crossing the
// meadow among 300 elements (the walkers, 200 standing actors and 70 objects, each one post),
// three scripted repulsive points and the level's own walls and corners. Printed at the end: the
// time of one tick as a share of the 40 ms frame (goal under 2 %).

#include "game/elements/TFElement.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFLocation.h"
#include "game/world/TFMotionEdgeLine.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFPositionInterfaceHost.h"
#include "game/world/TFTacticLists.h"
#include "tools/DemoGrid.h"
#include "tools/GridLevelFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace
{

// Builds a level with a fixed random seed, fills it with bodies and measures how long one pass
// over the moving ones takes. Meadow owns the grid and the bodies and is also the host that
// positions query for their neighbours, so it registers itself once filled and unregisters before
// it dies. The benchmark runs untimed warm-up ticks, times the rest and leaves the mean in a
// global, which a static object prints at program exit.
constexpr int kWalkers = 30;
constexpr int kStanding = 200;
constexpr int kObjects = 70;
constexpr float kStride = 2.0f;
constexpr double kFrameSeconds = 0.040;

// Held by unique_ptr in Meadow, so the raw pointers in its lists stay valid when the vector of
// bodies grows.
struct Body
{
    std::unique_ptr<TFElement> element;
    std::unique_ptr<TFPositionInterface> position;
    std::unique_ptr<TFObstacleLine> post;
};

class Meadow : public TFPositionInterfaceHost
{
public:
    Meadow() : rng(11)
    {
        // The counters are static and outlive a Meadow, and the benchmark function may run several
        // times, so they are reset before each load.
        TFFastFindGrid::ResetIdCounters();
        grid.SetSize(grid::kDemoWidthCells, grid::kDemoHeightCells);
        ChunkWriter w;
        grid::GridWriter::WriteLevel(w, grid::DemoLevel());
        grid::LoadGridLevelWritten(grid, w);
        u16 layer = 0;
        // Must come before the loop below: Add copies this sector into every body.
        grid.FindWalkableSectorUnderPoint(VXGeoPoint2D(640, 480), meadow, layer);
        for (int i = 0; i < kWalkers + kStanding + kObjects; ++i)
        {
            // Order matters, as Tick moves the first kWalkers bodies: 0 to 29 walk, 30 to 229
            // stand, 230 to 299 are objects of kind 3. Among the actors, index 0 gets kind 4, 1
            // and 2 get kind 20.
            const u32 kind = i < kWalkers + kStanding ? (i % 3 == 0 ? 4u : 20u) : 3u;
            Add(kind, RandomPoint());
        }
        for (int i = 0; i < 3; ++i)
        {
            TFLocation at;
            at.point = RandomPoint();
            at.layer = 0;
            grid.AddStaticRepulsivePoint(at, 10.0f, 8.0f, 0xF);
        }
        for (int i = 0; i < kWalkers; ++i)
            NewDestination(*bodies[static_cast<size_t>(i)]->position);
        // Done last, when the lists the host answers from are complete.
        TFPositionInterface::SetHost(this);
    }
    ~Meadow() override
    {
        TFPositionInterface::SetHost(nullptr);
        TFTacticLists::Clear();
    }

    VXGeoPoint2D RandomPoint()
    {
        return VXGeoPoint2D(std::uniform_real_distribution<float>(40, 1240)(rng),
                            std::uniform_real_distribution<float>(40, 920)(rng));
    }

    void Add(u32 kind, VXGeoPoint2D at)
    {
        auto body = std::make_unique<Body>();
        body->element = std::make_unique<TFElement>(kind);
        body->position = std::make_unique<TFPositionInterface>(kind);
        body->position->layer = 0;
        body->position->sector = meadow;
        body->position->footprint = VXGeoBoundingBox2D(-6, -4, 6, 4);
        body->position->SetMapPoint(at);
        body->post = std::make_unique<TFObstacleLine>(at, 8.0f, 6.0f);
        all.push_back(body->element.get());
        index[body->element.get()] = body.get();
        bodies.push_back(std::move(body));
    }

    void NewDestination(TFPositionInterface& p)
    {
        p.destination = RandomPoint();
        p.directionFlags = 0;
        p.extracting = 0;
        p.Advance(true);
        // Copied after Advance, so the walker starts out facing whatever target direction that
        // call leaves.
        p.direction = p.targetDirection;
        p.ResetProgress();
    }

    // One engine tick of the walkers; arrived or stalled walkers pick a new destination.
    void Tick()
    {
        for (int i = 0; i < kWalkers; ++i)
        {
            Body& b = *bodies[static_cast<size_t>(i)];
            TFPositionInterface& p = *b.position;
            u8 blocked = 0;
            p.Update(b.element.get(), kStride, blocked, false);
            // The host hands out a pointer to this post, so walkers later in the same tick meet
            // this one at its new place.
            b.post->point = p.mapPoint;
            // Arrival means closer than two strides, 4 units, so a walker need not hit the point
            // exactly.
            if (p.HasStalled() || VXGeoVector2D(p.mapPoint, p.destination).GetLength(1.0f) < 2.0f * kStride)
                NewDestination(p);
        }
    }

    const std::vector<TFElement*>& GetAllElements() const override { return all; }
    // at() throws for an element that Add never registered.
    const TFPositionInterface* GetPosition(const TFElement* e) const override { return index.at(e)->position.get(); }
    bool IsObstacleObject(const TFElement*) const override { return true; }
    void CollectObstacles(const TFElement* e, TFIndexedList<TFObstacleLine*>& posts, TFIndexedList<TFMotionEdgeLine*>&,
                          const TFElement*) const override
    {
        posts.Append(index.at(e)->post.get());
    }

    std::mt19937 rng;
    // Declared before the bodies, so it is destroyed after the positions that point to its sector.
    TFFastFindGrid grid;
    TFSector* meadow = nullptr;
    std::vector<std::unique_ptr<Body>> bodies;
    std::vector<TFElement*> all;
    std::unordered_map<const TFElement*, Body*> index;
};

double g_tickSeconds = 0.0;

void BM_MovementTick(benchmark::State& state)
{
    Meadow meadow;
    for (int i = 0; i < 50; ++i) // let the walkers spread out and meet
        meadow.Tick();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        meadow.Tick();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A later, longer run overwrites the value; max avoids dividing by zero iterations.
    g_tickSeconds = seconds / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

BENCHMARK(BM_MovementTick)->Unit(benchmark::kMicrosecond);

struct Report
{
    ~Report()
    {
        // Still zero if the benchmark was filtered out, and then nothing is printed. A tick of 400
        // us gives 0.0004 / 0.040, or 1 %.
        if (g_tickSeconds > 0.0)
            std::printf("\nMovement step: %d walkers among %d elements, %.1f us a tick = %.2f %% of the 40 ms frame "
                        "(goal under 2 %%)\n",
                        kWalkers, kWalkers + kStanding + kObjects, g_tickSeconds * 1e6,
                        100.0 * g_tickSeconds / kFrameSeconds);
    }
} g_report;

} // namespace
