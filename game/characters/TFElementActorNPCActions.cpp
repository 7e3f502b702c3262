// The NPC's own actions: sitting down and getting up, the turn that takes money from another NPC,
// the searching turn and the alarm look. Every other code and order goes to the human.

#include "game/characters/TFElementActorNPC.h"

#include "game/characters/TFOrder.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/world/TFPositionInterface.h"

namespace
{

struct NPCActionRow
{
    u32 action;
    u32 order;
    u32 allowedStates;
    u32 postureNeeds;
};

// Each action adds one order; the flag words are what the preparation needs before it.
constexpr NPCActionRow kNPCActions[] = {
    {119, 206, 129, 1},
    {122, 158, 1, 1},
    {143, 267, 1, 1},
    {144, 268, 1, 0x20001},
};

const NPCActionRow* FindNPCAction(u32 code)
{
    for (const NPCActionRow& row : kNPCActions)
        if (row.action == code)
            return &row;
    return nullptr;
}

// Sitting on the ground (orders 158 and 159).
constexpr u32 kPostureSitting = 8;

bool SpriteHasAnimation(const TFSprite* sprite, u32 animation)
{
    const TFAnimationTable* animations = sprite ? sprite->GetAnimationTable() : nullptr;
    return animations && animation < animations->size() && (*animations)[animation] != kNoAnimation;
}

} // namespace

void TFElementActorNPC::ExecuteAction(TFSequenceElement* element, u32 codeOverride)
{
    const u32 code = codeOverride ? codeOverride : element->actionCode;
    if (const NPCActionRow* row = FindNPCAction(code))
    {
        AddHumanOrder(element, row->order, ElementTarget(element));
        return;
    }
    TFElementActorHuman::ExecuteAction(element, codeOverride);
}

void TFElementActorNPC::GetActionFlags(TFSequenceElement* element, u32& allowedStates, u32& postureNeeds,
                                       u32& stateNeeds)
{
    if (const NPCActionRow* row = FindNPCAction(element->actionCode))
    {
        allowedStates = row->allowedStates;
        postureNeeds = row->postureNeeds;
        return;
    }
    TFElementActorHuman::GetActionFlags(element, allowedStates, postureNeeds, stateNeeds);
}

u32 TFElementActorNPC::GetActionPriority(TFSequenceElement* element)
{
    if (element->priority != kPriorityAskOwner)
        return element->priority;
    switch (element->actionCode)
    {
    case 72: case 119: case 120: case 121: case 122: case 124: case 125: case 134: case 135: case 136: case 143:
    case 144:
        return 8;
    case 123:
        return 3;
    case 131: case 132: case 133:
        return 1;
    default:
        return TFElementActorHuman::GetActionPriority(element);
    }
}

bool TFElementActorNPC::PreparePosture(u32 postureNeeds, TFSequenceElement* element)
{
    if (posture != kPostureSitting)
        return TFElementActorHuman::PreparePosture(postureNeeds, element);
    if (postureNeeds & 1)
    {
        AddHumanOrder(element, 160);
        element->startPosture = 1;
    }
    return true;
}

u32 TFElementActorNPC::UpdateActionState(TFOrder* order)
{
    if (held)
        return OrderRunning;
    if (!order)
        return OrderAdvance;
    if (!sprite)
        return TFElementActorHuman::UpdateActionState(order);
    TFPositionInterface& p = GetPlacement();
    auto play = [&](u32 animation) { return sprite->PlayAnimation(&order->serial, animation, 0, 0); };
    switch (order->code)
    {
    case 122:
    {
        p.TurnTowardTarget();
        const u32 result = play(122);
        if (result == TF_PLAY_FINISHED)
        {
            SetPostureAndActionState(1, 0);
            // Taking the money of the NPC it turned to (a comrade lying knocked out).
            if (IsNPC(order->target))
            {
                auto* other = static_cast<TFElementActorNPC*>(order->target);
                money += other->money;
                other->money = 0;
            }
        }
        return result;
    }
    case 158:
    {
        const u32 result = play(158);
        if (result == TF_PLAY_CYCLE_ENDED)
            SetPostureAndActionState(kPostureSitting, 0);
        return result;
    }
    case 159:
        if (play(159) == TF_PLAY_STARTED)
            SetPostureAndActionState(kPostureSitting, 0);
        return OrderRunning;
    case 160:
    case 206:
    {
        if (order->code == 206 && newOrder && currentElement && currentElement->kindTag == ElementKindGeneric)
            p.targetDirection = static_cast<u16>(
                static_cast<TFSequenceElementGeneric*>(currentElement)->GetParam(0) & 15);
        p.TurnTowardTarget();
        const u32 result = play(order->code);
        if (result == TF_PLAY_CYCLE_ENDED)
            SetPostureAndActionState(1, 0);
        return result;
    }
    case 267:
    {
        const u32 result = play(SpriteHasAnimation(sprite.get(), 267) ? 267 : 127);
        if (result == TF_PLAY_CYCLE_ENDED)
            SetPostureAndActionState(1, 0);
        return result;
    }
    default:
        return TFElementActorHuman::UpdateActionState(order);
    }
}
