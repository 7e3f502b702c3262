// The soldier off his duty after a temptation: the apple chase, the run for the coins and the
// brawl over them, looting and waking the fallen, the ale drunk one at a time, the officer's
// short dialogue that ends a brawl; and the reactions that belong to them.

#include "game/ai/TFArtificialMalignity.h"

#include "game/campaign/TFRandom.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFPositionInterface.h"

#include <cmath>

namespace
{
namespace soldier_temptations
{

// Carries a soldier from one substate to the next after a temptation, one event at a time. The
// substate picks the branch, and a branch usually starts a move, a timer or an action whose
// closing event brings him back for the next step. Longer decisions sit in helpers that choose the
// next coin, ale, opponent or victim and set the substate themselves, while outside events enter
// through ReactToBrawlEvent. The steps share remembered handles and lists, so a handle is resolved
// again at each event and may have become null in between.
u32 AnimationOf(const TFElement* element)
{
    const TFSprite* sprite = element ? element->GetSprite() : nullptr;
    return sprite ? sprite->GetAnimation() : ~0u;
}

// The larger of the two axis distances, so a limit on it describes a square, not a circle: offsets
// of 20 and 24 give 24 and pass a limit of 25, though the straight distance is about 31.
float MaxNorm(const TFMapLocation& a, const TFMapLocation& b)
{
    return std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y));
}

} // namespace soldier_temptations
} // namespace

// The soldier is the one who acts and the target is handed on as it comes, null included. Without
// a manager no element is created.
void TFArtificialMalignity::LaunchOn(u32 actionCode, TFElement* target)
{
    if (TFSequenceManager* manager = Manager())
        manager->LaunchElement(new TFSequenceElementTarget(1, actionCode, &Actor(), target));
}

