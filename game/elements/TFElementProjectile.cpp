/*
 * Works out a flying item's whole path in advance and then replays it tick by tick. Launch steps a
 * position and velocity under the item kind's gravity, traces each step against the level grid and
 * stores the results as flight points, each with a duration in ticks. Update uses up those points
 * from the front, moves the placement by a per-tick velocity and compares the last tick's movement
 * with blockers, characters and targets. When the points run out, the projectile splashes,
 * vanishes over a drop or lands. ComputeTrajectory fills the same list for a preview arc, so a
 * preview and a real flight replace each other's points. Serialize stores the points still to be
 * flown, so a loaded flight continues where it stopped.
 */
#include "game/elements/TFElementProjectile.h"

#include "game/campaign/TFArchiveVersion.h"
#include "game/campaign/TFSaveFields.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/characters/TFOrder.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFElementObjectTemplate.h"
#include "game/elements/TFElementTarget.h"
#include "game/elements/TFOrderCode.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceManager.h"
#include "game/sound/TFSound.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorKind.h"
#include "game/world/TFSectorText.h"
#include "game/world/TFSightObstacle.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXGeoVector2D.h"
#include "VXLibNG/VXSerialize.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kYScale = TFPositionInterface::kIsometricFactor;
constexpr float kYStretch = TFPositionInterface::kInverseIsometricFactor;
constexpr u32 kSightMask = 3;
// Flight points a savegame may hold: a full flight and the point over a drop's edge.
constexpr u32 kMaxSavedFlightPoints = TFElementProjectile::kMaxFlightPoints + 1;

VXGeoVector3D Scaled(const VXGeoVector3D& v, float f)
{
    return VXGeoVector3D(v.x * f, v.y * f, v.z * f);
}

float Length(const VXGeoVector3D& v)
{
    return static_cast<float>(std::sqrt(v.Dot(v)));
}

bool IsFinite(const VXGeoVector3D& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// World y includes the height, so the ground position on the map is y minus z: the world point
// (100, 250, 50) lies at (100, 200). Code that goes back from map to world must add the height to
// y again, as Land and DropToSectorEdge do.
VXGeoPoint2D Projected(const VXGeoVector3D& v)
{
    return VXGeoPoint2D(v.x, v.y - v.z);
}

bool ProjectileFailed(VXFile& file)
{
    return TFSaveFields(file).Failed("projectile");
}

// A point of a flight read from a savegame: finite, its ground point on the map.
bool FlightPointOnMap(const char* field, const VXGeoVector3D& point)
{
    // The height is tested first because the map y is derived from it, in the same way as in
    // Projected.
    return TFSaveFields::CheckFinite(field, point.z) &&
           TFSaveFields::CheckMapPoint(field, point.x, point.y - point.z);
}

// The flight parameters of an item kind: gravity per step, bounces, vertical restitution and
// friction of a bounce.
struct FlightKind
{
    float gravity = -0.801f;
    bool bounces = false;
    float restitution = 1.0f;
    float friction = 1.0f;
};

FlightKind FlightKindOf(u32 item, bool flatShot)
{
    // Launch adds twice the gravity to the vertical speed at each step, so an apple loses 12.816
    // per step. The two factors matter just for the bouncing kinds; the others end at their first
    // contact.
    switch (item)
    {
    case TFElementProjectile::ItemApple: return {-6.408f, false, 1.0f, 1.0f};
    // A flat shot falls with a ninth of the normal arrow gravity, which keeps its path nearly
    // straight.
    case TFElementProjectile::ItemArrow: return {flatShot ? -0.801f : -7.209f, false, 1.0f, 1.0f};
    case TFElementProjectile::ItemPurse: return {-1.602f, false, 1.0f, 1.0f};
    case TFElementProjectile::ItemNet: return {-4.806f, true, 0.1f, 0.1f};
    case TFElementProjectile::ItemNest: return {-4.005f, true, 0.33f, 0.3f};
    default: return {-0.801f, false, 1.0f, 1.0f}; // stone, coin
    }
}

// Perpendicular distance of a point from the line through a along the unit vector u, and the
// perpendicular vector itself.
float PerpendicularDistance(const VXGeoVector3D& a, const VXGeoVector3D& u, const VXGeoVector3D& point,
                            VXGeoVector3D& perpendicular)
{
    // Removing the part of d that runs along u leaves the perpendicular. With a at the origin, u =
    // (1, 0, 0) and the point (5, 3, 4) it is (0, 3, 4), so the distance is 5. This holds only for
    // a u of length one. The line has no ends, so callers need their own test of how far along it
    // the point lies.
    const VXGeoVector3D d = point - a;
    perpendicular = d - Scaled(u, static_cast<float>(d.Dot(u)));
    return Length(perpendicular);
}

bool IsSkippedPosture(u32 posture)
{
    // FindHitCharacter passes over characters in these postures, so a projectile flies on through
    // them.
    switch (posture)
    {
    case PostureKnockedOut:
    case PostureCarried:
    case PostureDead:
    case PostureDeadPutDown:
    case PostureInNet:
    case PostureHeldDown:
    case PostureHidingLow:
        return true;
    default: return false;
    }
}

bool InBlockingState(const TFElementActorHuman* human)
{
    // Both ends of the range count. FindBlockingCharacter accepts only characters in these states,
    // while FindHitCharacter uses the same test to let one player character's shot pass another
    // who is in them.
    const u32 s = human->GetActionState();
    return s >= 12 && s <= 14;
}
} // namespace

TFElementProjectile::TFElementProjectile(u32 projectileType, TFElementActorHuman* ownerHuman)
    : TFElementObject(kKindWord, 0, projectileType), owner(ownerHuman)
{
    // Update, UpdateFlyingThenLying and Animate return at once while this is zero.
    inWorld = 1;
}

TFElementProjectile::~TFElementProjectile() = default;

bool TFElementProjectile::TargetAccepts(const TFElement* target, u32 bit)
{
    // The cast gives null for a null element and for one that is not a TFElementTarget, so both
    // are refused. A bit of zero matches no mask.
    const auto* scripted = dynamic_cast<const TFElementTarget*>(target);
    return scripted && (scripted->GetInteractionMask() & bit) != 0;
}

