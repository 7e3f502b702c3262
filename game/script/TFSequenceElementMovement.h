#pragma once

#include "game/script/TFSequenceElement.h"
#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoPoint2D.h"

#include <memory>

class TFLine;
class TFPassage;
class TFSector;

// Walk styles the sequences themselves change.
enum TFWalkStyle : u32
{
    WalkStyleWalk = 6,
    WalkStyleRun = 10,
    WalkStyleCrouched = 16,
    WalkStyleCarryWalk = 303,
    WalkStyleCarryRun = 304,
    WalkStyleCarry = 305,
};

// Movement flag bits.
enum TFMovementFlags : u32
{
    MoveDirectA = 0x1,           // not planned through the pathfinder
    MoveDirect = 0x2,            // not planned, and nothing cancels it
    MoveSeekTurnedWalk = 0x4,
    MoveNoEndTransition = 0x40,
    MoveBox = 0x80,
    MoveBeforeJump = 0x800,
    MoveRunStopAlt = 0x1000,
    MoveRunning = 0x8000,
    MoveScaledTransitions = 0x10000,
};

class TFSequence;

// One leg of a walk: where to (a point, a box or an element), how, how close, through which
// passage, and the transitions at its start and end.
class TFSequenceElementMovement : public TFSequenceElement
{
    template <class> friend struct TFSavedMembersProbe;

public:
    TFSequenceElementMovement(u16 level, u32 actionCode, TFElement* owner);
    // The common walk.
    TFSequenceElementMovement(u16 level, u32 actionCode, TFElement* owner, u32 walkStyle,
                              const VXGeoPoint2D& destination, TFElement* approach, float stopDistance, u32 flags);
    // A box walk: to the centre of the box of a map object.
    TFSequenceElementMovement(u16 level, u32 actionCode, TFElement* owner, u32 walkStyle,
                              const VXGeoBoundingBox2D& box, TFLine* boxObject, float stopDistance, u32 flags);
    // A seek without a point.
    TFSequenceElementMovement(u16 level, u32 actionCode, TFElement* owner, u32 walkStyle, TFElement* approach,
                              float stopDistance, u32 flags);
    TFSequenceElementMovement(u16 level, u32 actionCode, TFElement* owner, u32 walkStyle,
                              const VXGeoPoint2D& destination, TFSector* sector, u16 layer, float stopDistance,
                              u32 flags);
    // Checkpoints (code 2) and lifts (169).
    TFSequenceElementMovement(u16 level, u32 actionCode, TFElement* owner, TFSector* sector,
                              const VXGeoPoint2D& point, TFElement* approach, float stopDistance, u32 flags);
    // Moves inside buildings (code 25).
    TFSequenceElementMovement(u16 level, u32 actionCode, TFElement* owner, const VXGeoPoint2D& point,
                              TFSector* sector, u16 direction, u32 flags);
    // Passing a passage (code 19); the passage is set afterwards.
    TFSequenceElementMovement(u16 level, u32 actionCode, TFElement* owner, u32 walkStyle, u32 flags);
    TFSequenceElementMovement();
    ~TFSequenceElementMovement() override;

    TFSequenceElement* Clone() const override;
    bool Serialize(VXFile& file, bool withLinks) override;
    void SetState(u32 newState, u8 cascade) override;
    void Cancel(u32 threshold) override;
    void SwitchToWalk() override;
    void SwitchToRun() override;
    void StandUp() override;
    void Crouch() override;
    void SetMoveStyle(u32 style) override;
    float GetSpeedFactor() const override { return speedFactor; }

    // Turns the first `length` units of the walk (orders of walkCode) into newCode.
    void InsertStartTransition(u32 newCode, u32 walkCode, float length, const VXGeoPoint2D& start);
    // Turns the last `length` + stopDistance units into newCode.
    void InsertEndTransition(u32 newCode, u32 walkCode, float length, const VXGeoPoint2D& end);
    bool IsFollowedByMovement() const;
    void MergeDuplicateOrders();
    // Shortens a running walk to its stopping step, or cancels it when it cannot stop softly.
    void StopSoon();
    void LeavePathQueue();

    TFSequenceElement* linkedElement = nullptr;
    // What the walk launches on arrival.
    std::unique_ptr<TFSequence> heldSequence;
    VXGeoPoint2D destination;
    u16 destinationLayer = 0;
    TFSector* destinationSector = nullptr;
    TFPassage* passage = nullptr;
    TFLine* destinationBox = nullptr;
    TFElement* approachElement = nullptr;
    u32 flags = 0;
    float stopDistance = 0.0f;
    u16 direction = 0;
    u32 walkStyle = 0;
    float speedFactor = 1.0f;

private:
    // Renames the orders of the listed codes (not while the element is new).
    void RenameOrders(std::initializer_list<u32> from, u32 to);
};
