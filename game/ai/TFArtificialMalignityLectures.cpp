// An officer who calls one soldier and sends him searching, and the guard who left his post:
// sent back to the officer by a comrade, or called by the officer himself, and lectured. Each
// side of a conversation answers the partner's talk calls and returns to duty on its timer when
// the partner is no longer where the conversation expects him.

#include "game/ai/TFArtificialMalignity.h"

#include "game/characters/TFElementActorHuman.h"
#include "game/world/TFHikingGuide.h"

namespace
{
namespace soldier_lectures
{

constexpr u32 kLectureCoordinate = 40;
constexpr u32 kLectureReport = 41;
constexpr u32 kLectureGoToOfficer = 42;
constexpr u32 kLectureOfficerIAmBack = 43;
constexpr u32 kLectureYourTalk1 = 62;
constexpr u32 kLectureYourTalk2 = 63;

} // namespace soldier_lectures
} // namespace

bool TFArtificialMalignity::AdvanceLectureSubstate(const TFStimulus* event)
{
    using namespace soldier_lectures;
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
    switch (substate)
    {
    // --- The officer instructs one soldier ---
    case 85:
        if (id == EventDone)
        {
            TFStimulus hey;
            hey.SetValue(CallHey, &actor);
            if (!partnerMind || !partnerMind->HandleEvent(&hey))
            {
                ReturnToDuty(0);
                break;
            }
            SetState(AIStateSeeking, 86);
            SetEmoticonFor(3, 20);
            PlayRemark(65, 0);
            SetAITimer(20);
        }
        break;
    case 86:
        if (id == EventTimer)
        {
            if (partnerIn({91, 92}))
            {
                LookAtActor(partner, 0);
                SetAITimer(20);
            }
            else
                ReturnToDuty(0);
        }
        else if (id == kLectureCoordinate)
        {
            SetState(AIStateSeeking, 87);
            LookAt(alertPoint);
            SetAITimer(20);
        }
        break;
    case 87:
        if (id == EventTimer)
        {
            if (partnerIn({93}))
                SetAITimer(20);
            else
                ReturnToDuty(0);
        }
        else if (id == EventMyTalk1)
            tell(kLectureYourTalk1);
        else if (id == kLectureYourTalk1)
            PlayRemark(66, 0x100);
        else if (id == kLectureYourTalk2)
        {
            SetState(AIStateSeeking, 88);
            officerWaitCounter = 0;
            SetAITimer(30);
        }
        break;
    case 88:
        if (id == EventTimer)
        {
            auto* human = HumanOf(partner);
            if (human && owner->HasClearSightTo(human) && !human->IsDead() && !human->IsKnockedOut())
            {
                if (partnerMind && partnerMind->state == AIStateSeeking)
                {
                    officerWaitCounter = 0;
                    SetAITimer(30);
                }
                else
                    ReturnToDuty(0);
                break;
            }
            // Out of sight the officer keeps counting on his timer, whatever the soldier does
            // there: after 100 counts (3,000 ticks) he calls his group, or searches himself.
            ++officerWaitCounter;
            if (officerWaitCounter > 100)
            {
                const TFMapLocation here = GetElementLocation(&actor, 0);
                if (!CallGroup(here, 0))
                    StartSeeking(here, 300, seekFlags | 2u, 666);
            }
            else
                SetAITimer(30);
        }
        else if (id == kLectureReport)
        {
            if (!AcceptSoldierReport(event, 0))
            {
                SetState(AIStateSeeking, 89);
                LookAtActor(partner, 0);
                SetAITimer(100);
            }
        }
        else if (id == kLectureYourTalk1)
            PlayRemark(62, 0);
        break;

    // --- The soldier's side ---
    case 91:
        if (id == EventTimer)
        {
            if (partner)
                MoveNear(GetElementLocation(partner, 0), 40, 0);
            SetState(AIStateSeeking, 92);
            SetAITimer(20);
        }
        break;
    case 92:
        if (id == EventReachPoint)
        {
            if (partnerIn({86}))
            {
                tell(kLectureCoordinate);
                SetState(AIStateSeeking, 93);
                SetAITimer(20);
                PlayRemark(18, 0x100);
            }
            else
                ReturnToDuty(0);
        }
        else if (id == EventTimer)
        {
            if (partnerIn({86}))
                SetAITimer(20);
            else
                ReturnToDuty(0);
        }
        break;
    case 93:
        if (id == EventTimer)
        {
            if (partnerIn({87}))
                SetAITimer(20);
            else
                ReturnToDuty(0);
        }
        else if (id == EventMyTalk1)
            tell(kLectureYourTalk1);
        else if (id == EventMyTalk2)
        {
            tell(kLectureYourTalk2);
            if (!partnerMind)
            {
                ReturnToDuty(0);
                break;
            }
            TFElement* body = partnerMind->thirdPerson.Get();
            if (body && !owner->IsDetectable(body, 1))
                owner->AddDetectable(body, 1);
            reactionSeverity = 5;
            alertPoint = partnerMind->alertPoint;
            officerLocation = GetElementLocation(partner, 0);
            StartSeeking(alertPoint, 0, 18, 666);
        }
        else if (id == kLectureYourTalk1)
        {
            TFElement* body = partnerMind ? partnerMind->thirdPerson.Get() : nullptr;
            if (!body || otherHumans.Find(TFElementHandle(body), 1) < 0)
                PlayRemark(77, 0x200);
            else
            {
                // He has looked at that body already: straight back to report.
                tell(kLectureYourTalk2);
                SetState(AIStateSeeking, 94);
                SendEventToSelf(EventReachPoint);
            }
        }
        break;

    // --- The missing comrade sent back to the officer, and his lecture ---
    case 131:
        if (id == EventMyTalk1)
        {
            TFArtificialIntelligence* charly = Of(secondPerson.Get());
            if (!charly)
            {
                ReturnToDuty(0);
                break;
            }
            if (charly->SendEventWithValue(kLectureGoToOfficer, partner))
            {
                PlayRemark(24, 0x200);
                LookAt(officerLocation);
            }
            else
                // He will not go (busy with the officer's own call): no talk follows to end this one.
                ReturnToDuty(0);
        }
        else if (id == EventMyTalk2)
        {
            SetState(AIStateSeeking, 132);
            LookAtActor(secondPerson.Get(), 0);
            SetAITimer(100);
        }
        break;
    case 133:
        if (id == EventTimer)
        {
            SetState(AIStateSeeking, 134);
            if (partner)
                MoveNear(GetElementLocation(partner, 0), 40, 0);
            AnnounceCharlyBack(&actor);
            SetAITimer(10);
        }
        break;
    case 134:
        if (id == EventReachPoint)
            ReturnToDuty(0);
        else if (id == EventTimer)
        {
            // He reports once the officer is within his sight, not merely behind a clear line.
            if (partner && SeesElement(partner))
            {
                if (partnerMind && partnerMind->SendEventWithValue(kLectureOfficerIAmBack, &actor))
                {
                    SetState(AIStateSeeking, 135);
                    SetAITimer(10);
                }
                else
                    ReturnToDuty(0);
            }
            else
            {
                AnnounceCharlyBack(&actor);
                SetAITimer(10);
            }
        }
        break;
    case 135:
        if (id == EventReachPoint)
        {
            // In 136 first: the officer's answer may come back before this call returns.
            SetState(AIStateSeeking, 136);
            tell(kLectureCoordinate);
        }
        else if (id == EventTimer)
        {
            if (partnerIn({137}))
            {
                AnnounceCharlyBack(&actor);
                SetAITimer(20);
            }
            else
                ReturnToDuty(0);
        }
        break;
    case 136:
        if (id == kLectureYourTalk1)
        {
            SetState(AIStateSeeking, 245);
            PlayRemark(20, 0x100);
        }
        break;
    case 245:
        if (id == EventMyTalk1)
            tell(kLectureYourTalk1);
        else if (id == kLectureYourTalk2)
            ReturnToDuty(0);
        break;
    case 137:
        if (id == EventTimer)
        {
            if (partnerIn({133, 134, 135}))
            {
                LookAtActor(partner, 0);
                SetEmoticon(0);
                SetAITimer(20);
            }
            else
                ReturnToDuty(0);
        }
        else if (id == kLectureCoordinate && partner && event->GetElement(0) == partner)
        {
            LookAtActor(partner, 0);
            SetState(AIStateSeeking, 138);
            PlayRemark(70, 0x100);
        }
        break;
    case 138:
        if (id == EventMyTalk1)
            tell(kLectureYourTalk1);
        else if (id == EventMyTalk2)
        {
            LookAt(PostToShow());
            SetState(AIStateSeeking, 139);
            PlayRemark(64, 0x400);
            SetAITimer(20);
        }
        else if (id == kLectureYourTalk1)
            PlayRemark(71, 0x200);
        break;
    case 139:
        if (id == EventMyTalk3)
        {
            tell(kLectureYourTalk2);
            ReturnToDuty(0);
        }
        break;
    default:
        break;
    }
    return false;
}

