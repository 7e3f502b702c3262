/*
 * Turns the player control's questions and orders into calls on the element concerned. A question
 * narrows the element to the actor class it needs and forwards; when the cast gives null, the
 * answer is a neutral value or the one of TFEngineControlCalls. An order arrives as TFControlStep
 * lists, which BuildSequence turns into a TFSequence by calling AddStep with a rising level. The
 * result goes to the engine's sequence manager, or into a PC's action slot while the player is
 * recording. Sequences are built before a slot is touched, so an order that cannot be built leaves
 * the slot as it was.
 */
#include "game/characters/TFGangControlCalls.h"
#include "game/characters/TFSword.h"

#include "game/characters/TFElementActorNPC.h"
#include "game/characters/TFElementActorPC.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFEngine.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/script/TFSequenceManager.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFMessenger.h"
#include "game/world/TFJumpLine.h"
#include "game/world/TFPassageUser.h"
#include "game/world/TFPositionInterface.h"

#include <cmath>

namespace
{

// Like the two casts below, gives null both for a null element and for one of another class, so
// callers need just one test.
TFElementActor* Actor(TFElement* e)
{
    return dynamic_cast<TFElementActor*>(e);
}

TFElementActorHuman* Human(TFElement* e)
{
    return dynamic_cast<TFElementActorHuman*>(e);
}

TFElementActorPC* PC(TFElement* e)
{
    return dynamic_cast<TFElementActorPC*>(e);
}

// Generic parameters that the clicks give as the step's location (ground points of throws and of
// the two-click action) rather than as a number.
bool IsLocationKey(u16 key)
{
    return key == 26 || key == 30 || key == 31 || key == 32;
}

// The interface command that ends the player's preparing of an order.
constexpr u32 kEndPreparing = 6;

} // namespace

// --- Characters ------------------------------------------------------------------------------------

bool TFGangControlCalls::IsSelectable(TFElement* pc)
{
    if (TFElementActorPC* p = PC(pc))
        return p->IsSelectable();
    // Elements that are no PC get the base class's answer, not a plain false.
    return TFEngineControlCalls::IsSelectable(pc);
}

bool TFGangControlCalls::IsHero(TFElement* e)
{
    // Asked of the element itself without a cast, so elements of other classes can answer too.
    return e && e->IsHero();
}

void TFGangControlCalls::Speak(TFElement* e, u16 remark)
{
    if (TFElementActorHuman* h = Human(e))
        h->Speak(remark, 0, 255);
}

u16 TFGangControlCalls::GetSelectedAction(TFElement* e)
{
    const TFElementActorPC* p = PC(e);
    // A 0 can mean either that the element is no PC or that the PC's selectedAction is 0; callers
    // cannot tell them apart.
    return p ? static_cast<u16>(p->selectedAction) : 0;
}

void TFGangControlCalls::SetSelectedAction(TFElement* e, u16 action)
{
    if (TFElementActorPC* p = PC(e))
        p->SelectAction(action);
}

u16 TFGangControlCalls::GetActionState(TFElement* e)
{
    const TFElementActor* a = Actor(e);
    return a ? static_cast<u16>(a->GetActionState()) : 0;
}

bool TFGangControlCalls::HasAction(TFElement* e, u16 action)
{
    const TFElementActorPC* p = PC(e);
    return p && p->HasAction(action);
}

bool TFGangControlCalls::HasSkill(TFElement* e, u16 skill)
{
    const TFElementActorPC* p = PC(e);
    return p && p->HasSkill(skill);
}

bool TFGangControlCalls::IsMoving(TFElement* e)
{
    TFElementActor* a = Actor(e);
    // Null and elements that are no actors count as standing still.
    return a && a->IsMoving();
}

bool TFGangControlCalls::GetProfileFlag(TFElement* e)
{
    const TFElementActorHuman* h = Human(e);
    return h && h->IsVIP();
}

void TFGangControlCalls::CancelActions(TFElement* e, u16 state)
{
    if (TFElementActor* a = Actor(e))
        a->CancelActions(state);
}

void TFGangControlCalls::InterruptCurrentAction(TFElement* e)
{
    if (TFElementActor* a = Actor(e))
        a->InterruptCurrentAction();
}

