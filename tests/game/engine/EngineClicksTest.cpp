// Map clicks on the demo level: select, walk, run, hold and drag in the default mode, each action
// mode's click and right click, group moves with their shapes and claims, and the right-click
// stop.

#include "ControlTestSupport.h"

#include "game/engine/TFTitbits.h"
#include "game/world/TFDoor.h"
#include "game/world/TFPatch.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorDoor.h"
#include "game/world/TFSectorKind.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace
{

class EngineClicksTest : public ControlFixture
{
protected:
    void Select(std::initializer_list<TFElement*> actors)
    {
        Button(BtnDeselect, nullptr);
        for (TFElement* a : actors)
            Button(BtnSelectAdd, a);
    }
    float Distance(const VXGeoPoint2D& a, const VXGeoPoint2D& b) { return (a - b).GetLength(1.0f); }
};

const VXGeoPoint2D kGround(900, 1000);

TEST_F(EngineClicksTest, AClickSelectsAGroundClickWalksADoubleClickRuns)
{
    Hittable* hero = AddPC(700, 880);
    Hittable* other = AddPC(740, 880);
    calls.heroes.insert(hero);

    Click(VXGeoPoint2D(702, 878));
    EXPECT_EQ(Selection(), std::vector<TFElement*>{hero});
    EXPECT_EQ(engine->cachedTarget, hero);
    Click(VXGeoPoint2D(742, 878)); // a click on another PC selects it alone
    EXPECT_EQ(Selection(), std::vector<TFElement*>{other});
    Command(CmdAddModifierDown);
    Click(VXGeoPoint2D(702, 878)); // with the add key, added (the hero first)
    Command(CmdAddModifierUp);
    EXPECT_EQ(Selection(), (std::vector<TFElement*>{hero, other}));
    Select({hero});

    Click(kGround);
    auto destinations = calls.Destinations();
    ASSERT_EQ(destinations.size(), 1u);
    EXPECT_EQ(destinations[hero], kGround);
    ASSERT_EQ(calls.launched.size(), 1u);
    const TFControlStep& walk = calls.launched[0].steps[0];
    EXPECT_EQ(walk.walkStyle, 6);
    EXPECT_EQ(walk.actionCode, 21u);
    EXPECT_EQ(walk.position, VXGeoPoint2D(700, 880));
    EXPECT_NE(walk.targetSector, nullptr);
    EXPECT_EQ(calls.launched[0].steps[1].actionCode, 81u); // the arrival
    EXPECT_EQ(calls.speeches.back(), std::make_pair(static_cast<TFElement*>(hero), u16{12}));

    // The double click turns the walk into a run: the movement is interrupted, not rebuilt.
    Pointer(PtrButtons, kGround, 8);
    EXPECT_EQ(calls.interrupts, std::vector<TFElement*>{hero});
    EXPECT_EQ(calls.launched.size(), 1u);

    // Ground without a sector sends nobody; a failed path movement speaks nothing.
    calls.launched.clear();
    engine->mapSize = VXGeoVector2D(2100, 1536);
    Click(VXGeoPoint2D(2070, 100));
    EXPECT_TRUE(calls.launched.empty());
    calls.launchSucceeds = false;
    calls.speeches.clear();
    Click(kGround);
    EXPECT_EQ(calls.launched.size(), 1u);
    EXPECT_TRUE(calls.speeches.empty());
}

TEST_F(EngineClicksTest, APatchSendsTheGroupToItsEntryPointUnlessASavegameBarredIt)
{
    Hittable* hero = AddPC(700, 880);
    Select({hero});
    TFPatch patch;
    patch.position = VXGeoPoint2D(950, 1010);
    auto clickOnPatch = [&](bool twice, bool prepare)
    {
        calls.launched.clear();
        calls.prepared.clear();
        calls.speeches.clear();
        engine->groundMarks.Clear();
        engine->HoverPick(kGround);
        engine->hoveredPatch = &patch;
        engine->cachedTarget = nullptr;
        if (twice)
            engine->LeftDoubleClickDefault(kGround, prepare);
        else
            engine->LeftClickDefault(kGround, prepare);
    };

    // Not to the point clicked but to the patch's entry point, with no ground mark.
    clickOnPatch(false, false);
    ASSERT_EQ(calls.launched.size(), 1u);
    EXPECT_EQ(calls.Destinations()[hero], patch.position);
    EXPECT_TRUE(engine->groundMarks.GetMarks().empty());
    // A patch with a passage leads into the passage's sector.
    patch.hasPortal = 1;
    patch.portalSector = 65535;
    clickOnPatch(false, false);
    ASSERT_EQ(calls.launched.size(), 1u);
    EXPECT_EQ(calls.launched[0].steps[0].targetSector, engine->grid.GetSectorOrFallback(65535));
    // A prepared double click prepares the run there.
    clickOnPatch(true, true);
    ASSERT_EQ(calls.prepared.size(), 1u);
    EXPECT_EQ(calls.prepared[0].second.steps[0].destination, patch.position);
    EXPECT_EQ(calls.prepared[0].second.steps[0].walkStyle, 10);

    // A saved value set: the first selected refuses (remark 14) and nobody moves.
    patch.savedValue = 1;
    clickOnPatch(false, false);
    EXPECT_TRUE(calls.launched.empty());
    EXPECT_EQ(calls.speeches, (std::vector<std::pair<TFElement*, u16>>{{hero, 14}}));
    engine->hoveredPatch = nullptr;
}

TEST_F(EngineClicksTest, ClicksOnElementsInteractOrPrepare)
{
    Hittable* pc = AddPC(700, 880);
    Hittable* chest = Add(new Hittable(ElementObject, 900, 900, {3, 5}));
    Hittable* npc = Add(new Hittable(ElementNPC, 1000, 900, {5, 16}));
    Select({pc});
    Click(VXGeoPoint2D(900, 900));
    ASSERT_EQ(calls.interactions.size(), 1u);
    EXPECT_EQ(calls.interactions[0].element, chest);
    EXPECT_EQ(calls.interactions[0].flag, 1u);
    EXPECT_TRUE(calls.launched.empty());
    // The double click reuses the first click's target even when the pointer has left it.
    Pointer(PtrButtons, VXGeoPoint2D(950, 950), 8);
    ASSERT_EQ(calls.interactions.size(), 2u);
    EXPECT_EQ(calls.interactions[1].element, chest);
    EXPECT_EQ(calls.interactions[1].flag, 8u);

    // Preparing, a click on a human stores a slot order for it, marked on it with the PC's
    // picture; a double click's order is marked with the twin, a PC target with its own picture.
    Hittable* friendPC = AddPC(1100, 900, {1, 12, 16});
    auto markOf = [&](i32 id) -> const TFTitbit* {
        for (const TFTitbit& t : engine->titbits.GetTitbits())
            if (t.id == id)
                return &t;
        return nullptr;
    };
    struct Case
    {
        Hittable* target;
        bool twice;
        u32 flag;
        u16 param;
    } cases[] = {{npc, false, 1, 49}, {friendPC, false, 1, 53}, {npc, true, 8, 49}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.param);
        calls.actionSlots.clear();
        engine->cachedTarget = c.twice ? c.target : nullptr;
        Messenger().groupSlotMode = 1;
        if (c.twice)
            Pointer(PtrButtons, VXGeoPoint2D(c.target->x, c.target->y), 8);
        else
            Click(VXGeoPoint2D(c.target->x, c.target->y));
        ASSERT_EQ(calls.actionSlots.size(), 1u);
        EXPECT_EQ(calls.actionSlots[0].target, c.target);
        EXPECT_EQ(calls.actionSlots[0].flag, c.flag);
        const TFTitbit* mark = markOf(calls.actionSlots[0].mark);
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(std::tuple(mark->kind, mark->param, mark->owner, mark->linkedElement),
                  std::tuple(u32(TitbitKindIcon), c.param, static_cast<TFElement*>(c.target),
                             static_cast<TFElement*>(pc)));
        EXPECT_EQ(engine->titbits.HasTwin(mark->id), c.twice);
        EXPECT_EQ(Messenger().groupSlotMode, 0); // the preparing ended
    }
}

