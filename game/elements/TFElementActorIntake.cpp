/*
 * Decides what an actor does next and plays it tick by tick. StartSequenceElement takes an offered
 * element, lets the Prepare methods add the orders that bring the actor into a fitting state and
 * posture, weighs its priority against currentElement, and has ExecuteAction build the orders.
 * Update then plays the front order of currentElement and pops it when the step says so. Ending an
 * element can reach back into the actor and replace currentElement or clear currentOrder, so both
 * are read again after calls that may end one. An element's startPosture and startActionState
 * carry the expected condition from one preparation to the next.
 */
#include "game/elements/TFElementActor.h"

#include "game/characters/TFOrder.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFActionState.h"
#include "game/elements/TFOrderCode.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFScript.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementDamage.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/script/TFSequenceManager.h"
#include "game/start/TFCommandMessage.h"
#include "game/start/TFMessenger.h"
#include "game/world/TFDoor.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPathFinder.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorKind.h"
#include "game/world/TFSectorLift.h"
#include "game/world/TFSectorMotionArea.h"
#include "game/world/TFSeekPoint.h"
#include "game/world/TFTacticLists.h"

#include "VXLibNG/ReportError.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The intake of sequence elements and the per-tick step that plays their orders.

TFSequenceManager* TFElementActor::Manager() const
{
    // The actor's own manager takes precedence over the global instance. The result can still be
    // null, so callers test it before use.
    return sequenceManager ? sequenceManager : TFSequenceManager::GetInstance();
}

TFSequenceElementMovement* TFElementActor::AsMovement(TFSequenceElement* element)
{
    // The tag is tested before the static_cast, so any other kind of element gives null instead of
    // a wrongly typed pointer. Null input gives null, which lets callers pass currentElement
    // unchecked.
    return element && element->kindTag == ElementKindMovement ? static_cast<TFSequenceElementMovement*>(element)
                                                                : nullptr;
}

// --- Per tick -------------------------------------------------------------------------------------

