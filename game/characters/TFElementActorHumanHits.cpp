/*
 * Turns a hit on a human into animation orders and plays the ones that throw it back. The builders
 * pick order codes from the posture group, the action state and whether the human is dead, knocked
 * out or awake at the time of the call, then add them to the sequence element in playing order,
 * with a slide where the ground is steep. Humans on a lift fall off it instead, and for those
 * already lying the element mostly ends at once. When a throw is played, its first tick fixes
 * direction and displacement, and the end of the animation cycle sets the final posture.
 */
#include "game/characters/TFElementActorHuman.h"

#include "game/characters/TFElementActorNPC.h"
#include "game/characters/TFOrder.h"
#include "game/characters/TFSword.h"
#include "game/characters/TFThrustKind.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFActionState.h"
#include "game/elements/TFOrderCode.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequenceElementDamage.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorLift.h"
#include "game/world/TFSightObstacle.h"

#include <cmath>

// How a hit human reacts: the orders of light, heavy, sword and blow hits, throws and falls, and
// the per-tick steps that move it back or slide it down a slope.

namespace
{

// Postures are gathered into groups that share a set of hit orders, so the builders need one case
// for each group.
enum class HitGroup
{
    Upright,
    Low,
    Fallen,
    Dead,
    Lift,
    Alone, // posture 2
    Other,
};

HitGroup GroupOf(u32 posture)
{
    switch (posture)
    {
    case PostureStanding:
    case PostureStandingPC:
    case PostureSitting:
    case PostureCarrying:
    case PostureBraced:
    case PostureDragging:
    case PostureAlert:
    case PostureHiding:
    case PostureBowPC:
    case PostureAIStanding:
        return HitGroup::Upright;
    case PostureCrouched:
    case PostureBegging:
    case PostureHidingLow:
        return HitGroup::Low;
    case PostureKnockedOut:
    case PostureCarried:
    case PostureFalling:
    case PostureOnLifter:
    case PostureInNet:
    case PostureHeldDown:
        return HitGroup::Fallen;
    case PostureDead:
    case PostureDeadPutDown:
        return HitGroup::Dead;
    case PostureOnLift:
    case PostureOnLiftLow:
        return HitGroup::Lift;
    case PostureApart:
        return HitGroup::Alone;
    default:
        return HitGroup::Other;
    }
}

bool IsFightingState(u32 state)
{
    // Works on the raw numbers of the action states, so renumbering them or adding one within the
    // range changes who counts as fighting.
    return (state >= 7 && state <= 11) || state == 15;
}

// The order by action-state row of the upright group: aiming, fighting, any other.
u32 UprightRow(u32 state, u32 aiming, u32 fighting, u32 other)
{
    return TFElementActor::IsAimingState(state) ? aiming : IsFightingState(state) ? fighting : other;
}

constexpr float kSteepNormal = 0.76f;
// The length of a throw in KnockedBackStep before it is fitted to the surroundings.
constexpr float kKnockBackLength = 30.0f;

} // namespace

// --- Hit order builders ------------------------------------------------------------------------

void TFElementActorHuman::AddLiftFallOrders(TFSequenceElement* element)
{
    CryOut();
    // What he was to do next is called off, since the fall takes him away from where it would have
    // begun. Elements of other owners are left alone.
    if (element->next && element->next->owner == this)
        element->next->SetState(ElementStateCancelled, 0);
    const TFPositionInterface& p = GetPlacement();
    const VXGeoPoint2D point = p.mapPoint;
    // Height 0 is the fallback when no lift or no floor is found under the map point.
    VXGeoVector3D fall(point.x, point.y, 0.0f);
    auto* lift = dynamic_cast<TFSectorLift*>(p.sector);
    if (lift)
        if (TFSightObstacle* floor = lift->GetFloorAt(point))
        {
            // A plane parallel to the view (b = 1) has no height there: the fall ends at 0.
            const float h = TFPositionInterface::FloorHeight(&floor->topPlane, point.x, point.y);
            // The map's y is the world's y less the height, so the height is added back: map point
            // (100, 200) over a floor at 40 gives (100, 240, 40).
            fall = VXGeoVector3D(point.x, point.y + h, h);
        }
    if (TFOrder* order = AddHumanOrder(element, AnimFallToPoint))
        order->point3D = fall;
    // The one who falls off rides on neither side any more. Both sides share one count of riders,
    // and leaving by either side takes one off it: counting him out once per side would take off
    // another rider too, and the lift would leave that one behind as if it were empty.
    if (lift)
        lift->CountOccupantB(this, false);
}