u32 TFElementProjectile::TargetBit() const
{
    // Each of these three kinds has its own bit in a target's interaction mask. Zero for the other
    // kinds makes FindHitTarget give up before it scans.
    switch (itemIndex)
    {
    case ItemArrow: return 0x1;
    case ItemStone: return 0x20;
    case ItemApple: return 0x40;
    default: return 0;
    }
}

bool TFElementProjectile::HitTest(const VXGeoPoint2D& point, TFElement* actor, u32 mode)
{
    // An object in the air cannot be picked; the base class decides again once the flight is over.
    if (inFlight)
        return false;
    return TFElementObject::HitTest(point, actor, mode);
}

// --- Launch velocity and preview arc -----------------------------------------------------------------

VXGeoVector3D TFElementProjectile::ComputeLaunchVelocity(const VXGeoVector3D& d, float h, float s, u32 n,
                                                         TFElement* target)
{
    // This is the vertical speed lost per step, twice 8.01 * s. The arc ends at its goal only if
    // the flight uses the matching gravity: the apple's 6.408 belongs to s = 0.8, the normal
    // arrow's 7.209 to s = 0.9.
    const double g = 16.02 * s;
    if (n == 0 && h > 0.0f)
    {
        // A height that is not finite, or a gravity that never adds up to it, gives no launch.
        if (!std::isfinite(h) || !(g > 0.0))
            return VXGeoVector3D(0.0f, 0.0f, 0.0f);
        // Finds the smallest m for which g * (1 + 2 + ... + m) reaches h; the arc then takes m
        // steps up and m down. With g = 11.214 and h = 30 the sums are 11.214 and 33.642, so m = 2
        // and n = 4.
        u32 m = 1;
        double sum = g;
        while (sum < h)
            sum += ++m * g;
        n = 2 * m;
    }
    VXGeoVector3D v;
    if (n == 1)
        v = Scaled(d, 0.5f);
    else
    {
        // The flight takes n + 1 steps of 2 * v, which together cover d. The added vertical speed
        // cancels out over those steps: for n = 2 and s = 0.7 it is 11.214, then 0, then -11.214.
        // An n of zero gives half of d and no lift, a single straight step.
        v = Scaled(d, 0.5f / static_cast<float>(n + 1));
        v.z += static_cast<float>(8.01 * n * s);
    }
    // Leads a moving target. A step lasts four ticks but moves the projectile by 2 * v, so twice
    // the target's per-tick velocity keeps pace with it: a target moving 3 per tick covers 12 in a
    // step, and the added 6 also gives 12.
    if (target)
        v = v + Scaled(target->GetPlacement().velocity, 2.0f);
    return v;
}

void TFElementProjectile::ComputeTrajectory(const VXGeoVector3D& start, const VXGeoVector3D& end)
{
    // Replaces any stored path and start point but leaves inFlight alone, so the arc can be drawn
    // without the projectile moving. No obstacles are traced here.
    FreeFlightPoints();
    startPoint = start;
    const VXGeoVector3D d = end - start;
    // These values give n = 2, so the arc reaches its end in three steps, whatever the distance.
    VXGeoVector3D v = ComputeLaunchVelocity(d, 0.5f, 0.7f, 0, nullptr);
    VXGeoVector3D p = start;
    for (u32 i = 0; i < kMaxFlightPoints; ++i)
    {
        // This is 16.02 * 0.7, the gravity belonging to the 0.7 passed above. If one changes
        // without the other, the arc misses its end point.
        const float vzNext = v.z - 11.214f;
        if (p.z < 0.0f && vzNext <= 0.0f)
            break;
        const VXGeoVector3D q = p + Scaled(v, 2.0f);
        // The product turns positive once q has passed the plane through the end point at right
        // angles to d. The small margin absorbs rounding, and the exact end point is stored
        // instead of an overshoot. If start and end are equal, the product is zero and the arc is
        // one point.
        if (d.Dot(q - end) > -0.1)
        {
            AppendFlightPoint(end, 4, 0, kOrdinaryLanding);
            break;
        }
        AppendFlightPoint(q, 4, 0, kOrdinaryLanding);
        p = q;
        v.z = vzNext;
    }
    lastPoint = flightPoints.empty() ? start : flightPoints.back().point;
}

void TFElementProjectile::CopyTrajectoryFrom(const TFElementProjectile& other)
{
    // Takes over the path together with the launch data and the owner. inFlight and landed keep
    // their own values, so copying alone starts no flight.
    flightPoints = other.flightPoints;
    startPoint = other.startPoint;
    lastPoint = other.lastPoint;
    launchOrigin = other.launchOrigin;
    inWater = other.inWater;
    owner = other.owner;
    stepCountdown = other.stepCountdown;
}

u32 TFElementProjectile::GetRemainingFlightTime() const
{
    // Update removes a point as soon as it starts towards it, so the rest of the current segment
    // is not in the sum. After the first tick of three four-tick segments the result is 8.
    u32 sum = 0;
    for (const TFFlightPoint& fp : flightPoints)
        sum += fp.duration;
    return sum;
}

void TFElementProjectile::FreeFlightPoints()
{
    flightPoints.clear();
}

void TFElementProjectile::AppendFlightPoint(const VXGeoVector3D& point, u16 duration, u8 impact, u32 material)
{
    TFFlightPoint fp;
    fp.point = point;
    fp.duration = duration;
    fp.impact = impact;
    fp.material = material;
    flightPoints.push_back(fp);
}

// --- The flight ------------------------------------------------------------------------------------

