#pragma once

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXGeoVector2D.h"
#include "VXLibNG/VXGeoVector3D.h"
#include "VXLibNG/VXTypes.h"

#include <utility>
#include <vector>

class TFElement;
class TFSector;
class TFJumpLine;
class TFPassageUser;

// One sequence element that a click builds: a generic element (an action code with keyed
// parameters), an element on a target, a movement towards a point or an element, or a path
// movement (optionally through a jump line's start).
struct TFControlStep
{
    enum Type : u8
    {
        Generic,
        Target,
        Movement,
        PathMovement,
        PathMovementVia,
    };
    Type type = Generic;
    u32 actionCode = 0;
    TFElement* actor = nullptr;
    TFElement* target = nullptr;
    u16 walkStyle = 0;
    VXGeoPoint2D position;    // where a path movement starts
    VXGeoPoint2D destination; // where a movement goes
    VXGeoVector3D location;   // the ground point under a click (throws and the two-click action)
    TFSector* sector = nullptr;       // the mover's sector
    u16 layer = 0;                    // the mover's layer
    TFSector* targetSector = nullptr; // the destination's sector
    u16 hoveredLayer = 0;
    float distance = 0.0f;            // approach distance
    TFJumpLine* jumpLine = nullptr;
    std::vector<std::pair<u16, u32>> parameters; // keyed parameters of a generic element
};

// The sequence a click launches or prepares: its elements in order, and the elements of the
// sequence the first one continues with.
struct TFControlOrder
{
    std::vector<TFControlStep> steps;
    std::vector<TFControlStep> continuation;
};

// What the engine's player control asks of the characters, the elements and the sequence
// manager. The answers below are those of a level without them: nothing is selectable but a
// PC that is available, no action runs, nothing is launched, every reach test passes. The
// characters and sequences install their own when they exist, as the scripts do for the script
// calls.
class TFEngineControlCalls
{
public:
    virtual ~TFEngineControlCalls() = default;

    // --- Characters ---
    virtual bool IsSelectable(TFElement* pc);
    virtual bool IsHero(TFElement*) { return false; }
    virtual void Speak(TFElement*, u16 /*remark*/) {}
    virtual u16 GetSelectedAction(TFElement*) { return 0; }
    virtual void SetSelectedAction(TFElement*, u16 /*action*/) {}
    // The actor's own action state (4 to 6 while it aims a bow, 12 and 14 while it waits or walks
    // as a helper, 17 ...); the sprite's posture (standing 1, crouched 10, braced 14 ...) is the
    // element's own field.
    virtual u16 GetActionState(TFElement*) { return 0; }
    virtual bool HasAction(TFElement*, u16 /*action*/) { return false; }
    virtual bool HasSkill(TFElement*, u16 /*skill*/) { return false; }
    virtual bool IsMoving(TFElement*) { return false; }
    virtual bool GetProfileFlag(TFElement*) { return false; }
    virtual void CancelActions(TFElement*, u16 /*state*/) {}
    virtual void InterruptCurrentAction(TFElement*) {}
    // The footprint relative to the actor's position, and its bounding box on the map.
    virtual VXGeoBoundingBox2D GetFootprint(TFElement*);
    virtual VXGeoBoundingBox2D GetBoundingBox(TFElement* actor);
    // The unit direction of the actor's position interface while its movement is current.
    virtual bool GetMotionDirection(TFElement*, VXGeoVector2D& /*direction*/) { return false; }
    // The speed value of the actor's current animation sequence (map units a frame).
    virtual float GetStepSpeed(TFElement*) { return 0.0f; }
    // The first partner of the actor's fight links, or null.
    virtual TFElement* GetFightPartner(TFElement*) { return nullptr; }
    // How close a thrust of the fighter's sword must start (0 to 9; 10 the reach of the sword
    // beyond its thrusts); 0 without a sword.
    virtual bool IsFightLinked(TFElement*, TFElement* /*other*/) { return false; }
    virtual u16 GetThrustReach(TFElement*, u32 /*thrust*/) { return 0; }
    // What the routes and jump lines ask of the actor, or null while it has no such record.
    virtual const TFPassageUser* GetPassageUser(TFElement*) { return nullptr; }
    // 0 reachable, 1 not now, 2 never; the shot kind comes back through the second argument.
    virtual u32 CanReach(TFElement*, TFElement*, u32& shotKind)
    {
        shotKind = 0;
        return 1;
    }
    // How far the bow is drawn for a shot at the point: 75 at the bow's range, 0 without a bow.
    virtual u16 GetAimValue(TFElement*, const VXGeoPoint2D& /*point*/) { return 0; }
    // An NPC aimed at shows its gauges in the next frame.
    virtual void RequestGauges(TFElement*) {}
    // Whether the thrower's throw of the item kind (4 apple, 6 stone, 7 purse, 9 net, 11 wasp
    // nest) reaches the target, or the ground point when there is no target.
    virtual bool IsThrowInRange(TFElement*, u32 /*kind*/, const VXGeoVector3D& /*point*/, TFElement* /*target*/)
    {
        return true;
    }

    // --- Action slots of a PC ---
    virtual bool HasSlotOrder(TFElement*, u16 /*slot*/) { return false; }
    virtual void LaunchSlotOrder(TFElement*, u16 /*slot*/) {}
    virtual void ClearSlotOrder(TFElement*, u16 /*slot*/) {}
    virtual void RemovePreparedSlot(TFElement*, u16 /*slot*/) {}
    virtual void PendingToSelected(TFElement*) {}
    virtual void CommitSelectedAction(TFElement*) {}
    virtual void ClearFlaggedSlots(TFElement*) {}
    // Empties the PC's pending target list; true when it held nothing.
    virtual bool EmptyPendingTargets(TFElement*) { return true; }
    virtual void SetActionSlot(TFElement*, u16 /*slot*/, u16 /*prepareSlot*/, i32 /*titbit*/, TFElement* /*target*/,
                               u32 /*flag*/)
    {
    }
    // Stores a prepared order (the sequences the click would have launched) in a slot.
    virtual void SetSlotSequences(TFElement*, const TFControlOrder&, u16 /*slot*/, i32 /*titbit*/) {}
    // How far from its target a character plays an animation: from its feet to the animation's
    // hot spot in its present facing, whole units; 0 when it has no such animation.
    virtual float GetAnimationReach(TFElement*, u32 /*animation*/) { return 0.0f; }
    // The approach movement and the action on a target, or their prepared order.
    virtual void StartActionSequence(TFElement*, const TFControlStep&, bool /*run*/, float /*distance*/,
                                     u16 /*titbitParameter*/, u32 /*flags*/)
    {
    }

    // --- Elements ---
    virtual void Interact(TFElement*, const VXGeoPoint2D&, u32 /*flag*/, TFElement* /*actor*/) {}
    // The cursor that an element's interaction shows for an actor (or none).
    virtual u16 GetInteraction(TFElement*, TFElement*) { return 17; }

    // --- Sequences ---
    // Launches the order's sequence; false when a path movement in it cannot be built.
    virtual bool Launch(const TFControlOrder&) { return true; }
};
