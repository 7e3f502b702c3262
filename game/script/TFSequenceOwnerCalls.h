#pragma once

#include "VXLibNG/VXTypes.h"

class TFElement;
class TFSequenceElement;
class TFSequenceElementMovement;

// What the sequence system asks of an element's owner: the arbitration, the end notice, the
// pass-through messages and the priorities. Every call of the sequences into an owner goes
// through here.
class TFSequenceOwnerCalls
{
public:
    // The owner's arbitration; true when it took or queued the element.
    static bool Offer(TFElement* owner, TFSequenceElement* element);
    // The owner declined the element for now and keeps it to take later (a shot offered while
    // a human's bow is being drawn).
    static bool IsParked(const TFElement* owner, const TFSequenceElement* element);
    static void Ended(TFElement* owner, TFSequenceElement* element);
    static void PassMessage(TFElement* owner, TFSequenceElement* element);
    static bool IsActor(const TFElement* owner);
    // The actor's priority for the element (its own unless it asks the owner).
    static u32 Priority(TFElement* owner, TFSequenceElement* element);
    // 0 refuse, 1 queue, 2 newcomer first, 3 replace.
    static u32 Compare(TFSequenceElement* current, TFSequenceElement* newcomer);
    // The owner sprite's action state.
    static u32 ActionState(const TFElement* owner);
    // The actor adds the transitions of a walk whose path has come.
    static void FinishMovement(TFElement* owner, TFSequenceElementMovement* element);
    // A player character says a remark; other elements say nothing.
    static void SpeakRemark(TFElement* owner, u16 remark);
    // Takes the owner's path request out of the pathfinder's queue and the engine's parked list.
    static void LeavePathQueue(TFElement* owner);
};
