// The NPC's view cone: its modes, its per-tick sweep and range, its colour and drawing, and the
// sight tests that perception and the AI build on.

#include "game/characters/TFElementActorNPC.h"

#include "VXLibNG/VXGeoPlane3D.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFViewConeMode.h"
#include "game/elements/TFActionState.h"
#include "game/elements/TFElementObject.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFAmbiance.h"
#include "game/engine/TFEngine.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorDark.h"
#include "game/world/TFSectorKind.h"
#include "game/world/TFShadowPolygon.h"
#include "game/world/TFSightObstacle.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr float kSightPi = 3.14159265f;
// Ground y times kSightToCone gives map y, map y times kSightToGround gives ground y. Lengths and
// angles are right only on the ground, so each test below has to keep both of its vectors in the
// same space.
constexpr float kSightToCone = TFPositionInterface::kIsometricFactor;
constexpr float kSightToGround = TFPositionInterface::kInverseIsometricFactor;

// One set of colours for all NPCs, held in the static of Colours(). ramp[k][i] is colour component
// k at step i of the way from calm to alerted; filled tells whether SetViewConeColours has run.
struct ConeColours
{
    u32 second = 0x00C8FF;
    u32 third = 0x0050FF;
    u8 ramp[3][32] = {};
    bool filled = false;
};

ConeColours& Colours()
{
    static ConeColours colours;
    return colours;
}

// Index 0 is the lowest byte: 0x00C8FF gives 255, 200 and 0 for indices 0, 1 and 2.
u8 Component(u32 colour, u32 index)
{
    return static_cast<u8>(colour >> (8 * index) & 0xFF);
}

// An element counts as hidden while its sector is of the building kind. Without a sector it is in
// the open.
bool IsHidden(const TFElement* element)
{
    const TFSector* sector = element->GetPlacement().sector;
    return sector && (sector->kind & TF_SECTOR_BUILDING);
}

TFFastFindGrid* Grid()
{
    TFEngine* engine = TFEngine::GetInstance();
    return engine ? &engine->grid : nullptr;
}

// Without a grid there is nothing to block the view, so the line counts as free.
bool LineOfSightFree(const VXGeoVector3D& a, const VXGeoVector3D& b)
{
    TFFastFindGrid* grid = Grid();
    return !grid || grid->IsLineOfSightFree(a, b, 2);
}

u32 EngineTick()
{
    const TFEngine* engine = TFEngine::GetInstance();
    return engine ? engine->tick : TFElementActorNPC::Clock();
}

} // namespace

// Without an engine the range falls back to 400.
u16 TFElementActorNPC::LevelSightRange()
{
    const TFEngine* engine = TFEngine::GetInstance();
    return engine ? engine->sightRange : 400;
}

bool TFElementActorNPC::InHiddenSector() const
{
    return IsHidden(this);
}

// --- Modes ---------------------------------------------------------------------------------------

void TFElementActorNPC::SetViewMode(u8 mode)
{
    // The comparison must come before the assignment. modeChanged is what allows TurnSweepToward
    // to move the sweep, and setting the mode already in force clears it, which halts a turn under
    // way.
    viewCone.modeChanged = mode != viewCone.mode;
    viewCone.mode = mode;
}

void TFElementActorNPC::ResetViewMode()
{
    viewCone.mode = ViewConeOff;
    viewCone.modeChanged = 0;
}

void TFElementActorNPC::SetViewModeAlert()
{
    // The cone restarts almost closed and UpdateViewCone opens it by 8 a tick. For a level range
    // of 400 that takes 50 ticks, after which the mode becomes ViewConeAhead.
    viewCone.mode = ViewConeAlarm;
    viewCone.modeChanged = 1;
    viewCone.currentRange = 5;
    viewCone.sightRange = LevelSightRange();
}

void TFElementActorNPC::LookAt(TFElement* target)
{
    if (!target)
    {
        LookAhead();
        return;
    }
    // Only the target is stored; UpdateViewCone refreshes lookPoint from it every tick. The limit
    // of 1.3 radians lets the cone swing about 74 degrees off the facing, against about 46 for the
    // 0.8 used when looking ahead.
    viewCone.lookTarget = target;
    viewCone.mode = ViewConeWatchElement;
    viewCone.sweepLimit = 1.3f;
}