void TFElementProjectile::Launch(const VXGeoVector3D& start, const VXGeoVector3D& velocity)
{
    // The whole flight is decided here, including whether it ends in water or over a drop; Update
    // just plays it back. Velocity is the distance covered in two ticks, since a full step moves
    // by 2 * v in four.
    startPoint = start;
    direction = VXGeoVector2D(velocity.x, velocity.y).GetDirection16(kYScale);
    const FlightKind k = FlightKindOf(itemIndex, IsFlatShot());
    const bool byMaterial = itemIndex == ItemPurse || itemIndex == ItemCoin;
    inFlight = 1;
    // A countdown below one makes the next Update fetch the first flight point.
    stepCountdown = 0;
    landed = 0;
    FreeFlightPoints();

    TFPositionInterface& pos = GetPlacement();
    // In the air the projectile belongs to no carrier, layer or sector. The layer 0xFFFF stays
    // unless PlaceAtLanding finds a walkable sector, and Land and Serialize both test for it.
    pos.SetCarrier(nullptr);
    pos.SetWorldPoint(start);
    pos.layer = 0xFFFF;
    pos.sector = nullptr;

    VXGeoVector3D p = start, v = velocity;
    u32 lastContact = 0;
    VXGeoVector3D lastNormal;
    TFSightObstacle* lastArea = nullptr;
    bool hadContact = false;
    bool place = false;
    TFFastFindGrid* levelGrid = grid;
    // Numbers that are not finite would spoil every comparison in the loop. The path stays empty,
    // so the next Update finds no point and ends the flight.
    if (!IsFinite(start) || !IsFinite(velocity))
    {
        lastPoint = start;
        return;
    }
    while (flightPoints.size() < kMaxFlightPoints)
    {
        // The position moves with the old vertical speed, and gravity takes effect from the
        // following step. ComputeLaunchVelocity counts on this order.
        const float vzNext = v.z + 2.0f * k.gravity;
        // A path that meets nothing ends once it is below height zero and no longer rising. One
        // that starts below zero but climbs may go on.
        if (p.z < 0.0f && vzNext <= 0.0f)
            break;
        if (k.bounces && hadContact)
        {
            // After a ground contact a bouncing item comes to rest at the first step that would
            // leave it without upward speed. A net that strikes at -60 rebounds with 6, and 6 -
            // 9.612 is negative, so it stays there.
            if (lastContact == TF_HIT_GROUND && vzNext <= 0.0f)
            {
                place = true;
                break;
            }
            // On a surface it rests when it is moving into that surface again or when its speed
            // has dropped below 5.
            if (lastContact == TF_HIT_TOP && (v.Dot(lastNormal) < 0.0 || Length(v) < 5.0f))
            {
                place = true;
                break;
            }
        }
        const VXGeoVector3D q = p + Scaled(v, 2.0f);
        VXGeoVector3D h, normal;
        u32 hitKind = TF_HIT_GROUND;
        TFSightObstacle* obstacle = nullptr;
        bool hit = false;
        // Both traces return true for a free segment, hence the negation. Only bouncing kinds need
        // the normal and the kind of surface. With noCollision set or no grid, each step counts as
        // free.
        if (!noCollision && levelGrid)
            hit = k.bounces ? !levelGrid->TraceSegmentWithNormal(p, q, h, normal, hitKind, obstacle, kSightMask)
                            : !levelGrid->TraceSegment(p, q, h, obstacle, kSightMask);
        if (!hit)
        {
            AppendFlightPoint(q, 4, 0, kOrdinaryLanding);
            p = q;
            v.z = vzNext;
            continue;
        }
        // A contact: the point where it happens, reached after the part of the step that led there.
        TFSightObstacle* area = obstacle && (obstacle->kind & TF_SIGHT_FLOOR) ? obstacle : nullptr;
        // The contact cuts the step short, so its four ticks shrink in proportion and are rounded:
        // 0.6 of the way gives 2.4, so 2 ticks. A zero-length step counts as fraction 0 instead of
        // dividing by zero.
        const float full = Length(q - p);
        const float f = full > 0.0f ? Length(h - p) / full : 0.0f;
        u16 duration = static_cast<u16>(std::floor(4.0f * f + 0.5f));
        // A bouncing item may keep a duration of zero; Update then covers the segment in a single
        // tick.
        if (!k.bounces)
            duration = std::max<u16>(duration, 1);
        const VXGeoPoint2D at = Projected(h);
        // Purse and coin look up the real material and store it with the point, from where Update
        // passes it to the placement. The others just need to know whether they met water or a
        // drop.
        const u32 material = byMaterial ? FindLandingMaterial(at, area) : FindLandingHazard(at, area);
        AppendFlightPoint(h, duration, 1, byMaterial ? material : kOrdinaryLanding);
        hadContact = true;
        lastArea = area;
        // Water ends the flight for bouncing kinds too, and without a landing place. Update makes
        // the splash once the points are used up.
        if (material == kWater)
        {
            inWater = 1;
            break;
        }
        if (material == kDrop)
        {
            DropToSectorEdge(FindMaterialSector(at, area, kDrop));
            break;
        }
        if (!k.bounces)
        {
            place = true;
            break;
        }
        // A bounce by the kind of surface met; the area's two factors damp it.
        const float areaFriction = area ? area->value1 : 1.0f;
        // Without an area both factors are 1, which leaves just the damping of the item kind.
        const float areaRestitution = area ? area->value2 : 1.0f;
        // Bottom contacts are filed as top contacts, so the rest test at the head of the loop
        // covers both.
        lastContact = hitKind == TF_HIT_BOTTOM ? TF_HIT_TOP : hitKind;
        if (lastContact == TF_HIT_GROUND)
        {
            v.x *= k.friction;
            v.y *= k.friction;
            v.z = -v.z * k.restitution;
        }
        else if (lastContact == TF_HIT_EDGE)
        {
            // Mirrors the horizontal velocity at the wall: v = (10, 0) against the normal (-1, 0)
            // becomes (-10, 0). The x part of the normal is stretched first to allow for the
            // foreshortened y axis. A normal without length skips the mirroring and leaves the
            // damping; the vertical speed is untouched.
            VXGeoVector2D n(normal.x * kYStretch, normal.y);
            const float len = n.GetLength(1.0f);
            if (len > 0.0f)
            {
                n = n / len;
                const float dot = v.x * n.x + v.y * n.y;
                v.x -= 2.0f * dot * n.x;
                v.y -= 2.0f * dot * n.y;
            }
            v.x *= areaFriction * k.friction;
            v.y *= areaFriction * k.friction * kYScale;
        }
        else
        {
            // The same mirroring in three dimensions. The unit normal is kept in lastNormal so
            // that the next pass can tell whether the item is pressing into the surface.
            VXGeoVector3D n(normal.x * kYStretch, normal.y, normal.z * kYStretch);
            const float len = Length(n);
            if (len > 0.0f)
            {
                n = Scaled(n, 1.0f / len);
                v = v - Scaled(n, 2.0f * static_cast<float>(v.Dot(n)));
            }
            lastNormal = n;
            v.x *= areaFriction * k.friction;
            v.y *= areaFriction * k.friction * kYScale;
            v.z *= areaRestitution * k.restitution;
        }
        // The next step starts from the contact with the damped velocity; the shortened step
        // itself took no gravity.
        p = h;
    }
    // Only an item that came to rest or struck something without bouncing gets a place. Flights
    // that end in water, over a drop, below the ground or at the point limit keep the layer
    // 0xFFFF.
    if (place && hadContact)
        PlaceAtLanding(flightPoints.back().point, lastArea);
    lastPoint = flightPoints.empty() ? start : flightPoints.back().point;
}

