// Player control: the engine's side of the messenger (key commands, pointer messages and the
// interface's commands), the hover pick, the selection and the map cursor.

#include "game/characters/TFPCAction.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFActionState.h"
#include "game/elements/TFHitTestMode.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFEngine.h"

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXMouseCursor.h"
#include "VXLibNG/VXThreadedInput.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFNoiseRecord.h"
#include "game/characters/TFOrder.h"
#include "game/elements/TFElement.h"
#include "game/elements/TFElementProjectile.h"
#include "game/engine/TFTitbit.h"
#include "game/sound/TFSound.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFCommandMessage.h"
#include "game/start/TFMessenger.h"
#include "game/start/TFPointerMessage.h"
#include "game/world/TFDoor.h"
#include "game/world/TFJumpLine.h"
#include "game/world/TFJumpZone.h"
#include "game/world/TFPassageUser.h"
#include "game/world/TFPatch.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorDoor.h"
#include "game/world/TFSectorKind.h"
#include "game/world/TFSectorLift.h"
#include "game/world/TFSectorMotionArea.h"
#include "game/world/TFSectorPatch.h"

#include <algorithm>
#include <cmath>

namespace
{

// The map's foreshortening of y when an actor turns toward a point on the screen.
constexpr float kFacingYScale = 0.57357645f;

// Interface commands whose argument must name a PC when it names anything.
bool NeedsPC(u32 code)
{
    // Only a nonzero argument is held to this list. ProcessMessage lets argument 0 through for
    // these codes too, and several of them then act on the selection or on every PC.
    switch (code)
    {
    case BtnLaunchSlotAction:
    case BtnCancelSlotAction:
    case BtnCancelAllSlotActions:
    case BtnSlotActionHover:
    case BtnCharacterUnavailable:
    case BtnSelectOnly:
    case BtnSelectOnlyCentred:
    case BtnSelectAdd:
    case BtnSelectAddCentred:
    case BtnDeselect:
    case BtnSetPendingAction:
    case BtnCancelPendingAction:
    case BtnCommitAction:
    case BtnActionDone:
    case BtnPortraitSignal:
    case BtnTickNotice:
        return true;
    default:
        return false;
    }
}

// Interface commands whose value is an action slot.
bool TakesSlot(u32 code)
{
    // BtnCancelAllSlotActions is left out because it carries no slot: its handler walks slots 0 to
    // 2 itself.
    return code == BtnLaunchSlotAction || code == BtnCancelSlotAction || code == BtnSlotActionsCleared ||
           code == BtnSlotActionHover;
}

// The low bits of kind nest, and a wider mask names a narrower class: 7 tells a human, 15 a PC or
// an NPC, 31 a civilian among the NPCs. Null is accepted here and is no PC.
bool IsPC(const TFElement* e)
{
    return e && (e->kind & 15) == ElementPC;
}

// Unlike IsPC this reads kind straight away, so the caller must hold an element.
bool IsHuman(const TFElement* e)
{
    return (e->kind & 7) == ElementHuman;
}

// The pointer is handed on unchecked. Callers test the sector for null first, as IsBlockedSector
// does through the order of its conditions.
bool IsStateBlocked(const TFSector* s)
{
    return TFSectorLift::IsOrderBlocking(s);
}

bool IsBlockedSector(const TFSector* s)
{
    return s && ((s->kind & TF_SECTOR_BUILDING) || IsStateBlocked(s));
}

} // namespace

// --- Handles and the services' queries -------------------------------------------------------------

TFElement* TFEngine::ElementFromHandle(u32 handle) const
{
    // Handle 0 is the messages' way of saying "no element", so it must never be matched against
    // the list. A handle whose element has left allElements finds nothing either, so callers have
    // to expect null.
    if (handle == 0)
        return nullptr;
    for (TFElement* element : allElements.items)
        if (element->GetHandle() == handle)
            return element;
    return nullptr;
}

u32 TFEngine::GetSelectedHandle(u32 index)
{
    // The unsigned comparison comes before the cast, so a large index cannot turn into a negative
    // position. Past the end the answer is 0, the same value that stands for no element.
    if (index >= static_cast<u32>(selection.GetCount()))
        return 0;
    return (*selection.GetAt(static_cast<i32>(index)))->GetHandle();
}

bool TFEngine::IsSelectedHandle(u32 handle)
{
    for (TFElement* actor : selection)
        if (actor->GetHandle() == handle)
            return true;
    return false;
}

u32 TFEngine::GetPCHandle(u32 index) const
{
    return index < pcs.Size() ? pcs[index]->GetHandle() : 0;
}

bool TFEngine::IsSelectablePCHandle(u32 handle)
{
    // An unknown handle gives null, which IsPC refuses, so IsSelectable is only asked about a real
    // PC.
    TFElement* pc = ElementFromHandle(handle);
    return IsPC(pc) && controlCalls->IsSelectable(pc);
}

// --- Messages ----------------------------------------------------------------------------------------