void TFElementActorNPC::LookAhead()
{
    viewCone.mode = ViewConeAhead;
    viewCone.sweepLimit = 0.8f;
}

void TFElementActorNPC::SetViewTarget(const TFMapLocation& target)
{
    // The raised point is kept as a map point, because TrackLookPoint subtracts GetMapPoint from
    // it.
    const VXGeoVector3D raised = ComputeLocationHeight(target);
    viewCone.lookPoint = VXGeoPoint2D(raised.x, raised.y);
    viewCone.mode = ViewConeWatchPoint;
    viewCone.sweepLimit = 1.3f;
}

bool TFElementActorNPC::GetLookPoint(VXGeoPoint2D& out)
{
    // When the cone is not watching anything the result is false and out keeps its old value.
    if (viewCone.mode != ViewConeWatchElement && viewCone.mode != ViewConeWatchPoint)
        return false;
    out = viewCone.lookPoint;
    return true;
}

void TFElementActorNPC::ResetSightRange()
{
    viewCone.sightRange = viewCone.currentRange = LevelSightRange();
}

void TFElementActorNPC::RememberFacing()
{
    // UpdateViewCone turns the sweep against any difference between lastFacing and the current
    // direction. Storing the direction here makes that difference 0, so the cone goes along with
    // this turn.
    viewCone.lastFacing = static_cast<u8>(GetPlacement().direction & 15);
}

void TFElementActorNPC::SetViewConeColours(u32 c0, u32 c1, u32 c2)
{
    ConeColours& colours = Colours();
    colours.second = c1;
    colours.third = c2;
    for (u32 i = 0; i < 32; ++i)
        for (u32 k = 0; k < 3; ++k)
        {
            // Dividing by 36 and not 31 ends the ramp at about 86 percent of c1, so the pure
            // second colour appears only with alertColour 1. A component going from 100 to 200 is
            // 150 at step 18.
            const float t = static_cast<float>(i) / 36.0f;
            colours.ramp[k][i] = static_cast<u8>(Component(c0, k) * (1.0f - t) + Component(c1, k) * t);
        }
    colours.filled = true;
}

void TFElementActorNPC::GetViewConeColour(u8& first, u8& second, u8& third) const
{
    ConeColours& colours = Colours();
    // The first caller fills the shared table with default colours if none were set, so this const
    // method may change data used by all NPCs.
    if (!colours.filled)
        SetViewConeColours(0x64FF96, 0x00C8FF, 0x0050FF);
    switch (viewCone.alertColour)
    {
    case 0:
    {
        const u32 mind = watchValue;
        // The higher of the two values picks the step: 500 gives step 16. 1000 would give 32, one
        // past the table, hence the limit of 31.
        const u32 a = std::min<u32>(std::max<u32>(peakAwareness, mind), 1000);
        u32 i = std::min<u32>(static_cast<u32>(a * 0.001f * 32.0f), 31);
        const u32 j = static_cast<u32>(mind * 0.001f * 32.0f);
        if (j > i)
            i = std::min<u32>(j, 31);
        first = colours.ramp[0][i];
        second = colours.ramp[1][i];
        third = colours.ramp[2][i];
        break;
    }
    case 1:
        first = Component(colours.second, 0), second = Component(colours.second, 1), third = Component(colours.second, 2);
        break;
    case 2:
        first = Component(colours.third, 0), second = Component(colours.third, 1), third = Component(colours.third, 2);
        break;
    // Any other alertColour leaves the three outputs untouched, so callers have to give them a
    // value first, as DrawSightCone does with white.
    default:
        break;
    }
}

// --- The per-tick update -------------------------------------------------------------------------

void TFElementActorNPC::TurnSweepToward(const VXGeoVector2D& facing, float target)
{
    // Moves the sweep one step a tick and snaps to the target when less than a step is left, so it
    // cannot swing to and fro around it. With step 0.1 and target 0, 0.25 goes to 0.15, 0.05, then
    // 0. The direction is rebuilt even without a turn, because the facing may have changed.
    TFViewConeBlock& c = viewCone;
    if (c.modeChanged)
    {
        bool settle = false;
        if (c.sweepAngle > target)
        {
            if (target + c.sweepStep < c.sweepAngle)
                c.sweepAngle -= c.sweepStep;
            else
                settle = true;
        }
        else if (target - c.sweepStep > c.sweepAngle)
            c.sweepAngle += c.sweepStep;
        else
            settle = true;
        if (settle)
        {
            c.sweepAngle = target;
            c.sweepRest = 0.0f;
            c.modeChanged = 0;
        }
    }
    c.viewDirection = facing.GetRotated(c.sweepAngle, 1.0f);
}

