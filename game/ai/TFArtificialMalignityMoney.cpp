// What tempts a soldier off his duty: coins on the ground, a jug of ale laid out, an apple or a
// stone that hits him; the list of coins he has seen, the nearest to run for, who of several
// drinkers is first at the ale, and the chase of the children who threw the apple.

#include "game/ai/TFArtificialMalignity.h"

#include "game/ai/TFArtificialBonhomie.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/elements/TFElementObject.h"
#include "game/engine/TFEngine.h"
#include "game/world/TFPositionInterface.h"

#include <cmath>
#include <vector>

namespace
{
namespace soldier_money
{

constexpr u32 kItemAle = 3;
constexpr u32 kItemPurse = 7;
constexpr u32 kItemCoin = 8;
// The starting bound of the nearest searches: a candidate has to score below it to be chosen at
// all.
constexpr u16 kNoScore = 65432;

// The max-norm distance of two map points, whole units, 300 more across layers.
u16 LayerScore(const TFPositionInterface& from, const TFPositionInterface& to)
{
    // From (100, 200) to (160, 320) the larger difference is 120; on another layer that becomes
    // 420. A coin 400 away on the soldier's own layer therefore wins over it.
    const float d = std::max(std::fabs(from.mapPoint.x - to.mapPoint.x), std::fabs(from.mapPoint.y - to.mapPoint.y));
    u32 score = static_cast<u32>(d);
    if (from.layer != to.layer)
        score += 300;
    return static_cast<u16>(score);
}

// Squares are enough because the results are only compared with each other. Unlike LayerScore,
// this adds nothing for a different layer.
float SquaredMapDistance(const TFPositionInterface& a, const TFPositionInterface& b)
{
    const float dx = a.mapPoint.x - b.mapPoint.x, dy = a.mapPoint.y - b.mapPoint.y;
    return dx * dx + dy * dy;
}

} // namespace soldier_money
} // namespace

// Null and elements that are not objects give 0, which is none of the item numbers above, so
// callers need no check of their own.
u32 TFArtificialMalignity::ItemIndexOf(const TFElement* element)
{
    const auto* object = dynamic_cast<const TFElementObject*>(element);
    return object ? object->GetItemIndex() : 0;
}

bool TFArtificialMalignity::SeesElement(TFElement* element)
{
    // An NPC's CanSee is the stricter question of actual sight. The clear line alone serves as the
    // answer only for an actor that is not an NPC.
    if (auto* npc = dynamic_cast<TFElementActorNPC*>(&Actor()))
        return npc->CanSee(element);
    return owner->HasClearSightTo(element);
}

// The first find starts a reaction time and becomes objectTarget. Further finds of the same sort
// during that business only join a list, so a handful of coins does not restart the reaction for
// each one.
void TFArtificialMalignity::ReactToObject(TFElement* object)
{
    using namespace soldier_money;
    if (!object)
        return;
    const TFPositionInterface& p = object->GetPlacement();
    const TFMapLocation where{p.mapPoint.x, p.mapPoint.y, p.sector, p.layer};
    const i16 height = static_cast<i16>(p.worldPoint.z);
    switch (ItemIndexOf(object))
    {
    case kItemAle:
        // The span from reaction to leaving relies on the order of the ale substates in their
        // enumeration.
        if (substate >= SubstateWonderingAleReactionTime && substate <= SubstateWonderingAleAway)
        {
            aleQueue.Append(TFElementHandle(object));
            return;
        }
        AbortMacro();
        PlayRemark(RemarkWhatIsThat, 0);
        TurnToward(where, height, 0);
        SetEmoticon(2);
        objectTarget.Set(object);
        owner->LookAt(object);
        SetState(AIStateWondering, SubstateWonderingAleReactionTime);
        SetReactionTimer(60);
        return;
    case kItemPurse:
    case kItemCoin:
        // Three substates from the end of a brawl count as being busy with money too, although
        // they lie outside the range.
        if ((substate >= SubstateWonderingMoneyReactionTime && substate <= SubstateWonderingLooting) ||
            substate == SubstateWonderingSoldierLookingOfficerWhoFinishedBrawl ||
            substate == SubstateWonderingApproachingBrawlVictim ||
            substate == SubstateWonderingAwakenBrawlVictim)
        {
            moneyList.Append(TFElementHandle(object));
            return;
        }
        StopActing();
        PlayRemark(RemarkWhatIsThat, 0);
        objectTarget.Set(object);
        TurnToward(where, height, 0);
        SetEmoticon(2);
        SetState(AIStateWondering, SubstateWonderingMoneyReactionTime);
        owner->LookAt(object);
        // An officer hesitates twice as long as a soldier before he acts on a coin or purse.
        SetAITimer(GetRank() == RankOfficer ? 60 : 30);
        return;
    default:
        return;
    }
}

