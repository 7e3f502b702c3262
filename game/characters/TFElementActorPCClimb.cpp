/*
 * Plans and plays a PC's moves across a jump line, and the paired moves in which one PC lifts
 * another. AddClimbOrders reads the line held by a sequence element and queues the approach, jump
 * and landing orders; Climb, Lift and RideLifter then play such orders call by call, changing
 * posture, position and interface state as the animation reports progress. LandClimbJump puts the
 * PC on the partner line's floor. Lifter and climber are tied by two pointers, the lifter's
 * heldActor and the climber's carrier, which have to be set and cleared together.
 */
#include "game/characters/TFElementActorPC.h"

#include "game/characters/TFOrder.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFActionState.h"
#include "game/elements/TFOrderCode.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceManager.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFCommandMessage.h"
#include "game/start/TFMessenger.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFJumpLine.h"
#include "game/world/TFJumpZone.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSectorMotionArea.h"
#include "game/world/TFSightObstacle.h"

#include <algorithm>
#include <cmath>

// Climbing over a ledge, and lifting a partner up: the lifter braces (posture 14), the climber
// stands on it (posture 16) and from there climbs on or gets down again.

namespace
{

// Play results as the animations report them. Done is the action frame inside the animation, where
// heights and the lifter's brace change; ended comes when the cycle is over, where follow-up
// states are set and partners part.
constexpr u32 kClimbDone = TF_PLAY_FINISHED;
constexpr u32 kClimbStarted = TF_PLAY_STARTED;
constexpr u32 kClimbEnded = TF_PLAY_CYCLE_ENDED;
// Sent with the set and the cancel message alike, so that the interface can match the end of a
// lift to its beginning.
constexpr u32 kHelpToClimbMode = 10;

// Directions run from 0 to 15 and wrap, so half a turn is 8 either way: 3 turned by -8 gives 3 +
// 16 - 8 = 11, and 12 gives 20, masked to 4. Adding 16 first keeps the sum positive for the turns
// used here.
u16 TurnedBy(u16 direction, i32 by)
{
    return static_cast<u16>((direction + 16 + by) & 15);
}

void TellInterface(u32 button, const TFElement* pc, i32 value = -1)
{
    // A negative value means there is none to send, and picks the message form without one; 0 is
    // still sent as a real value.
    if (value < 0)
    {
        TFButtonMessage message(button, pc->GetHandle());
        TFMessenger::Instance().Dispatch(message);
    }
    else
    {
        TFButtonMessage message(button, pc->GetHandle(), static_cast<u32>(value));
        TFMessenger::Instance().Dispatch(message);
    }
}

// The world point at height `z` over a map point of a floor `floor` high: a map point is the
// ground point drawn `floor` higher up the screen, so its world y lies that much further down.
VXGeoVector3D OverFloor(const VXGeoPoint2D& mapPoint, float floor, float z)
{
    // Floor and height are separate because a jump may end below the floor it aims for, as the
    // upward climb does.
    return VXGeoVector3D(mapPoint.x, mapPoint.y + floor, z);
}

// The motion area a jump line leaves from.
TFSectorMotionArea* JumpLineArea(const TFJumpLine* line)
{
    return line ? line->GetStartArea() : nullptr;
}

} // namespace

// Yields null when the element is not a generic one or its parameter 23 holds something other than
// a jump line; callers have to check.
TFJumpLine* TFElementActorPC::ClimbLine(TFSequenceElement* element)
{
    const TFSequenceElementGeneric* generic = TFSequenceElementGeneric::Of(element);
    return generic ? dynamic_cast<TFJumpLine*>(generic->GetParamLayerObject(23)) : nullptr;
}

float TFElementActorPC::ClimbHeight(const TFJumpLine* line)
{
    // The zone's own value for the line wins over the plain difference of heights. Without a zone,
    // a line at 40 whose partner lies at 120 gives +80, a climb up; the reverse gives -80, a climb
    // down. No line or no partner counts as level.
    if (line && line->zone)
        return line->zone->GetLineValue(line);
    return line && line->partner ? line->partner->firstHeight - line->firstHeight : 0.0f;
}

