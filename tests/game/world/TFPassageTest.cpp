/*
 * Checks who may use a door, a building or lift entrance, or a jump between two zones. A stub
 * actor supplies the answers a passage asks for; the door first applies its general rules, then
 * those of its type, and some types leave the decision to the owning sector. Jump zones compare
 * the heights of paired lines, pick the line for a route, and their passages then rule on deep
 * drops. Connections go into a list shared by the whole program, so the test that makes some must
 * also remove them.
 */
#include "game/world/TFDoor.h"
#include "game/world/TFDoorConnection.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFJumpLine.h"
#include "game/world/TFJumpPassage.h"
#include "game/world/TFJumpZone.h"
#include "game/world/TFPassageUser.h"
#include "game/world/TFSectorBuilding.h"
#include "game/world/TFSectorLift.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

// Answers a passage's questions from plain fields, so a case can set one trait without building a
// real character. The helpers below fix the kind words the rules tell apart; the dog and the horse
// share kind 0 and differ in actor type alone.
struct Actor : TFPassageUser
{
    Actor(u32 k, u32 type = 0) : kind(k), actorType(type) {}
    u32 GetKindWord() const override { return kind; }
    u32 GetActorType() const override { return actorType; }
    bool IsRider() const override { return rider; }
    bool HasAbility(u32 a) const override { return abilities.count(a) != 0; }
    u32 GetMovementType() const override { return movement; }
    const TFSector* GetMotionArea() const override { return area; }

    u32 kind;
    u32 actorType;
    bool rider = false;
    std::set<u32> abilities;
    u32 movement = 0;
    const TFSector* area = nullptr;
};

Actor Pc(std::set<u32> abilities = {})
{
    Actor a(12);
    a.abilities = std::move(abilities);
    return a;
}
Actor Soldier(bool rider = false)
{
    Actor a(20);
    a.rider = rider;
    return a;
}
const Actor kCivilian(4);
const Actor kObject259(259);
const Actor kDog(0, 7);
const Actor kHorse(0, 1);
const Actor kOther(1);

struct DoorCase
{
    const char* what;
    u32 type;
    u8 pcLocked, pcMayUnlock, closedToSoldiers, closedToCivilians;
    Actor actor;
    u8 direction;
    bool expected;
};

TEST(Door, CanPassByTypeActorAndFlags)
{
    // Opening a locked door takes both ability 28 and pcMayUnlock. The closed flags act per group:
    // a soldier ignores closedToCivilians, while object 259 and the dog are stopped by it. Type 9
    // lets even the otherwise refused kind 1 through with its flags set.
    const DoorCase cases[] = {
        {"plain door, PC", 0, 0, 0, 0, 0, Pc(), 1, true},
        {"locked door, PC without key", 0, 1, 1, 0, 0, Pc(), 1, false},
        {"locked door, PC with key, may unlock", 0, 1, 1, 0, 0, Pc({28}), 1, true},
        {"locked door, PC with key, may not", 0, 1, 0, 0, 0, Pc({28}), 1, false},
        {"gate closed to soldiers", 3, 0, 0, 1, 0, Soldier(), 1, false},
        {"gate open to soldiers", 7, 0, 0, 0, 1, Soldier(), 1, true},
        {"closed to civilians: civilian", 0, 0, 0, 0, 1, kCivilian, 1, false},
        {"closed to civilians: object 259", 0, 0, 0, 0, 1, kObject259, 1, false},
        {"closed to civilians: dog", 0, 0, 0, 0, 1, kDog, 1, false},
        {"open: dog", 0, 0, 0, 0, 0, kDog, 1, true},
        {"open: other actor", 0, 0, 0, 0, 0, kOther, 1, false},
        {"type 1: civilian", 1, 0, 0, 0, 0, kCivilian, 1, true},
        {"type 1: rider", 1, 0, 0, 0, 0, Soldier(true), 1, false},
        {"type 1: object 259", 1, 0, 0, 0, 0, kObject259, 1, false},
        {"type 2: civilian", 2, 0, 0, 0, 0, kCivilian, 1, false},
        {"type 2: soldier", 2, 0, 0, 0, 0, Soldier(), 0, true},
        {"type 2: locked, PC with key", 2, 1, 1, 0, 0, Pc({28}), 1, true},
        {"type 5 without owner: dog", 5, 0, 0, 0, 0, kDog, 1, true},
        {"type 5 without owner: rider", 5, 0, 0, 0, 0, Soldier(true), 1, false},
        {"type 9: anyone", 9, 1, 0, 1, 1, kOther, 1, true},
    };
    for (const DoorCase& c : cases)
    {
        // A new door per row keeps flags from carrying over and leaves the owner unset.
        TFDoor door;
        door.type = c.type;
        door.pcLocked = c.pcLocked;
        door.pcMayUnlock = c.pcMayUnlock;
        door.closedToSoldiers = c.closedToSoldiers;
        door.closedToCivilians = c.closedToCivilians;
        EXPECT_EQ(door.CanPass(c.direction, c.actor, 0, 0, 1), c.expected) << c.what;
    }
}

