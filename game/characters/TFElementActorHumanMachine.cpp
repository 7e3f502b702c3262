#include "game/characters/TFElementActorHuman.h"

#include "VXLibNG/VXGeoVector2D.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFRandom.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFOrder.h"
#include "game/characters/TFPCAction.h"
#include "game/characters/TFSword.h"
#include "game/characters/TFThrustKind.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFActionState.h"
#include "game/elements/TFElementNet.h"
#include "game/elements/TFOrderCode.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementDamage.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/script/TFSequenceManager.h"
#include "game/sound/TFSound.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFMessenger.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSectorMotionArea.h"

#include <cmath>

// The human's action-state machine: the orders of hits, falls, lying and carried poses, stances,
// the fall from a height and the silhouette pseudo-order. Every other order goes to the actor's.

namespace
{

// Set on the first call of an order, the tick its animation starts.
constexpr u32 kStarted = TF_PLAY_STARTED;
constexpr u32 kActionFrame = TF_PLAY_FINISHED;
constexpr u32 kEnded = TF_PLAY_CYCLE_ENDED;

// Marks a gathered net's wait counter once the gathering animation has ended.
constexpr u32 kGatherAfter = 0x10000;

} // namespace

u32 TFElementActorHuman::PlayOrder(TFOrder* order, u32 animation, u32 mode, u8 frozen)
{
    if (!sprite)
        return OrderAdvance;
    return sprite->PlayAnimation(&order->serial, animation, mode, frozen);
}

void TFElementActorHuman::FaceShieldPoint()
{
    // The shield is raised or held toward the point the action names (a shooter, an enemy): the
    // bearer turns to it, so the shield does not stay where he happened to face.
    const TFSequenceElementGeneric* generic = TFSequenceElementGeneric::Of(currentElement);
    if (!generic)
        return;
    const VXGeoVector3D at = generic->GetParamLocation(26);
    if (at.x != 0.0f || at.y != 0.0f || at.z != 0.0f)
        FaceToward(VXGeoPoint2D(at.x, at.y - at.z));
}

