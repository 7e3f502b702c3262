/*
 * Answers containment, intersection, distance and nearest-point questions for a segment.
 * Intersections are left to Meet, with ToShape turning its result into a figure; the rest compares
 * dot and cross products, computed in double from float differences.
 */
#include "VXLibNG/VXGeoSegment2D.h"

#include "VXLibNG/VXGeoBoundingBox2D.h"

#include <cmath>

using namespace vxgeo_detail;

namespace
{

double Dot(const VXGeoVector2D& a, const VXGeoVector2D& b)
{
    return static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y;
}

double Cross(const VXGeoVector2D& a, const VXGeoVector2D& b)
{
    return static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x;
}

} // namespace

bool VXGeoSegment2D::ContainsPoint(const VXGeoPoint2D& p) const
{
    if (!VXGeoBoundingBox2D(*this).Contains(p))
        return false;
    // A zero cross product only puts p on the endless line; the box test above cuts that down to
    // the segment.
    return Cross(p2 - p1, p - p1) == 0.0;
}

bool VXGeoSegment2D::Intersects(const VXGeoSegment2D& s) const
{
    return Meet(*this, Reach::Segment, s).kind != VXGEO_SHAPE_NONE;
}

bool VXGeoSegment2D::IntersectsBox(const VXGeoBoundingBox2D& box) const
{
    return box.IntersectsSegment(*this);
}

VXGeoShape2D VXGeoSegment2D::GetIntersection(const VXGeoSegment2D& s) const
{
    return ToShape(Meet(*this, Reach::Segment, s));
}

bool VXGeoSegment2D::IsProjectionInside(const VXGeoPoint2D& p) const
{
    VXGeoVector2D d = p2 - p1;
    // The projection must lie at or after p1 and at or before p2. For a zero-length segment both
    // products are 0 and every point passes, so GetDistance handles that case beforehand.
    return Dot(d, p - p1) >= 0.0 && Dot(d, p - p2) <= 0.0;
}

float VXGeoSegment2D::GetDistance(const VXGeoPoint2D& p) const
{
    VXGeoVector2D d = p2 - p1;
    if (d.x == 0.0f && d.y == 0.0f)
        return (p - p1).GetLength(1.0f); // no direction to take a normal from
    if (IsProjectionInside(p))
    {
        // For (0, 0)-(4, 0) and p (1, 3) the unit normal is (0, 1) and the distance 3. For p (7,
        // 4) the projection falls outside, and the nearer end p2 gives 5.
        VXGeoVector2D n = d.GetRotated90(true, 1.0f).GetNormalized(1.0f);
        return static_cast<float>(std::fabs(Dot(n, p - p1)));
    }
    double d1 = Dot(p - p1, p - p1);
    double d2 = Dot(p - p2, p - p2);
    return static_cast<float>(std::sqrt(d1 < d2 ? d1 : d2));
}

void VXGeoSegment2D::GetNearestPoint(VXGeoPoint2D& out, const VXGeoPoint2D& p) const
{
    VXGeoVector2D d = p2 - p1;
    // A zero-length segment ends here with 0 >= 0, so the division by Dot(d, d) below never meets
    // a zero.
    if (Dot(p - p2, d) >= 0.0)
    {
        out = p2;
        return;
    }
    double along = Dot(p - p1, d);
    if (along <= 0.0)
    {
        out = p1;
        return;
    }
    double t = along / Dot(d, d);
    out = VXGeoPoint2D(static_cast<float>(p1.x + t * d.x), static_cast<float>(p1.y + t * d.y));
}

float VXGeoSegment2D::GetProjectionRatio(const VXGeoPoint2D& p) const
{
    VXGeoVector2D d = p2 - p1;
    // Same order of tests as GetNearestPoint; a zero-length segment therefore yields 1.
    if (Dot(p - p2, d) >= 0.0)
        return 1.0f;
    double along = Dot(p - p1, d);
    if (along <= 0.0)
        return 0.0f;
    return static_cast<float>(along / Dot(d, d));
}
