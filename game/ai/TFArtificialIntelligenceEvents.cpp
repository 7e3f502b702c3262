// The AI's events: the senders, the filter ahead of every handling and the completion events.

#include "game/ai/TFArtificialIntelligence.h"
#include "game/ai/TFArtificialMalignity.h"

#include "game/characters/TFElementActorHuman.h"

// Wraps a bare id in a stimulus and hands it straight to HandleEvent, whose answer is passed back.
// Handling therefore happens within this call and not on a later tick.
bool TFArtificialIntelligence::SendEvent(u32 id)
{
    TFStimulus event(id);
    event.SetU16(0, 0);
    return HandleEvent(&event);
}

bool TFArtificialIntelligence::SendEventWithValue(u32 id, const TFElement* element)
{
    TFStimulus event;
    event.SetValue(id, element);
    return HandleEvent(&event);
}

// The caller must supply six readable words. They travel as parameter kind 4, so PreFilterEvent,
// which looks for an element only under kind 3, gives the script filter a parameter of 0 and
// leaves eventElement as it was.
bool TFArtificialIntelligence::SendEventWithData(u32 id, const u32 words[6])
{
    TFStimulus event(id);
    for (u32 i = 0; i < 6; ++i)
        event.parameter[i] = words[i];
    event.parameterKind = 4;
    return HandleEvent(&event);
}

// Translates an event id to the number that the script filter is asked with. The range tests lean
// on the order of the event enumeration, so inserting or moving an id there shifts the codes that
// scripts receive.
i32 TFArtificialIntelligence::GetScriptCode(u32 id)
{
    if (id <= EventTimer)
        return static_cast<i32>(id);
    if (id >= EventSeesBody && id <= CallCombatAlert)
        return static_cast<i32>(id) - 1;
    if (id == CallHey)
        return 36;
    if (id >= CallHint && id <= CallPatrolCoordinate)
        return static_cast<i32>(id) + 2;
    if (id == CallTowerGuardAlert)
        return 37;
    if (id == CallTowerGuardCallsMe)
        return 38;
    if (id == CallFinishBrawl)
        return 35;
    if (id >= CallYouJustWait && id <= EventSeesShadow)
        return static_cast<i32>(id) - 1;
    return -2; // EVENT-PC-SHOT-AT-ME and every id above EVENT-SEES-SHADOW
}

// Puts an event at the end of the queue that FrameStep replays. At the limit, room is made by
// giving up the oldest event that is not one of the two that bring the NPC back after a script.
void TFArtificialIntelligence::DeferEvent(const TFStimulus& event)
{
    if (deferredEvents.GetCount() >= kMaxDeferredEvents)
    {
        i32 oldest = 0;
        // These two are passed over because losing them could leave the NPC without its way back
        // to duty. UnlockAI also searches the queue for the first of them.
        while (oldest < deferredEvents.GetCount() &&
               (deferredEvents.GetAt(oldest)->eventId == EventAfterScriptGoOn ||
                deferredEvents.GetAt(oldest)->eventId == EventReturnToDuty))
            ++oldest;
        // The queue holds nothing but those two kinds, so the new event is the one given up.
        if (oldest == deferredEvents.GetCount())
            return;
        deferredEvents.RemoveAt(oldest);
    }
    deferredEvents.Append(event);
}

