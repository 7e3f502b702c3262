#include "game/campaign/TFRandom.h"
#include "game/characters/TFOrder.h"
#include "game/elements/TFElementActor.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFDoor.h"
#include "game/world/TFSightObstacle.h"
#include "game/world/TFBondLine.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorLift.h"

#include "game/engine/SpriteTestData.h"
#include "game/world/support/GridLevelLoader.h"
#include "tools/DemoGrid.h"

#include "TempDir.h"
#include "game/campaign/TFArchiveVersion.h"
#include "game/campaign/TFSaveGame.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Every animation the actor-level orders play: a few frames each, the walks with a stride so
// that the transitions have lengths.
std::vector<TFSpriteScriptSequence> WalkerAnimations()
{
    std::vector<TFSpriteScriptSequence> out;
    for (u16 a : {0, 1, 2, 3, 4, 8, 9, 11, 12, 13, 15, 17, 18, 50, 51, 81, 82, 83, 84})
        out.push_back(Sequence(a, a % 8, 3, 1));
    for (u16 a : {5, 6, 7, 10, 16, 35})
        out.push_back(Sequence(a, a % 8, 4, 1, 2));
    return out;
}

class TestActor : public TFElementActor
{
public:
    explicit TestActor(u32 kindWord = ElementActor) : TFElementActor(kindWord)
    {
        sprite->SetScriptProfile(0, "walker", "Walker", 0);
        GetPlacement().SetMapPoint(VXGeoPoint2D(100, 100));
        GetPlacement().layer = 0;
        SetPostureAndActionState(1, 0);
    }
    // It stands for a character, and only characters live.
    bool IsDead() const override { return false; }
    using TFElementActor::CrossBonds;
};

class ActorTest : public ::testing::Test
{
protected:
    ActorTest() : data(dir.Path(), 16)
    {
        data.Script("Data\\Characters\\walker.tfs", {DirectionalProfile("Walker", WalkerAnimations())});
    }

    // Runs ticks of the actor and the manager until the predicate holds (at most `limit` ticks);
    // the number of ticks it took.
    template <typename F> int TickUntil(TFElementActor& actor, F done, int limit = 500)
    {
        for (int t = 1; t <= limit; ++t)
        {
            manager.StartPendingElements();
            actor.Update();
            if (done())
                return t;
        }
        return -1;
    }

    // The demo level's grid, written and read back as the game reads it.
    void LoadDemoGrid(TFFastFindGrid& grid)
    {
        grid.SetSize(grid::kDemoWidthCells, grid::kDemoHeightCells);
        ChunkWriter w;
        grid::GridWriter::WriteLevel(w, grid::DemoLevel());
        LoadGridFile(grid, dir.Write("level.bin", ToBytes(w)));
    }

    static std::vector<u32> Codes(const TFSequenceElement* element)
    {
        std::vector<u32> out;
        for (const TFOrder* o : element->GetOrders())
            out.push_back(o->code);
        return out;
    }

    TFSequenceElementGeneric* Wait(TFElementActor& actor, u32 ticks)
    {
        auto* wait = new TFSequenceElementGeneric(1, 160, &actor);
        wait->SetParam(2, ticks);
        return wait;
    }

    TempDir dir;
    SpriteDataFolder data;
    TFSequenceManager manager;
};
} // namespace

TEST_F(ActorTest, TransitionOrdersComeBeforeTheElementsOwn)
{
    TestActor actor;
    TFSequenceElementGeneric* wait = Wait(actor, 3);
    manager.LaunchElement(wait);
    manager.StartPendingElements();
    ASSERT_EQ(actor.currentElement, wait);
    // Relaxed standing: the wait needs action state 1, reached through orders 3 and 4.
    EXPECT_EQ(Codes(wait), (std::vector<u32>{3, 4, 0}));
    EXPECT_EQ(wait->startActionState, 1u);
    EXPECT_EQ(actor.currentOrder, wait->GetOrders().front());
}

TEST_F(ActorTest, AWaitEndsOneTickAfterItsCounterRunsOut)
{
    TestActor actor;
    TFSequenceElementGeneric* wait = Wait(actor, 4);
    manager.LaunchElement(wait);
    manager.StartPendingElements();
    ASSERT_EQ(actor.waitCounter, 4u);
    // Only the idle order is left: the wait alone decides when the element ends.
    while (wait->GetOrders().size() > 1)
    {
        delete wait->GetOrders().front();
        wait->GetOrders().erase(wait->GetOrders().begin());
    }
    int ticks = 0;
    while (wait->state == ElementStateRunning && ticks < 20)
    {
        actor.Update();
        ++ticks;
    }
    EXPECT_EQ(wait->state, ElementStateDone);
    EXPECT_EQ(ticks, 5) << "four ticks of counting and one at zero";
}

