// Soldiers who ran for the same coins come to blows: who brawls with whom, when a soldier has seen
// enough of his comrades knocked out, a private telling his officer, the officer ending it, and
// the comrades woken afterwards.

#include "game/ai/TFArtificialMalignity.h"

#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/engine/TFEngine.h"
#include "game/world/TFPositionInterface.h"

#include <cmath>
#include <vector>

namespace
{
namespace soldier_brawl
{

// Settles who fights over coins and how it ends, mostly by walking the soldiers of the same side
// and reading their substates. ReactToMoneyGone puts the taker on brawlList if IsBrawlAcceptable
// still allows a fight, and FindNearestBrawler picks an opponent from it. A private passes word to
// an officer with ReportBrawl, and FinishBrawl calls the brawlers to order. CollectBrawlVictims
// has to fill brawlVictims before ApproachNextBrawlVictim uses it up from the front. BusyWithMoney
// and similar tests compare substate ranges, so they depend on the order of the enum.
bool BusyWithMoney(u32 substate)
{
    return substate >= SubstateWonderingMoneyReactionTime && substate <= SubstateWonderingLooting;
}

// The larger of the two axis distances: 30 across and 50 down gives 50. That is enough for ranking
// and needs no square root.
float MaxNorm(const TFPositionInterface& a, const TFPositionInterface& b)
{
    return std::max(std::fabs(a.mapPoint.x - b.mapPoint.x), std::fabs(a.mapPoint.y - b.mapPoint.y));
}

} // namespace soldier_brawl
} // namespace

bool TFArtificialMalignity::IsComradeBusyWithMoney()
{
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return false;
    // The mask keeps the index at 0 or 1, whatever the side value is.
    for (TFElement* comrade : engine->sideSoldiers[Actor().GetSide() & 1].items)
    {
        if (comrade == &Actor())
            continue;
        // One who has only just eyed the coins (the reaction time) is not after them yet.
        const TFArtificialMalignity* mind = SoldierMindOf(comrade);
        if (mind && mind->substate != SubstateWonderingMoneyReactionTime &&
            soldier_brawl::BusyWithMoney(mind->substate) && owner->HasClearSightTo(comrade))
            return true;
    }
    return false;
}

// Three conditions come before any anger: he clearly sees the taker, the object was his target or
// on his money list, and the temptation check passes.
void TFArtificialMalignity::ReactToMoneyGone(TFElement* object, TFElement* taker)
{
    if (!taker || !owner->HasClearSightTo(taker))
        return;
    if (object != objectTarget.Get() && moneyList.Find(TFElementHandle(object), 1) < 0)
        return;
    if (!CheckTemptation(9, 0))
        return;
    // When too many comrades are already down he gives up his grudges and goes for the coins that
    // are left.
    if (!IsBrawlAcceptable())
    {
        brawlList.Clear();
        GoForNearestMoney();
        return;
    }
    // Only a soldier still after the coins starts a brawl here. One already in the brawl just adds
    // the taker to his list and is not interrupted.
    if (substate >= SubstateWonderingMoneyReactionTime && substate <= SubstateWonderingTakingMoney)
    {
        StopActing();
        TurnToward(GetElementLocation(taker, 0), -1, 0);
        SetEmoticon(2);
        SetState(AIStateWondering, SubstateWonderingBrawlReactionTime);
        brawlList.AddUnique(TFElementHandle(taker));
        SetReactionTimer(30);
        secondPerson.Set(taker);
    }
    else if (substate >= SubstateWonderingBrawlReactionTime && substate <= SubstateWonderingLooting)
        brawlList.AddUnique(TFElementHandle(taker));
}

// Returns nullptr when the list is empty or its handles no longer resolve. Among equal scores the
// earlier entry wins.
TFElement* TFArtificialMalignity::FindNearestBrawler()
{
    const TFPositionInterface& here = Actor().GetPlacement();
    TFElement* best = nullptr;
    u16 bestScore = 65432;
    for (i32 i = 0; i < brawlList.GetCount(); ++i)
    {
        TFElement* brawler = brawlList.GetAt(i)->Get();
        if (!brawler)
            continue;
        const TFPositionInterface& there = brawler->GetPlacement();
        u32 score = static_cast<u32>(soldier_brawl::MaxNorm(here, there));
        // A brawler 50 away on another layer scores 350 and loses to one 340 away on the same
        // layer.
        if (there.layer != here.layer)
            score += 300;
        if (static_cast<u16>(score) < bestScore)
        {
            bestScore = static_cast<u16>(score);
            best = brawler;
        }
    }
    return best;
}

