/*
 * Turns the action code of a sequence element into animation orders on that element, or ends the
 * element when there is nothing to play. ExecuteAction is the dispatcher: short cases add their
 * orders on the spot, longer ones go to the Execute helpers, and unlisted codes fall to
 * TFElementActor. Choices mostly rest on the posture and action state the element recorded at its
 * start, while damage, links and posture changes act on the live human straight away. Because of
 * that, damage is applied before the code reads knockedOut or IsDead to pick a reaction.
 * IsInteractionValid is a separate query that tells whether an element's action may be done on its
 * target, optionally with a distance check.
 */
#include "game/characters/TFElementActorHuman.h"

#include "game/campaign/TFCampaign.h"

#include "VXLibNG/ReportError.h"
#include "game/campaign/TFRandom.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFOrder.h"
#include "game/characters/TFSword.h"
#include "game/characters/TFThrustKind.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFActionState.h"
#include "game/elements/TFElementObject.h"
#include "game/elements/TFElementScroll.h"
#include "game/elements/TFItemIndex.h"
#include "game/elements/TFOrderCode.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequenceElementDamage.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/script/TFSequenceManager.h"
#include "game/sound/TFSound.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFMessenger.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFJumpLine.h"
#include "game/world/TFPositionInterface.h"

#include <algorithm>
#include <cmath>

// What a human does with the action codes of its elements: the orders each code adds and what it
// changes at once (damage, facing, links, AI events, speech).

namespace
{

bool InBowState(u32 state)
{
    // The range test relies on the aiming states being consecutive in the enum; a state inserted
    // between them would count as aiming too.
    return state >= StateFlatAim && state <= StateAlertAim;
}

bool InFightState(u32 state)
{
    // StateAlertFight lies outside the consecutive run of fighting states, so it is tested on its
    // own.
    return (state >= StateFight && state <= StateGuardCall) || state == StateAlertFight;
}

// By action-state family: aiming (4-6), fighting (7-11, 15), anything else.
u32 ByStateFamily(u32 state, u32 aiming, u32 fighting, u32 other)
{
    return InBowState(state) ? aiming : InFightState(state) ? fighting : other;
}

TFElementActorHuman* AsHuman(TFElement* element)
{
    // The low three bits of kind hold the class of the element, so the mask must come before the
    // comparison. The check is what makes the static_cast valid; null and non-human elements both
    // give null.
    return element && (element->kind & 7) == ElementHuman ? static_cast<TFElementActorHuman*>(element) : nullptr;
}

} // namespace

// Adds one order and clears faceTravel, so callers that want the order's own facing setting use
// AddOrderTo directly. Returns null when no order was added, which callers must check before they
// touch the result.
TFOrder* TFElementActorHuman::AddHumanOrder(TFSequenceElement* element, u32 code, TFElement* target)
{
    TFOrder* order = AddOrderTo(element, code);
    if (order)
    {
        order->faceTravel = 0;
        order->target = target;
    }
    return order;
}

// For a damage element the "target" is the attacker, so code that aims or measures with the result
// works on whoever dealt the blow. Elements of other kinds, and null, have no target.
TFElement* TFElementActorHuman::ElementTarget(TFSequenceElement* element)
{
    if (!element)
        return nullptr;
    // kindTag stands in for a dynamic_cast here, so each tag must match the element's real class.
    if (element->kindTag == ElementKindTarget)
        return static_cast<TFSequenceElementTarget*>(element)->target;
    if (element->kindTag == ElementKindDamage)
        return static_cast<TFSequenceElementDamage*>(element)->attacker;
    return nullptr;
}

void TFElementActorHuman::FaceToward(const VXGeoPoint2D& point, float factor)
{
    TFPositionInterface& p = GetPlacement();
    // Only the wanted direction is set, as one of 16 steps; the current direction is left as it
    // is. Hit reactions that must turn the human at once write both fields instead.
    p.targetDirection = VXGeoVector2D(point.x - p.mapPoint.x, point.y - p.mapPoint.y).GetDirection16(factor);
}

void TFElementActorHuman::FaceOpponent()
{
    if (TFElementActorHuman* opponent = GetOpponent())
        FaceToward(opponent->GetPlacement().mapPoint);
}

