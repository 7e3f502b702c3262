#include "game/characters/TFElementActorPC.h"

#include "game/campaign/TFCampaign.h"
#include "game/characters/TFOrder.h"
#include "game/elements/TFElementObject.h"
#include "game/elements/TFElementPurse.h"
#include "game/elements/TFElementScroll.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequenceElement.h"
#include "game/world/TFPositionInterface.h"

#include <algorithm>

// The PC's item codes: picking objects up and what taking them gives.

namespace
{
constexpr u32 kTakeFrame = TF_PLAY_FINISHED;
constexpr u32 kTakeDone = 3;

void ShowTakenAmount(TFElement* at, i32 amount)
{
    if (TFEngine* engine = TFEngine::GetInstance())
        engine->titbits.AddTitbit(at->GetPlacement().worldPoint, at->layer, 4, nullptr, static_cast<u16>(amount),
                                  nullptr, false, -1);
}

void TakeOutOfLevel(TFElement* object)
{
    if (TFEngine* engine = TFEngine::GetInstance())
        engine->RemoveElement(object, true, true);
    else
        object->inWorld = 0;
}
} // namespace

void TFElementActorPC::ExecuteAction(TFSequenceElement* element, u32 codeOverride)
{
    const u32 code = codeOverride ? codeOverride : element->actionCode;
    if (code == 84)
    {
        TFElement* target = ElementTarget(element);
        const auto* object = dynamic_cast<TFElementObject*>(target);
        if (object && object->GetItemIndex() == 9)
            AddHumanOrder(element, 169, target); // a net is gathered up standing
        else
            AddHumanOrder(element, element->startPosture == 10 ? 248 : 126, target);
        return;
    }
    TFElementActorHuman::ExecuteAction(element, codeOverride);
}

u32 TFElementActorPC::PickUp(TFOrder* order, bool first)
{
    TFPositionInterface& p = GetPlacement();
    auto* object = dynamic_cast<TFElementObject*>(order->target);
    if (first)
    {
        if (!object || !IsInteractionValid(currentElement, 1))
            return OrderStop;
        const VXGeoPoint2D at = object->GetPlacement().mapPoint;
        FaceToward(at, 1.0f);
    }
    const bool turning = p.TurnTowardTarget();
    const u32 result = PlayOrder(order, order->code, turning ? 11 : 0);
    if (result == kTakeDone)
        SetPostureAndActionState(order->code == 126 ? 1 : 10, 0);
    if (result == kTakeFrame)
    {
        if (!object || !IsInteractionValid(currentElement, 1))
            return OrderStop;
        object->taken = 1;
        TakeObject(object);
    }
    return result;
}

void TFElementActorPC::TakeObject(TFElementObject* object)
{
    TFCampaign* campaign = TFCampaign::GetInstance();
    const u32 item = object->GetItemIndex();
    const i32 value = object->GetState();
    auto add = [campaign](u32 index, i32 delta)
    {
        if (campaign)
            campaign->AddValue(index, delta);
    };
    switch (item)
    {
    case 7: // a thrown purse gathers its coins still lying
        if (auto* purse = dynamic_cast<TFElementPurse*>(object))
        {
            const i32 amount = purse->CollectCoins();
            add(1, amount);
            ShowTakenAmount(object, amount);
        }
        TakeSupplies(object, 0);
        return;
    case 8: // a coin
        add(1, 10);
        ShowTakenAmount(object, 10);
        TakeOutOfLevel(object);
        return;
    case 12: // a scroll is read
        if (auto* scroll = dynamic_cast<TFElementScroll*>(object))
            scroll->Open(this);
        return;
    case 14: // the four-leaved clover
        add(0, value);
        TakeOutOfLevel(object);
        return;
    case 23: // ransom gold
        add(1, value);
        add(2, value * 10 / 100);
        ShowTakenAmount(object, value);
        TakeOutOfLevel(object);
        Speak(20, 0, 255);
        return;
    default:
        break;
    }
    if (item >= 26 && item <= 32)
    {
        if (campaign)
            campaign->AddRelic(item);
        add(2, 1000);
        TakeOutOfLevel(object);
        return;
    }
    TakeSupplies(object, 1);
}

void TFElementActorPC::TakeSupplies(TFElementObject* object, u8 refill)
{
    u32 action = object->GetSubtype();
    // Food goes into the shared counter of whichever eating action the PC has.
    if (action == 13 && !HasAction(13) && HasAction(14))
        action = 14;
    const i32 amount = object->GetState();
    const i32 held = GetAmmunition(static_cast<i32>(action));
    const i32 room = held < 0 ? 0 : std::max(0, static_cast<i32>(GetMaxAmmunition(action)) - held);
    i32 takenCount = amount;
    if (refill && amount > room)
    {
        object->SetState(static_cast<u16>(amount - room));
        takenCount = room;
    }
    else
        TakeOutOfLevel(object);
    if (refill && takenCount > 0)
        AddAmmunition(static_cast<i32>(action), static_cast<u16>(takenCount));
}
