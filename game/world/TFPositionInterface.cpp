/*
 * Keeps an actor's position in three linked forms (world, map and draw) and steers its facing,
 * arrival test and progress along a path. Setters store one form and mark the others stale through
 * positionFlags; the Validate functions convert from a form that is still valid when another is
 * wanted. Map and world differ by the height of the carrier's floor plane. Advance turns the
 * destination into directions and a target heading, which the Turn functions then approach in
 * sixteenths of a circle. RecordProgress feeds the blocked counter and avoidance radius that
 * IsDestinationReached uses to accept a looser arrival.
 */
#include "game/world/TFPositionInterface.h"

#include "VXLibNG/VXGeoPlane3D.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFSightObstacle.h"

#include <algorithm>
#include <cmath>

TFPositionInterface::TFPositionInterface(u32 kind) : ownerKind(kind)
{
    const TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
    groundMaterial = grid ? grid->GetDefaultMaterial() : 0;
}

// With b equal to 1 the height equation has no single solution and FloorHeight would divide by
// zero, so such a plane counts as no floor.
bool TFPositionInterface::IsFloorPlane(const VXGeoPlane3D* plane)
{
    return plane && plane->b != 1.0f;
}

float TFPositionInterface::FloorHeight(const VXGeoPlane3D* plane, float mapX, float mapY)
{
    if (!IsFloorPlane(plane))
        return 0.0f;
    // The plane gives z from world y, but world y is itself mapY + z, so z is solved for. With a =
    // 0, b = 0.5, c = 10 and mapY = 20, z = 20 / 0.5 = 40; world y is then 60, and 0.5 * 60 + 10
    // is 40 again.
    return (plane->a * mapX + plane->b * mapY + plane->c) / (1.0f - plane->b);
}

// ---- the three forms -----------------------------------------------------------------------

void TFPositionInterface::MapFromWorld()
{
    mapPoint = VXGeoPoint2D(worldPoint.x, worldPoint.y - worldPoint.z);
}

void TFPositionInterface::WorldFromMap()
{
    const float z = FloorHeight(carrierPlane, mapPoint.x, mapPoint.y);
    worldPoint = VXGeoVector3D(mapPoint.x, mapPoint.y + z, z);
}

void TFPositionInterface::BoxFromMap()
{
    boundingBox = footprint + VXGeoVector2D(mapPoint.x, mapPoint.y);
}

// Flooring loses the fraction: map x 10.7 with offset 3 draws at 7, and MapFromDraw gives back 10.
// That is why a valid map point is preferred to the draw origin as a source.
void TFPositionInterface::DrawFromMap()
{
    drawOrigin = VXGeoPoint2D(std::floor(mapPoint.x - drawOffset.x), std::floor(mapPoint.y - drawOffset.y));
}

void TFPositionInterface::MapFromDraw()
{
    mapPoint = VXGeoPoint2D(drawOrigin.x + drawOffset.x, drawOrigin.y + drawOffset.y);
}

void TFPositionInterface::Validate()
{
    if (positionFlags == kAllValid)
        return;
    if (positionFlags & kWorldValid)
    {
        MapFromWorld();
        BoxFromMap();
        DrawFromMap();
    }
    else if (positionFlags & kMapValid)
    {
        // The box needs no rebuilding here, because kMapValid covers the map point and the
        // bounding box together.
        DrawFromMap();
        WorldFromMap();
    }
    else if (positionFlags & kDrawValid)
    {
        MapFromDraw();
        BoxFromMap();
        WorldFromMap();
    }
    positionFlags = kAllValid;
}

void TFPositionInterface::ValidateBoundingBox()
{
    if (positionFlags & kMapValid)
        return;
    if (positionFlags & kDrawValid)
        MapFromDraw();
    else
        MapFromWorld();
    BoxFromMap();
    positionFlags |= kMapValid;
}

void TFPositionInterface::ValidateDrawOrigin()
{
    if (positionFlags & kDrawValid)
        return;
    if (positionFlags & kMapValid)
    {
        DrawFromMap();
        positionFlags |= kDrawValid;
        return;
    }
    MapFromWorld();
    BoxFromMap();
    DrawFromMap();
    positionFlags = kAllValid;
}

void TFPositionInterface::ValidateWorldPosition()
{
    if (positionFlags & kWorldValid)
        return;
    if (positionFlags & kMapValid)
    {
        WorldFromMap();
        positionFlags |= kWorldValid;
        return;
    }
    MapFromDraw();
    BoxFromMap();
    WorldFromMap();
    positionFlags = kAllValid;
}