void TFElementActorHuman::LaunchAction(u32 actionCode, TFElement* target)
{
    TFSequenceManager* manager = Manager();
    // The manager is checked before the element is allocated, so nothing is left without a taker
    // when there is no manager.
    if (!manager)
        return;
    TFSequenceElement* element = target ? new TFSequenceElementTarget(1, actionCode, this, target)
                                        : new TFSequenceElement(1, actionCode, this);
    manager->LaunchElement(element);
}

// A non-zero codeOverride replaces the element's own code, which lets one element be run as
// another action. The override also changes some cases: bow drawing is then played even if the
// element started in an aiming state.
void TFElementActorHuman::ExecuteAction(TFSequenceElement* element, u32 codeOverride)
{
    const u32 code = codeOverride ? codeOverride : element->actionCode;
    // These are the values stored in the element, which can differ from the human's present
    // actionState and posture. Cases that need the present values read the members instead.
    const u32 state = element->startActionState;
    const bool p23 = element->startPosture == PostureBowPC;
    TFElement* target = ElementTarget(element);
    // Stays null for elements that carry no damage data, so each hit case has to test it before
    // use.
    auto* damage = element->kindTag == ElementKindDamage ? static_cast<TFSequenceElementDamage*>(element) : nullptr;
    auto add = [&](u32 orderCode, TFElement* aimed = nullptr) { return AddHumanOrder(element, orderCode, aimed); };
    auto done = [&] { EndElement(element, ElementStateDone); };
    // A world height 20 below the target's chooses the rising form of a feint.
    auto low = [&]
    {
        // Compares heights with a margin of 20: for a target at 100, an own height of 119 gives
        // true and 120 gives false. Without a target it is false, so the side forms are chosen.
        return target && GetPlacement().worldPoint.z < target->GetPlacement().worldPoint.z + 20.0f;
    };

    switch (code)
    {
    // --- The bow ---
    case ActionDrawBow:
        if (codeOverride || !InBowState(state))
            p23 ? (add(AnimDrawBowBowPC), add(AnimReloadBowPC2)) : (add(AnimDrawBow), add(AnimReload));
        else
            done();
        return;
    case ActionDrawBowRaised:
        if (codeOverride || !InBowState(state))
            add(AnimDrawBow), add(AnimReload), add(AnimAimFromAlert);
        else
            done();
        return;
    case ActionPutBowAway:
        p23 ? (add(AnimBowAwayRelaxedBowPC), add(AnimPutBowAwayBowPC))
            : (add(AnimBowAwayRelaxed), add(AnimPutBowAway));
        return;
    case ActionLowerAim:
        add(p23 ? AnimToFlatAimBowPC : AnimToFlatAim);
        return;
    case ActionRaiseAim:
        add(p23 ? AnimToHighAimBowPC : AnimToHighAim);
        return;
    case ActionShoot:
    case ActionShootLast:
        AddShotOrders(element, code, target);
        return;

    // --- Being hit ---
    case ActionStrongHitFromBehind:
        // The human is turned to the attacker's own heading, so its back is towards the blow, and
        // both directions are set to make the turn immediate. The case then goes on into the plain
        // strong hit for damage and orders.
        if (damage && damage->attacker)
        {
            TFPositionInterface& p = GetPlacement();
            p.direction = p.targetDirection = damage->attacker->GetPlacement().direction & 15;
        }
        [[fallthrough]];
    case ActionStrongHit:
        if (damage)
        {
            // A missing attacker, or one that is not an actor, becomes null here and the damage is
            // still applied.
            auto* attacker = dynamic_cast<TFElementActor*>(damage->attacker);
            TakeDamage(static_cast<i16>(damage->secondAmount), attacker);
            ReduceHealth(static_cast<i16>(damage->amount), attacker);
        }
        // Runs without damage data too, so an element of another kind still shows the reaction.
        AddStrongHitOrders(element);
        return;
    case ActionSwordHit:
        if (inWorld && damage)
            ExecuteSwordHit(damage);
        else
            done();
        return;
    case ActionFixedHit:
        if (!inWorld || !damage)
        {
            done();
            return;
        }
        // Damage comes first, so that the hit orders and the IsDead test below see its outcome.
        ReceiveFixedDamage(damage);
        AddHitOrders(element);
        if (IsDead())
            if (TFElementActorHuman* attacker = AsHuman(damage->attacker))
                attacker->AddExperience(1, 20);
        if (damage->projectile)
        {
            // It turns to where the shot came from.
            TFPositionInterface& p = GetPlacement();
            // Eight of the 16 directions is half a turn, and the mask wraps the sum: a projectile
            // flying in direction 12 gives 20, which becomes 4.
            p.direction = p.targetDirection = (damage->projectile->GetPlacement().direction + 8) & 15;
        }
        return;
    case ActionFixedStrongHit:
        if (!inWorld || !damage)
        {
            done();
            return;
        }
        ReceiveFixedDamage(damage);
        AddStrongHitOrders(element);
        return;
    case ActionBlow:
        if (damage)
            ExecuteBlow(damage);
        else
            done();
        return;
    case ActionKillingBlow:
        ExecuteKillingBlow(element);
        return;

    // --- Nets, fights, links and close combat ---
    case ActionCaughtInNet:
        ExecuteNet(element);
        return;
    case ActionJoinFight:
        ExecuteJoinFight(element);
        return;
    case ActionLeaveFight:
        // Only a human that started with its guard up has one to lower; the alert fighting state
        // is excluded although InFightState accepts it. The links are released in both branches,
        // since the fight is over even if nothing is played.
        if (InFightState(state) && state != StateAlertFight)
            add(AnimGuardDown);
        else
            done();
        ReleaseLinks();
        return;
    case ActionGuard:
        // Both guard states count as already guarding, so a repeated guard request ends at once
        // and does not raise the guard again.
        if (state != StateGuard && state != StateGuardCall)
            add(AnimGuardStart), add(AnimGuard);
        else
            done();
        return;
    case ActionGuardCall:
        if (state != StateGuard && state != StateGuardCall)
            add(AnimGuardCall), add(AnimGuard), add(AnimGuardCallEnd);
        else
            done();
        return;
    case ActionFightLoop:
        if (state == StateGuard || state == StateGuardCall)
            add(AnimGuardEnd);
        else
            done();
        return;
    case ActionFeintAtTarget:
        add(low() ? AnimBlowAtTargetLow : AnimBlowAtTargetSideLow, target);
        return;
    case ActionFeintAtTargetSide:
        add(low() ? AnimBlowAtTarget : AnimBlowAtTargetSide, target);
        return;
    case ActionFeint:
        add(low() ? AnimBlowLow : AnimBlowSideLow);
        return;
    case ActionFeintSide:
        add(low() ? AnimBlow : AnimBlowSide);
        return;
    case ActionOpeningStrike:
    {
        // The strike order is added before CanFight is asked, and the element is ended as stopped
        // if the answer is no. Otherwise the engagement is made from both sides, so that each
        // human has the other as opponent.
        add(AnimSwordStrike0, target);
        TFElementActorHuman* other = AsHuman(target);
        if (other && CanFight(other))
        {
            EngageOpponent(other);
            other->EngageOpponent(this);
        }
        else
            EndElement(element, ElementStateStopped);
        return;
    }
    case ActionSwordStrike0:
    case ActionSwordStrike1:
    case ActionSwordStrike2:
    case ActionSwordStrike3:
    case ActionSwordStrike4:
    case ActionSwordStrike5:
    case ActionSwordStrike6:
    case ActionSwordStrike7:
    {
        // Indexed by the distance from the first strike code, so the eight codes must stay
        // consecutive and in this order. ActionSwordStrike2, for example, takes index 2 and gives
        // order 70.
        static const u32 kStrikeOrders[] = {68, 75, 70, 69, 74, 73, 72, 71};
        add(kStrikeOrders[code - ActionSwordStrike0], target);
        return;
    }
    case ActionExhausted:
        add(AnimCatchBreath);
        return;
    case ActionFinishingBlow:
        add(AnimFinishingBlow, target);
        return;
    case ActionCounterStrike:
        add(AnimCounterStrike);
        return;
    case ActionFall:
        // A run under an override picks the fall from the element's start state, an ordinary one
        // from the present state. A human now fighting gets 110.
        add(ByStateFamily(codeOverride ? state : actionState, 117, 110, 49));
        return;
    case ActionRevive:
        // The turn order must precede the revive order, and it takes its goal from the direction
        // set just below. AddOrderTo is used so that the turn keeps its own faceTravel value.
        AddOrderTo(element, AnimTurn);
        if (target)
            FaceToward(target->GetPlacement().mapPoint);
        add(AnimRevive, target);
        return;
    case ActionPushedToPoint:
        // The slide needs its end point from parameter 29, which only generic elements hold; the
        // order itself may also be null.
        if (TFOrder* slide = add(AnimSlide); slide && element->kindTag == ElementKindGeneric)
            slide->point = static_cast<TFSequenceElementGeneric*>(element)->GetParamPoint(29);
        return;
    case ActionPickUp:
        add(AnimGatherNet, target);
        return;
    case ActionTakeFromBody:
        add(posture == PostureCrouched ? AnimTakeFromBodyCrouched : AnimTakeFromBody, target);
        return;
    case ActionPunch:
    {
        add(AnimPunch, target);
        auto* npc = AsHuman(target);
        // A walking or running NPC is told to stop, so that it does not move out of the punch. One
        // that stands still gets no event.
        if (npc && TFElementActorNPC::IsNPC(npc) &&
            (npc->actionState == StateMoving || npc->actionState == StateMovingFast))
            TFElementActorNPC::TellAI(npc, NPCEventStop);
        return;
    }
    case ActionHelpToClimb:
        if (state != StateHelpStance)
            add(AnimHelpStance);
        else
            done();
        return;
    case ActionLeaveHelpStance:
        add(AnimLeaveHelpStance);
        return;
    case ActionHelpStanceTurn:
        add(AnimHelpStanceLow);
        return;
    case ActionHelpStance:
        add(AnimHelpStanceHold);
        // Posture and state are set here without waiting for the animation, and the sight obstacle
        // is refreshed afterwards because it has to match the new stance.
        SetPostureAndActionState(PostureStanding, StateHelpStance);
        UpdateSightObstacle();
        return;

    // --- Idle and waiting ---
    case ActionWait:
    case ActionIdle:
    case ActionLiftRide:
        ExecuteIdle(element, code);
        return;
    default:
        // The override is passed on, so the base class resolves the same code as this switch did.
        TFElementActor::ExecuteAction(element, codeOverride);
        return;
    }
}

