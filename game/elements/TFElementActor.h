#pragma once

#include "game/elements/TFDoorCrossing.h"
#include "game/elements/TFDoorOrder.h"
#include "game/elements/TFElement.h"
#include "game/script/TFActorScriptProxy.h"
#include "game/script/TFVirtualMachine.h"

#include "VXLibNG/VXGeoPoint2D.h"

#include <memory>
#include <string>
#include <vector>

class TFDoor;
class TFOrder;
class TFSector;
class TFSeekPoint;
class TFSequence;
class TFSequenceElement;
class TFSequenceElementMovement;
class VXGeoPlane3D;

// Decisions of the priority arbitration between an actor's running element and an offered one.
enum TFPriorityDecision : u32
{
    PriorityRefuse = 0,
    PriorityQueue = 1,
    PriorityInterrupt = 2,
    PriorityReplace = 3,
};

// What an action-state step answers for the running order.
enum TFOrderStatus : u32
{
    OrderFinished = 0,
    OrderRunning = 2,
    OrderAdvance = 3,
    OrderStop = 4,
    OrderUnchanged = 5,
};

// The base of every character: it takes the sequence elements offered to it by priority, turns
// their action codes into orders (ExecuteAction) and plays the orders one by one through its
// action-state machine (UpdateActionState), keeps its posture and action state, pursues and
// walks, and saves all of it. The character classes answer their own codes and hand the rest here.
class TFElementActor : public TFElement
{
    template <class> friend struct TFSavedMembersProbe;

public:
    explicit TFElementActor(u32 kindWord, u8 blipFlag = 0);
    ~TFElementActor() override;

    // --- Element operations ---
    void GetMotionVector(VXGeoVector2D& out) override;
    TFElementSignal* GetInteraction(TFElement*) override { return nullptr; }
    bool Interact(const VXGeoPoint2D&, u32, TFElement*) override { return false; }
    bool Update() override;
    bool Serialize(VXFile& file) override;
    void OnElementEnded(TFSequenceElement* element) override;
    bool StartSequenceElement(TFSequenceElement* element) override;
    void ProcessSendMessage(TFSequenceElement* element) override;

    // --- Actor operations ---
    virtual bool QueryActorReserved() { return false; }
    virtual void OnActorReservedA(u32) {}
    virtual void OnActorReservedB(u32) {}
    virtual bool IsMoving();
    // Turns the element's action code (or codeOverride when not 0) into orders.
    virtual void ExecuteAction(TFSequenceElement* element, u32 codeOverride);
    virtual void GetActionFlags(TFSequenceElement* element, u32& allowedStates, u32& postureNeeds, u32& stateNeeds);
    virtual bool PrepareFromActionState(u32 allowedStates, TFSequenceElement* element);
    virtual bool PreparePosture(u32 postureNeeds, TFSequenceElement* element);
    virtual bool PrepareActionState(u32 stateNeeds, TFSequenceElement* element);
    // One step of the running order; answers a TFOrderStatus.
    virtual u32 UpdateActionState(TFOrder* order);
    virtual void OnMovementEvent(TFSequenceElementMovement* element);
    virtual u32 GetActionPriority(TFSequenceElement* element);
    virtual void FinishMovement(TFSequenceElementMovement* element);
    // A box walk's waypoints near its end that a straight way to the end makes needless go.
    void ShortenRouteTail(TFSequenceElementMovement* walk);
    virtual void OnSpeechEnded(u16) {}
    virtual void SetSector(u16 newLayer, TFSector* sector);
    // Borne by another human: his own steps cross no bonds, his bearer's do.
    virtual bool IsCarriedByHuman() const { return false; }
    virtual void DrawSightCone(VXSurfaceId, float, const VXGeoBoundingBox2D&, u32) {}