bool TFElementActorPC::MayClimbAt(const TFJumpLine* line) const
{
    if (posture == PostureOnLifter)
        return true;
    // Refuses just one case: an upward line with pairFlag set, which needs a lifter. A null line
    // passes, so the caller has to check for one itself.
    return !(line && ClimbHeight(line) > 0.0f && line->pairFlag);
}

// Tests a vertical stretch from 50 to 90 units above the PC's world point for obstacles. With no
// grid to ask, the answer is yes.
bool TFElementActorPC::HasHeadroom()
{
    TFFastFindGrid* levelGrid = grid ? grid : TFFastFindGrid::GetInstance();
    if (!levelGrid)
        return true;
    VXGeoVector3D low = GetPlacement().worldPoint, high = low;
    low.z += 50.0f;
    high.z += 90.0f;
    return levelGrid->IsLineOfSightFree(low, high, 1);
}

void TFElementActorPC::FaceAcrossClimbPlace(TFSequenceElement* element)
{
    const TFJumpLine* line = ClimbLine(element);
    if (!line)
        return;
    // Which side counts as across follows from the order of the segment's end points, so swapping
    // p1 and p2 would turn the PC the other way. Only the target direction is set here; the
    // playing orders turn the PC toward it.
    const VXGeoVector2D along(line->segment.p2.x - line->segment.p1.x, line->segment.p2.y - line->segment.p1.y);
    const VXGeoVector2D across = along.GetRotated90(true, 1.0f);
    // A line of no length has no across: the PC keeps its facing.
    if (across.x != 0.0f || across.y != 0.0f)
        GetPlacement().targetDirection = across.GetDirection16(1.0f);
}

void TFElementActorPC::EndClimbBelow()
{
    // The sector is read at the moment of the call, so the landing must already have moved the PC
    // to its new sector for that area's animationLock to decide which button is sent. Command 33
    // follows in both cases.
    const auto* area = dynamic_cast<const TFSectorMotionArea*>(GetPlacement().sector);
    TellInterface(area && area->animationLock ? BtnCommitAction : BtnActionDone, this);
    TFCommandMessage done(33);
    TFMessenger::Instance().Dispatch(done);
}

void TFElementActorPC::MoveToFreePlaceBeside(TFElementActorHuman& who, const TFElementActorHuman& around,
                                             const VXGeoPoint2D& toward)
{
    TFPositionInterface& w = who.GetPlacement();
    const TFPositionInterface& a = around.GetPlacement();
    VXGeoPoint2D origin = a.mapPoint;
    around.GetSpriteOrigin(origin);
    // The footprint is relative to its owner, so it is shifted to the sprite origin of the other:
    // min (-10,-5) and max (10,5) at origin (200,100) become a box from (190,95) to (210,105). The
    // grid then pushes this box clear of obstacles.
    const VXGeoBoundingBox2D own = w.footprint;
    VXGeoBoundingBox2D box(origin.x + own.min.x, origin.y + own.min.y, origin.x + own.max.x, origin.y + own.max.y);
    TFFastFindGrid* levelGrid = grid ? grid : TFFastFindGrid::GetInstance();
    const bool free = own.IsValid() && levelGrid && levelGrid->ExtractBoxFromObstaclesToward(box, toward, w.layer);
    // Nothing moves yet: the target is stored and flagged as pending. If no free box is found, the
    // other actor's own map point serves as the target.
    who.moveTarget2D = free ? box.GetCenter() : a.mapPoint;
    who.moveTo2DPending = 1;
}