// Returns true when the caller should go on to handle the event, and false when it was refused,
// deferred or already carried out here. Every call, refused or not, needs one FinishEventHandling
// afterwards, because each path raises a count which that method lowers.
bool TFArtificialIntelligence::PreFilterEvent(TFStimulus event)
{
    Globals& g = Global();
    eventState = state;
    couldntReachPending = reachedPending = donePending = 0;
    // The counter is a byte: a chain of events nested past 255 would wrap it to 0 and escape the
    // completion guard of FinishEventHandling, so it stops there and the event is dropped.
    if (g.nesting == 255)
    {
        // This level is counted apart since nesting is not raised for it. The matching
        // FinishEventHandling then takes it off here and leaves nesting alone.
        ++g.levelsPastNesting;
        ++g.droppedEvents;
        Report("AI event %u dropped: events nest more than 255 deep", event.eventId);
        return false;
    }
    ++g.nesting;
    const i32 code = GetScriptCode(event.eventId);
    u32 scriptParameter = 0;
    if (event.parameterKind == 3)
    {
        // The first word of kind 3 is an element handle. It goes to the script as it is and is
        // remembered in eventElement even if the event is refused further down.
        scriptParameter = event.parameter[0];
        eventElement = TFElementHandle::FromWord(event.parameter[0]);
    }
    // This runs ahead of the script filter and the lock, so the alert level falls even when the
    // event itself is refused or deferred.
    if (event.eventId == EventLoseConsciousness)
        SetAlertLevel(0, 1);
    TFElementActorHuman& actor = Actor();
    // An answer of 0 from the script refuses the event. Ids without a script code arrive there as
    // -2 turned unsigned.
    if (actor.IsScriptCallable() && actor.AskScriptFilter(scriptParameter, static_cast<u32>(code)) == 0)
    {
        AppendEventHistory(HistoryRefused, 0);
        return false;
    }
    // Cleared a second time so that completions noted while the script filter ran are not sent as
    // if this event had caused them.
    couldntReachPending = reachedPending = donePending = 0;
    // The event is lost here: it is neither deferred nor entered in the history.
    if (g.enemiesFrozen)
        return false;
    if (locked)
    {
        // The lock keeps events only if LockAI was told to queue. Arrivals and completions are
        // left out, since they belong to actions from before or during the lock.
        if (queueWhileLocked && event.eventId != EventReachPoint && event.eventId != EventDone)
            DeferEvent(event);
        AppendEventHistory(HistoryRefused, 2);
        return false;
    }
    if (busyFlags)
    {
        // Unlike the lock, the busy state defers every kind of event, arrivals and loss of
        // consciousness included.
        DeferEvent(event);
        AppendEventHistory(HistoryRefused, 3);
        return false;
    }
    const u32 id = event.eventId;
    // In this substate and the next one, only fainting or the end of the very nuisance gets
    // through, so ordinary events cannot pull the NPC out early.
    if (substate == SubstateWonderingWaspInArmour && id != EventLoseConsciousness && id != EventWaspAway)
    {
        AppendEventHistory(HistoryRefused, 4);
        return false;
    }
    if (substate == SubstateWonderingUnderNet && id != EventLoseConsciousness && id != EventNetAway)
    {
        AppendEventHistory(HistoryRefused, 5);
        return false;
    }
    if (substate == SubstateFleeingFellHandLeaveMap && id != EventReachPoint)
    {
        AppendEventHistory(HistoryRefused, 6);
        return false;
    }
    if (actor.knockedOut)
    {
        // In posture 7 even the recovery event is refused, so the NPC stays knocked out until the
        // posture changes and the event comes again.
        if (id == EventFitAgain && actor.posture == 7)
        {
            AppendEventHistory(HistoryRefused, 7);
            return false;
        }
        if (id != EventFitAgain && id != EventLoseConsciousness)
        {
            AppendEventHistory(HistoryRefused, 8);
            return false;
        }
    }
    eventWord = 0;
    if (timer0Armed && substate != timerSubstate)
        DisarmTimer(0); // armed in an earlier substate: it can no longer fire
    else if (!timer0Armed && id == EventTimer && substate != timerSubstate)
    {
        // FrameStep clears timer0Armed before it sends EventTimer, so an expired timer shows up
        // here as unarmed. If the substate has changed since it was armed, its event no longer
        // means anything.
        AppendEventHistory(HistoryRefused, 9);
        return false;
    }
    if (actor.IsDead())
    {
        AppendEventHistory(HistoryRefused, 10);
        return false;
    }
    // A second loss of consciousness also ends here with code 11, so the state is not entered
    // twice.
    if (substate == SubstateSleepingUnconscious && id != EventFitAgain)
    {
        AppendEventHistory(HistoryRefused, 11);
        return false;
    }
    // The three events that always take precedence are carried out here.
    auto dropAlert = [&]()
    {
        watchValue = 0;
        if (IsSoldier())
            owner->alertMode = owner->alertFlag = 0;
    };
    switch (id)
    {
    case EventFitAgain:
        if (substate != SubstateSleepingUnconscious && substate != SubstateSleepingNapping)
        {
            AppendEventHistory(HistoryRefused, 12);
            return false;
        }
        break;
    case EventLoseConsciousness:
        AbortMacro();
        SetEmoticon(0);
        // A soldier busy with money forgets the coins about him; one felled in a brawl is woken
        // by his comrades afterwards and not taken for a body.
        if (auto* soldier = dynamic_cast<TFArtificialMalignity*>(this);
            soldier && substate >= SubstateWonderingMoneyReactionTime && substate <= SubstateWonderingLooting)
        {
            // The substate is read before SetState below overwrites it. Both tests rely on the
            // money and brawl substates standing next to each other in the enumeration, with the
            // brawl ones last.
            soldier->ForgetNearbyMoney();
            if (substate >= SubstateWonderingBrawlReactionTime)
                brawlKnockedOut = 1;
        }
        SetState(AIStateSleeping, SubstateSleepingUnconscious);
        owner->SetViewMode(5);
        SetAlertLevel(0, 1);
        dropAlert();
        // The event has been carried out, yet it is logged as refused and answered with false:
        // that keeps the caller from handling it again. Codes 14 and 15 work the same way.
        AppendEventHistory(HistoryRefused, 13);
        return false;
    case EventWasp:
        AbortMacro();
        SetEmoticon(7);
        SetState(AIStateWondering, SubstateWonderingWaspInArmour);
        owner->SetViewMode(0);
        dropAlert();
        AppendEventHistory(HistoryRefused, 14);
        return false;
    case EventNet:
        AbortMacro();
        SetState(AIStateWondering, SubstateWonderingUnderNet);
        owner->SetViewMode(0);
        dropAlert();
        AppendEventHistory(HistoryRefused, 15);
        return false;
    default:
        break;
    }
    return true;
}

