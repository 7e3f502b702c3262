#include "game/characters/TFElementActorPC.h"

#include "game/campaign/TFCampaign.h"
#include "game/characters/TFOrder.h"
#include "game/characters/TFElementActorCivilian.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/elements/TFElementAle.h"
#include "game/elements/TFElementBonus.h"
#include "game/elements/TFElementMobile.h"
#include "game/elements/TFElementObject.h"
#include "game/elements/TFElementPurse.h"
#include "game/elements/TFElementScroll.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFJumpLine.h"
#include "game/world/TFJumpZone.h"
#include "game/world/TFSector.h"
#include "game/world/TFPassage.h"
#include "game/world/TFPositionInterface.h"

#include <algorithm>
#include <cmath>

// The PC's item codes: picking objects up and what taking them gives.

namespace
{
constexpr u32 kTakeFrame = TF_PLAY_FINISHED;
constexpr u32 kTakeDone = 3;
// The generic parameters of a drop: which supplies, and how many.
constexpr u32 kParamDropAction = 11;
constexpr u32 kParamDropCount = 25;
constexpr u32 kSectorForbidsActing = 0x2000;
constexpr i32 kMaxPileCount = 5;
constexpr u32 kHelpToClimbAction = 10;
constexpr u32 kBeggarAction = 18;
// Generic parameters of the throws at the ground: the purse's, the wasp nest's and the net's point.
constexpr u32 kParamPursePoint = 30;
constexpr u32 kParamNetPoint = 31;
constexpr u32 kParamNestPoint = 32;
// The passage of a lock picked between two path segments.
constexpr u32 kParamPassage = 36;

float SquaredDistance(const TFElement& a, const TFElement& b)
{
    return VXGeoVector2D(a.GetPlacement().mapPoint, b.GetPlacement().mapPoint).GetSquareLength(1.0f);
}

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
    switch (code)
    {
    case 87:
        AddHumanOrder(element, 217, ElementTarget(element));
        return;
    case 10: // a lock picked between two path segments
    {
        const auto* pick = TFSequenceElementGeneric::Of(element);
        const TFPassage* passage = pick ? pick->GetParamPassage(kParamPassage) : nullptr;
        AddHumanOrder(element, passage && passage->kind == TFPassage::kJump ? 271 : 239);
        return;
    }
    case 45: // carried no more
        if (posture == 16)
        {
            TFOrder* off = AddHumanOrder(element, 301);
            if (carrier)
                off->point3D = carrier->GetPlacement().worldPoint;
            carrier = nullptr;
        }
        else
        {
            AddHumanOrder(element, 44);
            heldActor = nullptr;
        }
        return;
    case 77:
        AddHumanOrder(element, 13);
        return;
    case 78:
        AddHumanOrder(element, 18);
        return;
    case 88:
        AddHumanOrder(element, 218, ElementTarget(element));
        return;
    case 89:
        AddHumanOrder(element, 220, ElementTarget(element));
        return;
    case 90:
        AddHumanOrder(element, 124);
        return;
    case 91:
    case 92:
    {
        const auto* thrown = TFSequenceElementGeneric::Of(element);
        TFOrder* order = AddHumanOrder(element, code == 91 ? 243 : 168);
        if (thrown)
            order->point3D = thrown->GetParamLocation(code == 91 ? kParamNestPoint : kParamNetPoint);
        return;
    }
    case 97:
        CancelActions(8);
        AddHumanOrder(element, 246);
        return;
    case 98:
        AddHumanOrder(element, 247);
        return;
    case 99:
        waitCounter = 25;
        AddHumanOrder(element, 251);
        AddHumanOrder(element, 252);
        AddHumanOrder(element, 253);
        return;
    case 100:
        AddHumanOrder(element, 253);
        return;
    case 106:
        TakePartnerStance(element);
        return;
    case 109:
    {
        auto* helper = dynamic_cast<TFElementActorPC*>(ElementTarget(element));
        const u32 state = helper ? helper->actionState : 0;
        if (helper && state >= 12 && state <= 14 && (!helper->partner || helper->partner == this))
        {
            if (element->startPosture != 10)
                AddHumanOrder(element, 13);
            AddHumanOrder(element, 319, helper);
        }
        else
            EndElement(element, ElementStateCancelled);
        return;
    }
    case 112: // a scripted target struck with the sword
        AddHumanOrder(element, 52);
        AddHumanOrder(element, 139, ElementTarget(element));
        AddHumanOrder(element, 53);
        return;
    case 114:
        AddHumanOrder(element, 240, ElementTarget(element));
        return;
    case 115:
    {
        TFElement* victim = ElementTarget(element);
        AddHumanOrder(element, 244, victim);
        // One about to be finished off stops in its tracks.
        if (auto* npc = dynamic_cast<TFElementActorNPC*>(victim); npc && (npc->actionState == 2 || npc->actionState == 3))
            TFElementActorNPC::TellAI(npc, NPCEventStop);
        return;
    }
    case 116:
        AddHumanOrder(element, 327, ElementTarget(element));
        return;
    case 117:
        waitCounter = 25;
        AddHumanOrder(element, 254);
        return;
    case 103:
    {
        const auto* generic =
            element->kindTag == ElementKindGeneric ? static_cast<TFSequenceElementGeneric*>(element) : nullptr;
        VXGeoPoint2D at;
        if (generic && GetAmmunition(static_cast<i32>(generic->GetParam(kParamDropAction))) != -1 &&
            FindDropPoint(at))
        {
            if (TFOrder* drop = AddHumanOrder(element, element->startPosture == 10 ? 322 : 321))
                drop->faceTravel = 1;
        }
        else
            EndElement(element, ElementStateDone);
        return;
    }
    case 113: // alms
        AddHumanOrder(element, 125, ElementTarget(element));
        return;
    case 110: // a lever
        AddHumanOrder(element, 184);
        return;
    case 111: // a thing handled
        AddHumanOrder(element, 138, ElementTarget(element));
        return;
    case 105:
        if (GetAmmunition(13) > 0)
            AddHumanOrder(element, 238);
        else
            EndElement(element, ElementStateDone);
        return;
    case 104:
        AddHumanOrder(element, element->startPosture == 10 ? 323 : 241);
        return;
    case 83:
        AddClimbOrders(element);
        return;
    case 93:
        AddHumanOrder(element, 180);
        return;
    case 94:
    {
        const u32 stance = codeOverride ? element->startPosture : posture;
        if (stance == 15 && !heldActor)
            AddHumanOrder(element, 249);
        else
        {
            if (stance == 15)
                AddHumanOrder(element, 200);
            AddHumanOrder(element, 181);
        }
        return;
    }
    case 95:
    {
        TFElement* target = ElementTarget(element);
        auto* lifter = dynamic_cast<TFElementActorPC*>(target);
        if (lifter && lifter->HasHeadroom())
            AddHumanOrder(element, 128, target);
        else
        {
            // No room to stand up on the lifter: it straightens up again.
            if (TFSequenceManager* manager = Manager(); manager && target)
                manager->LaunchElement(new TFSequenceElement(1, 94, target));
            EndElement(element, ElementStateStopped);
        }
        return;
    }
    case 96:
        AddHumanOrder(element, 129);
        return;
    case 101: // a body picked up
        AddHumanOrder(element, 185, ElementTarget(element));
        return;
    case 102: // and put down
        AddHumanOrder(element, 188);
        return;
    case 160:
    case 161:
    case 169:
    {
        if (code == 160)
            if (const auto* wait = TFSequenceElementGeneric::Of(element))
                waitCounter = wait->GetParam(2);
        // Braced, holding a climber, standing on a partner's hands, bearing a body or hidden, a PC
        // idles in that stance: an idle that ends at once would leave it with nothing running.
        switch (element->startPosture)
        {
        case 1:
            if (element->startActionState != 17)
                break;
            // Still listening.
            waitCounter = 25;
            AddHumanOrder(element, 252);
            return;
        case 11: AddHumanOrder(element, 186); return;
        case 14: AddHumanOrder(element, 182); return;
        case 15: AddHumanOrder(element, 199); return;
        case 16: AddHumanOrder(element, 130); return;
        case 20: AddHumanOrder(element, 242); return; // sitting in disguise
        case 21: AddHumanOrder(element, 134); return;
        case 22: AddHumanOrder(element, 136); return;
        case 23:
            if (element->startActionState == 4)
                AddHumanOrder(element, 276);
            else if (element->startActionState == 5)
                AddHumanOrder(element, 279);
            else if (TFOrder* hidden = AddHumanOrder(element, 326))
                hidden->faceTravel = 1;
            return;
        default: break;
        }
        break;
    }
    default:
        break;
    }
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

bool TFElementActorPC::CanAct(u8 ignoreSector) const
{
    // Down from a blow (the human's byte) as well as in the amulet's sleep (the status byte).
    if (IsDead() || knockedOut || IsKnockedOut() || netCount || posture == 18)
        return false;
    const TFSector* sector = GetPlacement().sector;
    return ignoreSector || !sector || !(sector->kind & kSectorForbidsActing);
}

bool TFElementActorPC::FindDropPoint(VXGeoPoint2D& out)
{
    TFPositionInterface& p = GetPlacement();
    VXGeoPoint2D hands;
    GetSpriteOrigin(hands);
    VXGeoBoundingBox2D box = p.footprint + VXGeoVector2D(hands.x, hands.y);
    TFFastFindGrid* levelGrid = grid ? grid : TFFastFindGrid::GetInstance();
    if (levelGrid && !levelGrid->ExtractBoxFromObstaclesToward(box, hands, p.layer))
        return false;
    out = box.GetCenter();
    return true;
}

bool TFElementActorPC::IsInteractionValid(TFSequenceElement* element, u8 rangeTest)
{
    TFElement* target = ElementTarget(element);
    const auto* targetHuman = dynamic_cast<const TFElementActorHuman*>(target);
    const TFCampaign* campaign = TFCampaign::GetInstance();
    auto within = [&](float squared) { return !rangeTest || (target && SquaredDistance(*this, *target) <= squared); };
    auto buttonFree = [this](u32 action)
    {
        const u32 index = GetActionIndex(action);
        return index < 3 && !actionDisabled[index] && !actionLocked[index];
    };
    // An apple or a stone flies at anything but a human; of the humans only at a soldier in the
    // fight (seen, of the other side, on his feet), and a stone never at a VIP.
    auto throwAt = [&](i32 action, u32 kind, bool spareVIP)
    {
        if (!CanAct(0) || GetAmmunition(action) == 0 || !target)
            return false;
        if (targetHuman)
        {
            if (!TFElementActorNPC::IsSoldier(targetHuman) || targetHuman->blip || targetHuman->GetSide() == 0 ||
                targetHuman->IsOutOfAction() || (spareVIP && targetHuman->IsVIP()))
                return false;
        }
        return !rangeTest || IsThrowInRange(kind, VXGeoVector3D(), target);
    };
    auto throwTo = [&](i32 action, u32 kind, u32 key)
    {
        const auto* generic = TFSequenceElementGeneric::Of(element);
        if (!CanAct(0) || GetAmmunition(action) == 0 || !generic)
            return false;
        return !rangeTest || IsThrowInRange(kind, generic->GetParamLocation(key), nullptr);
    };
    switch (element->actionCode)
    {
    case 2: case 19: case 26: case 27: case 28: case 81: case 82: case 160: case 161: case 169:
        return true;
    case 10:
    {
        const auto* pick = TFSequenceElementGeneric::Of(element);
        return CanAct(1) && pick && pick->GetParamPassage(kParamPassage);
    }
    case 20: case 21: case 22: case 23: case 77: case 78: case 99: case 117:
        return CanAct(1);
    case 85:
    {
        if (!CanAct(1) || !target || !target->inWorld)
            return false;
        if (targetHuman)
        {
            if (!IsDown(targetHuman) && !targetHuman->IsDead())
                return false;
            const u32 lying = targetHuman->GetPosture();
            if (lying != 3 && lying != 12 && lying != 13 && lying != 18)
                return false;
        }
        return within(3600.0f);
    }
    case 88:
        return throwAt(11, 4, false);
    case 89:
        return throwAt(5, 6, true);
    case 90:
    {
        const auto* generic = TFSequenceElementGeneric::Of(element);
        if (!CanAct(0) || GetAmmunition(4) == 0 || !campaign || campaign->GetValue(1) <= 49 || !generic)
            return false;
        if (!rangeTest)
            return true;
        const VXGeoVector3D at = generic->GetParamLocation(kParamPursePoint);
        if (!IsThrowInRange(7, at, nullptr))
            return false;
        // The purse must find its way there over the ground.
        const TFPositionInterface& p = GetPlacement();
        TFFastFindGrid* levelGrid = grid ? grid : TFFastFindGrid::GetInstance();
        return !levelGrid || p.layer >= levelGrid->GetLayerCount() ||
               levelGrid->IsSegmentFree(p.mapPoint, VXGeoPoint2D(at.x, at.y), p.layer);
    }
    case 91:
        return throwTo(19, 11, kParamNestPoint);
    case 92:
        return throwTo(17, 9, kParamNetPoint);
    case 97:
        return CanAct(0) && buttonFree(kBeggarAction);
    case 109:
    {
        const auto* helper = dynamic_cast<const TFElementActorPC*>(target);
        return CanAct(0) && helper && helper->actionState >= 12 && helper->actionState <= 14 &&
               (!helper->partner || helper->partner == this);
    }
    case 110:
    {
        // A mobile lever loses its use byte once pulled; other levers stay usable while active.
        const auto* mobile = dynamic_cast<const TFElementMobile*>(target);
        const bool usable = target && (mobile ? mobile->pickable != 0 : target->inWorld != 0);
        return CanAct(rangeTest ? 0 : 1) && usable && within(1600.0f);
    }
    case 111:
    case 112:
        return CanAct(rangeTest ? 0 : 1) && target && target->inWorld && within(1600.0f);
    case 114:
        return CanAct(1) && targetHuman && IsDown(targetHuman) && targetHuman->GetPosture() == 3 && within(1600.0f);
    case 87:
    {
        if (!CanAct(1) || GetAmmunition(16) == 0)
            return false;
        const TFElementActorHuman* human = targetHuman;
        if (!human)
            return true;
        // Nobody to heal at 0 or 100 health: the click means an apple thrown at him.
        if (human->GetHealth() < 1 || human->GetHealth() > 99)
            return throwAt(11, 4, false);
        if (!rangeTest || human == this)
            return true;
        const VXGeoVector2D v(GetPlacement().mapPoint, target->GetPlacement().mapPoint);
        return v.GetSquareLength(1.0f) < 1600.0f;
    }
    case 103:
        return CanAct(0);
    case 83:
        return MayClimbAt(ClimbLine(element));
    case 93:
        return CanAct(0) && buttonFree(kHelpToClimbAction);
    case 94:
    case 98:
        return true;
    case 95:
    {
        const auto* lifter = dynamic_cast<const TFElementActorPC*>(target);
        if (!CanAct(0) || !lifter || lifter->GetPosture() != 14 || lifter->selectedAction != kHelpToClimbAction)
            return false;
        const VXGeoPoint2D a = GetPlacement().mapPoint, b = lifter->GetPlacement().mapPoint;
        if (rangeTest && std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y)) >= 40.0f)
            return false;
        return HasHeadroom();
    }
    case 96:
        return carrier != nullptr && posture == 16;
    case 101:
    {
        // A body lying within reach that nobody else bears.
        const TFElementActorHuman* body = targetHuman;
        if (IsOutOfAction() || !body || !body->inWorld || !(IsDown(body) || body->IsDead()))
            return false;
        const u32 lying = body->GetPosture();
        if (lying != 3 && lying != 12 && lying != 13 && lying != 18)
            return false;
        if (body->carrier && body->carrier != this)
            return false;
        // Without the range test (a recorded slot, before its walk) the body may lie far off.
        const VXGeoPoint2D a = GetPlacement().mapPoint, b = body->GetPlacement().mapPoint;
        return !rangeTest || std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y)) < 40.0f;
    }
    case 102:
        return heldActor != nullptr;
    case 104:
        return CanAct(rangeTest ? 0 : 1) && GetAmmunition(12) != 0;
    case 105:
        return CanAct(1) && GetAmmunition(13) != 0 && GetHealth() < 100;
    default:
        return TFElementActorHuman::IsInteractionValid(element, rangeTest);
    }
}

