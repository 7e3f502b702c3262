// What a soldier makes of a noise, an arrow beside him, a body or a shadow: a note in his report
// and the reaction time, look or search that follows; and the comrades told that the missing
// one is back.

#include "game/ai/TFArtificialMalignity.h"

#include "game/campaign/TFRandom.h"
#include "game/campaign/TFSoldierProfile.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/engine/TFEngine.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorKind.h"

#include <algorithm>

namespace
{
namespace soldier_noticing
{

// The report takes the place and priority only while it holds less than the bound.
void RaiseReport(TFReconnaissanceReport& report, i32 priority, const TFMapLocation& place, i32 bound)
{
    // Noises pass priority 1 with bound 2, bodies 2 with 3 and arrows 5 with 6. Each bound is one
    // above its priority, so newer news of the same weight replaces the old, while a noise cannot
    // displace a body or an arrow.
    if (report.level < bound)
    {
        report.level = priority;
        report.location = place;
    }
}

} // namespace soldier_noticing
} // namespace

// Moves the cause of the previous reaction into objects, once only, and leaves causeElement empty.
// The reactions here call it before they start, so the old cause is remembered but not mistaken
// for the new one.
void TFArtificialMalignity::FlushCause()
{
    if (TFElement* cause = causeElement.Get())
    {
        if (objects.Find(TFElementHandle(cause), 1) < 0)
            objects.Append(TFElementHandle(cause));
    }
    causeElement.Set(nullptr);
}

void TFArtificialMalignity::ReactToNoise(const TFStimulus* event)
{
    using soldier_noticing::RaiseReport;
    // Checked first, so a soldier who fails it keeps even his severity and cause unchanged.
    if (!CheckTemptation(15, 0))
        return;
    const TFMapLocation where = event->GetLocation(0);
    const u32 kind = event->GetU32(16);
    reactionSeverity = latestEventSeverity;
    FlushCause();
    const bool officer = GetRank() == RankOfficer;
    // Steps: heard close by, the soldier goes to see (3, 7 and 13; 8 unless mounted or watching).
    auto heardSteps = [&]
    {
        // Someone busy with money or already reacting to steps does not start over, otherwise a
        // series of footsteps would keep resetting his timer. The money range depends on the order
        // of the substates.
        if ((substate >= SubstateWonderingMoneyReactionTime && substate <= SubstateWonderingLooting) ||
            substate == SubstateSeekingHeardStepsReactionTime ||
            substate == SubstateSeekingHeardStepsPreReactionTime)
            return;
        StopActing();
        RaiseReport(reconReport, 1, where, 2);
        // An ordinary soldier already searching skips the first stage and turns to the sound at
        // once. Everyone else, officers included, passes through the pre-reaction.
        if (state != AIStateSeeking || substate == SubstateSeekingGotStopEvent || officer)
        {
            // Kind 7 is taken in silence in both forms of the reaction.
            if (kind == 7)
            {
                SetState(AIStateSeeking, SubstateSeekingHeardStepsPreReactionTime);
                SetEmoticon(2);
                targetLocation = where;
                SetAITimer(1);
                return;
            }
            PlayRemark(RemarkWhoGoesThere, 0);
            SetState(AIStateSeeking, SubstateSeekingHeardStepsPreReactionTime);
            SetEmoticon(2);
            targetLocation = where;
            if (state == AIStateDefault)
                SetReactionTimer(60);
            else
                SetAITimer(1);
            return;
        }
        SetState(AIStateSeeking, SubstateSeekingHeardStepsReactionTime);
        if (kind != 7)
            PlayRemark(RemarkWhoGoesThere, 0);
        targetLocation = where;
        TurnToward(targetLocation, -1, 0);
        SetAITimer(1);
    };
    switch (kind)
    {
    case 1: case 2: case 9:
        // These noises interest only a soldier on ordinary duty; they never break off a reaction
        // or a search.
        if (state != AIStateDefault)
            return;
        StopActing();
        if (kind == 2)
            PlayRemark(RemarkWhatThe, 0);
        SetEmoticon(2);
        SetState(AIStateWondering, SubstateWonderingWatching);
        targetLocation = where;
        TurnToward(targetLocation, -1, 0);
        SetAITimer(50);
        return;
    case 8:
        // For a man already standing and watching, these steps bring nothing new.
        if (Actor().IsRider() || substate == SubstateSeekingJustWatching)
            return;
        heardSteps();
        return;
    case 3: case 7: case 13:
        heardSteps();
        return;
    case 10:
        // A second check after the general one. If it fails, he only watches the spot for a while
        // and the noise does not enter his report.
        if (!CheckTemptation(13, 0))
        {
            SetEmoticon(2);
            SetState(AIStateSeeking, SubstateSeekingJustWatching);
            targetLocation = where;
            StopActing();
            if (state != AIStateSleeping)
                TurnToward(targetLocation, -1, 0);
            PlayRemark(RemarkWhoGoesThere, 0);
            SetAITimer(60);
            return;
        }
        StopActing();
        RaiseReport(reconReport, 1, where, 2);
        // A searching soldier treats the whistle like steps and goes on searching. All others
        // wonder first, and officers do so even during a search.
        if (state != AIStateSeeking || officer)
        {
            SetEmoticon(2);
            PlayRemark(RemarkWhoGoesThere, 0);
            SetState(AIStateWondering, SubstateWonderingHeardWhistling);
            targetLocation = where;
            SetReactionTimer(50);
        }
        else
        {
            SetState(AIStateSeeking, SubstateSeekingHeardStepsReactionTime);
            targetLocation = where;
            PlayRemark(RemarkWhoGoesThere, 0);
            TurnToward(targetLocation, -1, 0);
            SetAITimer(1);
        }
        return;
    case 11: case 12:
        if (state != AIStateDefault)
            return;
        StopActing();
        SetState(AIStateWondering, SubstateWonderingWatching);
        targetLocation = where;
        TurnToward(targetLocation, -1, 0);
        // The remainder adds at most 59, so the wait ends between 70 and 129, and several guards
        // who heard the same noise do not all turn back together.
        SetAITimer(70 + TFRandom::Next() % 60);
        return;
    default:
        return; // 4, 5, 6 and unknown kinds pass unheeded
    }
}

