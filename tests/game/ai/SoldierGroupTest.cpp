// An officer calling a group: who is called, in which order, the gathering places, the call put
// off, and the whole gathering run to the members' searches.

#include "AITestKit.h"

#include "game/world/TFDoor.h"
#include "game/world/TFSectorBuilding.h"

namespace
{

class AISoldierGroup : public SoldierFixture
{
};

TEST_F(AISoldierGroup, WhoIsCalledAndInWhichOrder)
{
    LoadLevel({});
    TestSoldier* officer = Soldier(600, 500, 1);
    TestSoldier* near = Soldier(610, 500);
    TestSoldier* far = Soldier(630, 500);
    TestSoldier* middle = Soldier(620, 500);
    TestSoldier* corner = Soldier(150, 50);  // 450 off on both axes: too far
    TestSoldier* knight = Soldier(600, 520, 2);
    TestSoldier* busy = Soldier(600, 540);
    busy->SetState(AIStateAttacking, SubstateAttackingSwordFight);
    TestSoldier* missing = Soldier(615, 500); // the guard the officer misses: not sent to look for himself
    officer->reconReport.level = 3;
    officer->reconReport.element.Set(missing);
    ASSERT_TRUE(officer->CallGroup(At(800, 500), 0));
    std::vector<TFElement*> members;
    for (const TFElementHandle& h : officer->npcsA)
        members.push_back(h.Get());
    EXPECT_EQ(members, (std::vector<TFElement*>{far, middle, near})) << "farthest first";
    for (TestSoldier* m : {near, middle, far})
    {
        EXPECT_EQ(m->substate, SubstateSeekingGroupCalledByOfficer);
        EXPECT_EQ(m->groupToLocation, 1);
        EXPECT_LT(m->groupDirection, 16);
    }
    for (TestSoldier* s : {corner, knight, busy, missing})
        EXPECT_NE(s->substate, SubstateSeekingGroupCalledByOfficer);
    EXPECT_EQ(officer->substate, SubstateSeekingOfficerWaitForGroup);
    EXPECT_NE(near->groupLocation.x, far->groupLocation.x + 0.5f);
    const auto codes = LaunchedCodes(officer);
    EXPECT_NE(std::find(codes.begin(), codes.end(), 140u), codes.end());
}

// From inside a building the group gathers outside the entrance held with the building, not at
// the building's first door; a load finds that entrance again from the last movement target.
TEST_F(AISoldierGroup, FromInsideTheGroupGathersAtTheHeldEntrance)
{
    LoadLevel({});
    TFSectorBuilding house;
    house.layer = 0;
    TFDoor doors[2];
    for (int i = 0; i < 2; ++i)
    {
        const float x = i == 0 ? 300.0f : 900.0f;
        doors[i].type = 1;
        doors[i].sectorA = &house;
        doors[i].pointA = VXGeoPoint2D(x, 380);
        doors[i].sectorB = Ground();
        doors[i].pointB = VXGeoPoint2D(x, 420);
        house.doors.Append(&doors[i]);
    }
    TestSoldier* officer = Soldier(600, 300, 1);
    officer->GetPlacement().sector = &house;
    TestSoldier* member = Soldier(600, 550);
    officer->building = &house;
    officer->buildingEntry = &doors[1];
    ASSERT_TRUE(officer->CallGroup(At(600, 800), 0));
    EXPECT_EQ(officer->substate, SubstateSeekingOfficerWaitInsideHouseToInstructGroup);
    EXPECT_NEAR(officer->groupLocation.x, 900.0f, 1.0f);
    EXPECT_GT(officer->groupLocation.y, 420.0f) << "outside the door";
    EXPECT_EQ(member->groupToLocation, 1);
    EXPECT_NEAR(member->groupLocation.x, 900.0f, 80.0f);
    EXPECT_EQ(member->groupLocation.sector, Ground());

    officer->buildingEntry = nullptr;
    officer->movementTarget = At(899, 421);
    officer->RestoreBuildingEntry();
    EXPECT_EQ(officer->GetBuildingEntry(), &doors[1]);
    officer->building = nullptr;
    EXPECT_EQ(officer->GetBuildingEntry(), nullptr);
    EXPECT_FALSE(officer->CallGroup(At(600, 800), 0)) << "inside without a building: nobody gathers";
    house.doors.Clear();
    EndAllElements();
}

TEST_F(AISoldierGroup, AtMostTwentyAndThePutOffCall)
{
    LoadLevel({});
    TestSoldier* officer = Soldier(600, 500, 1);
    for (int i = 0; i < 22; ++i)
        Soldier(500 + 10 * (i % 11), 450 + 60 * (i / 11));
    TestSoldier* later = Soldier(700, 500, 1);
    EXPECT_TRUE(later->CallGroup(At(0, 0), 0x80));
    EXPECT_EQ(later->substate, SubstateSeekingOfficerCallGroup);
    EXPECT_TRUE(later->npcsA.IsEmpty()) << "a put-off call asks nobody";
    ASSERT_TRUE(officer->CallGroup(At(800, 500), 0));
    EXPECT_EQ(officer->npcsA.GetCount(), 20);
    u32 called = 0;
    for (TFElement* e : engine->npcs.items)
        if (TFArtificialIntelligence::Of(e)->substate == SubstateSeekingGroupCalledByOfficer)
            ++called;
    EXPECT_EQ(called, 20u) << "the 21st is not asked at all";

    TestSoldier* alone = Soldier(100, 900, 1);
    for (TFElement* e : engine->npcs.items)
        TFArtificialIntelligence::Of(e)->state = AIStateAttacking;
    EXPECT_FALSE(alone->CallGroup(At(0, 0), 0));
}

// The whole gathering: the members walk to their places and report there, the officer orders the
// search, each member searches round the place, and the officer waits on them.
TEST_F(AISoldierGroup, TheGroupGathersAndIsSentSearching)
{
    LoadLevel({});
    TestSoldier* officer = Soldier(600, 500, 1);
    TestSoldier* a = Soldier(650, 520);
    TestSoldier* b = Soldier(560, 480);
    ASSERT_TRUE(officer->CallGroup(At(900, 500), 0));
    for (TestSoldier* m : {a, b})
    {
        Fire(*m);
        EXPECT_EQ(m->substate, SubstateSeekingGroupGoToOfficer);
        m->SendEventToSelf(EventReachPoint);
        m->SendEventToSelf(EventDone);
        EXPECT_EQ(m->substate, SubstateSeekingGroupGetInstructedByOfficer);
    }
    EXPECT_EQ(officer->substate, SubstateSeekingOfficerInstructGroup)
        << "the last member's report starts the orders";
    Fire(*officer);
    EXPECT_EQ(officer->substate, SubstateSeekingOfficerInstructGroupPointing);
    officer->SendEventToSelf(EventDone);
    EXPECT_EQ(officer->substate, SubstateSeekingOfficerWaitForInstructedGroup);
    for (TestSoldier* m : {a, b})
    {
        EXPECT_EQ(m->state, u32(AIStateSeeking));
        EXPECT_EQ(m->seekTarget.x, 900.0f);
    }
    EXPECT_EQ(a->seekFlags & 0x10, 0x10) << "back to the officer afterwards";
    EXPECT_NE(a->seekFlags & 2, b->seekFlags & 2) << "only the first keeps the own point at the place";
}

// Nobody waits for ever: the officer keeps looking while a member is still coming and gives the
// orders once that member has given up on the way; a member who reported at his place waits
// while the officer gathers, and goes back to duty once the officer is drawn off.
TEST_F(AISoldierGroup, NobodyWaitsForEverForTheGathering)
{
    LoadLevel({});
    for (bool drawnOff : {false, true})
    {
        TestSoldier* officer = Soldier(600, 500, 1);
        TestSoldier* a = Soldier(650, 520);
        TestSoldier* b = Soldier(560, 480);
        ASSERT_TRUE(officer->CallGroup(At(900, 500), 0));
        Fire(*a);
        a->SendEventToSelf(EventReachPoint);
        a->SendEventToSelf(EventDone);
        ASSERT_EQ(a->substate, SubstateSeekingGroupGetInstructedByOfficer);
        ASSERT_EQ(officer->substate, SubstateSeekingOfficerWaitForGroup)
            << "the other member is still coming";
        officer->timer0Armed = 0;
        Fire(*officer);
        EXPECT_EQ(officer->timer0Armed, 1) << "the officer looks again";
        Fire(*a);
        EXPECT_EQ(a->substate, SubstateSeekingGroupGetInstructedByOfficer);
        if (drawnOff)
        {
            officer->SetState(AIStateSeeking,
                              SubstateSeekingOfficerWaitForCharly); // a missing comrade draws him off
            Fire(*a);
            EXPECT_NE(a->state, u32(AIStateSeeking));
        }
        else
        {
            b->SetState(AIStateDefault, SubstateDefaultOnPost); // gave up on the way
            Fire(*officer);
            EXPECT_EQ(officer->substate, SubstateSeekingOfficerInstructGroup);
            EXPECT_EQ(officer->npcsA.GetCount(), 1);
        }
        for (TFElement* e : engine->npcs.items)
            TFArtificialIntelligence::Of(e)->state = AIStateAttacking;
    }
}

// A missing guard's route shares out its waypoints; an empty route does not divide by zero.
TEST_F(AISoldierGroup, AMissingGuardsRouteIsSharedOut)
{
    LoadLevel({});
    TFWayPointSet route;
    for (i16 x : {100, 200, 300, 400, 500})
    {
        route.push_back(std::make_unique<TFWayPoint>());
        route.back()->x = x;
        route.back()->y = 100;
        route.back()->sector = Ground();
    }
    TFWayPointSet empty;
    for (TFWayPointSet* set : {&route, &empty})
    {
        TestSoldier* officer = Soldier(600, 500, 1);
        TestSoldier* missing = Soldier(50, 50);
        missing->path.SetWayPointSet(set);
        missing->onPath = 1;
        officer->reconReport.RaiseAlertPoint(3, At(600, 500));
        officer->reconReport.element.Set(missing);
        TestSoldier* a = Soldier(650, 520);
        TestSoldier* b = Soldier(560, 480);
        officer->npcsA.Clear();
        officer->npcsA.Append(TFElementHandle(a));
        officer->npcsA.Append(TFElementHandle(b));
        officer->targetLocation = At(600, 500);
        for (TestSoldier* m : {a, b})
            m->SetState(AIStateSeeking, SubstateSeekingGroupGetInstructedByOfficer);
        officer->InstructGroup();
        if (set == &route)
        {
            EXPECT_EQ(a->seekTarget.x, 100.0f);
            EXPECT_EQ(b->seekTarget.x, 500.0f) << "step (5 - 1) / (2 - 1)";
        }
        else
            EXPECT_EQ(a->seekTarget.x, 600.0f);
        for (TFElement* e : engine->npcs.items)
            TFArtificialIntelligence::Of(e)->state = AIStateAttacking;
    }
}

} // namespace

