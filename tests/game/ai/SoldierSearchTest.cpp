// Soldiers searching: the seek route round a place (its draw, ambush point, crowding and own
// points), cheapest insertion, walking the route, looking about at a point, bodies, and the
// missing comrade's route.

#include "AITestKit.h"

#include "game/ai/TFArtificialBonhomie.h"
#include "game/world/TFSectorBuilding.h"
#include "game/world/TFSeekLocation.h"
#include "game/world/TFSeekPoint.h"
#include "game/world/TFWayPoint.h"

#include <cmath>
#include <random>

namespace
{

// A townsman at his pitch, a beggar or not.
class SearchTownsman : public TestNPC<TFArtificialBonhomie>
{
public:
    SearchTownsman() : TestNPC(ElementCivilian, 1) {}
    bool IsBeggar() const override { return beggar; }
    bool beggar = false;
};

class AISoldierSearch : public AIFixture
{
public:
    void SetUp() override
    {
        AIFixture::SetUp();
        engine->tick = 100; // seek points made now are due: 100 percent
    }
    TestSoldier* Soldier(float x, float y, u32 rank = 0)
    {
        TestSoldier* s = AddSoldier(x, y);
        s->row.rank = rank;
        s->row.values3To7[4 - 3] = 50; // skill: no suspects collected by default tests
        s->SetState(AIStateDefault, SubstateDefaultOnPost);
        return s;
    }
    TFSeekPoint* Point(float x, float y, u16 direction = 0, u16 layer = 0)
    {
        TFSeekLocation spot;
        spot.point = VXGeoPoint2D(x, y);
        spot.sector = Ground();
        spot.layer = layer;
        spot.direction = direction;
        auto& points = TFTacticLists::SeekPoints();
        points.push_back(std::make_unique<TFSeekPoint>(spot));
        points.back()->id = static_cast<u32>(points.size() - 1);
        return points.back().get();
    }
    TFMapLocation At(float x, float y, u16 layer = 0) { return TFMapLocation{x, y, Ground(), layer}; }
    // The points the search will walk: the one it walks to now, then the rest of the route.
    static std::vector<TFSeekPoint*> Route(TFArtificialMalignity& s)
    {
        std::vector<TFSeekPoint*> route;
        if (s.currentSeekPoint)
            route.push_back(s.currentSeekPoint);
        for (TFSeekPoint* p : s.seekRoute)
            route.push_back(p);
        return route;
    }
    // Soldiers of an earlier case stop counting as alerted searchers nearby.
    void Calm()
    {
        for (TFElement* npc : engine->npcs.items)
            if (TFArtificialIntelligence* mind = TFArtificialIntelligence::Of(npc))
            {
                mind->alertLevel = 0;
                mind->state = AIStateDefault;
                mind->substate = SubstateDefaultOnPost;
            }
    }
    // The timer the soldier set in his present substate runs out.
    static void Fire(TFArtificialMalignity& s)
    {
        s.timerSubstate = s.substate;
        s.SendEventToSelf(EventTimer);
    }
    static bool Said(const TFArtificialMalignity& s, u32 remark)
    {
        for (const auto& e : s.eventHistory)
            if (e.kind == TFArtificialIntelligence::HistorySpeak && e.value == remark)
                return true;
        return false;
    }
};

// A skilled searcher takes a closer look at the beggars and at those lying on the ground: a
// beggar standing at his pitch counts, a townsman lying down does not.
TEST_F(AISoldierSearch, ASkilledSearcherNotesTheBeggarsAndTheLying)
{
    TestSoldier* s = Soldier(200, 400);
    s->row.values3To7[4 - 3] = 100;
    ASSERT_GE(s->GetSkillValue(), 30);
    auto* beggar = Place(std::make_unique<SearchTownsman>(), 300, 400);
    beggar->beggar = true;
    beggar->posture = 1;
    auto* townsman = Place(std::make_unique<SearchTownsman>(), 320, 400);
    townsman->posture = 20;
    TestSoldier* lying = AddSoldier(340, 400);
    lying->posture = 20;
    s->StartSeeking(At(400, 400), 0, 0, 666);
    std::vector<TFElement*> noted;
    for (const TFElementHandle& h : s->lists[5])
        noted.push_back(h.Get());
    EXPECT_EQ(noted, (std::vector<TFElement*>{beggar, lying}));
}

// The radius 0 skips the level's points: only the soldier's own, by the flags.
TEST_F(AISoldierSearch, RadiusZeroWalksOnlyTheOwnPoints)
{
    Point(420, 400);
    struct Case
    {
        u32 flags;
        std::vector<u32> ids;
    };
    for (const Case& c : {Case{0, {2222}}, Case{2, {1111}}, Case{3, {1111, 2222}}, Case{1, {2222}}})
    {
        TestSoldier* s = Soldier(200, 400); // away from the place: the walk takes time
        s->StartSeeking(At(400, 400), 0, c.flags, 666);
        std::vector<u32> ids;
        for (TFSeekPoint* p : Route(*s))
            ids.push_back(p->id);
        EXPECT_EQ(ids, c.ids) << "flags " << c.flags;
        EXPECT_EQ(s->substate, SubstateSeekingSeekPoint);
        EXPECT_EQ(s->currentSeekPoint->flag, 1) << "the point walked to is taken";
        const auto& d = s->currentSeekPoint->directions;
        EXPECT_TRUE(d.size() == 3 || d.size() == 4) << "no direction: the random pattern";
    }
}

// A point 1, 0 or 15 sixteenths off the direction is ahead, 2 or 14 on the flank: the nearest
// of them leads the route; 3 to 13 is neither.
TEST_F(AISoldierSearch, AmbushPointAheadOrOnTheFlank)
{
    const TFMapLocation centre = At(600, 600);
    TFSeekPoint* far = Point(600, 400);  // 200 away
    TFSeekPoint* near = Point(600, 700); // 100 away, the other way
    const u32 toFar = VXGeoVector2D(0, -200).GetDirection16(TFArtificialMalignity::kIso);
    struct Case
    {
        u32 offset;
        bool ambush;
    };
    for (Case c : {Case{0, true}, {1, true}, {15, true}, {2, true}, {14, true}, {3, false}, {13, false}})
    {
        far->flag = near->flag = 0;
        far->deadline = near->deadline = 0;
        TestSoldier* s = Soldier(900, 900);
        s->StartSeeking(centre, 150, 0, (toFar + 16 - c.offset) % 16);
        const auto route = Route(*s);
        EXPECT_EQ(route.size(), c.ambush ? 3u : 2u) << c.offset;
        if (c.ambush)
        {
            EXPECT_EQ(route.front(), far) << c.offset;
        }
        EXPECT_EQ(far->cost, 40000.0f);
        Calm();
    }
}

// Costs: squared distance plus 100 per layer apart; a point a million or more away is never
// drawn, however wide the radius.
TEST_F(AISoldierSearch, CostsCountLayersAndFarPointsAreNeverDrawn)
{
    TFSeekPoint* upstairs = Point(500, 530, 0, 2);
    TFSeekPoint* beyond = Point(500, 1500);
    TestSoldier* s = Soldier(500, 500);
    s->StartSeeking(At(500, 500), 2000, 0, 666);
    EXPECT_EQ(upstairs->cost, 900.0f + 200.0f);
    EXPECT_EQ(beyond->cost, 1000000.0f);
    const auto route = Route(*s);
    EXPECT_EQ(std::count(route.begin(), route.end(), beyond), 0);
    EXPECT_EQ(std::count(route.begin(), route.end(), upstairs), 1);
}

// Each alerted comrade within 500 multiplies the number of points by 1.2; one searching with a
// resumed search clears this soldier's resume flag.
TEST_F(AISoldierSearch, AlertedComradesNearbyWidenTheDraw)
{
    for (int i = 0; i < 2; ++i)
        Point(400 + 20 * i, 420); // within the radius: n = 3
    for (int i = 0; i < 10; ++i)
        Point(400 + 30 * i, 700); // beyond it, still drawable
    struct Case
    {
        int comrades;
        size_t drawn;
    };
    for (Case c : {Case{0, 3}, Case{6, 8}})
    {
        for (auto& p : TFTacticLists::SeekPoints())
            p->flag = 0, p->deadline = 0;
        std::vector<TestSoldier*> others;
        for (int i = 0; i < c.comrades; ++i)
        {
            TestSoldier* o = Soldier(300 + 10 * i, 300);
            o->alertLevel = 1;
            others.push_back(o);
        }
        TestSoldier* far = Soldier(1200, 900); // alerted but 500 or more away
        far->alertLevel = 1;
        TestSoldier* s = Soldier(400, 400);
        s->StartSeeking(At(400, 400), 100, 0, 666);
        EXPECT_EQ(Route(*s).size(), c.drawn) << c.comrades << " comrades";
        Calm();
    }
}

TEST_F(AISoldierSearch, ResumeFlagClearedByAFreshPointOrAResumingComrade)
{
    TFSeekPoint* p = Point(420, 400);
    struct Case
    {
        const char* what;
        u32 deadlineAhead;
        bool comradeResuming;
        bool kept;
    };
    const Case cases[] = {
        {"due point", 0, false, true},
        {"point searched lately (percent 80)", 2000, false, false},
        {"a comrade nearby resumes too", 0, true, false},
    };
    for (const Case& c : cases)
    {
        p->flag = 0;
        p->deadline = engine->tick + c.deadlineAhead;
        TestSoldier* other = Soldier(380, 380);
        if (c.comradeResuming)
        {
            other->alertLevel = 1;
            other->SetState(AIStateSeeking, SubstateSeekingSeekPointWatchingSidewards);
            other->seekFlags = 0x08;
        }
        TestSoldier* s = Soldier(400, 400);
        s->StartSeeking(At(400, 400), 100, 0x08, 666);
        EXPECT_EQ((s->seekFlags & 0x08) != 0, c.kept) << c.what;
        Calm();
    }
}

// Standing in a building the soldier first looks about where he is.
TEST_F(AISoldierSearch, InABuildingTheSearchStartsByLookingAbout)
{
    TFSectorBuilding house;
    TestSoldier* s = Soldier(400, 400);
    s->GetPlacement().sector = &house;
    s->StartSeeking(At(400, 400), 0, 0, 666);
    EXPECT_EQ(s->substate, SubstateSeekingSeekPointWatchingSidewards);
    EXPECT_EQ(s->currentSeekPoint, nullptr);
    EXPECT_TRUE(LaunchedCodes(s).empty()) << "no walk yet";
    s->GetPlacement().sector = Ground();
}

TEST_F(AISoldierSearch, SideZeroAndFullCourageDoNotSearch)
{
    TestSoldier* friendly = Soldier(400, 400);
    friendly->side = 0;
    friendly->StartSeeking(At(400, 400), 0, 0, 666);
    TestSoldier* fearless = Soldier(500, 400);
    fearless->courage = 100;
    fearless->StartSeeking(At(500, 400), 0, 0, 666);
    for (TestSoldier* s : {friendly, fearless})
    {
        EXPECT_NE(s->state, u32(AIStateSeeking));
        EXPECT_TRUE(s->seekRoute.IsEmpty());
    }
}

// The route grows by cheapest insertion: the walk it gives is never longer than the best place
// found by trying every place.
TEST_F(AISoldierSearch, InsertionMatchesTheBestPlaceByBruteForce)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(0.0f, 1000.0f);
    auto length = [](const TFMapLocation& from, const std::vector<TFSeekPoint*>& route)
    {
        float total = 0.0f, x = from.x, y = from.y;
        for (TFSeekPoint* p : route)
        {
            total += std::hypot(p->x - x, p->y - y);
            x = p->x, y = p->y;
        }
        return total;
    };
    TestSoldier* s = Soldier(0, 0);
    std::vector<std::unique_ptr<TFSeekPoint>> store;
    for (int round = 0; round < 40; ++round)
    {
        s->seekRoute.Clear();
        s->seekTarget = At(coordinate(random), coordinate(random));
        const int n = 1 + round % 7;
        for (int i = 0; i <= n; ++i)
        {
            store.push_back(std::make_unique<TFSeekPoint>());
            store.back()->x = coordinate(random), store.back()->y = coordinate(random);
            std::vector<TFSeekPoint*> before(s->seekRoute.begin(), s->seekRoute.end());
            float best = 1e30f;
            for (size_t at = 0; at <= before.size(); ++at)
            {
                std::vector<TFSeekPoint*> tried = before;
                tried.insert(tried.begin() + static_cast<std::ptrdiff_t>(at), store.back().get());
                best = std::min(best, length(s->seekTarget, tried));
            }
            s->InsertSeekRoutePoint(store.back().get());
            std::vector<TFSeekPoint*> after(s->seekRoute.begin(), s->seekRoute.end());
            EXPECT_LE(length(s->seekTarget, after), best + 0.01f) << "round " << round << " point " << i;
        }
    }
    s->seekRoute.Clear();
}