bool TFElementActor::Update()
{
    TFPositionInterface& p = GetPlacement();
    // Placement requests.
    if (moveTo2DPending)
    {
        // When both requests are pending, the 2D one is served in this tick and the 3D one in the
        // next, since each branch clears just its own flag. The old points must be saved before
        // the setter overwrites them.
        p.Validate();
        previousWorldPoint = p.worldPoint;
        previousMapPoint = p.mapPoint;
        p.SetMapPoint(moveTarget2D);
        moveTo2DPending = 0;
        p.Validate();
        sprite->ResetAnimation();
        CheckBondCrossings();
    }
    else if (moveTo3DPending)
    {
        p.Validate();
        previousWorldPoint = p.worldPoint;
        previousMapPoint = p.mapPoint;
        p.SetWorldPoint(moveTarget3D);
        moveTo3DPending = 0;
        p.Validate();
        sprite->ResetAnimation();
        CheckBondCrossings();
    }

    // The running element's first order; an element without one is done.
    TFSequenceElement* running = currentElement;
    if (running)
    {
        currentOrder = running->GetOrders().empty() ? nullptr : running->GetOrders().front();
        if (!currentOrder)
        {
            // SetState can bring in a successor during the call, so currentElement is read again.
            // This happens once per tick: a successor that has no orders either falls through to
            // the idle step below.
            running->SetState(ElementStateDone, 0);
            running = currentElement;
            currentOrder = running && !running->GetOrders().empty() ? running->GetOrders().front() : nullptr;
        }
    }
    else
        currentOrder = nullptr;

    // Nothing to play: idle unless held.
    if (!currentOrder)
    {
        // A held actor stays without an idle element. The flag is set by Hold and cleared by the
        // next offer to StartSequenceElement.
        if (held)
        {
            FollowMoveTarget();
            SyncFromSprite();
            return true;
        }
        LaunchIdleElement();
        // The launch goes through the manager, which may start the element during the call. If it
        // did not, currentOrder stays null and the step below runs without an order.
        running = currentElement;
        currentOrder = running && !running->GetOrders().empty() ? running->GetOrders().front() : nullptr;
    }

    // 4, 5. Where the actor stood, and whether the order is a new one.
    p.Validate();
    // This overwrites the points saved by a placement above, so from here on they describe where
    // this tick's step begins.
    previousWorldPoint = p.worldPoint;
    previousMapPoint = p.mapPoint;
    // Orders are told apart by serial and not by address, because a freed order's address can be
    // used again by the next one.
    if (currentOrder && currentOrder->serial != lastOrderSerial)
    {
        newOrder = 1;
        lastOrderSerial = currentOrder->serial;
    }

    // A frozen actor holds its order where it stands until a script frees it.
    if (freezeFlag)
    {
        // Returning here leaves newOrder as it is, so an order that was new when the freeze began
        // still counts as new on the first tick after it.
        orderStatus = OrderRunning;
        SyncFromSprite();
        return true;
    }

    // 6, 7. The step, and the waits that end from here.
    orderStatus = UpdateActionState(currentOrder);
    elementJustStarted = 0;
    // UpdateActionState may have ended or replaced the element, so the earlier pointer can't be
    // used any more.
    running = currentElement;
    if (running && running->actionCode == ActionWait)
    {
        // The counter is tested before it is lowered, so a wait of N ends on tick N + 1. With 2,
        // the first tick leaves 1, the second leaves 0 and the third advances.
        if (waitCounter > 0)
            --waitCounter;
        else
            orderStatus = OrderAdvance;
    }
    else if (running && running->actionCode == ActionLiftRide && AsMovement(running))
    {
        // Waiting to board: standing before the lift it boards once the lift is ready; elsewhere
        // the idle order plays on.
        const auto* walk = AsMovement(running);
        // The passage kind is tested first because the static_cast does not check it. A walk
        // without a passage, or with one of another kind, leaves door null and skips the boarding
        // test.
        const auto* door = walk->passage && walk->passage->kind == TFPassage::kDoor
                               ? static_cast<const TFDoor*>(walk->passage)
                               : nullptr;
        const auto* lift = door ? dynamic_cast<const TFSectorLift*>(door->owner) : nullptr;
        // The actor must stand in the door's sector that is not the owner: if sectorA is the
        // owner, that is sectorB. WaitForLift comes last in the condition, so it is not called
        // while the actor is elsewhere.
        if (lift && p.sector == (door->sectorA == door->owner ? door->sectorB : door->sectorA) &&
            WaitForLift() == OrderAdvance)
            orderStatus = OrderAdvance;
    }

    // The order is no longer new; the bonds crossed on the way are checked.
    newOrder = 0;
    CheckBondCrossings();

    // What the status does to the element.
    if (running && currentOrder)
    {
        // OrderFinished marks the order but leaves it at the front of the queue; OrderAdvance is
        // what removes it.
        switch (orderStatus)
        {
        case OrderFinished:
            currentOrder->done = 1;
            break;
        case OrderAdvance:
            // Set after newOrder was cleared above, so the flag lasts into the next tick, when the
            // following order is first played. If the pop leaves nothing, the element is done.
            newOrder = 1;
            currentOrder = running->PopFirstOrder();
            orderStatus = OrderRunning;
            if (!currentOrder)
                running->SetState(ElementStateDone, 0);
            break;
        case OrderStop:
            running->SetState(ElementStateStopped, kCascadeNextLevel);
            break;
        default:
            break;
        }
    }

    // Tell the script when the running order changed.
    ReportActionChange();
    FollowMoveTarget();
    SyncFromSprite();
    return true;
}

// Keeps the move targets in line with where the actor is or is heading, so that they hold a
// current position when no placement is pending.
void TFElementActor::FollowMoveTarget()
{
    // A placement still to be made keeps its target until the next tick takes it.
    if (moveTo2DPending || moveTo3DPending)
        return;
    TFPositionInterface& p = GetPlacement();
    p.Validate();
    if (AsMovement(currentElement) && IsMoving())
    {
        // On the way: the point the walk heads for, at the walker's own height.
        moveTarget2D = p.destination;
        // World y is map y plus height. A destination of (100, 200) for a walker at height 30
        // becomes (100, 230, 30).
        moveTarget3D = VXGeoVector3D(p.destination.x, p.destination.y + p.worldPoint.z, p.worldPoint.z);
    }
    else
        TakePlaceAsMoveTarget();
}

// --- Intake ---------------------------------------------------------------------------------------

