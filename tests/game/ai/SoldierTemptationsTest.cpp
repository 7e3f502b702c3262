// Soldiers tempted off duty: coins, the brawl over them and its end by the officer, ale drunk one
// at a time, and the apple that sets a soldier chasing the children.

#include "AITestKit.h"

#include "game/ai/TFArtificialBonhomie.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/elements/TFElementObject.h"

namespace
{

// A thing lying about, known by its item index alone.
class TestThing : public TFElementObject
{
public:
    TestThing() : TFElementObject(ElementObject, 0, 0) {}
    bool Update() override { return inWorld != 0; }
    TFElementSignal* Animate(VXSurfaceId, float, const VXGeoBoundingBox2D&, u32) override { return nullptr; }
};

class TestChild : public TestNPC<TFArtificialBonhomie>
{
public:
    TestChild() : TestNPC(ElementCivilian, 1) {}
    bool IsChild() const override { return true; }
    bool HandleEvent(const TFStimulus* event) override
    {
        calls.push_back(event->eventId);
        return false;
    }
    std::vector<u32> calls;
};

class AISoldierTemptations : public SoldierFixture
{
public:
    void SetUp() override
    {
        SoldierFixture::SetUp();
        LoadLevel({});
        audio.endAtOnce = true;
    }
    // A coin (item 8), a purse (7) or ale (3) lying at the place.
    TFElementObject* Thing(u32 item, float x, float y, u16 layer = 0)
    {
        auto* object = new TestThing();
        object->SetItemIndex(item);
        object->inWorld = 1;
        TFPositionInterface& p = object->GetPlacement();
        p.sector = Ground();
        p.layer = layer;
        p.SetMapPoint(VXGeoPoint2D(x, y));
        p.Validate();
        engine->AddElement(object, false, true);
        return object;
    }
    TestSoldier* Tempted(float x, float y, u32 rank = 0)
    {
        TestSoldier* s = Soldier(x, y, rank);
        s->row.value20 = 50; // brawl tolerance: tempted by money
        s->row.value21 = 6;  // chases children
        s->row.value22 = 1;  // drinks
        s->postPoint = VXGeoPoint2D(x, y);
        s->postSector = Ground();
        s->eventHistory.Clear();
        return s;
    }
    static void See(TestSoldier* a, std::initializer_list<TFElement*> others)
    {
        for (TFElement* o : others)
            a->inSight.push_back(o);
    }
    static std::vector<u32> Remarks(TFArtificialIntelligence& mind)
    {
        std::vector<u32> said;
        for (const auto& entry : mind.eventHistory)
            if (entry.kind == TFArtificialIntelligence::HistorySpeak)
                said.push_back(entry.value);
        return said;
    }
};

// The nearest coin by max-norm, 300 more on another layer, the first of equals; coins picked up
// leave the list and the target; with none left the soldier watches for more (50).
TEST_F(AISoldierTemptations, TheNearestCoinIsChosen)
{
    TestSoldier* s = Tempted(400, 400);
    TFElementObject* far = Thing(8, 500, 400);
    TFElementObject* upstairs = Thing(8, 410, 400, 1);
    TFElementObject* tieA = Thing(8, 450, 430);
    TFElementObject* tieB = Thing(8, 430, 450);
    for (TFElement* coin : {static_cast<TFElement*>(far), static_cast<TFElement*>(upstairs),
                            static_cast<TFElement*>(tieA), static_cast<TFElement*>(tieB)})
        s->moneyList.Append(TFElementHandle(coin));
    EXPECT_EQ(s->FindNearestMoney(), tieA);
    tieA->inWorld = 0;
    s->objectTarget.Set(tieA);
    EXPECT_EQ(s->FindNearestMoney(), tieB);
    EXPECT_FALSE(s->objectTarget.IsSet());
    EXPECT_EQ(s->moneyList.GetCount(), 3);
    tieB->inWorld = 0;
    far->inWorld = 0;
    EXPECT_EQ(s->FindNearestMoney(), upstairs);
    upstairs->inWorld = 0;
    s->GoForNearestMoney();
    EXPECT_EQ(s->substate, SubstateWonderingWatchingForMoreMoney);
}

// Coins seen: the reaction time (longer for an officer), or the list while busy with money; ale
// seen while drinking is queued, twice if seen twice.
TEST_F(AISoldierTemptations, SeenCoinsAndAle)
{
    TestSoldier* s = Tempted(400, 400);
    TestSoldier* officer = Tempted(600, 400, 1);
    TFElementObject* coin = Thing(8, 450, 400);
    TFElementObject* ale = Thing(3, 450, 420);
    s->ReactToObject(coin);
    officer->ReactToObject(coin);
    EXPECT_EQ(std::tuple(s->substate, s->timer0Due - engine->tick, officer->substate, officer->timer0Due - engine->tick),
              std::tuple(41u, 30u, 41u, 60u));
    EXPECT_EQ(s->objectTarget.Get(), coin);
    s->ReactToObject(Thing(7, 460, 400));
    EXPECT_EQ(std::tuple(s->substate, s->moneyList.GetCount()), std::tuple(41u, 1));
    s->SetState(AIStateWondering, SubstateWonderingDrinkingAle);
    s->ReactToObject(ale);
    s->ReactToObject(ale);
    EXPECT_EQ(std::tuple(s->substate, s->aleQueue.GetCount()), std::tuple(55u, 2));
}

// The money decision: one who may not be tempted says so and returns to duty; one who may goes;
// arrived within 25 he picks it up and the comrade running for it in sight starts a brawl.
TEST_F(AISoldierTemptations, TheCoinTakenStartsABrawl)
{
    TestSoldier* strict = Tempted(300, 300);
    strict->row.value20 = 0;
    strict->ReactToObject(Thing(8, 320, 300));
    Fire(*strict);
    EXPECT_EQ(Remarks(*strict).back(), 41u);
    EXPECT_TRUE(WentThrough(*strict, SubstateDefaultOnPost));
    EXPECT_TRUE(strict->moneyList.IsEmpty());

    TestSoldier* a = Tempted(400, 400);
    TestSoldier* b = Tempted(480, 400);
    See(a, {b});
    See(b, {a});
    TFElementObject* coin = Thing(8, 410, 400);
    a->ReactToObject(coin);
    b->ReactToObject(coin);
    Fire(*a); // he runs, arrives and takes it at once here
    EXPECT_TRUE(WentThrough(*a, 44)) << "he takes it";
    EXPECT_TRUE(WentThrough(*b, 45)) << "he saw his comrade take it";
    EXPECT_EQ(b->secondPerson.Get(), a);
    EXPECT_EQ(b->brawlList.GetCount(), 1);

    // One too far (25 or more) does not pick it up.
    TestSoldier* c = Tempted(700, 700);
    c->objectTarget.Set(Thing(8, 725, 700));
    c->SetState(AIStateWondering, SubstateWonderingRunningForMoney);
    c->SendEventToSelf(EventReachPoint);
    EXPECT_EQ(c->substate, SubstateWonderingWatchingForMoreMoney);
}

// Whether a soldier brawls on: victims x 100 / (participants + victims) below the tolerance;
// tolerance 100 or a drink in him always.
TEST_F(AISoldierTemptations, BrawlAcceptanceByTolerance)
{
    struct Case
    {
        u16 tolerance;
        u8 drunk;
        bool victim;
        bool acceptable;
    };
    const Case cases[] = {{50, 0, true, false}, {51, 0, true, true}, {100, 0, true, true},
                          {10, 1, true, true},  {1, 0, false, true}};
    for (const Case& c : cases)
    {
        TestSoldier* s = Tempted(400, 400);
        TestSoldier* fallen = Tempted(420, 400);
        See(s, {fallen});
        s->row.value20 = c.tolerance;
        s->missionFlag = c.drunk;
        if (c.victim)
        {
            fallen->SetState(AIStateSleeping, SubstateSleepingUnconscious);
            fallen->brawlKnockedOut = 1;
        }
        else
            fallen->SetState(AIStateDefault, SubstateDefaultOnPost);
        EXPECT_EQ(s->IsBrawlAcceptable(), c.acceptable) << c.tolerance << " " << int(c.drunk);
    }
}

// The nearest brawler: the first of equal scores, 300 more across layers; a knocked-out one
// leaves every list; waking the fallen goes nearest first and ends at duty.
TEST_F(AISoldierTemptations, BrawlersAndVictims)
{
    TestSoldier* s = Tempted(400, 400);
    TestSoldier* a = Tempted(450, 400);
    TestSoldier* b = Tempted(400, 450);
    TestSoldier* c = Tempted(410, 400);
    c->GetPlacement().layer = 1;
    for (TestSoldier* x : {a, b, c})
        s->brawlList.Append(TFElementHandle(x));
    EXPECT_EQ(s->FindNearestBrawler(), a);
    s->RemoveBrawler(a);
    EXPECT_EQ(s->FindNearestBrawler(), b);

    See(s, {a, b});
    for (TestSoldier* x : {b, a})
    {
        x->knockedOut = 1;
        x->brawlKnockedOut = 1;
    }
    s->CollectBrawlVictims();
    ASSERT_EQ(s->brawlVictims.GetCount(), 2);
    s->ApproachNextBrawlVictim();
    s->ApproachNextBrawlVictim();
    EXPECT_EQ(s->substate, SubstateWonderingApproachingBrawlVictim);
    s->ApproachNextBrawlVictim();
    EXPECT_TRUE(WentThrough(*s, SubstateDefaultOnPost)) << "no victim left: back to duty";
}

// The officer ends the brawl in a dialogue: his line (58), each brawler's answer (50), "Rompez"
// (64); with fewer brawlers he skips the missing turns. The first brawler stays to clean up.
TEST_F(AISoldierTemptations, TheOfficerEndsTheBrawl)
{
    for (int count = 1; count <= 3; ++count)
    {
        TestSoldier* officer = Tempted(400, 400, 1);
        std::vector<TestSoldier*> brawlers;
        for (int i = 0; i < count; ++i)
        {
            TestSoldier* b = Tempted(450 + 20 * i, 400);
            b->SetState(AIStateWondering, SubstateWonderingBrawlApproaching);
            officer->inSight.push_back(b);
            brawlers.push_back(b);
        }
        officer->secondPerson.Set(brawlers[0]);
        officer->SetState(AIStateWondering, SubstateWonderingOfficerApproachingBrawl);
        Fire(*officer);
        const std::vector<u32> said = Remarks(*officer);
        ASSERT_GE(said.size(), 2u) << count;
        EXPECT_EQ(said.front(), 58u) << count;
        EXPECT_EQ(said.back(), 64u) << count;
        for (TestSoldier* b : brawlers)
        {
            EXPECT_EQ(Remarks(*b), std::vector<u32>{50}) << count;
            EXPECT_TRUE(WentThrough(*b, 65));
        }
        // The first cleans up (nobody fell: straight back to duty); the officer waits for him.
        EXPECT_EQ(officer->substate, SubstateWonderingOfficerFinishingBrawlWaiting) << count;
        for (TestSoldier* b : brawlers)
            EXPECT_TRUE(WentThrough(*b, SubstateDefaultOnPost)) << count;
        Fire(*officer);
        EXPECT_TRUE(WentThrough(*officer, SubstateDefaultOnPost)) << count;
    }
}

// Ale: a comrade already drinking keeps it from a nearer soldier; one on his way at exactly the
// same distance does not, a nearer one does.
TEST_F(AISoldierTemptations, WhoIsFirstAtTheAle)
{
    struct Case
    {
        const char* what;
        u32 comradeSubstate;
        float comradeX;
        bool first;
    };
    const Case cases[] = {{"drinking, farther", 55, 700, false},
                          {"on his way, same distance", 54, 540, true},
                          {"on his way, nearer", 54, 520, false},
                          {"in the reaction time, nearer", 53, 520, false},
                          {"watching for money", 50, 520, true}};
    for (const Case& c : cases)
    {
        TestSoldier* s = Tempted(460, 400);
        TestSoldier* other = Tempted(c.comradeX, 400);
        TFElementObject* ale = Thing(3, 500, 400);
        See(s, {other});
        s->objectTarget.Set(ale);
        other->objectTarget.Set(ale);
        other->SetState(AIStateWondering, c.comradeSubstate);
        TFMapLocation where{};
        EXPECT_EQ(s->IsFirstAtAle(where), c.first) << c.what;
        if (!c.first)
        {
            EXPECT_EQ(where.x, c.comradeX) << c.what;
        }
    }
}

// An apple: no child in sight, no chase and no call; with two, the nearer is told to wait and the
// other that the chase is near, and the soldier runs half his chase value of steps.
TEST_F(AISoldierTemptations, TheAppleChase)
{
    TestSoldier* s = Tempted(400, 400);
    TestChild* near = Place(std::make_unique<TestChild>(), 450, 400);
    TestChild* far = Place(std::make_unique<TestChild>(), 600, 400);
    near->SetState(AIStateDefault, SubstateDefaultOnPost);
    far->SetState(AIStateDefault, SubstateDefaultOnPost);
    EXPECT_FALSE(s->ReactToApple());
    EXPECT_TRUE(near->calls.empty());

    See(s, {near, far});
    s->latestEventSeverity = 8;
    s->StartAppleReaction(At(450, 400));
    EXPECT_EQ(std::tuple(s->substate, Remarks(*s).back()), std::tuple(37u, 37u));
    Fire(*s);
    EXPECT_EQ(s->substate, SubstateWonderingAppleChasingChild);
    EXPECT_EQ(s->otherPerson.Get(), near);
    EXPECT_EQ(near->calls, std::vector<u32>{CallYouJustWait});
    EXPECT_EQ(far->calls, std::vector<u32>{50});
    int steps = 0;
    while (s->substate == SubstateWonderingAppleChasingChild && steps < 10)
    {
        Fire(*s);
        ++steps;
    }
    EXPECT_EQ(std::tuple(steps, s->substate), std::tuple(4, 40u)) << "3 steps, then the look";
}

} // namespace

