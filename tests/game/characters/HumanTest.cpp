#include "TempDir.h"
#include "TestHuman.h"
#include "game/campaign/TFProfileManager.h"
#include "game/campaign/TFShootWeaponProfile.h"
#include "game/characters/TFBow.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFHumanStatus.h"
#include "game/characters/TFOrder.h"
#include "game/characters/TFSword.h"
#include "game/engine/SpriteTestData.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSightObstacle.h"
#include "game/world/support/GridLevelLoader.h"
#include "tools/DemoGrid.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace
{

// Sixteen directions of each animation, each sequence's point telling its animation (tens, and
// hundreds upward) and its direction (units).
TFSpriteScriptProfile MarkedAnchorProfile(const std::string& name, const std::vector<TFSpriteScriptSequence>& animations)
{
    TFSpriteScriptProfile profile = DirectionalProfile(name, animations);
    for (size_t i = 0; i < profile.sequences.size(); ++i)
    {
        profile.sequences[i].anchorX = static_cast<i32>(10 * (i / 16) + i % 16);
        profile.sequences[i].anchorY = -static_cast<i32>(100 * (i / 16));
    }
    return profile;
}

TEST(Human, ScaleDamageIsWideAndClamped)
{
    struct Case
    {
        i16 life;
        u16 level, amount, want;
    };
    const Case cases[] = {
        {100, 0, 30, 30},     {100, 30, 30, 60}, {25, 0, 20, 80},
        {0, 12, 500, 12},     // no life: no division, level unchanged
        {1, 0, 1000, 300},    // 100000 would wrap to 34464 in 16 bits: clamped to 300
        {1, 250, 700, 300},   // the sum is clamped too
        {-5, 40, 10, 0},      // a negative life drives the level down, never below 0
    };
    for (const Case& c : cases)
    {
        TestHuman human;
        human.life = c.life;
        human.knockOutLevel = c.level;
        EXPECT_EQ(human.ScaleDamage(c.amount), c.want) << c.life << " " << c.level << " " << c.amount;
    }
}

TEST(Human, BlowsKnockOutAtSeventyAndHealingStopsBelowZero)
{
    TestHuman human;
    human.TakeDamage(30, nullptr);
    human.TakeDamage(30, nullptr);
    EXPECT_EQ(std::tuple(human.knockOutLevel, human.IsKnockedOut()), std::tuple(u16(60), false));
    human.TakeDamage(30, nullptr);
    EXPECT_EQ(std::tuple(human.knockOutLevel, human.IsKnockedOut()), std::tuple(u16(90), true));

    TestHuman weak;
    weak.life = 25;
    weak.TakeDamage(20, nullptr);
    EXPECT_TRUE(weak.IsKnockedOut());

    TestHuman healing;
    healing.knockOutLevel = 3;
    healing.TakeDamage(-5, nullptr);
    EXPECT_EQ(healing.knockOutLevel, 0);

    TestHuman invulnerable;
    invulnerable.invulnerable = 1;
    invulnerable.TakeDamage(90, nullptr);
    EXPECT_EQ(invulnerable.knockOutLevel, 0);
    invulnerable.knockOutLevel = 50;
    invulnerable.KnockOut(10, nullptr, 0); // lowering still works
    EXPECT_EQ(invulnerable.knockOutLevel, 10);
}

TEST(Human, CarriedOrLyingInPosture18StaysDownAtThirty)
{
    TestHuman carried, bearer;
    carried.KnockOut(80, nullptr, 0);
    carried.carrier = &bearer;
    carried.KnockOut(10, nullptr, 0);
    EXPECT_EQ(std::tuple(carried.knockOutLevel, carried.IsKnockedOut()), std::tuple(u16(30), true));
    carried.carrier = nullptr;
    carried.KnockOut(10, nullptr, 0);
    EXPECT_EQ(std::tuple(carried.knockOutLevel, carried.IsKnockedOut()), std::tuple(u16(10), false));
}

TEST(Human, ABodyLiftedLeavesTheDoorwayAndOnePutDownFacesAsItsBearerDid)
{
    TestHuman body, bearer;
    body.inDoorway = 1;
    body.GetPlacement().direction = body.GetPlacement().targetDirection = 3;
    bearer.GetPlacement().direction = 0x1B; // only the low four bits are a direction
    body.SetCarrier(&bearer);
    EXPECT_EQ(std::tuple(body.carrier, body.inDoorway), std::tuple(&bearer, u8(0)));
    body.SetCarrier(nullptr);
    EXPECT_EQ(std::tuple(body.carrier, body.GetPlacement().targetDirection, body.GetPlacement().direction),
              std::tuple(static_cast<TFElementActorHuman*>(nullptr), u16(11), u16(3)));
    // Put down when nobody bears it: nothing changes.
    body.GetPlacement().targetDirection = 5;
    body.SetCarrier(nullptr);
    EXPECT_EQ(body.GetPlacement().targetDirection, 5);
}

TEST(Human, OnlyTheKnockedOutLyingOrdersMarkTheirHuman)
{
    TestHuman human;
    EXPECT_FALSE(human.HasMarkedTargetOrder());
    TFOrder order;
    human.currentOrder = &order;
    for (const u32 code : {48u, 108u, 115u, 45u, 49u, 109u, 116u, 283u})
    {
        order.code = code;
        EXPECT_EQ(human.HasMarkedTargetOrder(), code == 48 || code == 108 || code == 115) << code;
    }
    human.currentOrder = nullptr;
}

TEST(Human, RegenerationWakesAfterFortyOnePeriods)
{
    TestHuman human;
    human.period = 500;
    human.KnockOut(70, nullptr, 0);
    ASSERT_TRUE(human.IsKnockedOut());
    EXPECT_EQ(human.regenerationCountdown, 500);
    u32 frames = 0;
    while (human.IsKnockedOut() && frames < 30000)
    {
        human.Update();
        ++frames;
    }
    EXPECT_EQ(human.knockOutLevel, 29);
    // The countdown runs 500..0, and the frame after it reaches 0 regains a point.
    EXPECT_EQ(frames, 41u * 501u);
}

TEST(Human, LifeGoesThroughSetHealthAndDeathLeavesTheLevel)
{
    TestHuman human;
    human.SetHealth(-7, 3, 0);
    EXPECT_EQ(std::tuple(human.life, human.left), std::tuple(i16(0), 3));
    human.SetHealth(50, 0, 0); // the dead stay dead
    EXPECT_EQ(human.life, 0);

    TestHuman invulnerable;
    invulnerable.invulnerable = 1;
    invulnerable.ReduceHealth(60, nullptr);
    EXPECT_EQ(invulnerable.life, 100);
}

TEST(Human, WeaponsAndSkills)
{
    TFProfileManager profiles;
    TestHuman human;
    human.CreateWeapons(-1, -1); // past the empty tables: a sword without a profile, no bow
    ASSERT_NE(human.GetSword(), nullptr);
    EXPECT_EQ(human.GetSword()->GetProfile(), nullptr);
    EXPECT_EQ(human.GetBow(), nullptr);
    human.SetSkillLevel(1, 250);
    EXPECT_EQ(human.humanStatus.GetLevel(1), 250u);
    human.AddExperience(0, 150);
    EXPECT_EQ(human.humanStatus.GetLevel(0), 1u);
}

// An arrow leaves from the reference point of the shot's own animation (93 flat, 94 high, 237
// from the alert stance) in the direction shot, whatever the sprite shows now.
TEST(Human, AShotLeavesFromItsAnimationsPointInTheDirectionShot)
{
    TempDir dir;
    SpriteDataFolder data(dir.Path(), 4);
    data.Script("Data\\Characters\\archer.tfs",
                {MarkedAnchorProfile("Archer", {Sequence(1, 0, 1), Sequence(93, 1, 1), Sequence(94, 2, 1),
                                                Sequence(237, 3, 1)})});
    TestHuman human;
    human.GetSprite()->SetScriptProfile(0, "archer", "Archer", 0);
    human.GetPlacement().SetMapPoint(VXGeoPoint2D(200, 200));
    human.GetPlacement().direction = 4;
    human.SetPostureAndActionState(1, 0);
    const VXGeoPoint2D anchor = human.GetPlacement().drawOrigin;
    const struct
    {
        u32 kind;
        u16 direction;
        float dx, dy, height;
    } cases[] = {
        {0, 0xFFFF, 14, -100, 40}, // the current facing
        {0, 6, 16, -100, 40},
        {1, 0xFFFF, 24, -200, 50},
        {2, 0, 30, -300, 40}, // and 20 along facing 0 (up)
        {5, 4, 0, 0, 0},      // no such animation: the present sequence's point (the first)
    };
    for (const auto& c : cases)
    {
        VXGeoVector3D at;
        human.GetShotOrigin(at, c.kind, c.direction);
        const float ahead = c.kind == 2 ? -20.0f * TFPositionInterface::kIsometricFactor : 0.0f;
        EXPECT_FLOAT_EQ(at.x, anchor.x + c.dx) << c.kind << " " << c.direction;
        EXPECT_FLOAT_EQ(at.y, anchor.y + c.dy + ahead) << c.kind << " " << c.direction;
        EXPECT_FLOAT_EQ(at.z, c.height) << c.kind << " " << c.direction;
    }
}

// A throw's preview starts where the throw will: at the hot spot of the throw's own animation
// turned toward the aim (as the sprite shows it when the throw leaves the hand), not at the
// point of whatever the sprite shows while the player aims.
TEST(Human, AThrowLeavesFromItsAnimationsHotSpotInTheDirectionThrown)
{
    TempDir dir;
    SpriteDataFolder data(dir.Path(), 4);
    data.Script("Data\\Characters\\thrower.tfs",
                {MarkedAnchorProfile("Thrower", {Sequence(1, 0, 1), Sequence(218, 1, 1), Sequence(168, 2, 1)})});
    TestHuman human;
    human.GetSprite()->SetScriptProfile(0, "thrower", "Thrower", 0);
    human.GetPlacement().SetMapPoint(VXGeoPoint2D(200, 200));
    human.GetPlacement().direction = 4;
    human.SetPostureAndActionState(1, 0);
    const struct
    {
        u32 animation;
        u16 direction;
    } cases[] = {{218, 6}, {168, 11}, {124, 4}}; // the last has no such animation: the present sequence
    for (const auto& c : cases)
    {
        VXGeoVector3D planned;
        human.GetThrowPoint(planned, c.animation, c.direction);
        human.GetPlacement().direction = c.direction;
        if (c.animation != 124)
            human.GetSprite()->SetAnimation(c.animation, c.direction);
        VXGeoVector3D thrown;
        human.GetHotSpotPoint(thrown, -1.0f);
        EXPECT_FLOAT_EQ(planned.x, thrown.x) << c.animation;
        EXPECT_FLOAT_EQ(planned.y, thrown.y) << c.animation;
        EXPECT_FLOAT_EQ(planned.z, thrown.z) << c.animation;
        human.GetSprite()->SetAnimation(1, 4);
        human.GetPlacement().direction = 4;
    }
    // Aimed another way, the hand is elsewhere.
    VXGeoVector3D left, right;
    human.GetThrowPoint(left, 218, 12);
    human.GetThrowPoint(right, 218, 4);
    EXPECT_NE(left.x, right.x);
}

// The shield stance: a figure drawn without the hold (172) or the lowering (173) shows its guard
// (77) or the leaving of it (53).
TEST(Human, TheShieldStanceFallsBackOnTheGuard)
{
    TempDir dir;
    SpriteDataFolder data(dir.Path(), 4);
    data.Script("Data\\Characters\\bearer.tfs",
                {DirectionalProfile("Bearer", {Sequence(1, 0, 1), Sequence(53, 0, 3, 1, 0, 1), Sequence(77, 1, 3, 1, 0, 1),
                                               Sequence(170, 0, 3, 1, 0, 1)})});
    TestHuman human;
    human.GetSprite()->SetScriptProfile(0, "bearer", "Bearer", 0);
    human.GetPlacement().SetMapPoint(VXGeoPoint2D(200, 200));
    human.GetPlacement().direction = human.GetPlacement().targetDirection = 0;
    human.SetPostureAndActionState(1, 0);
    TFSequenceElementGeneric raise(1, 106, &human);
    raise.SetParamLocation(26, VXGeoVector3D(300, 200, 0));
    human.currentElement = &raise;
    auto play = [&](u32 code, u32 untilState)
    {
        TFOrder order;
        order.code = code;
        human.newOrder = 1;
        for (int t = 0; t < 12 && human.GetActionState() != untilState; ++t)
        {
            human.UpdateActionState(&order);
            human.newOrder = 0;
        }
        return human.GetSprite()->GetAnimation();
    };
    EXPECT_EQ(play(170, 12), 170u);
    EXPECT_EQ(human.GetActionState(), 12u);
    EXPECT_EQ(play(172, 13), 77u);
    EXPECT_EQ(human.GetActionState(), 13u);
    EXPECT_EQ(play(173, 0), 53u);
    EXPECT_EQ(human.GetActionState(), 0u);
    human.currentElement = nullptr;
}

} // namespace