void TFEngine::ProcessMessage(TFMessage& message)
{
    TFMessenger& m = *messenger;
    if (auto* command = dynamic_cast<TFCommandMessage*>(&message); command && message.Is(TFMessageKind::Command))
    {
        switch (command->code)
        {
        case CmdScrollDown:
            ScrollDown();
            break;
        case CmdScrollUp:
            ScrollUp();
            break;
        case CmdScrollRight:
            ScrollRight();
            break;
        case CmdScrollLeft:
            ScrollLeft();
            break;
        case CmdZoomIn:
            RequestZoomIn(command->value);
            break;
        case CmdZoomOut:
            RequestZoomOut(command->value);
            break;
        case CmdAddModifierDown:
        case CmdAddModifierUp:
            // HoverPick searches differently while addModifier is set, so pressing or releasing
            // the key can change the hovered sector without any pointer movement. The pick is
            // therefore redone before the cursor that depends on it.
            if (pickUnderCursor)
            {
                VXGeoPoint2D p;
                ScreenToMap(p);
                HoverPick(p);
                UpdateCursor(p);
            }
            break;
        case CmdSuspendActionDown:
            for (TFElement* actor : selection)
                controlCalls->PendingToSelected(actor);
            break;
        case CmdPointerOverInterface:
            // While this is 0, pointer messages stop before the map pick and StartInputFrame
            // leaves the cursor alone. EndInputFrame sets it back to 1, so the interface has to
            // send the command again in each frame it holds the pointer.
            pickUnderCursor = 0;
            SendButton(BtnActorHoverEnd, nullptr);
            break;
        case CmdBlockPointer:
        {
            throwPreviewValid = 0;
            // The copy must be taken before BtnDeselect goes out, because handling that command
            // empties the selection. CmdUnblockPointer rebuilds the selection from this copy.
            savedSelection = selection;
            if (!selection.IsEmpty())
                SendButtonValue(BtnSetPendingAction, *selection.GetAt(0), 0);
            SendButton(BtnDeselect, nullptr);
            break;
        }
        case CmdUnblockPointer:
        {
            // Each actor comes back through BtnSelectAdd and so through SelectActors, which leaves
            // out a PC that has become unselectable meanwhile. The loop runs over a local copy, so
            // a change to savedSelection during the commands cannot disturb it.
            TFIndexedList<TFElement*> saved = savedSelection;
            for (TFElement* actor : saved)
                SendButton(BtnSelectAdd, actor);
            break;
        }
        case CmdLeaveMission:
            EndMission();
            break;
        case CmdWidgetValue:
            // A widget names an action: the PCs that can do it light up.
            HighlightPCsWithAction(command->value);
            break;
        case CmdResetInput:
            dragPrimary = dragSecondary = dragStarted = 0;
            holdSuppressed = clickConsumed = 0;
            break;
        default:
            break;
        }
        return;
    }
    if (auto* ptr = dynamic_cast<TFPointerMessage*>(&message); ptr && message.Is(TFMessageKind::Pointer))
    {
        if (ptr->code != PtrMove && ptr->code != PtrButtons)
            return;
        // While the pointer is over the interface (until the frame ends) the map takes no part.
        if (!pickUnderCursor)
            return;
        // A double click acts where the first click was (the messenger put the point back).
        pointer = (ptr->code == PtrButtons && (ptr->value & VXMOUSE_LEFT_DOUBLE_CLICK)) ? m.cursorPos
                                                                                        : ptr->position;
        // The pointer member has to be set before this, since ScreenToMap is given no screen
        // point, only p to fill. The hover pick then comes before the button handling, so a click
        // meets the sector under its own point and not the one of the last move.
        VXGeoPoint2D p;
        ScreenToMap(p);
        HoverPick(p);
        if (ptr->code != PtrButtons)
            return;
        // Left and right are masked apart and handled one after the other, so a single message can
        // carry a click of one button while the other is held.
        const u32 left = ptr->value & VXMOUSE_LEFT_ANY, right = ptr->value & VXMOUSE_RIGHT_ANY;
        if (left == VXMOUSE_LEFT_CLICK)
            OnLeftClick();
        else if (left == VXMOUSE_LEFT_DOUBLE_CLICK)
            OnLeftDoubleClick();
        else if (left == VXMOUSE_LEFT_HELD)
            OnLeftHeld();
        if (right == VXMOUSE_RIGHT_CLICK || right == VXMOUSE_RIGHT_DOUBLE_CLICK)
        {
            // With either of these modes on, a right click only leaves pick mode or drops the
            // picked actor. It never reaches OnRightClick, so the selected PCs get no order from
            // it.
            if (m.selectModifier || m.pickMode)
            {
                if (m.pickMode)
                    SendCommand(CmdPickModeOff, 0);
                else
                    SelectActor(nullptr, true);
            }
            else
                OnRightClick();
        }
        else if (right == VXMOUSE_RIGHT_HELD && !IsSelectionStateSet())
            OnRightHeld();
        return;
    }
    auto* button = dynamic_cast<TFButtonMessage*>(&message);
    if (!button || !message.Is(TFMessageKind::Button))
        return;
    // Interface commands come from scripts too: an argument must name an element of the level
    // (a PC where one is needed) and a slot must be one of the three.
    TFElement* arg = ElementFromHandle(button->argument);
    // Argument 0 passes and leaves arg null, which the cases below read in their own way: all PCs,
    // the whole selection, or nothing to do. A nonzero argument that finds no element must be
    // dropped here, or it would be taken for that wider meaning.
    if (button->argument != 0 && (!arg || (NeedsPC(button->code) && !IsPC(arg))))
        return;
    // This test sees the full 32-bit value before the cases narrow it to 16 bits. A value of 65536
    // is refused here, whereas after the cast it would pass for slot 0.
    if (TakesSlot(button->code) && message.value > 2)
        return;
    const u32 value = message.value;
    auto forArgOrEveryPC = [&](auto step)
    {
        // No argument means every PC of the level, selected or not. BtnCommitAction and
        // BtnActionDone differ: without an argument they go through the selection only.
        if (arg)
            step(arg);
        else
            for (u32 i = 0; i < pcs.Size(); ++i)
                step(pcs[i]);
    };
    switch (button->code)
    {
    case BtnLaunchSlotAction:
    case BtnCancelSlotAction:
    {
        throwPreviewValid = 0;
        SendButtonValue(BtnGroupSlotOff, nullptr, 1);
        const bool launch = button->code == BtnLaunchSlotAction;
        // The flag is lowered first and raised again by each PC that really has an order in the
        // slot. Afterwards it tells whether at least one order was launched, and 0 means the slot
        // was empty for all the PCs asked. Cancelling leaves the flag as it was.
        if (launch)
            preparedOrdersLaunched = 0;
        const u16 slot = static_cast<u16>(value & 0xFFFF);
        forArgOrEveryPC(
            [&](TFElement* pc)
            {
                if (!controlCalls->HasSlotOrder(pc, slot))
                    return;
                if (launch)
                {
                    controlCalls->LaunchSlotOrder(pc, slot);
                    preparedOrdersLaunched = 1;
                }
                else
                    controlCalls->ClearSlotOrder(pc, slot);
            });
        break;
    }
    case BtnCancelAllSlotActions:
        throwPreviewValid = 0;
        SendButtonValue(BtnGroupSlotOff, nullptr, 1);
        forArgOrEveryPC(
            [&](TFElement* pc)
            {
                for (u16 slot = 0; slot < 3; ++slot)
                    if (controlCalls->HasSlotOrder(pc, slot))
                        controlCalls->ClearSlotOrder(pc, slot);
            });
        break;
    case BtnSlotActionsCleared:
        // The argument is ignored here: the prepared slot is removed for every PC.
        for (u32 i = 0; i < pcs.Size(); ++i)
            controlCalls->RemovePreparedSlot(pcs[i], static_cast<u16>(value));
        break;
    case BtnSlotActionHover:
        // The pointer over a slot button makes that slot's marks blink this frame.
        forArgOrEveryPC(
            [&](TFElement* pc)
            {
                if (const auto* actor = dynamic_cast<const TFElementActorPC*>(pc))
                    titbits.SetSlotHighlight(actor, static_cast<u16>(value), true);
            });
        break;
    case BtnCharacterUnavailable:
        // BtnDeselect is only sent when it would change something: the named PC must be selected,
        // or, with no PC named, the selection must hold someone.
        if (arg ? selection.Find(arg, 1) != -1 : !selection.IsEmpty())
            SendButton(BtnDeselect, arg);
        break;
    case BtnSelectOnly:
    case BtnSelectOnlyCentred:
        // The old selection is dropped by a command before SelectActors checks the new PC. If that
        // PC turns out not to be selectable, nobody is selected afterwards.
        SendButton(BtnDeselect, nullptr);
        SelectActors(arg, false, button->code == BtnSelectOnlyCentred);
        break;
    case BtnSelectAdd:
    case BtnSelectAddCentred:
        SelectActors(arg, true, button->code == BtnSelectAddCentred);
        break;
    case BtnActorNotice:
    case BtnReselect:
        if (arg)
            CentreViewOnElement(arg);
        break;
    case BtnDeselect:
        DeselectActor(arg);
        break;
    case BtnSetFocusActor:
        if (arg && controlCalls->GetProfileFlag(arg))
            missionLossElement = arg;
        break;
    case BtnSetPendingAction:
        // The limit is tested on the full value, since SetActionMode takes 16 bits: 65537 would
        // otherwise arrive as action 1.
        if (value <= 20)
            SetActionMode(arg, static_cast<u16>(value));
        break;
    case BtnCancelPendingAction:
        if (arg)
            EndModeAction(arg);
        break;
    case BtnClearPendingAction:
    case BtnActionSlotDisabled:
        throwPreviewValid = 0;
        break;
    case BtnCommitAction:
    case BtnActionDone:
    {
        auto step = [&](TFElement* actor)
        {
            if (button->code == BtnCommitAction)
                controlCalls->CommitSelectedAction(actor);
            else
                controlCalls->ClearFlaggedSlots(actor);
        };
        if (arg)
            step(arg);
        else
            for (TFElement* actor : selection)
                step(actor);
        break;
    }
    case BtnLaunchGeneric:
    case BtnLaunchGenericB:
        if (arg)
        {
            TFControlOrder order;
            TFControlStep step;
            step.actionCode = ActionDropSupplies;
            step.actor = arg;
            // Both codes launch the same action with the command's value as parameter 11. They
            // differ only in parameter 25, which is 1 for BtnLaunchGeneric and 5 for
            // BtnLaunchGenericB.
            step.parameters = {{11, value}, {25, button->code == BtnLaunchGeneric ? 1u : 5u}};
            order.steps.push_back(step);
            controlCalls->Launch(order);
        }
        break;
    case BtnPosture:
        CrouchSelection(value != 0, m.groupSlotMode != 0);
        break;
    case BtnKey38:
    {
        VXGeoPoint2D p;
        ScreenToMap(p);
        MoveSelectionTo(p);
        break;
    }
    case BtnPortraitSignal:
        if (sound)
            sound->PlayJingle(0);
        if (arg)
            arg->SetTickTimer(100);
        break;
    case BtnTickNotice:
        // The PC's call for help has run its time: a gang member comes through a door.
        CallReinforcement(arg);
        break;
    default:
        break;
    }
}

