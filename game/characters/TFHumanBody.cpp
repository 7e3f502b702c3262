/*
 * Computes where the parts of a human body are, and what space it blocks, from a TFBodyPose.
 * GroupOf folds the posture into a few groups, a HeightRow gives the height for the group, and
 * Raised adds it to the world position. Points that come with animation data start from the pose's
 * anchor instead and add the ground height to y as well as z. Nothing is kept between calls; only
 * FitLyingBody changes a placement, moving it clear of obstacles.
 */
#include "game/characters/TFHumanBody.h"

#include "game/elements/TFPosture.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPositionInterface.h"

namespace
{

// Head offsets of a lying body: an ellipse of half-axes 16 and 9.18 around its middle.
const float kHeadX[16] = {0.0f, 6.1f, 11.3f, 14.8f, 16.0f, 14.8f, 11.3f, 6.1f,
                          0.0f, -6.1f, -11.3f, -14.8f, -16.0f, -14.8f, -11.3f, -6.1f};
// Both tables are indexed by direction, 0 to 15, in steps of 22.5 degrees: 0 points to negative y,
// 4 to positive x. Entries eight apart are opposite, which GetFootPoint relies on when it negates
// the offset.
const float kHeadY[16] = {-9.18f, -8.49f, -6.48f, -3.5f, 0.0f, 3.5f, 6.48f, 8.49f,
                          9.18f, 8.49f, 6.48f, 3.5f, 0.0f, -3.5f, -6.48f, -8.49f};

// Heights above z by posture group (no group, standing, lying, low, 7, 16, 19), and the standing
// rider's height.
struct HeightRow
{
    // Indexed by PostureGroup, so the columns must keep the enum's order, and a new group needs a
    // column in all six rows.
    float byGroup[7];
    float rider;
};
constexpr HeightRow kCenter = {{0, 45, 2, 25, 25, 85, 45}, 60};
constexpr HeightRow kFoot = {{0, 5, 5, 5, 45, 45, 5}, 5};
constexpr HeightRow kEye = {{0, 45, 5, 25, 0, 85, 45}, 60};
constexpr HeightRow kTorso = {{0, 25, 5, 10, 55, 65, 25}, 30};
constexpr HeightRow kHotSpot = {{0, 25, 5, 10, 55, 65, 25}, 45};
constexpr HeightRow kAnimationPoint = {{0, 25, 5, 10, 55, 65, 25}, 40};

float HeightOf(const HeightRow& row, TFHumanBody::PostureGroup group, bool rider)
{
    // The rider's height replaces the standing one only. For kCenter a standing rider gets 60, a
    // standing walker 45, and a rider in the low group still 25.
    return group == TFHumanBody::kStanding && rider ? row.rider : row.byGroup[group];
}

} // namespace

TFHumanBody::PostureGroup TFHumanBody::GroupOf(u32 posture)
{
    switch (posture)
    {
    case PostureStanding:
    case PostureOnLift:
    case PostureOnLiftLow:
    case PostureStandingPC:
    case PostureFalling:
    case PostureCarrying:
    case PostureBraced:
    case PostureDragging:
    case PostureHiding:
    case PostureBowPC:
    case PostureAIStanding:
        return kStanding;
    case PostureKnockedOut:
    case PostureDead:
    case PostureDeadPutDown:
    case PostureInNet:
    case PostureHeldDown:
        return kLying;
    case PostureSitting:
    case PostureCrouched:
    case PostureBegging:
    case PostureHidingLow:
        return kLow;
    case PostureCarried:
        return kPosture7;
    case PostureOnLifter:
        return kPosture16;
    case PostureAlert:
        return kPosture19;
    // Postures not listed have no group; the center, foot, eye and torso points then fall back to
    // the plain world position.
    default: return kNoGroup;
    }
}

VXGeoVector2D TFHumanBody::HeadOffset(u16 direction, bool halfSize)
{
    const float scale = halfSize ? 0.5f : 1.0f;
    // The mask wraps the direction, so 17 reads entry 1. Direction 4 at half size gives (8, 0).
    return VXGeoVector2D(kHeadX[direction & 15] * scale, kHeadY[direction & 15] * scale);
}

VXGeoVector3D TFHumanBody::Raised(const TFBodyPose& pose, float height, const VXGeoVector2D& shift)
{
    return VXGeoVector3D(pose.world.x + shift.x, pose.world.y + shift.y, pose.world.z + height);
}

