// Soldiers in attack roles: the archer's aim and choice of target, his archery path, shield
// bearers paired with archers and formed in lines, the phalanx breaking up, the rider's charge
// and the tower guard's alarm. Events are sent straight to the soldiers.

#include "AITestKit.h"

#include "game/campaign/TFShootWeaponProfile.h"
#include "game/characters/TFBow.h"
#include "game/world/TFArcheryPath.h"
#include "game/world/TFDoor.h"
#include "game/world/TFSectorArchery.h"
#include "game/world/TFSectorBuilding.h"
#include "game/world/TFSightObstacle.h"

#include <algorithm>

namespace
{

class RoleHero : public TestNPC<TestCivilianMind>
{
public:
    RoleHero() : TestNPC(ElementPC, 0) {}
};

// A hero as a player character answers the knock-out test: it reads only the coma an amulet
// holds him in, so one struck senseless has his knocked-out byte set and answers false.
class StruckHero : public RoleHero
{
public:
    bool IsKnockedOut() const override { return false; }
};

class AISoldierRoles : public AIFixture
{
public:
    void SetUp() override
    {
        AIFixture::SetUp();
        LoadLevel({});
        bowProfile.ranges[0].range = 600;
    }
    TestSoldier* Soldier(float x, float y, u16 side = 1)
    {
        TestSoldier* s = AddSoldier(x, y, side);
        s->SetState(AIStateDefault, SubstateDefaultOnPost);
        return s;
    }
    TestSoldier* Archer(float x, float y)
    {
        TestSoldier* s = Soldier(x, y);
        s->bow = new TFBow(&bowProfile);
        return s;
    }
    RoleHero* Hero(float x, float y) { return Place(std::make_unique<RoleHero>(), x, y); }
    static void Send(TFArtificialMalignity& s, u32 id)
    {
        if (id == EventTimer)
            s.timerSubstate = s.substate;
        TFStimulus e(id);
        s.HandleEvent(&e);
    }
    static bool HasSaid(TFArtificialMalignity& mind, u32 remark)
    {
        for (const auto& entry : mind.eventHistory)
            if (entry.kind == TFArtificialIntelligence::HistorySpeak && entry.value == remark)
                return true;
        return false;
    }
    TFShootWeaponProfile bowProfile;
};

// Loading gives way to aiming for (110 - shooting level) / 2 frames.
TEST_F(AISoldierRoles, TheAimLastsByTheShootingLevel)
{
    for (const auto& [level, frames] : std::vector<std::pair<u16, u32>>{{100, 5}, {0, 55}, {31, 39}})
    {
        TestSoldier* archer = Archer(300, 300);
        archer->shootingLevel = level;
        archer->SetState(AIStateAttacking, SubstateAttackingBowLoading);
        Send(*archer, EventDone);
        EXPECT_EQ(archer->substate, SubstateAttackingBowAiming);
        EXPECT_EQ(archer->timer0Due - engine->tick, frames) << level;
        archer->available = false;
    }
}

// Each archer already on an enemy counts 10,000; a comrade within 0.25 rad of the line of fire
// and nearer blocks it, unless he crouches behind a shield (postures 12 to 14).
TEST_F(AISoldierRoles, TheArchersTargetAvoidsComradesAndCrowdedEnemies)
{
    TestSoldier* archer = Archer(300, 300);
    RoleHero* near = Hero(400, 300);
    RoleHero* far = Hero(300, 300 + 140 * TFArtificialMalignity::kIso);
    archer->seenEnemies.Append(TFElementHandle(near));
    archer->seenEnemies.Append(TFElementHandle(far));
    EXPECT_EQ(archer->ChooseArcheryTarget(), near);

    TestSoldier* other = Archer(200, 200);
    other->personTarget.Set(near);
    other->SetState(AIStateAttacking, SubstateAttackingBowLoading);
    archer->humans.Append(TFElementHandle(other));
    EXPECT_EQ(archer->ChooseArcheryTarget(), far) << "100^2 + 10,000 is dearer than 140^2";

    TestSoldier* inFront = Soldier(300, 300 + 50 * TFArtificialMalignity::kIso);
    archer->humans.Append(TFElementHandle(inFront));
    EXPECT_EQ(archer->ChooseArcheryTarget(), near) << "the comrade stands in the line to the far one";
    inFront->SetActionState(12); // behind his raised shield
    EXPECT_EQ(archer->ChooseArcheryTarget(), far);
}

// The archery path: the walk skips shooting points reserved by others, reserves the first free
// one, and stops where the path ends.
TEST_F(AISoldierRoles, TheArcheryPathSkipsReservedPoints)
{
    auto sector = std::make_unique<TFSectorArchery>();
    for (int i = 0; i < 5; ++i)
    {
        auto p = std::make_unique<TFArcheryPath>();
        p->point = VXGeoPoint2D(100.0f + 50.0f * i, 500.0f);
        p->sector = Ground();
        p->shooting = i == 2 || i == 3;
        sector->paths.push_back(std::move(p));
    }
    sector->firstShooting = 2;
    sector->lastShooting = 3;
    sector->shootingCount = 2;
    TFSectorArchery* raw = sector.get();
    TFTacticLists::ArcherySectors().push_back(std::move(sector));

    TestSoldier* rival = Archer(600, 600);
    TestSoldier* archer = Archer(100, 500);
    raw->paths[2]->occupant = rival;
    archer->archeryPathIndex = 0;
    archer->archeryPointIndex = 0;
    archer->archeryStep = 1;
    archer->SetState(AIStateAttacking, SubstateAttackingArcherRunOnShootingPath);
    Send(*archer, EventReachPoint); // to the plain point 1
    EXPECT_EQ(archer->substate, SubstateAttackingArcherRunOnShootingPath);
    EXPECT_EQ(archer->archeryPointIndex, 1u);
    Send(*archer, EventReachPoint); // 2 is the rival's: on to 3
    EXPECT_EQ(archer->substate, SubstateAttackingArcherRunOnShootingPathFinalSprint);
    EXPECT_EQ(archer->archeryPointIndex, 3u);
    EXPECT_EQ(archer->archeryPoint, raw->paths[3].get());
    EXPECT_EQ(raw->paths[3]->occupant, archer);

    // Past the end nothing more is walked.
    archer->archeryPointIndex = 4;
    archer->SetState(AIStateAttacking, SubstateAttackingArcherRunOnShootingPath);
    Send(*archer, EventReachPoint);
    EXPECT_EQ(archer->substate, SubstateAttackingArcherRunOnShootingPath);
    EXPECT_EQ(archer->GetArcheryPoint(), nullptr);

    // Leaving the role frees the reservation.
    archer->SetState(AIStateDefault, SubstateDefaultOnPost);
    EXPECT_EQ(raw->paths[3]->occupant, nullptr);
}

// A bearer protecting with his shield who sees an arrow loosed at him turns the shield to the
// shooter: he stands (posture 1) with the shield raised (action state 12), as the shield's own
// action leaves him.
TEST_F(AISoldierRoles, ABearerTurnsHisRaisedShieldToTheShooter)
{
    TestSoldier* bearer = Soldier(300, 300);
    bearer->shield = true;
    bearer->SetState(AIStateAttacking, SubstateAttackingProtectingWithShield);
    RoleHero* shooter = Hero(500, 300);
    TFStimulus loosed;
    loosed.SetValue(54, shooter);
    bearer->HandleEvent(&loosed);
    EXPECT_EQ(bearer->substate, SubstateAttackingProtectingWithShield);
    EXPECT_EQ(bearer->personTarget.Get(), shooter);
    EXPECT_EQ(bearer->GetPosture(), 1u) << "standing, not lying";
    EXPECT_EQ(bearer->GetActionState(), 12u) << "the shield raised";
}

// Pairing is symmetric; re-pairing leaves the old bearer covering nobody. Free bearers outnumber
// uncovered archers: the count goes negative.
TEST_F(AISoldierRoles, BearersAndArchersPairBothWays)
{
    TestSoldier* archer = Archer(300, 300);
    TestSoldier* first = Soldier(320, 300);
    TestSoldier* second = Soldier(340, 300);
    first->shield = second->shield = true;
    for (TestSoldier* s : {archer, first, second})
        s->SetState(AIStateAttacking, SubstateAttackingProtectingWithShield);
    archer->SetState(AIStateAttacking, SubstateAttackingBowLoading);
    EXPECT_EQ(first->CountArchersNeedingCover(), 0) << "one uncovered archer, one other free bearer";

    archer->SetShieldBearer(first);
    EXPECT_EQ(first->coveredArcher.Get(), archer);
    archer->SetShieldBearer(second);
    EXPECT_EQ(first->coveredArcher.Get(), nullptr);
    EXPECT_EQ(second->coveredArcher.Get(), archer);
    EXPECT_EQ(first->CountArchersNeedingCover(), 0);
    TestSoldier* third = Soldier(360, 300);
    third->shield = true;
    third->SetState(AIStateAttacking, SubstateAttackingProtectingWithShield);
    EXPECT_EQ(first->CountArchersNeedingCover(), -1);

    // The archer leaving his role releases the bearer.
    archer->SetState(AIStateDefault, SubstateDefaultOnPost);
    EXPECT_EQ(second->coveredArcher.Get(), nullptr);
}

// A bearer joins the nearest line at the nearer free end (the right one at equal distances) and
// runs there with "En ligne!"; the links stand on both sides.
TEST_F(AISoldierRoles, ABearerJoinsTheNearestLine)
{
    RoleHero* hero = Hero(500, 100);
    TestSoldier* head = Soldier(400, 400);
    TestSoldier* tail = Soldier(425, 400);
    TestSoldier* joiner = Soldier(412, 480);
    for (TestSoldier* s : {head, tail, joiner})
    {
        s->shield = true;
        s->GetPlacement().direction = 0;
    }
    head->SetState(AIStateAttacking, SubstateAttackingPhalanx);
    tail->SetState(AIStateAttacking, SubstateAttackingPhalanx);
    head->LinkRightNeighbour(tail);
    EXPECT_EQ(tail->leftNeighbour.Get(), head);

    TFMapLocation at{};
    u16 direction = 0;
    TFElement* left = nullptr;
    TFElement* right = nullptr;
    ASSERT_TRUE(joiner->ComputeShieldPosition(at, direction, left, right));
    EXPECT_TRUE(left == tail || right == head);

    // A far enemy without a drawn bow is no reason to form up (a body posture of 5 is not a bow).
    hero->posture = 5;
    joiner->seenEnemies.Append(TFElementHandle(hero));
    joiner->Notice(hero);
    joiner->SetState(AIStateAttacking, SubstateAttackingReserveOverview);
    EXPECT_FALSE(joiner->TryCoverArcher(0));

    // With a bowman drawing far off the bearer forms up even with no archer to cover.
    hero->posture = 1;
    hero->SetActionState(5);
    ASSERT_TRUE(joiner->TryCoverArcher(0));
    EXPECT_EQ(joiner->substate, SubstateAttackingRunningToPhalanx);
    EXPECT_TRUE(HasSaid(*joiner, 53));
    EXPECT_TRUE(joiner->leftNeighbour.Get() == tail || joiner->rightNeighbour.Get() == head);

    // A bearer who broke from a line never joins one again.
    joiner->phalanxFlag = 1;
    EXPECT_FALSE(joiner->ComputeShieldPosition(at, direction, left, right));
}

// An enemy within 100 breaks the whole line; links that form a ring (from a save) neither hang
// the break-up nor the archer check.
TEST_F(AISoldierRoles, AnEnemyCloseBreaksTheLineAndRingsEnd)
{
    RoleHero* hero = Hero(400, 350);
    TestSoldier* a = Soldier(400, 400);
    TestSoldier* b = Soldier(425, 400);
    TestSoldier* c = Soldier(450, 400);
    for (TestSoldier* s : {a, b, c})
    {
        s->shield = true;
        s->SetState(AIStateAttacking, SubstateAttackingPhalanx);
        s->seenEnemies.Append(TFElementHandle(hero));
        s->inSight.push_back(hero);
    }
    a->rightNeighbour.Set(b);
    b->leftNeighbour.Set(a);
    b->rightNeighbour.Set(c);
    c->leftNeighbour.Set(b);
    c->rightNeighbour.Set(a); // a ring
    a->leftNeighbour.Set(c);
    EXPECT_FALSE(a->IsChainCoveringArcher());
    ASSERT_TRUE(b->UpdatePhalanx());
    for (TestSoldier* s : {a, b, c})
    {
        EXPECT_EQ(s->phalanxFlag, 1u);
        EXPECT_FALSE(s->leftNeighbour.IsSet() || s->rightNeighbour.IsSet());
        EXPECT_NE(s->substate, SubstateAttackingPhalanx);
    }
}

// The rider charges an enemy ahead: from afar he approaches (208), close to the passing point he
// cries "A l'assaut!" and passes (209). The run-out tries straight on, then +1, then -1.
TEST_F(AISoldierRoles, TheRiderChargesAndRunsOut)
{
    TestSoldier* rider = Soldier(300, 480);
    rider->GetPlacement().direction = 4;
    RoleHero* far = Hero(700, 480);
    rider->personTarget.Set(far);
    ASSERT_TRUE(rider->StartRiderCharge());
    EXPECT_EQ(rider->substate, SubstateAttackingRiderChargingApproaching);
    EXPECT_FALSE(HasSaid(*rider, 9));

    TestSoldier* second = Soldier(300, 700);
    second->GetPlacement().direction = 4;
    RoleHero* close = Hero(360, 700);
    second->seenEnemies.Append(TFElementHandle(close));
    ASSERT_TRUE(second->StartRiderCharge()) << "no enemy set: the seen one is taken";
    EXPECT_EQ(second->personTarget.Get(), close);
    EXPECT_EQ(second->substate, SubstateAttackingRiderChargingPassing);
    EXPECT_TRUE(HasSaid(*second, 9));

    TFMapLocation out{};
    ASSERT_TRUE(second->FindGallopDirection(out));
    EXPECT_GT(out.x, 300.0f + 400.0f) << "500 straight on is free on the open meadow";
    rider->GetPlacement().direction = 15;
    rider->GetPlacement().SetMapPoint(VXGeoPoint2D(1200, 480));
    ASSERT_TRUE(rider->FindGallopDirection(out));
    EXPECT_LT(out.x, 1280.0f);
}

// The head shares every enemy in clear sight of a member, noticed by him yet or not, but none
// that is dead or struck senseless.
TEST_F(AISoldierRoles, TheLineSharesEveryEnemyInClearSight)
{
    TestSoldier* head = Soldier(400, 400);
    TestSoldier* member = Soldier(425, 400);
    head->rightNeighbour.Set(member);
    member->leftNeighbour.Set(head);
    RoleHero* unnoticed = Hero(420, 200);
    RoleHero* out = Place(std::make_unique<StruckHero>(), 440, 200);
    out->knockedOut = 1;
    RoleHero* hidden = Hero(460, 200);
    for (RoleHero* hero : {unnoticed, out, hidden})
        member->lists[0].push_back(hero);
    member->inSight = {unnoticed, out};
    TFIndexedList<TFElementHandle> list;
    head->ShareChainEnemies(list, head->GetPlacement().mapPoint);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAt(0)->Get(), unnoticed);
    EXPECT_EQ(head->personTarget.Get(), unnoticed);
    EXPECT_EQ(member->seenEnemies.GetCount(), 1);
}