// True comes back only when a brawler takes his turn to speak before the officer; the officer's
// dialogue relies on that answer to know whether he must wait. Everything else returns false,
// handled or not.
bool TFArtificialMalignity::AdvanceTemptationSubstate(const TFStimulus* event)
{
    using namespace soldier_temptations;
    const u32 id = event->eventId;
    TFElementActorHuman& actor = Actor();
    switch (substate)
    {
    // The apple chase.
    case SubstateWonderingAppleReactionTime:
        // ReactToApple is tried only once the temptation check has passed; a failure of either
        // sends him back to duty.
        if (id == EventTimer && (!CheckTemptation(8, 0) || !ReactToApple()))
            ReturnToDuty(0);
        return false;
    case SubstateWonderingAppleChasingChild:
        // Reaching the child's last known place leads to a short wait, and the wait leads back
        // here with a timer of 1, which then starts the next run.
        if (id == EventReachPoint)
        {
            SetState(AIStateWondering, SubstateWonderingAppleChasingChildWaiting);
            SetAITimer(10);
        }
        else if (id == EventTimer)
        {
            TFElement* child = otherPerson.Get();
            // The count is tested before it is lowered, so it can't pass below zero. With 2 left,
            // two timer events each start a new run and the third ends the chase.
            if (panicRunsLeft == 0 || !child)
            {
                SetState(AIStateWondering, SubstateWonderingAppleChasingChildEnd);
                if (child)
                    LookAtActor(child, 0);
                SetAITimer(30);
            }
            else
            {
                --panicRunsLeft;
                MoveNear(GetElementLocation(child, 0), 5, 0x401);
                SetAITimer(10);
            }
        }
        else if (id == EventMyTalk1)
        {
            // His own line is over, so the turn passes to the child, if it still exists and has a
            // mind.
            if (TFArtificialIntelligence* mind = Of(otherPerson.Get()))
            {
                TFStimulus call(62);
                mind->HandleEvent(&call);
            }
        }
        return false;
    case SubstateWonderingAppleChasingChildWaiting:
        if (id == EventTimer)
        {
            SetState(AIStateWondering, SubstateWonderingAppleChasingChild);
            SetAITimer(1);
        }
        return false;
    case SubstateWonderingAppleSauceInTheVisor:
        if (id == EventTimer)
        {
            // The mark comes off before the reaction starts again from targetLocation, which
            // therefore has to keep its value until this timer fires.
            if (TFEngine* engine = TFEngine::GetInstance())
                engine->titbits.RemoveActorMark(&actor);
            StartAppleReaction(targetLocation);
        }
        return false;
    // Money.
    case SubstateWonderingMoneyReactionTime:
        if (id == EventTimer)
            DecideOnMoney();
        return false;
    case SubstateWonderingApproachingMoney:
    case SubstateWonderingRunningForMoney:
        if (id == EventReachPoint)
            ArriveAtMoney();
        else if (id == EventTimer)
        {
            // Until a comrade is busy with the money he keeps his pace and asks again after 20.
            // Once one is, he runs, and this branch sets no further timer, so the asking ends
            // there.
            if (!IsComradeBusyWithMoney())
                SetAITimer(20);
            else
            {
                SetState(AIStateWondering, SubstateWonderingRunningForMoney);
                if (TFElement* money = objectTarget.Get())
                    MoveNear(GetElementLocation(money, 0), 20, 0x201);
                TFElement* chief = groupChief.Get();
                TFArtificialMalignity* chiefMind = SoldierMindOf(chief);
                // The chief hears of it only if he is an officer and sees this soldier himself.
                // The runner goes along as the event's element and becomes the officer's
                // secondPerson.
                if (chiefMind && chiefMind->GetRank() == RankOfficer &&
                    chiefMind->owner->HasClearSightTo(&actor))
                    chiefMind->SendEventWithValue(EventSeesBrawl, &actor);
            }
        }
        return false;
    case SubstateWonderingTakingMoney:
        // Any event routed here ends the taking.
        objectTarget.Set(FindNearestMoney());
        if (!objectTarget.IsSet())
        {
            SetState(AIStateWondering, SubstateWonderingWatchingForMoreMoney);
            PlayLookSequence(LookSequenceLeftThenRight);
        }
        else
        {
            // A further coin goes through the reaction step again, so the temptation is checked
            // anew for each coin instead of once for the whole heap.
            SetState(AIStateWondering, SubstateWonderingMoneyReactionTime);
            SetAITimer(1);
        }
        return false;
    case SubstateWonderingWatchingForMoreMoney:
        if (id == EventDone)
        {
            // The victims have to be collected first, because ChooseLootVictim only takes from the
            // list and never fills it.
            CollectBrawlVictims();
            if (!ChooseLootVictim())
                ReturnToDuty(0);
        }
        return false;
    case SubstateWonderingApproachingToLoot:
        if (id == EventReachPoint)
            ArriveAtLootVictim();
        return false;
    case SubstateWonderingLooting:
        if (id == EventDone)
        {
            auto* npc = dynamic_cast<TFElementActorNPC*>(&actor);
            const u32 money = npc ? npc->money : 0;
            // officerWaitLimit serves here as the purse counted before the looting. With 30 before
            // and 45 now the victim had money; with 30 and 30 he had none.
            if (officerWaitLimit < money)
            {
                SetEmoticonFor(6, 20);
                PlayRemark(RemarkSoHeHadIt, 0);
            }
            else
            {
                SetEmoticonFor(5, 20);
                PlayRemark(RemarkNotHim, 0);
            }
            if (!ChooseLootVictim())
                ReturnToDuty(1);
        }
        return false;
    // Ale.
    case SubstateWonderingAleReactionTime:
        if (id == EventTimer)
        {
            // A refusal ends here with a remark. Only a soldier who gives in goes on to remember
            // the ale and walk to it.
            if (!CheckTemptation(6, 0))
            {
                SetEmoticonFor(5, 50);
                PlayRemark(actor.IsVIP() ? RemarkWarmBeer : RemarkNoDrinkingOnDuty, 0);
                ReturnToDuty(1);
                return false;
            }
            causeElement = objectTarget;
            SetState(AIStateWondering, SubstateWonderingApproachingAle);
            SetEmoticonFor(6, 20);
            PlayRemark(RemarkHowKind, 0);
            if (TFElement* ale = objectTarget.Get())
                MoveNear(GetElementLocation(ale, 0), 20, 0x200);
            // Taken as he sets off, so it is the place he leaves, not the place of the ale.
            // GoForNextAle sets it again for each further ale.
            returnLocation = GetElementLocation(&actor, 0);
            SetAITimer(20);
        }
        return false;
    case SubstateWonderingApproachingAle:
        if (id == EventReachPoint || id == EventTimer)
        {
            TFMapLocation other{};
            // Asked on the way as well as on arrival, so he can give up before he gets there. The
            // location is used only when the answer is no, as the place he turns to.
            if (!IsFirstAtAle(other))
            {
                TurnToward(other, -1, 0);
                SetEmoticon(7);
                SetState(AIStateWondering, SubstateWonderingAleAway);
                SetAITimer(30);
            }
            else if (id == EventTimer)
                SetAITimer(20);
            else
            {
                // Drinking begins only on arrival and only if he is still first; a timer event
                // merely renews the check.
                LaunchOn(141, objectTarget.Get());
                SetState(AIStateWondering, SubstateWonderingDrinkingAle);
            }
        }
        return false;
    case SubstateWonderingDrinkingAle:
        if (id == EventDone)
            GoForNextAle();
        return false;
    case SubstateWonderingAleAway:
        // The ale he lost is not put back in the queue, so after the pause he goes on to the next
        // one or back to duty.
        if (id == EventTimer)
            GoForNextAle();
        return false;
    // The brawl.
    case SubstateWonderingBrawlReactionTime:
        if (id == EventTimer)
        {
            PruneMoneyList();
            SetState(AIStateWondering, SubstateWonderingBrawlApproaching);
            SetEmoticon(7);
            PlayRemark(RemarkThatIsMine, 0);
            // If the opponent is gone, the old targetLocation stays and he still walks there; on
            // arrival the missing opponent sends him back to duty.
            if (TFElement* opponent = secondPerson.Get())
                targetLocation = GetElementLocation(opponent, 0);
            MoveNear(targetLocation, 30, 1);
            // This timer starts the tracking of a moving opponent in the approach.
            SetAITimer(1);
        }
        return false;
    case SubstateWonderingBrawlApproaching:
    {
        TFElement* opponent = secondPerson.Get();
        if (id == EventReachPoint)
        {
            if (!opponent)
            {
                ReturnToDuty(0);
                return false;
            }
            const TFArtificialIntelligence* mind = Of(opponent);
            // A sleeping opponent needs no blow. He is struck off and secondPerson is cleared,
            // since AfterBrawlBlow would otherwise turn on him again if he didn't count as knocked
            // out. The substate is set before the event because EventDone is answered according to
            // it.
            if (mind && mind->state == AIStateSleeping)
            {
                RemoveBrawler(opponent);
                secondPerson.Clear();
                SetState(AIStateWondering, SubstateWonderingBrawlHitting);
                SendEventToSelf(EventDone);
                return false;
            }
            const VXGeoPoint2D& a = actor.GetPlacement().mapPoint;
            const VXGeoPoint2D& b = opponent->GetPlacement().mapPoint;
            // The reach is a straight distance, slightly more than the 30 he walks up to. Offsets
            // of 20 and 26 give about 32.8 and he strikes; 24 and 24 give about 33.9 and he walks
            // on.
            if (std::hypot(a.x - b.x, a.y - b.y) <= 33.0f)
            {
                StopActing();
                LaunchOn(86, opponent);
                SetState(AIStateWondering, SubstateWonderingBrawlHitting);
            }
            else
                MoveNear(GetElementLocation(opponent, 0), 30, 1);
        }
        else if (id == EventTimer && opponent)
        {
            const TFMapLocation there = GetElementLocation(opponent, 0);
            // The course is corrected only when the opponent has moved more than 3 on one axis
            // since the last order. After a smaller shift no timer is set and the walk runs to its
            // end, where the reach is tested again.
            if (MaxNorm(there, targetLocation) > 3.0f)
            {
                targetLocation = there;
                MoveNear(targetLocation, 30, 1);
                SetAITimer(1);
            }
        }
        return false;
    }
    case SubstateWonderingBrawlHitting:
        if (id == EventDone)
            AfterBrawlBlow();
        return false;
    case SubstateWonderingBrawlGotHit:
        if (id == EventDone)
        {
            SetState(AIStateWondering, SubstateWonderingBrawlRecovering);
            ReportBrawl();
            SetEmoticon(7);
            TFElement* opponent = secondPerson.Get();
            // The opponent joins the list of those to fight, so the blow can be returned. Only
            // soldiers are entered, and nobody twice.
            if (opponent && (opponent->kind & 31) == ElementSoldier)
                brawlList.AddUnique(TFElementHandle(opponent));
            // The next substate waits for EventDone. In animation 3 he is stopped and action 71
            // launched first; otherwise the event is sent at once, so that he doesn't stay in
            // recovery.
            if (AnimationOf(&actor) == 3)
            {
                StopActing();
                LaunchAction(71);
            }
            else
                SendEventToSelf(EventDone);
        }
        return false;
    case SubstateWonderingBrawlRecovering:
        if (id == EventDone)
        {
            // With nobody left to fight he turns back to the money; otherwise the nearest brawler
            // becomes the new opponent.
            if (brawlList.IsEmpty())
            {
                GoForNearestMoney();
                return false;
            }
            TFElement* brawler = FindNearestBrawler();
            secondPerson.Set(brawler);
            SetState(AIStateWondering, SubstateWonderingBrawlApproaching);
            if (brawler)
                MoveNear(GetElementLocation(brawler, 0), 30, 1);
            ReportBrawl();
        }
        return false;
    case SubstateWonderingApproachingBrawlVictim:
        if (id == EventReachPoint)
        {
            SetState(AIStateWondering, SubstateWonderingAwakenBrawlVictim);
            StopActing();
            LaunchOn(75, thirdPerson.Get());
        }
        return false;
    case SubstateWonderingAwakenBrawlVictim:
        // Waking runs in a loop: walk to a victim, wake him, then ask for the next.
        if (id == EventDone)
            ApproachNextBrawlVictim();
        return false;
    // The officer ends the brawl.
    case SubstateWonderingOfficerSeeingBrawl:
        if (id == EventTimer)
        {
            SetState(AIStateWondering, SubstateWonderingOfficerApproachingBrawl);
            SetEmoticon(0);
            // He halts 100 away from the brawler, much farther off than the 30 at which brawlers
            // close in.
            if (TFElement* brawler = secondPerson.Get())
                MoveNear(GetElementLocation(brawler, 0), 100, 0);
        }
        return false;
    case SubstateWonderingOfficerApproachingBrawl:
        // If he is still speaking on arrival he waits once for 50. The timer event then goes on
        // without looking at the remark again, so the wait can't repeat.
        if (id == EventReachPoint && currentRemark != kNoRemark)
            SetAITimer(50);
        else if (id == EventReachPoint || id == EventTimer)
        {
            SetState(AIStateWondering, SubstateWonderingOfficerFinishingBrawl);
            FinishBrawl();
            SetEmoticon(7);
            // A fallback for the dialogue: if the talk doesn't reach its end in this time, the
            // timer event closes it in the same way.
            SetAITimer(200);
        }
        return false;
    case SubstateWonderingOfficerFinishingBrawl:
        return AdvanceBrawlDialogue(event);
    case SubstateWonderingSoldierLookingOfficerWhoFinishedBrawl:
        switch (id)
        {
        // Releases the soldier if the officer has not done so before his timer runs out.
        case EventTimer:
            ForgetNearbyMoney();
            ReturnToDuty(0);
            return false;
        case EventMyTalk1: case EventMyTalk2: case EventMyTalk3:
            SetEmoticon(0);
            if (TFArtificialIntelligence* officer = Of(otherPerson.Get()))
            {
                // The number of the finished line is carried over to the call: EventMyTalk1 gives
                // 62 and the third gives 64. This needs the three talk events to have consecutive
                // values.
                TFStimulus call(62 + (id - EventMyTalk1));
                officer->HandleEvent(&call);
            }
            return false;
        case CallYourTalk1:
            // The variant, 0 to 2, is drawn for the first speaker only; the second and third calls
            // leave it as it is.
            Global().remarkVariant = static_cast<u16>(TFRandom::Next() % 3);
            SetEmoticon(3);
            PlayRemark(RemarkSireHeInsultedYou, 0x900);
            return true;
        case CallYourTalk2:
            SetEmoticon(3);
            PlayRemark(RemarkSireHeInsultedYou, 0xA00);
            return true;
        case CallYourTalk3:
            SetEmoticon(3);
            PlayRemark(RemarkSireHeInsultedYou, 0xC00);
            return true;
        default:
            return false;
        }
    case SubstateWonderingOfficerFinishingBrawlWaiting:
        if (id == EventTimer)
        {
            const TFArtificialIntelligence* partner = Of(otherPerson.Get());
            // The officer stays as long as his partner is walking to a victim or waking one, and
            // looks again every 10.
            if (partner && (partner->substate == SubstateWonderingApproachingBrawlVictim ||
                            partner->substate == SubstateWonderingAwakenBrawlVictim))
                SetAITimer(10);
            else
                ReturnToDuty(0);
        }
        return false;
    default:
        return false;
    }
}