void TFEngine::SendButtonValue(u32 code, TFElement* element, u32 value)
{
    // Messages carry handles, not pointers. A null element becomes handle 0, which ProcessMessage
    // turns back into a null argument.
    TFButtonMessage message(code, element ? element->GetHandle() : 0, value);
    messenger->Dispatch(message);
}

// --- Hover -------------------------------------------------------------------------------------------

void TFEngine::HoverPick(const VXGeoPoint2D& p)
{
    // Everything is cleared before the early return below, so a point off the map leaves no
    // sector, layer or patch of the previous pick behind.
    hoveredPatch = nullptr;
    hoveredLayer = 0;
    hoveredSector = nullptr;
    hoverWalkable = 0;
    // Only points of the grid's cells (and of the map) have sectors; anything else, a point that
    // is not a number included, hovers over nothing.
    const float width = std::min(mapSize.x, static_cast<float>(grid.GetWidth()) * 64.0f);
    // A cell is 64 units wide, and the smaller of map and grid sets the limit. With 10 cells
    // across and a map 600 wide, x may run up to just under 600; with a map 700 wide the grid ends
    // it at 640.
    const float height = std::min(mapSize.y, static_cast<float>(grid.GetHeight()) * 64.0f);
    // The finite test cannot be left to the range tests: a comparison with a value that is not a
    // number is false, so such a point would pass all four of them.
    if (!grid.IsCompacted() || !std::isfinite(p.x) || !std::isfinite(p.y) || p.x < 0.0f || p.y < 0.0f ||
        p.x >= width || p.y >= height)
        return;
    // The search takes a reference point besides the pointer: the place of the first selected
    // actor, or the origin when nobody is selected. The same pointer position may therefore be
    // answered differently for another selection.
    VXGeoPoint2D reference(0.0f, 0.0f);
    if (!selection.IsEmpty())
    {
        const TFElement* first = *selection.GetAt(0);
        reference = VXGeoPoint2D(first->x, first->y);
    }
    TFSector* found = nullptr;
    u16 layer = 0;
    const u16 result = messenger->addModifier ? grid.FindGroundSectorUnderPoint(p, reference, found, layer)
                                              : grid.FindSectorUnderPoint(p, reference, found, layer);
    // Both conditions are needed: results from kNothingOnLayer upward report a failed search, and
    // the members stay cleared then.
    if (result < kNothingOnLayer && found)
    {
        hoveredSector = found;
        hoveredLayer = layer;
        // FollowPatchLink takes both members by reference and may replace them with the patch's
        // own sector and layer. The walkable test below therefore looks at the replaced sector,
        // not at the one the grid found.
        hoveredPatch = FollowPatchLink(hoveredSector, hoveredLayer);
    }
    if (hoveredPatch ||
        (hoveredSector && (hoveredSector->HasKind(kWalkableMotionArea) ||
                           (hoveredSector->kind & (TF_SECTOR_DOOR | TF_SECTOR_JUMP_ZONE)))))
        hoverWalkable = 1;
}

TFPatch* TFEngine::FollowPatchLink(TFSector*& sector, u16& layer) const
{
    // The kind bit is checked before the cast, and sector and layer are only rewritten once a
    // patch is certain. When null is returned, the caller's values are untouched.
    const auto* link = sector && (sector->kind & TF_SECTOR_PATCH) ? dynamic_cast<const TFSectorPatch*>(sector) : nullptr;
    if (!link || !link->patch)
        return nullptr;
    TFPatch* patch = link->patch;
    sector = PatchSector(*patch, sector);
    layer = patch->layer;
    return patch;
}

TFSector* TFEngine::PatchSector(const TFPatch& patch, TFSector* standIn) const
{
    // A patch without a passage names no sector of its own: the given sector stands for it.
    if (patch.hasPortal)
        if (TFSector* linked = grid.GetSectorOrFallback(patch.portalSector))
            return linked;
    // This is also reached when the passage's sector cannot be found, so the result is null only
    // if the caller passed null.
    return standIn;
}

TFSector* TFEngine::GetActorSector(const TFElement* actor)
{
    // The layer is checked against the grid first because it goes into the lookup as it stands.
    // Callers such as the cursor code must handle a null result, which also covers an actor
    // standing where its layer has no sector.
    if (!actor || !grid.IsCompacted() || actor->layer >= grid.GetLayerCount())
        return nullptr;
    TFSector* found = nullptr;
    // The element keeps its world point: the map point lies its height further up.
    const VXGeoPoint2D at = actor->GetMapPoint();
    const u16 result = grid.FindSectorOnLayer(at, at, actor->layer, found);
    if (result >= kNothingOnLayer)
        return nullptr;
    // One standing in a jump zone walks on the zone's motion area.
    if (found && (found->kind & TF_SECTOR_JUMP_ZONE))
        if (const auto* zone = dynamic_cast<const TFJumpZone*>(found); zone && zone->motionArea)
            return zone->motionArea;
    return found;
}

void TFEngine::StartInputFrame()
{
    // The length is squared, so 1600 means 40 units: a pull of exactly 40 sideways is still a
    // click, and 41 gives 1681 and starts the drag. Once set, dragStarted stays set here even if
    // the pointer comes back toward the start.
    if ((dragPrimary || dragSecondary) && !dragStarted && (dragEnd - dragStart).GetSquareLength(1.0f) > 1600.0f)
        dragStarted = 1;
    if (!pickUnderCursor)
        return;
    VXGeoPoint2D p;
    ScreenToMap(p);
    UpdateCursor(p);
    FaceSelectionToPointer();
}

