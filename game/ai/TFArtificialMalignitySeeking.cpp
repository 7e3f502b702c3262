// The searching substates: heard steps, seek points and ambush points, just watching, bodies and
// nets, the arrow, the missing comrade's route and the combat alert.

#include "game/ai/TFArtificialMalignity.h"

#include "game/campaign/TFRandom.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFPositionInterface.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace soldier_seeking
{

// Drives a soldier's search as a state machine: each event is matched against the current
// substate, which may act, arm a timer and move to a later substate. AdvanceSearchSubstate takes
// the event first and hands substates it doesn't list to AdvanceBodySearchSubstate, which passes
// the rest to AdvanceRouteSearchSubstate. They share targetLocation, thirdPerson, soughtActor,
// currentSeekPoint and seekDirections, which must be set before the substates that read them are
// entered. FillSeekDirections, ApproachBeggar and IdentifyBeggar carry out single steps for the
// first method, the last two in that order with a timer between them.
u32 Coin(u32 a, u32 b)
{
    return TFRandom::Next() % 2 == 0 ? a : b;
}

} // namespace soldier_seeking
} // namespace

// The event must not be null, as its id is read at once. An event that the current substate
// doesn't expect is dropped without any change. The result is false on every path, including those
// through the two follow-up methods, so it tells the caller nothing about whether the event was
// used.
bool TFArtificialMalignity::AdvanceSearchSubstate(const TFStimulus* event)
{
    using soldier_seeking::Coin;
    const u32 id = event->eventId;
    TFElementActorHuman& actor = Actor();
    const u32 rank = GetRank();
    auto here = [&] { return GetElementLocation(&actor, 0); };
    auto search = [&](const TFMapLocation& place, u32 radius, u32 flags) { StartSeeking(place, radius, flags, 666); };
    // The next of the seek point's look directions, or the next point when none is left.
    auto lookOnOrGoOn = [&]
    {
        // This list is filled once on arrival at a seek point and used up from the front, one
        // direction per look. An empty list therefore means the point is finished.
        if (seekDirections.IsEmpty())
        {
            NextSeekPoint();
            return;
        }
        const u16 direction = *seekDirections.GetAt(0);
        seekDirections.RemoveAt(0);
        TurnToDirection(static_cast<u8>(direction), 0);
        missionMark = 0;
        SetState(AIStateSeeking, SubstateSeekingSeekPointWatching);
        SetAITimer(20);
    };
    switch (substate)
    {
    case SubstateSeekingHeardStepsReactionTime:
        if (id != EventTimer)
            break;
        // Only a plain soldier defers to an officer found at the noise. Other ranks, and a soldier
        // who finds none there, walk to the spot themselves.
        if (rank == RankSoldier && FindOfficerAt(targetLocation))
        {
            SetState(AIStateDefault, SubstateDefaultLookingOfficerForAdvice);
            SetAITimer(100);
            break;
        }
        SetState(AIStateSeeking, SubstateSeekingHeardSteps);
        MoveTo(targetLocation, 0, 1.0f);
        // The timer is a fallback for the walk. If the point isn't reached in 200 ticks, the next
        // substate takes EventTimer like an arrival and searches from wherever he stands by then.
        SetAITimer(200);
        break;
    case SubstateSeekingHeardSteps:
        if (id == EventReachPoint || id == EventTimer)
            search(here(), 0, 6);
        break;
    case SubstateSeekingSeekPoint:
        if (id != EventReachPoint || !currentSeekPoint)
            break;
        FillSeekDirections();
        // The list can be empty even for a point that has directions, because those behind the
        // soldier are left out. He then moves on without stopping to look.
        if (seekDirections.IsEmpty())
        {
            NextSeekPoint();
            break;
        }
        {
            const u16 direction = *seekDirections.GetAt(0);
            seekDirections.RemoveAt(0);
            SetState(AIStateSeeking, SubstateSeekingSeekPointWatching);
            TurnToDirection(static_cast<u8>(direction), 0);
            SetAITimer(20);
        }
        break;
    case SubstateSeekingSeekPointWatching:
        if (id == EventTimer)
        {
            SetState(AIStateSeeking, SubstateSeekingSeekPointWatchingSidewards);
            PlayLookSequence(Coin(LookSequenceLeftThenRight, LookSequenceRightThenLeft));
        }
        break;
    case SubstateSeekingSeekPointWatchingSidewards:
        if (id == EventDone || id == EventTimer)
            lookOnOrGoOn();
        break;
    case SubstateSeekingSeekPointPassedAmbushPointLeft:
    case SubstateSeekingSeekPointPassedAmbushPointRight:
        if (id == EventReachPoint)
        {
            SetState(AIStateSeeking, SubstateSeekingSeekPoint);
            // The arrival came while he was still passing the ambush point, so it is sent again
            // after the state change. SubstateSeekingSeekPoint then handles it as its own arrival
            // and fills the look directions.
            SendEventToSelf(EventReachPoint);
        }
        else if (id == EventTimer)
        {
            // The side is read from the current substate, so this must come before SetState below
            // replaces it.
            const u32 look = substate == SubstateSeekingSeekPointPassedAmbushPointLeft ? LookSequenceLeft
                                                                                       : LookSequenceRight;
            StopActing();
            SetState(AIStateSeeking, SubstateSeekingSeekPointCheckingAmbushPoint);
            PlayLookSequence(look);
        }
        break;
    case SubstateSeekingSeekPointCheckingAmbushPoint:
        if (id == EventDone)
        {
            SetState(AIStateSeeking, SubstateSeekingSeekPoint);
            // The look interrupted the walk, so the move to the same seek point is ordered again.
            // Bit 0x04 of seekFlags selects move mode 0 instead of 1.
            if (currentSeekPoint)
                MoveTo(currentSeekPoint->GetLocation(), (seekFlags & 0x04) ? 0 : 1, 1.0f);
        }
        break;
    case SubstateWonderingHeardWhistling:
        if (id == EventTimer)
        {
            TurnToward(targetLocation, -1, 0);
            SetState(AIStateWondering, SubstateWonderingWatchingWhistling);
            SetAITimer(60);
        }
        break;
    case SubstateWonderingWatchingWhistling:
        if (id == EventTimer)
            DecideOnWhistle();
        break;
    case SubstateSeekingSeekPointApproachingBeggar:
        if (id == EventReachPoint)
            ApproachBeggar();
        break;
    case SubstateSeekingSeekPointIdentifyingBeggar1:
        if (id == EventTimer)
            IdentifyBeggar();
        break;
    case SubstateSeekingSeekPointIdentifyingBeggar2:
        if (id == EventTimer)
            NextSeekPoint();
        break;
    case SubstateSeekingJustWatching:
        if (id == EventTimer)
        {
            SetState(AIStateSeeking, SubstateSeekingJustWatchingSidewards);
            PlayLookSequence(Coin(LookSequenceLeftThenRight, LookSequenceRightThenLeft));
        }
        break;
    case SubstateSeekingJustWatchingSidewards:
        if (id != EventDone)
            break;
        if (rank == RankSoldier)
            ReturnToDuty(0);
        else if (rank == RankOfficer)
            LookForSoldiers(1);
        break;
    case SubstateSeekingKnightWatchingTowerGuard:
        if (id == EventTimer)
            search(targetLocation, 300, 2);
        break;
    case SubstateSeekingHeardStepsPreReactionTime:
        if (id == EventTimer)
        {
            const TFMapLocation own = here();
            bool justWatch = false;
            // An officer stays and watches if groupListA has entries or the noise is more than 100
            // away on the map. Otherwise he goes on to the reaction that leads him there.
            if (rank == RankOfficer)
                justWatch = !groupListA.IsEmpty() ||
                            VXGeoVector2D(targetLocation.x - own.x, targetLocation.y - own.y).GetMaxNorm(1.0f) > 100.0f;
            else
                justWatch = !CheckTemptation(0, 0);
            SetEmoticon(2);
            if (justWatch)
            {
                SetState(AIStateSeeking, SubstateSeekingJustWatching);
                TurnToward(targetLocation, -1, 0);
                SetAITimer(60);
            }
            else
            {
                TurnToward(targetLocation, -1, 0);
                SetState(AIStateSeeking, SubstateSeekingHeardStepsReactionTime);
                SetAITimer(60);
            }
        }
        break;
    case SubstateSeekingGotStopEvent:
        if (id == EventTimer)
        {
            // The waypoint set from missionValues[1] is applied only once, as waypointSetPending
            // blocks a second pass. With kNoSet the current path is kept.
            if (!waypointSetPending && missionValues[1] != kNoSet)
            {
                waypointSetPending = 1;
                path.SetWayPointSetById(missionValues[1]);
                onPath = 1;
            }
            SetEmoticon(2);
            SetState(AIStateWondering, SubstateWonderingLooking1);
            SetAITimer(30);
        }
        break;
    default:
        return AdvanceBodySearchSubstate(event);
    }
    return false;
}

