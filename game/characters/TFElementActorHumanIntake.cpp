#include "game/characters/TFElementActorHuman.h"

#include "game/characters/TFOrder.h"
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
    if (element->priority != kPriorityAskOwner)
        return element->priority;
    const u32 code = element->actionCode;
    if (IsOneOf(code, {29, 31, 32, 50, 51, 108}))
        return 1;
    if (code == 74)
        return 2;
    if (IsOneOf(code, {38, 39, 40, 41, 42, 43, 44, 68}))
        return 5;
    if (IsOneOf(code, {52, 53, 54, 59, 60, 61, 62, 63, 64, 65, 66, 67}))
        return 7;
    if (IsOneOf(code, {33, 34, 35, 36, 69, 75, 85, 86, 106, 107, 176, 178}))
        return 8;
    if (IsOneOf(code, {55, 56, 57, 58, 70}))
        return 9;
    if (code == 161)
    {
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
    if (code == 29 || code == 31)
        set({0x10099, 0x40001, 0x80});
    else if (code == 32)
        set({0x89, 0x40001, 0});
    else if (code == 33)
        set({0x99, 0x40001, 0x10});
    else if (code == 34)
        set({0x99, 0x40001, 0x8});
    else if (code == 35 || code == 178)
        set({0x10099, 0x44001, 0x8});
    else if (code == 36)
        set({0x10089, 0x1, 0x8});
    else if ((code >= 38 && code <= 44) || code == 71 || code == 74)
        set({0, 0, 0});
    else if (code == 51 || code == 69)
        set({0xA1, 0x1, 0x20});
    else if (code == 52 || code == 53 || (code >= 55 && code <= 68) || code == 70)
        set({0x8A1, 0x1, 0x20});
    else if (code == 54)
        set({0xE1, 0x1, 0x40});
    else if (code == 75 || code == 86)
        set({0x81, 0x1, 0});
    else if (code == 85)
        set({0x81, 0x41, 0});
    else if (code == 106 || code == 107)
        set({0x281, 0x1, 0});
    else if (code == 108)
        set({0x681, 0x1, 0x100});
    else if (code == 160 || code == 161)
        set({0x1DFF9, 0, 0x4});
    else if (code == 176)
        set({0x87, 0x1, 0});
    else
        TFElementActor::GetActionFlags(element, allowedStates, postureNeeds, stateNeeds);
}

bool TFElementActorHuman::PrepareFromActionState(u32 allowed, TFSequenceElement* element)
{
    const bool test = allowed & 1;
    auto transit = [&](u32 code, u32 snapshot)
    {
        ExecuteAction(element, code);
        element->startActionState = snapshot;
    };
    switch (actionState)
    {
    case 4:
        if (test && !(allowed & 0x8))
            transit(32, 0);
        return true;
    case 5:
        if (test && !(allowed & 0x10))
        {
            ExecuteAction(element, 33);
            if (!(allowed & 0x8))
                transit(32, 0);
            else
                element->startActionState = 4;
        }
        return true;
    case 7: case 8: case 9:
        if (test && !(allowed & 0x20))
            transit(51, 0);
        return true;
    case 10:
        if (!(allowed & 0x40))
            transit(54, 7);
        return true;
    case 11:
        return true;
    case 12: case 13: case 14:
        if (test && !(allowed & 0x200))
            transit(107, 0);
        return true;
    case 15:
        if (test && !(allowed & 0x800))
            transit(139, 0);
        return true;
    case 16:
        if (test && !(allowed & 0x1000))
            transit(142, 0);
        return true;
    default:
        return TFElementActor::PrepareFromActionState(allowed, element);
    }
}

bool TFElementActorHuman::PreparePosture(u32 postureNeeds, TFSequenceElement* element)
{
    if (posture != 24)
        return TFElementActor::PreparePosture(postureNeeds, element);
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
    u32& snapshot = element->startActionState;
    if (stateNeeds & 0x8)
    {
        if (snapshot == 0)
        {
            ExecuteAction(element, 29);
            snapshot = 4;
        }
        return true;
    }
    if (stateNeeds & 0x10)
    {
        if (snapshot == 0)
        {
            ExecuteAction(element, 29);
            ExecuteAction(element, 34);
        }
        else if (snapshot == 4 || snapshot == 6)
            ExecuteAction(element, 34);
        snapshot = 5;
        return true;
    }
    if (stateNeeds & 0x80)
        return true;
    return TFElementActor::PrepareActionState(stateNeeds, element);
}

bool TFElementActorHuman::StartSequenceElement(TFSequenceElement* element)
{
    held = 0;
    const u32 code = element->actionCode;
    if (IsDead() || knockedOut || netCount != 0)
    {
        const bool taken = IsOneOf(code, {38, 39, 40, 42, 43, 74, 161}) ||
                           (code == 44 && !IsDead() && !knockedOut && netCount == 1);
        // A refused element is left untouched: its manager stops it.
        if (!taken)
            return false;
    }
    if ((kind & 15) == ElementPC && code == 35 && sprite && IsOneOf(sprite->GetAnimation(), {85, 87, 90, 93, 94}))
    {
        AddPendingElement(element);
        return false;
    }
    return TFElementActor::StartSequenceElement(element);
}

void TFElementActorHuman::OnMovementEvent(TFSequenceElementMovement* element)
{
    if (element->startPosture == 1 && element->startActionState >= 7 && element->startActionState <= 11)
    {
        const u32 style = element->walkStyle;
        if (style == 6 || style == 187)
            element->walkStyle = 303;
        else if (style == 10)
            element->walkStyle = 304;
        return;
    }
    TFElementActor::OnMovementEvent(element);
}