u32 TFElementActorPC::HealTarget(TFOrder* order, bool first)
{
    TFElement* target = currentElement ? ElementTarget(currentElement) : nullptr;
    const bool self = !target || target == this;
    if (first)
    {
        if (!currentElement || !IsInteractionValid(currentElement, 1))
            return kTakeDone;
        if (!self)
            FaceToward(target->GetPlacement().mapPoint);
    }
    GetPlacement().TurnTowardTarget();
    const u32 result = PlayOrder(order, self ? 238 : 217);
    if (result != kTakeFrame)
        return result;
    if (!currentElement || !IsInteractionValid(currentElement, 1))
        return kTakeDone;
    SetPostureAndActionState(1, 0);
    if (auto* pc = dynamic_cast<TFElementActorPC*>(self ? this : target))
    {
        pc->Heal(75);
        pc->KnockOut(0, nullptr, 0);
        pc->Speak(22, 0, 255);
    }
    else if (target && target->kind == 9)
    {
        if (TFSequenceManager* manager = Manager())
            manager->LaunchElement(new TFSequenceElementTarget(1, 154, target, this));
    }
    UseAmmunition(16, 1, 1);
    return result;
}

u32 TFElementActorPC::GiveAlms(TFOrder* order, bool first)
{
    TFElement* target = currentElement ? ElementTarget(currentElement) : nullptr;
    // Alms that can no longer be given (the money spent, the beggar gone off) stop the deed and
    // what was to follow it.
    if (first)
    {
        if (!target || !IsInteractionValid(currentElement, 1))
            return OrderStop;
        GetPlacement().targetDirection = static_cast<u16>((target->GetPlacement().direction + 8) & 15);
        Speak(16, 0, 255);
    }
    // The alms are held out only once the PC faces the beggar.
    const bool turning = GetPlacement().TurnTowardTarget();
    const u32 result = PlayOrder(order, 125, turning ? 11 : 0);
    if (result != kTakeFrame)
        return result;
    if (!target || !currentElement || !IsInteractionValid(currentElement, 1))
        return OrderStop;
    auto* beggar = dynamic_cast<TFElementActorCivilian*>(target);
    const bool scripted = target->kind == 9;
    if (!scripted && !(beggar && beggar->IsBeggar()))
        return result; // nobody to take the coin: the money stays
    if (TFSequenceManager* manager = Manager())
    {
        if (scripted)
            manager->LaunchElement(new TFSequenceElementTarget(1, 155, target, this));
        else
            manager->LaunchElement(new TFSequenceElement(1, 118, beggar));
    }
    if (TFCampaign* campaign = TFCampaign::GetInstance())
        campaign->AddValue(1, -50);
    return result;
}

