// The AI's share of the NPC's tick, its two timers, locks, paths and posts, the states that
// scripts may set, and the alert level with the soldier counters that choose the music.

#include "game/ai/TFArtificialIntelligence.h"

#include "game/ai/TFAIAudio.h"
#include "game/ai/TFArtificialMalignity.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/engine/TFEngine.h"
#include "game/start/TFGame.h"
#include "game/world/TFHikingGuide.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorKind.h"
#include "VXLibNG/ReportError.h"

namespace
{

bool IsEnginePaused()
{
    // Without an engine the game counts as running.
    const TFEngine* engine = TFEngine::GetInstance();
    return engine && engine->animationPaused;
}

bool StandsInHiddenSector(const TFElement& actor)
{
    const TFSector* sector = actor.GetPlacement().sector;
    return sector && (sector->kind & TF_SECTOR_BUILDING);
}

} // namespace

// The subtraction wraps at 256, which spreads the periodic work of NPCs with different numbers
// over different ticks. On tick 300 the low byte is 44, so NPC 5 gets 44 - 5 - 100 = -61, which is
// phase 195.
u8 TFArtificialIntelligence::GetFramePhase() const
{
    return static_cast<u8>((Now() & 0xFF) - owner->npcNumber - 100);
}

// The order matters: the busy bit is brought up to date first, then idling is judged, and only an
// AI that is free to act gets to its timers and deferred events.
void TFArtificialIntelligence::FrameStep()
{
    TFElementActorHuman& actor = Actor();
    const bool paused = IsEnginePaused();
    // The busy bit of an incapacitated owner follows the owner's state from frame to frame.
    const bool incapacitated = actor.IsIncapacitated();
    // Only a change acts: the bit is set on the frame the owner drops out and cleared on the frame
    // he recovers. The other busy bits are kept.
    if (!wasBusy && incapacitated)
        AddFlags(2);
    else if (wasBusy && !incapacitated)
        busyFlags = static_cast<u8>(busyFlags & ~2);
    wasBusy = incapacitated ? 1 : 0;
    // An NPC that stands idle for more than a second returns to duty.
    const u32 code = actor.GetCurrentActionCode();
    if (actor.posture == 4 && (code == 161 || code == 23) && !locked && !StandsInHiddenSector(actor))
    {
        // The count has to grow without a break, as one tick that fails the test above resets it.
        // The return comes on the 26th idle tick.
        if (++owner->idleTicks > 25)
        {
            owner->idleTicks = 0;
            ReturnToDuty(0);
        }
    }
    else
        owner->idleTicks = 0;
    const u8 phase = GetFramePhase();
    // Called before the test below, so it runs even while the AI is busy, locked or paused.
    OwnFrameStep(phase);
    // Moving each due tick on by one makes up for the clock's own step, so the time left stays the
    // same until the AI can act again.
    if (busyFlags || locked || paused)
    {
        // Nothing runs out while the AI cannot act.
        ++timer0Due;
        ++timer1Due;
        ++emoticonDue;
        return;
    }
    const u32 now = Now();
    if (!actor.IsDead() && phase % 16 == 0)
        PeriodicCheck(phase);
    // A due tick absurdly far ahead (a clock that restarted) counts as past.
    if (timer0Armed && (timer0Due <= now || timer0Due > now + 1000000u))
    {
        // Disarmed before the event goes out, so that a handler can arm the timer anew without
        // this line undoing it.
        timer0Armed = 0;
        TFStimulus timer(EventTimer);
        HandleEvent(&timer);
    }
    if (timer1Armed && timer1Due <= now)
    {
        timer1Armed = 0;
        // A macro timer that runs out in any other substate is used up without effect.
        if (substate == SubstateDefaultInMacro)
            ExecuteWaypointCommands(0);
    }
    if (emoticonTimed && emoticonDue <= now)
        SetEmoticon(0);
    // A replayed event may make the AI busy or locked again: the rest then waits.
    while (!deferredEvents.IsEmpty() && !busyFlags && !locked)
    {
        // Copied and taken out before handling, because the handling may itself add to the queue
        // or drop from it.
        const TFStimulus event = *deferredEvents.GetAt(0);
        deferredEvents.RemoveAt(0);
        HandleEvent(&event);
    }
}

// Sets the due tick of one of two timers: 0 is the event timer, any other value the macro timer.
// Only the event timer remembers its substate, which PreFilterEvent compares later.
void TFArtificialIntelligence::ArmTimer(u32 ticks, u8 which)
{
    if (which == 0)
    {
        timerSubstate = substate;
        timer0Due = Now() + ticks;
        timer0Armed = 1;
    }
    else
    {
        timer1Due = Now() + ticks;
        timer1Armed = 1;
    }
}

