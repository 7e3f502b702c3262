// Map clicks: the dispatch of clicks, double clicks, holds and right clicks by action mode, the
// default mode's select-interact-move, drag selection, and group moves with their destinations.

#include "game/characters/TFPCAction.h"
#include "game/elements/TFHitTestMode.h"
#include "game/elements/TFOrderCode.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFEngine.h"

#include "game/elements/TFElement.h"
#include "game/elements/TFElementActor.h"
#include "game/world/TFPositionInterface.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFMessenger.h"
#include "game/world/TFJumpLine.h"
#include "game/world/TFJumpZone.h"
#include "game/world/TFPatch.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorKind.h"
#include "game/world/TFDoor.h"
#include "game/world/TFSectorDoor.h"
#include "game/world/TFSectorLift.h"
#include "game/world/TFSectorMotionArea.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

// The kind word is read through widening masks: the low three bits tell a human, four bits a PC or
// an NPC, five bits a soldier or a civilian. A test with a narrow mask therefore also accepts the
// finer kinds whose low bits agree.
bool IsHumanKind(const TFElement* e)
{
    return (e->kind & 7) == ElementHuman;
}

// Fills just the three fields that every step here needs. Target, destination, sector and distance
// keep the defaults of TFControlStep, so a caller must set those its type and action code depend
// on.
TFControlStep Step(TFControlStep::Type type, u32 code, TFElement* actor)
{
    TFControlStep step;
    step.type = type;
    step.actionCode = code;
    step.actor = actor;
    return step;
}

// The mark of an interaction prepared on a human: on the target, showing the acting PC; a PC
// target has its own picture. A double click's preparation is marked with the mark's twin.
i32 MarkPreparedHumanTarget(TFTitbits& titbits, TFElement* target, TFElement* actor, bool twice)
{
    const u16 parameter = (target->kind & 15) == ElementPC ? 53 : 49;
    return titbits.AddTitbit(VXGeoVector3D(), 0, TitbitKindIcon, target, parameter, actor, twice, -1);
}

// Wraps a deed that needs no approach. Orders that walk first are built by hand instead, with the
// walk in steps and the deed in continuation or as a later step.
TFControlOrder Single(const TFControlStep& step)
{
    TFControlOrder order;
    order.steps.push_back(step);
    return order;
}

// A target action's mode: the element's hit-test mode, action code, animation, titbit parameter
// and flags.
struct TargetAction
{
    u32 hitMode;
    u32 code;
    u32 animation;
    u16 parameter;
    u32 flags;
    // True when a started action also ends the pending mode; false leaves the mode armed, so the
    // next click or a held button can act on another target.
    bool resets;
};

} // namespace

// --- Dispatchers -------------------------------------------------------------------------------------

void TFEngine::OnLeftClick()
{
    TFMessenger& m = *messenger;
    VXGeoPoint2D p;
    ScreenToMap(p);
    // Fighters get the click before any mode does. When one of them is engaged the click counts as
    // handled, and none of the hold, drag or mode state below is touched.
    if (FightClick(p, true))
        return;
    holdSuppressed = 0;
    // A consumed click means that the hold before this release has already acted, so the release
    // must not act a second time.
    if (clickConsumed)
    {
        clickConsumed = 0;
        // The flag stays set when the function returns below. OnLeftDoubleClick finds it there and
        // treats the second press as a plain click, because the first one did nothing of its own.
        if (restoreModeOnRelease)
        {
            m.clickSavedAction = m.pendingAction;
            m.savedGroupSlotMode = m.groupSlotMode;
            m.clickPos = m.cursorPos;
        }
        m.swallowClick = 0;
        dragPrimary = dragSecondary = dragStarted = 0;
        // With suspendFlag set the release goes on as an ordinary click. The held target is
        // forgotten first, since PickTarget refuses the target that a hold has last acted on.
        if (!m.suspendFlag)
            return;
        lastHeldTarget = nullptr;
    }
    restoreModeOnRelease = 0;
    // Read before the dispatch, because the handlers send BtnGroupSlotOff when they have filed an
    // order.
    const bool prepare = m.groupSlotMode != 0;
    // Armed inspection only looks: the pointer's NPC is already the inspected one, and nobody
    // is sent anywhere.
    if (!(m.selectModifier || m.pickMode))
        DispatchClick(m.pendingAction, p, prepare, false);
    lastHeldTarget = nullptr;
    dragPrimary = dragSecondary = dragStarted = 0;
}

void TFEngine::OnLeftDoubleClick()
{
    TFMessenger& m = *messenger;
    // The press before this one was used up by a hold, so there is no first click for this to
    // double. Clearing the flag before the call makes OnLeftClick see an ordinary click.
    if (restoreModeOnRelease)
    {
        restoreModeOnRelease = 0;
        OnLeftClick();
        return;
    }
    VXGeoPoint2D p;
    ScreenToMap(p);
    const u16 mode = m.pendingAction;
    // The modifiers stop a double click only in the default mode; an armed action mode still gets
    // its double click.
    if (mode == 0 && (m.selectModifier || m.pickMode || m.focusMode))
        return;
    DispatchClick(mode, p, m.groupSlotMode != 0, true);
    lastHeldTarget = nullptr;
    dragPrimary = dragSecondary = dragStarted = 0;
}

void TFEngine::OnLeftHeld()
{
    // Stays in force until OnLeftClick or OnRightClick clears it, so one long press cannot go on
    // acting.
    if (holdSuppressed)
        return;
    TFMessenger& m = *messenger;
    VXGeoPoint2D p;
    ScreenToMap(p);
    const u16 mode = m.pendingAction;
    const bool prepare = m.groupSlotMode != 0;
    TFElement* first = selection.IsEmpty() ? nullptr : *selection.GetAt(0);
    // The first call fixes the start corner and later calls move just the end corner. In the fight
    // state no selection box is opened, as dragPrimary stays 0, though dragEnd still follows the
    // pointer.
    auto dragStartHere = [&]
    {
        if (m.selectModifier || m.pickMode || m.focusMode)
            return;
        if (!dragPrimary && !IsSelectionStateSet())
        {
            dragPrimary = 1;
            dragStart = p;
        }
        dragEnd = p;
    };
    switch (mode)
    {
    case PCActionNone:
        dragStartHere();
        break;
    case PCActionHelpToClimb:
        // A braced helper can still drag a selection box while the mode is armed, which matches
        // stanceAction, where clicks in that posture act like the default mode.
        if (first && first->posture == PostureBraced)
            dragStartHere();
        break;
    // This is called repeatedly while the button is down. PickTarget returns null as long as the
    // pointer rests on lastHeldTarget, which keeps it to one action a target instead of one a
    // call.
    case PCActionHit:
    case PCActionHitHard:
    case PCActionStone:
    case PCActionStrangle:
    case PCActionLever:
    case PCActionApple:
    case PCActionHeal:
        // The held column repeats the click's action on each new target under the pointer.
        DispatchClick(mode, p, prepare, false);
        break;
    default:
        break;
    }
}

void TFEngine::OnRightHeld()
{
    TFMessenger& m = *messenger;
    // The deselecting box exists in the default mode alone; in an action mode the right button
    // ends the mode in OnRightClick.
    if (m.pendingAction != 0 || m.selectModifier || m.pickMode || m.focusMode)
        return;
    VXGeoPoint2D p;
    ScreenToMap(p);
    // Both buttons share dragStart and dragEnd; dragPrimary and dragSecondary tell whose box it
    // is.
    if (!dragSecondary)
    {
        dragSecondary = 1;
        dragStart = p;
    }
    dragEnd = p;
}