void TFElementActorNPC::TrackLookPoint(const VXGeoVector2D& facing)
{
    TFViewConeBlock& c = viewCone;
    const VXGeoPoint2D at = GetMapPoint();
    VXGeoVector2D v(c.lookPoint.x - at.x, c.lookPoint.y - at.y);
    // An NPC standing exactly on its look point has no direction to it, and a zero vector cannot
    // be normalised; the facing is taken instead.
    if (std::max(std::fabs(v.x), std::fabs(v.y)) == 0.0f)
        TFElementActor::GetFacingVector(v);
    // The axis lives on the ground, as the facing does: the map's foreshortened y is stretched
    // back (squashing it once more aimed the cone off any target not due east, west, north or
    // south, and a watching NPC lost the enemy he had just seen). Unit length, because the light
    // probes reach along the cone's edges.
    v.y *= kSightToGround;
    v.Normalize(1.0f);
    // The sign of the cross product tells on which side of the present view direction the target
    // lies, and so which way to step.
    const bool left = c.viewDirection.CrossProduct(v, 1.0f) > 0.0f;
    // A target in the half plane ahead is followed step by step up to the sweep limit. For one
    // behind, the cone goes back to the facing.
    if (facing.DotProduct(v) >= 0.0f)
    {
        bool stepped = false;
        if (left && c.sweepAngle < c.sweepLimit)
            c.sweepAngle += c.sweepStep, stepped = true;
        else if (!left && c.sweepAngle > -c.sweepLimit)
            c.sweepAngle -= c.sweepStep, stepped = true;
        if (!stepped)
            return;
        c.viewDirection = facing.GetRotated(c.sweepAngle, 1.0f);
        const float cross = c.viewDirection.CrossProduct(v, 1.0f);
        const bool passed = left ? cross < 0.0f : cross > 0.0f;
        // The target changing sides means the step went past it. The dot product makes sure this
        // happened in front and not by crossing the opposite direction.
        if (passed && c.viewDirection.DotProduct(v) > 0.0f)
        {
            c.viewDirection = v;
            // The angle is worked out again from the snapped direction; otherwise the next step
            // would start from an angle that no longer matches it.
            c.sweepAngle = -v.GetAngle(facing, 1.0f);
        }
        return;
    }
    // The target is behind: the sweep returns to the facing.
    bool settle = false;
    // Same stepping as in TurnSweepToward with target 0, but run whether or not modeChanged is
    // set.
    if (c.sweepAngle == 0.0f)
        settle = true;
    else if (c.sweepAngle > 0.0f)
    {
        if (c.sweepAngle > c.sweepStep)
            c.sweepAngle -= c.sweepStep;
        else
            settle = true;
    }
    else if (c.sweepAngle < -c.sweepStep)
        c.sweepAngle += c.sweepStep;
    else
        settle = true;
    if (settle)
    {
        c.sweepAngle = c.sweepRest = 0.0f;
        c.modeChanged = 0;
        c.viewDirection = facing;
    }
    else
        c.viewDirection = facing.GetRotated(c.sweepAngle, 1.0f);
}