// Handles the substates about a body or a net. The person concerned is read from thirdPerson anew
// on each event, so human may have become null since the last one, and the branches below test it
// before using it.
bool TFArtificialMalignity::AdvanceBodySearchSubstate(const TFStimulus* event)
{
    const u32 id = event->eventId;
    TFElementActorHuman& actor = Actor();
    const u32 rank = GetRank();
    const TFMapLocation own = GetElementLocation(&actor, 0);
    TFElement* body = thirdPerson.Get();
    TFElementActorHuman* human = HumanOf(body);
    switch (substate)
    {
    case SubstateSeekingBodyReactionTime:
        if (id != EventTimer)
            break;
        if (rank == RankSoldier)
        {
            // A soldier first looks for an officer who doesn't yet know of this body and turns to
            // him for advice. Without one he goes to the body himself.
            if (TFElement* officer = FindOfficerNotAware(body))
            {
                LookAtActor(officer, 0);
                SetState(AIStateDefault, SubstateDefaultLookingOfficerForAdvice);
                SetEmoticon(2);
                SetAITimer(100);
            }
            else
                StartSeekingBody(body);
        }
        else if (rank == RankOfficer && body && GetDistanceTo(body) > 150.0f && CheckTemptation(12, 0))
            LookForSoldiers(2);
        else
            StartSeekingBody(body);
        break;
    case SubstateSeekingBody:
        if (id == EventReachPoint)
        {
            SetEmoticon(3);
            if (!human)
            {
                ReturnToDuty(0);
                break;
            }
            const VXGeoVector3D& a = actor.GetPlacement().worldPoint;
            const VXGeoVector3D& b = human->GetPlacement().worldPoint;
            // The distance is the largest difference on a single axis, not the straight line.
            // Offsets of 40, 55 and 10 give 55, which counts as beside the body; 70, 5 and 0 give
            // 70, which means it is no longer here.
            const float d = std::max({std::fabs(b.x - a.x), std::fabs(b.y - a.y), std::fabs(b.z - a.z)});
            if (d > 60.0f)
            {
                // Another known body takes precedence. Only when there is none does he call the
                // group, if he is an officer, or search a radius of 300 around himself.
                if (SeekNextBody())
                    break;
                if (TFElementActorHuman::IsDown(human) || human->IsDead())
                    owner->AddDetectable(human, 1);
                SetEmoticon(2);
                if (rank == RankOfficer && CallGroup(own, 0))
                    break;
                StartSeeking(own, 300, seekFlags | 2, 666);
            }
            else if (actor.IsRider() || human->IsDead())
            {
                SetState(AIStateSeeking, SubstateSeekingBodyLookingDeadBody);
                otherHumans.Append(TFElementHandle(human));
                SetAITimer(50);
                SetEmoticon(3);
            }
            else if (human->GetPosture() == 18 || (Of(human) && Of(human)->substate == SubstateSleepingUnconscious))
            {
                PlayRemark(RemarkGetUp, 0);
                SetState(AIStateSeeking, SubstateSeekingBodyAwakeningSleeper);
                StopActing();
                if (TFSequenceManager* manager = Manager())
                    manager->LaunchElement(new TFSequenceElementTarget(1, 75, &actor, human));
                SetAITimer(50);
                SetEmoticon(0);
            }
            else
                ReturnToDuty(0);
        }
        else if (id == EventTimer)
        {
            // While he walks, this check repeats every 10 ticks. Seeing the person alive and on
            // his feet ends the errand before arrival.
            if (human && !human->IsDead() && !TFElementActorHuman::IsDown(human) && SeesElement(human))
                ReturnToDuty(0);
            else
                SetAITimer(10);
        }
        break;
    case SubstateSeekingNet:
        if (id == EventReachPoint)
        {
            if (!human || human->netCount == 0)
                ReturnToDuty(0);
            else if (actor.IsRider())
                StartSeeking(own, 300, 32, 666);
            else
            {
                SetState(AIStateSeeking, SubstateSeekingTakingNet);
                TFElement* net = objectTarget.Get();
                if (net && net->inWorld)
                {
                    StopActing();
                    if (TFSequenceManager* manager = Manager())
                    {
                        // Four bends down to the net, then the pick-up. The bends are the pick-up's
                        // own: only its end is heard, or the first bend's would send him back to
                        // the net before his hands ever reached it.
                        auto* sequence = new TFSequence();
                        for (u16 level = 1; level <= 4; ++level)
                            (new TFSequenceElementTarget(level, 85, &actor, nullptr))->AddToSequence(sequence);
                        // The pick-up is created before the loop that needs it as parent, but
                        // added to the sequence only afterwards. Added earlier, it would be among
                        // the elements and become its own parent. Level 5 places it after the
                        // bends at levels 1 to 4.
                        auto* pickUp = new TFSequenceElementTarget(5, 84, &actor, net);
                        for (TFSequenceElement* bend : sequence->elements)
                            bend->parent = pickUp;
                        pickUp->AddToSequence(sequence);
                        manager->Launch(sequence);
                    }
                    SetEmoticon(0);
                }
            }
        }
        else if (id == EventTimer)
        {
            if (!human || (human->netCount == 0 && SeesElement(human)))
                ReturnToDuty(0);
            else
                SetAITimer(10);
        }
        break;
    case SubstateSeekingTakingNet:
        if (id != EventDone)
            break;
        // One pick-up may not free the person, so he goes back for as long as netCount is above
        // zero. Once it is zero, somebody dead or down is treated as a body, and anyone else needs
        // no more help.
        if (human && human->netCount != 0)
            StartSeekingNet(human);
        else if (human && (human->IsDead() || TFElementActorHuman::IsDown(human)))
            StartSeekingBody(human);
        else
            ReturnToDuty(0);
        break;
    case SubstateSeekingBodyLookingDeadBody:
        if (id != EventTimer)
            break;
        if (actor.IsRider())
        {
            StartSeeking(own, 300, 32, 666);
            break;
        }
        // The flag makes him say the remark once, not again at each further body while it stays
        // set.
        if (!seekFlagA)
        {
            seekFlagA = 1;
            PlayRemark(RemarkHeIsDead, 0);
        }
        // With more bodies to visit, the find is only recorded as alert level 4 at this spot, and
        // the reaction waits. At the last body he acts at once.
        if (SeekNextBody())
            reconReport.RaiseAlertPoint(4, own);
        else
            ActOnBodyFound(own, 0);
        break;
    case SubstateSeekingBodyAwakeningSleeper:
        if (id == EventTimer && !SeekNextBody())
        {
            // Level 4 shows that a dead body was reported earlier. If he finds a dead man, then
            // wakes a sleeper and has no body left, he still reacts here, at the reported location
            // and not at the sleeper's.
            if (reconReport.level == 4)
                ActOnBodyFound(reconReport.location, 0);
            else
                ReturnToDuty(0);
        }
        break;
    default:
        return AdvanceRouteSearchSubstate(event);
    }
    return false;
}