void TFEngine::OnRightClick()
{
    TFMessenger& m = *messenger;
    // Each way out of OnRightClick must run this. A flag left set would make the next left release
    // look like the end of a hold or a drag.
    auto finish = [&]
    {
        holdSuppressed = clickConsumed = restoreModeOnRelease = 0;
        m.swallowClick = 0;
        dragPrimary = dragSecondary = dragStarted = 0;
    };
    // The right button peels off one layer at a time: first the preparing, then the fight, then
    // the mode. Cancelling the preparing leaves pendingAction alone, so the same action can still
    // be used directly.
    if (m.groupSlotMode)
    {
        SendButtonValue(BtnGroupSlotOff, nullptr, 1);
        finish();
        return;
    }
    // In a fight just the selected characters with a fight word get action 52, and the pending
    // mode is not reset.
    if (IsSelectionStateSet())
    {
        for (TFElement* a : selection)
            if (a->GetFightWord() != 0)
                LaunchAction(a, 52);
        finish();
        return;
    }
    TFElement* first = selection.IsEmpty() ? nullptr : *selection.GetAt(0);
    const u16 mode = m.pendingAction;
    auto reset = [&] { SendButtonValue(BtnSetPendingAction, nullptr, 0); };
    switch (mode)
    {
    case PCActionNone:
        if (dragSecondary && dragStarted)
            EndRightDrag();
        else
            RightClickDefault();
        break;
    case PCActionBow:
        // The mode ends only when EmptyPendingTargets reports success; otherwise it stays armed
        // for another shot.
        if (first && controlCalls->EmptyPendingTargets(first))
            reset();
        break;
    // These modes both stop what the selection is doing and end the mode, where the default branch
    // further down ends just the mode.
    case PCActionHit:
    case PCActionHitHard:
    case PCActionStrangle:
    case PCActionHelpToClimb:
    case PCActionHeal:
    case PCActionBeggar:
        RightClickDefault();
        reset();
        break;
    case PCActionShield:
    case PCActionBigShield:
        if (first)
        {
            // A helper walking to its partner stops; one waiting or bracing lets go.
            const u16 state = controlCalls->GetActionState(first);
            if (state == 14)
                controlCalls->CancelActions(first, 8);
            else if (state == 12 || state == 13)
                LaunchAction(first, 107);
        }
        reset();
        break;
    default:
        // Every other mode, and modes above 18, only end the mode.
        reset();
        break;
    }
    finish();
}

// Gives each selected character its share of a click made in the fight state. Returns true if some
// character has a partner or found something to touch; OnLeftClick then goes no further. False
// lets the click go on to the mode's own handler.
bool TFEngine::FightClick(const VXGeoPoint2D& p, bool single)
{
    if (!IsSelectionStateSet())
        return false;
    bool handled = false;
    TFIndexedList<TFElement*> chosen = selection;
    for (TFElement* a : chosen)
    {
        TFElement* partner = controlCalls->GetFightPartner(a);
        if (!partner)
        {
            // Without a partner there is nobody to thrust at, so a gesture means nothing and the
            // click is a plain touch on whatever lies under the pointer.
            if (!single)
                continue;
            // Counts down from the end so that the last entry under the pointer wins. The test
            // comes before the decrement: with size 3 the indices are 2, 1, 0, and with size 0 the
            // body is not entered, which an unsigned counter needs.
            for (u32 i = frameDrawList.Size(); i-- > 0;)
                if (frameDrawList[i]->HitTest(p, a, HitTouch))
                {
                    controlCalls->Interact(frameDrawList[i], p, 1, a);
                    cachedTarget = frameDrawList[i];
                    handled = true;
                    break;
                }
            continue;
        }
        // Set before the checks below, so an engaged fighter uses up the click even if it cannot
        // be placed on the screen or the click hits nothing.
        handled = true;
        auto* actor = dynamic_cast<TFElementActor*>(a);
        VXGeoPoint2D screen;
        VXGeoVector2D facing;
        if (!actor || !MapToScreen(a->GetPlacement().mapPoint, screen))
            continue;
        actor->GetFacingVector(facing);
        // The drag that this release ends drew a gesture with the pointer's trail: none (a plain
        // click) acts on what lies under the pointer, the others are the thrusts.
        const u32 zone = messenger->RecognizeGesture(screen, facing);
        TFSector* ownSector = a->GetPlacement().sector;
        // A thrust walks up to the opponent first when both stand in one sector.
        auto strikeAt = [&](u32 code, TFElement* target, u32 thrust)
        {
            TFControlStep strike = Step(TFControlStep::Target, code, a);
            strike.target = target;
            // Across a sector border no approach is added; the strike is launched alone.
            if (target->GetPlacement().sector != ownSector)
            {
                controlCalls->Launch(Single(strike));
                return;
            }
            TFControlStep walk = Step(TFControlStep::Movement, 21, a);
            walk.walkStyle = AnimFightRun;
            walk.target = target;
            // Stopping at nine tenths of the reach leaves a margin for the strike: with a reach of
            // 60 the walk ends 54 away.
            walk.distance = 0.9f * controlCalls->GetThrustReach(a, thrust);
            TFControlOrder order;
            order.steps.push_back(walk);
            // The strike belongs to the continuation, after the walk, so it does not begin while
            // the fighter is still out of reach.
            order.continuation.push_back(strike);
            controlCalls->Launch(order);
        };
        // Zones map to deeds as follows: 0 is a click, 2 to 6 are thrusts with an approach, where
        // the thrust index is the zone less 2 (zone 4 gives thrust 2), and 7 upwards strike on the
        // spot. Zone 1 matches no branch, so nothing is launched.
        if (zone == 0)
        {
            if (!single)
                continue;
            for (u32 i = frameDrawList.Size(); i-- > 0;)
            {
                TFElement* e = frameDrawList[i];
                // The fighter may lie under the pointer itself and must not become its own target.
                if (e == a || !e->HitTest(p, a, HitTouch))
                    continue;
                // Somebody outside this fight gets an ordinary interaction. A linked opponent gets
                // strike 59, and the walk to it is measured by the reach of thrust 10.
                if (!controlCalls->IsFightLinked(a, e))
                {
                    controlCalls->Interact(e, p, 1, a);
                    cachedTarget = e;
                }
                else
                    strikeAt(59, e, 10);
                break;
            }
        }
        else if (zone >= 2 && zone <= 6)
            strikeAt(ThrustActionCode(zone), partner, zone - 2);
        else if (zone >= 7)
        {
            TFControlStep strike = Step(TFControlStep::Target, ThrustActionCode(zone), a);
            strike.target = partner;
            controlCalls->Launch(Single(strike));
        }
    }
    return handled;
}

