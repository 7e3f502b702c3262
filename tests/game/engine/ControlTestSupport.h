/*
 * Lets a test drive the player control by messages and then read back what it asked for. The
 * fixture loads the level into an engine, hooks RecordingCalls to that engine and installs
 * EngineServices for the running game. A test fills the answer maps and sets of the recorder,
 * sends buttons, commands or pointer moves through the messenger, and compares the recorded lists.
 * The recorder carries out almost nothing, so a state that should follow from a request has to be
 * set by the test.
 */
#pragma once

#include "DemoDataFolder.h"
#include "tools/LoadingPack.h"

// The player control's test bench: the demo level loaded headless, characters whose hit tests
// answer by mode inside a box round them, a recording stand-in for the characters and the
// sequence manager, and running-game services that answer from the engine's lists.

#include "EngineTestSupport.h"

#include "TempDir.h"
#include "game/engine/TFEngineControlCalls.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFCommandMessage.h"
#include "game/start/TFGameServices.h"
#include "game/start/TFPointerMessage.h"
#include "game/start/TFStartupRecord.h"
#include "platform/FileSystem.h"
#include "tools/DemoLevel.h"

#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>

// A 3-D point's coordinates, to compare and print.
inline std::array<float, 3> Xyz(const VXGeoVector3D& v)
{
    return {v.x, v.y, v.z};
}

// A character or object that answers the hit-test modes it is given within 12 units of its
// position.
class Hittable : public FakeElement
{
public:
    Hittable(u32 kindWord, float px, float py, std::set<u32> answered) : FakeElement(kindWord, px, py), modes(answered)
    {
    }
    // The box is closed and each axis is tested alone: for an element at x 100, a point at 112
    // hits and one at 112.5 misses. The position is read on each call, so the box follows an
    // element that is moved. The asking element is ignored.
    bool HitTest(const VXGeoPoint2D& p, TFElement*, u32 mode) override
    {
        return modes.count(mode) && std::fabs(p.x - x) <= 12.0f && std::fabs(p.y - y) <= 12.0f;
    }
    std::set<u32> modes;
};

// Records what the control asks of characters and sequences; answers as a test sets it.
class RecordingCalls : public TFEngineControlCalls
{
public:
    bool IsHero(TFElement* e) override { return heroes.count(e) != 0; }
    void Speak(TFElement* e, u16 remark) override { speeches.push_back({e, remark}); }
    // Indexing adds a 0 entry for an element not seen before, so the default answer is action 0
    // and the map's size does not tell what was set. The same holds for the action state; the
    // fight partner and passage user default to null.
    u16 GetSelectedAction(TFElement* e) override { return selectedAction[e]; }
    // Writes the map GetSelectedAction reads, so a change by the control is visible to its next
    // question.
    void SetSelectedAction(TFElement* e, u16 action) override { selectedAction[e] = action; }
    u16 GetActionState(TFElement* e) override { return actionState[e]; }
    bool HasAction(TFElement* e, u16 action) override { return actions.count({e, action}) != 0; }
    bool HasSkill(TFElement* e, u16 skill) override { return skills.count({e, skill}) != 0; }
    bool IsMoving(TFElement* e) override { return moving.count(e) != 0; }
    // Only noted: the selected action and the action state stay as they were.
    void CancelActions(TFElement* e, u16 state) override { cancels.push_back({e, state}); }
    void InterruptCurrentAction(TFElement* e) override { interrupts.push_back(e); }
    // One direction serves every element. It is written to d even when the answer is false, which
    // means both coordinates are zero.
    bool GetMotionDirection(TFElement*, VXGeoVector2D& d) override
    {
        d = direction;
        return direction.x != 0.0f || direction.y != 0.0f;
    }
    float GetStepSpeed(TFElement*) override { return stepSpeed; }
    TFElement* GetFightPartner(TFElement* e) override { return partners[e]; }
    const TFPassageUser* GetPassageUser(TFElement* e) override { return passageUsers[e]; }
    bool GetProfileFlag(TFElement* e) override { return vips.count(e) != 0; }
    // The same answer for every pair of elements; the kind is filled in whatever the result.
    u32 CanReach(TFElement*, TFElement*, u32& kind) override
    {
        kind = shotKind;
        return reach;
    }
    u16 GetAimValue(TFElement*, const VXGeoPoint2D&) override { return aimValue; }
    float GetAnimationReach(TFElement*, u32 animation) override
    {
        reachAsked.push_back(animation);
        return animationReach;
    }
    void RequestGauges(TFElement* e) override { gauges.push_back(e); }
    void PendingToSelected(TFElement* e) override
    {
        // A pending 0 means none and leaves the selection alone. With 5 pending, 5 becomes
        // selected and the pending entry drops to 0, so a second call changes nothing.
        if (pendingAction[e])
            selectedAction[e] = std::exchange(pendingAction[e], 0);
    }
    // Launching or clearing a slot order does not touch this set; the answer stays the same until
    // the test edits slotOrders.
    bool HasSlotOrder(TFElement* e, u16 slot) override { return slotOrders.count({e, slot}) != 0; }
    void LaunchSlotOrder(TFElement* e, u16 slot) override { slotLaunches.push_back({e, slot}); }
    void ClearSlotOrder(TFElement* e, u16 slot) override { slotClears.push_back({e, slot}); }
    void SetSlotSequences(TFElement* e, const TFControlOrder& order, u16, i32 mark) override
    {
        // Both lists grow together, so entry i of each belongs to the same call.
        prepared.push_back({e, order});
        preparedMarks.push_back(mark);
    }
    void SetActionSlot(TFElement* e, u16, u16, i32 mark, TFElement* target, u32 flag) override
    {
        // The order here is that of SlotSet's fields, not of the parameters.
        actionSlots.push_back({e, target, flag, mark});
    }
    void StartActionSequence(TFElement* e, const TFControlStep& step, bool run, float, u16 parameter, u32) override
    {
        actionSequences.push_back({e, step.target, step.actionCode, run, parameter});
    }
    void Interact(TFElement* e, const VXGeoPoint2D&, u32 flag, TFElement* actor) override
    {
        interactions.push_back({e, flag, actor});
    }
    bool Launch(const TFControlOrder& order) override
    {
        // Recorded before the answer is given, so an order refused through launchSucceeds still
        // shows in launched and in the two summaries below.
        launched.push_back(order);
        return launchSucceeds;
    }