// Built afresh on each call. A comrade still in the money reaction time is included here, though
// IsComradeBusyWithMoney leaves him out.
void TFArtificialMalignity::CollectBrawlers()
{
    brawlList.Clear();
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return;
    for (TFElement* comrade : engine->sideSoldiers[Actor().GetSide() & 1].items)
    {
        if (comrade == &Actor() || comrade->IsKnockedOut() || comrade->IsDead())
            continue;
        const TFArtificialMalignity* mind = SoldierMindOf(comrade);
        if (mind && soldier_brawl::BusyWithMoney(mind->substate) && owner->HasLineOfSight(comrade))
            brawlList.AddUnique(TFElementHandle(comrade));
    }
}

// Compares the share of comrades knocked out, in percent, with the soldier's own tolerance from
// column 20.
bool TFArtificialMalignity::IsBrawlAcceptable()
{
    const u16 tolerance = GetProfileColumn(20);
    if (tolerance == 100 || missionFlag != 0)
        return true;
    // The soldier counts himself as a participant, so the divisor below is never zero.
    u32 victims = 0, participants = 1;
    if (TFEngine* engine = TFEngine::GetInstance())
    {
        for (TFElement* comrade : engine->sideSoldiers[Actor().GetSide() & 1].items)
        {
            if (comrade == &Actor() || comrade->IsDead() || !owner->HasLineOfSight(comrade))
                continue;
            const TFArtificialMalignity* mind = SoldierMindOf(comrade);
            if (!mind)
                continue;
            // Only those knocked out in a brawl count as victims, not comrades found unconscious
            // for another reason.
            if (mind->substate == SubstateSleepingUnconscious && mind->brawlKnockedOut)
                ++victims;
            else if (soldier_brawl::BusyWithMoney(mind->substate))
                ++participants;
        }
    }
    // With two victims and three participants the share is 200 / 5 = 40, which a tolerance of 40
    // refuses and one of 41 accepts. The division rounds down, so one victim among three gives 33.
    return static_cast<u16>(victims * 100 / (participants + victims)) < tolerance;
}

// Sorts while inserting, with the distances kept in a list of their own beside the victims.
void TFArtificialMalignity::CollectBrawlVictims()
{
    brawlVictims.Clear();
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return;
    std::vector<float> keys;
    for (TFElement* comrade : engine->sideSoldiers[Actor().GetSide() & 1].items)
    {
        if (comrade == &Actor() || !comrade->IsKnockedOut() || comrade->IsDead())
            continue;
        const TFArtificialMalignity* mind = SoldierMindOf(comrade);
        if (!mind || !mind->brawlKnockedOut || !owner->HasLineOfSight(comrade))
            continue;
        const float key = GetSquaredDistanceTo(comrade);
        // Nearest first; a new victim goes before those at the same distance.
        size_t at = 0;
        while (at < keys.size() && keys[at] < key)
            ++at;
        // Both inserts must use the same index, since keys[n] is the distance of the victim at
        // position n and later searches rely on that.
        keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(at), key);
        brawlVictims.InsertAt(TFElementHandle(comrade), static_cast<i32>(at));
    }
}

// Takes one victim per call, so it has to be called again for each of the others. An empty list
// sends the soldier back to duty.
void TFArtificialMalignity::ApproachNextBrawlVictim()
{
    if (brawlVictims.IsEmpty())
    {
        ReturnToDuty(0);
        return;
    }
    // Copied out before the removal, because GetAt points into the list.
    thirdPerson = *brawlVictims.GetAt(0);
    brawlVictims.RemoveAt(0);
    SetState(AIStateWondering, SubstateWonderingApproachingBrawlVictim);
    MoveNear(GetElementLocation(thirdPerson.Get(), 0), 20, 0);
}

void TFArtificialMalignity::RemoveBrawler(TFElement* brawler)
{
    if (brawlList.IsEmpty())
        return;
    const i32 at = brawlList.Find(TFElementHandle(brawler), 1);
    if (at >= 0)
        brawlList.RemoveAt(at);
}