u32 TFElementActorHuman::UpdateActionState(TFOrder* order)
{
    if (held)
        return OrderRunning;
    if (!order)
        return OrderAdvance;
    const u32 code = order->code;
    const bool first = newOrder != 0;
    bool handled = false;
    u32 status = PlayBowOrder(order, handled);
    if (!handled)
        status = PlayFightOrder(order, handled);
    if (handled)
        return status;
    const u32 lying = IsDead() ? 12 : 3;
    const u32 lying13 = IsDead() ? 13 : 3;

    // Orders that play their own code and set posture/state when the animation starts; the fit
    // flag moves a fallen body out of the obstacles on the first tick.
    struct StartRow
    {
        u32 code;
        bool fit;
        i32 posture; // -1 lying, -2 lying 13
        i32 state;   // -1 unchanged
        u32 status;  // 0: the play result; 2: held pose; 5: 2 while knocked out, else 3
    };
    static const StartRow kStartRows[] = {
        {40, false, 1, 0, 0},   {49, false, 1, 0, 0},   {41, true, -1, 0, 0},   {42, false, 10, 0, 0},
        {43, true, 12, 0, 0},   {44, true, -2, 0, 0},   {46, true, -2, 0, 0},   {45, false, 13, 0, 2},
        {47, false, 12, 0, 2},  {48, false, 3, 0, 5},
        {105, true, -1, 7, 0},  {106, false, 12, 7, 2}, {108, false, 3, 7, 5},  {109, false, 13, 7, 2},
        {111, false, 1, 4, 0},  {112, true, -1, 4, 0},  {113, false, 12, 4, 2}, {115, false, 3, 4, 5},
        {116, false, 13, 4, 2}, {117, false, 1, -1, 0}, {119, false, 7, 0, 0},  {121, false, 7, 0, 0},
    };
    for (const StartRow& row : kStartRows)
    {
        if (row.code != code)
            continue;
        if (row.fit && first)
            FitLyingBody();
        const u32 result = PlayOrder(order, code);
        if (result == kStarted)
        {
            const u32 p = row.posture == -1 ? lying : row.posture == -2 ? lying13 : static_cast<u32>(row.posture);
            if (row.state < 0)
                SetPosture(p);
            else
                SetPostureAndActionState(p, static_cast<u32>(row.state));
        }
        if (row.status == 2)
            return OrderRunning;
        if (row.status == 5)
            return knockedOut ? OrderRunning : OrderAdvance;
        return result;
    }

    switch (code)
    {
    case AnimFallLyingFighting:
    case AnimFallLyingAiming:
    {
        // Falls inside a fight or an aim: the lying pose comes at the action frame or the end.
        if (first)
            FitLyingBody();
        const u32 result = PlayOrder(order, code);
        if (result == kActionFrame || result == kEnded)
            SetPostureAndActionState(lying13, code == AnimFallLyingFighting ? StateFight : StateFlatAim);
        return result;
    }
    case AnimHelpStance:
    {
        if (first)
            FaceShieldPoint();
        const u32 result = PlayOrder(order, code);
        GetPlacement().TurnTowardTarget();
        if (result == kActionFrame)
        {
            SetPostureAndActionState(PostureStanding, StateHelpStance);
            UpdateSightObstacle();
        }
        return result;
    }
    case AnimHelpStanceHold:
    {
        if (first)
            FaceShieldPoint();
        if (GetPlacement().TurnTowardTarget())
            UpdateSightObstacle();
        if (PlayOrder(order, code) == kStarted)
            SetPostureAndActionState(PostureStanding, StateHelpStance);
        return OrderRunning;
    }
    case AnimHelpStanceLow:
    case AnimLeaveHelpStance:
    {
        // A figure drawn without the shield's hold or lowering shows the guard or the leaving of it.
        const u32 fallback = code == AnimHelpStanceLow ? 77 : 53;
        const u32 result = PlayOrder(order, sprite && sprite->GetSequenceLength(code) == 0 ? fallback : code);
        if (result == kActionFrame)
            SetPostureAndActionState(PostureStanding,
                                     code == AnimHelpStanceLow ? StateHelpStanceLow : StateRelaxed);
        else if (result == kEnded && code == AnimHelpStanceLow)
            SetPostureAndActionState(PostureStanding, StateHelpStance);
        return result;
    }
    case AnimAIStand:
    case AnimAIStandUp:
    {
        const u32 result = PlayOrder(order, code);
        if (result == kActionFrame || result == kEnded)
            SetPostureAndActionState(code == AnimAIStand ? PostureAIStanding : PostureStanding, StateRelaxed);
        return result;
    }
    case AnimFallToPoint:
        return FallStep(order, first);
    case AnimTimedOutline:
        SetTimedMark(0, 2, order->faceTravel, order->value);
        return OrderAdvance;
    case AnimFallDamage:
        if (TFSequenceManager* manager = Manager())
            manager->LaunchElement(new TFSequenceElementDamage(
                1, ActionStrongHit, this, static_cast<u16>(std::trunc(order->value)), 0));
        return OrderAdvance;
    default:
        return TFElementActor::UpdateActionState(order);
    }
}