void TFElementProjectile::PlaceAtLanding(const VXGeoVector3D& at, TFSightObstacle* carrierArea)
{
    TFPositionInterface& pos = GetPlacement();
    // The placement is filed at launch, while the flight is still ahead. If no walkable sector
    // lies under the point, the carrier remains set but the layer stays 0xFFFF, and Land then uses
    // the default height.
    if (carrierArea)
        pos.SetCarrier(carrierArea);
    const u16 onLayer = carrierArea ? carrierArea->layer : 0;
    if (TFSector* s = WalkableSectorAt(Projected(at), onLayer))
    {
        pos.sector = s;
        pos.layer = onLayer;
    }
}

TFSector* TFElementProjectile::WalkableSectorAt(const VXGeoPoint2D& point, u16 onLayer) const
{
    // Grid cells are 64 units wide, so a grid 10 cells wide accepts x from 0 to just under 640.
    // The test must come before GetCellIndex, which is given the point and layer unchecked.
    if (!grid || point.x < 0.0f || point.y < 0.0f || point.x >= 64.0f * grid->GetWidth() ||
        point.y >= 64.0f * grid->GetHeight() || onLayer >= grid->GetLayerCount())
        return nullptr;
    TFIndexedList<TFSector*> sectors;
    grid->CollectSectorsInCell(sectors, grid->GetCellIndex(point, onLayer), TF_SECTOR_MOTION);
    // The first sector that contains the point decides. If it is not walkable the answer is null,
    // even if a later one in the cell would be.
    for (TFSector* s : sectors)
        if (s->Contains(point))
            return (s->kind & TF_SECTOR_WALKABLE) ? s : nullptr;
    return nullptr;
}

TFSector* TFElementProjectile::FindMaterialSector(const VXGeoPoint2D& at, const TFSightObstacle* carrierArea,
                                                  u32 material) const
{
    // On a carrier area only that area's own sectors count; the search does not fall back to the
    // ground of layer 0.
    if (carrierArea)
    {
        for (TFSectorText* s : carrierArea->materials)
            if (s && s->material == material && s->Contains(at))
                return s;
        return nullptr;
    }
    if (!grid || grid->GetLayerCount() == 0)
        return nullptr;
    TFIndexedList<TFSector*> sectors;
    grid->CollectSectorsInCell(sectors, grid->GetCellIndex(at, 0), TF_SECTOR_MATERIAL);
    // The cast relies on the cell query, which asks for material sectors.
    for (TFSector* s : sectors)
        if (static_cast<TFSectorText*>(s)->material == material && s->Contains(at))
            return s;
    return nullptr;
}

u32 TFElementProjectile::FindLandingHazard(const VXGeoPoint2D& at, const TFSightObstacle* carrierArea) const
{
    // In an area that is water by itself, the material sectors are exceptions: a point inside one
    // of them, whatever its material, is an ordinary landing, and the rest is water.
    if (carrierArea && carrierArea->material == kWater)
    {
        for (TFSectorText* s : carrierArea->materials)
            if (s && s->Contains(at))
                return kOrdinaryLanding;
        return kWater;
    }
    // Water is asked for first, so it wins where it overlaps a drop.
    if (FindMaterialSector(at, carrierArea, kWater))
        return kWater;
    if (FindMaterialSector(at, carrierArea, kDrop))
        return kDrop;
    return kOrdinaryLanding;
}

u32 TFElementProjectile::FindLandingMaterial(const VXGeoPoint2D& at, const TFSightObstacle* carrierArea) const
{
    // Goes from the specific to the general: a sector containing the point, then the material of
    // the area. Without an area it is a ground sector of layer 0, then the default of the grid, or
    // 0 if there is no grid.
    if (carrierArea)
    {
        for (TFSectorText* s : carrierArea->materials)
            if (s && s->Contains(at))
                return s->material;
        return carrierArea->material;
    }
    if (!grid)
        return 0;
    if (grid->GetLayerCount() > 0)
    {
        TFIndexedList<TFSector*> sectors;
        grid->CollectSectorsInCell(sectors, grid->GetCellIndex(at, 0), TF_SECTOR_MATERIAL);
        for (TFSector* s : sectors)
            if (s->Contains(at))
                return static_cast<TFSectorText*>(s)->material;
    }
    return grid->GetDefaultMaterial();
}

void TFElementProjectile::DropToSectorEdge(TFSector* dropSector)
{
    // Set before the early return, so the projectile vanishes at the end of its flight even if no
    // edge is found.
    dropped = 1;
    // The speed of the fall comes from the last segment, which needs two points.
    if (!dropSector || flightPoints.size() < 2)
        return;
    const TFFlightPoint& last = flightPoints.back();
    const TFFlightPoint& before = flightPoints[flightPoints.size() - 2];
    const VXGeoPoint2D from = Projected(last.point);
    // Walks down the map one unit at a time until it leaves the sector. The limit of 2000 stops
    // the search in a sector that reaches farther; then no point is added.
    for (u32 t = 1; t <= 2000; ++t)
    {
        const VXGeoPoint2D edge(from.x, from.y + static_cast<float>(t));
        if (dropSector->Contains(edge))
            continue;
        // The edge is a map point, so the height goes back onto y to give a world point at the
        // height of the contact.
        const VXGeoVector3D over(edge.x, edge.y + last.point.z, last.point.z);
        const float segment = Length(last.point - before.point);
        // The fall keeps the last segment's speed; a segment without length gives one tick.
        u16 duration = 1;
        if (segment > 0.0f && last.duration > 0)
        {
            // A last segment of 40 units in 4 ticks has speed 10, so 75 units to the edge give
            // 7.5, rounded to 8 ticks. The clamp keeps the result above zero and within the u16.
            const float speed = segment / last.duration;
            duration = static_cast<u16>(std::clamp(std::floor(Length(over - last.point) / speed + 0.5f), 1.0f, 1000.0f));
        }
        // Appending can move the list in memory, so last and before must not be used after this
        // call.
        AppendFlightPoint(over, duration, 0, kOrdinaryLanding);
        return;
    }
}