// Tells the first officer in list order who qualifies, not the nearest, and then stops, so one
// call alerts at most one officer.
void TFArtificialMalignity::ReportBrawl()
{
    if (GetRank() != RankSoldier)
        return;
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return;
    TFElementActorHuman& actor = Actor();
    for (TFElement* comrade : engine->sideSoldiers[actor.GetSide() & 1].items)
    {
        if (comrade == &actor)
            continue;
        TFArtificialMalignity* officer = SoldierMindOf(comrade);
        if (!officer || officer->GetRank() != RankOfficer)
            continue;
        // An officer busy with something else is passed over; one who has only just eyed the coins
        // himself can still be told.
        if (officer->state != AIStateDefault && officer->substate != SubstateWonderingMoneyReactionTime)
            continue;
        // The limits are squared. Below 200 the officer is told without any sight test, below 350
        // he needs a clear sight to the reporter, and farther off SeesElement has to confirm it.
        const float d = GetSquaredDistanceTo(comrade);
        bool sees = false;
        if (d < 40000.0f)
            sees = true;
        else if (d < 122500.0f)
            sees = officer->owner->HasClearSightTo(&actor);
        else
            sees = officer->SeesElement(&actor);
        if (sees)
        {
            officer->SendEventWithValue(EventSeesBrawl, &actor);
            return;
        }
    }
}

// The soldier himself is not left out, so an officer already in one of these substates near the
// place also gets true.
bool TFArtificialMalignity::IsOfficerFinishingBrawlNear(const TFMapLocation& location)
{
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return false;
    for (TFElement* element : engine->sideSoldiers[Actor().GetSide() & 1].items)
    {
        const TFArtificialMalignity* mind = SoldierMindOf(element);
        if (!mind || mind->substate < SubstateWonderingOfficerSeeingBrawl ||
            mind->substate > SubstateWonderingOfficerFinishingBrawl)
            continue;
        const TFPositionInterface& p = element->GetPlacement();
        // A square around the place, not a circle: 149 off on both axes still counts as near.
        if (std::max(std::fabs(p.mapPoint.x - location.x), std::fabs(p.mapPoint.y - location.y)) < 150.0f)
            return true;
    }
    return false;
}

// Calls each private in line of sight who is busy with the money and leaves those called in
// humans, the first of them also in otherPerson.
void TFArtificialMalignity::FinishBrawl()
{
    // Both are cleared before the early return, so no names from an earlier brawl remain.
    otherPerson.Clear();
    humans.Clear();
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return;
    TFElementActorHuman& actor = Actor();
    for (TFElement* comrade : engine->sideSoldiers[actor.GetSide() & 1].items)
    {
        if (comrade == &actor)
            continue;
        TFArtificialMalignity* mind = SoldierMindOf(comrade);
        if (!mind || mind->GetRank() != RankSoldier || !soldier_brawl::BusyWithMoney(mind->substate) ||
            !owner->HasLineOfSight(comrade))
            continue;
        TFStimulus call(CallFinishBrawl);
        call.SetValue(CallFinishBrawl, &actor);
        mind->HandleEvent(&call);
        humans.AddUnique(TFElementHandle(comrade));
        if (!otherPerson.IsSet())
            otherPerson.Set(comrade);
    }
    // With nobody called there is no one to face, and the remark is left out as well.
    if (TFElement* first = otherPerson.Get())
    {
        TurnToward(GetElementLocation(first, 0), -1, 0);
        PlayRemark(RemarkAhem, 0x100);
    }
}

// Passes EventPanic to civilians who have a line of sight to this soldier. ReactToPerception calls
// it when he enters a sword fight.
void TFArtificialMalignity::AlertCiviliansAround()
{
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return;
    TFElementActorHuman& actor = Actor();
    const float r = static_cast<float>(TFElementActorNPC::LevelSightRange());
    // The y range is scaled by kIso, so the area tested is a rectangle and not a square.
    const float halfHeight = r * kIso;
    const VXGeoVector3D& here = actor.GetPlacement().worldPoint;
    TFStimulus panic(EventPanic);
    panic.SetValue(EventPanic, &actor);
    // Panicking civilians react inside HandleEvent, so the walk uses a copy in case the engine's
    // list changes.
    const std::vector<TFElement*> npcs(engine->npcs.items.begin(), engine->npcs.items.end());
    for (TFElement* element : npcs)
    {
        if ((element->kind & 31) != ElementCivilian)
            continue;
        const VXGeoVector3D& there = element->GetPlacement().worldPoint;
        // The cheap box test comes first and spares the line-of-sight test for those far away.
        if (std::fabs(there.x - here.x) > r || std::fabs(there.y - here.y) > halfHeight)
            continue;
        TFArtificialIntelligence* mind = Of(element);
        if (mind && mind->owner && mind->owner->HasLineOfSight(&actor))
            mind->HandleEvent(&panic);
    }
}