// Finds what a targeted mode acts on. With reuse, the second click of a double click keeps the
// target of the first even if the pointer or the target has moved since. Null means that there is
// nothing to do, either because nothing was hit or because a held button still rests on the same
// target.
TFElement* TFEngine::PickTarget(u32 mode, const VXGeoPoint2D& p, bool reuse, bool suppressHold)
{
    if (reuse && cachedTarget)
        return cachedTarget;
    // Cleared first, so that a search which finds nothing cannot leave the target of an earlier
    // click behind.
    cachedTarget = nullptr;
    FindElementAt(p, mode, &cachedTarget);
    TFElement* target = cachedTarget;
    if (!target)
    {
        // Sliding off a target onto empty ground forgets it, so a held button that comes back to
        // it acts again.
        lastHeldTarget = nullptr;
        return nullptr;
    }
    if (messenger->leftDrag)
    {
        // A held button acts when the pointer reaches a new target. From A to B to A it acts three
        // times, but resting on A it acts once.
        if (target == lastHeldTarget)
            return nullptr;
        lastHeldTarget = target;
        MarkClickConsumed(true, suppressHold, false);
    }
    return target;
}

// Turns a click into orders for the mode's action. Most targeted and self actions are for the
// first selected character alone, while the default mode speaks to the whole selection. With
// prepare set, orders are filed under messenger->valueWord with a mark; otherwise they are
// launched at once. With twice set, this is the second click, after the first has already been
// dispatched.
void TFEngine::DispatchClick(u16 mode, const VXGeoPoint2D& p, bool prepare, bool twice)
{
    if (mode > 20)
        return;
    TFMessenger& m = *messenger;
    TFElement* first = selection.IsEmpty() ? nullptr : *selection.GetAt(0);
    auto reset = [&] { SendButtonValue(BtnSetPendingAction, nullptr, 0); };
    auto end = [&](TFElement* arg) { SendButtonValue(BtnGroupSlotOff, arg, 0); };
    // A prepared order's mark: an icon on its target, or at its ground point, shown while the
    // preparing PC is selected.
    auto slotMark = [&](TFElement* owner, const VXGeoVector3D& at, u16 param)
    { return titbits.AddTitbit(at, hoveredLayer, TitbitKindIcon, owner, param, first, false, -1); };
    // Self actions (13, 14, 15, 20) act on the first selected character itself.
    auto selfAction = [&](u32 code, u16 param)
    {
        // The first click has already launched or filed the action, so the second must not repeat
        // it and just ends the mode.
        if (twice)
        {
            reset();
            return;
        }
        if (!first)
            return;
        // Launching ends the mode, while filing ends the preparing; each branch closes only what
        // it has used.
        if (!prepare)
        {
            LaunchAction(first, code);
            reset();
            return;
        }
        controlCalls->SetSlotSequences(first, Single(Step(TFControlStep::Generic, code, first)), m.valueWord,
                                       slotMark(first, VXGeoVector3D(), param));
        end(nullptr);
    };
    auto targetAction = [&](const TargetAction& t, TFElement* given)
    {
        if (!first)
            return;
        // Passing twice as reuse keeps a double click on the first click's target. Passing prepare
        // as suppressHold hands it to MarkClickConsumed when a held button finds the target.
        TFElement* target = given ? given : PickTarget(t.hitMode, p, twice, prepare);
        if (!target)
            return;
        TFControlStep step = Step(TFControlStep::Target, t.code, first);
        step.target = target;
        // Near enough that the deed's animation reaches the target.
        controlCalls->StartActionSequence(first, step, twice, controlCalls->GetAnimationReach(first, t.animation),
                                          t.parameter, t.flags);
        if (t.resets)
            reset();
    };
    // Actions that put the character into a lasting posture. Outside it the click takes up the
    // posture and leaves the mode armed; once in it, clicks work like those of the default mode,
    // so the character can still select, interact and be sent off.
    auto stanceAction = [&](u32 code, bool inStance, u16 param)
    {
        if (!first)
            return;
        if (inStance)
        {
            // While in the posture, a double click that is not prepared interrupts the current
            // action, as the default mode does on open ground.
            if (!twice)
                LeftClickDefault(p, prepare);
            else if (prepare)
                LeftDoubleClickDefault(p, prepare);
            else
                controlCalls->InterruptCurrentAction(first);
            if (prepare)
                end(nullptr);
            return;
        }
        if (prepare)
        {
            controlCalls->SetSlotSequences(first, Single(Step(TFControlStep::Generic, code, first)), m.valueWord,
                                           slotMark(first, VXGeoVector3D(), param));
            end(nullptr);
        }
        else if (twice)
            reset();
        else
            LaunchAction(first, code);
    };
    // A throw is launched, or prepared with its mark, ending the preparing.
    auto launchOrPrepare = [&](const TFControlStep& step, u16 param)
    {
        if (!prepare)
        {
            controlCalls->Launch(Single(step));
            return;
        }
        // A mark with an owner gets a zero position, as it hangs on the target; a throw at the
        // ground has no owner and needs the real point.
        const i32 mark = step.target ? slotMark(step.target, VXGeoVector3D(), param) : slotMark(nullptr, step.location, param);
        controlCalls->SetSlotSequences(first, Single(step), m.valueWord, mark);
        end(first);
    };
    // A throw goes only where its preview found a flight: without one a throw that is not
    // prepared does nothing.
    auto throwNeedsPreview = [&](bool evenPreparing) { return !throwPreviewValid && (evenPreparing || !prepare); };
    switch (mode)
    {
    case PCActionNone:
        if (twice)
            LeftDoubleClickDefault(p, prepare);
        else if (dragPrimary && dragStarted)
            EndLeftDrag();
        else
            LeftClickDefault(p, prepare);
        break;
    case PCActionBow:
        // The first click has already shot or filed the shot, so a double click at most ends the
        // preparing.
        if (twice)
        {
            if (prepare && first)
                end(first);
        }
        else
            AimedShot(p, prepare);
        break;
    case PCActionHit:
    case PCActionHitHard:
        // Both strengths of hit share one entry here: code 86, with the reach of animation 123.
        // The mode stays armed, which lets OnLeftHeld carry the blow on to further targets.
        targetAction({HitPunch, 86, 123, 12, 0x40040, false}, nullptr);
        break;
    case PCActionPurse:
    case PCActionNet:
    case PCActionWasp:
        if (twice)
        {
            end(first);
            break;
        }
        // Mode 4 needs a valid flight preview even while preparing. The other two modes of this
        // group may be prepared without one, but not thrown.
        if (throwNeedsPreview(mode == 4) || !first)
            break;
        {
            const u32 code = mode == 4 ? 90 : mode == 17 ? 92 : 91;
            const u16 key = mode == 4 ? 30 : mode == 17 ? 31 : 32;
            VXGeoVector3D ground;
            grid.PickGroundPoint(ground, p, 4);
            TFControlStep step = Step(TFControlStep::Generic, code, first);
            // The step carries the aim twice: flat in destination and with its height in location.
            // launchOrPrepare places the mark by location, since these throws have no target.
            step.destination = VXGeoPoint2D(ground.x, ground.y);
            step.location = ground;
            step.parameters = {{key, 0}};
            launchOrPrepare(step, mode == 4 ? 30 : mode == 17 ? 26 : 29);
            // Mode 4 is over after one throw; the other two stay armed for the next click.
            if (!prepare && mode == 4)
                reset();
        }
        break;
    case PCActionStone:
    case PCActionApple:
        if (twice)
        {
            end(first);
            break;
        }
        if (throwNeedsPreview(false) || !first)
            break;
        // No reuse here, since the double click has been dealt with above. If nothing suitable
        // lies under the pointer, the mode stays as it is.
        if (TFElement* target = PickTarget(mode == 5 ? HitThrowTarget : HitAppleTarget, p, false, prepare))
        {
            TFControlStep step = Step(TFControlStep::Target, mode == 5 ? 89 : 88, first);
            step.target = target;
            launchOrPrepare(step, mode == 5 ? 10 : 37);
        }
        break;
    case PCActionShield:
    case PCActionBigShield:
        TwoClickAction(p, prepare, twice, nullptr);
        break;
    case PCActionStrangle:
        targetAction({HitStrangle, 115, 244, 25, 0x40040, false}, nullptr);
        break;
    case PCActionLever:
        targetAction({HitLever, 110, 184, 31, 0, true}, nullptr);
        break;
    case PCActionHelpToClimb:
        // A release that ends a drag must close the box before the posture is looked at; otherwise
        // the drag would also count as a click at its end point.
        if (!twice && dragPrimary && dragStarted)
            EndLeftDrag();
        else
            stanceAction(93, first && (first->posture == PostureBraced || first->posture == PostureDragging),
                         52);
        break;
    case PCActionAle:
        MoveAndAct(p, prepare, twice);
        break;
    case PCActionEat:
    case PCActionGuzzle:
        selfAction(105, 33);
        break;
    case PCActionListen:
        if (!twice && dragPrimary && dragStarted)
            EndLeftDrag();
        else
            selfAction(99, 24);
        break;
    case PCActionHeal:
        Mode16Action(p, prepare, twice, nullptr);
        break;
    case PCActionBeggar:
        if (!twice && dragPrimary && dragStarted)
            EndLeftDrag();
        else
            stanceAction(97, first && first->posture == PostureBegging, 34);
        break;
    case PCActionWhistle:
        selfAction(117, 44);
        break;
    default:
        break;
    }
}