TEST(Door, GeneralRulesComeFirst)
{
    TFDoor door;
    door.type = 8;
    // The last argument is the mode; the same call passes in mode 1.
    EXPECT_FALSE(door.CanPass(1, Pc(), 0, 0, 0)) << "a reinforcement point in mode 0";
    EXPECT_TRUE(door.CanPass(1, Pc(), 0, 0, 1));
    door.pcLocked = door.pcBarred = 1;
    door.pcMayUnlock = 1;
    EXPECT_FALSE(door.CanPass(1, Pc({28}), 0, 0, 1)) << "barred";
    // Both flags are cleared again so that the refusal below can come from enabled alone.
    door.pcLocked = door.pcBarred = 0;
    door.enabled = 0;
    EXPECT_FALSE(door.CanPass(1, Pc(), 0, 0, 1));
}

TEST(Door, OwnersDecideTheirDoors)
{
    TFFastFindGrid::ResetIdCounters();
    TFSectorBuilding store;
    TFDoor door;
    door.type = 4;
    door.owner = &store;
    // The door stays the same and just the building's type changes. Type 1 takes the horse but
    // neither the dog nor a mounted soldier, type 2 takes civilians but not soldiers, and type 3
    // asks a PC for ability 21.
    const struct
    {
        i32 buildingType;
        Actor actor;
        bool expected;
    } cases[] = {
        {-1, kHorse, true},  {1, kDog, false},       {1, kHorse, true},  {2, kCivilian, true},
        {2, Soldier(), false}, {3, Pc(), false},    {3, Pc({21}), true}, {1, Soldier(true), false},
    };
    for (const auto& c : cases)
    {
        store.buildingType = c.buildingType;
        EXPECT_EQ(door.CanPass(1, c.actor, 0, 0, 1), c.expected) << c.buildingType << " kind " << c.actor.kind;
    }

    // A full building turns away those entering, not those leaving.
    TFDoor entry;
    entry.type = 1;
    entry.owner = &store;
    store.capacity = 1;
    // A null entry is enough, since the count is what fills the single place. Direction 1 enters
    // and 0 leaves.
    store.occupants.Append(nullptr);
    EXPECT_FALSE(entry.CanPass(1, kCivilian, 0, 0, 1));
    EXPECT_TRUE(entry.CanPass(0, kCivilian, 0, 0, 1));

    TFSectorLift lift;
    // Still the type 4 door: with a lift as owner, the lift's type now decides.
    door.owner = &lift;
    lift.liftType = 2;
    EXPECT_TRUE(door.CanPass(1, kCivilian, 0, 0, 1));
    EXPECT_FALSE(door.CanPass(1, kDog, 0, 0, 1));
    lift.liftType = 3;
    EXPECT_FALSE(door.CanPass(1, Pc(), 0, 0, 1));
}

