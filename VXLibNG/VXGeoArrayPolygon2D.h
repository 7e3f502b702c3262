#pragma once

#include "VXLibNG/VXGeoPointArray2D.h"
#include "VXLibNG/VXGeoPolygon2D.h"

class VXGeoBoundingBox2D;

// A closed polygon over a point array (sectors, sight obstacles, the polygons of the grid).
class VXGeoArrayPolygon2D : public VXGeoPointArray2D
{
public:
    VXGeoArrayPolygon2D() = default;

    void AddVertex(const VXGeoPoint2D& p);
    void InsertVertex(u32 i, const VXGeoPoint2D& p);
    void SetVertex(u32 i, const VXGeoPoint2D& p);
    const VXGeoPoint2D& GetVertex(u32 i) const { return VXGeoPointArray2D::GetAt(i); }

    // Computes and caches convexity and orientation when they are out of date; returns the convexity.
    u16 GetConvexity();
    // Border and vertices count as inside.
    bool IsPointInside(const VXGeoPoint2D& p) const;
    bool IntersectsBox(const VXGeoBoundingBox2D& box) const;
    // Approximate distance from p to the outline with x multiplied by f (the inverse y scale).
    float GetOutlineDistance(const VXGeoPoint2D& p, float f) const;

    // The array's own changes must also invalidate the cached codes.
    void AddBack(const VXGeoPoint2D& p) { AddVertex(p); }
    void Insert(u32 i, const VXGeoPoint2D& p) { InsertVertex(i, p); }
    void SetAt(u32 i, const VXGeoPoint2D& p) { SetVertex(i, p); }
    const VXGeoPoint2D& GetAt(u32 i) const { return VXGeoPointArray2D::GetAt(i); }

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
