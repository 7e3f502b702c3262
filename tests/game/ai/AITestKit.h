#pragma once

// Small actors and a level for the AI's tests: a soldier and a civilian that embed the AI as the
// NPC actors do, record what the AI asks of them, and turn their ended sequence elements into
// the completion events an NPC sends; an engine without a screen with one walkable area.

#include "game/ai/TFAIAudio.h"
#include "game/ai/TFArtificialIntelligence.h"
#include "game/ai/TFArtificialMalignity.h"
#include "game/campaign/TFRandom.h"
#include "game/campaign/TFSoldierProfile.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFHumanStatus.h"
#include "game/engine/TFEngine.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceManager.h"
#include "game/start/TFMessenger.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSectorMotionArea.h"
#include "game/world/TFHikingGuide.h"
#include "game/world/TFTacticLists.h"
#include "TempDir.h"
#include "tools/DemoGrid.h"
#include "tools/GridLevelFile.h"
#include "tools/GridWriter.h"
#include "tools/RailWriter.h"
#include "tools/WaypointProgramWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The NPC part that the AI's tests stand in for: detection lists, view mode, alert mode, voice.
template <typename Mind> class TestNPC : public TFElementActorHuman, public TFArtificialIntelligenceHost, public Mind
{
public:
    explicit TestNPC(u32 kindWord, u16 sideValue) : TFElementActorHuman(kindWord, 1, &humanStatus), side(sideValue)
    {
        blip = 0;
        this->SetOwner(this);
    }

    TFElementActorHuman& GetHuman() override { return *this; }
    u16 GetRegenerationPeriod() const override { return regeneration; }
    void StoreHealth(i16 value) override { life = value; }
    i16 GetHealth() const override { return life; }
    i16 GetMaxHealth() const override { return 100; }
    bool UseAmmunition(i32, u16, u8) override { return false; }
    i16 GetAmmunition(i32) override { return static_cast<i16>(arrows); }
    void AddAmmunition(i32, u16) override {}
    void SetAmmunition(i32, u16 count) override { arrows = count; }
    u32 GetWeaponMaterial() const override { return 0; }
    u32 GetArmourMaterial() const override { return 0; }
    u16 GetSide() const override { return side; }
    bool IsVIP() const override { return vip; }
    bool IsShieldBearer() const override { return shield; }
    u16 GetShootingLevel() const override { return shootingLevel; }
    void OnDoorCombat(const TFMapLocation& place, u16 direction, u16 delay, TFElement* opponent) override
    {
        doorFights.push_back({place, direction, delay, opponent});
    }
    void OnSpeechEnded(u16 index) override { this->OnSpeechFinished(index); }
    // The human's remark is the mind's.
    void PlayRemark(u32 remark, u32 flags) override { Mind::PlayRemark(remark, flags); }

    void LookAt(TFElement* target) override { lookedAt = target; }
    void SetViewTarget(const TFMapLocation& target) override { viewTarget = target; }
    bool HasLineOfSight(TFElement* element) override
    {
        return std::find(inSight.begin(), inSight.end(), element) != inSight.end();
    }
    bool IsAvailable() override { return available; }
    bool IsAvailableToAI() override { return available; }
    bool IsFreeToFollow() override { return freeToFollow; }
    u16 GetHandToHandLevel() const override { return level; }
    // As in the game, only entries of list 0 carry a mark, set once the AI was told they came
    // into view (Notice).
    void CollectMarkedDetectables(u32 list, std::vector<TFElement*>& out) override
    {
        if (list == 0)
            for (const TFElementHandle& handle : lists[0])
                if (std::find(marked.begin(), marked.end(), handle) != marked.end())
                    out.push_back(handle.Get());
    }
    void CollectDetectables(u32 list, std::vector<TFElement*>& out) override
    {
        for (const TFElementHandle& handle : lists[list])
            out.push_back(handle.Get());
    }
    // An entry of list 0 that the NPC has noticed: listed and marked.
    void Notice(TFElement* element)
    {
        if (std::find(lists[0].begin(), lists[0].end(), TFElementHandle(element)) == lists[0].end())
            lists[0].push_back(element);
        marked.push_back(element);
    }
    bool HasClearSightTo(TFElement* element) override { return HasLineOfSight(element); }
    bool CanSeePoint(const VXGeoVector3D& point) override { return seesPoint && seesPoint(point); }
    void SetViewMode(u8 mode) override { viewMode = mode; }
    u32 GetVoiceCode() override { return voice; }
    void SetAlertMode(u8 on, u8 animate) override
    {
        alertModeSet = on;
        alertAnimated = animate;
    }
    void AddDetectable(TFElement* element, u32 list) override { lists[list].push_back(element); }
    void RemoveDetectable(TFElement* element, u32 list) override
    {
        auto& l = lists[list];
        l.erase(std::remove(l.begin(), l.end(), TFElementHandle(element)), l.end());
    }
    bool IsDetectable(TFElement* element, u32 list) override
    {
        const auto& l = lists[list];
        return std::find(l.begin(), l.end(), TFElementHandle(element)) != l.end();
    }
    u32 GetDetectableCount(u32 list) override { return static_cast<u32>(lists[list].size()); }
    void ClearDetectables(u32 list) override { lists[list].clear(); }
    void ClearDetectableMarks(TFElement* actor) override
    {
        ++markClears;
        std::erase_if(marked, [&](const TFElementHandle& handle)
                      { return !actor || handle == TFElementHandle(actor); });
    }
    void CancelActionsFromAI() override
    {
        ++cancels;
        ownCancel = true;
        CancelActions(7);
        ownCancel = false;
    }

    // What an NPC sends its mind when one of its elements ends (done = 0).
    void OnElementEnded(TFSequenceElement* element) override
    {
        TFElementActorHuman::OnElementEnded(element);
        if (ownCancel)
            return;
        const u32 code = element->actionCode;
        const u32 result = element->state;
        if (code == 20 || code == 21 || code == 22 || code == 122)
            this->SendEvent(result == 0 ? EventReachPoint : EventCouldntReachPoint);
        else if ((code >= 25 && code <= 31) || code == 119 || code == 135 || code == 136)
            this->SendEvent(result == 0 || result == 6 ? EventDone : EventImpossible);
    }

    TFHumanStatus humanStatus;
    u16 side = 1;
    bool vip = false;
    bool shield = false;
    u16 shootingLevel = 0;
    struct DoorFight
    {
        TFMapLocation place;
        u16 direction, delay;
        TFElement* opponent;
    };
    std::vector<DoorFight> doorFights;
    u32 voice = 1;
    i16 life = 100;
    u16 regeneration = 0;
    u16 arrows = 20;
    u16 level = 0;
    u8 viewMode = 1;
    u8 alertModeSet = 0;
    u8 alertAnimated = 0;
    TFElement* lookedAt = nullptr;
    TFMapLocation viewTarget{0.0f, 0.0f, nullptr, 0};
    std::vector<TFElement*> inSight;
    std::function<bool(const VXGeoVector3D&)> seesPoint; // none: sees no point
    bool available = true;
    bool freeToFollow = true;
    u32 markClears = 0;
    u32 cancels = 0;
    bool ownCancel = false;
    std::vector<TFElementHandle> lists[6];
    std::vector<TFElementHandle> marked; // the entries of list 0 noticed
};