void TFArtificialMalignity::ReactToArrow(const TFMapLocation& location)
{
    // A copy, because the reference may belong to a member such as targetLocation that is changed
    // further down.
    const TFMapLocation where = location;
    reactionSeverity = 10;
    FlushCause();
    StopActing();
    soldier_noticing::RaiseReport(reconReport, 5, where, 6);
    const bool officer = GetRank() == RankOfficer;
    // A soldier who is searching already needs no warning: he skips the emoticon and the call to
    // his comrades and reacts after a single tick.
    if (state == AIStateSeeking && !officer)
    {
        SetState(AIStateSeeking, SubstateSeekingArrowReactionTime);
        targetLocation = where;
        // The search point is picked from targetLocation, so the target has to be set before this
        // call.
        PickSeekPointNear(targetLocation);
        TurnToward(targetLocation, -1, 0);
        SetAITimer(1);
        return;
    }
    SetEmoticon(2);
    SetState(AIStateSeeking, officer ? SubstateSeekingArrowJustWatching : SubstateSeekingArrowReactionTime);
    targetLocation = where;
    PickSeekPointNear(targetLocation);
    TurnToward(targetLocation, -1, 0);
    owner->LookAt(objectTarget.Get());
    CallLookThere(where, 200);
    // The officer merely watches for 60 ticks; the soldier gets a reaction time, after which his
    // search can follow.
    if (officer)
        SetAITimer(60);
    else
        SetReactionTimer(100);
}

