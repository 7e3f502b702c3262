/*
 * Turns the PC's action elements into animation orders, and carries out those that handle items,
 * targets and supplies. ExecuteAction queues one or more orders for an element; the order methods
 * are then called repeatedly, with first set on the opening call, and act when PlayOrder reports
 * the action frame. Most of them ask IsInteractionValid at the start and again at that frame,
 * because the target may have changed in between. What is gained or spent goes to the campaign's
 * values or to the PC's ammunition counters, and objects leave or enter the level through the
 * engine.
 */
#include "game/characters/TFElementActorPC.h"

#include "game/campaign/TFCampaign.h"
#include "game/characters/TFElementActorCivilian.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/characters/TFOrder.h"
#include "game/characters/TFPCAction.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFActionState.h"
#include "game/elements/TFElementAle.h"
#include "game/elements/TFElementBonus.h"
#include "game/elements/TFElementMobile.h"
#include "game/elements/TFElementObject.h"
#include "game/elements/TFElementPurse.h"
#include "game/elements/TFElementScroll.h"
#include "game/elements/TFItemIndex.h"
#include "game/elements/TFOrderCode.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/engine/TFSpritePlayMode.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFJumpLine.h"
#include "game/world/TFJumpZone.h"
#include "game/world/TFPassage.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"

#include <algorithm>
#include <cmath>

// The PC's item codes: picking objects up and what taking them gives.

namespace
{
// The play result on which a deed takes effect; the animation can run on after it.
constexpr u32 kTakeFrame = TF_PLAY_FINISHED;
// Serves two ways: compared with a play result to see that the animation is over, and returned by
// several methods when their deed cannot start.
constexpr u32 kTakeDone = 3;
// The generic parameters of a drop: which supplies, and how many.
constexpr u32 kParamDropAction = 11;
// ExecuteAction looks only at the action parameter; the count is read later, in DropSupplies.
constexpr u32 kParamDropCount = 25;
// A bit of the sector's kind, tested in CanAct.
constexpr u32 kSectorForbidsActing = 0x2000;
constexpr i32 kMaxPileCount = 5;
constexpr u32 kHelpToClimbAction = 10;
// Looked up among the PC's buttons before a disguise is allowed.
constexpr u32 kBeggarAction = 18;
// Generic parameters of the throws at the ground: the purse's, the wasp nest's and the net's point.
constexpr u32 kParamPursePoint = 30;
constexpr u32 kParamNetPoint = 31;
constexpr u32 kParamNestPoint = 32;
// The passage of a lock picked between two path segments.
constexpr u32 kParamPassage = 36;

// Squared and in map units, to be compared with squared limits: 1600 stands for a distance of 40,
// 3600 for 60.
float SquaredDistance(const TFElement& a, const TFElement& b)
{
    return VXGeoVector2D(a.GetPlacement().mapPoint, b.GetPlacement().mapPoint).GetSquareLength(1.0f);
}

// Reads the object's place and layer, so it must be called before TakeOutOfLevel. The amount is
// cut to 16 bits for display only.
void ShowTakenAmount(TFElement* at, i32 amount)
{
    if (TFEngine* engine = TFEngine::GetInstance())
        engine->titbits.AddTitbit(at->GetPlacement().worldPoint, at->layer, 4, nullptr, static_cast<u16>(amount),
                                  nullptr, false, -1);
}

// Callers read what they need from the object first and do not touch it afterwards. Without an
// engine it is only marked as out of the world.
void TakeOutOfLevel(TFElement* object)
{
    if (TFEngine* engine = TFEngine::GetInstance())
        engine->RemoveElement(object, true, true);
    else
        object->inWorld = 0;
}
} // namespace

