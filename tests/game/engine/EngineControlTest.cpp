// The engine's side of the messenger on the demo level: the message table with its checks of
// script-sent commands, the hover pick at the grid's and the map's edges, the selection order,
// the map cursor by mode, doors and the jump-sector hop.

#include "ControlTestSupport.h"

#include "game/characters/TFOrder.h"
#include "game/elements/TFElementActor.h"
#include "game/elements/TFElementProjectile.h"
#include "game/world/TFDoor.h"
#include "game/world/TFJumpLine.h"
#include "game/world/TFPassageUser.h"
#include "game/world/TFPatch.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorDoor.h"
#include "game/world/TFSectorKind.h"

#include <cmath>
#include <limits>

namespace
{

class EngineControlTest : public ControlFixture
{
};

// Points on the demo level (2048 x 1536, 32 x 24 cells and four spare rows below; the meadow
// reaches to 2047 x 1535).
const VXGeoPoint2D kMeadow(900, 900);
const VXGeoPoint2D kMeadowJump(750, 400);   // the jump zone on the ground, down from the walkway
const VXGeoPoint2D kStoreDoor(1110, 310);   // the storehouse's door sector
const VXGeoPoint2D kWalkwayJump(750, 285);  // the jump zone on the walkway, up from the meadow

// A PC as the jump lines ask about it: it may jump, and stands in the given motion area.
class JumpingPC : public TFPassageUser
{
public:
    explicit JumpingPC(const TFSector* area) : m_area(area) {}
    u32 GetKindWord() const override { return ElementPC; }
    bool HasAbility(u32 ability) const override { return ability == 22; }
    const TFSector* GetMotionArea() const override { return m_area; }

private:
    const TFSector* m_area;
};

// A selected actor as the pointer turns it: a stance and an order of its own.
class StandingActor : public TFElementActor
{
public:
    StandingActor() : TFElementActor(ElementPC) {}
    bool IsDead() const override { return false; }
};

TEST_F(EngineControlTest, HoverIsEmptyOutsideTheGridsCellsAndTheMap)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The map a little wider than the grid's 32 cells: the strip beyond the cells has no sector.
    engine->mapSize = VXGeoVector2D(2100, 1536);
    struct Case
    {
        VXGeoPoint2D p;
        bool hovered;
    } cases[] = {
        {{0, 0}, true},          {{2046.5f, 10}, true}, {{2048, 10}, false}, {{2060, 10}, false},
        {{10, 1534.5f}, true},   {{10, 1536}, false},   {{10, 1700}, false}, {{-0.5f, 10}, false},
        {{10, -0.5f}, false},    {{nan, 10}, false},    {{10, nan}, false},  {{inf, 10}, false},
        {{-inf, -inf}, false},
    };
    Hittable* pc = AddPC(700, 880);
    engine->selection.Append(pc);
    for (const Case& c : cases)
    {
        engine->HoverPick(c.p);
        EXPECT_EQ(engine->hoveredSector != nullptr, c.hovered) << c.p.x << "," << c.p.y;
        EXPECT_EQ(engine->hoverWalkable, c.hovered ? 1 : 0) << c.p.x << "," << c.p.y;
        if (!c.hovered)
        {
            u8 flag = 1;
            EXPECT_EQ(engine->DefaultModeCursor(flag, c.p), 35) << c.p.x << "," << c.p.y;
        }
    }
}

