/*
 * Carries out an actor's current order one update at a time. UpdateActionState picks a case by the
 * order's code, hands the animation to one of the play helpers, and uses the sprite's answer to
 * decide when posture, action state and position change; that answer, or an Order value in its
 * place, goes back to the caller. PlayTracked sends a pursuing walk on to PlayActionAnimation,
 * which also decides whether to plan the route again or to arrive. The door and lift steps share
 * the placement's door and doorSide, which must stay set until LeavePassage moves the actor to the
 * far sector and clears the door. Aiming at a door and dropping an order's own facing depend on
 * newOrder being set when an order begins.
 */
#include "game/elements/TFElementActor.h"

#include "game/campaign/TFRandom.h"
#include "game/characters/TFElementActorSoldier.h"
#include "game/characters/TFOrder.h"
#include "game/characters/TFViewConeMode.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFActionState.h"
#include "game/elements/TFOrderCode.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/script/TFSequenceManager.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFMessenger.h"
#include "game/world/TFDoor.h"
#include "game/world/TFPatch.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorBuilding.h"
#include "game/world/TFSectorLift.h"
#include "game/world/TFSectorMotionArea.h"

#include <algorithm>
#include <cmath>

// The actor's action-state machine: each order code plays its animation, moves the sprite and
// sets the posture and the action state; the answer says what becomes of the order.

namespace
{
// The low four bits of kind hold the class and the higher bits are masked off, so a plain
// comparison of kind with ElementPC would miss elements that have further bits set.
bool IsPCKind(const TFElement* e)
{
    return (e->kind & 15) == ElementPC;
}

// The sprite has two answers for a play that is over. Cases that treat both alike ask here; the
// lift and drop cases that test one of them by name do so because the two lead to different
// positions or postures.
bool Ends(u32 result)
{
    return result == TF_PLAY_FINISHED || result == TF_PLAY_CYCLE_ENDED;
}
} // namespace

// The order at index 1 is the one that follows the running order. With fewer than two orders, or
// no element, the answer is null, which PlayActionAnimation reads as the end of the route.
TFOrder* TFElementActor::GetSecondOrder(TFSequenceElement* element)
{
    if (!element || element->GetOrders().size() < 2)
        return nullptr;
    return element->GetOrders()[1];
}

// Nothing here turns the actor, so a case that must also face its target, such as AnimCrouch,
// calls TurnTowardTarget itself before playing.
u32 TFElementActor::PlayInPlace(TFOrder* order, u32 animation, u32 mode)
{
    return sprite->PlayAnimation(&order->serial, animation, mode, 0);
}

u32 TFElementActor::PlayMoving(TFOrder* order, TFOrder* next, u32 animation, u32 mode, float speed)
{
    // One turn step, then the sprite walks the order by its frames' strides.
    GetPlacement().TurnTowardTarget();
    return sprite->PlayMovingAnimation(*order, next, animation, mode, speed, 0, 0);
}

// A walk with flag 0x4 goes through the pursuit logic, which takes the element's speed factor
// whatever elementSpeed says. For other walks elementSpeed chooses between that factor and 1.0, so
// the transitions that pass false play at their plain pace.
u32 TFElementActor::PlayTracked(TFOrder* order, u32 animation, u32 mode, bool elementSpeed)
{
    TFSequenceElement* running = currentElement;
    TFSequenceElementMovement* walk = AsMovement(running);
    if (walk && (walk->flags & 0x4))
        return PlayActionAnimation(order, GetSecondOrder(running), animation, mode);
    const float speed = elementSpeed && running ? running->GetSpeedFactor() : 1.0f;
    return PlayMoving(order, GetSecondOrder(running), animation, mode, speed);
}

// Unlike PlayTracked this ignores flag 0x4, so a door or lift step runs to its end without the
// route being planned again halfway through.
u32 TFElementActor::PlayDirect(TFOrder* order, u32 animation, u32 mode, bool elementSpeed)
{
    TFSequenceElement* running = currentElement;
    const float speed = elementSpeed && running ? running->GetSpeedFactor() : 1.0f;
    return PlayMoving(order, GetSecondOrder(running), animation, mode, speed);
}

