// Reports between soldiers, finding officers and soldiers, the group's gathering places and the
// officer looking round for a soldier.

#include "AITestKit.h"

#include "game/world/TFDoor.h"
#include "game/world/TFSectorBuilding.h"

#include <cmath>

namespace
{

// Sets up a few soldiers at fixed map points and then checks how their minds trade reports, find
// one another, lay out a group and look round. Each test either calls one method of the mind
// directly or sends the soldier an event, then reads the fields that the call has changed. The
// expected values follow from the positions, flags and levels set just before.
class AISoldierReports : public SoldierFixture
{
};

TEST_F(AISoldierReports, MergingTakesWhatTheFlagsSay)
{
    TestSoldier* body = Soldier(100, 100);
    TestSoldier* missing = Soldier(200, 100);
    TFReconnaissanceReport other;
    other.elements.Append(TFElementHandle(body));
    other.element.Set(missing);
    other.RaiseAlertPoint(4, At(50, 60));
    struct Case
    {
        u8 flags;
        i32 ownLevel;
        bool bodies, guard;
        i32 level;
    };
    // Bit 1 brings over the list of bodies, bit 2 the missing soldier and bit 4 the alert level.
    // The level can only rise: an own 5 against the reported 4 stays 5, while with flags 7 an own
    // 2 becomes 4.
    for (Case c : {Case{0, 0, false, false, 0}, Case{1, 0, true, false, 0}, Case{2, 0, false, true, 0},
                   Case{4, 4, false, false, 4}, Case{4, 5, false, false, 5}, Case{7, 2, true, true, 4}})
    {
        TestSoldier* s = Soldier(400, 400);
        // Without this entry the later check that the body has left list 1 would pass whatever the
        // merge did.
        s->AddDetectable(body, 1);
        s->reconReport.level = c.ownLevel;
        s->MergeReport(other, c.flags);
        EXPECT_EQ(s->reconReport.elements.GetCount(), c.bodies ? 1 : 0) << int(c.flags);
        EXPECT_EQ(s->reconReport.element.Get() == missing, c.guard) << int(c.flags);
        // Taking over the missing soldier also puts him on detection list 4, so the report's
        // element and that list must change together.
        EXPECT_EQ(s->IsDetectable(missing, 4), c.guard) << int(c.flags);
        EXPECT_FALSE(s->IsDetectable(body, 1)) << "the body is forgotten from list 1 in any case";
        EXPECT_EQ(s->reconReport.level, c.level) << int(c.flags);
    }
}

// Taken only when the soldier tells more than the officer knows and more than a body; with the
// missing-guard condition only by an officer who knows of a missing guard.
TEST_F(AISoldierReports, AnOfficerTakesAReportThatTellsMore)
{
    struct Case
    {
        i32 p, q;
        u8 only;
        bool taken;
    };
    // Level 2 is refused even by an officer at 0, and 3 against 3 brings nothing new. With the
    // condition set, 4 is refused by an officer at 0 but taken by one at 3.
    const Case cases[] = {{0, 2, 0, false}, {0, 3, 0, true}, {2, 3, 0, true}, {3, 3, 0, false},
                          {4, 5, 0, true},  {3, 4, 1, true}, {0, 4, 1, false}, {3, 5, 1, true}};
    for (const Case& c : cases)
    {
        // Accepting a report changes the officer's substate, target and level, so each case needs
        // a fresh pair.
        TestSoldier* officer = Soldier(400, 400, 1);
        TestSoldier* soldier = Soldier(450, 400);
        officer->reconReport.level = c.p;
        soldier->reconReport.RaiseAlertPoint(c.q, At(700, 700));
        TFStimulus report(CallCoordinate);
        report.parameterKind = 3;
        report.SetElement(0, soldier);
        EXPECT_EQ(officer->AcceptSoldierReport(&report, c.only), c.taken) << c.p << " " << c.q << " " << int(c.only);
        if (c.taken)
        {
            EXPECT_EQ(officer->substate, SubstateSeekingOfficerGetAlertingReportFromSoldier);
            EXPECT_EQ(officer->otherPerson.Get(), soldier);
            // The soldier stands at x 450, so 700 shows that the target is the reported place and
            // not the reporter.
            EXPECT_EQ(officer->targetLocation.x, 700.0f);
            EXPECT_EQ(officer->reconReport.level, c.q);
        }
    }
}

// Rows of three, or wider so that no row holds a single place; each row 30 behind the one before,
// the first 50 ahead of the start.
TEST_F(AISoldierReports, GroupFormationRows)
{
    LoadLevel({});
    TestSoldier* officer = Soldier(600, 500, 1);
    const VXGeoPoint2D start(600, 500);
    VXGeoVector2D ahead;
    // This must be the same direction 4 that is passed to the formation, since depth is measured
    // along this vector.
    ahead.SetDirection16(4, TFArtificialMalignity::kIso);
    struct Case
    {
        u16 count;
        std::vector<int> rows;
    };
    // Seven in rows of three would leave 3, 3 and 1, so the row widens to four and gives 4 and 3.
    // Four likewise becomes one row.
    for (const Case& c : {Case{1, {1}}, Case{4, {4}}, Case{6, {3, 3}}, Case{7, {4, 3}}})
    {
        TFIndexedList<TFMapLocation> places;
        ASSERT_TRUE(officer->BuildGroupFormation(start, 4, c.count, places)) << c.count;
        ASSERT_EQ(places.GetCount(), c.count);
        std::vector<int> rows;
        float lastDepth = -1.0f;
        for (const TFMapLocation& place : places)
        {
            const float depth = VXGeoVector2D(place.x - start.x, place.y - start.y).DotProduct(ahead);
            // Places are expected row by row from the front. Rows lie 30 apart, so a tolerance of
            // 1 absorbs rounding without joining two rows.
            if (rows.empty() || std::fabs(depth - lastDepth) > 1.0f)
            {
                // The size is read before the new row is pushed, which gives 50 for the first row
                // and 80 for the second.
                EXPECT_NEAR(depth, 50.0f + 30.0f * static_cast<float>(rows.size()), 0.5f) << c.count;
                rows.push_back(0);
                lastDepth = depth;
            }
            ++rows.back();
        }
        EXPECT_EQ(rows, c.rows) << c.count;
    }
    TFIndexedList<TFMapLocation> places;
    EXPECT_FALSE(officer->BuildGroupFormation(VXGeoPoint2D(1250, 500), 4, 4, places)) << "off the meadow";
}

TEST_F(AISoldierReports, NearestSoldierTiesGoToTheLaterOne)
{
    TestSoldier* caller = Soldier(400, 400, 1);
    TestSoldier* first = Soldier(500, 400);
    TestSoldier* second = Soldier(300, 400);
    TestSoldier* knight = Soldier(420, 400, 2);
    // Both plain soldiers are exactly 100 away, so list order decides. The knight is nearer at 20
    // but has the wrong rank.
    EXPECT_EQ(caller->FindNearestSoldier(1, 200, 0, 0), second) << "equal distances: the later entry";
    EXPECT_EQ(caller->FindNearestSoldier(1, 200, 0, 3), knight) << "rank 3: anybody";
    EXPECT_EQ(caller->FindNearestSoldier(1, 99, 0, 0), nullptr);
    EXPECT_EQ(caller->FindNearestSoldier(1, 100, 0, 0), second) << "exactly at the maximum counts";
    // Positions stay as they were, so from here the substates and the mask alone decide who is
    // found.
    second->SetState(AIStateSeeking, SubstateSeekingBodyReactionTime);
    first->SetState(AIStateSeeking, SubstateSeekingSeekPoint);
    EXPECT_EQ(caller->FindNearestSoldier(1, 200, 0x02, 0), second) << "about to look at a body";
    EXPECT_EQ(caller->FindNearestSoldier(1, 200, 0x01, 0), nullptr);
}

// Officers in sight: the first available one who does not know the body, or whose target is the
// very place.
TEST_F(AISoldierReports, FindingAnOfficerInSight)
{
    TestSoldier* soldier = Soldier(400, 400);
    TestSoldier* body = Soldier(300, 300);
    TestSoldier* aware = Soldier(500, 400, 1);
    TestSoldier* unaware = Soldier(600, 400, 1);
    TestSoldier* hidden = Soldier(700, 400, 1);
    aware->AddDetectable(body, 1);
    soldier->inSight = {aware, unaware};
    EXPECT_EQ(soldier->FindOfficerNotAware(body), unaware);
    unaware->targetLocation = At(10, 20);
    // He aims at the same place but is missing from the soldier's sight list, so he must not be
    // returned.
    hidden->targetLocation = At(10, 20);
    EXPECT_EQ(soldier->FindOfficerAt(At(10, 20)), unaware);
    // The x, y and sector agree; a different layer alone is enough to prevent a match.
    EXPECT_EQ(soldier->FindOfficerAt(TFMapLocation{10, 20, Ground(), 1}), nullptr) << "all four words";
    unaware->locked = 1;
    // With the visible officer locked, only the unseen one still has this target, so the answer is
    // null.
    EXPECT_EQ(soldier->FindOfficerAt(At(10, 20)), nullptr);
    unaware->locked = 0;
}

// A soldier running to an officer who is inside a building makes for one of its doors, not for
// the officer's place inside.
TEST_F(AISoldierReports, ARunToAnOfficerInsideMakesForADoor)
{
    TFSectorBuilding house;
    TFDoor front, back;
    for (auto [door, x] : {std::pair{&front, 600.0f}, std::pair{&back, 800.0f}})
    {
        door->sectorA = Ground();
        // Side A of each door is the open ground at y 460 and side B the house at y 440.
        door->pointA = VXGeoPoint2D(x, 460);
        door->sectorB = &house;
        door->pointB = VXGeoPoint2D(x, 440);
        house.doors.Append(door);
    }
    TestSoldier* soldier = Soldier(300, 500);
    TestSoldier* officer = Soldier(700, 400, 1);
    soldier->otherPerson.Set(officer);
    soldier->SetState(AIStateSeeking, SubstateSeekingRunningToOfficer);
    soldier->SendEventToSelf(EventReachPoint);
    EXPECT_FLOAT_EQ(soldier->groupLocation.x, 700.0f) << "in the open: his place";
    officer->GetPlacement().sector = &house;
    officer->GetPlacement().door = &front;
    // The officer stands 100 from either door, and the front one is nearer to the soldier, so only
    // the door recorded in the placement can make 800 the answer.
    officer->doorSide = 1;
    soldier->SendEventToSelf(EventReachPoint);
    EXPECT_FLOAT_EQ(soldier->groupLocation.x, 800.0f) << "the door he did not go in by";
    // The outer point of the door is chosen; 440 would already be inside.
    EXPECT_FLOAT_EQ(soldier->groupLocation.y, 460.0f);
    EXPECT_EQ(soldier->groupLocation.sector, Ground());
    // The house and doors are locals that end with this test body, while the fixture's soldiers
    // live on, so the pointers to them are taken back first.
    officer->GetPlacement().sector = Ground();
    officer->GetPlacement().door = nullptr;
}

// Looking round for soldiers: three looks, turning five sixteenths between them, then duty.
TEST_F(AISoldierReports, AnOfficerLooksRoundThenGoesBackToDuty)
{
    TestSoldier* officer = Soldier(400, 400, 1);
    officer->GetPlacement().direction = 0;
    officer->LookForSoldiers(1);
    EXPECT_EQ(officer->substate, SubstateSeekingOfficerLookingForSoldiers1);
    // The timer ends a look and the done event ends a turn, so 117 and 119 are the second and
    // third looks.
    const std::vector<std::pair<u32, u32>> steps = {{EventTimer, 116}, {EventDone, 117}, {EventTimer, 118},
                                                    {EventDone, 119}, {EventTimer, 120}};
    for (const auto& [event, next] : steps)
    {
        // A timer counts for the substate it was set in, so the mark is moved to the present one
        // instead of waiting for real ticks.
        officer->timerSubstate = officer->substate;
        officer->SendEventToSelf(event);
        EXPECT_EQ(officer->substate, next);
    }
    officer->SendEventToSelf(EventDone);
    EXPECT_EQ(officer->state, u32(AIStateDefault));
}

} // namespace
