// A soldier and the civilian who runs to him with the alarm: he waits for her, takes her report
// when it tells more than he knows, looks where she points and then searches or passes it on.

#include "game/ai/TFArtificialMalignity.h"

#include "game/characters/TFElementActorHuman.h"

namespace
{

constexpr u32 kCivilianCallReport = 41;

} // namespace

bool TFArtificialMalignity::AcceptCivilianAlert(TFElement* caller)
{
    if (state != AIStateDefault)
        return false;
    owner->CancelActionsFromAI();
    LookAtActor(caller, 0);
    SetState(AIStateSeeking, 147);
    SetAITimer(20);
    SetEmoticonFor(2, 20);
    return true;
}

bool TFArtificialMalignity::AcceptCivilianReport(const TFStimulus* event)
{
    TFElement* reporter = event->GetElement(0);
    TFArtificialIntelligence* mind = Of(reporter);
    if (!mind)
        return false;
    const i32 p = reconReport.level;
    MergeReport(mind->reconReport, 0x07);
    const i32 q = mind->reconReport.level;
    // A civilian's word counts from a body on (2), a soldier's only above that.
    if (!(q > p && q >= 2))
        return false;
    SetState(AIStateSeeking, 149);
    otherPerson.Set(reporter);
    LookAtActor(reporter, 0);
    targetLocation = mind->reconReport.location;
    if (reconReport.level <= q)
    {
        reconReport.level = q;
        reconReport.location = targetLocation;
    }
    SetAITimer(30);
    return true;
}

bool TFArtificialMalignity::AdvanceCivilianReportSubstate(const TFStimulus* event)
{
    const u32 id = event->eventId;
    TFElement* partner = otherPerson.Get();
    const TFArtificialIntelligence* partnerMind = Of(partner);
    switch (substate)
    {
    case 147:
        if (id == EventTimer)
        {
            if (partnerMind && partnerMind->substate >= 143 && partnerMind->substate <= 146)
            {
                LookAtActor(partner, 0);
                SetAITimer(20);
            }
            else
                ReturnToDuty(0);
        }
        else if (id == kCivilianCallReport && !AcceptCivilianReport(event))
        {
            SetState(AIStateSeeking, 148);
            LookAtActor(partner, 0);
            SetAITimer(30);
        }
        return false;
    case 148:
        if (id == EventTimer)
            ReturnToDuty(0);
        return false;
    case 149:
        if (id == EventTimer)
        {
            TurnToward(targetLocation, -1, 0);
            SetState(AIStateSeeking, 253);
            SetAITimer(30);
        }
        return false;
    case 253:
        if (id != EventTimer)
            return false;
        switch (GetRank())
        {
        case 0:
            if (CheckTemptation(10, 0))
                StartSeeking(targetLocation, 300, 10, 666);
            else if (!RunToOfficer(targetLocation))
                StartSeeking(targetLocation, 300, 2, 666);
            break;
        case 1:
            if (CheckTemptation(11, 0))
                StartSeeking(targetLocation, 0, 10, 666);
            else if (!CallGroup(targetLocation, 0))
                ReturnToDuty(0);
            break;
        default:
            StartSeeking(targetLocation, 300, 2, 666);
            break;
        }
        return false;
    default:
        return false;
    }
}
