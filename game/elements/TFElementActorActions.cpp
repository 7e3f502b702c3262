/*
 * Turns action codes into work for an actor: orders queued on a sequence element, whole new
 * routes, or effects that take place at once. An approach is replaced by a route to its target or
 * point, its follow-up sequence being parked in pendingSequence until the actor arrives; a plain
 * walk gets one straight order or a path request. Walk style is settled from posture, action state
 * and sector before orders are made, and start and stop transitions are fitted round them
 * afterwards. Door crossings take their steps from a side-effect-free table builder. Elements are
 * closed through one helper, so that a refusal also reaches the levels that follow.
 */
#include "game/elements/TFElementActor.h"

#include "game/ai/TFArtificialIntelligence.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFElementActorSoldier.h"
#include "game/characters/TFOrder.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFActionState.h"
#include "game/elements/TFElementObject.h"
#include "game/elements/TFOrderCode.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/engine/TFTitbits.h"
#include "game/script/TFScript.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFDoor.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFKindPassageUser.h"
#include "game/world/TFPathFinder.h"
#include "game/world/TFPathRequest.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorKind.h"
#include "game/world/TFSectorLift.h"
#include "game/world/TFSectorMotionArea.h"

#include "VXLibNG/ReportError.h"

#include <algorithm>
#include <cmath>

// What the actor-level action codes do: the orders they add, the walks, pursuits and passages,
// and the immediate actions.

namespace
{
// The reciprocal of the 1.7434468 that stretches map y differences to ground units: the product of
// the two is 1. DirectionTo passes it along with a plain map difference.
constexpr float kDirectionFactor = 0.57357645f;
// The generic element's parameter that holds the point of a turn or a beam.
constexpr u32 kParamPoint = 8;

// The larger of the two axis distances, so a difference of (3, 4) gives 4 and not 5.
// CheckCheckpoint therefore accepts a square round the destination, not a circle.
float Chebyshev(const VXGeoPoint2D& a, const VXGeoPoint2D& b)
{
    return std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y));
}

// Null answers false. A kind word that passes here also passes IsActorKind, because the low two
// bits of 12 are zero.
bool IsPC(const TFElement* e)
{
    return e && (e->kind & 15) == ElementPC;
}

bool IsActorKind(const TFElement* e)
{
    return e && (e->kind & ElementClassMask) == ElementActor;
}
} // namespace

TFOrder* TFElementActor::AddOrderTo(TFSequenceElement* element, u32 code)
{
    if (code == TFOrder::kEmptyCode)
        return nullptr; // never added: nothing to fill in
    // The order is filled in by callers after it has been added, through the returned pointer. The
    // element's list holds raw pointers, and ShortenRouteTail has to delete an order itself when
    // it erases one.
    auto* order = new TFOrder;
    order->code = code;
    element->AddOrder(order);
    return order;
}

u16 TFElementActor::DirectionTo(const VXGeoPoint2D& point) const
{
    const VXGeoPoint2D here = GetPlacement().mapPoint;
    return VXGeoVector2D(point.x - here.x, point.y - here.y).GetDirection16(kDirectionFactor);
}

// The attribute's low 16 bits are read as a signed number: 65526 becomes -10. FinishMovement
// therefore takes the absolute value before using it as a length.
float TFElementActor::AnimationAttribute(u32 animation) const
{
    return static_cast<float>(static_cast<i16>(sprite->GetAnimationAttribute(animation)));
}

void TFElementActor::EndElement(TFSequenceElement* element, u32 state)
{
    element->SetState(state, state == ElementStateDone ? 0 : kCascadeNextLevel);
}

// A code that needs a movement element does nothing when it is given another kind, and a code not
// listed here leaves the element as it was. The override replaces only the code that is dispatched
// on; the element's own actionCode is not rewritten by it.
void TFElementActor::ExecuteAction(TFSequenceElement* element, u32 codeOverride)
{
    const u32 code = codeOverride ? codeOverride : element->actionCode;
    TFSequenceElementMovement* walk = AsMovement(element);
    switch (code)
    {
    case ActionTestArrival:
        CheckCheckpoint(element);
        break;
    case ActionWaitEnded:
        AddOrderTo(element, AnimWaitEnded);
        break;
    case ActionCrossDoor:
        if (walk)
            CrossPassage(walk);
        break;
    case ActionWalk:
    case ActionApproach:
        if (walk)
            ExecuteMovement(walk, code);
        break;
    case ActionPlace:
        if (walk)
        {
            TFPositionInterface& p = GetPlacement();
            // Placing works only within the sector the actor already stands in. A walk without a
            // destination sector, or with a different one, is cancelled, and the levels after it
            // go too.
            if (walk->destinationSector && p.sector == walk->destinationSector)
            {
                p.SetMapPoint(walk->destination);
                // Both directions are set, so the actor is not left with a turn still to make. The
                // mask keeps the value within the 16 directions.
                p.direction = p.targetDirection = walk->direction & 15;
                p.Validate();
                EndElement(element, ElementStateDone);
            }
            else
                EndElement(element, ElementStateCancelled);
        }
        break;
    case ActionTurnToPoint:
    case ActionTurnFast:
    {
        VXGeoPoint2D point;
        // The current target direction is the fallback for an element that is neither a walk nor
        // generic.
        u16 direction = GetPlacement().targetDirection;
        if (walk)
            point = walk->destination, direction = walk->direction;
        else if (element->kindTag == ElementKindGeneric)
        {
            const auto* generic = static_cast<TFSequenceElementGeneric*>(element);
            point = generic->GetParamPoint(kParamPoint);
            direction = static_cast<u16>(generic->GetParam(0));
        }
        // A point of exactly (0, 0) means that no point was given, and the stored direction is
        // used instead, wrapped to 16: 18 becomes 2. Otherwise the point wins over the direction.
        GetPlacement().targetDirection =
            (point.x == 0.0f && point.y == 0.0f) ? (direction & 15) : DirectionTo(point);
        // Only a standing actor gets a turn animation. In other postures the target direction is
        // still changed, but no order is added here.
        if (posture == PostureStanding)
            AddOrderTo(element, AnimTurn);
        break;
    }
    case ActionTurnToTarget:
    {
        TFElement* target = nullptr;
        if (element->kindTag == ElementKindTarget)
            target = static_cast<TFSequenceElementTarget*>(element)->target;
        else if (walk)
            target = walk->approachElement;
        // Without a target the facing is left alone, though a standing actor still gets its turn
        // order.
        if (target)
            GetPlacement().targetDirection = DirectionTo(target->GetPlacement().mapPoint);
        if (posture == PostureStanding)
            AddOrderTo(element, AnimTurn);
        break;
    }
    case ActionWait:
        // Set before the idle order is added, because the wait lives in the actor and not in the
        // order. An element that is not generic waits with a count of 0.
        waitCounter = element->kindTag == ElementKindGeneric ? static_cast<TFSequenceElementGeneric*>(element)->GetParam(2)
                                                            : 0;
        AddIdleOrder(element);
        break;
    case ActionIdle:
    case ActionLiftRide:
        AddIdleOrder(element);
        break;
    case ActionPlayAnimation:
    case ActionPlayAnimationMoving:
    case ActionPlayAnimationRepeated:
    case ActionPlayAnimationAgain:
        // The order code keeps the action code's distance from 164: action 164 gives order 284,
        // action 166 gives 286. The two code ranges have to stay numbered in step.
        AddOrderTo(element, 284 + (code - 164));
        break;
    case ActionPursueAgain:
        // Pursue plans a fresh route and ends the current element itself, so nothing is ended
        // here. Walk style 6 stands in when the element is no movement.
        if (pursuitTarget)
            Pursue(pursuitTarget, walk ? walk->walkStyle : 6);
        break;
    default:
        break;
    }
}