VXGeoBoundingBox2D TFGangControlCalls::GetFootprint(TFElement* e)
{
    // Only actors answer from their own placement; null and other elements go to the base class.
    if (!Actor(e))
        return TFEngineControlCalls::GetFootprint(e);
    const TFPositionInterface& p = e->GetPlacement();
    // The box is chosen by the placement's current size class and is relative to the element's
    // position; GetBoundingBox does the shift to the map.
    const VXGeoBoundingBox2D& box = p.GetFootprint(p.sizeClass);
    // A placement whose footprint was never set keeps the smallest class's.
    if (box.max.x <= box.min.x || box.max.y <= box.min.y)
        return TFEngineControlCalls::GetFootprint(e);
    return box;
}

// Shifts the footprint, the fallback one included, by the map point: a footprint from -10 to 10 in
// x at map x 100 gives 90 to 110.
VXGeoBoundingBox2D TFGangControlCalls::GetBoundingBox(TFElement* e)
{
    return GetFootprint(e) + VXGeoVector2D(e->GetPlacement().mapPoint.x, e->GetPlacement().mapPoint.y);
}

// Leaves direction untouched when the element is no actor or stands still. For a moving actor it
// is written first and tested afterwards, so a false result can also come with a zero vector in
// it.
bool TFGangControlCalls::GetMotionDirection(TFElement* e, VXGeoVector2D& direction)
{
    TFElementActor* a = Actor(e);
    if (!a || !a->IsMoving())
        return false;
    direction = e->GetPlacement().mapDirection;
    return direction.x != 0.0f || direction.y != 0.0f;
}

float TFGangControlCalls::GetStepSpeed(TFElement* e)
{
    // The number given back is the element's GetHeight(), with 0 for null.
    return e ? e->GetHeight() : 0.0f;
}

TFElement* TFGangControlCalls::GetFightPartner(TFElement* e)
{
    const TFElementActorHuman* h = Human(e);
    // Only the first link counts: a human linked with several opponents still reports one, and a
    // human without links reports null.
    return h && !h->links.empty() ? h->links.front().opponent : nullptr;
}

u16 TFGangControlCalls::GetThrustReach(TFElement* e, u32 thrust)
{
    const TFElementActorHuman* h = Human(e);
    // A human without a sword has reach 0, the same answer as for an element that is no human.
    return h && h->GetSword() ? h->GetSword()->GetThrustValue14(thrust) : 0;
}

bool TFGangControlCalls::IsFightLinked(TFElement* e, TFElement* other)
{
    const TFElementActorHuman* h = Human(e);
    // If other is no human, the cast hands null to IsLinked.
    return h && h->IsLinked(dynamic_cast<const TFElementActorHuman*>(other));
}

const TFPassageUser* TFGangControlCalls::GetPassageUser(TFElement* e)
{
    const TFElementActorHuman* human = Human(e);
    if (!human)
        return nullptr;
    // The answer lives in the one m_passageUser member, which the next call for a human sets anew.
    // Use the returned pointer before asking about another actor, and do not keep it.
    m_passageUser.Set(human);
    return &m_passageUser;
}

u32 TFGangControlCalls::CanReach(TFElement* e, TFElement* target, u32& shotKind)
{
    TFElementActorHuman* h = Human(e);
    // Without a human or without a target the base class answers; shotKind is passed on by
    // reference either way.
    if (!h || !target)
        return TFEngineControlCalls::CanReach(e, target, shotKind);
    return h->CanReach(target, shotKind);
}

u16 TFGangControlCalls::GetAimValue(TFElement* e, const VXGeoPoint2D& point)
{
    TFElementActorPC* p = PC(e);
    return p ? p->GetAimPenalty(nullptr, point) : TFEngineControlCalls::GetAimValue(e, point);
}

void TFGangControlCalls::RequestGauges(TFElement* e)
{
    // Just sets a request flag on the NPC; elements of other classes are left alone.
    if (auto* npc = dynamic_cast<TFElementActorNPC*>(e))
        npc->gaugesRequested = 1;
}