// Queues the orders for an element, or ends the element at once when the deed cannot be begun. A
// codeOverride other than 0 replaces the element's own code. Codes without a case here, and idles
// in a posture without one, reach the human's version at the end.
void TFElementActorPC::ExecuteAction(TFSequenceElement* element, u32 codeOverride)
{
    const u32 code = codeOverride ? codeOverride : element->actionCode;
    switch (code)
    {
    case ActionHeal:
        AddHumanOrder(element, AnimHeal, ElementTarget(element));
        return;
    case ActionPathWait: // a lock picked between two path segments
    {
        const auto* pick = TFSequenceElementGeneric::Of(element);
        // A missing element or passage leads to the ordinary lock-picking animation below; only a
        // jump has its own.
        const TFPassage* passage = pick ? pick->GetParamPassage(kParamPassage) : nullptr;
        AddHumanOrder(element,
                      passage && passage->kind == TFPassage::kJump ? AnimPickLockJump : AnimPickLock);
        return;
    }
    case ActionCarriedNoMore: // carried no more
        // One standing on a lifter falls to the place of its carrier; one borne otherwise simply
        // drops lying.
        if (posture == PostureOnLifter)
        {
            TFOrder* off = AddHumanOrder(element, AnimFallFromLedge);
            if (carrier)
                off->point3D = carrier->GetPlacement().worldPoint;
            // Cleared only after its position has gone into the order, which needs it as the point
            // to fall to.
            carrier = nullptr;
        }
        else
        {
            AddHumanOrder(element, AnimFallLying);
            heldActor = nullptr;
        }
        return;
    case ActionCrouch:
        AddHumanOrder(element, AnimCrouch);
        return;
    case ActionStandUp:
        AddHumanOrder(element, AnimStandUp);
        return;
    case ActionThrowApple:
        AddHumanOrder(element, AnimThrowApple, ElementTarget(element));
        return;
    case ActionThrowStone:
        AddHumanOrder(element, AnimThrowStone, ElementTarget(element));
        return;
    case ActionThrowPurse:
        AddHumanOrder(element, AnimThrowPurse);
        return;
    case ActionThrowWaspNest:
    case ActionThrowNet:
    {
        // The landing point travels in the order; which parameter holds it depends on what is
        // thrown.
        const auto* thrown = TFSequenceElementGeneric::Of(element);
        TFOrder* order =
            AddHumanOrder(element, code == ActionThrowWaspNest ? AnimThrowWaspNest : AnimThrowNet);
        if (thrown)
            order->point3D =
                thrown->GetParamLocation(code == ActionThrowWaspNest ? kParamNestPoint : kParamNetPoint);
        return;
    }
    case ActionDisguise:
        CancelActions(8);
        AddHumanOrder(element, AnimDisguise);
        return;
    case ActionEndDisguise:
        AddHumanOrder(element, AnimEndDisguise);
        return;
    case ActionListen:
        // These three orders run in turn. The middle one sets the counter to 25 again on its first
        // call.
        waitCounter = 25;
        AddHumanOrder(element, AnimListenStart);
        AddHumanOrder(element, AnimListen);
        AddHumanOrder(element, AnimListenEnd);
        return;
    case ActionStopListening:
        AddHumanOrder(element, AnimListenEnd);
        return;
    case ActionHelpToClimb:
        TakePartnerStance(element);
        return;
    case ActionGoToHelper:
    {
        auto* helper = dynamic_cast<TFElementActorPC*>(ElementTarget(element));
        const u32 state = helper ? helper->actionState : 0;
        // Relies on the helping states being consecutive in their enumeration. A helper already
        // paired with another PC is refused; one paired with this PC is accepted.
        // IsInteractionValid applies the same rule, so change both together.
        if (helper && state >= StateHelpStance && state <= StateHelpMoving &&
            (!helper->partner || helper->partner == this))
        {
            // The walk to the helper is made crouched, so the crouch is queued first unless the
            // element already starts from it.
            if (element->startPosture != PostureCrouched)
                AddHumanOrder(element, AnimCrouch);
            AddHumanOrder(element, AnimGoToHelper, helper);
        }
        else
            EndElement(element, ElementStateCancelled);
        return;
    }
    case ActionStrikeTarget: // a scripted target struck with the sword
        AddHumanOrder(element, AnimGuardUp);
        AddHumanOrder(element, AnimSwordAtTarget, ElementTarget(element));
        AddHumanOrder(element, AnimGuardDown);
        return;
    case ActionTieUp:
        AddHumanOrder(element, AnimTieUp, ElementTarget(element));
        return;
    case ActionFinishOff:
    {
        TFElement* victim = ElementTarget(element);
        AddHumanOrder(element, AnimFinishOff, victim);
        // One about to be finished off stops in its tracks.
        if (auto* npc = dynamic_cast<TFElementActorNPC*>(victim);
            npc && (npc->actionState == StateMoving || npc->actionState == StateMovingFast))
            TFElementActorNPC::TellAI(npc, NPCEventStop);
        return;
    }
    case ActionHandTarget:
        AddHumanOrder(element, AnimHandTarget, ElementTarget(element));
        return;
    case ActionWhistle:
        waitCounter = 25;
        AddHumanOrder(element, AnimWhistle);
        return;
    case ActionDropSupplies:
    {
        const auto* generic =
            element->kindTag == ElementKindGeneric ? static_cast<TFSequenceElementGeneric*>(element) : nullptr;
        VXGeoPoint2D at;
        // A count of -1 means the PC does not carry that kind of supply. A count of 0 passes here,
        // and DropSupplies then lays nothing down.
        if (generic && GetAmmunition(static_cast<i32>(generic->GetParam(kParamDropAction))) != -1 &&
            FindDropPoint(at))
        {
            if (TFOrder* drop =
                    AddHumanOrder(element, element->startPosture == PostureCrouched ? AnimDropSuppliesCrouched
                                                                                    : AnimDropSupplies))
                drop->faceTravel = 1;
        }
        else
            EndElement(element, ElementStateDone);
        return;
    }
    case ActionGiveAlms: // alms
        AddHumanOrder(element, AnimGiveAlms, ElementTarget(element));
        return;
    case ActionPullLever: // a lever
        AddHumanOrder(element, AnimPullLever);
        return;
    case ActionHandleTarget: // a thing handled
        AddHumanOrder(element, AnimHandleTarget, ElementTarget(element));
        return;
    case ActionEat:
        // Both -1 and 0 end the element here, before an order is queued.
        if (GetAmmunition(PCActionEat) > 0)
            AddHumanOrder(element, AnimEat);
        else
            EndElement(element, ElementStateDone);
        return;
    case ActionLayOutAle:
        AddHumanOrder(element,
                      element->startPosture == PostureCrouched ? AnimLayOutAleCrouched : AnimLayOutAle);
        return;
    case ActionClimb:
        AddClimbOrders(element);
        return;
    case ActionBraceToLift:
        AddHumanOrder(element, AnimBraceToLift);
        return;
    case ActionLetDown:
    {
        // With an override the posture comes from the element, since the PC's own may differ from
        // the one the element starts in.
        const u32 stance = codeOverride ? element->startPosture : posture;
        // A PC in the dragging posture with nobody held just straightens up. With a climber still
        // held, the climber is let down first and the stance given up after, so two orders are
        // queued.
        if (stance == PostureDragging && !heldActor)
            AddHumanOrder(element, AnimStraightenUp);
        else
        {
            if (stance == PostureDragging)
                AddHumanOrder(element, AnimLetClimberDown);
            AddHumanOrder(element, AnimLetDown);
        }
        return;
    }
    case ActionClimbOnLifter:
    {
        TFElement* target = ElementTarget(element);
        auto* lifter = dynamic_cast<TFElementActorPC*>(target);
        // Tested on the lifter, not on this PC, because the climber will stand where the lifter
        // is.
        if (lifter && lifter->HasHeadroom())
            AddHumanOrder(element, AnimClimbOnLifter, target);
        else
        {
            // No room to stand up on the lifter: it straightens up again.
            if (TFSequenceManager* manager = Manager(); manager && target)
                manager->LaunchElement(new TFSequenceElement(1, ActionLetDown, target));
            EndElement(element, ElementStateStopped);
        }
        return;
    }
    case ActionGetOffLifter:
        AddHumanOrder(element, AnimGetOffLifter);
        return;
    case ActionCarryBody: // a body picked up
        AddHumanOrder(element, AnimPickUpBody, ElementTarget(element));
        return;
    case ActionPutBodyDown: // and put down
        AddHumanOrder(element, AnimPutBodyDown);
        return;
    case ActionWait:
    case ActionIdle:
    case ActionLiftRide:
    {
        // Only a wait carries a length; the two other codes leave the counter as it was.
        if (code == ActionWait)
            if (const auto* wait = TFSequenceElementGeneric::Of(element))
                waitCounter = wait->GetParam(2);
        // Braced, holding a climber, standing on a partner's hands, bearing a body or hidden, a PC
        // idles in that stance: an idle that ends at once would leave it with nothing running.
        switch (element->startPosture)
        {
        case PostureStanding:
            if (element->startActionState != StateListening)
                break;
            // Still listening.
            waitCounter = 25;
            AddHumanOrder(element, AnimListen);
            return;
        case PostureCarrying:
            AddHumanOrder(element, AnimHoldBody);
            return;
        case PostureBraced:
            AddHumanOrder(element, AnimBraced);
            return;
        case PostureDragging:
            AddHumanOrder(element, AnimLetClimberGo);
            return;
        case PostureOnLifter:
            AddHumanOrder(element, AnimOnLifter);
            return;
        case PostureBegging:
            AddHumanOrder(element, AnimDisguisedIdle);
            return; // sitting in disguise
        case PostureHiding:
            AddHumanOrder(element, AnimHide);
            return;
        case PostureHidingLow:
            AddHumanOrder(element, AnimHideLow);
            return;
        case PostureBowPC:
            // A bowman idles in the aim it started with, and otherwise goes back into hiding.
            if (element->startActionState == StateFlatAim)
                AddHumanOrder(element, AnimFlatAimBowPC);
            else if (element->startActionState == StateHighAim)
                AddHumanOrder(element, AnimHighAimBowPC);
            else if (TFOrder* hidden = AddHumanOrder(element, AnimHideAgain))
                hidden->faceTravel = 1;
            return;
        default: break;
        }
        break;
    }
    default:
        break;
    }
    // A net has its own animation; for other objects the starting posture decides between the two
    // ways of picking up.
    if (code == ActionPickUp)
    {
        TFElement* target = ElementTarget(element);
        const auto* object = dynamic_cast<TFElementObject*>(target);
        if (object && object->GetItemIndex() == ItemNet)
            AddHumanOrder(element, AnimGatherNet, target); // a net is gathered up standing
        else
            AddHumanOrder(element, element->startPosture == PostureCrouched ? AnimPickUpCrouched : AnimPickUp,
                          target);
        return;
    }
    TFElementActorHuman::ExecuteAction(element, codeOverride);
}