// A flat route without gaps is placed by its detours alone, four entries at a time; an empty
// entry at its head makes every insertion take the general walk. Both give the same route, ties
// on a lattice (equal detours: the first place wins) included.
TEST_F(AISoldierSearch, AFlatRouteIsPlacedAsTheGeneralWalkPlacesIt)
{
    std::mt19937 random(23);
    TestSoldier* s = Soldier(0, 0);
    std::vector<std::unique_ptr<TFSeekPoint>> store;
    for (int round = 0; round < 12; ++round)
    {
        s->seekTarget = At(static_cast<float>(random() % 8 * 40), static_cast<float>(random() % 8 * 40));
        std::vector<TFSeekPoint*> batch;
        for (int i = 0; i < 10 + round * 6; ++i)
        {
            store.push_back(std::make_unique<TFSeekPoint>());
            const bool lattice = round % 2 == 0;
            store.back()->x = lattice ? static_cast<float>(random() % 8 * 40) : static_cast<float>(random() % 100000) * 0.01f;
            store.back()->y = lattice ? static_cast<float>(random() % 8 * 40) : static_cast<float>(random() % 100000) * 0.01f;
            batch.push_back(store.back().get());
        }
        s->seekRoute.Clear();
        s->InsertSeekRoutePoints(batch.data(), batch.size());
        std::vector<TFSeekPoint*> flat(s->seekRoute.begin(), s->seekRoute.end());
        s->seekRoute.Clear();
        s->seekRoute.Append(nullptr);
        s->InsertSeekRoutePoints(batch.data(), batch.size());
        std::vector<TFSeekPoint*> walked(s->seekRoute.begin(), s->seekRoute.end());
        ASSERT_FALSE(walked.empty());
        EXPECT_EQ(walked.front(), nullptr);
        walked.erase(walked.begin());
        EXPECT_EQ(flat, walked) << "round " << round;
    }
    s->seekRoute.Clear();
}