TEST_F(ActorTest, AHeldActorIdlesNotUntilAnElementIsOffered)
{
    TestActor actor;
    actor.Hold();
    for (int i = 0; i < 3; ++i)
    {
        manager.StartPendingElements();
        actor.Update();
    }
    EXPECT_EQ(actor.currentElement, nullptr);
    EXPECT_EQ(actor.idleElement, nullptr);
    EXPECT_TRUE(manager.GetPendingElements().empty());

    actor.SetActionState(1);
    TFSequenceElementGeneric* wait = Wait(actor, 1);
    manager.LaunchElement(wait);
    manager.StartPendingElements();
    EXPECT_EQ(actor.held, 0);
    EXPECT_EQ(actor.currentElement, wait);
}

TEST_F(ActorTest, WithNothingToDoTheActorIdles)
{
    TestActor actor;
    manager.StartPendingElements();
    actor.Update();
    ASSERT_NE(actor.idleElement, nullptr);
    EXPECT_EQ(actor.currentElement, actor.idleElement);
    EXPECT_EQ(actor.idleElement->priority, 9u);
    EXPECT_EQ(actor.GetCurrentActionCode(), 161u);
    // Relaxed standing: the idle element stands up (orders 3 and 4) before its idle order.
    EXPECT_GT(TickUntil(actor, [&] { return actor.currentOrder && actor.currentOrder->code == 0 &&
                                             actor.GetActionState() == 1; }),
              0);
    EXPECT_EQ(actor.GetPosture(), 1u);
}

// The idle order turns into a fidget (order 1) one cycle in ten: a seeded run fidgets at the
// same ticks again.
TEST_F(ActorTest, ASeededRunReplaysTheIdleFidgets)
{
    TestActor first, second;
    auto run = [&](TestActor& actor)
    {
        TFRandom::Seed(1234);
        std::string trace;
        for (int t = 0; t < 300; ++t)
        {
            manager.StartPendingElements();
            actor.Update();
            trace += actor.currentOrder ? std::to_string(actor.currentOrder->code) + " " : "- ";
        }
        return trace;
    };
    const std::string trace = run(first);
    EXPECT_NE(trace.find(" 1 "), std::string::npos) << trace;
    EXPECT_EQ(run(second), trace);
}

TEST_F(ActorTest, OffersAreTakenQueuedInterruptingOrReplacing)
{
    struct Case
    {
        u32 running, offered;
        u32 offeredState, oldState;
        bool offeredCurrent;
    };
    for (const Case& c : {Case{2, 2, ElementStateStopped, ElementStateRunning, false},
                          Case{0, 10, ElementStateQueued, ElementStateRunning, false},
                          Case{2, 3, ElementStateRunning, ElementStateQueued, true},
                          Case{1, 2, ElementStateRunning, ElementStateCancelled, true}})
    {
        TestActor actor;
        actor.SetActionState(1);
        TFSequenceElementGeneric* first = Wait(actor, 50);
        first->priority = c.running;
        manager.LaunchElement(first);
        manager.StartPendingElements();
        ASSERT_EQ(actor.currentElement, first);
        TFSequenceElementGeneric* second = Wait(actor, 50);
        second->priority = c.offered;
        manager.LaunchElement(second);
        manager.StartPendingElements();
        EXPECT_EQ(second->state, c.offeredState) << c.running << " vs " << c.offered;
        EXPECT_EQ(first->state, c.oldState) << c.running << " vs " << c.offered;
        EXPECT_EQ(actor.currentElement == second, c.offeredCurrent) << c.running << " vs " << c.offered;
        actor.CancelActions(0);
        manager.DeleteAll();
    }
}

// Like a soldier's mind, it may stop everything it does as soon as it hears that its running
// element ended.
class StoppingActor : public TestActor
{
public:
    void OnElementEnded(TFSequenceElement* element) override
    {
        TestActor::OnElementEnded(element);
        if (stopOnEnd && element == watched)
            CancelActions(0);
    }
    TFSequenceElement* watched = nullptr;
    bool stopOnEnd = false;
};

// An element interrupted by another waits behind it and comes back when it ends, unless the actor
// stopped its actions on hearing of that end: then it must not come back to displace what the
// actor does next.
TEST_F(ActorTest, StoppingOnAnEndAlsoCancelsWhatWaitedBehindTheEndedElement)
{
    for (const bool stop : {false, true})
    {
        StoppingActor actor;
        actor.SetActionState(1);
        TFSequenceElementGeneric* first = Wait(actor, 50);
        first->priority = 2;
        manager.LaunchElement(first);
        manager.StartPendingElements();
        TFSequenceElementGeneric* second = Wait(actor, 50);
        second->priority = 3;
        manager.LaunchElement(second);
        manager.StartPendingElements();
        ASSERT_EQ(actor.currentElement, second);
        ASSERT_EQ(first->state, ElementStateQueued);
        actor.watched = second;
        actor.stopOnEnd = stop;
        second->SetState(ElementStateDone, 0);
        manager.StartPendingElements();
        EXPECT_EQ(first->state, stop ? ElementStateCancelled : ElementStateRunning) << stop;
        EXPECT_EQ(actor.currentElement == first, !stop) << stop;
        actor.stopOnEnd = false;
        actor.CancelActions(0);
        manager.DeleteAll();
    }
}