// Turns the PC to the object, plays the animation and hands the object to TakeObject at the action
// frame. The object is looked up again from the order on each call.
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
        SetPostureAndActionState(order->code == AnimPickUp ? PostureStanding : PostureCrouched, StateRelaxed);
    if (result == kTakeFrame)
    {
        // Tested again because the object may have been taken or moved since the first call.
        if (!object || !IsInteractionValid(currentElement, 1))
            return OrderStop;
        // Marked before TakeObject, which may remove the object from the level.
        object->taken = 1;
        TakeObject(object);
    }
    return result;
}

// Chooses by item index what an object gives. Campaign value 1 is the money, which alms and thrown
// purses also draw on. Indexes without a case, and outside the relic range, are treated as
// supplies.
void TFElementActorPC::TakeObject(TFElementObject* object)
{
    TFCampaign* campaign = TFCampaign::GetInstance();
    const u32 item = object->GetItemIndex();
    // What this number means depends on the item: a sum for gold, a count for supplies.
    const i32 value = object->GetState();
    // Without a campaign the gain is dropped, but the object is still taken.
    auto add = [campaign](u32 index, i32 delta)
    {
        if (campaign)
            campaign->AddValue(index, delta);
    };
    switch (item)
    {
    case ItemPurse: // a thrown purse gathers its coins still lying
        if (auto* purse = dynamic_cast<TFElementPurse*>(object))
        {
            const i32 amount = purse->CollectCoins();
            add(1, amount);
            ShowTakenAmount(object, amount);
        }
        // With refill 0 the purse only leaves the level and adds nothing to a counter, as its
        // worth was credited just above.
        TakeSupplies(object, 0);
        return;
    case ItemCoin: // a coin
        // A coin is worth a fixed 10, whatever its state says.
        add(1, 10);
        ShowTakenAmount(object, 10);
        TakeOutOfLevel(object);
        return;
    case ItemScroll: // a scroll is read
        // Opening is the whole effect here; the scroll is not removed by this method.
        if (auto* scroll = dynamic_cast<TFElementScroll*>(object))
            scroll->Open(this);
        return;
    case ItemFourLeavedClover: // the four-leaved clover
        add(0, value);
        TakeOutOfLevel(object);
        return;
    case ItemRansomGold: // ransom gold
        add(1, value);
        // A tenth, rounded down. Multiplying first keeps the precision: 255 gives 2550 / 100 = 25,
        // while dividing first would give 20.
        add(2, value * 10 / 100);
        ShowTakenAmount(object, value);
        TakeOutOfLevel(object);
        Speak(20, 0, 255);
        return;
    default:
        break;
    }
    // Seven consecutive indexes are relics; each is entered in the campaign by its own index, and
    // value 2 rises by 1000.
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

// Moves as many pieces as fit into the PC's counter and leaves the rest in the object. With refill
// 0 the object is only removed.
void TFElementActorPC::TakeSupplies(TFElementObject* object, u8 refill)
{
    // The subtype is the action that uses the supply, and so also the key of its counter.
    u32 action = object->GetSubtype();
    // Food goes into the shared counter of whichever eating action the PC has.
    if (action == 13 && !HasAction(PCActionEat) && HasAction(PCActionGuzzle))
        action = 14;
    const i32 amount = object->GetState();
    const i32 held = GetAmmunition(static_cast<i32>(action));
    // A negative count means the PC cannot carry this supply, which gives no room. Holding 3 of at
    // most 6 leaves room for 3.
    const i32 room = held < 0 ? 0 : std::max(0, static_cast<i32>(GetMaxAmmunition(action)) - held);
    i32 takenCount = amount;
    // With 5 in the pile and room for 3, the pile keeps 2 and 3 are taken. With room 0 the pile
    // stays whole. A pile that fits exactly is removed, so no empty one is left lying.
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

// ignoreSector waives only the test of the sector; being dead, knocked out, netted or held down
// refuses the deed in either case.
bool TFElementActorPC::CanAct(u8 ignoreSector) const
{
    // Down from a blow (the human's byte) as well as in the amulet's sleep (the status byte).
    if (IsDead() || knockedOut || IsKnockedOut() || netCount || posture == PostureHeldDown)
        return false;
    // A PC in no sector may act.
    const TFSector* sector = GetPlacement().sector;
    return ignoreSector || !sector || !(sector->kind & kSectorForbidsActing);
}

// Looks for room for the PC's footprint around its sprite origin. When it fails, out is left
// untouched; without a grid the place is taken as it is. ExecuteAction uses only the yes or no,
// and DropSupplies works out its own place at the action frame.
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

// Tells whether the element's action can be done now. With rangeTest 0 only the conditions count,
// as before a walk; with 1 the target must also be in reach. The element must not be null, since
// its action code is read directly.
bool TFElementActorPC::IsInteractionValid(TFSequenceElement* element, u8 rangeTest)
{
    TFElement* target = ElementTarget(element);
    const auto* targetHuman = dynamic_cast<const TFElementActorHuman*>(target);
    const TFCampaign* campaign = TFCampaign::GetInstance();
    // The limit itself is still in reach. Without the range test this is true even for no target,
    // so cases that need one test it themselves.
    auto within = [&](float squared) { return !rangeTest || (target && SquaredDistance(*this, *target) <= squared); };
    // Only the indexes 0 to 2 are buttons; a higher index means the PC has no such action.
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
    // For throws at a point of the ground: the point is read from the element's parameters, so no
    // target is needed, but the element must be a generic one.
    auto throwTo = [&](i32 action, u32 kind, u32 key)
    {
        const auto* generic = TFSequenceElementGeneric::Of(element);
        if (!CanAct(0) || GetAmmunition(action) == 0 || !generic)
            return false;
        return !rangeTest || IsThrowInRange(kind, generic->GetParamLocation(key), nullptr);
    };
    switch (element->actionCode)
    {
    case ActionTestArrival:
    case ActionCrossDoor:
    case ActionTurnToPoint:
    case ActionTurnToTarget:
    case ActionTurnFast:
    case ActionRemarkCannot:
    case ActionRemarkRefuse:
    case ActionWait:
    case ActionIdle:
    case ActionLiftRide:
        // These need nothing of the PC, so they hold even when CanAct would refuse.
        return true;
    case ActionPathWait:
    {
        const auto* pick = TFSequenceElementGeneric::Of(element);
        // Without a passage to open there is nothing to pick, so the element is refused however
        // able the PC is.
        return CanAct(1) && pick && pick->GetParamPassage(kParamPassage);
    }
    case ActionWalk:
    case ActionApproach:
    case ActionWalkDirect:
    case ActionWalkPath:
    case ActionCrouch:
    case ActionStandUp:
    case ActionListen:
    case ActionWhistle:
        return CanAct(1);
    case ActionTakeFromBody:
    {
        if (!CanAct(1) || !target || !target->inWorld)
            return false;
        if (targetHuman)
        {
            // A human must be dead or down, and in one of four lying postures as well.
            // ActionCarryBody tests the same four numbers, so keep the lists in step. Targets that
            // are not human skip both tests.
            if (!IsDown(targetHuman) && !targetHuman->IsDead())
                return false;
            const u32 lying = targetHuman->GetPosture();
            if (lying != 3 && lying != 12 && lying != 13 && lying != 18)
                return false;
        }
        return within(3600.0f);
    }
    case ActionThrowApple:
        return throwAt(11, 4, false);
    case ActionThrowStone:
        return throwAt(5, 6, true);
    case ActionThrowPurse:
    {
        const auto* generic = TFSequenceElementGeneric::Of(element);
        // The campaign must hold at least 50 in money: 49 is refused, 50 passes.
        if (!CanAct(0) || GetAmmunition(PCActionPurse) == 0 || !campaign || campaign->GetValue(1) <= 49 ||
            !generic)
            return false;
        if (!rangeTest)
            return true;
        const VXGeoVector3D at = generic->GetParamLocation(kParamPursePoint);
        if (!IsThrowInRange(7, at, nullptr))
            return false;
        // The purse must find its way there over the ground.
        const TFPositionInterface& p = GetPlacement();
        // Without a grid, or on a layer it does not have, the way counts as free.
        TFFastFindGrid* levelGrid = grid ? grid : TFFastFindGrid::GetInstance();
        return !levelGrid || p.layer >= levelGrid->GetLayerCount() ||
               levelGrid->IsSegmentFree(p.mapPoint, VXGeoPoint2D(at.x, at.y), p.layer);
    }
    case ActionThrowWaspNest:
        return throwTo(19, 11, kParamNestPoint);
    case ActionThrowNet:
        return throwTo(17, 9, kParamNetPoint);
    case ActionDisguise:
        return CanAct(0) && buttonFree(kBeggarAction);
    case ActionGoToHelper:
    {
        const auto* helper = dynamic_cast<const TFElementActorPC*>(target);
        return CanAct(0) && helper && helper->actionState >= StateHelpStance &&
               helper->actionState <= StateHelpMoving && (!helper->partner || helper->partner == this);
    }
    case ActionPullLever:
    {
        // A mobile lever loses its use byte once pulled; other levers stay usable while active.
        const auto* mobile = dynamic_cast<const TFElementMobile*>(target);
        const bool usable = target && (mobile ? mobile->pickable != 0 : target->inWorld != 0);
        // The sector is looked at only together with the range test: rangeTest 1 passes 0 as
        // ignoreSector. Before the walk, the sector the PC stands in does not matter.
        return CanAct(rangeTest ? 0 : 1) && usable && within(1600.0f);
    }
    case ActionHandleTarget:
    case ActionStrikeTarget:
        return CanAct(rangeTest ? 0 : 1) && target && target->inWorld && within(1600.0f);
    case ActionTieUp:
        // The posture must be exactly knocked out. TieUp changes it to held down, so a victim
        // already tied is refused.
        return CanAct(1) && targetHuman && IsDown(targetHuman) &&
               targetHuman->GetPosture() == PostureKnockedOut && within(1600.0f);
    case ActionHeal:
    {
        if (!CanAct(1) || GetAmmunition(PCActionHeal) == 0)
            return false;
        const TFElementActorHuman* human = targetHuman;
        // No human target is accepted, because HealTarget then heals the PC itself or tells a
        // scripted target.
        if (!human)
            return true;
        // Nobody to heal at 0 or 100 health: the click means an apple thrown at him.
        if (human->GetHealth() < 1 || human->GetHealth() > 99)
            return throwAt(11, 4, false);
        // A PC healing itself needs no range. For others the limit is strict, unlike the other
        // tests at 1600: exactly 40 away is too far.
        if (!rangeTest || human == this)
            return true;
        const VXGeoVector2D v(GetPlacement().mapPoint, target->GetPlacement().mapPoint);
        return v.GetSquareLength(1.0f) < 1600.0f;
    }
    case ActionDropSupplies:
        return CanAct(0);
    case ActionClimb:
        return MayClimbAt(ClimbLine(element));
    case ActionBraceToLift:
        return CanAct(0) && buttonFree(kHelpToClimbAction);
    case ActionLetDown:
    case ActionEndDisguise:
        return true;
    case ActionClimbOnLifter:
    {
        const auto* lifter = dynamic_cast<const TFElementActorPC*>(target);
        // The braced posture alone is not enough; the lifter must also still have its helping
        // action selected.
        if (!CanAct(0) || !lifter || lifter->GetPosture() != PostureBraced ||
            lifter->selectedAction != kHelpToClimbAction)
            return false;
        const VXGeoPoint2D a = GetPlacement().mapPoint, b = lifter->GetPlacement().mapPoint;
        // Measures the larger of the two axis differences, not the straight distance: 39 in both x
        // and y passes, though that is about 55 away.
        if (rangeTest && std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y)) >= 40.0f)
            return false;
        return HasHeadroom();
    }
    case ActionGetOffLifter:
        return carrier != nullptr && posture == PostureOnLifter;
    case ActionCarryBody:
    {
        // A body lying within reach that nobody else bears.
        const TFElementActorHuman* body = targetHuman;
        // Asks IsOutOfAction instead of CanAct, so the kind of sector plays no part in lifting a
        // body.
        if (IsOutOfAction() || !body || !body->inWorld || !(IsDown(body) || body->IsDead()))
            return false;
        const u32 lying = body->GetPosture();
        if (lying != 3 && lying != 12 && lying != 13 && lying != 18)
            return false;
        // A body already borne by this PC stays valid, so the test still holds once the lifting
        // has begun.
        if (body->carrier && body->carrier != this)
            return false;
        // Without the range test (a recorded slot, before its walk) the body may lie far off.
        const VXGeoPoint2D a = GetPlacement().mapPoint, b = body->GetPlacement().mapPoint;
        return !rangeTest || std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y)) < 40.0f;
    }
    case ActionPutBodyDown:
        return heldActor != nullptr;
    case ActionLayOutAle:
        return CanAct(rangeTest ? 0 : 1) && GetAmmunition(PCActionAle) != 0;
    case ActionEat:
        // At 100 health eating is refused, so no food is spent for nothing.
        return CanAct(1) && GetAmmunition(PCActionEat) != 0 && GetHealth() < 100;
    default:
        return TFElementActorHuman::IsInteractionValid(element, rangeTest);
    }
}

