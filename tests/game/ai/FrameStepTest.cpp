// The AI's share of the NPC's tick: timers that stand still while the AI cannot act, the timed
// emoticon, deferred events replayed in order, locks, and the alert level with its music.

#include "AITestKit.h"

namespace
{

using AIFrameStep = AIFixture;

u32 Count(const std::vector<u32>& events, u32 id)
{
    return static_cast<u32>(std::count(events.begin(), events.end(), id));
}

// Each round arms a timer on a fresh NPC and counts the ticks until EventTimer is handled. Busy
// ticks do not count towards the delay: 20 busy ticks plus the 10 armed ones give 30.
TEST_F(AIFrameStep, TimersFireOnTheirTickAndWaitWhileBlocked)
{
    struct Case
    {
        const char* what;
        u32 ticks;        // armed for
        u32 blockedTicks; // busy right after arming
        u32 firesAfter;   // ticks until EVENT-TIMER
    };
    const Case cases[] = {{"zero fires on the next tick", 0, 0, 1},
                          {"ten ticks", 10, 0, 10},
                          {"busy for 20 ticks holds it back", 10, 20, 30}};
    for (const Case& c : cases)
    {
        auto* npc = Place(std::make_unique<TestCivilian>(), 100, 100);
        npc->SetAITimer(c.ticks);
        npc->busyFlags = c.blockedTicks ? 8 : 0;
        u32 fired = 0;
        for (u32 t = 1; t <= 40 && !fired; ++t)
        {
            // Cleared before the tick that follows the blocked ones, so exactly blockedTicks ticks
            // run busy: with 20, ticks 1 to 20 are blocked and tick 21 is the first that counts.
            if (t == c.blockedTicks + 1)
                npc->busyFlags = 0;
            Tick();
            if (Count(npc->handled, EventTimer))
                fired = t;
        }
        EXPECT_EQ(fired, c.firesAfter) << c.what;
        npc->inWorld = 0;
        engine->RemoveElement(npc, false, false);
        delete npc;
    }
}

TEST_F(AIFrameStep, ADueTickFarAheadCountsAsPast)
{
    auto* npc = Place(std::make_unique<TestCivilian>(), 100, 100);
    // The due tick is given directly here instead of as a delay. 2000000 is far ahead of the
    // engine's clock, yet the very next tick fires the timer instead of leaving the NPC waiting.
    npc->ArmTimer(2000000, 0);
    Tick();
    EXPECT_EQ(Count(npc->handled, EventTimer), 1u);
}

TEST_F(AIFrameStep, TimedEmoticonEndsAfterItsUnblockedTicks)
{
    auto* npc = Place(std::make_unique<TestCivilian>(), 100, 100);
    npc->SetEmoticonFor(3, 50);
    // The 10 locked ticks leave the 50 untouched: 49 free ticks later emoticon 3 still shows, and
    // the 50th takes it away, 60 ticks after it was set.
    npc->locked = 1;
    Tick(10);
    npc->locked = 0;
    Tick(49);
    EXPECT_EQ(npc->emoticon, 3u);
    Tick();
    EXPECT_EQ(npc->emoticon, 0u);
}

TEST_F(AIFrameStep, DeferredEventsReplayInOrderOnceFree)
{
    auto* npc = Place(std::make_unique<TestCivilian>(), 100, 100);
    npc->busyFlags = 1;
    for (u32 id : {10u, 11u, 12u})
        npc->SendEvent(id);
    npc->busyFlags = 0;
    npc->handled.clear();
    Tick();
    EXPECT_EQ(npc->handled, (std::vector<u32>{10, 11, 12}));
    EXPECT_TRUE(npc->deferredEvents.IsEmpty());
}

TEST_F(AIFrameStep, UnlockSendsTheReturnToDutyOnlyWhenNothingElseWillGoOn)
{
    struct Case
    {
        const char* what;
        u32 state;
        bool goOnDeferred;
        u32 returnEvents;
    };
    const Case cases[] = {{"awake", AIStateDefault, false, 1},
                          {"asleep", AIStateSleeping, false, 0},
                          {"a script's go-on waits", AIStateDefault, true, 0}};
    for (const Case& c : cases)
    {
        auto* npc = Place(std::make_unique<TestCivilian>(), 100, 100);
        npc->LockAI(1);
        // Sent under the lock, so the event is already waiting when UnlockAI decides, and no
        // return to duty is added beside it.
        if (c.goOnDeferred)
            npc->SendEvent(EventAfterScriptGoOn);
        npc->state = c.state;
        npc->handled.clear();
        npc->UnlockAI();
        EXPECT_EQ(Count(npc->handled, EventReturnToDuty), c.returnEvents) << c.what;
        // One clear per lock and unlock, also where no return to duty is sent.
        EXPECT_EQ(npc->markClears, 1u) << c.what;
    }
}

TEST_F(AIFrameStep, IdleNPCReturnsToDutyAfterASecond)
{
    TestSoldier* soldier = AddSoldier(100, 100);
    soldier->posture = 4;
    soldier->SetState(AIStateDefault, SubstateDefaultOnPostLookingSidewards);
    // Ticks 1 to 25 must leave the substate alone; the next one resets idleTicks and starts the
    // return, so the boundary is checked from both sides.
    Tick(25);
    EXPECT_EQ(soldier->substate, SubstateDefaultOnPostLookingSidewards);
    Tick();
    EXPECT_EQ(soldier->idleTicks, 0);
    EXPECT_NE(soldier->substate, SubstateDefaultOnPostLookingSidewards)
        << "the 26th idle tick returns it to duty";
}

TEST_F(AIFrameStep, MusicFollowsTheSoldiersAlertCounters)
{
    struct Case
    {
        const char* what;
        u32 from, to;
        u8 flags;
        u8 alertMusic;
        const char* music;
    };
    const Case cases[] = {
        {"the only fighter calms down", 2, 1, 0, 0, "fade 1"},
        {"and goes quiet at once", 2, 0, 1, 0, "set 0"},
        {"quiet, faded", 1, 0, 0, 0, "fade 0"},
        {"the level keeps its alert music", 1, 0, 0, 1, "fade 1"},
        {"a second alert soldier changes nothing", 0, 0, 0, 0, ""},
    };
    for (const Case& c : cases)
    {
        // The counters are shared by all soldiers, and those of earlier rounds stay in the level.
        // Without the reset their levels would still count and the new soldier would not be the
        // only one the music follows.
        TFArtificialIntelligence::ResetAlertCounters();
        TestSoldier* soldier = AddSoldier(100, 100);
        engine->alertMusic = c.alertMusic;
        soldier->SetAlertLevel(c.from, 1);
        // Drops the music commands caused by reaching the starting level. Only those of the change
        // under test are compared: the last one if there are several, an empty string if there are
        // none.
        audio.music.clear();
        soldier->SetAlertLevel(c.to, c.flags);
        EXPECT_EQ(audio.music.empty() ? std::string() : audio.music.back(), c.music) << c.what;
    }
}

TEST_F(AIFrameStep, AlertLevelsAboveTwoAreRefusedAndGoneSoldiersLeaveTheirCounter)
{
    TestSoldier* soldier = AddSoldier(100, 100);
    EXPECT_EQ(TFArtificialIntelligence::Global().alertCounters[0], 1);
    soldier->SetAlertLevel(2, 0);
    // The level and its counter have to move together: after the refusal counter 2 must still hold
    // this one soldier, so that his removal brings it back to 0.
    soldier->SetAlertLevel(7, 0);
    EXPECT_EQ(soldier->alertLevel, 2u) << "no counter for 7: the level stays";
    soldier->SetState(7, 1);
    EXPECT_EQ(soldier->alertLevel, 2u) << "a state past the vocabulary is no alert level";
    EXPECT_EQ(TFArtificialIntelligence::Global().alertCounters[2], 1);
    audio.music.clear();
    engine->RemoveElement(soldier, false, false);
    delete soldier;
    EXPECT_EQ(TFArtificialIntelligence::Global().alertCounters[2], 0) << "a destroyed soldier no longer fights";
    EXPECT_EQ(audio.music, (std::vector<std::string>{"fade 0"}));
    EXPECT_EQ(TFArtificialIntelligence::GetMusicLevel(), 0u);
}

} // namespace