// --- Every tick ------------------------------------------------------------------------------------

bool TFElementProjectile::Update()
{
    if (!inWorld)
        return false;
    TFPositionInterface& pos = GetPlacement();
    // The hit scans test the stretch from here to the new position, so this has to be taken before
    // the move.
    previousWorld = pos.worldPoint;
    previousMap = pos.mapPoint;
    if (inFlight)
    {
        if (stepCountdown < 1)
        {
            if (!flightPoints.empty())
            {
                // The point is copied because erasing it would leave a reference dangling.
                const TFFlightPoint fp = flightPoints.front();
                flightPoints.erase(flightPoints.begin());
                // This tick already makes the first move, so a duration of 4 leaves 3 to count
                // down and the next point is fetched on the fifth tick. The velocity is taken from
                // the actual position, which keeps rounding errors from building up across
                // segments.
                stepCountdown = static_cast<i16>(fp.duration) - 1;
                const VXGeoVector3D d = fp.point - pos.worldPoint;
                pos.velocity = fp.duration ? Scaled(d, 1.0f / fp.duration) : d;
                pos.groundMaterial = fp.material;
            }
            else
            {
                // The flight ends one tick after the last point was reached. With zero velocity
                // the move below changes nothing, and the scans find no movement to test.
                inFlight = 0;
                stepCountdown = -1;
                pos.velocity = VXGeoVector3D(0.0f, 0.0f, 0.0f);
            }
        }
        else
            --stepCountdown;
        pos.SetWorldPoint(pos.worldPoint + pos.velocity);
        pos.Validate();
        sprite->SetDepthNextTo(nullptr, 1);
        SyncFromSprite();
    }
    // Blocking is tested before hits, and a blocked tick returns early, so the same movement
    // cannot also strike someone.
    if (!IsDeflected())
        if (TFElementActorHuman* blocker = FindBlockingCharacter())
        {
            OnBlocked(blocker);
            PlayImpactSound(blocker->GetPlacement().mapPoint, false);
            // The blocker is told to turn unless its current order is already the low help stance.
            if (!blocker->currentOrder || blocker->currentOrder->code != AnimHelpStanceLow)
                if (TFSequenceManager* manager = TFSequenceManager::GetInstance())
                    manager->LaunchElement(new TFSequenceElement(1, ActionHelpStanceTurn, blocker));
            return true;
        }
    if (TFElementActorHuman* victim = FindHitCharacter())
    {
        // A result of true stops the projectile where it was before this tick and discards the
        // rest of its path. With false it just makes the sound and flies on.
        if (OnHitCharacter(victim))
        {
            pos.SetWorldPoint(previousWorld);
            inFlight = 0;
            FreeFlightPoints();
            PlayImpactSound(victim->GetPlacement().mapPoint, false);
            pos.Validate();
            SyncFromSprite();
            return true;
        }
        // Targets are scanned only when no character was found.
        PlayImpactSound(victim->GetPlacement().mapPoint, false);
    }
    else if (TFElement* target = FindHitTarget())
    {
        if (OnHitTarget(target))
        {
            inFlight = 0;
            FreeFlightPoints();
            PlayImpactSound(target->GetPlacement().mapPoint, false);
            return true;
        }
    }
    if (inFlight)
        return true;
    // The flag was set at launch, so it is read only after the flight has ended. The false result
    // sets this ending and the drop apart from a landing, which returns true.
    if (inWater)
    {
        if (TFEngine* engine = TFEngine::GetInstance())
            engine->titbits.AddTitbit(pos.worldPoint, pos.layer, 11, nullptr, 0, nullptr, false, -1);
        stepCountdown = 0;
        FreeFlightPoints();
        TFMapLocation at;
        pos.GetLocation(at);
        TFElementActorNPC::BroadcastNoise(0, at, pos.worldPoint.z, this);
        PlayImpactSound(pos.mapPoint, true);
        return false;
    }
    if (dropped)
        return false;
    // The flight is over: the projectile lands once and then lies where it came down.
    if (!landed)
    {
        // Set first, so later ticks neither move the object again nor repeat the sound.
        landed = 1;
        Land();
        PlayImpactSound(pos.mapPoint, false);
    }
    return true;
}

void TFElementProjectile::Land()
{
    TFPositionInterface& pos = GetPlacement();
    TFMapLocation at;
    pos.GetLocation(at);
    float height = 0.001f;
    // The floor height is used only if the landing was filed with a carrier and a real layer. An
    // arrow takes the small default height in any case.
    if (pos.carrier && pos.layer != 0xFFFF && itemIndex != ItemArrow)
        height = TFPositionInterface::FloorHeight(pos.carrierPlane, at.x, at.y) + 0.001f;
    // Adding the height to y undoes the projection, so the map position stays the same: map y 200
    // with height 50.001 gives world y 250.001.
    pos.SetWorldPoint(VXGeoVector3D(at.x, at.y + height, height));
    pos.Validate();
    SyncFromSprite();
    if (itemIndex == ItemArrow)
        TFElementActorNPC::BroadcastNoise(2, at, height, this);
}

void TFElementProjectile::PlayImpactSound(const VXGeoPoint2D& point, bool splash)
{
    // A splash has its own effect; otherwise the item's impact sound is played, where -1 stands
    // for silence.
    TFSound* sound = TFSound::GetInstance();
    if (!sound)
        return;
    if (splash)
        sound->PlayEffect(470, point, 9);
    else if (const i32 id = GetImpactSound(); id != -1)
        sound->PlayEffect(static_cast<u32>(id), point, 9);
}

// --- Hit scans -------------------------------------------------------------------------------------