TEST_F(ActorTest, ActionCodesWithoutOrdersEndAtOnce)
{
    TestActor actor;
    actor.SetActionState(1);
    auto* nothing = new TFSequenceElement(1, 99, &actor);
    nothing->priority = 5;
    manager.LaunchElement(nothing);
    manager.StartPendingElements();
    EXPECT_EQ(nothing->state, ElementStateDone);
    EXPECT_EQ(actor.currentElement, nullptr);
}

TEST_F(ActorTest, ScriptedAnimationsPlayOnceAndUnknownOrdersStop)
{
    TestActor actor;
    auto* play = new TFSequenceElementGeneric(1, 164, &actor);
    play->SetParam(21, 13);
    play->priority = 5;
    manager.LaunchElement(play);
    manager.StartPendingElements();
    ASSERT_EQ(Codes(play), (std::vector<u32>{284}));
    EXPECT_GT(TickUntil(actor, [&] { return play->state != ElementStateRunning; }), 1);
    EXPECT_EQ(play->state, ElementStateDone);
    EXPECT_EQ(actor.GetSprite()->GetAnimation(), 13u);

    TFOrder odd;
    odd.code = 9999;
    EXPECT_EQ(actor.UpdateActionState(&odd), OrderStop);
    actor.Hold();
    EXPECT_EQ(actor.UpdateActionState(&odd), OrderRunning) << "a held actor does nothing";
    actor.held = 0;
    EXPECT_EQ(actor.UpdateActionState(nullptr), OrderAdvance);
}