// Resolves a sword blow through ReceiveSwordBlow, then derives everything else from its result:
// throw-back, sounds, hit orders, a possible counter-strike and speech. Result 0 stops after the
// sounds. Result 4 is silent and rules out a counter-strike, but still goes to the hit orders.
void TFElementActorHuman::ExecuteSwordHit(TFSequenceElementDamage* element)
{
    // The blow lands, is parried or misses, and its damage is applied.
    const u32 result = ReceiveSwordBlow(element);
    const u32 kind = element->damageKind;
    auto* attacker = AsHuman(element->attacker);
    const TFSword attackerSword(element->sword);
    // Push-aside and circle thrusts throw the human back.
    const u32 thrustKind = attackerSword.GetThrustKind(kind);
    // Kind 9 throws the human back whatever its thrust kind. A thrown human gets its orders from
    // AddThrustOrders, so the normal hit orders are skipped further down to keep the two reactions
    // from being mixed.
    const bool thrown = thrustKind == ThrustPushAside || thrustKind == ThrustTrueCircle ||
                        thrustKind == ThrustFalseCircle || kind == 9;
    if (thrown)
    {
        AddThrustOrders(element, result);
        ClearPendingElements();
    }
    // A struck soldier's AI learns the attacker's strike.
    if (attacker && TFElementActorNPC::IsSoldier(this))
        TFElementActorNPC::LearnStrike(this, attacker->GetCurrentActionCode());
    // The blow is heard, and while the human stands guarded the blades clash.
    if (result != 4)
    {
        if (TFSound* sound = TFSound::GetInstance())
        {
            // Kinds 0, 1, 3 and 4 select the lighter sounds: impact 0 and clash 1, against impact
            // 1 and clash 2 for the rest.
            const bool light = kind == 0 || kind == 1 || kind == 3 || kind == 4;
            // An attacker that is missing or not human has no weapon to ask, so material 0 is
            // used.
            const u32 weapon = attacker ? attacker->GetWeaponMaterial() : 0;
            const VXGeoPoint2D& at = GetPlacement().mapPoint;
            sound->PlayImpact(light ? 0 : 1, weapon, GetArmourMaterial(), at);
            if (actionState == StateGuard)
                sound->PlayMeleeClash(light ? 1 : 2, weapon, GetWeaponMaterial(), at);
        }
    }
    // Nothing happened: no orders either.
    if (result == 0)
        return;
    // The human shows the hit, unless it was thrown back.
    if (!thrown)
        AddSwordHitOrders(element, result);
    // A counter-strike of the attacker.
    if (result != 4 && kind < 10 && attacker)
    {
        // The chance grows with the attacker's hand-to-hand level: at level 50 the limit is 10, so
        // the roll must be below 10. A PC the player has selected is left out, so the
        // counter-strike does not cut into the player's own commands.
        const u32 r = TFRandom::Below(100);
        const bool selectedPC = TFElementActorNPC::IsPC(attacker) && TFEngine::GetInstance() &&
                                TFEngine::GetInstance()->selection.Find(attacker, 1) != -1;
        if (static_cast<float>(r) < 0.2f * static_cast<float>(attacker->GetHandToHandLevel()) && !selectedPC)
            attacker->LaunchAction(ActionCounterStrike);
    }
    // The PC comments on its work.
    if (attacker && TFElementActorNPC::IsPC(attacker) && GetSide() == 1)
    {
        // The thrust's scaled value decides the line for a knock-out: 50 gives 5 and 51 gives 2.
        // The death line is tested separately, so both can be asked for after one blow.
        if (knockedOut)
            attacker->Speak(attackerSword.GetThrustScaledValue(kind, 1.0f) < 51 ? 5 : 2, 0, 255);
        if (IsDead())
            attacker->Speak(7, 0, 255);
    }
}