u32 TFElementActorHuman::FallStep(TFOrder* order, bool first)
{
    TFPositionInterface& p = GetPlacement();
    if (first)
    {
        SetPosture(PostureFalling);
        if (currentElement)
            currentElement->priority = 0;
        VXGeoVector3D step(order->point3D.x - p.worldPoint.x, order->point3D.y - p.worldPoint.y,
                           order->point3D.z - p.worldPoint.z);
        const double length = std::sqrt(step.Dot(step));
        // A fall of length 0 has no direction: it lands at once.
        if (length > 0.0)
        {
            const float scale = static_cast<float>(kFallStepLength / length);
            step = VXGeoVector3D(step.x * scale, step.y * scale, step.z * scale);
        }
        m_fallStep = step;
        waitCounter = static_cast<u32>(length / kFallStepLength);
        p.velocity = step;
    }
    const u32 result = PlayOrder(order, AnimFallLying, GetPlacement().TurnTowardTarget() ? 11 : 0);
    if (result == kStarted)
        SetPostureAndActionState(PostureFalling, StateMoving);
    else if (result == kEnded)
        UpdateScriptZones();
    if (waitCounter > 0)
    {
        --waitCounter;
        p.SetWorldPoint(p.worldPoint + m_fallStep);
        p.Validate();
        return OrderRunning;
    }
    p.velocity = VXGeoVector3D();
    // The fall ends on the floor of the motion area it began in (a lift's shaft): that floor under
    // the landing point carries the human from now on.
    p.SetWorldPoint(order->point3D);
    const VXGeoPoint2D landed(order->point3D.x, order->point3D.y - order->point3D.z);
    if (auto* area = dynamic_cast<TFSectorMotionArea*>(p.sector))
        p.SetCarrierAndGround(area->GetFloorAt(landed));
    previousWorldPoint = p.worldPoint;
    p.Validate();
    TakeDamage(71, nullptr);
    SetPostureAndActionState(IsDead() ? PostureDeadPutDown : PostureKnockedOut, StateRelaxed);
    return OrderAdvance;
}

// --- The bow ---------------------------------------------------------------------------------------

u32 TFElementActorHuman::PlayBowOrder(TFOrder* order, bool& handled)
{
    const u32 code = order->code;
    handled = true;
    auto* pc = TFElementActorNPC::IsPC(this) ? static_cast<TFElementActorPC*>(this) : nullptr;
    // A cut-scene's or an action slot's shot leaves the player's bow button as it is.
    const bool ownAction = !(currentElement && currentElement->scripted);
    auto dispatch = [&](u32 button)
    {
        if (!ownAction)
            return;
        TFButtonMessage message(button, GetHandle(), 1);
        TFMessenger::Instance().Dispatch(message);
    };
    switch (code)
    {
    case AnimDrawBow:
    case AnimDrawBowBowPC:
    {
        const u32 result = PlayOrder(order, code);
        if (result == kStarted)
        {
            SetActionState(StateFlatAim);
            if (pc)
                dispatch(BtnSetPendingAction);
        }
        return result;
    }
    case AnimPutBowAway:
    case AnimPutBowAwayBowPC:
    {
        const u32 result = PlayOrder(order, code);
        if (result == kStarted)
        {
            if (code == AnimPutBowAway)
                SetPosture(PostureStanding);
            SetActionState(StateRelaxed);
            if (pc && pc->GetAmmunition(PCActionBow) == 0)
                pc->DisableAction(pc->GetActionIndex(PCActionBow));
            else if (pc)
                dispatch(BtnCancelPendingAction);
        }
        return result;
    }
    case AnimReload:
    case AnimReloadBowPC:
    case AnimReloadBowPC2:
        return PlayOrder(order, code);
    case AnimBowAwayRelaxed:
    case AnimBowAwayRelaxedBowPC:
    {
        const u32 result = PlayOrder(order, code);
        if (result == kStarted)
            SetActionState(StateRelaxed);
        return result;
    }
    case AnimFlatAim:
    case AnimHighAim:
    case AnimHeldDown:
    case AnimFlatAimBowPC:
    case AnimHighAimBowPC:
        PlayOrder(order, code);
        return OrderRunning;
    case AnimToHighAim:
    case AnimToHighAimBowPC:
    case AnimToFlatAim:
    case AnimToFlatAimBowPC:
    {
        const u32 result = PlayOrder(order, code);
        if (result == kActionFrame || result == kEnded)
            SetActionState(code == AnimToHighAim || code == AnimToHighAimBowPC ? 5 : 4);
        return result;
    }
    case AnimShootFlat:
    case AnimShootHigh:
    case AnimShootFlatBowPC:
    case AnimShootHighBowPC:
        return PlayShotOrder(order);
    default:
        handled = false;
        return OrderAdvance;
    }
}