bool TFElementActor::StartSequenceElement(TFSequenceElement* offered)
{
    // Any offer ends a hold, even one that is refused further down. The result is false when
    // preparation fails, the priority is refused or the offered element loses its place on the
    // way; queued and finished elements give true, and so does a walk stopped behind a door
    // crossing.
    held = 0;
    if (offered->actionCode == ActionNone)
    {
        offered->SetState(ElementStateDone, 0);
        return true;
    }
    // These are snapshots that the preparations rewrite as they add transitions. The actor's own
    // posture and actionState are not touched here.
    offered->startPosture = posture;
    offered->startActionState = actionState;

    // A running element of priority 0 lets nothing in: everything waits behind it.
    if (currentElement && currentElement->priority == 0)
    {
        // This branch returns before the preparations, so the priority has to be settled here for
        // the element to wait with a real value.
        if (offered->priority == kPriorityAskOwner)
            offered->priority = GetActionPriority(offered);
        // elementJustStarted is cleared by the first step in Update. A walk offered between the
        // start of a door crossing and that step is dropped; one offered later is queued.
        if (elementJustStarted && currentElement->actionCode == ActionCrossDoor &&
            offered->actionCode == ActionWalk)
            offered->SetState(ElementStateStopped, kCascadeNextLevel);
        else
            offered->Enqueue(currentElement);
        return true;
    }

    u32 allowedStates = 0, postureNeeds = 0, stateNeeds = 0;
    GetActionFlags(offered, allowedStates, postureNeeds, stateNeeds);
    // The order matters, because each call reads the snapshot left by the one before, and a
    // failure skips the rest. Take a standing, moving actor offered ActionIdle, which gets
    // allowedStates 1 and stateNeeds 4. Unless it counts as a movement action, transition 8 is
    // added and startActionState becomes 0; with a posture snapshot of 1, that 0 makes
    // PrepareActionState add 3 and 4.
    const bool prepared = PrepareFromActionState(allowedStates, offered) && PreparePosture(postureNeeds, offered) &&
                          PrepareActionState(stateNeeds, offered);
    if (!prepared || offered->state == ElementStateStopped)
    {
        if (offered->state == ElementStateStopped)
            offered->StartFollower(); // its waiting chain goes back to the manager
        else
            offered->SetState(ElementStateStopped, kCascadeNextLevel);
        return false;
    }
    // A preparation can also end the element while reporting success, and an ended element must
    // not become the current one.
    if (offered->state == ElementStateDone || offered->state == ElementStateCancelled)
        return false;
    if (offered->priority == kPriorityAskOwner)
        offered->priority = GetActionPriority(offered);

    if (TFSequenceElement* old = currentElement)
    {
        // Both priorities must be settled numbers by now, which is why kPriorityAskOwner was
        // replaced above.
        switch (ComparePriorities(old, offered))
        {
        case PriorityRefuse:
            old->AppendFollowers(offered);
            offered->SetState(ElementStateStopped, kCascadeNextLevel);
            return false;
        case PriorityQueue:
            offered->Enqueue(old);
            return true;
        case PriorityInterrupt:
            // The old element is not cancelled here: it waits behind the newcomer and can come
            // back after it.
            currentElement = offered;
            old->Enqueue(offered);
            break;
        default:
            // currentElement is switched before the old element is cancelled. OnElementEnded
            // clears currentElement if it is the one ending, so the other order would wipe out the
            // newcomer. It also clears the path, so the cancel has to come before ExecuteAction
            // builds anything new.
            currentElement = offered;
            offered->AppendFollowers(old);
            // Cancelling frees the old element's orders, and its owner hears of the end at once
            // (an NPC's mind may act on it): no pointer to them may outlive them.
            currentOrder = nullptr;
            old->SetState(ElementStateCancelled, kCascadeNextLevel);
            break;
        }
    }
    else
        currentElement = offered;

    // Ending the old element can lead to another offer to this actor. If that one took over, the
    // offered element has lost its place and must not be executed.
    if (currentElement != offered)
        return false;
    ExecuteAction(offered, ActionNone);
    // ExecuteAction can displace the element as well, so it is marked as running only if it is
    // still the current one.
    if (currentElement == offered)
    {
        orderStatus = OrderRunning;
        offered->SetState(ElementStateRunning, 0);
        elementJustStarted = 1;
        currentOrder = offered->GetOrders().empty() ? nullptr : offered->GetOrders().front();
        if (!currentOrder)
            offered->SetState(ElementStateDone, 0);
        else
            newOrder = 1;
    }
    return true;
}

u32 TFElementActor::ComparePriorities(TFSequenceElement* current, TFSequenceElement* offered)
{
    return ComparePriorities(current->priority, offered->priority);
}