TFMapLocation TFArtificialMalignity::PostToShow()
{
    TFArtificialIntelligence* charly = Of(otherPerson.Get());
    if (!charly)
        return GetElementLocation(&Actor(), 0);
    const TFWayPointSet* set = charly->path.GetSet();
    if (!charly->onPath || !set || set->empty())
        return charly->owner->GetPost();
    const TFMapLocation here = GetElementLocation(&Actor(), 0);
    const TFWayPoint* nearest = nullptr;
    float bound = 0.0f;
    for (const auto& waypoint : *set)
    {
        const TFMapLocation at = GetWayPointLocation(waypoint.get());
        const float d = VXGeoVector2D(at.x - here.x, at.y - here.y).GetMaxNorm(1.0f);
        if (!nearest || d < bound)
        {
            nearest = waypoint.get();
            bound = d;
        }
    }
    return GetWayPointLocation(nearest);
}

// --- Reactions: called by an officer, sent to him, back at his post, back in sight ---

bool TFArtificialMalignity::AnswerOfficerHey(TFElement* caller)
{
    otherPerson.Set(caller);
    if (!caller || (caller->kind & 31) == ElementCivilian)
        return false;
    const bool free = state == AIStateDefault || state == AIStateWondering ||
                      (state == AIStateSeeking && OneOf(substate, {71, 109, 121, 122}));
    if (!free || GetRank() != 0 || !CheckTemptation(15, 0))
        return false;
    reactionSeverity = latestEventSeverity;
    StopActing();
    LookAtActor(caller, 0);
    SetState(AIStateSeeking, 91);
    SetAITimer(20);
    SetEmoticonFor(2, 20);
    return true;
}