// The shot: the arrow leaves at the action frame, toward the running element's target.
u32 TFElementActorHuman::PlayShotOrder(TFOrder* order)
{
    const u32 code = order->code;
    if (newOrder)
    {
        if (!IsInteractionValid(currentElement, 1))
            return OrderStop;
        if (TFElement* aimed = ElementTarget(currentElement))
            FaceToward(aimed->GetPlacement().mapPoint);
    }
    const bool turning = GetPlacement().TurnTowardTarget();
    const u32 result = PlayOrder(order, code, turning ? 11 : 0);
    if (result == kActionFrame)
    {
        ShootArrow(ElementTarget(currentElement));
        SetPostureAndActionState(posture == PostureBowPC ? PostureBowPC : PostureStanding, StateFlatAim);
    }
    return result;
}

// --- Brawls, sword fights, nets and falls --------------------------------------------------------

u32 TFElementActorHuman::PlayFightOrder(TFOrder* order, bool& handled)
{
    const u32 code = order->code;
    const bool first = newOrder != 0;
    TFPositionInterface& p = GetPlacement();
    handled = true;
    auto toAllSoldierOpponents = [&](u32 event)
    {
        for (const TFFightLink& link : links)
            if (TFElementActorNPC::IsSoldier(link.opponent))
                TFElementActorNPC::TellAI(link.opponent, event);
    };
    switch (code)
    {
    case AnimGuardUp:
    {
        if (first && order->target)
        {
            FaceToward(order->target->GetPlacement().mapPoint);
            SetPostureAndActionState(PostureStanding, StateFight);
        }
        p.TurnTowardTarget();
        return PlayOrder(order, code);
    }
    case AnimGuardDown:
        if (first)
            SetPostureAndActionState(PostureStanding, StateRelaxed);
        p.TurnTowardTarget();
        return PlayOrder(order, code);
    case AnimFightLoop:
        FaceOpponent();
        p.TurnTowardTarget();
        PlayOrder(order, code);
        if (!IsObservingFight() && !LaunchFollowUp())
            FightStep();
        return OrderRunning;
    case AnimBlowAtTarget:
    case AnimBlowAtTargetLow:
    case AnimBlowAtTargetSide:
    case AnimBlowAtTargetSideLow:
    {
        if (!links.empty() && order->target)
            FaceToward(order->target->GetPlacement().mapPoint);
        p.TurnTowardTarget();
        const u32 result = PlayOrder(order, code);
        if (result == kActionFrame)
        {
            auto* target = dynamic_cast<TFElementActor*>(order->target);
            VXGeoVector2D facing;
            GetFacingVector(facing);
            const bool ahead = target && facing.DotProduct(VXGeoVector2D(p.mapPoint, target->GetPlacement().mapPoint)) > 0.0f;
            if (ahead && target->actionState >= StateFight && target->actionState <= StateGuardCall)
            {
                if (TFSequenceManager* manager = Manager())
                    manager->LaunchElement(new TFSequenceElementDamage(
                        1, ActionSwordHit, target, this, sword ? sword->GetProfile() : nullptr, 11));
            }
            else if (TFElementActorHuman* opponent = GetOpponent(); opponent && opponent->GetOpponent() == this)
            {
                // The blow is met by the opponent's blade.
                if (TFSound* sound = TFSound::GetInstance())
                    sound->PlayMeleeClash(0, GetWeaponMaterial(), opponent->GetWeaponMaterial(), p.mapPoint);
            }
        }
        else if (result == kStarted)
            SetPostureAndActionState(PostureStanding, StateFight);
        else if (result == kEnded)
            RestFatigue();
        return result;
    }
    case AnimBlow:
    case AnimBlowLow:
    case AnimBlowSide:
    case AnimBlowSideLow:
    {
        FaceOpponent();
        p.TurnTowardTarget();
        const u32 result = PlayOrder(order, code);
        if (result == kStarted)
            SetPostureAndActionState(PostureStanding, StateFight);
        else if (result == kEnded)
            RestFatigue();
        return result;
    }
    case AnimSwordStrike0:
    case AnimSwordStrike1:
    case AnimSwordStrike2:
    case AnimSwordStrike3:
    case AnimSwordStrike4:
    case AnimSwordStrike5:
    case AnimSwordStrike6:
    case AnimSwordStrike7:
    case AnimSwordStrike8:
        return PlayStrike(order);
    case AnimGuardStart:
    {
        const u32 result = PlayOrder(order, code);
        if (result == kEnded)
        {
            SetPostureAndActionState(PostureStanding, StateGuard);
            lockStepCounter = 30;
        }
        return result;
    }
    case AnimGuard:
    {
        FaceOpponent();
        p.TurnTowardTarget();
        const bool fromGuardCall = currentElement && currentElement->actionCode == ActionGuardCall;
        if (PlayOrder(order, code) == kStarted)
            SetPostureAndActionState(PostureStanding, fromGuardCall ? StateGuardCall : StateGuard);
        if (TFElementActorNPC::IsSoldier(this))
        {
            outlineRequested = 1;
            outlineColorIndex = 4;
            outlineWidth = 2;
        }
        if (lockStepCounter > 0)
            --lockStepCounter;
        if (lockStepCounter < 1)
        {
            if (fromGuardCall)
                return OrderAdvance;
            LaunchAction(ActionFightLoop);
        }
        return OrderRunning;
    }
    case AnimGuardEnd:
    case AnimGuardCallEnd:
    {
        const u32 result = PlayOrder(order, code);
        if (result == kEnded)
            SetPostureAndActionState(PostureStanding, StateFight);
        return result;
    }
    case AnimCounterStrike:
    {
        const u32 result = PlayOrder(order, code);
        if (result == kStarted)
            SetPostureAndActionState(PostureStanding, StateFight);
        return result;
    }
    case AnimFinishingBlow:
    {
        p.TurnTowardTarget();
        const u32 result = PlayOrder(order, code, 0, 1);
        if (!IsInteractionValid(order->owner, 0))
            return OrderAdvance;
        if (result == kActionFrame && order->target)
        {
            if (TFSequenceManager* manager = Manager())
                manager->LaunchElement(
                    new TFSequenceElementTarget(1, ActionKillingBlow, order->target, order->target));
        }
        else if (result == kStarted)
        {
            SetPostureAndActionState(PostureStanding, StateFight);
            if (order->target)
                FaceToward(order->target->GetPlacement().mapPoint);
        }
        return result;
    }
    case AnimCatchBreath:
        return CatchBreathStep(order, 101);
    case AnimWounded:
    case AnimWoundedDazed:
    case AnimWoundedFacing:
    case AnimGetUpFighting:
    {
        if (code == AnimWoundedDazed && first)
        {
            AddOutOfBreathMark();
            toAllSoldierOpponents(NPCEventAdversaryWeak);
        }
        if ((code == AnimWoundedFacing || code == AnimGetUpFighting) && !links.empty())
        {
            if (first || code == AnimGetUpFighting)
                FaceOpponent();
            p.TurnTowardTarget();
        }
        const u32 result = PlayOrder(order, code);
        if (result == kStarted)
            SetPostureAndActionState(PostureStanding, StateFight);
        else if (result == kEnded && code != AnimGetUpFighting && TFElementActorNPC::IsSoldier(this))
            TFElementActorNPC::TellAI(this, NPCEventAfterCombatInjury);
        return result;
    }
    case AnimPunch:
        return PlayPunch(order);
    case AnimSlide:
        return PlaySlide(order);
    case AnimStruggleInNet:
    case AnimCaughtInNet:
        return PlayNetOrder(order);
    case AnimGatherNet:
        return GatherNet(order);
    case AnimRevive:
    {
        const u32 result = PlayOrder(order, code);
        auto* target = dynamic_cast<TFElementActorHuman*>(order->target);
        if (result == kActionFrame && target && !target->IsDead())
        {
            // A body on someone's shoulders stays borne: knocking out keeps it down until it is
            // laid down, so it is neither stood up nor set idling under its carrier.
            const bool borne = target->carrier != nullptr;
            if (!borne)
                target->SetPosture(PostureKnockedOut);
            target->KnockOut(0, nullptr, 0);
            if (!borne)
            {
                target->LaunchIdleElement();
                if (TFElementActorNPC::IsPC(target))
                    target->Speak(23, 0, 255);
            }
        }
        return result;
    }
    case AnimRiderCharge:
        return RiderChargeStep(order);
    case AnimFightWalk:
    case AnimFightRun:
        return PlayFightMove(order);
    case AnimKnockedBack:
    case AnimKnockedBackAiming:
    case AnimKnockedBackFighting:
    case AnimKnockedBackLying:
    case AnimFallInPlace:
    case AnimFallInPlaceAiming:
    case AnimFallInPlaceFighting:
    case AnimFallInPlaceLying:
    case AnimThrownBack:
    case AnimThrownBackAiming:
    case AnimThrownBackFighting:
    case AnimThrownBackLying:
    {
        static const u32 kFallAnimations[] = {44, 114, 107, 46};
        static const u32 kEndStates[] = {0, 4, 7, 0};
        const u32 row = (code - 307) % 4;
        const u32 result = code >= 315   ? PushedBackStep(order, kFallAnimations[row])
                           : code >= 311 ? KnockedBackStep(order, kFallAnimations[row], 1)
                                         : KnockedBackStep(order, kFallAnimations[row], 0);
        if (result == kEnded)
            SetActionState(kEndStates[row]);
        return result;
    }
    case AnimGuardCall:
    {
        const u32 result = PlayOrder(order, AnimGuardStart);
        if (result == kStarted)
            SetPostureAndActionState(PostureStanding, StateGuardCall);
        else if (result == kEnded)
        {
            TFElementActorHuman* opponent = GetOpponent();
            if (!opponent || !opponent->sprite)
                lockStepCounter = 30;
            else
            {
                const i32 ticks = static_cast<i32>(opponent->sprite->GetTicksToFinish()) -
                                  static_cast<i32>(sprite ? sprite->GetSequenceLength(79) : 0);
                lockStepCounter = static_cast<u16>(std::clamp(ticks, 1, 65535));
            }
        }
        return result;
    }
    default:
        handled = false;
        return OrderAdvance;
    }
}

