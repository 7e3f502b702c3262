/*
 * Plays one tick of a walk: steps the animation, turns the frame's stride into movement and tells
 * the caller whether the order is running, finished or at a cycle end. PlayMovingAnimation takes
 * an order's data into m_position once, when its serial is new, and later calls carry on from that
 * state. On arrival SnapToDestination settles the sprite on its goal. When a kFollow cycle ends
 * short of the goal, LookAhead rewrites the order list, which may delete queued orders.
 */
#include "game/engine/TFSprite.h"

#include "game/characters/TFOrder.h"
#include "game/elements/TFElement.h"
#include "game/engine/TFSpriteLevel.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementMovement.h"

#include "VXLibNG/ReportError.h"

#include <algorithm>

namespace
{

constexpr const char* kSource = "TFSprite";
// This and the next two are values of PlayMovingAnimation's motion argument; kFollow alone lets
// the cycle play out after arrival.
constexpr u32 kDoubleStep = 3;
constexpr u32 kFollow = 5;
constexpr u32 kTurnDouble = 6;
constexpr u32 kDustMaterial = 5;
// An order that ends a walk where it stands.
constexpr u32 kStopCode = 283;

// The element that plays the order: its sequence element's owner.
const TFElement* OrderOwner(const TFOrder& order)
{
    return order.owner ? order.owner->owner : nullptr;
}

// Bit 0 of a walk's flags measures the reach along the direction of travel.
u8 ScaledApproach(const TFOrder& order)
{
    // The kind is tested before the cast, because only a movement element may be read as one;
    // other orders yield 0.
    if (!order.owner || order.owner->kindTag != ElementKindMovement)
        return 0;
    return static_cast<const TFSequenceElementMovement*>(order.owner)->flags & 1;
}

} // namespace

void TFSprite::SnapToDestination()
{
    // With a stop radius the sprite may rightly halt short of the point, so it is not pulled onto
    // it.
    if (m_position.extracting || m_position.stopRadius != 0.0f)
        return;
    m_position.SetMapPoint(m_position.destination);
    m_position.Validate();
    SetDepthNextTo(nullptr, 0);
}

void TFSprite::LookAhead(const TFOrder& order)
{
    TFSequenceElement* element = order.owner;
    if (!element || element->GetOrders().size() <= 1)
        return;
    std::vector<TFOrder*>& list = element->GetOrders();
    // Orders 1 and on go; index 0 is the order being played.
    auto dropFollowing = [&list] {
        // The list holds raw pointers, so the orders are deleted before resize drops their slots.
        for (size_t k = 1; k < list.size(); ++k)
            delete list[k];
        list.resize(1);
    };
    for (size_t i = 1; i < list.size(); ++i)
    {
        const TFOrder& q = *list[i];
        if (q.code != order.code && q.point != VXGeoPoint2D(0, 0))
        {
            // The next different walk: a stop ends the walk here, any other joins it under its own gait.
            if (q.code == kStopCode)
                dropFollowing();
            else
            {
                // The copy keeps the current order's data and takes only the code of q. With codes
                // A, A, B it goes in at index 2, giving A, A, B, B.
                auto* copy = new TFOrder(order);
                copy->code = q.code;
                element->InsertOrder(copy, static_cast<u16>(i));
            }
            return;
        }
        if (i == 1 && (q.point3D.x != 0.0f || q.point3D.y != 0.0f || q.point3D.z != 0.0f))
            return;
    }
    // No different walk with a point was found, so only the order being played stays.
    dropFollowing();
}

TFSpritePlayResult TFSprite::PlayMovingAnimation(const TFOrder& order, const TFOrder* next,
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
        if (motion != kFollow && order.point == p.mapPoint)
        {
            // Nothing to walk; the order is not taken, so the next call answers the same.
            m_sequence = DirectionalSequence(entry, animation);
            RestartAnimation(animation, mode);
            ReleaseSequenceFrames();
            return TF_PLAY_CYCLE_ENDED;
        }
        // From here on calls with this serial skip the setup, so a later change to order.point
        // goes unnoticed.
        m_orderSerial = order.serial;
        result = TF_PLAY_STARTED;
        p.destination = order.point;
        p.directionFlags = 0;
        p.backwards = order.reverse;
        p.stopRadius = order.value;
        p.scaledApproach = ScaledApproach(order);
        p.Advance(order.faceTravel != 0);
        // The element the order concerns, by its handle (0 none).
        m_orderTag = order.target ? order.target->GetHandle() : 0;
        p.ResetProgress();
        // nextPoint keeps its old value when nothing joins, so it counts only while this flag is
        // set.
        p.hasNextPoint = joinsNext ? 1 : 0;
        if (joinsNext)
            p.nextPoint = next->point;
    }

    m_sequence = DirectionalSequence(entry, animation);
    RestartAnimation(animation, mode);
    bool ended = StepAnimation(mode);

    // Only the first tick of a frame moves the sprite, by the frame's whole stride.
    auto stride = [&] { return m_tick == 0 ? static_cast<float>(static_cast<i16>(GetFrameStride(m_sequence, m_frame))) : 0.0f; };
    // The stride is 0 on the later ticks of a frame, and the cast makes it signed: 0xFFFE reads as
    // -2.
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
            // Turning slows the step but never below 0.7: a step of 4 becomes 2.4, while 1 would
            // become 0.6 and is raised to 0.7.
            s = std::max(s, 0.7f);
        }
        const TFElement* owner = OrderOwner(order);
        // Failing any of these tests, the sprite goes straight along mapDirection: from (10, 20)
        // with direction (1, 0) and s = 2.4 it lands on (12.4, 20).
        if (p.antiCollision && owner && owner->inWorld && motion != 7 && motion != 8)
        {
            u8 blocked = 0;
            p.Update(owner, s, blocked, order.reverse != 0);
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
        // The whole stride falls on one tick, so the frame's length goes along with it; a Duration
        // of 3 is passed as 4.
        p.SetVelocity(s, static_cast<u16>(Duration(m_frame) + 1));
        // Short steps neither count nor reset the counter, which runs 0, 1, 2 and raises dust on
        // the next long step.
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

    // The call that takes an order keeps answering "started", even on the finish tick. An arrival
    // or cycle end below overrides "finished".
    if (m_frame == m_finishFrame && m_tick == m_finishTick && result != TF_PLAY_STARTED)
        result = TF_PLAY_FINISHED;

    if (motion == kFollow)
    {
        const bool reached = p.IsDestinationReached();
        // Clearing mapDirection makes this block run once per arrival; later ticks just play the
        // cycle out.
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
        // LookAhead may delete the order that next points to, so next must not be read after it.
        if (!reached)
            LookAhead(order);
        return TF_PLAY_CYCLE_ENDED;
    }
    // The other motions end on the very tick they arrive, without waiting for the cycle.
    if (moved && p.IsDestinationReached())
    {
        SnapToDestination();
        return TF_PLAY_CYCLE_ENDED;
    }
    p.Validate();
    return result;
}