VXGeoVector3D TFHumanBody::GetCenterPoint(const TFBodyPose& pose)
{
    const PostureGroup group = GroupOf(pose.posture);
    if (group == kNoGroup)
        return pose.world;
    // Posture 19 leans the center 40 forward: world (100, 200, 0) facing (1, 0) gives (140, 200,
    // 45).
    return Raised(pose, HeightOf(kCenter, group, pose.rider), group == kPosture19 ? pose.facing * 40.0f : VXGeoVector2D());
}

VXGeoVector3D TFHumanBody::GetFootPoint(const TFBodyPose& pose)
{
    const PostureGroup group = GroupOf(pose.posture);
    if (group == kNoGroup)
        return pose.world;
    // A lying body's feet are at the end opposite its head: direction 4 at full size shifts them
    // by -16 in x.
    return Raised(pose, HeightOf(kFoot, group, pose.rider),
                  group == kLying ? -HeadOffset(pose.direction, pose.halfSize) : VXGeoVector2D());
}

VXGeoVector3D TFHumanBody::GetEyePoint(const TFBodyPose& pose, u32 posture)
{
    // A nonzero posture replaces the pose's own for this question; direction, facing and rider
    // still come from the pose.
    const PostureGroup group = GroupOf(posture ? posture : pose.posture);
    if (group == kNoGroup)
        return pose.world;
    VXGeoVector2D shift;
    if (group == kLying)
        shift = HeadOffset(pose.direction, pose.halfSize);
    else if (group == kPosture19)
        shift = pose.facing * 40.0f;
    return Raised(pose, HeightOf(kEye, group, pose.rider), shift);
}

VXGeoVector3D TFHumanBody::GetTorsoPoint(const TFBodyPose& pose)
{
    const PostureGroup group = GroupOf(pose.posture);
    if (group == kNoGroup)
        return pose.world;
    // Posture 19 (mounted aim) keeps the rider's torso height too.
    const float height = group == kPosture19 && pose.rider ? kTorso.rider : HeightOf(kTorso, group, pose.rider);
    return Raised(pose, height);
}

VXGeoVector3D TFHumanBody::GetHotSpotPoint(const TFBodyPose& pose, const VXGeoVector2D& data, float height)
{
    const float z = pose.world.z;
    // A negative height asks for the table's value; 0 is a height of its own. A posture without a
    // group gets 0 from the table.
    const float above = height >= 0.0f ? height : HeightOf(kHotSpot, GroupOf(pose.posture), pose.rider);
    // The ground height goes into y too: anchor (100, 50), data (2, 3), z 10 and a table height of
    // 25 give (102, 63, 35).
    return VXGeoVector3D(pose.anchor.x + data.x, pose.anchor.y + data.y + z, z + above);
}

VXGeoVector3D TFHumanBody::GetAnimationPoint(const TFBodyPose& pose, const VXGeoVector2D& data, u32 posture)
{
    const float z = pose.world.z;
    // The posture comes from the argument, not from the pose; outside 1 to 24 the point stays at
    // ground height.
    const PostureGroup group = posture >= 1 && posture <= 24 ? GroupOf(posture) : kNoGroup;
    return VXGeoVector3D(pose.anchor.x + data.x, pose.anchor.y + data.y + z,
                         z + HeightOf(kAnimationPoint, group, pose.rider));
}

u32 TFHumanBody::GetShotAnimation(u32 kind)
{
    // Kinds 0, 1 and 2 are translated; other values are returned as they are.
    return kind == 0 ? 93 : kind == 1 ? 94 : kind == 2 ? 237 : kind;
}

VXGeoVector3D TFHumanBody::GetShotOrigin(const TFBodyPose& pose, const VXGeoVector2D& data, u32 kind)
{
    const float z = pose.world.z;
    VXGeoVector3D out(pose.anchor.x + data.x, pose.anchor.y + data.y + z, z);
    // Kinds other than 0, 1 and 2 keep the ground height.
    if (kind == 0 || kind == 2)
        out.z += 40.0f;
    else if (kind == 1)
        out.z += 50.0f;
    if (kind == 2)
    {
        out.x += pose.facing.x * 20.0f;
        out.y += pose.facing.y * 20.0f;
    }
    return out;
}