// Many points placed at once keep the route's leg lengths between insertions: the route is the
// one that placing them one at a time gives, empty entries and layers included.
TEST_F(AISoldierSearch, PlacingManyPointsAtOnceGivesTheRouteOfOneAtATime)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coordinate(0.0f, 1000.0f);
    TestSoldier* s = Soldier(0, 0);
    std::vector<std::unique_ptr<TFSeekPoint>> store;
    for (int round = 0; round < 20; ++round)
    {
        s->seekTarget = At(coordinate(random), coordinate(random));
        std::vector<TFSeekPoint*> start, batch;
        for (int i = 0; i < round % 4; ++i)
        {
            store.push_back(std::make_unique<TFSeekPoint>());
            store.back()->x = coordinate(random), store.back()->y = coordinate(random);
            start.push_back(i == 1 ? nullptr : store.back().get()); // a point taken off the route
        }
        for (int i = 0; i < 5 + round * 3; ++i)
        {
            store.push_back(std::make_unique<TFSeekPoint>());
            store.back()->x = coordinate(random), store.back()->y = coordinate(random);
            store.back()->layer = static_cast<u16>(random() % 5 == 0);
            batch.push_back(store.back().get());
        }
        std::vector<TFSeekPoint*> single, many;
        s->seekRoute.Clear();
        for (TFSeekPoint* p : start)
            s->seekRoute.Append(p);
        for (TFSeekPoint* p : batch)
            s->InsertSeekRoutePoint(p);
        single.assign(s->seekRoute.begin(), s->seekRoute.end());
        s->seekRoute.Clear();
        for (TFSeekPoint* p : start)
            s->seekRoute.Append(p);
        s->InsertSeekRoutePoints(batch.data(), batch.size());
        many.assign(s->seekRoute.begin(), s->seekRoute.end());
        EXPECT_EQ(many, single) << "round " << round;
    }
    s->seekRoute.Clear();
}