namespace
{

TEST(HumanIntake, PrioritiesAndWhatAHumanOutOfActionTakes)
{
    TestHuman human;
    const std::pair<u32, u32> priorities[] = {{29, 1}, {74, 2}, {42, 5}, {59, 7}, {35, 8}, {70, 9}};
    for (auto [code, want] : priorities)
    {
        TFSequenceElement element(1, code, &human);
        EXPECT_EQ(human.GetActionPriority(&element), want) << code;
    }
    TFSequenceElement idle(1, 161, &human);
    human.KnockOut(90, nullptr, 0);
    EXPECT_EQ(human.GetActionPriority(&idle), 3u);
    human.life = 0;
    EXPECT_EQ(human.GetActionPriority(&idle), 2u);

    // Down, a human refuses its own sword strike untouched but takes a blow.
    TestHuman down;
    down.KnockOut(90, nullptr, 0);
    TFSequenceElement strike(1, 59, &down);
    const u32 before = strike.state;
    EXPECT_FALSE(down.StartSequenceElement(&strike));
    EXPECT_EQ(strike.state, before);

    u32 allowed = 0, posture = 0, state = 0;
    TFSequenceElement guard(1, 54, &human);
    human.GetActionFlags(&guard, allowed, posture, state);
    EXPECT_EQ(std::tuple(allowed, posture, state), std::tuple(0xE1u, 0x1u, 0x40u));
}

// A shot offered while a PC's bow is being drawn is parked, not stopped: it waits for the draw
// and leaves the PC's list when it ends another way, so the PC never offers a freed element.
TEST(HumanIntake, AParkedShotWaitsAndLeavesWhenItEnds)
{
    TFSequenceManager manager;
    TestHuman pc;
    pc.kind = ElementPC;
    pc.GetSprite()->SetAnimation(85, 0);
    auto* shot = new TFSequenceElement(1, 35, &pc);
    manager.LaunchElement(shot);
    manager.StartPendingElements();
    EXPECT_EQ(shot->state, static_cast<u32>(ElementStateNew));
    EXPECT_EQ(pc.pendingElements, std::vector<TFSequenceElement*>{shot});
    manager.Update();
    EXPECT_TRUE(manager.ContainsElement(shot));

    shot->SetState(ElementStateCancelled, kCascadeNextLevel);
    EXPECT_TRUE(pc.pendingElements.empty());
    manager.Update(); // its sequence goes
    pc.GetSprite()->SetAnimation(89, 0);
    pc.Update();
}

// A dead owner declines what it is offered without a word; a new element and one that waited in
// the chain of its current one are stopped, so that their sequences end.
TEST(HumanIntake, ADeadOwnerStopsWhatItDeclines)
{
    for (const u32 waited : {static_cast<u32>(ElementStateNew), static_cast<u32>(ElementStateQueued)})
    {
        TestHuman dead;
        dead.life = 0;
        auto* sequence = new TFSequence();
        auto* element = new TFSequenceElement(1, 30, &dead);
        element->AddToSequence(sequence);
        element->SetState(waited, 0);
        element->Start();
        EXPECT_EQ(element->state, static_cast<u32>(ElementStateStopped)) << waited;
        EXPECT_TRUE(sequence->IsFinished()) << waited;
        delete sequence;
    }
}

// A PC holding the flat aim turns to the high aim by himself when the pointer asks for it, but
// not while a shot waits to be taken: the shot changes the aim itself, and a change of aim
// launched beside it would replace it and the arrow would never leave.
TEST(HumanShot, ThePointerChangesTheAimOnlyWhileNoShotWaits)
{
    struct Archer : TestHuman
    {
        i16 GetAmmunition(i32) override { return 5; }
    };
    TFShootWeaponProfile profile;
    profile.ranges[0].range = 200;
    profile.ranges[1].range = 500;
    profile.longRange = 1;
    for (const int waiting : {0, 1, 2}) // none, parked in the PC's list, in the manager's
    {
        TFSequenceManager manager;
        Archer pc;
        pc.kind = ElementPC;
        pc.bow = new TFBow(&profile);
        pc.SetPostureAndActionState(1, 4);
        pc.GetSprite()->SetAnimation(89, 0);
        TFOrder hold;
        hold.code = 89;
        pc.currentOrder = &hold;
        auto* shot = new TFSequenceElement(1, 35, &pc);
        if (waiting == 1)
            pc.AddPendingElement(shot);
        if (waiting != 0)
            manager.LaunchElement(shot);
        else
            delete shot;
        pc.UpdateAimForPoint(VXGeoPoint2D(300, 0)); // beyond the short range: the high aim
        EXPECT_EQ(manager.IsElementPending(&pc, 34), waiting == 0) << waiting;
        pc.currentOrder = nullptr;
    }
}

} // namespace