VXGeoVector3D TFHumanBody::GetSightOrigin(const TFBodyPose& pose, const VXGeoVector2D& data, u32 orderCode)
{
    const float z = pose.world.z;
    // Tested before the posture, so a rider has the same sight origin in all of them: 65 up and 10
    // behind the facing.
    if (pose.rider)
        return Raised(pose, 65.0f, pose.facing * -10.0f);
    switch (pose.posture)
    {
    case PostureKnockedOut:
    case PostureInNet:
    case PostureHeldDown:
        // The 5 is added to y and z alike, so y minus z stays at anchor.y + data.y.
        return VXGeoVector3D(pose.anchor.x + data.x, pose.anchor.y + data.y + z + 5.0f, z + 5.0f);
    case PostureCarried:
    {
        // Sitting against a wall: the eyes look the other way while getting up from it.
        const u16 d = orderCode == 119 || orderCode == 121 ? static_cast<u16>((pose.direction + 8) & 15) : pose.direction;
        return Raised(pose, 32.0f, HeadOffset(d, pose.halfSize) * 0.5f);
    }
    case PostureDead:
    case PostureDeadPutDown:
    {
        // The sight starts 30 ahead of the projected point for PostureDead and 30 behind it for
        // PostureDeadPutDown.
        const VXGeoVector2D along = pose.facing * (pose.posture == PostureDead ? 30.0f : -30.0f);
        return VXGeoVector3D(pose.projected.x + along.x, pose.projected.y + along.y + z + 5.0f, z + 5.0f);
    }
    case PostureAlert:
    {
        const VXGeoVector2D along = pose.facing * 10.0f;
        return VXGeoVector3D(pose.projected.x + along.x, pose.projected.y + along.y + z, z + 45.0f);
    }
    default:
        return GetEyePoint(pose);
    }
}

bool TFHumanBody::GetObstacle(const TFBodyPose& pose, bool hasLinks, u16 swordReach, bool piled, TFBodyObstacle& out)
{
    // Set before the posture is judged, so it is filled even when the result is false.
    out.point = pose.projected;
    // Fills the range and returns true, so that a case can report its obstacle in one return.
    auto range = [&out](float bottom, float height)
    {
        out.bottom = bottom;
        out.height = height;
        return true;
    };
    if (pose.rider)
        return range(20, 35);
    switch (pose.posture)
    {
    case PostureStanding:
    case PostureBraced:
    case PostureDragging:
    case PostureAlert:
    case PostureAIStanding:
        // A linked human blocks up to half the sword's reach: a reach of 60 gives a height of 30
        // instead of 12.
        return hasLinks ? range(4, swordReach * 0.5f) : range(4, 12);
    case PostureStandingPC:
    case PostureCrouched:
    case PostureCarrying:
    case PostureHiding:
    case PostureBowPC:
        return range(4, 12);
    case PostureSitting:
    case PostureBegging:
    case PostureHidingLow:
        // The obstacle is moved 10 against the facing.
        out.point = VXGeoPoint2D(pose.projected.x - pose.facing.x * 10.0f, pose.projected.y - pose.facing.y * 10.0f);
        return range(10, 15);
    default:
        if (IsLying(pose.posture))
            return piled ? range(5, 7) : range(10, 15);
        return false;
    }
}

bool TFHumanBody::FitLyingBody(TFFastFindGrid& grid, TFPositionInterface& position)
{
    // The map point is read only after this, so that it is up to date.
    position.Validate();
    const VXGeoPoint2D p = position.mapPoint;
    VXGeoBoundingBox2D box(p.x - 10.0f, p.y - 5.0f, p.x + 10.0f, p.y + 5.0f);
    // On failure the placement stays at its old point.
    if (!grid.ExtractBoxFromObstaclesToward(box, p, position.layer))
        return false;
    const VXGeoPoint2D c = box.GetCenter();
    position.mapPoint = c;
    // Built from the size class's footprint; the 20 by 10 box served only for the search.
    position.boundingBox = position.GetFootprint(position.sizeClass) + VXGeoVector2D(c.x, c.y);
    // Assigned, not added: flags for values derived from the old point are dropped, and Validate
    // then works from the new map point.
    position.positionFlags = TFPositionInterface::kMapValid;
    position.Validate();
    return true;
}
