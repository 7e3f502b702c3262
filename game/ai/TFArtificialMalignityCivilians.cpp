// A soldier and the civilian who runs to him with the alarm: he waits for her, takes her report
// when it tells more than he knows, looks where she points and then searches or passes it on.

#include "game/ai/TFArtificialMalignity.h"

#include "game/characters/TFElementActorHuman.h"

// Only a soldier in the default state takes the alarm; otherwise nothing changes and the caller
// gets false. The timer of 20 starts the wait that AdvanceCivilianReportSubstate carries on.
bool TFArtificialMalignity::AcceptCivilianAlert(TFElement* caller)
{
    if (state != AIStateDefault)
        return false;
    owner->CancelActionsFromAI();
    LookAtActor(caller, 0);
    SetState(AIStateSeeking, SubstateSeekingWaitForAlertingCivilian);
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
    // His own level is read before the merge, so the test below compares her report with what he
    // knew beforehand. With p = 1 and q = 2 the report is taken; with p = 2 and q = 2 it brings
    // nothing new, and with p = 0 and q = 1 it is too slight.
    const i32 p = reconReport.level;
    MergeReport(mind->reconReport, 0x07);
    const i32 q = mind->reconReport.level;
    // A civilian's word counts from a body on (2), a soldier's only above that.
    if (!(q > p && q >= 2))
        return false;
    SetState(AIStateSeeking, SubstateSeekingGetAlertingReportFromCivilian);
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
    case SubstateSeekingWaitForAlertingCivilian:
        if (id == EventTimer)
        {
            // The range test relies on the order of the substate enumerators: while hers lies
            // between these two he goes on waiting in rounds of 20.
            if (partnerMind && partnerMind->substate >= SubstateSeekingCivilianRunningToSoldierSeen &&
                partnerMind->substate <= SubstateSeekingCivilianGiveAlertingReportToSoldierEnd)
            {
                LookAtActor(partner, 0);
                SetAITimer(20);
            }
            else
                ReturnToDuty(0);
        }
        else if (id == CallReport && !AcceptCivilianReport(event))
        {
            // Reached when the report was refused. On acceptance AcceptCivilianReport has already
            // set the state and timer, which this branch would overwrite.
            SetState(AIStateSeeking, SubstateSeekingGetReportFromCivilian);
            LookAtActor(partner, 0);
            SetAITimer(30);
        }
        return false;
    case SubstateSeekingGetReportFromCivilian:
        if (id == EventTimer)
            ReturnToDuty(0);
        return false;
    case SubstateSeekingGetAlertingReportFromCivilian:
        if (id == EventTimer)
        {
            // The place was stored by AcceptCivilianReport; it must survive until the search or
            // the call starts from it.
            TurnToward(targetLocation, -1, 0);
            SetState(AIStateSeeking, SubstateSeekingGetAlertingReportFromCivilianLook);
            SetAITimer(30);
        }
        return false;
    case SubstateSeekingGetAlertingReportFromCivilianLook:
        if (id != EventTimer)
            return false;
        switch (GetRank())
        {
        // A soldier who fails the temptation test runs to an officer, and searches himself if that
        // cannot be started.
        case RankSoldier:
            if (CheckTemptation(10, 0))
                StartSeeking(targetLocation, 300, 10, 666);
            else if (!RunToOfficer(targetLocation))
                StartSeeking(targetLocation, 300, 2, 666);
            break;
        case RankOfficer:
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