void TFElementActorNPC::UpdateViewCone()
{
    TFViewConeBlock& c = viewCone;
    // Out of action the cone closes, unless it is fixed.
    if (c.mode != ViewConeLeaving && (knockedOut || posture == PostureHeldDown || IsDead()))
        c.mode = ViewConeOff;
    // The cone keeps pointing the same way while the body turns.
    const u8 facingIndex = static_cast<u8>(GetPlacement().direction & 15);
    VXGeoVector2D facing;
    facing.SetDirection16(facingIndex, 1.0f);
    if (facingIndex != c.lastFacing)
    {
        // Gives the shortest turn between two of the 16 directions, from -7 to 8. From 15 to 1: (1
        // - 15 + 7) & 15 = 9, less 7 is 2 steps, not -14.
        const i8 d = static_cast<i8>(((facingIndex - c.lastFacing + 7) & 15) - 7);
        // One direction step is an eighth of pi. Taking the body's turn off the sweep angle
        // cancels it out for the cone.
        c.sweepAngle -= d * kSightPi / 8.0f;
        // The cone can lag at most a quarter turn behind the body; past that it is dragged along
        // at right angles to the facing.
        if (c.sweepAngle < -kSightPi / 2.0f)
        {
            c.sweepAngle = -kSightPi / 2.0f;
            c.viewDirection = facing.GetRotated90(false, 1.0f);
        }
        else if (c.sweepAngle > kSightPi / 2.0f)
        {
            c.sweepAngle = kSightPi / 2.0f;
            c.viewDirection = facing.GetRotated90(true, 1.0f);
        }
        // Lets TurnSweepToward bring the cone back towards the facing over the next ticks.
        c.modeChanged = 1;
        c.lastFacing = facingIndex;
    }
    // The alert stance widens the cone; leaving it ends the wide cone.
    if (posture == PostureAlert)
    {
        SetViewMode(ViewConeWide);
        c.wideCone = 1;
    }
    else if (c.mode == ViewConeWide)
    {
        SetViewMode(ViewConeAhead);
        // Perceive multiplies its points by 200 instead of 20 while wideCone is 1, so the flag has
        // to end together with the mode.
        c.wideCone = 0;
    }
    // A closed cone, or one out of the world or in a hidden sector, is not updated.
    if (c.mode == ViewConeOff || !inWorld || InHiddenSector())
        return;
    // The range grows or shrinks by the cone's mode.
    switch (c.mode)
    {
    case ViewConeAlarm:
        c.currentRange = static_cast<u16>(c.currentRange + 8);
        if (c.currentRange >= c.sightRange)
        {
            c.currentRange = c.sightRange;
            c.mode = ViewConeAhead;
        }
        [[fallthrough]];
    case ViewConeAhead:
    case ViewConeHalfRight:
    case ViewConeHalfLeft:
    {
        float target = 0.0f;
        // With no order the code is 283, which matches none of those tested below. A half-right or
        // half-left look thus lasts only as long as a fitting order; after it the mode goes back
        // to ahead and the sweep to 0.
        const u32 order = currentOrder ? CurrentOrderCode() : 283;
        if (c.mode == ViewConeHalfRight)
        {
            if (order == 203 || order == 205)
                target = -kSightPi / 4.0f;
            else
                SetViewMode(ViewConeAhead);
        }
        else if (c.mode == ViewConeHalfLeft)
        {
            if (order == 1 || order == 202 || order == 204)
                target = kSightPi / 4.0f;
            else
                SetViewMode(ViewConeAhead);
        }
        c.halfAngle = 0.5f;
        c.sweepLimit = 0.8f;
        TurnSweepToward(facing, target);
        break;
    }
    case ViewConeWide:
        c.sweepAngle = c.sweepRest = 0.0f;
        c.modeChanged = 0;
        // This is a quarter turn less 0.05 for each half. IsPointInSight tests a point against
        // both edges, which works only while the whole cone stays under a half turn.
        c.halfAngle = 1.5207964f;
        c.viewDirection = facing;
        break;
    case ViewConeLeaving:
        c.fadeValue = static_cast<u16>(c.fadeValue - 5);
        c.sightRange = static_cast<u16>(c.sightRange - c.shrinkStep);
        c.shrinkStep = static_cast<u16>(c.shrinkStep + 5);
        // The shrinking speeds up by 5 each tick. The unsigned range wraps when it passes zero,
        // and reading it as signed reveals that: 10 less 15 is 65531, which reads as -5, and the
        // cone closes.
        if (static_cast<i16>(c.sightRange) < 0)
            SetViewMode(ViewConeOff);
        break;
    case ViewConeWatchElement:
        // If the target no longer exists the cone goes on watching the last point known.
        if (c.lookTarget)
            c.lookPoint = c.lookTarget->GetMapPoint();
        [[fallthrough]];
    case ViewConeWatchPoint:
        TrackLookPoint(facing);
        break;
    default:
        break;
    }
    // The cone's angle and range by its mode; riders see farther.
    c.effectiveHalfAngle = c.halfAngle;
    // Range and angle are derived afresh from the base values on each tick, so the factors below
    // do not pile up. A base of 400 with rangeFactor 1 becomes 560 when watching and 784 for a
    // rider who is watching.
    u32 range = static_cast<u32>(c.currentRange * c.rangeFactor);
    if (c.mode == ViewConeWatchElement || c.mode == ViewConeWatchPoint)
    {
        // Watching trades width for distance: the angle shrinks to 0.7 and the range grows to 1.4
        // times.
        c.effectiveHalfAngle *= 0.7f;
        range = static_cast<u32>(range * 1.4f);
    }
    if (IsRider())
        range = static_cast<u32>(range * 1.4f);
    // Wavering of an impaired NPC (the impairment clamped to 100: more would turn R negative).
    const u32 p = GetAIFlag();
    if (p > 0)
    {
        // The four phases advance at different speeds, so range and angle waver out of step. Each
        // is brought back by a full circle before it grows large.
        static constexpr float kSteps[4] = {0.1f, 0.07634f, 0.12321f, 0.04546f};
        for (u32 i = 0; i < 4; ++i)
        {
            c.waverPhase[i] += kSteps[i];
            if (c.waverPhase[i] > 2.0f * kSightPi)
                c.waverPhase[i] -= 2.0f * kSightPi;
        }
        const float k = static_cast<float>(p) * 0.01f;
        const float ph[4] = {c.waverPhase[0], c.waverPhase[1], c.waverPhase[2], c.waverPhase[3]};
        // At full impairment of 100 the range swings between 0.2 and 0.6 of its value and the
        // angle between 0.6 and 1. A smaller impairment weakens both in proportion.
        range = static_cast<u32>(range * (1.0f - k * ((std::cos(ph[0]) + std::sin(ph[1])) * 0.1f + 0.6f)));
        c.effectiveHalfAngle *= 1.0f - k * ((std::sin(ph[2]) + std::cos(ph[3])) * 0.1f + 0.2f);
        // The cap applies only to an impaired NPC, and it narrows even the wide cone of the alert
        // stance.
        c.effectiveHalfAngle = std::min(c.effectiveHalfAngle, 0.95f);
    }
    c.effectiveRange = static_cast<u16>(std::min<u32>(range, 0xFFFF));
    // The cone's two edges, foreshortened to the map.
    c.leftEdge = c.viewDirection.GetRotated(-c.effectiveHalfAngle, 1.0f);
    // Only the edges are squashed to the map; viewDirection stays on the ground. IsPointInSight
    // therefore crosses the edges with map offsets, while GetVisibility multiplies viewDirection
    // with offsets stretched to the ground.
    c.leftEdge.y *= kSightToCone;
    c.rightEdge = c.viewDirection.GetRotated(c.effectiveHalfAngle, 1.0f);
    c.rightEdge.y *= kSightToCone;
}