// Heals another PC, or the PC itself when the element has no target, and lets a scripted target
// know of it. Its own healing plays the eating animation and needs no turning toward anyone.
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
    const u32 result = PlayOrder(order, self ? AnimEat : AnimHeal);
    if (result != kTakeFrame)
        return result;
    // Checked again before anything is healed or used up, as the target may have left or been
    // healed during the animation.
    if (!currentElement || !IsInteractionValid(currentElement, 1))
        return kTakeDone;
    SetPostureAndActionState(PostureStanding, StateRelaxed);
    if (auto* pc = dynamic_cast<TFElementActorPC*>(self ? this : target))
    {
        pc->Heal(75);
        pc->KnockOut(0, nullptr, 0);
        pc->Speak(22, 0, 255);
    }
    else if (target && target->kind == 9)
    {
        if (TFSequenceManager* manager = Manager())
            manager->LaunchElement(new TFSequenceElementTarget(1, ActionActivatedByHeal, target, this));
    }
    // The supply is spent whichever branch ran.
    UseAmmunition(PCActionHeal, 1, 1);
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
        // Of sixteen directions, eight further is the opposite one, so the two face each other: a
        // target facing 12 gives (12 + 8) & 15 = 4.
        GetPlacement().targetDirection = static_cast<u16>((target->GetPlacement().direction + 8) & 15);
        Speak(16, 0, 255);
    }
    // The alms are held out only once the PC faces the beggar.
    const bool turning = GetPlacement().TurnTowardTarget();
    const u32 result = PlayOrder(order, AnimGiveAlms, turning ? PlayFirstFrame : PlayCycle);
    if (result != kTakeFrame)
        return result;
    // Tested again at the action frame, so a deed no longer valid costs no money.
    if (!target || !currentElement || !IsInteractionValid(currentElement, 1))
        return OrderStop;
    auto* beggar = dynamic_cast<TFElementActorCivilian*>(target);
    const bool scripted = target->kind == 9;
    if (!scripted && !(beggar && beggar->IsBeggar()))
        return result; // nobody to take the coin: the money stays
    // A scripted target gets its activation; a beggar gets an element of its own to give thanks.
    // The money below is taken even when there is no manager to launch either.
    if (TFSequenceManager* manager = Manager())
    {
        if (scripted)
            manager->LaunchElement(new TFSequenceElementTarget(1, ActionActivatedByMoney, target, this));
        else
            manager->LaunchElement(new TFSequenceElement(1, ActionAlmsThanks, beggar));
    }
    if (TFCampaign* campaign = TFCampaign::GetInstance())
        campaign->AddValue(1, -50);
    return result;
}