void TFEngine::FaceSelectionToPointer()
{
    // The PCs do not turn while slot orders are being prepared, nor while stillFrames is 0.
    if (!messenger || messenger->groupSlotMode || selection.IsEmpty() || messenger->stillFrames == 0)
        return;
    VXGeoPoint2D p;
    ScreenToMap(p);
    const u16 mode = messenger->pendingAction;
    // The target: the element under the pointer (hit-test mode by action mode), else the ground.
    auto ground = [&](u32 mask)
    {
        VXGeoVector3D out(p.x, p.y, 0.0f);
        grid.PickGroundPoint(out, p, mask);
        return VXGeoPoint2D(out.x, out.y);
    };
    auto elementOrGround = [&](u32 hitMode, u32 mask, bool torso)
    {
        TFElement* hit = nullptr;
        if (FindElementAt(p, hitMode, &hit) && hit)
        {
            // For the bow the target is the torso of a human, not the point where he stands. Other
            // elements, and all targets of the throwing actions, give their world point.
            if (const auto* human = dynamic_cast<const TFElementActorHuman*>(hit); human && torso)
            {
                VXGeoVector3D point;
                human->GetTorsoPoint(point);
                return VXGeoPoint2D(point.x, point.y);
            }
            return VXGeoPoint2D(hit->GetPlacement().worldPoint.x, hit->GetPlacement().worldPoint.y);
        }
        return ground(mask);
    };
    auto directionTo = [](const TFElement* actor, const VXGeoPoint2D& target, float yScale)
    {
        const TFPositionInterface& at = actor->GetPlacement();
        return static_cast<u16>(
            VXGeoVector2D(target.x - at.worldPoint.x, target.y - at.worldPoint.y).GetDirection16(yScale));
    };
    auto turn = [](TFElement* actor, u16 direction)
    {
        // The wanted direction has to be stored first, because TurnTowardTarget is given no
        // direction and works from the placement.
        actor->GetPlacement().targetDirection = direction;
        actor->GetPlacement().TurnTowardTarget();
    };
    auto orderOf = [](const TFElement* actor)
    {
        // An element that is no actor, or an actor without an order, yields kNoOrder, so the cases
        // below can compare codes without checking pointers.
        const auto* a = dynamic_cast<const TFElementActor*>(actor);
        return a && a->currentOrder ? a->currentOrder->code : TFNoiseRecord::kNoOrder;
    };
    auto stateOf = [](const TFElement* actor)
    {
        const auto* a = dynamic_cast<const TFElementActor*>(actor);
        return a ? a->GetActionState() : 0u;
    };
    switch (mode)
    {
    case PCActionBow:
    {
        // Aiming a bow: only archers holding their aim turn, then aim for the point. The held aim
        // is told by the action state the drawing orders leave (4 flat, 5 high): postures 4 and 5
        // are riders of a lift, who hold no bow.
        const VXGeoPoint2D target = elementOrGround(HitAimedShot, 8, true);
        for (TFElement* actor : selection)
        {
            const u32 order = orderOf(actor);
            const u32 state = stateOf(actor);
            // State and order must both fit: an archer in state 4 or 5 who is carrying out some
            // other order is left alone, so his movement is not disturbed by the pointer.
            if ((state != 4 && state != 5) || (order != 89 && order != 92 && order != 276 && order != 279))
                continue;
            turn(actor, directionTo(actor, target, kFacingYScale));
            if (auto* human = dynamic_cast<TFElementActorHuman*>(actor))
                human->UpdateAimForPoint(p);
        }
        break;
    }
    case PCActionPurse:
    case PCActionStone:
    case PCActionApple:
    case PCActionNet:
    case PCActionWasp:
    {
        const VXGeoPoint2D target = elementOrGround(mode == 11 ? HitAppleTarget : HitThrowTarget, 4, false);
        for (TFElement* actor : selection)
        {
            const u32 order = orderOf(actor);
            // A PC carrying out one of these orders keeps its direction, while the other selected
            // PCs still turn to the target.
            if (order == 124 || order == 220 || order == 168 || order == 243 || order == 218)
                continue;
            turn(actor, directionTo(actor, target, kFacingYScale));
        }
        break;
    }
    case PCActionHelpToClimb:
    {
        const VXGeoPoint2D target = ground(8);
        for (TFElement* actor : selection)
        {
            const VXGeoPoint2D at(actor->GetPlacement().worldPoint.x, actor->GetPlacement().worldPoint.y);
            // From the target point itself there is no direction to work out, so a PC already
            // standing there keeps its facing.
            if (at == target)
                continue;
            // The stance is the sprite's posture: a dragger backs toward the point while his own
            // state is at rest, one braced to lift keeps his facing.
            const u16 toward = directionTo(actor, target, 1.0f);
            const u32 posture = actor->GetPosture();
            if (posture == PostureDragging)
            {
                const u32 order = orderOf(actor);
                const u32 state = stateOf(actor);
                // Adding 8 of the 16 directions turns to the opposite one, and the mask wraps it:
                // 3 becomes 11, and 12 becomes 20 and then 4. Only the wanted direction is set
                // here, without the turning step the other stances take.
                if ((state == StateRelaxed || state == StateIdle) && order != 200 && order != 183)
                    actor->GetPlacement().targetDirection = static_cast<u16>((toward + 8) & 15);
            }
            else if (posture != PostureBraced)
                turn(actor, toward);
        }
        break;
    }
    case PCActionBeggar:
    {
        const VXGeoPoint2D target = ground(8);
        for (TFElement* actor : selection)
        {
            const VXGeoPoint2D at(actor->GetPlacement().worldPoint.x, actor->GetPlacement().worldPoint.y);
            const u32 state = stateOf(actor);
            if (at != target && actor->GetPosture() == PostureStanding &&
                (state == StateRelaxed || state == StateIdle))
                turn(actor, directionTo(actor, target, 1.0f));
        }
        break;
    }
    default:
        break;
    }
}

void TFEngine::EndInputFrame()
{
    // Both are states of one frame. The interface's claim on the pointer and the blinking slot
    // marks end here unless their commands arrive again in the next frame.
    pickUnderCursor = 1;
    titbits.ClearHighlights();
}

void TFEngine::MarkClickConsumed(bool consumed, bool suppressHold, bool restoreMode)
{
    TFMessenger& m = *messenger;
    if (consumed)
    {
        clickConsumed = 1;
        m.swallowClick = 1;
    }
    // This call can only set the hold suppression. Passing false leaves an earlier one in force,
    // and CmdResetInput is what clears it.
    if (suppressHold)
        holdSuppressed = 1;
    // Unlike the two flags above, this one is overwritten by each call, so a later call without
    // restoreMode withdraws an earlier request.
    restoreModeOnRelease = restoreMode ? 1 : 0;
    if (consumed || restoreMode)
    {
        // The pending action, the slot mode and the cursor position are saved together, as they
        // stand at this moment. A call that only suppresses the hold skips this and keeps what was
        // saved before.
        m.clickSavedAction = m.pendingAction;
        m.savedGroupSlotMode = m.groupSlotMode;
        m.clickPos = m.cursorPos;
    }
}

// --- Selection ---------------------------------------------------------------------------------------