// An element that carries its own priority keeps it; the table serves kPriorityAskOwner alone. A
// result of 0 is special, since StartSequenceElement then lets nothing displace the element while
// it runs.
u32 TFElementActor::GetActionPriority(TFSequenceElement* element)
{
    if (element->priority != kPriorityAskOwner)
        return element->priority;
    // The bare numbers are codes that only the scripts offer: no actor plays them beyond their
    // priority.
    switch (element->actionCode)
    {
    case 1:
    case ActionTestArrival:
    case ActionPathWait:
    case ActionApproach:
    case ActionPlace:
    case ActionTurnToPoint:
    case ActionTurnToTarget:
    case ActionTurnFast:
    case ActionFall:
    case ActionWait:
    case ActionPlayAnimation:
    case ActionPlayAnimationMoving:
    case ActionPlayAnimationRepeated:
    case ActionPlayAnimationAgain:
    case ActionLiftRide:
        return 8;
    case ActionCrossDoor:
        return 0;
    // A walk with MoveDirect gets 0 and so can't be displaced by later offers. Other walks get 8,
    // as does an element with this code that is not a movement.
    case ActionWalk:
    {
        const TFSequenceElementMovement* walk = AsMovement(element);
        return walk && (walk->flags & MoveDirect) ? 0 : 8;
    }
    case 172:
        return 5;
    case 173: case 174:
        return 7;
    default:
        return 10;
    }
}

// Drops what the actor holds for an element that has ended. The element may be the current one,
// one already replaced or one that was waiting, so each part checks what it may clear.
void TFElementActor::OnElementEnded(TFSequenceElement* element)
{
    // The test looks at the current element, not the ending one: while its first order is
    // AnimCarriedOff, the path and linkedElement stay as they are.
    const bool keepsPath = currentElement && !currentElement->GetOrders().empty() &&
                           currentElement->GetOrders().front()->code == AnimCarriedOff;
    if (!keepsPath)
    {
        pathPoints.clear();
        pathCursor = 0;
        pathChanged = 1;
        linkedElement = nullptr;
    }
    const TFSequenceElementMovement* walk = AsMovement(element);
    if (walk && (walk->flags & MoveDirect))
    {
        // A walk that may leave the map: the actor is in the world only while on the map.
        const bool onMap = grid && grid->GetMapBox().Contains(GetPlacement().mapPoint);
        // The two flags are set as opposites. Without a grid the actor counts as off the map.
        inWorld = onMap ? 1 : 0;
        offMap = onMap ? 0 : 1;
    }
    // The end of a replaced or waiting element must not clear the one now running, so the pointers
    // are reset just for the current element.
    if (element == currentElement)
    {
        TFPositionInterface& p = GetPlacement();
        p.nextPoint = VXGeoPoint2D(0.0f, 0.0f);
        p.flag37 = 0; // the motion-state word
        currentElement = nullptr;
        currentOrder = nullptr;
    }
    if (element == idleElement)
        idleElement = nullptr;
}

void TFElementActor::LaunchIdleElement()
{
    TFSequenceManager* manager = Manager();
    if (!manager)
        return;
    auto* idle = new TFSequenceElement(1, ActionIdle, this);
    // An explicit priority keeps GetActionPriority from choosing one for the idle element.
    idle->priority = 9;
    // Recorded before the launch, so that OnElementEnded can clear the pointer if the element ends
    // during the call. Set afterwards, it could point to an element that is already gone.
    idleElement = idle;
    manager->LaunchElement(idle);
}

// The flag is set before the cancel on purpose: if cancelling starts a waiting element,
// StartSequenceElement clears the hold again and the actor plays on. Otherwise Update finds no
// order and launches no idle element.
void TFElementActor::Hold()
{
    held = 1;
    if (currentElement)
        currentElement->SetState(ElementStateCancelled, kCascadeNextLevel);
}

// Work for this actor can sit in three places: the current element, the chain behind an ending
// one, and the manager's own store. All three are visited with the same minPriority. The idle
// element is spared, since Update would just launch another.
void TFElementActor::CancelActions(u32 minPriority)
{
    if (currentElement && currentElement != idleElement)
        currentElement->Cancel(minPriority);
    // An element that is ending starts its waiting chain after the owner heard of it: a walk
    // queued there would come back and displace what the actor does next.
    if (endingElement && endingElement != currentElement && endingElement->follower)
    {
        TFSequenceElement* waiting = endingElement->follower;
        waiting->Cancel(minPriority);
        // Cancel may leave an element alone because of its priority, so the link is cut only when
        // the state shows that it was cancelled.
        if (waiting->state == ElementStateCancelled)
            endingElement->follower = nullptr;
    }
    if (TFSequenceManager* manager = Manager())
        manager->CancelElements(this, minPriority);
}