TEST_F(EngineClicksTest, HoldsSweepTargetsOnceAndTheReleaseDoesNoMore)
{
    Hittable* pc = AddPC(700, 880);
    std::vector<Hittable*> targets;
    for (int i = 0; i < 3; ++i)
        targets.push_back(Add(new Hittable(ElementNPC, 900.0f + 40.0f * i, 900, {15})));
    Select({pc});
    Button(BtnSetPendingAction, pc, 8);
    ASSERT_EQ(Messenger().pendingAction, 8);
    engine->MarkClickConsumed(false, false, false);
    for (int i = 0; i < 3; ++i)
        for (int frame = 0; frame < 3; ++frame)
            Pointer(PtrButtons, VXGeoPoint2D(900.0f + 40.0f * i, 900), 64);
    ASSERT_EQ(calls.actionSequences.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(calls.actionSequences[i].target, targets[i]);
        EXPECT_EQ(calls.actionSequences[i].code, 115u);
        EXPECT_EQ(calls.actionSequences[i].parameter, 25);
    }
    Click(VXGeoPoint2D(980, 900));
    EXPECT_EQ(calls.actionSequences.size(), 3u);
    // The keep-mode key lets the release act again.
    Pointer(PtrButtons, VXGeoPoint2D(900, 900), 64);
    Messenger().suspendFlag = 1;
    Click(VXGeoPoint2D(940, 900));
    EXPECT_EQ(calls.actionSequences.size(), 5u);
}