// Passes the word between the officer and up to three brawlers. The end of his own first line
// calls brawler 0, and each brawler's finished line comes back as the call that leads to the next
// one, until the officer dismisses them. With only one brawler, the second and third turns fall
// through at once and the dismissal follows his line.
bool TFArtificialMalignity::AdvanceBrawlDialogue(const TFStimulus* event)
{
    const u32 id = event->eventId;
    // Turns to the brawler at the index with the call; one missing or silent, he goes on at once.
    auto turnTo = [&](i32 index, u32 call)
    {
        if (humans.GetCount() > index)
        {
            TFElement* brawler = humans.GetAt(index)->Get();
            TFArtificialIntelligence* mind = brawler && (brawler->kind & 15) == ElementNPC ? Of(brawler) : nullptr;
            if (mind)
            {
                TFStimulus ask(call);
                // True means the brawler is speaking and will call back when he has finished.
                // Sending the call to himself as well would advance the dialogue twice.
                if (mind->HandleEvent(&ask))
                    return;
            }
        }
        // This call nests: with nobody to speak, the turns run one inside the other down to the
        // dismissal.
        TFStimulus self(call);
        HandleEvent(&self);
    };
    switch (id)
    {
    case EventMyTalk1:
        turnTo(0, 62);
        return false;
    case CallYourTalk1:
        turnTo(1, 63);
        return false;
    case CallYourTalk2:
        turnTo(2, 64);
        return false;
    case CallYourTalk3:
        PlayRemark(RemarkDismissed, 0x200);
        return false;
    case EventTimer: case EventMyTalk2:
    {
        ForgetNearbyMoney();
        TFElement* partner = otherPerson.Get();
        // The loop runs on a copy and the member is cleared first, so a brawler's reaction can't
        // change the list under the loop.
        const TFIndexedList<TFElementHandle> called = humans;
        humans.Clear();
        for (const TFElementHandle& handle : called)
        {
            TFElement* brawler = handle.Get();
            // The partner is left out because he still has to wake the fallen. Sent back to duty,
            // he would leave the substate in which CallCleanUpAfterBrawl is accepted.
            if (brawler && brawler != partner && (brawler->kind & 31) == ElementSoldier)
                if (TFArtificialIntelligence* mind = Of(brawler))
                {
                    TFStimulus back(EventReturnToDuty);
                    mind->HandleEvent(&back);
                }
        }
        if (TFArtificialIntelligence* mind = Of(partner))
        {
            TFStimulus clean(CallCleanUpAfterBrawl);
            // The partner gets his order before the officer begins to wait, so that the first look
            // at his substate can already find him at work.
            mind->HandleEvent(&clean);
            SetState(AIStateWondering, SubstateWonderingOfficerFinishingBrawlWaiting);
            SetAITimer(10);
        }
        else
            ReturnToDuty(0);
        return false;
    }
    default:
        return false;
    }
}