// A soldier with its own profile row.
class TestSoldier : public TestNPC<TFArtificialMalignity>
{
public:
    explicit TestSoldier(u16 sideValue = 1) : TestNPC(ElementSoldier, sideValue) { profile = &row; }
    TFSoldierProfile row;
};

// An NPC that is no soldier: the bare mind, which handles nothing.
class TestCivilianMind : public virtual TFArtificialIntelligence
{
public:
    TestCivilianMind() { classCode = 2; }
    bool SerializeConcreteAI(VXFile&) override { return true; }
    u32 SerializeSettings(VXFile*) override { return 6; }
    void SetState(u32 newState, u32 newSubstate) override
    {
        AppendEventHistory(HistoryStateChange, static_cast<u16>(newSubstate));
        timer0Armed = 0;
        state = newState;
        substate = newSubstate;
    }
    void ReservedHook12(u32, u32) override {}
    void ReturnToDuty(u32) override { ++dutyCalls; }
    // Logs each event and runs it through the filter, as a concrete mind does.
    bool HandleEvent(const TFStimulus* event) override
    {
        AppendEventHistory(HistoryEvent, static_cast<u16>(event->eventId));
        handled.push_back(event->eventId);
        const bool passed = PreFilterEvent(*event);
        if (passed)
            passedEvents.push_back(event->eventId);
        FinishEventHandling();
        return true;
    }
    std::vector<u32> handled;
    std::vector<u32> passedEvents;
    u32 dutyCalls = 0;
};