// Serves the hand, the sword and the taking orders, which differ in animation and in what the
// target's script is told. It makes no validity test of its own; a missing target is simply not
// turned to or told.
u32 TFElementActorPC::HandleTarget(TFOrder* order, bool first)
{
    TFElement* target = order->target;
    if (first && target)
    {
        VXGeoPoint2D origin;
        // The PC turns to the sprite's origin, not to the target's map point.
        target->GetSpriteOrigin(origin);
        FaceToward(origin, 1.0f);
    }
    // The hand or the sword goes out only once the PC faces the target: played while it still
    // turns, the action frame could tell the target before the PC looks at it.
    const bool turning = GetPlacement().TurnTowardTarget();
    // Taking (327) plays the picking-up animation.
    const u32 result = PlayOrder(order, order->code == AnimHandTarget ? AnimPickUp : order->code,
                                 turning ? PlayFirstFrame : PlayCycle);
    // The hand (138, 327) or the sword (139) done: the target's script hears of it.
    if (result == TF_PLAY_FINISHED)
        TellScriptedTarget(target,
                           order->code == AnimSwordAtTarget ? ActionActivatedBySword : ActionActivatedByHand);
    return result;
}

// Passes on only to elements whose class, in the low four bits of kind, is a target; null and
// other elements are ignored, so callers need not test first. This PC goes along as the one who
// did it.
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
    const u32 result = PlayOrder(order, AnimPullLever);
    if (result == TF_PLAY_STARTED)
        SetPostureAndActionState(PostureStanding, StateRelaxed);
    if (result != TF_PLAY_FINISHED || !currentElement)
        return result;
    TFElement* target = ElementTarget(currentElement);
    // A mobile lever is closed by its pickable byte, which IsInteractionValid reads, so it cannot
    // be pulled again. Other levers are left to their script and stay usable.
    if (auto* mobile = dynamic_cast<TFElementMobile*>(target); mobile && (target->kind & ElementClassMask) == ElementMobile)
        mobile->pickable = 0; // used: no longer picked by the pointer
    else
        TellScriptedTarget(target, ActionActivatedByLever);
    return result;
}