void TFElementActorHuman::RestFatigue()
{
    const u16 rest = static_cast<u16>(GetRecoveryLevel() / 10);
    fatigue = fatigue > rest ? static_cast<u16>(fatigue - rest) : 0;
}

u32 TFElementActorHuman::PlayStrike(TFOrder* order)
{
    const u32 thrust = OrderToThrustIndex(order->code);
    const u32 kind = sword ? sword->GetThrustKind(thrust) : 0;
    u32 result;
    switch (kind)
    {
    case ThrustStraight:
        result = StraightStrike(order->code, order, thrust);
        break;
    case ThrustLateral:
        result = LateralStrike(order->code, order, thrust);
        break;
    case ThrustPushAside:
        result = PushAsideStrike(order->code, order, thrust);
        break;
    default:
        result = CircleStrikeStep(order->code, order, thrust);
        break;
    }
    if (result == kStarted)
    {
        SetPostureAndActionState(PostureStanding, StateFight);
        std::vector<TFElementActorHuman*> warned;
        CollectStrikeTargets(warned, thrust, 1);
        for (TFElementActorHuman* human : warned)
            human->OnSwordStrike(this);
    }
    else if (result == kEnded && sword)
        fatigue = static_cast<u16>(std::clamp<i32>(fatigue + sword->GetThrustValue26(static_cast<i32>(thrust)), 0, 65535));
    return result;
}