// The orders played in place set the posture and action state as their animation starts or as it
// ends, never the other way round; outside a walk the stops play where the actor stands.
TEST_F(ActorTest, InPlaceOrdersSetTheirStanceAtTheStartOrAtTheEnd)
{
    struct Stance
    {
        u32 posture, state;
        bool operator==(const Stance&) const = default;
    };
    constexpr Stance kUntouched{6, 5};
    const struct
    {
        u32 code;
        Stance started, ended;
    } cases[] = {
        {2, kUntouched, {1, 0}},  {3, {1, 0}, {1, 0}},    {4, kUntouched, {1, 1}},  {8, kUntouched, {1, 0}},
        {12, kUntouched, {1, 0}}, {13, kUntouched, {10, 0}}, {17, kUntouched, {10, 0}}, {18, kUntouched, {1, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        TestActor actor;
        actor.SetPostureAndActionState(kUntouched.posture, kUntouched.state);
        const VXGeoPoint2D at = actor.GetPlacement().mapPoint;
        TFOrder order;
        order.code = c.code;
        ASSERT_EQ(actor.UpdateActionState(&order), static_cast<u32>(TF_PLAY_STARTED));
        EXPECT_EQ((Stance{actor.GetPosture(), actor.GetActionState()}), c.started);
        u32 r = TF_PLAY_RUNNING;
        for (int t = 0; t < 50 && r != TF_PLAY_FINISHED && r != TF_PLAY_CYCLE_ENDED; ++t)
        {
            EXPECT_EQ((Stance{actor.GetPosture(), actor.GetActionState()}), c.started) << "before the end, tick " << t;
            r = actor.UpdateActionState(&order);
        }
        ASSERT_TRUE(r == TF_PLAY_FINISHED || r == TF_PLAY_CYCLE_ENDED) << r;
        EXPECT_EQ((Stance{actor.GetPosture(), actor.GetActionState()}), c.ended);
        EXPECT_EQ(actor.GetPlacement().mapPoint.x, at.x);
        EXPECT_EQ(actor.GetPlacement().mapPoint.y, at.y);
    }
    // The idle stand answers 1 as it starts and runs on after that, whatever its animation does.
    TestActor idle;
    TFOrder stand;
    stand.code = 0;
    EXPECT_EQ(idle.UpdateActionState(&stand), 1u);
    EXPECT_EQ((Stance{idle.GetPosture(), idle.GetActionState()}), (Stance{1, 1}));
    for (int t = 0; t < 20; ++t)
        EXPECT_EQ(idle.UpdateActionState(&stand), static_cast<u32>(OrderRunning)) << t;
}

TEST_F(ActorTest, AFreeWalkIsWalkedStraightAndEndsStanding)
{
    TestActor actor;
    auto* walk = new TFSequenceElementMovement(1, 20, &actor, 6, VXGeoPoint2D(160, 100), nullptr, 0.0f, 0);
    manager.LaunchElement(walk);
    manager.StartPendingElements();
    ASSERT_EQ(actor.currentElement, walk);
    EXPECT_EQ(walk->actionCode, 22u) << "a direct walk";
    const std::vector<u32> codes = Codes(walk);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front(), 5u) << "the start transition first";
    EXPECT_EQ(codes.back(), 8u) << "the stop last";
    const int ticks = TickUntil(actor, [&] { return walk->state != ElementStateRunning; });
    ASSERT_GT(ticks, 0);
    EXPECT_EQ(walk->state, ElementStateDone);
    EXPECT_NEAR(actor.GetPlacement().mapPoint.x, 160.0f, 0.5f);
    EXPECT_EQ(actor.GetPosture(), 1u);
    EXPECT_EQ(actor.GetActionState(), 0u);
}

// An NPC's walk that stops short of its goal ends its stop distance short, once: the walk up to
// the stop step already stands that far back, so it keeps no radius of its own.
TEST_F(ActorTest, AWalkWithAStopDistanceEndsThatFarShortOnce)
{
    for (float stop : {0.0f, 20.0f, 45.0f})
    {
        TestActor actor(ElementNPC);
        auto* walk = new TFSequenceElementMovement(1, 20, &actor, 6, VXGeoPoint2D(260, 100), nullptr, stop, 0);
        manager.LaunchElement(walk);
        manager.StartPendingElements();
        ASSERT_EQ(Codes(walk).back(), 8u) << stop;
        for (size_t i = 0; i + 1 < walk->GetOrders().size(); ++i)
            EXPECT_EQ(walk->GetOrders()[i]->value, 0.0f) << stop << " order " << i;
        EXPECT_EQ(walk->GetOrders().back()->value, stop);
        ASSERT_GT(TickUntil(actor, [&] { return walk->state != ElementStateRunning; }), 0) << stop;
        EXPECT_NEAR(actor.GetPlacement().mapPoint.x, 260.0f - stop, 3.0f) << stop;
    }
}

// A script's freeze holds the walk where the actor stands; freed, the same walk goes on to its end.
TEST_F(ActorTest, AFrozenActorHoldsItsWalkUntilFreed)
{
    TestActor actor;
    auto* walk = new TFSequenceElementMovement(1, 20, &actor, 6, VXGeoPoint2D(160, 100), nullptr, 0.0f, 0);
    manager.LaunchElement(walk);
    manager.StartPendingElements();
    ASSERT_EQ(actor.currentElement, walk);
    for (int t = 0; t < 5; ++t)
        actor.Update();
    actor.freezeFlag = 1;
    const VXGeoPoint2D held = actor.GetPlacement().mapPoint;
    const TFOrder* order = actor.currentOrder;
    EXPECT_EQ(TickUntil(actor, [&] { return walk->state != ElementStateRunning; }, 200), -1);
    EXPECT_EQ(actor.GetPlacement().mapPoint, held);
    EXPECT_EQ(actor.currentOrder, order);
    EXPECT_EQ(actor.currentElement, walk);

    actor.freezeFlag = 0;
    ASSERT_GT(TickUntil(actor, [&] { return walk->state != ElementStateRunning; }), 0);
    EXPECT_EQ(walk->state, ElementStateDone);
    EXPECT_NEAR(actor.GetPlacement().mapPoint.x, 160.0f, 0.5f);
}

TEST_F(ActorTest, InterruptingARunningWalkMakesItARun)
{
    TestActor actor;
    auto* walk = new TFSequenceElementMovement(1, 20, &actor, 6, VXGeoPoint2D(160, 100), nullptr, 0.0f, 0);
    manager.LaunchElement(walk);
    manager.StartPendingElements();
    ASSERT_EQ(actor.currentElement, walk);
    actor.Update();
    actor.InterruptCurrentAction();
    EXPECT_EQ(walk->walkStyle, 10u) << "a second click on the ground runs";
    EXPECT_NE(walk->flags & 0x8000u, 0u);
}

TEST_F(ActorTest, ApproachingAnotherRaisesTheRadiusToFour)
{
    TestActor actor, other;
    other.GetPlacement().SetMapPoint(VXGeoPoint2D(200, 120));
    auto* approach = new TFSequenceElementMovement(1, 21, &actor, 6, &other, 1.0f, 0);
    manager.LaunchElement(approach);
    manager.StartPendingElements();
    EXPECT_FLOAT_EQ(actor.arrivalDistance, 4.0f);
    EXPECT_EQ(actor.moveToPoint, 0);
    EXPECT_EQ(actor.pursuitTarget, &other);

    // Approaching oneself arrives at once.
    TestActor lone;
    auto* self = new TFSequenceElementMovement(1, 21, &lone, 6, &lone, 1.0f, 0);
    manager.LaunchElement(self);
    manager.StartPendingElements();
    EXPECT_EQ(self->state, ElementStateDone);
}

// A follower whose target walks away plans again with its walk's own style, whatever order (a
// start transition, a stop) it is playing then.
TEST_F(ActorTest, AFollowerPlansAgainWithItsWalkStyle)
{
    for (u32 playing : {5u, 8u})
    {
        TestActor actor, other;
        other.GetPlacement().SetMapPoint(VXGeoPoint2D(200, 120));
        manager.LaunchElement(new TFSequenceElementMovement(1, 21, &actor, 6, &other, 1.0f, 0));
        manager.StartPendingElements();
        manager.StartPendingElements(); // the pursuit's walk
        ASSERT_NE(actor.currentElement, nullptr);
        other.GetPlacement().SetMapPoint(VXGeoPoint2D(400, 300));
        actor.waitCounter = 0;
        TFOrder order;
        order.code = playing;
        order.point = VXGeoPoint2D(200, 120);
        actor.PlayActionAnimation(&order, nullptr, playing, 5);
        const TFSequence* again = manager.GetRunningSequences().back();
        const auto* walk = dynamic_cast<const TFSequenceElementMovement*>(again->elements.back());
        ASSERT_NE(walk, nullptr) << playing;
        EXPECT_EQ(walk->destination, VXGeoPoint2D(400, 300)) << playing;
        EXPECT_EQ(walk->walkStyle, 6u) << playing;
    }
}

TEST_F(ActorTest, SaveRoundTripsAreByteIdentical)
{
    TestActor actor;
    actor.SetActionState(1);
    TFSequenceElementGeneric* wait = Wait(actor, 30);
    manager.LaunchElement(wait);
    manager.StartPendingElements();
    for (int i = 0; i < 3; ++i)
        actor.Update();
    actor.pathPoints = {VXGeoPoint2D(1, 2), VXGeoPoint2D(3, 4)};
    actor.targetPoint = VXGeoPoint2D(7, 8);
    actor.stateByteD = 4;
    actor.freezeFlag = 1;

    auto save = [&](TFElementActor& who, const std::string& name) {
        VXFile file;
        EXPECT_EQ(file.Open(dir / name, VXFILE_WRITE), VXFILE_OK);
        file.SetVersion(40);
        EXPECT_TRUE(who.Serialize(file));
        EXPECT_EQ(file.Close(), VXFILE_OK);
        return TempDir::Read(dir / name);
    };
    const std::string first = save(actor, "a.sav");

    // The loaded actor finds its element and order again once the references are resolved.
    TFElement::SerialCounter() = actor.serial; // the same creation serial, as a reloaded level gives
    TestActor loaded;
    loaded.pathPoints = {VXGeoPoint2D(9, 9)}; // a route of its own, which the saved one replaces
    {
        VXFile file;
        ASSERT_EQ(file.Open(dir / "a.sav", VXFILE_READ), VXFILE_OK);
        file.SetVersion(40);
        ASSERT_TRUE(loaded.Serialize(file));
    }
    manager.ResolvePointers();
    EXPECT_EQ(loaded.currentElement, wait);
    EXPECT_EQ(loaded.currentOrder, actor.currentOrder);
    EXPECT_EQ(loaded.waitCounter, actor.waitCounter);
    EXPECT_EQ(loaded.pathPoints.size(), 2u);
    EXPECT_EQ(loaded.freezeFlag, 1);
    EXPECT_EQ(save(loaded, "b.sav"), first);

    // A cut record fails the load.
    std::string cut = first;
    TestActor broken;
    VXFile file;
    ASSERT_EQ(file.Open(dir.Write("cut.sav", cut.substr(0, cut.size() / 2)), VXFILE_READ), VXFILE_OK);
    file.SetVersion(40);
    EXPECT_FALSE(broken.Serialize(file));
    manager.ResolvePointers();
}

// A door crossing under way keeps the side it started from; a file older than that field keeps
// side 0, and a side other than 0 or 1 is a broken record.
TEST_F(ActorTest, TheSideOfADoorCrossingUnderWayIsSaved)
{
    TestActor actor;
    struct Case
    {
        u32 version;
        u8 saved, loaded;
        bool read;
    };
    for (const Case c : {Case{TFSaveGame::kArchiveVersion, 1, 1, true},
                         Case{ArchiveAfterimageMaskAndPartners - 1, 1, 0, true},
                         Case{TFSaveGame::kArchiveVersion, 2, 0, false}})
    {
        SCOPED_TRACE(c.version);
        actor.doorSide = c.saved;
        {
            VXFile file;
            ASSERT_EQ(file.Open(dir / "door.sav", VXFILE_WRITE), VXFILE_OK);
            file.SetVersion(c.version);
            ASSERT_TRUE(actor.Serialize(file));
        }
        TFElement::SerialCounter() = actor.serial;
        TestActor loaded;
        VXFile file;
        ASSERT_EQ(file.Open(dir / "door.sav", VXFILE_READ), VXFILE_OK);
        file.SetVersion(c.version);
        EXPECT_EQ(loaded.Serialize(file), c.read);
        if (c.read)
            EXPECT_EQ(loaded.doorSide, c.loaded);
    }
}

TEST_F(ActorTest, ACheckpointMissedCancelsTheRestOfTheSequence)
{
    struct Case
    {
        float offset;
        u32 checkpointState, nextState;
    };
    for (const Case& c : {Case{20.0f, ElementStateCancelled, ElementStateCancelled},
                          Case{12.0f, ElementStateDone, ElementStateRunning}})
    {
        TestActor actor;
        auto* sequence = new TFSequence;
        auto* checkpoint = new TFSequenceElementMovement(1, 2, &actor, nullptr, VXGeoPoint2D(100 + c.offset, 100),
                                                         nullptr, 10.0f, 0);
        checkpoint->priority = 5;
        checkpoint->AddToSequence(sequence);
        TFSequenceElementGeneric* after = Wait(actor, 40);
        after->level = 2;
        after->AddToSequence(sequence);
        manager.Launch(sequence);
        manager.StartPendingElements();
        EXPECT_EQ(checkpoint->state, c.checkpointState) << c.offset;
        EXPECT_EQ(after->state, c.nextState) << c.offset;
        actor.CancelActions(0);
        manager.DeleteAll();
    }
}

// A generic turn faces its point parameter, or its direction parameter when the point is (0, 0);
// a generic beam puts the actor on its point.
TEST_F(ActorTest, TurnsAndBeamsTakeTheirPointParameter)
{
    const struct
    {
        u32 code;
        VXGeoPoint2D point;
        u32 direction;
        u16 facing;
    } turns[] = {
        {26, {100, 200}, 3, VXGeoVector2D(0, 100).GetDirection16(0.57357645f)},
        {28, {40, 100}, 3, VXGeoVector2D(-60, 0).GetDirection16(0.57357645f)},
        {26, {0, 0}, 21, 5},
    };
    for (const auto& c : turns)
    {
        TestActor actor;
        auto* turn = new TFSequenceElementGeneric(1, c.code, &actor);
        if (c.point.x != 0.0f || c.point.y != 0.0f)
            turn->SetParamPoint(8, c.point);
        turn->SetParam(0, c.direction);
        manager.LaunchElement(turn);
        manager.StartPendingElements();
        EXPECT_EQ(actor.GetPlacement().targetDirection, c.facing) << c.point.x << "," << c.point.y;
        actor.CancelActions(0);
        manager.DeleteAll();
    }

    TFFastFindGrid::ResetIdCounters();
    TFFastFindGrid grid;
    LoadDemoGrid(grid);
    TestActor actor;
    actor.grid = &grid;
    auto* beam = new TFSequenceElementGeneric(1, 24, &actor);
    beam->SetParamPoint(8, VXGeoPoint2D(500, 800));
    manager.LaunchElement(beam);
    EXPECT_EQ(actor.GetPlacement().mapPoint, VXGeoPoint2D(500, 800));
    // The beam is over at once: its sequence does not wait on it for ever.
    EXPECT_EQ(beam->state, ElementStateDone);
    EXPECT_TRUE(beam->sequence && beam->sequence->IsFinished());
    actor.CancelActions(0);
    manager.DeleteAll();
    TFTacticLists::Clear();
}

// A door crossing asks the door first: a door that lets the walker through gets its steps, one
// that has closed (disabled, or shut to its kind) since the route was planned refuses the crossing.
TEST_F(ActorTest, ADoorThatHasClosedRefusesTheCrossing)
{
    TFSector near, far;
    const struct
    {
        u8 enabled, closedToCivilians;
        bool crosses;
    } cases[] = {{1, 0, true}, {0, 0, false}, {1, 1, false}};
    for (const auto& c : cases)
    {
        TFDoor gate;
        gate.type = 0;
        gate.enabled = c.enabled;
        gate.closedToCivilians = c.closedToCivilians;
        gate.sectorA = &near;
        gate.sectorB = &far;
        gate.pointA = VXGeoPoint2D(100, 120);
        gate.position = VXGeoPoint2D(100, 140);
        gate.pointB = VXGeoPoint2D(100, 160);
        TestActor actor;
        actor.kind = ElementCivilian;
        actor.GetPlacement().sector = &near;
        auto* crossing = new TFSequenceElementMovement(1, 19, &actor, 6, 0);
        crossing->passage = &gate;
        manager.LaunchElement(crossing);
        manager.StartPendingElements();
        EXPECT_EQ(crossing->state, c.crosses ? static_cast<u32>(ElementStateRunning) : static_cast<u32>(ElementStateStopped))
            << int(c.enabled) << int(c.closedToCivilians);
        EXPECT_EQ(Codes(crossing).empty(), !c.crosses);
        actor.CancelActions(0);
        manager.DeleteAll();
    }
}

TEST_F(ActorTest, ABlockedCorridorAsksForARoute)
{
    TFFastFindGrid::ResetIdCounters();
    TFFastFindGrid grid;
    LoadDemoGrid(grid);

    struct Case
    {
        VXGeoPoint2D to;
        u32 code;
        std::vector<u32> orders;
    };
    // The meadow's obstacle spans x 200 to 320, y 600 to 700.
    for (const Case& c : {Case{VXGeoPoint2D(380, 650), 23, {292}}, Case{VXGeoPoint2D(150, 800), 22, {}}})
    {
        TestActor actor;
        actor.grid = &grid;
        actor.GetPlacement().SetMapPoint(VXGeoPoint2D(150, 650));
        auto* walk = new TFSequenceElementMovement(1, 20, &actor, 6, c.to, nullptr, 0.0f, 0);
        manager.LaunchElement(walk);
        manager.StartPendingElements();
        EXPECT_EQ(walk->actionCode, c.code);
        if (c.code == 23)
            EXPECT_EQ(Codes(walk), c.orders) << "it waits for the path";
        else
            EXPECT_EQ(Codes(walk).back(), 8u) << "a straight walk with its stop";
        actor.CancelActions(0);
        manager.DeleteAll();
    }
    TFTacticLists::Clear();
}

// A box walk's route heads for its end as soon as the way is free: the waypoints before the last
// go from the back while the way from the one before each to the end misses the obstacles. Other
// walks keep their route.
TEST_F(ActorTest, ABoxWalkDropsTheWaypointsAStraightWayToItsEndMakesNeedless)
{
    TFFastFindGrid::ResetIdCounters();
    TFFastFindGrid grid;
    LoadDemoGrid(grid);
    // The meadow's obstacle spans x 200 to 320, y 600 to 700: the way from the first waypoint to
    // the end crosses it, the way from the second does not.
    const std::vector<VXGeoPoint2D> route = {{150, 800}, {250, 800}, {400, 800}, {400, 650}};
    for (const u32 flags : {0u, static_cast<u32>(MoveBox)})
    {
        TestActor actor;
        actor.grid = &grid;
        TFSequenceElementMovement walk(1, 20, &actor, 6, route.back(), nullptr, 0.0f, flags);
        for (const VXGeoPoint2D& p : route)
        {
            auto* order = new TFOrder();
            order->code = 6;
            order->point = p;
            walk.AddOrder(order);
        }
        actor.FinishMovement(&walk);
        std::vector<VXGeoPoint2D> kept;
        for (const TFOrder* o : walk.GetOrders())
            kept.push_back(o->point);
        const std::vector<VXGeoPoint2D> expected =
            flags ? std::vector<VXGeoPoint2D>{route[0], route[1], route[3]} : route;
        EXPECT_EQ(kept, expected) << "flags " << flags;
    }
    TFTacticLists::Clear();
}

// One step can cross several bonds between floors: they are crossed as a chain from the floor
// the actor stands on, whatever order the grid found them in, and a bond drawn twice counts once.
TEST_F(ActorTest, BondsOfOneStepAreCrossedInChainOrderFromTheActorsFloor)
{
    TFSightObstacle ground, stair, loft;
    auto bond = [](TFSightObstacle* a, TFSightObstacle* b, float x)
    {
        auto line = std::make_unique<TFBondLine>();
        line->segment = VXGeoSegment2D(VXGeoPoint2D(x, 0), VXGeoPoint2D(x, 200));
        line->obstacleA = a;
        line->obstacleB = b;
        return line;
    };
    const auto groundToStair = bond(&ground, &stair, 110), stairToLoft = bond(&stair, &loft, 120);
    const auto groundToStairAgain = bond(&stair, &ground, 110);
    const struct
    {
        std::vector<TFBondLine*> found;
        TFSightObstacle* endsOn;
    } steps[] = {
        {{stairToLoft.get(), groundToStair.get()}, &loft},
        {{groundToStair.get(), stairToLoft.get()}, &loft},
        {{groundToStair.get(), groundToStairAgain.get()}, &stair},
    };
    for (const auto& step : steps)
    {
        TestActor actor;
        actor.GetPlacement().SetCarrierAndGround(&ground);
        std::vector<TFBondLine*> bonds = step.found;
        actor.CrossBonds(bonds);
        EXPECT_EQ(actor.GetPlacement().carrier, step.endsOn) << &step - steps;
    }
}

// A follower whose route ends in a stop, and whose target walked on meanwhile, follows again as its
// walk arrives, without playing the stop; a target still where it was is stopped beside.
TEST_F(ActorTest, AFollowerWhoseTargetWalkedOnFollowsAgainInsteadOfStopping)
{
    for (const bool walkedOn : {true, false})
    {
        SCOPED_TRACE(walkedOn ? "the target walked on" : "the target stayed");
        TestActor actor, other;
        other.GetPlacement().SetMapPoint(VXGeoPoint2D(200, 120));
        auto* follow = new TFSequenceElementMovement(1, 21, &actor, 6, &other, 1.0f, 0);
        manager.LaunchElement(follow);
        manager.StartPendingElements();
        manager.StartPendingElements(); // the pursuit's walk
        ASSERT_NE(actor.currentElement, nullptr);
        ASSERT_EQ(Codes(actor.currentElement), (std::vector<u32>{5, 6, 8}));
        TFSequenceElement* walk = actor.currentElement;
        // Close to the walk's end, the target moves away (or not); the follower is not yet due to
        // look round on its own.
        ASSERT_GT(TickUntil(actor,
                            [&] {
                                const TFOrder* o = actor.currentOrder;
                                return o && o->code == 6 &&
                                       (actor.GetPlacement().mapPoint - o->point).GetLength(1.0f) < 6.0f;
                            }),
                  0);
        if (walkedOn)
            other.GetPlacement().SetMapPoint(VXGeoPoint2D(400, 300));
        actor.waitCounter = 100;
        bool stopped = false;
        TickUntil(actor,
                  [&] {
                      stopped = stopped || (actor.currentOrder && actor.currentOrder->code == 8);
                      return actor.currentElement != walk;
                  });
        EXPECT_EQ(stopped, !walkedOn);
        if (!walkedOn)
            continue;
        EXPECT_EQ(walk->state, ElementStateCancelled);
        const TFSequence* again = manager.GetRunningSequences().back();
        const auto* route = dynamic_cast<const TFSequenceElementMovement*>(again->elements.back());
        ASSERT_NE(route, nullptr);
        EXPECT_EQ(route->destination, VXGeoPoint2D(400, 300));
    }
}

// The movement target follows a walk: on the way it is not where the actor stands, and once the
// walk ends it is again (the rest and the robbing tests compare against it).
TEST_F(ActorTest, TheMovementTargetFollowsAWalkAndComesToRestWithIt)
{
    TestActor actor;
    actor.Update();
    EXPECT_TRUE(actor.IsAtMoveTarget()) << "standing where it was put";
    auto* walk = new TFSequenceElementMovement(1, 20, &actor, 6, VXGeoPoint2D(160, 100), nullptr, 0.0f, 0);
    manager.LaunchElement(walk);
    ASSERT_GT(TickUntil(actor, [&] { return actor.GetPlacement().mapPoint.x > 110.0f; }), 0);
    EXPECT_FALSE(actor.IsAtMoveTarget()) << "on its way";
    ASSERT_GT(TickUntil(actor, [&] { return walk->state != ElementStateRunning; }), 0);
    actor.Update();
    EXPECT_TRUE(actor.IsAtMoveTarget()) << "stopped after the walk";
    EXPECT_NEAR(actor.moveTarget2D.x, actor.GetPlacement().mapPoint.x, 0.001f);
}

// A placement made between two ticks starts the animation being played afresh where the actor now
// stands, for a map point as for a world point.
TEST_F(ActorTest, APlacementRestartsTheAnimationBeingPlayed)
{
    for (const bool world : {false, true})
    {
        TestActor actor;
        auto* play = new TFSequenceElementGeneric(1, 164, &actor);
        play->SetParam(21, 13); // three frames of two ticks
        play->priority = 5;
        manager.LaunchElement(play);
        manager.StartPendingElements();
        for (int i = 0; i < 4; ++i)
            actor.Update();
        ASSERT_EQ(actor.GetSprite()->GetAnimation(), 13u);
        const u16 frame = actor.GetSprite()->GetFrame();
        ASSERT_GT(frame, 0) << "under way";
        if (world)
        {
            actor.moveTarget3D = VXGeoVector3D(130, 100, 0);
            actor.moveTo3DPending = 1;
        }
        else
        {
            actor.moveTarget2D = VXGeoPoint2D(130, 100);
            actor.moveTo2DPending = 1;
        }
        actor.Update();
        EXPECT_NEAR(actor.GetPlacement().mapPoint.x, 130.0f, 0.001f) << world;
        EXPECT_EQ(actor.GetSprite()->GetAnimation(), 13u) << world;
        EXPECT_LT(actor.GetSprite()->GetFrame(), frame) << "played again from its start, " << world;
        actor.CancelActions(0);
        manager.DeleteAll();
    }
}

// The lift wait answers 5 (neither on nor over) while the rider is not on the door's outer side,
// and boards a ready lift from there.
TEST_F(ActorTest, TheLiftWaitAwayFromTheDoorsOuterSideNeitherGoesOnNorStops)
{
    TFSectorLift lift;
    TFSector outside, elsewhere;
    TFDoor door;
    door.type = 5;
    door.sectorA = &lift;
    door.sectorB = &outside;
    door.owner = &lift;
    TestActor actor;
    auto* walk = new TFSequenceElementMovement(1, 169, &actor, 6, 0);
    walk->passage = &door;
    actor.currentElement = walk;
    TFOrder wait;
    wait.code = 293;
    actor.GetPlacement().sector = &elsewhere;
    EXPECT_EQ(actor.UpdateActionState(&wait), OrderUnchanged);
    EXPECT_EQ(lift.riders, 0u);
    actor.GetPlacement().sector = &outside;
    EXPECT_EQ(actor.UpdateActionState(&wait), OrderAdvance) << "an empty lift is ready";
    EXPECT_EQ(lift.riders, 1u);
    actor.currentElement = nullptr;
    delete walk;
}

// A walk on a lift plays its step up to twice a tick, and each play turns the walker one step.
TEST_F(ActorTest, ALiftWalkTurnsOneStepForEachOfItsPlays)
{
    TestActor actor;
    auto* walk = new TFSequenceElementMovement(1, 20, &actor, 296, 0);
    actor.currentElement = walk;
    TFOrder step;
    step.code = 296;
    step.point = VXGeoPoint2D(100, 300);
    actor.GetPlacement().direction = 0;
    actor.GetPlacement().targetDirection = 5;
    const u32 r = actor.UpdateActionState(&step);
    ASSERT_NE(r, static_cast<u32>(OrderAdvance)) << "both plays ran";
    EXPECT_EQ(actor.GetPlacement().direction, 2);
    actor.currentElement = nullptr;
    delete walk;
}