TEST(Door, BanksSwapBackAndConnectionsFollowSharedSectors)
{
    TFDoor door;
    door.pcLocked = 1;
    door.closedToCivilians = 1;
    // Slot 1 of the second bank trades places with closedToSoldiers. The swap exchanges values
    // rather than copying them, so a second one restores the start.
    door.secondBank[1] = 1;
    door.SwapFlagBanks();
    EXPECT_EQ(door.pcLocked, 0);
    EXPECT_EQ(door.closedToSoldiers, 1);
    door.SwapFlagBanks();
    EXPECT_EQ(door.pcLocked, 1);
    EXPECT_EQ(door.closedToCivilians, 1);
    EXPECT_EQ(door.closedToSoldiers, 0);

    TFSector a, b;
    TFDoor first, second;
    first.sectorA = second.sectorA = &a;
    first.sectorB = second.sectorB = &b;
    first.pointA = VXGeoPoint2D(0, 0);
    second.pointA = VXGeoPoint2D(3, 4);
    first.pointB = second.pointB = VXGeoPoint2D(10, 10);
    const size_t before = TFPassage::Connections().size();
    // The doors share both sectors, so two connections arise, one per sector. The cost is the
    // distance between the doors' points on that side: (0, 0) to (3, 4) gives 5.
    first.Connect(second);
    ASSERT_EQ(TFPassage::Connections().size(), before + 2);
    EXPECT_EQ(first.connectionsB.GetCount(), 1);
    EXPECT_EQ(first.connectionsA.GetCount(), 1);
    EXPECT_EQ((*first.connectionsA.GetAt(0))->cost, 5.0f);
    EXPECT_EQ((*first.connectionsA.GetAt(0))->door0, &second);
    // The shared list outlives this test, while its new entries refer to doors local to it.
    TFPassage::Connections().resize(before);

    EXPECT_FALSE(first.IsNearDoor(10, 31, &b)) << "21 away";
    // Measured from the point on b's side, (10, 10): 12 across and 16 down make exactly 20, which
    // still counts.
    EXPECT_TRUE(first.IsNearDoor(22, 26, &b)) << "20 away";
    EXPECT_FALSE(first.IsNearDoor(22, 26, &a));
}

// Two zones joined by one pair of lines, and a second pair in the first zone.
struct JumpFixture
{
    JumpFixture()
    {
        TFFastFindGrid::ResetIdCounters();
        high.motionArea = &walkway;
        low.motionArea = &meadow;
        Pair(a1, a2, VXGeoPoint2D(0, 0), 50, VXGeoPoint2D(0, 100), 0);
        Pair(b1, b2, VXGeoPoint2D(100, 0), 50, VXGeoPoint2D(100, 100), 10);
        for (TFJumpZone* z : {&high, &low})
            z->ComputeHeights();
    }
    // Links one takeoff with its landing in both directions. A line's owner is the area on the far
    // side, so the top line belongs to the meadow although its zone lies on the walkway. Heights
    // can be computed only once the pairs are in.
    void Pair(TFJumpLine& top, TFJumpLine& bottom, VXGeoPoint2D at, float h1, VXGeoPoint2D to, float h2)
    {
        top.segment = VXGeoSegment2D(at, VXGeoPoint2D(at.x + 20, at.y));
        bottom.segment = VXGeoSegment2D(to, VXGeoPoint2D(to.x + 20, to.y));
        top.firstHeight = h1;
        bottom.firstHeight = h2;
        top.zone = &high;
        bottom.zone = &low;
        high.jumpLines.push_back(&top);
        low.jumpLines.push_back(&bottom);
        top.partner = &bottom;
        bottom.partner = &top;
        top.owner = &meadow;
        bottom.owner = &walkway;
        passages.push_back(std::make_unique<TFJumpPassage>(&top, &bottom));
        top.passage = bottom.passage = passages.back().get();
    }

