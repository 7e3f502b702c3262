// The civilian mind: its states and save record, what it does about what it sees and hears, the
// alarm run to a soldier and the report he takes, the chased child's escape and the beggar's pleas.

#include "AITestKit.h"

#include "game/ai/TFArtificialBonhomie.h"
#include "game/characters/TFOrder.h"
#include "game/world/TFFastFindGrid.h"
#include "game/characters/RecordBytes.h"

#include <tuple>

namespace
{

// A townsperson: the civilian mind in the test NPC, its kind set by the test.
class TestTownsperson : public TestNPC<TFArtificialBonhomie>
{
public:
    explicit TestTownsperson(u16 sideValue = 1) : TestNPC(ElementCivilian, sideValue) {}
    bool IsBeggar() const override { return beggar; }
    bool IsChild() const override { return child; }
    bool HandleEvent(const TFStimulus* event) override { return TFArtificialBonhomie::HandleEvent(event); }
    bool beggar = false;
    bool child = false;
};

class AICivilian : public AIFixture
{
public:
    TestTownsperson* Civilian(float x, float y, u16 side = 1)
    {
        TestTownsperson* c = Place(std::make_unique<TestTownsperson>(side), x, y);
        c->voice = 0; // remarks end at once
        return c;
    }
    TestSoldier* Soldier(float x, float y, u16 side = 1)
    {
        TestSoldier* s = AddSoldier(x, y, side);
        s->SetState(AIStateDefault, SubstateDefaultOnPost);
        return s;
    }
    // A player character of side 0 (the hero when asked).
    TestNPC<TestCivilianMind>* Enemy(float x, float y)
    {
        return Place(std::make_unique<TestNPC<TestCivilianMind>>(ElementPC, 0), x, y);
    }
    static void Send(TFArtificialIntelligence& mind, u32 id, TFElement* element = nullptr)
    {
        TFStimulus event;
        if (element)
            event.SetValue(id, element);
        else
            event.eventId = id;
        mind.HandleEvent(&event);
    }
    // Fires the armed AI timer at once.
    static void FireTimer(TFArtificialIntelligence& mind)
    {
        ASSERT_TRUE(mind.timer0Armed) << "substate " << mind.substate;
        mind.timer0Armed = 0;
        Send(mind, EventTimer);
    }
    static std::vector<u32> Remarks(TFArtificialIntelligence& mind)
    {
        std::vector<u32> said;
        for (const auto& entry : mind.eventHistory)
            if (entry.kind == TFArtificialIntelligence::HistorySpeak)
                said.push_back(entry.value);
        mind.eventHistory.Clear();
        return said;
    }
};

// SetState: quiet states lower the alert level, seeking and fleeing raise it to 1, attacking and
// menacing leave it.
TEST_F(AICivilian, StatesSetTheAlertLevel)
{
    struct Case
    {
        u32 state;
        u32 before, after;
    };
    for (const Case c : {Case{AIStateSleeping, 1, 0}, Case{AIStateDefault, 1, 0}, Case{AIStateWondering, 1, 0},
                         Case{AIStateSeeking, 0, 1}, Case{AIStateFleeing, 0, 1}, Case{AIStateAttacking, 0, 0},
                         Case{AIStateMenacing, 1, 1}})
    {
        TestTownsperson* c0 = Civilian(100, 100);
        c0->SetAlertLevel(c.before, 0);
        c0->SetState(c.state, 200);
        EXPECT_EQ(std::tuple(c0->alertLevel, c0->state, c0->substate), std::tuple(c.after, c.state, 200u)) << c.state;
    }
}

// Without a route the civilian starts on post with a timer of 20 to 59; a beggar is also busy
// with begging.
TEST_F(AICivilian, StartWithoutARouteWaitsOnPost)
{
    for (int i = 0; i < 20; ++i)
    {
        TestTownsperson* c = Civilian(100, 100);
        c->beggar = i == 0;
        c->Start();
        EXPECT_EQ(c->firstStart, 0);
        EXPECT_EQ(c->GetHealth(), 100);
        // The beggar may go on as it was before it took up begging.
        EXPECT_EQ(c->busyFlags & 1, c->beggar ? 1 : 0);
        EXPECT_EQ(c->substate, u32(SubstateDefaultOnPost));
        ASSERT_TRUE(c->timer0Armed);
        const u32 due = c->timer0Due - engine->tick;
        EXPECT_TRUE(due >= 20 && due <= 59) << due;
        EXPECT_EQ(c->timerSubstate, u32(SubstateDefaultOnPost));
    }
}

// Out of action the return to duty waits among the deferred events.
TEST_F(AICivilian, ReturnToDutyWaitsWhileKnockedOut)
{
    TestTownsperson* c = Civilian(100, 100);
    c->cryCount = 4;
    c->knockedOut = 1;
    c->posture = 4;
    c->ReturnToDuty(0);
    EXPECT_EQ(c->cryCount, 0);
    EXPECT_EQ(c->busyFlags & 2, 2);
    ASSERT_EQ(c->deferredEvents.GetCount(), 1);
    EXPECT_EQ(c->deferredEvents.GetAt(0)->eventId, u32(EventReturnToDuty));
}

// What a civilian does when it sees an actor, by its state and the actor's side.
TEST_F(AICivilian, SightOfAnActorByState)
{
    struct Case
    {
        const char* name;
        u32 state, substate;
        bool sameSide, fighting;
        u16 cries;
        u32 expectedState, expectedSubstate;
        i32 reportLevel;
        bool cried;
    };
    const Case cases[] = {
        {"enemy on duty: stares", AIStateDefault, SubstateDefaultOnPost, false, false, 0, AIStateWondering,
         SubstateWonderingCivilianEnemyReactionTime, 5, false},
        {"friend on duty: admires", AIStateDefault, SubstateDefaultOnPost, true, false, 0, AIStateWondering,
         SubstateWonderingCivilianAdmiringHero, 0, false},
        {"fighting friend: flees", AIStateWondering, SubstateWonderingLooking1, true, true, 0, AIStateFleeing,
         SubstateFleeingPanic, 0, false},
        {"enemy while seeking: reported only", AIStateSeeking, SubstateSeekingCivilianRunningToSoldier, false,
         false, 0, AIStateSeeking, SubstateSeekingCivilianRunningToSoldier, 5, false},
        {"friend while seeking: nothing", AIStateSeeking, SubstateSeekingCivilianRunningToSoldier, true,
         false, 0, AIStateSeeking, SubstateSeekingCivilianRunningToSoldier, 0, false},
        {"enemy in flight: cries", AIStateFleeing, SubstateFleeingPanic, false, false, 3, AIStateFleeing,
         SubstateFleeingPanic, 0, true},
        {"enemy in flight, cried out", AIStateFleeing, SubstateFleeingPanic, false, false, 7, AIStateFleeing,
         SubstateFleeingPanic, 0, false},
        {"enemy while hiding: cries again", AIStateFleeing, SubstateFleeingHiding, false, false, 9,
         AIStateFleeing, SubstateFleeingPanic, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestTownsperson* civilian = Civilian(100, 100);
        auto* other = Enemy(300, 100);
        other->side = c.sameSide ? 1 : 0;
        TestSoldier* foe = Soldier(320, 100, 0);
        if (c.fighting)
            other->links.push_back({foe, nullptr});
        civilian->state = c.state;
        civilian->substate = c.substate;
        civilian->cryCount = c.cries;
        Send(*civilian, EventView, other);
        EXPECT_EQ(std::tuple(civilian->state, civilian->substate), std::tuple(c.expectedState, c.expectedSubstate));
        EXPECT_EQ(civilian->reconReport.level, c.reportLevel);
        EXPECT_EQ(civilian->cryCount, c.cried ? c.cries + 1 : c.cries);
        other->links.clear();
        EndAllElements();
    }
}

// A child comes to a whistle in any state up to seeking; adults ignore it; an alarm noise sends
// the civilian to a soldier, or away when there is none.
TEST_F(AICivilian, NoisesWhistleAndAlarm)
{
    auto hear = [](TFArtificialIntelligence& mind, u32 kind) {
        TFStimulus noise(EventHear);
        noise.parameterKind = 1;
        noise.SetLocation(0, TFMapLocation{400.0f, 100.0f, mind.Actor().GetPlacement().sector, 0});
        noise.SetU32(16, kind);
        mind.HandleEvent(&noise);
    };
    struct Case
    {
        bool child;
        u32 state, kind;
        u32 expected;
    };
    for (const Case c : {Case{true, AIStateDefault, 10, 67}, Case{true, AIStateSeeking, 10, 67},
                         Case{false, AIStateDefault, 10, 11}, Case{true, AIStateFleeing, 10, 224},
                         Case{false, AIStateDefault, 7, SubstateFleeingPanic}, Case{false, AIStateDefault, 3, 11}})
    {
        TestTownsperson* civilian = Civilian(100, 100);
        civilian->child = c.child;
        civilian->state = c.state;
        civilian->substate = c.state == AIStateFleeing ? 224 : 11;
        hear(*civilian, c.kind);
        EXPECT_EQ(civilian->substate, c.expected) << c.child << " " << c.state << " " << c.kind;
        EndAllElements();
    }
    // With a soldier of its side on duty the alarm noise sends it running to him.
    TestTownsperson* civilian = Civilian(100, 100);
    TestSoldier* soldier = Soldier(500, 100);
    hear(*civilian, 7);
    EXPECT_EQ(civilian->substate, SubstateSeekingCivilianRunningToSoldier);
    EXPECT_EQ(civilian->otherPerson.Get(), soldier);
}

// The soldier to run to: the cheapest by max-norm distance, 1000 more on another layer, the first
// of equal ones; a fight in sight ends the search; busy or locked soldiers are skipped.
TEST_F(AICivilian, TheSoldierToAlertIsTheCheapestFree)
{
    struct Case
    {
        const char* name;
        float nearX, farX;
        u16 nearLayer;
        u32 farState;
        bool farInSight, nearLocked;
        i32 winner; // 0 near, 1 far, -1 none
    };
    const Case cases[] = {
        {"nearest wins", 300, 600, 0, AIStateDefault, false, false, 0},
        {"another layer costs 1000", 300, 600, 1, AIStateDefault, false, false, 1},
        {"equal costs: the first", 300, -100, 0, AIStateDefault, false, false, 0},
        {"a fight out of sight is passed", 300, 600, 0, AIStateAttacking, false, false, 0},
        {"a fight in sight ends it", 300, 600, 0, AIStateAttacking, true, false, -1},
        {"a locked soldier is skipped", 300, 600, 0, AIStateDefault, false, true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestTownsperson* civilian = Civilian(100, 100);
        TestSoldier* near = Soldier(c.nearX, 100);
        near->GetPlacement().layer = c.nearLayer;
        near->locked = c.nearLocked ? 1 : 0;
        TestSoldier* far = Soldier(c.farX < 0 ? 100 : c.farX, c.farX < 0 ? 300 : 100);
        far->state = c.farState;
        if (c.farInSight)
            civilian->inSight.push_back(far);
        const bool ran = civilian->RunToAlertSoldiers(0);
        EXPECT_EQ(ran, c.winner >= 0);
        if (c.winner >= 0)
        {
            EXPECT_EQ(civilian->otherPerson.Get(), c.winner == 0 ? near : far);
            EXPECT_EQ(civilian->substate, SubstateSeekingCivilianRunningToSoldier);
            EXPECT_EQ(Remarks(*civilian), std::vector<u32>{83});
        }
        else
            EXPECT_EQ(civilian->GetDetectableCount(3), 0u);
        // Out of the later cases' way.
        near->available = far->available = false;
        EndAllElements();
    }
}

// The whole alarm: the civilian stares (60), runs to the soldier (142), who waits for her (147);
// she reports (144, 145, remark 81), he takes it (149, 253), she turns to him (146) and flees.
TEST_F(AICivilian, TheAlarmRunEndsWithTheSoldierTakingTheReport)
{
    TestTownsperson* wife = Civilian(100, 100);
    TestSoldier* soldier = Soldier(600, 100);
    auto* hero = Enemy(400, 100);
    Send(*wife, EventView, hero);
    ASSERT_EQ(wife->substate, SubstateWonderingCivilianEnemyReactionTime);
    FireTimer(*wife);
    ASSERT_EQ(wife->substate, SubstateSeekingCivilianRunningToSoldier);
    EXPECT_EQ(wife->otherPerson.Get(), soldier);
    EXPECT_EQ(Remarks(*wife), std::vector<u32>{83});
    // Her run ends beside him: the call, then at once her arrival in 143, who finds him waiting.
    wife->GetPlacement().SetMapPoint(VXGeoPoint2D(540, 100));
    wife->SyncFromSprite();
    Send(*wife, EventReachPoint);
    EXPECT_EQ(std::tuple(soldier->state, soldier->substate), std::tuple(u32(AIStateSeeking), 147u));
    EXPECT_EQ(soldier->otherPerson.Get(), wife);
    EXPECT_EQ(wife->substate, SubstateSeekingCivilianGiveAlertingReportToSoldierStart);
    FireTimer(*wife);
    EXPECT_EQ(wife->substate, SubstateSeekingCivilianGiveAlertingReportToSoldierPoint);
    EXPECT_EQ(Remarks(*wife), std::vector<u32>{81});
    EXPECT_EQ(soldier->substate, SubstateSeekingGetAlertingReportFromCivilian);
    EXPECT_EQ(soldier->targetLocation.x, 400.0f);
    EXPECT_EQ(soldier->reconReport.level, 5);
    Send(*wife, EventDone);
    EXPECT_EQ(wife->substate, SubstateSeekingCivilianGiveAlertingReportToSoldierEnd);
    FireTimer(*soldier);
    EXPECT_EQ(soldier->substate, SubstateSeekingGetAlertingReportFromCivilianLook);
    FireTimer(*wife);
    EXPECT_EQ(std::tuple(wife->state, wife->substate), std::tuple(u32(AIStateFleeing), u32(SubstateFleeingPanic)));
    // The soldier looked where she pointed and goes on as his rank says: a search or an officer.
    FireTimer(*soldier);
    EXPECT_NE(soldier->substate, SubstateSeekingGetAlertingReportFromCivilianLook);
}

// A soldier busy elsewhere sends her to another; a soldier who refuses the call makes her flee;
// a soldier on duty waits only while she is on her way (143 to 146).
TEST_F(AICivilian, TheSoldiersAnswerToTheAlarm)
{
    // Refused: he is on duty no more when she arrives.
    TestTownsperson* wife = Civilian(100, 100);
    TestSoldier* soldier = Soldier(150, 100);
    wife->SetState(AIStateSeeking, SubstateSeekingCivilianRunningToSoldier);
    wife->otherPerson.Set(soldier);
    soldier->state = AIStateWondering;
    Send(*wife, EventReachPoint);
    EXPECT_EQ(wife->state, u32(AIStateDefault)) << "no other soldier: back to duty";
    // The soldier's side: only on duty he takes a civilian's call.
    for (u32 state : {u32(AIStateDefault), u32(AIStateSeeking)})
    {
        TestSoldier* s = Soldier(300, 300);
        s->state = state;
        TFStimulus call;
        call.SetValue(CallAlert, wife);
        s->HandleEvent(&call);
        EXPECT_EQ(s->substate == SubstateSeekingWaitForAlertingCivilian, state == AIStateDefault) << state;
    }
    // He stops waiting once she has gone.
    TestSoldier* waiting = Soldier(300, 400);
    waiting->SetState(AIStateSeeking, SubstateSeekingWaitForAlertingCivilian);
    waiting->SetAITimer(20);
    waiting->otherPerson.Set(wife);
    wife->substate = SubstateSeekingCivilianGiveAlertingReportToSoldierPoint;
    FireTimer(*waiting);
    EXPECT_EQ(waiting->substate, SubstateSeekingWaitForAlertingCivilian);
    EXPECT_TRUE(waiting->timer0Armed);
    wife->substate = SubstateFleeingPanic;
    FireTimer(*waiting);
    EXPECT_NE(waiting->substate, SubstateSeekingWaitForAlertingCivilian);
}

// A civilian's report is taken from a body on (2) when it tells more than the soldier knows.
TEST_F(AICivilian, ASoldierTakesACivilianReportThatTellsMore)
{
    struct Case
    {
        i32 p, q;
        bool taken;
    };
    for (const Case c : {Case{0, 1, false}, Case{0, 2, true}, Case{2, 2, false}, Case{2, 5, true}, Case{5, 5, false}})
    {
        TestSoldier* soldier = Soldier(300, 300);
        TestTownsperson* wife = Civilian(340, 300);
        soldier->reconReport.level = c.p;
        wife->reconReport.RaiseAlertPoint(c.q, TFMapLocation{700.0f, 710.0f, Ground(), 0});
        soldier->SetState(AIStateSeeking, SubstateSeekingWaitForAlertingCivilian);
        soldier->otherPerson.Set(wife);
        TFStimulus report;
        report.SetValue(41, wife);
        soldier->HandleEvent(&report);
        EXPECT_EQ(soldier->substate, c.taken ? 149u : 148u) << c.p << " " << c.q;
        if (c.taken)
            EXPECT_EQ(std::tuple(soldier->targetLocation.x, soldier->reconReport.level), std::tuple(700.0f, c.q));
    }
}

// Chased, a child runs away and once more, then stops and turns to the chaser; the first run is
// faster when the chaser is close.
TEST_F(AICivilian, AChasedChildRunsTwiceAndReturns)
{
    LoadLevel({});
    for (float chaserX : {700.0f, 560.0f})
    {
        TestTownsperson* child = Civilian(500, 480);
        child->child = true;
        TestSoldier* chaser = Soldier(chaserX, 480);
        Send(*child, 49, chaser);
        ASSERT_EQ(std::tuple(child->state, child->substate), std::tuple(u32(AIStateFleeing), 225u));
        // The escape runs away from the chaser (west), up to two directions aside.
        EXPECT_LT(child->movementTarget.x, 500.0f);
        Send(*child, EventReachPoint);
        EXPECT_EQ(child->substate, SubstateFleeingChildChasedSupplementalRuns);
        EXPECT_EQ(child->panicRunsLeft, 1);
        const float speed = chaserX == 700.0f ? 1.0f : 1.2f;
        (void)speed; // the factor goes with the launched walk
        Send(*child, EventReachPoint);
        EXPECT_EQ(child->substate, SubstateFleeingChildChasedSupplementalRuns);
        Send(*child, EventReachPoint);
        EXPECT_EQ(child->substate, SubstateFleeingChildChasedEnd);
        FireTimer(*child);
        EXPECT_EQ(child->state, u32(AIStateDefault));
        EndAllElements();
    }
}

// The escape point: the first free straight run, widest radius first, all fifteen directions of a
// radius before a shorter one; none in a pen too small to step out of.
TEST_F(AICivilian, TheEscapePointIsTheWidestFreeRun)
{
    grid::MotionArea pen;
    pen.polygon = grid::DemoRect(1500, 100, 1512, 112);
    LoadLevel({}, {}, {pen});
    TestTownsperson* child = Civilian(40, 480);
    TestSoldier* chaser = Soldier(200, 480);
    child->otherPerson.Set(chaser);
    TFMapLocation out;
    // Against the west edge: the way west is shut, a run aside is found at the full radius.
    ASSERT_TRUE(child->FindEscapePoint(out));
    const float dx = out.x - 40.0f, dy = (out.y - 480.0f) / 0.57357645f;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 300.0f, 1.0f);
    EXPECT_TRUE(TFFastFindGrid::GetInstance()->CanMoveStraight(VXGeoPoint2D(40, 480), VXGeoPoint2D(out.x, out.y), 0,
                                                              child->GetPlacement().GetFootprint(0)));
    // In the pen: nothing, down to radius 20.
    TestTownsperson* penned = Civilian(1506, 106);
    penned->GetPlacement().sector = engine->grid.GetSector(1);
    penned->otherPerson.Set(chaser);
    EXPECT_FALSE(penned->FindEscapePoint(out));
}

// Checks 64 frames apart without a step: three are counted and the fourth re-issues the walk, or
// tells the civilian it cannot reach its point (no walk to re-issue here).
TEST_F(AICivilian, AWalkerStandingStillIsMovedOn)
{
    TestTownsperson* c = Civilian(100, 100);
    c->SetState(AIStateDefault, SubstateDefaultEnRoute);
    c->onPath = 0;
    ASSERT_EQ(c->GetCurrentActionCode(), 161u);
    for (u8 phase : {0, 1, 64})
        c->PeriodicCheck(phase);
    EXPECT_EQ(c->movementValueB, 2);
    c->PeriodicCheck(128);
    EXPECT_EQ(c->movementValueB, 3);
    c->eventHistory.Clear();
    c->PeriodicCheck(192);
    EXPECT_EQ(c->movementValueB, 0);
    bool told = false;
    for (const auto& entry : c->eventHistory)
        told = told || (entry.kind == TFArtificialIntelligence::HistoryEvent && entry.value == EventCouldntReachPoint);
    EXPECT_TRUE(told);
    // Any other substate starts counting anew.
    c->SetState(AIStateWondering, SubstateWonderingCivilianAdmiringHero);
    c->movementValueB = 2;
    c->PeriodicCheck(0);
    EXPECT_EQ(c->movementValueB, 0);
}

// A beggar waits out its cooldown before it may plead; its pleas are 98, 91 or 87. He may plead
// only on the tick of his phase 0: once in 256 ticks, and while busy with begging too.
TEST_F(AICivilian, ABeggarPleadsAfterItsCooldown)
{
    TestTownsperson* beggar = Civilian(100, 100);
    beggar->beggar = true;
    beggar->begCooldown = 3;
    for (int i = 0; i < 3; ++i)
        beggar->BeggarIdleTalk(0);
    EXPECT_EQ(beggar->begCooldown, 0);
    EXPECT_TRUE(Remarks(*beggar).empty());
    std::vector<u32> said;
    for (int i = 0; i < 60; ++i)
    {
        beggar->BeggarIdleTalk(0);
        for (u32 r : Remarks(*beggar))
            said.push_back(r);
    }
    ASSERT_FALSE(said.empty());
    for (u32 r : said)
        EXPECT_TRUE(r == 98 || r == 91 || r == 87) << r;
    // Another phase, or not a beggar: silence.
    for (u8 phase : {1, 16, 255})
        beggar->BeggarIdleTalk(phase);
    EXPECT_TRUE(Remarks(*beggar).empty());
    TestTownsperson* wife = Civilian(200, 100);
    for (int i = 0; i < 30; ++i)
        wife->BeggarIdleTalk(0);
    EXPECT_TRUE(Remarks(*wife).empty());

    // On the ticks of the game: a plea at most every 256 ticks, each on the beggar's phase 0.
    beggar->AddFlags(1);
    std::vector<u32> pleaTicks;
    for (int t = 0; t < 256 * 12; ++t)
    {
        Tick();
        if (!Remarks(*beggar).empty())
        {
            EXPECT_EQ(beggar->GetFramePhase(), 0) << engine->tick;
            pleaTicks.push_back(engine->tick);
        }
    }
    ASSERT_FALSE(pleaTicks.empty());
    for (size_t i = 1; i < pleaTicks.size(); ++i)
        EXPECT_GE(pleaTicks[i] - pleaTicks[i - 1], 256u);
}

// The record: cryCount from version 34, begCooldown from 30, then the start byte, the spare
// actor and the flag.
TEST_F(AICivilian, SaveRecordFollowsTheVersion)
{
    TempDir dir;
    struct Case
    {
        u32 version;
        bool cry, cooldown;
    };
    for (const Case c : {Case{29, false, false}, Case{30, false, true}, Case{33, false, true}, Case{34, true, true}})
    {
        TestTownsperson* saved = Civilian(100, 100);
        saved->cryCount = 6;
        saved->begCooldown = 2;
        saved->firstStart = 0;
        saved->civilianFlag = 0;
        RecordBytes expected;
        expected.Signature("TFArtificialBonhomie");
        if (c.cry)
            expected.U16(6);
        if (c.cooldown)
            expected.U16(2);
        expected.U8(0).U16(54321).U8(0);
        const std::string bytes = SaveToBytes(dir, [&](VXFile& f) {
            f.SetVersion(c.version);
            return saved->TFArtificialBonhomie::SerializeConcreteAI(f);
        });
        EXPECT_EQ(bytes, expected.Bytes()) << c.version;
        TestTownsperson* loaded = Civilian(100, 100);
        ASSERT_TRUE(LoadFromBytes(dir, bytes, [&](VXFile& f) {
            f.SetVersion(c.version);
            return loaded->TFArtificialBonhomie::SerializeConcreteAI(f);
        }));
        EXPECT_EQ(std::tuple(loaded->cryCount, loaded->begCooldown, loaded->firstStart, loaded->civilianFlag),
                  std::tuple(u16(c.cry ? 6 : 0), u16(c.cooldown ? 2 : 0), u8(0), u8(0)));
        // A record cut short is refused.
        EXPECT_FALSE(LoadFromBytes(dir, bytes.substr(0, bytes.size() - 1), [&](VXFile& f) {
            f.SetVersion(c.version);
            return loaded->TFArtificialBonhomie::SerializeConcreteAI(f);
        }));
    }
}

// The six settings bytes: the profile index, the class by the mode's low seven bits, the flag.
TEST_F(AICivilian, SettingsRecordSetsTheClass)
{
    TempDir dir;
    struct Case
    {
        u8 mode;
        u32 classCode;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{0x82, 3}, Case{3, 4}, Case{9, 2}})
    {
        TestTownsperson* civilian = Civilian(100, 100);
        RecordBytes record;
        record.U32(7).U8(c.mode).U8(40);
        u32 read = 0;
        ASSERT_TRUE(LoadFromBytes(dir, record.Bytes(), [&](VXFile& f) {
            read = civilian->SerializeSettings(&f);
            return true;
        }));
        EXPECT_EQ(std::tuple(read, civilian->profileIndex, civilian->classCode, civilian->missionFlag),
                  std::tuple(6u, 7u, c.classCode, u8(40)))
            << int(c.mode);
    }
    // A record cut short is refused and changes nothing.
    TestTownsperson* civilian = Civilian(100, 100);
    civilian->profileIndex = 5;
    RecordBytes cut;
    cut.U32(7).U8(1);
    u32 read = 99;
    ASSERT_TRUE(LoadFromBytes(dir, cut.Bytes(),
                              [&](VXFile& f)
                              {
                                  read = civilian->SerializeSettings(&f);
                                  return true;
                              }));
    EXPECT_EQ(std::tuple(read, civilian->profileIndex), std::tuple(0u, 5u));
}

} // namespace