bool TFGangControlCalls::IsThrowInRange(TFElement* e, u32 kind, const VXGeoVector3D& point, TFElement* target)
{
    const TFElementActorPC* p = PC(e);
    return p ? p->IsThrowInRange(kind, point, target) : TFEngineControlCalls::IsThrowInRange(e, kind, point, target);
}

// --- Action slots ----------------------------------------------------------------------------------

bool TFGangControlCalls::HasSlotOrder(TFElement* e, u16 slot)
{
    const TFElementActorPC* p = PC(e);
    // A slot number beyond the PC's slots is answered as empty, so callers may ask with any
    // number.
    if (!p || slot >= TFElementActorPC::kSlotCount)
        return false;
    const TFActionSlot& s = p->GetSlot(slot);
    // One of the three is enough: a slot with kind 0 still counts as filled when it holds a first
    // or a second entry.
    return s.kind != 0 || s.first || s.second;
}

void TFGangControlCalls::LaunchSlotOrder(TFElement* e, u16 slot)
{
    // The slot number is checked here, before the PC sees it; a number out of range does nothing.
    // The other slot calls below keep the same rule.
    if (TFElementActorPC* p = PC(e); p && slot < TFElementActorPC::kSlotCount)
        p->ExecuteActionSlot(slot);
}

void TFGangControlCalls::ClearSlotOrder(TFElement* e, u16 slot)
{
    if (TFElementActorPC* p = PC(e); p && slot < TFElementActorPC::kSlotCount)
        p->ResetActionSlot(slot);
}

void TFGangControlCalls::RemovePreparedSlot(TFElement* e, u16 slot)
{
    if (TFElementActorPC* p = PC(e); p && slot < TFElementActorPC::kSlotCount)
        p->RemoveActionSlot(slot);
}

void TFGangControlCalls::PendingToSelected(TFElement* e)
{
    TFElementActorPC* p = PC(e);
    // A pendingAction of 0 means that nothing waits, and the selected action then stays as it is.
    if (!p || !p->pendingAction)
        return;
    p->SelectAction(p->pendingAction);
    // Cleared after its value was handed to SelectAction; a second call then finds nothing to
    // move.
    p->pendingAction = 0;
}

void TFGangControlCalls::CommitSelectedAction(TFElement* e)
{
    if (TFElementActorPC* p = PC(e))
        p->CommitSelectedAction();
}

void TFGangControlCalls::ClearFlaggedSlots(TFElement* e)
{
    if (TFElementActorPC* p = PC(e))
        p->ReleaseAllActions();
}

bool TFGangControlCalls::EmptyPendingTargets(TFElement* e)
{
    TFElementActorHuman* h = Human(e);
    // The result is turned round: true from ClearPendingElements becomes false here. An element
    // that is no human gives true.
    return !h || !h->ClearPendingElements();
}

void TFGangControlCalls::SetActionSlot(TFElement* e, u16 kind, u16 slot, i32 titbit, TFElement* target, u32 flag)
{
    // The flag is cut to its low 16 bits: 0x10001 arrives as 1.
    if (TFElementActorPC* p = PC(e); p && slot < TFElementActorPC::kSlotCount)
        p->SetActionSlot(kind, slot, titbit, target, static_cast<u16>(flag));
}

void TFGangControlCalls::SetSlotSequences(TFElement* e, const TFControlOrder& order, u16 slot, i32 titbit)
{
    TFElementActorPC* p = PC(e);
    if (!p || slot >= TFElementActorPC::kSlotCount)
        return;
    // Built before the PC is changed, so a failing step leaves the slot's earlier content in
    // place.
    TFSequence* first = BuildSequence(order.steps);
    if (!first)
        return;
    // A continuation that cannot be built gives null like an empty one, and the slot then takes
    // the first sequence alone.
    TFSequence* second = order.continuation.empty() ? nullptr : BuildSequence(order.continuation);
    p->SetSlotSequences(first, second, slot, titbit);
}

float TFGangControlCalls::GetAnimationReach(TFElement* e, u32 animation)
{
    const auto* human = dynamic_cast<const TFElementActorHuman*>(e);
    return human ? static_cast<float>(human->GetAnimationReach(animation)) : 0.0f;
}

