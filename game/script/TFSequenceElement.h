#pragma once

#include "VXLibNG/VXTypes.h"

#include <vector>

class TFElement;
class TFOrder;
class TFSequence;
class VXFile;

// States of a sequence element. A sequence counts as finished when none of its elements is
// new, queued or running.
enum TFSequenceElementState : u32
{
    ElementStateDone = 0,
    ElementStateRunning = 2,
    ElementStateNew = 3,
    ElementStateQueued = 4,
    ElementStateStopped = 5,
    ElementStateCancelled = 6,
};

// Class tags, written before each element of a saved sequence.
enum TFSequenceElementKind : u8
{
    ElementKindBase = 0,
    ElementKindDamage = 1,
    ElementKindGeneric = 2,
    ElementKindTarget = 3,
    ElementKindMovement = 4,
};

// SetState cascades: bit 0 stops or cancels the levels after the element's own, bit 1 the whole
// rest of the sequence.
constexpr u8 kCascadeNextLevel = 1;
constexpr u8 kCascadeRest = 2;

// Priority of an element whose owner decides it from the action code.
constexpr u32 kPriorityAskOwner = 11;

// One timed action: an action code with its parameters, for an owner (or, without one, for the
// engine). Its sequence owns it; it owns its orders, the steps its owner builds when it executes
// it. `next`, `follower`, `sequence` and `owner` are references only.
class TFSequenceElement
{
    template <class> friend struct TFSavedMembersProbe;

public:
    TFSequenceElement(u16 level, u32 actionCode, TFElement* owner);
    // Loading only: the defaults, no id taken; Serialize fills level, code and id.
    TFSequenceElement();
    virtual ~TFSequenceElement();
    TFSequenceElement(const TFSequenceElement&) = delete;
    TFSequenceElement& operator=(const TFSequenceElement&) = delete;

    // A new element of the same kind (new id) with the same level, code, owner, links, state,
    // priority and start snapshot; no orders.
    virtual TFSequenceElement* Clone() const;
    virtual bool Serialize(VXFile& file, bool withLinks);
    virtual void SetState(u32 newState, u8 cascade);
    // Cancels the element (or, for a running walk, what follows it) and its followers whose
    // priority reaches the threshold.
    virtual void Cancel(u32 threshold);
    // A running walk whose path never came: it stops with the rest of its sequence, but a walk a
    // script recorded stops alone and its cut-scene goes on, or the steps behind it (the user's
    // unlock among them) would never run.
    void GiveUpWalk();
    // Changes of the owner's way of moving, passed along next and follower of the same owner.
    virtual void SwitchToWalk();
    virtual void SwitchToRun();
    virtual void StandUp();
    virtual void Crouch();
    virtual void SetMoveStyle(u32 style);
    virtual float GetSpeedFactor() const { return 1.0f; }

    void AddToSequence(TFSequence* target);
    // An order still holding the empty code 291 is deleted instead of added.
    void AddOrder(TFOrder* order);
    void InsertOrder(TFOrder* order, u16 index);
    // Deletes the front order; the new front order, or null when none is left.
    TFOrder* PopFirstOrder();
    void DeleteOrders();
    const std::vector<TFOrder*>& GetOrders() const { return orders; }
    std::vector<TFOrder*>& GetOrders() { return orders; }

    // Offers a new or queued element to its owner, or to the engine when it has none.
    void Start();
    // Executes the codes that only pass a command on; true when it did.
    bool TryExecuteAtOnce();
    void StartFollower();
    // Puts this element into the follower chain of the owner's current element.
    void Enqueue(TFSequenceElement* anchor);
    void AppendFollowers(TFSequenceElement* donor);
    bool IsMovementAction() const;
    bool IsFinal() const { return state == ElementStateDone || state >= ElementStateStopped; }

    static bool SerializeStaticStuff(VXFile& file);
    // The next element id (starts at 1; saved with the game).
    static u32& NextId();

    u8 kindTag = ElementKindBase;
    u32 id = 0;
    // 1 on the elements of a cut-scene a script recorded (saved).
    u8 recorded = 0;
    u32 actionCode = 0;
    u16 level = 0;
    u32 startActionState = 0;
    u32 startPosture = 0;
    u32 startOrderCount = 0;
    TFElement* owner = nullptr;
    TFSequenceElement* next = nullptr;
    TFSequenceElement* follower = nullptr;
    TFSequence* sequence = nullptr;
    u32 state = ElementStateNew;
    u32 priority = kPriorityAskOwner;
    u8 scripted = 0;
    // Set when the owner's running action was interrupted (a second click, a script) while this
    // element ran: its end is then not its own doing.
    u8 interrupted = 0;
    // The element this one is a part of, in the same sequence, or null. An NPC's AI hears the end
    // of a part only when every element it is nested in is a walk or an idle. Saved with the
    // links: a loaded part must stay unheard as it was in the game that saved.
    TFSequenceElement* parent = nullptr;

protected:
    // Copies the links, state, priority and start snapshot into a clone.
    void CopyBaseInto(TFSequenceElement& copy) const;
    // Calls an operation on next and follower when they have the same owner.
    template <typename F> void Forward(F call)
    {
        if (next && next->owner == owner)
            call(*next);
        if (follower && follower->owner == owner)
            call(*follower);
    }

    std::vector<TFOrder*> orders;

private:
    void CascadeState(u32 newState, u8 cascade);
    // Counts every SetState call: an owner that declined without one has not touched the element.
    u32 stateCalls = 0;
};