    // The destinations of the launched path movements, by actor.
    std::map<TFElement*, VXGeoPoint2D> Destinations() const
    {
        // A later movement of the same actor overwrites an earlier one: sent to (10, 20) and then
        // (30, 40), he is listed with (30, 40). An actor without a path movement has no entry.
        std::map<TFElement*, VXGeoPoint2D> out;
        for (const TFControlOrder& order : launched)
            for (const TFControlStep& step : order.steps)
                if (step.type == TFControlStep::PathMovement || step.type == TFControlStep::PathMovementVia)
                    out[step.actor] = step.destination;
        return out;
    }
    // The action codes of the launched generic elements, in order.
    std::vector<u32> LaunchedCodes() const
    {
        // Orders are flattened in launch order, then step order: one with code 26 followed by one
        // with 111 and 5 gives 26, 111, 5. Which actor acts is not kept.
        std::vector<u32> out;
        for (const TFControlOrder& order : launched)
            for (const TFControlStep& step : order.steps)
                if (step.type == TFControlStep::Generic)
                    out.push_back(step.actionCode);
        return out;
    }

    // This and the next two records are filled by position. Element and actor have the same type,
    // so swapping the fields would still compile and mix them up.
    struct Interaction
    {
        TFElement* element;
        u32 flag;
        TFElement* actor;
    };
    struct ActionSequence
    {
        TFElement* actor;
        TFElement* target;
        u32 code;
        bool run;
        u16 parameter;
    };
    struct SlotSet
    {
        TFElement* actor;
        TFElement* target;
        u32 flag;
        i32 mark;
    };
    std::set<TFElement*> heroes;
    std::map<TFElement*, u16> selectedAction;
    std::map<TFElement*, u16> pendingAction;
    std::map<TFElement*, u16> actionState;
    std::map<TFElement*, TFElement*> partners;
    std::map<TFElement*, const TFPassageUser*> passageUsers;
    std::set<std::pair<TFElement*, u16>> actions;
    std::set<std::pair<TFElement*, u16>> skills;
    std::set<TFElement*> moving;
    std::set<TFElement*> vips;
    u32 reach = 1, shotKind = 0;
    u16 aimValue = 0;
    float animationReach = 0.0f;
    std::vector<u32> reachAsked;
    std::vector<TFElement*> gauges;
    std::set<std::pair<TFElement*, u16>> slotOrders;
    VXGeoVector2D direction;
    float stepSpeed = 4.0f;
    bool launchSucceeds = true;
    std::vector<std::pair<TFElement*, u16>> speeches;
    std::vector<std::pair<TFElement*, u16>> cancels;
    std::vector<TFElement*> interrupts;
    std::vector<std::pair<TFElement*, u16>> slotLaunches;
    std::vector<std::pair<TFElement*, u16>> slotClears;
    std::vector<std::pair<TFElement*, TFControlOrder>> prepared;
    std::vector<i32> preparedMarks;
    std::vector<SlotSet> actionSlots;
    std::vector<ActionSequence> actionSequences;
    std::vector<Interaction> interactions;
    std::vector<TFControlOrder> launched;
};

// The running game's answers about the selection, from the engine.
class EngineServices : public TFGameServices
{
public:
    // Keeps a reference, so the engine must outlive this object. Nothing is cached: each answer
    // reflects the engine's lists at that moment.
    explicit EngineServices(TFEngine& e) : engine(e) {}
    u32 GetSelectionCount() override { return static_cast<u32>(engine.selection.GetCount()); }
    u32 GetSelectedActor(u32 i) override { return engine.GetSelectedHandle(i); }
    bool IsSelected(u32 actor) override { return engine.IsSelectedHandle(actor); }
    u32 GetPCCount() override { return engine.pcs.Size(); }
    u32 GetPC(u32 i) override { return engine.GetPCHandle(i); }
    bool IsSelectablePC(u32 actor) override { return engine.IsSelectablePCHandle(actor); }
    bool IsSelectionStateSet() override { return engine.IsSelectionStateSet(); }

