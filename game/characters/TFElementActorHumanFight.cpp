/*
 * Runs sword fights as pairs of one-way links: each fighter keeps a list of opponents, and the
 * entry at the front is treated as the one it faces now. LinkWith builds both halves of a pair,
 * while RemoveLink and ReleaseLinks take them down; along the way the share and the initiative are
 * worked out again. FightStep reads that state on each tick, breaks links that are out of reach
 * and launches strikes, feints or steps as sequence elements. A link between two sectors also
 * holds a jump line, which SetSector has checked again whenever the human changes sector.
 */
#include "game/characters/TFElementActorHuman.h"

#include "game/campaign/TFRandom.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFOrder.h"
#include "game/characters/TFSword.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFActionState.h"
#include "game/elements/TFOrderCode.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/engine/TFTitbits.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/script/TFSequenceManager.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFMessenger.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFJumpLine.h"
#include "game/world/TFJumpZone.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorKind.h"
#include "game/world/TFSectorLift.h"

#include <algorithm>
#include <cmath>

// Sword fights: the links between fighters, the initiative, distance keeping, fights across jump
// lines and the per-tick fight step.

namespace
{

constexpr float kDirectionScale = 0.57357645f;
constexpr float kFightPi = 3.14159265f;

// Weapon word i of the human's sword; 0 without one.
float FightWord(const TFElementActorHuman* human, i32 i)
{
    // The code below uses word 3 as the greatest distance of a link, word 2 as the reach of a
    // strike and word 0 as the distance under which a fighter steps back. The 0 of an unarmed
    // human puts any positive distance out of reach, so LinkWith refuses a new link with it.
    return human && human->GetSword() ? static_cast<float>(human->GetSword()->GetWeaponParameter(i)) : 0.0f;
}

float WorldDistance(const TFElementActorHuman* a, const TFElementActorHuman* b)
{
    const VXGeoVector3D& p = a->GetPlacement().worldPoint;
    const VXGeoVector3D& q = b->GetPlacement().worldPoint;
    const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Measures between map points rather than world points, so for fighters at different heights the
// result can differ from WorldDistance. Do not swap the two without checking the limits they are
// compared with.
float MapDistance(const TFElementActorHuman* a, const TFElementActorHuman* b)
{
    return VXGeoVector2D(a->GetPlacement().mapPoint, b->GetPlacement().mapPoint).GetLength(1.0f);
}

// Buildings, and lifts of type 2 or 3, rule out a sword fight; other lifts allow it. A human
// without a sector is not blocked.
bool InBlockingSector(const TFElementActorHuman* human)
{
    const TFSector* sector = human->GetPlacement().sector;
    if (!sector)
        return false;
    if (sector->kind & TF_SECTOR_BUILDING)
        return true;
    const auto* lift = dynamic_cast<const TFSectorLift*>(sector);
    return (sector->kind & TF_SECTOR_LIFT) && lift && (lift->liftType == 2 || lift->liftType == 3);
}

bool InSelection(const TFElementActorHuman* human)
{
    const TFEngine* engine = TFEngine::GetInstance();
    // Only a PC can count as selected, and without an engine nobody does, so the callers then
    // treat the human as one that acts by itself.
    return engine && TFElementActorNPC::IsPC(human) &&
           const_cast<TFEngine*>(engine)->selection.Find(const_cast<TFElementActorHuman*>(human), 1) != -1;
}

// The motion area on which a jump line lies.
const TFSector* LineArea(const TFJumpLine* line)
{
    // The cast is only good for comparing addresses with a placement's sector, which is all the
    // callers do with it. A null line or a line without a zone gives null.
    return line && line->zone ? reinterpret_cast<const TFSector*>(line->zone->motionArea) : nullptr;
}

float LineHeight(const TFJumpLine* line)
{
    return (line->firstHeight + line->secondHeight) * 0.5f;
}

float DistanceToSegment(const VXGeoPoint2D& p, const VXGeoPoint2D& a, const VXGeoPoint2D& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length2 = dx * dx + dy * dy;
    // t is the place of p's foot on the segment, 0 at a and 1 at b, clamped so that points past an
    // end measure to that end. With a (0,0), b (10,0) and p (13,4), t is 1.3, clamped to 1, and
    // the distance is 5. A segment of no length measures to a.
    float t = length2 > 0.0f ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

} // namespace

// --- Links -------------------------------------------------------------------------------------

bool TFElementActorHuman::CanFight(TFElementActorHuman* other)
{
    // Both sides must be alive, awake and free of nets. The null test on other stands before its
    // first use, so callers may pass null.
    if (IsDead() || knockedOut || netCount > 0 || !other || other->IsDead() || other->knockedOut ||
        other->netCount > 0)
        return false;
    if (InBlockingSector(this) || InBlockingSector(other))
        return false;
    // A VIP soldier fights heroes only. The rule is tested from both sides because either of the
    // two may be the one that asks.
    if (TFElementActorNPC::IsSoldier(this) && IsVIP() && !other->IsHero())
        return false;
    if (TFElementActorNPC::IsSoldier(other) && other->IsVIP() && !IsHero())
        return false;
    return true;
}

void TFElementActorHuman::EnterSwordFight(TFElementActorHuman* value)
{
    // Acts only on the way into a first fight, so it has to run before AddLink fills the list. A
    // further opponent neither cancels actions nor sends the event.
    if (!links.empty())
        return;
    CancelActions(7);
    if (TFElementActorNPC::IsSoldier(this))
        TFElementActorNPC::TellAIWith(this, NPCEventEnterSwordFight, value);
}

// Looks in this human's own list only; the other side may not hold the matching half yet, or any
// more.
bool TFElementActorHuman::IsLinked(const TFElementActorHuman* other) const
{
    return std::any_of(links.begin(), links.end(), [&](const TFFightLink& l) { return l.opponent == other; });
}

bool TFElementActorHuman::LinkWith(TFElementActorHuman* other, u8 mode, TFJumpLine* line)
{
    // Pending elements are cleared before the checks, so a refused link still has this effect.
    ClearPendingElements();
    if (!CanFight(other))
        return false;
    // The distance, sight and mode tests guard new links only. A pair already linked skips them,
    // and AddLink then merely brings the entry to the front.
    if (!IsLinked(other))
    {
        VXGeoVector3D mine, theirs;
        GetEyePoint(mine, 1);
        other->GetEyePoint(theirs, 1);
        const bool sameSector = GetPlacement().sector == other->GetPlacement().sector;
        // Both conditions are needed to refuse: fighters 50 apart in height may still link within
        // one sector, but not across two.
        if (std::fabs(GetPlacement().worldPoint.z - other->GetPlacement().worldPoint.z) > 40.0f && !sameSector)
            return false;
        const float d = WorldDistance(this, other);
        // The shorter limit decides: with 120 and 90 in word 3, the pair can link up to a distance
        // of 90.
        if (d > FightWord(this, 3) || d > FightWord(other, 3))
            return false;
        if (grid && !grid->IsLineOfSightFree(mine, theirs, 2))
            return false;
        // Mode 1 is stricter: this human must have no opponent at all, and the one the other faces
        // must not be fighting several.
        if (mode == 1)
        {
            if (!links.empty())
                return false;
            if (!other->links.empty() && other->GetOpponent() && other->GetOpponent()->links.size() > 1)
                return false;
        }
        if (other->IsRider() && other->actionState == StateMovingFast)
            return false;
    }
    // Clears the flag that stops AdjustFightDistance from stepping closer, so a new approach is
    // possible.
    stateMachineFlag = 0;
    // Each fighter stores the line on its own side of the passage, so the other one gets the
    // partner line.
    TFJumpLine* theirLine = line ? line->partner : nullptr;
    if (other->links.empty())
        LaunchEngage(other, this, theirLine);
    else if (!other->IsLinked(this))
    {
        // Whoever else fights the other with more than one opponent lets go of it.
        const std::vector<TFFightLink> theirs = other->links;
        // The loop runs over a copy because RemoveLink changes the real list. Only opponents that
        // have someone else left to fight are taken away; one whose sole opponent is this fighter
        // stays.
        for (const TFFightLink& link : theirs)
            if (link.opponent && link.opponent->links.size() > 1)
            {
                link.opponent->RemoveLink(other);
                other->RemoveLink(link.opponent);
            }
        // If both still have other opponents, joining them would tie two groups together, so one
        // of the two drops all its links first. It is this human when its side is 0, otherwise the
        // other. A side 0 human with two opponents thus ends up facing only the new one.
        if (!links.empty() && !other->links.empty())
        {
            TFElementActorHuman* loner = GetSide() == 0 ? this : other;
            const std::vector<TFFightLink> old = loner->links;
            for (const TFFightLink& link : old)
            {
                link.opponent->RemoveLink(loner);
                loner->RemoveLink(link.opponent);
            }
        }
    }
    // The order of these two calls decides who begins. When AddLink runs for this human the other
    // already holds its half, so UpdateRoles gives this human the initiative and takes it from the
    // other. Swapped, a new pair would start with the other fighter striking.
    other->AddLink(this, theirLine);
    AddLink(other, line);
    if (TFElementActorNPC::IsPC(this))
    {
        // A PC drawn into a fight leaves its action mode: the pointer then draws the fight's
        // gestures, which it records only while no action is armed.
        TFButtonMessage message(BtnSetPendingAction, GetHandle(), 0);
        TFMessenger::Instance().Dispatch(message);
        static_cast<TFElementActorPC*>(this)->CommitSelectedAction();
    }
    return true;
}

// Adds one half of a pair; the caller adds the other. It returns true only for a new entry, which
// goes to the front and so becomes the current opponent.
bool TFElementActorHuman::AddLink(TFElementActorHuman* other, TFJumpLine* line)
{
    for (size_t k = 0; k < links.size(); ++k)
        if (links[k].opponent == other)
        {
            // A known opponent is moved to the front with the given line. If it is there already,
            // nothing changes, not even its line.
            if (k > 0)
            {
                std::swap(links[k], links[0]);
                links[0].jumpLine = line;
            }
            return false;
        }
    links.insert(links.begin(), TFFightLink{other, line});
    UpdateShare();
    // The first half of a new pair deals no roles, since an opponent without links is not fighting
    // yet; the second half does.
    if (!other->links.empty())
        UpdateRoles();
    return true;
}

// Removes this side's half only, so callers that end a pair must call it on both. Removing an
// opponent that is not in the list changes nothing and gives false, so a repeated call does no
// harm.
bool TFElementActorHuman::RemoveLink(TFElementActorHuman* other)
{
    const auto it = std::find_if(links.begin(), links.end(), [&](const TFFightLink& l) { return l.opponent == other; });
    if (it == links.end())
        return false;
    links.erase(it);
    UpdateShare();
    // The last link is gone, so ReleaseLinks has an empty list to walk and only its final part
    // matters: a living soldier's AI hears that the fight is over.
    if (links.empty())
    {
        ReleaseLinks();
        return true;
    }
    if (!GetOpponent()->links.empty())
        UpdateRoles();
    return true;
}

void TFElementActorHuman::ReleaseLinks()
{
    // The list is copied and emptied before the opponents are told, so whatever they run in
    // RemoveLink already sees this human without links and cannot disturb the loop.
    const std::vector<TFFightLink> old = links;
    links.clear();
    for (const TFFightLink& link : old)
        if (link.opponent)
            link.opponent->RemoveLink(this);
    if (IsDead())
        return;
    // A PC's fight-end hook does nothing.
    if (TFElementActorNPC::IsSoldier(this))
        TFElementActorNPC::TellAI(this, NPCEventQuitSwordFight);
}

// Gives this human the initiative along with justGained, which lets its next turn go ahead without
// a roll. The opponent loses its own initiative only if it faces this human; one busy with
// somebody else keeps it. Null means there was nobody to deal roles with.
TFElementActorHuman* TFElementActorHuman::UpdateRoles()
{
    TFElementActorHuman* p = GetOpponent();
    if (!p || p->links.empty())
        return nullptr;
    initiative = 1;
    justGained = 1;
    if (p->GetOpponent() == this)
        p->initiative = 0;
    return p;
}

// Called on an opponent, as in ShouldRetreat, it gives the strength of this human's own side,
// since the human is then one of the opponents summed.
u16 TFElementActorHuman::SumOpponentLevels() const
{
    u16 sum = 0;
    for (const TFFightLink& link : links)
        if (link.opponent)
            sum = static_cast<u16>(sum + link.opponent->GetHandToHandLevel());
    return sum;
}

void TFElementActorHuman::UpdateShare()
{
    const u32 own = GetHandToHandLevel();
    const u32 others = SumOpponentLevels();
    // The human's level in percent of all levels in its fight: level 3 against 2 and 4 gives 300 /
    // 9 = 33. Testing for equal levels first also keeps two zero sums from causing a division by
    // zero.
    share = own == others ? 50 : static_cast<u16>(own * 100 / (own + others));
}

bool TFElementActorHuman::IsOutreached() const
{
    const TFElementActorHuman* p = GetOpponent();
    if (!p)
        return false;
    const float d = WorldDistance(this, p);
    // True in the band where only the opponent can strike. With reaches of 60 and 90 a distance of
    // 75 qualifies, while 60 and 90 themselves do not.
    return d > FightWord(this, 2) && d < FightWord(p, 2);
}

// Prefers a random opponent among those in front and falls back on the nearest one on the map when
// nobody is in front.
void TFElementActorHuman::ChooseOpponent()
{
    if (links.empty())
        return;
    const TFPositionInterface& me = GetPlacement();
    std::vector<size_t> candidates;
    for (size_t i = 0; i < links.size(); ++i)
    {
        const VXGeoVector2D to(me.mapPoint, links[i].opponent->GetPlacement().mapPoint);
        // Turns the difference of two directions into 0 to 15; adding 16 first keeps the unsigned
        // value from going below zero. Direction 1 against 15 gives 2. The values 14, 15, 0, 1 and
        // 2 count as in front, five of the sixteen directions.
        const u32 r = (me.direction + 16 - to.GetDirection16(kDirectionScale)) % 16;
        if (r < 3 || r >= 14)
            candidates.push_back(i);
    }
    size_t chosen = 0;
    if (!candidates.empty())
        chosen = candidates[TFRandom::Below(static_cast<u32>(candidates.size()))];
    else
    {
        double best = 1.0e15;
        for (size_t i = 0; i < links.size(); ++i)
        {
            const double d = MapDistance(this, links[i].opponent);
            if (d < best)
                best = d, chosen = i;
        }
    }
    // Changing the opponent also takes the initiative. When the choice falls on the one already in
    // front, the roles stay as they are.
    if (chosen != 0)
    {
        std::swap(links[chosen], links[0]);
        UpdateRoles();
    }
}

bool TFElementActorHuman::EngageOpponent(TFElementActorHuman* other)
{
    // An opponent already linked is faced at once, with the initiative. For anyone else only a
    // join-fight element is launched, so a true result does not mean that the link exists yet.
    for (size_t k = 0; k < links.size(); ++k)
        if (links[k].opponent == other)
        {
            std::swap(links[k], links[0]);
            UpdateRoles();
            return true;
        }
    return CanFight(other) && LaunchEngage(this, other, nullptr);
}

// The owner is the one who carries out the joining, so LinkWith passes the opponent here to make
// it join in turn. The line may be null when the fight crosses no passage. Without a manager
// nothing is launched.
bool TFElementActorHuman::LaunchEngage(TFElementActorHuman* owner, TFElementActorHuman* other, TFJumpLine* line)
{
    TFSequenceManager* manager = owner->Manager();
    if (!manager)
        return false;
    auto* engage = new TFSequenceElementGeneric(1, ActionJoinFight, owner);
    engage->SetParamElement(33, other);
    engage->SetParamLayerObject(24, line);
    engage->SetParamBool(34, false);
    manager->LaunchElement(engage);
    return true;
}

void TFElementActorHuman::LaunchFightMove(const VXGeoPoint2D& point, u32 priority, u32 flags)
{
    TFSequenceManager* manager = Manager();
    if (!manager)
        return;
    auto* step = new TFSequenceElementMovement(1, ActionWalk, this, 6, point, nullptr, 0.0f, flags);
    // Set before the launch, so that the manager already sees the right priority when it receives
    // the step.
    step->priority = priority;
    manager->LaunchElement(step);
}

void TFElementActorHuman::DropDistantOpponents()
{
    bool dropped = false;
    // Walking from the back keeps the lower indexes valid after an erase. The size is tested again
    // because telling an opponent can shorten this list further.
    for (size_t i = links.size(); i-- > 0;)
    {
        if (i >= links.size())
            continue;
        TFElementActorHuman* opponent = links[i].opponent;
        const float d = MapDistance(this, opponent);
        // Here both limits must be passed, so the longer one decides: with 120 and 90, a link at
        // 100 survives, although LinkWith would refuse to make it.
        if (d > FightWord(this, 3) && d > FightWord(opponent, 3))
        {
            links.erase(links.begin() + static_cast<std::ptrdiff_t>(i));
            opponent->RemoveLink(this);
            opponent->OnLinksChanged();
            dropped = true;
        }
    }
    // Told once after the loop, so that ChooseOpponent picks from the final list instead of from
    // one about to be cut.
    if (dropped)
        OnLinksChanged();
}

void TFElementActorHuman::OnLinksChanged()
{
    if (links.empty())
    {
        // A movement in progress goes on, but out of the fight gait: the fight walk becomes a
        // walk, and any other style becomes a run.
        if (TFSequenceElementMovement* walk = AsMovement(currentElement))
            walk->walkStyle = walk->walkStyle == AnimFightWalk ? AnimWalk : AnimRun;
        LaunchAction(ActionLeaveFight);
        // A PC's fight-end hook does nothing.
        if (TFElementActorNPC::IsSoldier(this))
            TFElementActorNPC::TellAI(this, NPCEventQuitSwordFight);
    }
    else if (links.size() >= 2)
        ChooseOpponent();
}

void TFElementActorHuman::SetFollowUp(TFElementActorHuman* other, u32 code)
{
    // Only the current opponent can leave a follow-up, so a feint from a second attacker goes
    // unanswered. A newer follow-up replaces one that has not been launched.
    if (other && other == GetOpponent())
    {
        followUpTarget = other;
        followUpCode = code;
    }
}

bool TFElementActorHuman::LaunchFollowUp()
{
    const u32 code = followUpCode;
    TFElementActorHuman* target = followUpTarget;
    // The request is cleared before anything is launched, so it is answered once at most. The
    // reset value 11 matches none of the codes below and therefore launches nothing.
    followUpCode = 11;
    followUpTarget = nullptr;
    const u32 action = code == 12   ? ActionFeint
                       : code == 13 ? ActionFeintSide
                       : code == 14 ? ActionGuardCall
                                    : ActionNone;
    if (!action)
        return false;
    LaunchAction(action, target);
    return true;
}

// --- The fight step --------------------------------------------------------------------------------

void TFElementActorHuman::FightStep()
{
    // With no link left the fight is over.
    if (links.empty())
    {
        LaunchAction(ActionLeaveFight);
        return;
    }
    // An opponent that has let go of every link waits for its own step.
    TFElementActorHuman* p = GetOpponent();
    if (p->links.empty())
        return;
    auto breakFight = [&]
    {
        // Both halves are removed before either fighter is told, so each OnLinksChanged sees the
        // pair fully parted.
        RemoveLink(p);
        p->RemoveLink(this);
        OnLinksChanged();
        p->OnLinksChanged();
    };
    // Too far apart in height in two sectors, out of either's reach, or out of sight: the link breaks.
    VXGeoVector3D mine, theirs;
    GetEyePoint(mine, 1);
    p->GetEyePoint(theirs, 1);
    // These are the limits LinkWith sets for a new link, so a fight lasts only as long as it could
    // also be started.
    if (std::fabs(GetPlacement().worldPoint.z - p->GetPlacement().worldPoint.z) > 40.0f &&
        GetPlacement().sector != p->GetPlacement().sector)
    {
        breakFight();
        return;
    }
    const float d = WorldDistance(this, p);
    if (d > FightWord(this, 3) || d > FightWord(p, 3) || (grid && !grid->IsLineOfSightFree(mine, theirs, 2)))
    {
        breakFight();
        return;
    }
    // Exhausted, the human catches its breath.
    if (fatigue >= 100)
    {
        LaunchAction(ActionExhausted);
        return;
    }
    // Only a human in its fight loop acts.
    if (!currentOrder || currentOrder->code != AnimFightLoop)
        return;
    // A PC with several opponents sometimes turns to another.
    if (TFElementActorNPC::IsPC(this) && links.size() >= 2 && TFRandom::Below(3) == 0)
    {
        // The choice may put another link in front, so p has to be read again before it is used
        // below.
        ChooseOpponent();
        p = GetOpponent();
    }
    // Who strikes: against an opponent busy with another, one time in ten; without the initiative the
    // human keeps its distance; with it, the initiative may pass to the opponent by chance or reach.
    bool attack = false;
    if (p->GetOpponent() != this)
    {
        // The initiative between the two does not count here, because this opponent's current
        // fight is with someone else; the roll alone decides.
        if (TFRandom::Below(100) >= 10)
            return;
        attack = true;
    }
    else if (!initiative)
    {
        AdjustFightDistance();
        return;
    }
    else if (justGained)
    {
        // The first turn after gaining the initiative skips the roll below, so the initiative
        // cannot be handed straight back before it has been used.
        justGained = 0;
        attack = true;
    }
    else
    {
        const u32 r = TFRandom::Below(100);
        // With a share of 33, rolls 0 to 33 pass the initiative on; being outreached passes it on
        // whatever the roll. The opponent also gets justGained, which spares it this roll on its
        // own next turn.
        if (r <= share || IsOutreached())
        {
            initiative = 0;
            p->initiative = 1;
            p->justGained = 1;
            return;
        }
        attack = true;
    }
    (void)attack;
    // Out of reach, the human closes in first.
    const float reach = FightWord(this, 2);
    // Squares are compared to save the root, and in whole numbers: with a reach of 80, a squared
    // distance of 6400.8 is cut to 6400 and still counts as within reach.
    const i64 reach2 = static_cast<i64>(reach) * static_cast<i64>(reach);
    const VXGeoVector3D& a = GetPlacement().worldPoint;
    const VXGeoVector3D& b = p->GetPlacement().worldPoint;
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    if (reach2 < static_cast<i64>(dx * dx + dy * dy + dz * dz))
    {
        // The initiative is kept while closing in, so the human can act once it is near enough.
        AdjustFightDistance();
        return;
    }
    // A PC that is not selected chooses its own strike.
    if (TFElementActorNPC::IsPC(this) && !InSelection(this))
    {
        if (const u32 strike = ChooseStrike(0))
            LaunchAction(strike, GetOpponent());
    }
    // It falls back when outnumbered, else it feints, and the opponent answers the feint.
    VXGeoPoint2D back;
    // back may be used only when the result is true; on false it can be unset or lead to a blocked
    // place.
    if (ShouldRetreat(back))
        LaunchFightMove(back);
    else if (TFRandom::Next() & 1)
    {
        // The opponent takes note of the follow-up only if it faces this human; against one that
        // faces somebody else the feint stands alone.
        LaunchAction(ActionFeintAtTarget, p);
        p->SetFollowUp(this, 12);
    }
    else
    {
        LaunchAction(ActionFeintAtTargetSide, p);
        p->SetFollowUp(this, 13);
    }
}

// Returns true only when a step was actually launched.
bool TFElementActorHuman::AdjustFightDistance()
{
    // The player's own fighters and the combat trainers keep their place.
    if (InSelection(this) || TFElementActorNPC::IsCombatTrainer(this))
        return false;
    TFElementActorHuman* p = GetOpponent();
    if (!p || !grid)
        return false;
    // Where the human stands, and the line it fights across.
    const TFPositionInterface& me = GetPlacement();
    const VXGeoPoint2D P = me.mapPoint;
    TFJumpLine* j = links.front().jumpLine;
    // Across a line: to the attack point beside it, when that is free and worth the step.
    if (j)
    {
        VXGeoPoint2D Q;
        // The distance test along both axes stops the human from launching a new step on each tick
        // for a unit or less. CountOpponentsInSector asks whether the opponent is still fighting
        // anyone on this side of the line.
        if (p->CountOpponentsInSector(me.sector) != 0 && ComputeAttackPoint(Q, p, j) &&
            std::max(std::fabs(Q.x - P.x), std::fabs(Q.y - P.y)) > 1.0f &&
            grid->CanMoveStraight(P, Q, me.layer, me.footprint))
        {
            LaunchFightMove(Q);
            return true;
        }
        return false;
    }
    // Too far from both opponents' reach, a stride closer; too near its own, a stride back.
    const float d = WorldDistance(this, p);
    // The size of the stride comes from the animation itself, so that the target point suits the
    // movement shown. Without a sprite it is 0 and no step is taken.
    const float stride = sprite ? std::fabs(AnimationAttribute(56)) : 0.0f;
    float step = 0.0f;
    // With reaches of 60 and 90 and 30 in word 0, a distance of 100 leads to a step closer, 75 to
    // none and 20 to a step back. One fighter being able to strike is enough to stop the approach.
    if (d > FightWord(this, 2) && d > FightWord(p, 2) && !stateMachineFlag)
        step = stride;
    else if (FightWord(this, 0) > d)
        step = -stride;
    else
        return false;
    // No stride, or a stride back out of the opponent's sector: it stays.
    if (step == 0.0f || (step < 0.0f && me.sector != p->GetPlacement().sector))
        return false;
    // The stride toward the opponent, or a random way when they stand on one point.
    VXGeoVector2D v;
    // The factor carries the sign of the step: a stride back of 10 at a distance of 20 multiplies
    // the way to the opponent by -0.5, which points away from it. At distance 0 the division is
    // impossible, hence the random direction.
    if (d > 0.0f)
        v = VXGeoVector2D(P, p->GetPlacement().mapPoint) * (step / d);
    else
    {
        v.SetDirection16(static_cast<u8>(TFRandom::Below(16)), kDirectionScale);
        v = v * step;
    }
    const VXGeoPoint2D Q(P.x + v.x, P.y + v.y);
    // A free stride is taken; a blocked stride back is taken as far as the obstacles let it.
    if (grid->CanMoveStraight(P, Q, me.layer, me.footprint))
    {
        LaunchFightMove(Q);
        return true;
    }
    if (step < 0.0f)
    {
        // The footprint is placed at the blocked point and drawn out of the obstacles toward where
        // the human stands; the centre of the moved box is the new target. A blocked step closer
        // is simply dropped.
        VXGeoBoundingBox2D box(Q.x + me.footprint.min.x, Q.y + me.footprint.min.y, Q.x + me.footprint.max.x,
                               Q.y + me.footprint.max.y);
        if (grid->ExtractBoxFromObstaclesToward(box, P, me.layer))
        {
            LaunchFightMove(box.GetCenter());
            return true;
        }
    }
    return false;
}

// A true result leaves in out a free point one stride behind. False covers both the decision to
// stay and a way back that is blocked.
bool TFElementActorHuman::ShouldRetreat(VXGeoPoint2D& out)
{
    // The player's own fighters, soldiers and humans with a partner never fall back.
    if (InSelection(this) || TFElementActorNPC::IsSoldier(this) || HasPartner())
        return false;
    TFElementActorHuman* p = GetOpponent();
    if (!p || !grid)
        return false;
    // The opponent's strength: the levels of everyone it fights.
    const u32 us = p->SumOpponentLevels();
    // The threat ahead: the levels of the opponents within reach in front, one for each further away.
    VXGeoVector2D f;
    GetFacingVector(f);
    const VXGeoVector3D& w = GetPlacement().worldPoint;
    u32 threat = 0;
    for (const TFFightLink& link : links)
    {
        const VXGeoVector3D& o = link.opponent->GetPlacement().worldPoint;
        const VXGeoVector2D offset(o.x - w.x, o.y - w.y);
        // Opponents behind the human are left out, while one exactly to the side still counts.
        // Only the ground offset is used, so height plays no part in this.
        if (f.DotProduct(offset) < 0.0f)
            continue;
        // The longer of the two reaches applies, so an opponent counts in full as soon as either
        // of them could strike.
        const float reach = std::max(FightWord(this, 2), FightWord(link.opponent, 2));
        if (offset.DotProduct(offset) <= reach * reach)
            threat += link.opponent->GetHandToHandLevel();
        else
            threat += 1;
    }
    // Outnumbered by chance in proportion to the threat.
    const u32 r = TFRandom::Below(100);
    // With a threat of 6 against 4, the roll must exceed 400 / 6, so 67 to 99 lead to a retreat,
    // 33 rolls in 100. When the threat is no greater than the own side's strength, no roll is high
    // enough.
    if (r * threat <= us * 100)
        return false;
    // A stride back, when the way behind is free.
    const TFPositionInterface& me = GetPlacement();
    const float stride = sprite ? std::fabs(AnimationAttribute(56)) : 0.0f;
    out = VXGeoPoint2D(me.mapPoint.x - f.x * stride, me.mapPoint.y - f.y * stride);
    return grid->CanMoveStraight(me.mapPoint, out, me.layer, me.footprint);
}

void TFElementActorHuman::AddOutOfBreathMark()
{
    if (TFTitbits* titbits = TFTitbits::GetInstance())
    {
        VXGeoVector3D eye;
        GetSightOrigin(eye);
        titbits->AddTitbit(eye, layer, TitbitKindDazed, this, 0, nullptr, false, -1);
    }
}

u32 TFElementActorHuman::CatchBreathStep(TFOrder* order, u32 animation)
{
    if (!sprite)
        return OrderAdvance;
    if (newOrder)
    {
        AddOutOfBreathMark();
        // Done once as the order begins: the exhausted human gives up the initiative, and an
        // opponent that faces it receives it with a turn free of the roll. Soldiers among the
        // other opponents are told as well, whomever they face.
        initiative = 0;
        TFElementActorHuman* p = GetOpponent();
        if (p && p->GetOpponent() == this)
            p->initiative = p->justGained = 1;
        for (const TFFightLink& link : links)
            if (TFElementActorNPC::IsSoldier(link.opponent))
                TFElementActorNPC::TellAI(link.opponent, NPCEventAdversaryWeak);
    }
    // Each tick takes off 5 and stops at 0, since the value is unsigned: 12 becomes 7, then 2,
    // then 0. A fatigue of 100 needs twenty ticks.
    auto rest = [&] { fatigue = fatigue > 5 ? static_cast<u16>(fatigue - 5) : 0; };
    u32 status;
    if (!sprite->IsAnimationFinished(&order->serial, animation))
    {
        status = PlayOrder(order, animation);
        rest();
    }
    else
    {
        rest();
        // The breath is taken before this test, so the animation goes on in the same tick in which
        // fatigue reaches 0.
        status = fatigue > 0 ? OrderRunning : PlayOrder(order, animation);
    }
    // Standing at the animation's finishing point is not the end of the order: he holds the pose
    // until his breath is back, and the animation's cycle end closes it.
    if (status == TF_PLAY_FINISHED)
        status = OrderRunning;
    if (status == TF_PLAY_CYCLE_ENDED && TFElementActorNPC::IsSoldier(this))
        TFElementActorNPC::TellAI(this, NPCEventAfterCombatInjury);
    return status;
}

u32 TFElementActorHuman::ChooseFightStepAnimation(const VXGeoPoint2D& destination, u8 /*retreat*/)
{
    // The step is judged against the direction of the opponent. A soldier without one uses the
    // reference of its AI, and with neither the answer is 55.
    TFElement* reference = GetOpponent();
    if (!reference)
    {
        if (TFElementActorNPC::IsSoldier(this))
            reference = TFElementActorNPC::GetAIReference(this);
        if (!reference)
            return 55;
    }
    TFPositionInterface& me = GetPlacement();
    const VXGeoVector2D o(reference->GetPlacement().worldPoint.x - me.worldPoint.x,
                          reference->GetPlacement().worldPoint.y - me.worldPoint.y);
    // Choosing the animation also turns the human toward the opponent, so it keeps facing it while
    // stepping in any direction.
    me.targetDirection = o.GetDirection16(kDirectionScale);
    me.TurnTowardTarget();
    const VXGeoVector2D s(me.mapPoint, destination);
    // The signed angle between step and opponent is brought into 0 to 360 degrees and split into
    // quarters: -30 becomes 330 and gives 55, toward the opponent; 100 gives 57, 200 gives 56,
    // away from it, and 270 gives 58.
    float a = s.GetAngle(o, 1.0f);
    if (a < 0.0f)
        a += 2.0f * kFightPi;
    const float degrees = a * (180.0f / kFightPi);
    if (degrees < 45.0f || degrees >= 315.0f)
        return 55;
    if (degrees < 135.0f)
        return 57;
    if (degrees < 225.0f)
        return 56;
    return 58;
}

// --- Fights across jump lines ------------------------------------------------------------------

TFJumpLine* TFElementActorHuman::FindNearestPassage(float maxDistance, const TFSector* sector) const
{
    if (!grid)
        return nullptr;
    const TFPositionInterface& me = GetPlacement();
    TFJumpLine* best = nullptr;
    // Starting from the limit means that a line at exactly maxDistance is already too far, and
    // that null comes back when none is nearer.
    float bestDistance = maxDistance;
    for (u32 i = 0; i < grid->GetSectorSlotCount(); ++i)
    {
        // The slots hold sectors of several kinds, so the cast picks out the jump zones. Only
        // zones on the human's own motion area count, and of their lines only those whose partner
        // lies in the wanted sector.
        const auto* zone = dynamic_cast<const TFJumpZone*>(grid->GetSector(static_cast<u16>(i)));
        if (!zone || reinterpret_cast<const TFSector*>(zone->motionArea) != me.sector)
            continue;
        for (TFJumpLine* line : zone->jumpLines)
        {
            if (!line->partner || LineArea(line->partner) != sector)
                continue;
            const float d = DistanceToSegment(me.mapPoint, line->segment.p1, line->segment.p2);
            if (d < bestDistance)
                bestDistance = d, best = line;
        }
    }
    return best;
}

TFJumpLine* TFElementActorHuman::FindAttackPosition(TFElementActorHuman* other)
{
    if (!other || GetPlacement().sector == other->GetPlacement().sector)
        return nullptr;
    const float reach = FightWord(this, 2);
    // The search starts from the opponent's side but uses this human's reach, because this human
    // is the one who wants to strike across. The result is therefore the partner line, the one on
    // its own side.
    TFJumpLine* L = other->FindNearestPassage(reach, GetPlacement().sector);
    if (!L || !L->partner)
        return nullptr;
    TFJumpLine* M = L->partner;
    if (std::fabs(LineHeight(L) - LineHeight(M)) > 40.0f)
        return nullptr;
    // Adds the gap between the two lines to the opponent's distance from its line. With a reach of
    // 60, a gap of 30 and a distance of 25 make 55 and succeed; at a distance of 40 the sum is 70
    // and the answer is null.
    const float c = VXGeoVector2D(L->GetMiddle(), M->GetMiddle()).GetLength(1.0f) +
                    DistanceToSegment(other->GetPlacement().mapPoint, L->segment.p1, L->segment.p2);
    return c <= reach ? M : nullptr;
}

bool TFElementActorHuman::SetLinkPassage(TFElementActorHuman* other, TFJumpLine* line)
{
    for (TFFightLink& link : links)
        if (link.opponent == other)
        {
            link.jumpLine = line;
            return true;
        }
    return false;
}

// Keeps the lines of both halves of a link in agreement: whatever is set here is also set on the
// opponent through SetLinkPassage.
void TFElementActorHuman::UpdateLinkPassages()
{
    const TFSector* mine = GetPlacement().sector;
    for (TFFightLink& link : links)
    {
        TFElementActorHuman* o = link.opponent;
        if (!o)
            continue;
        const TFSector* theirs = o->GetPlacement().sector;
        if (theirs != mine)
        {
            TFJumpLine* j = link.jumpLine;
            // A line that still joins the two sectors is kept, so fighters moving about do not
            // switch passages in mid-fight.
            if (j && LineArea(j) == mine && j->partner && LineArea(j->partner) == theirs)
                continue;
            TFJumpLine* a = FindAttackPosition(o);
            TFJumpLine* b = o->FindAttackPosition(this);
            // Both searches must end at the same passage, seen from its two sides. If only one
            // fighter can reach across, neither gets a line, but the link itself stays.
            if (a && b && a == b->partner)
            {
                link.jumpLine = a;
                o->SetLinkPassage(this, b);
            }
            else
            {
                link.jumpLine = nullptr;
                o->SetLinkPassage(this, nullptr);
            }
        }
        else if (link.jumpLine)
        {
            link.jumpLine = nullptr;
            o->SetLinkPassage(this, nullptr);
        }
    }
}

u32 TFElementActorHuman::CountOpponentsInSector(const TFSector* sector) const
{
    return static_cast<u32>(std::count_if(links.begin(), links.end(), [&](const TFFightLink& l)
                                          { return l.opponent && l.opponent->GetPlacement().sector == sector; }));
}

// Finds a place along the line for this human beside those already fighting the same opponent from
// this sector. Places are ratios, 0 at the start of the line and 1 at its end. False means that
// there is no room.
bool TFElementActorHuman::ComputeAttackPoint(VXGeoPoint2D& out, TFElementActorHuman* other, TFJumpLine* line)
{
    if (!line || !other)
        return false;
    const VXGeoPoint2D S = line->segment.p1;
    const VXGeoVector2D D(line->segment.p1, line->segment.p2);
    const float length = D.GetLength(1.0f);
    if (length <= 0.0f)
    {
        // A passage of no length has one point to attack from: its start.
        out = S;
        return true;
    }
    const float step = 15.0f / length;
    const VXGeoPoint2D here = GetPlacement().mapPoint;
    auto ratioOf = [&](const VXGeoPoint2D& p)
    { return ((p.x - S.x) * D.x + (p.y - S.y) * D.y) / (length * length); };
    auto at = [&](float r) { return VXGeoPoint2D(S.x + r * D.x, S.y + r * D.y); };
    const float r = ratioOf(here);
    std::vector<float> others;
    for (const TFFightLink& link : other->links)
        if (link.opponent && link.opponent != this && link.opponent->GetPlacement().sector == GetPlacement().sector)
            others.push_back(ratioOf(link.opponent->GetPlacement().mapPoint));
    if (others.empty())
    {
        // With nobody else there, the nearest point of the line is taken, which is one of its ends
        // when the human stands beyond it.
        out = r >= 1.0f ? line->segment.p2 : r > 0.0f ? at(r) : S;
        return true;
    }
    if (others.size() >= 3)
        return false;
    const float lo = *std::min_element(others.begin(), others.end()) - step;
    const float hi = *std::max_element(others.begin(), others.end()) + step;
    // A human already clear of the others stays where it stands. In the same example one at 0.1
    // keeps its place, while one at 0.5 goes to the nearer of the two points.
    if (r >= 0.0f && r <= 1.0f && (r <= lo || r >= hi))
    {
        out = here;
        return true;
    }
    if (lo >= 0.0f)
    {
        if (hi > 1.0f)
            out = at(lo);
        else
        {
            const VXGeoPoint2D a = at(lo), b = at(hi);
            out = VXGeoVector2D(here, a).GetSquareLength(1.0f) <= VXGeoVector2D(here, b).GetSquareLength(1.0f) ? a : b;
        }
        return true;
    }
    if (hi > 1.0f)
        return false;
    out = at(hi);
    return true;
}

void TFElementActorHuman::SetSector(u16 newLayer, TFSector* sector)
{
    // The base call must come first, because UpdateLinkPassages reads the sector it sets.
    TFElementActor::SetSector(newLayer, sector);
    UpdateLinkPassages();
}

bool TFElementActorHuman::IsAttackingTarget(TFElement* element)
{
    if (!element || !currentOrder)
        return false;
    const u32 code = currentOrder->code;
    if (code != 3 && code != 6 && code != 89)
        return false;
    VXGeoVector2D f;
    GetFacingVector(f);
    // Only a target in the half plane ahead counts; one exactly to the side, or on the same point,
    // gives 0 and so false.
    return f.DotProduct(VXGeoVector2D(GetPlacement().mapPoint, element->GetPlacement().mapPoint)) > 0.0f;
}