void TFElementActorNPC::DrawSightCone(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible, u32)
{
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine || !engine->viewCone || IsOutOfAction() || viewCone.mode == ViewConeOff ||
        viewCone.mode == ViewConeLeaving || !inWorld || InHiddenSector())
        return;
    VXGeoVector3D eye;
    GetEyePoint(eye);
    if (eye.z < 0.0f)
        return;
    u8 first = 255, second = 255, third = 255;
    GetViewConeColour(first, second, third);
    // The engine's single polygon is used for each cone drawn, so the tint has to be set again
    // before every Compute.
    TFShadowPolygon& polygon = *engine->viewCone;
    polygon.tintRed = first;
    polygon.tintGreen = second;
    polygon.tintBlue = third;
    TFViewConeParams params;
    params.heightProportional = viewCone.wideCone;
    params.halfAngle = viewCone.effectiveHalfAngle;
    params.direction = viewCone.viewDirection;
    params.range = viewCone.effectiveRange;
    polygon.Compute(visible, zoom, this, eye, params, surface);
}

// --- Sight tests ---------------------------------------------------------------------------------

float TFElementActorNPC::GetSightFalloff(const VXGeoVector3D& d) const
{
    // Expects an offset in ground units. Within 60 units sideways the sight is full, whatever the
    // height. Beyond that it falls in three lines that meet at 0.95 and 0.25: half the range gives
    // 0.6, the full range 0.15.
    if (d.x * d.x + d.y * d.y <= 3600.0f)
        return 1.0f;
    const float range = viewCone.effectiveRange;
    // Guards the division below: a cone without range sees nothing beyond the near circle.
    if (range <= 0.0f)
        return 0.0f;
    const float t = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) / range;
    float v;
    if (t < 0.3f)
        v = 1.0f - t * 0.1666667f;
    else if (t < 0.7f)
        v = 0.95f - (t - 0.3f) * 1.7500001f;
    else
        v = 0.25f - (t - 0.7f) * 0.3333333f;
    return v < 0.0f ? 0.0f : v;
}

