// The soldier AI: its construction, settings record, start, state changes, periodic checks,
// bush checks and the small routines the soldier behaviours share.

#include "game/ai/TFArtificialMalignity.h"

#include "VXLibNG/ReportError.h"

#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFProfileManager.h"
#include "game/campaign/TFRandom.h"
#include "game/campaign/TFSoldierProfile.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFOrder.h"
#include "game/engine/TFEngine.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFBushMarker.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHikingGuide.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorKind.h"
#include "game/world/TFSeekPoint.h"
#include "game/world/TFTacticLists.h"
#include "VXLibNG/VXFile.h"

#include <algorithm>
#include <cmath>

namespace
{

bool InList(u32 value, std::initializer_list<u32> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

u8 SoldierDifficulty()
{
    return TFPlayerProfileManager::Current().difficulty;
}

bool LevelHasLeaveFlag()
{
    // Without an engine the flag counts as not set.
    const TFEngine* engine = TFEngine::GetInstance();
    return engine && engine->levelFlag;
}

} // namespace

// A new soldier is counted at alert level 0. The destructor takes him out of the counter for
// whatever level he has by then, so each change of level has to keep the counters in step.
TFArtificialMalignity::TFArtificialMalignity()
{
    state = AIStateDefault;
    classCode = 4;
    ++Global().alertCounters[0];
}

TFArtificialMalignity::~TFArtificialMalignity()
{
    u16* counters = Global().alertCounters;
    // The music level is read before the counter drops, so SwitchMusic gets the level from when
    // this soldier still counted. The test for a positive count keeps the unsigned counter from
    // wrapping round to 65535.
    const u32 before = GetMusicLevel();
    if (alertLevel <= 2 && counters[alertLevel] > 0)
    {
        --counters[alertLevel];
        SwitchMusic(before, 0);
    }
}

// Columns 3 to 7 sit in one array, so column 4 is entry 1. A missing profile or an unknown column
// reads as 0, which callers cannot tell from a stored 0.
u16 TFArtificialMalignity::GetProfileColumn(u32 column) const
{
    if (!profile)
        return 0;
    switch (column)
    {
    case 3: case 4: case 5: case 6: case 7:
        return profile->values3To7[column - 3];
    case 11:
        return profile->value11;
    case 20:
        return profile->value20;
    case 21:
        return profile->value21;
    case 22:
        return profile->value22;
    case 23:
        return profile->value23;
    default:
        return 0;
    }
}

u32 TFArtificialMalignity::GetRank() const
{
    return profile ? profile->rank : 0;
}

u16 TFArtificialMalignity::GetSeniority() const
{
    return GetProfileColumn(7);
}

// Reads a record of eight bytes: four for the index, two that are dropped, one for the mode and
// one for the last value. It returns 8, or 0 when any read fails. Members are assigned only after
// all four reads succeed, so a short record leaves them as they were.
u32 TFArtificialMalignity::SerializeSettings(VXFile* file)
{
    u32 index = 0;
    u16 unused = 0;
    u8 mode = 0;
    u8 drink = 0;
    if (file->Serialize(&index, 4) != VXFILE_OK || file->Serialize(&unused, 2) != VXFILE_OK ||
        file->Serialize(&mode, 1) != VXFILE_OK || file->Serialize(&drink, 1) != VXFILE_OK)
    {
        ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s", "settings record cut short");
        return 0;
    }
    profileIndex = index;
    const std::vector<TFSoldierProfile*>& table = TFProfileManager::GetInstance()->GetSoldiers();
    // An index past the end falls back to the first profile, while an empty table leaves null,
    // which GetProfileColumn and GetRank answer with 0. Note that profileIndex keeps the number as
    // read, even when the fallback was used.
    profile = table.empty() ? nullptr : index < table.size() ? table[index] : table.front();
    // The top bit is masked off, so a mode of 0x83 counts as 3 and gives class code 4. Other modes
    // keep the class code already there.
    switch (mode & 0x7F)
    {
    case 1:
        classCode = 1;
        break;
    case 2:
        classCode = 2;
        break;
    case 3:
        classCode = 4;
        break;
    default:
        break;
    }
    // PeriodicCheck counts this value down, and while it is 2 or more CheckTemptation answers from
    // a fixed list.
    missionFlag = drink;
    return 8;
}

// The order of steps matters here. The health is scaled before the initial action, which may set
// it to 0; the soldier is freed from obstacles before his route is tested for clearance, since
// that test uses his placement; and the walk starts only once the route is known.
void TFArtificialMalignity::PlaceAtStart()
{
    TFElementActorHuman& actor = Actor();
    TFEngine* engine = TFEngine::GetInstance();
    // Taken before the difficulty scaling below, so these hold the health the level gave him.
    startHealthA = startHealthB = static_cast<u8>(actor.GetHealth());
    const u16 side = actor.GetSide();
    if (actor.GetBow() && side == 0 && LevelHasLeaveFlag() && !actor.IsRider())
        actor.SetAmmunition(1, 3);
    startMark = 50;
    owner->RememberFacing();
    owner->ResetSightRange();
    ResolveGroupMembers();
    FormPatrolGroup();
    if (engine)
        for (TFElement* element : engine->allElements.items)
            if ((element->kind & 7) == ElementHuman && (element->kind & 31) != ElementCivilian && !IsSameSide(element))
                owner->AddDetectable(element, 0);
    if (side == 0)
        Global().sideFlags[0] = 1;
    else
    {
        Global().sideFlags[1] = 1;
        // Only side 1 is really scaled by GetProfileScaledValue. A health of 100 becomes 50 at
        // difficulty 0, stays 100 at 1 and becomes 150 at 2. VIPs keep the level's value.
        if (!actor.IsVIP())
            actor.SetHealth(static_cast<i16>(GetProfileScaledValue(static_cast<u16>(actor.GetHealth()), 0.5f, 1.5f,
                                                                   10000)),
                            0, 0);
    }
    // ApplyInitialAction stands first so that it runs in any case; behind the other two tests it
    // would be skipped for a locked or busy soldier. Those flags are then read after the action
    // has been applied.
    const bool mayGoOn = ApplyInitialAction() && !locked && !busyFlags;
    // A soldier the level placed inside an obstacle is moved to the nearest free ground.
    TFFastFindGrid* grid = engine ? &engine->grid : TFFastFindGrid::GetInstance();
    TFPositionInterface& placement = actor.GetPlacement();
    if (grid && placement.GetBoundingBox().Intersects(grid->GetMapBox()))
    {
        // The footprint is relative to the soldier, so his map point is added to place it on the
        // map before the grid tries to free it.
        VXGeoBoundingBox2D box = placement.GetFootprint(0) + VXGeoVector2D(placement.mapPoint.x, placement.mapPoint.y);
        if (grid->ExtractBoxFromObstaclesToward(box, placement.mapPoint, placement.layer))
        {
            // The grid has shifted the box, and its centre becomes the new map point: a box from
            // 90 to 110 on x puts him at 100.
            placement.SetMapPoint(VXGeoPoint2D((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f));
            placement.Validate();
            actor.SyncFromSprite();
        }
        else
        {
            // The footprint the grid could not free is shown among the engine's debug shapes.
            if (engine)
                engine->AddDebugBox(box);
            Report("NPC at position (%u, %u) stuck in obstacle, unable to find a good position for him.",
                   static_cast<unsigned>(static_cast<u16>(static_cast<i32>(placement.mapPoint.x))),
                   static_cast<unsigned>(static_cast<u16>(static_cast<i32>(placement.mapPoint.y))));
        }
    }
    owner->ResetViewDirection();
    // The route and the alert route are level data: a set the level does not have is a broken
    // level, reported as a wrong route assignment is, rather than a soldier silently off duty.
    const TFHikingGuide* guide = TFHikingGuide::GetInstance();
    // Without a guide, any id other than kNoSet is reported. Reporting does not stop the start;
    // the route is still assigned below.
    for (u16 id : missionValues)
        if (id != kNoSet && (!guide || id >= guide->GetSetCount()))
            ReportError(1, "TFartificialintelligence", __LINE__, "Assigned illegal path on point (%f,%f) !",
                        static_cast<double>(actor.x), static_cast<double>(actor.y));
    path.SetWayPointSetById(missionValues[0]);
    // A route the soldier's placement does not fit is replaced by the empty set. The count is then
    // asked again below, so he ends up with onPath at 0.
    if (WayPointCount() > 0 && grid && !path.CheckClearance(placement, *grid))
        path.SetWayPointSetById(kNoSet);
    if (WayPointCount() > 0)
    {
        onPath = 1;
        // Keeps the substate chosen by the initial action, before SetState replaces it with the
        // one for walking the route. If he may not go on, he keeps both his route and his initial
        // state.
        timerSubstate = substate;
        if (mayGoOn)
        {
            SetState(AIStateDefault, SubstateDefaultEnRoute);
            ReturnToDuty(0);
        }
    }
    else
        onPath = 0;
    bushValuesCleared = 1;
    // One value per bush, in the order of the bush list, which EvaluateSituation relies on when it
    // walks both by the same index.
    bushValues.assign(TFTacticLists::Bushes().size(), 0);
    bushValuesChanged = 1;
    startFrame = engine ? engine->GetTick() : 0;
}

// Works through unfinished business in a fixed order: the officer, the money, the place to return
// to, the ale, and then normal duty. The first item that applies sets a state and returns, and the
// rest wait for a later call. Bit 2 of the mode skips the officer, money and ale steps, but not
// the return to the patrol.
void TFArtificialMalignity::ReturnToDuty(u32 mode)
{
    owner->ClearDetectables(5);
    soughtActor.Clear();
    ClearSearchRecord();
    owner->LookAt(nullptr);
    blockedRetries = 0;
    const bool resume = !(mode & 2);
    if ((seekFlags & 0x10) && otherPerson.IsSet() && resume)
    {
        SetState(AIStateSeeking, SubstateSeekingSoldierReturnToOfficer);
        SetEmoticon(0);
        MoveNear(officerLocation, 40, 1);
        // If reachedPending is not set after MoveNear, the walk is left to run with a timer.
        // Otherwise the flag is used up here and the method goes on to the next item.
        if (!reachedPending)
        {
            SetAITimer(20);
            return;
        }
        reachedPending = 0;
    }
    if ((seekFlags & 0x08) && resume)
    {
        // Cleared before the attempt, so a failed run to the officer is not tried again on the
        // next return to duty.
        seekFlags = 0;
        if (RunToOfficer(seekTarget))
            return;
    }
    alertGiven = 0;
    seekFlags = 0;
    watchValue = 0;
    phalanxFlag = 0;
    otherPerson.Clear();
    reactionSeverity = dutySeverity;
    if (owner->GetDetectableCount(4) != 0)
        if (TFElement* watched = watchedElement.Get())
        {
            // The element goes into the check list before the watch is dropped, so he still has it
            // on record afterwards.
            checkList.AddUnique(TFElementHandle(watched));
            SetWatchedElement(nullptr);
        }
    // Money still lying about after a brawl: he goes for it first.
    if (substate >= SubstateWonderingMoneyReactionTime && substate <= SubstateWonderingLooting &&
        CheckTemptation(7, false) && resume)
    {
        TFElement* money = objectTarget.Get();
        if (!money || !IsOfficerFinishingBrawlNear(GetElementLocation(money, 0)))
            PruneMoneyList();
        if (!objectTarget.Get())
            objectTarget.Set(FindNearestMoney());
        if (TFElement* target = objectTarget.Get())
        {
            SetState(AIStateWondering, SubstateWonderingApproachingMoney);
            MoveNear(GetElementLocation(target, 0), 20, 0x200);
            SetAITimer(5);
            return;
        }
    }
    if (returnLocation.sector)
    {
        // Copied before the sector is cleared, because a null sector marks that there is no place
        // to return to. The place is used once; a soldier with an empty groupListA just drops it
        // and goes on.
        const TFMapLocation back = returnLocation;
        returnLocation.sector = nullptr;
        if (!groupListA.IsEmpty())
        {
            SetState(AIStateDefault, SubstateDefaultPatrolChiefReturnToPatrol);
            MoveTo(back, 0, 1.0f);
            return;
        }
    }
    if (!aleQueue.IsEmpty() && resume)
    {
        // The handle is copied before its entry is removed. If the object no longer exists, that
        // entry is gone and he goes on to normal duty, leaving other queued ale for a later call.
        TFElementHandle ale = *aleQueue.GetAt(0);
        aleQueue.RemoveAt(0);
        if (TFElement* object = ale.Get())
        {
            objectTarget = ale;
            causeElement = ale;
            SetState(AIStateWondering, SubstateWonderingApproachingAle);
            MoveNear(GetElementLocation(object, 0), 20, 0x200);
            // His present position is stored, so that the next call can send a soldier with a
            // patrol group back here.
            returnLocation = GetElementLocation(&Actor(), 0);
            SetAITimer(1);
            return;
        }
    }
    FormPatrolGroup();
    GoBackToDuty(mode);
}

// Everything up to the two assignments still sees the old state, and that is where links,
// reservations and search targets of the old state are released. Only then do the alert mode and
// level follow from the new state. Code that compares old with new has to stay above the
// assignments.
void TFArtificialMalignity::SetState(u32 newState, u32 newSubstate)
{
    const u8 attentive = alerted;
    AppendEventHistory(HistoryStateChange, static_cast<u16>(newSubstate));
    // Entering a state disarms the timer, so callers have to set their timer after this call and
    // not before it.
    timer0Armed = 0;
    if (state == AIStateMenacing && newState != AIStateMenacing)
        SetSleepingVictim(nullptr);
    // The first time he leaves the default state he changes to his alert route, if he has one. The
    // waypointSetPending flag keeps later changes of state from assigning it again and so starting
    // it over.
    if (state == AIStateDefault && newState != AIStateDefault && !waypointSetPending && missionValues[1] < kNoSet)
    {
        waypointSetPending = 1;
        path.SetWayPointSetById(missionValues[1]);
        onPath = 1;
    }
    TFElementActorHuman& actor = Actor();
    // The script is asked only when the substate really changes. It is told 100 plus the state
    // number and, up to the seeking state, the soldier himself; beyond that, his target person.
    if (newSubstate != substate && actor.IsScriptCallable())
    {
        const TFElement* about = newState <= AIStateSeeking ? &actor : personTarget.Get();
        actor.AskScriptFilter(TFElementHandle(about).GetWord(), 100 + newState);
    }
    if (state == AIStateSleeping && newState != AIStateSleeping)
        owner->SetViewMode(1);
    // Pairings and reservations are released on both sides, so no partner keeps a stale link.
    if (coveredArcher.IsSet() &&
        !InList(newSubstate, {SubstateAttackingProtectingWithShield, SubstateAttackingPhalanx,
                              SubstateAttackingRunningToPhalanx}))
    {
        SetCoveredArcher(nullptr);
        coveredArcher.Clear();
    }
    if (shieldBearer.IsSet() &&
        !InList(newSubstate,
                {SubstateAttackingBowShooting, SubstateAttackingBowLoading, SubstateAttackingBowAiming,
                 SubstateAttackingBowObserving, SubstateAttackingBowObservingLoading,
                 SubstateAttackingBowRunningBehindShieldBearer, SubstateAttackingBowCorrectingPosition}))
    {
        SetShieldBearer(nullptr);
        shieldBearer.Clear();
    }
    // If either neighbour is set and the new substate is not in this list, both are released. The
    // three shield and phalanx substates appear here as well as in the list for the covered
    // archer, so a soldier in a phalanx keeps both kinds of link.
    if ((leftNeighbour.IsSet() || rightNeighbour.IsSet()) &&
        !InList(newSubstate, {SubstateAttackingSwordFight, SubstateAttackingSwordFightSpecialStrike,
                              SubstateAttackingSwordFightParade, SubstateAttackingApproachingNewEnemy,
                              SubstateAttackingMovingAroundOldEnemy, SubstateAttackingSwordFightStepBack,
                              SubstateAttackingProtectingWithShield, SubstateAttackingPhalanx,
                              SubstateAttackingRunningToPhalanx}))
    {
        LinkLeftNeighbour(nullptr);
        LinkRightNeighbour(nullptr);
    }
    // Looking round and the shooting substates are in the list too, so an archer does not lose his
    // place between two shots.
    if ((archeryPoint || archerySector) &&
        !InList(newSubstate,
                {SubstateAttackingOverviewLookLeft, SubstateAttackingOverviewLookRight,
                 SubstateAttackingBowShooting, SubstateAttackingBowLoading, SubstateAttackingBowAiming,
                 SubstateAttackingBowObserving, SubstateAttackingBowObservingLoading,
                 SubstateAttackingArcherRunOnShootingPath,
                 SubstateAttackingArcherRunOnShootingPathFinalSprint,
                 SubstateAttackingArcherRunOnShootingPathTurn, SubstateAttackingArcherWaitOnAcheryPath,
                 SubstateAttackingArcherWaitOnAcheryPathBending}))
    {
        ReserveArcheryPoint(nullptr);
        ReserveArcherySector(nullptr);
    }
    if (state == AIStateSeeking && newState != AIStateSeeking)
    {
        owner->ClearDetectables(5);
        soughtActor.Clear();
    }
    state = newState;
    substate = newSubstate;
    // The alert mode of the actor and the alert level by the new state; a state beyond the
    // vocabulary keeps both (its number is no alert level).
    i32 mode = attentive;
    bool animate = false;
    u32 level = 0;
    switch (newState)
    {
    case AIStateSleeping:
    case AIStateDefault:
        break;
    case AIStateWondering:
        if (InList(newSubstate, {SubstateWonderingWatching, SubstateWonderingWatchingWhistling}) ||
            (newSubstate >= SubstateWonderingMoneyReactionTime && newSubstate <= SubstateWonderingLooting))
            mode = 1;
        level = newSubstate == SubstateWonderingUnderNet ? 0 : 1;
        break;
    case AIStateSeeking:
    case AIStateFleeing:
        level = 1;
        // In these talks with an officer the mode stays at the always-attentive value, but the
        // change is passed on with the second argument at 1.
        if (InList(newSubstate,
                   {SubstateSeekingSoldierCalledByOfficer, SubstateSeekingSoldierGoToOfficer,
                    SubstateSeekingSoldierGetInstructedByOfficer, SubstateSeekingSoldierReturnToOfficer,
                    SubstateSeekingSoldierGiveReportToOfficer, SubstateSeekingGroupGetInstructedByOfficer,
                    SubstateSeekingCharlySentToOfficer, SubstateSeekingCharlyGoToOfficer,
                    SubstateSeekingCharlyGoToOfficerSeen, SubstateSeekingCharlyGetLectureByOfficer,
                    SubstateSeekingCharlyGetLectureByOfficer2}))
            animate = true;
        else if (newSubstate == SubstateSeekingGotStopEvent)
            mode = -1;
        else if (!InList(newSubstate,
                         {SubstateSeekingLookingResurrectedCharly, SubstateSeekingHeardStepsPreReactionTime}))
            mode = 1;
        break;
    case AIStateAttacking:
        // A soldier too proud to attack gets alert mode 0, yet his alert level still becomes 2
        // like that of any other attacker.
        mode =
            InList(newSubstate, {SubstateAttackingTooProudToAttack, SubstateAttackingTooProudToAttackOverview,
                                 SubstateAttackingTooProudToAttackApproach})
                ? 0
                : 1;
        level = 2;
        break;
    case AIStateMenacing:
        mode = 1;
        level = 1;
        break;
    default:
        return;
    }
    if (mode >= 0)
        owner->SetAlertMode(static_cast<u8>(mode), animate ? 1 : 0);
    SetAlertLevel(level, 0);
}

void TFArtificialMalignity::PeriodicCheck(u8 phase)
{
    TFElementActorHuman& actor = Actor();
    // The substate ends with its action: once action 137 is no longer the current one, the event
    // is sent to move him on.
    if (substate == SubstateWonderingWaspInArmour && actor.GetCurrentActionCode() != 137)
        SendEvent(EventWaspAway);
    if (substate == SubstateFleeingFellHandRunToLeaveMap && actor.GetCurrentActionCode() == 161)
        RunToLeaveMap();
    // A fighting or observing soldier whose timer is not armed gets a new one, so that he does not
    // stand waiting for a timer that will never fire.
    if (!timer0Armed && !Global().enemiesFrozen &&
        (substate == SubstateAttackingSwordFight || substate == SubstateAttackingObserve))
        SetAITimer(10);
    // The random draw comes last, so it is made only for a soldier in the default state with an
    // order of code 0. One draw in twelve passes, and then only VIPs and officers have something
    // to say.
    if (state == AIStateDefault && actor.currentOrder && actor.currentOrder->code == 0 && TFRandom::Next() % 12 == 0)
    {
        if (actor.IsVIP() && GetRank() != RankOfficer)
            PlayRemark(RemarkGiveMeABattle, 0);
        else if (GetRank() == RankOfficer)
            PlayRemark(RemarkBunchOfIncompetents, 0);
    }
    TryCoverArcher(1);
    // Holds for phases 0, 64, 128 and 192.
    if (phase % 64 == 0)
        RecoverBlockedMove(phase);
    // Counts down by one at each phase 0. The hiccup needs a value above 20, so starting from 25
    // he can hiccup at most five times, at 25 down to 21, if he stays calm and awake.
    if (phase == 0 && missionFlag)
    {
        if (alertLevel == 0 && state != AIStateSleeping && missionFlag > 20)
            PlayRemark(RemarkNoDrinkingOnDutyHiccup, 0);
        --missionFlag;
    }
}

void TFArtificialMalignity::RecoverBlockedMove(u8)
{
    static const std::initializer_list<u32> moving = {
        7,   9,   13,  23,  42,  43,  46,  51,  54,  63,  72,  73,  76,  77,  79,  92,  94,  102, 107, 110, 111,
        121, 122, 125, 128, 134, 135, 141, 155, 156, 157, 168, 172, 173, 174, 181, 188, 193, 195, 198, 199, 204,
        207, 208, 209, 210, 220, 221, 222, 223, 224, 229, 230, 232, 236, 238, 239, 240, 241, 246, 250};
    // Outside the listed substates the movement value is reset, so nothing is carried over into
    // the next walk.
    if (!InList(substate, moving))
    {
        movementValueB = 0;
        return;
    }
    const u32 code = Actor().GetCurrentActionCode();
    // Only an action code of 161 or from 55 to 58 counts as a stalled walk; with any other code
    // the move is left alone.
    if (!(code == 161 || (code >= 55 && code <= 58)))
        return;
    RetryStalledMove();
}

// Works only from the plain post substate. The state change leaves that substate, so a second call
// returns false until he is back on post.
bool TFArtificialMalignity::TryIdleAction()
{
    const TFElementActorHuman& actor = Actor();
    if (substate != SubstateDefaultOnPost || (actor.currentOrder && actor.currentOrder->code == 1) || postLowState ||
        postStandState)
        return false;
    SetState(AIStateDefault, SubstateDefaultOnPostLookingSidewards);
    StopActing();
    PlayLookSequence(static_cast<u32>(TFRandom::Next() & 3));
    return true;
}

// Keeps one value per bush: 0 for not near, 1 for near but not yet seen, 2 for seen. Leaving a
// bush always puts it back to 0, so it can be checked again on the next visit.
void TFArtificialMalignity::EvaluateSituation()
{
    // The scaled skill is used, so difficulty matters: on side 1 a column 4 of 50 counts as 25 at
    // difficulty 0 and stops here, while at difficulty 1 it passes.
    if (GetSkillValue() <= 30)
        return;
    if (substate != SubstateSeekingSeekPoint && substate != SubstateSeekingSeekPointPassedAmbushPointLeft &&
        substate != SubstateSeekingSeekPointPassedAmbushPointRight)
    {
        // The flag saves refilling the list on every call while he is doing something else.
        if (!bushValuesCleared)
        {
            std::fill(bushValues.begin(), bushValues.end(), 0);
            bushValuesChanged = 1;
            bushValuesCleared = 1;
        }
        return;
    }
    if (substate == SubstateSeekingSeekPoint)
        return;
    const auto& bushes = TFTacticLists::Bushes();
    u32 unseen = 0;
    // Counted before the loop changes any value, so every bush handled in this call is judged by
    // the same number.
    for (size_t i = 0; i < bushes.size() && i < bushValues.size(); ++i)
        unseen += bushValues[i] == 1 ? 1 : 0;
    TFElementActorHuman& actor = Actor();
    const TFPositionInterface& placement = actor.GetPlacement();
    TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
    auto sightFree = [&](const TFBushMarker& bush)
    {
        if (!grid)
            return false;
        VXGeoVector3D eye;
        actor.GetEyePoint(eye);
        // The set-up lifted the bush's point onto its floor and 32 above it, into its leaves.
        return grid->IsLineOfSightFree(eye, bush.displayPoint, 2);
    };
    for (size_t i = 0; i < bushes.size() && i < bushValues.size(); ++i)
    {
        const TFBushMarker& bush = *bushes[i];
        u32& v = bushValues[i];
        const bool near = bush.sector == placement.sector && bush.sector &&
                          static_cast<u16>(bush.sector->layer) == placement.layer && bush.box.Contains(placement.mapPoint);
        if (v == 0 && near)
        {
            // A bush already in view when he comes near goes straight to 2 and never needs a look.
            // Only a hidden one becomes 1 and is checked once it comes into sight.
            v = sightFree(bush) ? 2 : 1;
            bushValuesCleared = 0;
            bushValuesChanged = 1;
        }
        else if (v == 1 && !near)
            v = 0, bushValuesChanged = 1;
        else if (v == 1 && sightFree(bush))
        {
            CheckBushInSight(static_cast<u32>(i), unseen > 1);
            // Marked as seen after the check, so one visit to a bush leads to one check only.
            v = 2;
            bushValuesChanged = 1;
        }
        else if (v == 2 && !near)
            v = 0, bushValuesChanged = 1;
    }
}

// A lone bush gets a look to one side at once. With several, the first only records its side in
// the substate and waits 3. If the next bush then lies on the opposite side, a single
// LookSequenceLeftThenRight covers both; if it lies on the same side, the same substate is set
// again and the wait starts over.
void TFArtificialMalignity::CheckBushInSight(u32 bush, bool several)
{
    const auto& bushes = TFTacticLists::Bushes();
    if (bush >= bushes.size())
        return;
    const TFMapLocation here = GetElementLocation(&Actor(), 0);
    const VXGeoVector2D toBush(bushes[bush]->point.x - here.x, bushes[bush]->point.y - here.y);
    const bool left = toBush.CrossProduct(GetFacingVector(&Actor()), 1.0f) > 0.0f;
    if (left)
    {
        if (substate == SubstateSeekingSeekPointPassedAmbushPointLeft || !several)
        {
            const u32 variant = substate == SubstateSeekingSeekPointPassedAmbushPointLeft
                                    ? LookSequenceLeftThenRight
                                    : LookSequenceRight;
            SetState(AIStateSeeking, SubstateSeekingSeekPointCheckingAmbushPoint);
            PlayLookSequence(variant);
        }
        else
        {
            SetState(AIStateSeeking, SubstateSeekingSeekPointPassedAmbushPointRight);
            SetAITimer(3);
        }
    }
    else if (substate == SubstateSeekingSeekPointPassedAmbushPointRight || !several)
    {
        const u32 variant = substate == SubstateSeekingSeekPointPassedAmbushPointRight
                                ? LookSequenceLeftThenRight
                                : LookSequenceLeft;
        SetState(AIStateSeeking, SubstateSeekingSeekPointCheckingAmbushPoint);
        PlayLookSequence(variant);
    }
    else
    {
        SetState(AIStateSeeking, SubstateSeekingSeekPointPassedAmbushPointLeft);
        SetAITimer(3);
    }
}

// The checks run from strongest to weakest: first the missionFlag, then the place, then the
// profile. Kinds are plain numbers passed by the caller, and an unknown one gives false.
bool TFArtificialMalignity::CheckTemptation(u32 kind, u8 ignorePlace)
{
    // From 2 upwards this value overrides all else: five kinds hold and the rest fail, whatever
    // the profile, courage or place.
    if (missionFlag >= 2)
        return InList(kind, {1, 6, 7, 8, 9});
    const TFElementActorHuman& actor = Actor();
    const TFSector* sector = actor.GetPlacement().sector;
    // In a building or outside the world, kinds 2, 3 and 4 hold at once, kinds 5 and 15 go on to
    // their normal test, and the rest fail. A non-zero ignorePlace skips this step.
    if (!ignorePlace && (!actor.inWorld || (sector && (sector->kind & TF_SECTOR_BUILDING))))
    {
        if (InList(kind, {2, 3, 4}))
            return true;
        if (kind != 5 && kind != 15)
            return false;
    }
    const bool bit4 = profile && (profile->flags & 0x10);
    const bool fullCourage = courage == 100;
    // Without a profile every column reads 0, so kinds 5 to 11, 13 and 14 fail, while 12 holds.
    switch (kind)
    {
    case 0:
    case 3:
    case 4:
        return !bit4 && !fullCourage;
    case 1:
        return decisionFlagB || bit4 || fullCourage;
    case 2:
        return fightTestFlag == 0 && !fullCourage;
    case 5:
        return GetProfileColumn(11) > 50;
    case 6:
        return GetProfileColumn(22) != 0;
    case 7:
    case 9:
        return GetProfileColumn(20) != 0;
    case 8:
        return GetProfileColumn(21) != 0;
    case 10:
    case 11:
        return GetProfileColumn(6) >= 50;
    case 12:
        // The opposite of kinds 10 and 11, except for a soldier with a patrol group: with a column
        // 6 of 60 and a non-empty groupListA, both 10 and 12 hold.
        return GetProfileColumn(6) < 50 || !groupListA.IsEmpty();
    case 13:
        return GetProfileColumn(23) != 0;
    case 14:
        return GetProfileColumn(23) >= 2 && !fullCourage;
    case 15:
        // An event at least as severe as his present threshold always counts. A weaker one is
        // refused while he is wondering or seeking, and otherwise counts only if his duty severity
        // is 0.
        if (reactionSeverity <= latestEventSeverity)
            return true;
        if (state == AIStateWondering || state == AIStateSeeking)
            return false;
        return dutySeverity == 0;
    default:
        return false;
    }
}

// Only side 1 is scaled, and only at difficulty 0 or 2. The result is cut down to a whole number,
// so 75 at a factor of 0.5 gives 37. The cap applies to scaled values only; a value returned
// unscaled may exceed it.
u16 TFArtificialMalignity::GetProfileScaledValue(u16 value, float factor0, float factor2, u16 cap) const
{
    if (Actor().GetSide() != 1)
        return value;
    const u8 difficulty = SoldierDifficulty();
    if (difficulty == 0)
        return static_cast<u16>(std::min<float>(cap, static_cast<float>(value) * factor0));
    if (difficulty == 2)
        return static_cast<u16>(std::min<float>(cap, static_cast<float>(value) * factor2));
    return value;
}

u16 TFArtificialMalignity::GetSkillValue() const
{
    // A column 4 of 60 on side 1 gives 30 at difficulty 0, 60 at 1, and 100 at 2, where the cap
    // cuts 120.
    return GetProfileScaledValue(GetProfileColumn(4), 0.5f, 2.0f, 100);
}

void TFArtificialMalignity::SetReactionTimer(u16 frames)
{
    const TFElementActorHuman& actor = Actor();
    // These soldiers react after a fixed 3, whatever their profile and the frames asked for.
    if (actor.GetSide() == 0 && LevelHasLeaveFlag() && !actor.IsRider())
    {
        SetAITimer(3);
        return;
    }
    const u8 difficulty = SoldierDifficulty();
    const double f = actor.GetSide() == 1 && (difficulty == 0 || difficulty == 2) ? 2.0 : 1.0;
    const double skill = static_cast<double>(std::max(0, 100 - static_cast<i32>(GetProfileColumn(4))));
    // In single precision 40% of 100 frames comes out a hair under 40 and loses a frame.
    SetAITimer(static_cast<u32>(1.0 + skill * 0.01 * static_cast<double>(frames) * f));
}

void TFArtificialMalignity::SetAlwaysAttentive(u8 on)
{
    // SetState takes this flag as its starting alert mode. Switching it off changes nothing at
    // once; the actor's mode follows with the next change of state.
    alerted = on;
    if (!on)
        return;
    owner->SetAlertMode(1, 0);
    // Raised only from a displayed level of 0, so a soldier already showing level 2 is not brought
    // down to 1.
    if (owner->displayedAlertLevel == 0 && Now() > 1)
        SetAlertLevel(1, 0);
}

void TFArtificialMalignity::OnCouldntReachBody()
{
    if (Actor().IsIncapacitated())
    {
        AddFlags(2);
        // Both marks are set before the event is sent, so that it finds him busy and is kept for
        // later.
        wasBusy = 1;
        SendEvent(EventCouldntReachPoint); // deferred while busy
        return;
    }
    switch (state)
    {
    case AIStateSeeking:
        StartSeeking(GetElementLocation(&Actor(), 0), 300, 0, 666);
        break;
    case AIStateAttacking:
        if (!Actor().links.empty())
        {
            SetState(AIStateAttacking, SubstateAttackingSwordFight);
            SetAITimer(20);
        }
        else
            ChooseNextEnemy(0);
        break;
    default:
        // The 2 makes ReturnToDuty skip the officer, the money and the ale.
        ReturnToDuty(2);
        break;
    }
}

void TFArtificialMalignity::ClearSearchRecord()
{
    searchRecord[0] = searchRecord[1] = searchRecord[2] = 0;
}

void TFArtificialMalignity::SwitchToAlertPath()
{
    if (missionValues[1] != kNoSet)
    {
        // Set here as well, so that SetState does not assign the same route again when he leaves
        // the default state.
        waypointSetPending = 1;
        path.SetWayPointSetById(missionValues[1]);
        onPath = 1;
    }
    // In any other state he carries on with what he is doing, and only the route is exchanged.
    if (state == AIStateDefault)
        ReturnToDuty(0);
}

// The old hero is released before the new one is bound, so passing the same hero again ends with
// the link in place. Null only releases, which is how SetState uses it when he stops menacing. A
// victim who is no hero is stored without a link back.
void TFArtificialMalignity::SetSleepingVictim(TFElement* victim)
{
    // The hero keeps the soldier standing over him, so that no second one comes to menace him.
    if (auto* old = dynamic_cast<TFElementActorPC*>(sleepingVictim.Get()))
        old->SetCaptor(nullptr);
    sleepingVictim.Set(victim);
    if (auto* pc = dynamic_cast<TFElementActorPC*>(victim))
        pc->SetCaptor(&Actor());
}
