/*
 * Holds the data of one walk and reworks the list of orders that carries it out. The constructors
 * fill the goal, after which the transition inserts split orders by distance, the style switches
 * rename their codes, and a soft stop cuts the list down to its first order. The style switches
 * change the walk style, the flags and the existing orders together, then pass the call to the
 * base class. A walk with action code 23 is in the path queue and must leave it through
 * LeavePathQueue, which a change to queued or cancelled does first. Saving and loading share one
 * routine, so the order of its fields is the file format.
 */
#include "game/script/TFSequenceElementMovement.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "game/campaign/TFSaveFields.h"
#include "game/characters/TFOrder.h"
#include "game/elements/TFElement.h"
#include "game/elements/TFOrderCode.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceManager.h"
#include "game/script/TFSequenceOwnerCalls.h"
#include "game/script/TFSequenceReferences.h"
#include "game/world/TFPositionInterface.h"

#include <cmath>

namespace
{
// Deepest chain of walks holding sequences that holds walks a savegame may carry.
constexpr u32 kMaxHeldDepth = 16;
// Map y distances are world y distances times this.
constexpr float kMapYScale = 0.57357645f;

// Only the y difference is scaled, so with the default of 1 this is the plain distance between two
// map points.
float Distance(const VXGeoPoint2D& a, const VXGeoPoint2D& b, float yScale = 1.0f)
{
    const float dx = b.x - a.x;
    const float dy = (b.y - a.y) * yScale;
    return std::sqrt(dx * dx + dy * dy);
}

bool IsZero(const VXGeoPoint2D& p)
{
    return p.x == 0.0f && p.y == 0.0f;
}

// A share of 0 gives from and 1 gives to: from (0,0) to (30,40) with share 0.2 gives (6,8). The
// share is not clamped, so callers keep it within that range.
VXGeoPoint2D Along(const VXGeoPoint2D& from, const VXGeoPoint2D& to, float share)
{
    return VXGeoPoint2D(from.x + (to.x - from.x) * share, from.y + (to.y - from.y) * share);
}
} // namespace

// The longer constructors all delegate here, so the kind tag is set in one place and whatever they
// do not assign keeps its default from the class.
TFSequenceElementMovement::TFSequenceElementMovement(u16 level_, u32 code, TFElement* owner_)
    : TFSequenceElement(level_, code, owner_)
{
    kindTag = ElementKindMovement;
}

TFSequenceElementMovement::TFSequenceElementMovement(u16 level_, u32 code, TFElement* owner_, u32 style,
                                                     const VXGeoPoint2D& point, TFElement* approach, float stop,
                                                     u32 flags_)
    : TFSequenceElementMovement(level_, code, owner_)
{
    walkStyle = style;
    destination = point;
    approachElement = approach;
    stopDistance = stop;
    flags = flags_;
}