TEST_F(EngineControlTest, SelectionPutsTheHeroFirstAddsAndAnnounces)
{
    Hittable* a = AddPC(700, 880);
    Hittable* b = AddPC(740, 890);
    Hittable* hero = AddPC(780, 880);
    calls.heroes.insert(hero);
    struct Step
    {
        u32 code;
        Hittable* arg;
        std::vector<TFElement*> expected;
        size_t speeches;
    } steps[] = {
        {BtnSelectOnly, a, {a}, 0},
        {BtnSelectAddCentred, b, {a, b}, 1},     // announced
        {BtnSelectAdd, hero, {hero, a, b}, 1},   // the hero goes first
        {BtnSelectAdd, a, {hero, a, b}, 1},      // once only
        {BtnSelectOnlyCentred, b, {b}, 2},
        {BtnDeselect, a, {b}, 2},                // not selected: nothing is removed
        {BtnDeselect, b, {}, 2},
        {BtnSelectOnly, nullptr, {hero, a, b}, 2}, // every selectable PC
    };
    for (const Step& s : steps)
    {
        Button(s.code, s.arg);
        EXPECT_EQ(Selection(), s.expected) << "code " << s.code;
        EXPECT_EQ(calls.speeches.size(), s.speeches) << "code " << s.code;
    }
    ASSERT_FALSE(calls.speeches.empty());
    EXPECT_EQ(calls.speeches[0], std::make_pair(static_cast<TFElement*>(b), u16{11}));

    // A second PC added ends the first one's mode action and resets the mode.
    Button(BtnSelectOnly, a);
    calls.selectedAction[a] = 10;
    a->posture = 14;
    Button(BtnSelectAdd, b);
    EXPECT_EQ(calls.selectedAction[a], 0);
    EXPECT_EQ(calls.LaunchedCodes(), std::vector<u32>{94});
    EXPECT_EQ(Messenger().pendingAction, 0);

    // An unavailable PC cannot be selected.
    a->available = 0;
    Button(BtnSelectOnly, a);
    EXPECT_EQ(Selection(), (std::vector<TFElement*>{a, b}));
}

TEST_F(EngineControlTest, ScriptSentCommandsAreCheckedBeforeTheyAct)
{
    Hittable* pc = AddPC(700, 880);
    Hittable* npc = Add(new Hittable(ElementNPC, 900, 900, {1}));
    calls.slotOrders = {{pc, 1}, {pc, 2}};
    struct Case
    {
        const char* what;
        u32 code;
        u32 handle;
        u32 value;
        size_t selected, launches;
    } cases[] = {
        {"unknown handle", BtnSelectOnly, 999, 0, 0, 0},
        {"an NPC where a PC is needed", BtnSelectOnly, npc->GetHandle(), 0, 0, 0},
        {"a PC", BtnSelectOnly, pc->GetHandle(), 0, 1, 0},
        {"slot 3", BtnLaunchSlotAction, pc->GetHandle(), 3, 1, 0},
        {"slot 65536 + 1", BtnLaunchSlotAction, pc->GetHandle(), 0x10001, 1, 0},
        {"slot 1 of every PC", BtnLaunchSlotAction, 0, 1, 1, 1},
        {"slot 0, empty", BtnLaunchSlotAction, 0, 0, 1, 1},
        {"unknown handle deselects nothing", BtnDeselect, 999, 0, 1, 1},
    };
    for (const Case& c : cases)
    {
        TFButtonMessage message(c.code, c.handle, c.value);
        Messenger().Dispatch(message);
        EXPECT_EQ(static_cast<size_t>(engine->selection.GetCount()), c.selected) << c.what;
        EXPECT_EQ(calls.slotLaunches.size(), c.launches) << c.what;
    }
    EXPECT_EQ(engine->preparedOrdersLaunched, 0); // the last launch found no order
    Button(BtnLaunchSlotAction, pc, 2);
    EXPECT_EQ(engine->preparedOrdersLaunched, 1);
    Button(BtnCancelSlotAction, nullptr, 1);
    EXPECT_EQ(calls.slotClears, (std::vector<std::pair<TFElement*, u16>>{{pc, 1}}));

    // Modes above 20 change nothing of the characters.
    Button(BtnSetPendingAction, pc, 21);
    EXPECT_EQ(calls.selectedAction[pc], 0);
    Button(BtnSetPendingAction, pc, 12);
    EXPECT_EQ(calls.selectedAction[pc], 12);
}