void TFElementActorHuman::AddHitOrders(TFSequenceElement* element)
{
    CryOut();
    const bool dead = IsDead();
    u32 code = TFOrder::kEmptyCode;
    switch (GroupOf(posture))
    {
    case HitGroup::Upright:
        // Each row lists the codes for aiming, fighting and any other state, so a dead human in a
        // fight gets 105 and a living one 104.
        code = dead ? UprightRow(actionState, 112, 105, 41) : UprightRow(actionState, 111, 104, 40);
        break;
    case HitGroup::Low:
        code = dead ? 43 : 42;
        break;
    case HitGroup::Fallen:
    case HitGroup::Dead:
        if (GroupOf(posture) == HitGroup::Fallen && dead && !IsRider())
            SetPosture(PostureDead);
        // Someone already lying has no animation to play, so the element is closed here; without
        // an order nothing else in this function would finish it. The exception is a dead rider,
        // who still gets order 41.
        if (!(IsRider() && dead))
        {
            EndElement(element, ElementStateDone);
            return;
        }
        code = 41;
        break;
    case HitGroup::Lift:
        AddLiftFallOrders(element);
        return;
    default:
        return;
    }
    AddHumanOrder(element, code);
    // Added after the hit order, so that the slide begins once the hit has been played.
    AddRecoilOrder(element);
}

void TFElementActorHuman::AddStrongHitOrders(TFSequenceElement* element)
{
    CryOut();
    const bool dead = IsDead();
    // Dead / knocked out / awake.
    auto pick = [&](u32 d, u32 k, u32 a) { return dead ? d : knockedOut ? k : a; };
    u32 code = TFOrder::kEmptyCode;
    switch (GroupOf(posture))
    {
    case HitGroup::Upright:
        // A state that fits none of the three tests leaves the code empty: no order is added, yet
        // the links are still released below if the human is down.
        if (actionState <= StateMovingFast ||
            (actionState >= StateHelpStance && actionState <= StateHelpMoving) || actionState == StateAlert ||
            actionState == StateListening)
            code = pick(41, 44, 44);
        else if (IsAimingState(actionState))
            code = pick(112, 114, 114);
        else if (IsFightingState(actionState))
            code = pick(105, 107, 102);
        break;
    case HitGroup::Low:
        code = pick(43, 46, 46);
        break;
    case HitGroup::Alone:
        code = pick(41, 44, 44);
        break;
    case HitGroup::Fallen:
    case HitGroup::Dead:
        if (GroupOf(posture) == HitGroup::Fallen && dead && !IsRider())
            SetPosture(PostureDead);
        if (!(IsRider() && dead))
        {
            EndElement(element, ElementStateDone);
            return;
        }
        code = 41;
        break;
    case HitGroup::Lift:
        AddLiftFallOrders(element);
        return;
    default:
        break;
    }
    // A fighter that is down must not stay in its opponents' lists. This comes before the test for
    // an empty code, so it happens even when there is nothing to play.
    if (dead || knockedOut)
        ReleaseLinks();
    if (code == TFOrder::kEmptyCode)
        return;
    AddHumanOrder(element, code);
    // A human caught in a net gets no slide, even on steep ground.
    if (element->actionCode != ActionCaughtInNet)
        AddRecoilOrder(element);
}

