// Patrol groups: members sorted by distance into pairs either side of the chief, the follower's
// walk or run to its place, joining once seen free, and the group dismissed.

#include "AITestKit.h"

namespace
{

class AIPatrolGroup : public AIFixture
{
public:
    TestSoldier* Soldier(float x, float y)
    {
        TestSoldier* s = AddSoldier(x, y);
        s->SetState(AIStateDefault, SubstateDefaultOnPost);
        return s;
    }
    TFMapLocation At(float x, float y) { return TFMapLocation{x, y, Ground(), 0}; }
};

TEST_F(AIPatrolGroup, MembersSortByDistanceThenPairAcrossTheChief)
{
    TestSoldier* chief = Soldier(500, 500);
    // Squared distances about 9, 1, 4, 16, listed in that order.
    TestSoldier* d3 = Soldier(503, 499.9f);
    TestSoldier* d1 = Soldier(501, 500.1f);
    TestSoldier* d2 = Soldier(498, 499.9f);
    TestSoldier* d4 = Soldier(496, 499.9f);
    TestSoldier* hidden = Soldier(600, 600);
    for (TestSoldier* m : {d3, d1, d2, d4, hidden})
        chief->groupListC.Append(TFElementHandle(m));
    chief->inSight = {d3, d1, d2, d4};
    chief->FormPatrolGroup();
    std::vector<TFElement*> order;
    for (const TFElementHandle& h : chief->groupListA)
        order.push_back(h.Get());
    ASSERT_EQ(order.size(), 4u);
    // By distance 1, 2, 3, 4; each pair then ordered so that the cross product is not negative.
    EXPECT_EQ(order[0], d1);
    EXPECT_EQ(order[1], d2);
    EXPECT_EQ(order[2], d4) << "the second pair swaps to stand across the chief";
    EXPECT_EQ(order[3], d3);
    for (int k = 0; k < 2; ++k)
    {
        const VXGeoPoint2D& a = order[2 * k]->GetPlacement().mapPoint;
        const VXGeoPoint2D& b = order[2 * k + 1]->GetPlacement().mapPoint;
        EXPECT_GE((a.x - 500) * (b.y - 500) - (a.y - 500) * (b.x - 500), 0.0f) << "pair " << k;
    }
    EXPECT_EQ(d1->groupChief.Get(), chief);
    ASSERT_EQ(chief->groupListB.GetCount(), 1);
    EXPECT_EQ(chief->groupListB.GetAt(0)->Get(), hidden);

    // The waiting member joins on an eighth tick once the chief sees him free to follow (his own
    // test: a civilian, never available to the AI's other calls, joins too).
    TFWayPointSet route;
    route.push_back(std::make_unique<TFWayPoint>());
    route.back()->x = 500, route.back()->y = 500, route.back()->sector = Ground();
    chief->path.SetWayPointSet(&route);
    chief->inSight.push_back(hidden);
    hidden->available = false;
    hidden->freeToFollow = false;
    engine->tick = 8;
    chief->LeadPatrol();
    EXPECT_EQ(chief->groupListB.GetCount(), 1) << "not while busy";
    hidden->freeToFollow = true;
    engine->tick = 7;
    chief->LeadPatrol();
    EXPECT_EQ(chief->groupListB.GetCount(), 1) << "not on this tick";
    engine->tick = 8;
    chief->LeadPatrol();
    EXPECT_TRUE(chief->groupListB.IsEmpty());
    EXPECT_EQ(chief->groupListA.GetAt(4)->Get(), hidden);

    // Dismissed: nobody has a chief, and those on duty go back to it.
    d2->SetState(AIStateAttacking, SubstateAttackingSwordFight);
    chief->DisbandGroup();
    EXPECT_TRUE(chief->groupListA.IsEmpty());
    for (TestSoldier* m : {d3, d1, d2, d4, hidden})
        EXPECT_EQ(m->groupChief.Get(), nullptr);
    EXPECT_EQ(d2->substate, SubstateAttackingSwordFight);
}

// The follower runs from 70 away, walks from 45, and at 20 on the far side only turns to the chief.
TEST_F(AIPatrolGroup, FollowersRunWalkOrWait)
{
    struct Case
    {
        float dx;
        u32 substate;
    };
    for (Case c : {Case{70, 238}, Case{45, 23}, Case{20, SubstateDefaultOnPost}})
    {
        TestSoldier* chief = Soldier(300, 500);
        TestSoldier* follower = Soldier(400, 500);
        follower->groupChief.Set(chief);
        follower->MoveToFollowPoint(At(400 + c.dx, 500)); // away from the chief
        EXPECT_EQ(follower->substate, c.substate) << c.dx;
    }
    TestSoldier* loner = Soldier(800, 800);
    loner->MoveToFollowPoint(At(900, 800));
    EXPECT_EQ(loner->substate, u32(SubstateDefaultOnPost)) << "no chief: no move";
}

} // namespace
