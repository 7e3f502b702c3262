// The player control commanding the demo gang on the demo level: the real PCs answer its
// questions (their action states, actions, skills, the bow's reach), so what it launches, cancels
// and shows follows from the characters themselves.

#include "GangControlTestSupport.h"

#include "game/campaign/TFShootWeaponProfile.h"
#include "game/characters/TFBow.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/world/TFJumpLine.h"
#include "game/world/TFPositionInterface.h"

#include <algorithm>
#include <functional>

namespace
{

class EngineGangControlTest : public GangControlFixture
{
protected:
    void SetUp() override
    {
        GangControlFixture::SetUp();
        if (HasFatalFailure())
            return;
        hero = PC(0);
        ASSERT_NE(hero, nullptr);
        Button(BtnSelectOnly, hero);
        ASSERT_EQ(engine->selection.GetCount(), 1);
    }
    // The hero's sprite posture and its own action state, and the mode the interface is in.
    void Pose(u32 posture, u32 state, u16 mode)
    {
        calls->SetSelectedAction(hero, mode);
        Messenger().pendingAction = mode;
        Messenger().groupSlotMode = 0;
        hero->posture = posture;
        hero->SetActionState(state);
        engine->clickConsumed = 0;
        calls->Clear();
    }

    TFElementActorPC* hero = nullptr;
};

const VXGeoPoint2D kMeadow(900, 1000);

// The sprite's posture (standing 1, lying 4 ...) and the actor's action state (aiming 4 to 6,
// helping 12 and 14, listening 17) are two words: every rule below reads the one it names.
TEST_F(EngineGangControlTest, ModeRulesReadTheActionStateAndStancesThePosture)
{
    const auto enterBow = [&] { Button(BtnSetPendingAction, hero, 1); };
    const auto leaveMode = [&] { Button(BtnSetPendingAction, hero, 0); };
    const auto rightClick = [&] { Pointer(kMeadow, 2); };
    struct Case
    {
        const char* what;
        u32 posture, state;
        u16 mode;
        std::function<void()> trigger;
        std::vector<u32> launched;
        std::vector<u16> cancels;
    } cases[] = {
        {"bow chosen while aiming", 1, 4, 0, enterBow, {}, {}},
        {"bow chosen lying down", 4, 0, 0, enterBow, {29}, {8, 7}},
        {"bow put away while aiming", 1, 5, 1, leaveMode, {32}, {7}},
        {"bow put away lying down", 4, 0, 1, leaveMode, {}, {}},
        {"listening ends", 1, 17, 15, leaveMode, {100}, {}},
        {"lifting ends", 14, 0, 10, leaveMode, {94}, {}},
        {"stop while aiming", 1, 4, 0, rightClick, {}, {}},
        {"stop while helping", 1, 12, 0, rightClick, {107}, {}},
        {"stop standing", 1, 0, 0, rightClick, {}, {8}},
        {"right click in the bow mode puts the bow away", 1, 4, 1, rightClick, {32}, {7}},
        {"a helper walking to its partner stops", 1, 14, 6, rightClick, {}, {8}},
        {"a waiting helper lets go", 1, 12, 7, rightClick, {107}, {}},
    };
    for (const Case& c : cases)
    {
        Pose(c.posture, c.state, c.mode);
        c.trigger();
        EXPECT_EQ(LaunchedFor(hero), c.launched) << c.what;
        std::vector<u16> cancels;
        for (const auto& [who, state] : calls->cancels)
            if (who == hero)
                cancels.push_back(state);
        EXPECT_EQ(cancels, c.cancels) << c.what;
    }

    // Listening shows the default cursor while the hero listens.
    for (u32 state : {17u, 0u})
    {
        Pose(1, state, 15);
        engine->HoverPick(kMeadow);
        engine->UpdateCursor(kMeadow);
        EXPECT_EQ(engine->cursorId, state == 17 ? 17 : 22) << state;
    }
}

TEST_F(EngineGangControlTest, AimedShotsLaunchAtWhatTheBowReaches)
{
    const VXGeoPoint2D at = hero->GetPlacement().mapPoint;
    Hittable* nearSoldier = Add(new Hittable(ElementSoldier, at.x + 150, at.y + 20, {4}));
    Hittable* farSoldier = Add(new Hittable(ElementSoldier, at.x + 1300, at.y + 20, {4}));
    for (Hittable* target : {nearSoldier, farSoldier})
    {
        Pose(1, 0, 1);
        Pointer(VXGeoPoint2D(target->x, target->y), 1);
        if (target == nearSoldier)
        {
            ASSERT_EQ(calls->orders.size(), 1u);
            const TFControlStep& shot = calls->orders[0].steps[0];
            EXPECT_EQ(shot.actionCode, 35u);
            EXPECT_EQ(shot.target, nearSoldier);
        }
        else
            EXPECT_TRUE(calls->orders.empty()) << "beyond the bow's reach";
    }
}

TEST_F(EngineGangControlTest, AWidgetsActionLightsUpThePCsThatHaveItAtTheCamp)
{
    TFElementActorPC* farmer = nullptr; // carries the farmer's way
    TFElementActorPC* other = nullptr;  // carries the other way
    for (u16 start : {1, 2})
        (PC(start)->HasSkill(26) ? farmer : other) = PC(start);
    ASSERT_TRUE(farmer && other && other->HasSkill(25));
    struct Case
    {
        u32 missionType;
        u32 code;
        std::vector<TFElement*> lit;
    } cases[] = {
        {8, 1, {hero}},            // the bow: an action
        {8, 22, {hero}},           // the jump: a skill
        {8, 25, {farmer, other}},  // either way to carry
        {8, 26, {farmer}},
        {1, 1, {}},                // away from the camp nothing lights up
    };
    for (const Case& c : cases)
    {
        engine->mission.missionType = c.missionType;
        for (TFElement* pc : engine->pcs.items)
            pc->outlineRequested = 0;
        Command(CmdWidgetValue, c.code);
        std::vector<TFElement*> lit;
        for (TFElement* pc : {static_cast<TFElement*>(hero), static_cast<TFElement*>(farmer),
                              static_cast<TFElement*>(other)})
            if (pc->outlineRequested)
            {
                lit.push_back(pc);
                EXPECT_EQ(pc->outlineColorIndex, 0u);
                EXPECT_EQ(pc->outlineWidth, 2);
            }
        EXPECT_EQ(lit, c.lit) << "type " << c.missionType << " code " << c.code;
    }
    // A PC out of the world stays dark.
    hero->outlineRequested = 0;
    hero->inWorld = 0;
    engine->mission.missionType = 8;
    Command(CmdWidgetValue, 1);
    EXPECT_EQ(hero->outlineRequested, 0);
    hero->inWorld = 1;
}

// An object that notes what a click hands it.
class Touchable : public Hittable
{
public:
    Touchable(float px, float py) : Hittable(ElementObject, px, py, {5}) {}
    bool Interact(const VXGeoPoint2D& p, u32 flags, TFElement* actor) override
    {
        touches.push_back({p, flags, actor});
        return true;
    }
    struct Touch
    {
        VXGeoPoint2D point;
        u32 flags;
        TFElement* actor;
    };
    std::vector<Touch> touches;
};

TEST_F(EngineGangControlTest, AClickOnAnElementHandsItThePointAndTheActor)
{
    Touchable* well = Add(new Touchable(1000, 950));
    const VXGeoPoint2D p(1004, 947);
    Pose(1, 0, 0);
    Pointer(p, 1);
    ASSERT_EQ(well->touches.size(), 1u);
    EXPECT_EQ(well->touches[0].point, p);
    EXPECT_EQ(well->touches[0].flags, 1u);
    EXPECT_EQ(well->touches[0].actor, hero);
}

// A script's selectability instruction sets the PC's selectable byte: he stays in the mission
// (available), leaves the selection, and the select button takes him no more until he is made
// selectable again.
TEST_F(EngineGangControlTest, AnUnselectablePCStaysInTheMissionButIsNotSelected)
{
    Button(BtnSelectOnly, hero);
    ASSERT_NE(engine->selection.Find(hero, 1), -1);
    for (u8 selectable : {0, 1})
    {
        SCOPED_TRACE(selectable);
        TFSequenceElementGeneric element(1, 80, hero);
        element.SetParamByte(13, selectable);
        engine->ExecuteSequenceElement(&element);
        EXPECT_EQ(element.state, ElementStateDone);
        EXPECT_EQ(hero->available, 1);
        EXPECT_EQ(hero->selectable, selectable);
        EXPECT_EQ(engine->selection.Find(hero, 1), -1) << "still selected";
        Button(BtnSelectOnly, hero);
        EXPECT_EQ(engine->selection.Find(hero, 1) != -1, selectable == 1);
        Button(BtnDeselect, hero);
    }
}

// A right click on a slot's button empties the slot, and its mark leaves the map with it.
TEST_F(EngineGangControlTest, AnEmptiedSlotTakesItsMarkOffTheMap)
{
    const VXGeoPoint2D at = hero->GetPlacement().mapPoint;
    const i32 mark =
        engine->titbits.AddTitbit(VXGeoVector3D(at.x, at.y + 40.0f, 0.0f), 0, 3, nullptr, 0, hero, false, -1);
    ASSERT_NE(mark, -1);
    hero->SetSlotSequences(new TFSequence(), nullptr, 1, mark);
    Button(BtnCancelSlotAction, hero, 1);
    EXPECT_EQ(hero->GetSlot(1).first, nullptr);
    EXPECT_EQ(hero->GetSlot(1).markId, -1);
    const auto& marks = engine->titbits.GetTitbits();
    EXPECT_TRUE(std::none_of(marks.begin(), marks.end(), [&](const TFTitbit& t) { return t.id == mark; }));
}

// How far the cursor shows the bow drawn is the PC's aim penalty: the distance over the bow's far
// range, whether or not the bow is a long one, and the full 75 from that range on.
TEST_F(EngineGangControlTest, TheBowCursorShowsTheAimPenaltyOverTheFarRange)
{
    TFBow* bow = hero->GetBow();
    ASSERT_NE(bow, nullptr);
    TFShootWeaponProfile& profile = *bow->GetProfile();
    const u8 wasLong = profile.longRange;
    const VXGeoPoint2D at = hero->GetPlacement().mapPoint;
    const float far = bow->GetRange(1);
    ASSERT_GT(far, bow->GetRange(0));
    for (u8 isLong : {1, 0})
    {
        profile.longRange = isLong;
        const float d = bow->GetRange(0) * 1.5f;
        EXPECT_EQ(calls->GetAimValue(hero, VXGeoPoint2D(at.x + d, at.y)), static_cast<u16>(75.0f * d / far))
            << +isLong;
        EXPECT_EQ(calls->GetAimValue(hero, VXGeoPoint2D(at.x + far, at.y)), 75) << +isLong;
    }
    profile.longRange = wasLong;
}

TEST_F(EngineGangControlTest, ARecordingSlotThePCLacksBuildsNothing)
{
    TFControlStep step;
    step.type = TFControlStep::Target;
    step.actionCode = 27;
    step.actor = hero;
    step.target = PC(1);
    Messenger().groupSlotMode = 1;
    struct Case
    {
        u16 slot;
        bool stored;
    } cases[] = {{3, false}, {0xFFFF, false}, {1, true}};
    for (const Case& c : cases)
    {
        Messenger().groupSlotMode = 1;
        Messenger().valueWord = c.slot;
        const u32 sequencesBefore = TFSequence::NextId();
        calls->StartActionSequence(hero, step, false, 10.0f, 12, 0);
        EXPECT_EQ(TFSequence::NextId() != sequencesBefore, c.stored) << c.slot;
        EXPECT_EQ(hero->GetSlot(1).first != nullptr, c.stored) << c.slot;
    }
    Messenger().valueWord = 0;
}

// The walk a click sends a jumper on ends at the jump line's start as a box walk whose map object
// is that line, so that the walk keeps the line it heads for (and a save keeps it with the walk).
TEST_F(EngineGangControlTest, AWalkToAJumpEndsAsABoxWalkOntoItsLine)
{
    TFPositionInterface& at = hero->GetPlacement();
    TFJumpLine line;
    line.segment = VXGeoSegment2D(VXGeoPoint2D(at.mapPoint.x + 40, at.mapPoint.y), VXGeoPoint2D(at.mapPoint.x + 80, at.mapPoint.y));
    TFControlStep step;
    step.type = TFControlStep::PathMovementVia;
    step.actor = hero;
    step.walkStyle = 6;
    step.position = at.mapPoint;
    step.sector = at.sector;
    step.layer = at.layer;
    step.destination = line.segment.p2;
    step.targetSector = at.sector;
    step.jumpLine = &line;
    TFControlOrder order;
    order.steps = {step};
    ASSERT_TRUE(calls->Launch(order));
    ASSERT_FALSE(engine->sequenceManager.GetRunningSequences().empty());
    const TFSequence* walk = engine->sequenceManager.GetRunningSequences().back();
    ASSERT_EQ(walk->elements.size(), 1u) << "the line lies in the hero's own area";
    const auto* last = dynamic_cast<const TFSequenceElementMovement*>(walk->elements.back());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->actionCode, 20u);
    EXPECT_EQ(last->flags & MoveBox, static_cast<u32>(MoveBox));
    EXPECT_EQ(last->destinationBox, &line);
    EXPECT_EQ(last->destination, line.segment.p1);
    hero->CancelActions(0);
    engine->sequenceManager.DeleteAll();
}

} // namespace
