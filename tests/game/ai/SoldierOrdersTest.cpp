// An officer's combat orders: who is sent, what the officer shows, and his wait afterwards.

#include "AITestKit.h"

namespace
{

class AISoldierOrders : public SoldierFixture
{
};

TEST_F(AISoldierOrders, SoldiersWhoSeeTheOfficerAreSent)
{
    TestSoldier* officer = Soldier(500, 500, 1);
    TestSoldier* seeing = Soldier(550, 500);
    TestSoldier* blind = Soldier(520, 500); // next to him, looking elsewhere
    TestSoldier* fighting = Soldier(450, 500);
    TestSoldier* otherOfficer = Soldier(500, 550, 1);
    fighting->SetState(AIStateAttacking, SubstateAttackingSwordFight);
    for (TestSoldier* s : {seeing, fighting, otherOfficer})
        s->inSight = {officer};
    struct Case
    {
        float enemyX;
        std::vector<u32> codes;
    };
    for (const Case& c : {Case{900, {26, 140, 119}}, Case{650, {119}}})
    {
        EndAllElements();
        seeing->SetState(AIStateDefault, SubstateDefaultOnPost);
        ASSERT_TRUE(officer->GiveCombatOrders(At(c.enemyX, 500))) << c.enemyX;
        EXPECT_EQ(officer->substate, SubstateAttackingOfficerGivingOrders);
        EXPECT_EQ(LaunchedCodes(officer), c.codes) << "far: turn to the soldiers and gesture first";
        EXPECT_EQ(seeing->substate, SubstateSeekingCombatAlertReactionTime);
        EXPECT_EQ(blind->substate, u32(SubstateDefaultOnPost));
        EXPECT_EQ(fighting->substate, SubstateAttackingSwordFight) << "a fighter takes it without a change";
        EXPECT_EQ(otherOfficer->substate, u32(SubstateDefaultOnPost));
    }

    // Nobody to send: no show, no change.
    TestSoldier* lonely = Soldier(100, 900, 1);
    EXPECT_FALSE(lonely->GiveCombatOrders(At(300, 900)));
    EXPECT_EQ(lonely->substate, u32(SubstateDefaultOnPost));
}

// After the orders he looks for the enemy: none in sight, he searches where it was.
TEST_F(AISoldierOrders, AfterTheOrdersTheOfficerLooksForTheEnemy)
{
    TestSoldier* officer = Soldier(500, 500, 1);
    officer->targetLocation = At(800, 500);
    officer->SetState(AIStateAttacking, SubstateAttackingOfficerGivingOrders);
    officer->SendEventToSelf(EventDone);
    EXPECT_EQ(officer->substate, SubstateAttackingOfficerGivingOrdersWaiting);
    EXPECT_EQ(officer->alertGiven, 1);
    officer->SendEventToSelf(EventTimer);
    EXPECT_EQ(officer->state, u32(AIStateSeeking));
    EXPECT_EQ(officer->seekTarget.x, 800.0f);
}

} // namespace