void TFArtificialMalignity::DecideOnMoney()
{
    TFElement* money = objectTarget.Get();
    // Even a tempted soldier refuses while an officer is ending a brawl near the coin.
    if (CheckTemptation(7, 0) && !(money && IsOfficerFinishingBrawlNear(GetElementLocation(money, 0))))
    {
        // A coin taken out of the world may still resolve through its handle, so inWorld is tested
        // too before another one is looked for.
        if (!money || !money->inWorld)
            objectTarget.Set(FindNearestMoney());
        PlayRemark(RemarkGold, 0);
        money = objectTarget.Get();
        if (!money)
        {
            ReturnToDuty(0);
            return;
        }
        PruneMoneyList();
        SetState(AIStateWondering, SubstateWonderingApproachingMoney);
        SetEmoticonFor(6, 20);
        MoveNear(GetElementLocation(money, 0), 20, 0x200);
        SetAITimer(5);
        return;
    }
    // The refusal covers the other coins he remembers as well as this one, so moneyList is
    // emptied.
    SetEmoticonFor(5, 50);
    PlayRemark(Actor().IsVIP() ? RemarkIfAServantPicksItUp : RemarkNotMyMoney, 0);
    moneyList.Clear();
    ForgetNearbyMoney();
    ReturnToDuty(1);
}