TFElementActorHuman* TFElementProjectile::FindHitCharacter()
{
    // Without an owner, as after loading a file whose owner was not a human, nobody is hit.
    if (!owner || (itemIndex != ItemApple && itemIndex != ItemArrow && itemIndex != ItemStone))
        return nullptr;
    const VXGeoVector3D current = GetPlacement().worldPoint;
    const VXGeoVector3D step = current - previousWorld;
    const float length = Length(step);
    // Written as a negation so that a length that is not a number is refused along with a
    // standstill, before the division below.
    if (!(length > 0.0f))
        return nullptr;
    const VXGeoVector3D u = Scaled(step, 1.0f / length);
    const TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return nullptr;
    const bool ownerSoldier = (owner->kind & 31) == ElementSoldier;
    const bool ownerPC = (owner->kind & 15) == ElementPC;
    const bool quiet = TFElement::Services().suppressBlips != 0;
    TFElementActorHuman* found = nullptr;
    for (TFElement* e : engine->actors)
    {
        if ((e->kind & 7) != ElementHuman || e == owner || !e->inWorld)
            continue;
        auto* human = static_cast<TFElementActorHuman*>(e);
        const bool soldier = (e->kind & 31) == ElementSoldier;
        if (quiet && ownerSoldier && soldier && owner->GetSide() == 0 && human->GetSide() == 0)
            continue;
        // A soldier's shot passes through civilians and through everyone on his own side.
        if (ownerSoldier && ((e->kind & 31) == ElementCivilian || human->GetSide() == owner->GetSide()))
            continue;
        if (ownerPC && (e->kind & 15) == ElementPC && InBlockingState(human))
            continue;
        if (IsSkippedPosture(human->posture))
            continue;
        VXGeoVector3D aim;
        // A stone is measured against the eye point, apples and arrows against the torso.
        if (itemIndex == ItemStone)
            human->GetEyePoint(aim, human->posture);
        else
            human->GetTorsoPoint(aim);
        VXGeoVector3D perpendicular;
        // The aim point must lie within 15 of the line of movement and no farther from the new
        // position than this tick's movement. After a move of 20, a point 10 back and 6 to the
        // side is about 11.7 away and counts as hit.
        bool hit = PerpendicularDistance(previousWorld, u, aim, perpendicular) < 15.0f && Length(current - aim) <= length;
        // An arrow gets a second try at the eyes of an alert character if its line passed the
        // torso by less than 100 on each axis.
        if (!hit && itemIndex == ItemArrow && human->posture == PostureAlert &&
            std::max({std::fabs(perpendicular.x), std::fabs(perpendicular.y), std::fabs(perpendicular.z)}) <
                100.0f)
        {
            human->GetEyePoint(aim, human->posture);
            hit = PerpendicularDistance(previousWorld, u, aim, perpendicular) < 15.0f &&
                  Length(current - aim) <= length;
        }
        // The loop runs on after a match, so with several in reach the last one in the list is
        // returned.
        if (hit)
            found = human;
    }
    return found;
}

TFElement* TFElementProjectile::FindHitTarget()
{
    const u32 bit = TargetBit();
    const TFEngine* engine = TFEngine::GetInstance();
    if (!bit || !engine)
        return nullptr;
    const VXGeoVector3D current = GetPlacement().worldPoint;
    const VXGeoVector3D step = current - previousWorld;
    const float length = Length(step);
    if (!(length > 0.0f))
        return nullptr;
    const VXGeoVector3D u = Scaled(step, 1.0f / length);
    for (TFElement* e : engine->allElements)
    {
        // Only targets whose mask holds this item's bit are measured; unlike the character scan,
        // the first one in reach ends the loop.
        if ((e->kind & 15) != ElementTarget || !e->inWorld || !TargetAccepts(e, bit))
            continue;
        const VXGeoVector3D aim = TFElementTarget::GetAimPoint(*e);
        VXGeoVector3D perpendicular;
        if (PerpendicularDistance(previousWorld, u, aim, perpendicular) < 15.0f && Length(current - aim) <= length)
            return e;
    }
    return nullptr;
}

TFElementActorHuman* TFElementProjectile::FindBlockingCharacter()
{
    const TFEngine* engine = TFEngine::GetInstance();
    if (!engine || !grid)
        return nullptr;
    const TFPositionInterface& pos = GetPlacement();
    const VXGeoVector3D current = pos.worldPoint;
    for (TFElement* e : engine->actors)
    {
        if ((e->kind & 7) != ElementHuman || !e->inWorld)
            continue;
        auto* human = static_cast<TFElementActorHuman*>(e);
        if (!InBlockingState(human))
            continue;
        VXGeoVector2D facing;
        facing.SetDirection16(static_cast<u8>(human->GetPlacement().direction & 15), kYScale);
        // A negative product means that the projectile is coming towards the character's front.
        // Both y parts are stretched to undo the foreshortening before the directions are
        // compared. A projectile at rest gives zero and is never blocked.
        const float dot = facing.x * pos.velocity.x + facing.y * kYStretch * pos.velocity.y * kYStretch;
        if (!(dot < 0.0f))
            continue;
        // The tick's movement is tested against this character's body alone, so other obstacles
        // cannot cause a block.
        TFIndexedList<TFSightObstacle*> body;
        body.Append(&human->sightObstacle);
        if (!grid->IsLineOfSightFreeInList(previousWorld, current, body, 0))
            return human;
    }
    return nullptr;
}

bool TFElementProjectile::TrajectoryPassesNear(TFElement* element)
{
    // Tests the stored path, from a preview or a launch, without moving anything. Segments run
    // from one flight point to the next, so at least two are needed.
    if (!element || flightPoints.size() < 2)
        return false;
    VXGeoVector3D aim = element->GetPlacement().worldPoint;
    if ((element->kind & 7) == ElementHuman && (element->kind & ElementClassMask) == ElementActor)
        static_cast<TFElementActorHuman*>(element)->GetTorsoPoint(aim);
    else if ((element->kind & 15) == ElementTarget)
        aim = TFElementTarget::GetAimPoint(*element);
    for (size_t i = 1; i < flightPoints.size(); ++i)
    {
        const VXGeoVector3D a = flightPoints[i - 1].point;
        const VXGeoVector3D seg = flightPoints[i].point - a;
        const float length = Length(seg);
        // The distance test below uses an endless line, so segments no longer than the distance
        // from their start to the aim point are left out first. This also rules out a division by
        // zero.
        if (!(length > Length(aim - a)))
            continue;
        VXGeoVector3D perpendicular;
        if (PerpendicularDistance(a, Scaled(seg, 1.0f / length), aim, perpendicular) < 15.0f)
            return true;
    }
    return false;
}

