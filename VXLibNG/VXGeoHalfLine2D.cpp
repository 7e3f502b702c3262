#include "VXLibNG/VXGeoHalfLine2D.h"

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoSegment2D.h"

bool VXGeoHalfLine2D::IntersectsSegment(const VXGeoSegment2D& s) const
{
    if (!VXGeoBoundingBox2D(s).IntersectsHalfLine(*this))
        return false;
    VXGeoVector2D dir = p2 - p1;
    VXGeoVector2D a = s.p1 - p1;
    VXGeoVector2D b = s.p2 - p1;
    float c1 = dir.CrossProduct(a, 1.0f);
    float c2 = dir.CrossProduct(b, 1.0f);
    if ((c1 > 0.0f && c2 > 0.0f) || (c1 < 0.0f && c2 < 0.0f))
        return false;
    if (c1 == 0.0f && c2 != 0.0f)
    {
        // The segment's first end lies on the supporting line and the segment leaves it there:
        // they meet exactly when that end is not behind the origin.
        return dir.DotProduct(a) >= 0.0f;
    }
    float e1 = a.CrossProduct(dir, 1.0f);
    float e2 = a.CrossProduct(b, 1.0f);
    return (e1 > 0.0f && e2 >= 0.0f) || (e1 <= 0.0f && e2 <= 0.0f);
}

VXGeoShape2D VXGeoHalfLine2D::GetIntersectionWithSegment(const VXGeoSegment2D& s) const
{
    VXGeoShape2D result = VXGeoLine2D::GetIntersectionWithSegment(s);
    bool vertical = IsVertical();
    float origin = vertical ? p1.y : p1.x;
    bool towardsLarger = vertical ? p1.y < p2.y : p1.x < p2.x;

    if (const VXGeoPoint2D* point = result.GetPoint())
    {
        double v = vertical ? point->y : point->x;
        bool ahead = towardsLarger ? v >= origin - VXGEO_EPS : v <= origin + VXGEO_EPS;
        if (!ahead)
            result.SetEmpty();
        return result;
    }
    if (result.GetSegment())
    {
        // Collinear: keep what lies at or ahead of the origin.
        float c1 = vertical ? s.p1.y : s.p1.x;
        float c2 = vertical ? s.p2.y : s.p2.x;
        bool ahead1 = towardsLarger ? c1 >= origin : c1 <= origin;
        bool ahead2 = towardsLarger ? c2 >= origin : c2 <= origin;
        if (ahead1 && ahead2)
            return result;
        if (!ahead1 && !ahead2)
        {
            result.SetEmpty();
            return result;
        }
        const VXGeoPoint2D& end = ahead1 ? s.p1 : s.p2;
        float c = ahead1 ? c1 : c2;
        if (c == origin)
            result.SetPoint(p1);
        else
            result.SetSegment(VXGeoSegment2D(p1, end));
    }
    return result;
}
