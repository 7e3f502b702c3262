/*
 * Keeps a closed polygon's convexity and orientation codes in step with its vertices and answers
 * point, box and distance queries. The vertex setters change the base array and then mark both
 * codes stale; GetConvexity works them out again on demand. The const queries cannot refresh the
 * cache, so IsPointInside gains its convex shortcut only if GetConvexity ran after the last
 * change.
 */
#include "VXLibNG/VXGeoArrayPolygon2D.h"

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoVector2D.h"

#include <cfloat>
#include <cmath>

void VXGeoArrayPolygon2D::AddVertex(const VXGeoPoint2D& p)
{
    VXGeoPointArray2D::AddBack(p);
    InvalidateCodes();
}

void VXGeoArrayPolygon2D::InsertVertex(u32 i, const VXGeoPoint2D& p)
{
    VXGeoPointArray2D::Insert(i, p);
    InvalidateCodes();
}

void VXGeoArrayPolygon2D::SetVertex(u32 i, const VXGeoPoint2D& p)
{
    VXGeoPointArray2D::SetAt(i, p);
    InvalidateCodes();
}

u16 VXGeoArrayPolygon2D::GetConvexity()
{
    if (convexityValid)
        return convexity;
    u32 n = GetCount();
    // Without three vertices there is no turn to judge: only the convexity is settled, and the
    // orientation and its flag stay as they were.
    if (n < 3)
    {
        convexity = VXGEO_CONVEX;
        convexityValid = 1;
        return convexity;
    }
    const VXGeoPointArray2D& v = *this;
    // Starting with the edge that ends at the last vertex makes the loop judge all n corners,
    // including the two at the closing edge.
    VXGeoVector2D e1 = v.GetAt(n - 1) - v.GetAt(n - 2);
    VXGeoPoint2D prev = v.GetAt(n - 1);
    bool positive = false;
    bool negative = false;
    for (u32 i = 0; i < n; ++i)
    {
        VXGeoVector2D e2 = v.GetAt(i) - prev;
        // The sign of the cross product tells which way the outline turns: edge (1, 0) followed by
        // (0, 1) gives 1, the reverse turn -1. Edges in one line give 0 and set neither flag.
        double c = static_cast<double>(e1.x) * e2.y - static_cast<double>(e1.y) * e2.x;
        if (c < 0.0)
            negative = true;
        else if (c > 0.0)
            positive = true;
        // Turns both ways settle the matter, so the remaining vertices need no look.
        if (positive && negative)
        {
            convexity = VXGEO_NOT_CONVEX;
            orientation = VXGEO_ORIENTATION_NONE;
            convexityValid = 1;
            orientationValid = 1;
            return convexity;
        }
        prev = v.GetAt(i);
        e1 = e2;
    }
    orientation = positive   ? VXGEO_ORIENTATION_POSITIVE
                  : negative ? VXGEO_ORIENTATION_NEGATIVE
                             : VXGEO_ORIENTATION_FLAT;
    convexity = VXGEO_CONVEX;
    convexityValid = 1;
    orientationValid = 1;
    return convexity;
}

bool VXGeoArrayPolygon2D::IsPointInside(const VXGeoPoint2D& p) const
{
    // The early exit for convex polygons is only safe while the cached code describes these vertices.
    bool convex = convexityValid && convexity == VXGEO_CONVEX;
    return vxgeo_detail::IsPointInPolygon(begin(), end(), p, convex);
}

bool VXGeoArrayPolygon2D::IntersectsBox(const VXGeoBoundingBox2D& box) const
{
    return box.IntersectsArrayPolygon(*this);
}

float VXGeoArrayPolygon2D::GetOutlineDistance(const VXGeoPoint2D& p, float f) const
{
    // An empty polygon returns this huge value, so it never wins a search for the nearest outline.
    double best = static_cast<double>(FLT_MAX / 2.0f);
    u32 n = GetCount();
    if (n == 0)
        return static_cast<float>(best);
    double qx = static_cast<double>(p.x) * f;
    double qy = p.y;
    for (const VXGeoPoint2D& v : *this)
    {
        // The sum of both offsets, not the straight distance: offsets of 3 and 4 count as 7. It is
        // the starting bound that the edges below may lower.
        double d = std::fabs(static_cast<double>(v.x) * f - qx) + std::fabs(v.y - qy);
        if (d < best)
            best = d;
    }
    const VXGeoPoint2D* prev = &GetAt(n - 1);
    for (const VXGeoPoint2D& next : *this)
    {
        double px = static_cast<double>(prev->x) * f, py = prev->y;
        double nx = static_cast<double>(next.x) * f, ny = next.y;
        double ex = nx - px, ey = ny - py;
        double minX = px < nx ? px : nx, maxX = px < nx ? nx : px;
        double minY = py < ny ? py : ny, maxY = py < ny ? ny : py;
        // True when the edge runs further in x than in y, whatever the signs; ex is then not zero
        // and can divide below.
        bool horizontal = (ex > ey && ex > -ey) || (ex <= ey && ex < -ey);
        if (horizontal)
        {
            // Only an edge that spans the point in x and lies nearer than the best so far can
            // help. For the edge (0, 0) to (4, 2), point (2, 3) and f 1, the vertices give 3; the
            // edge is at y 1 below the point, which lowers the result to 2.
            if (minX < qx && qx < maxX && minY - best < qy && qy < maxY + best)
            {
                double d = std::fabs(qy - (py + (qx - px) * ey / ex));
                if (d < best)
                    best = d;
            }
        }
        else if (minY < qy && qy < maxY && minX - best < qx && qx < maxX + best)
        {
            double d = std::fabs(qx - (px + (qy - py) * ex / ey));
            if (d < best)
                best = d;
        }
        prev = &next;
    }
    return static_cast<float>(best);
}