// Does nothing while the actor carries or drags, has no element, or stands in an animation-locked
// sector.
void TFElementActor::InterruptCurrentAction()
{
    if (posture == PostureCarrying || posture == PostureDragging || !currentElement)
        return;
    if (InAnimationLockedSector())
        return;
    TFSequenceElement* element = currentElement;
    element->interrupted = 1;
    // Interrupting a walk is how a second click makes it a run.
    element->SwitchToRun();
    // A walk in ActionWalkPath is handled through the actor's request at the path finder; other
    // walks go to FinishMovement.
    if (TFSequenceElementMovement* walk = AsMovement(element))
    {
        if (walk->actionCode == ActionWalkPath)
        {
            if (pathFinder)
                pathFinder->InterruptRequest(this);
        }
        else
            FinishMovement(walk);
    }
}

// A movement takes the new stance while it runs and returns early. For other elements, or none, a
// separate stance element is launched, so a running element that is not a movement gets both the
// call and the new element behind it.
void TFElementActor::ChangeStance(bool crouch)
{
    if (TFSequenceElement* element = currentElement)
    {
        if (crouch)
            element->Crouch();
        else
            element->StandUp();
        if (TFSequenceElementMovement* walk = AsMovement(element))
        {
            if (walk->actionCode == ActionWalkPath)
            {
                if (pathFinder)
                    crouch ? pathFinder->CrouchRequest(this) : pathFinder->StandUpRequest(this);
            }
            else
                FinishMovement(walk);
            return;
        }
    }
    if (TFSequenceManager* manager = Manager())
        manager->LaunchElement(new TFSequenceElement(1, crouch ? 77 : 78, this));
}

void TFElementActor::Crouch()
{
    ChangeStance(true);
}

void TFElementActor::StandUp()
{
    ChangeStance(false);
}

// Without a running element the result is 161, so callers can't take it as proof that an element
// exists.
u32 TFElementActor::GetCurrentActionCode() const
{
    return currentElement ? currentElement->actionCode : 161;
}

// Turns a walk that has reached ActionWalkDirect back into ActionWalk and has its orders built
// again. The old orders are deleted first, so that just the rebuilt ones are played. Elements with
// another code are left alone.
void TFElementActor::RestartWalk()
{
    if (!currentElement || currentElement->actionCode != ActionWalkDirect)
        return;
    currentElement->actionCode = ActionWalk;
    currentElement->DeleteOrders();
    ExecuteAction(currentElement, ActionNone);
}

// --- Preparations ---------------------------------------------------------------------------------

void TFElementActor::GetActionFlags(TFSequenceElement* element, u32& allowedStates, u32& postureNeeds,
                                    u32& stateNeeds)
{
    // Each result is a bit mask, and all zeros means no requirement. In allowedStates, bit 0 turns
    // the check on and the other bits name states that need no transition. In postureNeeds, bit 0
    // asks for standing and bit 1 for crouching, while higher bits accept further postures.
    // Walking has 12737 and running 12673; they differ by 64, bit 6, so a crouched actor may walk
    // as it is but must stand up before it runs.
    allowedStates = postureNeeds = stateNeeds = 0;
    const TFSequenceElementMovement* walk = AsMovement(element);
    switch (element->actionCode)
    {
    case ActionCrossDoor:
        if (walk && walk->passage && walk->passage->kind == TFPassage::kDoor)
        {
            const u32 type = static_cast<const TFDoor*>(walk->passage)->type;
            if (type == 0)
                allowedStates = 679, postureNeeds = 12353;
            else if (type == 1 || type == 2 || type == 3 || type == 7)
                allowedStates = 679, postureNeeds = 4161;
            else if (type == 4 || type == 5)
            {
                // The lift on the far side of the door decides how one may step onto it.
                const auto* door = static_cast<const TFDoor*>(walk->passage);
                // The sector tested is the one the actor is not in: from sectorB it is sectorA,
                // and from anywhere else it is sectorB.
                TFSector* tested = GetPlacement().sector == door->sectorB ? door->sectorA : door->sectorB;
                const auto* lift = tested && (tested->kind & TF_SECTOR_LIFT) ? dynamic_cast<const TFSectorLift*>(tested)
                                                                             : nullptr;
                // Lift type 1 has the same needs as door type 0. Types 2 and 3 set bit 0 alone, so
                // a crouched actor stands up first and postures accepted through other bits are
                // refused or changed. Other lift types leave the masks at zero.
                if (lift && lift->liftType == 1)
                    allowedStates = 679, postureNeeds = 12353;
                else if (lift && (lift->liftType == 2 || lift->liftType == 3))
                    postureNeeds = 1;
            }
        }
        break;
    case ActionWalk:
    case ActionApproach:
        if (!walk)
            break;
        switch (walk->walkStyle)
        {
        case AnimWalk:
        case AnimWalkLift:
            allowedStates = 675, postureNeeds = 12737;
            break;
        case AnimRun:
            allowedStates = 165, postureNeeds = 12673;
            break;
        case AnimCrouchWalk:
            allowedStates = 133, postureNeeds = 386;
            break;
        case AnimLiftLowRide:
        case AnimLiftLowRideBack:
        case AnimLiftLowRunRide:
        case AnimLiftLowRunRideBack:
            allowedStates = 7, postureNeeds = 257;
            break;
        case AnimLiftRide:
        case AnimLiftRideBack:
            allowedStates = 7, postureNeeds = 129;
            break;
        case AnimRiderCharge:
        case AnimFightRun:
            allowedStates = 165, postureNeeds = 385;
            break;
        case AnimFightWalk:
            allowedStates = 163, postureNeeds = 385;
            break;
        case AnimHelpStep:
            allowedStates = 643, postureNeeds = 1;
            break;
        default: break;
        }
        break;
    case ActionTurnToPoint:
    case ActionTurnToTarget:
    case ActionTurnFast:
        allowedStates = 161, postureNeeds = 1025;
        break;
    // The mask names the posture the action starts from, not the one it leads to: crouching starts
    // from standing, and standing up from a crouch.
    case ActionCrouch:
        allowedStates = 7, postureNeeds = 1;
        break;
    case ActionStandUp:
        allowedStates = 7, postureNeeds = 2;
        break;
    case ActionWait:
    case ActionIdle:
        allowedStates = 1, stateNeeds = 4;
        break;
    default:
        break;
    }
}

