/*
 * Advances a player character's current order by one step per call and returns a code that says
 * whether the order goes on, is done or must stop. UpdateActionState chooses the branch by order
 * code; the call on which newOrder is set does the one-time setup, and later calls use up what it
 * left in the placement's velocity and in waitCounter. Codes without a branch run through the
 * human's version, whose result then decides remarks and the bow button. OnSwordStrike and
 * OnDoorCombat work the other way round: they answer an event by launching new actions or
 * sequences, which are carried out later.
 */
#include "game/characters/TFElementActorPC.h"

#include "game/campaign/TFRandom.h"
#include "game/characters/TFOrder.h"
#include "game/characters/TFPCAction.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFActionState.h"
#include "game/elements/TFOrderCode.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFPositionInterface.h"

#include <algorithm>
#include <cmath>

// The PC's action-state machine: crouching, jumps, climbing and lifting (TFElementActorPCClimb.cpp), hiding, the fall from a ledge, the silhouette
// pseudo-order and the remarks over the human's hits. Every other order goes to the human's.

namespace
{

constexpr u32 kStarted = TF_PLAY_STARTED;
// Map y differences are stretched by this before they enter a length or dot product with x. The
// step and the opponents' offsets must both use it, or the angles between them would not match.
constexpr float kGroundY = 1.7434468f;
constexpr u32 kActionFrame = TF_PLAY_FINISHED;

// Gives the distance a jump covers in one update, added to the world point on every call until
// waitCounter runs out.
float JumpSpeed(u32 code)
{
    return code == 26 ? 15.0f : code == 29 ? 20.0f : 8.0f;
}

} // namespace

