#pragma once

#include "VXLibNG/VXGeoShape2D.h"
#include "VXLibNG/VXGeoVector2D.h"

class VXGeoSegment2D;

// Tolerance of the range tests of every intersection: 1e-9 as a single-precision value.
constexpr double VXGEO_EPS = static_cast<double>(1e-9f);

// The infinite line through p1 and p2. Half-lines and segments share its layout.
class VXGeoLine2D
{
public:
    VXGeoLine2D() = default;
    VXGeoLine2D(const VXGeoPoint2D& a, const VXGeoPoint2D& b) : p1(a), p2(b) {}
    VXGeoLine2D(const VXGeoLine2D&) = default;
    VXGeoLine2D& operator=(const VXGeoLine2D&) = default;

    bool IsVertical() const { return p2.x - p1.x == 0.0f; }
    bool IsHorizontal() const { return p2.y - p1.y == 0.0f; }
    VXGeoVector2D GetDirection() const { return p2 - p1; }
    void SetDirection(const VXGeoVector2D& v) { p2 = p1 + v; }

    float GetXAtY(float y) const;
    float GetYAtX(float x) const;

    // Empty, the crossing point, or a copy of the segment when it lies on the line.
    VXGeoShape2D GetIntersectionWithSegment(const VXGeoSegment2D& s) const;

    VXGeoPoint2D p1;
    VXGeoPoint2D p2;
};

namespace vxgeo_detail
{

// How far a linear figure reaches from its first point.
enum class Reach : u8
{
    Line,
    HalfLine,
    Segment,
};

// Where a figure meets a segment, without allocating: kind 0, a point (a) or a segment (a-b).
struct Meeting
{
    u8 kind = VXGEO_SHAPE_NONE;
    VXGeoPoint2D a;
    VXGeoPoint2D b;
};

// The one intersection routine of lines, half-lines and segments, so that every "meets" test
// and every computed intersection agree. Collinearity and sides come from cross products taken
// in double precision, zero within VXGEO_EPS.
Meeting Meet(const VXGeoLine2D& figure, Reach reach, const VXGeoSegment2D& s);
VXGeoShape2D ToShape(const Meeting& m);

} // namespace vxgeo_detail