// Adds the transition that ends the actor's present action state when the element can't start from
// it. It reads the live posture and actionState, not the snapshots, so it has to run first. A
// relaxed actor, or a mask without bit 0, passes at once.
bool TFElementActor::PrepareFromActionState(u32 allowedStates, TFSequenceElement* element)
{
    if (!(allowedStates & 1) || actionState == StateRelaxed)
        return true;
    const bool movement = element->IsMovementAction();
    u32 transition = 0;
    if (posture == PostureStanding)
    {
        switch (actionState)
        {
        case StateIdle:
            if (!(allowedStates & (1u << 8)))
                transition = 2;
            break;
        case StateMoving:
            // A movement action can follow on from a walk directly, so the stopping transition is
            // for other actions. The same holds for fast movement and for the crouched case below.
            if (!(allowedStates & (1u << 1)) && !movement)
                transition = 8;
            break;
        case StateMovingFast:
            if (!(allowedStates & (1u << 2)) && !movement)
                transition = 12;
            break;
        case StateHelpStance:
            if (!(allowedStates & (1u << 9)))
            {
                if (element->actionCode == ActionHelpToClimb)
                {
                    element->SetState(ElementStateDone, 0);
                    return false;
                }
                transition = 173;
            }
            break;
        case StateListening:
            if (!(allowedStates & (1u << 14)))
                transition = 253;
            break;
        default:
            // A standing actor in a state not listed here has no transition out of it. The element
            // is refused, and StartSequenceElement then stops it.
            return false;
        }
    }
    else if (posture == PostureCrouched && actionState == StateMoving && !(allowedStates & (1u << 1)) &&
             !movement)
        transition = 17;
    if (transition)
    {
        // The added transition is expected to leave the actor in state 0, and PrepareActionState
        // relies on finding that value.
        AddTransition(element, transition);
        element->startActionState = 0;
    }
    return true;
}

// Checks the posture snapshot against the mask and, where a change is possible, puts its orders
// into the same element ahead of the main action. Bit 0 is tested before bit 1, so it wins if both
// are set.
bool TFElementActor::PreparePosture(u32 postureNeeds, TFSequenceElement* element)
{
    const u32 snapshot = element->startPosture;
    auto bit = [&](u32 n) { return (postureNeeds & (1u << n)) != 0; };
    // The orders are only queued at this point, so the snapshot is set to 1 by hand to let the
    // later steps plan as if the actor already stood.
    auto standFirst = [&](u32 action) {
        ExecuteAction(element, action);
        element->startPosture = 1;
        return true;
    };
    if (postureNeeds & 1)
    {
        switch (snapshot)
        {
        case PostureStanding:
            return true;
        case PostureKnockedOut:
            return bit(11) ? true : standFirst(ActionFall);
        case PostureOnLift:
            // There is no transition off a lift: the mask either accepts this posture or the
            // element is refused.
            return bit(7);
        case PostureOnLiftLow:
            return bit(8);
        case PostureCrouched:
            if (bit(6))
                return true;
            // A crouch asked of an actor that is already crouched is answered with a messenger
            // command and refused, not played. Standing up while standing is treated the same way
            // below.
            if (element->actionCode == ActionCrouch)
            {
                PostMessengerCommand(34);
                return false;
            }
            return standFirst(ActionStandUp);
        case PostureBraced:
            return bit(10) ? true : standFirst(ActionLetDown);
        case PostureBegging:
            return bit(16) ? true : standFirst(ActionEndDisguise);
        default: return false;
        }
    }
    if (postureNeeds & 2)
    {
        switch (snapshot)
        {
        case PostureCrouched:
            return true;
        case PostureStanding:
            if (element->actionCode == ActionStandUp)
            {
                PostMessengerCommand(34);
                return false;
            }
            ExecuteAction(element, ActionCrouch);
            // The new snapshot differs from the value 1 that PrepareActionState looks for, so no
            // standing transitions are added after the crouch.
            element->startPosture = 10;
            return true;
        case PostureOnLift:
            return bit(7);
        case PostureOnLiftLow:
            return bit(8);
        default: return false;
        }
    }
    return true;
}