u32 TFElementActorPC::UpdateActionState(TFOrder* order)
{
    // Tested before the order itself, so a held PC reports a running order even when there is
    // none, and nothing is played or moved.
    if (held)
        return OrderRunning;
    if (!order)
        return OrderAdvance;
    const u32 code = order->code;
    const bool first = newOrder != 0;
    TFPositionInterface& p = GetPlacement();
    switch (code)
    {
    case AnimFightWalk:
    case AnimFightRun:
    {
        // The human's step runs first, so mapPoint already holds the new position when it is
        // compared. Without movement the blocking test is skipped, as it needs a step to take its
        // direction from.
        const u32 result = TFElementActorHuman::UpdateActionState(order);
        const bool moved = !(p.mapPoint.x == previousMapPoint.x && p.mapPoint.y == previousMapPoint.y);
        if (currentElement && currentElement->priority != 0 && moved && IsBlockedByOpponents())
            return OrderStop;
        return result;
    }
    case AnimCrouchedIdle:
        if (PlayOrder(order, AnimCrouchedIdle) == kStarted)
            SetPostureAndActionState(PostureCrouched, StateRelaxed);
        // The animation's result is not passed on, so this idle never ends by itself; it lasts
        // until something replaces the order.
        return OrderRunning;
    case AnimCrouchWalk:
    {
        // A planned walk follows its route; a direct one turns and walks by the frames' strides.
        const u32 result = PlayTracked(order, AnimCrouchWalk, 1, true);
        if (result == kStarted)
            SetPostureAndActionState(PostureCrouched, StateMoving);
        return result;
    }
    case AnimClimbUpJump:
    case AnimClimbDownJump:
    case AnimStepOverJump:
    case AnimStepOverFightJump:
    {
        if (first)
        {
            const VXGeoVector3D v(order->point3D.x - p.worldPoint.x, order->point3D.y - p.worldPoint.y,
                                  order->point3D.z - p.worldPoint.z);
            const float d = static_cast<float>(std::sqrt(v.Dot(v)));
            const float s = JumpSpeed(code);
            // A jump of length 0 lands at once (no direction to divide by). The step is kept as
            // the placement's velocity and the landing as the order's point, both saved.
            p.velocity =
                d > 0.0f ? VXGeoVector3D(v.x * (s / d), v.y * (s / d), v.z * (s / d)) : VXGeoVector3D();
            // Counts one step fewer than the distance holds: 40 units at speed 8 give 40 / 8 - 1 =
            // 4 updates, which cover 32. Anything below 1, a zero length included, becomes 1, so
            // no negative value reaches the unsigned cast.
            const float frames = std::trunc(d * (1.0f / s) - 1.0f);
            waitCounter = frames < 1.0f ? 1u : static_cast<u32>(frames);
        }
        p.TurnTowardTarget();
        // The result is ignored on purpose of timing: waitCounter, not the animation, decides when
        // the jump is over.
        PlayOrder(order, code, 8);
        p.SetWorldPoint(p.worldPoint + p.velocity);
        p.Validate();
        if (waitCounter > 0)
            --waitCounter;
        if (waitCounter > 0)
            return OrderRunning;
        // The velocity belongs to the placement and would outlast the jump if it were not cleared
        // here.
        p.velocity = VXGeoVector3D();
        // A jump that a climb goes on from lands on the climb's landing.
        if (const TFOrder* next = GetSecondOrder(currentElement); next && next->code != code)
            LandClimbJump(order->point3D);
        return OrderAdvance;
    }
    case AnimHide:
    case AnimHideAgain:
        // Both codes play the same animation, so the order's own code is not passed on here.
        return PlayOrder(order, AnimHide, 1);
    case AnimHideLow:
        return PlayOrder(order, AnimHideLow, 1);
    case AnimLeaveHiding:
    case AnimLeaveHidingLow:
    {
        const u32 result = PlayOrder(order, code);
        // The change waits for the end of the animation; until then the hiding posture and state
        // stay in force.
        if (result == kActionFrame)
            SetPostureAndActionState(PostureStanding,
                                     StateRelaxed); // the hiding mark goes with the hiding state
        return result;
    }
    case AnimFallFromLedge:
        return FallFromLedge(order, first);
    case AnimClimbUpStart:
    case AnimClimbUpEnd:
    case AnimClimbDownStart:
    case AnimClimbDownEnd:
    case AnimStepOverStart:
    case AnimStepOverFightStart:
    case AnimStepOverEnd:
    case AnimStepOverFightEnd:
        return Climb(order, first);
    case AnimBraceToLift:
    case AnimLetDown:
    case AnimBraced:
    case AnimLetClimberGo:
    case AnimLetClimberDown:
    case AnimStraightenUp:
        return Lift(order, first);
    case AnimClimbOnLifter:
    case AnimGetOffLifter:
    case AnimOnLifter:
    case AnimClimbUpFromLifter:
    case AnimStepOverFromLifter:
        return RideLifter(order, first);
    case AnimPickUp:
    case AnimPickUpCrouched:
        return PickUp(order, first);
    case AnimHeal:
        return HealTarget(order, first);
    case AnimGiveAlms:
        return GiveAlms(order, first);
    case AnimHandleTarget:
    case AnimSwordAtTarget:
    case AnimHandTarget:
        return HandleTarget(order, first);
    case AnimThrowApple:
    case AnimThrowStone:
    case AnimThrowPurse:
    case AnimThrowWaspNest:
    case AnimThrowNet:
        return ThrowOrder(order, first);
    case AnimTieUp:
        return TieUp(order, first);
    case AnimFinishOff:
        return FinishOff(order, first);
    case AnimListenStart:
    case AnimListen:
    case AnimListenEnd:
        return Listen(order, first);
    case AnimWhistle:
        return Whistle(order);
    case AnimDisguise:
    case AnimEndDisguise:
    case AnimDisguisedIdle:
        return Disguise(order, first);
    case AnimTakeFromBody:
    case AnimTakeFromBodyCrouched:
        return TakeFromBody(order, first);
    case AnimPickLock:
    case AnimPickLockJump:
        return PickLockWait(order, first);
    case AnimPullLever:
        return PullLever(order, first);
    case AnimEat:
        return Eat(order, first);
    case AnimDropSupplies:
    case AnimDropSuppliesCrouched:
        return DropSupplies(order, first);
    case AnimLayOutAle:
    case AnimLayOutAleCrouched:
        return LayOutAle(order, first);
    case AnimPickUpBody:
    case AnimHoldBody:
    case AnimCarryBody:
    case AnimPutBodyDown:
        return CarryBody(order, first);
    case AnimDragBody:
        return DragBody(order, first);
    case AnimHelpStance:
    case AnimHelpStanceHold:
    case AnimHelpStep:
    case AnimGoToHelper:
    case AnimLeaveHelpStance:
        return PartnerOrder(order, first);
    case AnimTimedOutline:
        SetTimedMark(0, 2, order->faceTravel, order->value);
        // A carried human gets the same mark with the same values. The cast gives null when nobody
        // is held or the held actor is no human, and the order is done in this one call either
        // way.
        if (auto* body = dynamic_cast<TFElementActorHuman*>(heldActor))
            body->SetTimedMark(0, 2, order->faceTravel, order->value);
        return OrderAdvance;
    default:
        break;
    }

    // From here on the result is only watched, never altered: the remarks hang on the one call
    // that reports the start or the finish, so they are not repeated on each frame.
    const u32 result = TFElementActorHuman::UpdateActionState(order);
    switch (code)
    {
    case AnimHitStanding:
    case AnimWoundedFacing:
    case AnimHitAiming:
        if (result == kActionFrame)
            Speak(1, 0, 255);
        break;
    case AnimGuardUp:
        // A guard raised as part of a strike at a target stays silent.
        if (result == kStarted && GetCurrentActionCode() != ActionStrikeTarget)
            Speak(0, 0, 255);
        break;
    case AnimCounterStrike:
        if (result == kStarted)
            Speak(1, 0, 255);
        break;
    case AnimBlowAtTarget:
    case AnimBlowAtTargetLow:
    case AnimBlowAtTargetSide:
    case AnimBlowAtTargetSideLow:
        // The random number is drawn only on the starting call, because the first condition cuts
        // the test short on all others.
        if (result == kStarted && TFRandom::Next() > 16383)
            Speak(3, 0, 255);
        break;
    case AnimSwordStrike4:
    case AnimSwordStrike5:
    case AnimSwordStrike8:
        if (result == kStarted && TFRandom::Next() > 16383)
            Speak(4, 0, 255);
        break;
    case AnimShootFlat:
    case AnimShootHigh:
        // Checked once the shot has finished, so the button goes out after the last arrow.
        // DisableAction takes a button index, hence the conversion from the action.
        if (result == kActionFrame && GetAmmunition(PCActionBow) == 0)
            DisableAction(GetActionIndex(PCActionBow));
        break;
    default:
        break;
    }
    return result;
}