bool TFEngine::SelectActors(TFElement* actor, bool add, bool announce)
{
    auto insert = [&](TFElement* a)
    {
        // A PC is never listed twice. A hero goes to the front, so adding hero H to A, B gives H,
        // A, B. The order matters, since the first entry is the one that aims the bow and whose
        // place and sector steer the hover pick and the cursor.
        if (selection.Find(a, 1) != -1)
            return;
        if (controlCalls->IsHero(a))
            selection.InsertAt(a, 0);
        else
            selection.Append(a);
    };
    if (actor)
    {
        // The check comes before the clearing, so a refused actor leaves the present selection as
        // it is.
        if (!IsPC(actor) || !controlCalls->IsSelectable(actor))
            return false;
        if (!add)
            selection.Clear();
        insert(actor);
        if (announce)
            controlCalls->Speak(actor, 11);
    }
    else
    {
        // Without an actor the add flag has no effect: the selection is replaced by all selectable
        // PCs. If there are none it is left empty and false is returned, before any pending action
        // is sent.
        selection.Clear();
        for (u32 i = 0; i < pcs.Size(); ++i)
            if (controlCalls->IsSelectable(pcs[i]))
                insert(pcs[i]);
        if (selection.IsEmpty())
            return false;
    }
    // A single PC brings its own selected action back as the pending one. With several PCs there
    // is no common action, so each one's mode is ended and the pending action becomes 0.
    if (selection.GetCount() == 1)
    {
        TFElement* only = *selection.GetAt(0);
        SendButtonValue(BtnSetPendingAction, only, controlCalls->GetSelectedAction(only));
    }
    else
    {
        // The loop runs on a copy, so nothing that EndModeAction sets off can disturb it by
        // searching or changing the live selection.
        TFIndexedList<TFElement*> chosen = selection;
        for (TFElement* a : chosen)
            EndModeAction(a);
        SendButtonValue(BtnSetPendingAction, nullptr, 0);
    }
    return true;
}

void TFEngine::DeselectActor(TFElement* actor)
{
    if (!actor)
        selection.Clear();
    else if (const i32 at = selection.Find(actor, 1); at != -1)
        selection.RemoveAt(at); // an actor that is not selected leaves the count alone
    else
        selection.Find(nullptr, 1); // the cursor is invalidated in every case
}

void TFEngine::SetActionMode(TFElement* actor, u16 mode)
{
    TFMessenger& m = *messenger;
    // For a PC outside the selection the action is only noted down for later; nothing is launched
    // or cancelled. Any other call, with null or with a selected PC, sets the mode for the whole
    // selection and not just for that PC.
    if (actor && selection.Find(actor, 1) == -1)
    {
        controlCalls->SetSelectedAction(actor, mode);
        return;
    }
    reservedReferences[0] = reservedReferences[1] = nullptr;
    throwPreviewValid = 0;
    const bool preparing = m.groupSlotMode != 0;
    TFIndexedList<TFElement*> chosen = selection;
    for (TFElement* a : chosen)
        if (controlCalls->GetSelectedAction(a) != mode)
        {
            // EndModeAction must come before the new action is stored: it reads the old one to
            // know which stance to end, and finishes by setting it to 0. While slot orders are
            // being prepared the PCs keep their present stance and only the choice is recorded.
            if (!preparing)
                EndModeAction(a);
            controlCalls->SetSelectedAction(a, mode);
        }
    // An archer that already aims keeps its aim when the bow is chosen again.
    auto aiming = [&](TFElement* a)
    {
        // State 6 counts as aiming here but not in EndModeAction, which puts the bow away only
        // from states 4 and 5.
        const u16 state = controlCalls->GetActionState(a);
        return state == 4 || state == 5 || state == 6;
    };
    // Modes 0, 2, 3, 8 and 16 leave running actions alone. For mode 1, PCs that already aim are
    // spared one by one, so in a mixed group only the others are interrupted.
    if (!preparing && mode != 0 && mode != 2 && mode != 3 && mode != 8 && mode != 16)
        for (TFElement* a : chosen)
            if (mode != 1 || !aiming(a))
                controlCalls->CancelActions(a, 8);
    // Only the first selected PC readies the bow, even when several are selected. The running
    // actions are cancelled before the new one is launched, so the cancelling cannot hit the new
    // action.
    if (mode == 1 && !preparing && !selection.IsEmpty())
    {
        TFElement* first = *selection.GetAt(0);
        if (!aiming(first))
        {
            controlCalls->CancelActions(first, 7);
            LaunchAction(first, 29);
            controlCalls->Speak(first, 12);
        }
    }
    // These two modes take two steps, a partner first and then a place. The partner and place of
    // an earlier try are wiped so that they cannot be mixed with the new one; UpdateCursor shows
    // the partner cursors while the flag is set.
    if (mode == 6 || mode == 7)
    {
        partnerStepPending = 1;
        twoClickDestination = VXGeoVector3D();
        twoClickPartner = nullptr;
    }
    dragPrimary = dragSecondary = dragStarted = 0;
    // MarkClickConsumed copies groupSlotMode over savedGroupSlotMode, so it is skipped while a
    // saved mode is still held, which would otherwise be lost.
    if (mode != 0 && !m.savedGroupSlotMode)
        MarkClickConsumed(false, false, true);
}

void TFEngine::EndModeAction(TFElement* pc)
{
    // A PC with a nonzero fight word keeps both its stance and its selected action.
    if (!pc || pc->GetFightWord() != 0)
        return;
    const u16 action = controlCalls->GetSelectedAction(pc);
    if (action < 1 || action > 18)
        return;
    // The bow is put away and the listening ends by the actor's action state; the stances of
    // actions 10 and 18 are postures of the sprite.
    const u16 state = controlCalls->GetActionState(pc);
    switch (action)
    {
    case PCActionBow:
        // Selecting the bow does not yet mean holding it. Only a PC in an aiming state gets the
        // action that puts it away; any other just loses the selection below.
        if (state == 4 || state == 5)
        {
            controlCalls->CancelActions(pc, 7);
            LaunchAction(pc, 32);
        }
        break;
    case PCActionHelpToClimb:
        if (pc->posture == PostureBraced || pc->posture == PostureDragging)
            LaunchAction(pc, 94);
        break;
    case PCActionListen:
        if (state == 17)
            LaunchAction(pc, 100);
        break;
    case PCActionBeggar:
        if (pc->posture == PostureBegging)
            LaunchAction(pc, 98);
        break;
    default:
        break;
    }
    // This part is reached whether or not a closing action was launched: the previewed flight
    // belongs to the mode that ends, and the selected action returns to 0.
    throwPreviewValid = 0;
    controlCalls->SetSelectedAction(pc, 0);
}

u32 TFEngine::GetSelectionStance(TFElement* actor)
{
    // 0 standing, 1 lying low, 2 lying low in states 3 or 10.
    auto stance = [&](TFElement* a) -> u32
    {
        const TFSector* sector = GetActorSector(a);
        const bool low = a->posture == PostureOnLift || a->posture == PostureOnLiftLow ||
                         (sector && (sector->kind & TF_SECTOR_BUILDING));
        // Place comes before posture: a PC crouching in the open already leaves with 0. The 2 can
        // only come from a building, because the lift postures that also count as low are neither
        // of the two tested next.
        if (!low)
            return 0;
        return a->posture == PostureKnockedOut || a->posture == PostureCrouched ? 2 : 1;
    };
    if (actor)
        return stance(actor);
    bool others = false, crouched = false;
    for (TFElement* a : selection)
    {
        const u32 s = stance(a);
        others = others || s == 1;
        crouched = crouched || s == 2;
    }
    // The answers merge like two bits, and PCs that answer 0 do not count: 0, 0, 1 gives 1, while
    // 0, 1, 2 gives 3. An empty selection gives 0.
    return others && crouched ? 3 : others ? 1 : crouched ? 2 : 0;
}

