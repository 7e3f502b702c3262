// The engine tick: the mission script's clock, loss checks, element updates and the mission end.

#include "EngineTestSupport.h"

#include "game/campaign/TFCampaign.h"
#include "game/campaign/TableFolder.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFMessageListener.h"
#include "RecordingScript.h"

#include <string>
#include <vector>

namespace
{

// Records the interface commands the engine sends.
class ButtonLog : public TFMessageListener
{
public:
    void ProcessMessage(TFMessage& message) override
    {
        // The kind check is what makes the cast below valid; messages of other kinds are ignored.
        if (message.Is(TFMessageKind::Button))
        {
            const auto& button = static_cast<const TFButtonMessage&>(message);
            buttons.emplace_back(button.code, button.argument);
        }
    }
    std::vector<std::pair<u32, u32>> buttons;
};

// Each test starts with one PC in the world, a recording script bound to the engine, and a log
// listening on the messenger. Tests that need another world call MakeEngine again, after which
// `pc` no longer belongs to the current engine.
class EngineTickTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        MakeEngine(320, 240);
        ASSERT_TRUE(LoadRecordingScript());
        engine->scriptsEnabled = 1;
        engine->BindLevelScript();
        engine->scriptGlobals.Declare(0, 0);
        // Cleared after binding, so the recorded list holds only what the test's own ticks cause.
        RecordedCalls().clear();
        pc = new FakeElement(12);
        engine->AddElement(pc, false, true);
        TFMessenger::Instance().AddListener(&log);
    }
    void TearDown() override
    {
        // The listener has to go first, because the base TearDown destroys the messenger. The
        // script is unloaded last, once the engine bound to it is gone.
        TFMessenger::Instance().RemoveListener(&log);
        EngineFixture::TearDown();
        UnloadRecordingScript();
    }

    // Sets script global 0, declared in SetUp, which steers the outcome of the script's victory
    // check: 1 wins the mission, 2 ends it.
    void Answer(u32 value) { engine->scriptGlobals.Set(0, value); }

    ButtonLog log;
    FakeElement* pc = nullptr;
};

// A script second is 25 ticks, so ticks 0 to 150 give Hourglass 0 to 6, and the regular checks
// fall on seconds 0, 3 and 6. The request made before tick 80 waits for the next second, at tick
// 100, which adds Check 4.
TEST_F(EngineTickTest, ScriptClockRunsEverySecondAndChecksVictoryEveryThirdOrOnRequest)
{
    for (int i = 0; i < 151; ++i)
    {
        if (i == 80)
            engine->victoryCheckRequested = 1;
        EXPECT_EQ(engine->Tick(), 0u);
    }
    EXPECT_EQ(RecordedCalls(), (std::vector<std::string>{"Hourglass 0", "Check 0", "Hourglass 1", "Hourglass 2",
                                                     "Hourglass 3", "Check 3", "Hourglass 4", "Check 4",
                                                     "Hourglass 5", "Hourglass 6", "Check 6"}));
    EXPECT_EQ(engine->tick, 151u);

    RecordedCalls().clear();
    engine->scriptsEnabled = 0;
    // A hundred ticks span four script seconds, enough to reach a regular check as well if the
    // script were still running.
    for (int i = 0; i < 100; ++i)
        engine->Tick();
    EXPECT_TRUE(RecordedCalls().empty());
}

TEST_F(EngineTickTest, VictoryAndDefeatFromTheScript)
{
    Answer(1);
    engine->mission.kind = 6;
    EXPECT_EQ(engine->Tick(), 0u);
    EXPECT_TRUE(engine->missionWon);
    EXPECT_FALSE(engine->victoryTextPending); // kind 6 shows no victory text

    Answer(2);
    // Tick 75 is second 3, a multiple of three, so the next tick runs the check without stepping
    // through the ticks between.
    engine->tick = 75;
    EXPECT_EQ(engine->Tick(), 1u);
    EXPECT_TRUE(engine->endWonRequest);
    // The end takes two ticks: the first returns 1 as the mission stops, the next returns 2 for a
    // won mission. A lost one returns 3 there.
    EXPECT_EQ(engine->Tick(), 2u);
    EXPECT_EQ(RecordedCalls().back(), "Finalize 0");
}

