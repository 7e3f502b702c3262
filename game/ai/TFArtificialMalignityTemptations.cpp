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

u32 AnimationOf(const TFElement* element)
{
    const TFSprite* sprite = element ? element->GetSprite() : nullptr;
    return sprite ? sprite->GetAnimation() : ~0u;
}

float MaxNorm(const TFMapLocation& a, const TFMapLocation& b)
{
    return std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y));
}

} // namespace soldier_temptations
} // namespace

void TFArtificialMalignity::LaunchOn(u32 actionCode, TFElement* target)
{
    if (TFSequenceManager* manager = Manager())
        manager->LaunchElement(new TFSequenceElementTarget(1, actionCode, &Actor(), target));
}

bool TFArtificialMalignity::AdvanceTemptationSubstate(const TFStimulus* event)
{
    using namespace soldier_temptations;
    const u32 id = event->eventId;
    TFElementActorHuman& actor = Actor();
    switch (substate)
    {
    // The apple chase.
    case 37:
        if (id == EventTimer && (!CheckTemptation(8, 0) || !ReactToApple()))
            ReturnToDuty(0);
        return false;
    case 38:
        if (id == EventReachPoint)
        {
            SetState(AIStateWondering, 39);
            SetAITimer(10);
        }
        else if (id == EventTimer)
        {
            TFElement* child = otherPerson.Get();
            if (panicRunsLeft == 0 || !child)
            {
                SetState(AIStateWondering, 40);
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
            if (TFArtificialIntelligence* mind = Of(otherPerson.Get()))
            {
                TFStimulus call(62);
                mind->HandleEvent(&call);
            }
        }
        return false;
    case 39:
        if (id == EventTimer)
        {
            SetState(AIStateWondering, 38);
            SetAITimer(1);
        }
        return false;
    case 237:
        if (id == EventTimer)
        {
            if (TFEngine* engine = TFEngine::GetInstance())
                engine->titbits.RemoveActorMark(&actor);
            StartAppleReaction(targetLocation);
        }
        return false;
    // Money.
    case 41:
        if (id == EventTimer)
            DecideOnMoney();
        return false;
    case 42: case 43:
        if (id == EventReachPoint)
            ArriveAtMoney();
        else if (id == EventTimer)
        {
            if (!IsComradeBusyWithMoney())
                SetAITimer(20);
            else
            {
                SetState(AIStateWondering, 43);
                if (TFElement* money = objectTarget.Get())
                    MoveNear(GetElementLocation(money, 0), 20, 0x201);
                TFElement* chief = groupChief.Get();
                TFArtificialMalignity* chiefMind = SoldierMindOf(chief);
                if (chiefMind && chiefMind->GetRank() == 1 && chiefMind->owner->HasClearSightTo(&actor))
                    chiefMind->SendEventWithValue(EventSeesBrawl, &actor);
            }
        }
        return false;
    case 44:
        // Any event routed here ends the taking.
        objectTarget.Set(FindNearestMoney());
        if (!objectTarget.IsSet())
        {
            SetState(AIStateWondering, 50);
            PlayLookSequence(2);
        }
        else
        {
            SetState(AIStateWondering, 41);
            SetAITimer(1);
        }
        return false;
    case 50:
        if (id == EventDone)
        {
            CollectBrawlVictims();
            if (!ChooseLootVictim())
                ReturnToDuty(0);
        }
        return false;
    case 51:
        if (id == EventReachPoint)
            ArriveAtLootVictim();
        return false;
    case 52:
        if (id == EventDone)
        {
            auto* npc = dynamic_cast<TFElementActorNPC*>(&actor);
            const u32 money = npc ? npc->money : 0;
            if (officerWaitLimit < money)
            {
                SetEmoticonFor(6, 20);
                PlayRemark(43, 0);
            }
            else
            {
                SetEmoticonFor(5, 20);
                PlayRemark(44, 0);
            }
            if (!ChooseLootVictim())
                ReturnToDuty(1);
        }
        return false;
    // Ale.
    case 53:
        if (id == EventTimer)
        {
            if (!CheckTemptation(6, 0))
            {
                SetEmoticonFor(5, 50);
                PlayRemark(actor.IsVIP() ? 115 : 35, 0);
                ReturnToDuty(1);
                return false;
            }
            causeElement = objectTarget;
            SetState(AIStateWondering, 54);
            SetEmoticonFor(6, 20);
            PlayRemark(34, 0);
            if (TFElement* ale = objectTarget.Get())
                MoveNear(GetElementLocation(ale, 0), 20, 0x200);
            returnLocation = GetElementLocation(&actor, 0);
            SetAITimer(20);
        }
        return false;
    case 54:
        if (id == EventReachPoint || id == EventTimer)
        {
            TFMapLocation other{};
            if (!IsFirstAtAle(other))
            {
                TurnToward(other, -1, 0);
                SetEmoticon(7);
                SetState(AIStateWondering, 56);
                SetAITimer(30);
            }
            else if (id == EventTimer)
                SetAITimer(20);
            else
            {
                LaunchOn(141, objectTarget.Get());
                SetState(AIStateWondering, 55);
            }
        }
        return false;
    case 55:
        if (id == EventDone)
            GoForNextAle();
        return false;
    case 56:
        if (id == EventTimer)
            GoForNextAle();
        return false;
    // The brawl.
    case 45:
        if (id == EventTimer)
        {
            PruneMoneyList();
            SetState(AIStateWondering, 46);
            SetEmoticon(7);
            PlayRemark(42, 0);
            if (TFElement* opponent = secondPerson.Get())
                targetLocation = GetElementLocation(opponent, 0);
            MoveNear(targetLocation, 30, 1);
            SetAITimer(1);
        }
        return false;
    case 46:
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
            if (mind && mind->state == AIStateSleeping)
            {
                RemoveBrawler(opponent);
                secondPerson.Clear();
                SetState(AIStateWondering, 47);
                SendEventToSelf(EventDone);
                return false;
            }
            const VXGeoPoint2D& a = actor.GetPlacement().mapPoint;
            const VXGeoPoint2D& b = opponent->GetPlacement().mapPoint;
            if (std::hypot(a.x - b.x, a.y - b.y) <= 33.0f)
            {
                StopActing();
                LaunchOn(86, opponent);
                SetState(AIStateWondering, 47);
            }
            else
                MoveNear(GetElementLocation(opponent, 0), 30, 1);
        }
        else if (id == EventTimer && opponent)
        {
            const TFMapLocation there = GetElementLocation(opponent, 0);
            if (MaxNorm(there, targetLocation) > 3.0f)
            {
                targetLocation = there;
                MoveNear(targetLocation, 30, 1);
                SetAITimer(1);
            }
        }
        return false;
    }
    case 47:
        if (id == EventDone)
            AfterBrawlBlow();
        return false;
    case 48:
        if (id == EventDone)
        {
            SetState(AIStateWondering, 49);
            ReportBrawl();
            SetEmoticon(7);
            TFElement* opponent = secondPerson.Get();
            if (opponent && (opponent->kind & 31) == ElementSoldier)
                brawlList.AddUnique(TFElementHandle(opponent));
            if (AnimationOf(&actor) == 3)
            {
                StopActing();
                LaunchAction(71);
            }
            else
                SendEventToSelf(EventDone);
        }
        return false;
    case 49:
        if (id == EventDone)
        {
            if (brawlList.IsEmpty())
            {
                GoForNearestMoney();
                return false;
            }
            TFElement* brawler = FindNearestBrawler();
            secondPerson.Set(brawler);
            SetState(AIStateWondering, 46);
            if (brawler)
                MoveNear(GetElementLocation(brawler, 0), 30, 1);
            ReportBrawl();
        }
        return false;
    case 241:
        if (id == EventReachPoint)
        {
            SetState(AIStateWondering, 242);
            StopActing();
            LaunchOn(75, thirdPerson.Get());
        }
        return false;
    case 242:
        if (id == EventDone)
            ApproachNextBrawlVictim();
        return false;
    // The officer ends the brawl.
    case 62:
        if (id == EventTimer)
        {
            SetState(AIStateWondering, 63);
            SetEmoticon(0);
            if (TFElement* brawler = secondPerson.Get())
                MoveNear(GetElementLocation(brawler, 0), 100, 0);
        }
        return false;
    case 63:
        if (id == EventReachPoint && currentRemark != kNoRemark)
            SetAITimer(50);
        else if (id == EventReachPoint || id == EventTimer)
        {
            SetState(AIStateWondering, 64);
            FinishBrawl();
            SetEmoticon(7);
            SetAITimer(200);
        }
        return false;
    case 64:
        return AdvanceBrawlDialogue(event);
    case 65:
        switch (id)
        {
        case EventTimer:
            ForgetNearbyMoney();
            ReturnToDuty(0);
            return false;
        case EventMyTalk1: case EventMyTalk2: case EventMyTalk3:
            SetEmoticon(0);
            if (TFArtificialIntelligence* officer = Of(otherPerson.Get()))
            {
                TFStimulus call(62 + (id - EventMyTalk1));
                officer->HandleEvent(&call);
            }
            return false;
        case 62:
            Global().remarkVariant = static_cast<u16>(TFRandom::Next() % 3);
            SetEmoticon(3);
            PlayRemark(50, 0x900);
            return true;
        case 63:
            SetEmoticon(3);
            PlayRemark(50, 0xA00);
            return true;
        case 64:
            SetEmoticon(3);
            PlayRemark(50, 0xC00);
            return true;
        default:
            return false;
        }
    case 243:
        if (id == EventTimer)
        {
            const TFArtificialIntelligence* partner = Of(otherPerson.Get());
            if (partner && (partner->substate == 241 || partner->substate == 242))
                SetAITimer(10);
            else
                ReturnToDuty(0);
        }
        return false;
    default:
        return false;
    }
}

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
                if (mind->HandleEvent(&ask))
                    return;
            }
        }
        TFStimulus self(call);
        HandleEvent(&self);
    };
    switch (id)
    {
    case EventMyTalk1:
        turnTo(0, 62);
        return false;
    case 62:
        turnTo(1, 63);
        return false;
    case 63:
        turnTo(2, 64);
        return false;
    case 64:
        PlayRemark(64, 0x200);
        return false;
    case EventTimer: case EventMyTalk2:
    {
        ForgetNearbyMoney();
        TFElement* partner = otherPerson.Get();
        const TFIndexedList<TFElementHandle> called = humans;
        humans.Clear();
        for (const TFElementHandle& handle : called)
        {
            TFElement* brawler = handle.Get();
            if (brawler && brawler != partner && (brawler->kind & 31) == ElementSoldier)
                if (TFArtificialIntelligence* mind = Of(brawler))
                {
                    TFStimulus back(EventReturnToDuty);
                    mind->HandleEvent(&back);
                }
        }
        if (TFArtificialIntelligence* mind = Of(partner))
        {
            TFStimulus clean(kCallCleanUpAfterBrawl);
            mind->HandleEvent(&clean);
            SetState(AIStateWondering, 243);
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
    if (CheckTemptation(7, 0) && !(money && IsOfficerFinishingBrawlNear(GetElementLocation(money, 0))))
    {
        if (!money || !money->inWorld)
            objectTarget.Set(FindNearestMoney());
        PlayRemark(40, 0);
        money = objectTarget.Get();
        if (!money)
        {
            ReturnToDuty(0);
            return;
        }
        PruneMoneyList();
        SetState(AIStateWondering, 42);
        SetEmoticonFor(6, 20);
        MoveNear(GetElementLocation(money, 0), 20, 0x200);
        SetAITimer(5);
        return;
    }
    SetEmoticonFor(5, 50);
    PlayRemark(Actor().IsVIP() ? 119 : 41, 0);
    moneyList.Clear();
    ForgetNearbyMoney();
    ReturnToDuty(1);
}

void TFArtificialMalignity::ArriveAtMoney()
{
    TFElementActorHuman& actor = Actor();
    TFElement* money = objectTarget.Get();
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
                if (!mind || mind->substate < 41 || mind->substate > 52)
                    continue;
                TFStimulus away(EventObjectAway);
                away.SetPair(EventObjectAway, money, &actor);
                mind->HandleEvent(&away);
            }
        }
        SetState(AIStateWondering, 44);
        return;
    }
    SetState(AIStateWondering, 50);
    PlayLookSequence(2);
}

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
    thirdPerson = *brawlVictims.GetAt(0);
    brawlVictims.RemoveAt(0);
    TFElement* victim = thirdPerson.Get();
    Of(victim)->unsavedFlag = 1;
    SetState(AIStateWondering, 51);
    MoveNear(GetElementLocation(victim, 0), 20, 0);
    return true;
}