// The end of the chain: a substate not listed here ignores the event.
bool TFArtificialMalignity::AdvanceRouteSearchSubstate(const TFStimulus* event)
{
    const u32 id = event->eventId;
    TFElementActorHuman& actor = Actor();
    const u32 rank = GetRank();
    switch (substate)
    {
    case SubstateSeekingArrowReactionTime:
        if (id == EventTimer)
        {
            PlayRemark(RemarkWhatThe, 0);
            SetState(AIStateSeeking, SubstateSeekingArrow);
            MoveTo(targetLocation, 1, 1.0f);
            CallLookThere(targetLocation, 100);
            SetAITimer(200);
        }
        break;
    case SubstateSeekingArrow:
        if (id == EventReachPoint || id == EventTimer)
            StartSeeking(GetElementLocation(&actor, 0), 0, rank == RankSoldier ? 14 : 6, 666);
        break;
    case SubstateSeekingArrowJustWatching:
        if (id == EventTimer)
            PlayRemark(RemarkWhatThe, 0x100);
        else if (id == EventMyTalk1 && !CallGroup(targetLocation, 18))
            ReturnToDuty(0);
        break;
    case SubstateSeekingCharly:
        if (id != EventReachPoint)
            break;
        // The front entry is the point just reached. The check is needed because erasing from an
        // empty container is undefined.
        if (!patrolLocations.empty())
            patrolLocations.erase(patrolLocations.begin());
        if (patrolLocations.empty())
        {
            if (watchedElement.Get())
            {
                SetState(AIStateSeeking, SubstateSeekingCharlyWatching);
                PlayLookSequence(LookSequenceLeftThenRight);
            }
            else
                ReturnToDuty(0);
        }
        else
            MoveTo(*patrolLocations.front(), patrolLocations.size() == 1 ? 1 : 0x401, 1.0f);
        break;
    case SubstateSeekingCharlyWatching:
        if (id == EventDone)
            GiveUpSearch();
        break;
    case SubstateSeekingDetectedCharly:
        if (id != EventTimer)
            break;
        reconReport.flag = 1;
        if (rank == RankOfficer && !npcsA.IsEmpty())
        {
            SetState(resumeState, resumeSubstate);
            // The short timer gives the resumed substate an EventTimer soon, so it carries on from
            // where it was left.
            SetAITimer(10);
        }
        else
            ReturnToDuty(0);
        break;
    case SubstateSeekingLookingResurrectedCharly:
        if (id == EventTimer)
            ReturnToDuty(0);
        break;
    // The officer looking round for a soldier to instruct: three looks, turning on between them.
    case SubstateSeekingOfficerLookingForSoldiers1:
    case SubstateSeekingOfficerLookingForSoldiers2:
    case SubstateSeekingOfficerLookingForSoldiers3:
        if (id == EventTimer)
        {
            // Adding one relies on the enum order: each looking substate must be followed directly
            // by its Sidewards one, and that by the next look. Inserting a value between them
            // would break the round.
            SetState(AIStateSeeking, substate + 1);
            PlayLookSequence(soldier_seeking::Coin(LookSequenceLeftThenRight, LookSequenceRightThenLeft));
        }
        break;
    case SubstateSeekingOfficerLookingForSoldiers1Sidewards:
    case SubstateSeekingOfficerLookingForSoldiers2Sidewards:
        if (id == EventDone)
        {
            SetState(AIStateSeeking, substate + 1);
            // Five of sixteen steps is 112.5 degrees, so the three looks spread around the circle.
            // The remainder wraps the sum: from direction 14, 14 + 5 = 19 gives 3.
            TurnToDirection(static_cast<u8>(((actor.GetPlacement().direction & 15) + 5) % 16), 0);
            SetAITimer(30);
        }
        break;
    case SubstateSeekingOfficerLookingForSoldiers3Sidewards:
        if (id == EventDone)
            ReturnToDuty(0);
        break;
    case SubstateSeekingCombatAlertReactionTime:
        if (id == EventTimer)
        {
            SetState(AIStateSeeking, SubstateSeekingCombatAlert);
            MoveNear(targetLocation, 50, 1);
        }
        break;
    case SubstateSeekingCombatAlert:
        if (id == EventReachPoint)
            StartSeeking(targetLocation, 300, 0, 666);
        break;
    default:
        break;
    }
    return false;
}

