/*
 * Carries one step of a sequence from creation to its end. Steps are linked in two ways: next
 * leads on through the sequence, while follower holds a step waiting for this one to end. Start
 * offers the step to its owner or the engine. SetState then keeps the sequence's running count,
 * reports the end, starts the follower and passes a stop or cancel along next. Enqueue and Cancel
 * rearrange the follower chain by priority. Serialize reads and writes with the same calls, so
 * their order is the save format.
 */
#include "game/script/TFSequenceElement.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"
#include "game/campaign/TFArchiveVersion.h"
#include "game/campaign/TFSaveFields.h"
#include "game/characters/TFOrder.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFActionState.h"
#include "game/elements/TFElement.h"
#include "game/elements/TFElementActor.h"
#include "game/engine/TFEngine.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceManager.h"
#include "game/script/TFSequenceOwnerCalls.h"
#include "game/script/TFSequenceReferences.h"

namespace
{
constexpr u32 kEmptyOrderCode = 291;
// Smallest saved order: signature, code, six flag bytes, value, serial, point, 3-D point,
// vector and target.
constexpr u32 kMinOrderBytes = 16 + 4 + 6 + 4 + 4 + 8 + 12 + 8 + 4;
} // namespace

// Handing out a reference lets the constructor take an id with NextId()++ and lets
// SerializeStaticStuff save or restore the counter in place. The first element gets 1 and leaves 2
// here.
u32& TFSequenceElement::NextId()
{
    static u32 next = 1;
    return next;
}

TFSequenceElement::TFSequenceElement(u16 level_, u32 actionCode_, TFElement* owner_)
    : id(NextId()++), actionCode(actionCode_), level(level_), owner(owner_)
{
}

TFSequenceElement::TFSequenceElement() = default;

TFSequenceElement::~TFSequenceElement()
{
    DeleteOrders();
}

// The links are copied as plain pointers: the clone points at the same neighbours, but nothing
// points at the clone and the sequence's element list does not hold it. The state is written
// directly, not through SetState, so no owner or sequence hears of it.
void TFSequenceElement::CopyBaseInto(TFSequenceElement& copy) const
{
    copy.next = next;
    copy.follower = follower;
    copy.sequence = sequence;
    copy.state = state;
    copy.priority = priority;
    copy.startActionState = startActionState;
    copy.startPosture = startPosture;
}

TFSequenceElement* TFSequenceElement::Clone() const
{
    auto* copy = new TFSequenceElement(level, actionCode, owner);
    CopyBaseInto(*copy);
    return copy;
}

void TFSequenceElement::DeleteOrders()
{
    for (TFOrder* order : orders)
        delete order;
    orders.clear();
}

// Takes ownership of the order. One with the empty code is gone when this returns, so the caller
// must not use its pointer afterwards.
void TFSequenceElement::AddOrder(TFOrder* order)
{
    if (!order)
        return;
    if (order->code == kEmptyOrderCode)
    {
        delete order;
        return;
    }
    order->owner = this;
    orders.push_back(order);
}

void TFSequenceElement::InsertOrder(TFOrder* order, u16 index)
{
    if (!order)
        return;
    if (order->code == kEmptyOrderCode)
    {
        delete order;
        return;
    }
    order->owner = this;
    // An index past the end is clamped: with two orders, index 5 becomes 2 and the order goes
    // last.
    orders.insert(orders.begin() + std::min<size_t>(index, orders.size()), order);
}

// Null has two causes: there was nothing to delete, or the order just deleted was the last.
// Pointers to the old front order are dead after the call.
TFOrder* TFSequenceElement::PopFirstOrder()
{
    if (orders.empty())
        return nullptr;
    delete orders.front();
    orders.erase(orders.begin());
    return orders.empty() ? nullptr : orders.front();
}

// The old last element must be linked before this one is pushed, because back() would then be this
// element and it would point at itself.
void TFSequenceElement::AddToSequence(TFSequence* target)
{
    if (!target->elements.empty())
        target->elements.back()->next = this;
    sequence = target;
    target->elements.push_back(this);
}