class TestCivilian : public TestNPC<TestCivilianMind>
{
public:
    TestCivilian() : TestNPC(ElementCivilian, 1) {}
};

// Records the music and speech the AI asks for; speech ends when the test says so.
class RecordingAudio : public TFAIAudio
{
public:
    void FadeMusicTo(u32 mode) override { music.push_back("fade " + std::to_string(mode)); }
    void SetMusicMode(u32 mode) override { music.push_back("set " + std::to_string(mode)); }
    void PlaySpeech(u32 kind, u32 voice, u32 index, u32 variant, const VXGeoPoint2D&, TFElementActor* owner) override
    {
        speeches.push_back({kind, voice, index, variant, owner});
        if (endAtOnce)
            TFAIAudio::PlaySpeech(kind, voice, index, variant, VXGeoPoint2D(), owner);
    }
    bool StopSpeech(TFElementActor*) override
    {
        ++stops;
        return true;
    }
    struct Speech
    {
        u32 kind, voice, index, variant;
        TFElementActor* owner;
    };
    std::vector<std::string> music;
    std::vector<Speech> speeches;
    u32 stops = 0;
    bool endAtOnce = false;
};

// An engine without a screen: a 2000 x 2000 map with one walkable area, its tick the AI's clock.
class AIFixture : public ::testing::Test
{
public:
    void SetUp() override
    {
        TFArtificialIntelligence::ResetGlobals();
        TFTacticLists::Clear();
        m_savedSeed = TFRandom::GetState();
        TFRandom::Seed(7);
        engine = std::make_unique<TFEngine>(nullptr, nullptr);
        engine->mapSize = VXGeoVector2D(2000.0f, 2000.0f);
        engine->PublishElementServices();
        area.layer = 0;
        TFAIAudio::Install(&audio);
    }
    void TearDown() override
    {
        TFAIAudio::Install(nullptr);
        for (TFElement* element : engine->allElements.items)
            delete element;
        engine->allElements.Clear();
        engine.reset();
        TFMessenger::DestroyInstance();
        TFTacticLists::Clear();
        TFArtificialIntelligence::ResetGlobals();
        TFRandom::Seed(m_savedSeed);
    }

    // Places an NPC at a map point of the area and files it with the engine.
    template <typename T> T* Place(std::unique_ptr<T> npc, float x, float y, u16 direction = 0)
    {
        TFPositionInterface& p = npc->GetPlacement();
        p.sector = Ground();
        p.layer = 0;
        p.SetMapPoint(VXGeoPoint2D(x, y));
        p.direction = p.targetDirection = direction;
        p.Validate();
        npc->SyncFromSprite();
        T* raw = npc.release();
        engine->AddElement(raw, false, true);
        return raw;
    }
    TestSoldier* AddSoldier(float x, float y, u16 side = 1)
    {
        return Place(std::make_unique<TestSoldier>(side), x, y);
    }