// Result 4 is a hit met by the guard. Otherwise bit 1 stands for a wound and bit 2 for being
// knocked, and both may be set at once.
void TFElementActorHuman::AddSwordHitOrders(TFSequenceElementDamage* element, u32 result)
{
    if (result == 4)
    {
        // A human already in one of the guard states needs no further order. In both cases it
        // neither cries out nor has its links touched.
        if (actionState != StateGuard && actionState != StateGuardCall)
            AddHumanOrder(element, AnimGuardEnd);
        return;
    }
    CryOut();
    // Dead / knocked out / knocked / wounded.
    u32 codes[4];
    // Fills the four codes for the group before it is known which one applies. A fighting human
    // gets 105 when dead, 107 when knocked out, 110 as the second order of a knock and 102 for a
    // plain wound.
    auto set = [&](u32 d, u32 k, u32 n, u32 w) { codes[0] = d, codes[1] = k, codes[2] = n, codes[3] = w; };
    HitGroup group = GroupOf(posture);
    switch (group)
    {
    case HitGroup::Upright:
        if (IsAimingState(actionState))
            set(112, 114, 117, 114);
        else if (IsFightingState(actionState))
            set(105, 107, 110, 102);
        else
            set(41, 44, 49, 44);
        break;
    case HitGroup::Low:
        set(43, 46, 49, 46);
        break;
    case HitGroup::Fallen:
    case HitGroup::Dead:
        if (group == HitGroup::Fallen && IsDead() && !IsRider())
            SetPosture(PostureDead);
        if (!(IsRider() && GetHealth() <= 0))
        {
            EndElement(element, ElementStateDone);
            return;
        }
        set(41, 41, TFOrder::kEmptyCode, TFOrder::kEmptyCode);
        break;
    case HitGroup::Lift:
        AddLiftFallOrders(element);
        return;
    default:
        return;
    }
    TFElement* attacker = element->attacker;
    const bool soldierAttacker = TFElementActorNPC::IsSoldier(attacker);
    if (!IsDead())
    {
        if ((result & 1) && soldierAttacker)
            TFElementActorNPC::TellAI(attacker, NPCEventGoodStrike);
        // Unconsciousness is tested before the result bits, because it ends the fight and so
        // releases the links. A knock alone plays the same code but keeps them.
        if (knockedOut)
        {
            ReleaseLinks();
            AddHumanOrder(element, codes[1]);
            AddRecoilOrder(element);
        }
        else if (result & 2)
        {
            AddHumanOrder(element, codes[1]);
            AddRecoilOrder(element);
        }
        else if (result & 1)
            AddHumanOrder(element, codes[3]);
    }
    else
    {
        ReleaseLinks();
        if (soldierAttacker)
            TFElementActorNPC::TellAI(attacker, NPCEventLethalStrike);
        const TFSword sword(element->sword);
        // A thrust with a nonzero value 8 makes the dead fall with the knocked-out code. A rider
        // gets the dead code whatever the thrust.
        if (!IsRider())
            AddHumanOrder(element, sword.GetThrustValue8(element->damageKind) != 0 ? codes[1] : codes[0]);
        else
            AddHumanOrder(element, codes[0]);
        AddRecoilOrder(element);
    }
    // A knocked human who is still awake gets a second order after the first. In a fight this
    // means 107, a slide if the ground is steep, then 110, and the dazed order when it still has
    // opponents and its knock-out level is above 40.
    if (!IsDead() && !knockedOut && (result & 2))
    {
        AddHumanOrder(element, codes[2]);
        if (!links.empty() && knockOutLevel > 40)
            AddHumanOrder(element, AnimWoundedDazed);
    }
}

// --- Blows and throws ----------------------------------------------------------------------------

u32 TFElementActorHuman::GetLyingPoseOrder(u8 variant) const
{
    switch (GroupOf(posture))
    {
    case HitGroup::Upright:
        // The variant picks one of two parallel sets of codes; a fighting human gets 313 with it
        // and 309 without.
        return variant ? UprightRow(actionState, 312, 313, 311) : UprightRow(actionState, 308, 309, 307);
    case HitGroup::Low:
        return variant ? 314 : 310;
    default:
        return 283;
    }
}

