#pragma once

#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXGeoVector2D.h"
#include "VXLibNG/VXGeoVector3D.h"
#include "VXLibNG/VXTypes.h"

class TFFastFindGrid;
class TFPositionInterface;

// Where a human's body parts are, by posture. The human fills a pose from its position
// interface, sprite and facing; every operation here is plain geometry on it, so aiming, sight,
// shots and fights all agree on one set of heights.
struct TFBodyPose
{
    VXGeoVector3D world;    // x, y and height z
    VXGeoPoint2D projected; // the map point (x, y - z)
    VXGeoPoint2D anchor;    // the drawing anchor: projected point less the sprite's origin offset
    VXGeoVector2D facing;   // unit facing vector
    u16 direction = 0;      // 0-15
    u32 posture = 0;
    bool rider = false;
    bool halfSize = false; // lying offsets are halved
};

// The altitude range of a body as a sight obstacle.
struct TFBodyObstacle
{
    VXGeoPoint2D point;
    float bottom = 0.0f;
    float height = 0.0f;
};

class TFHumanBody
{
public:
    enum PostureGroup
    {
        kNoGroup,
        kStanding,
        kLying,
        kLow,
        kPosture7,
        kPosture16,
        kPosture19,
    };
    static PostureGroup GroupOf(u32 posture);
    static bool IsLying(u32 posture) { return GroupOf(posture) == kLying; }

    // From the middle of a lying body to its head, by direction; halved for half-size bodies.
    static VXGeoVector2D HeadOffset(u16 direction, bool halfSize);

    static VXGeoVector3D GetCenterPoint(const TFBodyPose& pose);
    static VXGeoVector3D GetFootPoint(const TFBodyPose& pose);
    // posture 0 asks for the pose's own posture.
    static VXGeoVector3D GetEyePoint(const TFBodyPose& pose, u32 posture = 0);
    static VXGeoVector3D GetTorsoPoint(const TFBodyPose& pose);
    // The reference point of the current frame (anchor + the sequence's data vector) at a height
    // above z; a negative height takes the height of the posture.
    static VXGeoVector3D GetHotSpotPoint(const TFBodyPose& pose, const VXGeoVector2D& data, float height);
    // The reference point of another animation's sequence for a posture.
    static VXGeoVector3D GetAnimationPoint(const TFBodyPose& pose, const VXGeoVector2D& data, u32 posture);
    // Where an arrow of the shot kind leaves, from the data vector of the kind's animation.
    static VXGeoVector3D GetShotOrigin(const TFBodyPose& pose, const VXGeoVector2D& data, u32 kind);
    // The animation whose reference point is a shot kind's origin.
    static u32 GetShotAnimation(u32 kind);
    // The apex of the view cone; the data vector is the current sequence's, the order code the
    // current order's (283 without one).
    static VXGeoVector3D GetSightOrigin(const TFBodyPose& pose, const VXGeoVector2D& data, u32 orderCode);
    // The body as a sight obstacle; false for postures that block nothing. Fighters (with links)
    // stand as high as half their sword's reach; piled bodies lie lower.
    static bool GetObstacle(const TFBodyPose& pose, bool hasLinks, u16 swordReach, bool piled, TFBodyObstacle& out);

    // Moves a body that has just fallen out of the obstacles around it: a 20 x 10 box around its
    // map point is pushed free toward that point on its layer. False when the grid finds no place
    // (nothing changes).
    static bool FitLyingBody(TFFastFindGrid& grid, TFPositionInterface& position);

private:
    static VXGeoVector3D Raised(const TFBodyPose& pose, float height, const VXGeoVector2D& shift = {});
};
