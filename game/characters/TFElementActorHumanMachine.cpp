#include "game/characters/TFElementActorHuman.h"

#include "VXLibNG/VXGeoVector2D.h"
#include "game/characters/TFOrder.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequenceElement.h"
#include "game/world/TFPositionInterface.h"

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

} // namespace

u32 TFElementActorHuman::PlayOrder(TFOrder* order, u32 animation, u32 mode, u8 frozen)
{
    if (!sprite)
        return OrderAdvance;
    return sprite->PlayAnimation(&order->serial, animation, mode, frozen);
}

u32 TFElementActorHuman::UpdateActionState(TFOrder* order)
{
    if (held)
        return OrderRunning;
    if (!order)
        return OrderAdvance;
    const u32 code = order->code;
    const bool first = newOrder != 0;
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
        {47, false, 12, 0, 2},  {48, false, 3, 0, 5},   {102, false, 1, 7, 0},  {104, false, 1, 7, 0},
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
        if (GetPlacement().TurnTowardTarget())
            UpdateSightObstacle();
        if (PlayOrder(order, code) == kStarted)
            SetPostureAndActionState(1, 12);
        return OrderRunning;
    }
    case 172:
    case 173:
    {
        const u32 result = PlayOrder(order, code);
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
        // Hook: the damage element (life damage = the order's value) comes with the sequences'
        // damage elements; until then the pseudo-order is passed over.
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
    // Hook: the sector, carrier and ground of the landing place come with the motion areas' floors.
    p.SetWorldPoint(order->point3D);
    p.Validate();
    TakeDamage(71, nullptr);
    SetPostureAndActionState(IsDead() ? 13 : 3, 0);
    return OrderAdvance;
}
