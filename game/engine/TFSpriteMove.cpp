#include "game/engine/TFSprite.h"

#include "game/elements/TFElement.h"
#include "game/engine/TFSpriteLevel.h"
#include "game/engine/TFSpriteMoveOrder.h"

#include "VXLibNG/ReportError.h"

#include <algorithm>

namespace
{

constexpr const char* kSource = "TFSprite";
constexpr u32 kDoubleStep = 3;
constexpr u32 kFollow = 5;
constexpr u32 kTurnDouble = 6;
constexpr u32 kDustMaterial = 5;

} // namespace

void TFSprite::SnapToDestination()
{
    if (m_position.extracting || m_position.stopRadius != 0.0f)
        return;
    m_position.SetMapPoint(m_position.destination);
    m_position.Validate();
    SetDepthNextTo(nullptr, 0);
}

void TFSprite::LookAhead(const TFSpriteMoveOrder& order)
{
    TFSpriteMoveOrder::List* list = order.list;
    if (!list || list->Count() <= 1)
        return;
    const u32 count = list->Count();
    for (u32 i = 1; i < count; ++i)
    {
        const TFSpriteMoveOrder& q = list->At(i);
        if (q.code != order.code && q.destination != VXGeoPoint2D(0, 0))
        {
            // The next different walk: a stop ends the walk here, any other joins it under its own gait.
            if (q.code == TFSpriteMoveOrder::kStopCode)
                list->DeleteFrom(1);
            else
            {
                TFSpriteMoveOrder copy = order;
                copy.code = q.code;
                list->InsertCopy(i, copy);
            }
            return;
        }
        if (i == 1 && (q.point3D.x != 0.0f || q.point3D.y != 0.0f || q.point3D.z != 0.0f))
            return;
    }
    list->DeleteFrom(1);
}

TFSpritePlayResult TFSprite::PlayMovingAnimation(const TFSpriteMoveOrder& order, const TFSpriteMoveOrder* next,
                                                 u32 animation, u32 motion, float speedFactor, u32 mode,
                                                 u8 startFrozen)
{
    if (TFSpriteLevel::AnimationPaused())
        return TF_PLAY_RUNNING;
    animation = MapReplacement(animation);
    u16 entry = 0;
    if (!CheckedAnimation(animation, entry))
        return TF_PLAY_ERROR;
    TFPositionInterface& p = m_position;
    const bool joinsNext = next && next->code == order.code;

    TFSpritePlayResult result = TF_PLAY_RUNNING;
    if (order.serial != m_orderSerial)
    {
        ComputeFinishPoint(animation);
        if (startFrozen)
            HoldFrame(0);
        p.ValidateBoundingBox();
        if (motion != kFollow && order.destination == p.mapPoint)
        {
            // Nothing to walk; the order is not taken, so the next call answers the same.
            m_sequence = DirectionalSequence(entry, animation);
            RestartAnimation(animation, mode);
            ReleaseSequenceFrames();
            return TF_PLAY_CYCLE_ENDED;
        }
        m_orderSerial = order.serial;
        result = TF_PLAY_STARTED;
        p.destination = order.destination;
        p.directionFlags = 0;
        p.backwards = order.backwards;
        p.stopRadius = order.stopRadius;
        p.scaledApproach = order.scaledApproach;
        p.Advance(order.advance != 0);
        m_orderTag = order.tag;
        p.ResetProgress();
        p.hasNextPoint = joinsNext ? 1 : 0;
        if (joinsNext)
            p.nextPoint = next->destination;
    }

    m_sequence = DirectionalSequence(entry, animation);
    RestartAnimation(animation, mode);
    bool ended = StepAnimation(mode);

    // Only the first tick of a frame moves the sprite, by the frame's whole stride.
    auto stride = [&] { return m_tick == 0 ? static_cast<float>(static_cast<i16>(GetFrameStride(m_sequence, m_frame))) : 0.0f; };
    float s = stride();
    if (motion == kDoubleStep)
    {
        s *= 2.0f;
        ended |= StepAnimation(mode);
        if (m_tick == 0)
            s = 2.0f * (stride() + s);
    }
    s *= speedFactor;

    const bool moved = s != 0.0f;
    if (moved)
    {
        if (p.direction != p.targetDirection)
        {
            if (motion == kTurnDouble)
            {
                s *= 2.0f;
                StepAnimation(mode); // its cycle end does not count
            }
            else
                s *= 0.6f;
            s = std::max(s, 0.7f);
        }
        if (p.antiCollision && order.owner && order.owner->inWorld && motion != 7 && motion != 8)
        {
            u8 blocked = 0;
            p.Update(order.owner, s, blocked, order.backwards != 0);
            if (p.HasStalled())
            {
                p.Validate();
                ReportError(0, kSource, __LINE__, "CARAMBA ! Anticollision error : Blocked (%f,%f) !",
                            static_cast<double>(p.mapPoint.x), static_cast<double>(p.mapPoint.y));
                return TF_PLAY_ERROR;
            }
        }
        else
            p.SetMapPoint(VXGeoPoint2D(p.mapPoint.x + p.mapDirection.x * s, p.mapPoint.y + p.mapDirection.y * s));
        p.Validate();
        SetDepthNextTo(nullptr, 0);
        p.SetVelocity(s, static_cast<u16>(Duration(m_frame) + 1));
        if (p.groundMaterial == kDustMaterial && s > 2.0f)
        {
            // Every third long step on dusty ground raises dust.
            if (m_dustStepCounter >= 2)
            {
                if (TFSpriteLevel::raiseDust)
                    TFSpriteLevel::raiseDust(p.worldPoint, p.layer);
                m_dustStepCounter = 0;
            }
            else
                ++m_dustStepCounter;
        }
    }

    if (m_frame == m_finishFrame && m_tick == m_finishTick && result != TF_PLAY_STARTED)
        result = TF_PLAY_FINISHED;

    if (motion == kFollow)
    {
        const bool reached = p.IsDestinationReached();
        if (reached && moved && (p.mapDirection.x != 0.0f || p.mapDirection.y != 0.0f))
        {
            p.mapDirection = VXGeoVector2D(0, 0);
            p.velocity = VXGeoVector3D();
            p.directionFlags = 7;
            SnapToDestination();
            if (joinsNext)
                return TF_PLAY_CYCLE_ENDED; // the walk goes on into the next order without a stop
        }
        if (!ended)
            return result;
        if (!reached)
            LookAhead(order);
        return TF_PLAY_CYCLE_ENDED;
    }
    if (moved && p.IsDestinationReached())
    {
        SnapToDestination();
        return TF_PLAY_CYCLE_ENDED;
    }
    p.Validate();
    return result;
}
