// The townsfolk's minds beside soldiers in their attack roles, on a written level: 200 civilians
// and 40 soldiers against 4 PCs on a 1280 x 960 meadow.
// - 40 civilians flee the PCs (each on its own beat sees a PC again: it cries and runs on, or,
//   calmed down, stares, finds no soldier free of the fight and flees anew);
// - 10 children stand walled in, each in a pen too small to step out of, and on their own beats
//   hear that a soldier chases them after an apple: the escape point tries all 435 straight runs
//   (29 radii of 15 directions) and finds none;
// - the other 150 stand about on their posts;
// - the soldiers: 12 archers with bows in their load-aim-shoot cycle, 12 shield bearers each
//   covering one of them, 16 in four shield lines of four (the phalanx) facing the PCs.
// Each tick runs every NPC's AI share (frame step, timers, periodic checks, deferred events) and
// the completions the world would send, staggered: a walk's end and an action's end. Only the
// AI's work is timed, by the thread's processor time; each run is made three times afresh (same
// seed, same work) and each tick counts with its least time.
// Printed:
// - the escape point beside its 435 straight-move tests alone (the same runs, their end points
//   worked out beforehand): the floor of any search that must try them all. Goal: at most 1.2.
// - the AI's time per tick as a share of the 40 ms frame: mean under 0.05, worst under 0.25.

#include "BenchHuman.h"
#include "TickTimes.h"
#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXFile.h"
#include "game/ai/TFArtificialBonhomie.h"
#include "game/ai/TFArtificialIntelligence.h"
#include "game/ai/TFArtificialMalignity.h"
#include "game/campaign/TFRandom.h"
#include "game/campaign/TFShootWeaponProfile.h"
#include "game/campaign/TFSoldierProfile.h"
#include "game/characters/TFBow.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFHumanStatus.h"
#include "game/engine/TFEngine.h"
#include "game/script/TFSequenceManager.h"
#include "game/start/TFMessenger.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFTacticLists.h"
#include "tools/DemoGrid.h"
#include "tools/GridLevelFile.h"
#include "tools/GridWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr u32 kTicks = 3000;
constexpr u32 kRepeats = 3;
constexpr double kFrameSeconds = 0.040;
constexpr u32 kCivilians = 200;
constexpr u32 kFleeing = 40;
constexpr u32 kPenned = 10;
constexpr u32 kArchers = 12;
constexpr u32 kBearers = 12;
constexpr u32 kLines = 4;
constexpr u32 kLineLength = 4;
constexpr u32 kSoldiers = kArchers + kBearers + kLines * kLineLength;
constexpr u32 kHeroes = 4;
// The chase event a child hears: a soldier running at it after an apple.
constexpr u32 kAppleChaseNear = 50;
// The pens: 12 x 12 areas of their own below the meadow, one child in each.
constexpr i32 kPenY = 890;
constexpr i32 kPenSize = 12;

// The NPC part the minds need: detection lists (every entry counts as marked), sight by the
// grid between eye points, availability.
template <typename Mind> class BenchNPC : public BenchHuman, public TFArtificialIntelligenceHost, public Mind
{
public:
    BenchNPC(u32 kindWord, u16 sideValue) : BenchHuman(kindWord, sideValue, 20)
    {
        blip = 0;
        this->SetOwner(this);
    }
    TFElementActorHuman& GetHuman() override { return *this; }
    bool IsShieldBearer() const override { return shield; }
    u16 GetShootingLevel() const override { return 40; }
    bool IsAvailable() override { return true; }
    bool IsAvailableToAI() override { return true; }
    void OnSpeechEnded(u16 index) override { this->OnSpeechFinished(index); }
    void PlayRemark(u32 remark, u32 flags) override { Mind::PlayRemark(remark, flags); }
    u32 GetVoiceCode() override { return 0; }
    bool HasLineOfSight(TFElement* element) override
    {
        auto* other = dynamic_cast<TFElementActorHuman*>(element);
        TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
        if (!other || !grid)
            return false;
        VXGeoVector3D mine, theirs;
        GetEyePoint(mine, 1);
        other->GetEyePoint(theirs, 1);
        return grid->IsLineOfSightFree(mine, theirs, 2);
    }
    bool HasClearSightTo(TFElement* element) override { return HasLineOfSight(element); }
    void AddDetectable(TFElement* element, u32 list) override
    {
        if (list < 6 && std::find(lists[list].begin(), lists[list].end(), element) == lists[list].end())
            lists[list].push_back(element);
    }
    void RemoveDetectable(TFElement* element, u32 list) override
    {
        if (list < 6)
            std::erase(lists[list], element);
    }
    bool IsDetectable(TFElement* element, u32 list) override
    {
        return list < 6 && std::find(lists[list].begin(), lists[list].end(), element) != lists[list].end();
    }
    u32 GetDetectableCount(u32 list) override { return list < 6 ? static_cast<u32>(lists[list].size()) : 0; }
    void ClearDetectables(u32 list) override
    {
        if (list < 6)
            lists[list].clear();
    }
    void CollectMarkedDetectables(u32 list, std::vector<TFElement*>& out) override
    {
        if (list < 6)
            out.insert(out.end(), lists[list].begin(), lists[list].end());
    }

    bool shield = false;
    std::vector<TFElement*> lists[6];
};