// Tested without range, since there is no target to reach. Health and supply are looked at again
// at the action frame, before a piece is used.
u32 TFElementActorPC::Eat(TFOrder* order, bool first)
{
    if (first && (!currentElement || !IsInteractionValid(currentElement, 0)))
        return kTakeDone;
    GetPlacement().TurnTowardTarget();
    const u32 result = PlayOrder(order, AnimEat);
    if (result == kTakeDone)
        SetPostureAndActionState(PostureStanding, StateRelaxed);
    if (result != kTakeFrame || !currentElement || !IsInteractionValid(currentElement, 0))
        return result;
    // Eating and guzzling share one counter; the guzzler gains twice as much.
    const i16 left = static_cast<i16>(GetAmmunition(PCActionEat) - 1);
    const bool guzzle = HasAction(PCActionGuzzle);
    SetAmmunition(guzzle ? 14 : 13, static_cast<u16>(std::max<i16>(left, 0)));
    // Capped at 100: from 70, eating gives 110, cut to 100; a guzzler at 10 reaches 90.
    SetHealth(static_cast<i16>(std::min(100, GetHealth() + (guzzle ? 80 : 40))), 0, 1);
    return result;
}

// Places a new ale at the PC's own position on the action frame. The crouched version borrows the
// animation for picking up.
u32 TFElementActorPC::LayOutAle(TFOrder* order, bool first)
{
    if (first && (!currentElement || !IsInteractionValid(currentElement, 1)))
        return kTakeDone;
    GetPlacement().TurnTowardTarget();
    const u32 result =
        PlayOrder(order, order->code == AnimLayOutAleCrouched ? AnimPickUpCrouched : AnimLayOutAle);
    if (result != kTakeFrame)
        return result;
    auto* ale = new TFElementAle();
    // On failure the new object is deleted here and no ale is used up, as UseAmmunition is reached
    // only after success.
    if (!ale->InitFromTemplate())
    {
        delete ale;
        return result;
    }
    ale->SetState(1);
    ale->CopyPlacement(*this, false);
    if (TFEngine* engine = TFEngine::GetInstance())
        engine->AddElement(ale, false, true);
    // Told to the NPCs only after the ale is placed and in the engine, so they learn of something
    // that already lies in the level.
    TFElementActorNPC::BroadcastDetectable(ale, 2);
    UseAmmunition(PCActionAle, 1, 1);
    return result;
}