void TFElementActorPC::LandClimbJump(const VXGeoVector3D& point)
{
    const TFJumpLine* line = ClimbLine(currentElement);
    const TFJumpLine* landing = line ? line->partner : nullptr;
    TFPositionInterface& p = GetPlacement();
    // Layer and sector change before the position, so that the new point is validated in the area
    // landed on and not in the one left behind. Without a landing line just the position changes.
    if (landing)
        SetSector(landing->layer, JumpLineArea(landing));
    p.SetWorldPoint(point);
    p.ValidateBoundingBox();
    if (TFSectorMotionArea* area = landing ? JumpLineArea(landing) : nullptr)
        p.SetCarrierAndGround(area->GetFloorAt(landing->GetMiddle()));
    // Previous and current point are made equal, so the jump leaves no leftover step between them.
    previousMapPoint = p.mapPoint;
    p.Validate();
    if (sprite)
        sprite->SetDepthNextTo(nullptr, 0);
}

// Plays the climbs that begin and end on the ground. Up and down climbs end crouched, steps over
// end standing, and each start animation leaves the PC falling once it ends, ready for the jump
// order queued after it.
u32 TFElementActorPC::Climb(TFOrder* order, bool first)
{
    const u32 code = order->code;
    TFPositionInterface& p = GetPlacement();
    if (first && (code == AnimClimbUpStart || code == AnimClimbDownStart || code == AnimStepOverStart ||
                  code == AnimStepOverFightStart))
    {
        // A climb that can no longer be done stops before the interface hears of it.
        if (!currentElement || !IsInteractionValid(currentElement, 1))
            return OrderStop;
        FaceAcrossClimbPlace(currentElement);
        TellInterface(BtnCommitAction, this);
        // Flags left over from an earlier climb would otherwise count for this one; RideLifter
        // clears them too when the climb starts from a lifter.
        climbFlags[0] = climbFlags[1] = climbFlags[2] = 0;
    }
    TFOrder* next = currentElement ? GetSecondOrder(currentElement) : nullptr;
    u32 result = OrderAdvance;
    switch (code)
    {
    case AnimClimbUpStart:
        p.TurnTowardTarget();
        result = PlayOrder(order, AnimClimbUpStart);
        if (result == kClimbEnded)
            SetPostureAndActionState(PostureFalling, StateMoving);
        return result;
    case AnimClimbUpEnd:
        p.TurnTowardTarget();
        result = sprite ? static_cast<u32>(sprite->PlayMovingAnimation(*order, next, 27, 5, 1.0f, 0, 0)) : u32{OrderAdvance};
        if (result == kClimbDone)
        {
            // The upward jump ends 60 units below the landing, and this makes up the difference:
            // for a landing at 200 the jump stops at 140, and the pull over the edge brings the PC
            // to 200. Both numbers must change together.
            VXGeoVector3D up = p.worldPoint;
            up.z += 60.0f;
            p.SetWorldPoint(up);
            p.Validate();
            sprite->SetDepthNextTo(nullptr, 0);
        }
        else if (result == kClimbStarted)
            SetPostureAndActionState(PostureCrouched, StateRelaxed);
        else if (result == kClimbEnded)
        {
            EndClimbBelow();
            climbFlags[1] = 1;
        }
        return result;
    case AnimClimbDownStart:
        p.TurnTowardTarget();
        result = PlayOrder(order, AnimClimbDownStart);
        if (result == kClimbDone)
        {
            // Lowers the PC over the edge at the action frame, so that the jump down starts from
            // 50 units below the ledge.
            VXGeoVector3D down = p.worldPoint;
            down.z -= 50.0f;
            p.SetWorldPoint(down);
            p.Validate();
        }
        else if (result == kClimbEnded)
            SetPostureAndActionState(PostureFalling, StateMoving);
        return result;
    case AnimClimbDownEnd:
        p.TurnTowardTarget();
        result = PlayOrder(order, AnimClimbDownEnd);
        if (result == kClimbStarted)
            SetPostureAndActionState(PostureCrouched, StateRelaxed);
        else if (result == kClimbEnded)
            EndClimbBelow();
        return result;
    case AnimStepOverStart:
    case AnimStepOverFightStart:
        p.TurnTowardTarget();
        result = sprite ? static_cast<u32>(sprite->PlayMovingAnimation(*order, next, code, 5, 1.0f, 0, 0)) : u32{OrderAdvance};
        // The fighting variant keeps a fight state through the move, in step with AddClimbOrders,
        // which leaves the links to opponents in place for it.
        if (result == kClimbEnded)
            SetPostureAndActionState(PostureFalling,
                                     code == AnimStepOverFightStart ? StateFightMoving : StateMoving);
        return result;
    case AnimStepOverEnd:
    case AnimStepOverFightEnd:
        p.TurnTowardTarget();
        result = PlayOrder(order, code);
        if (result == kClimbStarted)
            SetPostureAndActionState(PostureStanding,
                                     code == AnimStepOverFightEnd ? StateFight : StateRelaxed);
        else if (result == kClimbEnded)
        {
            EndClimbBelow();
            if (code == AnimStepOverFightEnd && !links.empty())
            {
                // Only the first linked opponent is looked at. If he stands on another carrier
                // than the one the PC has landed on, the distance between the fighters has to be
                // set anew.
                const TFElementActorHuman* opponent = links.front().opponent;
                if (opponent && opponent->GetPlacement().carrier != p.carrier)
                    AdjustFightDistance();
            }
            climbFlags[1] = 1;
        }
        return result;
    // The jump orders queued between a start and an end have no case here.
    default:
        return OrderAdvance;
    }
}

