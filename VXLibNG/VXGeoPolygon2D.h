#pragma once

#include "VXLibNG/VXGeoPointList2D.h"

#include <iterator>

class VXGeoArrayPolygon2D;

// Cached convexity and orientation codes of both polygon forms.
enum VXGeoPolygonCode : u16
{
    VXGEO_ORIENTATION_NONE = 0, // not given: the polygon is not convex
    VXGEO_CONVEX = 3,
    VXGEO_NOT_CONVEX = 4,
    VXGEO_ORIENTATION_POSITIVE = 5, // every turn clockwise on the screen
    VXGEO_ORIENTATION_NEGATIVE = 6, // every turn anticlockwise
    VXGEO_ORIENTATION_FLAT = 7,     // all vertices on one line
};

// A closed polygon over a point list (view cones, shadows, clip results).
class VXGeoPolygon2D : public VXGeoPointList2D
{
public:
    VXGeoPolygon2D() = default;
    VXGeoPolygon2D(const VXGeoPolygon2D& other);
    explicit VXGeoPolygon2D(const VXGeoArrayPolygon2D& other);
    VXGeoPolygon2D& operator=(const VXGeoPolygon2D& other);

    // Copies the vertices, then the codes and their flags as they stand.
    void Assign(const VXGeoPolygon2D& other);
    void Assign(const VXGeoArrayPolygon2D& other);

    void AddVertex(const VXGeoPoint2D& p);
    void RemoveVertex(u32 i);
    void Clear();
    const VXGeoPoint2D& GetVertex(u32 i) const { return VXGeoPointList2D::GetAt(i); }

    // Border and vertices count as inside.
    bool IsPointInside(const VXGeoPoint2D& p) const;

    // The list's own changes must also invalidate the cached codes.
    void AddFront(const VXGeoPoint2D& p);
    void AddBack(const VXGeoPoint2D& p) { AddVertex(p); }
    void RemoveFront();
    void RemoveAt(u32 i) { RemoveVertex(i); }
    const VXGeoPoint2D& GetAt(u32 i) const { return VXGeoPointList2D::GetAt(i); }

    u16 convexity = VXGEO_CONVEX;
    u16 orientation = VXGEO_ORIENTATION_FLAT;
    u8 convexityValid = 1;
    u8 orientationValid = 1;

private:
    void InvalidateCodes()
    {
        convexityValid = 0;
        orientationValid = 0;
    }
};

namespace vxgeo_detail
{

// Crossing count along the horizontal ray from p towards larger x, exact comparisons; points on
// the outline are inside. With `convex` a second counted crossing ends the test at once.
template <class It> bool IsPointInPolygon(It first, It last, const VXGeoPoint2D& p, bool convex)
{
    if (first == last)
        return false;
    enum State
    {
        Below,
        Above,
        On
    };
    auto stateOf = [&p](const VXGeoPoint2D& v) { return v.y < p.y ? Below : v.y > p.y ? Above : On; };
    const VXGeoPoint2D* a = &*std::prev(last);
    State state = stateOf(*a);
    bool inside = false;
    for (It it = first; it != last; ++it)
    {
        const VXGeoPoint2D& b = *it;
        bool counts = false;
        bool crossing = false;
        double lhs = 0.0, rhs = 0.0;
        switch (state)
        {
        case Below:
            if (b.y == p.y)
            {
                if (b == p)
                    return true;
                state = On;
            }
            else if (b.y > p.y)
            {
                crossing = true;
                lhs = (static_cast<double>(b.y) - a->y) * (static_cast<double>(p.x) - a->x);
                rhs = (static_cast<double>(b.x) - a->x) * (static_cast<double>(p.y) - a->y);
                if (a->x >= p.x && b.x >= p.x)
                    counts = true;
                else if (a->x < p.x && b.x < p.x)
                    counts = false;
                else
                    counts = lhs <= rhs;
                state = Above;
            }
            break;
        case Above:
            if (b.y == p.y)
            {
                // A vertex at p is on the outline whatever was counted before.
                if (b == p)
                    return true;
                counts = b.x >= p.x;
                state = On;
            }
            else if (b.y < p.y)
            {
                crossing = true;
                lhs = (static_cast<double>(b.y) - a->y) * (static_cast<double>(p.x) - a->x);
                rhs = (static_cast<double>(b.x) - a->x) * (static_cast<double>(p.y) - a->y);
                if (a->x >= p.x && b.x >= p.x)
                    counts = true;
                else if (a->x < p.x && b.x < p.x)
                    counts = false;
                else
                    counts = lhs >= rhs;
                state = Below;
            }
            break;
        case On:
            if (b.y > p.y)
            {
                counts = a->x >= p.x;
                state = Above;
            }
            else if (b.y < p.y)
            {
                state = Below;
            }
            else if ((a->x <= p.x && p.x <= b.x) || (b.x <= p.x && p.x <= a->x))
            {
                return true;
            }
            break;
        }
        if (crossing)
        {
            // p on the crossing edge is inside; tested before the count can end the walk.
            if (a->x == p.x && b.x == p.x)
                return true;
            bool straddles = (a->x >= p.x && b.x < p.x) || (b.x >= p.x && a->x < p.x);
            if (straddles && lhs == rhs)
                return true;
        }
        if (counts)
        {
            if (convex && inside)
                return false;
            inside = !inside;
        }
        a = &b;
    }
    return inside;
}

} // namespace vxgeo_detail