TEST_F(EngineControlTest, CommandsOfTheMessageTable)
{
    Hittable* a = AddPC(700, 880);
    Hittable* b = AddPC(740, 890);
    Button(BtnSelectOnly, a);
    Button(BtnSelectAdd, b);

    // Blocking the pointer keeps the selection aside; unblocking brings it back.
    Command(CmdBlockPointer);
    EXPECT_TRUE(Selection().empty());
    Command(CmdUnblockPointer);
    EXPECT_EQ(Selection(), (std::vector<TFElement*>{a, b}));

    // The pointer over the interface stops the map's pointer handling until the frame ends.
    Command(CmdPointerOverInterface);
    EXPECT_EQ(engine->pickUnderCursor, 0);
    engine->hoveredSector = nullptr;
    Pointer(PtrMove, kMeadow);
    EXPECT_EQ(engine->hoveredSector, nullptr);
    Click(kMeadow);
    EXPECT_TRUE(calls.launched.empty());
    engine->EndInputFrame();
    Pointer(PtrMove, kMeadow);
    EXPECT_NE(engine->hoveredSector, nullptr);

    engine->dragPrimary = engine->dragSecondary = engine->holdSuppressed = engine->clickConsumed = 1;
    Command(CmdResetInput);
    EXPECT_EQ(engine->dragPrimary + engine->dragSecondary + engine->holdSuppressed + engine->clickConsumed, 0);

    // The keep-mode key makes every selected actor take its pending action back as its
    // selected one, which the mode's reset then ends: a braced lifter lets go.
    calls.pendingAction = {{a, 10}, {b, 11}};
    a->posture = 14;
    Command(CmdSuspendActionDown);
    EXPECT_EQ(calls.pendingAction[a], 0);
    EXPECT_EQ(calls.pendingAction[b], 0);
    EXPECT_EQ(calls.LaunchedCodes(), std::vector<u32>{94});
    Command(CmdSuspendActionUp);
    a->posture = 0;
    calls.launched.clear();

    Button(BtnPortraitSignal, a);
    EXPECT_EQ(a->tickTimer, 100);
    Button(BtnLaunchGenericB, b, 7);
    ASSERT_EQ(calls.launched.size(), 1u);
    EXPECT_EQ(calls.launched[0].steps[0].actionCode, 103u);
    EXPECT_EQ(calls.launched[0].steps[0].parameters,
              (std::vector<std::pair<u16, u32>>{{11, 7}, {25, 5}}));
}

