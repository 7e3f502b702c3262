// The soldier's own operations: what a state change does beside storing the state, the checks of
// every sixteenth frame, and the temptation predicate the behaviours ask before they act.

#include "AITestKit.h"

#include "game/campaign/TFPlayerProfileManager.h"
#include "game/characters/TFOrder.h"
#include "game/world/TFSectorKind.h"

#include <algorithm>
#include <functional>

namespace
{

using AISoldierOperations = AIFixture;
// Differs from the 0 and 1 that the table expects as real modes. It is written into the soldier's
// fields before a change, so reading 7 back proves that the change wrote nothing there.
constexpr u8 kUntouched = 7;

// The alert mode the actor is given and the alert level, by state and substate; the soldier's
// always-attentive byte stands in for the mode where the table says so. Each case starts from a
// fight (level 2) so that a level kept and a level lowered are told apart.
TEST_F(AISoldierOperations, StateChangesSetAlertModeAndLevelByTheTable)
{
    struct Case
    {
        u32 state, substate;
        u8 alerted;
        u8 mode, animate; // kUntouched: the actor's mode is left alone
        u32 level;
    };
    // The rows in which a state is paired with a substate named after another one are deliberate
    // input: they show which of the two decides. Fleeing with a substate named for seeking ends at
    // level 1, and UnderNet appears twice because its mode follows the alerted byte, 1 or 0.
    const Case cases[] = {
        {AIStateSleeping, SubstateSleepingNapping, 1, 1, 0, 0},
        {AIStateDefault, SubstateDefaultOnPost, 0, 0, 0, 0},
        {AIStateWondering, SubstateWonderingWatching, 0, 1, 0, 1},
        {AIStateWondering, SubstateWonderingMoneyReactionTime, 0, 1, 0, 1},
        {AIStateWondering, SubstateWonderingLooting, 0, 1, 0, 1},
        {AIStateWondering, SubstateWonderingWatchingWhistling, 0, 1, 0, 1},
        {AIStateWondering, SubstateWonderingUnderNet, 1, 1, 0, 0},
        {AIStateWondering, SubstateWonderingUnderNet, 0, 0, 0, 0},
        {AIStateWondering, SubstateWonderingLooking1, 0, 0, 0, 1},
        {AIStateSeeking, SubstateSeekingSoldierCalledByOfficer, 0, 0, 1, 1},
        {AIStateFleeing, SubstateSeekingCharlyGetLectureByOfficer2, 1, 1, 1, 1},
        {AIStateSeeking, SubstateSeekingLookingResurrectedCharly, 1, 1, 0, 1},
        {AIStateFleeing, SubstateSeekingHeardStepsPreReactionTime, 0, 0, 0, 1},
        {AIStateSeeking, SubstateSeekingGotStopEvent, 0, kUntouched, kUntouched, 1},
        {AIStateSeeking, SubstateSeekingSeekPoint, 0, 1, 0, 1},
        {AIStateFleeing, SubstateFleeingRunToHide, 0, 1, 0, 1},
        {AIStateAttacking, SubstateAttackingTooProudToAttack, 1, 0, 0, 2},
        {AIStateAttacking, SubstateAttackingSwordFight, 0, 1, 0, 2},
        {AIStateMenacing, SubstateSeekingOfficerWaitForGroup, 0, 1, 0, 1},
        // A state past the vocabulary is no alert level: both stay as they were.
        {7, 5, 0, kUntouched, kUntouched, 2},
    };
    // One soldier runs through the whole table, so the counter check at the end also covers every
    // change made on the way.
    TestSoldier* soldier = AddSoldier(400, 400);
    for (const Case& c : cases)
    {
        // Entering the fight may write the mode fields itself, so the alerted byte and the
        // kUntouched marks are set only after it. Otherwise the row would read what this call left
        // behind.
        soldier->SetState(AIStateAttacking, SubstateAttackingSwordFight);
        ASSERT_EQ(soldier->alertLevel, 2u);
        soldier->alerted = c.alerted;
        soldier->alertModeSet = soldier->alertAnimated = kUntouched;
        soldier->SetState(c.state, c.substate);
        EXPECT_EQ(soldier->alertModeSet, c.mode) << c.state << "/" << c.substate;
        EXPECT_EQ(soldier->alertAnimated, c.animate) << c.state << "/" << c.substate;
        EXPECT_EQ(soldier->alertLevel, c.level) << c.state << "/" << c.substate;
        EXPECT_EQ(soldier->state, c.state);
        EXPECT_EQ(soldier->substate, c.substate);
    }
    // The last row keeps level 2, so the soldier ends in the fight. A counter of 1 after twenty
    // rounds means that each departure from the level was taken off again, and that entering a
    // fight from a fight, as after the SwordFight row, did not count twice.
    EXPECT_EQ(TFArtificialIntelligence::Global().alertCounters[2], 1u) << "the soldier counts once, in the fight";
}

// Every change, also to the substate the soldier is in, disarms the timer and is logged; leaving
// a state ends what belongs to it, and links end unless the new substate keeps them.
TEST_F(AISoldierOperations, StateChangesEndWhatTheOldStateHeld)
{
    TestSoldier* soldier = AddSoldier(400, 400);
    TestSoldier* other = AddSoldier(600, 400);
    soldier->SetState(AIStateDefault, SubstateDefaultOnPost);
    soldier->SetAITimer(10);
    ASSERT_EQ(soldier->timer0Armed, 1);
    // Taken after the timer is set, so that whatever arming it logs is not mistaken for the state
    // change's one entry.
    const u32 logged = soldier->historyTotal;
    soldier->SetState(AIStateDefault, SubstateDefaultOnPost);
    EXPECT_EQ(soldier->timer0Armed, 0);
    EXPECT_EQ(soldier->historyTotal, logged + 1);
    // The newest entry is the last one held. The index comes from GetCount, not from historyTotal,
    // which goes on counting beyond what the list holds.
    const auto& last = *soldier->eventHistory.GetAt(soldier->eventHistory.GetCount() - 1);
    EXPECT_EQ(last.kind, u32(TFArtificialIntelligence::HistoryStateChange));
    EXPECT_EQ(last.value, u16(SubstateDefaultOnPost));

    soldier->SetState(AIStateSleeping, SubstateSleepingNapping);
    // Cleared by hand so that the 1 expected later can only come from leaving AIStateSleeping;
    // Awakening is another substate of the same state and must not restore it.
    soldier->viewMode = 0;
    soldier->SetState(AIStateSleeping, SubstateSleepingAwakening);
    EXPECT_EQ(soldier->viewMode, 0) << "still asleep";
    soldier->SetState(AIStateWondering, SubstateWonderingLooking1);
    EXPECT_EQ(soldier->viewMode, 1) << "awake";

    soldier->SetState(AIStateSeeking, SubstateSeekingSeekPoint);
    // The list and the sought actor are filled once he is already seeking, so the next change
    // tests a move within the state and the one after it tests the exit.
    soldier->lists[5].push_back(TFElementHandle(other));
    soldier->soughtActor.Set(other);
    soldier->SetState(AIStateSeeking, SubstateSeekingSeekPointWatching);
    EXPECT_EQ(soldier->lists[5].size(), 1u) << "still seeking";
    soldier->SetState(AIStateDefault, SubstateDefaultGoToPost);
    EXPECT_TRUE(soldier->lists[5].empty());
    EXPECT_FALSE(soldier->soughtActor.IsSet());

    // The substates used here are named for seeking, but the state argument is AIStateMenacing.
    // The victim is kept or dropped by that state alone.
    soldier->SetState(AIStateMenacing, SubstateSeekingOfficerWaitForGroup);
    soldier->SetSleepingVictim(other);
    soldier->SetState(AIStateMenacing, SubstateSeekingOfficerWaitInsideHouseToInstructGroup);
    EXPECT_TRUE(soldier->sleepingVictim.IsSet()) << "still menacing";
    soldier->SetState(AIStateDefault, SubstateDefaultGoToPost);
    EXPECT_FALSE(soldier->sleepingVictim.IsSet());

    struct Link
    {
        const char* what;
        // A pointer to member lets one loop set and read four different fields of the soldier.
        TFElementHandle TFArtificialMalignity::*field;
        u32 keeps, ends;
    };
    // The numbers are substates of the attack. The first two rows mirror each other: 187 keeps the
    // covered archer and ends the shield bearer, and 186 does the reverse.
    const Link links[] = {
        {"covered archer", &TFArtificialMalignity::coveredArcher, 187, 186},
        {"shield bearer", &TFArtificialMalignity::shieldBearer, 186, 187},
        {"left neighbour", &TFArtificialMalignity::leftNeighbour, 236, 176},
        {"right neighbour", &TFArtificialMalignity::rightNeighbour, 162, 163},
    };
    for (const Link& link : links)
    {
        (soldier->*link.field).Set(other);
        // Both changes stay inside AIStateAttacking, so it is the new substate that ends the link,
        // not the departure from a state.
        soldier->SetState(AIStateAttacking, link.keeps);
        EXPECT_TRUE((soldier->*link.field).IsSet()) << link.what;
        soldier->SetState(AIStateAttacking, link.ends);
        EXPECT_FALSE((soldier->*link.field).IsSet()) << link.what;
    }
}

// The first time the soldier leaves his duty he takes his alert route, once only.
TEST_F(AISoldierOperations, LeavingDutyTakesTheAlertRouteOnce)
{
    const rail::WayPoint a{300, 300, 0, 0, false, ""}, b{700, 300, 0, 0, false, ""};
    // Two way point sets over the same two points in opposite order, with ids 0 and 1. They differ
    // by id, which is what the checks compare.
    LoadLevel({{a, b}, {b, a}});
    TestSoldier* soldier = AddSoldier(300, 300);
    // Names set 1 as the alert route; the path is expected to hold that id after the first
    // departure from duty.
    soldier->missionValues[1] = 1;
    soldier->SetState(AIStateDefault, SubstateDefaultOnPost);
    soldier->SetState(AIStateDefault, SubstateDefaultEnRoute);
    EXPECT_EQ(soldier->path.GetSetId(), TFHikingGuide::kNoSet) << "within duty nothing changes";
    soldier->SetState(AIStateWondering, SubstateWonderingLooking1);
    EXPECT_EQ(soldier->path.GetSetId(), 1u);
    EXPECT_EQ(soldier->onPath, 1);
    // Puts him on set 0 by hand. If the second departure took the alert route again, the id would
    // return to 1 and show it.
    soldier->path.SetWayPointSetById(0);
    soldier->SetState(AIStateDefault, SubstateDefaultEnRoute);
    soldier->SetState(AIStateWondering, SubstateWonderingLooking1);
    EXPECT_EQ(soldier->path.GetSetId(), 0u) << "taken once only";
}

// The soldier's history since a mark: the remarks he tried to say.
std::vector<u16> RemarksSince(TFArtificialMalignity& mind, u32 mark)
{
    // historyTotal counts every entry ever logged, while eventHistory may hold fewer. The entries
    // since the mark are the last (total - mark) held: with 100 held, a total of 130 and a mark of
    // 120, indexes 90 to 99 are read, oldest first. If more were logged than are held, the count
    // is capped and the lost ones are missed.
    std::vector<u16> remarks;
    const i32 count = mind.eventHistory.GetCount();
    const i32 fresh = static_cast<i32>(std::min<u32>(mind.historyTotal - mark, static_cast<u32>(count)));
    for (i32 i = count - fresh; i < count; ++i)
        if (mind.eventHistory.GetAt(i)->kind == TFArtificialIntelligence::HistorySpeak)
            remarks.push_back(mind.eventHistory.GetAt(i)->value);
    return remarks;
}

// A drinker hiccups at each 256th frame while the drink is above 20 and sobers by one each time;
// on other frames the drink stays.
TEST_F(AISoldierOperations, TheDrinkerHiccupsUntilHeSobersToTwenty)
{
    struct Case
    {
        const char* what;
        u32 state;
        u32 level;
        u32 hiccups;
    };
    // The three rows separate two conditions: a raised level silences the wondering soldier, and
    // sleep silences the third although his level is 0 like that of the one on duty.
    for (Case c : {Case{"on duty", AIStateDefault, 0, 5}, {"alerted", AIStateWondering, 1, 0},
                   {"asleep", AIStateSleeping, 0, 0}})
    {
        TestSoldier* soldier = AddSoldier(400, 400);
        soldier->SetState(c.state, c.state == AIStateWondering ? 30u : c.state == AIStateDefault ? 11u : 3u);
        ASSERT_EQ(soldier->alertLevel, c.level) << c.what;
        soldier->missionFlag = 25;
        // Phase 16 is a check but not the 256th frame, which is passed as 0, so the drink must
        // still be 25.
        soldier->PeriodicCheck(16);
        EXPECT_EQ(soldier->missionFlag, 25) << c.what;
        u32 hiccups = 0;
        // Ten rounds take the drink from 25 to 15. On duty he hiccups at 25, 24, 23, 22 and 21,
        // which makes five; from 20 down he sobers in silence. The alerted and sleeping soldiers
        // lose the same ten without a sound.
        for (int round = 0; round < 10; ++round)
        {
            const u32 mark = soldier->historyTotal;
            soldier->PeriodicCheck(0);
            const std::vector<u16> said = RemarksSince(*soldier, mark);
            hiccups += static_cast<u32>(std::count(said.begin(), said.end(), 36));
        }
        EXPECT_EQ(hiccups, c.hiccups) << c.what;
        EXPECT_EQ(soldier->missionFlag, 15) << c.what;
    }
}

// On duty under an order of code 0 an officer sometimes speaks his remark 61 and a VIP soldier
// who is no officer his 114; a common soldier says nothing.
TEST_F(AISoldierOperations, OfficersAndVIPsSpeakUnderOrders)
{
    struct Case
    {
        const char* what;
        u32 rank;
        bool vip;
        u16 remark; // 0: none
    };
    // The third row has both marks and expects 61, so the officer's rank is looked at before the
    // VIP flag.
    for (Case c : {Case{"officer", 1, false, 61}, {"VIP", 0, true, 114}, {"VIP officer", 1, true, 61},
                   {"common soldier", 0, false, 0}})
    {
        TestSoldier* soldier = AddSoldier(400, 400);
        soldier->row.rank = c.rank;
        soldier->vip = c.vip;
        TFOrder order;
        order.code = 0;
        // The soldier keeps a plain pointer to an order on this loop's stack. He stays in the
        // level after the round, so the pointer has to be cleared before the order goes out of
        // scope.
        soldier->currentOrder = &order;
        soldier->SetState(AIStateDefault, SubstateDefaultOnPost);
        std::vector<u16> said;
        // At about one chance in twelve, 120 checks give some ten remarks. If the checks are
        // independent, a silent run comes up about 3 times in 100,000, and the bound of 60 lies
        // far above the usual count.
        for (int check = 0; check < 120; ++check)
        {
            const u32 mark = soldier->historyTotal;
            soldier->PeriodicCheck(16);
            for (u16 remark : RemarksSince(*soldier, mark))
                said.push_back(remark);
        }
        soldier->currentOrder = nullptr;
        if (c.remark == 0)
            EXPECT_TRUE(said.empty()) << c.what;
        else
        {
            EXPECT_FALSE(said.empty()) << c.what;
            EXPECT_EQ(std::count(said.begin(), said.end(), c.remark), static_cast<long>(said.size())) << c.what;
            EXPECT_LT(said.size(), 60u) << c.what << ": about one check in twelve";
        }
    }
}

// A fight without a running timer gets one; frozen enemies wait.
TEST_F(AISoldierOperations, FightsKeepATimerRunningUnlessEnemiesAreFrozen)
{
    struct Case
    {
        u32 substate;
        u8 frozen;
        u8 armed;
    };
    TestSoldier* soldier = AddSoldier(400, 400);
    // Substates 160 and 167 get a timer and 161 does not, so the rule covers chosen attack
    // substates rather than the whole state.
    for (Case c : {Case{160, 0, 1}, {167, 0, 1}, {160, 1, 0}, {161, 0, 0}})
    {
        // A state change disarms the timer, so each row starts without one, and an armed timer
        // afterwards is the work of the check.
        soldier->SetState(AIStateAttacking, c.substate);
        TFArtificialIntelligence::Global().enemiesFrozen = c.frozen;
        soldier->PeriodicCheck(16);
        EXPECT_EQ(soldier->timer0Armed, c.armed) << c.substate << " frozen " << int(c.frozen);
    }
    // The flag sits in the global instance and not in the soldier. The last row already leaves it
    // 0; this line keeps it so if the rows are reordered.
    TFArtificialIntelligence::Global().enemiesFrozen = 0;
}

// A walking soldier who has not taken a step at four checks of every 64th frame (three counted,
// the fourth acts) is sent again; without a place to go he learns that he could not reach it.
// Other substates forget the count.
TEST_F(AISoldierOperations, AStuckWalkIsIssuedAgainAtTheFourthCheck)
{
    TestSoldier* soldier = AddSoldier(400, 400);
    soldier->SetState(AIStateDefault, SubstateDefaultEnRoute);
    soldier->movementTarget = TFMapLocation{900.0f, 900.0f, Ground(), 0};
    // With movementValueA at 0, movementValueB counts the checks: still 0 after phase 16, then 1
    // at 64, 2 at 128 and 3 at 192. At phase 0 the walk is launched and the count returns to 0.
    soldier->movementValueA = 0;
    soldier->PeriodicCheck(16);
    EXPECT_EQ(soldier->movementValueB, 0u) << "only every 64th frame";
    soldier->PeriodicCheck(64);
    soldier->PeriodicCheck(128);
    EXPECT_EQ(soldier->movementValueB, 2u);
    EXPECT_TRUE(LaunchedCodes(soldier).empty());
    soldier->PeriodicCheck(192);
    EXPECT_EQ(soldier->movementValueB, 3u);
    EXPECT_TRUE(LaunchedCodes(soldier).empty()) << "the third check only counts";
    soldier->PeriodicCheck(0);
    EXPECT_EQ(soldier->movementValueB, 0u);
    EXPECT_FALSE(LaunchedCodes(soldier).empty()) << "the walk is issued again";
    // The walk just issued has not begun, so this check must leave the count at 0 instead of
    // starting again at 1.
    soldier->PeriodicCheck(0);
    EXPECT_EQ(soldier->movementValueB, 0u) << "a walk waiting to start is no stuck walk";
    // Removes the waiting walk; while it is pending the checks do not count, and the second half
    // needs a count that starts from 0.
    EndAllElements();

    // A target without a sector is no place to go, so the fourth check has nothing to issue and
    // reports the failure as an event.
    soldier->movementTarget.sector = nullptr;
    const u32 mark = soldier->historyTotal;
    for (u8 phase : {64, 128, 192, 0})
        soldier->PeriodicCheck(phase);
    // The event may be followed by entries of its own consequences, so every entry since the mark
    // is searched, not just the newest.
    bool told = false;
    const i32 count = soldier->eventHistory.GetCount();
    for (i32 i = count - static_cast<i32>(std::min<u32>(soldier->historyTotal - mark, count)); i < count; ++i)
        told |= soldier->eventHistory.GetAt(i)->kind == TFArtificialIntelligence::HistoryEvent &&
                soldier->eventHistory.GetAt(i)->value == EventCouldntReachPoint;
    EXPECT_TRUE(told);

    soldier->SetState(AIStateDefault, SubstateDefaultOnPost);
    // Set after the change of state, so that the 0 expected below comes from the check. A walking
    // substate would have made it 3.
    soldier->movementValueB = 2;
    soldier->PeriodicCheck(64);
    EXPECT_EQ(soldier->movementValueB, 0u);
}

// The reaction time shrinks with skill, doubles for the enemy at the easy and hard levels, and is
// short for the player's soldiers when the level is left on foot.
TEST_F(AISoldierOperations, ReactionTimesBySkillDifficultyAndSide)
{
    struct Case
    {
        u16 skill, frames;
        u8 difficulty;
        u16 side;
        u8 leaving;
        u32 ticks;
    };
    // The ticks are (100 - skill) * frames / 100, doubled where the rule applies, plus one. Skill
    // 60 with 100 frames gives 40 + 1 = 41, and doubled 80 + 1 = 81, so the one is added after the
    // doubling. Side 1 is the enemy and difficulty 1 the level without doubling. Skill 130 gives 1
    // like skill 100, so the result does not go below zero before the one is added.
    const Case cases[] = {
        {60, 100, 1, 1, 0, 41}, {60, 100, 0, 1, 0, 81}, {60, 100, 2, 1, 0, 81}, {60, 50, 1, 1, 0, 21},
        {60, 100, 0, 0, 0, 41}, {60, 100, 1, 0, 1, 3},  {60, 100, 1, 1, 1, 41}, {100, 100, 0, 1, 0, 1},
        {0, 10, 1, 1, 0, 11},   {130, 100, 1, 1, 0, 1},
    };
    // The difficulty belongs to the current player profile, which is shared, so it is kept here
    // and put back after the loop.
    const u8 savedDifficulty = TFPlayerProfileManager::Current().difficulty;
    for (const Case& c : cases)
    {
        TestSoldier* soldier = AddSoldier(400, 400, c.side);
        soldier->row.values3To7[1] = c.skill;
        TFPlayerProfileManager::Current().difficulty = c.difficulty;
        engine->levelFlag = c.leaving;
        soldier->SetReactionTimer(c.frames);
        const auto& last = *soldier->eventHistory.GetAt(soldier->eventHistory.GetCount() - 1);
        EXPECT_EQ(last.kind, u32(TFArtificialIntelligence::HistoryTimer));
        EXPECT_EQ(last.value, c.ticks) << c.skill << " " << c.frames << " " << int(c.difficulty) << " side "
                                       << c.side << " leaving " << int(c.leaving);
    }
    engine->levelFlag = 0;
    TFPlayerProfileManager::Current().difficulty = savedDifficulty;
}

// The temptation predicate as a whole table: each row a soldier and the kinds (bit k = kind k)
// that hold for him.
TEST_F(AISoldierOperations, TemptationsByKindDrinkPlaceCourageAndProfile)
{
    struct Case
    {
        const char* what;
        std::function<void(TestSoldier&)> make;
        // Passed as the second argument of CheckTemptation; with 1 the building rows get back
        // kinds 0 and 12, which the place had ruled out.
        u8 ignorePlace;
        u32 kinds;
    };
    // Turns a list of kinds into the mask the loop below builds: bits({1, 12, 15}) is 2 + 4096 +
    // 32768 = 36866.
    auto bits = [](std::initializer_list<u32> kinds)
    {
        u32 mask = 0;
        for (u32 k : kinds)
            mask |= 1u << k;
        return mask;
    };
    // Three of these values sit just past a limit: 51, 50 and 2. The row "profile on the edges"
    // uses 50, 49 and 1 and gains only kind 13 over the plain soldier.
    auto fullProfile = [](TestSoldier& s)
    {
        s.row.value11 = 51;
        s.row.value22 = 1;
        s.row.value20 = 1;
        s.row.value21 = 1;
        s.row.values3To7[3] = 50; // column 6
        s.row.value23 = 2;
        s.row.flags = 0x10;
    };
    // Rows are best read against the plain soldier or against a neighbour that differs in one
    // value. Drink counts from 2, since 1 leaves the plain mask, and courage from 100, since 99
    // does the same.
    const Case cases[] = {
        {"plain soldier", [](TestSoldier&) {}, 0, bits({0, 2, 3, 4, 12, 15})},
        {"drunk", [](TestSoldier& s) { s.missionFlag = 2; }, 0, bits({1, 6, 7, 8, 9})},
        {"drunk, his profile ignored",
         [&](TestSoldier& s)
         {
             // With drink at 3 the full profile changes nothing: the mask equals that of the plain
             // drunk, so drink is decided before the profile.
             fullProfile(s);
             s.missionFlag = 3;
         },
         1, bits({1, 6, 7, 8, 9})},
        {"tipsy only", [](TestSoldier& s) { s.missionFlag = 1; }, 0, bits({0, 2, 3, 4, 12, 15})},
        {"full courage", [](TestSoldier& s) { s.courage = 100; }, 0, bits({1, 12, 15})},
        {"almost full courage", [](TestSoldier& s) { s.courage = 99; }, 0, bits({0, 2, 3, 4, 12, 15})},
        {"decided", [](TestSoldier& s) { s.decisionFlagB = 1; }, 0, bits({0, 1, 2, 3, 4, 12, 15})},
        {"tested in a fight", [](TestSoldier& s) { s.fightTestFlag = 1; }, 0, bits({0, 3, 4, 12, 15})},
        {"full profile", fullProfile, 0, bits({1, 2, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15})},
        {"full profile, full courage",
         [&](TestSoldier& s)
         {
             // Against the full profile alone, full courage takes away kinds 2 and 14 and leaves
             // the rest.
             fullProfile(s);
             s.courage = 100;
         },
         0, bits({1, 5, 6, 7, 8, 9, 10, 11, 13, 15})},
        {"profile on the edges",
         [](TestSoldier& s)
         {
             s.row.value11 = 50;
             s.row.values3To7[3] = 49;
             s.row.value23 = 1;
         },
         0, bits({0, 2, 3, 4, 12, 13, 15})},
        {"leads a patrol",
         [](TestSoldier& s)
         {
             s.row.values3To7[3] = 50;
             // He is put into his own group list, which is enough to make it non-empty; the loop
             // empties it after the row.
             s.groupListA.Append(TFElementHandle(&s));
         },
         0, bits({0, 2, 3, 4, 10, 11, 12, 15})},
        {"in a building", [](TestSoldier& s) { s.GetPlacement().sector->kind |= TF_SECTOR_BUILDING; }, 0,
         bits({2, 3, 4, 15})},
        {"in a building, place ignored",
         [](TestSoldier& s) { s.GetPlacement().sector->kind |= TF_SECTOR_BUILDING; }, 1,
         bits({0, 2, 3, 4, 12, 15})},
        {"in a building with a rich profile",
         [&](TestSoldier& s)
         {
             // The building overrides most of the profile: kinds 3 and 4 hold here although the
             // same profile fails them outdoors, and of the profile's own gains only kind 5
             // remains.
             fullProfile(s);
             s.GetPlacement().sector->kind |= TF_SECTOR_BUILDING;
         },
         0, bits({2, 3, 4, 5, 15})},
        {"out of the world", [](TestSoldier& s) { s.inWorld = false; }, 0, bits({2, 3, 4, 15})},
        {"worse reaction while wondering",
         [](TestSoldier& s)
         {
             s.SetState(AIStateWondering, SubstateWonderingLooking1);
             // A reaction of 5 against a latest event of 2 costs him kind 15 and no other. The
             // later row with 4 against 4 keeps it, so only a strictly greater reaction counts.
             s.reactionSeverity = 5;
             s.latestEventSeverity = 2;
         },
         0, bits({0, 2, 3, 4, 12})},
        {"worse reaction while seeking",
         [](TestSoldier& s)
         {
             s.SetState(AIStateSeeking, SubstateSeekingSeekPoint);
             s.reactionSeverity = 5;
             s.latestEventSeverity = 2;
         },
         0, bits({0, 2, 3, 4, 12})},
        {"worse reaction on a quiet duty",
         [](TestSoldier& s)
         {
             s.reactionSeverity = 5;
             s.latestEventSeverity = 2;
         },
         0, bits({0, 2, 3, 4, 12, 15})},
        {"worse reaction on a watchful duty",
         [](TestSoldier& s)
         {
             s.reactionSeverity = 5;
             s.latestEventSeverity = 2;
             // The one difference from the quiet duty above: with the default duty severity the
             // worse reaction is ignored, and with 3 it costs kind 15 as it does outside duty.
             s.dutySeverity = 3;
         },
         0, bits({0, 2, 3, 4, 12})},
        {"reaction matched",
         [](TestSoldier& s)
         {
             s.SetState(AIStateSeeking, SubstateSeekingSeekPoint);
             s.reactionSeverity = 4;
             s.latestEventSeverity = 4;
         },
         0, bits({0, 2, 3, 4, 12, 15})},
    };
    // The building rows change the sector the soldier stands on, which is the ground all the
    // soldiers share. Without putting its kind back after each row, every later row would be
    // tested indoors.
    const u32 groundKind = Ground()->kind;
    for (const Case& c : cases)
    {
        TestSoldier* soldier = AddSoldier(400, 400);
        c.make(*soldier);
        u32 kinds = 0;
        for (u32 kind = 0; kind < 16; ++kind)
            kinds |= soldier->CheckTemptation(kind, c.ignorePlace) ? 1u << kind : 0u;
        EXPECT_EQ(kinds, c.kinds) << c.what;
        // Kinds run from 0 to 15. One past the end must be refused even with the place ignored.
        EXPECT_FALSE(soldier->CheckTemptation(16, 1)) << c.what << ": no such kind";
        Ground()->kind = groundKind;
        soldier->groupListA.Clear();
    }
}

// A searcher passing an ambush point beside a bush behind a hedge 16 high, close to the bush:
// he looks over the hedge into its leaves, 32 above its foot, and counts it seen at once; a wall
// higher than his eye keeps the bush unseen.
TEST_F(AISoldierOperations, TheSearcherLooksIntoTheBushOverALowHedge)
{
    struct Case
    {
        float top;
        u32 value;
    };
    grid::Level level;
    grid::MotionArea meadow;
    meadow.polygon = grid::DemoRect(0, 0, 1279, 959);
    level.layers = {{meadow}};
    // The expected values are 2 for a bush seen and 1 for one in reach but hidden; 0, checked at
    // the end, is a bush he did not consider.
    const Case cases[] = {{16.0f, 2u}, {200.0f, 1u}};
    for (int i = 0; i < 2; ++i)
    {
        // The two setups stand at x 300 and 700. In each the bush is at y 400, the hedge covers y
        // 404 to 410 and the searcher stands at y 440, so he is 40 from his own bush and about 402
        // from the other. A look at the bush's foot from an eye of height h would cross the
        // hedge's near edge at h / 10, below 16 for any eye under 160, which is why the aim has to
        // be up in the leaves.
        const int16_t x = static_cast<int16_t>(300 + 400 * i);
        level.obstacles.push_back(grid::GridWriter::Prism(grid::DemoRect(x - 30, 404, x + 30, 410), cases[i].top));
        level.tactic.bushes.push_back({x, 400, 0, 0});
    }
    LoadGridLevel(level);
    std::vector<TestSoldier*> searchers;
    for (int i = 0; i < 2; ++i)
    {
        searchers.push_back(AddSoldier(300.0f + 400.0f * static_cast<float>(i), 440.0f));
        searchers.back()->row.values3To7[1] = 80; // skill
    }
    // Called once the bushes are loaded and the searchers exist. The assertions after it depend on
    // this order: two bushes in the shared list, and one value per bush in each searcher.
    TFArtificialIntelligence::SetUpLevel();
    ASSERT_EQ(TFTacticLists::Bushes().size(), 2u);
    for (int i = 0; i < 2; ++i)
    {
        TestSoldier* soldier = searchers[static_cast<size_t>(i)];
        ASSERT_EQ(soldier->bushValues.size(), 2u);
        soldier->SetState(AIStateSeeking, SubstateSeekingSeekPointPassedAmbushPointLeft);
        // A single evaluation has to settle the value; no later one is run that could raise it.
        soldier->EvaluateSituation();
        EXPECT_EQ(soldier->bushValues[static_cast<size_t>(i)], cases[i].value) << "hedge " << cases[i].top;
        EXPECT_EQ(soldier->bushValues[static_cast<size_t>(1 - i)], 0u) << "the other bush is out of reach";
    }
}

} // namespace