// Drops the PC from a fixed height and sets him on the order's point. The first call puts z at 40
// with a velocity of -10 and a count of 4; three calls then lower him to 30, 20 and 10, and the
// fourth lands him at point3D, whatever the animation has reached.
u32 TFElementActorPC::FallFromLedge(TFOrder* order, bool first)
{
    TFPositionInterface& p = GetPlacement();
    if (first)
    {
        const float length = 40.0f;
        p.velocity = VXGeoVector3D(0.0f, 0.0f, -10.0f);
        waitCounter = static_cast<u32>(length * 0.1f);
        VXGeoVector3D raised = p.worldPoint;
        raised.z = length;
        p.SetWorldPoint(raised);
        p.Validate();
    }
    p.TurnTowardTarget();
    if (PlayOrder(order, AnimFallLying) == kStarted)
        SetPostureAndActionState(PostureFalling, StateMoving);
    if (waitCounter != 0)
        --waitCounter;
    if (waitCounter > 0)
    {
        p.SetWorldPoint(p.worldPoint + p.velocity);
        p.Validate();
        return OrderRunning;
    }
    p.velocity = VXGeoVector3D();
    p.SetWorldPoint(order->point3D);
    p.Validate();
    // The landing is no step: no bond or patch line is crossed by it.
    previousMapPoint = p.mapPoint;
    // Death is looked up on landing, not at the start, so a PC who dies during the fall lies as a
    // dead one.
    SetPostureAndActionState(IsDead() ? PostureDeadPutDown : PostureKnockedOut, StateRelaxed);
    return OrderAdvance;
}