// --- Drawing ---------------------------------------------------------------------------------------

TFElementSignal* TFElementProjectile::Animate(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible,
                                              u32 flags)
{
    if (!inWorld)
        return nullptr;
    // A frame's sound takes the ground the projectile flies over or lies on.
    TFElementSignal* events = nullptr;
    if (const u16 sound = sprite->TakeFrameEvent())
    {
        // The signal is a member that is reused, so the returned pointer refers to this object and
        // its content lasts until the next post.
        signal.PostAt(sound, GetPlacement().mapPoint, GetPlacement().groundMaterial, nullptr);
        events = &signal;
    }
    const u32 shown = sprite->GetAnimation();
    // The arrow casts no shadow, and net, coin and purse do so only during animation 196.
    const bool groundImage = inFlight && itemIndex != ItemArrow &&
                             ((itemIndex != ItemNet && itemIndex != ItemCoin && itemIndex != ItemPurse) || shown == 196);
    if (groundImage && grid && shown != 288 && shown != 289)
    {
        // The shadow frame (the next one) on the ground below the flying object.
        TFPositionInterface& pos = GetPlacement();
        const VXGeoVector3D flying = pos.worldPoint;
        VXGeoVector3D ground(flying.x, flying.y, 0.0f);
        TFSightObstacle* below = nullptr;
        // The trace starts slightly above the object, so a surface at exactly its height is still
        // met.
        VXGeoVector3D raised(flying.x, flying.y, flying.z + 0.5f);
        // A false result means that a surface was found, and its height is used, though never
        // below zero. Otherwise the shadow lies at height zero.
        if (!grid->TraceDown(raised, 0.0f, ground, below, kSightMask))
            ground.z = std::max(ground.z, 0.0f);
        else
            ground = VXGeoVector3D(flying.x, flying.y, 0.0f);
        const u16 seq = sprite->GetSequence(), frame = sprite->GetFrame(), tick = sprite->GetTick();
        // The placement is borrowed to draw the shadow. Position and play position must both be
        // put back afterwards, or the object itself would be drawn on the ground with the wrong
        // frame.
        pos.SetWorldPoint(VXGeoVector3D(ground.x, ground.y, ground.z + 0.1f));
        pos.Validate();
        if (frame + 1 < sprite->GetFrameCount(seq))
        {
            sprite->SetPlayPosition(seq, static_cast<u16>(frame + 1), tick);
            if (sprite->ComputeFrameBox(visible, zoom))
            {
                TFSpriteDrawParams params;
                params.applyMasks = 1;
                params.surface = static_cast<u32>(renderSurface);
                if (highlightMode == 1 && renderSurface >= 0)
                    DrawHighlighted(params, surface, zoom, visible);
                else
                    sprite->DrawInView(params, surface, visible, zoom);
            }
            sprite->SetPlayPosition(seq, frame, tick);
        }
        pos.SetWorldPoint(flying);
        pos.Validate();
    }
    TFElementSignal* drawn = TFElementObject::Animate(surface, zoom, visible, flags);
    // The projectile's own frame event takes precedence over whatever the base class returns.
    return events ? events : drawn;
}

void TFElementProjectile::DrawTrajectory(VXSurfaceId surface, const VXGeoBoundingBox2D& view, float zoom, u16 colour,
                                         u32 brightness)
{
    if (!drawManager || flightPoints.empty())
        return;
    u16 c = colour;
    // Brightness is a percentage in whole numbers: 50 gives green 115 and blue 95. Zero keeps the
    // caller's colour.
    if (brightness > 0)
        c = static_cast<u16>(drawManager->MakeColor(0, 231 * brightness / 100, 191 * brightness / 100));
    VXGeoPoint2D from = Projected(startPoint);
    for (const TFFlightPoint& fp : flightPoints)
    {
        const VXGeoPoint2D to = Projected(fp.point);
        const float dx = to.x - from.x, dy = to.y - from.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        // Sets a dot every 7 map units, starting afresh at each flight point. A segment without
        // length still gets one dot.
        for (float t = 0.0f; t <= length; t += 7.0f)
        {
            const float f = length > 0.0f ? t / length : 0.0f;
            const float x = (from.x + dx * f - view.min.x) * zoom, y = (from.y + dy * f - view.min.y) * zoom;
            VXGeoBoundingBox2D dot(x - zoom, y - zoom, x + zoom, y + zoom);
            const float w = (view.max.x - view.min.x) * zoom, h = (view.max.y - view.min.y) * zoom;
            // Dots outside the view are skipped and those on its border are cut to it, so Fill
            // gets no rectangle beyond the visible area.
            if (dot.max.x < 0.0f || dot.max.y < 0.0f || dot.min.x >= w || dot.min.y >= h)
                continue;
            dot = VXGeoBoundingBox2D(std::max(dot.min.x, 0.0f), std::max(dot.min.y, 0.0f),
                                     std::min(dot.max.x, w), std::min(dot.max.y, h));
            drawManager->Fill(surface, &dot, c);
        }
        from = to;
    }
}

// --- Savegame --------------------------------------------------------------------------------------