class BenchSoldier : public BenchNPC<TFArtificialMalignity>
{
public:
    BenchSoldier() : BenchNPC(ElementSoldier, 1) { profile = &row; }
    TFSoldierProfile row;
};

class BenchCivilian : public BenchNPC<TFArtificialBonhomie>
{
public:
    BenchCivilian() : BenchNPC(ElementCivilian, 1) {}
    bool IsChild() const override { return child; }
    bool HandleEvent(const TFStimulus* event) override { return TFArtificialBonhomie::HandleEvent(event); }
    bool child = false;
};

// A PC: no mind, always on his feet.
class BenchHero : public BenchHuman
{
public:
    BenchHero() : BenchHuman(ElementPC) { blip = 0; }
    bool IsAvailable() override { return true; }
    bool IsAvailableToAI() override { return true; }
};

class CivilianLevel
{
public:
    CivilianLevel()
    {
        TFArtificialIntelligence::ResetGlobals();
        TFTacticLists::Clear();
        TFRandom::Seed(11);
        engine = std::make_unique<TFEngine>(nullptr, nullptr);
        engine->mapSize = VXGeoVector2D(1280.0f, 960.0f);
        engine->PublishElementServices();
        LoadLevel();
        bowProfile.ranges[0].range = 600;
        // The PCs in a row across the middle of the meadow.
        for (u32 h = 0; h < kHeroes; ++h)
            heroes.push_back(Place(std::make_unique<BenchHero>(), 250.0f + 260.0f * static_cast<float>(h), 420.0f, 0));
        PlaceSoldiers();
        PlaceCivilians();
        TFArtificialIntelligence::SetUpLevel();
        Engage();
    }
    ~CivilianLevel()
    {
        engine->sequenceManager.DeleteAll();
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
        for (TFElement* element : engine->allElements.items)
            if (auto* actor = dynamic_cast<TFElementActorHuman*>(element))
            {
                actor->currentElement = actor->idleElement = nullptr;
                actor->currentOrder = nullptr;
            }
        ++engine->tick;
        const u32 now = engine->tick;
        const double start = ThreadSeconds();
        for (size_t i = 0; i < soldiers.size(); ++i)
        {
            BenchSoldier* soldier = soldiers[i];
            soldier->FrameStep();
            // A walk or an action ends, each soldier on its own beat.
            if ((now + i * 3) % 24 == 0)
                soldier->SendEvent(EventReachPoint);
            else if ((now + i * 3) % 24 == 12)
                soldier->SendEvent(EventDone);
        }
        for (size_t i = 0; i < civilians.size(); ++i)
        {
            BenchCivilian* civilian = civilians[i];
            civilian->FrameStep();
            if (i < kFleeing)
            {
                // Runs end, and now and then a PC comes into view again.
                if ((now + i * 5) % 40 == 0)
                    civilian->SendEvent(EventReachPoint);
                if ((now + i * 7) % 120 == 0)
                    See(*civilian, NearestHero(*civilian));
            }
            else if (i < kFleeing + kPenned)
            {
                // The chase comes to each penned child every 64 ticks, the ten spread over them.
                const u32 pen = static_cast<u32>(i) - kFleeing;
                if ((now + pen * 6) % 64 == 0)
                    Chase(pen);
            }
            else if ((now + i) % 48 == 0)
                civilian->SendEvent(EventDone);
        }
        return ThreadSeconds() - start;
    }