void TFArtificialMalignity::ArriveAtMoney()
{
    TFElementActorHuman& actor = Actor();
    TFElement* money = objectTarget.Get();
    // The coin may have been taken while he walked. The limit of 25 leaves some slack over the 20
    // at which MoveNear stops him.
    if (money && money->inWorld &&
        soldier_temptations::MaxNorm(GetElementLocation(&actor, 0), GetElementLocation(money, 0)) < 25.0f)
    {
        StopActing();
        LaunchOn(84, money);
        if (TFEngine* engine = TFEngine::GetInstance())
        {
            for (TFElement* comrade : engine->sideSoldiers[actor.GetSide() & 1].items)
            {
                TFArtificialMalignity* mind = comrade == &actor ? nullptr : SoldierMindOf(comrade);
                // The range test relies on the order of the substates: whatever lies from the
                // money reaction to the looting counts as being after money. A substate inserted
                // between them would be included.
                if (!mind || mind->substate < SubstateWonderingMoneyReactionTime ||
                    mind->substate > SubstateWonderingLooting)
                    continue;
                TFStimulus away(EventObjectAway);
                // The coin goes first and the taker second, the order in which ReactToBrawlEvent
                // reads them at offsets 0 and 4.
                away.SetPair(EventObjectAway, money, &actor);
                mind->HandleEvent(&away);
            }
        }
        SetState(AIStateWondering, SubstateWonderingTakingMoney);
        return;
    }
    SetState(AIStateWondering, SubstateWonderingWatchingForMoreMoney);
    PlayLookSequence(LookSequenceLeftThenRight);
}

