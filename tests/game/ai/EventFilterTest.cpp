// The filter ahead of every handling: refusals and their codes, deferral, the three events it
// carries out itself, the completions near the nesting limits, and the soldier's routing.

#include "AITestKit.h"

namespace
{

using AIEventFilter = AIFixture;

// The last history entry of an AI.
TFArtificialIntelligence::HistoryEntry Last(TFArtificialIntelligence& mind)
{
    // The history must hold at least one entry, since a count of 0 would make the index -1. The
    // entry is returned by value, so later events do not alter it.
    return *mind.eventHistory.GetAt(mind.eventHistory.GetCount() - 1);
}

// Puts a civilian under one condition and sends it one event. passedEvents grows when the filter
// lets the event through; otherwise the history ends in a refusal entry with the code.
TEST_F(AIEventFilter, RefusalCodesByCondition)
{
    struct Case
    {
        const char* what;
        u32 event;
        u32 code; // the history's refusal code; 99: let through
        void (*arrange)(TestCivilian&);
    };
    // Some conditions appear twice, once with the event that may still pass: a wasp in the armour
    // refuses EventDone with 4 but not EventWaspAway. Overlaps show the order of the checks: the
    // carried civilian is also knocked out and unconscious, yet the code is 7, not 8, and
    // EventFitAgain does not pass.
    const Case cases[] = {
        {"locked", EventTimer, 2, [](TestCivilian& c) { c.locked = 1; }},
        {"busy", EventReachPoint, 3, [](TestCivilian& c) { c.busyFlags = 4; }},
        {"wasp in the armour", EventDone, 4,
         [](TestCivilian& c) { c.substate = SubstateWonderingWaspInArmour; }},
        {"wasp in the armour, wasp gone", EventWaspAway, 99,
         [](TestCivilian& c) { c.substate = SubstateWonderingWaspInArmour; }},
        {"under a net", EventDone, 5, [](TestCivilian& c) { c.substate = SubstateWonderingUnderNet; }},
        {"under a net, net gone", EventNetAway, 99,
         [](TestCivilian& c) { c.substate = SubstateWonderingUnderNet; }},
        {"leaving the map", EventDone, 6,
         [](TestCivilian& c) { c.substate = SubstateFleeingFellHandLeaveMap; }},
        {"leaving the map, arrived", EventReachPoint, 99,
         [](TestCivilian& c) { c.substate = SubstateFleeingFellHandLeaveMap; }},
        {"carried while knocked out", EventFitAgain, 7,
         [](TestCivilian& c) { c.knockedOut = 1, c.posture = 7, c.substate = SubstateSleepingUnconscious; }},
        {"knocked out", EventDone, 8, [](TestCivilian& c) { c.knockedOut = 1; }},
        {"a timer of an earlier substate", EventTimer, 9,
         [](TestCivilian& c) { c.timerSubstate = SubstateWonderingLooking1; }},
        {"dead", EventDone, 10, [](TestCivilian& c) { c.life = 0; }},
        {"unconscious", EventDone, 11, [](TestCivilian& c) { c.substate = SubstateSleepingUnconscious; }},
        {"fit again while awake", EventFitAgain, 12, [](TestCivilian&) {}},
        {"fit again while unconscious", EventFitAgain, 99,
         [](TestCivilian& c) { c.substate = SubstateSleepingUnconscious; }},
        {"fit again while napping", EventFitAgain, 99,
         [](TestCivilian& c) { c.substate = SubstateSleepingNapping; }},
        {"a plain event", EventDone, 99, [](TestCivilian&) {}},
    };
    for (const Case& c : cases)
    {
        // A new civilian per case, because the arranged fields stay set and would decide the next
        // case too.
        auto* npc = Place(std::make_unique<TestCivilian>(), 100, 100);
        c.arrange(*npc);
        npc->SendEvent(c.event);
        if (c.code == 99)
            EXPECT_EQ(npc->passedEvents.size(), 1u) << c.what;
        else
        {
            EXPECT_TRUE(npc->passedEvents.empty()) << c.what;
            EXPECT_EQ(Last(*npc).kind, TFArtificialIntelligence::HistoryRefused) << c.what;
            EXPECT_EQ(Last(*npc).value, c.code) << c.what;
        }
    }
}

// Of the three events sent to a locked AI the timer alone is kept for later; EventReachPoint and
// EventDone are lost.
TEST_F(AIEventFilter, LockedDefersButDropsCompletions)
{
    auto* npc = Place(std::make_unique<TestCivilian>(), 100, 100);
    npc->LockAI(1);
    npc->SendEvent(EventTimer);
    npc->SendEvent(EventReachPoint);
    npc->SendEvent(EventDone);
    ASSERT_EQ(npc->deferredEvents.GetCount(), 1);
    EXPECT_EQ(npc->deferredEvents.GetAt(0)->eventId, u32(EventTimer));
    // The lock is cleared in the field itself and the timer stays in the list, so the next
    // deferral makes the count 2.
    npc->locked = 0;
    npc->busyFlags = 1;
    npc->SendEvent(EventReachPoint);
    EXPECT_EQ(npc->deferredEvents.GetCount(), 2) << "a busy AI defers even completions";
    EXPECT_EQ(Last(*npc).value, 3u);
}

// An AI busy for good keeps a bounded list: past the bound the oldest event goes, but never the
// return to duty or the go-on that end the wait; with only those left, the new event goes.
TEST_F(AIEventFilter, TheDeferredEventsAreBounded)
{
    auto* npc = Place(std::make_unique<TestCivilian>(), 100, 100);
    npc->busyFlags = 1;
    npc->SendEvent(EventReturnToDuty);
    // With the return to duty 1,001 events are sent. The go-on can end at index 1 only when the
    // 500 timers sent before it have been pushed out.
    for (u32 i = 0; i < 1000; ++i)
        npc->SendEvent(i == 500 ? EventAfterScriptGoOn : EventTimer);
    const i32 bound = TFArtificialIntelligence::kMaxDeferredEvents;
    ASSERT_EQ(npc->deferredEvents.GetCount(), bound);
    EXPECT_EQ(npc->deferredEvents.GetAt(0)->eventId, u32(EventReturnToDuty));
    EXPECT_EQ(npc->deferredEvents.GetAt(1)->eventId, u32(EventAfterScriptGoOn));
    EXPECT_EQ(npc->deferredEvents.GetAt(bound - 1)->eventId, u32(EventTimer));
    EXPECT_EQ(Last(*npc).value, 3u) << "still refused as deferred";

    auto* waiting = Place(std::make_unique<TestCivilian>(), 300, 100);
    waiting->busyFlags = 1;
    // Fills the list to the bound with events that may not be pushed out, return to duty at the
    // odd indexes. With an even bound the last index is odd, so finding the return to duty there
    // shows that the timer was not appended.
    for (i32 i = 0; i < bound; ++i)
        waiting->SendEvent(i % 2 ? EventReturnToDuty : EventAfterScriptGoOn);
    waiting->SendEvent(EventTimer);
    ASSERT_EQ(waiting->deferredEvents.GetCount(), bound);
    EXPECT_EQ(waiting->deferredEvents.GetAt(bound - 1)->eventId, u32(EventReturnToDuty));
}

TEST_F(AIEventFilter, FrozenEnemiesHearNothingAndLeaveNoTrace)
{
    auto* npc = Place(std::make_unique<TestCivilian>(), 100, 100);
    TFArtificialIntelligence::Global().enemiesFrozen = 1;
    npc->SendEvent(EventDone);
    EXPECT_TRUE(npc->passedEvents.empty());
    // The arrival of the event is still entered in the history; a refusal would have followed it
    // as a further entry.
    EXPECT_EQ(Last(*npc).kind, TFArtificialIntelligence::HistoryEvent) << "no refusal entry";
}

TEST_F(AIEventFilter, LosingConsciousnessIsCarriedOutByTheFilter)
{
    TestSoldier* soldier = AddSoldier(100, 100);
    // Alert level, watch value and flags are raised first so that the zeros below prove a reset.
    // The shared counter of level 2 has to fall with the soldier's own level, or the sleeper would
    // still count as alert.
    soldier->SetAlertLevel(2, 0);
    soldier->watchValue = 40;
    soldier->alertFlag = soldier->alertMode = 1;
    const bool handled = soldier->SendEvent(EventLoseConsciousness);
    EXPECT_TRUE(handled) << "refused counts as handled";
    EXPECT_EQ(soldier->state, u32(AIStateSleeping));
    EXPECT_EQ(soldier->substate, u32(SubstateSleepingUnconscious));
    EXPECT_EQ(soldier->viewMode, 5);
    EXPECT_EQ(soldier->alertLevel, 0u);
    EXPECT_EQ(soldier->watchValue, 0);
    EXPECT_EQ(soldier->alertFlag + soldier->alertMode, 0);
    EXPECT_EQ(Last(*soldier).value, 13u);
    EXPECT_EQ(TFArtificialIntelligence::Global().alertCounters[2], 0);
}

TEST_F(AIEventFilter, ATimerOfAnEarlierSubstateIsDisarmedByTheNextEvent)
{
    auto* npc = Place(std::make_unique<TestCivilian>(), 100, 100);
    npc->SetAITimer(50);
    // The timer was armed under the old substate. EventDone disarms it, and a timer event arriving
    // all the same is refused with 9, because its substate no longer matches.
    npc->substate = SubstateWonderingLooking1;
    npc->SendEvent(EventDone);
    EXPECT_EQ(npc->timer0Armed, 0);
    npc->SendEvent(EventTimer);
    EXPECT_EQ(Last(*npc).value, 9u);
}

// PreFilterEvent opens a level, so the completion is judged one deeper than the table says: from
// 98 it is at 99 and handled, from 99 and 109 at 100 and 110 and replaced by the return to duty,
// from 110 at 111 and nothing follows.
TEST_F(AIEventFilter, CompletionsNearTheNestingLimits)
{
    struct Case
    {
        u8 nesting;      // before the handling that asks for the completion
        u32 reached;     // handlings of EVENT-REACHPOINT that follow
        bool dutyCalled; // the return to duty instead
    };
    const Case cases[] = {{98, 1, false}, {99, 0, true}, {109, 0, true}, {110, 0, false}, {254, 0, false}};
    for (const Case& c : cases)
    {
        auto* npc = Place(std::make_unique<TestCivilian>(), 100, 100);
        TFArtificialIntelligence::Global().nesting = c.nesting;
        ASSERT_TRUE(npc->PreFilterEvent(TFStimulus(EventDone)));
        npc->reachedPending = 1;
        const u32 before = static_cast<u32>(npc->handled.size());
        npc->FinishEventHandling();
        EXPECT_EQ(npc->handled.size() - before, c.reached) << int(c.nesting);
        EXPECT_EQ(TFArtificialIntelligence::Global().nesting, c.nesting) << "the level closes again";
        EXPECT_EQ(npc->dutyCalls, c.dutyCalled ? 1u : 0u) << int(c.nesting);
        // The counter is shared by all AIs; the last case would otherwise leave it at 254.
        TFArtificialIntelligence::Global().nesting = 0;
    }
}

// A dropped event still gets its FinishEventHandling call. The first call here belongs to it and
// must leave 255 alone; the second closes a real level and gives 254.
TEST_F(AIEventFilter, NestingPast255DropsTheEventInsteadOfWrapping)
{
    auto* npc = Place(std::make_unique<TestCivilian>(), 100, 100);
    TFArtificialIntelligence::Global().nesting = 255;
    EXPECT_FALSE(npc->PreFilterEvent(TFStimulus(EventDone)));
    EXPECT_EQ(TFArtificialIntelligence::Global().nesting, 255) << "the counter does not wrap to 0";
    EXPECT_EQ(TFArtificialIntelligence::Global().droppedEvents, 1u);
    npc->reachedPending = 1;
    npc->FinishEventHandling();
    EXPECT_EQ(TFArtificialIntelligence::Global().nesting, 255) << "closing the dropped level leaves the rest open";
    EXPECT_TRUE(npc->handled.empty()) << "no completion from a dropped level";
    npc->FinishEventHandling();
    EXPECT_EQ(TFArtificialIntelligence::Global().nesting, 254);
    EXPECT_NE(TFArtificialIntelligence::Global().lastReport.find("nest more than 255"), std::string::npos);
}

} // namespace