u32 TFElementActorPC::HandleTarget(TFOrder* order, bool first)
{
    TFElement* target = order->target;
    if (first && target)
    {
        VXGeoPoint2D origin;
        target->GetSpriteOrigin(origin);
        FaceToward(origin, 1.0f);
    }
    // The hand or the sword goes out only once the PC faces the target: played while it still
    // turns, the action frame could tell the target before the PC looks at it.
    const bool turning = GetPlacement().TurnTowardTarget();
    // Taking (327) plays the picking-up animation.
    const u32 result = PlayOrder(order, order->code == 327 ? 126 : order->code, turning ? 11 : 0);
    // The hand (138, 327) or the sword (139) done: the target's script hears of it.
    if (result == TF_PLAY_FINISHED)
        TellScriptedTarget(target, order->code == 139 ? 148 : 149);
    return result;
}

void TFElementActorPC::TellScriptedTarget(TFElement* target, u32 activation)
{
    if (target && (target->kind & 15) == TFElementKindBits::ElementTarget)
        if (TFSequenceManager* manager = Manager())
            manager->LaunchElement(new TFSequenceElementTarget(1, activation, target, this));
}

u32 TFElementActorPC::PullLever(TFOrder* order, bool first)
{
    if (first && (!currentElement || !IsInteractionValid(currentElement, 1)))
        return kTakeDone;
    GetPlacement().TurnTowardTarget();
    const u32 result = PlayOrder(order, 184);
    if (result == TF_PLAY_STARTED)
        SetPostureAndActionState(1, 0);
    if (result != TF_PLAY_FINISHED || !currentElement)
        return result;
    TFElement* target = ElementTarget(currentElement);
    if (auto* mobile = dynamic_cast<TFElementMobile*>(target); mobile && (target->kind & ElementClassMask) == ElementMobile)
        mobile->pickable = 0; // used: no longer picked by the pointer
    else
        TellScriptedTarget(target, 150);
    return result;
}