// Carries out one step on a target, with a walk before it when the PC is too far away. The
// finished sequence is either launched at once or stored in the slot that the messenger names,
// depending on groupSlotMode.
void TFGangControlCalls::StartActionSequence(TFElement* e, const TFControlStep& step, bool run, float distance,
                                             u16 titbitParameter, u32 flags)
{
    TFElementActorPC* p = PC(e);
    if (!p || !step.target)
        return;
    TFMessenger& messenger = TFMessenger::Instance();
    const bool recording = messenger.groupSlotMode != 0;
    if (run && !recording)
    {
        // A run request outside recording ends here: it interrupts the current action and builds
        // nothing. Below this point run can be true only while recording.
        p->InterruptCurrentAction();
        return;
    }
    // The interface's message names the recording slot; a slot the PC does not have takes
    // nothing, so nothing is built for it.
    if (recording && messenger.valueWord >= TFElementActorPC::kSlotCount)
        return;
    // Run is tested first, so a crouched PC told to run gets the run style.
    const u32 walkStyle = run                             ? WalkStyleRun
                          : p->posture == PostureCrouched ? WalkStyleCrouched
                                                          : WalkStyleWalk;
    const VXGeoPoint2D from = p->GetPlacement().mapPoint;
    const VXGeoPoint2D to = step.target->GetPlacement().mapPoint;
    // The straight map distance must exceed the limit: with the PC at (0, 0) and the target at
    // (30, 40), the length is 50, so a distance of 50 needs no walk and 49 does. Another sector
    // forces the walk however near the target is.
    const bool walk = std::hypot(to.x - from.x, to.y - from.y) > distance ||
                      p->GetPlacement().sector != step.target->GetPlacement().sector;
    u16 level = 1;
    auto* first = new TFSequence();
    if (walk)
    {
        auto* approach =
            new TFSequenceElementMovement(1, ActionApproach, p, walkStyle, step.target, distance, flags);
        approach->AddToSequence(first);
        // The step travels inside the walk as its held sequence instead of standing beside it in
        // first.
        approach->heldSequence.reset(BuildSequence({step}));
    }
    else
        AddStep(*first, step, level);
    if (recording)
    {
        // The mark at the target is made before the slot is filled, because the slot stores its
        // number.
        const i32 mark = m_engine.titbits.AddTitbit(VXGeoVector3D(), 0, TitbitKindIcon, step.target, titbitParameter,
                                                    p, run, -1);
        // No second sequence is needed: the walk, if there is one, already holds the step.
        p->SetSlotSequences(first, nullptr, messenger.valueWord, mark);
        TFButtonMessage end(kEndPreparing, 0, 0);
        // Sent last, when the slot already holds the order.
        messenger.Dispatch(end);
    }
    else
        m_engine.sequenceManager.Launch(first);
}

// --- Elements --------------------------------------------------------------------------------------

void TFGangControlCalls::Interact(TFElement* e, const VXGeoPoint2D& p, u32 flag, TFElement* actor)
{
    if (e)
        e->Interact(p, flag, actor);
}

u16 TFGangControlCalls::GetInteraction(TFElement* e, TFElement* actor)
{
    const TFElementSignal* signal = e ? e->GetInteraction(actor) : nullptr;
    // With no signal, or no element, the base class decides.
    return signal ? signal->code : TFEngineControlCalls::GetInteraction(e, actor);
}

// --- Sequences -------------------------------------------------------------------------------------