void TFArtificialMalignity::PruneMoneyList()
{
    // The index moves on only when nothing was removed, because a removal brings the next entry to
    // the same place.
    for (i32 i = 0; i < moneyList.GetCount();)
    {
        TFElement* money = moneyList.GetAt(i)->Get();
        if (!money || !money->inWorld)
            moneyList.RemoveAt(i);
        else
            ++i;
    }
    // objectTarget also holds the ale, so pruning drops a jug that has left the world just as it
    // drops a coin.
    TFElement* target = objectTarget.Get();
    if (target && !target->inWorld)
        objectTarget.Clear();
}

void TFArtificialMalignity::ForgetNearbyMoney()
{
    if (TFEngine* engine = TFEngine::GetInstance())
    {
        for (TFElement* element : engine->allElements.items)
        {
            // Purses are left alone; only single coins are forgotten.
            if ((element->kind & 3) != ElementObject || ItemIndexOf(element) != soldier_money::kItemCoin)
                continue;
            if (GetMaxNormDistanceTo(element) < 500.0f && owner->IsDetectable(element, 2))
                owner->RemoveDetectable(element, 2);
        }
    }
    // The list is emptied whatever the distance, whereas only coins nearer than 500 stop being
    // detectable. A coin further off can still be noticed again.
    moneyList.Clear();
}

// Picks the lowest LayerScore among the coins still in the world, the earlier entry on a tie, and
// returns null when none is left.
TFElement* TFArtificialMalignity::FindNearestMoney()
{
    using namespace soldier_money;
    PruneMoneyList();
    const TFPositionInterface& here = Actor().GetPlacement();
    TFElement* best = nullptr;
    u16 bestScore = kNoScore;
    for (i32 i = 0; i < moneyList.GetCount(); ++i)
    {
        TFElement* money = moneyList.GetAt(i)->Get();
        if (!money)
            continue;
        const u16 score = LayerScore(here, money->GetPlacement());
        if (score < bestScore)
        {
            bestScore = score;
            best = money;
        }
    }
    return best;
}

void TFArtificialMalignity::GoForNearestMoney()
{
    PruneMoneyList();
    TFElement* money = FindNearestMoney();
    // Set even when nothing was found, so the old target is gone before he starts watching for
    // more.
    objectTarget.Set(money);
    if (money)
    {
        SetState(AIStateWondering, SubstateWonderingRunningForMoney);
        MoveNear(GetElementLocation(money, 0), 20, 0x201);
        return;
    }
    SetState(AIStateWondering, SubstateWonderingWatchingForMoreMoney);
    PlayLookSequence(LookSequenceLeftThenRight);
}