// A rider does not charge a hero struck senseless: he takes the next enemy he sees.
TEST_F(AISoldierRoles, TheRiderLeavesAHeroStruckSenseless)
{
    TestSoldier* rider = Soldier(300, 480);
    rider->GetPlacement().direction = 4;
    RoleHero* down = Place(std::make_unique<StruckHero>(), 700, 480);
    down->knockedOut = 1;
    RoleHero* standing = Hero(700, 560);
    rider->personTarget.Set(down);
    rider->seenEnemies.Append(TFElementHandle(down));
    rider->seenEnemies.Append(TFElementHandle(standing));
    ASSERT_TRUE(rider->StartRiderCharge());
    EXPECT_EQ(rider->personTarget.Get(), standing);
}

// The tower guard's alarm calls the comrades within 800; the nearest officer among them is
// fetched straight away.
TEST_F(AISoldierRoles, TheTowerGuardCallsTheNearOfficer)
{
    TestSoldier* guard = Soldier(300, 300);
    TestSoldier* private1 = Soldier(400, 300);
    TestSoldier* officer = Soldier(500, 300);
    officer->row.rank = 1;
    guard->RaiseTowerGuardAlert(TFMapLocation{600, 600, Ground(), 0});
    EXPECT_TRUE(HasSaid(*guard, 51));
    EXPECT_NE(private1->state, static_cast<u32>(AIStateDefault)) << "called to look";
    EXPECT_NE(officer->substate, static_cast<u32>(SubstateDefaultOnPost));
}