bool TFArtificialMalignity::AnswerGoToOfficer(TFElement* officer)
{
    if (state != AIStateDefault && substate != 4)
        return false;
    otherPerson.Set(officer);
    SetState(AIStateSeeking, 133);
    SetEmoticon(0);
    SetAITimer(30);
    officerCallFlag = 1;
    return true;
}

bool TFArtificialMalignity::AnswerComradeBack(TFElement* comrade)
{
    otherPerson.Set(comrade);
    if (state == AIStateSeeking && substate == 137)
        return true;
    if (!(state == AIStateDefault || (state == AIStateSeeking && (substate == 88 || substate == 105))))
        return false;
    owner->CancelActionsFromAI();
    LookAtActor(comrade, 0);
    SetState(AIStateSeeking, 137);
    PlayRemark(23, 0);
    SetAITimer(20);
    SetEmoticonFor(3, 20);
    return true;
}

void TFArtificialMalignity::HearCharlyIsBack(TFElement* comrade)
{
    const bool searching = OneOf(substate, {73, 74, 75, 76, 77, 78, 79, 80, 81, 94, 95, 108, 109, 110, 111});
    if (searching && comrade && comrade == reconReport.element.Get())
    {
        SetWatchedElement(nullptr);
        LookAtActor(comrade, 0);
        SetEmoticon(0);
        seekFlags = static_cast<u16>(seekFlags & ~0x10u);
        SetState(AIStateSeeking, 132);
        const auto* human = HumanOf(comrade);
        SetAITimer(human && (human->IsDead() || human->IsKnockedOut()) ? 200 : 20);
    }
    else if ((substate >= 82 && substate <= 93) || (substate >= 96 && substate <= 107))
        SetWatchedElement(nullptr);
}

