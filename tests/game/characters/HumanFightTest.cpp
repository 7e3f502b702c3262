#include <gtest/gtest.h>

#include "OrderCodes.h"
#include "RecordBytes.h"
#include "TempDir.h"
#include "TestHuman.h"
#include "game/campaign/TFSaveGame.h"
#include "game/characters/TFOrder.h"
#include "game/elements/TFElementCoin.h"
#include "game/engine/SpriteTestData.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFJumpLine.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSectorLift.h"

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

namespace
{

// A human on flat ground, so that no slide follows the reaction.
struct HitCase
{
    u32 posture;
    u32 actionState;
    bool dead;
    bool knockedOut;
    std::vector<u32> light; // AddHitOrders
    std::vector<u32> heavy; // AddStrongHitOrders
};

// The reaction orders by posture group and action state: standing (idle, aiming, fighting),
// crouched, on its own (posture 2), fallen; awake, knocked out and dead.
TEST(HumanHits, ReactionOrdersByPostureStateAndCondition)
{
    const HitCase cases[] = {
        {1, 0, false, false, {40}, {44}},
        {1, 0, true, false, {41}, {41}},
        {1, 5, false, false, {111}, {114}},
        {1, 5, true, false, {112}, {112}},
        {1, 8, false, false, {104}, {102}},
        {1, 8, false, true, {104}, {107}},
        {1, 8, true, false, {105}, {105}},
        {14, 0, false, false, {40}, {44}},
        {10, 0, false, false, {42}, {46}},
        {10, 0, true, false, {43}, {43}},
        {2, 0, false, false, {}, {44}},
        {3, 0, false, false, {}, {}}, // a fallen human takes the hit lying: no order
        {13, 0, true, false, {}, {}},
    };
    for (const HitCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "posture " << c.posture << " state " << c.actionState << " dead "
                                          << c.dead << " knocked out " << c.knockedOut);
        for (bool heavy : {false, true})
        {
            TestHuman human;
            human.SetPosture(c.posture);
            human.SetActionState(c.actionState);
            human.life = c.dead ? 0 : 100;
            human.knockedOut = c.knockedOut ? 1 : 0;
            auto element = std::make_unique<TFSequenceElementGeneric>(1, 38, &human);
            if (heavy)
                human.AddStrongHitOrders(element.get());
            else
                human.AddHitOrders(element.get());
            EXPECT_EQ(OrderCodes(*element), heavy ? c.heavy : c.light) << (heavy ? "heavy" : "light");
        }
    }
}

// A human hit on a lift (postures 4 and 5) falls to the ground under it and stops riding: the lift
// counts him out once, so one who rides on with him is still counted and the lift does not leave
// as if empty.
TEST(HumanHits, OneWhoFallsFromALiftLeavesItsOtherRiderCounted)
{
    for (u32 posture : {4u, 5u})
    {
        SCOPED_TRACE(::testing::Message() << "posture " << posture);
        TFSectorLift lift;
        TestHuman human, other;
        human.GetPlacement().sector = &lift;
        human.GetPlacement().SetMapPoint(VXGeoPoint2D(120, 340));
        human.SetPosture(posture);
        lift.CountOccupantB(&human, true);
        lift.CountOccupantA(&other, true);
        auto element = std::make_unique<TFSequenceElementGeneric>(1, 38, &human);
        human.AddHitOrders(element.get());
        ASSERT_EQ(OrderCodes(*element), std::vector<u32>{300});
        const VXGeoVector3D fall = element->GetOrders().front()->point3D; // no floor: the ground
        EXPECT_EQ(std::tuple(fall.x, fall.y, fall.z), std::tuple(120.0f, 340.0f, 0.0f));
        EXPECT_EQ(lift.riders, 1);
        EXPECT_EQ(lift.callA, 1) << "the other rider's call stands";
    }
}

// Links are made both ways, count as the fight word the engine reads, and letting go of them
// frees both sides; a third fighter keeps its own link when one of its opponents is released.
TEST(HumanFightLinks, LinksAreMutualAndReleasedOnBothSides)
{
    TestHuman a, b, c;
    EXPECT_EQ(a.GetFightWord(), 0u);
    EXPECT_TRUE(a.AddLink(&b, nullptr));
    EXPECT_TRUE(b.AddLink(&a, nullptr));
    EXPECT_FALSE(a.AddLink(&b, nullptr)) << "a second link to the same opponent";
    EXPECT_TRUE(c.AddLink(&b, nullptr));
    EXPECT_TRUE(b.AddLink(&c, nullptr));
    EXPECT_EQ(a.GetFightWord(), 1u);
    EXPECT_EQ(b.GetFightWord(), 2u);
    EXPECT_EQ(b.GetOpponent(), &c) << "the newest link comes first";
    // Asking for a known opponent again makes it the current one.
    b.AddLink(&a, nullptr);
    EXPECT_EQ(b.GetOpponent(), &a);

    a.ReleaseLinks();
    EXPECT_EQ(a.GetFightWord(), 0u);
    EXPECT_FALSE(b.IsLinked(&a));
    EXPECT_TRUE(b.IsLinked(&c));
    EXPECT_TRUE(c.IsLinked(&b));

    // Removing is one-sided: each caller removes both ends.
    EXPECT_TRUE(b.RemoveLink(&c));
    EXPECT_FALSE(b.RemoveLink(&c));
    EXPECT_EQ(b.GetFightWord(), 0u);
    EXPECT_TRUE(c.IsLinked(&b));
    EXPECT_TRUE(c.RemoveLink(&b));
    EXPECT_EQ(c.GetFightWord(), 0u);
}