void TFEngine::UpdateMobiles()
{
    // A mobile has no step of its own besides its tick (Update: the route, its effects' frames and
    // their sounds) and its drawing (Animate), which the engine runs for every element already;
    // nothing is left to do once a frame.
}

void TFEngine::LaunchAction(TFElement* owner, u32 code)
{
    TFControlOrder order;
    TFControlStep step;
    step.actionCode = code;
    step.actor = owner;
    order.steps.push_back(step);
    controlCalls->Launch(order);
}

// --- Cursor ------------------------------------------------------------------------------------------

void TFEngine::UpdateCursor(const VXGeoPoint2D& p)
{
    TFMessenger& m = *messenger;
    // These starting values hold for each branch that does not set its own. The bow with nobody
    // selected, for example, ends with cursor 17 and flag 1.
    u16 cursor = 17;
    u8 flag = 1;
    cursorParameter = 40;
    cursorColour = 0;
    TFElement* first = selection.IsEmpty() ? nullptr : *selection.GetAt(0);
    TFElement* found = nullptr;
    const bool preparing = m.groupSlotMode != 0;
    // In these modes hovering is enough: the element under the pointer is picked without a click.
    // Focus mode below works the same way but moves the camera instead.
    if (m.selectModifier || m.pickMode)
    {
        cursor = 181;
        if (FindNPCAt(p, HitInspect, &found))
            SelectActor(found, false);
        else if (debugPickPCs && FindPCAt(p, HitSelect, &found))
            SelectActor(found, false);
    }
    else if (m.focusMode)
    {
        cursor = 181;
        if (FindNPCAt(p, HitInspect, &found))
            FocusCameraOn(found);
    }
    else
    {
        const u16 mode = m.pendingAction;
        const bool firstBlocked = first && IsBlockedSector(GetActorSector(first));
        auto elementCursor = [&](u32 hitMode, u16 without, u16 with, bool mark)
        {
            if (!FindElementAt(p, hitMode, &found))
                return without;
            if (mark)
                MarkForOneFrame(found);
            return with;
        };
        switch (mode)
        {
        case PCActionNone:
            cursor = DefaultModeCursor(flag, p);
            ReportPCUnderPoint(p);
            break;
        case PCActionBow:
            if (first)
                cursor = AimedShotCursor(first, p, preparing, firstBlocked);
            break;
        case PCActionHit:
        case PCActionHitHard:
            // The mark does not depend on the cursor: something hit that is no NPC shows 95, the
            // cursor for no target, and is still outlined.
            cursor = FindElementAt(p, HitPunch, &found) && (found->kind & 15) == ElementNPC ? 94 : 95;
            if (found)
                MarkForOneFrame(found);
            break;
        case PCActionPurse:
        case PCActionNet:
        case PCActionWasp:
        {
            // Thrown onto the ground: the target cursor once the flight there is worked out.
            SetThrowPreviewItem(mode == 4 ? 7 : mode == 17 ? 9 : 11);
            // The null test must come first, as the tests after it read the sector. Mode 19 skips
            // all of them and may aim where no sector is hovered.
            const bool placeOk = mode == 19 || (hoveredSector && !(hoveredSector->kind & TF_SECTOR_DOOR) &&
                                                !IsStateBlocked(hoveredSector));
            VXGeoVector3D ground;
            bool aimed = false;
            if (first && !firstBlocked && placeOk)
            {
                grid.PickGroundPoint(ground, p, 4);
                const u32 kind = mode == 4 ? 7 : mode == 17 ? 9 : 11;
                // For a slot order being prepared the range from the present position is not
                // asked. Otherwise the range test comes first, and a throw out of range never
                // works out a flight.
                aimed = (preparing || controlCalls->IsThrowInRange(first, kind, ground, nullptr)) &&
                        UpdateThrowPreview(p, VXGeoPoint2D(ground.x, ground.y), nullptr);
            }
            cursor = mode == 4 ? (aimed ? 100 : 101) : mode == 17 ? (aimed ? 173 : 174) : (aimed ? 175 : 176);
            if (!aimed)
                throwPreviewValid = 0;
            break;
        }
        case PCActionStone:
        case PCActionApple:
        {
            // Thrown at someone or something: the target cursor once the flight there is worked out.
            SetThrowPreviewItem(mode == 5 ? 6 : 4);
            bool aimed = false;
            if (first && !firstBlocked && FindElementAt(p, mode == 5 ? 8 : 7, &found))
            {
                aimed = (preparing || controlCalls->IsThrowInRange(first, mode == 5 ? 6 : 4, VXGeoVector3D(), found)) &&
                        UpdateThrowPreview(p, found->GetPlacement().mapPoint, found);
                // The outline depends only on the hit, not on the throw: an NPC out of range is
                // marked while the cursor still shows the refusal.
                if ((found->kind & 15) == ElementNPC)
                {
                    MarkForOneFrame(found);
                    // A stone's mark shows how the one aimed at stands; an apple only provokes.
                    if (mode == 5 && !preparing)
                        controlCalls->RequestGauges(found);
                }
            }
            cursor = mode == 5 ? (aimed ? 179 : 180) : (aimed ? 177 : 178);
            if (!aimed)
                throwPreviewValid = 0;
            break;
        }
        case PCActionShield:
        case PCActionBigShield:
            // The first step looks for a partner and outlines the PC found. Once the flag is
            // cleared, the second step shows one fixed cursor for each mode, whatever lies under
            // the pointer.
            if (partnerStepPending)
            {
                cursor =
                    FindPCAt(p, HitHelpPartner, &found) ? (mode == 6 ? 245 : 98) : (mode == 6 ? 269 : 268);
                if (found)
                    MarkForOneFrame(found);
            }
            else
                cursor = mode == 6 ? 247 : 246;
            break;
        case PCActionStrangle:
            cursor = elementCursor(HitStrangle, 170, 169, true);
            break;
        case PCActionLever:
            cursor = elementCursor(HitLever, 183, 182, false);
            break;
        case PCActionHelpToClimb:
            // The stance decides whether the ordinary cursor is used. One braced to lift gets it
            // anywhere, a dragger only outside a blocked sector, and any other stance shows 22.
            cursor = first && (first->posture == PostureBraced ||
                               (first->posture == PostureDragging && !firstBlocked))
                         ? DefaultModeCursor(flag, p)
                         : 22;
            break;
        case PCActionAle:
            cursor = !hoveredSector || (hoveredSector->kind & TF_SECTOR_DOOR) || IsStateBlocked(hoveredSector) ? 172
                                                                                                                : 171;
            break;
        case PCActionEat:
        case PCActionGuzzle:
        case PCActionWhistle:
            cursor = 22;
            break;
        case PCActionListen:
            cursor = first && controlCalls->GetActionState(first) == 17 ? DefaultModeCursor(flag, p) : 22;
            break;
        case PCActionHeal:
            cursor = elementCursor(HitHeal, 106, 105, true);
            break;
        case PCActionBeggar:
            cursor = first && first->posture == PostureBegging ? DefaultModeCursor(flag, p) : 22;
            break;
        default:
            break; // modes above 20 keep the plain cursor
        }
    }
    // The cursor is set once, after the mode has decided, so values passed through on the way
    // never reach the screen. Cursor and flag are kept as members as well.
    cursorId = cursor;
    cursorFlag = flag;
    VXThreadedInput::SetCursor(cursor, flag != 0);
}

