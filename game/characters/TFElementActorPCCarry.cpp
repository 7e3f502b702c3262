#include "game/characters/TFElementActorPC.h"

#include "game/characters/TFOrder.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFActionState.h"
#include "game/elements/TFOrderCode.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementDamage.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorKind.h"

#include <algorithm>

// Carrying and dragging a knocked-out or dead body. The body rides on the PC: each tick it takes
// the PC's map point and shows the carried pose on the PC's frame.

namespace
{

constexpr u32 kCarrySkill = 25;
constexpr u32 kBodyDone = TF_PLAY_FINISHED;
constexpr u32 kBodyStarted = TF_PLAY_STARTED;
constexpr u32 kBodyEnded = TF_PLAY_CYCLE_ENDED;
// How far ahead of its bearer a body is laid down.
constexpr float kLaidAhead = 18.0f;

u16 Turned(u16 direction, u32 by)
{
    return static_cast<u16>((direction + by) & 15);
}

// The body stands on the carrier's point, turned by `turn` from its facing, drawn beside it.
void RideOn(TFElementActorHuman& body, const TFElementActorPC& pc, u32 turn)
{
    TFPositionInterface& b = body.GetPlacement();
    const TFPositionInterface& p = pc.GetPlacement();
    b.SetMapPoint(p.mapPoint);
    b.direction = b.targetDirection = Turned(p.direction, turn);
    b.Validate();
    body.SyncFromSprite();
}

bool InBuilding(const TFElementActorPC& pc)
{
    const TFSector* sector = pc.GetPlacement().sector;
    return sector && (sector->kind & TF_SECTOR_BUILDING);
}

} // namespace

void TFElementActorPC::ShowBodyInside(TFElementActorHuman& body)
{
    // Inside a building only outlines show: the PC flashes again and the body's outline fades in.
    if (!InBuilding(*this))
        return;
    selectionFlashStarted = 0;
    silhouette.fading = 1;
    body.SetTimedMark(0, 2, 1, 1.0f);
}

void TFElementActorPC::LockFrameOf(TFElementActorHuman& other, u32 animation)
{
    TFSprite* mine = GetSprite();
    TFSprite* theirs = other.GetSprite();
    if (!mine || !theirs)
        return;
    const u16 direction = other.GetPlacement().direction & 15;
    theirs->SetAnimation(animation, direction);
    const u16 sequence = theirs->GetSequence();
    const u16 count = theirs->GetFrameCount(sequence);
    // Poses of different lengths: the body stays on its last frame rather than past it.
    const u16 frame = count > 0 ? std::min<u16>(mine->GetFrame(), static_cast<u16>(count - 1)) : 0;
    theirs->SetPlayPosition(sequence, frame, mine->GetTick());
    theirs->SetDepthNextTo(mine, 0);
    other.depth = theirs->GetDepth(); // the draw order reads the element's copy
}

u32 TFElementActorPC::CarryBody(TFOrder* order, bool first)
{
    const u32 code = order->code;
    const bool strong = HasSkill(kCarrySkill);
    // Without a running element there is nothing to check the body against.
    auto Valid = [this] { return currentElement && IsInteractionValid(currentElement, 1); };
    if (code == AnimPickUpBody && first)
    {
        auto* target = dynamic_cast<TFElementActorHuman*>(order->target);
        if (!target || !Valid())
            return OrderStop;
        heldActor = target;
        // A body lying dead on its back is put down dead on its side.
        heldActorState = target->GetPosture() == PostureDead ? 13 : target->GetPosture();
        target->SetCarrier(this);
        target->Hold();
        RideOn(*target, *this, 12);
        ShowBodyInside(*target);
    }
    auto* body = dynamic_cast<TFElementActorHuman*>(heldActor);
    if (code == AnimPutBodyDown && first)
    {
        const u32 action = GetCurrentActionCode();
        const bool valid = Valid();
        if (action == 50 || (!valid && action != 102))
        {
            ReleaseHeldActor(12, true);
            return OrderAdvance;
        }
        if (!valid)
            return OrderAdvance;
    }
    if (!body)
        return OrderStop;
    if (first && code != AnimPickUpBody)
        body->Hold();
    // Once the body is up (the PC bearing it, posture 11) the pick-up only finishes its animation.
    if (code == AnimPickUpBody && !first && posture != PostureCarrying && !Valid())
        return OrderStop;
    TFPositionInterface& p = GetPlacement();
    u32 result = OrderAdvance;
    switch (code)
    {
    case AnimPickUpBody:
        result = PlayOrder(order, AnimPickUpBody);
        LockFrameOf(*body, strong ? 118 : 120);
        if (result == kBodyDone)
        {
            SetPostureAndActionState(PostureCarrying, StateRelaxed);
            body->SetPostureAndActionState(PostureCarried, StateRelaxed);
        }
        return result;
    case AnimHoldBody:
        result = PlayOrder(order, AnimHoldBody);
        LockFrameOf(*body, strong ? 119 : 121);
        if (result == kBodyStarted)
        {
            SetPostureAndActionState(PostureCarrying, StateRelaxed);
            body->SetPostureAndActionState(PostureCarried, StateRelaxed);
        }
        return OrderRunning;
    case AnimCarryBody:
    {
        TFSequenceElement* running = currentElement;
        auto* walk = AsMovement(running);
        if (walk && (walk->flags & 0x4))
            result = PlayActionAnimation(order, GetSecondOrder(running), 187, 1);
        else if (sprite)
        {
            p.TurnTowardTarget();
            result = sprite->PlayMovingAnimation(*order, GetSecondOrder(running), 187, 1,
                                                 running ? running->GetSpeedFactor() : 1.0f, 0, 0);
        }
        RideOn(*body, *this, 12);
        LockFrameOf(*body, strong ? 119 : 121);
        if (result == kBodyStarted)
        {
            SetPostureAndActionState(PostureCarrying, StateMoving);
            body->SetPostureAndActionState(PostureCarried, StateRelaxed);
        }
        else if (result == kBodyEnded)
            SetPostureAndActionState(PostureCarrying, StateRelaxed);
        return result;
    }
    case AnimPutBodyDown:
        if (first)
        {
            body->GetPlacement().direction = body->GetPlacement().targetDirection = Turned(p.direction, 12);
            ShowBodyInside(*body);
        }
        result = PlayOrder(order, AnimPutBodyDown);
        LockFrameOf(*body, strong ? 178 : 179);
        if (result == kBodyEnded)
            ReleaseHeldActor(12, InBuilding(*this));
        return result;
    default:
        return OrderAdvance;
    }
}