void TFElementActor::FaceDoor()
{
    // The direction is set once, as the order begins; PlayMoving then works it off by one turn
    // step per play.
    if (!newOrder)
        return;
    TFPositionInterface& p = GetPlacement();
    if (p.door && p.door->kind == TFPassage::kDoor)
    {
        const auto* door = static_cast<const TFDoor*>(p.door);
        const VXGeoPoint2D a = door->pointA, b = door->pointB;
        // The facing runs from pointA to pointB in sixteen directions. From side 1 the crossing
        // goes the other way, so half a circle is added and wrapped: direction 12 becomes 20, and
        // 20 & 15 gives 4.
        p.targetDirection = VXGeoVector2D(b.x - a.x, b.y - a.y).GetDirection16(TFPositionInterface::kIsometricFactor);
        if (doorSide == 1)
            p.targetDirection = (p.targetDirection + 8) & 15;
    }
}

void TFElementActor::LiftFacing(TFOrder* order)
{
    // Riders keep the way they face: lifts carry no facing of their own.
    if (newOrder)
        order->faceTravel = 0;
}

void TFElementActor::SnapToOwnerEnd()
{
    TFPositionInterface& p = GetPlacement();
    if (p.door && p.door->kind == TFPassage::kDoor)
    {
        const auto* door = static_cast<const TFDoor*>(p.door);
        // The end that belongs to the door's owner is pointA when the owner is sectorA, otherwise
        // pointB.
        p.SetMapPoint(door->owner == door->sectorA ? door->pointA : door->pointB);
        p.Validate();
    }
}

void TFElementActor::StandAtDoorEnd(bool ownerEnd)
{
    TFPositionInterface& p = GetPlacement();
    if (!p.door || p.door->kind != TFPassage::kDoor)
        return;
    const auto* door = static_cast<const TFDoor*>(p.door);
    const bool ownerIsA = door->owner == door->sectorA;
    // Comparing the two flags picks the end without four branches. With ownerEnd false and the
    // owner in sectorA, false == true gives B, the far end; with the owner in sectorB, false ==
    // false gives A, again the far end.
    const bool atA = ownerEnd == ownerIsA;
    TFSector* sector = atA ? door->sectorA : door->sectorB;
    const VXGeoPoint2D end = atA ? door->pointA : door->pointB;
    if (sector && sector->HasKind(kWalkableMotionArea))
        p.SetCarrierAndGround(static_cast<TFSectorMotionArea*>(sector)->GetFloorAt(end));
    // CheckBondCrossings measures a step from previousMapPoint. Moving that start along with the
    // actor keeps the jump to the owner's end from counting as a walked step over the bonds
    // between. For the other end the map point is left as the caller set it.
    previousMapPoint = end;
    if (ownerEnd)
        p.SetMapPoint(end);
    p.Validate();
}

u32 TFElementActor::WaitForLift()
{
    // The rider waits outside the lift, on the door's other side, until the lift is ready.
    const auto* walk = AsMovement(currentElement);
    const auto* door = walk && walk->passage && walk->passage->kind == TFPassage::kDoor
                           ? static_cast<const TFDoor*>(walk->passage)
                           : nullptr;
    auto* lift = door ? dynamic_cast<TFSectorLift*>(door->owner) : nullptr;
    if (!lift)
        return OrderStop;
    // Away from the door's outer side the wait neither goes on nor gives up: the element stays.
    const TFSector* outside = door->sectorA == lift ? door->sectorB : door->sectorA;
    if (GetPlacement().sector != outside)
        return OrderUnchanged;
    // The door's type decides which end of the lift is asked, and the same test below decides
    // which count the rider joins. Keep the two in step, or the actor would wait on one end and be
    // counted at the other.
    if (!(door->type == 4 ? lift->IsReadyA() : lift->IsReadyB()))
        return OrderRunning;
    // The rider is counted before the order advances, so he is already among the lift's occupants
    // when his next order begins. LeavePassage takes him out again.
    if (door->type == 4)
        lift->CountOccupantA(this, true);
    else
        lift->CountOccupantB(this, true);
    return OrderAdvance;
}