namespace
{
// A human whose bond crossings a test checks step by step.
class BondWalker : public TestHuman
{
public:
    using TFElementActor::CheckBondCrossings;
};
} // namespace

// A human borne by another crosses no bond with his own steps: his bearer's walk does. One who
// walks the same step over the demo level's bond from the walkway's planks is on the wall after.
TEST(HumanBonds, AHumanCarriedByAnotherCrossesNoBond)
{
    TempDir dir;
    TFFastFindGrid grid;
    grid.SetSize(grid::kDemoWidthCells, grid::kDemoHeightCells);
    ChunkWriter w;
    grid::GridWriter::WriteLevel(w, grid::DemoLevel());
    LoadGridFile(grid, dir.Write("level.bin", ToBytes(w)));
    TFSightObstacle* planks = grid.GetSightObstacles()[0];
    TFSightObstacle* wall = grid.GetSightObstacles()[1];
    for (const bool carried : {false, true})
    {
        SCOPED_TRACE(carried ? "carried" : "on his feet");
        BondWalker walker;
        TestHuman bearer;
        walker.grid = &grid;
        TFPositionInterface& p = walker.GetPlacement();
        p.layer = 0;
        p.SetMapPoint(VXGeoPoint2D(600, 410));
        p.SetCarrierAndGround(planks);
        p.Validate();
        walker.previousMapPoint = p.mapPoint;
        p.SetMapPoint(VXGeoPoint2D(600, 390)); // over the bond at y 400
        walker.carrier = carried ? &bearer : nullptr;
        walker.CheckBondCrossings();
        EXPECT_EQ(p.carrier, carried ? planks : wall);
    }
    TFTacticLists::Clear();
}