// With the only officer beyond 800, one of the called comrades nearer to him than the guard runs
// to fetch him: the last plain soldier called, never a knight called after him.
TEST_F(AISoldierRoles, TheTowerGuardSendsAPlainSoldierForTheFarOfficer)
{
    TestSoldier* guard = Soldier(100, 300);
    TestSoldier* private1 = Soldier(200, 300);
    TestSoldier* knight = Soldier(500, 300);
    knight->row.rank = 2;
    Soldier(1000, 300)->row.rank = 1;
    guard->RaiseTowerGuardAlert(TFMapLocation{600, 600, Ground(), 0});
    auto fetches = [](const TestSoldier& s)
    {
        return std::any_of(s.eventHistory.begin(), s.eventHistory.end(), [](const auto& e) {
            return e.kind == TFArtificialIntelligence::HistoryEvent && e.value == CallTowerGuardCallsMe;
        });
    };
    EXPECT_TRUE(fetches(*private1));
    EXPECT_FALSE(fetches(*knight));
}

} // namespace

namespace
{

// A fight in a building with three heroes and one soldier: the soldier (the smaller side) goes
// out first after 10 frames to a place facing the door; the heroes follow after 30, 40 and 50 in
// the order they came into the building, each halfway out and facing the soldier. A civilian
// inside flees. With every door shut nothing is sent.
TEST_F(AISoldierRoles, AFightInABuildingMovesToItsDoor)
{
    TFSectorBuilding house;
    house.layer = 0;
    TFDoor door;
    door.position = VXGeoPoint2D(600, 400);
    door.sectorA = &house;
    door.pointA = VXGeoPoint2D(600, 380);
    door.sectorB = Ground();
    door.pointB = VXGeoPoint2D(600, 420);
    house.doors.Append(&door);

    TestSoldier* soldier = Soldier(600, 300);
    std::vector<RoleHero*> heroes = {Hero(580, 300), Hero(620, 300), Hero(600, 320)};
    TestCivilian* civilian = Place(std::make_unique<TestCivilian>(), 560, 300);
    soldier->GetPlacement().sector = &house;
    civilian->GetPlacement().sector = &house;
    for (RoleHero* h : heroes)
        h->GetPlacement().sector = &house;
    // They came in the other way round from the engine's order.
    std::reverse(heroes.begin(), heroes.end());
    for (TFElement* e : {static_cast<TFElement*>(heroes[0]), static_cast<TFElement*>(civilian),
                         static_cast<TFElement*>(heroes[1]), static_cast<TFElement*>(soldier),
                         static_cast<TFElement*>(heroes[2])})
        house.occupants.Append(e);

    door.state1 = 1;
    soldier->StartBuildingFight();
    EXPECT_TRUE(soldier->doorFights.empty()) << "no usable door";
    door.state1 = 0;
    soldier->StartBuildingFight();
    ASSERT_EQ(soldier->doorFights.size(), 1u);
    EXPECT_EQ(soldier->doorFights[0].delay, 10u);
    EXPECT_EQ(soldier->doorFights[0].opponent, nullptr);
    EXPECT_GT(soldier->doorFights[0].place.y, 400.0f) << "outside, below the door";
    u16 delay = 30;
    for (RoleHero* h : heroes)
    {
        ASSERT_EQ(h->doorFights.size(), 1u);
        EXPECT_EQ(h->doorFights[0].delay, delay);
        EXPECT_EQ(h->doorFights[0].opponent, soldier);
        delay += 10;
    }
    EXPECT_EQ(heroes[0]->doorFights[0].direction, soldier->doorFights[0].direction ^ 8);
    house.doors.Clear();
    house.occupants.Clear();
}

} // namespace