bool TFGangControlCalls::AddStep(TFSequence& sequence, const TFControlStep& step, u16& level)
{
    // Filled for every step type, though only the two path movements read it. The destination's
    // sector and layer come from targetSector and hoveredLayer.
    TFPathMovementRequest request;
    request.actor = step.actor;
    request.walkStyle = step.walkStyle;
    request.start = {step.position, step.sector, step.layer};
    request.destination = {step.destination, step.targetSector, step.hoveredLayer};
    request.stopDistance = step.distance;
    TFSequenceElement* element = nullptr;
    switch (step.type)
    {
    case TFControlStep::PathMovement:
        return sequence.AddPathMovement(level, request);
    case TFControlStep::PathMovementVia:
    {
        // False makes BuildSequence drop the whole sequence, not just this step.
        if (!step.jumpLine)
            return false;
        // The walk ends at the jump line's start, the line being the map object it walks to.
        const VXGeoPoint2D start = step.jumpLine->segment.p1;
        // A box of 2 by 2 around the start: (100, 60) gives (99, 59) to (101, 61).
        const VXGeoBoundingBox2D box(start.x - 1.0f, start.y - 1.0f, start.x + 1.0f, start.y + 1.0f);
        return sequence.AddPathMovementVia(level, request, box, step.jumpLine);
    }
    case TFControlStep::Movement:
        // With a target the movement is bound to the element; without one it goes to the fixed
        // place given by point, sector and layer.
        if (step.target)
            element = new TFSequenceElementMovement(level, step.actionCode, step.actor, step.walkStyle, step.target,
                                                    step.distance, 0);
        else
            element = new TFSequenceElementMovement(level, step.actionCode, step.actor, step.walkStyle,
                                                    step.destination, step.targetSector, step.hoveredLayer,
                                                    step.distance, 0);
        break;
    case TFControlStep::Target:
        element = new TFSequenceElementTarget(level, step.actionCode, step.actor, step.target);
        break;
    case TFControlStep::Generic:
    {
        auto* generic = new TFSequenceElementGeneric(level, step.actionCode, step.actor);
        if (step.jumpLine)
            generic->SetParamLayerObject(23, step.jumpLine);
        // The key decides how a parameter is stored. Location keys ignore their value and share
        // step.location; keys of the Element slot carry a handle that must be resolved to an
        // element; the rest are stored as numbers.
        for (const auto& [key, value] : step.parameters)
        {
            if (IsLocationKey(key))
                generic->SetParamLocation(key, step.location);
            else if (TFSequenceElementGeneric::SlotOf(key) == TFSequenceElementGeneric::Slot::Element)
                generic->SetParamElement(key, m_engine.ElementFromHandle(value));
            else
                generic->SetParam(key, value);
        }
        element = generic;
        break;
    }
    }
    // Reached only by the types that leave the switch with break. A new step type must set element
    // or return, since element starts as null.
    element->AddToSequence(&sequence);
    // Moves the caller's level on, so that the next step follows this one. Path movements return
    // earlier and are handed the level themselves.
    ++level;
    return true;
}

TFSequence* TFGangControlCalls::BuildSequence(const std::vector<TFControlStep>& steps)
{
    auto* sequence = new TFSequence();
    u16 level = 1;
    for (const TFControlStep& step : steps)
        if (!AddStep(*sequence, step, level))
        {
            // One failing step discards the steps built before it as well.
            delete sequence;
            return nullptr;
        }
    return sequence;
}

bool TFGangControlCalls::Launch(const TFControlOrder& order)
{
    // An order without steps counts as done, and its continuation is not looked at.
    if (order.steps.empty())
        return true;
    TFSequence* sequence = BuildSequence(order.steps);
    if (!sequence)
        return false;
    if (!order.continuation.empty())
    {
        // If the continuation cannot be built, the order's own steps are still launched and the
        // result stays true.
        TFSequence* then = BuildSequence(order.continuation);
        // Only the first element is considered as the walk that holds the continuation.
        auto* walk = dynamic_cast<TFSequenceElementMovement*>(sequence->elements.front());
        if (walk && then)
        {
            walk->heldSequence.reset(then);
        }
        else if (then)
        {
            // Without a walk to hold it, the continuation runs after the order's own steps.
            u16 level = static_cast<u16>(sequence->elements.back()->level + 1);
            for (TFSequenceElement* element : then->elements)
            {
                // Numbers the elements one by one, whatever levels they had: after own steps
                // ending at level 3, continuation levels 1, 1, 2 become 4, 5, 6.
                element->level = level++;
                element->AddToSequence(sequence);
            }
            // The elements now belong to sequence, so the emptied shell must let go of them before
            // it is deleted.
            then->elements.clear();
            delete then;
        }
    }
    m_engine.sequenceManager.Launch(sequence);
    return true;
}
