/*
 * Picks a strike by scoring each one against the humans it would reach, plays it tick by tick, and
 * works out what a blow costs the struck human. The strike steps share two members:
 * strikeCandidates, the humans still to be dealt with, and sweepAngles, holding start, current and
 * end of a sweep. For sweeping strikes, TF_PLAY_FINISHED gathers the candidates and sets the
 * angles, the running ticks after it hit whoever the sweep has passed, and TF_PLAY_CYCLE_ENDED
 * drops the rest. Blows travel as damage elements, launched through the sequence manager, and
 * ReceiveSwordBlow reads such an element for its victim.
 */
#include "game/characters/TFElementActorHuman.h"

#include "game/campaign/TFRandom.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/characters/TFHumanStatus.h"
#include "game/characters/TFOrder.h"
#include "game/characters/TFSword.h"
#include "game/characters/TFThrustKind.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFActionState.h"
#include "game/elements/TFOrderCode.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElementDamage.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPositionInterface.h"

#include "VXLibNG/VXGeoArrayPolygon2D.h"

#include <algorithm>
#include <cmath>

// Sword strikes: which one a fighter chooses, whom a running strike reaches tick by tick, and
// what a blow does to the struck human.

namespace
{

constexpr float kStrikeScale = 0.57357645f;
constexpr float kStrikePi = 3.14159265f;

// What ChooseStrike asks of a strike: the order it plays, the least hand-to-hand level, and the
// largest GetAIFlag value that still allows it. The third row, {75, 95, 0}, needs level 95 and a
// flag of 0.
struct StrikeRow
{
    u32 order;
    u16 minimumLevel;
    u16 largestAIByte; // 0xFFFF: strikes 7 and 8 (any, see ChooseStrike)
};

// Strike i is started by action 59 + i and plays the order of its row.
constexpr StrikeRow kStrikes[9] = {
    {67, 0, 80},  {68, 40, 50}, {75, 95, 0},      {70, 20, 20},     {69, 20, 20},
    {74, 70, 0},  {73, 70, 0},  {72, 80, 0xFFFF}, {71, 80, 0xFFFF},
};

// ChooseStrike takes these strikes only when they would harm at least two humans.
bool IsWideStrike(u32 i)
{
    return i >= 5 && i <= 8;
}

// Null gives null, so order targets and attackers can be passed in unchecked.
TFElementActorHuman* AsStrikeHuman(TFElement* element)
{
    return element && (element->kind & 7) == ElementHuman ? static_cast<TFElementActorHuman*>(element) : nullptr;
}

float Distance3D(const VXGeoVector3D& a, const VXGeoVector3D& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The direction of a sweep angle.
u8 AngleDirection(float angle)
{
    return AngleToDirection16(angle);
}

// Both ends belong to the range, which may run past 15 back to 0: from 14 to 2 it holds 14, 15, 0,
// 1 and 2.
bool DirectionBetween(u8 d, u8 first, u8 last)
{
    return first <= last ? first <= d && d <= last : d >= first || d <= last;
}

} // namespace

// 11 stands for an order that is no strike; ChooseStrike uses it to tell whether the opponent is
// in the middle of one.
u32 TFElementActorHuman::OrderToThrustIndex(u32 orderCode)
{
    for (u32 i = 0; i < 9; ++i)
        if (kStrikes[i].order == orderCode)
            return i;
    return 11;
}

// --- Choosing a strike -------------------------------------------------------------------------

u32 TFElementActorHuman::ChooseStrike(u8 forced)
{
    const u32 level = GetHandToHandLevel();
    const u32 r = TFRandom::Below(100);
    // The strikes are weighed with a chance of at least half: level 30 gives 50 in 100, level 80
    // gives 80.
    bool considered = r < std::max<u32>(level, 50);
    if (!considered)
    {
        // When the strikes are not weighed, a forced call can still end in action 52 below. A PC
        // gives even that up with a chance equal to its level.
        if (!forced)
            return 0;
        if (TFElementActorNPC::IsPC(this) && TFRandom::Below(100) < level)
            return 0;
    }
    if (links.empty())
        return 0;
    // Ticks left before the opponent's own blow falls.
    u32 T = 1000;
    if (TFElementActorHuman* opponent = GetOpponent())
    {
        // Without an order, 283 stands in: it is in no row of kStrikes, so the opponent counts as
        // not striking and T keeps 1000.
        const u32 code = opponent->currentOrder ? opponent->currentOrder->code : 283;
        if (OrderToThrustIndex(code) != 11 && opponent->sprite)
        {
            const u16 ticks = opponent->sprite->GetTicksToFinish();
            T = ticks == 65535 ? 1000 : ticks;
        }
    }
    if (considered)
    {
        // Weights keep a fighter from repeating itself. A strike just chosen from 0 has 50; at the
        // next weighing it is down to 40 and costs 3 * 40 = 120 points, and after five weighings
        // it costs nothing.
        for (u16& weight : choiceWeights)
            weight = weight > 10 ? static_cast<u16>(weight - 10) : 0;
        const u8 aiByte = GetAIFlag();
        // Starting from 0 means that a strike scoring 0 or less is never kept. On equal scores the
        // lower index wins.
        i32 best = 0;
        i32 kept = -1;
        for (u32 i = 0; i < 9; ++i)
        {
            bool bonus = false;
            bool eligible;
            // For strikes 7 and 8 a nonzero flag replaces the level test, adds 500 points and
            // spares them the charge for repetition.
            if (i >= 7)
            {
                bonus = aiByte != 0;
                eligible = bonus || level >= kStrikes[i].minimumLevel;
            }
            else
                eligible = level >= kStrikes[i].minimumLevel && aiByte <= kStrikes[i].largestAIByte;
            if (!eligible)
                continue;
            // The strike must be over in time: with the opponent's blow 20 ticks away, an
            // animation of 17 ticks passes and one of 18 does not. At T = 1000 there is nothing to
            // beat.
            if (T < 1000 && sprite && sprite->GetAnimationDuration(kStrikes[i].order) + 2 >= T)
                continue;
            i16 count = 0;
            i32 score = EvaluateStrike(i, count);
            if (bonus)
                score += 500;
            else
                score -= static_cast<i32>(3.0f * static_cast<float>(choiceWeights[i]));
            // A count of -1 means that someone on the fighter's own side would be hit, which rules
            // the strike out whatever its bonus.
            if (count <= 0 || (IsWideStrike(i) && count <= 1))
                continue;
            if (score > best)
                best = score, kept = static_cast<i32>(i);
        }
        if (kept >= 0)
        {
            choiceWeights[kept] = static_cast<u16>(choiceWeights[kept] + 50);
            return 59 + static_cast<u32>(kept);
        }
    }
    // Reached when the strikes were not weighed or none was kept. Action 52 is given only if
    // animation 76 ends before the opponent's blow falls.
    if (forced && sprite && sprite->GetAnimationDuration(76) < T)
        return 52;
    return 0;
}

// Adds up the estimates for everyone the strike would reach now, with 30 more for each one harmed:
// two humans at 40 each make 140. count returns how many are harmed.
i16 TFElementActorHuman::EvaluateStrike(u32 strike, i16& count)
{
    const bool friendly = TFElementActorNPC::IsSoldier(this) && GetAIFlag() != 0;
    std::vector<TFElementActorHuman*> targets;
    CollectStrikeTargets(targets, strike, 0);
    i32 score = 0;
    count = 0;
    for (TFElementActorHuman* target : targets)
    {
        // One human on the same side cancels the whole strike, unless the striker is a soldier
        // whose flag is nonzero.
        if (target->GetSide() == GetSide() && !friendly)
        {
            count = -1;
            return 0;
        }
        const u16 s = EstimateStrikeScore(strike, target);
        score += s;
        if (s > 0)
        {
            ++count;
            score += 30;
        }
    }
    return static_cast<i16>(std::clamp<i32>(score, -32768, 32767));
}

// Estimates without dice what ReceiveSwordBlow would roll for: the guard is taken off as a
// percentage instead of being tried as a chance. A damage of 40 against a guard of 25 counts as
// 30.
u16 TFElementActorHuman::EstimateStrikeScore(u32 thrust, TFElementActorHuman* target)
{
    if (!sword || !target)
        return 0;
    u32 damage = sword->GetThrustScaledValue(thrust, TFElementActorNPC::GetDamageFactor(this));
    // Harm beyond the health the target has left earns nothing, so a strong strike is not
    // preferred for finishing off a weak opponent.
    damage = std::min<i32>(static_cast<i32>(damage), std::max<i32>(target->GetHealth(), 0));
    if (const TFSword* guard = target->GetSword())
    {
        const u16 g = guard->GetGuard(target->GetPlacement().worldPoint, target->GetPlacement().direction & 15,
                                      GetPlacement().worldPoint, static_cast<i32>(sword->GetThrustSide(thrust)));
        const i32 e = static_cast<i32>((100.0f - g) * static_cast<float>(damage) * 0.01f);
        if (e > 0)
            damage = static_cast<u32>(e);
    }
    // The second kind of harm is lessened by weapon parameter 9 and not by the guard, matching the
    // second roll in ReceiveSwordBlow.
    u32 knock = sword->GetThrustValue8(thrust);
    if (const TFSword* guard = target->GetSword())
    {
        const i32 k = static_cast<i32>((100.0f - guard->GetWeaponParameter(9)) * static_cast<float>(knock) * 0.01f);
        if (k > 0)
            knock = static_cast<u32>(k);
    }
    return static_cast<u16>(damage + knock);
}

// --- Who a strike reaches ------------------------------------------------------------------------

bool TFElementActorHuman::IsStrikeTarget(TFElementActorHuman* other)
{
    // The null test comes first because callers hand over the result of AsStrikeHuman as it is.
    if (!other || other == this || !other->inWorld || other->knockedOut || other->IsDead() ||
        other->posture == PostureHidingLow || other->netCount > 0)
        return false;
    // A PC that is no hero cannot reach a VIP soldier with the strikes that ask here.
    if (TFElementActorNPC::IsSoldier(other) && other->IsVIP() && TFElementActorNPC::IsPC(this) && !IsHero())
        return false;
    VXGeoVector3D mine, theirs;
    GetTorsoPoint(mine);
    other->GetTorsoPoint(theirs);
    // The line runs from torso to torso; without a grid nothing blocks a blow.
    return !grid || grid->IsLineOfSightFree(mine, theirs, 1);
}

void TFElementActorHuman::SetSweep(u32 thrust, bool halfCircle)
{
    const float A = Direction16ToAngle(static_cast<u8>(GetPlacement().direction & 15));
    const float a1 = sword->GetThrustAngle1(static_cast<i32>(thrust));
    const float a2 = sword->GetThrustAngle2(static_cast<i32>(thrust));
    if (sword->GetThrustSide(thrust) == 1)
    {
        sweepAngles[0] = A + a1;
        sweepAngles[2] = halfCircle ? sweepAngles[0] - kStrikePi : A - a2;
    }
    else
    {
        sweepAngles[0] = A - a1;
        sweepAngles[2] = halfCircle ? sweepAngles[0] + kStrikePi : A + a2;
    }
    // The current angle begins at the facing direction, so the part between the start and the
    // facing counts as swept from the first hit test on.
    sweepAngles[1] = A;
}

// Lists whom a thrust would reach from the present position, by the shape of its kind. For the
// three sweeping kinds it also rewrites sweepAngles, so it must not be called while a sweep is
// running.
void TFElementActorHuman::CollectStrikeTargets(std::vector<TFElementActorHuman*>& out, u32 thrust, u8 warning)
{
    out.clear();
    TFEngine* engine = TFEngine::GetInstance();
    if (!sword || !engine)
        return;
    const u32 kind = sword->GetThrustKind(thrust);
    const float nearest = sword->GetThrustValue12(thrust);
    const float reach = sword->GetThrustValue14(thrust);
    const u32 side = sword->GetThrustSide(thrust);
    const TFPositionInterface& me = GetPlacement();
    // The direction range of a sweep: from the end's direction to the start's on side 1.
    u8 first = 0, last = 15;
    if (kind == ThrustLateral || kind == ThrustTrueHalfCircle || kind == ThrustFalseHalfCircle)
    {
        SetSweep(thrust, kind != ThrustLateral);
        first = AngleDirection(side == 1 ? sweepAngles[2] : sweepAngles[0]);
        last = AngleDirection(side == 1 ? sweepAngles[0] : sweepAngles[2]);
    }
    VXGeoVector2D f, across;
    GetFacingVector(f);
    f.Normalize(1.0f);
    across = f.GetRotated(1.5707964f, 1.0f);
    across.Normalize(1.0f);
    for (TFElement* element : engine->actors)
    {
        TFElementActorHuman* other = AsStrikeHuman(element);
        if (!other)
            continue;
        const VXGeoVector2D v(me.mapPoint, other->GetPlacement().mapPoint);
        // Humans 150 or more map units away on either axis are passed over before the length is
        // computed, whatever the weapon's reach.
        if (std::max(std::fabs(v.x), std::fabs(v.y)) >= 150.0f)
            continue;
        const float d = v.GetLength(1.0f);
        switch (kind)
        {
        case ThrustStraight:
            // A straight thrust can reach nobody but the current opponent, and only between its
            // nearest and farthest distance.
            if (other == GetOpponent() && nearest <= d && d <= reach)
                out.push_back(other);
            break;
        case ThrustLateral:
            if (other != this && other->inWorld && nearest <= d && d <= reach && v.IsDirectionInRange(first, last))
                out.push_back(other);
            break;
        case ThrustPushAside:
        {
            if (!IsStrikeTarget(other))
                break;
            // The push covers a rectangle ahead, measured along the facing and across it. Cutting
            // off the fraction widens it a little: with a width of 30, a human 15.9 to the side
            // still counts.
            const float forward = v.DotProduct(f), sideways = v.DotProduct(across);
            if (nearest <= forward && forward <= reach &&
                std::fabs(std::trunc(sideways)) <= static_cast<float>(sword->GetThrustValue22(thrust)) / 2.0f)
                out.push_back(other);
            break;
        }
        case ThrustTrueHalfCircle:
        case ThrustFalseHalfCircle:
            if (IsStrikeTarget(other) && nearest <= d && d <= reach && v.IsDirectionInRange(first, last))
                out.push_back(other);
            break;
        default:
        {
            // The full circles have no nearest distance and no range of directions, unlike the
            // other kinds.
            if (!IsStrikeTarget(other))
                break;
            float r = reach;
            if (warning && other->currentOrder && other->currentOrder->code == AnimFightWalk)
            {
                const float a3 = sword->GetThrustAngle3(static_cast<i32>(thrust));
                // k is how many of the 16 directions the target lies from the facing; adding 16
                // keeps the difference from going negative, as in 2 + 16 - 14 = 4. Each is an
                // eighth of pi, so dividing by a3 gives the ticks until the sweep arrives, and
                // each tick allows 5 units of walking. With k = 4, a3 = 0.5 and reach 50, r
                // becomes 75.
                const u32 k = (v.GetDirection16(1.0f) + 16 - (me.direction & 15)) % 16;
                // A sweep that does not turn reaches its whole circle at once.
                r = a3 > 0.0f ? std::trunc(static_cast<float>(k) * 5.0f * kStrikePi / (a3 * 8.0f) + reach + 10.0f)
                              : reach + 10.0f;
            }
            if (d <= r)
                out.push_back(other);
            break;
        }
        }
    }
}

// --- Running strikes -------------------------------------------------------------------------------

void TFElementActorHuman::LaunchBlow(TFElementActorHuman* target, u32 thrust, bool ownSequence)
{
    TFSequenceManager* manager = Manager();
    if (!manager || !target)
        return;
    // The element is made out to the struck human, with this one as the attacker. It carries the
    // sword's profile and the thrust, from which ReceiveSwordBlow works out the harm.
    auto* blow = new TFSequenceElementDamage(1, ActionSwordHit, target, this,
                                             sword ? sword->GetProfile() : nullptr, thrust);
    if (ownSequence)
    {
        auto* sequence = new TFSequence();
        blow->AddToSequence(sequence);
        manager->Launch(sequence);
    }
    else
        manager->LaunchElement(blow);
}

// Draws the struck human into a fight with the striker. The struck one must be on side 1 if the
// striker is on side 0, and on side 0 otherwise; a VIP on either part fights only a hero.
void TFElementActorHuman::EngageStruck(TFElementActorHuman* struck)
{
    if (TFElementActorNPC::IsCivilian(struck))
        return;
    const bool enemy = struck->GetSide() == (GetSide() == 0 ? 1 : 0);
    const bool vipAllows = (IsHero() || !struck->IsVIP()) && (struck->IsHero() || !IsVIP());
    if (enemy && vipAllows)
        LaunchEngage(struck, this, nullptr);
}

// Keeps turning toward the order's target while the animation plays and strikes once, at
// TF_PLAY_FINISHED.
u32 TFElementActorHuman::StraightStrike(u32 animation, TFOrder* order, u32 thrust)
{
    TFPositionInterface& p = GetPlacement();
    auto* target = AsStrikeHuman(order->target);
    if (target)
        FaceToward(target->GetPlacement().mapPoint);
    p.TurnTowardTarget();
    const u32 result = PlayOrder(order, animation);
    if (result == TF_PLAY_FINISHED && target && sword)
    {
        // The distance is measured again at the moment of the blow, height included, so a target
        // that has moved out of the thrust's span is missed.
        const float d = Distance3D(p.worldPoint, target->GetPlacement().worldPoint);
        if (sword->GetThrustValue12(thrust) <= d && d <= sword->GetThrustValue14(thrust))
            LaunchBlow(target, thrust);
    }
    return result;
}

// Strikes the candidates between the sweep's start and its current angle, and takes each off the
// list so that one sweep hits it only once. The sword must exist.
void TFElementActorHuman::HitSweptCandidates(u32 thrust)
{
    const u32 side = sword->GetThrustSide(thrust);
    if (side > 1)
        return;
    const u8 start = AngleDirection(sweepAngles[0]);
    const u8 current = AngleDirection(sweepAngles[1]);
    const VXGeoPoint2D here = GetPlacement().mapPoint;
    for (size_t i = 0; i < strikeCandidates.size();)
    {
        TFElementActorHuman* candidate = strikeCandidates[i];
        const u8 d = VXGeoVector2D(here, candidate->GetPlacement().mapPoint).GetDirection16(kStrikeScale);
        // Side 1 sweeps downwards, so its ends change places: DirectionBetween needs the range in
        // rising order.
        const bool swept = side == 0 ? DirectionBetween(d, start, current) : DirectionBetween(d, current, start);
        if (!swept)
        {
            ++i;
            continue;
        }
        LaunchBlow(candidate, thrust);
        // Erasing moves the next candidate into slot i, which is why i stays put. The pointer was
        // copied out before, so it can still be used below.
        strikeCandidates.erase(strikeCandidates.begin() + static_cast<std::ptrdiff_t>(i));
        EngageStruck(candidate);
    }
}

// The sweep goes on after the strike's own frames: TF_PLAY_FINISHED picks the candidates, and each
// running tick moves the angle on and hits those it has passed. Without a sword only the animation
// plays.
u32 TFElementActorHuman::LateralStrike(u32 animation, TFOrder* order, u32 thrust)
{
    const u32 result = PlayOrder(order, animation);
    if (!sword)
        return result;
    if (result == TF_PLAY_FINISHED)
    {
        strikeCandidates.clear();
        SetSweep(thrust, false);
        const u32 side = sword->GetThrustSide(thrust);
        // Only humans inside the full sweep become candidates, so an angle that runs past the end
        // cannot strike anyone beyond it.
        const u8 first = AngleDirection(side == 1 ? sweepAngles[2] : sweepAngles[0]);
        const u8 last = AngleDirection(side == 1 ? sweepAngles[0] : sweepAngles[2]);
        const float nearest = sword->GetThrustValue12(thrust), reach = sword->GetThrustValue14(thrust);
        if (TFEngine* engine = TFEngine::GetInstance())
            for (TFElement* element : engine->actors)
            {
                TFElementActorHuman* other = AsStrikeHuman(element);
                if (!IsStrikeTarget(other))
                    continue;
                const VXGeoVector2D v(GetPlacement().mapPoint, other->GetPlacement().mapPoint);
                const float d = Distance3D(GetPlacement().worldPoint, other->GetPlacement().worldPoint);
                if (nearest <= d && d <= reach && v.IsDirectionInRange(first, last))
                    strikeCandidates.push_back(other);
            }
    }
    else if (result == TF_PLAY_RUNNING && !strikeCandidates.empty())
    {
        const float a3 = sword->GetThrustAngle3(static_cast<i32>(thrust));
        // The angle moves before the hit test, so the first running tick already covers one step
        // past the facing direction.
        sweepAngles[1] += sword->GetThrustSide(thrust) == 1 ? -a3 : a3;
        HitSweptCandidates(thrust);
    }
    else if (result == TF_PLAY_CYCLE_ENDED)
        strikeCandidates.clear();
    return result;
}

// Needs no sweep: everyone in the rectangle is struck in the same tick. strikeCandidates only
// remembers them until the cycle ends, when they are drawn into the fight.
u32 TFElementActorHuman::PushAsideStrike(u32 animation, TFOrder* order, u32 thrust)
{
    const u32 result = PlayOrder(order, animation);
    if (!sword)
        return result;
    if (result == TF_PLAY_FINISHED)
    {
        strikeCandidates.clear();
        VXGeoVector2D f;
        GetFacingVector(f);
        f.Normalize(1.0f);
        VXGeoVector2D across = f.GetRotated(1.5707964f, 1.0f);
        across.Normalize(1.0f);
        const float nearest = sword->GetThrustValue12(thrust), reach = sword->GetThrustValue14(thrust);
        const float halfWidth = static_cast<float>(sword->GetThrustValue22(thrust)) / 2.0f;
        if (TFEngine* engine = TFEngine::GetInstance())
            for (TFElement* element : engine->actors)
            {
                TFElementActorHuman* other = AsStrikeHuman(element);
                if (!IsStrikeTarget(other))
                    continue;
                const VXGeoVector2D v(GetPlacement().mapPoint, other->GetPlacement().mapPoint);
                const float forward = v.DotProduct(f), sideways = v.DotProduct(across);
                const float dz = std::trunc(other->GetPlacement().worldPoint.z - GetPlacement().worldPoint.z);
                // Height counts here as well: up to 40 units above or below, with the fraction cut
                // off first.
                if (nearest <= forward && forward <= reach && std::fabs(sideways) <= halfWidth &&
                    std::fabs(dz) <= 40.0f)
                {
                    // Each blow gets a sequence of its own, unlike those of the other strikes.
                    LaunchBlow(other, thrust, true);
                    strikeCandidates.push_back(other);
                }
            }
    }
    else if (result == TF_PLAY_CYCLE_ENDED)
    {
        // The loop runs over a copy, so the member list can be emptied first and may change while
        // the engagements are launched.
        const std::vector<TFElementActorHuman*> struck = strikeCandidates;
        strikeCandidates.clear();
        for (TFElementActorHuman* other : struck)
            EngageStruck(other);
    }
    return result;
}

// Plays the strike normally until its animation is done, then stretches it until the sweep reaches
// its end. Sword and sprite must exist; CircleStrikeStep tests the sword before calling.
u32 TFElementActorHuman::TurnWithSweep(u32 animation, TFOrder* order, u32 thrust)
{
    if (!sprite->IsAnimationFinished(&order->serial, animation))
        return PlayOrder(order, animation);
    const u32 side = sword->GetThrustSide(thrust);
    const bool shortOfEnd =
        (side == 0 && sweepAngles[1] < sweepAngles[2]) || (side == 1 && sweepAngles[1] > sweepAngles[2]);
    if (!shortOfEnd)
        return PlayOrder(order, animation);
    // The body turns with the sweep, holding the strike's last pose in each new direction.
    TFPositionInterface& p = GetPlacement();
    const u8 direction = AngleDirection(sweepAngles[1]);
    // Both directions are set together; with the old target direction left in place, a later turn
    // toward it would undo the one made here.
    p.direction = p.targetDirection = direction;
    const TFAnimationTable* animations = sprite->GetAnimationTable();
    const TFSpriteSequenceTable* sequences = sprite->GetSequenceTable();
    if (animations && sequences && animation < animations->size() && (*animations)[animation] != kNoAnimation)
    {
        // An animation's sequences lie one after another by direction: with a base of 320,
        // direction 5 is sequence 325. The test below checks that the result still belongs to this
        // animation and not to its neighbour.
        const u32 s = u32((*animations)[animation]) + direction;
        if (s < sequences->size() && (*sequences)[s].animation == animation)
            sprite->SetPlayPosition(static_cast<u16>(s), sprite->GetFrame(), sprite->GetTick());
    }
    // Answering that the strike is running keeps SweepHits striking while the body turns.
    return TF_PLAY_RUNNING;
}

// Shared by the half and full circles. It gathers at TF_PLAY_FINISHED and strikes on running
// ticks, but leaves moving the angle to CircleStrikeStep. The sword must exist.
void TFElementActorHuman::SweepHits(u32 result, u32 thrust, bool circle)
{
    if (result == TF_PLAY_FINISHED)
    {
        strikeCandidates.clear();
        const float nearest = sword->GetThrustValue12(thrust), reach = sword->GetThrustValue14(thrust);
        const u32 side = sword->GetThrustSide(thrust);
        u8 first = 0, last = 15;
        if (circle)
        {
            const float A = Direction16ToAngle(static_cast<u8>(GetPlacement().direction & 15));
            const float a1 = sword->GetThrustAngle1(static_cast<i32>(thrust));
            sweepAngles[0] = side == 1 ? A + a1 : A - a1;
            sweepAngles[1] = A;
            // The full turn is counted from the facing direction, not from the start angle, so the
            // whole sweep covers a full circle and a1 besides.
            sweepAngles[2] = side == 1 ? A - 2.0f * kStrikePi : A + 2.0f * kStrikePi;
        }
        else
        {
            SetSweep(thrust, true);
            first = AngleDirection(side == 1 ? sweepAngles[2] : sweepAngles[0]);
            last = AngleDirection(side == 1 ? sweepAngles[0] : sweepAngles[2]);
        }
        if (TFEngine* engine = TFEngine::GetInstance())
            for (TFElement* element : engine->actors)
            {
                TFElementActorHuman* other = AsStrikeHuman(element);
                if (!IsStrikeTarget(other))
                    continue;
                const VXGeoVector2D v(GetPlacement().mapPoint, other->GetPlacement().mapPoint);
                const float d = Distance3D(GetPlacement().worldPoint, other->GetPlacement().worldPoint);
                // A full circle takes candidates in any direction; only the distance limits it.
                if (nearest <= d && d <= reach && (circle || v.IsDirectionInRange(first, last)))
                    strikeCandidates.push_back(other);
            }
    }
    else if (result == TF_PLAY_RUNNING && !strikeCandidates.empty())
        HitSweptCandidates(thrust);
    else if (result == TF_PLAY_CYCLE_ENDED)
        strikeCandidates.clear();
}

// One tick of a circle strike: play or turn, hit, then move the sweep on. The angle moves last, so
// the hits of this tick use the angle left by the tick before.
u32 TFElementActorHuman::CircleStrikeStep(u32 animation, TFOrder* order, u32 thrust)
{
    if (!sword)
        return PlayOrder(order, animation);
    const u32 kind = sword->GetThrustKind(thrust);
    // Only the two true kinds turn the body; the false ones sweep while the animation plays as
    // usual.
    const u32 result = kind == ThrustTrueHalfCircle || kind == ThrustTrueCircle
                           ? TurnWithSweep(animation, order, thrust)
                           : PlayOrder(order, animation);
    SweepHits(result, thrust, kind == ThrustTrueCircle || kind == ThrustFalseCircle);
    // The sweep stands still until the animation has finished, and from then on moves one step a
    // tick.
    if (!sprite->IsAnimationFinished(&order->serial, animation))
        return result;
    const u32 side = sword->GetThrustSide(thrust);
    float& current = sweepAngles[1];
    const float end = sweepAngles[2];
    if (side > 1 || (side == 0 && current >= end) || (side == 1 && current <= end))
        return result;
    const float a3 = sword->GetThrustAngle3(static_cast<i32>(thrust));
    // A sweep step of 0 would never arrive: it goes to the end at once.
    if (a3 <= 0.0f)
    {
        current = end;
        return result;
    }
    const float next = side == 0 ? current + a3 : current - a3;
    const bool before = side == 0 ? next < end : next > end;
    // A step past the end is kept if it falls in the same one of the 16 directions as the end;
    // otherwise the angle stops exactly there. Either way the test above halts the sweep on the
    // next tick.
    current = before || AngleDirection(next) == AngleDirection(end) ? next : end;
    return result;
}

// --- The struck human ----------------------------------------------------------------------------

u32 TFElementActorHuman::ReceiveSwordBlow(TFSequenceElementDamage* element)
{
    // The answer is made of bits: 1 for health lost, 2 for the second kind of harm, 3 for both. A
    // human without a usable sword gets 3 before anything is rolled, and 4 comes from the guard
    // states.
    const u32 thrust = element->damageKind;
    if (actionState == StateGuardCall)
        return 4;
    if (actionState == StateGuard)
        return thrust == 12 || thrust == 13 ? 0 : 4;
    // A sword without a weapon profile counts as none.
    if (!sword || !sword->GetProfile())
        return 3;
    auto* attacker = AsStrikeHuman(element->attacker);
    // The sword is rebuilt from what the element carries, so the blow does not depend on what the
    // attacker holds by now.
    const TFSword attackerSword(element->sword);
    u32 result = 0;
    // Without an attacker the human's own position stands in for the blow's origin.
    const VXGeoVector3D from = element->attacker ? element->attacker->GetPlacement().worldPoint : GetPlacement().worldPoint;
    const u16 g = sword->GetGuard(GetPlacement().worldPoint, GetPlacement().direction & 15, from,
                                  static_cast<i32>(attackerSword.GetThrustSide(thrust)));
    // The roll runs from 1 to 99: a guard of 0 never stops the blow, 99 or more always does, and
    // 25 lets 74 of 99 rolls through.
    if (TFRandom::Below(99) + 1 > g)
    {
        const u16 damage = attackerSword.GetThrustScaledValue(thrust, TFElementActorNPC::GetDamageFactor(attacker));
        if (damage > 0)
        {
            ReduceHealth(static_cast<i16>(damage), attacker);
            result = 1;
            if (IsDead() && attacker)
            {
                const i32 mine = status ? static_cast<i32>(status->GetLevel(TFHumanStatus::kHandToHand)) : 0;
                const i32 theirs =
                    attacker->GetStatus() ? static_cast<i32>(attacker->GetStatus()->GetLevel(TFHumanStatus::kHandToHand))
                                          : 0;
                // A kill earns 20 points, and more against a better fighter: level 60 beaten by
                // level 45 gives 35. A weaker victim still gives 20.
                attacker->AddExperience(TFHumanStatus::kHandToHand, static_cast<u32>(20 + std::max(0, mine - theirs)));
            }
        }
    }
    // This roll is made whether or not the first one was stopped, so a parried blow can still do
    // the second kind of harm.
    if (TFRandom::Below(99) + 1 > sword->GetWeaponParameter(9))
    {
        const u16 knock = attackerSword.GetThrustValue8(thrust);
        if (knock > 0)
        {
            TakeDamage(static_cast<i16>(knock), attacker);
            result |= 2;
        }
    }
    return result;
}

// Applies both amounts as they stand, with no guard and no roll. A missing attacker, or one that
// is no actor, is passed on as null.
void TFElementActorHuman::ReceiveFixedDamage(TFSequenceElementDamage* element)
{
    auto* attacker = dynamic_cast<TFElementActor*>(element->attacker);
    ReduceHealth(static_cast<i16>(element->amount), attacker);
    TakeDamage(static_cast<i16>(element->secondAmount), attacker);
}

// One tick of a mounted charge. A new order gathers everyone along the path ahead; each tick then
// strikes those inside a smaller area beside the rider and takes them off the list.
u32 TFElementActorHuman::RiderChargeStep(TFOrder* order)
{
    if (!sprite)
        return OrderAdvance;
    TFPositionInterface& p = GetPlacement();
    VXGeoVector2D F, G;
    F.SetDirection16(static_cast<u8>(p.direction & 15), kStrikeScale);
    // Four of the 16 directions make a quarter turn, so G points sideways from F.
    G.SetDirection16(static_cast<u8>((p.direction + 4) & 15), kStrikeScale);
    // P is a copy and F and G are already set, so the areas of this tick are laid from where the
    // rider was before turning and playing.
    const VXGeoPoint2D P = p.mapPoint;
    auto at = [&](float f, float g) { return VXGeoPoint2D(P.x + F.x * f + G.x * g, P.y + F.y * f + G.y * g); };
    auto inside = [](const std::vector<VXGeoPoint2D>& corners, const VXGeoPoint2D& q)
    {
        VXGeoArrayPolygon2D polygon;
        for (const VXGeoPoint2D& c : corners)
            polygon.AddVertex(c);
        return polygon.IsPointInside(q);
    };
    if (newOrder)
    {
        strikeCandidates.clear();
        // The zone reaches from 20 behind to 180 ahead, and from 20 on one side to 80 on the side
        // of G, wider than the striking area because the candidates may move before the rider
        // comes up.
        const std::vector<VXGeoPoint2D> zone = {at(-20, -20), at(180, -20), at(180, 80), at(-20, 80)};
        if (TFEngine* engine = TFEngine::GetInstance())
            for (TFElement* element : engine->actors)
            {
                TFElementActorHuman* other = AsStrikeHuman(element);
                if (other && other->GetPlacement().layer == p.layer && IsStrikeTarget(other) &&
                    inside(zone, other->GetPlacement().mapPoint))
                    strikeCandidates.push_back(other);
            }
    }
    p.TurnTowardTarget();
    const float speed = currentElement ? currentElement->GetSpeedFactor() : 1.0f;
    const u32 result = sprite->PlayMovingAnimation(*order, GetSecondOrder(currentElement), 156, 2, speed, 0, 0);
    const u16 k = sprite->GetFrame();
    const bool last = k + 1 >= sprite->GetFrameCount(sprite->GetSequence());
    // The area trails farther behind with every frame, by 5 a frame up to 50: frame 4 gives 20,
    // and from frame 10 on it stays at 50.
    const float back = -std::min(5.0f * k, 50.0f);
    const VXGeoPoint2D B(P.x + F.x * back, P.y + F.y * back);
    const VXGeoVector2D B0(F.x * back, F.y * back);
    auto shifted = [&](float f, float g)
    { return VXGeoPoint2D(P.x + B0.x + F.x * f + G.x * g, P.y + B0.y + F.y * f + G.y * g); };
    // The area extends 60 to the side of G and normally ends level with the rider; on the last
    // frame it reaches 15 ahead as well.
    const std::vector<VXGeoPoint2D> area = last ? std::vector<VXGeoPoint2D>{B, at(15, 0), at(15, 60), shifted(0, 60)}
                                                : std::vector<VXGeoPoint2D>{B, P, at(0, 60), shifted(0, 60)};
    for (size_t i = 0; i < strikeCandidates.size();)
    {
        TFElementActorHuman* other = strikeCandidates[i];
        // The layer is tested again because a candidate may have changed it since the order began.
        if (other->GetPlacement().layer == p.layer && inside(area, other->GetPlacement().mapPoint))
        {
            LaunchBlow(other, 9);
            strikeCandidates.erase(strikeCandidates.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
            ++i;
    }
    if (result == TF_PLAY_STARTED)
        SetPostureAndActionState(PostureStanding, StateMovingFast);
    if (last)
    {
        order->code = 10;
        order->RenewSerial();
    }
    return result;
}