// Reads the posture and action state the element was planned to start with, not the ones the actor
// has now. A sequence can thus be planned ahead with the right resting animation for each element.
void TFElementActor::AddIdleOrder(TFSequenceElement* element)
{
    const u32 state = element->startActionState;
    u32 order = AnimStand;
    switch (element->startPosture)
    {
    case PostureStanding:
        order = AnimStand;
        break;
    case PostureKnockedOut:
        order = AnimLieKnockedOut;
        break;
    case PostureOnLift:
    case PostureOnLiftLow:
        order = AnimWaitEnded;
        break;
    case PostureSitting:
        order = AnimSitting;
        break;
    case PostureCrouched:
        order = AnimCrouchedIdle;
        break;
    case PostureDead:
        // The action state held at the start picks the variant of the lying animation: the aiming
        // states are tested first, then the fighting ones, and the rest get the plain one.
        order = state >= StateFlatAim && state <= StateAlertAim  ? AnimLieDeadAiming
                : state >= StateFight && state <= StateGuardCall ? AnimLieDeadFighting
                                                                 : AnimLieDead;
        break;
    case PostureDeadPutDown:
        order = state >= StateFlatAim && state <= StateAlertAim ? AnimLieDeadPutDownAiming
                : (state >= StateFight && state <= StateGuardCall) || state == StateAlertFight
                    ? AnimLieDeadPutDownFighting
                    : AnimLieDeadPutDown;
        break;
    default: return; // no idle order: the element ends at once
    }
    AddOrderTo(element, order);
}

void TFElementActor::CheckCheckpoint(TFSequenceElement* element)
{
    TFSequenceElementMovement* walk = AsMovement(element);
    if (!walk)
        return;
    // With an approach element, it is that element's place which is tested and not the actor's
    // own.
    TFElement* who = walk->approachElement ? walk->approachElement : this;
    bool arrived;
    // The 5 is slack on top of the stop distance: with a stop distance of 10, an offset of (15, 3)
    // has arrived and one of (16, 0) has not. When a destination sector is given, being anywhere
    // in it is enough and the point is not read.
    if (!walk->destinationSector)
        arrived = Chebyshev(who->GetPlacement().mapPoint, walk->destination) <= walk->stopDistance + 5.0f;
    else
        arrived = who->GetPlacement().sector == walk->destinationSector;
    // A missed checkpoint is cancelled rather than done, which also ends the levels after it, so
    // steps that rely on the arrival do not run.
    EndElement(element, arrived ? ElementStateDone : ElementStateCancelled);
}

// --- Walks ----------------------------------------------------------------------------------------

void TFElementActor::ExecuteMovement(TFSequenceElementMovement* walk, u32 code)
{
    // The order of the steps matters. The actor is first freed from obstacles, then the cases that
    // cannot or need not walk are settled, then approaches are handed over to a new route. Only
    // what is left, a plain ActionWalk, gets a straight order or a path request.
    TFPositionInterface& p = GetPlacement();
    // Approaching oneself arrives at once.
    if (code == ActionApproach && walk->approachElement == this)
    {
        // A sequence already pending is preferred to the one the walk holds. It is moved out
        // before the walk ends and launched afterwards; without a manager it is destroyed on
        // leaving this block.
        std::unique_ptr<TFSequence> follow =
            pendingSequence ? std::move(pendingSequence) : std::move(walk->heldSequence);
        EndElement(walk, ElementStateDone);
        if (follow && Manager())
            Manager()->Launch(follow.release());
        return;
    }
    // Out of an obstacle first.
    p.Validate();
    if (grid && !grid->IsBoxFree(p.GetBoundingBox(), p.layer))
    {
        VXGeoBoundingBox2D box = p.GetBoundingBox();
        // Half a unit of margin on each side, so a box 10 wide is extracted as 11. The widening is
        // symmetric, so the centre of the extracted box can serve directly as the actor's new map
        // point. If no free place is found the actor stays where it is.
        box.min.x -= 0.5f, box.min.y -= 0.5f, box.max.x += 0.5f, box.max.y += 0.5f;
        if (grid->ExtractBoxFromObstacles(box, p.layer))
        {
            p.SetMapPoint(box.GetCenter());
            p.Validate();
        }
    }
    // A walk to the actor itself is done at once.
    if (code == ActionWalk && walk->approachElement == this)
    {
        EndElement(walk, ElementStateDone);
        return;
    }
    // A PC held in posture 23 cannot go: he says so.
    if (auto* pc = posture == PostureBowPC ? dynamic_cast<TFElementActorPC*>(this) : nullptr)
    {
        pc->Speak(14, 0, 255);
        EndElement(walk, ElementStateStopped);
        return;
    }
    if (IsDead())
    {
        ReportError(0, __FILE__, __LINE__, "VERBOTEN: Dead man walking !");
        return;
    }
    // Settles walkStyle first, since the corridor walk, the path request and the transitions below
    // all copy it.
    if (code == ActionWalk)
        OnMovementEvent(walk);
    // Approaches become routes.
    if (code == ActionApproach)
    {
        // The follow-up moves from the walk to the actor, because the walk is about to be replaced
        // by a route. ArriveAtPursuit launches it for a pursued target.
        pendingSequence = std::move(walk->heldSequence);
        arrivalDistance = walk->stopDistance;
        if (TFElement* target = walk->approachElement)
        {
            moveToPoint = 0;
            // A target is approached to no less than 4 units: a stop distance of 1.5 becomes 4,
            // while 10 stays 10. The point branch below keeps the distance as given.
            arrivalDistance = std::max(arrivalDistance, 4.0f);
            waitCounter = 25;
            Pursue(target, walk->walkStyle);
        }
        else
        {
            // moveLayer and moveSector are inputs of MoveToPoint and have to be set before the
            // call.
            moveToPoint = 1;
            moveLayer = walk->destinationLayer;
            moveSector = walk->destinationSector;
            MoveToPoint(walk->destination, walk->walkStyle);
        }
        // Flag 0x4 marks a walk as part of an approach. Pursue and MoveToPoint put the same flag
        // on the routes they build, and the building case and the order targets below test it.
        walk->flags |= 0x4;
        walk->actionCode = ActionWalk;
        return;
    }
    // Inside a building the actor is put where it goes.
    if (p.sector && (p.sector->kind & TF_SECTOR_BUILDING))
    {
        // An approach walk with no linkedElement is not simply placed. With a target it gets an
        // order to pursue again; with a plain point the follow-up sequence is launched now.
        if ((walk->flags & 0x4) && !walk->linkedElement)
        {
            if (!walk->approachElement)
            {
                if (pendingSequence && Manager())
                    Manager()->Launch(pendingSequence.release());
            }
            else
                AddOrderTo(walk, AnimPursueAgain);
            return;
        }
        // Any other walk in a building skips the way altogether: the actor is set on the
        // destination and the walk is done without an order.
        p.SetMapPoint(walk->destination);
        p.Validate();
        EndElement(walk, ElementStateDone);
        return;
    }
    // A free corridor is walked straight; otherwise the pathfinder plans the way.
    bool direct = true;
    // The corridor is tested only for a walk to a point. One with an approach element, with
    // MoveDirectA, or without a grid goes straight with no test.
    if (!walk->approachElement && !(walk->flags & MoveDirectA) && grid)
    {
        const VXGeoPoint2D extent = GetPostureExtent(walk->startPosture);
        direct = grid->IsCorridorFree(p.mapPoint, walk->destination, p.layer, VXGeoVector2D(extent.x, extent.y));
    }
    if (direct)
    {
        if (TFOrder* order = AddOrderTo(walk, walk->walkStyle))
        {
            // The stop distance travels in the order's value, where FinishMovement later looks for
            // it by exact comparison. Flags 0x4 and 0x400 together take the target out of the
            // order, leaving only the point.
            order->point = walk->destination;
            order->value = walk->stopDistance;
            order->target = (walk->flags & 0x4) && (walk->flags & 0x400) ? nullptr : walk->approachElement;
            // Flag 0x10 means walking backwards. OnMovementEvent sets it for an actor that drags a
            // body, and a door step can set it too.
            order->reverse = (walk->flags & 0x10) ? 1 : 0;
        }
        // Has to come before FinishMovement, which adds transitions only to ActionWalkDirect and
        // ActionCrossDoor and returns early for other codes.
        walk->actionCode = ActionWalkDirect;
        FinishMovement(walk);
        return;
    }
    // Path request: the element waits for its route.
    walk->actionCode = ActionWalkPath;
    // This order keeps the walk occupied while the route is still to come.
    AddOrderTo(walk, AnimWaitEnded);
    if (!pathFinder)
        return;
    // The start is copied as it is now, while position points at the live placement. The walk goes
    // along as requester, so the answer can be tied to the element that is waiting.
    auto* request = new TFPathRequest;
    request->layer = p.layer;
    request->startSectorId = GetSectorId();
    request->start = p.mapPoint;
    request->goal = walk->destination;
    request->target = (walk->flags & 0x4) && (walk->flags & 0x400) ? nullptr : walk->approachElement;
    request->requester = walk;
    request->actor = this;
    request->position = &p;
    // Taken from the posture the walk starts with, as the clearance a body needs depends on it.
    request->movementClass = p.GetMovementClass(walk->startPosture);
    request->approachDistance = walk->stopDistance;
    request->motionCode = walk->walkStyle;
    request->elementFlag = (walk->flags & 0x10) ? 1 : 0;
    // PCs ask with 0 and all other actors with 1.
    request->priority = IsPC(this) ? 0 : 1;
    pathFinder->Request(request);
}