bool TFElementProjectile::Serialize(VXFile& file)
{
    // The same calls read and write, so their order and sizes are the file format. Anything new
    // needs a version test like those below.
    const bool reading = file.IsReading();
    if (!SerializeClassSignature(file, "TFElementProjectile"))
        return ProjectileFailed(file);
    // Goes through an unsigned copy of the same size; the -1 of a finished flight is stored as
    // 0xFFFF and comes back as -1.
    u16 countdown = static_cast<u16>(stepCountdown);
    if (file.Serialize(&inFlight, 1) != VXFILE_OK || file.Serialize(&inWater, 1) != VXFILE_OK ||
        file.Serialize(&noCollision, 1) != VXFILE_OK || file.Serialize(&countdown, 2) != VXFILE_OK)
        return ProjectileFailed(file);
    stepCountdown = static_cast<i16>(countdown);
    // The launch origin: its point, a zero word and the layer; the sector follows as an id.
    float ox = launchOrigin.x, oy = launchOrigin.y;
    // The layer takes four bytes in the file but sixteen bits in memory, hence the range test when
    // reading.
    u32 zero = 0, originLayer = launchOrigin.layer;
    if (file.Serialize(&ox, 4) != VXFILE_OK || file.Serialize(&oy, 4) != VXFILE_OK ||
        file.Serialize(&zero, 4) != VXFILE_OK || file.Serialize(&originLayer, 4) != VXFILE_OK)
        return ProjectileFailed(file);
    if (reading)
    {
        if (!std::isfinite(ox) || !std::isfinite(oy) || originLayer > 0xFFFF)
        {
            return TFSaveFields::Refuse("launch origin", "out of range");
        }
        launchOrigin.x = ox;
        launchOrigin.y = oy;
        launchOrigin.layer = static_cast<u16>(originLayer);
    }
    TFFastFindGrid* levelGrid = grid ? grid : TFFastFindGrid::GetInstance();
    if (levelGrid)
    {
        if (!levelGrid->SerializeSectorPointer(file, launchOrigin.sector))
            return false;
    }
    else
    {
        // Without a grid this fills the place of the sector id, so the fields after it stay in
        // step.
        u16 none = 0xFFFF;
        if (file.Serialize(&none, 2) != VXFILE_OK)
            return ProjectileFailed(file);
        launchOrigin.sector = nullptr;
    }
    if (file.Serialize(&direction, 2) != VXFILE_OK || file.Serialize(&startPoint, 12) != VXFILE_OK)
        return ProjectileFailed(file);
    const bool withLast = !reading || file.GetVersion() >= ArchiveProjectileLastPoint;
    if (withLast && file.Serialize(&lastPoint, 12) != VXFILE_OK)
        return ProjectileFailed(file);
    TFElement* ownerElement = owner;
    if (!SerializeElementPointer(file, ownerElement))
        return ProjectileFailed(file);
    // The cast is valid only for a human actor, so any other element read here leaves the
    // projectile without an owner.
    if (reading)
        owner = ownerElement && (ownerElement->kind & 7) == ElementHuman &&
                        (ownerElement->kind & ElementClassMask) == ElementActor
                    ? static_cast<TFElementActorHuman*>(ownerElement)
                    : nullptr;
    u32 count = static_cast<u32>(flightPoints.size());
    if (file.Serialize(&count, 4) != VXFILE_OK)
        return ProjectileFailed(file);
    if (reading)
    {
        // Checked before the list is sized, so a damaged count cannot demand a huge allocation.
        if (count > kMaxSavedFlightPoints)
        {
            return TFSaveFields::Refuse("flight point count", "too many flight points");
        }
        flightPoints.assign(count, TFFlightPoint());
    }
    for (TFFlightPoint& fp : flightPoints)
    {
        if (file.Serialize(&fp.duration, 2) != VXFILE_OK || file.Serialize(&fp.impact, 1) != VXFILE_OK ||
            file.Serialize(&fp.material, 4) != VXFILE_OK || file.Serialize(&fp.point, 12) != VXFILE_OK)
            return ProjectileFailed(file);
        // The projectile flies through these and leaves what it carries at the last.
        if (reading && !FlightPointOnMap("flight point", fp.point))
            return false;
    }
    if (reading && (!FlightPointOnMap("start point", startPoint) ||
                    (withLast && !FlightPointOnMap("last point", lastPoint))))
        return false;
    // A flight that ends over a drop vanishes at its end instead of landing; older files lack
    // the flag and land it.
    if (file.GetVersion() >= ArchiveProjectileDropFlag)
    {
        u8 drop = dropped ? 1 : 0;
        if (file.Serialize(&drop, 1) != VXFILE_OK)
            return ProjectileFailed(file);
        dropped = drop ? 1 : 0;
    }
    else
        dropped = 0;
    if (reading)
    {
        // Older files lack the last point, so it is rebuilt from the remaining path or, without
        // one, from the current position. The sector search below needs it, and so must come after
        // the base class has restored the placement.
        if (!withLast)
            lastPoint = flightPoints.empty() ? GetPlacement().worldPoint : flightPoints.back().point;
        // A projectile saved after its flight has landed already.
        landed = inFlight ? 0 : 1;
    }
    if (!TFElementObject::Serialize(file))
        return false;
    // The sprite keeps no sector: the one filed at launch is the landing's, found again there.
    TFPositionInterface& pos = GetPlacement();
    if (reading && !pos.sector && pos.layer != 0xFFFF)
        pos.sector = WalkableSectorAt(Projected(lastPoint), pos.layer);
    return true;
}

bool TFElementProjectile::InitThrownFromTemplate(u8 activeByte, u32 flyingAnimation)
{
    // The template must be registered before the item is thrown; without one nothing is changed
    // and the caller gets false.
    const TFElementObjectTemplate* from = TFElementObjectTemplate::GetItemTemplate(static_cast<i32>(itemIndex));
    if (!from)
        return false;
    CopyFromTemplate(activeByte, *from);
    // A sprite without frames for the flying animation keeps the one it copied from the template.
    if (sprite->GetAnimation() != flyingAnimation && sprite->GetSequenceLength(flyingAnimation) != 0)
    {
        sprite->PageInSequenceFrames();
        animation = flyingAnimation;
        sprite->SetAnimation(flyingAnimation, GetPlacement().direction & 15);
    }
    return true;
}

bool TFElementProjectile::UpdateFlyingThenLying(u32 lyingAnimation)
{
    if (!inWorld)
        return false;
    // The first part lasts until the landing is done, not just until the flight ends, since Update
    // needs a further pass to land or splash. Later ticks no longer call it, so a lying object
    // runs no scans.
    if (inFlight || !landed)
    {
        const bool going = TFElementProjectile::Update();
        if (going && inFlight)
            sprite->Animate(3);
        return going;
    }
    // The lying animation is set once, on the first tick after landing, and skipped if the sprite
    // has no frames for it.
    if (sprite->GetAnimation() != lyingAnimation && sprite->GetSequenceLength(lyingAnimation) != 0)
        sprite->SetAnimation(lyingAnimation, GetPlacement().direction & 15);
    sprite->Animate(8);
    return true;
}