// Layers: a lower layer makes appending cheaper, another layer makes inserting dearer.
TEST_F(AISoldierSearch, InsertionWeighsLayers)
{
    TestSoldier* s = Soldier(0, 0);
    s->seekTarget = At(0, 0);
    TFSeekPoint a, b, p;
    a.x = 100, a.layer = 1;
    b.x = 300, b.layer = 1;
    p.x = 200, p.layer = 0; // between them, but a layer below: appending costs 100 - 100
    s->seekRoute.Append(&a);
    s->seekRoute.Append(&b);
    s->InsertSeekRoutePoint(&p);
    EXPECT_EQ(*s->seekRoute.GetAt(2), &p);
    s->seekRoute.Clear();
    s->InsertSeekRoutePoint(&p);
    EXPECT_EQ(s->seekRoute.GetCount(), 1) << "an empty route takes it as it is";
    s->seekRoute.Clear();
}

// Walking the route: suspects first (from the end), points taken by another or not due are
// dropped, and an empty route ends the search with the remark of a plain search only.
// At the suspect the soldier checks him only when he stands nearer than 100 with the map's y
// stretched back: 70 to the side is near, 70 down the map (122 stretched) is too far.
TEST_F(AISoldierSearch, TheSuspectIsCheckedOnlyWhenNearWithTheYStretched)
{
    struct Case
    {
        const char* what;
        float dx, dy;
        bool checked;
    } cases[] = {{"70 to the side", 70, 0, true}, {"70 down the map", 0, 70, false}, {"40 down", 0, 40, true}};
    for (const Case& c : cases)
    {
        TestSoldier* s = Soldier(400, 400);
        TestSoldier* suspect = Soldier(400 + c.dx, 400 + c.dy);
        s->SetState(AIStateSeeking, SubstateSeekingSeekPointApproachingBeggar);
        s->soughtActor.Set(suspect);
        s->SendEventToSelf(EventReachPoint);
        EXPECT_EQ(s->substate == SubstateSeekingSeekPointIdentifyingBeggar1, c.checked) << c.what;
        EndAllElements();
    }
}

