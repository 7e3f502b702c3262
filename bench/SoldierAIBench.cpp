// The soldiers' minds on a written level: 100 and 1,000 soldiers, half on posts looking about and
// half walking routes whose waypoints run programs (turns, looks, bends, waits, runs, weighted
// choices, jumps). Each tick runs every soldier's AI share (frame step, timers, deferred events)
// and the completions the world would send: a look or turn done, a waypoint reached, staggered
// over the soldiers. Only the AI's work is timed, by the processor time of the benchmark's thread
// (time spent waiting on a busy machine does not count); launched elements are cleared between ticks.
// Each run is made three times afresh (same seed, same work) and each tick counts with its least
// time, so that the worst tick is the AI's own and not a moment the machine was busy elsewhere.
// Printed: the AI's time per tick, mean and worst over 3,000 ticks (with the worst tick's number),
// as a share of the 40 ms frame (goal under 0.025 at 1,000 soldiers).
// The fight case: 300 soldiers, 30 of them in sword fights with 4 PCs (facing their opponent,
// linked to him, each taking a fight step on its own beat through the substate machine), the rest
// on duty. Goal: mean under 0.1 of the frame, worst under 0.25.
// The search scene: 400 seek points written on the meadow, 300 soldiers; each tick 40 of them
// start a search round a place near them, and 30 of the 40 fighting 4 PCs (10 round each) choose
// their places. Printed: the AI's share of the frame as above (same goals), and the search's
// ranking of the seek points beside std::stable_sort of the same (cost, point) pairs, the floor of
// any ranking that keeps equal costs in table order (goal: at most 1.5 times as long).