    void LaunchIdleElement();
    void Hold();
    // Cancels the running element (not the idle one) and its waiting chain, then every pending
    // element of the actor, from the given priority up.
    void CancelActions(u32 minPriority);
    void InterruptCurrentAction();
    void Crouch();
    void StandUp();
    void SetActionState(u32 state) { actionState = state; }
    u32 GetActionState() const { return actionState; }
    // A bow drawn or held ready: action states 4 to 6 (the body posture stays upright).
    static bool IsAimingState(u32 state) { return state >= 4 && state <= 6; }
    void SetPostureAndActionState(u32 newPosture, u32 state);
    // The unit vector of the facing direction, its y foreshortened as on the map.
    void GetFacingVector(VXGeoVector2D& out) const;
    u32 GetCurrentActionCode() const;
    bool IsIncapacitated() const;
    bool IsCrossingDoor() const;
    static void SetPositionInterfacePoint(TFPositionInterface& placement, const VXGeoPoint2D& point);
    bool BindScript(const std::string& className);
    // Scripts are on and the actor's class is bound: its script may be called.
    bool IsScriptCallable() const;
    // The script's verdict on an AI event (0 refuses it), asked with the actor as the current
    // script actor; only for a callable script.
    u32 AskScriptFilter(u32 parameter, u32 code);
    // The orders that take an actor through a door, a building's door or a lift's door, as
    // CrossPassage puts them on the walk.
    static std::vector<TFDoorOrder> DoorOrders(const TFDoorCrossing& crossing);
    void UpdateScriptZones();
    void DamageActorsInArc(TFElement* source);
    float GetGroundHeight();
    // The distance from the map point to the outline of groundArea, map y differences stretched
    // to ground units (by 1.7434468); 0 without an area. Kept until the actor moves.
    float GetAreaDistance();
    void RestartWalk();
    // The seek point nearest to the point (by the larger of |dx| and |dy|, below 10 and within
    // the limit) in the actor's sector; with none, the same within 10000.
    TFSeekPoint* FindNearestSeekPoint(const VXGeoPoint2D& point, u16 limit);
    // 0 refuse, 1 queue, 2 interrupt, 3 replace (TFPriorityDecision).
    static u32 ComparePriorities(TFSequenceElement* current, TFSequenceElement* offered);
    static u32 ComparePriorities(u32 currentPriority, u32 offeredPriority);

    // --- Actions ---
    void Pursue(TFElement* target, u32 walkStyle);
    void MoveToPoint(const VXGeoPoint2D& point, u32 walkStyle);
    bool ArriveAtPursuit();
    VXGeoPoint2D GetPostureExtent(u32 forPosture) const;

    // --- Action-state machine ---
    u32 PlayActionAnimation(TFOrder* order, TFOrder* next, u32 animation, u32 mode);
    void NormaliseActionState(bool slowDown, bool fast);
    static TFOrder* GetSecondOrder(TFSequenceElement* element);
    // Ends a door step: the actor leaves the door for the sector on the far side.
    void LeavePassage(TFDoor* door, u8 side);