// Applies the second amount only, informs the AI, and then picks the reaction from the state the
// damage left behind.
void TFElementActorHuman::ExecuteBlow(TFSequenceElementDamage* element)
{
    auto* attacker = dynamic_cast<TFElementActor*>(element->attacker);
    TakeDamage(static_cast<i16>(element->secondAmount), attacker);
    if (TFElementActorNPC::IsNPC(this))
    {
        if (!knockedOut)
        {
            // A conscious NPC learns who struck it only if that was a human; otherwise it gets the
            // bare event.
            if (AsHuman(element->attacker))
                TFElementActorNPC::TellAIWith(this, NPCEventGotHit, element->attacker);
            else
                TFElementActorNPC::TellAI(this, NPCEventGotHit);
        }
        else if (element->attacker)
        {
            TFElementActorHuman* by = AsHuman(element->attacker);
            // A soldier knocked out by one of his own side is marked as a brawl victim, whereas a
            // PC who did it speaks instead.
            if (by && TFElementActorNPC::IsSoldier(by) && by->GetSide() == GetSide())
                TFElementActorNPC::MarkBrawlVictim(this);
            else if (by && TFElementActorNPC::IsPC(by))
                by->Speak(5, 0, 255);
        }
    }
    // Someone already lying knocked out has no fall to play. The test stands after the AI events,
    // so those are sent even for a body on the ground.
    if (posture == PostureKnockedOut)
    {
        EndElement(element, ElementStateDone);
        return;
    }
    // A human who has just lost consciousness cannot stay linked to opponents, so the links go
    // before the fall is added.
    if (knockedOut)
        ReleaseLinks();
    AddBlowOrders(element);
}