// Takes the first victim nobody has claimed, with unsavedFlag as the claim. If one soldier has
// marked A, a comrade whose list holds A and B drops A and takes B. False means the list is used
// up and the caller must choose another course.
bool TFArtificialMalignity::ChooseLootVictim()
{
    while (!brawlVictims.IsEmpty())
    {
        const TFArtificialIntelligence* mind = Of(brawlVictims.GetAt(0)->Get());
        if (mind && !mind->unsavedFlag)
            break;
        brawlVictims.RemoveAt(0);
    }
    if (brawlVictims.IsEmpty())
        return false;
    // Copied before the removal, since GetAt points into the list.
    thirdPerson = *brawlVictims.GetAt(0);
    brawlVictims.RemoveAt(0);
    TFElement* victim = thirdPerson.Get();
    // The mind needs no test here: the loop stopped only at an entry that has one.
    Of(victim)->unsavedFlag = 1;
    SetState(AIStateWondering, SubstateWonderingApproachingToLoot);
    MoveNear(GetElementLocation(victim, 0), 20, 0);
    return true;
}

void TFArtificialMalignity::ArriveAtLootVictim()
{
    TFElement* victim = thirdPerson.Get();
    // A victim who is gone or farther than 100 away is passed over: the looting substate gets its
    // EventDone at once and picks the next one.
    if (!victim || GetMaxNormDistanceTo(victim) > 100.0f)
    {
        SetState(AIStateWondering, SubstateWonderingLooting);
        SendEventToSelf(EventDone);
        return;
    }
    if (soldier_temptations::AnimationOf(victim) == 18)
    {
        // Lying dead, not knocked out: he is a body to report.
        reconReport.elements.Append(TFElementHandle(victim));
        reconReport.elementsChanged = 1;
        // The body is entered in any case, but a report above level 2 keeps its own level and
        // location.
        if (reconReport.level <= 2)
        {
            reconReport.level = 2;
            reconReport.location = GetElementLocation(victim, 0);
        }
        SetState(AIStateSeeking, SubstateSeekingBody);
        // He already stands at the body, so the arrival is reported at once instead of after a
        // walk.
        SendEventToSelf(EventReachPoint);
        return;
    }
    auto* npc = dynamic_cast<TFElementActorNPC*>(&Actor());
    // His purse is noted before the looting action starts; the looting substate compares it with
    // the purse afterwards.
    officerWaitLimit = static_cast<u16>(npc ? npc->money : 0);
    SetState(AIStateWondering, SubstateWonderingLooting);
    StopActing();
    LaunchOn(85, victim);
}