TEST_F(EngineClicksTest, ActionModesClickAndRightClick)
{
    Hittable* pc = AddPC(700, 880);
    Add(new Hittable(ElementNPC, 900, 900, {4, 6, 7, 8, 9, 10, 15}));
    const VXGeoPoint2D npcAt(900, 900);
    struct Case
    {
        u16 mode;
        bool prepare;
        VXGeoPoint2D p;
        size_t launches, prepared, sequences;
        u16 modeAfter;
    } cases[] = {
        {2, false, npcAt, 0, 0, 1, 2},    {2, false, kGround, 0, 0, 0, 2}, {9, false, npcAt, 0, 0, 1, 0},
        {16, false, npcAt, 0, 0, 1, 0},   {13, false, kGround, 1, 0, 0, 0}, {13, true, kGround, 0, 1, 0, 13},
        {20, false, kGround, 1, 0, 0, 0}, {5, false, npcAt, 0, 0, 0, 5},    {5, true, npcAt, 0, 1, 0, 5},
        {4, true, kGround, 0, 0, 0, 4},   {12, false, kGround, 1, 0, 0, 0}, {12, true, kGround, 0, 1, 0, 12},
        {1, false, npcAt, 0, 0, 0, 1},    {25, false, kGround, 0, 0, 0, 25},
    };
    for (const Case& c : cases)
    {
        calls = RecordingCalls();
        Select({pc});
        Messenger().pendingAction = c.mode;
        Messenger().groupSlotMode = 0;
        if (c.prepare)
            Button(BtnGroupSlotOn, nullptr, 1); // keeps the mode to come back to
        engine->clickConsumed = 0;
        Click(c.p);
        const std::string what = "mode " + std::to_string(c.mode) + (c.prepare ? " preparing" : "");
        EXPECT_EQ(calls.launched.size(), c.launches) << what;
        EXPECT_EQ(calls.prepared.size(), c.prepared) << what;
        EXPECT_EQ(calls.actionSequences.size(), c.sequences) << what;
        EXPECT_EQ(Messenger().pendingAction, c.modeAfter) << what;
    }
    // Right clicks: preparing only ends the preparing; otherwise the mode ends, with a stop for
    // the target modes.
    Messenger().pendingAction = 8;
    Button(BtnGroupSlotOn, nullptr, 1);
    Pointer(PtrButtons, kGround, 2);
    EXPECT_EQ(Messenger().groupSlotMode, 0);
    EXPECT_EQ(Messenger().pendingAction, 8);
    calls = RecordingCalls();
    Pointer(PtrButtons, kGround, 2);
    EXPECT_EQ(calls.cancels.size(), 1u);
    EXPECT_EQ(Messenger().pendingAction, 0);
    // The inspect key turns the right click into clearing the current actor.
    engine->currentActor = pc;
    Messenger().pendingAction = 8;
    Messenger().selectModifier = 1;
    Pointer(PtrButtons, kGround, 2);
    EXPECT_EQ(engine->currentActor, nullptr);
    EXPECT_EQ(Messenger().pendingAction, 8);
}

