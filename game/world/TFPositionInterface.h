#pragma once

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoVector2D.h"
#include "VXLibNG/VXGeoVector3D.h"
#include "game/world/TFMapLocation.h"

#include <vector>

class TFElement;
class TFSector;
class TFSightObstacle;
class TFPassage;
class VXGeoPlane3D;
class TFObstacleLine;
class TFMotionEdgeLine;
class TFPositionInterfaceHost;
struct TFMobileObstacles;
template <typename T> class TFIndexedList;

// Where an element stands, faces and heads. The position is kept in three forms derived from one
// another on demand: the world point (x, y, height z), the map point (x, y - z: the ground point
// as drawn) and the whole-number draw origin. A writer of one form marks the others stale
// (position flags); the Validate operations rebuild them. Facing is one of 16 directions.
class TFPositionInterface
{
public:
    enum PositionFlags : u32
    {
        kWorldValid = 0x1,
        kMapValid = 0x2, // map point and bounding box
        kDrawValid = 0x4,
        kAllValid = 7,
    };
    enum DirectionFlags : u32
    {
        kMapDirectionValid = 0x1,
        kWorldDirectionValid = 0x2,
    };
    // Map y distances are ground distances times this factor.
    static constexpr float kIsometricFactor = 0.57357645f;
    static constexpr float kInverseIsometricFactor = 1.7434468f;

    explicit TFPositionInterface(u32 ownerKind);

    void Validate();
    void ValidateBoundingBox();
    void ValidateDrawOrigin();
    void ValidateWorldPosition();

    // Writers: each sets its form and marks the others stale.
    void SetMapPoint(const VXGeoPoint2D& p);
    void SetWorldPoint(const VXGeoVector3D& p);

    const VXGeoBoundingBox2D& GetFootprint(u32 /*sizeClass*/) const { return footprint; }
    const VXGeoBoundingBox2D& GetBoundingBox() const { return boundingBox; }
    void GetLocation(TFMapLocation& out) const;
    u16 GetMovementClass(u32 /*actionCode*/) const { return movementClass; }

    // Puts the element on a floor obstacle (or on the ground with null).
    void SetCarrier(TFSightObstacle* floor);
    // The same, and takes the ground material of the floor, or of the material sector under the
    // map point on the element's layer, or the grid's default.
    void SetCarrierAndGround(TFSightObstacle* floor);

    // Brings the direction vectors up to date toward the destination; with turn, the target
    // direction follows them.
    void Advance(bool turn);
    // One turning step toward the target direction; true while turning goes on.
    bool TurnTowardTarget();
    bool TurnSmoothlyTowardTarget();
    bool TurnFastTowardTarget();
    bool TurnSlowlyTowardTarget(u8 delay);

    // The arrival test of a moving animation.
    bool IsDestinationReached();

    void ResetProgress();
    bool RecordProgress(const VXGeoPoint2D& p);
    bool HasStalled() const { return blockedCounter > 50; }
    void SetVelocity(float step, u16 frames);

    // One step of `step` along the map direction, steering around other elements, moving
    // scenery and the map's obstacles, or extracting the element when it cannot progress
    // (TFPositionInterfaceMove.cpp). blocked becomes 1 when moving scenery stands in the way.
    // False only for a plain straight step; the owner is the element that carries this interface.
    bool Update(const TFElement* owner, float step, u8& blocked, bool backwards);
    // An obstacle and how far it stays clear of the move.
    template <typename T> struct Ranked
    {
        T* obstacle;
        float clearance;
    };
    // Clearances of the obstacles beside the move from the map point to the candidate; drops
    // those the move cannot touch and sorts the rest, smallest clearance first (stable).
    void RankObstacles(const VXGeoPoint2D& candidate, std::vector<Ranked<TFObstacleLine>>& posts,
                       std::vector<Ranked<TFMotionEdgeLine>>& walls) const;
    // True when moving scenery blocks the move (it becomes the blocking element).
    bool FindBlockingMobile(const VXGeoPoint2D& from, const VXGeoPoint2D& to,
                            TFIndexedList<TFMobileObstacles*>& mobiles);

    // The last resort of a step that made no progress: straight at the destination with a
    // slimmer body and shorter steps, else pushed out of the map's lines.
    // Step lengths step, 0.8 step, ... above 0.1 are tried; at the destination only the push.
    void Extract(float step);
    // The level's elements as the movement step sees them; null restores an empty level.
    static void SetHost(TFPositionInterfaceHost* host);
    static TFPositionInterfaceHost& GetHost();

    // The element the movement approaches, with its position interface (kind and radius).
    void SetFollowed(TFElement* element, const TFPositionInterface* position);

    // Height of the carrier plane at a map point, z = (a x + b y + c) / (1 - b); 0 without a
    // carrier, and 0 when b = 1 (a plane parallel to the view direction has no floor point).
    static float FloorHeight(const VXGeoPlane3D* plane, float mapX, float mapY);
    // A plane that gives map points a height (b != 1).
    static bool IsFloorPlane(const VXGeoPlane3D* plane);

    u32 ownerKind;
    u32 positionFlags = 0;
    u32 directionFlags = 0;
    VXGeoVector3D worldPoint;
    VXGeoPoint2D drawOrigin;
    VXGeoPoint2D mapPoint;
    VXGeoVector3D spritePoint3D;
    VXGeoPoint2D spritePointA;
    VXGeoPoint2D spritePointB;
    VXGeoPoint2D destination;
    VXGeoPoint2D nextPoint;
    VXGeoVector3D spriteVector3D;
    VXGeoVector3D worldDirection;
    VXGeoVector2D mapDirection;
    u8 backwards = 0;
    float stopRadius = 0.0f;
    u8 scaledApproach = 0;
    VXGeoVector2D drawOffset;
    u32 sizeClass = 1;
    u32 secondClass = 1;
    u16 movementClass = 65535;
    u16 movementCompanion = 65535;
    VXGeoBoundingBox2D footprint;
    VXGeoBoundingBox2D secondBox;
    u8 flag24 = 0;
    VXGeoBoundingBox2D boundingBox;
    u16 direction = 0;
    u16 targetDirection = 0;
    u8 turnDelay = 2;
    i8 turnHysteresis = 0;
    u16 layer = 65535;
    TFSector* sector = nullptr;
    u16 field32 = 0;
    TFSector* secondSector = nullptr;
    TFSightObstacle* carrier = nullptr;
    const VXGeoPlane3D* carrierPlane = nullptr;
    TFPassage* door = nullptr;
    u8 flag37 = 0;
    u32 groundMaterial = 0;
    u8 hasNextPoint = 0;
    u8 antiCollision = 1;
    u8 extracting = 0;
    u16 blockedCounter = 0;
    VXGeoBoundingBox2D progressBox;
    float avoidanceRadius = 4.0f;
    float initialAvoidanceRadius = 4.0f;
    TFElement* followed = nullptr;
    const TFPositionInterface* followedPosition = nullptr;
    u8 flag47 = 0;
    VXGeoVector2D vector48;
    const TFElement* blocking = nullptr;
    VXGeoVector3D velocity;

private:
    void MapFromWorld();
    void WorldFromMap();
    void BoxFromMap();
    void DrawFromMap();
    void MapFromDraw();
    void Turn(int step);
    // The kind the static repulsive points know the owner by: 12, 20, 4 or 0.
    u32 BlockerKind() const;
};