// Closes a handling opened by PreFilterEvent: sends the completions noted meanwhile as events of
// their own, then gives the nesting level back.
void TFArtificialIntelligence::FinishEventHandling()
{
    Globals& g = Global();
    if (g.levelsPastNesting)
    {
        --g.levelsPastNesting;
        return;
    }
    // The entries hold references, so clearing pending below clears the member itself. Failure to
    // arrive is reported before arrival, and arrival before completion.
    const struct
    {
        u8& pending;
        u32 id;
    } completions[] = {{couldntReachPending, EventCouldntReachPoint},
                       {reachedPending, EventReachPoint},
                       {donePending, EventDone}};
    for (const auto& completion : completions)
    {
        if (!completion.pending)
            continue;
        // Cleared before sending, because sending leads back into event handling, which must not
        // find the same completion still waiting.
        completion.pending = 0;
        // An endless exchange of events: from 100 levels deep the AI returns to duty instead,
        // from 111 the completion is dropped, which ends the chain.
        if (g.nesting < 100)
            SendEvent(completion.id);
        else if (g.nesting <= 110)
            ReturnToDuty(0);
    }
    // The level is given back only after the loop, so events sent from it count as one deeper. The
    // limits of 100 and 110 depend on that.
    if (g.nesting)
        --g.nesting;
}

// Stops the waypoint macro with its timer, which is timer 1, and lets go of the watched element.
// Timer 0 keeps running.
void TFArtificialIntelligence::AbortMacro()
{
    macroRunning = 0;
    DisarmTimer(1);
    SetWatchedElement(nullptr);
}
