/*
 * Turns the point list into a closed polygon with cached convexity and orientation codes. Adding
 * or removing vertices goes to the list first and then clears both validity flags, while Assign
 * takes over the codes and flags along with the vertices. IsPointInside uses the convexity code
 * only as a shortcut, so a cleared flag costs time but does not change the method of counting.
 */
#include "VXLibNG/VXGeoPolygon2D.h"

#include "VXLibNG/VXGeoArrayPolygon2D.h"

VXGeoPolygon2D::VXGeoPolygon2D(const VXGeoPolygon2D& other) : VXGeoPointList2D()
{
    Assign(other);
}

VXGeoPolygon2D::VXGeoPolygon2D(const VXGeoArrayPolygon2D& other)
{
    Assign(other);
}

VXGeoPolygon2D& VXGeoPolygon2D::operator=(const VXGeoPolygon2D& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

void VXGeoPolygon2D::Assign(const VXGeoPolygon2D& other)
{
    // Without this test, Clear would empty the source before it is copied.
    if (this == &other)
        return;
    VXGeoPointList2D::Clear();
    for (const VXGeoPoint2D& p : other)
        VXGeoPointList2D::AddBack(p);
    convexity = other.convexity;
    orientation = other.orientation;
    convexityValid = other.convexityValid;
    orientationValid = other.orientationValid;
}

void VXGeoPolygon2D::Assign(const VXGeoArrayPolygon2D& other)
{
    VXGeoPointList2D::Clear();
    for (const VXGeoPoint2D& p : other)
        VXGeoPointList2D::AddBack(p);
    convexity = other.convexity;
    orientation = other.orientation;
    convexityValid = other.convexityValid;
    orientationValid = other.orientationValid;
}

void VXGeoPolygon2D::AddVertex(const VXGeoPoint2D& p)
{
    // The qualified name matters: this class's own AddBack calls AddVertex, so an unqualified call
    // would recurse without end.
    VXGeoPointList2D::AddBack(p);
    InvalidateCodes();
}

void VXGeoPolygon2D::AddFront(const VXGeoPoint2D& p)
{
    VXGeoPointList2D::AddFront(p);
    InvalidateCodes();
}

void VXGeoPolygon2D::RemoveVertex(u32 i)
{
    VXGeoPointList2D::RemoveAt(i);
    InvalidateCodes();
}

void VXGeoPolygon2D::RemoveFront()
{
    VXGeoPointList2D::RemoveFront();
    InvalidateCodes();
}

void VXGeoPolygon2D::Clear()
{
    VXGeoPointList2D::Clear();
    InvalidateCodes();
}

bool VXGeoPolygon2D::IsPointInside(const VXGeoPoint2D& p) const
{
    // The early exit for convex polygons is only safe while the cached code describes these vertices.
    bool convex = convexityValid && convexity == VXGEO_CONVEX;
    return vxgeo_detail::IsPointInPolygon(begin(), end(), p, convex);
}
