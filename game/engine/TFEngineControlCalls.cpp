/*
 * Supplies default selection and map-bounds answers; GetBoundingBox calls the virtual
 * GetFootprint, so overriding the footprint moves the box with it.
 */
#include "game/engine/TFEngineControlCalls.h"

#include "game/elements/TFElement.h"

bool TFEngineControlCalls::IsSelectable(TFElement* pc)
{
    // Only the low four bits of kind are compared; null gives false.
    return pc && (pc->kind & 15) == ElementPC && pc->available && pc->inWorld;
}

VXGeoBoundingBox2D TFEngineControlCalls::GetFootprint(TFElement*)
{
    // The smallest movement class of the levels: 10 x 6 half extents.
    return VXGeoBoundingBox2D(-10.0f, -6.0f, 10.0f, 6.0f);
}

VXGeoBoundingBox2D TFEngineControlCalls::GetBoundingBox(TFElement* actor)
{
    const VXGeoPoint2D at = actor->GetMapPoint();
    // With the default footprint, an actor at (100, 50) gets (90, 44) to (110, 56).
    return GetFootprint(actor) + VXGeoVector2D(at.x, at.y);
}