TEST_F(AISoldierSearch, NextSeekPointTakesSuspectsThenDuePoints)
{
    TestSoldier* s = Soldier(400, 400);
    TestSoldier* first = Soldier(100, 100);
    TestSoldier* last = Soldier(200, 200);
    s->seekActors.Append(TFElementHandle(first));
    s->seekActors.Append(TFElementHandle(last));
    s->seekLocations.Append(At(100, 100));
    s->seekLocations.Append(At(200, 200));
    TFSeekPoint taken, notDue, due;
    taken.flag = 1;
    notDue.deadline = engine->tick + 20000; // percent 0
    due.x = 700;
    s->seekRoute.Append(nullptr);
    s->seekRoute.Append(&taken);
    s->seekRoute.Append(&notDue);
    s->seekRoute.Append(&due);
    s->NextSeekPoint();
    EXPECT_EQ(s->substate, SubstateSeekingSeekPointApproachingBeggar);
    EXPECT_EQ(s->soughtActor.Get(), last);
    EXPECT_EQ(s->targetLocation.x, 200.0f);
    s->NextSeekPoint();
    EXPECT_EQ(s->soughtActor.Get(), first);
    s->NextSeekPoint();
    EXPECT_EQ(s->substate, SubstateSeekingSeekPoint);
    EXPECT_EQ(s->currentSeekPoint, &due);
    EXPECT_EQ(taken.flag, 0) << "a taken point met is dropped and its mark cleared";
    EXPECT_EQ(due.flag, 1);
    EXPECT_EQ(due.deadline, engine->tick + 5000);
    EXPECT_TRUE(s->seekRoute.IsEmpty());
    s->NextSeekPoint();
    EXPECT_EQ(due.flag, 0);
    EXPECT_NE(s->state, u32(AIStateSeeking));
    EXPECT_TRUE(Said(*s, 45));

    TestSoldier* reporter = Soldier(600, 600);
    reporter->reconReport.RaiseAlertPoint(2, At(0, 0));
    reporter->NextSeekPoint();
    EXPECT_FALSE(Said(*reporter, 45)) << "a search about a body ends without the remark";
    s->currentSeekPoint = nullptr;
}