#include "BenchHuman.h"
#include "TickTimes.h"
#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXFile.h"
#include "game/ai/TFAIAudio.h"
#include "game/ai/TFArtificialIntelligence.h"
#include "game/ai/TFArtificialMalignity.h"
#include "game/ai/TFFightPlacement.h"
#include "game/campaign/TFRandom.h"
#include "game/campaign/TFSoldierProfile.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFHumanStatus.h"
#include "game/engine/TFEngine.h"
#include "game/script/TFSequenceManager.h"
#include "game/start/TFMessenger.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHikingGuide.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSeekPoint.h"
#include "game/world/TFTacticLists.h"
#include "tools/DemoGrid.h"
#include "tools/DemoPatrols.h"
#include "tools/GridLevelFile.h"
#include "tools/GridWriter.h"
#include "tools/RailWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace
{

constexpr u32 kTicks = 3000;
// Each run is made this many times afresh; every tick counts with its least time.
constexpr u32 kRepeats = 3;
constexpr double kFrameSeconds = 0.040;
constexpr u16 kRoutes = 8;

// A soldier as the NPC actor embeds the soldier AI, with a fixed profile row.
class BenchSoldier : public BenchHuman, public TFArtificialIntelligenceHost, public TFArtificialMalignity
{
public:
    BenchSoldier() : BenchHuman(ElementSoldier, 1)
    {
        blip = 0;
        profile = &row;
        SetOwner(this);
    }
    TFElementActorHuman& GetHuman() override { return *this; }
    void OnSpeechEnded(u16 index) override { OnSpeechFinished(index); }
    u32 GetVoiceCode() override { return 1; }
    // The sight test a soldier's actor makes: the grid's, between the two eye points.
    bool HasLineOfSight(TFElement* element) override
    {
        auto* other = dynamic_cast<TFElementActorHuman*>(element);
        if (!other || !grid)
            return false;
        VXGeoVector3D mine, theirs;
        GetEyePoint(mine, 1);
        other->GetEyePoint(theirs, 1);
        return grid->IsLineOfSightFree(mine, theirs, 2);
    }
    bool HasClearSightTo(TFElement* element) override { return HasLineOfSight(element); }

    TFSoldierProfile row;
};

// A PC the fighting soldiers face.
class BenchHero : public BenchHuman
{
public:
    BenchHero() : BenchHuman(ElementPC) { blip = 0; }
};

// The level: a 1280 x 960 meadow and eight rounds of four waypoints carrying the demo hamlet's
// corner programs, shifted across the meadow.
class SoldierLevel
{
public:
    explicit SoldierLevel(u32 soldiers, u32 fighters = 0, u32 heroCount = 0, u32 seekSpots = 0)
        : m_seekSpots(seekSpots)
    {
        TFArtificialIntelligence::ResetGlobals();
        TFTacticLists::Clear();
        TFRandom::Seed(5);
        engine = std::make_unique<TFEngine>(nullptr, nullptr);
        engine->mapSize = VXGeoVector2D(1280.0f, 960.0f);
        engine->PublishElementServices();
        LoadLevel();
        for (u32 i = 0; i < soldiers; ++i)
        {
            auto soldier = std::make_unique<BenchSoldier>();
            const bool onRoute = i % 2 == 1;
            const u16 route = static_cast<u16>((i / 2) % kRoutes);
            VXGeoPoint2D at(40.0f + static_cast<float>((i * 37) % 1200), 40.0f + static_cast<float>((i * 53) % 880));
            if (onRoute)
            {
                const TFWayPoint& first = *(*engine->hikingGuide.GetSet(route))[0];
                at = VXGeoPoint2D(first.x, first.y);
                soldier->missionValues[0] = route;
            }
            TFPositionInterface& p = soldier->GetPlacement();
            p.sector = engine->grid.GetSector(0);
            p.layer = 0;
            p.SetMapPoint(at);
            p.direction = p.targetDirection = static_cast<u16>(i % 16);
            p.Validate();
            soldier->SyncFromSprite();
            minds.push_back(soldier.get());
            engine->AddElement(soldier.release(), false, true);
        }
        TFArtificialIntelligence::SetUpLevel();
        Engage(fighters, heroCount);
    }
    ~SoldierLevel()
    {
        engine->sequenceManager.DeleteAll();
        for (BenchSoldier* soldier : minds)
            soldier->links.clear();
        for (BenchHero* hero : heroes)
            hero->links.clear();
        for (TFElement* element : engine->allElements.items)
            delete element;
        engine->allElements.Clear();
        engine.reset();
        TFMessenger::DestroyInstance();
        TFTacticLists::Clear();
        TFArtificialIntelligence::ResetGlobals();
    }

    // One tick of the AI; the seconds it took.
    double Tick()
    {
        engine->sequenceManager.DeleteAll();
        for (BenchSoldier* soldier : minds)
        {
            soldier->currentElement = soldier->idleElement = nullptr;
            soldier->currentOrder = nullptr;
        }
        ++engine->tick;
        const u32 now = engine->tick;
        const double start = ThreadSeconds();
        for (size_t i = 0; i < minds.size(); ++i)
        {
            BenchSoldier* soldier = minds[i];
            soldier->FrameStep();
            // What the world sends back, each soldier on its own beat.
            if ((now + i) % 48 == 0)
                soldier->SendEvent(soldier->onPath ? EventReachPoint : EventDone);
            else if ((now + i) % 48 == 24)
                soldier->SendEvent(EventDone);
        }
        return ThreadSeconds() - start;
    }

    std::unique_ptr<TFEngine> engine;
    std::vector<BenchSoldier*> minds;
    std::vector<BenchHero*> heroes;

private:
    u32 m_seekSpots = 0;

    // The first `fighters` soldiers stand round the heroes, 30 away, facing them, linked to them
    // and in the sword-fight substate with a timer that brings them to their first step.
    void Engage(u32 fighters, u32 heroCount)
    {
        for (u32 h = 0; h < heroCount; ++h)
        {
            auto hero = std::make_unique<BenchHero>();
            TFPositionInterface& p = hero->GetPlacement();
            p.sector = engine->grid.GetSector(0);
            p.layer = 0;
            p.SetMapPoint(VXGeoPoint2D(200.0f + 250.0f * static_cast<float>(h), 480.0f));
            p.Validate();
            hero->SyncFromSprite();
            heroes.push_back(hero.get());
            engine->AddElement(hero.release(), false, true);
        }
        for (u32 i = 0; i < fighters && i < minds.size() && !heroes.empty(); ++i)
        {
            BenchSoldier* soldier = minds[i];
            BenchHero* hero = heroes[i % heroes.size()];
            const VXGeoPoint2D centre = hero->GetPlacement().mapPoint;
            VXGeoVector2D around;
            around.SetDirection16(static_cast<u8>((i / heroes.size()) * 2 % 16), 1.0f);
            TFPositionInterface& p = soldier->GetPlacement();
            p.SetMapPoint(VXGeoPoint2D(centre.x + around.x * 30.0f, centre.y + around.y * 30.0f));
            p.direction = p.targetDirection =
                static_cast<u16>(VXGeoVector2D(p.mapPoint, centre).GetDirection16(TFArtificialMalignity::kIso) & 15);
            p.Validate();
            soldier->SyncFromSprite();
            soldier->links.push_back(TFFightLink{hero, nullptr});
            hero->links.push_back(TFFightLink{soldier, nullptr});
            soldier->personTarget.Set(hero);
            soldier->SetState(AIStateAttacking, 160);
            soldier->SetAITimer(1 + i % 20);
        }
    }

    void LoadLevel()
    {
        grid::Level level;
        grid::MotionArea meadow;
        meadow.polygon = grid::DemoRect(0, 0, 1279, 959);
        level.layers = {{meadow}};
        // Seek spots on a 20-wide lattice across the meadow, more than 6 apart so none merge.
        for (u32 i = 0; i < m_seekSpots; ++i)
            level.tactic.seekSpots.push_back({static_cast<int16_t>(30 + (i % 20) * 62),
                                              static_cast<int16_t>(25 + (i / 20) % 20 * 46), 0, 0,
                                              static_cast<uint16_t>(i % 16)});
        const std::vector<std::string> programs = demo_patrols::HamletRoundPrograms();
        std::vector<rail::Set> sets;
        for (u16 r = 0; r < kRoutes; ++r)
        {
            const int16_t x = static_cast<int16_t>(80 + (r % 4) * 300);
            const int16_t y = static_cast<int16_t>(80 + (r / 4) * 440);
            auto at = [&](int dx, int dy, size_t corner)
            { return rail::WayPoint{static_cast<int16_t>(x + dx), static_cast<int16_t>(y + dy), 0, 0, false, programs[corner]}; };
            rail::Set set = {at(0, 0, 0), at(200, 0, 1), at(200, 300, 2), at(0, 300, 3)};
            sets.push_back(set);
        }
        ChunkWriter w;
        grid::GridWriter::WriteLevel(w, level);
        rail::WriteRail(w, sets);
        char path[] = "/tmp/tf-soldierbench-XXXXXX";
        const int fd = mkstemp(path);
        if (fd >= 0)
            close(fd);
        w.SaveTo(path);
        engine->grid.SetSize(20, 15);
        grid::LoadGridLevelFile(engine->grid, path, false);
        engine->grid.Compact();
        VXFile file;
        if (file.Open(path, VXFILE_READ) == VXFILE_OK)
            while (file.Tell() + 12 <= file.GetSize())
            {
                if (PeekChunkId(file) == MakeChunkId("RAIL"))
                {
                    engine->hikingGuide.LoadPathHunk(file, engine->grid);
                    break;
                }
                SkipChunk(file);
            }
        static_cast<void>(file.Close()); // read only: nothing to lose
        unlink(path);
    }
};

void BM_SoldierAITick(benchmark::State& state)
{
    const u32 soldiers = static_cast<u32>(state.range(0));
    double mean = 0.0, worst = 0.0;
    u32 worstTick = 0;
    u64 entries = 0;
    for (auto _ : state)
    {
        std::unique_ptr<SoldierLevel> level;
        const TickTimes times = TickTimes::MeasureLeast(kRepeats, kTicks, [&](u32)
        {
            level.reset();
            level = std::make_unique<SoldierLevel>(soldiers);
            return [&] { return level->Tick(); };
        });
        mean = times.mean;
        worst = times.worst;
        worstTick = times.worstTick;
        entries = 0;
        for (const BenchSoldier* soldier : level->minds)
            entries += soldier->historyTotal;
        state.SetIterationTime(times.total);
    }
    state.counters["mean_share"] = mean / kFrameSeconds;
    state.counters["worst_share"] = worst / kFrameSeconds;
    // The history entries (events, state changes, timers, remarks) show that the minds were busy.
    std::printf("%u soldiers, %llu history entries: AI per tick mean %.4f ms (%.5f of the frame), worst %.4f ms "
                "(%.5f, tick %u)%s\n",
                soldiers, static_cast<unsigned long long>(entries), mean * 1000.0, mean / kFrameSeconds,
                worst * 1000.0, worst / kFrameSeconds, worstTick,
                soldiers == 1000 ? (mean / kFrameSeconds < 0.025 ? " - goal met (under 0.025)" : " - goal missed (0.025)")
                                 : "");
}
BENCHMARK(BM_SoldierAITick)->Arg(100)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SoldierAIFight(benchmark::State& state)
{
    const u32 soldiers = 300, fighters = 30, heroCount = 4;
    double mean = 0.0, worst = 0.0;
    u32 worstTick = 0;
    u64 steps = 0;
    for (auto _ : state)
    {
        std::unique_ptr<SoldierLevel> level;
        const TickTimes times = TickTimes::MeasureLeast(kRepeats, kTicks, [&](u32)
        {
            level.reset();
            level = std::make_unique<SoldierLevel>(soldiers, fighters, heroCount);
            return [&] { return level->Tick(); };
        });
        mean = times.mean;
        worst = times.worst;
        worstTick = times.worstTick;
        steps = 0;
        for (u32 i = 0; i < fighters; ++i)
            steps += level->minds[i]->historyTotal;
        state.SetIterationTime(times.total);
    }
    state.counters["mean_share"] = mean / kFrameSeconds;
    state.counters["worst_share"] = worst / kFrameSeconds;
    std::printf("%u soldiers, %u in sword fights with %u PCs, %llu history entries of the fighters: AI per tick mean "
                "%.4f ms (%.5f of the frame), worst %.4f ms (%.5f, tick %u) - %s\n",
                soldiers, fighters, heroCount, static_cast<unsigned long long>(steps), mean * 1000.0,
                mean / kFrameSeconds, worst * 1000.0, worst / kFrameSeconds, worstTick,
                mean / kFrameSeconds < 0.1 && worst / kFrameSeconds < 0.25 ? "goal met (mean under 0.1, worst under 0.25)"
                                                                          : "goal missed (mean 0.1, worst 0.25)");
}
BENCHMARK(BM_SoldierAIFight)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The pairs a ranking must sort, stably sorted: what any ranking keeping table order costs.
void SortSeekPairs(const TFMapLocation& place, std::vector<std::pair<float, TFSeekPoint*>>& pairs)
{
    pairs.clear();
    for (const auto& owned : TFTacticLists::SeekPoints())
    {
        const float dx = owned->x - place.x, dy = owned->y - place.y;
        pairs.emplace_back(dx * dx + dy * dy, owned.get());
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

void BM_SoldierAISearch(benchmark::State& state)
{
    const u32 soldiers = 300, fighters = 40, heroCount = 4, seekSpots = 400, searchers = 40, choosers = 30;
    double mean = 0.0, worst = 0.0, ranking = 0.0, sorting = 0.0;
    u32 worstTick = 0;
    size_t points = 0;
    u64 placements = 0;
    for (auto _ : state)
    {
        std::unique_ptr<SoldierLevel> made;
        std::vector<std::pair<float, TFSeekPoint*>> pairs;
        u32 tick = 0;
        ranking = sorting = 0.0;
        placements = 0;
        const TickTimes times = TickTimes::MeasureLeast(kRepeats, kTicks, [&](u32)
        {
            made.reset();
            made = std::make_unique<SoldierLevel>(soldiers, fighters, heroCount, seekSpots);
            points = TFTacticLists::SeekPoints().size();
            pairs.reserve(points);
            tick = 0;
            placements = 0;
            return [&]
            {
                SoldierLevel& level = *made;
                double seconds = level.Tick();
                ++tick;
                // The searchers of this tick, round the soldiers that are not fighting.
                std::vector<TFMapLocation> places;
                for (u32 k = 0; k < searchers; ++k)
                {
                    BenchSoldier* soldier = level.minds[fighters + (tick * searchers + k) % (soldiers - fighters)];
                    const VXGeoPoint2D at = soldier->GetPlacement().mapPoint;
                    places.push_back(TFMapLocation{at.x + 20.0f, at.y - 15.0f, soldier->GetPlacement().sector, 0});
                }
                double start = ThreadSeconds();
                for (u32 k = 0; k < searchers; ++k)
                {
                    BenchSoldier* soldier = level.minds[fighters + (tick * searchers + k) % (soldiers - fighters)];
                    soldier->StartSeeking(places[k], 300, 0, k % 2 ? 666 : k % 16);
                }
                for (u32 k = 0; k < choosers; ++k)
                {
                    const TFFightPlacement p = level.minds[(tick * choosers + k) % fighters]->ChooseFightPosition();
                    placements += p.actor != nullptr;
                    benchmark::DoNotOptimize(p);
                }
                seconds += ThreadSeconds() - start;
                level.engine->sequenceManager.DeleteAll();
                // The ranking alone, beside the floor, over the same places (outside the AI's time).
                start = ThreadSeconds();
                for (u32 k = 0; k < searchers; ++k)
                    benchmark::DoNotOptimize(TFArtificialMalignity::RankSeekPoints(places[k], 300, 666).ranked);
                const double middle = ThreadSeconds();
                for (u32 k = 0; k < searchers; ++k)
                {
                    SortSeekPairs(places[k], pairs);
                    benchmark::DoNotOptimize(pairs.data());
                }
                ranking += middle - start;
                sorting += ThreadSeconds() - middle;
                return seconds;
            };
        });
        mean = times.mean;
        worst = times.worst;
        worstTick = times.worstTick;
        state.SetIterationTime(times.total);
    }
    const double ratio = sorting > 0.0 ? ranking / sorting : 0.0;
    state.counters["mean_share"] = mean / kFrameSeconds;
    state.counters["worst_share"] = worst / kFrameSeconds;
    state.counters["rank_ratio"] = ratio;
    std::printf("%u soldiers, %zu seek points, %u searches and %u place choices a tick (%llu places found): AI per "
                "tick mean %.4f ms (%.5f of the frame), worst %.4f ms (%.5f, tick %u) - %s\n",
                soldiers, points, searchers, choosers, static_cast<unsigned long long>(placements), mean * 1000.0,
                mean / kFrameSeconds, worst * 1000.0, worst / kFrameSeconds, worstTick,
                mean / kFrameSeconds < 0.1 && worst / kFrameSeconds < 0.25 ? "goal met (mean under 0.1, worst under 0.25)"
                                                                          : "goal missed (mean 0.1, worst 0.25)");
    std::printf("seek point ranking %.4f ms, stable_sort of the same pairs %.4f ms: ratio %.3f - %s\n", ranking * 1000.0,
                sorting * 1000.0, ratio, ratio <= 1.5 ? "goal met (at most 1.5)" : "goal missed (1.5)");
}
BENCHMARK(BM_SoldierAISearch)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