void TFElementActorHuman::ExecuteKillingBlow(TFSequenceElement* element)
{
    // Taking off the full present health leaves nothing over, and null means no attacker is named.
    ReduceHealth(GetHealth(), nullptr);
    CryOut();
    if (!IsRider())
    {
        // On foot the body goes straight to its lying posture and the element ends with no
        // animation. A rider instead gets a fall order chosen by its present state, such as 105
        // when fighting.
        if (IsDead())
            SetPosture(PostureDeadPutDown);
        EndElement(element, ElementStateDone);
        return;
    }
    AddHumanOrder(element, ByStateFamily(actionState, 112, 105, 41));
}

// Puts the human into the net posture and tells its AI or the player's interface. A human already
// netted, held down, knocked out or dead gets no order, so nothing restarts its animation.
void TFElementActorHuman::ExecuteNet(TFSequenceElement* element)
{
    if (posture == PostureInNet)
        return;
    TFElement* net = ElementTarget(element);
    // With exactly one net on the human, its sprite is placed next to the net's in depth. This
    // happens before the posture tests, so bodies lying under a net are sorted as well.
    if (netCount == 1 && sprite && net && net->GetSprite())
        sprite->SetDepthNextTo(net->GetSprite(), 0);
    if (posture == PostureHeldDown || knockedOut || IsDead())
        return;
    SetPostureAndActionState(PostureInNet, StateRelaxed);
    AddHumanOrder(element, AnimCaughtInNet);
    if (TFElementActorNPC::IsNPC(this))
    {
        TFElementActorNPC::BroadcastDetectable(this, 1);
        TFElementActorNPC::TellAI(this, NPCEventNet);
    }
    else if (TFElementActorNPC::IsPC(this))
    {
        Speak(25, 0, 255);
        // The pending action is reset before the PC is deselected, as a netted PC can no longer
        // carry it out.
        TFButtonMessage pending(BtnSetPendingAction, GetHandle(), 0);
        TFMessenger::Instance().Dispatch(pending);
        TFButtonMessage deselect(BtnDeselect, GetHandle());
        TFMessenger::Instance().Dispatch(deselect);
    }
}