TEST_F(EngineControlTest, CursorsOfTheDefaultModeOverGroundDoorsAndJumps)
{
    Hittable* pc = AddPC(700, 880);
    Hittable* other = AddPC(1500, 1200);
    auto cursorAt = [&](const VXGeoPoint2D& p)
    {
        engine->HoverPick(p);
        engine->UpdateCursor(p);
        return engine->cursorId;
    };
    // Nothing selected: the ground is plain, a PC shows its interaction.
    EXPECT_EQ(cursorAt(kMeadow), 17);
    EXPECT_EQ(cursorAt(VXGeoPoint2D(1500, 1200)), 17);
    EXPECT_EQ(engine->hoverHighlight, 0);

    Button(BtnSelectOnly, pc);
    EXPECT_EQ(cursorAt(kMeadow), 17);
    Command(CmdAddModifierDown);
    EXPECT_EQ(engine->cursorId, 28); // the key's press computes the cursor again
    Command(CmdAddModifierUp);
    pc->fightWord = 1;
    EXPECT_EQ(cursorAt(kMeadow), 64);
    pc->fightWord = 0;
    EXPECT_EQ(cursorAt(VXGeoPoint2D(2100, 10)), 35);

    // A jump zone hops once, to the meadow across: its cursor, and the meadow stays hovered.
    EXPECT_EQ(cursorAt(kMeadowJump), 17);
    ASSERT_NE(engine->hoveredSector, nullptr);
    EXPECT_TRUE(engine->hoveredSector->HasKind(kWalkableMotionArea));

    // The zone on the walkway, seen from the meadow: a leader who can jump is shown the jump up;
    // without the skill, the walkway across the zone.
    engine->HoverPick(VXGeoPoint2D(700, 880));
    JumpingPC jumper(engine->hoveredSector);
    calls.passageUsers[pc] = &jumper;
    calls.skills.insert({pc, 22});
    EXPECT_EQ(cursorAt(kWalkwayJump), 66);
    EXPECT_FALSE(engine->throwPreviewValid) << "worked out only once the pointer rests";
    // Resting, the jump's arc runs from the meadow's edge up to the walkway's (50 up), and the
    // drawn preview lays a ground mark where it comes down every eleventh frame.
    Messenger().stillFrames = 5;
    EXPECT_EQ(cursorAt(kWalkwayJump), 66);
    ASSERT_NE(engine->spareProjectile, nullptr);
    EXPECT_EQ(engine->spareProjectile->GetItemIndex(), 1u);
    EXPECT_TRUE(engine->throwPreviewValid);
    ASSERT_FALSE(engine->spareProjectile->GetFlightPoints().empty());
    const VXGeoVector3D lands = engine->spareProjectile->GetFlightPoints().back().point;
    EXPECT_EQ(VXGeoPoint2D(lands.x, lands.y), VXGeoPoint2D(750, 280));
    EXPECT_EQ(lands.z, 50.0f);
    EXPECT_EQ(engine->spareProjectile->startPoint.z, 0.0f);
    const u32 marks = engine->groundMarks.GetAddedCount();
    for (int frame = 0; frame < 12; ++frame)
        engine->DrawThrowPreview(0, VXGeoBoundingBox2D(0, 0, 1024, 768));
    EXPECT_EQ(engine->groundMarks.GetAddedCount(), marks + 2) << "frames 0 and 11";
    Messenger().stillFrames = 0;
    // A click there walks the leader to the jump line in the area the line is used from (the
    // meadow it stands on), then jumps.
    const TFSector* meadow = jumper.GetMotionArea();
    ASSERT_TRUE(engine->BuildMoveOrder(pc, 6, VXGeoPoint2D(700, 880), const_cast<TFSector*>(meadow), 0,
                                       kWalkwayJump, engine->hoveredSector, engine->hoveredLayer, false));
    ASSERT_FALSE(calls.launched.empty());
    const TFControlOrder jump = calls.launched.back();
    ASSERT_EQ(jump.steps.size(), 3u);
    EXPECT_EQ(jump.steps[0].type, TFControlStep::PathMovementVia);
    EXPECT_EQ(jump.steps[0].targetSector, meadow);
    EXPECT_EQ(jump.steps[0].hoveredLayer, 0);
    EXPECT_EQ(jump.steps[1].actionCode, 83u);
    // Landed, it walks on along the line landed on, in the area across the jump.
    const TFJumpLine* landed = jump.steps[1].jumpLine ? jump.steps[1].jumpLine->partner : nullptr;
    ASSERT_NE(landed, nullptr);
    EXPECT_EQ(jump.steps[2].destination, landed->segment.p2);
    EXPECT_EQ(jump.steps[2].targetSector, landed->GetStartArea());
    EXPECT_NE(jump.steps[2].targetSector, meadow);
    EXPECT_EQ(jump.steps[2].walkStyle, 6);
    // Up on the walkway, the meadow's zone shows the jump down, its arc from the walkway's edge.
    engine->HoverPick(VXGeoPoint2D(600, 300));
    ASSERT_EQ(engine->hoveredLayer, 1);
    JumpingPC up(engine->hoveredSector);
    calls.passageUsers[pc] = &up;
    Messenger().stillFrames = 5;
    EXPECT_EQ(cursorAt(kMeadowJump), 67);
    ASSERT_TRUE(engine->throwPreviewValid);
    ASSERT_FALSE(engine->spareProjectile->GetFlightPoints().empty());
    EXPECT_EQ(engine->spareProjectile->startPoint.z, 50.0f);
    const VXGeoVector3D down = engine->spareProjectile->GetFlightPoints().back().point;
    EXPECT_EQ(VXGeoPoint2D(down.x, down.y), VXGeoPoint2D(750, 400));
    EXPECT_EQ(down.z, 0.0f);
    Messenger().stillFrames = 0;
    calls.passageUsers[pc] = &jumper;
    calls.skills.clear();
    EXPECT_EQ(cursorAt(kWalkwayJump), 17);
    ASSERT_NE(engine->hoveredSector, nullptr);
    EXPECT_TRUE(engine->hoveredSector->HasKind(kWalkableMotionArea));
    EXPECT_EQ(engine->hoveredLayer, 1);

    // Doors: the flag is cleared so the cursor shows no parameter.
    engine->HoverPick(kStoreDoor);
    ASSERT_NE(engine->hoveredSector, nullptr);
    ASSERT_TRUE(engine->hoveredSector->kind & TF_SECTOR_DOOR);
    TFDoor* door = static_cast<TFSectorDoor*>(engine->hoveredSector)->door;
    ASSERT_NE(door, nullptr);
    struct DoorCase
    {
        u8 locked, barred, mayUnlock;
        bool skilled, two;
        u16 cursor;
    } doors[] = {
        {0, 0, 0, false, false, 270}, {1, 1, 0, true, false, 271}, {1, 0, 1, true, false, 96},
        {1, 0, 0, true, false, 97},   {1, 0, 1, false, false, 271}, {1, 0, 1, true, true, 271},
    };
    for (const DoorCase& d : doors)
    {
        door->pcLocked = d.locked;
        door->pcBarred = d.barred;
        door->pcMayUnlock = d.mayUnlock;
        calls.skills.clear();
        if (d.skilled)
            calls.skills.insert({pc, 28});
        Button(BtnSelectOnly, pc);
        if (d.two)
            Button(BtnSelectAdd, other);
        EXPECT_EQ(cursorAt(kStoreDoor), d.cursor) << int(d.locked) << int(d.barred) << int(d.mayUnlock);
        EXPECT_EQ(engine->cursorFlag, 0);
        EXPECT_EQ(engine->hoveredLayer, engine->grid.GetLayerCount() - 1);
    }

    // A hovered patch shows its first door's cursor, over the PC's own meadow too; without a
    // door, the barred cursor when a savegame left its saved value set.
    Button(BtnSelectOnly, pc);
    TFPatch patch;
    struct PatchCase
    {
        bool withDoor;
        u8 locked, saved;
        u16 cursor;
    } patches[] = {{false, 0, 0, 270}, {false, 0, 1, 271}, {true, 0, 1, 270}, {true, 1, 0, 271}};
    for (const PatchCase& c : patches)
    {
        patch.doors.clear();
        if (c.withDoor)
            patch.doors.push_back(door);
        door->pcLocked = c.locked;
        door->pcBarred = 1;
        patch.savedValue = c.saved;
        engine->HoverPick(kMeadow);
        engine->hoveredPatch = &patch;
        u8 flag = 1;
        EXPECT_EQ(engine->DefaultModeCursor(flag, kMeadow), c.cursor) << c.withDoor << int(c.locked) << int(c.saved);
        EXPECT_EQ(flag, 0);
    }
    engine->hoveredPatch = nullptr;
}