// A saved fight link or strike candidate names its human by serial: read against a level where
// that serial names the human, it comes back; where it names nothing or a coin, the record is
// refused rather than kept with an empty entry that the next fight step would follow.
TEST(HumanFightLinks, ASavedLinkOrCandidateToNoHumanIsRefused)
{
    TempDir dir;
    TFSequenceManager manager;
    const u32 firstSerial = TFElement::SerialCounter();
    TestHuman fighter, opponent;
    TFElement::SerialCounter() = opponent.serial;
    TFElementCoin coin(nullptr);
    TFElement::SerialCounter() = std::max(TFElement::SerialCounter(), firstSerial + 2);
    const std::vector<TFElement*> level = {&fighter, &opponent}, empty = {&fighter},
                                  coinInstead = {&fighter, &coin};
    const std::vector<TFElement*>* kept = TFElement::ReferenceList();
    for (const bool link : {true, false})
    {
        SCOPED_TRACE(link ? "fight link" : "strike candidate");
        fighter.links.clear();
        fighter.strikeCandidates.clear();
        if (link)
            fighter.links.push_back({&opponent, nullptr});
        else
            fighter.strikeCandidates.push_back(&opponent);
        TFElement::ReferenceList() = &level;
        auto transfer = [](TFElementActorHuman& human)
        {
            return [&human](VXFile& f)
            {
                f.SetVersion(TFSaveGame::kArchiveVersion);
                return human.Serialize(f);
            };
        };
        const std::string bytes = SaveToBytes(dir, transfer(fighter));
        ASSERT_FALSE(bytes.empty());
        for (const std::vector<TFElement*>* list : {&level, &empty, &coinInstead})
        {
            TFElement::ReferenceList() = list;
            TestHuman back;
            const bool read = LoadFromBytes(dir, bytes, transfer(back));
            EXPECT_EQ(read, list == &level) << (list == &empty ? "no element" : "a coin");
            if (list == &level)
                EXPECT_EQ(link ? back.GetOpponent() : back.strikeCandidates.at(0), &opponent);
        }
    }
    TFElement::ReferenceList() = kept;
}

// Where a fighter attacks from across a passage: the point of the passage nearest to it, held
// to the passage's ends; a passage of no length gives its start rather than no point at all.
TEST(HumanFightLinks, AttackPointAlongThePassage)
{
    struct Case
    {
        VXGeoPoint2D from, to; // the passage
        VXGeoPoint2D fighter;
        VXGeoPoint2D expected;
    } cases[] = {
        {{100, 100}, {200, 100}, {150, 140}, {150, 100}},
        {{100, 100}, {200, 100}, {60, 90}, {100, 100}},
        {{100, 100}, {200, 100}, {260, 90}, {200, 100}},
        {{100, 100}, {100, 100}, {150, 140}, {100, 100}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "fighter (" << c.fighter.x << ", " << c.fighter.y << ")");
        TestHuman fighter, opponent;
        fighter.sprite = std::make_unique<TFSprite>(&fighter);
        fighter.GetPlacement().SetMapPoint(c.fighter);
        TFJumpLine line;
        line.segment = VXGeoSegment2D(c.from, c.to);
        VXGeoPoint2D out(-1, -1);
        ASSERT_TRUE(fighter.ComputeAttackPoint(out, &opponent, &line));
        EXPECT_EQ(out, c.expected);
    }
}

} // namespace

// A fighter out of breath plays his animation, then holds its pose while his fatigue falls by 5
// a tick; reaching the animation's finishing point does not end the order: only once his
// fatigue is gone does the animation run on to its cycle end, which ends it.
TEST(HumanCatchBreath, ThePoseIsHeldUntilTheFatigueIsGone)
{
    TempDir dir;
    SpriteDataFolder data(dir.Path(), 4);
    // Three frames of one tick each, the last the finishing point.
    data.Script("Data\\Characters\\panting.tfs",
                {DirectionalProfile("Panting", {Sequence(1, 0, 1), Sequence(101, 0, 3, 1, 0, 2)})});
    TestHuman human;
    human.GetSprite()->SetScriptProfile(0, "panting", "Panting", 0);
    human.GetPlacement().SetMapPoint(VXGeoPoint2D(200, 200));
    human.SetPostureAndActionState(1, 7);
    human.fatigue = 60;
    TFOrder order;
    order.code = 101;
    human.newOrder = 1;
    std::vector<u32> statuses;
    std::vector<u16> fatigue;
    for (int tick = 0; tick < 40 && (statuses.empty() || statuses.back() != 3); ++tick)
    {
        statuses.push_back(human.UpdateActionState(&order));
        human.newOrder = 0;
        fatigue.push_back(human.fatigue);
    }
    ASSERT_EQ(statuses.back(), 3u) << "the order never ended";
    for (size_t i = 0; i + 1 < fatigue.size(); ++i)
        EXPECT_EQ(fatigue[i], i < 12 ? 55 - 5 * i : 0) << "tick " << i;
    // Out of breath for 12 ticks, 60 at 5 a tick; the cycle's end comes right after.
    EXPECT_GE(statuses.size(), 12u);
    EXPECT_LE(statuses.size(), 13u);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 0u), 0) << "the finishing point ended the order";
    EXPECT_TRUE(std::all_of(statuses.begin() + 1, statuses.end() - 1, [](u32 s) { return s == 2; }))
        << "the pose is held";
    EXPECT_EQ(statuses.back(), 3u);
}