void TFElementActor::SnapToDoorPoint()
{
    TFPositionInterface& p = GetPlacement();
    if (p.door && p.door->kind == TFPassage::kDoor)
    {
        p.SetMapPoint(static_cast<const TFDoor*>(p.door)->position);
        p.Validate();
    }
}

u32 TFElementActor::UpdateActionState(TFOrder* order)
{
    // A held actor keeps his order untouched: no animation is played and no state changes until
    // held is cleared.
    if (held)
        return OrderRunning;
    if (!order)
        return OrderAdvance;
    const u32 code = order->code;
    const bool pc = IsPCKind(this);
    u32 r = OrderStop;
    switch (code)
    {
    case AnimStand:
        r = PlayInPlace(order, AnimStand, 0);
        if (r == TF_PLAY_STARTED)
        {
            SetPostureAndActionState(PostureStanding, StateIdle);
            return 1;
        }
        // The random draw comes last in the condition, so it is made only when a cycle ends and
        // the action is not ActionWait. An actor who is waiting keeps to the plain stand.
        if (r == TF_PLAY_CYCLE_ENDED && GetCurrentActionCode() != ActionWait && TFRandom::Below(10) == 0)
        {
            // The order is rewritten in place instead of being replaced, so standing and looking
            // round can alternate without the sequence supplying new orders. The serial is what
            // the sprite is handed to tell orders apart, so it is renewed together with the code.
            order->code = 1;
            order->RenewSerial();
        }
        return OrderRunning;
    case AnimFidget:
        r = PlayInPlace(order, AnimFidget, 0);
        if (r == TF_PLAY_STARTED)
            SetPostureAndActionState(PostureStanding, StateIdle);
        if (r == TF_PLAY_CYCLE_ENDED)
        {
            order->code = 0;
            order->RenewSerial();
        }
        // A soldier on guard glances aside as the look round starts and back ahead at its turn.
        if (auto* soldier = dynamic_cast<TFElementActorSoldier*>(this);
            soldier && soldier->alertStance && (r == TF_PLAY_STARTED || r == TF_PLAY_FINISHED))
            soldier->SetViewMode(r == TF_PLAY_STARTED ? ViewConeHalfLeft : ViewConeAhead);
        return OrderRunning;
    case AnimRelax:
        r = PlayInPlace(order, AnimRelax, 0);
        if (Ends(r))
            SetPostureAndActionState(PostureStanding, StateRelaxed);
        return r;
    case AnimRelaxed:
        r = PlayInPlace(order, AnimRelaxed, 0);
        if (r == TF_PLAY_STARTED)
            SetPostureAndActionState(PostureStanding, StateRelaxed);
        return r;
    case AnimToIdle:
        r = PlayInPlace(order, AnimToIdle, 0);
        if (Ends(r))
            SetPostureAndActionState(PostureStanding, StateIdle);
        return r;
    case AnimWalkFromRest:
        r = PlayTracked(order, AnimWalkFromRest, 5, false);
        if (Ends(r))
            SetPostureAndActionState(PostureStanding, StateRelaxed);
        return r;
    case AnimWalk:
    case AnimWalkLift:
        r = PlayTracked(order, code, 1, true);
        if (r == TF_PLAY_STARTED)
            SetPostureAndActionState(PostureStanding, StateMoving);
        return r;
    case AnimRunLift:
    {
        TFSequenceElementMovement* walk = AsMovement(currentElement);
        const bool planned = walk && (walk->flags & 0x4);
        // The sneaking step onto a lift has no animation of its own (the sprites end at 282):
        // both branches play the moving walk, 7.
        for (int i = 0; i < 2; ++i)
            r = planned ? PlayActionAnimation(order, GetSecondOrder(currentElement), 7, 2)
                        : PlayDirect(order, AnimWalkLift, 2, true);
        if (r == TF_PLAY_STARTED)
            SetPostureAndActionState(PostureStanding, StateMoving);
        return r;
    }
    case AnimWalkStop:
    case AnimRunStop:
    case AnimCrouchWalkStop:
        // A stop at the end of a walk still covers ground and goes through the moving play.
        // Without a movement element there is no route to follow, so the same animation plays on
        // the spot.
        r = AsMovement(currentElement) ? PlayTracked(order, code, 5, false) : PlayInPlace(order, code, 0);
        if (Ends(r))
            SetPostureAndActionState(code == AnimCrouchWalkStop ? PostureCrouched : PostureStanding,
                                     StateRelaxed);
        return r;
    case AnimRunFromWalk:
    case AnimRunFromRest:
        r = PlayTracked(order, code, 5, false);
        if (Ends(r))
            SetPostureAndActionState(PostureStanding, StateMovingFast);
        return r;
    case AnimRun:
        r = PlayTracked(order, AnimRun, 2, true);
        // Set on every update, not just at the start, so the running state is restored if
        // something changed it during the run.
        SetPostureAndActionState(PostureStanding, StateMovingFast);
        return r;
    case AnimWalkFromRun:
        r = PlayTracked(order, AnimWalkFromRun, 5, false);
        if (Ends(r))
            SetPostureAndActionState(PostureStanding, StateMoving);
        return r;
    case AnimCrouch:
        GetPlacement().TurnTowardTarget();
        r = PlayInPlace(order, AnimCrouch, 0);
        // Crouching where the place locks the stance commits the PC's armed action.
        if (r == TF_PLAY_STARTED && pc && InAnimationLockedSector())
        {
            TFButtonMessage commit(BtnCommitAction, GetHandle());
            TFMessenger::Instance().Dispatch(commit);
        }
        if (Ends(r))
        {
            // The posture changes before command 34 is posted, so whoever reads it on receiving
            // the command finds the new one. AnimStandUp and the transitions into and out of the
            // crouched walk keep the same order.
            SetPostureAndActionState(PostureCrouched, StateRelaxed);
            if (pc)
                PostMessengerCommand(34);
        }
        return r;
    case AnimCrouchWalkStart:
        r = PlayTracked(order, AnimCrouchWalkStart, 5, false);
        if (Ends(r))
            SetPostureAndActionState(PostureCrouched, StateMoving);
        return r;
    case AnimStandUp:
        GetPlacement().TurnTowardTarget();
        r = PlayInPlace(order, AnimStandUp, 0);
        if (Ends(r))
        {
            SetPostureAndActionState(PostureStanding, StateRelaxed);
            if (pc)
                PostMessengerCommand(34);
        }
        return r;
    case AnimLiftLowEnter:
        FaceDoor();
        r = PlayDirect(order, AnimLiftLowEnter, 5, false);
        // Both endings put the actor on the lift, but only TF_PLAY_CYCLE_ENDED moves him to the
        // door's position; after TF_PLAY_FINISHED he stays where the strides took him.
        if (r == TF_PLAY_FINISHED)
            SetPostureAndActionState(PostureOnLiftLow, StateMoving);
        else if (r == TF_PLAY_CYCLE_ENDED)
        {
            SetPostureAndActionState(PostureOnLiftLow, StateMoving);
            SnapToDoorPoint();
        }
        return r;
    case AnimLiftLowLeave:
        FaceDoor();
        r = PlayDirect(order, AnimLiftLowLeave, 5, false);
        if (r == TF_PLAY_FINISHED)
        {
            // The actor is put on the door's position when the animation finishes, whereas
            // AnimLiftLeave does this at its start and lets the strides carry him on from there.
            SnapToDoorPoint();
            SetPostureAndActionState(pc ? PostureCrouched : PostureStanding, StateRelaxed);
        }
        return r;
    case AnimLiftLowLeaveBack:
        FaceDoor();
        r = PlayDirect(order, AnimLiftLowLeaveBack, 5, false);
        if (Ends(r))
            SetPostureAndActionState(PostureStanding, StateRelaxed);
        return r;
    case AnimLiftLowRide:
    case AnimLiftLowRideBack:
        LiftFacing(order);
        r = PlayDirect(order, code, 1, true);
        if (r == TF_PLAY_STARTED)
            SetPostureAndActionState(PostureOnLiftLow, StateMoving);
        return r;
    case AnimLiftLowEnterBack:
        FaceDoor();
        r = PlayDirect(order, AnimLiftLowEnterBack, 5, false);
        if (r == TF_PLAY_FINISHED)
        {
            SetPostureAndActionState(PostureOnLiftLow, StateMoving);
            SnapToOwnerEnd();
        }
        return r;
    case AnimLiftEnter:
    case AnimLiftEnterAlert:
        FaceDoor();
        r = PlayDirect(order, code, 5, false);
        if (Ends(r))
            SetPostureAndActionState(PostureOnLift, StateMoving);
        if (r == TF_PLAY_CYCLE_ENDED)
            SnapToDoorPoint();
        return r;
    case AnimLiftRide:
    case AnimLiftRideAlert:
    case AnimLiftRideBack:
    case AnimLiftRideBackAlert:
        LiftFacing(order);
        return PlayDirect(order, code, 1, true);
    case AnimLiftLeave:
    case AnimLiftLeaveAlert:
        FaceDoor();
        r = PlayDirect(order, code, 5, false);
        if (r == TF_PLAY_STARTED)
            SnapToDoorPoint();
        if (r == TF_PLAY_FINISHED)
            SetPostureAndActionState(pc ? PostureCrouched : PostureStanding, StateRelaxed);
        return r;
    case AnimLiftEnterBack:
    case AnimLiftEnterBackAlert:
        FaceDoor();
        r = PlayDirect(order, code, 5, false);
        if (r == TF_PLAY_CYCLE_ENDED)
        {
            SetPostureAndActionState(PostureOnLift, StateMoving);
            SnapToOwnerEnd();
        }
        return r;
    case AnimLiftLeaveBack:
    case AnimLiftLeaveBackAlert:
        FaceDoor();
        r = PlayDirect(order, code, 5, false);
        if (Ends(r))
            SetPostureAndActionState(PostureStanding, StateRelaxed);
        return r;
    case AnimDropDown:
        FaceDoor();
        // The posture is written directly, so the action state stays as it was while the actor is
        // between the two levels. SetPostureAndActionState sets both once the play is over.
        if (newOrder)
            posture = 9;
        r = PlayDirect(order, AnimDropDown, 5, false);
        if (r == TF_PLAY_CYCLE_ENDED)
            SetPostureAndActionState(pc ? PostureCrouched : PostureStanding, StateRelaxed);
        if (r == TF_PLAY_FINISHED)
        {
            // StandAtDoorEnd(false) picks the floor at the far end but does not move the map
            // point, so the actor has to be put on the door's position here.
            SnapToDoorPoint();
            StandAtDoorEnd(false);
        }
        return r;
    case AnimClimbUpLiftDoor:
        FaceDoor();
        if (newOrder)
            posture = 9;
        r = PlayDirect(order, AnimClimbUpLiftDoor, 5, false);
        if (r == TF_PLAY_FINISHED)
        {
            SetPostureAndActionState(PostureOnLiftLow, StateMoving);
            StandAtDoorEnd(true);
        }
        return r;
    case AnimWaitForLift:
        return WaitForLift();
    case AnimLiftRunRide:
    case AnimLiftRunRideBack:
    case AnimLiftLowRunRide:
    case AnimLiftLowRunRideBack:
    {
        // The table is indexed by code minus 296, so the four codes handled here must stay 296 to
        // 299: 298 gives index 2 and animation 20. A code outside that range would read past the
        // table.
        static constexpr u32 kLiftWalk[] = {35, 38, 20, 21};
        LiftFacing(order);
        // Each play turns one step itself.
        for (int i = 0; i < 2; ++i)
        {
            // Up to two plays in one update make the ride a fast one. When the first ends the
            // cycle the loop stops at once, so no second step is taken beyond the end of the
            // order.
            r = PlayDirect(order, kLiftWalk[code - 296], 2, true);
            if (r == TF_PLAY_CYCLE_ENDED)
                return OrderAdvance;
        }
        return r;
    }
    case AnimTurn:
    {
        // The facing decides when this order is over, not the animation: as long as a turn step
        // was still made it runs on, and the first update without one advances it. The play's
        // answer matters only when it is an error.
        const bool turned = currentElement && currentElement->actionCode == ActionTurnFast
                                ? GetPlacement().TurnFastTowardTarget()
                                : GetPlacement().TurnTowardTarget();
        r = PlayInPlace(order, AnimTurn, 0);
        if (r == TF_PLAY_ERROR)
            return r;
        return turned ? OrderRunning : OrderAdvance;
    }
    case AnimCrouchWalkFromWalk:
    case AnimCrouchWalkFromRun:
    case AnimWalkFromCrouchWalk:
    case AnimRunFromCrouchWalk:
        r = PlayTracked(order, code, 5, false);
        if (Ends(r))
        {
            // Posture and pace are chosen separately from the code. AnimRunFromCrouchWalk ends
            // standing and moving fast, AnimWalkFromCrouchWalk standing and moving, and the two
            // transitions into the crouched walk end crouched and moving.
            SetPostureAndActionState(code == AnimWalkFromCrouchWalk || code == AnimRunFromCrouchWalk
                                         ? PostureStanding
                                         : PostureCrouched,
                                     code == AnimRunFromCrouchWalk ? StateMovingFast : StateMoving);
            if (pc)
                PostMessengerCommand(34);
        }
        return r;
    case AnimScripted:
    case AnimScriptedMoving:
    case AnimScriptedRepeated:
    case AnimScriptedHeld:
    {
        // The animation comes from the element: out-of-range numbers reach the sprite's bounded
        // lookup, which answers them as missing.
        auto* generic = currentElement && currentElement->kindTag == ElementKindGeneric
                            ? static_cast<TFSequenceElementGeneric*>(currentElement)
                            : nullptr;
        const u32 animation = generic ? generic->GetParam(21) : TFSprite::kNoAnimation32;
        const u32 mode = code == AnimScriptedMoving ? 1 : code == AnimScriptedHeld ? 12 : 0;
        r = PlayInPlace(order, animation, mode);
        // The repeat is launched as a new element at the same level with the same animation in
        // parameter 21, while this order still reports its cycle as ended. Without a sequence
        // manager the animation plays just once.
        if (code == AnimScriptedRepeated && r == TF_PLAY_CYCLE_ENDED && Manager())
        {
            auto* again = new TFSequenceElementGeneric(currentElement->level, ActionPlayAnimationAgain, this);
            again->SetParam(21, animation);
            Manager()->LaunchElement(again);
        }
        // A held animation hides its own end: anything but an error is reported as running, so the
        // order lasts until something outside it ends it.
        return code == AnimScriptedHeld && r != TF_PLAY_ERROR ? OrderRunning : r;
    }
    case AnimWaitEnded:
        return OrderRunning;
    case AnimLeavePassage:
        // The passage is left before command 33 is posted, so a receiver finds the actor in his
        // new sector with the door already cleared. Without a door the command is still posted and
        // the order still advances.
        if (TFPositionInterface& p = GetPlacement(); p.door && p.door->kind == TFPassage::kDoor)
            LeavePassage(static_cast<TFDoor*>(p.door), doorSide);
        PostMessengerCommand(33);
        return OrderAdvance;
    case AnimPursueAgain:
        // A walk to a point has no moving target to aim at again, so this order is simply done. A
        // pursuit plans its route anew in the style of the running walk.
        if (moveToPoint)
            return OrderAdvance;
        if (pursuitTarget)
            Pursue(pursuitTarget, RunningWalkStyle());
        return OrderRunning;
    default:
        return OrderStop;
    }
}

