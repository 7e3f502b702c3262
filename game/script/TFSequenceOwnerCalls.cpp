/*
 * Forwards the sequences' questions and notices to an element's owner, finding out by dynamic_cast
 * whether that owner is an actor or a human. An owner that is neither gets a neutral answer where
 * one is needed: its element's own priority, action state 0, or no effect. The functions keep no
 * state here; Ended alone writes to the actor, and only for the length of the end notice.
 */
#include "game/script/TFSequenceOwnerCalls.h"

#include "game/characters/TFElementActorHuman.h"
#include "game/elements/TFElement.h"
#include "game/elements/TFElementActor.h"
#include "game/engine/TFEngine.h"
#include "game/script/TFSequenceElement.h"
#include "game/world/TFPathFinder.h"

#include <algorithm>

namespace
{
TFElementActor* AsActor(TFElement* element)
{
    return dynamic_cast<TFElementActor*>(element);
}
} // namespace

bool TFSequenceOwnerCalls::Offer(TFElement* owner, TFSequenceElement* element)
{
    return owner->StartSequenceElement(element);
}

// Looks the element up in the human's own pendingElements, so an owner that isn't a human, or is
// null, gives false.
bool TFSequenceOwnerCalls::IsParked(const TFElement* owner, const TFSequenceElement* element)
{
    const auto* human = dynamic_cast<const TFElementActorHuman*>(owner);
    return human && std::find(human->pendingElements.begin(), human->pendingElements.end(), element) !=
                        human->pendingElements.end();
}

void TFSequenceOwnerCalls::Ended(TFElement* owner, TFSequenceElement* element)
{
    // While the owner hears of the end, what waits behind the element is still the element's: an
    // actor that cancels its actions then must reach it too.
    auto* actor = dynamic_cast<TFElementActor*>(owner);
    // End notices can nest: if ending A makes the owner end B, endingElement goes A, B, back to A,
    // then null. Restoring the outer value instead of clearing it keeps A reachable for the rest
    // of its own notice.
    TFSequenceElement* outer = actor ? actor->endingElement : nullptr;
    if (actor)
        actor->endingElement = element;
    owner->OnElementEnded(element);
    if (actor)
        actor->endingElement = outer;
}

void TFSequenceOwnerCalls::PassMessage(TFElement* owner, TFSequenceElement* element)
{
    owner->ProcessSendMessage(element);
}

bool TFSequenceOwnerCalls::IsActor(const TFElement* owner)
{
    return dynamic_cast<const TFElementActor*>(owner) != nullptr;
}

u32 TFSequenceOwnerCalls::Priority(TFElement* owner, TFSequenceElement* element)
{
    TFElementActor* actor = AsActor(owner);
    return actor ? actor->GetActionPriority(element) : element->priority;
}

// Compares the priority fields stored in the elements; the owner isn't asked here, unlike in
// Priority.
u32 TFSequenceOwnerCalls::Compare(TFSequenceElement* current, TFSequenceElement* newcomer)
{
    return TFElementActor::ComparePriorities(current->priority, newcomer->priority);
}

u32 TFSequenceOwnerCalls::ActionState(const TFElement* owner)
{
    const auto* actor = dynamic_cast<const TFElementActor*>(owner);
    return actor ? actor->GetActionState() : 0;
}

void TFSequenceOwnerCalls::FinishMovement(TFElement* owner, TFSequenceElementMovement* element)
{
    if (TFElementActor* actor = AsActor(owner))
        actor->FinishMovement(element);
}

void TFSequenceOwnerCalls::SpeakRemark(TFElement* owner, u16 remark)
{
    // Only a player character says it: the other humans' Speak is silent.
    if (auto* human = dynamic_cast<TFElementActorHuman*>(owner))
        human->Speak(remark, 0, 255);
}

void TFSequenceOwnerCalls::LeavePathQueue(TFElement* owner)
{
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return;
    // The path finder may be absent while requests are still parked in the engine, so the two
    // removals don't depend on each other.
    if (engine->pathFinder)
        engine->pathFinder->CancelRequest(owner);
    engine->DropParkedPathRequests(owner);
}