// Move-and-act (mode 12) walks up to where the action's animation reaches the point, and is
// refused on a lift that only some may ride (the demo's lift is for humans only, state 2).
TEST_F(EngineClicksTest, MoveAndActStopsAtTheActionsReachAndNeverOnARestrictedLift)
{
    Hittable* pc = AddPC(700, 880);
    Select({pc});
    calls.animationReach = 31.0f;
    Messenger().pendingAction = 12;
    Click(kGround);
    ASSERT_EQ(calls.launched.size(), 1u);
    EXPECT_EQ(calls.launched[0].steps[0].distance, 31.0f);
    EXPECT_EQ(calls.reachAsked, std::vector<u32>{241});
    EXPECT_EQ(calls.launched[0].continuation.at(0).actionCode, 104u);

    calls = RecordingCalls();
    Select({pc});
    Messenger().pendingAction = 12;
    Click(VXGeoPoint2D(920, 680));
    ASSERT_NE(engine->hoveredSector, nullptr);
    ASSERT_TRUE(engine->hoveredSector->kind & TF_SECTOR_LIFT);
    EXPECT_TRUE(calls.launched.empty());
    EXPECT_EQ(Messenger().pendingAction, 12) << "a refused order keeps the mode";
}

TEST_F(EngineClicksTest, ModesWithAnEmptySelectionDoNothing)
{
    for (u16 mode = 1; mode <= 20; ++mode)
    {
        Messenger().pendingAction = mode;
        for (u8 prepare = 0; prepare < 2; ++prepare)
        {
            Messenger().groupSlotMode = prepare;
            Click(kGround);
            Pointer(PtrButtons, kGround, 8);
            Pointer(PtrButtons, kGround, 64);
        }
    }
    EXPECT_TRUE(calls.launched.empty());
    EXPECT_TRUE(calls.prepared.empty());
}

TEST_F(EngineClicksTest, TwoClickModeChoosesThePartnerThenTheDestination)
{
    Hittable* pc = AddPC(700, 880);
    Hittable* partner = AddPC(1000, 1000);
    Select({pc});
    Button(BtnSetPendingAction, pc, 6);
    ASSERT_EQ(engine->partnerStepPending, 1);
    engine->clickConsumed = 0;
    Click(kGround); // no partner under the pointer
    EXPECT_TRUE(calls.launched.empty());
    Click(VXGeoPoint2D(1000, 1000));
    EXPECT_EQ(engine->twoClickPartner, partner);
    Click(kGround);
    ASSERT_EQ(calls.launched.size(), 1u);
    EXPECT_EQ(calls.launched[0].steps[0].type, TFControlStep::Movement);
    EXPECT_EQ(calls.launched[0].steps[0].target, partner);
    const TFControlStep& action = calls.launched[0].continuation[0];
    EXPECT_EQ(action.actionCode, 106u);
    // The action takes place on the ground that was clicked.
    EXPECT_EQ(Xyz(action.location), Xyz({kGround.x, kGround.y, 0.0f}));
    EXPECT_EQ(Messenger().pendingAction, 0);
}