void TFArtificialIntelligence::DisarmTimer(u8 which)
{
    if (which == 0)
        timer0Armed = 0;
    else
        timer1Armed = 0;
}

void TFArtificialIntelligence::SetAITimer(u32 ticks)
{
    // The history keeps 16 bits, so a timer of 70000 ticks is logged as 4464 although it runs in
    // full.
    AppendEventHistory(HistoryTimer, static_cast<u16>(ticks));
    // Zero ticks become one, so the timer is due on a tick after this one.
    ArmTimer(ticks ? ticks : 1, 0);
}

// Takes the NPC out of the AI's hands. The queue argument decides whether PreFilterEvent keeps or
// discards the events that arrive until UnlockAI.
void TFArtificialIntelligence::LockAI(u8 queue)
{
    locked = 1;
    queueWhileLocked = queue;
    // An action with code 127 is left to run on; others are cancelled.
    if (Actor().GetCurrentActionCode() != 127)
        Actor().CancelActions(8);
    AbortMacro();
}

// Gives control back to the AI. Events kept during the lock are not replayed here but by
// FrameStep, once the AI is neither busy nor locked.
void TFArtificialIntelligence::UnlockAI()
{
    owner->ClearDetectableMarks(nullptr);
    bool goOnDeferred = false;
    // A waiting event of this kind already says how to go on, so the return to duty is not sent on
    // top of it.
    for (const TFStimulus& event : deferredEvents)
        goOnDeferred = goOnDeferred || event.eventId == EventAfterScriptGoOn;
    // The lock must be lifted before the event is sent, or PreFilterEvent would defer or refuse
    // it.
    locked = 0;
    if (state != AIStateSleeping && !goOnDeferred && !Actor().knockedOut)
        SendEvent(EventReturnToDuty);
}

namespace
{

// The post facing of an NPC that stays where it stands: its sprite's direction.
VXGeoVector2D FacingOf(const TFElement& actor)
{
    VXGeoVector2D facing;
    // Only the low four bits of the sprite's direction count, which gives 16 facings.
    facing.SetDirection16(static_cast<u8>(actor.GetPlacement().direction & 15), TFPositionInterface::kIsometricFactor);
    return facing;
}

} // namespace

// Puts the NPC on a waypoint set by its id, or makes the place where it stands its post. Both
// kNoSet and 65534 mean no path, and 65534 also asks for the low post state.
bool TFArtificialIntelligence::AssignPath(u16 id)
{
    AbortMacro();
    if (id == kNoSet || id == 65534)
    {
        onPath = 0;
        path.SetWayPointSetById(kNoSet);
        const TFPositionInterface& p = Actor().GetPlacement();
        owner->postPoint = p.mapPoint;
        owner->postSector = p.sector;
        owner->postLayer = p.layer;
        owner->postDirection = FacingOf(Actor());
        pathFlagC = 0;
        postStandState = 0;
        postLowState = id == 65534 ? 1 : 0;
    }
    else
    {
        const TFHikingGuide* guide = TFHikingGuide::GetInstance();
        if (!guide || id >= guide->GetSetCount())
            ReportError(1, "TFartificialintelligence", __LINE__, "Assigned illegal path on point (%f,%f) !",
                        static_cast<double>(Actor().x), static_cast<double>(Actor().y));
        onPath = 1;
        path.SetWayPointSetById(id);
        postLowState = 0;
        postStandState = 0;
    }
    // A locked NPC, or one outside the default state, only has the new duty recorded and is not
    // sent to it now.
    if (!locked && state == AIStateDefault)
    {
        TFStimulus duty(EventReturnToDuty);
        HandleEvent(&duty);
    }
    return true;
}

// Does the work of AssignPath for a set given by pointer. A null set makes the present place and
// facing the post, with lowPost in the part of the special id.
bool TFArtificialIntelligence::SetPatrolPath(const TFWayPointSet* set, bool lowPost)
{
    AbortMacro();
    auto returnToDuty = [this]()
    {
        if (!locked && state == AIStateDefault)
        {
            TFStimulus duty(EventReturnToDuty);
            HandleEvent(&duty);
        }
    };
    if (!set)
    {
        onPath = 0;
        path.SetWayPointSetById(kNoSet);
        const TFPositionInterface& p = Actor().GetPlacement();
        owner->postPoint = p.mapPoint;
        owner->postSector = p.sector;
        owner->postLayer = p.layer;
        owner->postDirection = FacingOf(Actor());
        pathFlagC = 0;
        returnToDuty();
        postStandState = 0;
        postLowState = lowPost ? 1 : 0;
        return true;
    }
    onPath = 1;
    path.SetWayPointSet(set);
    postLowState = 0;
    returnToDuty();
    return true;
}

