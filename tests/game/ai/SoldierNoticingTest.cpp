// What a soldier makes of a noise, an arrow, a body or a shadow, and of a whistler he watched.

#include "AITestKit.h"

#include "game/world/TFSectorBuilding.h"
#include "game/world/TFSeekLocation.h"

namespace
{

class AISoldierNoticing : public SoldierFixture
{
public:
    TFStimulus Noise(u32 kind, float x, float y)
    {
        TFStimulus event(EventHear);
        event.parameterKind = 1;
        event.SetLocation(0, At(x, y));
        event.SetU32(16, kind);
        return event;
    }
    static bool Said(const TFArtificialMalignity& s, u32 remark)
    {
        for (const auto& e : s.eventHistory)
            if (e.kind == TFArtificialIntelligence::HistorySpeak && e.value == remark)
                return true;
        return false;
    }
};

// Noise kind by the soldier's state: who reacts, into which substate, and with "Qui va la?".
TEST_F(AISoldierNoticing, NoisesByKindAndState)
{
    struct Case
    {
        const char* what;
        u32 kind;
        u32 rank;
        u32 state, substate;
        u32 next;
        bool remark47;
    };
    const Case cases[] = {
        {"footsteps on duty", 3, 0, AIStateDefault, SubstateDefaultOnPost, 248, true},
        {"creeping on duty: silent", 7, 0, AIStateDefault, SubstateDefaultOnPost, 248, false},
        {"a fall on duty", 13, 0, AIStateDefault, SubstateDefaultOnPost, 248, true},
        {"footsteps while searching", 3, 0, AIStateSeeking, SubstateSeekingSeekPoint, 71, true},
        {"creeping while searching", 7, 0, AIStateSeeking, SubstateSeekingSeekPoint, 71, false},
        {"footsteps, officer searching", 3, 1, AIStateSeeking, SubstateSeekingSeekPoint, 248, true},
        {"footsteps in the reaction time", 3, 0, AIStateSeeking, SubstateSeekingHeardStepsReactionTime, 71,
         false},
        {"footsteps, quarrelling over money", 3, 0, AIStateWondering, SubstateWonderingBrawlReactionTime, 45,
         false},
        {"kind 8 while just watching", 8, 0, AIStateSeeking, SubstateSeekingJustWatching, 82, false},
        {"kind 8 on duty", 8, 0, AIStateDefault, SubstateDefaultOnPost, 248, true},
        {"a thrown thing on duty", 1, 0, AIStateDefault, SubstateDefaultOnPost, 29, false},
        {"a thrown thing while wondering", 1, 0, AIStateWondering, SubstateWonderingLooking1, 30, false},
        {"kind 11 on duty", 11, 0, AIStateDefault, SubstateDefaultOnPost, 29, false},
        {"kind 5 is not heeded", 5, 0, AIStateDefault, SubstateDefaultOnPost, SubstateDefaultOnPost, false},
    };
    for (const Case& c : cases)
    {
        TestSoldier* s = Soldier(400, 400, c.rank);
        s->SetState(c.state, c.substate);
        s->reactionSeverity = 0;
        const TFStimulus noise = Noise(c.kind, 500, 420);
        s->ReactToNoise(&noise);
        EXPECT_EQ(s->substate, c.next) << c.what;
        EXPECT_EQ(Said(*s, 47), c.remark47) << c.what;
        if (c.next != c.substate)
        {
            EXPECT_EQ(s->targetLocation.x, 500.0f) << c.what;
        }
    }
}

// A whistle: a soldier who would not go looks on from where he is; one who would goes to watch
// (substate 66); the end of watching searches with a radius from the profile, never below 0.
TEST_F(AISoldierNoticing, AWhistleIsWatchedThenSearched)
{
    TestSoldier* still = Soldier(400, 400);
    const TFStimulus whistle = Noise(10, 480, 400);
    still->ReactToNoise(&whistle);
    EXPECT_EQ(still->substate, SubstateSeekingJustWatching);

    struct Case
    {
        u16 value14;
        bool levelPointDrawn;
    };
    TFSeekLocation spot;
    spot.point = VXGeoPoint2D(480, 480);
    spot.sector = Ground();
    TFTacticLists::SeekPoints().push_back(std::make_unique<TFSeekPoint>(spot));
    TFSeekPoint* level = TFTacticLists::SeekPoints().back().get();
    engine->tick = 100;
    for (Case c : {Case{100, true}, Case{0, false}, Case{1, false}, Case{2, false}})
    {
        level->flag = 0;
        level->deadline = 0;
        TestSoldier* s = Soldier(700, 700, 2); // a knight: no officer to ask, no one to instruct
        s->row.values3To7[5 - 3] = 0;
        s->row.value23 = 2; // curious enough to look into it
        s->row.value14 = c.value14;
        s->ReactToNoise(&whistle);
        ASSERT_EQ(s->substate, SubstateWonderingHeardWhistling) << c.value14;
        s->timerSubstate = s->substate;
        s->SendEventToSelf(EventTimer);
        ASSERT_EQ(s->substate, SubstateWonderingWatchingWhistling);
        s->timerSubstate = s->substate;
        s->SendEventToSelf(EventTimer);
        EXPECT_EQ(s->seekTarget.x, 480.0f);
        const bool drawn = s->currentSeekPoint == level || s->seekRoute.Find(level, 1) >= 0;
        EXPECT_EQ(drawn, c.levelPointDrawn) << "search value " << c.value14;
        s->alertLevel = 0;
        s->SetState(AIStateDefault, SubstateDefaultOnPost);
        s->alertLevel = 0;
    }
}

// An arrow raises the report to enemies (5) unless it already holds more; searching soldiers go
// straight to the arrow's reaction time, officers watch and call.
TEST_F(AISoldierNoticing, ArrowsRaiseTheReportAndSendToLook)
{
    TestSoldier* s = Soldier(400, 400);
    s->ReactToArrow(At(450, 400));
    EXPECT_EQ(s->reconReport.level, 5);
    EXPECT_EQ(s->substate, SubstateSeekingArrowReactionTime);
    s->reconReport.level = 6;
    s->reconReport.location = At(10, 10);
    s->ReactToArrow(At(600, 400));
    EXPECT_EQ(s->reconReport.location.x, 10.0f) << "priority 6 keeps its place";

    TestSoldier* officer = Soldier(700, 700, 1);
    officer->ReactToArrow(At(750, 700));
    EXPECT_EQ(officer->substate, SubstateSeekingArrowJustWatching);
}

// A body: noted in the report; examined at once on a search, remembered while busy with another,
// and otherwise the reaction time before going to look.
TEST_F(AISoldierNoticing, BodiesAreNotedAndExamined)
{
    TestSoldier* dead = Soldier(300, 300);
    dead->life = 0;
    TestSoldier* other = Soldier(320, 300);
    other->knockedOut = 1;

    TestSoldier* idle = Soldier(400, 400);
    idle->ReactToBody(dead);
    EXPECT_EQ(idle->substate, SubstateSeekingBodyReactionTime);
    EXPECT_EQ(idle->thirdPerson.Get(), dead);
    EXPECT_EQ(idle->reconReport.level, 2);
    EXPECT_EQ(idle->reconReport.elements.GetCount(), 1);
    EXPECT_EQ(idle->checkList.GetCount(), 1) << "a dead NPC is checked";
    EXPECT_TRUE(Said(*idle, 0));

    TestSoldier* busy = Soldier(500, 500);
    busy->SetState(AIStateSeeking, SubstateSeekingBody);
    busy->thirdPerson.Set(dead);
    busy->ReactToBody(dead);
    busy->ReactToBody(other);
    busy->ReactToBody(other);
    EXPECT_EQ(busy->substate, SubstateSeekingBody);
    ASSERT_EQ(busy->seenBodies.GetCount(), 2) << "the one examined is not added; others each time";
    EXPECT_EQ(busy->seenBodies.GetAt(0)->Get(), other);

    TestSoldier* searching = Soldier(600, 600);
    searching->SetState(AIStateSeeking, SubstateSeekingSeekPoint);
    searching->reactionSeverity = 0;
    searching->ReactToBody(other);
    EXPECT_EQ(searching->substate, SubstateSeekingBody) << "straight to the body";
}

TEST_F(AISoldierNoticing, ShadowsAreLookedAtOutsideBuildingsOnly)
{
    TestSoldier* out = Soldier(400, 400);
    out->ReactToShadow(At(450, 450));
    EXPECT_EQ(out->substate, SubstateDefaultLookingShadow);
    EXPECT_EQ(out->alertLevel, 1u);

    TFSectorBuilding house;
    TestSoldier* in = Soldier(600, 600);
    in->GetPlacement().sector = &house;
    in->ReactToShadow(At(650, 650));
    EXPECT_EQ(in->substate, u32(SubstateDefaultOnPost));
    in->GetPlacement().sector = Ground();
}

// The missing comrade back: told to those who see him, or (when another tells) see the teller.
TEST_F(AISoldierNoticing, TheMissingComradeBackIsAnnouncedToThoseWhoSee)
{
    TestSoldier* teller = Soldier(400, 400);
    TestSoldier* comrade = Soldier(500, 400);
    TestSoldier* seesHim = Soldier(600, 400);
    TestSoldier* seesTeller = Soldier(300, 400);
    TestSoldier* blind = Soldier(200, 400);
    seesHim->inSight = {comrade};
    seesTeller->inSight = {teller};
    for (TestSoldier* s : {seesHim, seesTeller, blind})
        s->eventHistory.Clear();
    teller->AnnounceCharlyBack(comrade);
    auto heard = [](TestSoldier* s)
    {
        for (const auto& e : s->eventHistory)
            if (e.kind == TFArtificialIntelligence::HistoryEvent && e.value == 44)
                return true;
        return false;
    };
    EXPECT_TRUE(heard(seesHim));
    EXPECT_TRUE(heard(seesTeller));
    EXPECT_FALSE(heard(blind));

    seesTeller->eventHistory.Clear();
    comrade->AnnounceCharlyBack(comrade);
    EXPECT_FALSE(heard(seesTeller)) << "told by himself: only those who see him";
}

} // namespace