void TFElementActor::OnMovementEvent(TFSequenceElementMovement* walk)
{
    const TFPositionInterface& p = GetPlacement();
    const TFSector* sector = p.sector;
    const auto* lift = sector && (sector->kind & TF_SECTOR_LIFT) ? dynamic_cast<const TFSectorLift*>(sector) : nullptr;
    const bool inLift = lift != nullptr;
    // A reference into the walk: each assignment below changes the element's own style.
    // FinishMovement and CrossPassage read it afterwards, so this method has to run before them.
    u32& style = walk->walkStyle;
    switch (posture)
    {
    case PostureStanding:
        if (inLift)
        {
            // The lifts map their own walk styles.
            style = lift->GetAnimationTowardLastDoor(style);
            // The lift's mapping can answer with the carrying style, but a standing actor has no
            // body on its shoulders; PostureCarrying has a case of its own below.
            if (style == AnimCarryBody)
                style = AnimWalk;
            break;
        }
        if (actionState <= StateAlertAim || actionState == StateAlert || actionState == StateListening)
        {
            // Flag MoveRunning decides between run and walk only for the styles that no longer
            // fit, those left over from a crouch, a lift or a dragged body. A style not listed
            // below is kept as requested.
            const u32 plain = (walk->flags & MoveRunning) ? AnimRun : AnimWalk;
            switch (style)
            {
            case AnimWalkLift:
                style = AnimWalk;
                break;
            case AnimCrouchWalk:
            case AnimLiftLowRide:
            case AnimLiftLowRideBack:
            case AnimLiftRide:
            case AnimLiftRideBack:
            case AnimDragBody:
            case AnimLiftRunRide:
            case AnimLiftRunRideBack:
            case AnimLiftLowRunRide:
            case AnimLiftLowRunRideBack:
                style = plain;
                break;
            // Only a PC drops the fighting gaits once out of a fighting state; other actors may
            // keep them.
            case AnimFightWalk:
                if (IsPC(this))
                    style = AnimWalk;
                break;
            case AnimFightRun:
                if (IsPC(this))
                    style = AnimRun;
                break;
            default: break;
            }
        }
        else if ((actionState >= StateFight && actionState <= StateGuardCall) ||
                 actionState == StateAlertFight)
            style = (walk->flags & MoveRunning) ? AnimFightRun : AnimFightWalk;
        else if (actionState >= StateHelpStance && actionState <= StateHelpMoving)
            style = AnimHelpStep;
        if (style == AnimCarryBody)
            style = AnimWalk;
        break;
    case PostureCrouched:
        style = AnimCrouchWalk;
        break;
    case PostureCarrying:
        style = AnimCarryBody;
        break;
    case PostureDragging:
        // Dragging goes backwards. The flag is set on the walk itself, so the orders and the path
        // request made from it afterwards pick it up.
        walk->flags |= 0x10;
        style = AnimDragBody;
        break;
    case PostureOnLift:
    case PostureOnLiftLow:
        if (inLift && lift->firstDoor && lift->lastDoor)
        {
            // Against the lift's axis (last door to first) the rider heads for the last door.
            const VXGeoPoint2D a = lift->lastDoor->position, b = lift->firstDoor->position;
            // The sign tells which door the way leads to. With the last door at (0, 0), the first
            // at (0, 100), the actor at (0, 50) and a goal of (0, 10), the product is 100 * -40 =
            // -4000, so the ride goes toward the last door. Zero counts as toward the first.
            const float dot = (b.x - a.x) * (walk->destination.x - p.mapPoint.x) +
                              (b.y - a.y) * (walk->destination.y - p.mapPoint.y);
            style = dot < 0.0f ? lift->GetAnimationTowardLastDoor(style) : lift->GetAnimationTowardFirstDoor(style);
        }
        break;
    case PostureBraced:
    case PostureBegging:
        break;
    default:
        if (inLift)
            style = lift->GetAnimationTowardLastDoor(style);
        break;
    }
}