TEST_F(EngineClicksTest, PreparedThrowsAndShotsAimAtWhatWasClicked)
{
    Hittable* pc = AddPC(700, 880);
    Hittable* civilian = Add(new Hittable(ElementCivilian, 900, 900, {4}));
    const VXGeoPoint2D civilianAt(900, 900);
    Select({pc});
    // A net prepared on the meadow lands where the pointer was.
    Messenger().pendingAction = 17;
    Button(BtnGroupSlotOn, nullptr, 1);
    engine->clickConsumed = 0;
    Click(kGround);
    ASSERT_EQ(calls.prepared.size(), 1u);
    EXPECT_EQ(Xyz(calls.prepared[0].second.steps[0].location), Xyz({kGround.x, kGround.y, 0.0f}));

    // A prepared shot refuses a civilian seen as what it is, but not one seen only as a mark.
    struct Case
    {
        u8 blip;
        size_t prepared;
    } cases[] = {{0, 0}, {1, 1}};
    for (const Case& c : cases)
    {
        calls = RecordingCalls();
        civilian->blip = c.blip;
        Messenger().pendingAction = 1;
        Button(BtnGroupSlotOn, nullptr, 1);
        engine->clickConsumed = 0;
        Click(civilianAt);
        EXPECT_EQ(calls.prepared.size(), c.prepared) << "blip " << int(c.blip);
    }
}

TEST_F(EngineClicksTest, APreparedOrderIsMarkedOnItsTargetItsGroundPointOrItsPC)
{
    Hittable* pc = AddPC(700, 880);
    Hittable* civilian = Add(new Hittable(ElementCivilian, 900, 900, {4, 7}));
    Select({pc});
    enum Where { OnTarget, OnGround, OnPC };
    struct Case
    {
        u16 mode;
        VXGeoPoint2D at;
        u16 param;
        Where where;
    } cases[] = {{1, {900, 900}, 14, OnTarget}, {11, {900, 900}, 37, OnTarget}, {17, kGround, 26, OnGround},
                 {19, kGround, 29, OnGround},   {13, kGround, 33, OnPC},        {20, kGround, 44, OnPC}};
    for (const Case& c : cases)
    {
        calls = RecordingCalls();
        civilian->blip = 1;
        Messenger().pendingAction = c.mode;
        Button(BtnGroupSlotOn, nullptr, 1);
        engine->throwPreviewValid = 1;
        engine->clickConsumed = 0;
        Click(c.at);
        ASSERT_EQ(calls.preparedMarks.size(), 1u) << "mode " << c.mode;
        const i32 id = calls.preparedMarks[0];
        ASSERT_NE(id, -1) << "mode " << c.mode;
        const auto& marks = engine->titbits.GetTitbits();
        const auto mark = std::find_if(marks.begin(), marks.end(), [&](const TFTitbit& t) { return t.id == id; });
        ASSERT_NE(mark, marks.end()) << "mode " << c.mode;
        EXPECT_EQ(mark->kind, TitbitKindIcon);
        EXPECT_EQ(mark->param, c.param) << "mode " << c.mode;
        EXPECT_EQ(mark->linkedElement, pc) << "shown while the preparing PC is selected";
        const TFElement* owner = c.where == OnTarget ? civilian : c.where == OnPC ? pc : nullptr;
        EXPECT_EQ(mark->owner, owner) << "mode " << c.mode;
    }
}