// Plays the lifter's side. heldActor is read again on each call, since the climber may have left
// in the meantime; it is null while nobody is being held.
u32 TFElementActorPC::Lift(TFOrder* order, bool first)
{
    const u32 code = order->code;
    TFPositionInterface& p = GetPlacement();
    auto* climber = dynamic_cast<TFElementActorHuman*>(heldActor);
    // Asked on the first call of an order only: once the animation is running, a change in the
    // element no longer breaks it off here.
    auto fresh = [this] { return currentElement && IsInteractionValid(currentElement, 1); };
    u32 result = OrderAdvance;
    switch (code)
    {
    case AnimBraceToLift:
        if (first && !fresh())
            return OrderAdvance;
        result = PlayOrder(order, AnimBraceToLift);
        // Braced only at the action frame: a climber cannot step on a lifter still bending down.
        if (result == kClimbDone)
        {
            SetPostureAndActionState(PostureBraced, StateRelaxed);
            TellInterface(BtnSetPendingAction, this, kHelpToClimbMode);
        }
        return result;
    case AnimBraced:
        p.TurnTowardTarget();
        if (PlayOrder(order, AnimBraced) == kClimbStarted)
            SetPostureAndActionState(PostureBraced, StateRelaxed);
        // A resting pose reports running whatever the animation says, so it lasts until another
        // order takes its place.
        return OrderRunning;
    case AnimLetDown:
        if (first && !fresh())
            return OrderAdvance;
        result = PlayOrder(order, AnimLetDown);
        if (result == kClimbDone)
        {
            SetPostureAndActionState(PostureStanding, StateRelaxed);
            TellInterface(BtnCancelPendingAction, this, kHelpToClimbMode);
        }
        return result;
    case AnimLetClimberGo:
        if (climber)
        {
            // Done on the first call only, or the climber's idle element would be launched again
            // on every call. The facing below is renewed each time, so the climber keeps looking
            // at the lifter while the lifter turns.
            if (first)
                climber->LaunchIdleElement();
            TFPositionInterface& c = climber->GetPlacement();
            c.direction = c.targetDirection = TurnedBy(p.direction, -8);
        }
        p.TurnTowardTarget();
        if (PlayOrder(order, AnimLetClimberGo) == kClimbStarted)
            SetPostureAndActionState(PostureDragging, StateRelaxed);
        return OrderRunning;
    case AnimLetClimberDown:
        if (climber)
        {
            if (first)
                climber->Hold();
            climber->GetPlacement().targetDirection = TurnedBy(p.direction, -8);
            SetPostureAndActionState(PostureBraced, StateRelaxed);
        }
        p.TurnTowardTarget();
        result = PlayOrder(order, AnimLetClimberDown);
        // The frame is locked after this PC's own animation has been played, as in the paired
        // moves of RideLifter.
        if (climber)
            LockFrameOf(*climber, 129);
        if (result == kClimbDone && climber)
            climber->SetPostureAndActionState(PostureStanding, StateRelaxed);
        if (result == kClimbEnded && climber)
        {
            // The climber gets its place and posture while the two are still tied; then both ends
            // of the tie are cut, the climber's carrier and this PC's heldActor. Leaving one set
            // would let later orders act on a partner who is gone.
            MoveToFreePlaceBeside(*climber, *this, p.mapPoint);
            climber->SetPostureAndActionState(PostureStanding, StateRelaxed);
            climber->LaunchIdleElement();
            climber->SetCarrier(nullptr);
            heldActor = nullptr;
        }
        return result;
    case AnimStraightenUp:
        p.TurnTowardTarget();
        result = PlayOrder(order, AnimStraightenUp);
        if (result == kClimbEnded)
        {
            SetPostureAndActionState(PostureStanding, StateRelaxed);
            LaunchIdleElement();
            TFEngine* engine = TFEngine::GetInstance();
            // A selected PC has its pending action cancelled through the interface; for one
            // outside the selection the action is reset directly.
            if (engine && engine->selection.Find(this, 1) != -1)
                TellInterface(BtnCancelPendingAction, this, kHelpToClimbMode);
            else
                SelectAction(0);
        }
        return result;
    default:
        return OrderAdvance;
    }
}