void TFArtificialMalignity::AfterBrawlBlow()
{
    TFElementActorHuman& actor = Actor();
    if (TFEngine* engine = TFEngine::GetInstance())
    {
        // Townsfolk who see the blow panic.
        for (TFElement* element : engine->npcs.items)
        {
            if ((element->kind & 31) != ElementCivilian)
                continue;
            TFArtificialIntelligence* mind = Of(element);
            if (mind && mind->owner && mind->owner->HasClearSightTo(&actor))
            {
                TFStimulus panic(EventPanic);
                panic.SetValue(EventPanic, &actor);
                mind->HandleEvent(&panic);
            }
        }
    }
    ReportBrawl();
    TFElement* opponent = secondPerson.Get();
    // A beaten opponent leaves the list before it is tested for being empty, so that his removal
    // can trigger the new search for brawlers.
    if (opponent && opponent->IsKnockedOut())
        RemoveBrawler(opponent);
    if (brawlList.IsEmpty())
        CollectBrawlers();
    if (!IsBrawlAcceptable())
    {
        brawlList.Clear();
        GoForNearestMoney();
        return;
    }
    // An opponent still on his feet comes before the others on the list, and the fight with him
    // goes on after a pause of 30.
    if (opponent && !opponent->IsKnockedOut())
    {
        SetState(AIStateWondering, SubstateWonderingBrawlReactionTime);
        LookAtActor(opponent, 0);
        SetAITimer(30);
        return;
    }
    if (!brawlList.IsEmpty())
    {
        secondPerson.Set(FindNearestBrawler());
        SetState(AIStateWondering, SubstateWonderingBrawlReactionTime);
        SetAITimer(10);
        return;
    }
    GoForNearestMoney();
}

void TFArtificialMalignity::GoForNextAle()
{
    if (aleQueue.IsEmpty())
    {
        ReturnToDuty(0);
        return;
    }
    // The handle is copied before its entry is removed from the queue.
    objectTarget = *aleQueue.GetAt(0);
    causeElement = objectTarget;
    aleQueue.RemoveAt(0);
    SetState(AIStateWondering, SubstateWonderingApproachingAle);
    if (TFElement* ale = objectTarget.Get())
        MoveNear(GetElementLocation(ale, 0), 20, 0x200);
    returnLocation = GetElementLocation(&Actor(), 0);
    // A timer of 1 makes him check almost at once whether somebody is ahead of him, not only when
    // he arrives.
    SetAITimer(1);
}

bool TFArtificialMalignity::ReactToBrawlEvent(const TFStimulus* event)
{
    TFElement* element = event->GetElement(0);
    switch (event->eventId)
    {
    case EventObjectAway:
        // Items 7 and 8 are handled as money, and the taker at offset 4 is passed along. The loss
        // of another object simply ends the temptation.
        if (const u32 item = ItemIndexOf(element); item == 7 || item == 8)
            ReactToMoneyGone(element, event->GetElement(4));
        else
            ReturnToDuty(0);
        return false;
    case EventSeesBrawl:
        // A soldier already occupied ignores the sight of a brawl; only the default state lets it
        // in.
        if (state != AIStateDefault)
            return false;
        StopActing();
        PlayRemark(RemarkWhatAreTheyDoingNow, 0);
        secondPerson.Set(element);
        LookAtActor(element, 0);
        SetEmoticon(2);
        SetState(AIStateWondering,
                 missionFlag == 0 ? SubstateWonderingOfficerSeeingBrawl : SubstateWonderingBrawlReactionTime);
        SetAITimer(30);
        return false;
    case CallFinishBrawl:
        if (substate < SubstateWonderingMoneyReactionTime || substate > SubstateWonderingLooting)
            return false;
        StopActing();
        LookAtActor(element, 0);
        SetEmoticon(0);
        // The officer is kept as otherPerson, because the soldier's finished lines are reported
        // back to him.
        otherPerson.Set(element);
        ForgetNearbyMoney();
        SetState(AIStateWondering, SubstateWonderingSoldierLookingOfficerWhoFinishedBrawl);
        // Gives 300 to 331, so soldiers called together don't all time out at the same moment.
        SetAITimer(300 + TFRandom::Next() % 32);
        return false;
    case CallCleanUpAfterBrawl:
        // Only a soldier still facing the officer obeys; one who has gone on to something else is
        // left alone.
        if (substate != SubstateWonderingSoldierLookingOfficerWhoFinishedBrawl)
            return false;
        CollectBrawlVictims();
        ApproachNextBrawlVictim();
        return false;
    default:
        return false;
    }
}