TEST_F(EngineClicksTest, AFightersClickGoesToTheFight)
{
    Hittable* pc = AddPC(700, 880);
    Hittable* foe = Add(new Hittable(ElementSoldier, 740, 880, {}));
    Add(new Hittable(ElementObject, 900, 900, {5}));
    AddPC(1000, 1000);
    Select({pc});
    pc->fightWord = 1;
    calls.partners[pc] = foe;
    // Whatever zone around the fighter the pointer is in, the click belongs to the fight: the
    // chest is not opened and the other PC is not selected.
    Click(VXGeoPoint2D(900, 900));
    EXPECT_TRUE(calls.interactions.empty());
    Click(VXGeoPoint2D(1000, 1000));
    EXPECT_EQ(Selection(), std::vector<TFElement*>{pc});
}

TEST_F(EngineClicksTest, GroupMovesKeepACompactShapeElseGatherInARing)
{
    // Heights: a band up on a raised floor is drawn that much higher on the map, where the
    // click is; its shape is taken there too.
    struct Case
    {
        float gap;
        bool ring;
        float height;
    } cases[] = {{40.0f, false, 0.0f}, {5.0f, true, 0.0f}, {200.0f, true, 0.0f}, {40.0f, false, 48.0f}};
    for (const Case& c : cases)
    {
        calls = RecordingCalls();
        Hittable* a = AddPC(700, 880);
        Hittable* b = AddPC(700 + c.gap, 880);
        a->z = b->z = c.height;
        Select({a, b});
        Click(kGround);
        auto d = calls.Destinations();
        ASSERT_EQ(d.size(), 2u) << c.gap;
        if (!c.ring)
        {
            EXPECT_EQ(d[b] - d[a], VXGeoVector2D(c.gap, 0)) << c.gap;
            EXPECT_EQ(d[a], kGround + VXGeoVector2D(-c.gap / 2, 0));
        }
        else
        {
            EXPECT_NEAR(Distance(d[a], kGround), 23.0f, 0.01f) << c.gap;
            EXPECT_NEAR(Distance(d[b], kGround), 23.0f, 0.01f) << c.gap;
            EXPECT_GT(Distance(d[a], d[b]), 45.0f) << c.gap;
        }
        engine->RemoveElement(a, false, false);
        engine->RemoveElement(b, false, false);
        engine->frameDrawList.Clear();
        delete a;
        delete b;
    }
}

TEST_F(EngineClicksTest, RingClaimsGoToTheFarthestAndEqualClaimsStillEnd)
{
    // Three actors far to the left all claim the ring's leftmost slot: the farthest gets it.
    Hittable* near = AddPC(500, 1000);
    Hittable* mid = AddPC(400, 1000);
    Hittable* far = AddPC(300, 1000);
    Select({near, mid, far});
    engine->HoverPick(kGround);
    ASSERT_TRUE(engine->RunGroupMove(kGround, false, 6, true));
    auto d = calls.Destinations();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_LT(d[far].x, d[mid].x);
    EXPECT_LT(d[far].x, d[near].x);

    // Every actor on one spot, the ring's centre among them at distance 0 from nobody: still
    // each gets one slot and the loop ends.
    calls = RecordingCalls();
    for (Hittable* h : {near, mid, far})
    {
        h->x = kGround.x;
        h->y = kGround.y - 23.0f;
    }
    ASSERT_TRUE(engine->RunGroupMove(kGround, false, 6, true));
    d = calls.Destinations();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_NE(d[near], d[mid]);
    EXPECT_NE(d[mid], d[far]);
    EXPECT_NE(d[near], d[far]);
}

TEST_F(EngineClicksTest, ASlotInsideAnObstacleLeavesItsActorSayingSo)
{
    // The demo meadow's block spans 200..320 x 600..700. Two actors 40 apart keep their offset
    // round a point inside it: the left one's box, across the block's edge, cannot be pushed
    // out towards the point.
    Hittable* a = AddPC(100, 500);
    Hittable* b = AddPC(140, 500);
    Select({a, b});
    engine->HoverPick(kGround);
    ASSERT_TRUE(engine->RunGroupMove(VXGeoPoint2D(210, 650), false, 6, true));
    auto d = calls.Destinations();
    EXPECT_EQ(d.size(), 1u);
    EXPECT_EQ(d.count(a), 0u);
    EXPECT_EQ(calls.speeches, (std::vector<std::pair<TFElement*, u16>>{{a, 14}, {b, 12}}));
}

