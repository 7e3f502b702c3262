// Soldiers calling each other: a comrade asked to look somewhere, the tower guard's alarms, the
// combat alert, the run to an officer to report, and what else the soldier perceives.

#include "AITestKit.h"

#include "game/campaign/TFPlayerProfileManager.h"
#include "game/world/TFDoor.h"
#include "game/world/TFSectorKind.h"
#include "game/world/TFSectorLift.h"

namespace
{

class AISoldierCalls : public AIFixture
{
public:
    TestSoldier* Soldier(float x, float y, u32 rank = 0, u16 side = 1)
    {
        TestSoldier* s = AddSoldier(x, y, side);
        s->row.rank = rank;
        s->SetState(AIStateDefault, SubstateDefaultOnPost);
        return s;
    }
    static TFStimulus Call(u32 id, const TFMapLocation& where, TFElement* caller)
    {
        TFStimulus call(id);
        call.parameterKind = 4;
        call.SetLocation(0, where);
        call.SetElement(20, caller);
        return call;
    }
    TFMapLocation Place(float x, float y) { return TFMapLocation{x, y, Ground(), 0}; }
    // The ticks of the latest timer the soldier set; 0 when none is in his history.
    static u32 LastTimer(TFArtificialMalignity& mind)
    {
        for (i32 i = mind.eventHistory.GetCount() - 1; i >= 0; --i)
            if (mind.eventHistory.GetAt(i)->kind == TFArtificialIntelligence::HistoryTimer)
                return mind.eventHistory.GetAt(i)->value;
        return 0;
    }
};

// A call to look reaches idle comrades of the caller's side strictly within the radius, and
// those just watching in a search; not the fighting, searching, sleeping or fleeing.
TEST_F(AISoldierCalls, ALookCallReachesIdleComradesWithinTheRadius)
{
    struct Case
    {
        const char* what;
        float dx;
        u16 side;
        u32 state, substate;
        bool called;
    };
    const Case cases[] = {
        {"on post nearby", 50, 1, AIStateDefault, SubstateDefaultOnPost, true},
        {"wondering", 50, 1, AIStateWondering, SubstateWonderingLooking1, true},
        {"just watching", 50, 1, AIStateSeeking, SubstateSeekingJustWatching, true},
        {"watching sideways", 50, 1, AIStateSeeking, SubstateSeekingJustWatchingSidewards, true},
        {"searching", 50, 1, AIStateSeeking, SubstateSeekingSeekPoint, false},
        {"fighting", 50, 1, AIStateAttacking, SubstateAttackingSwordFight, false},
        {"asleep", 50, 1, AIStateSleeping, SubstateSleepingNapping, false},
        {"fleeing", 50, 1, AIStateFleeing, SubstateFleeingRunToHide, false},
        {"of the other side", 50, 0, AIStateDefault, SubstateDefaultOnPost, false},
        {"just inside", 99, 1, AIStateDefault, SubstateDefaultOnPost, true},
        {"on the radius", 100, 1, AIStateDefault, SubstateDefaultOnPost, false},
    };
    TestSoldier* caller = Soldier(400, 400);
    std::vector<TestSoldier*> comrades;
    for (const Case& c : cases)
    {
        TestSoldier* s = Soldier(400 + c.dx, 400, 0, c.side);
        s->SetState(c.state, c.substate);
        comrades.push_back(s);
    }
    const TFMapLocation there = Place(900, 700);
    caller->CallLookThere(there, 100);
    EXPECT_EQ(caller->substate, u32(SubstateDefaultOnPost)) << "the caller does not call himself";
    for (size_t i = 0; i < comrades.size(); ++i)
    {
        const Case& c = cases[i];
        TestSoldier& s = *comrades[i];
        EXPECT_EQ(s.substate == SubstateWonderingWatching && s.state == AIStateWondering, c.called) << c.what;
        if (!c.called)
            continue;
        EXPECT_EQ(s.targetLocation.x, 900.0f) << c.what;
        EXPECT_EQ(s.viewTarget.y, 700.0f) << c.what;
        EXPECT_EQ(s.emoticon, 2u) << c.what;
        EXPECT_EQ(s.timer0Armed, 1) << c.what;
    }
}

// The tower guard's alarm: a knight goes to watch as a searcher, the others wonder; the report
// takes the place unless it holds something graver; a soldier busy elsewhere does not answer.
TEST_F(AISoldierCalls, TheTowerGuardsAlarmByRankAndState)
{
    struct Case
    {
        const char* what;
        u32 rank;
        u32 state, substate;
        i32 heldLevel;
        u32 endState, endSubstate;
        i32 endLevel;
    };
    const Case cases[] = {
        {"soldier on post", 0, AIStateDefault, SubstateDefaultOnPost, 0, AIStateWondering,
         SubstateWonderingWatchingTowerGuard, 5},
        {"knight on post", 2, AIStateDefault, SubstateDefaultOnPost, 0, AIStateSeeking,
         SubstateSeekingKnightWatchingTowerGuard, 5},
        {"officer wondering", 1, AIStateWondering, SubstateWonderingLooking1, 5, AIStateWondering,
         SubstateWonderingWatchingTowerGuard, 5},
        {"report already graver", 0, AIStateDefault, SubstateDefaultOnPost, 6, AIStateWondering,
         SubstateWonderingWatchingTowerGuard, 6},
        {"searching", 0, AIStateSeeking, SubstateSeekingSeekPoint, 0, AIStateSeeking,
         SubstateSeekingSeekPoint, 0},
    };
    for (const Case& c : cases)
    {
        TestSoldier* guard = Soldier(300, 200);
        TestSoldier* s = Soldier(400, 400, c.rank);
        s->SetState(c.state, c.substate);
        s->reconReport.level = c.heldLevel;
        const TFStimulus call = Call(CallTowerGuardAlert, Place(800, 600), guard);
        EXPECT_FALSE(s->HandleEvent(&call)) << c.what;
        EXPECT_EQ(s->state, c.endState) << c.what;
        EXPECT_EQ(s->substate, c.endSubstate) << c.what;
        EXPECT_EQ(s->reconReport.level, c.endLevel) << c.what;
        EXPECT_EQ(s->reconReport.location.x == 800.0f, c.endLevel == 5) << c.what;
    }
}

// Officers by distance: the nearest free one is chosen; one in a building counts 100 farther per
// layer between them; the locked, busy and unavailable are passed over.
TEST_F(AISoldierCalls, ASoldierRunsToTheNearestFreeOfficer)
{
    TFSectorMotionArea house;
    house.kind |= TF_SECTOR_BUILDING;
    struct Officer
    {
        float dx;
        u16 layer;
        bool inHouse, locked, available;
        u32 state;
    };
    struct Case
    {
        const char* what;
        std::vector<Officer> officers;
        i32 chosen; // -1: none
    };
    const Case cases[] = {
        {"nearest", {{300, 0, false, false, true, AIStateDefault}, {200, 0, false, false, true, AIStateDefault}}, 1},
        {"a house two floors up",
         {{300, 0, false, false, true, AIStateDefault}, {150, 2, true, false, true, AIStateDefault}},
         0},
        {"a house on the same floor",
         {{300, 0, false, false, true, AIStateDefault}, {150, 0, true, false, true, AIStateDefault}},
         1},
        {"locked", {{300, 0, false, false, true, AIStateDefault}, {200, 0, false, true, true, AIStateDefault}}, 0},
        {"not available", {{300, 0, false, false, true, AIStateDefault}, {200, 0, false, false, false, AIStateDefault}}, 0},
        {"busy", {{300, 0, false, false, true, AIStateDefault}, {200, 0, false, false, true, AIStateSeeking}}, 0},
        {"too far", {{1400, 0, false, false, true, AIStateDefault}}, -1},
        {"none", {}, -1},
    };
    for (const Case& c : cases)
    {
        TestSoldier* s = Soldier(300, 300);
        s->seekFlags = 0x40;
        std::vector<TestSoldier*> officers;
        for (const Officer& o : c.officers)
        {
            TestSoldier* officer = Soldier(300 + o.dx, 300, 1);
            if (o.inHouse)
            {
                officer->GetPlacement().sector = &house;
                officer->GetPlacement().layer = o.layer;
            }
            officer->locked = o.locked ? 1 : 0;
            officer->available = o.available;
            officer->state = o.state;
            officers.push_back(officer);
        }
        const bool ran = s->RunToOfficer(Place(0, 0));
        // No walk leads into the test's house: choosing an officer there fails the run.
        const bool reachable = c.chosen >= 0 && !c.officers[static_cast<size_t>(c.chosen)].inHouse;
        EXPECT_EQ(ran, reachable) << c.what;
        if (c.chosen >= 0)
        {
            EXPECT_EQ(s->otherPerson.Get(), officers[static_cast<size_t>(c.chosen)]) << c.what;
            EXPECT_EQ(s->substate, SubstateSeekingRunningToOfficer) << c.what;
            EXPECT_EQ(s->reactionSeverity, 8u) << c.what;
            EXPECT_EQ(s->lists[3].size(), 1u) << c.what;
        }
        else
        {
            EXPECT_EQ(s->seekFlags, 0u) << c.what;
            EXPECT_EQ(s->substate, u32(SubstateDefaultOnPost)) << c.what;
        }
        for (TestSoldier* officer : officers)
            officer->GetPlacement().sector = Ground();
        TearDown();
        SetUp();
    }
}

// One report is enough: a comrade in sight already on his way to an officer keeps the soldier
// back; one out of sight does not. An officer out of reach is chosen, but the run fails.
TEST_F(AISoldierCalls, OneReportIsEnoughAndAnOfficerOutOfReachFails)
{
    TestSoldier* officer = Soldier(600, 300, 1);
    TestSoldier* first = Soldier(300, 300);
    TestSoldier* second = Soldier(330, 300);
    ASSERT_TRUE(first->RunToOfficer(Place(0, 0)));
    EXPECT_EQ(first->substate, SubstateSeekingRunningToOfficer);
    second->inSight = {first};
    EXPECT_FALSE(second->RunToOfficer(Place(0, 0)));
    EXPECT_EQ(second->substate, u32(SubstateDefaultOnPost));
    second->inSight.clear();
    EXPECT_TRUE(second->RunToOfficer(Place(0, 0)));
    EXPECT_EQ(second->otherPerson.Get(), officer);

    engine->mapSize.x = 550.0f; // the officer now stands off the map
    TestSoldier* third = Soldier(300, 330);
    EXPECT_FALSE(third->RunToOfficer(Place(0, 0)));
    EXPECT_EQ(third->substate, SubstateSeekingRunningToOfficer) << "set off before the walk failed";
    EXPECT_EQ(third->otherPerson.Get(), officer);
    EXPECT_EQ(third->couldntReachPending, 0);
}

// An officer riding a lift is sought at the lift's door, where a soldier can reach him, not at
// his place on the lift.
TEST_F(AISoldierCalls, AnOfficerOnALiftIsSoughtAtItsDoor)
{
    TFSectorLift lift;
    TFDoor door;
    door.pointA = VXGeoPoint2D(560.0f, 340.0f);
    door.sectorA = Ground();
    lift.firstDoor = &door;
    TestSoldier* officer = Soldier(600, 300, 1);
    officer->GetPlacement().sector = &lift;
    TestSoldier* s = Soldier(300, 300);
    s->RunToOfficer(Place(0, 0));
    EXPECT_EQ(s->otherPerson.Get(), officer);
    EXPECT_EQ(s->substate, SubstateSeekingRunningToOfficer);
    EXPECT_EQ(s->groupLocation.x, 560.0f);
    EXPECT_EQ(s->groupLocation.y, 340.0f);
    EXPECT_EQ(s->groupLocation.sector, Ground());
    officer->GetPlacement().sector = Ground();
}

// A soldier sent back to his waiting officer walks to him; the tower guard's call sends a plain
// soldier to an officer with a graver reaction, and leaves officers and knights where they are.
TEST_F(AISoldierCalls, BackToTheOfficerAndTheTowerGuardsCall)
{
    // Sent searching by an officer who waits for his group: he walks back to report to him.
    TestSoldier* officer = Soldier(700, 300, 1);
    TestSoldier* s = Soldier(300, 300);
    s->otherPerson.Set(officer);
    s->seekFlags = 0x10 | 0x04;
    s->SetState(AIStateSeeking, SubstateSeekingSeekPoint);
    officer->SetState(AIStateSeeking, SubstateSeekingOfficerWaitForInstructedGroup);
    EXPECT_TRUE(s->RunToOfficer(Place(0, 0)));
    EXPECT_EQ(s->substate, SubstateSeekingSoldierReturnToOfficer);
    EXPECT_EQ(s->seekFlags, 0x04u);
    EXPECT_FALSE(LaunchedCodes(s).empty()) << "walking to him";
    EndAllElements();

    // Sent alone by an officer who waits for him: he runs to that officer, not to a free one
    // nearer by; once the officer stopped waiting, the nearest free officer is the one.
    TestSoldier* free = Soldier(400, 300, 1);
    s->seekFlags = 0x10;
    s->SetState(AIStateSeeking, SubstateSeekingSeekPoint);
    officer->SetState(AIStateSeeking, SubstateSeekingOfficerWaitForInstructedSoldier);
    EXPECT_TRUE(s->RunToOfficer(Place(0, 0)));
    EXPECT_EQ(s->substate, SubstateSeekingRunningToOfficer);
    EXPECT_EQ(s->otherPerson.Get(), officer);
    EndAllElements();
    s->otherPerson.Set(officer);
    s->seekFlags = 0x10;
    s->SetState(AIStateSeeking, SubstateSeekingSeekPoint);
    officer->SetState(AIStateSeeking, SubstateSeekingOfficerWaitForSoldier);
    EXPECT_TRUE(s->RunToOfficer(Place(0, 0)));
    EXPECT_EQ(s->otherPerson.Get(), free);
    EndAllElements();
    free->SetState(AIStateSeeking, SubstateSeekingOfficerWaitForInstructedGroup);
    officer->SetState(AIStateDefault, SubstateDefaultOnPost);

    struct Case
    {
        u32 rank;
        u32 substate;
        u16 severity;
    };
    // The officer calls his group (the 8 of a call) but nobody here is free to come.
    for (Case c : {Case{0, 121, 11}, {1, SubstateDefaultOnPost, 8}, {2, SubstateDefaultOnPost, 0}})
    {
        TestSoldier* guarded = Soldier(400, 500, c.rank);
        const TFStimulus call = Call(CallTowerGuardCallsMe, Place(800, 800), nullptr);
        guarded->HandleEvent(&call);
        EXPECT_EQ(guarded->substate, c.substate) << c.rank;
        EXPECT_EQ(guarded->reactionSeverity, c.severity) << c.rank;
        EXPECT_EQ(guarded->targetLocation.x, 800.0f) << c.rank;
        EXPECT_EQ(guarded->reconReport.level, 5) << c.rank;
    }
}

// The combat alert: plain soldiers answer (fighters accept without a change), officers and
// knights do not; the answer turns the soldier toward the place after his reaction time.
TEST_F(AISoldierCalls, TheCombatAlertIsForPlainSoldiers)
{
    struct Case
    {
        const char* what;
        u32 rank;
        u32 state, substate;
        bool accepted;
        u32 endSubstate;
    };
    const Case cases[] = {
        {"on post", 0, AIStateDefault, SubstateDefaultOnPost, true, 140},
        {"wondering", 0, AIStateWondering, SubstateWonderingLooking1, true, 140},
        {"searching", 0, AIStateSeeking, SubstateSeekingSeekPoint, true, 140},
        {"fighting", 0, AIStateAttacking, SubstateAttackingObserve, true, 167},
        {"fleeing", 0, AIStateFleeing, SubstateFleeingRunToHide, false, 220},
        {"officer", 1, AIStateDefault, SubstateDefaultOnPost, false, 11},
        {"knight", 2, AIStateDefault, SubstateDefaultOnPost, false, 11},
    };
    TFPlayerProfileManager::Current().difficulty = 1;
    for (const Case& c : cases)
    {
        TestSoldier* s = Soldier(400, 400, c.rank);
        s->row.values3To7[1] = 60; // skill
        s->SetState(c.state, c.substate);
        TFStimulus call(CallCombatAlert);
        call.parameterKind = 2;
        call.SetLocation(0, Place(700, 420));
        EXPECT_EQ(s->HandleEvent(&call), c.accepted) << c.what;
        EXPECT_EQ(s->substate, c.endSubstate) << c.what;
        if (c.endSubstate != SubstateSeekingCombatAlertReactionTime)
            continue;
        EXPECT_EQ(s->targetLocation.x, 700.0f) << c.what;
        EXPECT_EQ(s->viewTarget.x, 700.0f) << c.what;
        EXPECT_EQ(LastTimer(*s), 21u) << c.what << ": 1 + 40% of 50";
    }
}

// What else the soldier perceives: the stop event (ignored asleep and in a sword fight), a sword
// fight he is drawn into, a fight at a door; the handler never reports acting.
TEST_F(AISoldierCalls, StopsSwordFightsAndDoorFights)
{
    struct Case
    {
        u32 state, substate;
        u32 endSubstate;
    };
    for (Case c : {Case{AIStateDefault, SubstateDefaultOnPost, 252},
                   {AIStateSeeking, SubstateSeekingSeekPoint, 252},
                   {AIStateAttacking, SubstateAttackingObserve, 252},
                   {AIStateSleeping, SubstateSleepingNapping, 3},
                   {AIStateAttacking, SubstateAttackingSwordFight, 160},
                   {AIStateAttacking, SubstateAttackingSwordFightStepBack, 236}})
    {
        TestSoldier* s = Soldier(400, 400);
        s->SetState(c.state, c.substate);
        TFStimulus stop(EventStop);
        EXPECT_FALSE(s->ReactToPerception(&stop));
        EXPECT_EQ(s->substate, c.endSubstate) << c.state << "/" << c.substate;
        EXPECT_EQ(s->markClears, c.endSubstate == SubstateSeekingGotStopEvent ? 1u : 0u)
            << c.state << "/" << c.substate;
    }

    TestSoldier* s = Soldier(400, 400);
    TestSoldier* enemy = Soldier(450, 400, 0, 0);
    s->decisionFlag = 1;
    TFStimulus fight;
    fight.SetValue(EventEnterSwordFight, enemy);
    EXPECT_FALSE(s->ReactToPerception(&fight));
    EXPECT_EQ(s->substate, SubstateAttackingSwordFight);
    EXPECT_EQ(s->personTarget.Get(), enemy);
    EXPECT_EQ(s->decisionFlag, 0);
    EXPECT_EQ(s->emoticon, 3u);
    EXPECT_EQ(s->alertLevel, 2u);

    TestSoldier* d = Soldier(400, 400);
    TFStimulus door(EventDoorCombat);
    door.parameterKind = 8;
    door.SetU16(0, 12);
    door.SetLocation(4, Place(520, 610));
    door.SetU16(20, 9);
    door.SetElement(24, enemy);
    EXPECT_FALSE(d->ReactToPerception(&door));
    EXPECT_EQ(d->substate, SubstateAttackingDoorFightDelay);
    EXPECT_EQ(d->personTarget.Get(), enemy);
    EXPECT_EQ(d->targetLocation.y, 610.0f);
    EXPECT_EQ(d->groupDirection, 9u);
    EXPECT_EQ(LastTimer(*d), 12u);
}

// A blow: an enemy's makes him the soldier's enemy, who runs at him; a comrade's counts only when
// the comrade is brawling, and draws the struck one into the brawl whatever he was doing; one
// while standing over a hero turns the soldier on the striker; a blow without a striker clears
// the target.
TEST_F(AISoldierCalls, BlowsByWhomAndWhere)
{
    auto* hero = AIFixture::Place(std::make_unique<TestNPC<TestCivilianMind>>(ElementPC, 0), 500, 400);
    TestSoldier* comrade = Soldier(350, 400);
    struct Case
    {
        const char* what;
        TFElement* striker; // null: a blow of parameter kind 0
        u32 state, substate;
        u32 endSubstate;
        TFElement* target;
        TFElement* second;
        u8 viewMode;
        u32 strikerSubstate = SubstateDefaultOnPost;
    };
    TestSoldier* other = Soldier(300, 300);
    const Case cases[] = {
        {"enemy", hero, AIStateDefault, SubstateDefaultOnPost, 155, hero, nullptr, 5},
        {"brawling comrade, on post", comrade, AIStateDefault, SubstateDefaultOnPost, 48, other, comrade, 5,
         47},
        {"brawling comrade, in the brawl", comrade, AIStateWondering, SubstateWonderingBrawlApproaching, 48,
         other, comrade, 5, 45},
        {"comrade not brawling, in the brawl", comrade, AIStateWondering, SubstateWonderingBrawlApproaching,
         46, other, nullptr, 5, 11},
        {"comrade elsewhere", comrade, AIStateWondering, SubstateWonderingLooking1, 30, other, nullptr, 5,
         53},
        {"no striker", nullptr, AIStateDefault, SubstateDefaultOnPost, 11, nullptr, nullptr, 1},
        {"over the hero", hero, AIStateMenacing, SubstateMenacingPCInComa, 244, hero, nullptr, 1},
    };
    for (const Case& c : cases)
    {
        comrade->substate = c.strikerSubstate;
        TestSoldier* s = Soldier(400, 400);
        s->SetState(c.state, c.substate);
        s->personTarget.Set(other);
        s->viewMode = 1;
        TFStimulus blow(EventGotHit);
        if (c.striker)
            blow.SetValue(EventGotHit, c.striker);
        EXPECT_FALSE(s->ReactToPerception(&blow)) << c.what;
        EXPECT_EQ(s->substate, c.endSubstate) << c.what;
        EXPECT_EQ(s->personTarget.Get(), c.target) << c.what;
        EXPECT_EQ(s->secondPerson.Get(), c.second) << c.what;
        EXPECT_EQ(s->viewMode, c.viewMode) << c.what;
        if (c.endSubstate == SubstateAttackingReturnToOtherPCAfterMenacing)
        {
            EXPECT_EQ(LaunchedCodes(s), std::vector<u32>{50}) << c.what;
            EXPECT_EQ(s->GetPlacement().direction, 4u) << c.what << ": the striker stands to the east";
        }
        EndAllElements();
    }
}

} // namespace