TEST_F(EngineControlTest, CursorsOfTheActionModes)
{
    Hittable* pc = AddPC(700, 880);
    Hittable* npc = Add(new Hittable(ElementNPC, 900, 900, {4, 6, 9, 10, 15}));
    Hittable* pc2 = AddPC(1000, 1000);
    Button(BtnSelectOnly, pc);
    struct Case
    {
        u16 mode;
        VXGeoPoint2D p;
        u16 cursor;
    } cases[] = {
        {2, {900, 900}, 94},  {2, kMeadow + VXGeoVector2D(50, 0), 95}, {8, {900, 900}, 169},
        {8, {950, 950}, 170}, {9, {900, 900}, 182},                    {16, {900, 900}, 105},
        {16, {950, 950}, 106}, {12, kMeadow, 171},                     {12, kStoreDoor, 172},
        {12, {2100, 10}, 172}, {13, kMeadow, 22},                      {20, kMeadow, 22},
        {10, kMeadow, 22},    {15, kMeadow, 22},                       {18, kMeadow, 22},
        {6, {1000, 1000}, 245}, {6, kMeadow, 269},                     {7, {1000, 1000}, 98},
        {25, kMeadow, 17},    {1, {900, 900}, 53},
    };
    engine->mapSize = VXGeoVector2D(2100, 1536);
    for (const Case& c : cases)
    {
        Messenger().pendingAction = c.mode;
        engine->partnerStepPending = 1;
        engine->HoverPick(c.p);
        engine->UpdateCursor(c.p);
        EXPECT_EQ(engine->cursorId, c.cursor) << "mode " << c.mode << " at " << c.p.x << "," << c.p.y;
    }
    // Stances show the default cursor while they hold.
    pc->posture = 14;
    Messenger().pendingAction = 10;
    engine->HoverPick(kMeadow);
    engine->UpdateCursor(kMeadow);
    EXPECT_EQ(engine->cursorId, 17);
    // Two-click modes after the partner step: the destination cursor.
    engine->partnerStepPending = 0;
    Messenger().pendingAction = 6;
    engine->UpdateCursor(kMeadow);
    EXPECT_EQ(engine->cursorId, 247);
    (void)npc;
    (void)pc2;
}