// Assigns the flags instead of adding to them, since the world and draw forms still describe the
// old place. The box moves at once to keep the promise of kMapValid.
void TFPositionInterface::SetMapPoint(const VXGeoPoint2D& p)
{
    mapPoint = p;
    BoxFromMap();
    positionFlags = kMapValid;
}

void TFPositionInterface::SetWorldPoint(const VXGeoVector3D& p)
{
    worldPoint = p;
    positionFlags = kWorldValid;
}

// Being const, this copies mapPoint as it stands; after SetWorldPoint the map form has to be
// validated first.
void TFPositionInterface::GetLocation(TFMapLocation& out) const
{
    out.x = mapPoint.x;
    out.y = mapPoint.y;
    out.sector = sector;
    out.layer = layer;
}

// ---- carrier -------------------------------------------------------------------------------

void TFPositionInterface::SetCarrier(TFSightObstacle* floor)
{
    // The map point stays put while the height under it changes, so only the world forms go stale.
    // The map or draw form must be valid beforehand, as nothing is converted here. carrierPlane
    // points into the obstacle, which must outlive its use as carrier.
    carrier = floor;
    carrierPlane = floor ? &floor->topPlane : nullptr;
    positionFlags &= ~static_cast<u32>(kWorldValid);
    directionFlags &= ~static_cast<u32>(kWorldDirectionValid);
}

void TFPositionInterface::SetCarrierAndGround(TFSightObstacle* floor)
{
    SetCarrier(floor);
    if (floor)
    {
        groundMaterial = floor->material;
        return;
    }
    TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
    groundMaterial = grid ? grid->GetMaterialAt(mapPoint, layer) : 0;
}

// ---- direction and turning -----------------------------------------------------------------

void TFPositionInterface::Advance(bool turn)
{
    if (directionFlags == 7)
        return;
    bool shortVector = false;
    if (directionFlags & kWorldDirectionValid)
        mapDirection = VXGeoVector2D(worldDirection.x, worldDirection.y - worldDirection.z);
    else
    {
        if (!(directionFlags & kMapDirectionValid))
        {
            mapDirection = VXGeoVector2D(destination.x - mapPoint.x, destination.y - mapPoint.y);
            // With less than a unit left on both axes the heading is mostly noise, so
            // targetDirection is left alone below.
            shortVector = std::max(std::fabs(mapDirection.x), std::fabs(mapDirection.y)) < 1.0f;
            if (mapDirection.x != 0.0f || mapDirection.y != 0.0f)
                mapDirection.Normalize(1.0f);
        }
        if (mapDirection.x != 0.0f || mapDirection.y != 0.0f)
        {
            // A direction is a difference of two points, so the plane's c cancels out. With a = 0
            // and b = 0.5, map direction (0, 1) gives z = 1 and world direction (0, 2, 1).
            const float z = carrierPlane && IsFloorPlane(carrierPlane)
                                ? (carrierPlane->a * mapDirection.x + carrierPlane->b * mapDirection.y) /
                                      (1.0f - carrierPlane->b)
                                : 0.0f;
            worldDirection = VXGeoVector3D(mapDirection.x, z + mapDirection.y, z);
        }
    }
    if (turn && !shortVector)
    {
        u16 target = VXGeoVector2D(worldDirection.x, worldDirection.y).GetDirection16(1.0f);
        // Flipping bit 8 is half a circle of 16: 3 becomes 11 and 11 becomes 3, so the actor faces
        // away from its movement.
        if (backwards)
            target ^= 8;
        targetDirection = target;
    }
    directionFlags = 7;
}

void TFPositionInterface::Turn(int step)
{
    direction = static_cast<u16>((direction + 16 + step) & 15);
}

bool TFPositionInterface::TurnTowardTarget()
{
    if (extracting)
        return TurnSmoothlyTowardTarget();
    // Steps upward to the target, 0 to 15, across the wrap: from 14 to 1 is 3. From 8 on, going
    // down is as short or shorter.
    const int d = (targetDirection - direction + 16) & 15;
    if (d == 0)
        return false;
    Turn(d >= 8 ? -1 : 1);
    return true;
}