TEST_F(EngineClicksTest, DragsSelectThePCsInTheBoxWithOrWithoutTheAddKey)
{
    Hittable* a = AddPC(700, 880);
    Hittable* b = AddPC(740, 890);
    Hittable* c = AddPC(1200, 1200);
    struct Case
    {
        bool addKey;
        std::vector<TFElement*> expected;
    } cases[] = {{false, {a, b}}, {true, {c, a, b}}};
    for (const Case& k : cases)
    {
        Select({c});
        if (k.addKey)
            Command(CmdAddModifierDown);
        for (float x = 650; x <= 800; x += 30)
        {
            Pointer(PtrButtons, VXGeoPoint2D(x, 850 + (x - 650) / 2), 64);
            engine->StartInputFrame(); // the renderer sees the rectangle grow
        }
        EXPECT_EQ(engine->dragStarted, 1);
        Click(VXGeoPoint2D(800, 925));
        Command(CmdAddModifierUp);
        EXPECT_EQ(Selection(), k.expected) << k.addKey;
        EXPECT_TRUE(calls.launched.empty());
    }
    // A right drag takes the PCs in its box out of the selection.
    for (float x = 650; x <= 800; x += 30)
    {
        Pointer(PtrButtons, VXGeoPoint2D(x, 850 + (x - 650) / 2), 128);
        engine->StartInputFrame();
    }
    Pointer(PtrButtons, VXGeoPoint2D(800, 925), 2);
    EXPECT_EQ(Selection(), std::vector<TFElement*>{c});
}

TEST_F(EngineClicksTest, TheRightClickStopDependsOnTheActionState)
{
    Hittable* pc = AddPC(700, 880);
    struct Case
    {
        u16 state;
        u16 posture;
        bool moving;
        size_t cancels;
        std::vector<u32> codes;
    } cases[] = {
        {11, 0, true, 1, {}},   {11, 0, false, 0, {102}}, {16, 0, false, 0, {96}}, {14, 0, false, 0, {}},
        {14, 0, true, 1, {}},   {15, 0, true, 1, {}},     {1, 5, false, 0, {}},    {1, 12, false, 0, {107}},
        {1, 14, true, 0, {107}}, {1, 2, false, 1, {}},    {3, 0, false, 1, {}},
    };
    for (const Case& c : cases)
    {
        calls = RecordingCalls();
        Select({pc});
        pc->posture = c.state;
        calls.actionState[pc] = c.posture;
        if (c.moving)
            calls.moving.insert(pc);
        Pointer(PtrButtons, kGround, 2);
        EXPECT_EQ(calls.cancels.size(), c.cancels) << c.state << "/" << c.posture;
        EXPECT_EQ(calls.LaunchedCodes(), c.codes) << c.state << "/" << c.posture;
    }
    // A busy actor stops its fight instead.
    calls = RecordingCalls();
    pc->fightWord = 1;
    Pointer(PtrButtons, kGround, 2);
    EXPECT_EQ(calls.LaunchedCodes(), std::vector<u32>{52});
}

} // namespace

