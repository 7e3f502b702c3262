// A soldier in combat: what a sighting starts, the courage test and the choice of a decision,
// the choice of an enemy, the reach tests, the close-combat substates and the strike memory.
// Events are sent straight to the soldier; nothing waits for perception.

#include "AITestKit.h"

#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFShootWeaponProfile.h"
#include "game/campaign/TFWeaponProfile.h"
#include "game/characters/TFBow.h"
#include "game/characters/TFSword.h"
#include "game/world/TFJumpLine.h"
#include "game/world/TFSectorKind.h"

namespace
{

// A hero for the soldiers to fight: a PC that may already have a soldier standing over him.
class TestHero : public TestNPC<TestCivilianMind>
{
public:
    TestHero() : TestNPC(ElementPC, 0) {}
    TFElement* GetCaptor() const override { return captor; }
    TFElement* captor = nullptr;
};

class AISoldierCombat : public AIFixture
{
public:
    TestSoldier* Soldier(float x, float y, u16 bravery = 50, u32 rank = 0, u16 side = 1)
    {
        TestSoldier* s = AddSoldier(x, y, side);
        s->row.rank = rank;
        s->row.values3To7[2] = bravery;
        s->SetState(AIStateDefault, SubstateDefaultOnPost);
        return s;
    }
    TestHero* Hero(float x, float y) { return Place(std::make_unique<TestHero>(), x, y); }
    static TFMapLocation GetElementLocationOf(TFElement* element)
    {
        return TFArtificialIntelligence::GetElementLocation(element, 0);
    }
    static TFStimulus Sees(TFElement* what)
    {
        TFStimulus view;
        view.SetValue(EventView, what);
        return view;
    }
    // The latest entry of a kind in the soldier's history; -1 when there is none.
    static i64 Last(TFArtificialMalignity& mind, u32 kind)
    {
        for (i32 i = mind.eventHistory.GetCount() - 1; i >= 0; --i)
            if (mind.eventHistory.GetAt(i)->kind == kind)
                return mind.eventHistory.GetAt(i)->value;
        return -1;
    }
    static std::vector<u32> Said(TFArtificialMalignity& mind)
    {
        std::vector<u32> remarks;
        for (const auto& entry : mind.eventHistory)
            if (entry.kind == TFArtificialIntelligence::HistorySpeak)
                remarks.push_back(entry.value);
        return remarks;
    }
    static bool HasSaid(TFArtificialMalignity& mind, u32 remark)
    {
        const std::vector<u32> remarks = Said(mind);
        return std::find(remarks.begin(), remarks.end(), remark) != remarks.end();
    }
};

// A sighting by state and substate: what the soldier starts, and that the handler answers false.
TEST_F(AISoldierCombat, ASightingByStateAndSubstate)
{
    struct Case
    {
        const char* what;
        u32 state, substate;
        float dx, dz;
        u32 wantState, wantSubstate;
        i64 timer;
    };
    const Case cases[] = {
        {"on post, far: turns first", AIStateDefault, SubstateDefaultOnPost, 200, 0, AIStateAttacking,
         SubstateAttackingReactionTimeTurning, 20},
        {"wondering, far", AIStateWondering, SubstateWonderingLooking1, 200, 0, AIStateAttacking,
         SubstateAttackingReactionTimeTurning, 20},
        {"far below: no turn", AIStateDefault, SubstateDefaultOnPost, 200, -70, AIStateAttacking,
         SubstateAttackingReactionTime, 5},
        {"asleep: nothing", AIStateSleeping, SubstateSleepingNapping, 200, 0, AIStateSleeping,
         SubstateSleepingNapping, -1},
        {"already in the reaction time", AIStateAttacking, SubstateAttackingReactionTimeTurning, 200, 0,
         AIStateAttacking, SubstateAttackingReactionTimeTurning, -1},
        {"sword fight: not for sight", AIStateAttacking, SubstateAttackingSwordFight, 200, 0,
         AIStateAttacking, SubstateAttackingSwordFight, -1},
    };
    for (const Case& c : cases)
    {
        TestSoldier* s = Soldier(300, 300);
        TestHero* hero = Hero(300 + c.dx, 300);
        hero->GetPlacement().worldPoint.z = c.dz;
        s->SetState(c.state, c.substate);
        const u32 mark = s->historyTotal;
        const TFStimulus view = Sees(hero);
        EXPECT_FALSE(s->HandleEvent(&view)) << c.what;
        EXPECT_EQ(s->state, c.wantState) << c.what;
        EXPECT_EQ(s->substate, c.wantSubstate) << c.what;
        if (c.timer >= 0)
        {
            EXPECT_EQ(Last(*s, TFArtificialIntelligence::HistoryTimer), c.timer) << c.what;
            EXPECT_EQ(s->personTarget.Get(), hero) << c.what;
            EXPECT_TRUE(HasSaid(*s, 3)) << c.what;
        }
        else
            EXPECT_NE(s->personTarget.Get(), hero) << c.what;
        (void)mark;
    }
}

// A hero within 50 in every coordinate is decided on at once; exactly 50 is not near enough.
TEST_F(AISoldierCombat, ANearHeroIsDecidedOnAtOnce)
{
    for (float dx : {49.0f, 50.0f})
    {
        TestSoldier* s = Soldier(300, 300, 100);
        TestHero* hero = Hero(300 + dx, 300);
        s->Notice(hero);
        const TFStimulus view = Sees(hero);
        s->HandleEvent(&view);
        if (dx < 50.0f)
        {
            EXPECT_EQ(Last(*s, TFArtificialIntelligence::HistoryDecision), 4) << "a brave lone soldier fights";
            EXPECT_TRUE(s->substate == SubstateAttackingRunningToEnemy ||
                        s->substate == SubstateAttackingWalkingToEnemy ||
                        s->substate == SubstateAttackingSwordFight)
                << s->substate;
        }
        else
        {
            EXPECT_EQ(s->substate, SubstateAttackingReactionTimeTurning);
            EXPECT_EQ(Last(*s, TFArtificialIntelligence::HistoryDecision), -1);
        }
    }
}

// Seeing an enemy during the reaction time adds him once; while fleeing, at most 20 sightings
// outside the hiding place are reacted to.
TEST_F(AISoldierCombat, SightingsDuringTheReactionTimeAndWhileFleeing)
{
    TestSoldier* s = Soldier(300, 300);
    TestHero* hero = Hero(600, 300);
    TestHero* other = Hero(600, 400);
    s->SetState(AIStateAttacking, SubstateAttackingReactionTimeTurning);
    const TFStimulus view = Sees(other);
    s->HandleEvent(&view);
    s->HandleEvent(&view);
    EXPECT_EQ(s->seenEnemies.GetCount(), 1);
    s->SetState(AIStateFleeing, SubstateFleeingPanic);
    s->blockedRetries = 0;
    const TFStimulus seen = Sees(hero);
    for (int i = 0; i < 25; ++i)
        s->HandleEvent(&seen);
    EXPECT_EQ(s->blockedRetries, 20);
    s->SetState(AIStateFleeing, SubstateFleeingHiding);
    s->HandleEvent(&seen);
    EXPECT_EQ(s->blockedRetries, 21) << "hiding, every sighting counts";
}

// In a sword fight a blow from a comrade changes nothing, and a stop order is ignored.
TEST_F(AISoldierCombat, FightLinksHoldAgainstComradesAndStops)
{
    TestSoldier* s = Soldier(300, 300);
    TestSoldier* comrade = Soldier(320, 300);
    TestHero* hero = Hero(330, 300);
    s->links.push_back(TFFightLink{hero, nullptr});
    s->SetState(AIStateAttacking, SubstateAttackingSwordFight);
    TFStimulus hit;
    hit.SetValue(EventGotHit, comrade);
    EXPECT_FALSE(s->HandleEvent(&hit));
    EXPECT_EQ(s->links.size(), 1u);
    EXPECT_EQ(s->substate, SubstateAttackingSwordFight);
    TFStimulus stop(EventStop);
    s->HandleEvent(&stop);
    EXPECT_EQ(s->substate, SubstateAttackingSwordFight);
    s->links.clear();
}

// The courage value: a lone plain soldier stands at 49 against one, an officer in sight makes
// him stand always; bravery 100 never gives way.
TEST_F(AISoldierCombat, CourageTest)
{
    struct Case
    {
        const char* what;
        u16 bravery;
        bool officer;
        u32 draws; // of 100
        u32 stands;
    };
    const Case cases[] = {
        {"bravery 100 always stands", 100, false, 100, 100},
        {"an officer in sight: always", 0, true, 100, 100},
        {"bravery 0 alone: gives way unless the draw is 0", 0, false, 100, 0},
    };
    for (const Case& c : cases)
    {
        TestSoldier* s = Soldier(300, 300, c.bravery);
        TestHero* hero = Hero(500, 300);
        s->seenEnemies.Append(TFElementHandle(hero));
        s->humans.Append(TFElementHandle(s));
        if (c.officer)
        {
            TestSoldier* officer = Soldier(320, 300, 50, 1);
            s->humans.Append(TFElementHandle(officer));
        }
        u32 stands = 0;
        for (u32 i = 0; i < c.draws; ++i)
            stands += s->TestCourage() == 1 ? 1 : 0;
        if (c.bravery == 0 && !c.officer)
            EXPECT_LE(stands, 5u) << c.what;
        else
            EXPECT_EQ(stands, c.stands) << c.what;
    }
    // A wounded soldier, or a fleeing one, gives way more readily.
    TestSoldier* fleeing = Soldier(800, 800, 100);
    fleeing->SetState(AIStateFleeing, SubstateFleeingPanic);
    EXPECT_EQ(fleeing->TestCourage(), 2u);
}

// The choice of an enemy: nearest by cost, fighters on him weighing 100 (flag 1) or 10000
// (flag 2) each; costs past the bound are skipped rather than wrapping round to cheap.
TEST_F(AISoldierCombat, ChooseEnemyWeighsTheFightersOnHim)
{
    TestSoldier* s = Soldier(300, 300);
    EXPECT_EQ(s->ChooseEnemy(0), nullptr) << "an empty list";
    TestHero* near = Hero(360, 300);
    TestHero* far = Hero(450, 300);
    s->seenEnemies.Append(TFElementHandle(near));
    s->seenEnemies.Append(TFElementHandle(far));
    near->fighterCount = 1;
    EXPECT_EQ(s->ChooseEnemy(0), near);
    EXPECT_EQ(s->ChooseEnemy(1), far) << "60 + 100 is dearer than 150";
    near->fighterCount = 7;
    far->fighterCount = 6;
    EXPECT_EQ(s->ChooseEnemy(2), far) << "60150 is below the bound";
    far->fighterCount = 7;
    EXPECT_EQ(s->ChooseEnemy(2), nullptr) << "70060 and 70150 are past the bound: no wrap to a cheap cost";
    far->fighterCount = 0;
    EXPECT_EQ(s->ChooseEnemy(2), far);
}

// Below reach: a drop at least as steep as one to one, or more than 50.
TEST_F(AISoldierCombat, EnemyBelowReach)
{
    struct Case
    {
        float dx, dz;
        bool below;
    };
    const Case cases[] = {{30 / 1.7434468f, -50, true}, {100, -60, true}, {10, 0, false}, {60, -50, false}, {0, 20, false}};
    TestSoldier* s = Soldier(300, 300);
    for (const Case& c : cases)
    {
        TestHero* hero = Hero(300, 300 + c.dx);
        hero->GetPlacement().worldPoint.z = c.dz;
        EXPECT_EQ(s->IsEnemyBelowReach(hero), c.below) << c.dx << " " << c.dz;
    }
    // In the alert stance (body posture 19) every enemy counts as below; action state 19 is no stance.
    TestHero* level = Hero(300, 400);
    s->actionState = 19;
    EXPECT_FALSE(s->IsEnemyBelowReach(level));
    s->actionState = 0;
    s->posture = 19;
    EXPECT_TRUE(s->IsEnemyBelowReach(level));
}

// An enemy close by is noticed by his body posture (standing, crouched, carrying, braced,
// dragging), whatever his action state.
TEST_F(AISoldierCombat, TheEnemyNearCheckReadsTheBodyPosture)
{
    const struct
    {
        u32 posture, actionState;
        bool near;
    } cases[] = {{10, 0, true}, {15, 3, true}, {3, 10, false}, {12, 1, false}};
    float x = 100;
    for (const auto& c : cases)
    {
        TestSoldier* s = Soldier(x, 300);
        TestHero* hero = Hero(x + 20, 300);
        x += 200;
        hero->posture = c.posture;
        hero->SetActionState(c.actionState);
        s->SetState(AIStateAttacking, SubstateAttackingReactionTime);
        s->seenEnemies.Append(TFElementHandle(hero));
        s->CheckCrowdAround();
        bool heard = false;
        for (const auto& entry : s->eventHistory)
            heard = heard || (entry.kind == TFArtificialIntelligence::HistoryEvent && entry.value == 67);
        EXPECT_EQ(heard, c.near) << "posture " << c.posture << " action state " << c.actionState;
        EndAllElements();
    }
}

// The strike reach by where the point lies seen from the target and by the target's action state
// (running 3, standing 1, walking 2).
TEST_F(AISoldierCombat, StrikeReachBySideAndPosture)
{
    TestSoldier* s = Soldier(100, 100);
    TestHero* target = Hero(500, 500);
    struct Case
    {
        u32 stance;
        float dy;
        bool within;
    };
    // Direction 0 looks up the screen (negative y).
    const Case cases[] = {{3, -120 * 0.57357645f, true}, {3, 120 * 0.57357645f, false}, {1, -140 * 0.57357645f, true},
                          {1, -160 * 0.57357645f, false}, {2, -240 * 0.57357645f, true}};
    for (const Case& c : cases)
    {
        target->posture = 1;
        target->SetActionState(c.stance);
        const TFMapLocation point{500.0f, 500.0f + c.dy, Ground(), 0};
        EXPECT_EQ(s->IsWithinStrikeReach(point, target), c.within) << c.stance << " " << c.dy;
    }
}

// The reaction-time substates: turning ends in a delay by distance and run, the timer decides.
TEST_F(AISoldierCombat, ReactionTimeDelays)
{
    for (float dx : {30.0f, 29.0f})
    {
        TestSoldier* s = Soldier(300, 300);
        TestHero* hero = Hero(300 + dx, 300);
        s->personTarget.Set(hero);
        s->SetState(AIStateAttacking, SubstateAttackingReactionTimeTurning);
        TFStimulus done(EventDone);
        s->HandleEvent(&done);
        EXPECT_EQ(s->substate, SubstateAttackingReactionTime);
        EXPECT_EQ(Last(*s, TFArtificialIntelligence::HistoryTimer), dx >= 30.0f ? 10 : 1) << dx;
    }
}

// The fault the survey had: an enemy counted but not chosen. The fight then observes, and with
// nobody to observe the soldier goes back to duty instead of using a missing enemy's place.
TEST_F(AISoldierCombat, AFightWithoutAChosenEnemyEndsOnDuty)
{
    TestSoldier* s = Soldier(300, 300, 100);
    s->row.rank = 0;
    s->SetState(AIStateAttacking, SubstateAttackingReactionTime);
    s->CarryOutDecision(4, 153, false, nullptr);
    EXPECT_EQ(s->state, u32(AIStateDefault));
    EXPECT_EQ(Last(*s, TFArtificialIntelligence::HistoryDecision), -1);
}

// With every seen enemy out of action, a knocked-out one is gone for; a counted preset the
// rules cannot carry out is ignored.
TEST_F(AISoldierCombat, HelplessEnemiesAndPresets)
{
    TestSoldier* s = Soldier(300, 300, 100);
    TestHero* hero = Hero(500, 300);
    hero->available = false;
    hero->knockedOut = 1;
    s->seenEnemies.Append(TFElementHandle(hero));
    s->SetState(AIStateAttacking, SubstateAttackingReactionTime);
    s->TakeCombatDecision();
    EXPECT_EQ(s->substate, SubstateAttackingApproachingSleepingEnemy);
    EXPECT_EQ(s->personTarget.Get(), hero);
    hero->knockedOut = 0;
    hero->available = true;

    for (u32 preset : {7u, 13u, 40u})
    {
        TestSoldier* t = Soldier(700, 700, 100);
        TestHero* enemy = Hero(900, 700);
        t->seenEnemies.Append(TFElementHandle(enemy));
        t->decisionScore = preset;
        t->SetState(AIStateAttacking, SubstateAttackingReactionTime);
        t->TakeCombatDecision();
        EXPECT_EQ(Last(*t, TFArtificialIntelligence::HistoryDecision), 4) << preset;
    }
    TestSoldier* u = Soldier(100, 700, 100);
    TestHero* enemy = Hero(300, 700);
    u->seenEnemies.Append(TFElementHandle(enemy));
    u->decisionScore = 6;
    u->SetState(AIStateAttacking, SubstateAttackingReactionTime);
    u->TakeCombatDecision();
    EXPECT_EQ(Last(*u, TFArtificialIntelligence::HistoryDecision), 6);
    EXPECT_EQ(u->substate, SubstateAttackingReserve);
}

// An archer whom a bearer already covers shoots once he stands at the cover point, 30 behind the
// shield; elsewhere he runs to it first.
TEST_F(AISoldierCombat, ACoveredArcherShootsFromBehindTheShieldOrRunsThere)
{
    LoadLevel({});
    TFShootWeaponProfile bowProfile;
    bowProfile.ranges[0].range = 600;
    for (const auto& [x, decision] : std::vector<std::pair<float, i64>>{{372.0f, 10}, {250.0f, 14}})
    {
        TestSoldier* bearer = Soldier(400, 300, 100);
        bearer->shield = true;
        bearer->SetState(AIStateAttacking, SubstateAttackingProtectingWithShield);
        bearer->GetPlacement().direction = 4; // east, at the enemy
        TestSoldier* archer = Soldier(x, 300, 100);
        archer->bow = new TFBow(&bowProfile);
        TestHero* enemy = Hero(700, 300);
        bearer->personTarget.Set(enemy);
        archer->SetState(AIStateAttacking, SubstateAttackingReactionTime);
        archer->SetShieldBearer(bearer);
        archer->seenEnemies.Append(TFElementHandle(enemy));
        archer->TakeCombatDecision();
        EXPECT_EQ(Last(*archer, TFArtificialIntelligence::HistoryDecision), decision) << x;
        bearer->available = archer->available = false;
        enemy->available = false;
        EndAllElements();
    }
}

// The laugh at a strike: a shield bearer always laughs, past the remark memory, even alone and out
// of his line; another soldier only when silent, one time in three.
TEST_F(AISoldierCombat, AShieldBearerAlwaysLaughsAtAStrike)
{
    TestSoldier* bearer = Soldier(300, 300);
    bearer->shield = true;
    bearer->SetState(AIStateAttacking, SubstateAttackingSwordFight);
    TestSoldier* other = Soldier(500, 300);
    other->SetState(AIStateAttacking, SubstateAttackingSwordFight);
    for (TestSoldier* s : {bearer, other})
    {
        s->currentRemark = 5; // still shouting
        s->PlayStrikeRemark();
    }
    EXPECT_EQ(Said(*bearer), std::vector<u32>{74});
    EXPECT_TRUE(Said(*other).empty());
}

// Standing over a knocked-out hero: not when another soldier already does.
TEST_F(AISoldierCombat, AKnockedOutHeroIsMenacedByOneSoldier)
{
    TestSoldier* first = Soldier(300, 300);
    TestSoldier* second = Soldier(340, 300);
    TestHero* hero = Hero(320, 300);
    hero->knockedOut = 1;
    first->personTarget.Set(hero);
    first->SetState(AIStateAttacking, SubstateAttackingApproachingSleepingEnemy);
    TFStimulus done(EventDone);
    first->HandleEvent(&done);
    EXPECT_EQ(first->state, u32(AIStateMenacing));
    EXPECT_EQ(first->substate, SubstateMenacingPCInComa);
    EXPECT_TRUE(HasSaid(*first, 49));
    hero->captor = first;
    second->personTarget.Set(hero);
    second->SetState(AIStateAttacking, SubstateAttackingApproachingSleepingEnemy);
    second->HandleEvent(&done);
    EXPECT_EQ(second->state, u32(AIStateDefault));
}

// An archer who stepped back out of reach turns to his enemy once there; seeing the enemy he
// decides again (the enemy among those he sees), and without a sight of him the fight is over
// for him (the overview look).
TEST_F(AISoldierCombat, AnArcherWhoSteppedBackTurnsAndDecidesAgain)
{
    struct Case
    {
        bool enemy;
        bool inSight;
        bool decides;
    } const cases[] = {{true, true, true}, {true, false, false}, {false, false, false}};
    float y = 100;
    for (const Case& c : cases)
    {
        TestSoldier* archer = Soldier(300, y, 100);
        TestHero* hero = Hero(600, y);
        y += 300;
        if (c.enemy)
            archer->personTarget.Set(hero);
        if (c.inSight)
            archer->inSight.push_back(hero);
        archer->targetLocation = GetElementLocationOf(hero);
        archer->SetState(AIStateAttacking, SubstateAttackingArcherRetireFromCombat);
        TFStimulus reached(EventReachPoint);
        archer->HandleEvent(&reached);
        EXPECT_EQ(archer->substate, SubstateAttackingArcherRetireFromCombatTurn) << c.enemy;
        TFStimulus done(EventDone);
        archer->HandleEvent(&done);
        EXPECT_EQ(Last(*archer, TFArtificialIntelligence::HistoryDecision) != -1, c.decides) << c.enemy << c.inSight;
        EXPECT_EQ(archer->seenEnemies.Find(TFElementHandle(hero), 1) >= 0, c.decides);
        if (!c.decides)
            EXPECT_EQ(archer->substate, SubstateAttackingOverviewLookLeft) << c.enemy << c.inSight;
    }
}

// The strike memory: one, two or three codes by level; the same code twice changes nothing;
// codes 66 and 67 teach skilled attacking comrades near, who pass nothing on.
TEST_F(AISoldierCombat, StrikeMemoryByLevel)
{
    struct Case
    {
        u16 level;
        u32 want[3];
    };
    const Case cases[] = {{40, {61, 0, 0}}, {60, {61, 60, 0}}, {90, {61, 60, 59}}};
    for (const Case& c : cases)
    {
        TestSoldier* s = Soldier(300, 300);
        s->level = c.level;
        for (u32 code : {59u, 60u, 60u, 61u, 70u})
            s->PassOnTalk(code, false);
        EXPECT_EQ(s->searchRecord[0], c.want[0]) << c.level;
        EXPECT_EQ(s->searchRecord[1], c.want[1]) << c.level;
        EXPECT_EQ(s->searchRecord[2], c.want[2]) << c.level;
    }
    TestSoldier* teacher = Soldier(1000, 1000);
    TestSoldier* pupil = Soldier(1300, 1000);
    TestSoldier* far = Soldier(1500, 1000);
    TestSoldier* unskilled = Soldier(1100, 1000);
    for (TestSoldier* s : {pupil, far, unskilled})
    {
        s->level = s == unskilled ? 69 : 90;
        s->SetState(AIStateAttacking, SubstateAttackingSwordFight);
    }
    teacher->PassOnTalk(66, true);
    EXPECT_EQ(pupil->searchRecord[0], 66u);
    EXPECT_EQ(far->searchRecord[0], 0u);
    EXPECT_EQ(unskilled->searchRecord[0], 0u);
}

// A strike the soldier has not seen before gets no reaction.
TEST_F(AISoldierCombat, UnknownStrikesGetNoReaction)
{
    TestSoldier* s = Soldier(300, 300);
    TestHero* hero = Hero(320, 300);
    s->SetState(AIStateAttacking, SubstateAttackingSwordFight);
    TFStimulus strike;
    strike.SetValue(EventSwordStrike, hero);
    s->HandleEvent(&strike);
    EXPECT_EQ(s->substate, SubstateAttackingSwordFight);
}

// The count of the scripted strikes by the player's difficulty.
TEST_F(AISoldierCombat, ScriptedCountByDifficulty)
{
    TestSoldier* s = Soldier(300, 300);
    s->level = 47;
    const u32 saved = TFPlayerProfileManager::Current().difficulty;
    const u16 want[] = {9, 6, 0, 1};
    for (u32 d = 0; d < 4; ++d)
    {
        TFPlayerProfileManager::Current().difficulty = d;
        EXPECT_EQ(s->GetScriptedCount(), want[d]) << d;
    }
    TFPlayerProfileManager::Current().difficulty = saved;
}

// The alarm relay: a soldier whose chief is out of sight spreads it to his group and handles it
// himself; the same alarm again is swallowed; a relayed copy is never relayed.
TEST_F(AISoldierCombat, AlarmsAreRelayedOnce)
{
    TestSoldier* chief = Soldier(300, 300);
    TestSoldier* member = Soldier(340, 300);
    chief->groupListA.Append(TFElementHandle(member));
    chief->inSight.push_back(member);
    TFStimulus noise(EventHear);
    noise.parameterKind = 1;
    noise.SetLocation(0, TFMapLocation{500.0f, 500.0f, Ground(), 0});
    EXPECT_TRUE(chief->PropagateAlert(&noise));
    EXPECT_EQ(Last(*member, TFArtificialIntelligence::HistoryEvent), i64(EventHear));
    EXPECT_TRUE(chief->PropagateAlert(&noise)) << "already relayed";
    TFStimulus copy = noise;
    copy.reservedFlag = 1;
    EXPECT_FALSE(chief->PropagateAlert(&copy));
    TestSoldier* loner = Soldier(900, 900);
    EXPECT_FALSE(loner->PropagateAlert(&noise)) << "nobody to spread it to";
}

// A call to be free: the chief's binding holds only below 700.
TEST_F(AISoldierCombat, FreeToAnswerByTheChiefsDistance)
{
    TestSoldier* officer = Soldier(100, 100, 50, 1);
    for (float dx : {699.0f, 700.0f})
    {
        TestSoldier* chief = Soldier(200, 300);
        TestSoldier* s = Soldier(200 + dx, 300);
        s->groupChief.Set(chief);
        EXPECT_EQ(officer->IsFreeToAnswer(s), dx >= 700.0f) << dx;
    }
}

// An observer whose courage fails retreats, and the retreat stands: the rest of the step used to
// overwrite it with an attack on an enemy turning his back.
TEST_F(AISoldierCombat, AnObserverWhoGivesWayKeepsRetreating)
{
    LoadLevel({});
    TestSoldier* s = Soldier(300, 300, 0);
    TestHero* hero = Hero(420, 300);
    hero->GetPlacement().direction = 4; // his back to the soldier
    s->inSight.push_back(hero);
    s->SetState(AIStateAttacking, SubstateAttackingObserve);
    u32 retreats = 0;
    for (int i = 0; i < 20; ++i)
    {
        s->SetState(AIStateAttacking, SubstateAttackingObserve);
        s->ObserveFight();
        if (s->state == AIStateFleeing)
            ++retreats;
        else
            EXPECT_EQ(s->substate, SubstateAttackingRunningToEnemy)
                << "a free enemy is attacked when the soldier stands";
    }
    EXPECT_GE(retreats, 15u) << "bravery 0 alone gives way nearly always";
}

// The sword-fight step: without links the fight is quit; against a comrade it is let go.
TEST_F(AISoldierCombat, TheSwordFightEndsWithoutAnOpponent)
{
    TestSoldier* s = Soldier(300, 300);
    s->SetState(AIStateAttacking, SubstateAttackingSwordFight);
    s->SwordFight(0);
    EXPECT_EQ(s->substate, SubstateAttackingQuittingSwordFight);
    EXPECT_EQ(Last(*s, TFArtificialIntelligence::HistoryTimer), 3);

    TestSoldier* t = Soldier(600, 300);
    TestSoldier* comrade = Soldier(620, 300);
    TestHero* hero = Hero(640, 300);
    t->links.push_back(TFFightLink{hero, nullptr});
    t->personTarget.Set(comrade);
    t->SetState(AIStateAttacking, SubstateAttackingSwordFight);
    t->SwordFight(0);
    EXPECT_EQ(t->substate, SubstateAttackingQuittingSwordFight);
    EXPECT_EQ(LaunchedCodes(t), std::vector<u32>{51}) << "the links are released";
    t->links.clear();
    EndAllElements();
}

// A soldier who reaches his enemy engages him: the engage element names the enemy, so the two
// are linked in the fight and the fight step finds an opponent instead of quitting at once.
TEST_F(AISoldierCombat, EnteringTheSwordFightLinksTheSoldierAndHisEnemy)
{
    TFWeaponProfile blade;
    blade.parameters[1] = 13;  // approach
    blade.parameters[2] = 45;  // reach
    blade.parameters[3] = 150; // a link breaks beyond this
    TestSoldier* s = Soldier(300, 300, 100);
    TestHero* hero = Hero(312, 300);
    s->sword = new TFSword(&blade);
    hero->sword = new TFSword(&blade);
    s->personTarget.Set(hero);
    // The attack position found on the approach goes with the engage element, which takes the
    // soldier round to it when the enemy stands across a line from him.
    TFJumpLine crossing;
    s->layerObject = &crossing;
    s->TFArtificialMalignity::EnterSwordFight();
    EXPECT_EQ(s->substate, SubstateAttackingSwordFight);
    TFSequenceElementGeneric* engage = nullptr;
    for (const TFSequence* sequence : engine->sequenceManager.GetRunningSequences())
        for (TFSequenceElement* element : sequence->elements)
            if (element->owner == s && element->actionCode == 50)
                engage = static_cast<TFSequenceElementGeneric*>(element);
    ASSERT_NE(engage, nullptr);
    EXPECT_EQ(engage->GetParamElement(33), hero) << "the engage element names the enemy";
    EXPECT_EQ(engage->GetParamLayerObject(24), &crossing) << "and the attack position";
    s->layerObject = nullptr;
    engage->SetParamLayerObject(24, nullptr);
    engine->sequenceManager.StartPendingElements();
    ASSERT_EQ(s->links.size(), 1u) << "the soldier is linked to his enemy";
    EXPECT_EQ(s->links.front().opponent, hero);
    EXPECT_TRUE(hero->IsLinked(s));
    s->inSight.push_back(hero);
    s->SwordFight(0);
    EXPECT_NE(s->substate, SubstateAttackingQuittingSwordFight) << "the fight holds";
    s->links.clear();
    hero->links.clear();
    EndAllElements();
}

// The parry and the quitting of a fight read the fight stance, which is the actor's action state
// (7 to 11), not its posture.
TEST_F(AISoldierCombat, ParryAndQuittingReadTheFightStance)
{
    const struct
    {
        u32 substate, actionState, posture;
        std::vector<u32> launched;
        u32 wantSubstate;
        i64 timer;
    } cases[] = {
        {162, 10, 1, {54}, 160, 20},
        {162, 1, 10, {}, 160, 20},
        {163, 8, 1, {51}, 163, 3},
        {163, 1, 8, {135}, 158, -1}, // the next enemy: none, so a look round first
    };
    float x = 100;
    for (const auto& c : cases)
    {
        TestSoldier* s = Soldier(x, 300);
        TestHero* hero = Hero(x + 15, 300);
        x += 200;
        s->links.push_back(TFFightLink{hero, nullptr});
        s->actionState = c.actionState;
        s->posture = c.posture;
        s->personTarget.Set(hero);
        s->SetState(AIStateAttacking, c.substate);
        s->SetAITimer(1);
        Tick(2);
        EXPECT_EQ(LaunchedCodes(s), c.launched) << c.substate << " in action state " << c.actionState;
        EXPECT_EQ(s->substate, c.wantSubstate) << c.substate << " in action state " << c.actionState;
        if (c.timer >= 0)
            EXPECT_EQ(Last(*s, TFArtificialIntelligence::HistoryTimer), c.timer);
        s->links.clear();
        EndAllElements();
    }
}

// The reserve calls only the comrades waiting in the reserve themselves; all then look round.
TEST_F(AISoldierCombat, TheReserveCallsTheReserve)
{
    TestSoldier* s = Soldier(300, 300);
    TestSoldier* waiting = Soldier(320, 300);
    TestSoldier* fighting = Soldier(340, 300);
    waiting->SetState(AIStateAttacking, SubstateAttackingReserve);
    fighting->SetState(AIStateAttacking, SubstateAttackingSwordFight);
    s->humans.Append(TFElementHandle(waiting));
    s->humans.Append(TFElementHandle(fighting));
    s->SetState(AIStateAttacking, SubstateAttackingReserve);
    s->SetAITimer(1);
    Tick(2);
    EXPECT_EQ(s->substate, SubstateAttackingReserveOverview);
    EXPECT_EQ(waiting->substate, SubstateAttackingReserveOverview);
    EXPECT_EQ(fighting->substate, SubstateAttackingSwordFight);
}

// Approaching a new enemy: one nearer than the reach + 10 is fought at once, without a walk.
TEST_F(AISoldierCombat, ANewEnemyNearIsFoughtAtOnce)
{
    TestSoldier* s = Soldier(300, 300);
    TestHero* hero = Hero(309, 300);
    s->personTarget.Set(hero);
    s->SetState(AIStateAttacking, SubstateAttackingApproachingNewEnemy);
    TFStimulus reached(EventReachPoint);
    s->HandleEvent(&reached);
    EXPECT_EQ(s->substate, SubstateAttackingSwordFight);
    EXPECT_EQ(Last(*s, TFArtificialIntelligence::HistoryTimer), 20);
    EndAllElements();
}

// Events, calls and completions at random to 20 soldiers and 4 heroes: the alert counters
// always sum to the soldiers, and every substate stays one the vocabulary names.
TEST_F(AISoldierCombat, RandomEventsKeepTheCountersAndSubstatesSound)
{
    std::vector<TestSoldier*> soldiers;
    std::vector<TestHero*> heroes;
    for (int i = 0; i < 20; ++i)
        soldiers.push_back(Soldier(100.0f + 80.0f * static_cast<float>(i % 5), 100.0f + 80.0f * static_cast<float>(i / 5),
                                   static_cast<u16>(i * 5), static_cast<u32>(i % 3)));
    for (int i = 0; i < 4; ++i)
        heroes.push_back(Hero(250.0f + 60.0f * static_cast<float>(i), 260.0f));
    for (TestSoldier* s : soldiers)
        for (TestHero* h : heroes)
        {
            s->inSight.push_back(h);
            s->Notice(h);
        }
    const u32 ids[] = {EventView, EventOutOfView, EventReachPoint, EventCouldntReachPoint, EventDone, EventImpossible,
                       EventTimer, EventGotHit, EventEnterSwordFight, EventQuitSwordFight, EventSwordStrike, 56, 57,
                       65, 66, EventEnemyNear, EventStop, CallLookThere, CallCombatAlert};
    for (u32 tick = 0; tick < 10000; ++tick)
    {
        TestSoldier* s = soldiers[TFRandom::Next() % soldiers.size()];
        TestHero* h = heroes[TFRandom::Next() % heroes.size()];
        TFStimulus event;
        const u32 id = ids[TFRandom::Next() % (sizeof ids / sizeof ids[0])];
        if (id == CallLookThere || id == CallCombatAlert)
        {
            event = TFStimulus(id);
            event.parameterKind = 4;
            event.SetLocation(0, GetElementLocationOf(h));
            event.SetElement(20, soldiers[TFRandom::Next() % soldiers.size()]);
        }
        else
            event.SetValue(id, h);
        s->HandleEvent(&event);
        if (tick % 7 == 0)
            h->knockedOut = static_cast<u8>(TFRandom::Next() % 4 == 0);
        if (tick % 50 == 0)
            EndAllElements();
        Tick();
        u32 counted = 0;
        for (u16 c : TFArtificialIntelligence::Global().alertCounters)
            counted += c;
        ASSERT_EQ(counted, soldiers.size()) << "tick " << tick;
        ASSERT_LE(s->state, u32(AIStateFleeing));
        ASSERT_LE(s->substate, SubstateSeekingGetAlertingReportFromCivilianLook);
    }
    EndAllElements();
}

// A comrade busy with the same enemy counts as engaged when he stands nearer to it than this
// soldier does, the soldier's squared distance (10100.25) taken whole: at 10100 the comrade is no
// nearer and this soldier fights; a little nearer and he observes.
TEST_F(AISoldierCombat, AComradeNearerToTheEnemyByTheWholeDistanceIsEngaged)
{
    for (const auto& [dy, decision] : std::vector<std::pair<float, i64>>{{10.0f, 4}, {9.9f, 5}})
    {
        TestSoldier* s = Soldier(300, 300, 0);
        TestHero* enemy = Hero(400.5f, 300);
        TestSoldier* comrade = Soldier(300.5f, 300 + dy, 0, 1); // an officer: the soldier stands
        comrade->SetState(AIStateAttacking, SubstateAttackingReactionTime);
        comrade->personTarget.Set(enemy);
        s->inSight = {comrade};
        s->seenEnemies.Append(TFElementHandle(enemy));
        s->SetState(AIStateAttacking, SubstateAttackingReactionTime);
        s->TakeCombatDecision();
        EXPECT_EQ(Last(*s, TFArtificialIntelligence::HistoryDecision), decision) << dy;
        s->available = comrade->available = enemy->available = false;
        EndAllElements();
    }
}

// The sword step compares whole distances: against a weak adversary 45.4 from him the soldier
// strikes at a reach of 45 and only from 46 walks round him; of two comrades in need at 100.7 and
// 100.2 the first is helped.
TEST_F(AISoldierCombat, TheSwordStepTakesWholeDistances)
{
    TFWeaponProfile blade;
    blade.parameters[1] = 13; // approach
    blade.parameters[2] = 45; // reach
    for (const auto& [gap, substate] : std::vector<std::pair<float, u32>>{{45.4f, 160}, {46.0f, 173}})
    {
        TestSoldier* s = Soldier(300, 300);
        TestHero* hero = Hero(300 + gap, 300);
        s->sword = new TFSword(&blade);
        s->level = 60;
        s->GetPlacement().direction = 4; // east, at the hero
        s->links.push_back(TFFightLink{hero, nullptr});
        hero->links.push_back(TFFightLink{s, nullptr});
        s->inSight = {hero};
        s->personTarget.Set(hero);
        s->SetState(AIStateAttacking, SubstateAttackingSwordFight);
        s->SwordFight(1);
        EXPECT_EQ(s->substate, substate) << gap;
        s->links.clear();
        hero->links.clear();
        s->available = hero->available = false;
        EndAllElements();
    }

    TestSoldier* s = Soldier(300, 600);
    TestHero* hero = Hero(320, 600);
    TestSoldier* first = Soldier(199.3f, 600);  // 100.7 away
    TestSoldier* second = Soldier(400.2f, 600); // 100.2 away
    TestHero* firstsEnemy = Hero(250, 600);
    TestHero* secondsEnemy = Hero(350, 600);
    TestSoldier* far = Soldier(300, 900);
    s->GetPlacement().direction = 4;
    s->links.push_back(TFFightLink{hero, nullptr});
    hero->links = {TFFightLink{s, nullptr}, TFFightLink{far, nullptr}};
    first->links = {TFFightLink{firstsEnemy, nullptr}, TFFightLink{Hero(100, 600), nullptr}};
    second->links = {TFFightLink{secondsEnemy, nullptr}, TFFightLink{Hero(500, 600), nullptr}};
    s->inSight = {hero};
    s->personTarget.Set(hero);
    s->SetState(AIStateAttacking, SubstateAttackingSwordFight);
    s->SwordFight(0);
    EXPECT_EQ(s->personTarget.Get(), firstsEnemy);
    for (TestSoldier* soldier : {s, first, second})
        soldier->links.clear();
    hero->links.clear();
    EndAllElements();
}

} // namespace