u32 TFElementActorPC::DragBody(TFOrder* order, bool first)
{
    auto* body = dynamic_cast<TFElementActorHuman*>(heldActor);
    if (!body)
        return OrderStop;
    if (first)
    {
        body->Hold();
        body->GetSprite()->SetAnimation(130, body->GetPlacement().direction & 15);
        body->GetSprite()->HoldFrame(0);
    }
    TFSequenceElement* running = currentElement;
    auto* walk = AsMovement(running);
    u32 result = OrderAdvance;
    if (walk && (walk->flags & 0x4))
        result = PlayActionAnimation(order, GetSecondOrder(running), 201, 1);
    else if (sprite)
    {
        GetPlacement().TurnTowardTarget();
        result = sprite->PlayMovingAnimation(*order, GetSecondOrder(running), 201, 1,
                                             running ? running->GetSpeedFactor() : 1.0f, 0, 0);
    }
    RideOn(*body, *this, 8);
    body->GetSprite()->SetAnimation(130, body->GetPlacement().direction & 15);
    body->GetSprite()->SetDepthNextTo(GetSprite(), 0);
    // Under a ceiling too low for the bearer the dragged body takes a knock and the drag stops.
    if (!HasHeadroom())
    {
        if (TFSequenceManager* manager = Manager())
            manager->LaunchElement(new TFSequenceElementDamage(1, ActionStrongHit, body, nullptr));
        return OrderStop;
    }
    if (result == kBodyStarted)
        SetPostureAndActionState(PostureDragging, StateMoving);
    else if (result == kBodyEnded)
        SetPostureAndActionState(PostureDragging, StateRelaxed);
    return result;
}

void TFElementActorPC::AddStrongHitOrders(TFSequenceElement* element)
{
    if (TakeHitOrders(element))
        TFElementActorHuman::AddStrongHitOrders(element);
}

void TFElementActorPC::AddHitOrders(TFSequenceElement* element)
{
    if (TakeHitOrders(element))
        TFElementActorHuman::AddHitOrders(element);
}

void TFElementActorPC::AddBlowOrders(TFSequenceElementDamage* element)
{
    if (TakeHitOrders(element))
        TFElementActorHuman::AddBlowOrders(element);
}

void TFElementActorPC::AddThrustOrders(TFSequenceElementDamage* element, u32 result)
{
    if (TakeHitOrders(element))
        TFElementActorHuman::AddThrustOrders(element, result);
}

void TFElementActorPC::AddSwordHitOrders(TFSequenceElementDamage* element, u32 result)
{
    if (TakeHitOrders(element))
        TFElementActorHuman::AddSwordHitOrders(element, result);
}

bool TFElementActorPC::TakeHitOrders(TFSequenceElement* element)
{
    if (posture == PostureCarrying)
        ReleaseHeldActor(12, true);
    if (posture < 14 || posture > 16)
        return true;
    EndCarryPosture(element);
    return false;
}