// Links this human with the opponent in parameter 33, if need be after a move to a free attack
// point across the jump line in parameter 24. Without an opponent it only raises the guard.
void TFElementActorHuman::ExecuteJoinFight(TFSequenceElement* element)
{
    auto* generic = element->kindTag == ElementKindGeneric ? static_cast<TFSequenceElementGeneric*>(element) : nullptr;
    TFElementActorHuman* other = generic ? AsHuman(generic->GetParamElement(33)) : nullptr;
    auto* line = generic ? dynamic_cast<TFJumpLine*>(generic->GetParamLayerObject(24)) : nullptr;
    if (other)
    {
        const TFPositionInterface& mine = GetPlacement();
        // Byte 34 records that the approach was already launched, so running the element again
        // does not start a second move. Opponents in the same sector need no approach either.
        if (!generic->GetParamByte(34) && mine.sector != other->GetPlacement().sector)
        {
            const u32 opponents = other->CountOpponentsInSector(mine.sector);
            // At most three fighters may face the opponent from one sector. With three there the
            // join is cancelled, with one or two a separate attack point is sought, and with none
            // the human joins from where it stands.
            if (opponents >= 3)
            {
                EndElement(element, ElementStateCancelled);
                return;
            }
            if (opponents >= 1 && line)
            {
                VXGeoPoint2D point;
                if (!ComputeAttackPoint(point, other, line))
                {
                    EndElement(element, ElementStateCancelled);
                    return;
                }
                const VXGeoPoint2D here = mine.mapPoint;
                // The larger of the two axis offsets is compared, not the true distance: offsets
                // of 0.6 and 0.8 give 0.8, so no move is launched.
                if (std::max(std::fabs(point.x - here.x), std::fabs(point.y - here.y)) >= 1.0f)
                {
                    if (!grid || !grid->CanMoveStraight(here, point, mine.layer, mine.footprint))
                    {
                        EndElement(element, ElementStateCancelled);
                        return;
                    }
                    LaunchFightMove(point, 1, 0);
                    generic->SetParamByte(34, 1);
                    generic->UpdateParam(34, 1);
                }
            }
        }
        // Reached even when a move was just launched, so the link is made before the human
        // arrives.
        other->EnterSwordFight(this);
        LinkWith(other, 0, line);
    }
    if (element->startActionState == StateFight)
    {
        EndElement(element, ElementStateDone);
        return;
    }
    AddHumanOrder(element, element->startActionState == StateAlertFight ? AnimAlertGuardDown : AnimGuardUp,
                  other);
}