// The aimed shot's cursor (mode 1) follows the bow's reach and what is aimed at; its parameter is
// how far the bow is drawn (at least 40), an enemy aimed at shows its gauges, and a reachable NPC
// or scripted target is outlined for the frame.
TEST_F(EngineControlTest, TheAimedShotCursorByReachAndTarget)
{
    Hittable* pc = AddPC(700, 880);
    Hittable* soldier = Add(new Hittable(ElementSoldier, 900, 900, {4}));
    soldier->side = 1;
    Hittable* ally = Add(new Hittable(ElementSoldier, 950, 900, {4}));
    Hittable* civilian = Add(new Hittable(ElementCivilian, 1000, 900, {4}));
    Hittable* target = Add(new Hittable(ElementTarget, 1050, 900, {4}));
    Button(BtnSelectOnly, pc);
    Messenger().pendingAction = 1;
    Hittable* const all[] = {pc, soldier, ally, civilian, target};
    auto outlined = [&]
    {
        Hittable* found = nullptr;
        for (Hittable* h : all)
            if (h->outlineRequested)
                found = h;
        return found;
    };
    auto clearOutlines = [&]
    {
        for (Hittable* h : all)
            h->outlineRequested = 0;
    };
    struct Case
    {
        VXGeoPoint2D p;
        u32 reach, kind;
        u16 aim;
        u16 cursor, parameter;
        bool gauges;
        Hittable* marked;
    } cases[] = {
        {{800, 1000}, 0, 0, 60, 53, 60, false, nullptr},  // nothing under the pointer: drawn by the distance
        {{800, 1000}, 0, 0, 10, 53, 40, false, nullptr},  // never below 40
        {{900, 900}, 2, 0, 60, 275, 50, false, nullptr},  // out of range
        {{900, 900}, 1, 0, 60, 53, 60, false, nullptr},   // no arrows
        {{900, 900}, 0, 0, 60, 52, 60, true, soldier},    // an enemy, flat shot
        {{900, 900}, 0, 1, 60, 168, 60, true, soldier},   // an enemy, high shot
        {{950, 900}, 0, 0, 60, 53, 60, false, ally},      // one of the shooter's side
        {{1000, 900}, 0, 1, 60, 167, 50, true, civilian}, // a civilian, in light blue
        {{1000, 900}, 0, 0, 60, 63, 50, true, civilian},
        {{1050, 900}, 0, 1, 60, 168, 60, false, target}, // a scripted target
        {{1050, 900}, 0, 0, 60, 52, 60, false, target},
    };
    for (const Case& c : cases)
    {
        calls.reach = c.reach;
        calls.shotKind = c.kind;
        calls.aimValue = c.aim;
        calls.gauges.clear();
        clearOutlines();
        engine->UpdateCursor(c.p);
        EXPECT_EQ(engine->cursorId, c.cursor) << c.p.x << " reach " << c.reach << " kind " << c.kind;
        EXPECT_EQ(engine->cursorParameter, c.parameter) << c.p.x << " reach " << c.reach << " kind " << c.kind;
        EXPECT_EQ(!calls.gauges.empty(), c.gauges) << c.p.x << " reach " << c.reach << " kind " << c.kind;
        EXPECT_EQ(outlined(), c.marked) << c.p.x << " reach " << c.reach << " kind " << c.kind;
    }
    // A VIP shows its own cursor; while an order is prepared the cursor has no parameter, and what
    // lies under the pointer is outlined whatever the reach.
    calls.reach = 0;
    calls.shotKind = 1;
    calls.vips.insert(soldier);
    engine->UpdateCursor(VXGeoPoint2D(900, 900));
    EXPECT_EQ(engine->cursorId, 166);
    Messenger().groupSlotMode = 1;
    calls.reach = 2;
    clearOutlines();
    engine->UpdateCursor(VXGeoPoint2D(900, 900));
    EXPECT_EQ(engine->cursorId, 52);
    EXPECT_EQ(engine->cursorParameter, 0);
    EXPECT_FALSE(engine->throwPreviewValid);
    EXPECT_EQ(outlined(), soldier);
    Messenger().groupSlotMode = 0;
}

} // namespace