// Adds the transitions into the state the action needs. The bits are tested in the order 4, 1, 2,
// 8 and the first one set decides. It has no failing path, so a refusal in StartSequenceElement
// comes from the two earlier steps.
bool TFElementActor::PrepareActionState(u32 stateNeeds, TFSequenceElement* element)
{
    const u32 snapshotPosture = element->startPosture;
    const u32 snapshotState = element->startActionState;
    if (stateNeeds & 4)
    {
        if (snapshotPosture == 1 && snapshotState == 0)
        {
            AddTransition(element, 3);
            AddTransition(element, 4);
            element->startActionState = 1;
        }
    }
    else if (stateNeeds & 1)
    {
        if (snapshotPosture == 1 && snapshotState == 0)
            AddTransition(element, 5);
        else if (snapshotPosture == 1 && snapshotState == 3)
            AddTransition(element, 11);
        // Set whether or not a transition was added, unlike in the branch for bit 4, which changes
        // the snapshot only together with its transitions.
        element->startActionState = 2;
    }
    else if (stateNeeds & 2)
    {
        if (snapshotPosture == 1 && snapshotState == 0)
        {
            // From state 0 the change takes two transitions, 5 and then 9; from state 3, 9 alone
            // is enough.
            AddTransition(element, 5);
            AddTransition(element, 9);
        }
        else if (snapshotPosture == 1 && snapshotState == 3)
            AddTransition(element, 9);
        element->startActionState = 3;
    }
    else if (stateNeeds & 8)
    {
        ExecuteAction(element, ActionDrawBow);
        element->startActionState = 4;
    }
    return true;
}

// --- Helpers of the level -------------------------------------------------------------------------

float TFElementActor::GetGroundHeight()
{
    if (!groundArea)
        return 0.0f;
    const VXGeoPoint2D here = GetPlacement().mapPoint;
    // The floor is looked up again only when the map point has changed, so repeated calls from one
    // spot return the stored height.
    if (here.x != groundHeightPoint.x || here.y != groundHeightPoint.y)
    {
        groundHeightPoint = here;
        groundHeight = grid ? grid->LiftPointToFloor(here, groundArea).z * TFPositionInterface::kInverseIsometricFactor
                            : 0.0f;
    }
    return groundHeight;
}

// Gives the shortest distance from the actor to the outline of its ground area. It has no sign, so
// it does not tell inside from outside. Without an area, or with an empty outline, it is 0.
float TFElementActor::GetAreaDistance()
{
    if (!groundArea)
        return 0.0f;
    const VXGeoPoint2D here = GetPlacement().mapPoint;
    // The stored result depends on the point and on the area, so both must match before it is used
    // again.
    if (here == areaDistancePoint && groundArea == areaDistanceArea)
        return areaDistance;
    areaDistancePoint = here;
    areaDistanceArea = groundArea;
    const VXGeoArrayPolygon2D& outline = groundArea->polygon;
    const u32 n = outline.GetCount();
    // Map y is foreshortened by the view, so y is stretched for the actor and the outline alike
    // before measuring; without that, distances along y would come out too short.
    constexpr float kStretch = TFPositionInterface::kInverseIsometricFactor;
    const VXGeoPoint2D p(here.x, here.y * kStretch);
    double best = n ? std::numeric_limits<double>::max() : 0.0;
    for (u32 i = 0; i < n; ++i)
    {
        // The modulo closes the outline: with four vertices, the edge from index 3 runs back to
        // index 0.
        const VXGeoPoint2D& a0 = outline.GetVertex(i);
        const VXGeoPoint2D& b0 = outline.GetVertex((i + 1) % n);
        const double ax = a0.x, ay = static_cast<double>(a0.y) * kStretch;
        const double ex = b0.x - ax, ey = static_cast<double>(b0.y) * kStretch - ay;
        const double length2 = ex * ex + ey * ey;
        // t is the position of the nearest point along the edge, clamped to its ends. For an edge
        // from (0, 0) to (10, 0) and a point (14, 3), in stretched units, t is 1.4, becomes 1, and
        // the distance is 5. An edge of zero length takes t = 0, which avoids a division by zero.
        double t = length2 > 0.0 ? ((p.x - ax) * ex + (p.y - ay) * ey) / length2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const double dx = p.x - (ax + t * ex), dy = p.y - (ay + t * ey);
        best = std::min(best, std::sqrt(dx * dx + dy * dy));
    }
    areaDistance = static_cast<float>(best);
    return areaDistance;
}