TEST_F(EngineTickTest, LossChecksEndTheMission)
{
    engine->scriptsEnabled = 0;
    struct Case
    {
        const char* name;
        std::function<void(FakeElement& pc, FakeElement& civilian)> setUp;
        u32 first;
    };
    const std::vector<Case> cases = {
        {"nothing wrong", [](FakeElement&, FakeElement&) {}, 0},
        {"the only PC is held", [](FakeElement& p, FakeElement& c) { p.captor = &c; }, 1},
        {"the only PC is unavailable", [](FakeElement& p, FakeElement&) { p.available = 0; }, 1},
        {"a civilian died", [](FakeElement&, FakeElement& c) { c.dead = true; }, 1},
        {"a civilian died who may", [](FakeElement&, FakeElement& c) { c.dead = c.deathAllowed = true; }, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new engine for each case keeps an ended mission from carrying over, and makes `player`
        // the only PC in the world.
        MakeEngine(320, 240);
        auto* player = new FakeElement(12);
        auto* civilian = new FakeElement(4);
        engine->AddElement(player, false, true);
        engine->AddElement(civilian, false, true);
        c.setUp(*player, *civilian);
        EXPECT_EQ(engine->Tick(), c.first);
        if (c.first == 1)
        {
            EXPECT_EQ(engine->Tick(), 3u); // lost, at the next tick
        }
    }
}

// An element whose Update returns false loses only its inWorld mark. It stays in the element and
// drawable lists and is still updated on the second tick, hence two updates.
TEST_F(EngineTickTest, UpdatesTakeFailingElementsOutOfTheWorldOnly)
{
    auto* leaving = new FakeElement(3);
    leaving->keepInWorld = false;
    engine->AddElement(leaving, false, true);
    engine->Tick();
    EXPECT_FALSE(leaving->inWorld);
    EXPECT_TRUE(engine->allElements.Contains(leaving));
    EXPECT_TRUE(engine->drawables.Contains(leaving));
    engine->Tick();
    EXPECT_EQ(leaving->updates, 2u);
    EXPECT_EQ(pc->updates, 2u);

    // While a zoom step is accepted the clock runs and nothing else.
    engine->zoomInRequested = 1;
    engine->Tick();
    EXPECT_EQ(engine->tick, 3u);
    EXPECT_EQ(pc->updates, 2u);
}

TEST_F(EngineTickTest, APCsTickTimerIsSteppedOnceATickAndTellsWhenItFires)
{
    // From 1, the first tick counts down to 0 and the second finds 0, fires and leaves -1. The
    // third tick still steps the timer, but a negative value never fires.
    pc->SetTickTimer(1);
    engine->Tick();
    EXPECT_TRUE(log.buttons.empty());
    engine->Tick();
    EXPECT_EQ(log.buttons, (std::vector<std::pair<u32, u32>>{{BtnTickNotice, pc->GetHandle()}}));
    engine->Tick();
    EXPECT_EQ(log.buttons.size(), 1u);
    EXPECT_EQ(pc->timerSteps, 3u);
}

TEST_F(EngineTickTest, FightBoxShowsOnlyUnderItsDebugToggle)
{
    pc->fightWord = 1;
    engine->selection.Append(pc);
    auto pixel = [&] {
        VXViewport view;
        EXPECT_TRUE(manager->GetViewport(VXSURFACE_BACKBUFFER, view));
        const u16 value = view.At(40, 90);
        manager->ReleaseViewport(view);
        return value;
    };
    engine->Tick();
    // The PC is already selected and fighting here, so the toggle alone accounts for the change of
    // pixel. 31 is full blue in 5-6-5.
    EXPECT_NE(pixel(), 31);
    engine->debugFightBox = 1;
    engine->Tick();
    EXPECT_EQ(pixel(), 31);
}

// A selected fighter whose fight ends in its own update.
class FreedFighter : public FakeElement
{
public:
    using FakeElement::FakeElement;
    // Clears the fight word in the middle of the tick, so the engine sees a fight before the
    // updates and none after them.
    bool Update() override
    {
        fightWord = 0;
        return FakeElement::Update();
    }
};

TEST_F(EngineTickTest, AFightEndingUnderAGestureTrailSwallowsTheHeldClick)
{
    // Only when the selection fought before the updates, is free after them, and the player
    // still holds the button drawing a trail.
    struct Case
    {
        bool wasFighting, trail;
        u8 consumed;
    };
    for (const Case& c : {Case{true, true, 1}, Case{true, false, 0}, Case{false, true, 0}})
    {
        SCOPED_TRACE(testing::Message() << c.wasFighting << c.trail);
        auto* fighter = new FreedFighter(12);
        engine->AddElement(fighter, false, true);
        // The engine is shared by all cases, so the previous fighter must leave the selection and
        // both flags must be reset.
        engine->selection.Clear();
        engine->selection.Append(fighter);
        fighter->fightWord = c.wasFighting ? 1 : 0;
        TFMessenger::Instance().leftDrag = c.trail ? 1 : 0;
        engine->clickConsumed = engine->holdSuppressed = 0;
        engine->Tick();
        EXPECT_EQ(engine->clickConsumed, c.consumed);
        EXPECT_EQ(engine->holdSuppressed, c.consumed);
    }
    // The drag flag lives in the messenger, not the engine, and the last case leaves it set.
    TFMessenger::Instance().leftDrag = 0;
}

// The mission's end reaches the campaign: its result, the soldier counters, the score and the
// recruits, who join the gang.
TEST_F(EngineTickTest, RecruitsAtTheMissionEndFollowSparedSoldiersAndDifficulty)
{
    struct Case
    {
        u16 difficulty;
        u32 spared, knockedOut, killed;
        u32 kind;
        bool won;
        // In the first row three of four soldiers are spared, and 2 + (10 - 2) * 3/4 gives 8. The
        // next two rows keep that share but get 9 at difficulty 0 and 6 at difficulty 2.
        u32 recruits;
        // Two knocked out in the third row give 1000 + 2 * 70 = 1140. A lost mission scores 0,
        // even with a soldier knocked out.
        i32 score; // 70 for each spared soldier lying knocked out, 1000 unless an ambush (kind 3)
    };
    // Recruit bounds 2 to 10.
    const std::vector<Case> cases = {
        {1, 3, 0, 1, 0, true, 8, 1000}, {0, 3, 1, 1, 0, true, 9, 1070}, {2, 3, 2, 1, 0, true, 6, 1140},
        {2, 1, 0, 3, 0, true, 2, 1000}, {1, 0, 0, 0, 3, true, 2, 0},    {0, 0, 0, 0, 0, true, 6, 1000},
        {1, 3, 1, 1, 0, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "difficulty " << c.difficulty << ", " << c.spared << " spared, "
                                        << c.killed << " killed, kind " << c.kind << (c.won ? ", won" : ", lost"));
        TableFolder tables;
        TFCampaign campaign(tables.Path(), false);
        TFMission& played = campaign.GetMissions().at(1);
        campaign.ForceMission(played.profile->missionName, played.profile->levelName, false);
        // The campaign must have this mission selected, since its state and values are what
        // EndMission is expected to change.
        ASSERT_EQ(campaign.SelectNextMission(), &played);
        const size_t gang = campaign.GetGang().size();

        MakeEngine(320, 240);
        engine->mission.recruitMin = 2;
        engine->mission.recruitMax = 10;
        engine->mission.kind = c.kind;
        engine->difficulty = c.difficulty;
        for (u32 i = 0; i < c.spared + c.killed; ++i)
        {
            auto* soldier = new FakeElement(20);
            soldier->side = 1;
            // The first `spared` soldiers live and the rest have no health. Knocked-out ones are
            // also counted from the front, so they are always among the spared: in the second row
            // soldier 0 lies out, 1 and 2 stand, and 3 is dead.
            soldier->health = i < c.spared ? 50 : 0;
            soldier->knockedOut = i < c.knockedOut;
            engine->AddElement(soldier, false, true);
        }
        // Without this call EndMission closes the mission as lost.
        if (c.won)
            engine->WinMission(true);
        engine->EndMission();
        EXPECT_EQ(engine->missionStat.peasantsRecruited, static_cast<i32>(c.recruits));
        EXPECT_EQ(engine->missionStat.soldiersAlive, static_cast<i32>(c.spared));
        EXPECT_EQ(engine->endWonRequest, c.won ? 1 : 0);
        EXPECT_EQ(engine->endLostRequest, c.won ? 0 : 1);

        EXPECT_EQ(played.state, c.won ? TFMission::kWon : TFMission::kLost);
        // After a loss the campaign counters stay at 0, although the mission's own statistics
        // still count the living soldiers.
        EXPECT_EQ(campaign.GetValue(4), c.won ? static_cast<i32>(c.spared) : 0);
        EXPECT_EQ(campaign.GetValue(5), c.won ? static_cast<i32>(c.killed) : 0);
        EXPECT_EQ(campaign.GetValue(2), c.score);
        EXPECT_EQ(campaign.GetGang().size(), gang + c.recruits);
        // The score the mission earned counts in its statistics too.
        EXPECT_EQ(engine->missionStat.scoreGained, c.score);
        // The engine is a fixture member and would outlive this pass, so it is destroyed before
        // the campaign and its tables go out of scope.
        engine.reset();
    }
}

} // namespace
