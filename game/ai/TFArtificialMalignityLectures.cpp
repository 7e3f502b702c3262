// An officer who calls one soldier and sends him searching, and the guard who left his post:
// sent back to the officer by a comrade, or called by the officer himself, and lectured. Each
// side of a conversation answers the partner's talk calls and returns to duty on its timer when
// the partner is no longer where the conversation expects him.

#include "game/ai/TFArtificialMalignity.h"

#include "game/characters/TFElementActorHuman.h"
#include "game/world/TFHikingGuide.h"

// Drives both sides of each conversation through one switch on the current substate. Three things
// wake it: the character's own timer, the end of his own walk or remark, and a call from the
// partner. Each side holds the other in otherPerson. A timer tick polls the partner's substate and
// gives up when it no longer fits, while remarks and talk calls carry the dialogue forward in
// turn. The reactions further down put a character into these substates and set the first timer or
// remark, without which nothing here would move.
bool TFArtificialMalignity::AdvanceLectureSubstate(const TFStimulus* event)
{
    const u32 id = event->eventId;
    TFElementActorHuman& actor = Actor();
    // The partner is resolved anew on every event and may have become null. The two helpers below
    // absorb that: partnerIn then answers false, which leads back to duty, and tell sends nothing.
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
    case SubstateSeekingOfficerCallSoldier:
        if (id == EventDone)
        {
            // HandleEvent returns the soldier's answer at once, so a refusal, or a partner without
            // a soldier's mind, ends the attempt before the officer has changed state, shown an
            // emoticon or spoken.
            TFStimulus hey;
            hey.SetValue(CallHey, &actor);
            if (!partnerMind || !partnerMind->HandleEvent(&hey))
            {
                ReturnToDuty(0);
                break;
            }
            SetState(AIStateSeeking, SubstateSeekingOfficerWaitForSoldier);
            SetEmoticonFor(3, 20);
            PlayRemark(RemarkSoldier, 0);
            SetAITimer(20);
        }
        break;
    case SubstateSeekingOfficerWaitForSoldier:
        if (id == EventTimer)
        {
            // Two substates count as being on the way: the soldier's short pause after the call
            // and his walk. The officer polls every 20 ticks until the soldier's CallCoordinate on
            // arrival moves him on.
            if (partnerIn({SubstateSeekingSoldierCalledByOfficer, SubstateSeekingSoldierGoToOfficer}))
            {
                LookAtActor(partner, 0);
                SetAITimer(20);
            }
            else
                ReturnToDuty(0);
        }
        else if (id == CallCoordinate)
        {
            // The officer says nothing yet, because the soldier speaks first and the end of his
            // remark comes back as CallYourTalk1. He faces alertPoint, the same place the soldier
            // later copies as the centre of his search.
            SetState(AIStateSeeking, SubstateSeekingOfficerInstructSoldier);
            LookAt(alertPoint);
            SetAITimer(20);
        }
        break;
    case SubstateSeekingOfficerInstructSoldier:
        if (id == EventTimer)
        {
            if (partnerIn({SubstateSeekingSoldierGetInstructedByOfficer}))
                SetAITimer(20);
            else
                ReturnToDuty(0);
        }
        else if (id == EventMyTalk1)
            tell(CallYourTalk1);
        else if (id == CallYourTalk1)
            PlayRemark(RemarkGoLookThere, 0x100);
        else if (id == CallYourTalk2)
        {
            // The officer must be in this substate before the soldier can report, since CallReport
            // is handled here and not while he is still instructing. The counter starts afresh for
            // each soldier sent out.
            SetState(AIStateSeeking, SubstateSeekingOfficerWaitForInstructedSoldier);
            officerWaitCounter = 0;
            SetAITimer(30);
        }
        break;
    case SubstateSeekingOfficerWaitForInstructedSoldier:
        if (id == EventTimer)
        {
            auto* human = HumanOf(partner);
            // Only a soldier in clear view, alive and conscious, resets the count. One who lies
            // dead or knocked out in plain view is counted like one out of sight.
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
            // Counts 1 to 100 re-arm the 30-tick timer and count 101 acts. One sighting of the
            // searching soldier puts the counter back to 0, so the absence has to be unbroken.
            if (officerWaitCounter > 100)
            {
                // The group call and the officer's own search both centre on where he stands now,
                // not on alertPoint. He searches alone, with a radius of 300, only if CallGroup
                // returns false.
                const TFMapLocation here = GetElementLocation(&actor, 0);
                if (!CallGroup(here, 0))
                    StartSeeking(here, 300, seekFlags | 2u, 666);
            }
            else
                SetAITimer(30);
        }
        else if (id == CallReport)
        {
            // When AcceptSoldierReport returns true, the officer's state is left as that call made
            // it. Only a false answer brings him to stand and listen, with 100 ticks on the timer.
            if (!AcceptSoldierReport(event, 0))
            {
                SetState(AIStateSeeking, SubstateSeekingOfficerGetReportFromSoldier);
                LookAtActor(partner, 0);
                SetAITimer(100);
            }
        }
        else if (id == CallYourTalk1)
            PlayRemark(RemarkWhatIsItSoldier, 0);
        break;

    // --- The soldier's side ---
    case SubstateSeekingSoldierCalledByOfficer:
        if (id == EventTimer)
        {
            // The officer's place is read once, for a walk that ends within 40 of it. If the
            // partner has vanished no walk begins, but the substate still advances, and the next
            // timer tick finds no waiting officer and returns the soldier to duty.
            if (partner)
                MoveNear(GetElementLocation(partner, 0), 40, 0);
            SetState(AIStateSeeking, SubstateSeekingSoldierGoToOfficer);
            SetAITimer(20);
        }
        break;
    case SubstateSeekingSoldierGoToOfficer:
        if (id == EventReachPoint)
        {
            // An officer who gave up during the walk would not handle CallCoordinate in his new
            // substate, so arrival alone is not enough to start the instruction.
            if (partnerIn({SubstateSeekingOfficerWaitForSoldier}))
            {
                // The officer's side of this call only changes his state, turns him and sets his
                // timer. It sends nothing back, so telling him before the soldier's own change of
                // state is harmless here, unlike in the lecture further down.
                tell(CallCoordinate);
                SetState(AIStateSeeking, SubstateSeekingSoldierGetInstructedByOfficer);
                SetAITimer(20);
                PlayRemark(RemarkSireAtYourOrders, 0x100);
            }
            else
                ReturnToDuty(0);
        }
        else if (id == EventTimer)
        {
            if (partnerIn({SubstateSeekingOfficerWaitForSoldier}))
                SetAITimer(20);
            else
                ReturnToDuty(0);
        }
        break;
    case SubstateSeekingSoldierGetInstructedByOfficer:
        if (id == EventTimer)
        {
            if (partnerIn({SubstateSeekingOfficerInstructSoldier}))
                SetAITimer(20);
            else
                ReturnToDuty(0);
        }
        else if (id == EventMyTalk1)
            tell(CallYourTalk1);
        else if (id == EventMyTalk2)
        {
            // The officer is released into his waiting state first. His next check comes 30 ticks
            // later, and by then StartSeeking below has put the soldier into the seeking state
            // that check asks for.
            tell(CallYourTalk2);
            if (!partnerMind)
            {
                ReturnToDuty(0);
                break;
            }
            // The officer's thirdPerson is the body the order is about. It joins the soldier's
            // detectable elements unless it is there already, so a repeated order adds no
            // duplicate.
            TFElement* body = partnerMind->thirdPerson.Get();
            if (body && !owner->IsDetectable(body, 1))
                owner->AddDetectable(body, 1);
            // The order is copied now because the officer's mind may move on to other matters.
            // officerLocation keeps the place where he stood, so the soldier can turn towards it
            // later without asking him.
            reactionSeverity = 5;
            alertPoint = partnerMind->alertPoint;
            officerLocation = GetElementLocation(partner, 0);
            StartSeeking(alertPoint, 0, 18, 666);
        }
        else if (id == CallYourTalk1)
        {
            TFElement* body = partnerMind ? partnerMind->thirdPerson.Get() : nullptr;
            // No body, or one missing from otherHumans, means there is still something to look at.
            // The remark with 0x200 ends in EventMyTalk2, which starts the search.
            if (!body || otherHumans.Find(TFElementHandle(body), 1) < 0)
                PlayRemark(RemarkOnMyWay, 0x200);
            else
            {
                // He has looked at that body already: straight back to report.
                tell(CallYourTalk2);
                // CallYourTalk2 went out first, so the officer already waits in the substate that
                // accepts a report when this soldier turns to him.
                SetState(AIStateSeeking, SubstateSeekingSoldierReturnToOfficer);
                // He never left the officer's side, so no walk will end by itself. The event he
                // sends himself takes the place of an arrival and sets the return substate going.
                SendEventToSelf(EventReachPoint);
            }
        }
        break;

    // --- The missing comrade sent back to the officer, and his lecture ---
    case SubstateSeekingSendCharlyToOfficer:
        // ReactToSeeingCharly starts this substate with a remark flagged 0x100, whose end arrives
        // here. Two people are involved: secondPerson is the comrade found again, while
        // otherPerson is still the officer who gave the order.
        if (id == EventMyTalk1)
        {
            TFArtificialIntelligence* charly = Of(secondPerson.Get());
            if (!charly)
            {
                ReturnToDuty(0);
                break;
            }
            // The value sent is the officer, not this soldier, so the comrade learns whom to walk
            // to. The returned answer tells whether he accepts.
            if (charly->SendEventWithValue(CallGoToOfficer, partner))
            {
                PlayRemark(RemarkTheOfficerWantsYou, 0x200);
                // The speaker turns towards the place stored when he received his orders, which
                // works even if the officer is out of sight.
                LookAt(officerLocation);
            }
            else
                // He will not go (busy with the officer's own call): no talk follows to end this one.
                ReturnToDuty(0);
        }
        else if (id == EventMyTalk2)
        {
            SetState(AIStateSeeking, SubstateSeekingLookingResurrectedCharly);
            LookAtActor(secondPerson.Get(), 0);
            SetAITimer(100);
        }
        break;
    case SubstateSeekingCharlySentToOfficer:
        if (id == EventTimer)
        {
            SetState(AIStateSeeking, SubstateSeekingCharlyGoToOfficer);
            // The officer is the partner here, handed over by AnswerGoToOfficer, which also set
            // the 30-tick pause before this walk. Without a partner no walk starts, and the ticks
            // of the next substate only go on announcing him.
            if (partner)
                MoveNear(GetElementLocation(partner, 0), 40, 0);
            // He announces himself at the start and again every 10 ticks on the way. Each
            // announcement reaches only those with a clear line at that moment, so comrades
            // further along the route learn of it as he passes.
            AnnounceCharlyBack(&actor);
            SetAITimer(10);
        }
        break;
    case SubstateSeekingCharlyGoToOfficer:
        // Arriving in this substate means he never saw the officer on the way, so there is no one
        // to report to.
        if (id == EventReachPoint)
            ReturnToDuty(0);
        else if (id == EventTimer)
        {
            // He reports once the officer is within his sight, not merely behind a clear line.
            if (partner && SeesElement(partner))
            {
                // The officer's answer decides. If he accepts, the walk already under way simply
                // goes on, and its end is handled in the next substate, where it opens the
                // lecture.
                if (partnerMind && partnerMind->SendEventWithValue(CallMrOfficerIAmBack, &actor))
                {
                    SetState(AIStateSeeking, SubstateSeekingCharlyGoToOfficerSeen);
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
    case SubstateSeekingCharlyGoToOfficerSeen:
        if (id == EventReachPoint)
        {
            // Into the lecture first: the officer's answer may come back before this call returns.
            SetState(AIStateSeeking, SubstateSeekingCharlyGetLectureByOfficer);
            tell(CallCoordinate);
        }
        else if (id == EventTimer)
        {
            // The officer has to stay in his waiting substate until the walk ends. As long as he
            // does, the guard keeps announcing himself, now every 20 ticks.
            if (partnerIn({SubstateSeekingOfficerWaitForCharly}))
            {
                AnnounceCharlyBack(&actor);
                SetAITimer(20);
            }
            else
                ReturnToDuty(0);
        }
        break;
    case SubstateSeekingCharlyGetLectureByOfficer:
        // From here the officer's calls carry the guard and no timer does; a tick left over from
        // the walk passes unheeded. The officer's first remark ends, the guard stammers, the
        // officer names the punishment and dismisses him, and CallYourTalk2 frees him.
        if (id == CallYourTalk1)
        {
            SetState(AIStateSeeking, SubstateSeekingCharlyGetLectureByOfficer2);
            PlayRemark(RemarkSireI, 0x100);
        }
        break;
    case SubstateSeekingCharlyGetLectureByOfficer2:
        if (id == EventMyTalk1)
            tell(CallYourTalk1);
        else if (id == CallYourTalk2)
            ReturnToDuty(0);
        break;
    case SubstateSeekingOfficerWaitForCharly:
        if (id == EventTimer)
        {
            // The lecture substates are missing from this list on purpose of order: the guard
            // enters his lecture and sends CallCoordinate in one step, which takes the officer out
            // of this substate before another tick can look.
            if (partnerIn({SubstateSeekingCharlySentToOfficer, SubstateSeekingCharlyGoToOfficer,
                           SubstateSeekingCharlyGoToOfficerSeen}))
            {
                LookAtActor(partner, 0);
                SetEmoticon(0);
                SetAITimer(20);
            }
            else
                ReturnToDuty(0);
        }
        else if (id == CallCoordinate && partner && event->GetElement(0) == partner)
        {
            // Only the guard he is waiting for opens the lecture. CallCoordinate carries its
            // sender as its value, so the same call from another soldier is ignored.
            LookAtActor(partner, 0);
            SetState(AIStateSeeking, SubstateSeekingOfficerLectureCharly);
            PlayRemark(RemarkLeavingYourPost, 0x100);
        }
        break;
    case SubstateSeekingOfficerLectureCharly:
        if (id == EventMyTalk1)
            tell(CallYourTalk1);
        else if (id == EventMyTalk2)
        {
            // The officer turns to the guard's post before dismissing him, so the gesture and the
            // remark go together. The remark's 0x400 ends in EventMyTalk3, which closes the
            // lecture.
            LookAt(PostToShow());
            SetState(AIStateSeeking, SubstateSeekingOfficerLectureCharlyPointing);
            PlayRemark(RemarkDismissed, 0x400);
            SetAITimer(20);
        }
        else if (id == CallYourTalk1)
            PlayRemark(RemarkThreeDaysForYou, 0x200);
        break;
    case SubstateSeekingOfficerLectureCharlyPointing:
        if (id == EventMyTalk3)
        {
            // The guard is released before the officer leaves, because no timer of his own would
            // end his lecture.
            tell(CallYourTalk2);
            ReturnToDuty(0);
        }
        break;
    default:
        break;
    }
    return false;
}

// Finds the place the officer points at. A guard on a route with waypoints gives the waypoint
// nearest to the officer, any other guard his post, and if the guard is gone the officer's own
// position serves as a harmless direction.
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
        // The first waypoint is taken without comparison, so the starting bound of 0 never counts.
        // With distances 300, 200 and 150 the third wins, and of equal ones the earlier stays. The
        // set is not empty here, so nearest is set when the loop ends.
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
    // He is free in his ordinary duty, when merely wondering, or in the first moments of a search.
    // Once he is properly searching, or in a conversation of the seeking state, he refuses.
    const bool free =
        state == AIStateDefault || state == AIStateWondering ||
        (state == AIStateSeeking &&
         OneOf(substate, {SubstateSeekingHeardStepsReactionTime, SubstateSeekingBodyReactionTime,
                          SubstateSeekingRunningToOfficer, SubstateSeekingRunningToOfficerSeen}));
    // All refusals come before StopActing, so a soldier who refuses goes on with what he was
    // doing.
    if (!free || GetRank() != RankSoldier || !CheckTemptation(15, 0))
        return false;
    reactionSeverity = latestEventSeverity;
    StopActing();
    LookAtActor(caller, 0);
    SetState(AIStateSeeking, SubstateSeekingSoldierCalledByOfficer);
    SetAITimer(20);
    SetEmoticonFor(2, 20);
    return true;
}

bool TFArtificialMalignity::AnswerGoToOfficer(TFElement* officer)
{
    // Ordinary duty or the moment of waking up are the only openings. The test comes before
    // otherPerson is set, so a refusal leaves an existing conversation with its partner.
    if (state != AIStateDefault && substate != SubstateSleepingAwakening)
        return false;
    otherPerson.Set(officer);
    SetState(AIStateSeeking, SubstateSeekingCharlySentToOfficer);
    SetEmoticon(0);
    SetAITimer(30);
    // Marks the guard as already called. ReactToSeeingCharly reads this flag, so others who catch
    // sight of him do not send him off a second time.
    officerCallFlag = 1;
    return true;
}

bool TFArtificialMalignity::AnswerComradeBack(TFElement* comrade)
{
    otherPerson.Set(comrade);
    // An officer who saw the guard first is already waiting for him through ReactToSeeingCharly.
    // He agrees without repeating his remark or restarting his timer.
    if (state == AIStateSeeking && substate == SubstateSeekingOfficerWaitForCharly)
        return true;
    // Besides ordinary duty, only waiting for a soldier or group already sent out may be
    // interrupted.
    if (!(state == AIStateDefault ||
          (state == AIStateSeeking && (substate == SubstateSeekingOfficerWaitForInstructedSoldier ||
                                       substate == SubstateSeekingOfficerWaitForInstructedGroup))))
        return false;
    owner->CancelActionsFromAI();
    LookAtActor(comrade, 0);
    SetState(AIStateSeeking, SubstateSeekingOfficerWaitForCharly);
    PlayRemark(RemarkWhereWereYou, 0);
    SetAITimer(20);
    SetEmoticonFor(3, 20);
    return true;
}

void TFArtificialMalignity::HearCharlyIsBack(TFElement* comrade)
{
    // Worked out before any change of state, since SetState below replaces the substate. The range
    // tests in the second branch depend on the order of the substate enumeration, so a substate
    // inserted there changes who drops his watched element.
    const bool searching =
        OneOf(substate,
              {SubstateSeekingSeekPoint, SubstateSeekingSeekPointWatching,
               SubstateSeekingSeekPointWatchingSidewards, SubstateSeekingSeekPointPassedAmbushPointLeft,
               SubstateSeekingSeekPointPassedAmbushPointRight, SubstateSeekingSeekPointCheckingAmbushPoint,
               SubstateSeekingSeekPointApproachingBeggar, SubstateSeekingSeekPointIdentifyingBeggar1,
               SubstateSeekingSeekPointIdentifyingBeggar2, SubstateSeekingSoldierReturnToOfficer,
               SubstateSeekingSoldierGiveReportToOfficer, SubstateSeekingGroupGetInstructedByOfficer,
               SubstateSeekingBodyReactionTime, SubstateSeekingBody, SubstateSeekingNet});
    // The comrade must be the very one named in the report. A search for somebody else goes on.
    if (searching && comrade && comrade == reconReport.element.Get())
    {
        SetWatchedElement(nullptr);
        LookAtActor(comrade, 0);
        SetEmoticon(0);
        // Bit 0x10 is taken out and the others stay: flags of 18, as in the officer's order, would
        // become 2.
        seekFlags = static_cast<u16>(seekFlags & ~0x10u);
        SetState(AIStateSeeking, SubstateSeekingLookingResurrectedCharly);
        const auto* human = HumanOf(comrade);
        SetAITimer(human && (human->IsDead() || human->IsKnockedOut()) ? 200 : 20);
    }
    else if ((substate >= SubstateSeekingJustWatching &&
              substate <= SubstateSeekingSoldierGetInstructedByOfficer) ||
             (substate >= SubstateSeekingSoldierGiveAlertingReportToOfficerStart &&
              substate <= SubstateSeekingGroupGoToOfficer))
        SetWatchedElement(nullptr);
}

void TFArtificialMalignity::ReactToSeeingCharly(TFElement* k)
{
    // A guard called to search for himself (he joined the officer's group) does not find himself.
    if (!k || k == &Actor())
        return;
    TFArtificialMalignity* charly = SoldierMindOf(k);
    // Only an ordinary soldier can be sent to the officer. An officer found again falls through to
    // the general reaction at the end.
    const bool plain = k && (k->kind & 31) == ElementSoldier && charly && charly->GetRank() == RankSoldier;
    const bool called = charly && charly->officerCallFlag;
    if (state == AIStateSeeking)
    {
        const u32 rank = GetRank();
        if (rank == RankOfficer)
        {
            // Without this stop, each new sight of the guard would restart the officer's waiting
            // in the middle of the lecture.
            if (substate == SubstateSeekingOfficerWaitForCharly ||
                substate == SubstateSeekingOfficerLectureCharly || called)
                return;
            AnnounceCharlyBack(k);
            PlayRemark(RemarkWhereWereYou, 0);
            if (plain)
            {
                // The answer is not needed here. If the guard refuses, he is in none of the
                // expected substates when the officer's timer fires 10 ticks later, and the
                // officer returns to duty.
                charly->SendEventWithValue(CallGoToOfficer, &Actor());
                otherPerson.Set(k);
                LookAtActor(k, 0);
                SetState(AIStateSeeking, SubstateSeekingOfficerWaitForCharly);
                SetAITimer(10);
                return;
            }
        }
        else if (rank == RankSoldier && otherPerson.IsSet() && plain && !called)
        {
            // otherPerson stays untouched throughout this branch, because it names the officer to
            // whom the comrade is to be sent.
            seekFlags = static_cast<u16>(seekFlags & ~0x10u);
            if (OneOf(charly->substate,
                      {SubstateSeekingCharlySentToOfficer, SubstateSeekingCharlyGoToOfficer,
                       SubstateSeekingCharlyGoToOfficerSeen, SubstateSeekingCharlyGetLectureByOfficer,
                       SubstateSeekingCharlyGetLectureByOfficer2}))
                ReturnToDuty(0);
            else
            {
                SetState(AIStateSeeking, SubstateSeekingSendCharlyToOfficer);
                AnnounceCharlyBack(k);
                // Named before the remark, whose end sends him off.
                secondPerson.Set(k);
                PlayRemark(RemarkWhereWereYou, 0x100);
                LookAtActor(k, 0);
            }
            return;
        }
        else
            PlayRemark(RemarkWhereWereYou, 0);
    }
    watchValue = 0;
    SetWatchedElement(nullptr);
    TFArtificialIntelligence* partner = Of(combatElement.Get());
    // This branch serves a guard whose running macro depends on a partner at a waypoint. A
    // checkCount of 65535 means there is no waypoint to compare, and the general reaction follows
    // instead.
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
        // The waypoint the partner has reached: his current one while his macro runs, the one he
        // left while he walks. Walking from 3 to 4 he counts as at 3, so a checkCount of 3 resumes
        // the macro and any other number means waiting. It stays -1 when he is doing neither.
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
        // He enters himself in the partner's list once, even if he comes through here repeatedly.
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
        SetState(AIStateDefault, SubstateDefaultDetectedCharly);
    else
    {
        // Saved before SetState overwrites them, so the interrupted seeking or other activity can
        // be taken up again.
        resumeState = state;
        resumeSubstate = substate;
        AnnounceCharlyBack(k);
        SetState(AIStateSeeking, SubstateSeekingDetectedCharly);
    }
    SetAITimer(50);
}
