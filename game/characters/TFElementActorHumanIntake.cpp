/*
 * Ranks a sequence element for a human, decides whether it may start, and puts the actions it
 * depends on in front of it. GetActionFlags turns an action code into three masks, and
 * PrepareFromActionState, PreparePosture and PrepareActionState test masks of that form. They hand
 * results on through the element's startActionState and startPosture, which hold the state
 * expected once the transitions are done, so leaving the old state has to come before entering the
 * needed one. What has no rule here falls through to TFElementActor.
 */
#include "game/characters/TFElementActorHuman.h"

#include "game/characters/TFOrder.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFActionState.h"
#include "game/elements/TFOrderCode.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementMovement.h"

#include <algorithm>

// How a human takes its sequence elements: priorities, the transitions its action state and
// posture need first, and which elements a human out of action still takes.

namespace
{

bool IsOneOf(u32 value, std::initializer_list<u32> list)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

u32 TFElementActorHuman::GetActionPriority(TFSequenceElement* element)
{
    // A priority set on the element wins; only the kPriorityAskOwner marker leads to the choice by
    // action code.
    if (element->priority != kPriorityAskOwner)
        return element->priority;
    const u32 code = element->actionCode;
    if (IsOneOf(code, {29, 31, 32, 50, 51, 108}))
        return 1;
    if (code == ActionKillingBlow)
        return 2;
    if (IsOneOf(code, {38, 39, 40, 41, 42, 43, 44, 68}))
        return 5;
    if (IsOneOf(code, {52, 53, 54, 59, 60, 61, 62, 63, 64, 65, 66, 67}))
        return 7;
    if (IsOneOf(code, {33, 34, 35, 36, 69, 75, 85, 86, 106, 107, 176, 178}))
        return 8;
    if (IsOneOf(code, {55, 56, 57, 58, 70}))
        return 9;
    if (code == ActionIdle)
    {
        // Death is tested first, so a dead human that is also flagged knocked out gets 2, not 3.
        // Idling while conscious falls through to the base class.
        if (IsDead())
            return 2;
        if (knockedOut)
            return 3;
    }
    return TFElementActor::GetActionPriority(element);
}

void TFElementActorHuman::GetActionFlags(TFSequenceElement* element, u32& allowedStates, u32& postureNeeds,
                                         u32& stateNeeds)
{
    // One row per group of actions: the bits of action states it may start from, then the posture
    // and action state it needs.
    struct Row
    {
        u32 allowed, posture, state;
    };
    const u32 code = element->actionCode;
    auto set = [&](Row row)
    {
        allowedStates = row.allowed;
        postureNeeds = row.posture;
        stateNeeds = row.state;
    };
    // The first match wins, and the range tests below depend on the numeric order of the action
    // codes. An action that leaves a state must allow that state's own bit, or it would be put in
    // front of itself: ActionPutBowAway allows 0x89, which contains the 0x8 tested for flat aim.
    if (code == ActionDrawBow || code == ActionDrawBowRaised)
        set({0x10099, 0x40001, 0x80});
    else if (code == ActionPutBowAway)
        set({0x89, 0x40001, 0});
    else if (code == ActionLowerAim)
        set({0x99, 0x40001, 0x10});
    else if (code == ActionRaiseAim)
        set({0x99, 0x40001, 0x8});
    else if (code == ActionShoot || code == ActionShootLast)
        set({0x10099, 0x44001, 0x8});
    else if (code == ActionAimFromAlert)
        set({0x10089, 0x1, 0x8});
    else if ((code >= ActionStrongHit && code <= ActionCaughtInNet) || code == ActionFall ||
             code == ActionKillingBlow)
        set({0, 0, 0});
    else if (code == ActionLeaveFight || code == ActionFinishingBlow)
        set({0xA1, 0x1, 0x20});
    else if (code == ActionGuard || code == ActionGuardCall ||
             (code >= ActionFeintAtTarget && code <= ActionExhausted) || code == ActionCounterStrike)
        set({0x8A1, 0x1, 0x20});
    else if (code == ActionFightLoop)
        set({0xE1, 0x1, 0x40});
    else if (code == ActionRevive || code == ActionPunch)
        set({0x81, 0x1, 0});
    else if (code == ActionTakeFromBody)
        set({0x81, 0x41, 0});
    else if (code == ActionHelpToClimb || code == ActionLeaveHelpStance)
        set({0x281, 0x1, 0});
    else if (code == ActionHelpStanceTurn)
        set({0x681, 0x1, 0x100});
    else if (code == ActionWait || code == ActionIdle)
        set({0x1DFF9, 0, 0x4});
    else if (code == ActionHelpStance)
        set({0x87, 0x1, 0});
    else
        TFElementActor::GetActionFlags(element, allowedStates, postureNeeds, stateNeeds);
}

// Works from the actor's current actionState, not the element's snapshot, and rewrites the
// snapshot only when a transition is made.
bool TFElementActorHuman::PrepareFromActionState(u32 allowed, TFSequenceElement* element)
{
    // Bit 0 enables most of the exits below. With a mask of 0, as for ActionFall, an aiming or
    // fighting human gets no transition first.
    const bool test = allowed & 1;
    auto transit = [&](u32 code, u32 snapshot)
    {
        ExecuteAction(element, code);
        element->startActionState = snapshot;
    };
    switch (actionState)
    {
    case StateFlatAim:
        if (test && !(allowed & 0x8))
            transit(ActionPutBowAway, StateRelaxed);
        return true;
    case StateHighAim:
        if (test && !(allowed & 0x10))
        {
            // The bow comes down in up to two steps. ActionPunch allows 0x81, with neither 0x10
            // nor 0x8, so the aim is lowered and the bow put away, ending relaxed;
            // ActionPutBowAway allows 0x89, so only the lowering is added and the snapshot stops
            // at flat aim.
            ExecuteAction(element, ActionLowerAim);
            if (!(allowed & 0x8))
                transit(ActionPutBowAway, StateRelaxed);
            else
                element->startActionState = StateFlatAim;
        }
        return true;
    case StateFight:
    case StateFightMoving:
    case StateFightMovingFast:
        if (test && !(allowed & 0x20))
            transit(ActionLeaveFight, StateRelaxed);
        return true;
    case StateGuard:
        // Guard goes back to the fight loop rather than to relaxed, and this test does not depend
        // on bit 0.
        if (!(allowed & 0x40))
            transit(ActionFightLoop, StateFight);
        return true;
    case StateGuardCall:
        return true;
    case StateHelpStance:
    case StateHelpStanceLow:
    case StateHelpMoving:
        if (test && !(allowed & 0x200))
            transit(ActionLeaveHelpStance, StateRelaxed);
        return true;
    case StateAlertFight:
        if (test && !(allowed & 0x800))
            transit(ActionAlertGuardEnd, StateRelaxed);
        return true;
    case StateAlert:
        if (test && !(allowed & 0x1000))
            transit(ActionStandDown, StateRelaxed);
        return true;
    default:
        return TFElementActor::PrepareFromActionState(allowed, element);
    }
}

bool TFElementActorHuman::PreparePosture(u32 postureNeeds, TFSequenceElement* element)
{
    if (posture != PostureAIStanding)
        return TFElementActor::PreparePosture(postureNeeds, element);
    // Bit 0 asks for the getting up and 0x20000 waives it. ActionShoot needs 0x44001, so the order
    // is added; ActionIdle needs 0, so the human stays as it is.
    if ((postureNeeds & 1) && !(postureNeeds & 0x20000))
    {
        // Getting up from posture 24 comes first.
        auto* order = new TFOrder();
        order->code = 269;
        order->owner = element;
        element->GetOrders().push_back(order);
        element->startPosture = 1;
    }
    return true;
}

bool TFElementActorHuman::PrepareActionState(u32 stateNeeds, TFSequenceElement* element)
{
    // A reference, so the writes below land in the element. It already reflects transitions made
    // by PrepareFromActionState: a fighter who has just left the fight counts as relaxed here and
    // can draw the bow.
    u32& snapshot = element->startActionState;
    if (stateNeeds & 0x8)
    {
        if (snapshot == StateRelaxed)
        {
            ExecuteAction(element, ActionDrawBow);
            snapshot = StateFlatAim;
        }
        return true;
    }
    if (stateNeeds & 0x10)
    {
        // Drawing ends in flat aim, so reaching high aim from relaxed takes both actions, in this
        // order. From flat or alert aim the raise alone is enough.
        if (snapshot == StateRelaxed)
        {
            ExecuteAction(element, ActionDrawBow);
            ExecuteAction(element, ActionRaiseAim);
        }
        else if (snapshot == StateFlatAim || snapshot == StateAlertAim)
            ExecuteAction(element, ActionRaiseAim);
        snapshot = StateHighAim;
        return true;
    }
    // Used by the bow-drawing rows, whose action does the drawing itself, so nothing is put before
    // it.
    if (stateNeeds & 0x80)
        return true;
    return TFElementActor::PrepareActionState(stateNeeds, element);
}

bool TFElementActorHuman::StartSequenceElement(TFSequenceElement* element)
{
    held = 0;
    const u32 code = element->actionCode;
    // Dead, knocked out or under a net, a human takes only the listed codes. ActionCaughtInNet
    // also passes for a living, conscious human while netCount is exactly 1; with a second net it
    // is refused.
    if (IsDead() || knockedOut || netCount != 0)
    {
        const bool taken = IsOneOf(code, {38, 39, 40, 42, 43, 74, 161}) ||
                           (code == ActionCaughtInNet && !IsDead() && !knockedOut && netCount == 1);
        // A refused element is left untouched: its manager stops it.
        if (!taken)
            return false;
    }
    // A player character's shot that arrives during one of these animations is queued as pending
    // instead of started. The result is false, the same as for a refusal, so callers cannot tell
    // the two apart by it.
    if ((kind & 15) == ElementPC && code == ActionShoot && sprite &&
        IsOneOf(sprite->GetAnimation(), {85, 87, 90, 93, 94}))
    {
        AddPendingElement(element);
        return false;
    }
    return TFElementActor::StartSequenceElement(element);
}

void TFElementActorHuman::OnMovementEvent(TFSequenceElementMovement* element)
{
    // The range test relies on the fight and guard states being numbered consecutively from
    // StateFight to StateGuardCall.
    if (element->startPosture == PostureStanding && element->startActionState >= StateFight &&
        element->startActionState <= StateGuardCall)
    {
        // Styles 6 and 187 become the fighting walk and 10 the fighting run; other styles are
        // kept. The base class handling is skipped in all of these cases.
        const u32 style = element->walkStyle;
        if (style == 6 || style == 187)
            element->walkStyle = AnimFightWalk;
        else if (style == 10)
            element->walkStyle = AnimFightRun;
        return;
    }
    TFElementActor::OnMovementEvent(element);
}