u16 TFEngine::DefaultModeCursor(u8& flag, const VXGeoPoint2D& p)
{
    return DefaultModeCursorHop(flag, p, true);
}

u16 TFEngine::DefaultModeCursorHop(u8& flag, const VXGeoPoint2D& p, bool mayHop)
{
    TFMessenger& m = *messenger;
    // The highlight is assumed at first and withdrawn as soon as an element, not the ground,
    // supplies the cursor.
    hoverHighlight = 1;
    const bool busy = IsSelectionStateSet();
    if (m.leftDrag && busy)
        return 64;
    if (dragStarted)
        return 17;
    // Converting a float that is not finite to an integer is undefined, so such a coordinate
    // becomes -1 and ends at the refusal below.
    const i32 cx = std::isfinite(p.x) ? static_cast<i32>(p.x) : -1;
    const i32 cy = std::isfinite(p.y) ? static_cast<i32>(p.y) : -1;
    if (cx < 0 || cy < 0 || cx >= grid.GetWidth() * 64 || cy >= grid.GetHeight() * 64)
        return 35;
    if (selection.IsEmpty())
    {
        // The list is walked from its end, so the element drawn last is asked first. The test runs
        // before the decrement, which keeps the unsigned index from wrapping: three elements give
        // 2, 1, 0, and an empty list gives nothing.
        for (u32 i = frameDrawList.Size(); i-- > 0;)
        {
            TFElement* e = frameDrawList[i];
            if (e->HitTest(p, nullptr, HitSelect) && selection.Find(e, 1) == -1)
            {
                hoverHighlight = 0;
                return controlCalls->GetInteraction(e, nullptr);
            }
        }
        return 17;
    }
    const bool preparing = m.groupSlotMode != 0;
    for (u32 i = frameDrawList.Size(); i-- > 0;)
    {
        TFElement* e = frameDrawList[i];
        for (TFElement* a : selection)
        {
            // While orders are being prepared, a human answers to the prepared test alone. The
            // continue only moves on to the next selected PC, so each of them is tried before the
            // element behind is asked.
            if (!busy && preparing && IsHuman(e))
            {
                if (e->HitTest(p, a, HitPrepared))
                {
                    hoverHighlight = 0;
                    return IsPC(e) ? 223 : 222;
                }
                continue;
            }
            if (e->HitTest(p, a, HitSelect))
            {
                // A selected PC under the pointer offers no interaction through this test.
                // Whatever lies behind it can still supply the cursor.
                if (selection.Find(e, 1) != -1)
                    continue;
                hoverHighlight = 0;
                return controlCalls->GetInteraction(e, a);
            }
            // Busy selections test only HitTouch. Idle ones test HitInteract and, unless orders
            // are being prepared, HitTouch as well.
            if ((!busy && e->HitTest(p, a, HitInteract)) ||
                ((busy || !preparing) && e->HitTest(p, a, HitTouch)))
            {
                hoverHighlight = 0;
                return controlCalls->GetInteraction(e, a);
            }
        }
    }
    TFElement* first = *selection.GetAt(0);
    TFSector* own = GetActorSector(first);
    // The add modifier wins over the busy state, so the pair becomes 28 and 29 whatever the PCs
    // are doing.
    const u16 ownGround = m.addModifier ? 28 : busy ? 64 : 17;
    const u16 unreachable = m.addModifier ? 29 : 35;
    u16 cursor = unreachable;
    // A patch comes before all sector tests, and only its first door decides. With no doors, null
    // is passed and DoorCursor falls back on the hovered patch itself.
    if (hoveredPatch)
        cursor = DoorCursor(flag, p, hoveredPatch->doors.empty() ? nullptr : hoveredPatch->doors.front());
    else if (hoveredSector && hoveredSector == own)
        cursor = ownGround;
    else if (!hoveredSector)
        cursor = unreachable;
    else if (hoveredSector->HasKind(kWalkableMotionArea))
    {
        // Negative layers are sorted out before the cast, since -1 would become 65535. Past this
        // check the sector's lift state decides: no lift, or state 1, counts as plain ground;
        // state 3 needs skill 21 in every selected PC; other states show 36.
        if (!own || own->layer < 0 || !grid.GetLayer(static_cast<u16>(own->layer)) || hoveredSector->layer < 0 ||
            !grid.GetLayer(static_cast<u16>(hoveredSector->layer)))
            cursor = unreachable;
        else if (!(hoveredSector->kind & TF_SECTOR_LIFT) || TFSectorLift::StateWordOf(hoveredSector) == 1)
            cursor = ownGround;
        else if (TFSectorLift::StateWordOf(hoveredSector) == 3)
            cursor = AllSelectedHaveSkill(21) ? 36 : unreachable;
        else
            cursor = 36;
    }
    // The old preview is dropped before the jump zone is looked at. The order matters, because a
    // jump found below makes a new preview that has to survive until the return.
    throwPreviewValid = 0;
    if (hoveredSector && (hoveredSector->kind & TF_SECTOR_DOOR))
    {
        // A door sector is moved to the topmost layer, and its cursor replaces whatever the patch
        // or the ground chose above.
        hoveredLayer = grid.GetLayerCount() > 0 ? static_cast<u16>(grid.GetLayerCount() - 1) : 0;
        const auto* doorSector = dynamic_cast<const TFSectorDoor*>(hoveredSector);
        cursor = DoorCursor(flag, p, doorSector ? doorSector->door : nullptr);
    }
    if (hoveredSector && (hoveredSector->kind & TF_SECTOR_JUMP_ZONE))
    {
        const auto* zone = dynamic_cast<const TFJumpZone*>(hoveredSector);
        // The jump a click would make shows as the jump up or down with its arc, and an arrow
        // over a deep drop.
        if (const TFJumpLine* line = zone ? FindJumpLineForSelection(zone, p) : nullptr)
        {
            SetThrowPreviewItem(kPreviewJump);
            UpdateThrowPreview(p, VXGeoPoint2D(), nullptr);
            cursor = zone->GetLineValue(line) < 0.0f ? 67 : 66;
            // Only cursor 66 can bring the arrow, and only when the line has a partner marked as a
            // deep drop. A first PC standing on a lifter gets none.
            if (cursor == 66 && line->partner && line->partner->deepDrop && first &&
                first->GetPosture() != PostureOnLifter)
                MarkDeepDrop(*line);
        }
        else if (busy)
        {
            SetThrowPreviewItem(0);
            cursor = m.addModifier ? 28 : 64;
        }
        else
        {
            SetThrowPreviewItem(0);
            // This changes the member, not a copy, so the hovered sector stays the zone's motion
            // area after the return. A zone without an area leaves null, which the second pass
            // shows as unreachable.
            hoveredSector = zone ? zone->motionArea : nullptr;
            // One hop only: the sector across a jump is never followed further.
            cursor = mayHop ? DefaultModeCursorHop(flag, p, false) : unreachable;
        }
    }
    return cursor;
}