// Rebuilds the list of look directions for the current seek point, in random order and without
// those behind the soldier. It depends on his facing at arrival, so it must run before he turns to
// the first one.
void TFArtificialMalignity::FillSeekDirections()
{
    seekDirections.Clear();
    if (!currentSeekPoint)
        return;
    const u32 facing = Actor().GetPlacement().direction & 15;
    i32 taken = 0;
    for (u16 direction : currentSeekPoint->directions)
    {
        // Adding 16 keeps the unsigned subtraction from going below zero, and flipping bit 8 turns
        // the relative direction by half a circle. Facing 4, direction 12 gives 8 and then 0,
        // while 11 gives 15 and 13 gives 1, so all three are skipped. Direction 4, straight ahead,
        // gives 8 and is kept.
        const u32 r = ((direction + 16u - facing) % 16u) ^ 8u;
        if (r == 0 || r == 1 || r == 15)
            continue; // behind the soldier
        ++taken;
        // As taken already counts this entry, the position runs from 0 to the current list length,
        // the end included. That makes each order equally likely, apart from the slight bias of
        // the remainder.
        seekDirections.InsertAt(direction, static_cast<i32>(TFRandom::Next() % static_cast<u32>(taken)));
    }
}

void TFArtificialMalignity::ApproachBeggar()
{
    TFElementActorHuman& actor = Actor();
    TFElement* suspect = soughtActor.Get();
    if (!suspect)
    {
        NextSeekPoint();
        return;
    }
    // He may have moved away while the soldier was walking up. At 100 or more the check is dropped
    // and the search goes on.
    if (GetDistanceTo(suspect) >= 100.0f)
    {
        NextSeekPoint();
        return;
    }
    StopActing();
    SetState(AIStateSeeking, SubstateSeekingSeekPointIdentifyingBeggar1);
    PlayRemark(RemarkCheck, 0);
    const bool bow = actor.GetBow() != nullptr;
    if (TFSequenceManager* manager = Manager())
    {
        auto* sequence = new TFSequence();
        auto* turn = new TFSequenceElementGeneric(1, 28, &actor);
        const VXGeoPoint2D from = actor.GetPlacement().mapPoint, to = suspect->GetPlacement().mapPoint;
        turn->SetParamByte(0, static_cast<u8>(VXGeoVector2D(to.x - from.x, to.y - from.y).GetDirection16(kIso)));
        turn->AddToSequence(sequence);
        (new TFSequenceElement(2, bow ? 29u : 138u, &actor))->AddToSequence(sequence);
        manager->Launch(sequence);
    }
    const bool npc = (suspect->kind & 15) == 4;
    // The timer alone leads on to IdentifyBeggar, since the waiting substate ignores the end of
    // the sequence. It is set even without a manager, so the check can't stall. Without a bow the
    // wait is 30; with one it is 50 for kind 4 and 100 for others.
    SetAITimer(!bow ? 30 : (npc ? 50 : 100));
}