u32 TFElementActorHuman::PlayFightMove(TFOrder* order)
{
    const u32 code = order->code;
    TFSequenceElement* running = currentElement;
    auto* walk = AsMovement(running);
    const u32 flags = walk ? walk->flags : 0;
    if (links.empty() && running && running->priority != 0 && !(flags & 0x200))
    {
        if (running->priority > 4)
            running->priority = 5;
        LaunchAction(ActionLeaveFight);
        if (TFElementActorNPC::IsSoldier(this))
            TFElementActorNPC::TellAI(this, NPCEventQuitSwordFight);
        return OrderStop;
    }
    const u32 animation = ChooseFightStepAnimation(order->point, code == AnimFightRun);
    u32 result;
    if (flags & 0x4)
        result = PlayActionAnimation(order, GetSecondOrder(running), animation, code == AnimFightRun ? 3 : 1);
    else if (sprite)
        result = sprite->PlayMovingAnimation(*order, GetSecondOrder(running), animation,
                                             code == AnimFightRun ? 3 : 1,
                                             running ? running->GetSpeedFactor() : 1.0f, 0, 0);
    else
        result = OrderAdvance;
    DropDistantOpponents();
    TFElementActorHuman* opponent = GetOpponent();
    const bool mutual = opponent && opponent->GetOpponent() == this;
    if (result == kStarted)
    {
        SetPostureAndActionState(PostureStanding,
                                 code == AnimFightRun ? StateFightMovingFast : StateFightMoving);
        initiative = 0;
        if (mutual)
            opponent->initiative = opponent->justGained = 1;
    }
    else if (result == kEnded)
    {
        stateMachineFlag = (flags & 0x100) ? 1 : 0;
        if (mutual && sword && opponent->sword)
        {
            const VXGeoVector3D& a = GetPlacement().worldPoint;
            const VXGeoVector3D& b = opponent->GetPlacement().worldPoint;
            const float d = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
            if (sword->IsDistanceBetween(d, 2, 3) && opponent->sword->IsDistanceBetween(d, 2, 3))
                LaunchAction(ActionCounterStrike);
        }
    }
    return result;
}