// Works like targetAction, but can be handed its target and ends the mode as soon as the action
// has been started. With no target found it returns early and the mode stays armed.
void TFEngine::Mode16Action(const VXGeoPoint2D& p, bool prepare, bool twice, TFElement* target)
{
    if (selection.IsEmpty())
        return;
    TFElement* first = *selection.GetAt(0);
    TFElement* chosen = target ? target : PickTarget(HitHeal, p, twice, prepare);
    if (!chosen)
        return;
    TFControlStep step = Step(TFControlStep::Target, 87, first);
    step.target = chosen;
    controlCalls->StartActionSequence(first, step, twice, controlCalls->GetAnimationReach(first, 217), 45, 0x80000);
    SendButtonValue(BtnSetPendingAction, nullptr, 0);
}

// Shoots, or prepares a shot, for the first selected character. An immediate shot must pass the
// checks on place, target, posture and reach right now. A prepared one skips place, posture and
// reach, as the shooter may stand elsewhere when it is carried out.
void TFEngine::AimedShot(const VXGeoPoint2D& p, bool prepare)
{
    if (selection.IsEmpty())
        return;
    TFElement* first = *selection.GetAt(0);
    if (!prepare)
    {
        // Nobody shoots from inside a building, nor from a lift that only some may ride.
        const TFSector* sector = GetActorSector(first);
        if (sector && ((sector->kind & TF_SECTOR_BUILDING) || TFSectorLift::IsOrderBlocking(sector)))
            return;
    }
    TFElement* target = nullptr;
    // The countdown stops at the first hit, so the last listed element under the pointer is taken
    // and those listed before it are not considered.
    for (u32 i = frameDrawList.Size(); i-- > 0 && !target;)
        if (frameDrawList[i]->HitTest(p, first, HitAimedShot))
            target = frameDrawList[i];
    if (!target)
        return;
    const bool npc = (target->kind & 15) == ElementNPC;
    // Applies to NPCs alone: civilians and those with the profile flag are no targets. Anything
    // else that passes the hit test, a PC included, is not turned away here.
    auto refused = [&] { return npc && (controlCalls->GetProfileFlag(target) || (target->kind & 31) == ElementCivilian); };
    TFControlStep step = Step(TFControlStep::Target, 35, first);
    step.target = target;
    if (!prepare)
    {
        if (refused())
            return;
        // The click is answered with speech instead of a shot while the shooter is in this
        // posture, and the mode stays armed.
        if (npc && first->posture == PostureBowPC)
        {
            controlCalls->Speak(first, 14);
            return;
        }
        u32 shotKind = 0;
        // CanReach answers zero for a possible shot; any other value is a reason against it and
        // ends the click silently. The kind of shot it fills in is not used here.
        if (controlCalls->CanReach(first, target, shotKind) != 0)
            return;
        controlCalls->Launch(Single(step));
        return;
    }
    // A blipped NPC (seen only as a mark) may be aimed at whoever it turns out to be.
    if (npc && !target->blip && refused())
        return;
    const i32 mark = titbits.AddTitbit(VXGeoVector3D(), 0, TitbitKindIcon, target, 14, first, false, -1);
    controlCalls->SetSlotSequences(first, Single(step), messenger->valueWord, mark);
    SendButtonValue(BtnGroupSlotOff, first, 0);
}

// Clicks alternate by partnerStepPending. With it clear, a click chooses the ground point, sends
// or files the order and sets the flag. With it set, a click only chooses the partner and clears
// the flag. The partner is remembered, so the next ground click uses it.
void TFEngine::TwoClickAction(const VXGeoPoint2D& p, bool prepare, bool, TFElement* target)
{
    if (selection.IsEmpty())
        return;
    TFElement* first = *selection.GetAt(0);
    if (partnerStepPending)
    {
        TFElement* partner = target;
        if (!partner)
            FindPCAt(p, HitHelpPartner, &partner);
        // A click that misses every PC leaves the flag set, so the next click still asks for a
        // partner and the remembered one is not lost.
        if (partner)
        {
            partnerStepPending = 0;
            twoClickPartner = partner;
        }
        return;
    }
    grid.PickGroundPoint(twoClickDestination, p, 4);
    partnerStepPending = 1;
    TFControlStep action = Step(TFControlStep::Generic, 106, first);
    action.destination = VXGeoPoint2D(twoClickDestination.x, twoClickDestination.y);
    action.location = twoClickDestination;
    // Parameter 27 carries the layer of the point and 28 the partner's handle, with 0 standing for
    // no partner.
    action.parameters = {{26, 0}, {27, hoveredLayer}, {28, twoClickPartner ? twoClickPartner->GetHandle() : 0}};
    TFControlOrder order;
    // With a partner the character first runs to within 50 units of it and then acts. Without one
    // the action is ordered from where the character stands.
    if (twoClickPartner)
    {
        TFControlStep walk = Step(TFControlStep::Movement, 21, first);
        walk.walkStyle = AnimRun;
        walk.target = twoClickPartner;
        walk.distance = 50.0f;
        order.steps.push_back(walk);
        order.continuation.push_back(action);
    }
    else
        order.steps.push_back(action);
    if (!prepare)
    {
        // The PC's destination mark moves to the new destination.
        titbits.RemoveTitbit(TitbitKindDestination, first);
        titbits.AddTitbit(twoClickDestination, hoveredLayer, TitbitKindDestination, first, 0, first, false, -1);
        controlCalls->Launch(order);
        // The mode ends only once an order with a partner has gone out. Before that it must stay
        // armed, so that the next click can name the partner.
        if (twoClickPartner)
            SendButtonValue(BtnSetPendingAction, first, 0);
    }
    else
    {
        const i32 mark = titbits.AddTitbit(twoClickDestination, hoveredLayer, TitbitKindIcon, twoClickPartner, 21,
                                           first, false, -1);
        controlCalls->SetSlotSequences(first, order, messenger->valueWord, mark);
        if (twoClickPartner)
            SendButtonValue(BtnGroupSlotOff, nullptr, 0);
    }
}