namespace
{

// A soldier who found a body runs to the officer, reports through real remarks, and the officer
// takes the report and calls his group, the reporter among them.
TEST_F(AISoldierGroup, ABodyIsReportedAndTheOfficerCallsTheGroup)
{
    LoadLevel({});
    audio.endAtOnce = true;
    TestSoldier* officer = Soldier(700, 500, 1);
    TestSoldier* soldier = Soldier(400, 500);
    soldier->reconReport.RaiseAlertPoint(4, At(300, 300));
    ASSERT_TRUE(soldier->RunToOfficer(At(300, 300)));
    EXPECT_EQ(soldier->substate, SubstateSeekingRunningToOfficer);
    TFStimulus seen(EventSeesSoldier);
    seen.parameterKind = 3;
    seen.SetElement(0, officer);
    soldier->HandleEvent(&seen);
    EXPECT_EQ(officer->substate, SubstateSeekingOfficerWaitForAlertingSoldier) << "the officer waits for him";
    EXPECT_EQ(soldier->substate, SubstateSeekingRunningToOfficerSeen);
    soldier->SendEventToSelf(EventReachPoint);
    EXPECT_TRUE(WentThrough(*soldier, 96));
    EXPECT_TRUE(WentThrough(*soldier, 97)) << "a body tells an officer who knew nothing more";
    EXPECT_EQ(officer->substate, SubstateSeekingOfficerGetAlertingReportFromSoldier);
    EXPECT_EQ(officer->reconReport.level, 4);
    EXPECT_EQ(officer->targetLocation.x, 300.0f);
    Fire(*officer);
    EXPECT_EQ(officer->substate, SubstateSeekingOfficerWaitForGroup);
    EXPECT_EQ(soldier->substate, SubstateSeekingGroupCalledByOfficer) << "the reporter joins the group";
}

// A report that tells nothing new is turned away with "Rompez!".
TEST_F(AISoldierGroup, AReportOfNothingNewIsDismissed)
{
    audio.endAtOnce = true;
    TestSoldier* officer = Soldier(700, 500, 1);
    TestSoldier* soldier = Soldier(650, 500);
    officer->reconReport.RaiseAlertPoint(5, At(0, 0));
    soldier->reconReport.RaiseAlertPoint(1, At(10, 10));
    soldier->otherPerson.Set(officer);
    officer->otherPerson.Set(soldier);
    officer->SetState(AIStateSeeking, SubstateSeekingOfficerWaitForAlertingSoldier);
    soldier->SetState(AIStateSeeking, SubstateSeekingSoldierGiveAlertingReportToOfficerStart);
    Fire(*soldier);
    EXPECT_EQ(soldier->substate, SubstateSeekingSoldierGiveAlertingReportToOfficerEnd);
    EXPECT_TRUE(WentThrough(*officer, 89));
    Fire(*soldier);
    EXPECT_NE(soldier->state, u32(AIStateSeeking));
}

} // namespace