void TFSequenceElement::SetState(u32 newState, u8 cascade)
{
    // Counted before the test for an unchanged state, so that Start also notices an owner that set
    // the state the element already had.
    ++stateCalls;
    if (newState == state)
        return;
    const u32 old = state;
    // The element leaves the running count before it takes its new state; the test for zero keeps
    // the count from wrapping below it.
    if (old == ElementStateRunning && sequence && sequence->runningCount > 0)
        --sequence->runningCount;
    // Stored before any call goes out, so owner and sequence see the new state, and a nested
    // SetState with the same value returns at once.
    state = newState;
    if (newState == ElementStateRunning && sequence)
        ++sequence->runningCount;
    switch (newState)
    {
    case ElementStateDone:
        // An element already stopped or cancelled has had its end reported, so a late change to
        // done alters the state and nothing more. The cascade argument has no effect for done.
        if (old == ElementStateRunning || old == ElementStateNew || old == ElementStateQueued)
        {
            if (owner)
                TFSequenceOwnerCalls::Ended(owner, this);
            if (sequence)
                sequence->ElementDone();
            StartFollower();
        }
        break;
    case ElementStateStopped:
        // A stop still lets the waiting follower run, whereas a cancel leaves it linked, and
        // Cancel then decides about it by its own priority.
        StartFollower();
        [[fallthrough]];
    case ElementStateCancelled:
        // The orders go before the owner is told, so the owner finds none left on the element when
        // it hears of the end.
        DeleteOrders();
        if (owner)
            TFSequenceOwnerCalls::Ended(owner, this);
        CascadeState(newState, cascade);
        break;
    default:
        break;
    }
}

void TFSequenceElement::GiveUpWalk()
{
    if (state != ElementStateRunning)
        return;
    if (!recorded)
    {
        SetState(ElementStateStopped, kCascadeNextLevel);
        return;
    }
    // Cascade 0 leaves the later levels alone. SetState reports to the sequence only for done, not
    // for stopped, so ElementDone has to be called here for the sequence to learn that this walk
    // is over.
    SetState(ElementStateStopped, 0);
    if (sequence)
        sequence->ElementDone();
}

// With kCascadeNextLevel, elements of the same level are skipped and the first of another level
// gets the state with kCascadeRest, which hands it on one by one. For levels 1, 1, 2, 3 a stop of
// the first leaves the second alone and stops the third and fourth. An element already in that
// state returns early from SetState, so the cascade ends there. If both bits are set, kCascadeRest
// wins.
void TFSequenceElement::CascadeState(u32 newState, u8 cascade)
{
    if (cascade & kCascadeRest)
    {
        if (next)
            next->SetState(newState, kCascadeRest);
        return;
    }
    if (!(cascade & kCascadeNextLevel))
        return;
    TFSequenceElement* walk = next;
    while (walk && walk->level == level)
        walk = walk->next;
    if (walk)
        walk->SetState(newState, kCascadeRest);
}

void TFSequenceElement::Cancel(u32 threshold)
{
    // The answer is stored in priority, so later calls use it without asking again. An element
    // without an actor as owner gets 8.
    if (priority == kPriorityAskOwner)
    {
        if (owner && TFSequenceOwnerCalls::IsActor(owner))
        {
            const u32 answer = TFSequenceOwnerCalls::Priority(owner, this);
            // An element the owner would rank 10 (anything goes) stays cancellable by 8.
            priority = answer == 10 ? 8 : answer;
        }
        else
            priority = 8;
    }
    // Too low a priority spares this element but not those behind it, so the request moves on to
    // next. With threshold 9 an element of priority 8 stays; with threshold 8 it is cancelled.
    if (priority < threshold)
    {
        if (next)
        {
            next->Cancel(threshold);
            // The cancelled element is unlinked so that later walks along next do not reach it.
            if (next->state == ElementStateCancelled)
                next = nullptr;
        }
    }
    else if (state == ElementStateRunning && kindTag == ElementKindMovement)
    {
        // The walk has been told to stop soon; what comes after it must not start.
        if (next)
            next->SetState(ElementStateCancelled, kCascadeNextLevel);
    }
    else
        SetState(ElementStateCancelled, kCascadeNextLevel);
    // The follower is judged by its own priority whatever happened to this element, and is dropped
    // if cancelled so that StartFollower cannot start it later.
    if (follower)
    {
        follower->Cancel(threshold);
        if (follower->state == ElementStateCancelled)
            follower = nullptr;
    }
}

// The base class has no walking style to change and just passes the call on. Forward makes a
// virtual call on each neighbour of the same owner, so the call travels until it meets another
// owner or the end of the chain. The other style changes below work alike.
void TFSequenceElement::SwitchToWalk()
{
    Forward([](TFSequenceElement& e) { e.SwitchToWalk(); });
}

void TFSequenceElement::SwitchToRun()
{
    Forward([](TFSequenceElement& e) { e.SwitchToRun(); });
}

void TFSequenceElement::StandUp()
{
    if (actionCode == 77)
        actionCode = 0;
    Forward([](TFSequenceElement& e) { e.StandUp(); });
}

void TFSequenceElement::Crouch()
{
    Forward([](TFSequenceElement& e) { e.Crouch(); });
}

void TFSequenceElement::SetMoveStyle(u32 style)
{
    Forward([style](TFSequenceElement& e) { e.SetMoveStyle(style); });
}