// While an action mode is armed and the pointer rests, the selected actors turn toward the point
// under it, each mode with its own rule of who turns; an archer turns only while he holds his aim.
TEST_F(EngineControlTest, ArmedModesTurnTheSelectionTowardTheRestingPointer)
{
    constexpr i32 kUntouched = -1;
    constexpr u32 kNoOrder = 283;
    const struct
    {
        const char* what;
        u16 mode;
        u32 state, posture, order;
        i32 facing; // the target direction afterwards; the pointer lies due east (4)
    } cases[] = {
        {"aimed shot held flat", 1, 4, 1, 89, 4},
        {"aimed shot held high", 1, 5, 1, 92, 4},
        {"aimed shot held in its second pose", 1, 4, 23, 276, 4},
        {"aimed shot not drawn yet", 1, 1, 1, 89, kUntouched},
        {"aimed shot, other order", 1, 4, 1, 6, kUntouched},
        {"aimed shot on a lift", 1, 2, 4, 89, kUntouched},
        {"throw", 4, 1, 1, kNoOrder, 4},
        {"throw while the purse flies", 4, 1, 1, 124, kUntouched},
        // The stances of modes 10 and 18 are the sprite's postures, the actor's state is its own.
        {"holding a climber on his hands turns his back", 10, 0, 15, kNoOrder, 12},
        {"holding a climber, idle", 10, 1, 15, kNoOrder, 12},
        {"holding a climber while busy", 10, 2, 15, kNoOrder, kUntouched},
        {"holding a climber but letting him down", 10, 0, 15, 200, kUntouched},
        {"braced to lift", 10, 0, 14, kNoOrder, kUntouched},
        {"help mode standing", 10, 1, 1, kNoOrder, 4},
        {"help mode standing in a fighter's alert state", 10, 15, 1, kNoOrder, 4},
        {"help mode standing in a helper's state", 10, 14, 1, kNoOrder, 4},
        {"mode 18 standing", 18, 1, 1, kNoOrder, 4},
        {"mode 18 standing at rest", 18, 0, 1, kNoOrder, 4},
        {"mode 18 walking", 18, 2, 1, kNoOrder, kUntouched},
        {"mode 18 without a posture", 18, 1, 0, kNoOrder, kUntouched},
        {"no armed mode", 0, 4, 1, 89, kUntouched},
    };
    const VXGeoPoint2D at(700, 880), east(900, 880);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        StandingActor actor;
        actor.GetPlacement().SetWorldPoint(VXGeoVector3D(at.x, at.y, 0.0f));
        actor.GetPlacement().direction = actor.GetPlacement().targetDirection = 0;
        actor.SetPostureAndActionState(c.posture, c.state);
        TFOrder order;
        order.code = c.order;
        actor.currentOrder = c.order == kNoOrder ? nullptr : &order;
        engine->selection.Append(&actor);
        engine->pointer = VXGeoPoint2D((east.x - engine->origin.x) * engine->zoom, (east.y - engine->origin.y) * engine->zoom);
        Messenger().pendingAction = c.mode;
        Messenger().stillFrames = 0;
        engine->FaceSelectionToPointer();
        EXPECT_EQ(actor.GetPlacement().targetDirection, u16{0}) << "not before the pointer rests";
        Messenger().stillFrames = 3;
        engine->FaceSelectionToPointer();
        EXPECT_EQ(actor.GetPlacement().targetDirection, static_cast<u16>(c.facing == kUntouched ? 0 : c.facing));
        Messenger().stillFrames = 0;
        Messenger().pendingAction = 0;
        actor.currentOrder = nullptr;
        engine->selection.Clear();
    }
}