TFSeekPoint* TFElementActor::FindNearestSeekPoint(const VXGeoPoint2D& point, u16 limit)
{
    const TFPositionInterface& p = GetPlacement();
    TFSeekPoint* best = nullptr;
    float bestDistance = 0.0f;
    for (const auto& seek : TFTacticLists::SeekPoints())
    {
        // The distance is the larger of the two axis offsets, so (3, 7) counts as 7. Points at 10
        // or more are skipped whatever the limit is.
        const float d = std::max(std::fabs(seek->x - point.x), std::fabs(seek->y - point.y));
        if (d >= 10.0f || d > static_cast<float>(limit))
            continue;
        if (seek->sector != p.sector)
            continue; // a grid route to another sector is the pathfinder's to find
        if (!best || d < bestDistance)
            best = seek.get(), bestDistance = d;
    }
    // If nothing lies within the limit, a second search runs with 10000, so callers can get a
    // point beyond what they asked for. With a limit of 4, a point at 7 is found on the second
    // pass. That pass can't recurse again, and null means there is no point under 10 in this
    // sector.
    if (!best && limit < 10000)
        return FindNearestSeekPoint(point, 10000);
    return best;
}

// Launches a blow at the standing actors in front of this one, in the same sector and less than 15
// map units away. Without a facing direction there is no front, so nothing is hit.
void TFElementActor::DamageActorsInArc(TFElement* source)
{
    VXGeoVector2D facing;
    GetMotionVector(facing);
    TFEngine* engine = TFEngine::GetInstance();
    TFSequenceManager* manager = Manager();
    if ((facing.x == 0.0f && facing.y == 0.0f) || !engine || !manager)
        return;
    const TFSector* mySector = GetPlacement().sector;
    const VXGeoPoint2D here = GetPlacement().mapPoint;
    auto visit = [&](const TFElementKindList& list) {
        for (TFElement* other : list)
        {
            if (other == source || !other->inWorld || other->GetPosture() != PostureStanding)
                continue;
            const TFSector* sector = other->GetPlacement().sector;
            // Targets in building sectors are left out even when both actors share the sector. Two
            // actors without a sector count as being in the same one.
            if (sector != mySector || (sector && (sector->kind & TF_SECTOR_BUILDING)))
                continue;
            const VXGeoVector2D offset(other->GetPlacement().mapPoint.x - here.x,
                                       other->GetPlacement().mapPoint.y - here.y);
            // A positive dot product means the target is in the half-plane ahead. Facing (1, 0),
            // an offset of (5, -8) is hit and (-5, 8) is not. This actor's own offset is (0, 0),
            // which gives 0, so it can't hit itself even when source is another element.
            if (std::hypot(offset.x, offset.y) < 15.0f && facing.DotProduct(offset) > 0.0f)
                manager->LaunchElement(new TFSequenceElementDamage(1, ActionBlow, other, source, 3, 2));
        }
    };
    visit(engine->npcs);
    visit(engine->pcs);
}

// The actor is named in the message by its handle, not by a pointer.
void TFElementActor::PostMessengerCommand(u32 command)
{
    TFCommandMessage message(command, GetHandle());
    TFMessenger::Instance().Dispatch(message);
}

bool TFElementActor::InAnimationLockedSector() const
{
    TFSector* sector = GetPlacement().sector;
    // The kind is tested before the static_cast, as just a motion area has the lock. An actor
    // without a sector counts as not locked.
    return sector && sector->HasKind(kWalkableMotionArea) && static_cast<TFSectorMotionArea*>(sector)->animationLock;
}