void TFElementActor::ShortenRouteTail(TFSequenceElementMovement* walk)
{
    // A box walk heads for the box as soon as it can: a waypoint before the last goes while the
    // way from the one before it to the end is free.
    std::vector<TFOrder*>& orders = walk->GetOrders();
    // Only orders that carry the walk's own style are waypoints. Transitions in between keep their
    // place, which is why positions in the order list are collected and not the orders themselves.
    std::vector<size_t> waypoints;
    for (size_t i = 0; i < orders.size(); ++i)
        if (orders[i]->code == walk->walkStyle)
            waypoints.push_back(i);
    // With fewer than three waypoints there is none between the first and the last to drop.
    if (waypoints.size() < 3 || !grid)
        return;
    const VXGeoPoint2D end = orders[waypoints.back()]->point;
    const VXGeoPoint2D extent = GetPostureExtent(walk->startPosture);
    const u16 layer = GetPlacement().layer;
    std::vector<size_t> dropped;
    // For waypoints A, B, C, D the first pass tests B to D and drops C, the next tests A to D and
    // drops B, leaving A and D. The first blocked corridor ends the search, so the route before it
    // is untouched. Stopping at 2 keeps A and keeps the unsigned index k - 2 from wrapping.
    for (size_t k = waypoints.size() - 1; k >= 2; --k)
    {
        if (!grid->IsCorridorFree(orders[waypoints[k - 2]]->point, end, layer, VXGeoVector2D(extent.x, extent.y)))
            break;
        dropped.push_back(waypoints[k - 1]);
    }
    // From the back, so that the indices still hold.
    for (size_t i : dropped)
    {
        // The indices were collected from the highest down, so an erase shifts only orders that
        // have already been dealt with.
        delete orders[i];
        orders.erase(orders.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void TFElementActor::FinishMovement(TFSequenceElementMovement* walk)
{
    if (walk->flags & MoveBox)
        ShortenRouteTail(walk);
    if (walk->actionCode != ActionCrossDoor && walk->actionCode != ActionWalkDirect)
        return; // the other walks finish themselves
    // A walk already under way is fitted to what the actor is doing now; one that is only planned
    // is fitted to the posture and state it is expected to start with.
    const bool running = walk == currentElement && walk->state == ElementStateRunning;
    const u32 p = running ? posture : walk->startPosture;
    const u32 a = running ? actionState : walk->startActionState;
    const u32 style = walk->walkStyle;
    // Zero means no transition. start changes the posture, stateOrder the pace, and stop brings
    // the actor to rest; a walk may get all three, and styles other than the three below get none.
    u32 start = 0, stateOrder = 0, stop = 0;
    switch (style)
    {
    case AnimWalk:
        if (p == PostureSitting)
            start = AnimSitUp;
        else if (p == PostureCrouched)
            start = a == StateMoving ? AnimWalkFromCrouchWalk : AnimStandUp;
        // At rest the pace transition starts the walk, and from a run it slows it down. An actor
        // that is already walking needs neither.
        if (a <= StateIdle)
            stateOrder = AnimWalkFromRest;
        else if (a == StateMovingFast && !(p == PostureCrouched && a == StateMoving))
            stateOrder = AnimWalkFromRun;
        stop = AnimWalkStop;
        break;
    case AnimRun:
        if (p == PostureSitting)
            start = AnimSitUp;
        else if (p == PostureCrouched)
            start = AnimRunFromCrouchWalk;
        else if (p == PostureAlert)
            start = AnimFromAlertStance;
        // A crouched actor gets no pace transition from rest or from a walk here, because its
        // start order already leads into the run.
        if (p != PostureCrouched && a <= StateIdle)
            stateOrder = AnimRunFromRest;
        else if (p != PostureCrouched && a == StateMoving)
            stateOrder = AnimRunFromWalk;
        else if (a >= StateHelpStance && a <= StateHelpMoving)
            stateOrder = AnimLeaveHelpStance;
        // MoveRunStopAlt ends the run with a lunge in place of the usual stop.
        stop = (walk->flags & MoveRunStopAlt) ? AnimLunge : AnimRunStop;
        break;
    case AnimCrouchWalk:
        if (p == PostureStanding)
            start = a == StateMoving       ? AnimCrouchWalkFromWalk
                    : a == StateMovingFast ? AnimCrouchWalkFromRun
                                           : AnimCrouch;
        if (a <= StateIdle)
            stateOrder = AnimCrouchWalkStart;
        stop = AnimCrouchWalkStop;
        break;
    default:
        break;
    }
    // When another movement follows, a stop animation would bring the actor to rest between two
    // legs of one way.
    if ((walk->flags & MoveNoEndTransition) || walk->IsFollowedByMovement())
        stop = 0;
    const VXGeoPoint2D here = GetPlacement().mapPoint;
    // Each transition takes over the first stretch of what is left of the walk: the start order
    // first, then the action-state order.
    if (start)
        walk->InsertStartTransition(start, style, std::fabs(AnimationAttribute(start)), here);
    if (stateOrder)
        walk->InsertStartTransition(stateOrder, style, std::fabs(AnimationAttribute(stateOrder)), here);
    if (stop)
        walk->InsertEndTransition(stop, style, std::fabs(AnimationAttribute(stop)), walk->destination);
    // Run after the insertions, since these can leave neighbouring orders alike.
    walk->MergeDuplicateOrders();
    // The end step's point already stands the stop distance short of the goal: an order before
    // the last that kept the radius too would stop that much short again (a soldier short of his
    // coin, a civilian short of the soldier he reports to, a hero out of reach of an object or of
    // a body he is to lift).
    const bool npc = (kind & 15) == ElementNPC;
    const auto* body = dynamic_cast<const TFElementActorHuman*>(walk->approachElement);
    // Still means an object, or a human who is out of action. For such a goal the correction below
    // holds for PCs and civilians alike, whereas NPCs get it for any goal.
    const bool still = dynamic_cast<TFElementObject*>(walk->approachElement) || (body && body->IsOutOfAction());
    if (stop && walk->stopDistance > 0.0f && (npc || still))
    {
        // With a stop distance of 30 and order values 0, 30, 30, the middle one becomes 0 and the
        // last keeps its 30. Comparing floats for equality works because ExecuteMovement copies
        // the distance unchanged.
        std::vector<TFOrder*>& orders = walk->GetOrders();
        for (size_t i = 0; i + 1 < orders.size(); ++i)
            if (orders[i]->value == walk->stopDistance)
                orders[i]->value = 0.0f;
    }
}

// --- Pursuit --------------------------------------------------------------------------------------

void TFElementActor::Pursue(TFElement* target, u32 walkStyle)
{
    if (!target)
        return;
    TFPositionInterface& p = GetPlacement();
    const TFPositionInterface& theirs = target->GetPlacement();
    TFSequenceElementMovement* running = AsMovement(currentElement);
    // Read now, because the running element is ended further down while its flags still have to
    // pass to the new route.
    const u32 runningFlags = running ? running->flags : 0;
    if (IsActorKind(target) && theirs.sector && theirs.sector == p.sector)
    {
        // Within one building there is nothing to walk. With flag 0x80000 and a follow-up pending,
        // the actor is put on the target's point and has arrived; otherwise the call changes
        // nothing.
        if (p.sector->kind & TF_SECTOR_BUILDING)
        {
            if ((runningFlags & 0x80000) && pendingSequence)
            {
                p.SetMapPoint(theirs.mapPoint);
                p.Validate();
                ArriveAtPursuit();
            }
            return;
        }
        // A target in the middle of a door is about to change sector, so no route is planned to
        // where it stands now and the running element is kept.
        if (static_cast<TFElementActor*>(target)->GetCurrentActionCode() == ActionCrossDoor)
            return;
    }
    TFSequenceManager* manager = Manager();
    if (!manager)
        return;
    // The same count ExecuteMovement sets before it calls here; a pursuit renewed by other callers
    // starts with it too.
    waitCounter = 25;
    pursuitTarget = target;

    // Radius and pace follow how both move.
    float radius = arrivalDistance, speed = 1.0f, alertDistance = 0.0f;
    if (!(runningFlags & 0x400) && IsActorKind(target))
    {
        const u32 theirState = static_cast<TFElementActor*>(target)->actionState;
        // Applies only when both are moving. With an arrival distance of 20 and a target in state
        // 2, the radius is 10, the speed 1.2 and the alert distance 40. If the target is in state
        // 3 and the pursuer in StateMovingFast, they are 1, 1.2 and 60. Between a target in state
        // 3 and a pursuer in StateMoving the speed stays 1.
        if ((theirState == 2 || theirState == 3) &&
            (actionState == StateMoving || actionState == StateMovingFast))
        {
            radius = arrivalDistance * 0.5f;
            speed = theirState == 2 ? 1.2f : (actionState == StateMoving ? 1.0f : 1.2f);
            alertDistance = 2.0f * arrivalDistance;
            if (theirState == 3 && actionState == StateMovingFast)
                radius = 1.0f, alertDistance = 3.0f * arrivalDistance;
        }
    }
    // An armed approach at a run is heard by the one approached.
    if ((runningFlags & 0x40000) && alertDistance > 0.0f)
        if (auto* npc = dynamic_cast<TFElementActorNPC*>(target))
        {
            // Measured between world points, so a difference in height counts toward the distance.
            // alertDistance is above zero only when the block above found both in motion.
            const VXGeoVector3D a = p.worldPoint, b = theirs.worldPoint;
            const VXGeoVector3D d(a.x - b.x, a.y - b.y, a.z - b.z);
            if (std::sqrt(d.Dot(d)) < alertDistance)
                if (TFArtificialIntelligence* mind = TFArtificialIntelligence::Of(npc))
                    mind->SendEvent(EventStop);
        }
    // Where to: the target's point, with the body pushed out of obstacles toward it.
    VXGeoPoint2D destination = theirs.mapPoint;
    // 0x400 aims at the target's sprite origin. Only without it may 0x20000 send a PC to its
    // partner place, and failing both the target's map point is used.
    if (runningFlags & 0x400)
        target->GetSpriteOrigin(destination);
    else if (runningFlags & 0x20000)
        if (const auto* pc = dynamic_cast<const TFElementActorPC*>(this))
            destination = pc->GetPartnerPlace(*target);
    // The footprint is relative to the actor, so adding the destination lays the body where it
    // would stand on arrival. The extraction then shifts this box, and its centre becomes the goal
    // of the route.
    VXGeoBoundingBox2D box = p.GetFootprint(0) + VXGeoVector2D(destination.x, destination.y);
    // Giving up stops the running element, and with it the levels after it, so a sequence does not
    // go on as if the target had been reached.
    auto refuse = [&] {
        if (currentElement)
            EndElement(currentElement, ElementStateStopped);
    };
    // The target's layer is used and not the pursuer's, as it is the place of arrival that has to
    // be free.
    if (grid && !grid->ExtractBoxFromObstaclesToward(box, destination, theirs.layer))
    {
        refuse();
        return;
    }
    // The route.
    auto* route = new TFSequence;
    TFPathMovementRequest request;
    request.actor = this;
    request.walkStyle = walkStyle;
    request.start = {p.mapPoint, p.sector, p.layer};
    request.destination = {box.GetCenter(), theirs.sector, theirs.layer};
    request.approach = target;
    request.stopDistance = radius;
    request.flags = runningFlags | 0x4;
    request.speedFactor = speed;
    u16 level = 1;
    // A route that cannot be built has not been handed to the manager yet, so it is deleted here.
    if (!route->AddPathMovement(level, request))
    {
        delete route;
        refuse();
        return;
    }
    // The old element is ended only once the new route exists, and before the launch, so the
    // route's first walk is not offered to an actor still busy with the old one.
    if (currentElement)
        EndElement(currentElement, ElementStateCancelled);
    // Records where the target stood when the route was planned, not the corrected goal.
    targetPoint = theirs.mapPoint;
    manager->Launch(route);
}

void TFElementActor::MoveToPoint(const VXGeoPoint2D& point, u32 walkStyle)
{
    // Works from arrivalDistance, moveSector and moveLayer, which the caller fills in beforehand.
    // Without a manager nothing changes and the current element goes on.
    TFSequenceManager* manager = Manager();
    if (!manager)
        return;
    TFPositionInterface& p = GetPlacement();
    TFSequenceElementMovement* running = AsMovement(currentElement);
    auto* route = new TFSequence;
    TFPathMovementRequest request;
    request.actor = this;
    request.walkStyle = walkStyle;
    request.start = {p.mapPoint, p.sector, p.layer};
    // A box walk keeps its map object through the route and ends at the box's centre, which is
    // the point it walks to; the box route takes no door as its goal.
    const bool boxWalk = running && (running->flags & MoveBox);
    // When the goal sector is itself a door, the point is passed as (0, 0) and the sector alone
    // names the goal.
    const bool doorGoal = !boxWalk && moveSector && (moveSector->kind & TF_SECTOR_DOOR);
    request.destination = {doorGoal ? VXGeoPoint2D(0.0f, 0.0f) : point, moveSector, moveLayer};
    request.stopDistance = arrivalDistance;
    request.flags = (running ? running->flags : 0) | 0x4;
    u16 level = 1;
    // The start box of the box route has no size: both corners are the point. The destination box
    // comes from the running walk, which is why it must not be ended before the route is built.
    const bool built = boxWalk ? route->AddPathMovementVia(level, request, VXGeoBoundingBox2D(point.x, point.y, point.x, point.y),
                                                           running->destinationBox)
                               : route->AddPathMovement(level, request);
    if (!built)
    {
        delete route;
        if (currentElement)
            EndElement(currentElement, ElementStateStopped);
        return;
    }
    if (currentElement)
        EndElement(currentElement, ElementStateCancelled);
    manager->Launch(route);
}

// Answers false, with nothing changed, when no follow-up is waiting. Otherwise the pursuit is
// closed and the follow-up takes its place.
bool TFElementActor::ArriveAtPursuit()
{
    if (!pendingSequence)
        return false;
    // A pursued PC drops its actions from priority 8 up, so that the follow-up finds it free.
    if (IsPC(pursuitTarget) && IsActorKind(pursuitTarget))
        static_cast<TFElementActor*>(pursuitTarget)->CancelActions(8);
    pursuitTarget = nullptr;
    if (currentElement)
        EndElement(currentElement, ElementStateDone);
    // Taken out of the actor only after the walk has ended as done, then handed over to the
    // manager. Without a manager the sequence is destroyed here, though the answer is still true.
    std::unique_ptr<TFSequence> follow = std::move(pendingSequence);
    if (TFSequenceManager* manager = Manager())
        manager->Launch(follow.release());
    return true;
}

// --- Passages -------------------------------------------------------------------------------------

void TFElementActor::CrossPassage(TFSequenceElementMovement* walk)
{
    TFPassage* passage = walk->passage;
    if (!passage || passage->kind != TFPassage::kDoor)
    {
        EndElement(walk, ElementStateStopped); // jumps have their own actions
        return;
    }
    auto* door = static_cast<TFDoor*>(passage);
    const u32 type = door->type;
    // The door types fall into three groups with different steps: plain doors, building doors, and
    // 4 to 6 for lifts. A type outside 0 to 8 stops the walk.
    const bool plain = type == 0 || type == 3 || type == 7 || type == 8;
    const bool building = type == 1 || type == 2;
    if (!plain && !building && !(type >= 4 && type <= 6))
    {
        EndElement(walk, ElementStateStopped);
        return;
    }
    TFPositionInterface& p = GetPlacement();
    // An actor in any sector other than A counts as coming from side B.
    const u8 side = p.sector == door->sectorA ? 0 : 1;
    // A plain door settles the walk style before the passage test and a building door only after
    // it, so a refused building door leaves the style as it was.
    if (plain)
        OnMovementEvent(walk);
    // The door may have closed (or filled) since the route was planned: it must let the actor
    // through now.
    const TFKindPassageUser byKind(kind);
    // An actor that is itself a passage user is asked in person; any other is judged by its kind
    // word alone.
    const auto* user = dynamic_cast<const TFPassageUser*>(this);
    if (!door->CanPass(side, user ? *user : byKind, 1, 0, plain ? (walk->flags & MoveDirect) : 0u))
    {
        EndElement(walk, ElementStateStopped);
        return;
    }
    if (building)
        OnMovementEvent(walk);
    // The door is noted in the placement only once passage is granted, so a refusal leaves no door
    // behind.
    p.door = door;
    doorSide = side;
    if (!plain)
        passageSide = side;
    const bool lock = door->sectorB && door->sectorB->HasKind(kWalkableMotionArea) &&
                      static_cast<TFSectorMotionArea*>(door->sectorB)->animationLock;
    u32 liftType = 0;
    if (!plain && !building)
    {
        const auto* lift = dynamic_cast<const TFSectorLift*>(door->owner);
        liftType = lift ? lift->liftType : 0;
        // Only lifts of type 1 are entered in an ordinary gait that needs adjusting. For types 2
        // and 3 DoorOrders names the animations itself.
        if (liftType == 1)
            OnMovementEvent(walk);
    }
    TFDoorCrossing crossing;
    crossing.type = type;
    crossing.liftType = liftType;
    crossing.pc = IsPC(this);
    crossing.lock = lock;
    crossing.startPosture = walk->startPosture;
    crossing.walkStyle = walk->walkStyle;
    // The building or lift is the door's owner, whichever end the record gave it.
    crossing.inside = door->owner && p.sector == door->owner;
    crossing.soldier = (kind & 31) == 20;
    const auto* soldier = crossing.soldier ? dynamic_cast<const TFElementActorSoldier*>(this) : nullptr;
    crossing.alert = soldier && soldier->alertStance;
    std::vector<TFDoorOrder> orders = DoorOrders(crossing);
    // Seen from the actor: the near end lies on its own side of the door and the far end is where
    // it comes out.
    const VXGeoPoint2D nearEnd = side == 0 ? door->pointA : door->pointB;
    const VXGeoPoint2D farEnd = side == 0 ? door->pointB : door->pointA;
    const float nearDistance = std::hypot(door->position.x - nearEnd.x, door->position.y - nearEnd.y);
    for (const TFDoorOrder& o : orders)
    {
        // Read before the kNone test, because a step that adds no order can still turn the whole
        // walk backwards.
        if (o.backwards)
            walk->flags |= 0x10;
        if (o.code == TFDoorOrder::kNone)
            continue;
        TFOrder* order = AddOrderTo(walk, o.code);
        if (!order)
            continue;
        if (o.at == TFDoorOrder::Middle)
            order->point = door->position;
        else if (o.at == TFDoorOrder::Far)
            order->point = farEnd;
        order->reverse = o.reverse;
        order->faceTravel = o.faceTravel;
        switch (o.value)
        {
        case TFDoorOrder::Fixed: order->value = o.fixed; break;
        // An outline's value is 3 percent of the way from the near end to the door: a distance of
        // 100 gives 3.
        case TFDoorOrder::Outline: order->value = 0.03f * nearDistance; break;
        case TFDoorOrder::Attribute:
        case TFDoorOrder::AbsAttribute:
        {
            float v = 0.0f;
            // Zero entries are skipped and the rest are added with their signs, so 12 and -5 give
            // 7. For AbsAttribute the sign is dropped from the sum and not from each part.
            for (u32 a : o.attributes)
                if (a)
                    v += static_cast<float>(static_cast<i16>(sprite->GetAnimationAttribute(a)));
            order->value = o.value == TFDoorOrder::AbsAttribute ? std::fabs(v) : v;
            break;
        }
        default: break;
        }
    }
    // Lift doors are left out, as DoorOrders has already put their entering and leaving animations
    // in the list.
    if (plain || building)
        FinishMovement(walk);
}

std::vector<TFDoorOrder> TFElementActor::DoorOrders(const TFDoorCrossing& c)
{
    using O = TFDoorOrder;
    // Depends on the crossing alone and changes nothing in the actor. Steps are listed in playing
    // order, and AnimLeavePassage closes each half of a crossing that has two.
    std::vector<O> out;
    const u32 w = c.walkStyle;
    const u8 rev = w == 201 ? 1 : 0;
    // The returned reference points into the vector and may dangle after the next add, so a step's
    // value and attributes have to be filled in before another step is added.
    auto add = [&](u32 code, O::Where at = O::Nowhere, u8 reverse = 0, u8 faceTravel = 1) -> O& {
        out.push_back(O{code, at, reverse, faceTravel});
        return out.back();
    };
    // A step without an order code: CrossPassage adds nothing to the walk for it and only reads
    // its mark.
    auto lockStep = [&] { out.push_back(O{O::kNone, O::Nowhere, 0, 1, O::None, 0.0f, {}, true}); };
    // The walk off a lift or through a door for a crouching PC under a low ceiling.
    auto lowOrPlainExit = [&](bool turnFirst) {
        // The lock holds a PC low, so it leaves in a crouched walk. Other actors walk out upright
        // even where the lock is set.
        if (c.pc && c.lock)
        {
            lockStep();
            if (turnFirst)
                add(AnimCrouch);
            add(AnimCrouchWalk, O::Far);
        }
        else
            add(AnimWalk, O::Far);
        add(AnimLeavePassage);
    };
    if (c.type == 0 || c.type == 3 || c.type == 7 || c.type == 8)
    {
        add(w, O::Middle, rev);
        add(AnimLeavePassage);
        // A PC that starts crouched needs no change of stance and takes the plain branch with its
        // own walk style.
        if (c.pc && c.lock && c.startPosture != PostureCrouched)
        {
            lockStep();
            add(AnimCrouch);
            add(AnimCrouchWalk, O::Far);
        }
        else
            add(w, O::Far, rev);
        add(AnimLeavePassage);
        return out;
    }
    if (c.type == 1 || c.type == 2)
    {
        // faceTravel is off on the half that lies inside the building and on for the half outside,
        // whichever way the actor goes.
        add(w, O::Middle, 0, c.inside ? 0 : 1);
        if (c.pc)
            add(AnimTimedOutline, O::Nowhere, 0, 1).value = O::Outline;
        add(AnimLeavePassage);
        add(w, O::Far, 0, c.inside ? 1 : 0);
        // Going in through a type 2 door adds a last stretch to the far end, played in reverse.
        if (!c.inside && c.type == 2)
            add(AnimLiftRideBack, O::Far, 1);
        add(AnimLeavePassage);
        return out;
    }
    // Lift doors: K tells the doors a rider steps down through (types 4, 6) from the others.
    const bool k = c.type == 4 || c.type == 6;
    const bool in = c.inside;
    switch (c.liftType)
    {
    case 1:
    {
        // The style for the lift's side of the door; other styles stay as they are. With walk
        // style 6, entering plays 6 and then 7, while leaving plays 7 and then 6.
        const u32 lifted = w == 6 ? 7 : w == 10 ? 294 : w;
        add(in ? lifted : w, O::Middle, rev);
        add(AnimLeavePassage);
        add(in ? w : lifted, O::Far, rev);
        add(AnimLeavePassage);
        break;
    }
    case 2:
    {
        // A soldier in the alert stance steps through with his guard up: the same steps, each
        // its alert animation.
        const bool alert = c.soldier && c.alert;
        // Only the step through the door itself has an alert form. The approach, the ride and the
        // exit use the same animations for both.
        const auto step = [alert](u32 code, u32 alertCode) { return alert ? alertCode : code; };
        if (k && !in)
        {
            O& down = add(AnimWalk, O::Middle, 1);
            down.value = O::AbsAttribute;
            // The approach has to leave room for the step that follows, so its value comes from
            // that step's attributes: 230 for the alert form and 37 for the plain one, with 13
            // added for anyone but a soldier.
            down.attributes = alert ? std::vector<u32>{230} : c.soldier ? std::vector<u32>{37} : std::vector<u32>{37, 13};
            add(AnimTurn, O::Nowhere, 1);
            if (c.pc)
                add(AnimCrouch, O::Nowhere, 1);
            add(step(37, 230), O::Middle, 1, 0);
            add(AnimLeavePassage);
            add(AnimLiftRideBack, O::Far, 1, 0);
        }
        else if (k && in)
        {
            O& up = add(AnimLiftRide, O::Middle, 0, 0);
            up.value = O::Fixed;
            up.fixed = 45.0f;
            add(step(36, 229), O::Middle, 0, 0);
            // A PC rises after the step unless the lock is set. With the lock it stays low, and
            // the walk to the far end below is a crouched one to match.
            if (c.pc && !c.lock)
                add(AnimStandUp);
            else if (c.pc)
                lockStep();
            add(AnimLeavePassage);
            add(c.pc && c.lock ? AnimCrouchWalk : AnimWalk, O::Far);
            add(AnimLeavePassage);
        }
        else if (!in)
        {
            O& on = add(AnimWalk, O::Middle);
            // Attribute keeps the sign, unlike the AbsAttribute used for the doors stepped down
            // through.
            on.value = O::Attribute;
            on.attributes = {34};
            add(step(34, 227), O::Middle, 0, 0);
            add(AnimLeavePassage);
            add(AnimLiftRide, O::Far, 0, 0);
            add(AnimLeavePassage);
        }
        else
        {
            add(AnimLiftRideBack, O::Middle, 0, 0);
            add(step(39, 232), O::Middle, 0, 0);
            add(AnimLeavePassage);
            lowOrPlainExit(true);
        }
        break;
    }
    case 3:
        // Type 4 is entered backwards, after a turn on the spot. Type 6, in the next branch, is
        // approached facing forward and climbed, and only the ride that follows is reversed.
        if (k && !in && c.type == 4)
        {
            O& step = add(AnimWalk, O::Middle, 1);
            step.value = O::AbsAttribute;
            step.attributes = {24, 13};
            add(AnimTurn, O::Nowhere, 1);
            if (c.pc)
                add(AnimCrouch, O::Nowhere, 1);
            add(AnimLiftLowEnterBack, O::Middle, 1, 0);
            add(AnimLeavePassage);
            add(AnimLiftLowRideBack, O::Far, 1, 0);
            add(AnimLeavePassage);
        }
        else if (k && !in)
        {
            O& step = add(AnimWalk, O::Middle);
            step.value = O::AbsAttribute;
            step.attributes = {256};
            add(AnimClimbUpLiftDoor, O::Middle, 0, 0);
            add(AnimLeavePassage);
            add(AnimLiftLowRideBack, O::Far, 1, 0);
            add(AnimLeavePassage);
        }
        else if (k && in)
        {
            O& step = add(AnimLiftLowRide, O::Middle, 0, 0);
            step.value = O::Fixed;
            step.fixed = 60.0f;
            // At a type 6 door the actor drops straight to the far end, whereas at a type 4 door
            // it leaves at the door's middle and walks the rest.
            if (c.type == 6)
                add(AnimDropDown, O::Far, 0, 0);
            else
                add(AnimLiftLowLeave, O::Middle, 0, 0);
            add(AnimLeavePassage);
            if (c.pc && !c.lock)
                add(AnimStandUp);
            if (c.pc && c.lock)
            {
                lockStep();
                add(AnimCrouchWalk, O::Far);
            }
            else
                add(AnimWalk, O::Far);
            add(AnimLeavePassage);
        }
        else if (!in)
        {
            O& step = add(AnimWalk, O::Middle);
            step.value = O::Attribute;
            step.attributes = {19};
            add(AnimLiftLowEnter, O::Middle, 0, 0);
            add(AnimLeavePassage);
            add(AnimLiftLowRide, O::Far, 0, 0);
            add(AnimLeavePassage);
        }
        else
        {
            add(AnimLiftLowRideBack, O::Middle, 0, 0);
            add(AnimLiftLowLeaveBack, O::Middle, 0, 0);
            add(AnimLeavePassage);
            lowOrPlainExit(true);
        }
        break;
    default:
        break; // other lift types have no walk through their doors
    }
    return out;
}

// --- Immediate actions ----------------------------------------------------------------------------

void TFElementActor::ProcessSendMessage(TFSequenceElement* element)
{
    // These codes take effect at once and add no orders, so each handled case closes its element
    // itself. A code not listed is left open for the class that answers it.
    auto* generic = element->kindTag == ElementKindGeneric ? static_cast<TFSequenceElementGeneric*>(element) : nullptr;
    switch (element->actionCode)
    {
    case ActionScriptMessage:
        DeliverScriptMessage(element);
        EndElement(element, ElementStateDone);
        break;
    case ActionBeam:
        // The point comes from the walk's destination or from the generic element's point
        // parameter. An element of another kind moves nobody but still ends as done.
        if (TFSequenceElementMovement* walk = AsMovement(element))
            Beam(walk->destination);
        else if (generic)
            Beam(generic->GetParamPoint(kParamPoint));
        // The beam is over at once: its sequence goes on (an element left open would hold it
        // for ever).
        EndElement(element, ElementStateDone);
        break;
    case ActionRemark:
        // A PC's scripted speech (an NPC's remark is its own): said over whatever the PC was
        // saying, in the variant the script chose, and the cut-scene goes on instead of waiting on
        // an element nobody ends.
        if (auto* pc = dynamic_cast<TFElementActorPC*>(this); pc && generic)
            pc->Speak(generic->GetParam(15), 4, static_cast<u8>(generic->GetParam(17)));
        EndElement(element, ElementStateDone);
        break;
    case ActionAnimationOverride:
        // Parameter 37 names the animation to replace and 38 its replacement. Taking the override
        // off needs only the first.
        if (generic)
            sprite->AddReplacement(generic->GetParam(37), generic->GetParam(38));
        EndElement(element, ElementStateDone);
        break;
    case ActionAnimationOverrideOff:
        if (generic)
            sprite->RemoveReplacement(generic->GetParam(37));
        EndElement(element, ElementStateDone);
        break;
    default:
        break;
    }
}

void TFElementActor::Beam(const VXGeoPoint2D& point)
{
    // Comes before the move, so that an old walk does not go on from the new place.
    CancelActions(8);
    if (TFEngine* engine = TFEngine::GetInstance())
        engine->RaiseViewState(TFEngine::ViewFullRedraw);
    TFPositionInterface& p = GetPlacement();
    // A PC leaves a fading image where it stood, and a first beam a column of sparks from its feet
    // to its eyes, shown again where it arrives.
    auto* pc = dynamic_cast<TFElementActorPC*>(this);
    bool sparks = false;
    auto addSparks = [&]
    {
        TFTitbits* titbits = TFTitbits::GetInstance();
        if (!titbits || !pc)
            return;
        VXGeoVector3D foot, eye;
        pc->GetFootPoint(foot);
        pc->GetEyePoint(eye);
        static const u16 kSparks[5] = {4, 12, 20, 12, 4};
        for (u32 i = 0; i < 5; ++i)
        {
            // Five sparks at 0, a quarter, half, three quarters and the whole of the way from foot
            // to eye. With the foot at height 0 and the eye at 60 they stand at 0, 15, 30, 45 and
            // 60.
            const float t = static_cast<float>(i) * 0.25f;
            const VXGeoVector3D at(foot.x - 4.0f + t * (eye.x - foot.x), foot.y - 4.0f + t * (eye.y - foot.y),
                                   foot.z + t * (eye.z - foot.z));
            titbits->AddTitbit(at, p.layer, TitbitKindStun, nullptr, kSparks[i], nullptr, false, -1);
        }
    };
    // A beam to the very point where the PC stands shows neither image nor sparks.
    if (pc && (p.mapPoint.x != point.x || p.mapPoint.y != point.y))
    {
        // Called before the placement changes, because the image has to stay at the old point.
        // Sparks are shown only when the call answers false.
        sparks = !pc->StartAfterimage(p.mapPoint, TFElementActorPC::kMoveAfterimageFrames);
        if (sparks)
            addSparks();
    }
    TFSector* sector = nullptr;
    u16 foundLayer = 100;
    // Without walkable ground under the point the actor is not moved, but the idle element at the
    // end is launched all the same.
    if (grid && grid->FindWalkableSectorUnderPoint(point, sector, foundLayer) < kNothingOnLayer && sector)
    {
        VXGeoBoundingBox2D box = p.GetFootprint(0) + VXGeoVector2D(point.x, point.y);
        if (grid->ExtractBoxFromObstaclesToward(box, point, foundLayer))
        {
            // Layer and sector go first, then the point and the ground under it, and Validate
            // comes last so that it works on the complete new placement. The box centre is used
            // instead of the requested point, since the extraction may have shifted it.
            p.layer = foundLayer;
            p.sector = sector;
            p.SetMapPoint(box.GetCenter());
            // Only a walkable motion area can supply a floor; in any other sector the carrier is
            // cleared, so that the actor does not keep the ground it came from.
            p.SetCarrierAndGround(sector->HasKind(kWalkableMotionArea)
                                      ? static_cast<TFSectorMotionArea*>(sector)->GetFloorAt(box.GetCenter())
                                      : nullptr);
            p.Validate();
            sprite->SetDepthNextTo(nullptr, 1);
            // On a lift the actor stands as the lift's riders do.
            if (auto* lift = (sector->kind & TF_SECTOR_LIFT) ? dynamic_cast<TFSectorLift*>(sector) : nullptr)
            {
                // Lifts of other types leave the posture as it was.
                if (lift->liftType == 2)
                    SetPostureAndActionState(PostureOnLift, StateRelaxed);
                else if (lift->liftType == 3)
                    SetPostureAndActionState(PostureOnLiftLow, StateRelaxed);
            }
            if (pc)
            {
                // What the PC holds, and the element linked to it, come along; otherwise they
                // would stay behind at the old place.
                if (pc->heldActor)
                    pc->heldActor->CopyPlacement(*this, false);
                if (linkedElement)
                    linkedElement->CopyPlacement(*this, false);
            }
            // The column is built from the foot and eye points as they are at the call, so calling
            // it again after the move shows it at the arrival.
            if (sparks)
                addSparks();
        }
    }
    // Runs whether or not the actor was moved: CancelActions has ended its work, and it needs
    // something to play.
    LaunchIdleElement();
}