// Turns only after two calls have built up the counter on one side, then on each further call. A
// target that changes side first resets the counter to 0, which delays the reversal. True means
// not yet aligned, even if no step was taken.
bool TFPositionInterface::TurnSmoothlyTowardTarget()
{
    const int d = (targetDirection - direction + 16) & 15;
    if (d == 0)
        return false;
    if (d >= 8)
    {
        if (turnHysteresis <= -2)
            Turn(-1);
        else
            turnHysteresis = turnHysteresis >= 1 ? 0 : static_cast<i8>(turnHysteresis - 1);
    }
    else
    {
        if (turnHysteresis >= 2)
            Turn(1);
        else
            turnHysteresis = turnHysteresis <= -1 ? 0 : static_cast<i8>(turnHysteresis + 1);
    }
    return true;
}

bool TFPositionInterface::TurnFastTowardTarget()
{
    const int d = (targetDirection - direction + 16) & 15;
    if (d == 0)
        return false;
    // Double steps, but a single one at distance 1, which would otherwise overshoot and swing back
    // and forth.
    Turn(d == 1 ? 1 : d <= 7 ? 2 : d <= 14 ? -2 : -1);
    return true;
}

bool TFPositionInterface::TurnSlowlyTowardTarget(u8 delay)
{
    // The wait runs off before alignment is looked at, so this can return true while already
    // facing the target. A delay of 2 gives one step every three calls.
    if (turnDelay > 0)
    {
        --turnDelay;
        return true;
    }
    const int d = (targetDirection - direction + 16) & 15;
    if (d == 0)
        return false;
    turnDelay = delay;
    Turn(d >= 8 ? -1 : 1);
    return true;
}

// ---- arrival and progress ------------------------------------------------------------------

bool TFPositionInterface::IsDestinationReached()
{
    const VXGeoVector2D difference(destination.x - mapPoint.x, destination.y - mapPoint.y);
    auto alongTrack = [&] {
        const float dy = scaledApproach ? difference.y * kInverseIsometricFactor : difference.y;
        // Measures what remains along the walking direction, so a walker that has passed the
        // destination gets a negative value and still counts as arrived.
        return mapDirection.x * difference.x + mapDirection.y * dy <= stopRadius;
    };
    if (!extracting)
        return alongTrack();
    if (hasNextPoint)
    {
        // Pushed out of the way, the walker has arrived once it can walk straight on to the
        // point after this one.
        TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
        return !grid || grid->IsCorridorFree(mapPoint, nextPoint, layer, VXGeoVector2D(footprint.max.x, footprint.max.y));
    }
    if (blockedCounter > 0)
    {
        const float reach = std::max(std::fabs(difference.x), std::fabs(difference.y));
        // A blocked walker may stop near the one it follows: radii of 12 and 8 accept anything
        // under 30 units on the larger axis.
        if (followedPosition && followedPosition->ownerKind != 259 &&
            reach < followedPosition->avoidanceRadius + avoidanceRadius + 10.0f)
            return true;
        return reach < 10.0f;
    }
    return alongTrack();
}

void TFPositionInterface::ResetProgress()
{
    progressBox.Invalidate();
    blockedCounter = 0;
    avoidanceRadius = initialAvoidanceRadius;
}

bool TFPositionInterface::RecordProgress(const VXGeoPoint2D& p)
{
    // The box covers the places visited since the last reset, so pacing back and forth inside it
    // counts as blocked, as does moving less than about half a unit.
    if (!progressBox.IsValid() || !progressBox.Contains(p))
    {
        const VXGeoPoint2D a(p.x - 0.49f, p.y - 0.49f), b(p.x + 0.49f, p.y + 0.49f);
        if (progressBox.IsValid())
        {
            progressBox.AddPoint(a);
            progressBox.AddPoint(b);
        }
        else
            progressBox = VXGeoBoundingBox2D(a, b);
        blockedCounter = 0;
        avoidanceRadius = initialAvoidanceRadius;
        return true;
    }
    ++blockedCounter;
    // Shrinks with each blocked call, which also tightens the arrival distance to a followed
    // actor.
    if (avoidanceRadius > 1.0f)
        avoidanceRadius -= 0.2f;
    return false;
}

void TFPositionInterface::SetVelocity(float step, u16 frames)
{
    // Zero frames gives no velocity instead of a division by zero. worldDirection is used as it
    // stands, so Advance has to come first.
    const float f = frames ? step / frames : 0.0f;
    velocity = VXGeoVector3D(worldDirection.x * f, worldDirection.y * f, worldDirection.z * f);
}

void TFPositionInterface::SetFollowed(TFElement* element, const TFPositionInterface* position)
{
    followed = element;
    // Only the pointer is kept and IsDestinationReached reads through it later, so it must stay
    // valid until replaced or set to null.
    followedPosition = position;
}