void TFEngine::MarkDeepDrop(const TFJumpLine& line)
{
    // The arrow over a deep drop, at the line's middle, pointing across it.
    const VXGeoPoint2D a = line.segment.p1, b = line.segment.p2;
    // The mark sits at the mean height, and its y is moved down by that height, as a world point
    // needs. A line from (0, 0) to (10, 0) with heights 20 and 40 gives z 30 and the point (5, 30,
    // 30); its normal is (0, 10).
    const float z = (line.firstHeight + line.secondHeight) * 0.5f;
    const VXGeoVector3D at((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f + z, z);
    const VXGeoVector2D along(b.x - a.x, b.y - a.y);
    const VXGeoVector2D normal(-along.y, along.x);
    titbits.AddTitbit(at, line.layer, TitbitKindCursorMark, nullptr,
                      normal.GetDirection16(TFPositionInterface::kIsometricFactor), nullptr, false, -1);
}

u16 TFEngine::AimedShotCursor(TFElement* shooter, const VXGeoPoint2D& p, bool preparing, bool shooterBlocked)
{
    TFElement* found = nullptr;
    auto colour = [&](u8 r, u8 g, u8 b)
    { return drawManager ? static_cast<u16>(drawManager->MakeColor(r, g, b)) : u16{0}; };
    // A cursor without a target forgets the previewed flight.
    auto untargeted = [&](u16 cursor)
    {
        throwPreviewValid = 0;
        return cursor;
    };
    // While a slot order is being prepared only the hit test counts. Distance, reach and side are
    // not asked, so any target found gives 52.
    if (preparing)
    {
        cursorParameter = 0;
        cursorColour = 0;
        throwPreviewValid = 0;
        if (!FindElementAt(p, HitAimedShot, &found))
            return 53;
        MarkForOneFrame(found);
        return 52;
    }
    cursorParameter = 50;
    cursorColour = colour(255, 0, 0);
    if (shooterBlocked)
        return untargeted(53);
    // How far the bow is drawn grows with the distance.
    cursorParameter = std::max<u16>(controlCalls->GetAimValue(shooter, p), 40);
    if (!FindElementAt(p, HitAimedShot, &found))
        return untargeted(53);
    u32 shotKind = 0;
    // The call answers twice: the result tells whether the shot can be made, and shotKind tells
    // which shot it is. A result of 2 has its own cursor, 275; any other result but 0 looks the
    // same as having no target.
    const u32 reach = controlCalls->CanReach(shooter, found, shotKind);
    if (reach == 2)
    {
        cursorParameter = 50;
        cursorColour = colour(255, 0, 0);
        return untargeted(275);
    }
    if (reach != 0)
        return untargeted(53);
    // Only the high shot's arc is worth showing.
    const bool high = shotKind == 1;
    if (high)
    {
        SetThrowPreviewItem(TFElementProjectile::ItemArrow);
        UpdateThrowPreview(p, found->GetPlacement().mapPoint, found);
    }
    else
        throwPreviewValid = 0;
    u16 cursor = 53;
    if ((found->kind & 15) == ElementNPC)
    {
        MarkForOneFrame(found);
        // The order of these tests decides for someone who fits several: a civilian keeps his
        // colour even if his profile flag is set, and the side is only compared for the rest. An
        // NPC of the shooter's own side fits none and leaves 53.
        if ((found->kind & 31) == ElementCivilian)
        {
            cursor = high ? 167 : 63;
            cursorParameter = 50;
            cursorColour = colour(0, 144, 255);
        }
        else if (controlCalls->GetProfileFlag(found))
        {
            cursor = high ? 166 : 62;
            cursorParameter = 50;
            cursorColour = colour(170, 0, 255);
        }
        else if (found->GetSide() != shooter->GetSide())
            cursor = high ? 168 : 52;
        if (cursor != 53)
            controlCalls->RequestGauges(found);
    }
    else if ((found->kind & 15) == ElementTarget)
    {
        MarkForOneFrame(found);
        cursor = high ? 168 : 52;
    }
    // A flight previewed above for a high shot has to go again when the target proves unsuitable,
    // for example an unflagged NPC of the shooter's own side.
    return cursor == 53 ? untargeted(cursor) : cursor;
}

TFJumpLine* TFEngine::FindJumpLineForSelection(const TFJumpZone* zone, const VXGeoPoint2D& endPoint)
{
    for (TFElement* a : selection)
    {
        if (!controlCalls->HasSkill(a, 22))
            continue;
        const TFPassageUser* user = controlCalls->GetPassageUser(a);
        // The first selected PC with skill 22 decides for the whole group. If no line suits it, or
        // it would refuse the climb, the others are not asked and there is no jump.
        TFJumpLine* line = user ? zone->FindBestJumpLine(*user, a->GetMapPoint(), endPoint, 0) : nullptr;
        return MayTakeJumpLine(a, line) ? line : nullptr;
    }
    return nullptr;
}

bool TFEngine::MayTakeJumpLine(const TFElement* actor, const TFJumpLine* line)
{
    // The jump offered and the jump made are the same: a line whose climb the PC would refuse
    // when it gets there is no jump at all, and the click walks to the area across instead.
    const auto* pc = dynamic_cast<const TFElementActorPC*>(actor);
    // An actor that is not a PC has no climb to refuse, so for it any line that exists will do.
    return line && (!pc || pc->MayClimbAt(line));
}

void TFEngine::HighlightPCsWithAction(u32 code)
{
    if (mission.missionType != 8)
        return;
    auto able = [&](TFElement* pc, u32 c)
    { return controlCalls->HasAction(pc, static_cast<u16>(c)) || controlCalls->HasSkill(pc, static_cast<u16>(c)); };
    // Action and skill numbers are tried alike, so either one lights the PC up. Code 25 also
    // accepts PCs that only have 26, but 26 does not accept those with only 25.
    for (TFElement* pc : pcs.items)
        if (pc->inWorld && (able(pc, code) || (code == 25 && able(pc, 26))))
            MarkForOneFrame(pc);
}

void TFEngine::MarkForOneFrame(TFElement* element)
{
    // The element's next drawing outlines it in its first outline colour, two pixels wide, and
    // forgets the request.
    element->outlineRequested = 1;
    element->outlineColorIndex = 0;
    element->outlineWidth = 2;
}

u16 TFEngine::DoorCursor(u8& flag, const VXGeoPoint2D&, const TFDoor* door)
{
    // The flag is cleared for each door cursor, open or not, and travels back through the callers
    // to VXThreadedInput::SetCursor.
    flag = 0;
    if (!door)
        return hoveredPatch && hoveredPatch->savedValue ? 271 : 270;
    if (!door->pcLocked)
        return 270;
    if (door->pcBarred)
        return 271;
    // Unlocking is only offered to a single PC that has the skill. With two or more selected the
    // door shows as closed, even if one of them could open it.
    if (selection.GetCount() == 1 && controlCalls->HasSkill(*selection.GetAt(0), 28))
        return door->pcMayUnlock ? 96 : 97;
    return 271;
}

bool TFEngine::AllSelectedHaveSkill(u16 skill)
{
    // An empty selection would answer true. The cursor code only asks after it has dealt with that
    // case, and a new caller has to do the same.
    for (TFElement* a : selection)
        if (!controlCalls->HasSkill(a, skill))
            return false;
    return true;
}