u32 TFElementActor::RunningWalkStyle() const
{
    // The orders of a walk are transitions and stops too: the walk's own style is the element's.
    const TFSequenceElementMovement* walk = AsMovement(currentElement);
    return walk ? walk->walkStyle : 6;
}

u32 TFElementActor::PlayActionAnimation(TFOrder* order, TFOrder* next, u32 animation, u32 mode)
{
    TFSequenceElement* running = currentElement;
    const float speed = running ? running->GetSpeedFactor() : 1.0f;
    TFPositionInterface& p = GetPlacement();
    // A walk to a point.
    // The sprite's look-ahead may drop the orders behind this one: what follows is asked again.
    if (moveToPoint)
    {
        const u32 r = PlayMoving(order, next, animation, mode, speed);
        next = GetSecondOrder(running);
        // Arrival is tried when the last order's cycle ends in the wanted sector; a null
        // moveSector accepts whichever one the actor is in. Both returns give TF_PLAY_CYCLE_ENDED
        // at that point, so ArriveAtPursuit is called here for what it does, not for its answer.
        if (r == TF_PLAY_CYCLE_ENDED && !next && (!moveSector || p.sector == moveSector) && ArriveAtPursuit())
            return TF_PLAY_CYCLE_ENDED;
        return r;
    }
    // Nobody to follow: the walk is over.
    if (!pursuitTarget)
        return TF_PLAY_CYCLE_ENDED;
    // Following an element: the reference point is where it was aimed at, or where it is drawn
    // for a walk up to its sprite (a partner's cupped hands above the ground).
    const TFPositionInterface& theirs = pursuitTarget->GetPlacement();
    TFSequenceElementMovement* walk = AsMovement(running);
    const u32 flags = walk ? walk->flags : 0;
    VXGeoPoint2D reference = targetPoint;
    if (flags & 0x400)
    {
        VXGeoPoint2D origin;
        pursuitTarget->GetSpriteOrigin(origin);
        if (origin.x != theirs.mapPoint.x || origin.y != theirs.mapPoint.y)
            reference = origin;
    }
    // The larger of the two axis differences is compared with 10, not the straight distance. A
    // target that went 9 across and 9 down has not moved, one that went 11 across has. This keeps
    // small shifts from causing a new route on every update.
    const auto moved = [&] {
        return std::max(std::fabs(theirs.mapPoint.x - targetPoint.x), std::fabs(theirs.mapPoint.y - targetPoint.y)) >
               10.0f;
    };
    // A PC walking to its own place beside the target keeps that place as the target moves.
    if ((flags & 0x20000) && IsPCKind(this) && waitCounter < 1 && moved())
    {
        Pursue(pursuitTarget, RunningWalkStyle());
        return TF_PLAY_RUNNING;
    }
    // The distance, wider across with 0x10000; a helper keeps pace with the one he follows.
    const float dx = (p.mapPoint.x - reference.x) * ((flags & 0x10000) ? 1.7434468f : 1.0f);
    const float dy = p.mapPoint.y - reference.y;
    const float d2 = dx * dx + dy * dy;
    // The helper speeds up with distance: below 5 units the factor is 1, below 10 it is 1.5,
    // beyond that 2. At 7 units d2 is 49 and gives 1.5. The speed used in this call was read
    // earlier, so the new factor cannot affect the play below.
    if (walk && (pursuitTarget->kind & ElementClassMask) == ElementActor && actionState == StateHelpMoving)
        walk->speedFactor = d2 < 25.0f ? 1.0f : d2 < 100.0f ? 1.5f : 2.0f;
    const bool sameSector = theirs.sector == p.sector;
    // Not yet there.
    if (!sameSector || d2 >= 1.1025f * arrivalDistance * arrivalDistance)
    {
        // While waitCounter is positive the old route is walked on even though the target has
        // moved, and each update that reaches the line below takes one off. This spaces out the
        // planning of new routes.
        if (waitCounter < 1 && moved())
        {
            NormaliseActionState(false, false);
            Pursue(pursuitTarget, RunningWalkStyle());
            return TF_PLAY_RUNNING;
        }
        if (waitCounter > 0)
            --waitCounter;
        const u32 r = PlayMoving(order, next, animation, mode, speed);
        next = GetSecondOrder(running);
        if (r != TF_PLAY_CYCLE_ENDED)
            return r;
        // Measured after the play, which may have moved the actor, and to the target's present map
        // point instead of the reference used above. The wider count across does not apply here.
        const float ex = p.mapPoint.x - theirs.mapPoint.x, ey = p.mapPoint.y - theirs.mapPoint.y;
        if (next)
        {
            // The route ends in a stop: a target that walked on beyond the stop's own stride is
            // followed again instead of stopped short of.
            if ((next->code == AnimWalkStop || next->code == AnimRunStop ||
                 next->code == AnimCrouchWalkStop) &&
                moved())
            {
                // The stop's stride is added because the actor still covers it before he stands.
                // With a stride of 15 and an arrival distance of 20 the reach is 35 * 1.05 =
                // 36.75; a target farther away than that is pursued again.
                const float reach =
                    (static_cast<float>(sprite->GetAnimationAttribute(next->code)) + arrivalDistance) * 1.05f;
                if (ex * ex + ey * ey > reach * reach)
                {
                    NormaliseActionState(false, false);
                    Pursue(pursuitTarget, RunningWalkStyle());
                    return TF_PLAY_RUNNING;
                }
            }
            // More orders follow, so this one just ends and the next takes over; arrival is left
            // to the last order of the route.
            return TF_PLAY_CYCLE_ENDED;
        }
        const float far = arrivalDistance * 1.05f;
        if ((!sameSector || moved()) && ex * ex + ey * ey > far * far)
        {
            NormaliseActionState(false, false);
            Pursue(pursuitTarget, RunningWalkStyle());
            return TF_PLAY_RUNNING;
        }
        // Here the route is used up. If the arrival is refused, the cleared counter lets the next
        // update plan again at once if the target has moved.
        if (!ArriveAtPursuit())
        {
            waitCounter = 0;
            return OrderRunning;
        }
        return TF_PLAY_CYCLE_ENDED;
    }
    // Arrived.
    if (ArriveAtPursuit())
        return TF_PLAY_CYCLE_ENDED;
    // The arrival was refused although the target is in reach, so the actor plays on the spot and
    // tries again on the next update. The renewed serial keeps the order from being taken for one
    // already played out.
    PlayInPlace(order, AnimRun, mode);
    order->RenewSerial();
    if (waitCounter > 0)
        --waitCounter;
    return OrderRunning;
}