    TFEngine& engine;
};

// The demo level in a temporary folder, written once for the program.
inline const std::string& DemoLevelFolder()
{
    static TempDir folder;
    // Stays false when the writing fails, so the next call tries again.
    static bool written = false;
    if (!written)
    {
        // The pack is written to a relative path, so the working folder moves for the writing and
        // is put back. The listings are forgotten after both moves, because the same relative path
        // then means another folder.
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.Path());
        platform::FileSystem::ForgetListings();
        written = demo_level::Write({}, {}, {}, {}, false, {}, demo_data::Folder()) && WriteFallbackLoadingPack("Data\\Interface");
        std::filesystem::current_path(previous);
        platform::FileSystem::ForgetListings();
    }
    return folder.Path();
}

// An engine on the demo level with the recording stand-ins installed; the view shows the map
// from (300, 500) so that the start records lie on the screen.
class ControlFixture : public EngineFixture
{
protected:
    void SetUp() override
    {
        // Fetched before the working folder is saved, since the first call changes and restores
        // that folder itself.
        const std::string& folder = DemoLevelFolder();
        MakeEngine(1024, 768);
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        platform::FileSystem::ForgetListings();
        // The startup record is global and outlives the test, so both folders are saved here and
        // restored after the load.
        const std::string levels = g_startupRecord.levelsFolder;
        g_startupRecord.levelsFolder = "Data\\Levels";
        const std::string interfaceFolder = g_startupRecord.interfaceFolder;
        g_startupRecord.interfaceFolder = "Data\\Interface";
        TFMissionRecord record;
        record.levelName = demo_level::kLevelName;
        record.missionName = demo_level::kMissionName;
        // Replaced before the load by a function that places nobody; tests bring in their own
        // characters with AddPC.
        engine->placeGang = [](TFElementKindList&, const std::vector<TFBeamMe>&) {};
        const bool loaded = engine->LoadLevel(record);
        g_startupRecord.levelsFolder = levels;
        g_startupRecord.interfaceFolder = interfaceFolder;
        std::filesystem::current_path(previous);
        platform::FileSystem::ForgetListings();
        // Checked only after the restoring, because a failed assertion leaves SetUp at once and
        // would leave the changed folders to later tests.
        ASSERT_TRUE(loaded);
        engine->controlCalls = &calls;
        services = std::make_unique<EngineServices>(*engine);
        TFGameServices::Install(services.get());
        engine->SetOrigin(VXGeoPoint2D(300, 500));
    }
    void TearDown() override
    {
        // Taken out before the base tears down, so nothing there can reach services through the
        // global. It also runs when SetUp stopped at its assertion.
        TFGameServices::Install(nullptr);
        EngineFixture::TearDown();
    }

    // A PC (hit modes 1 and 12) filed with the engine and drawn this frame.
    Hittable* AddPC(float px, float py, std::set<u32> modes = {1, 12})
    {
        return Add(new Hittable(ElementPC, px, py, modes));
    }
    Hittable* Add(Hittable* e)
    {
        engine->AddElement(e, false, true);
        engine->frameDrawList.Append(e);
        return e;
    }
    TFMessenger& Messenger() { return TFMessenger::Instance(); }
    void Button(u32 code, TFElement* arg, u32 value = 0)
    {
        // The message carries a handle, not a pointer; no element is sent as 0.
        TFButtonMessage message(code, arg ? arg->GetHandle() : 0, value);
        Messenger().Dispatch(message);
    }
    void Command(u32 code, u32 value = 0)
    {
        TFCommandMessage message(code, value);
        Messenger().Dispatch(message);
    }
    // A pointer message at the screen point that shows map point p.
    void Pointer(u32 code, const VXGeoPoint2D& p, u32 buttons = 0)
    {
        // The map-to-screen step: with the origin at (300, 500), map point (350, 520) becomes (50,
        // 20) at zoom 1 and (100, 40) at zoom 2.
        const VXGeoPoint2D screen((p.x - engine->origin.x) * engine->zoom, (p.y - engine->origin.y) * engine->zoom);
        // A move goes first for every code, so the pointer is already at the point when the
        // buttons arrive. Codes other than PtrButtons send just this move.
        TFPointerMessage move(PtrMove, screen);
        Messenger().Dispatch(move);
        if (code == PtrButtons)
        {
            TFPointerMessage press(PtrButtons, screen, buttons);
            Messenger().Dispatch(press);
        }
    }
    // Sends no second message with the buttons at 0; a test that needs one calls Pointer for it.
    void Click(const VXGeoPoint2D& p) { Pointer(PtrButtons, p, 1); }
    std::vector<TFElement*> Selection()
    {
        std::vector<TFElement*> out;
        for (TFElement* e : engine->selection)
            out.push_back(e);
        return out;
    }

    RecordingCalls calls;
    // Held by pointer because it needs an engine, which exists only once SetUp has made it.
    std::unique_ptr<EngineServices> services;
};
