#pragma once

#include "VXLibNG/VXGeoHalfLine2D.h"

class VXGeoBoundingBox2D;

// The points between p1 and p2, both included.
class VXGeoSegment2D : public VXGeoHalfLine2D
{
public:
    VXGeoSegment2D() = default;
    VXGeoSegment2D(const VXGeoPoint2D& a, const VXGeoPoint2D& b) : VXGeoHalfLine2D(a, b) {}
    VXGeoSegment2D(const VXGeoSegment2D&) = default;
    VXGeoSegment2D& operator=(const VXGeoSegment2D&) = default;

    // In the segment's closed box and exactly on its line.
    bool ContainsPoint(const VXGeoPoint2D& p) const;
    // Touching, an end on the other segment and collinear overlaps all count.
    bool Intersects(const VXGeoSegment2D& s) const;
    bool IntersectsBox(const VXGeoBoundingBox2D& box) const;
    bool IntersectsHalfLine(const VXGeoHalfLine2D& h) const { return h.IntersectsSegment(*this); }

    VXGeoShape2D GetIntersectionWithLine(const VXGeoLine2D& l) const
    {
        return l.GetIntersectionWithSegment(*this);
    }
    VXGeoShape2D GetIntersectionWithHalfLine(const VXGeoHalfLine2D& h) const
    {
        return h.GetIntersectionWithSegment(*this);
    }
    // Empty, a point, or the overlap of two collinear segments (length 0 when they meet end to end).
    VXGeoShape2D GetIntersection(const VXGeoSegment2D& s) const;

    // Whether p projects onto the segment (ends included).
    bool IsProjectionInside(const VXGeoPoint2D& p) const;
    float GetDistance(const VXGeoPoint2D& p) const;
    void GetNearestPoint(VXGeoPoint2D& out, const VXGeoPoint2D& p) const;
    // Position 0 to 1 of the nearest point along the segment.
    float GetProjectionRatio(const VXGeoPoint2D& p) const;
};
