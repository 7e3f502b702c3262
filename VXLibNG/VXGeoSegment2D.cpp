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

bool SameStrictSide(double c1, double c2)
{
    return (c1 > 0.0 && c2 > 0.0) || (c1 < 0.0 && c2 < 0.0);
}

} // namespace

bool VXGeoSegment2D::ContainsPoint(const VXGeoPoint2D& p) const
{
    if (!VXGeoBoundingBox2D(*this).Contains(p))
        return false;
    return Cross(p2 - p1, p - p1) == 0.0;
}

bool VXGeoSegment2D::Intersects(const VXGeoSegment2D& s) const
{
    if (!VXGeoBoundingBox2D(*this).Intersects(VXGeoBoundingBox2D(s)))
        return false;
    VXGeoVector2D u = p1 - p2;
    if (SameStrictSide(Cross(u, s.p1 - p1), Cross(u, s.p2 - p1)))
        return false;
    VXGeoVector2D w = s.p2 - s.p1;
    return !SameStrictSide(Cross(w, p1 - s.p1), Cross(w, p2 - s.p1));
}

bool VXGeoSegment2D::IntersectsBox(const VXGeoBoundingBox2D& box) const
{
    return box.IntersectsSegment(*this);
}

VXGeoShape2D VXGeoSegment2D::GetIntersection(const VXGeoSegment2D& s) const
{
    VXGeoShape2D result;
    bool thisVertical = IsVertical();
    bool otherVertical = s.IsVertical();
    if (!thisVertical && !otherVertical)
    {
        SlopeForm f1 = GetSlopeForm(*this);
        SlopeForm f2 = GetSlopeForm(s);
        if (f1.m != f2.m)
        {
            double x = (f2.b - f1.b) / (f1.m - f2.m);
            if (InRange(x, p1.x, p2.x) && InRange(x, s.p1.x, s.p2.x))
                result.SetPoint(VXGeoPoint2D(static_cast<float>(x), static_cast<float>(f1.m * x + f1.b)));
            return result;
        }
        if (f1.b != f2.b)
            return result;
    }
    else if (thisVertical && !otherVertical)
    {
        SlopeForm f2 = GetSlopeForm(s);
        double y = f2.m * p1.x + f2.b;
        if (InRange(y, p1.y, p2.y) && InRange(p1.x, s.p1.x, s.p2.x))
            result.SetPoint(VXGeoPoint2D(p1.x, static_cast<float>(y)));
        return result;
    }
    else if (!thisVertical && otherVertical)
    {
        // Mirror of the case above: the vertical segment's x must lie on this segment, and the
        // crossing's y on the vertical one (a y test on this segment alone accepts any x when it is flat).
        SlopeForm f1 = GetSlopeForm(*this);
        double y = f1.m * s.p1.x + f1.b;
        if (InRange(s.p1.x, p1.x, p2.x) && InRange(y, s.p1.y, s.p2.y))
            result.SetPoint(VXGeoPoint2D(s.p1.x, static_cast<float>(y)));
        return result;
    }
    else if (p1.x != s.p1.x)
    {
        return result;
    }

    // Collinear: order each segment's ends into a low and a high end along the shared line.
    auto coord = [thisVertical](const VXGeoPoint2D& p) { return thisVertical ? p.y : p.x; };
    const VXGeoPoint2D& l1 = coord(p1) < coord(p2) ? p1 : p2;
    const VXGeoPoint2D& r1 = coord(p1) < coord(p2) ? p2 : p1;
    const VXGeoPoint2D& l2 = coord(s.p1) < coord(s.p2) ? s.p1 : s.p2;
    const VXGeoPoint2D& r2 = coord(s.p1) < coord(s.p2) ? s.p2 : s.p1;
    if (coord(r2) < coord(l1) || coord(l2) > coord(r1))
        return result;
    if (coord(l2) < coord(l1))
    {
        if (coord(r2) >= coord(r1))
            result.SetSegment(*this);
        else
            result.SetSegment(VXGeoSegment2D(l1, r2));
    }
    else
    {
        if (coord(r1) >= coord(r2))
            result.SetSegment(s);
        else
            result.SetSegment(VXGeoSegment2D(l2, r1));
    }
    return result;
}

bool VXGeoSegment2D::IsProjectionInside(const VXGeoPoint2D& p) const
{
    VXGeoVector2D d = p2 - p1;
    return Dot(d, p - p1) >= 0.0 && Dot(d, p - p2) <= 0.0;
}

float VXGeoSegment2D::GetDistance(const VXGeoPoint2D& p) const
{
    VXGeoVector2D d = p2 - p1;
    if (d.x == 0.0f && d.y == 0.0f)
        return (p - p1).GetLength(1.0f); // no direction to take a normal from
    if (IsProjectionInside(p))
    {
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
    if (Dot(p - p2, d) >= 0.0)
        return 1.0f;
    double along = Dot(p - p1, d);
    if (along <= 0.0)
        return 0.0f;
    return static_cast<float>(along / Dot(d, d));
}