    // How many soldiers stand in each role's substates now.
    std::map<std::string, u32> RoleCounts() const
    {
        std::map<std::string, u32> counts;
        for (BenchSoldier* s : soldiers)
        {
            const u32 sub = s->substate;
            if (sub >= 176 && sub <= 180)
                ++counts["archer"];
            else if (sub == 183 || sub == 184)
                ++counts["covering"];
            else if (sub == 187 || sub == 188)
                ++counts["line"];
            else
                ++counts["other"];
        }
        for (size_t i = 0; i < kFleeing; ++i)
            counts["fleeing"] += civilians[i]->state == AIStateFleeing ? 1 : 0;
        return counts;
    }

    std::unique_ptr<TFEngine> engine;
    std::vector<BenchHero*> heroes;
    std::vector<BenchSoldier*> soldiers;
    std::vector<BenchCivilian*> civilians;
    std::vector<BenchSoldier*> chasers; // one per penned child
    TFShootWeaponProfile bowProfile;

private:
    template <typename T> T* Place(std::unique_ptr<T> npc, float x, float y, u16 direction, u32 sectorIndex = 0)
    {
        TFPositionInterface& p = npc->GetPlacement();
        p.sector = engine->grid.GetSector(sectorIndex);
        p.layer = 0;
        p.SetMapPoint(VXGeoPoint2D(x, y));
        p.direction = p.targetDirection = direction;
        p.Validate();
        npc->SyncFromSprite();
        T* raw = npc.release();
        engine->AddElement(raw, false, true);
        return raw;
    }

    BenchHero* NearestHero(const TFElement& from) const
    {
        const VXGeoPoint2D& at = from.GetPlacement().mapPoint;
        BenchHero* best = heroes[0];
        float bestSquare = 1e30f;
        for (BenchHero* h : heroes)
        {
            const VXGeoPoint2D& p = h->GetPlacement().mapPoint;
            const float square = (p.x - at.x) * (p.x - at.x) + (p.y - at.y) * (p.y - at.y);
            if (square < bestSquare)
                bestSquare = square, best = h;
        }
        return best;
    }

    static void See(TFArtificialIntelligence& mind, TFElement* seen)
    {
        TFStimulus view;
        view.SetValue(EventView, seen);
        mind.HandleEvent(&view);
    }

    void Chase(u32 pen)
    {
        TFStimulus chase;
        chase.SetValue(kAppleChaseNear, chasers[pen]);
        civilians[kFleeing + pen]->HandleEvent(&chase);
    }

    // Archers in a row 200 below the PCs, each with his bearer 30 in front; the four lines 160
    // above the PCs, facing them.
    void PlaceSoldiers()
    {
        for (u32 i = 0; i < kArchers; ++i)
        {
            const float x = 150.0f + 85.0f * static_cast<float>(i);
            auto archer = std::make_unique<BenchSoldier>();
            archer->bow = new TFBow(&bowProfile);
            soldiers.push_back(Place(std::move(archer), x, 620.0f, 12));
        }
        for (u32 i = 0; i < kBearers; ++i)
        {
            const float x = 150.0f + 85.0f * static_cast<float>(i);
            auto bearer = std::make_unique<BenchSoldier>();
            bearer->shield = true;
            soldiers.push_back(Place(std::move(bearer), x, 590.0f, 12));
        }
        for (u32 l = 0; l < kLines; ++l)
            for (u32 k = 0; k < kLineLength; ++k)
            {
                auto member = std::make_unique<BenchSoldier>();
                member->shield = true;
                const float x = 200.0f + 260.0f * static_cast<float>(l) + 25.0f * static_cast<float>(k);
                soldiers.push_back(Place(std::move(member), x, 260.0f, 4));
            }
    }

