#include "VXLibNG/VXGeoLine2D.h"

#include "VXLibNG/VXGeoSegment2D.h"

#include <algorithm>
#include <cmath>

namespace
{

struct Vec
{
    double x;
    double y;
};

// Differences of two floats are exact in double, so the cross products below are exact but
// for the final subtraction: collinearity is decided on the figures as given.
Vec Sub(const VXGeoPoint2D& a, const VXGeoPoint2D& b)
{
    return {static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y};
}

double Cross(const Vec& a, const Vec& b)
{
    return a.x * b.y - a.y * b.x;
}

// A cross product and the size of its two terms: the tolerance that makes a point lie on a line
// shrinks with the figures, or two crossing segments shorter than the tolerance's square root
// would all read as lying on one line.
struct Sided
{
    double cross;
    double size;
};

Sided CrossSized(const Vec& a, const Vec& b)
{
    return {Cross(a, b), std::fabs(a.x * b.y) + std::fabs(a.y * b.x)};
}

int Side(const Sided& c)
{
    const double tolerance = std::min(VXGEO_EPS, VXGEO_EPS * c.size);
    if (c.cross > tolerance)
        return 1;
    return c.cross < -tolerance ? -1 : 0;
}

int Sign(double v)
{
    return (v > 0.0) - (v < 0.0);
}

bool RangesOverlap(float a1, float a2, float b1, float b2)
{
    return std::max(std::min(a1, a2), std::min(b1, b2)) <= std::min(std::max(a1, a2), std::max(b1, b2));
}

VXGeoPoint2D Along(const VXGeoPoint2D& from, const Vec& d, double t)
{
    return VXGeoPoint2D(static_cast<float>(from.x + t * d.x), static_cast<float>(from.y + t * d.y));
}

} // namespace

namespace vxgeo_detail
{

Meeting Meet(const VXGeoLine2D& g, Reach reach, const VXGeoSegment2D& s)
{
    Meeting m;
    if (reach == Reach::Segment &&
        !(RangesOverlap(g.p1.x, g.p2.x, s.p1.x, s.p2.x) && RangesOverlap(g.p1.y, g.p2.y, s.p1.y, s.p2.y)))
        return m;

    Vec d = Sub(g.p2, g.p1);
    Vec w = Sub(s.p2, s.p1);
    const Sided sizedC1 = CrossSized(d, Sub(s.p1, g.p1));
    const Sided sizedC2 = CrossSized(d, Sub(s.p2, g.p1));
    const Sided sizedE1 = CrossSized(w, Sub(g.p1, s.p1));
    const Sided sizedE2 = CrossSized(w, Sub(g.p2, s.p1));
    const double rawC1 = sizedC1.cross;
    const double rawC2 = sizedC2.cross;
    const double rawE1 = sizedE1.cross;
    const double rawE2 = sizedE2.cross;
    int c1 = Side(sizedC1);
    int c2 = Side(sizedC2);
    int e1 = Side(sizedE1);
    int e2 = Side(sizedE2);
    if (c1 != 0 && c1 == c2)
        return m; // the segment lies wholly on one side of the figure's line
    if (reach == Reach::Segment && e1 != 0 && e1 == e2)
        return m;

    bool collinear = c1 == 0 && c2 == 0 && (reach != Reach::Segment || (e1 == 0 && e2 == 0));
    if (collinear)
    {
        // Order along the axis on which the figures spread most (x unless they run vertically).
        bool byY = std::fabs(d.x) + std::fabs(w.x) < std::fabs(d.y) + std::fabs(w.y);
        auto coord = [byY](const VXGeoPoint2D& p) { return byY ? p.y : p.x; };
        if (reach == Reach::Line)
        {
            m = {VXGEO_SHAPE_SEGMENT, s.p1, s.p2};
        }
        else if (reach == Reach::HalfLine)
        {
            // Ahead of the origin, an end at the origin counting as ahead.
            float origin = coord(g.p1);
            bool towardsLarger = (byY ? d.y : d.x) > 0.0;
            auto ahead = [&](const VXGeoPoint2D& p) { return towardsLarger ? coord(p) >= origin : coord(p) <= origin; };
            bool ahead1 = ahead(s.p1);
            bool ahead2 = ahead(s.p2);
            if (ahead1 && ahead2)
                m = {VXGEO_SHAPE_SEGMENT, s.p1, s.p2};
            else if (ahead1 || ahead2)
            {
                const VXGeoPoint2D& end = ahead1 ? s.p1 : s.p2;
                if (coord(end) == origin)
                    m = {VXGEO_SHAPE_POINT, g.p1, {}};
                else
                    m = {VXGEO_SHAPE_SEGMENT, g.p1, end};
            }
        }
        else
        {
            // Each segment's ends ordered into a low and a high end; the first end is the low
            // one only when strictly lower.
            const VXGeoPoint2D& l1 = coord(g.p1) < coord(g.p2) ? g.p1 : g.p2;
            const VXGeoPoint2D& r1 = coord(g.p1) < coord(g.p2) ? g.p2 : g.p1;
            const VXGeoPoint2D& l2 = coord(s.p1) < coord(s.p2) ? s.p1 : s.p2;
            const VXGeoPoint2D& r2 = coord(s.p1) < coord(s.p2) ? s.p2 : s.p1;
            if (coord(r2) < coord(l1) || coord(l2) > coord(r1))
                return m;
            if (coord(l2) < coord(l1))
                m = coord(r2) >= coord(r1) ? Meeting{VXGEO_SHAPE_SEGMENT, g.p1, g.p2}
                                           : Meeting{VXGEO_SHAPE_SEGMENT, l1, r2};
            else
                m = coord(r1) >= coord(r2) ? Meeting{VXGEO_SHAPE_SEGMENT, s.p1, s.p2}
                                           : Meeting{VXGEO_SHAPE_SEGMENT, l2, r1};
        }
        return m;
    }

    if (reach == Reach::HalfLine && e1 != 0)
    {
        // The supporting line crosses the segment; the crossing is ahead of the origin when the
        // origin and the direction lie on opposite sides of the segment's line.
        int towards = Sign(Cross(w, d));
        if (towards == 0 || towards == e1)
            return m;
    }

    VXGeoPoint2D x;
    if (c1 == 0 && c2 == 0)
        x = Along(g.p1, d, rawE1 / (rawE1 - rawE2)); // this segment is too short to take sides
    else if (c1 == 0)
        x = s.p1;
    else if (c2 == 0)
        x = s.p2;
    else
        x = Along(s.p1, w, rawC1 / (rawC1 - rawC2));
    if (reach != Reach::Line && e1 == 0)
        x = g.p1;
    else if (reach == Reach::Segment && e2 == 0)
        x = g.p2;
    // Keep the exact coordinate of an axis-parallel figure.
    if (d.x == 0.0)
        x.x = g.p1.x;
    if (d.y == 0.0)
        x.y = g.p1.y;
    if (w.x == 0.0)
        x.x = s.p1.x;
    if (w.y == 0.0)
        x.y = s.p1.y;
    m = {VXGEO_SHAPE_POINT, x, {}};
    return m;
}

VXGeoShape2D ToShape(const Meeting& m)
{
    VXGeoShape2D shape;
    if (m.kind == VXGEO_SHAPE_POINT)
        shape.SetPoint(m.a);
    else if (m.kind == VXGEO_SHAPE_SEGMENT)
        shape.SetSegment(VXGeoSegment2D(m.a, m.b));
    return shape;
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
    return ToShape(Meet(*this, Reach::Line, s));
}