u32 TFElementActorPC::Eat(TFOrder* order, bool first)
{
    if (first && (!currentElement || !IsInteractionValid(currentElement, 0)))
        return kTakeDone;
    GetPlacement().TurnTowardTarget();
    const u32 result = PlayOrder(order, 238);
    if (result == kTakeDone)
        SetPostureAndActionState(1, 0);
    if (result != kTakeFrame || !currentElement || !IsInteractionValid(currentElement, 0))
        return result;
    // Eating and guzzling share one counter; the guzzler gains twice as much.
    const i16 left = static_cast<i16>(GetAmmunition(13) - 1);
    const bool guzzle = HasAction(14);
    SetAmmunition(guzzle ? 14 : 13, static_cast<u16>(std::max<i16>(left, 0)));
    SetHealth(static_cast<i16>(std::min(100, GetHealth() + (guzzle ? 80 : 40))), 0, 1);
    return result;
}

u32 TFElementActorPC::LayOutAle(TFOrder* order, bool first)
{
    if (first && (!currentElement || !IsInteractionValid(currentElement, 1)))
        return kTakeDone;
    GetPlacement().TurnTowardTarget();
    const u32 result = PlayOrder(order, order->code == 323 ? 248 : 241);
    if (result != kTakeFrame)
        return result;
    auto* ale = new TFElementAle();
    if (!ale->InitFromTemplate())
    {
        delete ale;
        return result;
    }
    ale->SetState(1);
    ale->CopyPlacement(*this, false);
    if (TFEngine* engine = TFEngine::GetInstance())
        engine->AddElement(ale, false, true);
    TFElementActorNPC::BroadcastDetectable(ale, 2);
    UseAmmunition(12, 1, 1);
    return result;
}