namespace
{

// A soldier remembers an element in a deferred event, a list and its person target; the element
// is removed from the level and destroyed: each reference reads as null and the replay of the
// deferred event touches nothing freed.
TEST_F(AIFrameStep, AnElementRemovedWhileRememberedReadsAsNull)
{
    TestSoldier* soldier = AddSoldier(100, 100);
    TestSoldier* other = AddSoldier(300, 100);
    soldier->busyFlags = 1;
    soldier->SendEventWithValue(EventSeesBody, other);
    ASSERT_EQ(soldier->deferredEvents.GetCount(), 1);
    soldier->groupListC.Append(TFElementHandle(other));
    soldier->personTarget = other;
    engine->RemoveElement(other, true, false);
    delete other;
    EXPECT_EQ(soldier->personTarget.Get(), nullptr);
    // The entry stays in the list with its handle reading as null, so code that walks such a list
    // has to check each handle.
    EXPECT_EQ(soldier->groupListC.GetAt(0)->Get(), nullptr);
    EXPECT_EQ(soldier->deferredEvents.GetAt(0)->GetElement(0), nullptr);
    soldier->busyFlags = 0;
    Tick();
    EXPECT_TRUE(soldier->deferredEvents.IsEmpty()) << "replayed, naming nobody";
}

} // namespace
