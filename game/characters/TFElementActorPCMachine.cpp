#include "game/characters/TFElementActorPC.h"

#include "game/campaign/TFRandom.h"
#include "game/characters/TFOrder.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFPositionInterface.h"

#include <algorithm>
#include <cmath>

// The PC's action-state machine: crouching, jumps, climbing and lifting (TFElementActorPCClimb.cpp), hiding, the fall from a ledge, the silhouette
// pseudo-order and the remarks over the human's hits. Every other order goes to the human's.

namespace
{

constexpr u32 kStarted = TF_PLAY_STARTED;
constexpr float kGroundY = 1.7434468f;
constexpr u32 kActionFrame = TF_PLAY_FINISHED;

float JumpSpeed(u32 code)
{
    return code == 26 ? 15.0f : code == 29 ? 20.0f : 8.0f;
}

} // namespace

u32 TFElementActorPC::UpdateActionState(TFOrder* order)
{
    if (held)
        return OrderRunning;
    if (!order)
        return OrderAdvance;
    const u32 code = order->code;
    const bool first = newOrder != 0;
    TFPositionInterface& p = GetPlacement();
    switch (code)
    {
    case 303:
    case 304:
    {
        const u32 result = TFElementActorHuman::UpdateActionState(order);
        const bool moved = !(p.mapPoint.x == previousMapPoint.x && p.mapPoint.y == previousMapPoint.y);
        if (currentElement && currentElement->priority != 0 && moved && IsBlockedByOpponents())
            return OrderStop;
        return result;
    }
    case 14:
        if (PlayOrder(order, 14) == kStarted)
            SetPostureAndActionState(10, 0);
        return OrderRunning;
    case 16:
    {
        // A planned walk follows its route; a direct one turns and walks by the frames' strides.
        const u32 result = PlayTracked(order, 16, 1, true);
        if (result == kStarted)
            SetPostureAndActionState(10, 2);
        return result;
    }
    case 26:
    case 29:
    case 32:
    case 99:
    {
        if (first)
        {
            const VXGeoVector3D v(order->point3D.x - p.worldPoint.x, order->point3D.y - p.worldPoint.y,
                                  order->point3D.z - p.worldPoint.z);
            const float d = static_cast<float>(std::sqrt(v.Dot(v)));
            const float s = JumpSpeed(code);
            // A jump of length 0 lands at once (no direction to divide by).
            m_jumpStep = d > 0.0f ? VXGeoVector3D(v.x * (s / d), v.y * (s / d), v.z * (s / d)) : VXGeoVector3D();
            const float frames = std::trunc(d * (1.0f / s) - 1.0f);
            waitCounter = frames < 1.0f ? 1u : static_cast<u32>(frames);
            p.velocity = m_jumpStep;
            m_jumpTarget = order->point3D;
        }
        p.TurnTowardTarget();
        PlayOrder(order, code, 8);
        p.SetWorldPoint(p.worldPoint + m_jumpStep);
        p.Validate();
        if (waitCounter > 0)
            --waitCounter;
        if (waitCounter > 0)
            return OrderRunning;
        p.velocity = VXGeoVector3D();
        // A jump that a climb goes on from lands on the climb's landing.
        if (const TFOrder* next = GetSecondOrder(currentElement); next && next->code != code)
            LandClimbJump();
        return OrderAdvance;
    }
    case 134:
    case 326:
        return PlayOrder(order, 134, 1);
    case 136:
        return PlayOrder(order, 136, 1);
    case 135:
    case 137:
    {
        const u32 result = PlayOrder(order, code);
        if (result == kActionFrame)
            SetPostureAndActionState(1, 0); // the hiding mark goes with the hiding state
        return result;
    }
    case 301:
        return FallFromLedge(order, first);
    case 25: case 27: case 28: case 30: case 31: case 97: case 33: case 98:
        return Climb(order, first);
    case 180: case 181: case 182: case 199: case 200: case 249:
        return Lift(order, first);
    case 128: case 129: case 130: case 131: case 132:
        return RideLifter(order, first);
    case 126:
    case 248:
        return PickUp(order, first);
    case 217:
        return HealTarget(order, first);
    case 125:
        return GiveAlms(order, first);
    case 138:
    case 139:
    case 327:
        return HandleTarget(order, first);
    case 218: case 220: case 124: case 243: case 168:
        return ThrowOrder(order, first);
    case 240:
        return TieUp(order, first);
    case 244:
        return FinishOff(order, first);
    case 251: case 252: case 253:
        return Listen(order, first);
    case 254:
        return Whistle(order);
    case 246: case 247: case 242:
        return Disguise(order, first);
    case 122: case 282:
        return TakeFromBody(order, first);
    case 239: case 271:
        return PickLockWait(order, first);
    case 184:
        return PullLever(order, first);
    case 238:
        return Eat(order, first);
    case 321:
    case 322:
        return DropSupplies(order, first);
    case 241:
    case 323:
        return LayOutAle(order, first);
    case 185:
    case 186:
    case 187:
    case 188:
        return CarryBody(order, first);
    case 201:
        return DragBody(order, first);
    case 170: case 171: case 305: case 319: case 173:
        return PartnerOrder(order, first);
    case 306:
        SetTimedMark(0, 2, order->faceTravel, order->value);
        if (auto* body = dynamic_cast<TFElementActorHuman*>(heldActor))
            body->SetTimedMark(0, 2, order->faceTravel, order->value);
        return OrderAdvance;
    default:
        break;
    }

    const u32 result = TFElementActorHuman::UpdateActionState(order);
    switch (code)
    {
    case 40: case 104: case 111:
        if (result == kActionFrame)
            Speak(1, 0, 255);
        break;
    case 52:
        if (result == kStarted && GetCurrentActionCode() != 112)
            Speak(0, 0, 255);
        break;
    case 96:
        if (result == kStarted)
            Speak(1, 0, 255);
        break;
    case 59: case 60: case 63: case 64:
        if (result == kStarted && TFRandom::Next() > 16383)
            Speak(3, 0, 255);
        break;
    case 71: case 72: case 75:
        if (result == kStarted && TFRandom::Next() > 16383)
            Speak(4, 0, 255);
        break;
    case 93: case 94:
        if (result == kActionFrame && GetAmmunition(1) == 0)
            DisableAction(GetActionIndex(1));
        break;
    default:
        break;
    }
    return result;
}

