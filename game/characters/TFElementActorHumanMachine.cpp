#include "game/characters/TFElementActorHuman.h"

#include "VXLibNG/VXGeoVector2D.h"
#include "game/campaign/TFRandom.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFOrder.h"
#include "game/characters/TFSword.h"
#include "game/elements/TFElementNet.h"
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

constexpr float kFallStep = 10.0f;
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
    case 107:
    case 114:
    {
        // Falls inside a fight or an aim: the lying pose comes at the action frame or the end.
        if (first)
            FitLyingBody();
        const u32 result = PlayOrder(order, code);
        if (result == kActionFrame || result == kEnded)
            SetPostureAndActionState(lying13, code == 107 ? 7 : 4);
        return result;
    }
    case 170:
    {
        if (first)
            FaceShieldPoint();
        const u32 result = PlayOrder(order, code);
        GetPlacement().TurnTowardTarget();
        if (result == kActionFrame)
        {
            SetPostureAndActionState(1, 12);
            UpdateSightObstacle();
        }
        return result;
    }
    case 171:
    {
        if (first)
            FaceShieldPoint();
        if (GetPlacement().TurnTowardTarget())
            UpdateSightObstacle();
        if (PlayOrder(order, code) == kStarted)
            SetPostureAndActionState(1, 12);
        return OrderRunning;
    }
    case 172:
    case 173:
    {
        // A figure drawn without the shield's hold or lowering shows the guard or the leaving of it.
        const u32 fallback = code == 172 ? 77 : 53;
        const u32 result = PlayOrder(order, sprite && sprite->GetSequenceLength(code) == 0 ? fallback : code);
        if (result == kActionFrame)
            SetPostureAndActionState(1, code == 172 ? 13 : 0);
        else if (result == kEnded && code == 172)
            SetPostureAndActionState(1, 12);
        return result;
    }
    case 268:
    case 269:
    {
        const u32 result = PlayOrder(order, code);
        if (result == kActionFrame || result == kEnded)
            SetPostureAndActionState(code == 268 ? 24 : 1, 0);
        return result;
    }
    case 300:
        return FallStep(order, first);
    case 306:
        SetTimedMark(0, 2, order->faceTravel, order->value);
        return OrderAdvance;
    case 325:
        if (TFSequenceManager* manager = Manager())
            manager->LaunchElement(
                new TFSequenceElementDamage(1, 38, this, static_cast<u16>(std::trunc(order->value)), 0));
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
        SetPosture(9);
        if (currentElement)
            currentElement->priority = 0;
        VXGeoVector3D step(order->point3D.x - p.worldPoint.x, order->point3D.y - p.worldPoint.y,
                           order->point3D.z - p.worldPoint.z);
        const double length = std::sqrt(step.Dot(step));
        // A fall of length 0 has no direction: it lands at once.
        if (length > 0.0)
        {
            const float scale = static_cast<float>(kFallStep / length);
            step = VXGeoVector3D(step.x * scale, step.y * scale, step.z * scale);
        }
        m_fallStep = step;
        waitCounter = static_cast<u32>(length / kFallStep);
        p.velocity = step;
    }
    const u32 result = PlayOrder(order, 44, GetPlacement().TurnTowardTarget() ? 11 : 0);
    if (result == kStarted)
        SetPostureAndActionState(9, 2);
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
    SetPostureAndActionState(IsDead() ? 13 : 3, 0);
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
    case 85:
    case 272:
    {
        const u32 result = PlayOrder(order, code);
        if (result == kStarted)
        {
            SetActionState(4);
            if (pc)
                dispatch(BtnSetPendingAction);
        }
        return result;
    }
    case 86:
    case 273:
    {
        const u32 result = PlayOrder(order, code);
        if (result == kStarted)
        {
            if (code == 86)
                SetPosture(1);
            SetActionState(0);
            if (pc && pc->GetAmmunition(1) == 0)
                pc->DisableAction(pc->GetActionIndex(1));
            else if (pc)
                dispatch(BtnCancelPendingAction);
        }
        return result;
    }
    case 87:
    case 270:
    case 274:
        return PlayOrder(order, code);
    case 88:
    case 275:
    {
        const u32 result = PlayOrder(order, code);
        if (result == kStarted)
            SetActionState(0);
        return result;
    }
    case 89:
    case 92:
    case 219:
    case 276:
    case 279:
        PlayOrder(order, code);
        return OrderRunning;
    case 90:
    case 277:
    case 91:
    case 278:
    {
        const u32 result = PlayOrder(order, code);
        if (result == kActionFrame || result == kEnded)
            SetActionState(code == 90 || code == 277 ? 5 : 4);
        return result;
    }
    case 93:
    case 94:
    case 280:
    case 281:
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
        SetPostureAndActionState(posture == 23 ? 23 : 1, 4);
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
    case 52:
    {
        if (first && order->target)
        {
            FaceToward(order->target->GetPlacement().mapPoint);
            SetPostureAndActionState(1, 7);
        }
        p.TurnTowardTarget();
        return PlayOrder(order, code);
    }
    case 53:
        if (first)
            SetPostureAndActionState(1, 0);
        p.TurnTowardTarget();
        return PlayOrder(order, code);
    case 54:
        FaceOpponent();
        p.TurnTowardTarget();
        PlayOrder(order, code);
        if (!IsObservingFight() && !LaunchFollowUp())
            FightStep();
        return OrderRunning;
    case 59:
    case 60:
    case 63:
    case 64:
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
            if (ahead && target->actionState >= 7 && target->actionState <= 11)
            {
                if (TFSequenceManager* manager = Manager())
                    manager->LaunchElement(
                        new TFSequenceElementDamage(1, 39, target, this, sword ? sword->GetProfile() : nullptr, 11));
            }
            else if (TFElementActorHuman* opponent = GetOpponent(); opponent && opponent->GetOpponent() == this)
            {
                // The blow is met by the opponent's blade.
                if (TFSound* sound = TFSound::GetInstance())
                    sound->PlayMeleeClash(0, GetWeaponMaterial(), opponent->GetWeaponMaterial(), p.mapPoint);
            }
        }
        else if (result == kStarted)
            SetPostureAndActionState(1, 7);
        else if (result == kEnded)
            RestFatigue();
        return result;
    }
    case 61:
    case 62:
    case 65:
    case 66:
    {
        FaceOpponent();
        p.TurnTowardTarget();
        const u32 result = PlayOrder(order, code);
        if (result == kStarted)
            SetPostureAndActionState(1, 7);
        else if (result == kEnded)
            RestFatigue();
        return result;
    }
    case 67: case 68: case 69: case 70: case 71: case 72: case 73: case 74: case 75:
        return PlayStrike(order);
    case 76:
    {
        const u32 result = PlayOrder(order, code);
        if (result == kEnded)
        {
            SetPostureAndActionState(1, 10);
            lockStepCounter = 30;
        }
        return result;
    }
    case 77:
    {
        FaceOpponent();
        p.TurnTowardTarget();
        const bool fromGuardCall = currentElement && currentElement->actionCode == 53;
        if (PlayOrder(order, code) == kStarted)
            SetPostureAndActionState(1, fromGuardCall ? 11 : 10);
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
            LaunchAction(54);
        }
        return OrderRunning;
    }
    case 78:
    case 79:
    {
        const u32 result = PlayOrder(order, code);
        if (result == kEnded)
            SetPostureAndActionState(1, 7);
        return result;
    }
    case 96:
    {
        const u32 result = PlayOrder(order, code);
        if (result == kStarted)
            SetPostureAndActionState(1, 7);
        return result;
    }
    case 100:
    {
        p.TurnTowardTarget();
        const u32 result = PlayOrder(order, code, 0, 1);
        if (!IsInteractionValid(order->owner, 0))
            return OrderAdvance;
        if (result == kActionFrame && order->target)
        {
            if (TFSequenceManager* manager = Manager())
                manager->LaunchElement(new TFSequenceElementTarget(1, 74, order->target, order->target));
        }
        else if (result == kStarted)
        {
            SetPostureAndActionState(1, 7);
            if (order->target)
                FaceToward(order->target->GetPlacement().mapPoint);
        }
        return result;
    }
    case 101:
        return CatchBreathStep(order, 101);
    case 102:
    case 103:
    case 104:
    case 110:
    {
        if (code == 103 && first)
        {
            AddOutOfBreathMark();
            toAllSoldierOpponents(NPCEventAdversaryWeak);
        }
        if ((code == 104 || code == 110) && !links.empty())
        {
            if (first || code == 110)
                FaceOpponent();
            p.TurnTowardTarget();
        }
        const u32 result = PlayOrder(order, code);
        if (result == kStarted)
            SetPostureAndActionState(1, 7);
        else if (result == kEnded && code != 110 && TFElementActorNPC::IsSoldier(this))
            TFElementActorNPC::TellAI(this, NPCEventAfterCombatInjury);
        return result;
    }
    case 123:
        return PlayPunch(order);
    case 127:
        return PlaySlide(order);
    case 133:
    case 324:
        return PlayNetOrder(order);
    case 169:
        return GatherNet(order);
    case 189:
    {
        const u32 result = PlayOrder(order, code);
        auto* target = dynamic_cast<TFElementActorHuman*>(order->target);
        if (result == kActionFrame && target && !target->IsDead())
        {
            // A body on someone's shoulders stays borne: knocking out keeps it down until it is
            // laid down, so it is neither stood up nor set idling under its carrier.
            const bool borne = target->carrier != nullptr;
            if (!borne)
                target->SetPosture(3);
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
    case 290:
        return RiderChargeStep(order);
    case 303:
    case 304:
        return PlayFightMove(order);
    case 307: case 308: case 309: case 310:
    case 311: case 312: case 313: case 314:
    case 315: case 316: case 317: case 318:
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
    case 320:
    {
        const u32 result = PlayOrder(order, 76);
        if (result == kStarted)
            SetPostureAndActionState(1, 11);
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
    case 0:
        result = StraightStrike(order->code, order, thrust);
        break;
    case 1:
        result = LateralStrike(order->code, order, thrust);
        break;
    case 2:
        result = PushAsideStrike(order->code, order, thrust);
        break;
    default:
        result = CircleStrikeStep(order->code, order, thrust);
        break;
    }
    if (result == kStarted)
    {
        SetPostureAndActionState(1, 7);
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
        LaunchAction(51);
        if (TFElementActorNPC::IsSoldier(this))
            TFElementActorNPC::TellAI(this, NPCEventQuitSwordFight);
        return OrderStop;
    }
    const u32 animation = ChooseFightStepAnimation(order->point, code == 304);
    u32 result;
    if (flags & 0x4)
        result = PlayActionAnimation(order, GetSecondOrder(running), animation, code == 304 ? 3 : 1);
    else if (sprite)
        result = sprite->PlayMovingAnimation(*order, GetSecondOrder(running), animation, code == 304 ? 3 : 1,
                                             running ? running->GetSpeedFactor() : 1.0f, 0, 0);
    else
        result = OrderAdvance;
    DropDistantOpponents();
    TFElementActorHuman* opponent = GetOpponent();
    const bool mutual = opponent && opponent->GetOpponent() == this;
    if (result == kStarted)
    {
        SetPostureAndActionState(1, code == 304 ? 9 : 8);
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
                LaunchAction(70);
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
    const u32 result = PlayOrder(order, 123, turning ? 11 : 0);
    if (result == kActionFrame && order->target)
    {
        if (currentElement && IsInteractionValid(currentElement, 1))
        {
            u16 knock = 40;
            if (auto* pc = TFElementActorNPC::IsPC(this) ? static_cast<TFElementActorPC*>(this) : nullptr)
            {
                knock = pc->HasAction(3) ? 150 : 80; // 3: "hit hard"
                if (TFPlayerProfileManager::Current().difficulty == 2)
                    knock = static_cast<u16>(knock * 1.5f);
            }
            if (TFSequenceManager* manager = Manager())
                manager->LaunchElement(new TFSequenceElementDamage(1, 42, order->target, this, knock, 0));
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
        SetPostureAndActionState(1, 0);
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
        if (!IsDead() && !knockedOut && posture != 18)
            SetPosture(17);
        SetActionState(0);
        if (order->code == 133)
        {
            const u32 turn = TFRandom::Below(3);
            if (turn != 2)
                p.direction = p.targetDirection = static_cast<u16>((p.direction + (turn == 0 ? 15 : 1)) & 15);
            if (soldier)
                TFElementActorNPC::SetAIWait(this, 7);
        }
    }
    if (order->code == 133)
    {
        if (PlayOrder(order, 133) == kEnded)
        {
            order->code = 324;
            order->RenewSerial();
            if (soldier)
                TFElementActorNPC::SetAIWait(this, 0);
        }
        return OrderRunning;
    }
    PlayOrder(order, 133, 11);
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