void TFElementActorPC::EndCarryPosture(TFSequenceElement* element)
{
    TFSequenceManager* manager = Manager();
    if (posture == PostureBraced || posture == PostureDragging)
    {
        AddHumanOrder(element, AnimFallLying);
        auto* held = dynamic_cast<TFElementActorHuman*>(heldActor);
        if (held && manager)
        {
            auto* letGo = new TFSequenceElement(1, ActionCarriedNoMore, held);
            held->AddRecoilOrder(letGo);
            manager->LaunchElement(letGo);
        }
        // Whoever was held is let go: a climber drops by its own action 45 (which needs its
        // carrier still known), a dragged body stays where it lies. Kept linked, the held one
        // would follow the fallen PC from sector to sector and a knocked-out body could not wake.
        if (held && held->carrier == this && held->GetPosture() != PostureOnLifter)
            held->carrier = nullptr;
        heldActor = nullptr;
    }
    else if (posture == PostureOnLifter)
    {
        TFOrder* off = AddHumanOrder(element, AnimFallFromLedge);
        if (off && carrier)
            off->point3D = carrier->GetPlacement().worldPoint;
        element->priority = 0;
        if (carrier && manager)
            manager->LaunchElement(new TFSequenceElement(1, ActionCarriedNoMore, carrier));
        if (auto* lifter = dynamic_cast<TFElementActorPC*>(carrier))
            lifter->heldActor = nullptr;
        carrier = nullptr;
    }
    AddRecoilOrder(element);
}

void TFElementActorPC::SetSector(u16 newLayer, TFSector* sector)
{
    TFElementActorHuman::SetSector(newLayer, sector);
    if (auto* held = dynamic_cast<TFElementActorHuman*>(heldActor); held && held != this)
        held->SetSector(newLayer, sector);
}

void TFElementActorPC::ReleaseHeldActor(u32 turn, bool inPlace)
{
    auto* body = dynamic_cast<TFElementActorHuman*>(heldActor);
    if (!body)
    {
        heldActor = nullptr;
        return;
    }
    TFPositionInterface& p = GetPlacement();
    TFPositionInterface& b = body->GetPlacement();
    b.SetCarrier(p.carrier);
    body->SetSector(p.layer, p.sector);
    if (inPlace)
    {
        b.SetMapPoint(p.mapPoint);
        b.Validate();
        body->GetSprite()->SetDepthNextTo(nullptr, 0);
    }
    else
    {
        // Laid at the PC's feet, just ahead of it, on the nearest free place toward it; else on
        // the PC's own point. (On the PC's own point the body would lie under its feet.)
        const VXGeoBoundingBox2D own = b.footprint;
        VXGeoVector2D ahead;
        GetFacingVector(ahead);
        const VXGeoPoint2D at = p.mapPoint + ahead * kLaidAhead;
        VXGeoBoundingBox2D box(at.x + own.min.x, at.y + own.min.y, at.x + own.max.x, at.y + own.max.y);
        TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
        const bool free = own.IsValid() && grid && grid->ExtractBoxFromObstaclesToward(box, p.mapPoint, p.layer);
        body->moveTarget2D = free ? box.GetCenter() : p.mapPoint;
        body->moveTo2DPending = 1;
    }
    b.direction = b.targetDirection = Turned(p.direction, turn);
    body->SetPostureAndActionState(heldActorState, StateRelaxed);
    SetPostureAndActionState(PostureStanding, StateRelaxed);
    body->LaunchIdleElement();
    // Laid down inside a building, a body shows its outline for a moment and stays on the map.
    if (inPlace && p.sector && (p.sector->kind & TF_SECTOR_BUILDING) && (body->IsDead() || body->knockedOut))
    {
        body->SetTimedMark(0, 2, 1, 1.0f);
        body->inWorld = 1;
    }
    // Not through SetCarrier: that would turn the body back to the PC's facing, undoing the offset
    // it was laid down at.
    body->carrier = nullptr;
    heldActor = nullptr;
}

bool TFElementActorPC::StartAfterimage(const VXGeoPoint2D& point, u16 frames)
{
    const bool running = afterimageCount > 0;
    const VXGeoPoint2D here = GetPlacement().mapPoint;
    if (afterimagePoint.x != here.x || afterimagePoint.y != here.y)
    {
        afterimagePoint = point;
        afterimageCount = afterimageLength = frames;
    }
    return running;
}

bool TFElementActorPC::StepAfterimage(u16& imageAlpha, u16& pcAlpha)
{
    if (afterimageCount == 0 || afterimageLength == 0)
        return false;
    imageAlpha = static_cast<u16>(afterimageCount * 100u / afterimageLength);
    --afterimageCount;
    pcAlpha = static_cast<u16>(100u - afterimageCount * 100u / afterimageLength);
    return true;
}