void TFArtificialMalignity::ReactToBody(TFElement* body)
{
    TFElementActorHuman* human = HumanOf(body);
    if (!human)
        return;
    // Level 3 with this body as the reported element means he was searching for this very man. It
    // is read before the report and the state change below.
    const bool missing = state == AIStateSeeking && reconReport.level == 3 && reconReport.element.Get() == body;
    // The body enters the report before the check further down, so it is known even to a soldier
    // who does not go to it.
    reconReport.elements.Append(TFElementHandle(body));
    reconReport.elementsChanged = 1;
    const TFMapLocation where = GetElementLocation(body, 0);
    soldier_noticing::RaiseReport(reconReport, 2, where, 3);
    // Each dead body with a mind is listed once, however often it is seen.
    if (human->IsDead() && Of(body) && checkList.Find(TFElementHandle(body), 1) < 0)
        checkList.Append(TFElementHandle(body));
    if (!CheckTemptation(15, 0))
        return;
    reactionSeverity = latestEventSeverity;
    FlushCause();
    switch (substate)
    {
    case SubstateSeekingSeekPoint:
    case SubstateSeekingSeekPointPassedAmbushPointLeft:
    case SubstateSeekingSeekPointPassedAmbushPointRight:
    case SubstateSeekingSeekPointCheckingAmbushPoint:
    case SubstateSeekingCharly:
        // The search for the missing man is over, so comrades who can see are told before this
        // soldier turns to the body.
        if (missing)
            AnnounceCharlyBack(body);
        StartSeekingBody(body);
        return;
    case SubstateSeekingBodyReactionTime:
    case SubstateSeekingBody:
    case SubstateSeekingNet:
    case SubstateSeekingBodyLookingDeadBody:
    case SubstateSeekingBodyAwakeningSleeper:
        // He finishes with one body before the next. Another one found meanwhile is kept for
        // later, and the one he is occupied with is not added again.
        if (body != thirdPerson.Get())
            seenBodies.Append(TFElementHandle(body));
        return;
    default:
        break;
    }
    PlayRemark(human->netCount != 0 ? RemarkLetUsHelpThem : RemarkHowAreYou, 0);
    CallLookThere(where, 100);
    seekFlagA = 0;
    StopActing();
    targetLocation = where;
    thirdPerson.Set(body);
    owner->LookAt(body);
    SetState(AIStateSeeking, SubstateSeekingBodyReactionTime);
    TurnToward(targetLocation, -1, 0);
    SetEmoticon(2);
    // The announcement follows the change of state, so he already counts as reacting to the body
    // when comrades hear of it.
    if (missing)
        AnnounceCharlyBack(body);
    SetReactionTimer(80);
}

void TFArtificialMalignity::ReactToShadow(const TFMapLocation& location)
{
    const TFElementActorHuman& actor = Actor();
    const TFSector* sector = actor.GetPlacement().sector;
    // Shadows inside buildings are ignored, as they are in posture 19. A place without a sector
    // counts as outdoors.
    if ((sector && (sector->kind & TF_SECTOR_BUILDING)) || actor.GetPosture() == 19)
        return;
    const TFMapLocation where = location;
    StopActing();
    SetState(AIStateDefault, SubstateDefaultLookingShadow);
    SetAlertLevel(1, 2);
    TurnToward(where, -1, 0);
    SetAITimer(10);
}

void TFArtificialMalignity::AnnounceCharlyBack(TFElement* comrade)
{
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine || !comrade)
        return;
    const bool officer = GetRank() == RankOfficer;
    // The list is copied because the calls sent in the loop run other minds, which could change
    // the engine's own list while it is being walked.
    const std::vector<TFElement*> npcs = engine->npcs.items;
    for (TFElement* element : npcs)
    {
        TFArtificialMalignity* other = SoldierMindOf(element);
        // A soldier leaves out his otherPerson, in these conversations the officer, who hears of
        // the return when the guard reports to him. An officer leaves out no one on that account.
        if (!other || element == &Actor() || element == comrade || (!officer && element == otherPerson.Get()))
            continue;
        // A clear line to the comrade is enough, and so is one to the announcer if he is someone
        // else, so the news also reaches those who see only the messenger.
        if (other->owner->HasClearSightTo(comrade) ||
            (comrade != &Actor() && other->owner->HasClearSightTo(&Actor())))
            other->SendEventWithValue(CallCharlyIsBack, comrade);
    }
}

void TFArtificialMalignity::DecideOnWhistle()
{
    if (!CheckTemptation(14, 0))
    {
        ReturnToDuty(0);
        return;
    }
    switch (GetRank())
    {
    case RankSoldier:
        // A soldier who finds an officer at the source of the whistle looks to him for orders
        // instead of searching the place.
        if (TFElementActorHuman* officer = FindOfficerAt(targetLocation))
        {
            LookAtActor(officer, 0);
            SetState(AIStateDefault, SubstateDefaultLookingOfficerForAdvice);
            SetEmoticon(2);
            SetAITimer(100);
            return;
        }
        break;
    case RankOfficer:
        // An officer who passes this further check looks for soldiers to send; otherwise he falls
        // through and searches himself.
        if (CheckTemptation(12, 0))
        {
            LookForSoldiers(1);
            return;
        }
        break;
    default:
        break;
    }
    // An empty search value (0 or 1) would give a negative radius: no level points then.
    const i32 value = profile ? profile->value14 : 0;
    // A value of 51 gives 49 * 400 / 98 = 200, and 100 gives 400. Multiplying first keeps the
    // whole-number division exact enough. A missing profile counts as 0, gives -8 and is raised to
    // 0.
    const i32 radius = std::max(0, (value - 2) * 400 / 98);
    StartSeeking(targetLocation, static_cast<u32>(radius), 6, 666);
}