void TFElementActorHuman::AddBlowOrders(TFSequenceElementDamage* element)
{
    // Someone already down is not thrown again: the element ends without a cry or an order.
    switch (posture)
    {
    case PostureKnockedOut:
    case PostureCarried:
    case PostureFalling:
    case PostureDead:
    case PostureDeadPutDown:
    case PostureOnLifter:
    case PostureInNet:
    case PostureHeldDown:
        EndElement(element, ElementStateDone);
        return;
    default:
        break;
    }
    CryOut();
    // The attacker becomes the order's target, the field from which KnockedBackStep takes the
    // direction of the throw.
    AddHumanOrder(element, GetLyingPoseOrder(element->flag), element->attacker);
    AddRecoilOrder(element);
}

void TFElementActorHuman::AddThrustOrders(TFSequenceElementDamage* element, u32 result)
{
    CryOut();
    // 283 is the value of a step that has no code of its own. For third it also serves as a mark:
    // only a fighting human has another value there, so only a fighting human can get the third
    // order.
    u32 first = 283, second = 283, third = 283;
    if (IsRider() && IsDead())
        first = 41;
    else
    {
        switch (GroupOf(posture))
        {
        case HitGroup::Upright:
            if (actionState <= StateMovingFast ||
                (actionState >= StateHelpStance && actionState <= StateHelpMoving) ||
                actionState == StateAlert || actionState == StateListening)
                first = 315, second = 49;
            else if (IsAimingState(actionState))
                first = 316, second = 117;
            else if (IsFightingState(actionState))
                first = 317, second = 110, third = 103;
            else
                return;
            break;
        case HitGroup::Low:
            first = 318;
            break;
        case HitGroup::Lift:
            AddLiftFallOrders(element);
            return;
        default:
            // For someone already lying only the posture is brought up to date; no order is added.
            if (IsDead())
                SetPosture(PostureDead);
            else if (knockedOut)
                SetPosture(PostureKnockedOut);
            return;
        }
    }
    TFElement* attacker = element->attacker;
    AddHumanOrder(element, first, attacker);
    // The further orders are for a human who is awake after a knock, since they follow the first
    // throw.
    if (!IsDead() && !knockedOut && (result & 2))
    {
        AddHumanOrder(element, second, attacker);
        if (third != 283 && knockOutLevel > 40)
            AddHumanOrder(element, third, attacker);
    }
    AddRecoilOrder(element);
}

u32 TFElementActorHuman::KnockedBackStep(TFOrder* order, u32 animation, u8 inPlace)
{
    if (!sprite)
        return OrderAdvance;
    if (inPlace)
    {
        // In place, the animation runs without any displacement, and the posture is set as soon as
        // it is finished or its cycle ends.
        const u32 result = PlayOrder(order, animation);
        if (result == TF_PLAY_FINISHED || result == TF_PLAY_CYCLE_ENDED)
            SetPosture(IsDead() ? 13 : 3);
        return result;
    }
    TFPositionInterface& p = GetPlacement();
    if (newOrder)
    {
        if (currentElement)
            currentElement->priority = 0;
        VXGeoVector2D v;
        auto* source = dynamic_cast<TFElementActorHuman*>(order->target);
        // Without a source the human is thrown backwards from its own facing, 8 of 16 directions
        // being half a turn. A charging rider throws it along the rider's own course, and anything
        // else straight away from itself.
        if (!order->target)
            v.SetDirection16(static_cast<u8>((p.direction + 8) & 15), TFPositionInterface::kIsometricFactor);
        else if (source && source->IsRider() && source->currentOrder &&
                 source->currentOrder->code == AnimRiderCharge)
            source->GetFacingVector(v);
        else
            v = VXGeoVector2D(order->target->GetPlacement().mapPoint, p.mapPoint);
        const float length = v.GetLength(1.0f);
        // The vector is brought to the fixed length: an offset of (6, 8) becomes (18, 24). Two
        // figures on one point give a zero vector, which must not be divided by its length.
        v = length > 0.0f ? v * (kKnockBackLength / length) : VXGeoVector2D();
        // The human faces against its movement, so a throw in direction 3 leaves it facing 11.
        p.direction = p.targetDirection = static_cast<u16>((v.GetDirection16(1.0f) + 8) & 15);
        TFMapLocation start;
        p.GetLocation(start);
        // Done on the order's first tick only; later ticks just play the animation and move along.
        sprite->ClampAnimationDisplacement(animation, start, &v, p.footprint, 0);
    }
    const u32 result = sprite->PlayAnimationAndMove(&order->serial, animation, 0, 0, 0);
    if (result == TF_PLAY_STARTED)
        SetPostureAndActionState(PostureFalling, StateMoving);
    else if (result == TF_PLAY_CYCLE_ENDED)
    {
        SetPosture(IsDead() ? 13 : 3);
        UpdateScriptZones();
    }
    // Runs on each tick of the throw, so others can be struck while the human is still moving.
    if (order->target)
        DamageActorsInArc(order->target);
    return result;
}