    TFSectorMotionArea walkway, meadow;
    TFJumpZone high, low;
    TFJumpLine a1, a2, b1, b2;
    // Declared last and therefore destroyed first, while the lines and sectors the passages were
    // built from still exist.
    std::vector<std::unique_ptr<TFJumpPassage>> passages;
};

TEST(JumpZone, HeightsMarkDeepDropsOnlyWithADeepZone)
{
    const struct
    {
        u8 highDeep, lowDeep;
        u8 expectA, expectB;
    } cases[] = {{0, 0, 0, 0}, {1, 0, 1, 0}, {0, 1, 1, 0}};
    for (const auto& c : cases)
    {
        JumpFixture f;
        f.high.deep = c.highDeep;
        f.low.deep = c.lowDeep;
        // The constructor has already computed heights once, so the flags are cleared to show what
        // the call below sets.
        f.a1.deepDrop = f.b1.deepDrop = 0;
        f.high.ComputeHeights();
        // A line's value is its partner's height minus its own: 0 - 50 here, 10 - 50 for the
        // second pair. A deep drop needs a value below -40 and a deep zone at either end.
        EXPECT_EQ(f.high.GetLineValue(&f.a1), -50.0f);
        EXPECT_EQ(f.high.GetLineValue(&f.b1), -40.0f) << "exactly -40 is no deep drop";
        EXPECT_EQ(f.a1.deepDrop, c.expectA);
        EXPECT_EQ(f.b1.deepDrop, c.expectB);
        EXPECT_EQ(f.low.GetLineValue(&f.a2), 50.0f);
    }
}

TEST(JumpZone, BestLineIsTheNearestUsableOne)
{
    JumpFixture f;
    Actor jumper = Pc({22});
    jumper.area = &f.meadow;
    // From the middle between both takeoffs to a point below the second line.
    EXPECT_EQ(f.high.FindBestJumpLine(jumper, VXGeoPoint2D(60, 0), VXGeoPoint2D(110, 100), 0), &f.b1);
    EXPECT_EQ(f.high.FindBestJumpLine(jumper, VXGeoPoint2D(60, 0), VXGeoPoint2D(60, 100), 0), &f.a1)
        << "equal costs: the first";
    Actor clumsy = Pc();
    clumsy.area = &f.meadow;
    EXPECT_EQ(f.high.FindBestJumpLine(clumsy, VXGeoPoint2D(60, 0), VXGeoPoint2D(60, 100), 0), nullptr);
    // The top lines are owned by the meadow, and an actor whose area is the walkway finds none
    // usable.
    jumper.area = &f.walkway;
    EXPECT_EQ(f.high.FindBestJumpLine(jumper, VXGeoPoint2D(60, 0), VXGeoPoint2D(60, 100), 0), nullptr);

    // A deep drop passes only while jumping (first hop) or by the default result.
    f.a1.deepDrop = 1;
    TFJumpPassage& p = *f.passages[0];
    // The third argument marks the first hop, where movement type 16 is required and the default
    // of 1 does not help. Without it, the fourth argument is the result.
    EXPECT_FALSE(p.CanPass(1, jumper, 1, 1, 0));
    jumper.movement = 16;
    EXPECT_TRUE(p.CanPass(1, jumper, 1, 0, 0));
    EXPECT_TRUE(p.CanPass(1, Pc({22}), 0, 1, 0));
    EXPECT_FALSE(p.CanPass(1, Pc({22}), 0, 0, 0));
    EXPECT_TRUE(p.CanPass(0, Pc({22}), 0, 0, 0)) << "the other way uses the other line";
    // The paired lines lie 100 apart on the ground; a further 200 is added for the jump.
    EXPECT_EQ(p.cost, 100.0f + 200.0f);
    EXPECT_EQ(f.meadow.doors.GetCount(), 2);
}

} // namespace