namespace
{

// A fight starting: townsfolk in the box of the level's sight range round the soldier (border
// included, flattened by the ground's foreshortening) who see him panic; others do not.
TEST_F(AISoldierTemptations, TownsfolkNearAFightPanic)
{
    TestSoldier* s = Tempted(600, 600);
    const float r = static_cast<float>(TFElementActorNPC::LevelSightRange());
    const float h = r * TFArtificialMalignity::kIso;
    struct Case
    {
        const char* what;
        float dx, dy;
        bool sees;
        bool panics;
    };
    const Case cases[] = {{"inside", 10, 10, true, true},       {"on the side border", r, 0, true, true},
                          {"on the top border", 0, -h, true, true}, {"just outside", r + 1, 0, true, false},
                          {"below the flat box", 0, h + 1, true, false}, {"not seeing him", 10, 10, false, false}};
    std::vector<TestChild*> folk;
    for (const Case& c : cases)
    {
        TestChild* child = Place(std::make_unique<TestChild>(), 600, 600);
        child->GetPlacement().worldPoint.x = s->GetPlacement().worldPoint.x + c.dx;
        child->GetPlacement().worldPoint.y = s->GetPlacement().worldPoint.y + c.dy;
        if (c.sees)
            child->inSight.push_back(s);
        folk.push_back(child);
    }
    s->AlertCiviliansAround();
    for (size_t i = 0; i < folk.size(); ++i)
        EXPECT_EQ(folk[i]->calls == std::vector<u32>{EventPanic}, cases[i].panics) << cases[i].what;
}

} // namespace

// Walking to money, a soldier runs once a comrade in sight is after money too (42 to 52); one who
// has only eyed it (41) or is past it (53) lets him walk on.
TEST_F(AISoldierTemptations, AComradeAfterTheMoneyMakesHimRun)
{
    // Each soldier sees only his own comrade.
    const std::pair<u32, u32> cases[] = {{41, 42}, {42, 43}, {52, 43}, {53, 42}};
    for (const auto& [comradeSubstate, expected] : cases)
    {
        TestSoldier* s = Tempted(400, 400);
        TestSoldier* comrade = Tempted(450, 400);
        See(s, {comrade});
        s->objectTarget.Set(Thing(8, 500, 400));
        s->SetState(AIStateWondering, SubstateWonderingApproachingMoney);
        comrade->SetState(AIStateWondering, comradeSubstate);
        Fire(*s);
        EXPECT_EQ(s->substate, expected) << "comrade in " << comradeSubstate;
        if (expected == SubstateWonderingApproachingMoney)
            EXPECT_EQ(s->timer0Due - engine->tick, 20u) << "comrade in " << comradeSubstate;
    }
}
