// The menacing soldier over a knocked-out hero and the fleeing soldier's runs: for arrows, to
// alert others, out of a fight and off the map.

#include "AITestKit.h"

#include "game/script/TFSequenceElementMovement.h"
#include "game/world/TFDoor.h"
#include "game/world/TFSectorBuilding.h"

#include <tuple>

namespace
{

// A building with one door at (x, y), its outer end on the meadow 40 below.
grid::FarmEntry Farm(uint16_t x, uint16_t y)
{
    grid::Door door;
    door.type = 1;
    door.a = {x, y, 0, 0};
    door.x = x, door.y = static_cast<uint16_t>(y + 20);
    door.b = {x, static_cast<uint16_t>(y + 40), 65535, 0};
    return grid::FarmEntry{true, {door}};
}

class AISoldierFleeing : public AIFixture
{
public:
    TestSoldier* Soldier(u32 state, u32 substate)
    {
        TestSoldier* s = AddSoldier(400, 400);
        s->SetState(state, substate);
        return s;
    }
    // The soldier's timer runs out on the next tick.
    void RunOutTimer(TestSoldier* s)
    {
        s->SetAITimer(1);
        Tick(2);
    }
    static bool WentThrough(TFArtificialMalignity& mind, u32 substate)
    {
        for (i32 i = 0; i < mind.eventHistory.GetCount(); ++i)
            if (mind.eventHistory.GetAt(i)->kind == TFArtificialIntelligence::HistoryStateChange &&
                mind.eventHistory.GetAt(i)->value == substate)
                return true;
        return false;
    }
};

// A hero whose own knocked-out test reads a coma apart from the human's byte, as a PC's does.
class ComaHero : public TestSoldier
{
public:
    ComaHero() : TestSoldier(0) {}
    bool IsKnockedOut() const override { return coma; }
    bool coma = false;
};

// The soldier keeps menacing only while the hero is down, in his coma and strictly nearer than
// 100: one only knocked out is left at the first look.
TEST_F(AISoldierFleeing, MenacingLastsWhileTheHeroIsDownAndNear)
{
    struct Case
    {
        const char* what;
        float dx;
        bool down;
        bool keeps;
        bool coma = true;
    };
    for (Case c : {Case{"down and near", 60, true, true}, {"just inside", 99.5f, true, true},
                   {"at 100", 100, true, false}, {"came to", 60, false, false},
                   {"knocked out, no coma", 60, true, false, false}})
    {
        TestSoldier* s = Soldier(AIStateMenacing, SubstateMenacingPCInComa);
        ComaHero* hero = Place(std::make_unique<ComaHero>(), 400 + c.dx, 400);
        hero->knockedOut = c.down ? 1 : 0;
        hero->coma = c.coma;
        s->personTarget.Set(hero);
        RunOutTimer(s);
        EXPECT_EQ(s->state == AIStateMenacing && s->substate == SubstateMenacingPCInComa, c.keeps) << c.what;
        if (c.keeps)
            EXPECT_EQ(s->timer0Armed, 1) << c.what;
        else
            EXPECT_FALSE(s->sleepingVictim.IsSet()) << c.what;
    }
}

// Each run ends as its substate says.
TEST_F(AISoldierFleeing, RunsEndAsTheirSubstatesSay)
{
    // The reserve fills the quiver to 20, whatever was left.
    for (u16 left : {0, 3, 35})
    {
        TestSoldier* s = Soldier(AIStateFleeing, SubstateFleeingRunForArrowReserves);
        s->arrows = left;
        s->SendEvent(EventReachPoint);
        EXPECT_EQ(s->arrows, 20u) << left;
        s->available = false; // not among those the caller below could alert
    }

    // Nobody to alert where he ran: the flight turns to a door.
    TestSoldier* caller = Soldier(AIStateFleeing, SubstateFleeingRunToAlertSoldiers);
    caller->targetLocation = TFMapLocation{700.0f, 400.0f, Ground(), 0};
    caller->SendEvent(EventReachPoint);
    EXPECT_TRUE(WentThrough(*caller, SubstateFleeingRunToDoor));

    // Out of the fight he turns round to face it.
    TestSoldier* retiring = Soldier(AIStateFleeing, SubstateFleeingRetireFromCombat);
    retiring->targetLocation = TFMapLocation{400.0f, 200.0f, Ground(), 0};
    retiring->SendEvent(EventReachPoint);
    EXPECT_TRUE(WentThrough(*retiring, 231));

    // At the exit he leaves the world and his mind stays busy.
    TestSoldier* leaving = Soldier(AIStateFleeing, SubstateFleeingFellHandLeaveMap);
    leaving->SendEvent(EventReachPoint);
    EXPECT_EQ(leaving->inWorld, 0);
    EXPECT_NE(leaving->busyFlags & 4, 0);
}

// On his way off the map a recruit is sent on every 30 ticks, unless he lies knocked out (body
// posture 3; an action state 3 is a run and changes nothing) or has nowhere to go.
TEST_F(AISoldierFleeing, ALeavingRecruitIsSentOnAgain)
{
    struct Case
    {
        u32 posture, actionState;
        bool target;
        bool walks;
    };
    for (Case c : {Case{1, 0, true, true}, {3, 0, true, false}, {1, 3, true, true}, {1, 0, false, false}})
    {
        TestSoldier* s = Soldier(AIStateFleeing, SubstateFleeingFellHandRunToLeaveMap);
        s->movementTarget = TFMapLocation{1200.0f, 900.0f, c.target ? Ground() : nullptr, 0};
        s->posture = c.posture;
        s->SetActionState(c.actionState);
        RunOutTimer(s);
        EXPECT_EQ(!LaunchedCodes(s).empty(), c.walks) << c.posture << " " << c.actionState << " " << c.target;
        EXPECT_EQ(s->timer0Armed, 1);
        EXPECT_EQ(s->substate, SubstateFleeingFellHandRunToLeaveMap);
        EndAllElements();
    }
}


// A recruit of the band whose fight ends runs to the nearest map exit (by the larger of the two
// coordinate distances), walks out through it from within 10 of it, and is sent on from farther.
// Without an exit he quits the fight as any soldier.
TEST_F(AISoldierFleeing, ARecruitLeavesThroughTheNearestExit)
{
    engine->levelFlag = 1;
    TestSoldier* alone = AddSoldier(400, 400, 0);
    alone->SetState(AIStateAttacking, SubstateAttackingSwordFight);
    alone->SendEvent(EventQuitSwordFight);
    EXPECT_EQ(std::tuple(alone->state, alone->substate), std::tuple(u32(AIStateAttacking), 163u));
    EndAllElements();

    // (900, 400) is 500 away on the larger axis; (700, 100) 300 on both.
    engine->grid.AddMapExit({{900.0f, 400.0f, Ground(), 0}, VXGeoPoint2D(960.0f, 400.0f)});
    engine->grid.AddMapExit({{700.0f, 100.0f, Ground(), 0}, VXGeoPoint2D(700.0f, 40.0f)});
    TestSoldier* s = AddSoldier(400, 400, 0);
    s->SetState(AIStateAttacking, SubstateAttackingSwordFight);
    s->SendEvent(EventQuitSwordFight);
    EXPECT_EQ(std::tuple(s->state, s->substate, s->leaveExit), std::tuple(u32(AIStateFleeing), 232u, u16(1)));
    EXPECT_EQ(std::tuple(s->movementTarget.x, s->movementTarget.y), std::tuple(700.0f, 100.0f));
    EXPECT_EQ(s->timer0Armed, 1);
    EndAllElements();

    // Stopped short, 10 away: on again to the exit.
    TFElementActor::SetPositionInterfacePoint(s->GetPlacement(), VXGeoPoint2D(700.0f, 110.0f));
    s->SendEvent(EventReachPoint);
    EXPECT_EQ(s->substate, SubstateFleeingFellHandRunToLeaveMap);
    EXPECT_EQ(LaunchedCodes(s).size(), 1u);
    EndAllElements();

    // Within 10: out through the exit to its outer point.
    TFElementActor::SetPositionInterfacePoint(s->GetPlacement(), VXGeoPoint2D(706.0f, 104.0f));
    s->SendEvent(EventReachPoint);
    EXPECT_EQ(s->substate, SubstateFleeingFellHandLeaveMap);
    const std::vector<TFSequence*>& running = engine->sequenceManager.GetRunningSequences();
    ASSERT_EQ(running.size(), 1u);
    const auto* walk = dynamic_cast<const TFSequenceElementMovement*>(running[0]->elements.at(0));
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(std::tuple(walk->actionCode, walk->walkStyle, walk->destination.x, walk->destination.y),
              std::tuple(20u, 10u, 700.0f, 40.0f));
}

// An archer out of arrows runs through the nearest entry of a building to its inner side,
// where the arrows are kept, and remembers where his enemy stood.
TEST_F(AISoldierFleeing, AnArcherOutOfArrowsRunsInsideTheNearestBuilding)
{
    LoadLevel({}, {}, {}, {Farm(900, 400), Farm(500, 300)});
    const std::vector<TFSectorBuilding*>& houses = engine->grid.GetBuildings();
    ASSERT_EQ(houses.size(), 2u);
    TestSoldier* archer = AddSoldier(400, 400);
    TestSoldier* hero = AddSoldier(300, 400, 0);
    archer->personTarget.Set(hero);
    ASSERT_TRUE(archer->RunForNewArrows());
    EXPECT_EQ(std::tuple(archer->state, archer->substate), std::tuple(u32(AIStateFleeing), 223u));
    EXPECT_EQ(std::tuple(archer->movementTarget.x, archer->movementTarget.y), std::tuple(500.0f, 340.0f));
    EXPECT_EQ(archer->movementTarget.sector, houses[1]);
    EXPECT_EQ(std::tuple(archer->targetLocation.x, archer->targetLocation.y), std::tuple(300.0f, 400.0f));
}

// A soldier who gives way runs for help to the building whose free plain soldiers of his side
// cost the least run per head: a building with two of them is never chosen however near, and the
// other side, officers and busy soldiers do not count. Without such a building the decision falls
// back to running away (CASSOS).
TEST_F(AISoldierFleeing, AGivingWaySoldierRunsToTheBuildingWithMostHelpPerStep)
{
    // Three buildings.
    LoadLevel({}, {}, {}, {Farm(500, 400), Farm(1000, 400), Farm(400, 1000)});
    const std::vector<TFSectorBuilding*>& houses = engine->grid.GetBuildings();
    ASSERT_EQ(houses.size(), 3u);
    auto fill = [&](TFSectorBuilding* house, int plain) {
        for (int i = 0; i < plain; ++i)
            house->Enter(AddSoldier(50, 50));
    };
    fill(houses[0], 2); // 100 away: 100 / 2
    fill(houses[1], 3); // 600 away: 600 / 3
    fill(houses[2], 4); // 600 away: 600 / 4
    TestSoldier* officer = AddSoldier(50, 50);
    officer->row.rank = 1;
    TestSoldier* busy = AddSoldier(50, 50);
    busy->available = false;
    for (TFElement* extra : {static_cast<TFElement*>(AddSoldier(50, 50, 0)), static_cast<TFElement*>(officer),
                             static_cast<TFElement*>(busy)})
        houses[0]->Enter(extra);

    TestSoldier* runner = AddSoldier(400, 400);
    runner->row.rank = 1;
    TestSoldier* hero = AddSoldier(300, 400, 0);
    runner->seenEnemies.Append(TFElementHandle(hero));
    auto door = [&](int house) { return static_cast<TFDoor*>(*houses[house]->doors.GetAt(0)); };
    // The buildings' own doors lead to the soldiers inside, whatever the buildings' type (which
    // the level leaves unset).
    EXPECT_EQ(std::tuple(runner->CountAlertableSoldiers(door(0)), runner->CountAlertableSoldiers(door(1)),
                         runner->CountAlertableSoldiers(door(2))),
              std::tuple(u16(2), u16(3), u16(4)));
    EXPECT_EQ(runner->CountAlertableSoldiers(nullptr), 0u);
    runner->SetState(AIStateAttacking, SubstateAttackingReactionTime);
    runner->lookedAt = hero;
    runner->CarryOutDecision(8, 153, false, nullptr);
    EXPECT_EQ(std::tuple(runner->state, runner->substate), std::tuple(u32(AIStateFleeing), 229u));
    EXPECT_EQ(runner->building, houses[2]);
    EXPECT_EQ(std::tuple(runner->movementTarget.x, runner->movementTarget.y), std::tuple(400.0f, 1000.0f));
    EXPECT_EQ(std::tuple(runner->targetLocation.x, runner->targetLocation.y), std::tuple(300.0f, 400.0f));
    EXPECT_EQ(runner->lookedAt, nullptr);
    EndAllElements();

    // A door of another type is no way in to alert anybody: the next best is taken.
    door(2)->type = 4;
    EXPECT_EQ(runner->CountAlertableSoldiers(door(2)), 0u);
    EXPECT_TRUE(runner->RunToAlertSoldiers(TFMapLocation{300.0f, 400.0f, Ground(), 0}));
    EXPECT_EQ(runner->building, houses[1]);
    EndAllElements();

    // Without a building of more than two, the decision falls back to running away (CASSOS).
    door(1)->type = 4;
    runner->SetState(AIStateAttacking, SubstateAttackingReactionTime);
    runner->CarryOutDecision(8, 153, false, nullptr);
    EXPECT_NE(runner->substate, SubstateFleeingRunToAlertSoldiers);
    EXPECT_EQ(runner->state, u32(AIStateFleeing)) << "handed over to running away";
}

} // namespace