    // --- Fields ---
    TFVirtualMachine machine;
    TFActorScriptProxy actorProxy;
    TFActorScriptProxy* scriptProxy = nullptr; // set once a script class is bound
    u32 reportedOrderCode = 291;
    // Set by a script's Freeze: the running order neither plays nor ends (saved with the actor).
    u8 freezeFlag = 0;
    u32 lastOrderSerial = 0xFFFFFFFFu;
    // Set while the actor lies by a door in use (kept by the engine's lying-body bookkeeping);
    // the walkers pass through such an actor.
    u8 inDoorway = 0;
    u8 stateByteC = 0;
    TFElement* auxElement = nullptr;
    TFSector* groundArea = nullptr;
    float groundHeight = 0.0f;
    VXGeoPoint2D groundHeightPoint{19841984.0f, 19841984.0f};
    float areaDistance = 0.0f;
    const TFSector* areaDistanceArea = nullptr;
    VXGeoPoint2D areaDistancePoint{19841984.0f, 19841984.0f};
    TFSequenceElement* currentElement = nullptr;
    TFOrder* currentOrder = nullptr;
    TFSequenceElement* idleElement = nullptr;
    // The element whose end the actor is hearing of (set only during that call).
    TFSequenceElement* endingElement = nullptr;
    u8 elementJustStarted = 0;
    u32 orderStatus = 0;
    // The actor's own word (TFActionState: aiming, fighting, helping ...), which scripts read and
    // set as the action state. Rules that speak of an actor's posture word (bow drawn 4-6, helping
    // 12-14, listening 17) mean this word; a sprite's action state is TFElement::posture.
    u32 actionState = 0;
    u8 newOrder = 1;
    u8 held = 0;
    u32 waitCounter = 0;
    TFElement* pursuitTarget = nullptr;
    VXGeoPoint2D targetPoint;
    std::unique_ptr<TFSequence> pendingSequence;
    float arrivalDistance = 0.0f;
    u8 stateByteD = 0;
    u8 moveToPoint = 0;
    TFSector* moveSector = nullptr;
    u16 moveLayer = 0;
    u8 stateByteE = 0, stateByteF = 0;
    TFElement* linkedElement = nullptr;
    VXGeoPoint2D auxPoint;
    std::vector<VXGeoPoint2D> pathPoints;
    u32 pathCursor = 0;
    u8 pathChanged = 0;
    u8 passageSide = 0;
    u8 scriptBound = 0;
    std::string scriptClassName;
    // Where the actor stood before this tick's step (the bond crossings are tested along it).
    VXGeoVector3D previousWorldPoint;
    VXGeoPoint2D previousMapPoint;
    // The side of the door the actor started its crossing from (0 sector A, 1 sector B).
    u8 doorSide = 0;
    // Set when a patch closed the ground under the actor and sent it away.
    u8 evicted = 0;

protected:
    TFSequenceManager* Manager() const;
    static TFSequenceElementMovement* AsMovement(TFSequenceElement* element);
    // Appends an order of the code to the element; null for the empty code (nothing added).
    static TFOrder* AddOrderTo(TFSequenceElement* element, u32 code);
    static void AddTransition(TFSequenceElement* element, u32 code) { AddOrderTo(element, code); }
    // Done ends quietly; stopped and cancelled end the levels after the element's own too.
    static void EndElement(TFSequenceElement* element, u32 state);
    u16 DirectionTo(const VXGeoPoint2D& point) const;
    float AnimationAttribute(u32 animation) const;
    void PostMessengerCommand(u32 command);
    bool InAnimationLockedSector() const;
    void ReportActionChange();
    // The movement target follows the actor: where its walk heads while it walks, where it
    // stands otherwise (what the rest and the robbing tests compare against).
    void FollowMoveTarget();
    // The script part (TFElementActorScript.cpp): the code-15 message to the actor's script, and
    // the record's class name and variables.
    void DeliverScriptMessage(TFSequenceElement* element);
    bool SerializeScript(VXFile& file);
    // Bonds and patch trigger outlines the last step crossed.
    void CheckBondCrossings();
    // The bonds one step crossed, doubles dropped, crossed in chain order from the actor's floor.
    void CrossBonds(std::vector<class TFBondLine*>& bonds);
    void CrossPatchEdge(class TFPatch& patch, const VXGeoPoint2D& at);
    void ChangeStance(bool crouch);
    bool BindClass(const std::string& className);
    void AddIdleOrder(TFSequenceElement* element);
    void CheckCheckpoint(TFSequenceElement* element);
    void ExecuteMovement(TFSequenceElementMovement* walk, u32 code);
    void CrossPassage(TFSequenceElementMovement* walk);
    void Beam(const VXGeoPoint2D& point);
    // Plays: an animation in place, a moving animation toward the order's point (the sprite
    // steps it by its frames' strides, scaled by the speed factor; the next order is its
    // look-ahead), the tracked form (through PlayActionAnimation for planned walks) and the
    // direct form.
    u32 PlayInPlace(TFOrder* order, u32 animation, u32 mode);
    u32 PlayMoving(TFOrder* order, TFOrder* next, u32 animation, u32 mode, float speed);
    // Door and lift steps: the face-travel rule of riders, the snap to the building's or lift's
    // own end of the door, standing on the floor at a door end, and the wait to board (order 293
    // and the lift element 169).
    void LiftFacing(TFOrder* order);
    void SnapToOwnerEnd();
    void StandAtDoorEnd(bool ownerEnd);
    u32 WaitForLift();
    u32 PlayTracked(TFOrder* order, u32 animation, u32 mode, bool elementSpeed);
    u32 PlayDirect(TFOrder* order, u32 animation, u32 mode, bool elementSpeed);
    void FaceDoor();
    void SnapToDoorPoint();
    // The walk style of the running movement (6 when the running element is no movement).
    u32 RunningWalkStyle() const;
};