// Sends the first selected character to the point to perform action 104 there. A click walks, a
// double click runs. Any refusal, be it no sector, a door, a barred lift or no free spot, returns
// before anything is launched, and the mode stays armed.
void TFEngine::MoveAndAct(const VXGeoPoint2D& p, bool prepare, bool twice)
{
    if (selection.IsEmpty() || !hoveredSector)
        return;
    TFElement* first = *selection.GetAt(0);
    TFSector* target = nullptr;
    // A jump zone is not walked on itself; it stands for the motion area it belongs to. A sector
    // that is neither leaves target null and ends the click.
    if (hoveredSector->HasKind(kWalkableMotionArea))
        target = hoveredSector;
    else if (hoveredSector->kind & TF_SECTOR_JUMP_ZONE)
        if (const auto* zone = dynamic_cast<const TFJumpZone*>(hoveredSector))
            target = zone->motionArea;
    if (!target || (target->kind & TF_SECTOR_DOOR) || TFSectorLift::IsOrderBlocking(target))
        return;
    u16 walkStyle = first->posture == PostureCrouched ? AnimCrouchWalk : AnimWalk;
    if (twice)
    {
        // The second click replaces the walk that the first one launched, so the current action is
        // interrupted before the run is ordered. While preparing nothing has been launched, and
        // nothing is interrupted.
        walkStyle = AnimRun;
        if (!prepare)
            controlCalls->InterruptCurrentAction(first);
    }
    // The footprint is laid round the clicked point and pushed clear of obstacles. The walk goes
    // to the centre of the moved box, which can differ from the click.
    VXGeoBoundingBox2D box = controlCalls->GetFootprint(first) + VXGeoVector2D(p.x, p.y);
    if (!grid.ExtractBoxFromObstacles(box, hoveredLayer))
        return;
    TFControlStep walk = Step(TFControlStep::Movement, 21, first);
    walk.walkStyle = walkStyle;
    walk.destination = box.GetCenter();
    walk.targetSector = target;
    walk.hoveredLayer = hoveredLayer;
    // The walk stops where the action's animation reaches the point.
    walk.distance = controlCalls->GetAnimationReach(first, 241);
    TFControlOrder order;
    order.steps.push_back(walk);
    order.continuation.push_back(Step(TFControlStep::Generic, 104, first));
    if (!prepare)
    {
        controlCalls->Launch(order);
        SendButtonValue(BtnSetPendingAction, nullptr, 0);
    }
    else
    {
        VXGeoVector3D ground;
        grid.PickGroundPoint(ground, p, 8);
        // A run is marked with the mark's twin.
        const i32 mark = titbits.AddTitbit(ground, hoveredLayer, TitbitKindIcon, nullptr, 8, first,
                                           walkStyle == AnimRun, -1);
        controlCalls->SetSlotSequences(first, order, messenger->valueWord, mark);
        SendButtonValue(BtnGroupSlotOff, nullptr, 0);
    }
}

// --- Default mode ------------------------------------------------------------------------------------

bool TFEngine::SelectUnderPointer(TFElement* element)
{
    TFMessenger& m = *messenger;
    // Sent before the mode is saved, so that savedGroupSlotMode takes groupSlotMode as this
    // message leaves it.
    SendButtonValue(BtnGroupSlotOff, nullptr, 1);
    m.clickSavedAction = m.pendingAction;
    m.savedGroupSlotMode = m.groupSlotMode;
    m.clickPos = m.cursorPos;
    SendButton(m.addModifier ? BtnSelectAddCentred : BtnSelectOnlyCentred, element);
    // Remembered for a double click, which acts on cachedTarget without searching again.
    cachedTarget = element;
    return true;
}

// Tries in turn to select, to interact and to move. Elements are searched from the end of the draw
// list, and the ground is considered only if none of them took the click. The fight state has its
// own search, with different rules for who may act.
void TFEngine::LeftClickDefault(const VXGeoPoint2D& p, bool prepare)
{
    TFMessenger& m = *messenger;
    const i32 n = selection.GetCount();
    // Must be reset on each click: LeftDoubleClickDefault trusts this field, and an old target
    // would draw the second click away from the pointer.
    cachedTarget = nullptr;
    // With nobody selected there is no one to act, so selecting is the only thing a click can do.
    // The hit test gets no acting character.
    if (n == 0)
    {
        for (u32 i = frameDrawList.Size(); i-- > 0;)
        {
            TFElement* e = frameDrawList[i];
            if (e->HitTest(p, nullptr, HitSelect) && selection.Find(e, 1) == -1)
            {
                SelectUnderPointer(e);
                return;
            }
        }
        return;
    }
    TFIndexedList<TFElement*> chosen = selection;
    const bool busy = IsSelectionStateSet();
    if (!busy)
    {
        bool done = false;
        for (u32 i = frameDrawList.Size(); i-- > 0;)
        {
            TFElement* e = frameDrawList[i];
            for (TFElement* a : chosen)
            {
                // While preparing, a human is a target for the order and is not selected. The
                // continue keeps it from the selection test below even when the prepared test
                // misses.
                if (prepare && IsHumanKind(e))
                {
                    if (e->HitTest(p, a, HitPrepared))
                    {
                        // Each selected character files its own order and gets its own mark on the
                        // same target. The preparing is ended after the loop over all of them, not
                        // inside it, except for a single character.
                        controlCalls->SetActionSlot(a, 3, m.valueWord, MarkPreparedHumanTarget(titbits, e, a, false), e, 1);
                        cachedTarget = e;
                        done = true;
                        if (n == 1)
                        {
                            SendButtonValue(BtnGroupSlotOff, nullptr, 0);
                            return;
                        }
                    }
                    continue;
                }
                if (e->HitTest(p, a, HitSelect))
                {
                    // An element that is already selected is passed over for this character, so
                    // clicking it neither selects it again nor makes the others interact with it.
                    if (selection.Find(e, 1) != -1)
                        continue;
                    SelectUnderPointer(e);
                    return;
                }
                // A lone character may interact at the wider HitInteract test as well; a group
                // needs HitTouch, asked separately for each member.
                if ((n == 1 && e->HitTest(p, a, HitInteract)) || e->HitTest(p, a, HitTouch))
                {
                    controlCalls->Interact(e, p, 1, a);
                    cachedTarget = e;
                    done = true;
                    if (n == 1)
                        return;
                }
            }
            // The search ends at the first element that somebody acted on. With three selected, of
            // whom two can touch it, those two act, the third does nothing, and elements further
            // down the list are not reached.
            if (done)
            {
                if (prepare)
                    SendButtonValue(BtnGroupSlotOff, nullptr, 0);
                return;
            }
        }
    }
    else
    {
        for (u32 i = frameDrawList.Size(); i-- > 0;)
        {
            TFElement* e = frameDrawList[i];
            for (TFElement* a : chosen)
            {
                if (e->HitTest(p, a, HitSelect) && selection.Find(e, 1) == -1)
                {
                    SelectUnderPointer(e);
                    return;
                }
                if (e->HitTest(p, a, HitTouch))
                {
                    controlCalls->Interact(e, p, 1, a);
                    cachedTarget = e;
                    // Several fighters may take on one soldier, so the loop goes on to the rest of
                    // the selection. Anything else is handled by the first character that can
                    // touch it.
                    if ((e->kind & 31) != ElementSoldier)
                        return;
                }
            }
            if (cachedTarget)
                return;
        }
    }
    // Ground. A patch sends the group to its entry point, unless a savegame left it barred.
    if (hoveredPatch)
    {
        // A barred patch is refused aloud by the first selected character, and nobody moves.
        if (hoveredPatch->savedValue)
            controlCalls->Speak(*selection.GetAt(0), 14);
        else
            RunGroupMove(hoveredPatch->position, prepare, 6, true);
    }
    else if (hoverWalkable == 1 && hoveredSector)
        RunGroupMove(p, prepare, 6, true);
}