// Lays down supplies as a new pile or adds them to the last one. The choice is made on the first
// call and kept in mergeByte until the action frame; dropPile, dropPoint and dropFacing carry the
// memory from one drop to the next.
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
            // With 3 in the pile, 2 more make 5 and are merged; with 4 they would make 6, so the
            // PC turns a step for a new pile. The mask wraps the direction, so after 15 comes 0.
            if (pile->GetSubtype() == action && static_cast<i32>(pile->GetState()) + count <= kMaxPileCount)
                mergeByte = 1;
            else
                p.targetDirection = static_cast<u16>((dropFacing + 1) & 15);
        }
    }
    const bool turning = p.TurnTowardTarget();
    const u32 result =
        PlayOrder(order, order->code == AnimDropSupplies ? AnimPickUp : AnimPickUpCrouched, turning ? 11 : 0);
    if (result != kTakeFrame)
        return result;
    // A count of -1, for a supply the PC does not carry, becomes 0, so the subtraction below
    // cannot wrap.
    const i32 held = std::max<i32>(GetAmmunition(static_cast<i32>(action)), 0);
    // Asking for 5 with 3 held drops 3; the counter falls by what is really laid down.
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
            // The new pile's footprint is set at the PC's point and pushed clear of obstacles. If
            // there is no free place, or no grid, it lies at the PC's own point.
            VXGeoBoundingBox2D box = at.footprint + VXGeoVector2D(p.mapPoint.x, p.mapPoint.y);
            TFFastFindGrid* levelGrid = grid ? grid : TFFastFindGrid::GetInstance();
            const bool free = levelGrid && levelGrid->ExtractBoxFromObstaclesToward(box, p.mapPoint, p.layer);
            at.SetMapPoint(free ? box.GetCenter() : p.mapPoint);
            at.Validate();
            // Remembered so that the next drop from the same spot and facing can add to it.
            dropPile = bonus;
        }
    }
    dropPoint = p.mapPoint;
    // Taken after the turn, so it holds the facing in which the pile was laid and the next drop
    // compares against that one.
    dropFacing = static_cast<u8>(p.direction & 15);
    return result;
}