u32 TFElementActorPC::DropSupplies(TFOrder* order, bool first)
{
    const auto* generic = currentElement && currentElement->kindTag == ElementKindGeneric
                              ? static_cast<TFSequenceElementGeneric*>(currentElement)
                              : nullptr;
    if (!generic)
        return kTakeDone;
    const u32 action = generic->GetParam(kParamDropAction);
    const i32 count = static_cast<i32>(generic->GetParam(kParamDropCount));
    TFPositionInterface& p = GetPlacement();
    auto* pile = dynamic_cast<TFElementObject*>(dropPile);
    if (first)
    {
        if (!IsInteractionValid(currentElement, 1))
            return 4;
        mergeByte = 0;
        // A second drop from the same spot and facing adds to the last pile while it holds at most
        // five, else lands one direction step further round.
        if (pile && pile->inWorld && p.mapPoint.x == dropPoint.x && p.mapPoint.y == dropPoint.y &&
            p.direction == dropFacing)
        {
            if (pile->GetSubtype() == action && static_cast<i32>(pile->GetState()) + count <= kMaxPileCount)
                mergeByte = 1;
            else
                p.targetDirection = static_cast<u16>((dropFacing + 1) & 15);
        }
    }
    const bool turning = p.TurnTowardTarget();
    const u32 result = PlayOrder(order, order->code == 321 ? 126 : 248, turning ? 11 : 0);
    if (result != kTakeFrame)
        return result;
    const i32 held = std::max<i32>(GetAmmunition(static_cast<i32>(action)), 0);
    const i32 n = std::min(count, held);
    SetAmmunition(static_cast<i32>(action), static_cast<u16>(held - n));
    if (mergeByte && pile)
        pile->SetState(static_cast<u16>(pile->GetState() + n));
    else if (n > 0)
    {
        if (TFElementBonus* bonus = TFElementBonus::FromAction(action, 0, static_cast<u16>(n)))
        {
            bonus->CopyPlacement(*this, false);
            if (TFEngine* engine = TFEngine::GetInstance())
                engine->AddElement(bonus, false, true);
            TFPositionInterface& at = bonus->GetPlacement();
            VXGeoBoundingBox2D box = at.footprint + VXGeoVector2D(p.mapPoint.x, p.mapPoint.y);
            TFFastFindGrid* levelGrid = grid ? grid : TFFastFindGrid::GetInstance();
            const bool free = levelGrid && levelGrid->ExtractBoxFromObstaclesToward(box, p.mapPoint, p.layer);
            at.SetMapPoint(free ? box.GetCenter() : p.mapPoint);
            at.Validate();
            dropPile = bonus;
        }
    }
    dropPoint = p.mapPoint;
    dropFacing = static_cast<u8>(p.direction & 15);
    return result;
}
