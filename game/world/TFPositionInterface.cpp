#include "game/world/TFPositionInterface.h"

TFPositionInterface::TFPositionInterface(u32 kind) : ownerKind(kind) {}
void TFPositionInterface::Validate() {}
void TFPositionInterface::ValidateBoundingBox() {}
void TFPositionInterface::ValidateDrawOrigin() {}
void TFPositionInterface::ValidateWorldPosition() {}
void TFPositionInterface::SetMapPoint(const VXGeoPoint2D& p) { mapPoint = p; }
void TFPositionInterface::SetWorldPoint(const VXGeoVector3D& p) { worldPoint = p; }
void TFPositionInterface::GetLocation(TFMapLocation& out) const
{
    out.x = mapPoint.x;
    out.y = mapPoint.y;
    out.sector = sector;
    out.layer = layer;
}
void TFPositionInterface::SetCarrier(TFSightObstacle* floor) { carrier = floor; }
void TFPositionInterface::SetCarrierAndGround(TFSightObstacle* floor) { carrier = floor; }
void TFPositionInterface::Advance(bool) {}
bool TFPositionInterface::TurnTowardTarget() { return false; }
bool TFPositionInterface::TurnSmoothlyTowardTarget() { return false; }
bool TFPositionInterface::TurnFastTowardTarget() { return false; }
bool TFPositionInterface::TurnSlowlyTowardTarget(u8) { return false; }
bool TFPositionInterface::IsDestinationReached() { return false; }
void TFPositionInterface::ResetProgress() {}
bool TFPositionInterface::RecordProgress(const VXGeoPoint2D&) { return false; }
void TFPositionInterface::SetVelocity(float, u16) {}
void TFPositionInterface::SetFollowed(TFElement* e, const TFPositionInterface* p)
{
    followed = e;
    followedPosition = p;
}
float TFPositionInterface::FloorHeight(const VXGeoPlane3D*, float, float) { return 0.0f; }