// Plays the climber's side. The lifter comes from the order's target on the first call of stepping
// on, and from carrier after that, so carrier must stay set until the climber is off.
u32 TFElementActorPC::RideLifter(TFOrder* order, bool first)
{
    const u32 code = order->code;
    TFPositionInterface& p = GetPlacement();
    TFElementActorHuman* lifter = carrier;
    switch (code)
    {
    case AnimClimbOnLifter:
    {
        if (first)
        {
            lifter = dynamic_cast<TFElementActorHuman*>(order->target);
            auto* lifterPC = dynamic_cast<TFElementActorPC*>(lifter);
            if (!lifterPC || !currentElement || !IsInteractionValid(currentElement, 1))
                return OrderAdvance;
            lifterPC->heldActor = this;
            SetCarrier(lifter);
            TFPositionInterface& l = lifter->GetPlacement();
            // Has to be worked out before the climber is moved onto the lifter's map point below,
            // since afterwards the two points coincide and give no direction. If they coincide
            // already, the lifter keeps its facing.
            const VXGeoVector2D toClimber(p.mapPoint.x - l.mapPoint.x, p.mapPoint.y - l.mapPoint.y);
            if (toClimber.x != 0.0f || toClimber.y != 0.0f)
                l.direction = l.targetDirection = toClimber.GetDirection16(0.57357645f);
            SetPostureAndActionState(PostureOnLifter, StateRelaxed);
            lifter->SetPostureAndActionState(PostureDragging, StateRelaxed);
            p.SetMapPoint(lifter->GetPlacement().mapPoint);
            p.Validate();
            lifter->Hold();
        }
        if (!lifter)
            return OrderAdvance;
        p.targetDirection = TurnedBy(lifter->GetPlacement().direction, -8);
        p.TurnTowardTarget();
        const u32 result = PlayOrder(order, AnimClimbOnLifter);
        LockFrameOf(*lifter, 183);
        if (sprite && lifter->GetSprite())
            sprite->SetDepthNextTo(lifter->GetSprite(), 0);
        if (result == kClimbEnded)
            lifter->LaunchIdleElement();
        return result;
    }
    case AnimOnLifter:
    {
        if (!lifter)
            return OrderAdvance;
        // Sets the facing at once, without turning step by step; +8 here and -8 elsewhere are the
        // same half turn.
        p.direction = p.targetDirection = TurnedBy(lifter->GetPlacement().direction, 8);
        const u32 result = PlayOrder(order, AnimOnLifter);
        if (sprite && lifter->GetSprite())
            sprite->SetDepthNextTo(lifter->GetSprite(), 0);
        if (result == kClimbStarted)
            SetPostureAndActionState(PostureOnLifter, StateRelaxed);
        return OrderRunning;
    }
    case AnimGetOffLifter:
    {
        if (!lifter)
            return OrderAdvance;
        if (first)
            lifter->Hold();
        const u32 result = PlayOrder(order, AnimGetOffLifter);
        LockFrameOf(*lifter, 200);
        if (sprite && lifter->GetSprite())
            sprite->SetDepthNextTo(lifter->GetSprite(), 0);
        if (result == kClimbEnded)
        {
            SetPostureAndActionState(PostureStanding, StateRelaxed);
            // Back to braced, not standing, so that the lifter can be climbed again.
            lifter->SetPostureAndActionState(PostureBraced, StateRelaxed);
            // The lifter's placement, but the climber keeps its own facing and point.
            const u16 facing = p.direction, target = p.targetDirection;
            const VXGeoPoint2D here = p.mapPoint;
            // Brings over the lifter's placement, such as the layer that MoveToFreePlaceBeside
            // searches on, and so has to come before it. The climber's facing and point would be
            // overwritten, hence the copies taken above.
            CopyPlacement(*lifter, false);
            p.direction = facing;
            p.targetDirection = target;
            p.SetMapPoint(here);
            p.ValidateBoundingBox();
            MoveToFreePlaceBeside(*this, *lifter, here);
            lifter->LaunchIdleElement();
            if (auto* lifterPC = dynamic_cast<TFElementActorPC*>(lifter))
                lifterPC->heldActor = nullptr;
            carrier = nullptr;
        }
        return result;
    }
    case AnimClimbUpFromLifter:
    case AnimStepOverFromLifter:
    {
        if (first)
        {
            if (!currentElement || !IsInteractionValid(currentElement, 1))
                return OrderStop;
            // The tie is cut on the first call, so on later calls lifter is null; unlike the other
            // cases, this one must not give up because of that.
            if (lifter)
            {
                lifter->LaunchIdleElement();
                if (auto* lifterPC = dynamic_cast<TFElementActorPC*>(lifter))
                    lifterPC->heldActor = nullptr;
                // The lifter stands up once the climber is off.
                if (TFSequenceManager* manager = Manager())
                    manager->LaunchElement(new TFSequenceElement(1, ActionLetDown, lifter));
            }
            carrier = nullptr;
            climbFlags[0] = climbFlags[1] = climbFlags[2] = 0;
            // This order stands in for the usual start animation, so the preparation Climb does
            // there, clearing the flags and facing across the line, is repeated here.
            FaceAcrossClimbPlace(currentElement);
        }
        p.TurnTowardTarget();
        const u32 result = PlayOrder(order, code);
        if (result == kClimbStarted)
            SetPostureAndActionState(PostureFalling, StateMoving);
        else if (result == kClimbEnded)
        {
            // Raises the PC by 40 units from the lifter's hands through a pending move, which
            // gives the following jump its starting height.
            moveTarget3D = p.worldPoint;
            moveTarget3D.z += 40.0f;
            moveTo3DPending = 1;
        }
        return result;
    }
    default:
        return OrderAdvance;
    }
}