namespace
{

// A prepared move is marked on the ground under where it ends: under a door's own point when it
// leads into the door's sector, wherever in it the pointer was.
TEST_F(EngineClicksTest, APreparedMoveIntoADoorIsMarkedUnderTheDoorsPoint)
{
    Hittable* hero = AddPC(700, 880);
    const TFDoor* door = nullptr;
    for (const TFPassage* passage : engine->grid.GetDoors())
        if (passage->kind == TFPassage::kDoor && static_cast<const TFDoor*>(passage)->doorSector)
            door = static_cast<const TFDoor*>(passage);
    ASSERT_NE(door, nullptr);
    auto markAt = [&](TFSector* target, const VXGeoPoint2D& destination) {
        calls.preparedMarks.clear();
        EXPECT_TRUE(engine->BuildMoveOrder(hero, 6, VXGeoPoint2D(700, 880), nullptr, 0, destination, target, 0, true));
        EXPECT_EQ(calls.preparedMarks.size(), 1u);
        for (const TFTitbit& t : engine->titbits.GetTitbits())
            if (!calls.preparedMarks.empty() && t.id == calls.preparedMarks.back())
                return VXGeoPoint2D(t.position.x, t.position.y - t.position.z);
        ADD_FAILURE() << "no mark";
        return VXGeoPoint2D();
    };
    const VXGeoPoint2D offDoor(door->position.x + 30.0f, door->position.y + 20.0f);
    EXPECT_EQ(markAt(door->doorSector, offDoor).x, door->position.x);
    EXPECT_EQ(markAt(engine->grid.GetSector(demo_level::kMeadowSector), kGround).x, kGround.x);
}

// A prepared run is one mark on plain ground; only a run into a door carries the twin that shows
// the run there.
TEST_F(EngineClicksTest, APreparedRunOntoPlainGroundIsOneMark)
{
    Hittable* hero = AddPC(700, 880);
    const TFDoor* door = nullptr;
    for (const TFPassage* passage : engine->grid.GetDoors())
        if (passage->kind == TFPassage::kDoor && static_cast<const TFDoor*>(passage)->doorSector)
            door = static_cast<const TFDoor*>(passage);
    ASSERT_NE(door, nullptr);
    struct Case
    {
        TFSector* target;
        VXGeoPoint2D destination;
        bool twin;
    } cases[] = {{engine->grid.GetSector(demo_level::kMeadowSector), kGround, false},
                 {door->doorSector, door->position, true}};
    for (const Case& c : cases)
    {
        engine->titbits.Clear();
        calls.preparedMarks.clear();
        EXPECT_TRUE(engine->BuildMoveOrder(hero, 10, VXGeoPoint2D(700, 880), nullptr, 0, c.destination, c.target, 0,
                                           true));
        ASSERT_EQ(calls.preparedMarks.size(), 1u);
        const i32 id = calls.preparedMarks.back();
        size_t withId = 0;
        for (const TFTitbit& t : engine->titbits.GetTitbits())
            withId += t.id == id ? 1u : 0u;
        EXPECT_EQ(withId, c.twin ? 2u : 1u);
        EXPECT_EQ(engine->titbits.HasTwin(id), c.twin);
        EXPECT_EQ(engine->titbits.GetParamById(id), 1) << "the mark still says run";
    }
}

// Armed inspection ("?" or its key) looks at what it is clicked on and sends nobody anywhere: not
// onto a body to lift it, not onto the ground, in no action mode.
TEST_F(EngineClicksTest, AClickWithInspectionArmedGivesNoOrder)
{
    Hittable* pc = AddPC(700, 880);
    Hittable* chest = Add(new Hittable(ElementObject, 900, 900, {3, 5}));
    Select({pc});
    for (u8 key : {0, 1})
        for (u16 mode : {0, 8})
        {
            calls = RecordingCalls();
            Messenger().pendingAction = mode;
            Messenger().selectModifier = key;
            Messenger().pickMode = key ? 0 : 1;
            engine->clickConsumed = 0;
            Click(VXGeoPoint2D(900, 900));
            Click(kGround);
            EXPECT_TRUE(calls.interactions.empty()) << "mode " << mode;
            EXPECT_TRUE(calls.launched.empty()) << "mode " << mode;
        }
    Messenger().selectModifier = Messenger().pickMode = 0;
    Messenger().pendingAction = 0;
    calls = RecordingCalls();
    Click(VXGeoPoint2D(900, 900));
    ASSERT_EQ(calls.interactions.size(), 1u) << "disarmed, the click acts again";
    EXPECT_EQ(calls.interactions[0].element, chest);
}

} // namespace