u32 TFElementActorHuman::PlayPunch(TFOrder* order)
{
    TFPositionInterface& p = GetPlacement();
    if (newOrder)
    {
        if (order->target)
            FaceToward(order->target->GetPlacement().mapPoint, 1.0f);
        if (!IsInteractionValid(order->owner, 1))
            return OrderStop;
    }
    const bool turning = p.TurnTowardTarget();
    const u32 result = PlayOrder(order, AnimPunch, turning ? 11 : 0);
    if (result == kActionFrame && order->target)
    {
        if (currentElement && IsInteractionValid(currentElement, 1))
        {
            u16 knock = 40;
            if (auto* pc = TFElementActorNPC::IsPC(this) ? static_cast<TFElementActorPC*>(this) : nullptr)
            {
                knock = pc->HasAction(PCActionHitHard) ? 150 : 80; // 3: "hit hard"
                if (TFPlayerProfileManager::Current().difficulty == 2)
                    knock = static_cast<u16>(knock * 1.5f);
            }
            if (TFSequenceManager* manager = Manager())
                manager->LaunchElement(
                    new TFSequenceElementDamage(1, ActionBlow, order->target, this, knock, 0));
        }
        else if (sprite)
            sprite->Animate(0);
    }
    return result;
}

u32 TFElementActorHuman::PlaySlide(TFOrder* order)
{
    TFPositionInterface& p = GetPlacement();
    UpdateSlideOrder();
    if (newOrder)
    {
        if (currentElement)
            currentElement->priority = 0;
        const VXGeoVector2D way(p.mapPoint, order->point);
        p.direction = p.targetDirection = way.GetDirection16(1.0f);
    }
    if (!sprite)
        return OrderAdvance;
    TFOrder* next = nullptr;
    if (currentElement && currentElement->GetOrders().size() > 1)
        next = currentElement->GetOrders()[1];
    const u32 result = sprite->PlayMovingAnimation(*order, next, 127, 1, 1.0f, 0, 0);
    if (result == kEnded)
        SetPosture(IsDead() ? 12 : 3);
    return result;
}