// Does nothing for an element that is already running or finished, so a repeated call does no
// harm.
void TFSequenceElement::Start()
{
    if (state != ElementStateNew && state != ElementStateQueued)
        return;
    if (!owner)
    {
        if (TFEngine* engine = TFEngine::GetInstance())
            engine->ExecuteSequenceElement(this);
        return;
    }
    // Compared after the offer to tell an owner that acted on the element from one that ignored
    // it, even if the state is the same as before.
    const u32 callsBefore = stateCalls;
    TFSequenceOwnerCalls::Offer(owner, this);
    // An owner that declined without a word (a plain element, a dead human) would leave the
    // element new or queued for ever and its sequence would never end. One the owner parked to
    // take later is its own: it stays.
    if (stateCalls == callsBefore && (state == ElementStateNew || state == ElementStateQueued) &&
        !TFSequenceOwnerCalls::IsParked(owner, this))
        SetState(ElementStateStopped, kCascadeNextLevel);
}

// False means the code is not one of these or nobody was there to take it, so the caller still has
// the element on its hands. A script message goes to the owner first and to the engine only
// without one; the last group never falls back on the engine.
bool TFSequenceElement::TryExecuteAtOnce()
{
    TFEngine* engine = TFEngine::GetInstance();
    switch (actionCode)
    {
    case ActionLockUser:
    case ActionUnlockUser:
    case ActionCameraJump:
    case ActionTimer:
    case ActionOfferPCAction:
    case ActionSelectablePC:
    case ActionReadScroll:
        if (!engine)
            return false;
        engine->ExecuteSequenceElement(this);
        return true;
    case ActionScriptMessage:
        if (owner)
            TFSequenceOwnerCalls::PassMessage(owner, this);
        else if (engine)
            engine->ExecuteSequenceElement(this);
        else
            return false;
        return true;
    case ActionBeam:
    case ActionLockAI:
    case ActionUnlockAI:
    case ActionUnBlip:
    case ActionRemark:
    case ActionMobileResume:
    case ActionMobileStop:
    case ActionMobileActivate:
    case ActionMobileDeactivate:
    case ActionAnimationOverride:
    case ActionAnimationOverrideOff:
        if (owner)
            TFSequenceOwnerCalls::PassMessage(owner, this);
        else
            // A message for nobody: nothing can take it, and it must not hold its sequence open.
            SetState(ElementStateStopped, kCascadeNextLevel);
        return true;
    default:
        return false;
    }
}

void TFSequenceElement::StartFollower()
{
    if (!follower)
        return;
    TFSequenceElement* waiting = follower;
    // Unlinked before it is started, so that a nested end of this element finds no follower and
    // cannot start it twice.
    follower = nullptr;
    if (waiting->actionCode == ActionWalkDirect && waiting->owner && owner &&
        TFSequenceOwnerCalls::ActionState(waiting->owner) != TFSequenceOwnerCalls::ActionState(owner))
    {
        // A path planned for another stance is planned again.
        waiting->DeleteOrders();
        waiting->actionCode = ActionWalk;
    }
    if (TFSequenceManager* manager = TFSequenceManager::GetInstance())
        manager->StartOrQueue(waiting);
}

// Moves the donor's whole chain behind the last follower here: this with A, and a donor with B and
// C, becomes this, A, B, C. A donor equal to this must be refused, since the tail would be linked
// back to its own chain.
void TFSequenceElement::AppendFollowers(TFSequenceElement* donor)
{
    if (!donor || !donor->follower || donor == this)
        return;
    TFSequenceElement* last = this;
    while (last->follower)
        last = last->follower;
    last->follower = donor->follower;
    donor->follower = nullptr;
}

// Walks the followers with p as the element to go behind and f as the next to compare. If the
// anchor has B and C, and the new element passes B but interrupts C, the chain becomes anchor, B,
// new element, C.
void TFSequenceElement::Enqueue(TFSequenceElement* anchor)
{
    TFSequenceElement* p = anchor;
    TFSequenceElement* f = anchor->follower;
    bool walking = true;
    while (f && walking)
    {
        if (owner && TFSequenceOwnerCalls::IsActor(owner))
        {
            switch (TFSequenceOwnerCalls::Compare(f, this))
            {
            case PriorityRefuse:
                // The followers are handed over before the stop, because SetState would otherwise
                // start the first of them at once.
                f->AppendFollowers(this);
                SetState(ElementStateStopped, kCascadeNextLevel);
                return;
            case PriorityInterrupt:
                // The interrupted element is queued behind this one and behind the followers this
                // one already has; p is linked to this element at the end.
                f->Enqueue(this);
                walking = false;
                break;
            case PriorityReplace:
                // Taking over the followers first saves them from being lost with the replaced
                // element, which drops out of the chain when p is linked to this one.
                AppendFollowers(f);
                f->SetState(ElementStateCancelled, kCascadeNextLevel);
                walking = false;
                break;
            default:
                p = f;
                break;
            }
        }
        else
            p = f;
        if (walking)
            f = p->follower;
    }
    // The last order being done means all were played. ActionWalkDirect is left out and is queued
    // even then.
    if (!orders.empty() && actionCode != ActionWalkDirect && orders.back()->done)
    {
        // The owner has already played it through: it is finished, not queued.
        DeleteOrders();
        SetState(ElementStateDone, kCascadeNextLevel);
        return;
    }
    p->follower = this;
    DeleteOrders();
    SetState(ElementStateQueued, kCascadeNextLevel);
}

