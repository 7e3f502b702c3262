// An officer who calls one soldier and sends him searching, and the guard who left his post sent
// back to his officer and lectured: whole conversations through real remarks, each side's timer
// check on its partner, and the calls that start them.

#include "AITestKit.h"

namespace
{

class AISoldierLectures : public SoldierFixture
{
public:
    void SetUp() override
    {
        SoldierFixture::SetUp();
        LoadLevel({});
        audio.endAtOnce = true;
    }
    static void Tell(TFArtificialMalignity& to, u32 id, TFElement* element)
    {
        TFStimulus event;
        event.SetValue(id, element);
        to.HandleEvent(&event);
    }
    std::vector<u32> Remarks() const
    {
        std::vector<u32> out;
        for (const RecordingAudio::Speech& s : audio.speeches)
            out.push_back(s.index);
        return out;
    }
    static bool OnDuty(const TFArtificialIntelligence& s) { return s.state == AIStateDefault; }
};

TEST_F(AISoldierLectures, AnOfficerCallsASoldierInstructsHimAndWaitsForHisReport)
{
    TestSoldier* officer = Soldier(700, 500, 1);
    TestSoldier* soldier = Soldier(640, 500);
    officer->alertPoint = At(300, 300);
    officer->inSight.push_back(soldier);
    Tell(*officer, EventSeesSoldier, soldier);
    ASSERT_EQ(officer->substate, SubstateSeekingOfficerCallSoldier);
    officer->SendEventToSelf(EventDone); // he has turned to the soldier
    EXPECT_EQ(officer->substate, SubstateSeekingOfficerWaitForSoldier);
    EXPECT_EQ(soldier->substate, SubstateSeekingSoldierCalledByOfficer) << "CALL-HEY answered";
    EXPECT_EQ(soldier->otherPerson.Get(), officer);
    Fire(*officer);
    EXPECT_EQ(officer->substate, SubstateSeekingOfficerWaitForSoldier) << "the soldier is coming";
    Fire(*soldier);
    EXPECT_EQ(soldier->substate, SubstateSeekingSoldierGoToOfficer);
    soldier->SendEventToSelf(EventReachPoint);
    EXPECT_EQ(Remarks(), (std::vector<u32>{65, 18, 66, 77}));
    EXPECT_EQ(officer->substate, SubstateSeekingOfficerWaitForInstructedSoldier);
    EXPECT_EQ(soldier->state, u32(AIStateSeeking)) << "sent searching";
    EXPECT_EQ(soldier->alertPoint.x, 300.0f);
    EXPECT_EQ(soldier->officerLocation.x, 700.0f);
    EXPECT_EQ(soldier->reactionSeverity, 5);

    // While the soldier searches in sight the officer waits; out of sight he counts his timers,
    // even once the soldier is back on duty, and after a hundred of them (3,000 ticks) searches
    // himself.
    Fire(*officer);
    EXPECT_EQ(officer->officerWaitCounter, 0);
    officer->inSight.clear();
    soldier->SetState(AIStateDefault, SubstateDefaultOnPost);
    for (int i = 0; i < 100; ++i)
        Fire(*officer);
    EXPECT_EQ(officer->substate, SubstateSeekingOfficerWaitForInstructedSoldier);
    EXPECT_EQ(officer->officerWaitCounter, 100);
    EXPECT_EQ(officer->timer0Due - engine->tick, 30u) << "the timer is armed again";
    Fire(*officer);
    EXPECT_EQ(officer->state, u32(AIStateSeeking));
    EXPECT_NE(officer->substate, SubstateSeekingOfficerWaitForInstructedSoldier)
        << "he searches round himself";
}

// A soldier sent to a body he had seen before walks to it first; when it has got up by the time
// he comes, he still goes back and reports to the waiting officer.
TEST_F(AISoldierLectures, ASoldierSentToABodyThatGotUpStillReports)
{
    TestSoldier* officer = Soldier(700, 500, 1);
    TestSoldier* soldier = Soldier(640, 500);
    TestSoldier* body = Soldier(300, 300);
    body->knockedOut = 1;
    officer->otherPerson.Set(soldier);
    officer->SetState(AIStateSeeking, SubstateSeekingOfficerWaitForInstructedSoldier);
    soldier->otherPerson.Set(officer);
    soldier->officerLocation = At(700, 500);
    soldier->seenBodies.Append(TFElementHandle(body));
    soldier->StartSeeking(At(300, 300), 0, 18, 666);
    ASSERT_EQ(soldier->substate, SubstateSeekingBody) << "the body first";
    body->knockedOut = 0;
    soldier->inSight.push_back(body);
    Fire(*soldier);
    ASSERT_EQ(soldier->substate, SubstateSeekingSoldierReturnToOfficer)
        << "back to the officer, not to his post";
    soldier->SendEventToSelf(EventReachPoint);
    EXPECT_EQ(soldier->substate, SubstateSeekingSoldierGiveReportToOfficer);
    EXPECT_EQ(officer->substate, SubstateSeekingOfficerGetReportFromSoldier) << "report taken";
    EXPECT_EQ(Remarks(), (std::vector<u32>{19})) << "\"nothing there\"";
    Fire(*officer);
    Fire(*soldier);
    EXPECT_TRUE(OnDuty(*officer));
    EXPECT_TRUE(OnDuty(*soldier));
}

TEST_F(AISoldierLectures, AComradeWhoFindsTheMissingGuardSendsHimToTheOfficerWhoLecturesHim)
{
    TestSoldier* officer = Soldier(700, 500, 1);
    TestSoldier* seeker = Soldier(400, 500);
    TestSoldier* charly = Soldier(300, 500);
    charly->postPoint = VXGeoPoint2D(250, 400);
    charly->postSector = Ground();
    seeker->otherPerson.Set(officer);
    seeker->officerLocation = At(700, 500);
    seeker->SetState(AIStateSeeking, SubstateSeekingSeekPoint);
    Tell(*seeker, EventSeesCharly, charly);
    EXPECT_EQ(seeker->substate, SubstateSeekingLookingResurrectedCharly) << "he watches the comrade go";
    EXPECT_EQ(charly->substate, SubstateSeekingCharlySentToOfficer);
    EXPECT_EQ(charly->otherPerson.Get(), officer);
    EXPECT_EQ(charly->officerCallFlag, 1);
    Fire(*charly);
    EXPECT_EQ(charly->substate, SubstateSeekingCharlyGoToOfficer);
    Fire(*charly);
    EXPECT_EQ(charly->substate, SubstateSeekingCharlyGoToOfficer) << "the officer is not in sight yet";
    charly->inSight.push_back(officer);
    Fire(*charly);
    EXPECT_EQ(charly->substate, SubstateSeekingCharlyGoToOfficerSeen);
    EXPECT_EQ(officer->substate, SubstateSeekingOfficerWaitForCharly);
    Fire(*officer);
    EXPECT_EQ(officer->substate, SubstateSeekingOfficerWaitForCharly) << "the comrade is on his way";
    charly->SendEventToSelf(EventReachPoint);
    EXPECT_EQ(Remarks(), (std::vector<u32>{23, 24, 23, 70, 20, 71, 64}));
    EXPECT_EQ(officer->lookedAt, nullptr) << "he points at the post";
    EXPECT_TRUE(OnDuty(*officer));
    EXPECT_TRUE(OnDuty(*charly));
    Fire(*seeker);
    EXPECT_TRUE(OnDuty(*seeker));
}

// The missing guard's whole story: the officer's look-out runs out while the guard is away, he
// gives him up and calls his footmen (not the guard, who is near and free by then), sends them
// searching; a footman sees the guard back and sends him to the officer, who lectures him.
TEST_F(AISoldierLectures, AMissedGuardIsSearchedForThenSentBackAndLectured)
{
    TestSoldier* officer = Soldier(700, 500, 1);
    TestSoldier* a = Soldier(740, 520);
    TestSoldier* b = Soldier(660, 480);
    TestSoldier* charly = Soldier(500, 500);
    charly->postPoint = VXGeoPoint2D(520, 450);
    charly->postSector = Ground();
    officer->SetWatchedElement(charly);
    officer->worryRate = 90; // a look value of 100
    officer->SetState(AIStateDefault, SubstateDefaultLookingForCharly);
    for (int step = 0; step < 40 && officer->state == AIStateDefault; ++step)
    {
        if (officer->substate == SubstateDefaultLookingSidewardsForCharly)
            officer->SendEventToSelf(EventDone); // a sideways look ends
        else
            Fire(*officer);
    }
    ASSERT_EQ(officer->substate, SubstateSeekingOfficerWaitForGroup) << "he gave up and called his footmen";
    EXPECT_EQ(officer->reconReport.level, 3);
    EXPECT_EQ(officer->reconReport.element.Get(), charly);
    EXPECT_EQ(officer->npcsA.GetCount(), 2);
    EXPECT_TRUE(OnDuty(*charly)) << "not called to look for himself";
    for (TestSoldier* m : {a, b})
    {
        Fire(*m);
        m->SendEventToSelf(EventReachPoint);
        m->SendEventToSelf(EventDone);
        EXPECT_EQ(m->substate, SubstateSeekingGroupGetInstructedByOfficer);
    }
    Fire(*officer);
    officer->SendEventToSelf(EventDone);
    EXPECT_EQ(officer->substate, SubstateSeekingOfficerWaitForInstructedGroup);
    for (TestSoldier* m : {a, b})
        EXPECT_EQ(m->state, u32(AIStateSeeking)) << "sent searching";
    EXPECT_EQ(a->reconReport.element.Get(), charly) << "the footmen know whom they look for";

    Tell(*a, EventSeesCharly, charly);
    EXPECT_EQ(charly->substate, SubstateSeekingCharlySentToOfficer);
    Fire(*charly);
    charly->inSight.push_back(officer);
    Fire(*charly);
    EXPECT_EQ(officer->substate, SubstateSeekingOfficerWaitForCharly)
        << "the officer leaves his waiting for the guard";
    charly->SendEventToSelf(EventReachPoint);
    EXPECT_EQ(Remarks(), (std::vector<u32>{22, 67, 69, 23, 24, 23, 70, 20, 71, 64}));
    EXPECT_TRUE(OnDuty(*officer));
    EXPECT_TRUE(OnDuty(*charly));
}

TEST_F(AISoldierLectures, AComradeWhoseMissingGuardWillNotGoToTheOfficerGoesBackToDuty)
{
    TestSoldier* officer = Soldier(700, 500, 1);
    TestSoldier* seeker = Soldier(400, 500);
    TestSoldier* charly = Soldier(300, 500);
    seeker->otherPerson.Set(officer);
    seeker->officerLocation = At(700, 500);
    seeker->SetState(AIStateSeeking, SubstateSeekingSeekPoint);
    charly->SetState(AIStateSeeking,
                     SubstateSeekingGroupGetInstructedByOfficer); // on his way to be instructed by an officer
    Tell(*seeker, EventSeesCharly, charly);
    EXPECT_EQ(Remarks(), (std::vector<u32>{23})) << "no remark sends him off";
    EXPECT_TRUE(OnDuty(*seeker)) << "nothing else would end the talk";
    EXPECT_EQ(charly->substate, SubstateSeekingGroupGetInstructedByOfficer);
}

TEST_F(AISoldierLectures, TheOfficerShowsTheWaypointOfTheRouteNearestToHim)
{
    TestSoldier* officer = Soldier(700, 500, 1);
    const rail::WayPoint a{100, 100, 0, 0, false, ""}, b{650, 400, 0, 0, false, ""}, c{650, 600, 0, 0, false, ""};
    LoadLevel({{a, b, c}});
    TestSoldier* charly = Soldier(300, 500);
    charly->onPath = 1;
    charly->path.SetWayPointSetById(0);
    officer->otherPerson.Set(charly);
    const TFMapLocation shown = officer->PostToShow();
    EXPECT_EQ(shown.x, 650.0f);
    EXPECT_EQ(shown.y, 400.0f) << "the first of two at the same distance";
    charly->onPath = 0;
    charly->postPoint = VXGeoPoint2D(222, 333);
    EXPECT_EQ(officer->PostToShow().x, 222.0f);
}

// Each side checks its partner on its timer and goes back to duty once he is elsewhere.
TEST_F(AISoldierLectures, EachSideLeavesWhenThePartnerIsNoLongerWhereTheTalkNeedsHim)
{
    struct Case
    {
        u32 mine, partners;
        bool stays;
        u32 partnersState = AIStateSeeking;
    };
    // The officer waiting for his instructed soldier out of sight counts on, whether the soldier
    // searches or is back on duty.
    const Case cases[] = {{86, 91, true},   {86, 93, false},  {87, 93, true},   {87, 88, false},
                          {92, 86, true},   {92, 87, false},  {93, 87, true},   {93, 86, false},
                          {135, 137, true}, {135, 138, false}, {137, 134, true}, {137, 136, false},
                          {88, 73, true},   {88, SubstateDefaultOnPost, true, AIStateDefault}};
    for (const Case& c : cases)
    {
        TestSoldier* me = Soldier(400, 400, 1);
        TestSoldier* partner = Soldier(450, 400);
        me->otherPerson.Set(partner);
        me->SetState(AIStateSeeking, c.mine);
        partner->SetState(c.partnersState, c.partners);
        Fire(*me);
        EXPECT_EQ(OnDuty(*me), !c.stays) << c.mine << " with " << c.partners;
        if (c.stays)
        {
            EXPECT_EQ(me->substate, c.mine);
        }
    }
}

TEST_F(AISoldierLectures, WhoAnswersTheCallsOfTheTalks)
{
    TestSoldier* officer = Soldier(700, 500, 1);
    TestSoldier* soldier = Soldier(640, 500);
    TestCivilian* civilian = Place(std::make_unique<TestCivilian>(), 600, 600);
    TestSoldier* knight = Soldier(600, 400, 2);

    Tell(*knight, CallHey, officer);
    EXPECT_TRUE(OnDuty(*knight)) << "only plain soldiers come";
    Tell(*soldier, CallHey, civilian);
    EXPECT_TRUE(OnDuty(*soldier)) << "a civilian cannot call";
    EXPECT_EQ(soldier->otherPerson.Get(), civilian) << "the caller is noted in any case";

    soldier->SetState(AIStateAttacking, SubstateAttackingSwordFight);
    Tell(*soldier, 42, officer);
    EXPECT_EQ(soldier->substate, SubstateAttackingSwordFight) << "a fighter is not sent to the officer";

    officer->SetState(AIStateSeeking, SubstateSeekingOfficerWaitForCharly);
    officer->otherPerson.Set(soldier);
    Tell(*officer, 43, knight);
    EXPECT_EQ(officer->substate, SubstateSeekingOfficerWaitForCharly) << "already waiting: no change";
    officer->SetState(AIStateAttacking, SubstateAttackingSwordFight);
    Tell(*officer, 43, knight);
    EXPECT_EQ(officer->substate, SubstateAttackingSwordFight);

    // A searcher for the missing guard stops when told he is back: longer when he lies down.
    for (bool down : {false, true})
    {
        TestSoldier* searcher = Soldier(400, 400);
        searcher->reconReport.element.Set(soldier);
        searcher->SetState(AIStateSeeking, SubstateSeekingSeekPointWatchingSidewards);
        soldier->knockedOut = down ? 1 : 0;
        Tell(*searcher, 44, soldier);
        EXPECT_EQ(searcher->substate, SubstateSeekingLookingResurrectedCharly);
        EXPECT_EQ(searcher->timer0Due - engine->tick, down ? 200u : 20u);
    }
    soldier->knockedOut = 0;
}

} // namespace