// At a seek point: directions behind the soldier (7, 8 or 9 from his facing) are skipped; the
// others are looked at one by one, then the next point.
TEST_F(AISoldierSearch, AtAPointTheSoldierLooksEveryWayButBehind)
{
    TestSoldier* s = Soldier(400, 400);
    TFSeekPoint point;
    point.x = 400, point.y = 400;
    s->GetPlacement().direction = 0;
    point.directions = {7, 8, 9};
    s->currentSeekPoint = &point;
    s->SetState(AIStateSeeking, SubstateSeekingSeekPoint);
    s->SendEventToSelf(EventReachPoint);
    EXPECT_NE(s->substate, SubstateSeekingSeekPointWatching)
        << "every direction behind: on to the next point";

    point.directions = {2, 8, 12, 6};
    s->currentSeekPoint = &point;
    s->SetState(AIStateSeeking, SubstateSeekingSeekPoint);
    s->SendEventToSelf(EventReachPoint);
    EXPECT_EQ(s->substate, SubstateSeekingSeekPointWatching);
    EXPECT_EQ(s->seekDirections.GetCount(), 2) << "three ahead, one taken at once";
    std::vector<u16> left(s->seekDirections.begin(), s->seekDirections.end());
    for (u16 d : left)
        EXPECT_TRUE(d == 2 || d == 12 || d == 6);
    Fire(*s);
    EXPECT_EQ(s->substate, SubstateSeekingSeekPointWatchingSidewards);
    s->SendEventToSelf(EventDone);
    EXPECT_EQ(s->substate, SubstateSeekingSeekPointWatching);
    EXPECT_EQ(s->seekDirections.GetCount(), 1);
    s->currentSeekPoint = nullptr;
}

// Heard steps: the officer with a group, or a soldier who keeps still, just watches.
TEST_F(AISoldierSearch, HeardStepsWatchOrGoLooking)
{
    struct Case
    {
        const char* what;
        u32 rank;
        bool group;
        u8 flags; // profile bit 4: the soldier keeps still
        u32 next;
    };
    const Case cases[] = {
        {"soldier", 0, false, 0, 71},
        {"timid soldier", 0, false, 0x10, 82},
        {"officer close by", 1, false, 0, 71},
        {"officer with a group", 1, true, 0, 82},
    };
    for (const Case& c : cases)
    {
        TestSoldier* s = Soldier(400, 400, c.rank);
        s->row.flags = c.flags;
        TestSoldier* member = Soldier(300, 300);
        if (c.group)
            s->groupListA.Append(TFElementHandle(member));
        s->SetState(AIStateSeeking, SubstateSeekingHeardStepsPreReactionTime);
        s->targetLocation = At(450, 400);
        Fire(*s);
        EXPECT_EQ(s->substate, c.next) << c.what;
        s->groupListA.Clear();
    }
}