u32 TFElementActorPC::FallFromLedge(TFOrder* order, bool first)
{
    TFPositionInterface& p = GetPlacement();
    if (first)
    {
        const float length = 40.0f;
        p.velocity = VXGeoVector3D(0.0f, 0.0f, -10.0f);
        waitCounter = static_cast<u32>(length * 0.1f);
        VXGeoVector3D raised = p.worldPoint;
        raised.z = length;
        p.SetWorldPoint(raised);
        p.Validate();
    }
    p.TurnTowardTarget();
    if (PlayOrder(order, 44) == kStarted)
        SetPostureAndActionState(9, 2);
    if (waitCounter != 0)
        --waitCounter;
    if (waitCounter > 0)
    {
        p.SetWorldPoint(p.worldPoint + p.velocity);
        p.Validate();
        return OrderRunning;
    }
    p.velocity = VXGeoVector3D();
    p.SetWorldPoint(order->point3D);
    p.Validate();
    // The landing is no step: no bond or patch line is crossed by it.
    previousMapPoint = p.mapPoint;
    SetPostureAndActionState(IsDead() ? 13 : 3, 0);
    return OrderAdvance;
}

bool TFElementActorPC::IsBlockedByOpponents() const
{
    if (links.size() < 2)
        return false;
    const TFPositionInterface& p = GetPlacement();
    VXGeoVector2D m(p.mapPoint.x - previousMapPoint.x, (p.mapPoint.y - previousMapPoint.y) * kGroundY);
    m.Normalize(1.0f);
    const VXGeoVector2D n = m.GetRotated90(true, 1.0f);
    float left = 70.0f, right = 70.0f;
    for (const TFFightLink& link : links)
    {
        const VXGeoPoint2D o = link.opponent->GetPlacement().mapPoint;
        const VXGeoVector2D w(o.x - p.mapPoint.x, (o.y - p.mapPoint.y) * kGroundY);
        const float ahead = w.DotProduct(m);
        if (ahead < 5.0f || ahead > 30.0f)
            continue;
        const float s = w.DotProduct(n);
        if (s >= 0.0f)
            right = std::min(right, s);
        else
            left = std::min(left, -s);
    }
    return left + right < 70.0f;
}

void TFElementActorPC::OnSwordStrike(TFElementActorHuman* /*striker*/)
{
    const u32 running = GetCurrentActionCode();
    const TFEngine* engine = TFEngine::GetInstance();
    const bool selected = engine && const_cast<TFEngine*>(engine)->selection.Find(this, 1) != -1;
    if (links.empty() || selected || (running >= 59 && running <= 67))
        return;
    const u32 choice = ChooseStrike(1);
    if (choice == 52)
        LaunchAction(52);
    else if (choice >= 59 && choice <= 67)
        LaunchAction(choice, GetOpponent());
}

void TFElementActorPC::OnDoorCombat(const TFMapLocation& place, u16 direction, u16 delay, TFElement* opponent)
{
    TFSequenceManager* manager = Manager();
    if (!manager)
        return;
    auto* sequence = new TFSequence();
    auto* wait = new TFSequenceElementGeneric(1, 160, this);
    wait->SetParam(2, delay);
    wait->AddToSequence(sequence);
    (new TFSequenceElementMovement(2, 20, this, 10, VXGeoPoint2D(place.x, place.y), place.sector, place.layer, 0.0f, 0))
        ->AddToSequence(sequence);
    // A turn without a point takes the direction.
    auto* turn = new TFSequenceElementGeneric(3, 26, this);
    turn->SetParam(0, direction & 15u);
    turn->AddToSequence(sequence);
    // A VIP, or a PC in no state to fight, is placed but not sent at the opponent.
    if (opponent && IsAvailable() && !IsVIP())
    {
        auto* engage = new TFSequenceElementGeneric(4, 50, this);
        engage->SetParamElement(33, opponent);
        engage->SetParamElement(24, nullptr);
        engage->SetParamBool(34, false);
        engage->AddToSequence(sequence);
    }
    manager->Launch(sequence);
}