// Tells whether the gap between opponents ahead is too narrow to walk through. Each opponent's
// offset is split into a part along the last step and a part across it, and the nearest on either
// side sets that side's width. With one 20 units to one side and another 30 to the other, 20 + 30
// is below 70 and the way is blocked.
bool TFElementActorPC::IsBlockedByOpponents() const
{
    // One opponent can't close the gap: the side without anybody keeps its full 70, so the sum
    // never falls below the limit.
    if (links.size() < 2)
        return false;
    const TFPositionInterface& p = GetPlacement();
    VXGeoVector2D m(p.mapPoint.x - previousMapPoint.x, (p.mapPoint.y - previousMapPoint.y) * kGroundY);
    m.Normalize(1.0f);
    const VXGeoVector2D n = m.GetRotated90(true, 1.0f);
    float left = 70.0f, right = 70.0f;
    for (const TFFightLink& link : links)
    {
        const VXGeoPoint2D o = link.opponent->GetPlacement().mapPoint;
        const VXGeoVector2D w(o.x - p.mapPoint.x, (o.y - p.mapPoint.y) * kGroundY);
        const float ahead = w.DotProduct(m);
        // Only opponents 5 to 30 units ahead along the step narrow the gap; those beside, behind
        // or farther off are passed over.
        if (ahead < 5.0f || ahead > 30.0f)
            continue;
        const float s = w.DotProduct(n);
        if (s >= 0.0f)
            right = std::min(right, s);
        else
            left = std::min(left, -s);
    }
    return left + right < 70.0f;
}

// Lets a PC who is in a fight but not selected answer a strike by himself, with a guard or a
// strike of his own. A choice that is neither 52 nor within 59 to 67 launches nothing.
void TFElementActorPC::OnSwordStrike(TFElementActorHuman* /*striker*/)
{
    const u32 running = GetCurrentActionCode();
    const TFEngine* engine = TFEngine::GetInstance();
    const bool selected = engine && const_cast<TFEngine*>(engine)->selection.Find(this, 1) != -1;
    // The range 59 to 67 is the one launched below, so a strike under way is not replaced by a new
    // one. Without an engine the PC counts as not selected.
    if (links.empty() || selected || (running >= 59 && running <= 67))
        return;
    const u32 choice = ChooseStrike(1);
    if (choice == 52)
        LaunchAction(ActionGuard);
    else if (choice >= 59 && choice <= 67)
        LaunchAction(choice, GetOpponent());
}

// Sends the PC to a fight outside in two linked sequences: the outer one waits and walks, the one
// held by the route turns him and, where allowed, joins the fight.
void TFElementActorPC::OnDoorCombat(const TFMapLocation& place, u16 direction, u16 delay, TFElement* opponent)
{
    TFSequenceManager* manager = Manager();
    // Tested before anything is allocated, since the manager is what takes the finished sequence
    // over.
    if (!manager)
        return;
    auto* sequence = new TFSequence();
    auto* wait = new TFSequenceElementGeneric(1, ActionWait, this);
    wait->SetParam(2, delay);
    wait->AddToSequence(sequence);
    // The place is outside the building he fights in: a route takes him out through the door,
    // where a plain walk inside a building would only set him down at the point. The turn and the
    // engagement follow his arrival.
    auto* route = new TFSequenceElementMovement(2, ActionApproach, this, 10, VXGeoPoint2D(place.x, place.y),
                                                place.sector, place.layer, 0.0f, 0);
    route->AddToSequence(sequence);
    auto* there = new TFSequence();
    // A turn without a point takes the direction.
    auto* turn = new TFSequenceElementGeneric(1, ActionTurnToPoint, this);
    // The mask keeps the direction within 0 to 15, so 17 becomes 1.
    turn->SetParam(0, direction & 15u);
    turn->AddToSequence(there);
    // A VIP soldier is fought by the hero alone: anyone else is only placed, facing the way.
    const auto* foe = dynamic_cast<const TFElementActorHuman*>(opponent);
    if (opponent && !(foe && foe->IsVIP() && !IsHero()))
    {
        auto* engage = new TFSequenceElementGeneric(2, ActionJoinFight, this);
        engage->SetParamElement(33, opponent);
        engage->SetParamElement(24, nullptr);
        engage->SetParamBool(34, false);
        engage->AddToSequence(there);
    }
    // The route owns the inner sequence from here on. It must be attached before the launch, so
    // that it is in place when the route arrives.
    route->heldSequence.reset(there);
    manager->Launch(sequence);
}
