#include "VXLibNG/VXGeoLine2D.h"

#include "VXLibNG/VXGeoSegment2D.h"

namespace vxgeo_detail
{

SlopeForm GetSlopeForm(const VXGeoLine2D& line)
{
    double m = (static_cast<double>(line.p2.y) - line.p1.y) / (static_cast<double>(line.p2.x) - line.p1.x);
    return {m, line.p1.y - line.p1.x * m};
}

bool InRange(double v, float end1, float end2)
{
    return (end2 - VXGEO_EPS <= v && v <= end1 + VXGEO_EPS) ||
           (end1 - VXGEO_EPS <= v && v <= end2 + VXGEO_EPS);
}

} // namespace vxgeo_detail

using namespace vxgeo_detail;

float VXGeoLine2D::GetXAtY(float y) const
{
    if (IsVertical())
        return p1.x;
    return static_cast<float>(p1.x + (static_cast<double>(y) - p1.y) * (static_cast<double>(p2.x) - p1.x) /
                                         (static_cast<double>(p2.y) - p1.y));
}

float VXGeoLine2D::GetYAtX(float x) const
{
    if (IsHorizontal())
        return p1.y;
    return static_cast<float>(p1.y + (static_cast<double>(x) - p1.x) * (static_cast<double>(p2.y) - p1.y) /
                                         (static_cast<double>(p2.x) - p1.x));
}

VXGeoShape2D VXGeoLine2D::GetIntersectionWithSegment(const VXGeoSegment2D& s) const
{
    VXGeoShape2D result;
    bool lineVertical = IsVertical();
    bool segVertical = s.IsVertical();
    if (!lineVertical && !segVertical)
    {
        SlopeForm l = GetSlopeForm(*this);
        SlopeForm g = GetSlopeForm(s);
        if (l.m == g.m)
        {
            if (l.b == g.b)
                result.SetSegment(s);
            return result;
        }
        double x = (g.b - l.b) / (l.m - g.m);
        if (InRange(x, s.p1.x, s.p2.x))
            result.SetPoint(VXGeoPoint2D(static_cast<float>(x), static_cast<float>(l.m * x + l.b)));
    }
    else if (lineVertical && !segVertical)
    {
        double x = p1.x;
        SlopeForm g = GetSlopeForm(s);
        if (InRange(x, s.p1.x, s.p2.x))
            result.SetPoint(VXGeoPoint2D(p1.x, static_cast<float>(g.m * x + g.b)));
    }
    else if (!lineVertical && segVertical)
    {
        SlopeForm l = GetSlopeForm(*this);
        double y = l.m * s.p1.x + l.b;
        if (InRange(y, s.p1.y, s.p2.y))
            result.SetPoint(VXGeoPoint2D(s.p1.x, static_cast<float>(y)));
    }
    else if (p1.x == s.p1.x)
    {
        result.SetSegment(s);
    }
    return result;
}
