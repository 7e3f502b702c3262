#include "game/characters/TFElementActorPC.h"

#include "game/characters/TFOrder.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFActionState.h"
#include "game/elements/TFOrderCode.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/engine/TFTitbit.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPositionInterface.h"

#include <algorithm>
#include <cmath>

// The two-person action of the shield buttons (the engine's action modes 6 and 7, action 106): the
// PC takes its stance (action state 12) toward the partner point, whose destination mark shows
// while the PC is selected; with a partner it walks in that stance (state 14) to its place 50
// units from the partner toward the point, and keeps that place while the partner moves. A PC
// going to a PC in the stance (order 319) keeps to that PC's sprite origin. Action 107 (order 173)
// ends the stance and lets the partner go.

namespace
{
constexpr u16 kParamPartnerPoint = 26;
constexpr u16 kParamPartnerLayer = 27;
constexpr u16 kParamPartner = 28;
constexpr u32 kPartnerRaiseEnded = 3;
constexpr u32 kPartnerLowered = TF_PLAY_FINISHED;
constexpr float kPartnerReach = 50.0f;
constexpr u32 kOwnTargetOffset = 0x20000;
constexpr u32 kPartnerHeld = 171;
// How far the partner may move before the PC's place beside him is planned again.
constexpr float kPartnerMoved = 10.0f;

bool IsNoPoint(const VXGeoVector3D& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

bool InPartnerStance(u32 state)
{
    return state >= 12 && state <= 14;
}
} // namespace

void TFElementActorPC::LinkPartner(TFElementActorPC* pc)
{
    if (pc)
    {
        pc->helpedBy = this;
        partner = pc;
        return;
    }
    if (auto* old = dynamic_cast<TFElementActorPC*>(partner))
        old->helpedBy = nullptr;
    partnerPoint = VXGeoVector3D();
    partner = nullptr;
}

bool TFElementActorPC::LinkWith(TFElementActorHuman* other, u8 mode, TFJumpLine* line)
{
    // A fight ends the two-person stance's pairing.
    LinkPartner(nullptr);
    return TFElementActorHuman::LinkWith(other, mode, line);
}

void TFElementActorPC::OnMovementEvent(TFSequenceElementMovement* element)
{
    // A walk begun in the stance keeps it: the stance's own steps (305) replace the plain walk.
    if (element->startPosture == PostureStanding && InPartnerStance(element->startActionState))
    {
        if (element->walkStyle == AnimWalk || element->walkStyle == AnimCarryBody)
            element->walkStyle = AnimHelpStep;
        return;
    }
    TFElementActorHuman::OnMovementEvent(element);
}

VXGeoPoint2D TFElementActorPC::GetPartnerPlace(const TFElement& target) const
{
    // On the line from the partner to the partner point, where it lies on the map.
    const VXGeoPoint2D from = target.GetPlacement().mapPoint;
    VXGeoVector2D toward(partnerPoint.x - from.x, partnerPoint.y - partnerPoint.z - from.y);
    const float length = toward.GetLength(1.0f);
    if (length <= 0.0f)
        return from;
    const float scale = kPartnerReach / length;
    return VXGeoPoint2D(from.x + toward.x * scale, from.y + toward.y * scale);
}

void TFElementActorPC::WalkToPartner(u32 walkStyle, float stopDistance, u32 flags)
{
    TFSequenceManager* manager = Manager();
    if (manager && partner)
        manager->LaunchElement(
            new TFSequenceElementMovement(1, ActionApproach, this, walkStyle, partner, stopDistance, flags));
}

void TFElementActorPC::TakePartnerStance(TFSequenceElement* element)
{
    if (element && element->kindTag == ElementKindGeneric)
    {
        const auto* generic = static_cast<const TFSequenceElementGeneric*>(element);
        const VXGeoVector3D point = generic->GetParamLocation(kParamPartnerPoint);
        if (!IsNoPoint(point))
            partnerPoint = point;
        if (TFEngine* engine = TFEngine::GetInstance())
        {
            engine->titbits.RemoveTitbit(TitbitKindDestination, this);
            engine->titbits.AddTitbit(partnerPoint, static_cast<u16>(generic->GetParam(kParamPartnerLayer)),
                                      TitbitKindDestination, this, 0, this, false, -1);
        }
        if (auto* other = dynamic_cast<TFElementActorPC*>(generic->GetParamElement(kParamPartner)))
            LinkPartner(other);
    }
    if (actionState != StateHelpStance && actionState != StateHelpMoving)
    {
        AddHumanOrder(element, AnimHelpStance);
        return;
    }
    // Already in the stance: only the place beside the partner changes.
    EndElement(element, ElementStateDone);
    if (IsNoPoint(partnerPoint))
        WalkToPartner(6, kPartnerReach, 0);
    else
        WalkToPartner(6, 0.0f, kOwnTargetOffset);
}

u32 TFElementActorPC::PartnerOrder(TFOrder* order, bool first)
{
    TFPositionInterface& p = GetPlacement();
    const u32 code = order->code;
    switch (code)
    {
    case AnimHelpStance:
    {
        if (first && !partner && !IsNoPoint(partnerPoint))
            FaceToward(VXGeoPoint2D(partnerPoint.x, partnerPoint.y));
        p.TurnTowardTarget();
        const u32 result = TFElementActorHuman::UpdateActionState(order);
        if (result == kPartnerRaiseEnded && partner)
        {
            if (IsNoPoint(partnerPoint))
                WalkToPartner(10, kPartnerReach, 0);
            else
                WalkToPartner(6, 0.0f, kOwnTargetOffset);
        }
        return result;
    }
    case AnimHelpStanceHold:
        if (!IsNoPoint(partnerPoint))
            FaceToward(VXGeoPoint2D(partnerPoint.x, partnerPoint.y - partnerPoint.z));
        return TFElementActorHuman::UpdateActionState(order);
    case AnimHelpStep:
        return PartnerStep(order);
    case AnimGoToHelper:
        return GoToPartner(first);
    case AnimLeaveHelpStance:
    {
        const u32 result = TFElementActorHuman::UpdateActionState(order);
        if (result == kPartnerLowered)
        {
            LinkPartner(nullptr);
            if (TFEngine* engine = TFEngine::GetInstance())
                engine->titbits.RemoveTitbit(TitbitKindDestination, this);
            SetPostureAndActionState(PostureStanding, StateRelaxed);
        }
        return result;
    }
    default:
        return OrderStop;
    }
}

u32 TFElementActorPC::PartnerStep(TFOrder* order)
{
    TFPositionInterface& p = GetPlacement();
    VXGeoPoint2D toward(partnerPoint.x, partnerPoint.y);
    if (IsNoPoint(partnerPoint) && partner)
        toward = partner->GetPlacement().mapPoint;
    FaceToward(toward);
    p.TurnTowardTarget();
    // The step is drawn by how the way goes against the partner: toward it, to either side, away.
    const VXGeoPoint2D partnerAt = partner ? partner->GetPlacement().mapPoint : toward;
    const VXGeoVector2D walkVector(order->point.x - p.mapPoint.x, order->point.y - p.mapPoint.y);
    const VXGeoVector2D partnerVector(partnerAt.x - p.mapPoint.x, partnerAt.y - p.mapPoint.y);
    constexpr float kPi = 3.14159265f;
    float a = walkVector.GetAngle(partnerVector, 1.0f);
    if (a < 0.0f)
        a += 2.0f * kPi;
    const u32 animation = a < kPi / 4 || a >= 7 * kPi / 4 ? 174 : a < 3 * kPi / 4 ? 176 : a < 5 * kPi / 4 ? 175 : 177;
    TFSequenceElement* running = currentElement;
    const TFSequenceElementMovement* walk = AsMovement(running);
    TFOrder* next = GetSecondOrder(running);
    u32 result;
    if (walk && (walk->flags & 0x4) && pursuitTarget && !next && IsAtPartnerPlace(*order))
    {
        // At its place the PC holds the stance until the partner moves on; a step played there
        // again would carry it past the place.
        const TFPositionInterface& theirs = pursuitTarget->GetPlacement();
        const bool moved = std::max(std::fabs(theirs.mapPoint.x - targetPoint.x),
                                    std::fabs(theirs.mapPoint.y - targetPoint.y)) > kPartnerMoved;
        if (waitCounter < 1 && moved)
        {
            Pursue(pursuitTarget, walk->walkStyle);
            return OrderRunning;
        }
        if (waitCounter > 0)
            --waitCounter;
        PlayOrder(order, kPartnerHeld);
        SetPostureAndActionState(PostureStanding, StateHelpStance);
        return OrderRunning;
    }
    if (walk && (walk->flags & 0x4))
        result = PlayActionAnimation(order, next, animation, 1);
    else
    {
        // The stance keeps its facing: the step turns no further toward where it goes.
        order->faceTravel = 0;
        result = sprite ? sprite->PlayMovingAnimation(*order, next, animation, 1,
                                                      running ? running->GetSpeedFactor() : 1.0f, 0, 0)
                        : OrderAdvance;
    }
    UpdateSightObstacle();
    SetPostureAndActionState(PostureStanding, StateHelpMoving);
    if (result == kPartnerRaiseEnded)
        SetPostureAndActionState(PostureStanding, StateHelpStance);
    return result;
}

bool TFElementActorPC::IsAtPartnerPlace(const TFOrder& order) const
{
    // Within a step of the place: the walk's stride may end a little short of it or past it.
    const VXGeoPoint2D& at = GetPlacement().mapPoint;
    const float dx = order.point.x - at.x, dy = order.point.y - at.y;
    return dx * dx + dy * dy <= kPartnerMoved * kPartnerMoved;
}

u32 TFElementActorPC::GoToPartner(bool first)
{
    auto* helper = dynamic_cast<TFElementActorPC*>(ElementTarget(currentElement));
    if (first && helper)
        helper->LinkPartner(this);
    if (!helper || !currentElement || !IsInteractionValid(currentElement, 0))
        return OrderAdvance;
    VXGeoPoint2D origin;
    helper->GetSpriteOrigin(origin);
    const TFPositionInterface& p = GetPlacement();
    const float dx = p.mapPoint.x - origin.x, dy = p.mapPoint.y - origin.y;
    if (dx * dx + dy * dy <= 25.0f)
        return OrderRunning;
    TFSequenceManager* manager = Manager();
    if (manager && grid && grid->IsSegmentFree(origin, helper->GetPlacement().mapPoint, helper->layer))
    {
        auto* follow = new TFSequence();
        (new TFSequenceElementTarget(1, ActionGoToHelper, this, helper))->AddToSequence(follow);
        auto* approach = new TFSequenceElementMovement(1, ActionApproach, this, 16, helper, 0.0f, 0x400);
        approach->heldSequence.reset(follow);
        auto* walk = new TFSequence();
        approach->AddToSequence(walk);
        manager->Launch(walk);
    }
    return OrderRunning;
}