    // A 1280 x 960 meadow (sector 0) with the level's tactic hunk and waypoint sets, read into
    // the engine's grid and guide as a level load does; NPCs placed afterwards stand on it.
    void LoadLevel(const std::vector<rail::Set>& sets, const grid::Tactic& tactic = {},
                   std::vector<grid::MotionArea> more = {}, std::vector<grid::FarmEntry> farm = {})
    {
        grid::Level level;
        level.farm = std::move(farm);
        grid::MotionArea meadow;
        meadow.polygon = grid::DemoRect(0, 0, 1279, 959);
        level.layers = {{meadow}};
        for (grid::MotionArea& area : more)
            level.layers[0].push_back(area);
        level.tactic = tactic;
        LoadGridLevel(level, sets);
    }
    // Any level of the grid writer's, read into the engine's grid and guide as a level load does.
    void LoadGridLevel(const grid::Level& level, const std::vector<rail::Set>& sets = {})
    {
        ChunkWriter w;
        grid::GridWriter::WriteLevel(w, level);
        rail::WriteRail(w, sets);
        const std::string path = m_dir.Write("level.bin", std::string(w.Data().begin(), w.Data().end()));
        engine->grid.SetSize(20, 15);
        ASSERT_TRUE(grid::LoadGridLevelFile(engine->grid, path, false));
        engine->grid.Compact();
        VXFile file;
        ASSERT_EQ(file.Open(path, VXFILE_READ), VXFILE_OK);
        while (file.Tell() + 12 <= file.GetSize())
        {
            if (PeekChunkId(file) == MakeChunkId("RAIL"))
            {
                engine->hikingGuide.LoadPathHunk(file, engine->grid);
                break;
            }
            SkipChunk(file);
        }
        engine->mapSize = VXGeoVector2D(1280.0f, 960.0f);
        meadowSector = engine->grid.GetSector(0);
    }
    // The sector NPCs stand on: the meadow once a level is loaded, else the fixture's area.
    TFSector* Ground() { return meadowSector ? meadowSector : &area; }

    // The engine's clock moves on; each tick runs the AI's share of every NPC's tick.
    void Tick(u32 ticks = 1)
    {
        for (u32 i = 0; i < ticks; ++i)
        {
            ++engine->tick;
            for (TFElement* npc : engine->npcs.items)
                if (TFArtificialIntelligence* mind = TFArtificialIntelligence::Of(npc))
                    mind->FrameStep();
        }
    }

    // Drops every launched element as a finished world would, and the actors' pointers to them.
    void EndAllElements()
    {
        engine->sequenceManager.DeleteAll();
        for (TFElement* element : engine->allElements.items)
            if (auto* actor = dynamic_cast<TFElementActor*>(element))
            {
                actor->currentElement = actor->idleElement = nullptr;
                actor->currentOrder = nullptr;
            }
    }

    // The action codes of the elements launched for an owner, in launch order.
    std::vector<u32> LaunchedCodes(const TFElement* owner) const
    {
        std::vector<u32> codes;
        for (const TFSequence* sequence : engine->sequenceManager.GetRunningSequences())
            for (const TFSequenceElement* element : sequence->elements)
                if (element->owner == owner)
                    codes.push_back(element->actionCode);
        return codes;
    }

    std::unique_ptr<TFEngine> engine;
    TFSectorMotionArea area;
    TFSector* meadowSector = nullptr;
    RecordingAudio audio;

private:
    TempDir m_dir;
    u32 m_savedSeed = 0;
};

// Soldiers on the open ground for the tests of their behaviours: a soldier of a rank on post, a
// place on the ground, a timer run out, and whether a soldier went through a substate.
class SoldierFixture : public AIFixture
{
public:
    TestSoldier* Soldier(float x, float y, u32 rank = 0)
    {
        TestSoldier* s = AddSoldier(x, y);
        s->row.rank = rank;
        s->SetState(AIStateDefault, SubstateDefaultOnPost);
        return s;
    }
    TFMapLocation At(float x, float y) { return TFMapLocation{x, y, Ground(), 0}; }
    static void Fire(TFArtificialMalignity& s)
    {
        s.timerSubstate = s.substate;
        s.SendEventToSelf(EventTimer);
    }
    static bool WentThrough(const TFArtificialMalignity& s, u32 substate)
    {
        for (const auto& e : s.eventHistory)
            if (e.kind == TFArtificialIntelligence::HistoryStateChange && e.value == substate)
                return true;
        return false;
    }
};