// Follows a LeftClickDefault that has already acted, so it strengthens or replaces what that did.
// Interactions are sent with 8 where the single click sends 1, and prepared moves use walk style
// 10 instead of 6.
void TFEngine::LeftDoubleClickDefault(const VXGeoPoint2D& p, bool prepare)
{
    TFMessenger& m = *messenger;
    if (selection.IsEmpty())
        return;
    TFIndexedList<TFElement*> chosen = selection;
    auto preparedOn = [&](TFElement* target, TFElement* a)
    {
        controlCalls->SetActionSlot(a, 3, m.valueWord, MarkPreparedHumanTarget(titbits, target, a, true), target, 8);
        SendButtonValue(BtnGroupSlotOff, nullptr, 0);
    };
    // The first click has already tested its target, so the whole selection acts on it with no
    // further hit test.
    if (cachedTarget)
    {
        TFElement* target = cachedTarget;
        for (TFElement* a : chosen)
            if (!prepare || !IsHumanKind(target))
                controlCalls->Interact(target, p, 8, a);
            else
                preparedOn(target, a);
        return;
    }
    // Reached when the first click hit nothing. Here just the first character whose test passes
    // acts, and the search ends with it.
    for (u32 i = frameDrawList.Size(); i-- > 0;)
    {
        TFElement* e = frameDrawList[i];
        for (TFElement* a : chosen)
        {
            if (!prepare || !IsHumanKind(e))
            {
                if (e->HitTest(p, a, HitInteract))
                {
                    controlCalls->Interact(e, p, 8, a);
                    return;
                }
            }
            else if (e->HitTest(p, a, HitPrepared))
            {
                preparedOn(e, a);
                return;
            }
        }
    }
    // On open ground the first click has given the move. A prepared one is filed again with the
    // other walk style; otherwise the current action of each character is interrupted.
    if (prepare)
    {
        if (hoveredPatch)
            RunGroupMove(hoveredPatch->position, true, 10, true);
        else if (hoverWalkable == 1 && hoveredSector)
            RunGroupMove(p, true, 10, true);
    }
    else if (hoverWalkable && hoveredSector)
        for (TFElement* a : chosen)
            controlCalls->InterruptCurrentAction(a);
}

// Stops or releases each selected character according to its posture. Movement is cancelled first
// where possible, so somebody who carries or is carried needs one click to halt and another to let
// go.
void TFEngine::RightClickDefault()
{
    TFIndexedList<TFElement*> chosen = selection;
    for (TFElement* a : chosen)
    {
        const TFSector* sector = GetActorSector(a);
        // A character with no sector counts as outside. Inside a building it counts as not moving,
        // so its posture decides what happens.
        const bool movingOutside = controlCalls->IsMoving(a) && !(sector && (sector->kind & TF_SECTOR_BUILDING));
        switch (a->posture)
        {
        case PostureCarrying:
        case PostureOnLifter:
            if (movingOutside)
                controlCalls->CancelActions(a, 8);
            else
                LaunchAction(a, a->posture == PostureCarrying ? 102 : 96);
            break;
        // A character standing still in one of these postures is left alone; the click does not
        // end the posture.
        case PostureBraced:
        case PostureDragging:
            if (movingOutside)
                controlCalls->CancelActions(a, 8);
            break;
        case PostureStanding:
        {
            // Standing: an archer keeps its aim, a helper lets its partner go, anyone else stops.
            const u16 state = controlCalls->GetActionState(a);
            if (state == 12 || state == 14)
                LaunchAction(a, 107);
            else if (state < 4 || state > 6)
                controlCalls->CancelActions(a, 8);
            break;
        }
        default:
            controlCalls->CancelActions(a, 8);
            break;
        }
    }
}

VXGeoBoundingBox2D TFEngine::DragBox() const
{
    // A drag may run in any direction, so the corners are sorted. From (80, 20) to (30, 60) the
    // box is (30, 20) to (80, 60).
    return VXGeoBoundingBox2D(std::min(dragStart.x, dragEnd.x), std::min(dragStart.y, dragEnd.y),
                              std::max(dragStart.x, dragEnd.x), std::max(dragStart.y, dragEnd.y));
}

void TFEngine::EndLeftDrag()
{
    const VXGeoBoundingBox2D box = DragBox();
    // Without the add modifier the box replaces the selection. The old one is dropped even if the
    // box turns out to be empty.
    if (!messenger->addModifier)
        SendButton(BtnDeselect, nullptr);
    // The PCs are gathered before any message is sent, so the sending cannot disturb the walk
    // through the list.
    std::vector<TFElement*> inside;
    for (TFElement* pc : pcs.items)
        if (controlCalls->IsSelectable(pc) && box.Contains(pc->GetMapPoint()))
            inside.push_back(pc);
    for (TFElement* pc : inside)
        SendButton(BtnSelectAddCentred, pc);
    dragPrimary = dragStarted = 0;
}

// The reverse of the left drag: it takes selected PCs inside the box out of the selection and
// leaves everyone else as they were, whatever the modifiers.
void TFEngine::EndRightDrag()
{
    const VXGeoBoundingBox2D box = DragBox();
    std::vector<TFElement*> inside;
    for (TFElement* pc : pcs.items)
        if (controlCalls->IsSelectable(pc) && selection.Find(pc, 1) != -1 &&
            box.Contains(pc->GetMapPoint()))
            inside.push_back(pc);
    for (TFElement* pc : inside)
        SendButton(BtnDeselect, pc);
    dragSecondary = dragStarted = 0;
}

// --- Group moves -------------------------------------------------------------------------------------

bool TFEngine::IsPairNew(u32 a, u32 b, const std::vector<u32>& list)
{
    // The smaller index goes into the high half, so both orders of a pair give one key: (5, 2) and
    // (2, 5) both give 2 * 65536 + 5 = 131077. Indices must stay below 65536.
    const u32 key = (std::min(a, b) << 16) | std::max(a, b);
    return std::find(list.begin(), list.end(), key) == list.end();
}

void TFEngine::AddPair(u32 a, u32 b, std::vector<u32>& list)
{
    // Must build the key exactly as IsPairNew does, or the pairs stored here would not be found
    // again.
    list.push_back((std::min(a, b) << 16) | std::max(a, b));
}