    void PlaceCivilians()
    {
        for (u32 i = 0; i < kCivilians; ++i)
        {
            auto civilian = std::make_unique<BenchCivilian>();
            if (i >= kFleeing && i < kFleeing + kPenned)
            {
                // A child in the middle of its pen (sector 1 + its number).
                const u32 pen = i - kFleeing;
                civilian->child = true;
                const float x = static_cast<float>(PenX(pen) + kPenSize / 2);
                civilians.push_back(Place(std::move(civilian), x, static_cast<float>(kPenY + kPenSize / 2), 0, 1 + pen));
                continue;
            }
            // The rest spread over the meadow, clear of the soldiers' rows.
            const float x = 30.0f + static_cast<float>((i * 149) % 1220);
            const float y = 30.0f + static_cast<float>((i * 97) % 800);
            civilians.push_back(Place(std::move(civilian), x, y, static_cast<u16>(i % 16)));
        }
    }

    static i32 PenX(u32 pen) { return 40 + 120 * static_cast<i32>(pen); }

    // Every soldier knows the PCs; archers aim, bearers cover their archer, the lines stand.
    void Engage()
    {
        for (BenchSoldier* s : soldiers)
            for (BenchHero* h : heroes)
            {
                s->AddDetectable(h, 0);
                s->seenEnemies.AddUnique(TFElementHandle(h));
            }
        for (u32 i = 0; i < kArchers; ++i)
        {
            BenchSoldier* archer = soldiers[i];
            BenchSoldier* bearer = soldiers[kArchers + i];
            archer->personTarget.Set(NearestHero(*archer));
            archer->SetState(AIStateAttacking, 178);
            archer->SetAITimer(1 + i * 3);
            bearer->personTarget.Set(NearestHero(*bearer));
            bearer->SetState(AIStateAttacking, 183);
            bearer->posture = 12; // the shield raised
            archer->SetShieldBearer(bearer);
            bearer->SetAITimer(2 + i * 3);
        }
        for (u32 l = 0; l < kLines; ++l)
        {
            BenchSoldier* previous = nullptr;
            for (u32 k = 0; k < kLineLength; ++k)
            {
                BenchSoldier* member = soldiers[kArchers + kBearers + l * kLineLength + k];
                member->personTarget.Set(NearestHero(*member));
                member->SetState(AIStateAttacking, 187);
                member->posture = 12;
                if (previous)
                    previous->LinkRightNeighbour(member);
                member->SetAITimer(3 + l * 5 + k);
                previous = member;
            }
        }
        // The fleeing start their flight from the nearest PC.
        for (u32 i = 0; i < kFleeing; ++i)
        {
            const VXGeoPoint2D at = NearestHero(*civilians[i])->GetPlacement().mapPoint;
            civilians[i]->FleeFrom(at.x, at.y, 8, 2);
        }
        // Each penned child's chaser: a soldier of the lines, the nearest above it.
        for (u32 p = 0; p < kPenned; ++p)
            chasers.push_back(soldiers[kArchers + kBearers + (p % (kLines * kLineLength))]);
    }

    void LoadLevel()
    {
        grid::Level level;
        grid::MotionArea meadow;
        meadow.polygon = grid::DemoRect(0, 0, 1279, 859);
        level.layers = {{meadow}};
        for (u32 p = 0; p < kPenned; ++p)
        {
            grid::MotionArea pen;
            pen.polygon = grid::DemoRect(PenX(p), kPenY, PenX(p) + kPenSize, kPenY + kPenSize);
            level.layers[0].push_back(pen);
        }
        ChunkWriter w;
        grid::GridWriter::WriteLevel(w, level);
        engine->grid.SetSize(20, 15);
        grid::LoadGridLevelWritten(engine->grid, w);
    }
};