void TFArtificialMalignity::ArriveAtLootVictim()
{
    TFElement* victim = thirdPerson.Get();
    if (!victim || GetMaxNormDistanceTo(victim) > 100.0f)
    {
        SetState(AIStateWondering, 52);
        SendEventToSelf(EventDone);
        return;
    }
    if (soldier_temptations::AnimationOf(victim) == 18)
    {
        // Lying dead, not knocked out: he is a body to report.
        reconReport.elements.Append(TFElementHandle(victim));
        reconReport.elementsChanged = 1;
        if (reconReport.level <= 2)
        {
            reconReport.level = 2;
            reconReport.location = GetElementLocation(victim, 0);
        }
        SetState(AIStateSeeking, 110);
        SendEventToSelf(EventReachPoint);
        return;
    }
    auto* npc = dynamic_cast<TFElementActorNPC*>(&Actor());
    officerWaitLimit = static_cast<u16>(npc ? npc->money : 0);
    SetState(AIStateWondering, 52);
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
    if (opponent && !opponent->IsKnockedOut())
    {
        SetState(AIStateWondering, 45);
        LookAtActor(opponent, 0);
        SetAITimer(30);
        return;
    }
    if (!brawlList.IsEmpty())
    {
        secondPerson.Set(FindNearestBrawler());
        SetState(AIStateWondering, 45);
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
    objectTarget = *aleQueue.GetAt(0);
    causeElement = objectTarget;
    aleQueue.RemoveAt(0);
    SetState(AIStateWondering, 54);
    if (TFElement* ale = objectTarget.Get())
        MoveNear(GetElementLocation(ale, 0), 20, 0x200);
    returnLocation = GetElementLocation(&Actor(), 0);
    SetAITimer(1);
}

bool TFArtificialMalignity::ReactToBrawlEvent(const TFStimulus* event)
{
    TFElement* element = event->GetElement(0);
    switch (event->eventId)
    {
    case EventObjectAway:
        if (const u32 item = ItemIndexOf(element); item == 7 || item == 8)
            ReactToMoneyGone(element, event->GetElement(4));
        else
            ReturnToDuty(0);
        return false;
    case EventSeesBrawl:
        if (state != AIStateDefault)
            return false;
        StopActing();
        PlayRemark(57, 0);
        secondPerson.Set(element);
        LookAtActor(element, 0);
        SetEmoticon(2);
        SetState(AIStateWondering, missionFlag == 0 ? 62 : 45);
        SetAITimer(30);
        return false;
    case kCallFinishBrawl:
        if (substate < 41 || substate > 52)
            return false;
        StopActing();
        LookAtActor(element, 0);
        SetEmoticon(0);
        otherPerson.Set(element);
        ForgetNearbyMoney();
        SetState(AIStateWondering, 65);
        SetAITimer(300 + TFRandom::Next() % 32);
        return false;
    case kCallCleanUpAfterBrawl:
        if (substate != 65)
            return false;
        CollectBrawlVictims();
        ApproachNextBrawlVictim();
        return false;
    default:
        return false;
    }
}
