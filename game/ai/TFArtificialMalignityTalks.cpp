// Soldiers reporting to officers: the run to the officer, the report by its gravity, the officer
// taking it or sending the soldier off, and a searcher's return to report that he found nothing.

#include "game/ai/TFArtificialMalignity.h"

#include "game/characters/TFElementActorHuman.h"
#include "game/engine/TFEngine.h"
#include "game/world/TFPositionInterface.h"

namespace
{
namespace soldier_talks
{

// Whether a report of priority p tells an officer who holds q more than he knows.
bool TellsMore(i32 p, i32 q)
{
    switch (p)
    {
    case 1: case 3:
        return q == 0;
    case 2: case 4:
        return q <= 1;
    case 5:
        return q <= 4;
    default:
        return false;
    }
}

u32 ReportRemark(i32 priority)
{
    switch (priority)
    {
    case 2: case 4:
        return RemarkSireABody;
    case 3:
        return RemarkSireAGuardIsMissing;
    case 5:
        return RemarkSireEnemies;
    default:
        return RemarkSireAProblem;
    }
}

} // namespace soldier_talks
} // namespace

bool TFArtificialMalignity::AdvanceReportSubstate(const TFStimulus* event)
{
    using namespace soldier_talks;
    const u32 id = event->eventId;
    TFElementActorHuman& actor = Actor();
    TFElement* partner = otherPerson.Get();
    TFArtificialMalignity* partnerMind = SoldierMindOf(partner);
    auto partnerIn = [&](std::initializer_list<u32> substates)
    { return partnerMind && OneOf(partnerMind->substate, substates); };
    auto tell = [&](u32 call)
    {
        if (partnerMind)
            partnerMind->SendEventWithValue(call, &actor);
    };
    auto squaredTo = [](const TFMapLocation& a, const TFMapLocation& b)
    { return VXGeoVector2D(a.x - b.x, a.y - b.y).GetSquareLength(1.0f); };
    switch (substate)
    {
    case SubstateSeekingOfficerGetReportFromSoldier:
        if (id == EventTimer || id == EventMyTalk1)
            ReturnToDuty(0);
        else if (id == CallYourTalk1)
            PlayRemark(RemarkDismissed, 0x100);
        break;
    case SubstateSeekingOfficerGetAlertingReportFromSoldier:
        if (id == EventTimer && !CallGroup(targetLocation, 0))
            ReturnToDuty(0);
        else if (id == EventMyTalk1)
            tell(CallYourTalk1);
        else if (id == CallYourTalk1)
            PlayRemark(RemarkWhere, 0x102);
        break;
    case SubstateSeekingSoldierReturnToOfficer:
        if (id == EventReachPoint)
        {
            if (partnerIn({SubstateSeekingOfficerWaitForInstructedSoldier,
                           SubstateSeekingOfficerWaitForInstructedGroup}))
            {
                tell(CallReport);
                PlayRemark(RemarkSireThereIsNothing, 0x100);
                SetState(AIStateSeeking, SubstateSeekingSoldierGiveReportToOfficer);
                SetAITimer(100);
            }
            else
                ReturnToDuty(0);
        }
        else if (id == EventTimer)
        {
            const TFEngine* engine = TFEngine::GetInstance();
            const float sight = engine ? static_cast<float>(engine->sightRange) : 400.0f;
            if (partnerIn({SubstateSeekingOfficerWaitForInstructedSoldier,
                           SubstateSeekingOfficerWaitForInstructedGroup, SubstateSeekingDetectedCharly}))
                SetAITimer(20);
            else if (squaredTo(officerLocation, GetElementLocation(&actor, 0)) < sight * sight)
                ReturnToDuty(0);
            else
                SetAITimer(20);
        }
        break;
    case SubstateSeekingSoldierGiveReportToOfficer:
        if (id == EventTimer)
        {
            seekFlags = 0;
            ReturnToDuty(0);
        }
        else if (id == EventMyTalk1)
        {
            tell(CallYourTalk1);
            SetAITimer(20);
        }
        break;
    case SubstateSeekingSoldierGiveAlertingReportToOfficerStart:
        if (id == EventTimer || id == EventMyTalk1)
        {
            const i32 q = partnerMind ? partnerMind->reconReport.level : 0;
            if (TellsMore(reconReport.level, q))
            {
                tell(CallReport);
                tell(CallYourTalk1);
                SetState(AIStateSeeking, SubstateSeekingSoldierGiveAlertingReportToOfficerPoint);
                SetAITimer(100);
            }
            else
            {
                SetState(AIStateSeeking, SubstateSeekingSoldierGiveAlertingReportToOfficerEnd);
                tell(CallReport);
                SetAITimer(30);
            }
        }
        break;
    case SubstateSeekingSoldierGiveAlertingReportToOfficerPoint:
        if (id == EventDone)
        {
            SetState(AIStateSeeking, SubstateSeekingSoldierGiveAlertingReportToOfficerEnd);
            LookAtActor(partner, 0);
            SetAITimer(30);
        }
        else if (id == EventTimer || id == CallYourTalk1)
        {
            PlayRemark(RemarkSireOverThere, 0);
            LookAt(targetLocation);
        }
        break;
    case SubstateSeekingSoldierGiveAlertingReportToOfficerEnd:
        if (id == EventTimer)
        {
            seekFlags = 0;
            ReturnToDuty(0);
        }
        break;
    case SubstateSeekingRunningToOfficer:
        if (id == EventReachPoint)
        {
            if (partnerMind &&
                (partnerMind->state == AIStateDefault ||
                 partnerIn({SubstateSeekingOfficerWaitForInstructedSoldier,
                            SubstateSeekingOfficerWaitForInstructedGroup, SubstateSeekingDetectedCharly})))
            {
                const TFMapLocation there = GetElementLocation(partner, 0);
                if (squaredTo(there, GetElementLocation(&actor, 0)) <= 4900.0f)
                {
                    owner->ClearDetectables(3);
                    SetState(AIStateSeeking, SubstateSeekingRunningToOfficerSeen);
                    SendEventToSelf(EventReachPoint);
                }
                else
                {
                    // Sought where the officer can be reached: at a door when he is inside or
                    // on the lift.
                    groupLocation = there;
                    u16 facing = 0;
                    if (const TFElementActorHuman* officer = HumanOf(partner))
                        officer->GetLocation(groupLocation, facing);
                    MoveNear(groupLocation, 70, 1);
                }
            }
            else if (!RunToOfficer(targetLocation))
                ReturnToDuty(0);
        }
        else if (id == EventTimer)
        {
            if (partner && squaredTo(GetElementLocation(partner, 0), groupLocation) > 4900.0f)
            {
                groupLocation = GetElementLocation(partner, 0);
                MoveNear(groupLocation, 70, 1);
            }
            SetAITimer(50);
        }
        break;
    case SubstateSeekingRunningToOfficerSeen:
        if (id == EventReachPoint)
        {
            if (partnerIn({SubstateSeekingOfficerWaitForInstructedSoldier,
                           SubstateSeekingOfficerWaitForAlertingSoldier, SubstateSeekingDetectedCharly}))
            {
                SetState(AIStateSeeking, SubstateSeekingSoldierGiveAlertingReportToOfficerStart);
                PlayRemark(ReportRemark(reconReport.level), 0x102);
                SetAITimer(150);
            }
            else
                ReturnToDuty(0);
        }
        else if (id == EventTimer)
        {
            if (partnerIn({SubstateSeekingOfficerWaitForInstructedSoldier,
                           SubstateSeekingOfficerWaitForAlertingSoldier, SubstateSeekingDetectedCharly}))
                SetAITimer(20);
            else
                ReturnToDuty(0);
        }
        else if (id == EventMyTalk0 &&
                 partnerIn({SubstateSeekingOfficerWaitForInstructedSoldier,
                            SubstateSeekingOfficerWaitForAlertingSoldier, SubstateSeekingDetectedCharly}))
            tell(CallYourTalk0);
        break;
    case SubstateSeekingOfficerWaitForAlertingSoldier:
        if (id == EventTimer)
        {
            if (partnerIn({SubstateSeekingSoldierGiveAlertingReportToOfficerStart,
                           SubstateSeekingSoldierGiveAlertingReportToOfficerPoint,
                           SubstateSeekingSoldierGiveAlertingReportToOfficerEnd,
                           SubstateSeekingRunningToOfficerSeen}))
            {
                LookAtActor(partner, 0);
                SetAITimer(20);
            }
            else
                ReturnToDuty(0);
        }
        else if (id == CallReport && !AcceptSoldierReport(event, 0))
        {
            SetState(AIStateSeeking, SubstateSeekingOfficerGetReportFromSoldier);
            LookAtActor(partner, 0);
            SetAITimer(30);
        }
        else if (id == CallYourTalk0)
            PlayRemark(RemarkWhatIsItSoldier, 0);
        break;
    default:
        break;
    }
    return false;
}