namespace
{

// The meadow under a deck 60 high: every soldier and place on it stands 60 up the screen.
class AISoldierRolesOnADeck : public AIFixture
{
public:
    void SetUp() override
    {
        AIFixture::SetUp();
        grid::Level level;
        grid::MotionArea meadow;
        meadow.polygon = grid::DemoRect(0, 0, 1279, 959);
        level.layers = {{meadow}};
        grid::SightObstacle deck = grid::GridWriter::Prism(grid::DemoRect(0, 0, 1279, 959), 60.0f);
        deck.ground = true;
        deck.areaId = 0;
        level.obstacles = {deck};
        LoadGridLevel(level);
    }
    TestSoldier* SoldierOnDeck(float x, float y)
    {
        TestSoldier* s = AddSoldier(x, y);
        TFSightObstacle* floor = static_cast<TFSectorMotionArea*>(Ground())->GetFloorAt(VXGeoPoint2D(x, y));
        if (!floor)
            return s;
        TFPositionInterface& p = s->GetPlacement();
        p.carrierPlane = &floor->topPlane;
        p.SetMapPoint(VXGeoPoint2D(x, y));
        p.Validate();
        s->SyncFromSprite();
        return s;
    }
    // The direction of the turn the soldier was last sent on (-1: none).
    int TurnedTo(const TFElement* owner) const
    {
        int direction = -1;
        for (const TFSequence* sequence : engine->sequenceManager.GetRunningSequences())
            for (const TFSequenceElement* element : sequence->elements)
                if (element->owner == owner && element->actionCode == 26)
                    direction = static_cast<int>(static_cast<const TFSequenceElementGeneric*>(element)->GetParam(0));
        return direction;
    }
};

// The too-proud soldier back from his retreat and the rider at the end of his run-out turn toward
// a place a little below them on the same deck: the place is lifted by its own floor as they are,
// so they face down the screen, not up it.
TEST_F(AISoldierRolesOnADeck, TurnsTowardAPlaceOnTheSameFloor)
{
    struct Case
    {
        u32 substate, next;
    };
    const u8 down = VXGeoVector2D(0.0f, 30.0f).GetDirection16(TFPositionInterface::kIsometricFactor);
    for (Case c : {Case{193, 194}, Case{210, 211}})
    {
        TestSoldier* s = SoldierOnDeck(400, 400);
        ASSERT_FLOAT_EQ(s->GetPlacement().worldPoint.z, 60.0f) << "the soldier stands on the deck";
        s->GetPlacement().direction = (down + 8) & 15;
        s->SetState(AIStateAttacking, c.substate);
        s->targetLocation = TFMapLocation{400.0f, 430.0f, Ground(), 0};
        TFStimulus reached(EventReachPoint);
        s->HandleEvent(&reached);
        EXPECT_EQ(s->substate, c.next);
        EXPECT_EQ(TurnedTo(s), down) << c.substate;
        EndAllElements();
    }
}

} // namespace