void TFElementActor::LeavePassage(TFDoor* door, u8 side)
{
    TFPositionInterface& p = GetPlacement();
    // Out of the building or off the lift the actor stood in.
    TFSector* was = p.sector;
    // Found before SetSector below, because the placement's sector is about to change. It also
    // decides later whether the actor needs a new floor.
    auto* leftBuilding = was && (was->kind & TF_SECTOR_BUILDING) ? dynamic_cast<TFSectorBuilding*>(was) : nullptr;
    if (leftBuilding)
        leftBuilding->Leave(this);
    else if (auto* lift = was && (was->kind & TF_SECTOR_LIFT) ? dynamic_cast<TFSectorLift*>(was) : nullptr;
             lift && (lift->liftType == 2 || lift->liftType == 3))
    {
        // The opposite of the choice in WaitForLift, since a rider gets off at the other end.
        // Boarding through a type 4 door adds him to count A, and leaving through a door of
        // another type takes him out of A again.
        if (door->type == 4)
            lift->CountOccupantB(this, false);
        else
            lift->CountOccupantA(this, false);
    }
    // The far side's sector; out of a building the actor stands on that side's floor.
    TFSector* next = side == 0 ? door->sectorB : door->sectorA;
    // Side 0 means the crossing began at sectorA, so layer, sector and end point are all taken
    // from B; side 1 takes them from A. The three must come from the same side, or the actor would
    // stand on a floor that does not belong to his sector.
    SetSector(side == 0 ? door->layerB : door->layerA, next);
    if (leftBuilding && next && next->HasKind(kWalkableMotionArea))
        p.SetCarrierAndGround(
            static_cast<TFSectorMotionArea*>(next)->GetFloorAt(side == 0 ? door->pointB : door->pointA));
    p.Validate();
    // The actor is no longer in the doorway.
    p.door = nullptr;
    // Into the building the door leads to.
    if (next && (next->kind & TF_SECTOR_BUILDING))
        if (auto* building = dynamic_cast<TFSectorBuilding*>(next))
            building->Enter(this);
    // A door with a display patch shows its new state.
    if (door->displayPatch)
        door->displayPatch->UpdateDisplay();
}