void TFElementActorHuman::ExecuteIdle(TFSequenceElement* element, u32 code)
{
    // The wait time is stored before any pose is chosen, so it is set whatever the posture turns
    // out to be.
    if (code == ActionWait && element->kindTag == ElementKindGeneric)
        waitCounter = static_cast<TFSequenceElementGeneric*>(element)->GetParam(2);
    const u32 state = element->startActionState;
    u32 mode = element->startPosture;
    // A knocked-out or dead human cannot idle in posture 1. The mismatch is reported, the old
    // orders are dropped, a lying pose is added first, and mode is redirected so that the switch
    // adds the matching lying order after it.
    if (mode == 1 && (knockedOut || IsDead()))
    {
        ReportError(0, __FILE__, __LINE__, "ACHTUNG ! Actor having heart-attack (posture : %d, action state : %d",
                    posture, actionState);
        element->DeleteOrders();
        AddHumanOrder(element, GetLyingPoseOrder(1));
        mode = knockedOut ? 3 : 13;
    }
    else if (mode == 9)
        mode = knockedOut ? 3 : IsDead() ? 13 : 1;

    auto add = [&](u32 orderCode) { AddHumanOrder(element, orderCode); };
    switch (mode)
    {
    case PostureStanding:
        // Links come before the single states: a linked human that is neither fighting nor
        // guarding raises its guard instead of idling.
        if (!links.empty())
            add(state >= StateFight && state <= StateFightMovingFast ? AnimFightLoop
                : state == StateGuard || state == StateGuardCall     ? AnimGuard
                                                                     : AnimGuardUp);
        else if (state == StateFlatAim)
            add(AnimFlatAim);
        else if (state == StateHighAim)
            add(AnimHighAim);
        else if (state >= StateFight && state <= StateFightMovingFast)
            add(AnimFightLoop);
        else if (state == StateGuard || state == StateGuardCall)
            add(AnimGuard);
        else if (state >= StateHelpStance && state <= StateHelpMoving)
            add(AnimHelpStanceHold);
        else if (state == StateAlertFight)
            add(AnimAlertHold);
        else if (state == StateAlert)
            add(AnimAlertStand);
        else
            TFElementActor::ExecuteAction(element, code);
        return;
    case PostureKnockedOut:
        // A wait keeps the human on the ground even if it has come round. Any other idle lets it
        // get up, for example with 110 after a fight, unless nets still hold it, in which case it
        // goes to the net posture.
        if (knockedOut || code == ActionWait)
            add(ByStateFamily(state, 115, 108, 48));
        else if (netCount == 0)
            add(ByStateFamily(state, 117, 110, 49));
        else
        {
            SetPosture(PostureInNet);
            add(AnimCaughtInNet);
        }
        return;
    case PostureCarried:
        add(carrier && carrier->IsVIP() ? AnimCarriedByVIP : AnimCarried);
        return;
    case PostureDead:
        // The plain lying order is added through AddOrderTo and sets faceTravel to 1, unlike the
        // aiming and fighting forms, where AddHumanOrder clears it.
        if (InBowState(state))
            add(AnimLieDeadAiming);
        else if (InFightState(state))
            add(AnimLieDeadFighting);
        else if (TFOrder* lying = AddOrderTo(element, AnimLieDead))
            lying->faceTravel = 1;
        return;
    case PostureDeadPutDown:
        if (InBowState(state))
            add(AnimLieDeadPutDownAiming);
        else if (InFightState(state))
            add(AnimLieDeadPutDownFighting);
        else
            TFElementActor::ExecuteAction(element, code);
        return;
    case PostureDragging:
    case PostureOnLifter:
        // No order is added and the element is not ended here.
        return;
    case PostureInNet:
        add(AnimCaughtInNet);
        return;
    case PostureHeldDown:
        add(AnimHeldDown);
        return;
    case PostureAIStanding:
        add(AnimReloadBowPC);
        return;
    default:
        TFElementActor::ExecuteAction(element, code);
        return;
    }
}