// Gives each selected character its own destination round the point. A compact group, or a single
// character, is shifted as it stands; a scattered one is gathered on a ring. Whoever finds no free
// place gets no order, but the others still go. The result is true in every case.
bool TFEngine::RunGroupMove(const VXGeoPoint2D& p, bool prepare, u16 walkStyle, bool mark)
{
    TFSector* target = hoveredPatch ? PatchSector(*hoveredPatch, hoveredSector) : hoveredSector;
    // On a lift the footprint is laid straight on the spot; elsewhere the character's bounding box
    // is moved there from where it stands.
    const bool keepFootprint = hoveredSector && (hoveredSector->kind & TF_SECTOR_LIFT);
    const bool noObstacleTest = hoveredSector && (hoveredSector->kind & TF_SECTOR_DOOR);
    std::vector<TFElement*> actors;
    for (TFElement* a : selection)
        actors.push_back(a);
    const u32 n = static_cast<u32>(actors.size());
    // Where each stands on the map: a PC up on the walkway is drawn its height further up.
    auto position = [](const TFElement* a) { return a->GetMapPoint(); };
    auto order = [&](TFElement* a, const VXGeoPoint2D& destination)
    {
        const bool built = BuildMoveOrder(a, walkStyle, position(a), GetActorSector(a), a->layer, destination,
                                          target, hoveredLayer, prepare);
        // Doors (kind 0x1000) and patches show where they lead in their own way.
        if (built && mark && !(target && (target->kind & 0x1000)) && !hoveredPatch)
            groundMarks.AddGroundMark(destination, hoveredLayer);
        return built;
    };
    // Returns the spot that is really free, after the box has been pushed out of obstacles. A
    // failure is spoken by the character and leaves centre unset, so callers must check the result
    // before using it.
    auto placed = [&](TFElement* a, const VXGeoPoint2D& at, VXGeoPoint2D& centre)
    {
        VXGeoBoundingBox2D box = keepFootprint ? controlCalls->GetFootprint(a) + VXGeoVector2D(at.x, at.y)
                                               : controlCalls->GetBoundingBox(a) + (at - position(a));
        if (!noObstacleTest && !grid.ExtractBoxFromObstaclesToward(box, p, hoveredLayer))
        {
            controlCalls->Speak(a, 14);
            return false;
        }
        centre = box.GetCenter();
        return true;
    };
    // A compact group keeps its shape: every actor has a neighbour closer than 70 units and
    // farther than 10.
    bool scattered = false;
    // With fewer than two characters there is no shape to judge, so the group counts as compact. A
    // single one is its own centre and goes to the point itself.
    if (n >= 2)
    {
        std::vector<u32> pairs;
        for (u32 i = 0; i < n && !scattered; ++i)
        {
            // Starts at the limit, so a character for whom no neighbour is accepted ends with 70
            // and marks the group as scattered.
            float d = 70.0f;
            for (u32 j = 0; j < n; ++j)
            {
                if (j == i)
                    continue;
                const float dj = (position(actors[j]) - position(actors[i])).GetLength(1.0f);
                // The last actor, and the last as a neighbour, skip the pair test: otherwise the
                // second of two would never find the first, and no pair could keep its shape.
                if (dj < 70.0f && (j == n - 1 || i == n - 1 || IsPairNew(j, i, pairs)))
                {
                    AddPair(j, i, pairs);
                    d = dj;
                    break;
                }
            }
            // Three in a row at x 0, 50 and 100 stay compact: the first takes the second, the
            // second skips that used pair and takes the last, and the last takes the second, each
            // at 50. A neighbour found at 10 or less also scatters the group, which spreads out
            // characters standing on top of each other.
            scattered = d >= 70.0f || d <= 10.0f;
        }
    }
    if (!scattered)
    {
        // The centre of the group is moved onto the point and everyone keeps their offset from it.
        // Two at x 100 and 140 have their centre at 120, so a click at 300 sends them to 280 and
        // 320 before obstacles are considered.
        VXGeoVector2D sum(0.0f, 0.0f);
        for (TFElement* a : actors)
            sum = VXGeoVector2D(sum.x + position(a).x, sum.y + position(a).y);
        const VXGeoPoint2D c(sum.x / static_cast<float>(n), sum.y / static_cast<float>(n));
        for (TFElement* a : actors)
        {
            VXGeoPoint2D destination;
            if (placed(a, p + (position(a) - c), destination))
                order(a, destination);
        }
    }
    else
    {
        // A ring of radius 23 round the point, one slot an actor.
        struct Slot
        {
            VXGeoPoint2D at;
        };
        std::vector<Slot> slots;
        std::vector<TFElement*> waiting;
        for (u32 i = 0; i < n; ++i)
        {
            // Slots are spaced evenly, starting at (0, -23); four characters stand a quarter turn
            // apart.
            const VXGeoVector2D r =
                VXGeoVector2D(0.0f, -23.0f).GetRotated(2.0f * std::numbers::pi_v<float> * static_cast<float>(i) /
                                                           static_cast<float>(n),
                                                       1.0f);
            VXGeoPoint2D centre;
            // A slot and a waiting character are added together, so both lists stay the same
            // length. The slot was fitted to this character's box, but the rounds below may give
            // it to another.
            if (placed(actors[i], p + r, centre))
            {
                slots.push_back({centre});
                waiting.push_back(actors[i]);
            }
        }
        // Each round hands out one slot and removes one character, so the loop ends after as many
        // rounds as there are slots. Claims are made afresh every time, because losing a slot
        // changes which one is nearest for the rest.
        while (!slots.empty() && !waiting.empty())
        {
            // Every actor without a slot claims its nearest; a slot claimed by several goes to the
            // claimant farthest from it.
            std::vector<std::vector<u32>> claims(slots.size());
            for (u32 k = 0; k < waiting.size(); ++k)
            {
                u32 best = 0;
                float bestDistance = 0.0f;
                for (u32 s = 0; s < slots.size(); ++s)
                {
                    const float d = (slots[s].at - position(waiting[k])).GetLength(1.0f);
                    // The first slot sets the measure; on equal distances the lower index is kept.
                    if (s == 0 || d < bestDistance)
                    {
                        best = s;
                        bestDistance = d;
                    }
                }
                claims[best].push_back(k);
            }
            i32 slot = -1, winner = -1;
            for (u32 s = 0; s < slots.size() && slot < 0; ++s)
            {
                if (claims[s].empty())
                    continue;
                float farthest = 0.0f;
                i32 who = -1;
                for (u32 k : claims[s])
                {
                    const float d = (slots[s].at - position(waiting[k])).GetLength(1.0f);
                    // A sole claimant wins even at distance 0, which the strict comparison alone
                    // would refuse. Between claimants 30 and 80 away the one at 80 wins, and the
                    // nearer one looks for another slot in the next round.
                    if (claims[s].size() == 1 || d > farthest)
                    {
                        farthest = d;
                        who = static_cast<i32>(k);
                    }
                }
                if (who >= 0)
                {
                    slot = static_cast<i32>(s);
                    winner = who;
                }
            }
            // Claimants all standing on their slot: a round that gives nothing away would come
            // back the same for ever, so the first contested slot goes to its first claimant.
            if (slot < 0)
                for (u32 s = 0; s < slots.size() && slot < 0; ++s)
                    if (!claims[s].empty())
                    {
                        slot = static_cast<i32>(s);
                        winner = static_cast<i32>(claims[s][0]);
                    }
            // The slot is used up even if the order cannot be launched; it is not offered to
            // anybody else.
            order(waiting[static_cast<u32>(winner)], slots[static_cast<u32>(slot)].at);
            slots.erase(slots.begin() + slot);
            waiting.erase(waiting.begin() + winner);
        }
    }
    // Sent once, after the last character, because each prepared order is filed under
    // messenger->valueWord while the loops run.
    if (prepare)
        SendButtonValue(BtnGroupSlotOff, nullptr, 0);
    return true;
}