// Goes by the action code, while Cancel recognises a walk by kindTag.
bool TFSequenceElement::IsMovementAction() const
{
    switch (actionCode)
    {
    case ActionTestArrival:
    case ActionCrossDoor:
    case ActionWalk:
    case ActionApproach:
    case ActionWalkDirect:
    case ActionClimb:
        return true;
    default:
        return false;
    }
}

bool TFSequenceElement::Serialize(VXFile& file, bool withLinks)
{
    if (!SerializeClassSignature(file, "TFSequenceElement::Serialize"))
        return false;
    using R = TFSequenceReferences;
    TFSaveFields f(file);
    // The id is held unique among the level's elements once every sequence is read. The start
    // action state and posture are the owner's when the element began; the scripted byte may be
    // a level record's as it stands.
    if (!f.Plain("TFSequenceElement actionCode", actionCode) || !f.Plain("TFSequenceElement state", state) ||
        !f.Plain("TFSequenceElement level", level) || !f.Plain("TFSequenceElement priority", priority) ||
        !f.Plain("TFSequenceElement id", id) ||
        !f.Range("TFSequenceElement startActionState", startActionState, 0u,
                 static_cast<u32>(StateListening)) ||
        !f.Range("TFSequenceElement startPosture", startPosture, 0u, TFElement::kLastPosture) ||
        !f.Flag("TFSequenceElement recorded", recorded))
        return false;
    // State 1 lies in the gap between done (0) and running (2), so a range test alone would let it
    // through.
    if (state == 1 || state > ElementStateCancelled)
        return TFSaveFields::Refuse("TFSequenceElement state", "unknown sequence element state");
    if (file.GetVersion() >= ArchiveScriptedSequenceElement)
    {
        if (!f.Plain("TFSequenceElement scripted", scripted))
            return false;
    }
    else if (file.IsReading())
        scripted = 0;
    if (file.GetVersion() >= ArchiveAvailableUnmaskedInterrupted)
    {
        if (!f.Flag("TFSequenceElement interrupted", interrupted))
            return false;
    }
    else if (file.IsReading())
        interrupted = 0;
    if (!R::SerializeElement(file, owner, "TFSequenceElement owner"))
        return false;
    u32 count = static_cast<u32>(orders.size());
    // An order takes at least 66 bytes (16 + 4 + 6 + 4 + 4 + 8 + 12 + 8 + 4), which Count gets
    // along with the number.
    if (!f.Count("TFSequenceElement orders", count, kMinOrderBytes))
        return false;
    if (file.IsReading())
    {
        DeleteOrders();
        for (u32 i = 0; i < count; ++i)
        {
            auto* order = new TFOrder();
            // Added before it is read, so that a failed read leaves it owned by the element and
            // its destructor frees it.
            orders.push_back(order);
            if (!order->Serialize(file, this))
                return false;
        }
    }
    else
        for (TFOrder* order : orders)
            if (!order->Serialize(file, this))
                return false;
    // Links go through the manager as ids, in the order next, follower, sequence, parent; without
    // a manager this fails. When they are not in the file, a loaded element gets null links,
    // though sequence is left as it is.
    if (withLinks)
    {
        TFSequenceManager* manager = TFSequenceManager::GetInstance();
        if (!manager || !manager->SerializeElementId(file, &next, 0) ||
            !manager->SerializeElementId(file, &follower, 0) || !manager->SerializeSequenceId(file, &sequence) ||
            !manager->SerializeElementId(file, &parent, 0))
            return false;
    }
    else if (file.IsReading())
    {
        next = nullptr;
        follower = nullptr;
        parent = nullptr;
    }
    return true;
}

bool TFSequenceElement::SerializeStaticStuff(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFSequenceElement::SerializeStaticStuff"))
        return false;
    return TFSaveFields(file).Plain("TFSequenceElement NextId", NextId());
}