TEST_F(AISoldierSearch, SeekNextBodyDropsThoseUpAgain)
{
    TestSoldier* s = Soldier(400, 400);
    TestSoldier* up = Soldier(300, 300);
    TestSoldier* down = Soldier(500, 500);
    down->knockedOut = 1;
    s->seenBodies.Append(TFElementHandle(up));
    s->seenBodies.Append(TFElementHandle(down));
    EXPECT_TRUE(s->SeekNextBody());
    EXPECT_EQ(s->thirdPerson.Get(), down);
    EXPECT_EQ(s->substate, SubstateSeekingBody);
    EXPECT_TRUE(s->seenBodies.IsEmpty());
    EXPECT_FALSE(s->SeekNextBody());
}

// At the body: 60 away counts as reached; the dead is mourned once, the knocked-out woken.
TEST_F(AISoldierSearch, AtTheBodyTheSoldierMournsOrWakes)
{
    TestSoldier* s = Soldier(400, 400, 2);
    TestSoldier* dead = Soldier(460, 400);
    dead->life = 0;
    s->StartSeekingBody(dead);
    ASSERT_EQ(s->substate, SubstateSeekingBody);
    s->SendEventToSelf(EventReachPoint);
    EXPECT_EQ(s->substate, SubstateSeekingBodyLookingDeadBody) << "60 away is there";
    EXPECT_EQ(s->otherHumans.GetCount(), 1);
    Fire(*s);
    EXPECT_TRUE(Said(*s, 2));
    EXPECT_EQ(s->reconReport.level, 4) << "the knight acts on the body";
    s->SetState(AIStateSeeking, SubstateSeekingBodyLookingDeadBody);
    s->eventHistory.Clear();
    Fire(*s);
    EXPECT_FALSE(Said(*s, 2)) << "\"dead\" is said once";

    TestSoldier* waker = Soldier(700, 700, 2);
    TestSoldier* sleeper = Soldier(740, 700);
    sleeper->knockedOut = 1;
    sleeper->SetState(AIStateSleeping, SubstateSleepingUnconscious);
    waker->StartSeekingBody(sleeper);
    waker->SendEventToSelf(EventReachPoint);
    EXPECT_EQ(waker->substate, SubstateSeekingBodyAwakeningSleeper);
    EXPECT_TRUE(Said(*waker, 1));
    const auto codes = LaunchedCodes(waker);
    EXPECT_NE(std::find(codes.begin(), codes.end(), 75u), codes.end());

    TestSoldier* farBody = Soldier(1000, 400);
    farBody->life = 0;
    TestSoldier* walker = Soldier(900, 400, 2);
    walker->StartSeekingBody(farBody);
    walker->SendEventToSelf(EventReachPoint); // 100 away: not reached
    EXPECT_TRUE(walker->IsDetectable(farBody, 1));
    EXPECT_EQ(walker->seekTarget.x, 900.0f) << "a search round where he stands";
}