// Answers without changing anything. A zero rangeTest skips the distance checks made through the
// helper below, but the tests on the target's state still apply; codes without a case are refused.
bool TFElementActorHuman::IsInteractionValid(TFSequenceElement* element, u8 rangeTest)
{
    TFElement* target = ElementTarget(element);
    const TFElementActorHuman* human = AsHuman(target);
    auto within = [&](float d)
    {
        if (!rangeTest)
            return true;
        if (!target)
            return false;
        const VXGeoVector2D v(GetPlacement().mapPoint, target->GetPlacement().mapPoint);
        // Squares are compared to avoid a root, and the limit itself is allowed: offsets of 24 and
        // 32 give 1600, which still passes for 40.
        return v.GetSquareLength(1.0f) <= d * d;
    };
    const bool pc = TFElementActorNPC::IsPC(this);
    switch (element->actionCode)
    {
    case ActionJoinFight:
    {
        auto* generic =
            element->kindTag == ElementKindGeneric ? static_cast<TFSequenceElementGeneric*>(element) : nullptr;
        TFElementActorHuman* other = generic ? AsHuman(generic->GetParamElement(33)) : nullptr;
        // With no opponent named there is nothing to object to, since joining then just raises the
        // guard.
        if (!other)
            return true;
        if (pc && other->blip)
            return false;
        if (other->IsRider() && other->actionState == StateMovingFast)
            return false;
        // A VIP soldier fights heroes only. This test and the next enforce that from both sides,
        // so it does not matter who starts the fight.
        if (TFElementActorNPC::IsSoldier(this) && IsVIP() && !other->IsHero())
            return false;
        if (TFElementActorNPC::IsSoldier(other) && other->IsVIP() && !IsHero())
            return false;
        return true;
    }
    case ActionLeaveFight:
    case ActionGuard:
    case ActionHelpToClimb:
    case ActionHelpStance:
        return true;
    case ActionGiveAlms: // alms: the ransom money must hold them and the PC stand at the beggar
    {
        const TFCampaign* campaign = TFCampaign::GetInstance();
        return target && campaign && campaign->GetValue(1) > 49 && within(45.0f);
    }
    case ActionFinishingBlow:
        if (pc && !static_cast<const TFElementActorPC*>(this)->CanAct(1))
            return false;
        // The victim must be alive but knocked out. The next test also requires it to be lying or
        // held down, and to be a soldier who is no VIP.
        if (!human || !target->inWorld || target->blip || human->IsDead() || !human->knockedOut)
            return false;
        if ((human->posture != PostureKnockedOut && human->posture != PostureHeldDown) ||
            !TFElementActorNPC::IsSoldier(human) || human->IsVIP())
            return false;
        return within(45.0f);
    case ActionRevive:
    {
        if (!target)
            return false;
        const float d = VXGeoVector2D(GetPlacement().mapPoint, target->GetPlacement().mapPoint).GetLength(1.0f);
        // The distance is checked even when rangeTest is zero. The limit follows the animation: a
        // reach of 30 allows 50.
        return d <= static_cast<float>(GetAnimationReach(189)) + 20.0f;
    }
    case ActionTakeFromBody:
    {
        if (!target || target->blip || !target->inWorld || (human && !human->IsOutOfAction()))
            return false;
        // A human target must be out of action, while other elements pass that test. The range
        // below is strict, so a distance of exactly 40 fails here although it passes for a punch.
        if (!rangeTest)
            return true;
        return VXGeoVector2D(GetPlacement().mapPoint, target->GetPlacement().mapPoint).GetSquareLength(1.0f) < 1600.0f;
    }
    case ActionPunch:
    case ActionFinishOff:
        // These limits bind PCs only; for other humans the distance alone decides. A PC may punch
        // a civilian but not finish one off.
        if (pc)
        {
            if (!human || target->blip || human->GetSide() != 1 || human->IsVIP() || human->IsRider() ||
                human->IsOutOfAction())
                return false;
            if (human->IsInHiddenArea())
                return false;
            if (element->actionCode == ActionFinishOff && TFElementActorNPC::IsCivilian(human))
                return false;
        }
        return within(40.0f);
    case ActionPickUp:
    {
        auto* object = dynamic_cast<TFElementObject*>(target);
        if (!object)
            return false;
        switch (object->GetItemIndex())
        {
        case ItemPurse: // a thrown purse
            // A purse is judged by its taken flag, not by inWorld as the other items are.
            return !object->taken && within(30.0f);
        case ItemNet: // a net
            return object->inWorld && within(70.0f);
        case ItemScroll: // a scroll not yet taken
        {
            const auto* scroll = dynamic_cast<TFElementScroll*>(object);
            return object->inWorld && (!scroll || scroll->GetStatus() != TFElementScroll::StatusTaken) &&
                   within(30.0f);
        }
        default:
            if (!object->inWorld)
                return false;
            // Only a PC is asked whether it can take the object; other humans need just to be near
            // enough.
            if (pc && !object->CanBePickedUpBy(static_cast<TFElementActorPC*>(this)))
                return false;
            return within(30.0f);
        }
    }
    case ActionShoot:
    case ActionShootLast:
        // Shots have their own check, and rangeTest plays no part in it.
        return IsShotValid(target);
    default:
        return false;
    }
}
