// How the AI moves and turns its NPC (always through sequence elements), the default substates
// of the post and of a panic, and the common return to duty.

#include "AITestKit.h"

#include "game/characters/TFOrder.h"
#include "game/script/TFSequenceElementMovement.h"

namespace
{

using AIMovement = AIFixture;

TFMapLocation At(TFSector* sector, float x, float y)
{
    return TFMapLocation{x, y, sector, 0};
}

// The movement elements launched for an owner.
std::vector<TFSequenceElementMovement*> Walks(TFEngine& engine, const TFElement* owner)
{
    std::vector<TFSequenceElementMovement*> walks;
    // Sequences mix walks with turns and posture changes, which the cast leaves out. The vector
    // only borrows its pointers.
    for (TFSequence* sequence : engine.sequenceManager.GetRunningSequences())
        for (TFSequenceElement* element : sequence->elements)
            if (element->owner == owner)
                if (auto* walk = dynamic_cast<TFSequenceElementMovement*>(element))
                    walks.push_back(walk);
    return walks;
}

TEST_F(AIMovement, ATargetWithinFiveIsReachedWithoutWalking)
{
    struct Case
    {
        float distance;
        bool insideHandling;
        u32 reachEvents;
        u8 pending;
        size_t walks;
    };
    // The limit is strict: at 4.9 the point counts as reached, at 5.0 a walk is launched. MoveTo
    // returns true either way. Within an event's handling the arrival is not sent at once but
    // noted in reachedPending.
    const Case cases[] = {{4.9f, false, 1, 0, 0}, {4.9f, true, 0, 1, 0}, {5.0f, false, 0, 0, 1}};
    for (const Case& c : cases)
    {
        auto* npc = Place(std::make_unique<TestCivilian>(), 500, 500);
        if (c.insideHandling)
            TFArtificialIntelligence::Global().nesting = 1;
        EXPECT_TRUE(npc->MoveTo(At(&area, 500 + c.distance, 500), 0, 1.0f));
        TFArtificialIntelligence::Global().nesting = 0;
        EXPECT_EQ(std::count(npc->handled.begin(), npc->handled.end(), u32(EventReachPoint)), c.reachEvents)
            << c.distance;
        EXPECT_EQ(npc->reachedPending, c.pending) << c.distance;
        EXPECT_EQ(Walks(*engine, npc).size(), c.walks) << c.distance;
    }
}

TEST_F(AIMovement, TargetsOutsideTheMapFailAtOnce)
{
    // Each target fails for its own reason: an x of 0, a y of 2000, no sector, and 65535 in the
    // fourth field, which At sets to 0.
    const TFMapLocation targets[] = {At(&area, 0, 300), At(&area, 300, 2000), At(nullptr, 300, 300),
                                     TFMapLocation{300, 300, &area, 65535}};
    for (const TFMapLocation& target : targets)
    {
        auto* npc = Place(std::make_unique<TestCivilian>(), 500, 500);
        EXPECT_FALSE(npc->MoveTo(target, 0, 1.0f));
        // Left pending although nesting is not raised here, unlike an arrival, which outside a
        // handling is sent at once.
        EXPECT_EQ(npc->couldntReachPending, 1);
        EXPECT_TRUE(Walks(*engine, npc).empty());
    }
}

TEST_F(AIMovement, FlagsBecomeTheWalksOwnAndCiviliansLoseTheSoldiersBits)
{
    TestSoldier* soldier = AddSoldier(500, 500);
    auto* civilian = Place(std::make_unique<TestCivilian>(), 500, 600);
    // Together 0x0C07. The soldier's walk comes out with 0x251 and the civilian's with 0x41: bits
    // 0x10 and 0x200 are the soldier's alone, as is the element with code 50 ahead of the walk.
    const u16 flags = 0x0800 | 0x0400 | 0x0004 | 0x0002 | 0x0001;
    soldier->MoveTo(At(&area, 700, 500), flags, 1.0f);
    civilian->MoveTo(At(&area, 700, 600), flags, 1.0f);
    ASSERT_EQ(Walks(*engine, soldier).size(), 1u);
    EXPECT_EQ(Walks(*engine, soldier)[0]->flags, 0x01u | 0x10u | 0x40u | 0x200u);
    EXPECT_EQ(Walks(*engine, soldier)[0]->walkStyle, u32(WalkStyleRun));
    EXPECT_EQ(LaunchedCodes(soldier), (std::vector<u32>{50, 20})) << "the sword comes out first";
    ASSERT_EQ(Walks(*engine, civilian).size(), 1u);
    EXPECT_EQ(Walks(*engine, civilian)[0]->flags, 0x01u | 0x40u);
    EXPECT_EQ(LaunchedCodes(civilian), (std::vector<u32>{20}));
    EXPECT_EQ(civilian->movementValueA, flags) << "the asked flags are remembered as given";
}

TEST_F(AIMovement, ArrivalTurnAndPostureFollowTheWalk)
{
    TestSoldier* soldier = AddSoldier(500, 500);
    soldier->postStandState = 1;
    // The flag 0x20 asks for a turn on arrival. MoveTo queues everything at once: the walk (20),
    // the turn (26) and then the posture change (144) that postStandState calls for.
    soldier->MoveTo(At(&area, 500, 700), 0x20, 1.0f);
    EXPECT_EQ(LaunchedCodes(soldier), (std::vector<u32>{20, 26, 144}));
}

// Into a pen through its gate he faces along the stretch beyond the gate, not along the line
// from where he set out.
TEST_F(AIMovement, TheArrivalTurnFacesAlongTheLastStretchOfAPath)
{
    grid::MotionArea pen;
    pen.polygon = grid::DemoRect(600, 300, 900, 600);
    grid::Door gate;
    gate.polygon = grid::DemoRect(740, 290, 760, 310);
    // The gate straddles the pen's edge at y 300, with side a outside at y 280 and side b inside
    // at y 320.
    gate.a = {750, 280, 0, 0};
    gate.x = 750, gate.y = 300;
    gate.b = {750, 320, 1, 0};
    LoadLevel({}, {}, {pen}, {grid::FarmEntry{false, {gate}}});
    TFSector* inside = engine->grid.GetSector(1);
    ASSERT_NE(inside, nullptr);
    TestSoldier* soldier = AddSoldier(300, 450);
    ASSERT_TRUE(soldier->MoveTo(At(inside, 750, 500), 0x20, 1.0f));
    const TFSequenceElementGeneric* turn = nullptr;
    for (TFSequence* sequence : engine->sequenceManager.GetRunningSequences())
        for (TFSequenceElement* element : sequence->elements)
            if (element->owner == soldier && element->actionCode == 26)
                turn = static_cast<TFSequenceElementGeneric*>(element);
    ASSERT_NE(turn, nullptr) << "a path through the gate";
    const u8 down = VXGeoVector2D(0, 180).GetDirection16(TFPositionInterface::kIsometricFactor);
    // The two directions must differ among the 16, or the test could not tell them apart: (0, 180)
    // runs from the gate's inner side at (750, 320) to the target, (450, 50) straight from the
    // start at (300, 450).
    EXPECT_NE(down, VXGeoVector2D(450, 50).GetDirection16(TFPositionInterface::kIsometricFactor));
    EXPECT_EQ(turn->GetParam(0), down);
}

// Deep in a chain the stop distance loses one for each level of nesting: 100 - 20 is 80 and 100 -
// 99 is 1. At 120 it would be -20 and is held at 0. At 9 the full radius still applies.
TEST_F(AIMovement, ApproachesNarrowDeepInAChainOfEventsButNeverTurnNegative)
{
    const struct
    {
        u8 nesting;
        float stop;
    } cases[] = {{0, 100.0f}, {9, 100.0f}, {20, 80.0f}, {99, 1.0f}, {120, 0.0f}};
    for (const auto& c : cases)
    {
        auto* npc = Place(std::make_unique<TestCivilian>(), 500, 500);
        TFArtificialIntelligence::Global().nesting = c.nesting;
        npc->MoveNear(At(&area, 900, 500), 100, 0);
        TFArtificialIntelligence::Global().nesting = 0;
        ASSERT_EQ(Walks(*engine, npc).size(), 1u) << int(c.nesting);
        EXPECT_EQ(Walks(*engine, npc)[0]->stopDistance, c.stop) << int(c.nesting);
    }
}

// Near enough is where the NPC stands: one already walking to the point is not there yet, and
// a new approach to it from afar walks on instead of arriving at once.
TEST_F(AIMovement, AnApproachCountsFromWhereTheNPCStandsNotWhereItWalks)
{
    // The radius is 13: from 690 the target is 10 away and counts as reached, from 400 it is 300
    // away and does not, whether or not a walk there is under way.
    const struct
    {
        const char* what;
        float startX;
        bool walkingThere;
        u8 pending;
    } cases[] = {{"standing within the radius", 690, false, 1},
                 {"walking there from afar", 400, true, 0},
                 {"standing far off", 400, false, 0}};
    TFOrder run;
    for (const auto& c : cases)
    {
        TestSoldier* soldier = AddSoldier(c.startX, 500);
        const TFMapLocation target = At(&area, 700, 500);
        if (c.walkingThere)
        {
            soldier->MoveNear(target, 13, 0x401);
            const std::vector<TFSequenceElementMovement*> walks = Walks(*engine, soldier);
            ASSERT_EQ(walks.size(), 1u);
            // The walk is under way: it is the actor's current element, its run the current
            // order, and it leads to the target.
            soldier->currentElement = walks[0];
            run.code = 10;
            soldier->currentOrder = &run;
            soldier->GetPlacement().destination = VXGeoPoint2D(700, 500);
            // Checks the setup: asked for the location with 1, the walking soldier answers with
            // his destination, 700, though he stands at 400. Without that the case could not catch
            // an approach measured from the wrong place.
            ASSERT_EQ(TFArtificialIntelligence::GetElementLocation(soldier, 1).x, 700.0f);
        }
        TFArtificialIntelligence::Global().nesting = 1;
        soldier->reachedPending = 0;
        EXPECT_TRUE(soldier->MoveNear(target, 13, 0x401)) << c.what;
        TFArtificialIntelligence::Global().nesting = 0;
        EXPECT_EQ(soldier->reachedPending, c.pending) << c.what;
        // The soldier stays in the level after this round, so his pointers to the walk and to the
        // local run are dropped before the elements end.
        soldier->currentElement = nullptr;
        soldier->currentOrder = nullptr;
        EndAllElements();
    }
}

TEST_F(AIMovement, TurningToTheDirectionFacedCompletesWithoutAnElement)
{
    auto* npc = Place(std::make_unique<TestCivilian>(), 500, 500, 6);
    TFArtificialIntelligence::Global().nesting = 1;
    npc->TurnToDirection(6, 0);
    TFArtificialIntelligence::Global().nesting = 0;
    EXPECT_EQ(npc->donePending, 1) << "inside a handling: done once it is over";
    EXPECT_TRUE(LaunchedCodes(npc).empty());
    npc->donePending = 0;
    npc->TurnToDirection(6, 0);
    EXPECT_EQ(std::count(npc->handled.begin(), npc->handled.end(), u32(EventDone)), 1)
        << "outside any handling (a program's timer) the completion comes at once";
    npc->TurnToDirection(7, 1);
    EXPECT_EQ(LaunchedCodes(npc), (std::vector<u32>{28}));
}

TEST(AIRandomSpread, ModesOfTheSpread)
{
    TFRandom::Seed(3);
    EXPECT_EQ(TFArtificialIntelligence::RandomSpread(3, 10, 30), 20);
    EXPECT_EQ(TFArtificialIntelligence::RandomSpread(0, 15, 15), 15);
    // An unknown mode gives 0, even though 0 lies outside 10 to 30; mode 3 above gives the middle,
    // (10 + 30) / 2 = 20.
    EXPECT_EQ(TFArtificialIntelligence::RandomSpread(9, 10, 30), 0);
    for (int i = 0; i < 200; ++i)
        for (u32 mode : {0u, 1u, 2u})
        {
            const i16 v = TFArtificialIntelligence::RandomSpread(mode, -40, 60);
            EXPECT_GE(v, -40);
            EXPECT_LE(v, 60);
        }
}

TEST_F(AIMovement, APanicOfTwoRunsRunsThreeTimesThenHides)
{
    TestSoldier* soldier = AddSoldier(1000, 1000);
    soldier->Flee(2, 0, 2);
    std::vector<u32> flags;
    // Five rounds are a cap in case the panic does not end. Each round finishes the walk and
    // reports the arrival, which starts the next run; the third arrival leads to hiding.
    for (int run = 0; run < 5 && soldier->substate == SubstateFleeingPanic; ++run)
    {
        auto walks = Walks(*engine, soldier);
        ASSERT_FALSE(walks.empty());
        flags.push_back(soldier->movementValueA);
        EndAllElements();
        soldier->SendEvent(EventReachPoint);
    }
    // The 2 asked for gives two runs with 0x415 and a last one with 0x15, without the 0x400 bit.
    EXPECT_EQ(flags, (std::vector<u32>{0x415, 0x415, 0x15}));
    EXPECT_EQ(soldier->substate, u32(SubstateFleeingHiding));
    EXPECT_EQ(soldier->alertLevel, 1u);
    EXPECT_TRUE(soldier->timer0Armed);
}

TEST_F(AIMovement, ReturnToDutyGoesToThePostAndStandsThere)
{
    TestSoldier* soldier = AddSoldier(500, 500, 0);
    soldier->postPoint = VXGeoPoint2D(800, 500);
    soldier->postSector = &area;
    // He faces 0 and the post 4, so a turn remains to be made after the walk.
    soldier->postDirection.SetDirection16(4, 1.0f);
    soldier->ReturnToDuty(0);
    EXPECT_EQ(soldier->substate, u32(SubstateDefaultGoToPost));
    EXPECT_EQ(LaunchedCodes(soldier), (std::vector<u32>{20}));
    // The stages hang on events: the arrival starts the turn, and only its completion puts him on
    // post. Ending the walk first leaves the turn as the one element listed afterwards.
    EndAllElements();
    soldier->SendEvent(EventReachPoint);
    EXPECT_EQ(soldier->substate, u32(SubstateDefaultGoToPostTurn));
    EXPECT_EQ(LaunchedCodes(soldier), (std::vector<u32>{26}));
    soldier->SendEvent(EventDone);
    EXPECT_EQ(soldier->substate, u32(SubstateDefaultOnPost));
    EXPECT_TRUE(soldier->timer0Armed) << "a duty delay until the next look about";
}

} // namespace
