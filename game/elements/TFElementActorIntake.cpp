#include "game/elements/TFElementActor.h"

// The parts of the actor that work on sequence elements.

bool TFElementActor::Update()
{
    SyncFromSprite();
    return true;
}

bool TFElementActor::Serialize(VXFile& file)
{
    return TFElement::Serialize(file);
}

void TFElementActor::OnElementEnded(TFSequenceElement*) {}

bool TFElementActor::StartSequenceElement(TFSequenceElement*)
{
    return false;
}

void TFElementActor::ProcessSendMessage(TFSequenceElement*) {}

void TFElementActor::ExecuteAction(TFSequenceElement*, u32) {}

void TFElementActor::GetActionFlags(TFSequenceElement*, u32& allowedStates, u32& postureNeeds, u32& stateNeeds)
{
    allowedStates = postureNeeds = stateNeeds = 0;
}

bool TFElementActor::PrepareFromActionState(u32, TFSequenceElement*)
{
    return true;
}

bool TFElementActor::PreparePosture(u32, TFSequenceElement*)
{
    return true;
}

bool TFElementActor::PrepareActionState(u32, TFSequenceElement*)
{
    return true;
}

u32 TFElementActor::UpdateActionState(TFOrder* order)
{
    return order ? OrderStop : OrderAdvance;
}

void TFElementActor::OnMovementEvent(TFSequenceElementMovement*) {}

u32 TFElementActor::GetActionPriority(TFSequenceElement*)
{
    return 10;
}

void TFElementActor::FinishMovement(TFSequenceElementMovement*) {}

void TFElementActor::LaunchIdleElement() {}

void TFElementActor::Hold()
{
    held = 1;
}

void TFElementActor::CancelActions(u32) {}

void TFElementActor::InterruptCurrentAction() {}

void TFElementActor::Crouch() {}

void TFElementActor::StandUp() {}

u32 TFElementActor::GetCurrentActionCode() const
{
    return 161;
}

bool TFElementActor::BindScript(const std::string&)
{
    return false;
}

void TFElementActor::UpdateScriptZones() {}

void TFElementActor::DamageActorsInArc(TFElement*) {}

float TFElementActor::GetGroundHeight()
{
    return 0.0f;
}

void TFElementActor::RestartWalk() {}

TFSeekLocation* TFElementActor::FindNearestSeekPoint(const VXGeoPoint2D&, u16)
{
    return nullptr;
}

u32 TFElementActor::ComparePriorities(TFSequenceElement*, TFSequenceElement*)
{
    return PriorityQueue;
}

void TFElementActor::Pursue(TFElement*, u32) {}

void TFElementActor::MoveToPoint(const VXGeoPoint2D&, u32) {}

bool TFElementActor::ArriveAtPursuit()
{
    return false;
}

u32 TFElementActor::PlayActionAnimation(TFOrder*, TFOrder*, u32, u32)
{
    return 3;
}

TFOrder* TFElementActor::GetSecondOrder(TFSequenceElement*)
{
    return nullptr;
}

void TFElementActor::LeavePassage(TFDoor*, u8) {}
