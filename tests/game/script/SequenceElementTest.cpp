// Sequence elements and sequences: states and their cascades, cancelling by priority, the
// follower chain, levels and the manager's start pass.

#include "SequenceTestSupport.h"

#include "game/elements/TFElementActor.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/world/TFPositionInterface.h"

#include <memory>

namespace
{

using SequenceStates = SequenceFixture;

TEST_F(SequenceStates, SetStateCountsRunningAndEndsOnlyLiveElements)
{
    RecordingOwner owner;
    TFSequence* sequence = Build({1, 2}, &owner);
    manager.Launch(sequence);
    manager.StartPendingElements();
    TFSequenceElement* first = sequence->elements[0];
    ASSERT_EQ(first->state, ElementStateRunning);
    EXPECT_EQ(sequence->runningCount, 1);
    // The same state again changes nothing, not even the count.
    first->SetState(ElementStateRunning, 0);
    EXPECT_EQ(sequence->runningCount, 1);
    first->SetState(ElementStateDone, kCascadeNextLevel);
    EXPECT_EQ(sequence->runningCount, 0);
    EXPECT_EQ(owner.ended, std::vector<TFSequenceElement*>{first});
    EXPECT_TRUE(first->GetOrders().empty() || first->GetOrders().size() == 1u);
    // Level 2 waits for the next start pass.
    EXPECT_EQ(sequence->elements[1]->state, ElementStateNew);
    EXPECT_TRUE(manager.IsElementPending(&owner, 0));

    // From stopped or cancelled, done is stored but nobody hears of it.
    for (u32 from : {ElementStateStopped, ElementStateCancelled})
    {
        TFSequenceElement lone(1, 30, &owner);
        lone.state = from;
        owner.ended.clear();
        lone.SetState(ElementStateDone, kCascadeNextLevel);
        EXPECT_EQ(lone.state, ElementStateDone);
        EXPECT_TRUE(owner.ended.empty());
    }
}

TEST_F(SequenceStates, CascadesSkipTheOwnLevelAndStopAtAnElementAlreadyThere)
{
    struct Case
    {
        std::initializer_list<u16> levels;
        u32 presetIndex, presetState; // an element already in some state before the cascade
        u8 cascade;
        std::vector<u32> expected;
    };
    const Case cases[] = {
        // Cascade 1: the rest of level 1 keeps its state, everything after it stops.
        {{1, 1, 2, 3}, 0, ElementStateNew, kCascadeNextLevel, {5, 3, 5, 5}},
        // Cascade 2: everything behind it, up to an element that already has the state.
        {{1, 1, 2, 3}, 2, ElementStateStopped, kCascadeRest, {5, 5, 5, 3}},
        // No cascade: only the element itself.
        {{1, 2}, 0, ElementStateNew, 0, {5, 3}},
    };
    for (const Case& c : cases)
    {
        TFSequence* sequence = Build(c.levels, nullptr);
        sequence->elements[c.presetIndex]->state = c.presetState;
        sequence->elements[0]->SetState(ElementStateStopped, c.cascade);
        EXPECT_EQ(States(sequence), c.expected);
        delete sequence;
    }
}

TEST_F(SequenceStates, CancelByThresholdLeavesProtectedElementsAndStopsARunningWalkSoftly)
{
    // A protected element stays; its next one, of priority 8, is cancelled and cut off.
    TFSequence* sequence = Build({1, 2, 3}, nullptr);
    sequence->elements[0]->priority = 7;
    sequence->elements[1]->priority = 8;
    sequence->elements[2]->priority = 9;
    sequence->elements[0]->Cancel(8);
    EXPECT_EQ(States(sequence), (std::vector<u32>{3, 6, 6}));
    EXPECT_EQ(sequence->elements[0]->next, nullptr);
    delete sequence;

    // A running walk goes on to its stopping step; what follows it is cancelled. A far corner
    // is cut 10 units ahead; a corner within 10 units is where the walker stops.
    RecordingOwner walker;
    const struct
    {
        float from;
        VXGeoPoint2D stop, destination;
    } stops[] = {{0.0f, {10, 0}, {10, 0}}, {35.0f, {40, 0}, {100, 0}}};
    for (const auto& c : stops)
    {
        walker.x = c.from;
        walker.y = 0;
        auto* walks = new TFSequence();
        auto* walk = new TFSequenceElementMovement(1, 22, &walker, WalkStyleWalk, VXGeoPoint2D(100, 0), nullptr, 0, 0);
        walk->AddToSequence(walks);
        (new TFSequenceElement(2, 30, &walker))->AddToSequence(walks);
        walk->priority = 8;
        walks->elements[1]->priority = 8;
        for (float x : {40.0f, 100.0f})
        {
            auto* order = new TFOrder();
            order->code = 6;
            order->point = VXGeoPoint2D(x, 0);
            walk->AddOrder(order);
        }
        walk->SetState(ElementStateRunning, 0);
        const u32 serialBefore = walk->GetOrders()[0]->serial;
        walk->Cancel(8);
        EXPECT_EQ(walk->state, ElementStateRunning);
        ASSERT_EQ(walk->GetOrders().size(), 1u);
        EXPECT_EQ(walk->GetOrders()[0]->code, 8u);
        EXPECT_NE(walk->GetOrders()[0]->serial, serialBefore);
        EXPECT_EQ(walk->GetOrders()[0]->point, c.stop) << c.from;
        EXPECT_EQ(walk->destination, c.destination) << c.from;
        EXPECT_EQ(walks->elements[1]->state, ElementStateCancelled);
        delete walks;
    }

    // A threshold above the priority leaves it alone.
    auto* safe = new TFSequenceElementMovement(1, 22, &walker, WalkStyleWalk, VXGeoPoint2D(100, 0), nullptr, 0, 0);
    auto* order = new TFOrder();
    order->code = 83;
    safe->AddOrder(order);
    safe->priority = 8;
    safe->Cancel(9);
    EXPECT_EQ(safe->state, ElementStateNew);
    // A walk that cannot stop softly (first order not a walk) is cancelled.
    safe->state = ElementStateRunning;
    safe->Cancel(8);
    EXPECT_EQ(safe->state, ElementStateCancelled);
    delete safe;
}

TEST_F(SequenceStates, OrdersOfTheEmptyCodeAreNotKept)
{
    TFSequenceElement element(1, 30, nullptr);
    element.AddOrder(new TFOrder());
    element.InsertOrder(new TFOrder(), 0);
    EXPECT_TRUE(element.GetOrders().empty());
    auto* a = new TFOrder();
    a->code = 5;
    auto* b = new TFOrder();
    b->code = 7;
    element.AddOrder(a);
    element.InsertOrder(b, 0);
    EXPECT_EQ(a->owner, &element);
    EXPECT_EQ(element.PopFirstOrder(), a);
    EXPECT_EQ(element.PopFirstOrder(), nullptr);
    EXPECT_EQ(element.PopFirstOrder(), nullptr);
}

// Arbitration in the follower chain: the actor's table decides between the waiting element and
// the newcomer.
TEST_F(SequenceStates, EnqueueFollowsEachArbitrationAnswer)
{
    TFElementActor actor(ElementActor);
    struct Case
    {
        u32 waitingPriority, newPriority;
        u32 answer;
    };
    const Case cases[] = {{3, 0, 0}, {0, 5, 1}, {1, 3, 2}, {1, 2, 3}};
    for (const Case& c : cases)
    {
        ASSERT_EQ(TFElementActor::ComparePriorities(c.waitingPriority, c.newPriority), c.answer);
        // Each in a sequence of its own, so that no cascade reaches the others.
        TFSequence* sequences[4];
        for (TFSequence*& one : sequences)
            one = Build({1}, &actor);
        TFSequenceElement* anchor = sequences[0]->elements[0];
        TFSequenceElement* waiting = sequences[1]->elements[0];
        TFSequenceElement* newcomer = sequences[2]->elements[0];
        TFSequenceElement* newcomersFollower = sequences[3]->elements[0];
        anchor->follower = waiting;
        waiting->state = ElementStateQueued;
        waiting->priority = c.waitingPriority;
        newcomer->priority = c.newPriority;
        newcomer->follower = newcomersFollower;
        newcomersFollower->state = ElementStateQueued;
        newcomersFollower->priority = 0;
        newcomer->Enqueue(anchor);
        switch (c.answer)
        {
        case 0: // refused: its followers wait behind the waiting element
            EXPECT_EQ(newcomer->state, ElementStateStopped);
            EXPECT_EQ(anchor->follower, waiting);
            EXPECT_EQ(waiting->follower, newcomersFollower);
            break;
        case 1: // queued behind
            EXPECT_EQ(newcomer->state, ElementStateQueued);
            EXPECT_EQ(waiting->follower, newcomer);
            break;
        case 2: // first: the waiting element goes behind it
            EXPECT_EQ(newcomer->state, ElementStateQueued);
            EXPECT_EQ(anchor->follower, newcomer);
            EXPECT_EQ(newcomersFollower->follower, waiting);
            break;
        case 3: // replaces the waiting element
            EXPECT_EQ(newcomer->state, ElementStateQueued);
            EXPECT_EQ(anchor->follower, newcomer);
            EXPECT_EQ(waiting->state, ElementStateCancelled);
            break;
        }
        for (TFSequence* one : sequences)
            delete one;
    }
}

TFOrder* Step(u32 code, float x, float y)
{
    auto* order = new TFOrder();
    order->code = code;
    order->point = VXGeoPoint2D(x, y);
    return order;
}

std::vector<u32> Codes(const TFSequenceElement& element)
{
    std::vector<u32> codes;
    for (const TFOrder* order : element.GetOrders())
        codes.push_back(order->code);
    return codes;
}

TEST_F(SequenceStates, WalksChangeStyleTransitionsAndHeldSequences)
{
    TFSequenceElementMovement walk(1, 22, nullptr, WalkStyleWalk, VXGeoPoint2D(30, 0), nullptr, 0, 0);
    walk.AddOrder(Step(6, 10, 0));
    walk.AddOrder(Step(6, 20, 0));
    walk.AddOrder(Step(6, 30, 0));
    // A new walk changes its style only.
    walk.SwitchToRun();
    EXPECT_EQ(walk.walkStyle, WalkStyleRun);
    EXPECT_EQ(Codes(walk), (std::vector<u32>{6, 6, 6}));
    // A walk under way renames its steps too.
    walk.state = ElementStateRunning;
    walk.Crouch();
    EXPECT_EQ(walk.walkStyle, WalkStyleCrouched);
    EXPECT_EQ(walk.flags & MoveRunning, 0u);
    EXPECT_EQ(Codes(walk), (std::vector<u32>{16, 16, 16}));
    walk.StandUp();
    EXPECT_EQ(Codes(walk), (std::vector<u32>{6, 6, 6}));

    // The first 15 units become the start transition: one whole step and half of the next.
    walk.InsertStartTransition(5, 6, 15.0f, VXGeoPoint2D(0, 0));
    EXPECT_EQ(Codes(walk), (std::vector<u32>{5, 5, 6, 6}));
    EXPECT_EQ(walk.GetOrders()[1]->point, VXGeoPoint2D(15, 0));
    EXPECT_EQ(walk.GetOrders()[1]->flag0, 1);
    // Equal neighbours merge.
    walk.AddOrder(Step(6, 30, 0));
    walk.MergeDuplicateOrders();
    EXPECT_EQ(Codes(walk), (std::vector<u32>{5, 5, 6, 6}));

    // A copy takes the held sequence along; the original keeps none.
    auto* held = new TFSequence();
    walk.heldSequence.reset(held);
    std::unique_ptr<TFSequenceElement> copy(walk.Clone());
    EXPECT_NE(copy->id, walk.id);
    EXPECT_EQ(static_cast<TFSequenceElementMovement*>(copy.get())->heldSequence.get(), held);
    EXPECT_EQ(walk.heldSequence, nullptr);
    EXPECT_TRUE(copy->GetOrders().empty());
}

// A walk of one step is measured from where its owner stands: long enough, it keeps its walk up
// to the stop; shorter than the stop, it is all stop.
TEST_F(SequenceStates, AOneStepWalkKeepsItsWalkUpToTheEndTransition)
{
    TFElement walker(20);
    walker.GetPlacement().SetMapPoint(VXGeoPoint2D(0, 0));
    struct Case
    {
        float to;
        std::vector<u32> codes;
    };
    for (const Case& c : {Case{60, {6, 8}}, Case{5, {8}}})
    {
        TFSequenceElementMovement walk(1, 22, &walker, WalkStyleWalk, VXGeoPoint2D(c.to, 0), nullptr, 0, 0);
        walk.AddOrder(Step(6, c.to, 0));
        walk.InsertEndTransition(8, 6, 8.0f, VXGeoPoint2D(c.to, 0));
        EXPECT_EQ(Codes(walk), c.codes) << c.to;
        if (c.codes.size() == 2)
        {
            EXPECT_NEAR(walk.GetOrders()[0]->point.x, 60.0f - 8.0f / 1.01f, 0.01f);
        }
    }
}

TEST_F(SequenceStates, GenericParametersKeepTheFirstValueAndReadZeroWhenMissing)
{
    TFSequenceElementGeneric element(1, 160, nullptr);
    EXPECT_EQ(element.GetParamOrKey(5), 5u);
    EXPECT_EQ(element.GetParamPoint(8), VXGeoPoint2D(0, 0));
    EXPECT_EQ(element.GetParam(2), 0u);
    element.SetParam(2, 50);
    element.SetParam(2, 60);
    EXPECT_EQ(element.GetParam(2), 50u);
    element.UpdateParam(2, 70);
    element.UpdateParam(3, 1);
    EXPECT_EQ(element.GetParam(2), 70u);
    EXPECT_FALSE(element.HasParam(3));
    element.SetParamFloat(9, 0.5f);
    EXPECT_EQ(element.GetParamFloat(9), 0.5f);
    RecordingOwner target;
    element.SetParamElement(40, &target);
    EXPECT_EQ(element.GetParamElement(40), &target);
}

using Sequences = SequenceFixture;

TEST_F(Sequences, LevelsStartTogetherAndTheNextWhenAllHaveEnded)
{
    RecordingOwner owner;
    TFSequence* sequence = Build({1, 1, 2}, &owner);
    EXPECT_EQ(manager.Launch(sequence), sequence);
    EXPECT_TRUE(owner.offered.empty());
    manager.StartPendingElements();
    EXPECT_EQ(States(sequence), (std::vector<u32>{2, 2, 3}));
    sequence->elements[0]->SetState(ElementStateDone, kCascadeNextLevel);
    manager.StartPendingElements();
    EXPECT_EQ(sequence->elements[2]->state, ElementStateNew);
    sequence->elements[1]->SetState(ElementStateDone, kCascadeNextLevel);
    manager.StartPendingElements();
    EXPECT_EQ(sequence->elements[2]->state, ElementStateRunning);
    EXPECT_FALSE(sequence->IsFinished());
    sequence->elements[2]->SetState(ElementStateDone, kCascadeNextLevel);
    EXPECT_TRUE(sequence->IsFinished());
    manager.Update();
    EXPECT_FALSE(manager.ContainsSequence(sequence));
}

// One sequence is deleted alone once finished; a running one, and the other finished ones, stay.
TEST_F(Sequences, OneFinishedSequenceIsDeletedAloneAndARunningOneIsKept)
{
    RecordingOwner owner;
    TFSequence* running = Build({1}, &owner);
    TFSequence* other = Build({1}, &owner);
    TFSequence* finished = Build({1}, &owner);
    for (TFSequence* sequence : {running, other, finished})
        manager.Launch(sequence);
    manager.StartPendingElements();
    other->elements[0]->SetState(ElementStateDone, kCascadeNextLevel);
    finished->elements[0]->SetState(ElementStateDone, kCascadeNextLevel);
    EXPECT_FALSE(manager.DeleteIfFinished(running));
    EXPECT_TRUE(manager.ContainsSequence(running));
    EXPECT_TRUE(manager.DeleteIfFinished(finished));
    EXPECT_FALSE(manager.ContainsSequence(finished));
    EXPECT_TRUE(manager.ContainsSequence(other));
}

// A walk whose path never came stops the rest of its sequence, unless a script recorded it: then
// it stops alone and the cut-scene's next step runs.
TEST_F(Sequences, AGivenUpWalkStopsTheRestUnlessItWasRecorded)
{
    for (const u8 recorded : {0, 1})
    {
        SCOPED_TRACE(recorded ? "recorded" : "not recorded");
        RecordingOwner owner;
        TFSequence* sequence = Build({1, 2, 3}, &owner);
        for (TFSequenceElement* element : sequence->elements)
            element->recorded = recorded;
        manager.Launch(sequence);
        manager.StartPendingElements();
        sequence->elements[1]->GiveUpWalk(); // not running yet: nothing happens
        EXPECT_EQ(States(sequence), (std::vector<u32>{2, 3, 3}));
        sequence->elements[0]->GiveUpWalk();
        manager.StartPendingElements();
        const std::vector<u32> expected = recorded ? std::vector<u32>{5, 2, 3} : std::vector<u32>{5, 5, 5};
        EXPECT_EQ(States(sequence), expected);
        EXPECT_EQ(owner.ended.front(), sequence->elements[0]);
        manager.DeleteAll();
    }
}

TEST_F(Sequences, EmptyIdleAndDeclinedLaunches)
{
    // An empty sequence starts nothing and is finished at once.
    auto* empty = new TFSequence();
    manager.Launch(empty);
    EXPECT_EQ(empty->launched, 1u);
    EXPECT_TRUE(empty->IsFinished());
    manager.Update();
    EXPECT_FALSE(manager.ContainsSequence(empty));

    // Priority 9 goes to its owner within the launch.
    RecordingOwner owner;
    auto* idle = new TFSequenceElement(5, 161, &owner);
    idle->priority = 9;
    TFSequence* wrapped = manager.LaunchElement(idle);
    EXPECT_EQ(idle->level, 1);
    EXPECT_EQ(owner.offered, std::vector<TFSequenceElement*>{idle});
    EXPECT_TRUE(manager.ContainsElement(idle));
    EXPECT_TRUE(manager.ContainsSequence(wrapped));

    // An owner that declines without a word: the element stops and so does the rest.
    RecordingOwner silent;
    silent.accept = false;
    TFSequence* declined = Build({1, 1, 2}, &silent);
    manager.Launch(declined);
    manager.StartPendingElements();
    EXPECT_EQ(States(declined), (std::vector<u32>{5, 5, 5}));
    EXPECT_TRUE(declined->IsFinished());
}

TEST_F(Sequences, PassThroughCodesRunAtOnceAndPendingElementsCanBeCancelled)
{
    RecordingOwner owner;
    auto* sequence = new TFSequence();
    (new TFSequenceElement(1, 146, &owner))->AddToSequence(sequence);
    (new TFSequenceElement(1, 30, &owner))->AddToSequence(sequence);
    (new TFSequenceElement(1, 40, &owner))->AddToSequence(sequence);
    (new TFSequenceElement(2, 146, nullptr))->AddToSequence(sequence);
    sequence->elements[1]->priority = 7;
    sequence->elements[2]->priority = 8;
    manager.Launch(sequence);
    // Speech went through at once, even though the owner has two actions waiting.
    EXPECT_EQ(owner.messages, std::vector<TFSequenceElement*>{sequence->elements[0]});
    EXPECT_TRUE(manager.IsElementPending(&owner, 0));
    EXPECT_TRUE(manager.IsElementPending(&owner, 40));
    EXPECT_FALSE(manager.IsElementPending(&owner, 146));
    manager.CancelElements(&owner, 9);
    EXPECT_EQ(manager.GetPendingElements().size(), 2u);
    manager.CancelElements(&owner, 8);
    ASSERT_EQ(manager.GetPendingElements().size(), 1u);
    EXPECT_EQ(manager.GetPendingElements().front(), sequence->elements[1]);
    // The cancelled element cascaded into level 2, which never starts.
    EXPECT_EQ(sequence->elements[3]->state, ElementStateCancelled);
}

TEST_F(Sequences, FinishedSequencesLeaveThePendingListWithThem)
{
    RecordingOwner owner;
    TFSequence* sequence = Build({1, 1}, &owner);
    manager.Launch(sequence);
    // A cascade from elsewhere cancels the pending element after it was queued.
    sequence->elements[0]->SetState(ElementStateCancelled, 0);
    sequence->elements[1]->SetState(ElementStateCancelled, 0);
    manager.Update();
    EXPECT_FALSE(manager.ContainsSequence(sequence));
    EXPECT_TRUE(manager.GetPendingElements().empty());
    manager.StartPendingElements();
}

} // namespace