void TFArtificialMalignity::ReactToSeeingCharly(TFElement* k)
{
    // A guard called to search for himself (he joined the officer's group) does not find himself.
    if (!k || k == &Actor())
        return;
    TFArtificialMalignity* charly = SoldierMindOf(k);
    const bool plain = k && (k->kind & 31) == ElementSoldier && charly && charly->GetRank() == 0;
    const bool called = charly && charly->officerCallFlag;
    if (state == AIStateSeeking)
    {
        const u32 rank = GetRank();
        if (rank == 1)
        {
            if (substate == 137 || substate == 138 || called)
                return;
            AnnounceCharlyBack(k);
            PlayRemark(23, 0);
            if (plain)
            {
                charly->SendEventWithValue(soldier_lectures::kLectureGoToOfficer, &Actor());
                otherPerson.Set(k);
                LookAtActor(k, 0);
                SetState(AIStateSeeking, 137);
                SetAITimer(10);
                return;
            }
        }
        else if (rank == 0 && otherPerson.IsSet() && plain && !called)
        {
            seekFlags = static_cast<u16>(seekFlags & ~0x10u);
            if (OneOf(charly->substate, {133, 134, 135, 136, 245}))
                ReturnToDuty(0);
            else
            {
                SetState(AIStateSeeking, 131);
                AnnounceCharlyBack(k);
                // Named before the remark, whose end sends him off.
                secondPerson.Set(k);
                PlayRemark(23, 0x100);
                LookAtActor(k, 0);
            }
            return;
        }
        else
            PlayRemark(23, 0);
    }
    watchValue = 0;
    SetWatchedElement(nullptr);
    TFArtificialIntelligence* partner = Of(combatElement.Get());
    if (checkCount != 65535 && partner && macroRunning)
    {
        auto resume = [this]
        {
            SetState(AIStateDefault, SubstateDefaultInMacro);
            ExecuteWaypointCommands(0);
        };
        if (partner->state != AIStateDefault)
        {
            resume();
            return;
        }
        i32 w = -1;
        if (partner->macroRunning)
            w = partner->path.GetCurrent();
        else if (partner->substate == SubstateDefaultEnRoute)
            w = partner->path.GetPrevious();
        if (w == checkCount)
        {
            resume();
            return;
        }
        const TFElementHandle me(&Actor());
        if (partner->npcsC.Find(me, 1) < 0)
            partner->npcsC.Append(me);
        SetState(AIStateDefault, SubstateDefaultSynchronizing);
        SetAITimer(20);
        return;
    }
    owner->CancelActionsFromAI();
    SetAlertLevel(0, 0);
    LookAtActor(k, 0);
    if (state == AIStateDefault)
        SetState(AIStateDefault, 21);
    else
    {
        resumeState = state;
        resumeSubstate = substate;
        AnnounceCharlyBack(k);
        SetState(AIStateSeeking, 130);
    }
    SetAITimer(50);
}