// Answers true when no visible rival for the same jug is nearer or already drinking. On false, out
// tells him where to look: at the place of a jug that has gone, or at the rival. If he has no
// target at all, out is left untouched.
bool TFArtificialMalignity::IsFirstAtAle(TFMapLocation& out)
{
    TFElement* ale = objectTarget.Get();
    if (!ale)
        return false;
    if (!ale->inWorld)
    {
        out = GetElementLocation(ale, 0);
        return false;
    }
    const float d0 = soldier_money::SquaredMapDistance(Actor().GetPlacement(), ale->GetPlacement());
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return true;
    for (TFElement* element : engine->npcs.items)
    {
        if (element == &Actor())
            continue;
        TFArtificialMalignity* mind = SoldierMindOf(element);
        // Only those who aim at this very jug are rivals; a drinker at another one does not
        // matter.
        if (!mind || mind->objectTarget.Get() != ale)
            continue;
        // At offsets of (30, 40) a rival has 2500 against 3600 for one at (60, 0), and is nearer.
        // An equal distance does not count. A rival out of clear sight is passed over, as this
        // soldier cannot know of him.
        const bool nearer =
            (mind->substate == SubstateWonderingAleReactionTime ||
             mind->substate == SubstateWonderingApproachingAle) &&
            soldier_money::SquaredMapDistance(element->GetPlacement(), ale->GetPlacement()) < d0;
        // One who drinks already has it, however far the others stand.
        if ((nearer || mind->substate == SubstateWonderingDrinkingAle) && owner->HasClearSightTo(element))
        {
            out = GetElementLocation(element, 0);
            return false;
        }
    }
    return true;
}

void TFArtificialMalignity::StartAppleReaction(const TFMapLocation& location)
{
    // The check comes before anything is changed, so a soldier who does not respond keeps his
    // state, target and current action.
    if (!CheckTemptation(15, 0))
        return;
    reactionSeverity = latestEventSeverity;
    FlushCause();
    StopActing();
    targetLocation = location;
    SetState(AIStateWondering, SubstateWonderingAppleReactionTime);
    PlayRemark(Actor().IsVIP() ? RemarkAnApple : RemarkWhoThrewThat, 0);
    TurnToward(targetLocation, -1, 0);
    SetEmoticon(2);
    SetAITimer(50);
}

bool TFArtificialMalignity::ReactToApple()
{
    // Cleared first, so that a false result leaves no earlier partner behind to be taken for the
    // culprit.
    otherPerson.Clear();
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return false;
    std::vector<TFElement*> children;
    TFElement* nearest = nullptr;
    u16 best = soldier_money::kNoScore;
    for (TFElement* element : engine->npcs.items)
    {
        if ((element->kind & 31) != ElementCivilian || element->IsDead() || element->IsKnockedOut())
            continue;
        // A suspect must be a child in its ordinary state. The sight test stands last in the
        // condition and so runs only for those who pass the rest.
        auto* mind = dynamic_cast<TFArtificialBonhomie*>(Of(element));
        if (!mind || !mind->IsChild() || mind->state != AIStateDefault || !SeesElement(element))
            continue;
        children.push_back(element);
        const u16 d = static_cast<u16>(static_cast<u32>(GetMaxNormDistanceTo(element)));
        if (d < best)
        {
            best = d;
            nearest = element;
        }
    }
    if (!nearest)
        return false;
    otherPerson.Set(nearest);
    for (TFElement* child : children)
    {
        // Every child in the list is called, but only the nearest gets CallYouJustWait, and that
        // is the one chased. The calls wait until the loop above has settled who is nearest.
        TFStimulus call(child == nearest ? CallYouJustWait : 50u);
        call.SetValue(child == nearest ? CallYouJustWait : 50u, &Actor());
        if (TFArtificialIntelligence* mind = Of(child))
            mind->HandleEvent(&call);
    }
    // Half the profile value in whole numbers, so 7 gives 3.
    panicRunsLeft = static_cast<u8>(GetProfileColumn(21) / 2);
    SetEmoticon(7);
    PlayRemark(RemarkThoseKidsAgain, 0x100);
    SetState(AIStateWondering, SubstateWonderingAppleChasingChild);
    MoveNear(GetElementLocation(nearest, 0), 5, 0x401);
    SetAITimer(10);
    return true;
}