bool TFElementActorNPC::IsPointInSight(const VXGeoVector3D& p)
{
    if (viewCone.mode == ViewConeOff || viewCone.mode == ViewConeLeaving || InHiddenSector())
        return false;
    VXGeoVector3D eye;
    GetEyePoint(eye);
    // Two measures of the same offset: d stays on the map to be compared with the squashed edges,
    // gy is stretched to the ground for the distance.
    const VXGeoVector2D d(p.x - eye.x, p.y - eye.y);
    const float gy = d.y * kSightToGround;
    const float dz = p.z - eye.z;
    if (d.x * d.x + gy * gy + dz * dz <= 3600.0f)
    {
        const u8 dir = d.GetDirection16(0.57357645f);
        const u32 facing = GetPlacement().direction & 15;
        // Within 60 units the body's facing counts and not the cone: up to four of 16 directions
        // to either side are seen. Facing 14 and direction 2 give 4, just inside; adding 16 keeps
        // the difference from going below zero.
        const u32 rel = (dir - facing + 16) % 16;
        if (!(rel <= 4 || rel >= 12))
            return false;
    }
    else if (!(viewCone.leftEdge.CrossProduct(d, 1.0f) >= 0.0f && viewCone.rightEdge.CrossProduct(d, 1.0f) <= 0.0f))
        return false;
    // The line of sight is tested last, after the cheaper angle tests have turned points away.
    return LineOfSightFree(eye, p);
}

// The range is a sphere around the eye. This returns the radius of the circle it cuts out of the
// ground, or out of the top plane of the obstacle carrying the target; at night and in fog the
// light changes it.
float TFElementActorNPC::GetSightRadius(const VXGeoVector3D& eye, const TFSightObstacle* carrier)
{
    const VXGeoPlane3D* area = carrier ? &carrier->topPlane : nullptr;
    const u32 now = EngineTick();
    // The radius is kept for one tick and one carrier, as the plane differs by carrier. A radius
    // of 0 doubles as nothing stored and is worked out again.
    if (m_radiusTick == now && m_radiusArea == carrier && m_radius != 0.0f)
        return m_radius;
    const float range = viewCone.effectiveRange;
    float r;
    if (!area)
    {
        // An eye above the range sees no ground at all (the root of a negative would be a NaN
        // that passes every later comparison).
        const float q = range * range - eye.z * eye.z;
        r = q > 0.0f ? std::sqrt(q) : 0.0f;
    }
    else
    {
        const VXGeoVector3D& n = area->normal;
        // Distance of the eye from the plane, which holds only for a normal of unit length. Range
        // 400 and distance 240 leave a radius of 320.
        const float h = (eye.x - area->p0.x) * n.x + (eye.y - area->p0.y) * n.y + (eye.z - area->p0.z) * n.z;
        if (std::fabs(h) >= range)
            return 0.0f;
        r = std::sqrt(range * range - h * h);
    }
    const TFEngine* engine = TFEngine::GetInstance();
    TFFastFindGrid* grid = Grid();
    if (engine && grid && (engine->ambiance == AmbianceFog || engine->ambiance == AmbianceNight))
    {
        const VXGeoPoint2D at(eye.x, eye.y - eye.z);
        // Light is sampled at three places: halfway along the view and at the far end of each
        // edge.
        VXGeoPoint2D probes[3] = {at + viewCone.viewDirection * (r * 0.5f), at + viewCone.leftEdge * r,
                                  at + viewCone.rightEdge * r};
        if (area)
            for (VXGeoPoint2D& probe : probes)
                probe.y -= TFPositionInterface::FloorHeight(area, probe.x, probe.y);
        // Dark sectors are looked for within 400 units of the middle probe, cut to the map. If
        // nothing of the box is left, the light stays at its lowest, 0.5.
        const VXGeoBoundingBox2D box = VXGeoBoundingBox2D(probes[0].x - 400.0f, probes[0].y - 400.0f,
                                                          probes[0].x + 400.0f, probes[0].y + 400.0f)
                                           .GetIntersection(grid->GetMapBox());
        float light = 0.5f;
        if (box.IsValid())
        {
            TFIndexedList<TFSector*> lights;
            // The lights that matter are those of the ground the target stands on, not the watcher's.
            grid->CollectSectorsInBox(lights, carrier ? carrier->layer : 0, box, TF_SECTOR_DARK);
            for (TFSector* sector : lights)
            {
                const auto* dark = dynamic_cast<TFSectorDark*>(sector);
                if (!dark || !grid->IsLineOfSightFree(eye, dark->centre3D, 2))
                    continue;
                for (const VXGeoPoint2D& probe : probes)
                {
                    const float d = std::hypot(probe.x - dark->centre.x, probe.y - dark->centre.y);
                    // The best lit probe decides. Light is full within 10 units of a centre and
                    // falls evenly to 0.5 at 110; at 50 units it is 0.8.
                    light = std::max(light, d < 10.0f ? 1.0f : d <= 110.0f ? 1.05f - 0.005f * d : 0.5f);
                }
            }
        }
        // Turns light from 0.5 to 1 into a weight from 0 to 1, which draws the radius towards 400.
        // Light 0.8 gives 0.6, so a radius of 200 becomes 240 + 80 = 320.
        const float a = 2.0f * std::clamp(light, 0.5f, 1.0f) - 1.0f;
        r = 400.0f * a + (1.0f - a) * r;
    }
    m_radiusArea = carrier;
    m_radiusTick = now;
    m_radius = r;
    return r;
}

