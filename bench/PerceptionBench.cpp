// What 30 watching soldiers cost per tick: each one's view cone update, perception step and
// ambient noise, with five walkers of the other side crossing their cones, over 1,000 ticks on a
// written meadow. Day: the records recomputed on their phased ticks. Night: five lights on the
// meadow (the sight radius walks them) and every record recomputed each tick (the cones' alert
// colour makes sight urgent). Printed: the mean and worst share of the 40 ms frame (goals: at
// most 0.01 by day, 0.03 by night).

#include "TickTimes.h"
#include "VXLibNG/VXChunk.h"
#include "game/ai/TFArtificialIntelligence.h"
#include "game/campaign/TFRandom.h"
#include "game/campaign/TFSoldierProfile.h"
#include "game/characters/TFElementActorSoldier.h"
#include "game/characters/TFHumanStatus.h"
#include "game/engine/TFEngine.h"
#include "game/start/TFMessenger.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFTacticLists.h"
#include "tools/DemoGrid.h"
#include "tools/GridLevelFile.h"
#include "tools/GridWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace
{

constexpr u32 kTicks = 1000;
constexpr u32 kWatchers = 30;
constexpr u32 kWalkers = 5;
constexpr double kFrameSeconds = 0.040;

// A soldier whose mind only counts what it is told.
class CountingSoldier : public TFElementActorSoldier
{
public:
    // The profile pointer leads back into this object's own row, so a copied soldier would still
    // point at the row of the one it was copied from. Soldiers are therefore made with new and
    // handled by pointer.
    explicit CountingSoldier(u16 side)
    {
        row.flags = static_cast<u8>(side);
        profile = &row;
        status = new TFHumanStatus();
        blip = 0;
    }
    // Answers true to everything and does nothing but count, so no reaction of the soldier's mind
    // adds to the timed work.
    bool HandleEvent(const TFStimulus*) override
    {
        ++events;
        return true;
    }
    TFSoldierProfile row;
    u64 events = 0;
};

class Meadow
{
public:
    // The order matters: shared state is reset and the random seed fixed before the engine exists,
    // so day and night start alike, and Load fills the grid before Place asks it for sector 0.
    explicit Meadow(bool night)
    {
        TFArtificialIntelligence::ResetGlobals();
        TFTacticLists::Clear();
        TFRandom::Seed(3);
        engine = std::make_unique<TFEngine>(nullptr, nullptr);
        engine->mapSize = VXGeoVector2D(1280.0f, 960.0f);
        engine->PublishElementServices();
        engine->sightRange = 400;
        engine->ambiance = night ? 2 : 0;
        Load(night);
        for (u32 i = 0; i < kWatchers; ++i)
        {
            // Six columns by five rows: watcher 29 stands at x = 60 + 5 * 220 = 1160, y = 80 + 4 *
            // 180 = 800, inside the 1280 by 960 map. Its direction is 145 % 16 = 1; steps of 5 run
            // through all sixteen directions before one repeats.
            auto* s = Place(new CountingSoldier(1), 60.0f + static_cast<float>((i % 6) * 220),
                            80.0f + static_cast<float>((i / 6) * 180), static_cast<u16>((i * 5) % 16));
            s->viewCone.alertColour = night ? 1 : 0;
            watchers.push_back(s);
        }
        for (u32 i = 0; i < kWalkers; ++i)
            walkers.push_back(Place(new CountingSoldier(0), 100.0f, 120.0f + static_cast<float>(i * 180), 4));
        // Runs after both groups are complete, since every watcher gets every walker: 30 * 5 = 150
        // pairs.
        for (CountingSoldier* w : watchers)
            for (CountingSoldier* target : walkers)
                w->AddDetectable(target, 0);
    }
    ~Meadow()
    {
        // The two vectors only borrow their soldiers, which are deleted here through the engine's
        // list. Clearing that list before the engine goes leaves no dangling pointers in it.
        for (TFElement* element : engine->allElements.items)
            delete element;
        engine->allElements.Clear();
        engine.reset();
        TFMessenger::DestroyInstance();
        TFTacticLists::Clear();
        TFArtificialIntelligence::ResetGlobals();
    }

    // One tick: the walkers stride on (untimed), then every watcher's sight, perception and
    // ambient noise (timed). The seconds it took.
    double Tick()
    {
        ++engine->tick;
        for (u32 i = 0; i < walkers.size(); ++i)
        {
            // The remainder is taken in integers and keeps x between 100 and 1179. A walker gains
            // 3 a tick and starts over after 360 ticks; at tick 300 walker 1 is at 100 + (900 +
            // 200) % 1080 = 120.
            const float x = 100.0f + static_cast<float>((engine->tick * 3 + i * 200) % 1080);
            Move(*walkers[i], x, 120.0f + static_cast<float>(i * 180));
        }
        const auto start = std::chrono::steady_clock::now();
        for (CountingSoldier* w : watchers)
        {
            w->UpdateViewCone();
            w->Perceive();
            w->GetAmbientNoise();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    std::unique_ptr<TFEngine> engine;
    std::vector<CountingSoldier*> watchers;
    std::vector<CountingSoldier*> walkers;

private:
    // Sector, layer and direction are set before the engine receives the soldier; the map point
    // follows through Move, and the sight range is reset last.
    CountingSoldier* Place(CountingSoldier* s, float x, float y, u16 direction)
    {
        TFPositionInterface& p = s->GetPlacement();
        p.sector = engine->grid.GetSector(0);
        p.layer = 0;
        p.direction = p.targetDirection = direction;
        s->SetPosture(1);
        s->SetActionState(2);
        engine->AddElement(s, false, true);
        Move(*s, x, y);
        s->ResetSightRange();
        return s;
    }
    static void Move(TFElement& e, float x, float y)
    {
        TFPositionInterface& p = e.GetPlacement();
        p.SetMapPoint(VXGeoPoint2D(x, y));
        p.Validate();
        e.SyncFromSprite();
    }
    void Load(bool night)
    {
        grid::Level level;
        grid::MotionArea meadow;
        // The far corner is inclusive, so 1279 by 959 covers the whole map. The 20 by 15 cells set
        // below make each cell 64 units square.
        meadow.polygon = grid::DemoRect(0, 0, 1279, 959);
        level.layers = {{meadow}};
        if (night)
            for (int i = 0; i < 5; ++i)
            {
                // The lights span x 100 to 160 up to 1060 to 1120, all between y 300 and 360, so
                // the walker at y = 300 passes along their edge.
                grid::Dark light;
                light.polygon = grid::DemoRect(100 + i * 240, 300, 160 + i * 240, 360);
                level.darks.push_back(light);
            }
        ChunkWriter w;
        grid::GridWriter::WriteLevel(w, level);
        engine->grid.SetSize(20, 15);
        grid::LoadGridLevelWritten(engine->grid, w);
    }
};

void BM_Perception(benchmark::State& state)
{
    const bool night = state.range(0) != 0;
    double mean = 0.0, worst = 0.0;
    u64 events = 0;
    for (auto _ : state)
    {
        Meadow meadow(night);
        // The meadow is built before measuring starts, and only the summed tick times are reported
        // as manual time, so neither set-up nor the walkers' moves count.
        const TickTimes times = TickTimes::Measure(kTicks, [&] { return meadow.Tick(); });
        mean = times.mean;
        worst = times.worst;
        events = 0;
        for (const CountingSoldier* w : meadow.watchers)
            events += w->events;
        state.SetIterationTime(times.total);
    }
    // Only the mean is held against the goal; the worst tick is just printed. A share of 0.01 is
    // 0.4 ms of the frame, 0.03 is 1.2 ms.
    const double goal = night ? 0.03 : 0.01;
    state.counters["mean_share"] = mean / kFrameSeconds;
    state.counters["worst_share"] = worst / kFrameSeconds;
    std::printf("%s: %u soldiers, %u walkers, %llu AI events: per tick mean %.4f ms (%.5f of the frame), worst "
                "%.4f ms (%.5f) - goal %s (at most %.2f)\n",
                night ? "night" : "day", kWatchers, kWalkers, static_cast<unsigned long long>(events), mean * 1000.0,
                mean / kFrameSeconds, worst * 1000.0, worst / kFrameSeconds,
                mean / kFrameSeconds <= goal ? "met" : "missed", goal);
}
BENCHMARK(BM_Perception)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