// Settles the check when the timer runs out. The suspect is fetched again because the handle may
// have become empty during the wait, in which case the search simply continues.
void TFArtificialMalignity::IdentifyBeggar()
{
    TFElement* suspect = soughtActor.Get();
    if (!suspect)
    {
        NextSeekPoint();
        return;
    }
    if ((suspect->kind & 15) == 4)
    {
        // A true beggar: he shows himself and pleads.
        if (TFSequenceManager* manager = Manager())
            manager->LaunchElement(new TFSequenceElement(1, 143, suspect));
        if (TFArtificialIntelligence* mind = Of(suspect))
            mind->PlayRemark(RemarkThereThere, 0);
        SetState(AIStateSeeking, SubstateSeekingSeekPointIdentifyingBeggar2);
        SetAITimer(50);
        return;
    }
    // A hero in disguise.
    personTarget.Set(suspect);
    seenEnemies.Clear();
    // The list is emptied first, so the unmasked hero is the only known enemy when the fight
    // begins.
    seenEnemies.AddUnique(TFElementHandle(suspect));
    if (!Actor().GetBow())
    {
        EnterSwordFight();
        return;
    }
    if (TFSequenceManager* manager = Manager())
        manager->LaunchElement(new TFSequenceElement(1, 98, suspect));
    SetState(AIStateAttacking, SubstateAttackingBowShooting);
    // The turn uses personTarget, which was set above and has to be in place before this branch.
    LaunchTurnToward(personTarget.Get());
}