// Takes the NPC off its path and gives it a fixed post. The direction wraps at 16, so 18 means 2.
// The post is complete before the duty event goes out, since that event may be handled at once.
bool TFArtificialIntelligence::SetPost(float x, float y, TFSector* sector, u16 layer, u32 direction)
{
    AbortMacro();
    path.SetWayPointSetById(kNoSet);
    owner->postPoint = VXGeoPoint2D(x, y);
    owner->postSector = sector;
    owner->postLayer = layer;
    owner->postDirection.SetDirection16(static_cast<u8>(direction & 15), TFPositionInterface::kIsometricFactor);
    onPath = pathFlagC = postLowState = postStandState = 0;
    if (!locked && state == AIStateDefault)
    {
        TFStimulus duty(EventReturnToDuty);
        HandleEvent(&duty);
    }
    return true;
}

// Only the default, seeking and fleeing states can be set this way; other values do nothing.
void TFArtificialIntelligence::ApplyScriptState(u32 newState, u8 flag)
{
    switch (newState)
    {
    case AIStateDefault:
        if (flag)
            SetState(AIStateDefault, SubstateDefaultInMacro);
        else
        {
            TFStimulus duty(EventReturnToDuty);
            HandleEvent(&duty);
        }
        break;
    case AIStateSeeking:
        // The answer is ignored, so the state is imposed even if the filter refuses. The call is
        // still needed to open the nesting level that FinishEventHandling closes.
        PreFilterEvent(TFStimulus(EventScriptStateChange));
        if (auto* soldier = dynamic_cast<TFArtificialMalignity*>(this))
            soldier->StartSeeking(GetElementLocation(&Actor(), 0), 300, 0, 666);
        FinishEventHandling();
        break;
    case AIStateFleeing:
        PreFilterEvent(TFStimulus(EventScriptStateChange));
        Flee(7, 0, 2);
        FinishEventHandling();
        break;
    default:
        break;
    }
}

// The highest level held by at least one soldier decides: counters of 5, 3 and 0 give 1.
u32 TFArtificialIntelligence::GetMusicLevel()
{
    const u16* counters = Global().alertCounters;
    return counters[2] ? 2 : counters[1] ? 1 : 0;
}

// The caller must read the music level before changing the counters and pass it in, because only a
// difference switches the music.
void TFArtificialIntelligence::SwitchMusic(u32 before, u8 flags)
{
    const u32 after = GetMusicLevel();
    const TFGame* game = TFGame::GetInstance();
    if (after == before || (game && game->musicLocked))
        return;
    TFAIAudio& audio = TFAIAudio::Get();
    if (after != 0)
    {
        audio.FadeMusicTo(after);
        return;
    }
    const TFEngine* engine = TFEngine::GetInstance();
    const u32 quiet = engine && engine->alertMusic ? 1 : 0;
    // Bit 1 of the flags sets the quiet mode directly instead of fading to it. Rises in level
    // always fade.
    if (flags & 1)
        audio.SetMusicMode(quiet);
    else
        audio.FadeMusicTo(quiet);
}

// Moves a soldier from the counter of his old level to that of the new one and lets the music
// follow. Going from 0 to 2 turns counters of 4, 0, 0 into 3, 0, 1. Other NPCs change their level
// without being counted.
void TFArtificialIntelligence::SetAlertLevel(u32 level, u8 flags)
{
    // A level above 2 has no counter and no music: it is refused rather than counted.
    if (level > 2)
        return;
    if (IsSoldier() && level != alertLevel)
    {
        u16* counters = Global().alertCounters;
        const u32 before = GetMusicLevel();
        // The test keeps an empty counter from wrapping below zero and an old level above 2 from
        // reading past the array.
        if (alertLevel <= 2 && counters[alertLevel])
            --counters[alertLevel];
        ++counters[level];
        SwitchMusic(before, flags);
    }
    alertLevel = level;
    // Bit 2 of the flags leaves the displayed level alone. An NPC that is always attentive shows 1
    // while its real level is 0.
    if (!(flags & 2))
        owner->displayedAlertLevel = level == 0 && IsAlwaysAttentive() ? 1 : level;
}