u32 TFElementActorHuman::GatherNet(TFOrder* order)
{
    auto* net = dynamic_cast<TFElementNet*>(order->target);
    TFPositionInterface& p = GetPlacement();
    // From the action frame the net slides toward the gatherer a step a tick, through the rest of
    // the animation and eight ticks after it, and is then gone.
    auto pull = [&]
    {
        if (!net)
            return;
        TFPositionInterface& q = net->GetPlacement();
        q.SetWorldPoint(q.worldPoint + q.velocity);
        q.Validate();
    };
    // After the animation the wait counter carries kGatherAfter beside the steps left.
    if (!newOrder && (waitCounter & kGatherAfter) && waitCounter != 65535)
    {
        u32 left = waitCounter & ~kGatherAfter;
        if (left > 0)
        {
            pull();
            waitCounter = kGatherAfter | --left;
            if (left > 0)
                return OrderRunning;
        }
        if (net && net->inWorld)
            TakeUpNet(net);
        waitCounter = 65535;
        return OrderAdvance;
    }
    if (newOrder)
    {
        waitCounter = 0;
        if (!net || !IsInteractionValid(currentElement, 1))
            return OrderStop;
        FaceToward(net->GetPlacement().mapPoint, 1.0f);
    }
    const bool turning = p.TurnTowardTarget();
    const u32 animation = sprite && sprite->GetSequenceLength(169) != 0 ? 169 : 126;
    const u32 result = PlayOrder(order, animation, turning ? 11 : 0);
    if (result == kStarted)
        SetPostureAndActionState(PostureStanding, StateRelaxed);
    else if (result == kActionFrame)
    {
        if (!net || !IsInteractionValid(currentElement, 1))
            return OrderStop;
        net->ShowGathered();
        const u32 length = std::max<u32>(1, sprite ? sprite->GetSequenceLength(animation) : 1);
        TFPositionInterface& q = net->GetPlacement();
        const float share = 1.0f / static_cast<float>(length);
        q.velocity = VXGeoVector3D((p.worldPoint.x - q.worldPoint.x) * share, (p.worldPoint.y - q.worldPoint.y) * share,
                                   (p.worldPoint.z - q.worldPoint.z) * share);
        waitCounter = 8;
    }
    else if (waitCounter == 8)
        pull();
    if (result == kEnded && waitCounter == 8)
    {
        waitCounter = kGatherAfter | 8;
        return OrderRunning;
    }
    return result;
}

u32 TFElementActorHuman::PlayNetOrder(TFOrder* order)
{
    TFPositionInterface& p = GetPlacement();
    const bool soldier = TFElementActorNPC::IsSoldier(this);
    if (newOrder)
    {
        if (!IsDead() && !knockedOut && posture != PostureHeldDown)
            SetPosture(PostureInNet);
        SetActionState(StateRelaxed);
        if (order->code == AnimStruggleInNet)
        {
            const u32 turn = TFRandom::Below(3);
            if (turn != 2)
                p.direction = p.targetDirection = static_cast<u16>((p.direction + (turn == 0 ? 15 : 1)) & 15);
            if (soldier)
                TFElementActorNPC::SetAIWait(this, 7);
        }
    }
    if (order->code == AnimStruggleInNet)
    {
        if (PlayOrder(order, AnimStruggleInNet) == kEnded)
        {
            order->code = 324;
            order->RenewSerial();
            if (soldier)
                TFElementActorNPC::SetAIWait(this, 0);
        }
        return OrderRunning;
    }
    PlayOrder(order, AnimStruggleInNet, 11);
    if (TFRandom::Next() % 31 == 0)
    {
        order->code = 133;
        order->RenewSerial();
        if (TFElementActorNPC::IsNPC(this))
        {
            PlayRemark(soldier ? 26 : 91, 0);
            TFElementActorNPC::CallOutFromNet(this);
        }
    }
    return OrderRunning;
}