TFSequenceElementMovement::TFSequenceElementMovement(u16 level_, u32 code, TFElement* owner_, u32 style,
                                                     const VXGeoBoundingBox2D& box, TFLine* boxObject, float stop,
                                                     u32 flags_)
    : TFSequenceElementMovement(level_, code, owner_)
{
    walkStyle = style;
    // The walk aims at the middle of the box: corners (10,20) and (30,60) give (20,40). Only the
    // map object is kept for later, not the box itself.
    destination = VXGeoPoint2D((box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2);
    destinationBox = boxObject;
    stopDistance = stop;
    // MoveBox is added whatever the caller passed, so it marks each walk built from a box.
    flags = flags_ | MoveBox;
}

TFSequenceElementMovement::TFSequenceElementMovement(u16 level_, u32 code, TFElement* owner_, u32 style,
                                                     TFElement* approach, float stop, u32 flags_)
    : TFSequenceElementMovement(level_, code, owner_)
{
    walkStyle = style;
    approachElement = approach;
    stopDistance = stop;
    flags = flags_;
}

TFSequenceElementMovement::TFSequenceElementMovement(u16 level_, u32 code, TFElement* owner_, u32 style,
                                                     const VXGeoPoint2D& point, TFSector* sector, u16 layer,
                                                     float stop, u32 flags_)
    : TFSequenceElementMovement(level_, code, owner_)
{
    walkStyle = style;
    destination = point;
    destinationSector = sector;
    destinationLayer = layer;
    stopDistance = stop;
    flags = flags_;
}

// No walk style is taken here, so it stays 0 until something sets it.
TFSequenceElementMovement::TFSequenceElementMovement(u16 level_, u32 code, TFElement* owner_, TFSector* sector,
                                                     const VXGeoPoint2D& point, TFElement* approach, float stop,
                                                     u32 flags_)
    : TFSequenceElementMovement(level_, code, owner_)
{
    destinationSector = sector;
    destination = point;
    approachElement = approach;
    stopDistance = stop;
    flags = flags_;
}

TFSequenceElementMovement::TFSequenceElementMovement(u16 level_, u32 code, TFElement* owner_,
                                                     const VXGeoPoint2D& point, TFSector* sector, u16 direction_,
                                                     u32 flags_)
    : TFSequenceElementMovement(level_, code, owner_)
{
    destination = point;
    destinationSector = sector;
    direction = direction_;
    flags = flags_;
}

TFSequenceElementMovement::TFSequenceElementMovement(u16 level_, u32 code, TFElement* owner_, u32 style, u32 flags_)
    : TFSequenceElementMovement(level_, code, owner_)
{
    walkStyle = style;
    flags = flags_;
}

TFSequenceElementMovement::TFSequenceElementMovement()
{
    // This constructor does not delegate, so it has to set the tag itself; IsFollowedByMovement
    // tells walks by it.
    kindTag = ElementKindMovement;
}

TFSequenceElementMovement::~TFSequenceElementMovement() = default;

// The copy shares the pointers to elements, sector, passage and box object, but takes over the
// held sequence. Afterwards the source has none, and a second clone of it gets none either.
TFSequenceElement* TFSequenceElementMovement::Clone() const
{
    auto* copy = new TFSequenceElementMovement(level, actionCode, owner);
    copy->linkedElement = linkedElement;
    copy->destination = destination;
    copy->destinationLayer = destinationLayer;
    copy->destinationSector = destinationSector;
    copy->passage = passage;
    copy->destinationBox = destinationBox;
    copy->approachElement = approachElement;
    copy->flags = flags;
    copy->stopDistance = stopDistance;
    copy->direction = direction;
    copy->walkStyle = walkStyle;
    copy->speedFactor = speedFactor;
    // The held sequence moves to the copy: only one of them may launch it.
    auto* self = const_cast<TFSequenceElementMovement*>(this);
    copy->heldSequence = std::move(self->heldSequence);
    CopyBaseInto(*copy);
    return copy;
}

void TFSequenceElementMovement::SetState(u32 newState, u8 cascade)
{
    // The extra work is done only on a real change of state; setting the same state again goes
    // straight to the base class.
    if (newState != state)
    {
        if (newState == ElementStateQueued)
        {
            // This must come before the test for 22: it acts on code 23 only, and both codes end
            // as 20 in a queued walk.
            LeavePathQueue();
            if (actionCode == 22)
                actionCode = 20;
        }
        else if (newState == ElementStateCancelled)
        {
            LeavePathQueue();
            // A cancelled walk takes its linked element with it, since nothing else here would end
            // that one.
            if (linkedElement)
                linkedElement->SetState(ElementStateCancelled, kCascadeRest);
        }
    }
    TFSequenceElement::SetState(newState, cascade);
}

void TFSequenceElementMovement::Cancel(u32 threshold)
{
    // The threshold test keeps a lower-priority walk from being shortened, and a walk that is not
    // running has no step under way to end softly. StopSoon may itself cancel the walk before the
    // base class is asked.
    if (priority >= threshold && state == ElementStateRunning)
        StopSoon();
    TFSequenceElement::Cancel(threshold);
}

void TFSequenceElementMovement::LeavePathQueue()
{
    // Code 23 is the mark of being queued, so the call does nothing for other walks, and a second
    // call does nothing either.
    if (actionCode != 23)
        return;
    if (owner)
        TFSequenceOwnerCalls::LeavePathQueue(owner);
    actionCode = 20;
}

void TFSequenceElementMovement::StopSoon()
{
    flags &= ~static_cast<u32>(MoveSeekTurnedWalk);
    // Only the first order is looked at, as it is the step being played; an empty list gives null
    // and ends in the plain cancel below.
    TFOrder* first = orders.empty() ? nullptr : orders.front();
    u32 stopping = 0;
    if (first)
        switch (first->code)
        {
        case AnimWalk:
            stopping = AnimWalkStop;
            break;
        case AnimRun:
            stopping = AnimRunStop;
            break;
        case AnimCrouchWalk:
            stopping = AnimCrouchWalkStop;
            break;
        default:
            break;
        }
    // There is a stopping step for walking, running and crouched walking only. With any other
    // first order, or none, the walk is cancelled at once.
    if (!stopping)
    {
        SetState(ElementStateCancelled, kCascadeNextLevel);
        return;
    }
    first->code = stopping;
    first->RenewSerial();
    // The element owns its orders through raw pointers, so the rest must be deleted before the
    // list is cut. The list holds at least one order here, because first was found in it.
    for (size_t i = 1; i < orders.size(); ++i)
        delete orders[i];
    orders.resize(1);
    if (owner)
    {
        const VXGeoPoint2D here = owner->GetMapPoint();
        const float d = Distance(here, first->point);
        // A nearer corner is a stop of its own: walking on to the destination would not stop.
        if (d > 10.0f)
        {
            // The stop is placed 10 units ahead of the owner: standing at (0,0) with the step
            // ending at (30,40), d is 50, the share 0.2 and the new end (6,8). The destination
            // moves along with the order so that both name the same spot.
            destination = Along(here, first->point, 10.0f / d);
            first->point = destination;
        }
    }
}

void TFSequenceElementMovement::RenameOrders(std::initializer_list<u32> from, u32 to)
{
    // While the element is new its orders are left alone; the changed walk style is all that is
    // kept.
    if (state == ElementStateNew)
        return;
    for (TFOrder* order : orders)
        for (u32 code : from)
            if (order->code == code)
            {
                order->code = to;
                // Leaving the inner loop after a match means an order is renamed once at most,
                // even if the new code were in the list too.
                break;
            }
}

// Carrying and plain walks are handled apart, so a carrying run (304) becomes a carrying walk
// (303) and does not lose its load to the plain walk code 6.
void TFSequenceElementMovement::SwitchToWalk()
{
    flags &= ~static_cast<u32>(MoveRunning);
    if (walkStyle == WalkStyleRun)
        walkStyle = WalkStyleWalk;
    else if (walkStyle == WalkStyleCarryRun)
        walkStyle = WalkStyleCarryWalk;
    RenameOrders({10, 12, 51, 84}, 6);
    RenameOrders({304}, 303);
    TFSequenceElement::SwitchToWalk();
}

void TFSequenceElementMovement::SwitchToRun()
{
    flags |= MoveRunning;
    // A carrying walk goes on carrying as it runs, while the plain carry style 305 turns into an
    // ordinary run. The order codes follow the same split: 303 becomes 304, and 305 becomes 10.
    if (walkStyle == WalkStyleCarryWalk)
        walkStyle = WalkStyleCarryRun;
    else if (walkStyle == WalkStyleCarry || walkStyle == WalkStyleWalk || walkStyle == WalkStyleCrouched)
        walkStyle = WalkStyleRun;
    RenameOrders({5, 6, 8, 15, 16, 17, 305}, 10);
    RenameOrders({303}, 304);
    TFSequenceElement::SwitchToRun();
}

void TFSequenceElementMovement::StandUp()
{
    if (walkStyle == WalkStyleCrouched)
        walkStyle = WalkStyleWalk;
    RenameOrders({15, 16, 17, 81, 83}, 6);
    TFSequenceElement::StandUp();
}

void TFSequenceElementMovement::Crouch()
{
    flags &= ~static_cast<u32>(MoveRunning);
    // The carrying styles have no crouched form here and stay as they are.
    if (walkStyle == WalkStyleWalk || walkStyle == WalkStyleRun)
        walkStyle = WalkStyleCrouched;
    RenameOrders({5, 6, 8, 10, 11, 12, 82}, 16);
    TFSequenceElement::Crouch();
}

void TFSequenceElementMovement::SetMoveStyle(u32 style)
{
    // Any style is taken as given; neither the running flag nor the codes of existing orders
    // change with it.
    walkStyle = style;
    TFSequenceElement::SetMoveStyle(style);
}

void TFSequenceElementMovement::InsertStartTransition(u32 newCode, u32 walkCode, float length,
                                                      const VXGeoPoint2D& start)
{
    // A length of zero still gives a tiny piece of 0.01 units, so the new code appears in the
    // list.
    float remaining = length == 0.0f ? 0.01f : length;
    VXGeoPoint2D previous = start;
    for (size_t i = 0; i < orders.size(); ++i)
    {
        TFOrder* order = orders[i];
        if (order->code == walkCode)
        {
            const float d = Distance(previous, order->point);
            // With start (0,0), a single order to (100,0) and length 30, the split order runs
            // newCode to (30,0) and the old one walks on to (100,0). With orders to (20,0) and
            // (100,0), the first is renamed whole, 10 units remain, and the second is split at
            // (30,0).
            if (d >= remaining)
            {
                auto* split = new TFOrder(*order);
                split->code = newCode;
                split->flag0 = 1; // inserted by a transition
                split->point = Along(previous, order->point, d > 0.0f ? remaining / d : 0.0f);
                InsertOrder(split, static_cast<u16>(i));
                return;
            }
            order->code = newCode;
            remaining -= d;
        }
        // A point of (0,0) counts as no place at all, so the next distance is measured from the
        // last real point.
        if (!IsZero(order->point))
            previous = order->point;
    }
}

void TFSequenceElementMovement::InsertEndTransition(u32 newCode, u32 walkCode, float length, const VXGeoPoint2D& end)
{
    const float yScale = (flags & MoveScaledTransitions) ? kMapYScale : 1.0f;
    // The stop distance is added because the walk ends that much before the point, and the
    // transition has to begin earlier by the same amount.
    float remaining = (length == 0.0f ? 0.01f : length) + stopDistance;
    VXGeoPoint2D later = end;
    // The walk is gone through from its end, and the condition lowers the index before use, so an
    // empty list is simply skipped.
    for (size_t i = orders.size(); i-- > 0;)
    {
        TFOrder* order = orders[i];
        if (order->code != walkCode)
            continue;
        // The first step starts where the owner stands: a walk of one step long enough keeps
        // its walk up to the transition instead of becoming all transition.
        const VXGeoPoint2D earlier = i > 0  ? orders[i - 1]->point
                                     : owner ? owner->GetPlacement().mapPoint
                                             : order->point;
        // The extra one percent lets a step just short of the needed length still be split, and
        // keeps the share below at 1 or less.
        const float d = Distance(earlier, later, yScale) * 1.01f;
        // The order keeps its end point and becomes transition in either case: whole when it is
        // too short, or as the tail behind the split.
        order->code = newCode;
        if (d >= remaining)
        {
            auto* split = new TFOrder(*order);
            split->code = walkCode;
            split->flag0 = 1; // inserted by a transition
            // With the owner at (0,0), one order to (100,0) as the end, length 20 and stop
            // distance 10, remaining is 30 and d is 101. The share is about 0.297, so the walk
            // part ends near (70.3,0) and the transition covers the rest.
            split->point = Along(later, earlier, d > 0.0f ? remaining / d : 0.0f);
            // Both bits must be set to leave the target as copied; either one alone still gives
            // the walk part the approached element.
            if (!((flags & 0x4) && (flags & 0x400)))
                split->target = approachElement;
            InsertOrder(split, static_cast<u16>(i));
            return;
        }
        if (i == 0)
            return; // the whole walk is shorter than the transition
        remaining -= d;
        later = earlier;
    }
}

bool TFSequenceElementMovement::IsFollowedByMovement() const
{
    // Only a following element of the same owner counts, either another walk or one with action
    // code 83.
    return next && next->owner == owner && (next->kindTag == ElementKindMovement || next->actionCode == 83);
}

void TFSequenceElementMovement::MergeDuplicateOrders()
{
    for (size_t i = 1; i < orders.size();)
    {
        // Neighbours must match in code and exactly in position. The earlier one stays, and the
        // index is not moved on after an erase, so three equal orders in a row shrink to one.
        if (orders[i]->code == orders[i - 1]->code && orders[i]->point.x == orders[i - 1]->point.x &&
            orders[i]->point.y == orders[i - 1]->point.y)
        {
            delete orders[i];
            orders.erase(orders.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
            ++i;
    }
}

bool TFSequenceElementMovement::Serialize(VXFile& file, bool withLinks)
{
    using R = TFSequenceReferences;
    if (!TFSequenceElement::Serialize(file, withLinks))
        return false;
    // The layer is what the walk's maker gave, a script's as it likes.
    TFSaveFields f(file);
    if (!f.Plain("TFSequenceElementMovement walkStyle", walkStyle) ||
        !f.Coordinate("TFSequenceElementMovement stopDistance", stopDistance) ||
        !f.Plain("TFSequenceElementMovement direction", direction) ||
        !f.Plain("TFSequenceElementMovement flags", flags) ||
        !f.Plain("TFSequenceElementMovement destinationLayer", destinationLayer) ||
        !f.Coordinate("TFSequenceElementMovement speedFactor", speedFactor) ||
        !f.Coordinate("TFSequenceElementMovement destination", destination.x) ||
        !f.Coordinate("TFSequenceElementMovement destination", destination.y) ||
        !R::SerializeElement(file, approachElement, "TFSequenceElementMovement approachElement") ||
        !R::SerializePassage(file, passage, "TFSequenceElementMovement passage") ||
        !R::SerializeLayerObject(file, destinationBox, "TFSequenceElementMovement destinationBox") ||
        !R::SerializeSector(file, destinationSector, "TFSequenceElementMovement destinationSector"))
        return false;
    // The flag goes ahead of the sequence itself, so that a reader knows whether to create one
    // before reading on.
    u8 held = heldSequence ? 1 : 0;
    if (!f.Flag("TFSequenceElementMovement heldSequence", held))
        return false;
    if (file.IsReading())
    {
        // Assigning here also frees a sequence the walk held before the load.
        heldSequence = held ? TFSequence::CreateForLoad() : nullptr;
    }
    if (heldSequence)
    {
        // Held sequences hold walks that may hold sequences again; a savegame cannot nest them
        // without end.
        static u32 depth = 0;
        if (depth >= kMaxHeldDepth)
            return TFSaveFields::Refuse("TFSequenceElementMovement heldSequence",
                                        "held sequences nested too deep");
        ++depth;
        const bool ok = heldSequence->Serialize(file, false);
        --depth;
        if (!ok)
            return false;
    }
    if (withLinks)
    {
        // While loading, the manager keeps the address of linkedElement and fills it in
        // ResolvePointers, so the walk must stay where it is until then. Without a manager a
        // record with links fails.
        TFSequenceManager* manager = TFSequenceManager::GetInstance();
        return manager && manager->SerializeElementId(file, &linkedElement, 0);
    }
    // Without links nothing was written for this pointer, so it is cleared rather than left at an
    // old value.
    if (file.IsReading())
        linkedElement = nullptr;
    return true;
}