void BM_CivilianAITick(benchmark::State& state)
{
    double mean = 0.0, worst = 0.0;
    u32 worstTick = 0;
    u64 entries = 0;
    std::map<std::string, u32> roles;
    for (auto _ : state)
    {
        std::unique_ptr<CivilianLevel> level;
        const TickTimes times = TickTimes::MeasureLeast(kRepeats, kTicks, [&](u32)
        {
            level.reset();
            level = std::make_unique<CivilianLevel>();
            return [&] { return level->Tick(); };
        });
        mean = times.mean;
        worst = times.worst;
        worstTick = times.worstTick;
        entries = 0;
        for (const BenchCivilian* civilian : level->civilians)
            entries += civilian->historyTotal;
        for (const BenchSoldier* soldier : level->soldiers)
            entries += soldier->historyTotal;
        roles = level->RoleCounts();
        state.SetIterationTime(times.total);
    }
    state.counters["mean_share"] = mean / kFrameSeconds;
    state.counters["worst_share"] = worst / kFrameSeconds;
    std::printf("%u civilians (%u fleeing, %u penned children chased), %u soldiers against %u PCs, %llu history "
                "entries; at the end archers %u, covering bearers %u, in lines %u, other %u; of the %u fleeing still in flight "
                "%u\n",
                kCivilians, kFleeing, kPenned, kSoldiers, kHeroes, static_cast<unsigned long long>(entries),
                roles["archer"], roles["covering"], roles["line"], roles["other"], kFleeing, roles["fleeing"]);
    std::printf("AI per tick mean %.4f ms (%.5f of the frame), worst %.4f ms (%.5f, tick %u) - %s\n", mean * 1000.0,
                mean / kFrameSeconds, worst * 1000.0, worst / kFrameSeconds, worstTick,
                mean / kFrameSeconds < 0.05 && worst / kFrameSeconds < 0.25
                    ? "goal met (mean under 0.05, worst under 0.25)"
                    : "goal missed (mean 0.05, worst 0.25)");
}
BENCHMARK(BM_CivilianAITick)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The escape point of each penned child beside the same 435 straight-move tests alone.
void BM_CivilianEscapePoint(benchmark::State& state)
{
    constexpr u32 kRounds = 200;
    constexpr float kIso = 0.57357645f;
    double search = 0.0, floor = 0.0;
    u32 found = 0;
    size_t tests = 0;
    for (auto _ : state)
    {
        CivilianLevel level;
        TFFastFindGrid& grid = level.engine->grid;
        search = floor = 0.0;
        found = 0;
        std::vector<VXGeoPoint2D> ends;
        ends.reserve(435);
        for (u32 round = 0; round < kRounds; ++round)
            for (u32 p = 0; p < kPenned; ++p)
            {
                BenchCivilian& child = *level.civilians[kFleeing + p];
                child.otherPerson.Set(level.chasers[p]);
                const u32 seed = TFRandom::GetState();
                TFMapLocation out{};
                double start = ThreadSeconds();
                found += child.FindEscapePoint(out) ? 1 : 0;
                search += ThreadSeconds() - start;
                // The same runs, their ends worked out as the search does, with its draw.
                TFRandom::Seed(seed);
                const TFPositionInterface& placement = child.GetPlacement();
                const VXGeoPoint2D origin = placement.mapPoint;
                const VXGeoPoint2D chaser = level.chasers[p]->GetPlacement().mapPoint;
                const u8 away = VXGeoVector2D(origin.x - chaser.x, origin.y - chaser.y).GetDirection16(kIso);
                const i32 first = (away + 14 + TFRandom::Next() % 5) & 15;
                ends.clear();
                for (float radius = 300.0f; radius > 10.0f; radius -= 10.0f)
                    for (i32 k = 0; k < 15; ++k)
                    {
                        const i32 offset = k == 0 ? 0 : (k % 2 == 1 ? (k + 1) / 2 : -(k / 2));
                        VXGeoVector2D step;
                        step.SetDirection16(static_cast<u8>(((first + offset) % 15) & 15), kIso);
                        ends.emplace_back(origin.x + step.x * radius, origin.y + step.y * radius);
                    }
                tests = ends.size();
                const VXGeoBoundingBox2D footprint = placement.GetFootprint(0);
                bool any = false;
                start = ThreadSeconds();
                for (const VXGeoPoint2D& to : ends)
                    any = grid.CanMoveStraight(origin, to, placement.layer, footprint) || any;
                floor += ThreadSeconds() - start;
                benchmark::DoNotOptimize(any);
            }
        state.SetIterationTime(search + floor);
    }
    const double ratio = floor > 0.0 ? search / floor : 0.0;
    state.counters["escape_ratio"] = ratio;
    const double calls = static_cast<double>(kRounds * kPenned);
    std::printf("escape point of a walled-in child %.2f us, its %zu straight-move tests alone %.2f us (%u found): "
                "ratio %.3f - %s\n",
                search / calls * 1e6, tests, floor / calls * 1e6, found, ratio,
                ratio <= 1.2 ? "goal met (at most 1.2)" : "goal missed (1.2)");
}
BENCHMARK(BM_CivilianEscapePoint)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