u32 TFElementActorHuman::PushedBackStep(TFOrder* order, u32 animation)
{
    if (!sprite)
        return OrderAdvance;
    TFPositionInterface& p = GetPlacement();
    if (newOrder)
    {
        if (currentElement)
            currentElement->priority = 0;
        // The thrust is described by the damage element that owns the order, not by the order
        // itself. If the owner is of another kind or the attacker is not human, the push stays
        // zero.
        auto* damage = order->owner && order->owner->kindTag == ElementKindDamage
                           ? static_cast<TFSequenceElementDamage*>(order->owner)
                           : nullptr;
        auto* attacker = damage ? dynamic_cast<TFElementActorHuman*>(damage->attacker) : nullptr;
        VXGeoVector2D push;
        if (attacker)
        {
            VXGeoVector2D f;
            attacker->GetFacingVector(f);
            const VXGeoVector2D toHuman(attacker->GetPlacement().mapPoint, p.mapPoint);
            // How far the human stands ahead of the attacker, measured along the attacker's
            // facing.
            const float ahead = f.DotProduct(toHuman);
            const TFSword sword(damage->sword);
            const u32 kind = damage->damageKind;
            const float reach = sword.GetThrustValue14(kind);
            const u32 thrustKind = sword.GetThrustKind(kind);
            // Kind 9 pushes by a fixed length. A push-aside thrust moves the human along the
            // attacker's facing to the end of its reach: with a reach of 90 and the human 50
            // ahead, by 40.
            if (kind == 9)
                push = f * static_cast<float>(sword.GetThrustValue22(9));
            else if (thrustKind == ThrustPushAside)
                push = f * (reach - ahead);
            else if (thrustKind == ThrustTrueCircle || thrustKind == ThrustFalseCircle)
            {
                // A circling blow strikes on all sides, so it pushes outward along the line from
                // attacker to human instead of along the facing.
                const float length = toHuman.GetLength(1.0f);
                push = length > 0.0f ? toHuman * ((reach - ahead) / length) : VXGeoVector2D();
            }
            else
                push = f;
        }
        // The direction is taken before a rider's push is set to zero, so a rider still turns
        // toward the blow although it is not moved.
        p.direction = p.targetDirection = static_cast<u16>((push.GetDirection16(1.0f) + 8) & 15);
        if (IsRider())
            push = VXGeoVector2D();
        VXGeoBoundingBox2D footprint = p.footprint;
        // Class footprint 3 is used for fitting the displacement when the table holds it;
        // otherwise the human's own footprint serves.
        if (grid && grid->GetClassFootprints().size() > 3)
        {
            const VXGeoVector2D half = grid->GetClassFootprints()[3];
            footprint = VXGeoBoundingBox2D(-half.x, -half.y, half.x, half.y);
        }
        TFMapLocation start;
        p.GetLocation(start);
        sprite->ClampAnimationDisplacement(animation, start, &push, footprint, 0);
    }
    const u32 result = sprite->PlayAnimationAndMove(&order->serial, animation, 0, 0, 0);
    if (result == TF_PLAY_STARTED)
        SetPostureAndActionState(PostureFalling, StateFight);
    else if (result == TF_PLAY_CYCLE_ENDED)
    {
        SetPosture(IsDead() ? 13 : 3);
        UpdateScriptZones();
    }
    DamageActorsInArc(order->target);
    return result;
}