// The result is no fraction of 1: a target on the move multiplies the falloff by up to 20, and
// Perceive turns that into points. The tests run from cheap to costly, with the radius and the
// line of sight near the end.
float TFElementActorNPC::GetVisibility(TFElement* e)
{
    auto* target = dynamic_cast<TFElementActor*>(e);
    if (!target)
        return 0.0f;
    if (Global().invisibility && IsPC(e))
        return 0.0f;
    const u32 p = target->posture;
    if (p == 21 || p == 22 || p == 23 || viewCone.mode == ViewConeOff || viewCone.mode == ViewConeLeaving)
        return 0.0f;
    if (InHiddenSector())
    {
        // Inside a building there is no cone or line test: being in the same sector, up and not
        // passing a door counts as half visibility.
        const bool together = e->GetPlacement().sector == GetPlacement().sector && !e->IsDead() &&
                              !TFElementActorHuman::IsDown(e) && !target->IsCrossingDoor();
        return together ? 0.5f : 0.0f;
    }
    if (!e->inWorld || IsHidden(e))
        return 0.0f;
    if (TFElement::Services().suppressBlips && GetSide() == 0)
        return HasClearSightTo(e) ? 1.0f : 0.0f;
    VXGeoVector3D eye, centre;
    GetEyePoint(eye);
    e->GetCenterPoint(centre);
    const VXGeoVector3D d(centre.x - eye.x, (centre.y - eye.y) * kSightToGround, centre.z - eye.z);
    const float s = d.x * d.x + d.y * d.y;
    const float range = viewCone.effectiveRange;
    if (s > range * range)
        return 0.0f;
    // A target behind the view direction is ruled out unless it is within 60 units; there
    // IsPointInSight decides by the body's facing.
    if (viewCone.viewDirection.DotProduct(VXGeoVector2D(d.x, d.y)) < 0.0f && s > 3600.0f)
        return 0.0f;
    // Within 20 units the target is noticed at once, even behind the NPC and without a line of
    // sight. Posture and movement do not matter any more.
    if (s + d.z * d.z < 400.0f)
        return 1.0f;
    // The radius depends on what the target stands on, so its carrier is passed and not the
    // watcher's.
    const float r = GetSightRadius(eye, e->GetPlacement().carrier);
    if (s > r * r)
        return 0.0f;
    if (!IsPointInSight(centre))
        return 0.0f;
    float v = GetSightFalloff(d);
    // This posture halves the visibility and returns before the movement factors, so moving does
    // not add to it.
    if (p == 10)
        return v * 0.5f;
    switch (target->GetActionState())
    {
    case StateMoving:
    case StateFightMoving:
    case StateHelpMoving:
        v *= 3.0f;
        break;
    case StateMovingFast:
    case StateFightMovingFast:
        // At half the range the falloff of 0.6 becomes 12, where a target standing still stays at
        // 0.6.
        v *= 20.0f;
        break;
    case StateFlatAim:
    case StateHighAim:
    case StateAlertAim:
        v *= 2.0f;
        break;
    case StateFight:
    case StateGuard:
    case StateGuardCall:
        v *= 1.5f;
        break;
    default: break;
    }
    return v;
}

