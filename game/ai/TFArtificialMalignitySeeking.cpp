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

u32 Coin(u32 a, u32 b)
{
    return TFRandom::Next() % 2 == 0 ? a : b;
}

} // namespace soldier_seeking
} // namespace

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
        if (seekDirections.IsEmpty())
        {
            NextSeekPoint();
            return;
        }
        const u16 direction = *seekDirections.GetAt(0);
        seekDirections.RemoveAt(0);
        TurnToDirection(static_cast<u8>(direction), 0);
        missionMark = 0;
        SetState(AIStateSeeking, 74);
        SetAITimer(20);
    };
    switch (substate)
    {
    case 71:
        if (id != EventTimer)
            break;
        if (rank == 0 && FindOfficerAt(targetLocation))
        {
            SetState(AIStateDefault, 18);
            SetAITimer(100);
            break;
        }
        SetState(AIStateSeeking, 72);
        MoveTo(targetLocation, 0, 1.0f);
        SetAITimer(200);
        break;
    case 72:
        if (id == EventReachPoint || id == EventTimer)
            search(here(), 0, 6);
        break;
    case 73:
        if (id != EventReachPoint || !currentSeekPoint)
            break;
        FillSeekDirections();
        if (seekDirections.IsEmpty())
        {
            NextSeekPoint();
            break;
        }
        {
            const u16 direction = *seekDirections.GetAt(0);
            seekDirections.RemoveAt(0);
            SetState(AIStateSeeking, 74);
            TurnToDirection(static_cast<u8>(direction), 0);
            SetAITimer(20);
        }
        break;
    case 74:
        if (id == EventTimer)
        {
            SetState(AIStateSeeking, 75);
            PlayLookSequence(Coin(2, 3));
        }
        break;
    case 75:
        if (id == EventDone || id == EventTimer)
            lookOnOrGoOn();
        break;
    case 76:
    case 77:
        if (id == EventReachPoint)
        {
            SetState(AIStateSeeking, 73);
            SendEventToSelf(EventReachPoint);
        }
        else if (id == EventTimer)
        {
            const u32 look = substate == 76 ? 0 : 1;
            StopActing();
            SetState(AIStateSeeking, 78);
            PlayLookSequence(look);
        }
        break;
    case 78:
        if (id == EventDone)
        {
            SetState(AIStateSeeking, 73);
            if (currentSeekPoint)
                MoveTo(currentSeekPoint->GetLocation(), (seekFlags & 0x04) ? 0 : 1, 1.0f);
        }
        break;
    case 66:
        if (id == EventTimer)
        {
            TurnToward(targetLocation, -1, 0);
            SetState(AIStateWondering, 67);
            SetAITimer(60);
        }
        break;
    case 67:
        if (id == EventTimer)
            DecideOnWhistle();
        break;
    case 79:
        if (id == EventReachPoint)
            ApproachBeggar();
        break;
    case 80:
        if (id == EventTimer)
            IdentifyBeggar();
        break;
    case 81:
        if (id == EventTimer)
            NextSeekPoint();
        break;
    case 82:
        if (id == EventTimer)
        {
            SetState(AIStateSeeking, 83);
            PlayLookSequence(Coin(2, 3));
        }
        break;
    case 83:
        if (id != EventDone)
            break;
        if (rank == 0)
            ReturnToDuty(0);
        else if (rank == 1)
            LookForSoldiers(1);
        break;
    case 84:
        if (id == EventTimer)
            search(targetLocation, 300, 2);
        break;
    case 248:
        if (id == EventTimer)
        {
            const TFMapLocation own = here();
            bool justWatch = false;
            if (rank == 1)
                justWatch = !groupListA.IsEmpty() ||
                            VXGeoVector2D(targetLocation.x - own.x, targetLocation.y - own.y).GetMaxNorm(1.0f) > 100.0f;
            else
                justWatch = !CheckTemptation(0, 0);
            SetEmoticon(2);
            if (justWatch)
            {
                SetState(AIStateSeeking, 82);
                TurnToward(targetLocation, -1, 0);
                SetAITimer(60);
            }
            else
            {
                TurnToward(targetLocation, -1, 0);
                SetState(AIStateSeeking, 71);
                SetAITimer(60);
            }
        }
        break;
    case 252:
        if (id == EventTimer)
        {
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
    case 109:
        if (id != EventTimer)
            break;
        if (rank == 0)
        {
            if (TFElement* officer = FindOfficerNotAware(body))
            {
                LookAtActor(officer, 0);
                SetState(AIStateDefault, 18);
                SetEmoticon(2);
                SetAITimer(100);
            }
            else
                StartSeekingBody(body);
        }
        else if (rank == 1 && body && GetDistanceTo(body) > 150.0f && CheckTemptation(12, 0))
            LookForSoldiers(2);
        else
            StartSeekingBody(body);
        break;
    case 110:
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
            const float d = std::max({std::fabs(b.x - a.x), std::fabs(b.y - a.y), std::fabs(b.z - a.z)});
            if (d > 60.0f)
            {
                if (SeekNextBody())
                    break;
                if (TFElementActorHuman::IsDown(human) || human->IsDead())
                    owner->AddDetectable(human, 1);
                SetEmoticon(2);
                if (rank == 1 && CallGroup(own, 0))
                    break;
                StartSeeking(own, 300, seekFlags | 2, 666);
            }
            else if (actor.IsRider() || human->IsDead())
            {
                SetState(AIStateSeeking, 113);
                otherHumans.Append(TFElementHandle(human));
                SetAITimer(50);
                SetEmoticon(3);
            }
            else if (human->GetPosture() == 18 || (Of(human) && Of(human)->substate == SubstateSleepingUnconscious))
            {
                PlayRemark(1, 0);
                SetState(AIStateSeeking, 114);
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
            if (human && !human->IsDead() && !TFElementActorHuman::IsDown(human) && SeesElement(human))
                ReturnToDuty(0);
            else
                SetAITimer(10);
        }
        break;
    case 111:
        if (id == EventReachPoint)
        {
            if (!human || human->netCount == 0)
                ReturnToDuty(0);
            else if (actor.IsRider())
                StartSeeking(own, 300, 32, 666);
            else
            {
                SetState(AIStateSeeking, 112);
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
    case 112:
        if (id != EventDone)
            break;
        if (human && human->netCount != 0)
            StartSeekingNet(human);
        else if (human && (human->IsDead() || TFElementActorHuman::IsDown(human)))
            StartSeekingBody(human);
        else
            ReturnToDuty(0);
        break;
    case 113:
        if (id != EventTimer)
            break;
        if (actor.IsRider())
        {
            StartSeeking(own, 300, 32, 666);
            break;
        }
        if (!seekFlagA)
        {
            seekFlagA = 1;
            PlayRemark(2, 0);
        }
        if (SeekNextBody())
            reconReport.RaiseAlertPoint(4, own);
        else
            ActOnBodyFound(own, 0);
        break;
    case 114:
        if (id == EventTimer && !SeekNextBody())
        {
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

bool TFArtificialMalignity::AdvanceRouteSearchSubstate(const TFStimulus* event)
{
    const u32 id = event->eventId;
    TFElementActorHuman& actor = Actor();
    const u32 rank = GetRank();
    switch (substate)
    {
    case 124:
        if (id == EventTimer)
        {
            PlayRemark(28, 0);
            SetState(AIStateSeeking, 125);
            MoveTo(targetLocation, 1, 1.0f);
            CallLookThere(targetLocation, 100);
            SetAITimer(200);
        }
        break;
    case 125:
        if (id == EventReachPoint || id == EventTimer)
            StartSeeking(GetElementLocation(&actor, 0), 0, rank == 0 ? 14 : 6, 666);
        break;
    case 126:
        if (id == EventTimer)
            PlayRemark(28, 0x100);
        else if (id == EventMyTalk1 && !CallGroup(targetLocation, 18))
            ReturnToDuty(0);
        break;
    case 128:
        if (id != EventReachPoint)
            break;
        if (!patrolLocations.empty())
            patrolLocations.erase(patrolLocations.begin());
        if (patrolLocations.empty())
        {
            if (watchedElement.Get())
            {
                SetState(AIStateSeeking, 129);
                PlayLookSequence(2);
            }
            else
                ReturnToDuty(0);
        }
        else
            MoveTo(*patrolLocations.front(), patrolLocations.size() == 1 ? 1 : 0x401, 1.0f);
        break;
    case 129:
        if (id == EventDone)
            GiveUpSearch();
        break;
    case 130:
        if (id != EventTimer)
            break;
        reconReport.flag = 1;
        if (rank == 1 && !npcsA.IsEmpty())
        {
            SetState(resumeState, resumeSubstate);
            SetAITimer(10);
        }
        else
            ReturnToDuty(0);
        break;
    case 132:
        if (id == EventTimer)
            ReturnToDuty(0);
        break;
    // The officer looking round for a soldier to instruct: three looks, turning on between them.
    case 115: case 117: case 119:
        if (id == EventTimer)
        {
            SetState(AIStateSeeking, substate + 1);
            PlayLookSequence(soldier_seeking::Coin(2, 3));
        }
        break;
    case 116: case 118:
        if (id == EventDone)
        {
            SetState(AIStateSeeking, substate + 1);
            TurnToDirection(static_cast<u8>(((actor.GetPlacement().direction & 15) + 5) % 16), 0);
            SetAITimer(30);
        }
        break;
    case 120:
        if (id == EventDone)
            ReturnToDuty(0);
        break;
    case 140:
        if (id == EventTimer)
        {
            SetState(AIStateSeeking, 141);
            MoveNear(targetLocation, 50, 1);
        }
        break;
    case 141:
        if (id == EventReachPoint)
            StartSeeking(targetLocation, 300, 0, 666);
        break;
    default:
        break;
    }
    return false;
}

void TFArtificialMalignity::FillSeekDirections()
{
    seekDirections.Clear();
    if (!currentSeekPoint)
        return;
    const u32 facing = Actor().GetPlacement().direction & 15;
    i32 taken = 0;
    for (u16 direction : currentSeekPoint->directions)
    {
        const u32 r = ((direction + 16u - facing) % 16u) ^ 8u;
        if (r == 0 || r == 1 || r == 15)
            continue; // behind the soldier
        ++taken;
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
    if (GetDistanceTo(suspect) >= 100.0f)
    {
        NextSeekPoint();
        return;
    }
    StopActing();
    SetState(AIStateSeeking, 80);
    PlayRemark(48, 0);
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
    SetAITimer(!bow ? 30 : (npc ? 50 : 100));
}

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
            mind->PlayRemark(103, 0);
        SetState(AIStateSeeking, 81);
        SetAITimer(50);
        return;
    }
    // A hero in disguise.
    personTarget.Set(suspect);
    seenEnemies.Clear();
    seenEnemies.AddUnique(TFElementHandle(suspect));
    if (!Actor().GetBow())
    {
        EnterSwordFight();
        return;
    }
    if (TFSequenceManager* manager = Manager())
        manager->LaunchElement(new TFSequenceElement(1, 98, suspect));
    SetState(AIStateAttacking, 176);
    LaunchTurnToward(personTarget.Get());
}