// --- Sliding down steep ground -------------------------------------------------------------------

bool TFElementActorHuman::IsSteepGround(const TFSightObstacle* carrierFloor)
{
    // A level floor has a normal with z = 1, and z shrinks as the ground tilts; below 0.76, about
    // 40 degrees for a unit normal, it counts as steep. Standing on no carrier is never steep.
    return carrierFloor && carrierFloor->topPlane.GetNormal().z < kSteepNormal;
}

bool TFElementActorHuman::FindSlidePoint(VXGeoPoint2D& out, const TFSightObstacle* carrierFloor, u8 checkHeading)
{
    if (!carrierFloor || !grid)
        return false;
    const VXGeoVector3D n = carrierFloor->topPlane.GetNormal();
    // Together with n.x and n.y this gives a vector that lies in the slope and points down it,
    // provided the normal has length 1. For the normal (0.8, 0, 0.6), h is about -1.07 and the map
    // vector about (80, 107). The other branch avoids dividing by a z of 0.
    const float h = n.z <= 0.0f ? n.z - 100.0f : n.z - 1.0f / n.z;
    const VXGeoVector2D v(100.0f * n.x, 100.0f * (TFPositionInterface::kIsometricFactor * n.y - h));
    TFPositionInterface& p = GetPlacement();
    // A slide already in progress must not turn against the way the human is heading. A new one,
    // started from AddRecoilOrder, may go in any direction.
    if (checkHeading && p.mapDirection.DotProduct(v) < 0.0f)
        return false;
    VXGeoVector2D half(4.0f, 4.0f);
    if (grid->GetClassFootprints().size() > 3)
        half = grid->GetClassFootprints()[3];
    const VXGeoPoint2D centre(p.mapPoint.x + v.x, p.mapPoint.y + v.y);
    VXGeoBoundingBox2D box(centre.x - half.x, centre.y - half.y, centre.x + half.x, centre.y + half.y);
    // The space at the target is drawn out of obstacles toward the human; if no free place is
    // found, there is no slide.
    if (!grid->ExtractBoxFromObstaclesToward(box, p.mapPoint, p.layer))
        return false;
    out = box.GetCenter();
    return true;
}

// On ordinary ground this adds nothing, so the builders can call it without a test of their own.
// They call it after the hit order so that the slide follows the fall.
void TFElementActorHuman::AddRecoilOrder(TFSequenceElement* element)
{
    const TFSightObstacle* floor = GetPlacement().carrier;
    VXGeoPoint2D point;
    if (IsSteepGround(floor) && FindSlidePoint(point, floor, 0))
        if (TFOrder* slide = AddHumanOrder(element, AnimSlide))
            slide->point = point;
}

void TFElementActorHuman::UpdateSlideOrder()
{
    // A human pushed to a given point keeps that target, even while playing the slide animation.
    if (!currentOrder || currentOrder->code != AnimSlide || !currentElement ||
        currentElement->actionCode == ActionPushedToPoint)
        return;
    TFPositionInterface& p = GetPlacement();
    VXGeoPoint2D point;
    // As long as the ground stays steep the target is moved further down on each call. Once it
    // levels out, or no slide point is found, the destination becomes the place where the human
    // stands.
    if (IsSteepGround(p.carrier) && FindSlidePoint(point, p.carrier, 1))
    {
        currentOrder->point = point;
        currentOrder->RenewSerial();
        p.destination = point;
    }
    else
        p.destination = p.mapPoint;
    p.flag37 = 0;
}

void TFElementActorHuman::Heal(i16 amount)
{
    // The sum is formed in 32 bits and capped at 100 before it is narrowed: 90 and 25 give 100.
    const i32 healed = std::min<i32>(GetHealth() + amount, 100);
    SetHealth(static_cast<i16>(healed), 0, 1);
}
