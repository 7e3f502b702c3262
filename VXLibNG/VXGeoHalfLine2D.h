#pragma once

#include "VXLibNG/VXGeoLine2D.h"

// The half-line from its origin p1 through p2 and beyond.
class VXGeoHalfLine2D : public VXGeoLine2D
{
public:
    VXGeoHalfLine2D() = default;
    VXGeoHalfLine2D(const VXGeoPoint2D& origin, const VXGeoPoint2D& through) : VXGeoLine2D(origin, through) {}
    VXGeoHalfLine2D(const VXGeoHalfLine2D&) = default;
    VXGeoHalfLine2D& operator=(const VXGeoHalfLine2D&) = default;

    bool IntersectsSegment(const VXGeoSegment2D& s) const;
    // Empty, a point, or the part of the segment at or ahead of the origin.
    VXGeoShape2D GetIntersectionWithSegment(const VXGeoSegment2D& s) const;
};