float TFElementActorNPC::GetObjectVisibility(TFElement* object)
{
    if (!object || viewCone.mode == ViewConeOff || viewCone.mode == ViewConeLeaving || InHiddenSector())
        return 0.0f;
    // Coins a beggar's disguise covers or a robbed NPC lost are hidden from every NPC.
    if (const auto* thing = dynamic_cast<const TFElementObject*>(object); thing && thing->hidden)
        return 0.0f;
    VXGeoVector3D eye;
    GetEyePoint(eye);
    const VXGeoVector3D& w = object->GetPlacement().worldPoint;
    // The aim point is raised by 1, so the sight line ends just above the object's base.
    const VXGeoVector3D p(w.x, w.y, w.z + 1.0f);
    const VXGeoVector3D d(p.x - eye.x, (p.y - eye.y) * kSightToGround, p.z - eye.z);
    const float range = viewCone.effectiveRange;
    if (d.x * d.x + d.y * d.y + d.z * d.z > range * range)
        return 0.0f;
    // Unlike GetVisibility there is no exception for near objects: anything behind the view
    // direction scores 0. Movement and light play no part either.
    if (viewCone.viewDirection.DotProduct(VXGeoVector2D(d.x, d.y)) < 0.0f)
        return 0.0f;
    return IsPointInSight(p) ? GetSightFalloff(d) : 0.0f;
}

// Tests range and obstacles only. Neither the cone's mode nor its direction matters, so a target
// behind the NPC passes too.
bool TFElementActorNPC::HasLineOfSight(TFElement* e)
{
    if (!e || !inWorld || !e->inWorld || InHiddenSector() || IsHidden(e))
        return false;
    VXGeoVector3D eye, centre;
    GetEyePoint(eye, 1);
    e->GetCenterPoint(centre);
    const VXGeoVector3D d(centre.x - eye.x, (centre.y - eye.y) * kSightToGround, centre.z - eye.z);
    const float range = viewCone.effectiveRange;
    if (d.x * d.x + d.y * d.y + d.z * d.z > range * range)
        return false;
    return LineOfSightFree(eye, centre);
}

// Goes by the body's facing and not by the cone, whose mode and edges are not asked. The light
// still counts, through GetSightRadius.
bool TFElementActorNPC::HasClearSightTo(TFElement* e)
{
    if (!e || InHiddenSector() || !inWorld || !e->inWorld)
        return false;
    VXGeoVector3D eye, centre;
    GetEyePoint(eye);
    e->GetCenterPoint(centre);
    const VXGeoVector2D a(centre.x - eye.x, (centre.y - eye.y) * kSightToGround);
    const float s = a.x * a.x + a.y * a.y;
    VXGeoVector2D f;
    TFElementActor::GetFacingVector(f);
    // The facing is stretched like the offset it is multiplied with, so that both are on the
    // ground.
    f.y *= kSightToGround;
    const float range = viewCone.effectiveRange;
    if (s > range * range)
        return false;
    if (s < 2500.0f)
    {
        const float t = a.DotProduct(f);
        const VXGeoVector2D side(a.x - t * f.x, a.y - t * f.y);
        return side.x * side.x + side.y * side.y >= t;
    }
    if (a.DotProduct(f) < 0.0f)
        return false;
    const float r = GetSightRadius(eye, e->GetPlacement().carrier);
    if (s > r * r)
        return false;
    return LineOfSightFree(eye, centre);
}

// The counterpart of HasLineOfSight for a bare point: range and obstacles decide, not where the
// NPC looks. From a hidden sector no point is clear.
bool TFElementActorNPC::IsPathClearTo(const VXGeoVector3D& p)
{
    if (InHiddenSector())
        return false;
    VXGeoVector3D eye;
    GetEyePoint(eye);
    const VXGeoVector3D d(p.x - eye.x, (p.y - eye.y) * kSightToGround, p.z - eye.z);
    const float range = viewCone.effectiveRange;
    if (d.x * d.x + d.y * d.y + d.z * d.z > range * range)
        return false;
    return LineOfSightFree(eye, p);
}