namespace
{

// Within this of the line a PC on a partner's hands reaches it from where it stands.
constexpr float kReachFromHands = 40.0f;

bool StandsOnHandsAt(const TFElement* actor, const TFJumpLine& line, const VXGeoPoint2D& position)
{
    const auto* climber = dynamic_cast<const TFElementActor*>(actor);
    if (!climber || climber->posture != PostureOnLifter)
        return false;
    // The distance is taken to the line's segment, not to one of its ends, and exactly 40 still
    // counts as within reach.
    return line.segment.GetDistance(position) <= kReachFromHands;
}

} // namespace

// RunGroupMove and BuildMoveOrder take their target from the hovered fields, so these are
// overwritten to order a move without the pointer. They keep the new values afterwards. The move
// is launched at once and leaves no ground marks.
void TFEngine::MoveGroupTo(const VXGeoPoint2D& point, u16 walkStyle, u16 layer, TFSector* sector, TFPatch* patch)
{
    hoveredLayer = layer;
    hoveredSector = sector;
    hoveredPatch = patch;
    RunGroupMove(point, false, walkStyle, false);
}

// Builds one character's move and either files it or launches it. Over a jump zone, a character
// with the skill and a fitting line walks to the line, jumps and walks on; without them it walks
// to the zone's motion area. False means that the launch failed; a prepared move returns true.
bool TFEngine::BuildMoveOrder(TFElement* actor, u16 walkStyle, const VXGeoPoint2D& position, TFSector* sector,
                              u16 layer, const VXGeoPoint2D& destination, TFSector* targetSector, u16 hovered,
                              bool prepare)
{
    const auto* zone = hoveredSector && (hoveredSector->kind & TF_SECTOR_JUMP_ZONE)
                           ? dynamic_cast<const TFJumpZone*>(hoveredSector)
                           : nullptr;
    TFControlStep walk = Step(TFControlStep::PathMovement, 21, actor);
    walk.walkStyle = walkStyle;
    walk.position = position;
    walk.sector = sector;
    walk.layer = layer;
    walk.destination = destination;
    walk.hoveredLayer = hovered;
    if (prepare)
    {
        // A prepared walk is a plain Movement without a jump line, since the character may start
        // from somewhere else by the time it is carried out.
        walk.type = TFControlStep::Movement;
        walk.targetSector = zone ? zone->motionArea : targetSector;
        TFControlOrder order;
        order.steps.push_back(walk);
        order.continuation.push_back(Step(TFControlStep::Generic, 81, actor));
        // A prepared move is marked at its ground point, one into a door under the door's point
        // (its ground seen through the door's own layer), a jump across a jump zone not at all.
        i32 mark = -1;
        if (!zone)
        {
            const auto* doorFloor = targetSector && (targetSector->kind & TF_SECTOR_DOOR)
                                        ? dynamic_cast<const TFSectorDoor*>(targetSector)
                                        : nullptr;
            const TFDoor* door = doorFloor ? doorFloor->door : nullptr;
            VXGeoVector3D ground;
            grid.PickGroundPoint(ground, door ? door->position : destination, door ? 8 : 4);
            // Only a run through a door gets the twin that says so; on plain ground one mark.
            const u16 running = walkStyle == AnimRun ? AnimFidget : AnimStand;
            mark = titbits.AddTitbit(ground, hovered, TitbitKindIcon, nullptr, running, actor,
                                     door != nullptr && running != 0, -1);
        }
        controlCalls->SetSlotSequences(actor, order, messenger->valueWord, mark);
        return true;
    }
    TFJumpLine* line = nullptr;
    if (zone)
    {
        // Looking for a line needs both a passage user and skill 22. If either is missing, line
        // stays null and goes to MayTakeJumpLine as null.
        const TFPassageUser* user = controlCalls->GetPassageUser(actor);
        if (user && controlCalls->HasSkill(actor, 22))
            line = zone->FindBestJumpLine(*user, position, destination, 0);
        if (!MayTakeJumpLine(actor, line))
            line = nullptr;
        // Set before the walk takes its target sector below; the jump zone itself would otherwise
        // remain the target of a plain walk.
        if (!line)
            targetSector = zone->motionArea;
    }
    walk.targetSector = targetSector;
    TFControlOrder order;
    if (!line)
    {
        order.steps.push_back(walk);
        order.steps.push_back(Step(TFControlStep::Generic, 81, actor));
    }
    else
    {
        // The walk to the jump line ends in the area the line is used from.
        walk.type = TFControlStep::PathMovementVia;
        walk.jumpLine = line;
        walk.targetSector = line->GetStartArea();
        walk.hoveredLayer = line->layer;
        // A PC standing on a partner's hands at the line climbs on from there: it cannot walk
        // off the hands without getting down first, and down there the climb may be beyond it.
        if (!StandsOnHandsAt(actor, *line, position))
            order.steps.push_back(walk);
        TFControlStep jump = Step(TFControlStep::Generic, 83, actor);
        jump.jumpLine = line;
        // The line's value goes through a signed cast first, so that a negative one keeps its bits
        // in the unsigned parameter: -1 is stored as 0xFFFFFFFF.
        jump.parameters = {{24, static_cast<u32>(static_cast<i32>(zone->GetLineValue(line)))}};
        order.steps.push_back(jump);
        // Then on to the end of the line landed on, in the area across: the line jumped from
        // lies in the area left behind.
        TFControlStep land = Step(TFControlStep::Movement, 20, actor);
        // A line without a partner serves as its own landing line.
        const TFJumpLine* landing = line->partner ? line->partner : line;
        land.walkStyle = walkStyle;
        land.destination = landing->segment.p2;
        land.targetSector = landing->GetStartArea();
        land.hoveredLayer = landing->layer;
        land.distance = 1.0f;
        order.steps.push_back(land);
    }
    // A failed launch returns before the acknowledgement is spoken, and the false result also
    // keeps RunGroupMove from placing a ground mark.
    if (!controlCalls->Launch(order))
        return false;
    controlCalls->Speak(actor, 12);
    return true;
}

// Runs the whole selection to the point in its present formation, with no search for free places,
// unlike RunGroupMove. With nobody selected it can only set the debug point, 45 above the ground.
void TFEngine::MoveSelectionTo(const VXGeoPoint2D& p)
{
    if (selection.IsEmpty())
    {
        if (debugMoveMarker)
        {
            grid.PickGroundPoint(debugPoint, p, 8);
            debugPoint.z += 45.0f;
        }
        return;
    }
    const TFElement* first = *selection.GetAt(0);
    // Measured from the first character. If it stands at (100, 100) and the point is (400, 250),
    // the shift is (300, 150), and a companion at (130, 100) goes to (430, 250).
    const VXGeoVector2D shift = p - first->GetMapPoint();
    TFIndexedList<TFElement*> chosen = selection;
    for (TFElement* a : chosen)
    {
        TFControlStep walk = Step(TFControlStep::Movement, 24, a);
        walk.walkStyle = AnimRun;
        // The first character is given the point itself, so that rounding in the shift cannot move
        // it off the spot asked for.
        walk.destination = a == first ? p : a->GetMapPoint() + shift;
        walk.targetSector = hoveredSector;
        walk.hoveredLayer = hoveredLayer;
        controlCalls->Launch(Single(walk));
    }
}