// A knight searches round himself; a report about enemies keeps its point.
TEST_F(AISoldierSearch, ActingOnABodyByRank)
{
    TestSoldier* knight = Soldier(400, 400, 2);
    knight->reconReport.RaiseAlertPoint(5, At(10, 10));
    knight->ActOnBodyFound(At(800, 800), 0);
    EXPECT_EQ(knight->reconReport.level, 5);
    EXPECT_EQ(knight->reconReport.location.x, 10.0f);
    EXPECT_EQ(knight->seekTarget.x, 400.0f);

    TestSoldier* soldier = Soldier(500, 500, 0);
    soldier->row.values3To7[6 - 3] = 60; // bold enough to search alone
    soldier->ActOnBodyFound(At(800, 800), 0);
    EXPECT_EQ(soldier->reconReport.level, 4);
    EXPECT_EQ(soldier->seekTarget.x, 800.0f);
    EXPECT_EQ(soldier->seekFlags, 0x29);

    TestSoldier* timid = Soldier(600, 600, 0); // column 6 below 50, no officer anywhere
    timid->ActOnBodyFound(At(800, 800), 0);
    EXPECT_EQ(timid->seekFlags, 0x21);
}

// The missing comrade's route: from the waypoint nearest, or the one after when already past it;
// a comrade at his post is looked for there.
TEST_F(AISoldierSearch, LookingForTheMissingComradeWalksHisRoute)
{
    TFWayPointSet set;
    for (i16 x : {100, 300, 500, 700, 900})
    {
        set.push_back(std::make_unique<TFWayPoint>());
        set.back()->x = x;
        set.back()->y = 200;
        set.back()->sector = Ground();
    }
    struct Case
    {
        float x;
        i16 firstX;
    };
    for (Case c : {Case{480, 500}, Case{520, 700}, Case{90, 100}})
    {
        TestSoldier* comrade = Soldier(1000, 900);
        comrade->path.SetWayPointSet(&set);
        comrade->onPath = 1;
        TestSoldier* s = Soldier(c.x, 200);
        s->SetWatchedElement(comrade);
        s->StartLookingForCharly();
        ASSERT_EQ(s->patrolLocations.size(), 5u);
        EXPECT_EQ(s->patrolLocations.front()->x, c.firstX) << c.x;
        EXPECT_EQ(s->substate, SubstateSeekingCharly);
        EXPECT_TRUE(Said(*s, 21));
    }
    TestSoldier* guard = Soldier(1000, 100);
    guard->postPoint = VXGeoPoint2D(1010, 110);
    guard->postSector = Ground();
    TestSoldier* s = Soldier(900, 100);
    s->SetWatchedElement(guard);
    s->StartLookingForCharly();
    ASSERT_EQ(s->patrolLocations.size(), 1u);
    EXPECT_EQ(s->patrolLocations.front()->x, 1010.0f);
    // Arriving at the last place he looks about, then gives up and searches round himself.
    s->SendEventToSelf(EventReachPoint);
    EXPECT_EQ(s->substate, SubstateSeekingCharlyWatching);
    s->SendEventToSelf(EventDone);
    EXPECT_TRUE(Said(*s, 22));
    EXPECT_EQ(s->reconReport.level, 3);
    EXPECT_EQ(s->reconReport.element.Get(), guard);
}

// Giving up: a comrade on a route is searched for nearby (200), one at a post wider (400).
TEST_F(AISoldierSearch, GivingUpSearchesByWhereTheComradeBelongs)
{
    for (int i = 0; i < 3; ++i)
        Point(400 + 300, 400 + 10 * i); // 300 away
    TFWayPointSet set;
    set.push_back(std::make_unique<TFWayPoint>());
    struct Case
    {
        bool onRoute;
        size_t route;
    };
    for (Case c : {Case{true, 2}, Case{false, 4}})
    {
        for (auto& p : TFTacticLists::SeekPoints())
            p->flag = 0, p->deadline = 0;
        TestSoldier* comrade = Soldier(1200, 900);
        if (c.onRoute)
        {
            comrade->path.SetWayPointSet(&set);
            comrade->onPath = 1;
        }
        TestSoldier* knight = Soldier(400, 400, 2);
        knight->SetWatchedElement(comrade);
        knight->GiveUpSearch();
        EXPECT_EQ(Route(*knight).size(), c.route) << (c.onRoute ? "on a route" : "at a post");
        Calm();
    }
}

} // namespace