bool TFArtificialMalignity::ReactToSeenSoldier(const TFStimulus* event)
{
    TFElement* other = event->GetElement(0);
    if (!(state == AIStateDefault ||
          (state == AIStateSeeking && substate >= SubstateSeekingOfficerLookingForSoldiers1 &&
           substate <= SubstateSeekingRunningToOfficer)))
        return false;
    if (!other)
        return false;
    if (GetRank() == RankOfficer)
    {
        // An officer calls the soldier to him, when that soldier is free to answer.
        otherPerson.Set(other);
        if (IsFreeToAnswer(other))
        {
            LookAtActor(other, 0);
            SetState(AIStateSeeking, SubstateSeekingOfficerCallSoldier);
            owner->ClearDetectables(3);
        }
        return false;
    }
    if (GetRank() != RankSoldier)
        return false;
    otherPerson.Set(other);
    TFArtificialIntelligence* mind = Of(other);
    TFStimulus call(CallAlert);
    call.parameterKind = 3;
    call.SetElement(0, &Actor());
    if (mind && mind->HandleEvent(&call))
    {
        SetState(AIStateSeeking, SubstateSeekingRunningToOfficerSeen);
        PlayRemark(RemarkSire, 0x1000);
        MoveNear(GetElementLocation(other, 0), 70, 1);
        SetAITimer(20);
    }
    else
        ReturnToDuty(0);
    return false;
}