// Chooses between a real climb and a step over the line. Without a line or a partner to land on,
// the element is cancelled and no orders are added.
void TFElementActorPC::AddClimbOrders(TFSequenceElement* element)
{
    const TFJumpLine* line = ClimbLine(element);
    const TFJumpLine* landing = line ? line->partner : nullptr;
    if (!line || !landing)
    {
        EndElement(element, ElementStateCancelled);
        return;
    }
    const float value = ClimbHeight(line);
    // A PC on a lifter already stands higher, so more counts as a step: a rise of 80 is a climb
    // from the ground (80 >= 60) but a step over from a lifter (80 < 100).
    const float threshold = posture == PostureOnLifter ? 100.0f : 60.0f;
    const TFSectorMotionArea* landingArea = JumpLineArea(landing);
    const bool locked = landingArea && landingArea->animationLock;
    const VXGeoPoint2D lineMiddle = line->GetMiddle();
    const VXGeoPoint2D landingMiddle = landing->GetMiddle();
    auto to = [&](u32 code, const VXGeoPoint2D& point)
    {
        TFOrder* order = AddHumanOrder(element, code);
        if (order)
            order->point = point;
        return order;
    };
    auto at = [&](u32 code, const VXGeoVector3D& point)
    {
        TFOrder* order = AddHumanOrder(element, code);
        if (order)
            order->point3D = point;
        return order;
    };
    auto standUp = [&]
    {
        // Climbs finish crouched, so a PC that was upright is brought back up, unless the landing
        // area's animationLock keeps it down. Posture is the one held at planning time, before any
        // of these orders run.
        if (posture != PostureCrouched && !locked)
            AddHumanOrder(element, AnimStandUp);
    };
    // 15 units short of the line, toward where the PC stands, and the landing beyond it.
    VXGeoVector2D toLanding(landingMiddle.x - lineMiddle.x, landingMiddle.y - lineMiddle.y);
    const float gap = toLanding.GetLength(1.0f);
    if (gap > 0.0f)
        toLanding = VXGeoVector2D(toLanding.x / gap, toLanding.y / gap);
    // With the line's middle at (100,100) and the landing's at (100,160), the unit vector is (0,1)
    // and the point is (100,85). When the two middles coincide, the vector stays zero and the
    // point is the line's middle itself.
    const VXGeoPoint2D before(lineMiddle.x - toLanding.x * 15.0f, lineMiddle.y - toLanding.y * 15.0f);
    const float landingHeight = landing->firstHeight;
    // A line with pairFlag set is stepped over whatever its height.
    if (!line->pairFlag && std::fabs(value) >= threshold)
    {
        // A real climb ends the fight, while a step over carries it along.
        if (!links.empty())
            ReleaseLinks();
        if (value <= 0.0f)
        {
            if (posture != PostureCrouched)
                AddHumanOrder(element, AnimCrouch);
            to(AnimClimbDownStart, before);
            at(AnimClimbDownJump, OverFloor(landingMiddle, landingHeight, landingHeight));
            AddHumanOrder(element, AnimClimbDownEnd);
            standUp();
        }
        else
        {
            AddHumanOrder(element, posture == PostureCrouched   ? AnimStandUp
                                   : posture == PostureOnLifter ? AnimClimbUpFromLifter
                                                                : AnimClimbUpStart);
            // Only z is lowered, not the floor: for a landing drawn at y 300 on a floor of 200,
            // the target is world y 500 at z 140, drawn 60 lower on the screen at 360, until
            // AnimClimbUpEnd lifts the PC into place.
            at(AnimClimbUpJump, OverFloor(landingMiddle, landingHeight, landingHeight - 60.0f));
            to(AnimClimbUpEnd, landingMiddle);
            standUp();
        }
        return;
    }
    // A step along the line: to its start, over it and down on the landing.
    const VXGeoPoint2D start = line->segment.p1;
    // The fighting step has no crouching or standing up around it, whatever the posture or the
    // landing's lock.
    if (!links.empty())
    {
        to(AnimStepOverFightStart, start);
        at(AnimStepOverFightJump, OverFloor(landingMiddle, landingHeight, landingHeight));
        AddHumanOrder(element, AnimStepOverFightEnd);
        return;
    }
    if (posture == PostureCrouched)
    {
        AddHumanOrder(element, AnimStandUp);
        to(AnimStepOverStart, start);
    }
    else
        to(posture == PostureOnLifter ? AnimStepOverFromLifter : AnimStepOverStart, start);
    at(AnimStepOverJump, OverFloor(landingMiddle, landingHeight, landingHeight));
    AddHumanOrder(element, AnimStepOverEnd);
    // The reverse of the climbs: a step over ends standing, so a PC that began crouched, or lands
    // in a locked area, is put back into a crouch.
    if (posture == PostureCrouched || locked)
        AddHumanOrder(element, AnimCrouch);
}
