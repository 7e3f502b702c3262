// The NPC's own actions: sitting down and getting up, the turn that takes money from another NPC,
// the searching turn and the alarm look. Every other code and order goes to the human.

#include "game/characters/TFElementActorNPC.h"

#include "game/characters/TFOrder.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFActionState.h"
#include "game/elements/TFOrderCode.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/world/TFPositionInterface.h"

namespace
{

// One row ties an action code to the order that plays it and to the two flag words GetActionFlags
// hands out. ExecuteAction and GetActionFlags both read the same row, so an action added here
// needs no further case in either of them.
struct NPCActionRow
{
    u32 action;
    u32 order;
    // A bit word: 129 is 128 + 1, so action 119 sets two bits where the other rows set bit 0
    // alone.
    u32 allowedStates;
    // Bit 0 is set in all four rows, and PreparePosture answers that bit by making a sitting NPC
    // get up first.
    u32 postureNeeds;
};

// Each action adds one order; the flag words are what the preparation needs before it.
constexpr NPCActionRow kNPCActions[] = {
    {119, 206, 129, 1},
    {122, 158, 1, 1},
    {143, 267, 1, 1},
    {144, 268, 1, 0x20001},
};

// Null means the NPC has no row of its own for the code; the callers then pass the request on to
// the human.
const NPCActionRow* FindNPCAction(u32 code)
{
    for (const NPCActionRow& row : kNPCActions)
        if (row.action == code)
            return &row;
    return nullptr;
}

// Sitting on the ground (orders 158 and 159).

bool SpriteHasAnimation(const TFSprite* sprite, u32 animation)
{
    // A missing sprite and a missing table both count as not having the animation. The range test
    // has to come before the table is indexed.
    const TFAnimationTable* animations = sprite ? sprite->GetAnimationTable() : nullptr;
    return animations && animation < animations->size() && (*animations)[animation] != kNoAnimation;
}

} // namespace

void TFElementActorNPC::ExecuteAction(TFSequenceElement* element, u32 codeOverride)
{
    // An override of 0 means none, and the element's own code is used. GetActionFlags takes no
    // override and looks up the element's code.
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
        // stateNeeds keeps the value the caller gave it when a row is found; the table has no
        // column for it.
        allowedStates = row->allowedStates;
        postureNeeds = row->postureNeeds;
        return;
    }
    TFElementActorHuman::GetActionFlags(element, allowedStates, postureNeeds, stateNeeds);
}

u32 TFElementActorNPC::GetActionPriority(TFSequenceElement* element)
{
    // A priority set on the element itself wins; the cases below apply just when it asks its
    // owner.
    if (element->priority != kPriorityAskOwner)
        return element->priority;
    // The bare numbers are codes that only the scripts offer: no actor plays them beyond their
    // priority.
    switch (element->actionCode)
    {
    case 72:
    case ActionLookAround:
    case 120:
    case 121:
    case ActionSitDown:
    case 124:
    case 125:
    case ActionAlertLook:
    case ActionAlertCall:
    case ActionAlertWave:
    case ActionGetUp:
    case ActionAIStand:
        return 8;
    case 123:
        return 3;
    case ActionEnterAlert:
    case ActionLeaveAlert:
    case ActionLeaveAlertAnimated:
        return 1;
    default:
        return TFElementActorHuman::GetActionPriority(element);
    }
}

bool TFElementActorNPC::PreparePosture(u32 postureNeeds, TFSequenceElement* element)
{
    // Only sitting needs the NPC's own handling; from any other posture the human's preparation
    // does the work.
    if (posture != PostureSitting)
        return TFElementActorHuman::PreparePosture(postureNeeds, element);
    // The getting-up order is queued here, ahead of the one ExecuteAction adds, and the element is
    // told it starts from posture 1. For action 122 the needs word is 1, so a seated NPC rises
    // before order 158. Without bit 0 it stays seated, and that still counts as prepared.
    if (postureNeeds & 1)
    {
        AddHumanOrder(element, AnimSitUp);
        element->startPosture = 1;
    }
    return true;
}

u32 TFElementActorNPC::UpdateActionState(TFOrder* order)
{
    // A held NPC reports its order as running, so the order is neither advanced nor dropped, and
    // no animation is played meanwhile.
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
    case AnimTakeFromBody:
    {
        p.TurnTowardTarget();
        const u32 result = play(AnimTakeFromBody);
        // The money changes hands when the animation has finished, so an interrupted search takes
        // nothing.
        if (result == TF_PLAY_FINISHED)
        {
            SetPostureAndActionState(PostureStanding, StateRelaxed);
            // Taking the money of the NPC it turned to (a comrade lying knocked out).
            if (IsNPC(order->target))
            {
                // The cast relies on the IsNPC test just above it.
                auto* other = static_cast<TFElementActorNPC*>(order->target);
                // The whole sum moves: a taker with 30 and a body with 50 end at 80 and 0.
                // Clearing the other's purse keeps the same money from being counted twice.
                money += other->money;
                other->money = 0;
            }
        }
        return result;
    }
    case AnimSitDown:
    {
        const u32 result = play(AnimSitDown);
        if (result == TF_PLAY_CYCLE_ENDED)
            SetPostureAndActionState(PostureSitting, StateRelaxed);
        return result;
    }
    case AnimSitting:
        // The posture is set as the animation starts, and the order keeps reporting that it runs,
        // so sitting does not end by itself.
        if (play(AnimSitting) == TF_PLAY_STARTED)
            SetPostureAndActionState(PostureSitting, StateRelaxed);
        return OrderRunning;
    case AnimSitUp:
    case AnimTurnTo:
    {
        // The wanted direction is read once, while the order is new, from parameter 0 of the
        // generic element; the mask folds it into the 16 directions, so 17 becomes 1. The kind
        // test must precede the cast. AnimSitUp shares this case but leaves the target direction
        // as it is.
        if (order->code == AnimTurnTo && newOrder && currentElement &&
            currentElement->kindTag == ElementKindGeneric)
            p.targetDirection = static_cast<u16>(
                static_cast<TFSequenceElementGeneric*>(currentElement)->GetParam(0) & 15);
        p.TurnTowardTarget();
        const u32 result = play(order->code);
        if (result == TF_PLAY_CYCLE_ENDED)
            SetPostureAndActionState(PostureStanding, StateRelaxed);
        return result;
    }
    case AnimAIGetUp:
    {
        // A sprite without animation 267 plays AnimSlide instead; either way the NPC stands once
        // the cycle has ended.
        const u32 result = play(SpriteHasAnimation(sprite.get(), 267) ? AnimAIGetUp : AnimSlide);
        if (result == TF_PLAY_CYCLE_ENDED)
            SetPostureAndActionState(PostureStanding, StateRelaxed);
        return result;
    }
    default:
        return TFElementActorHuman::UpdateActionState(order);
    }
}
