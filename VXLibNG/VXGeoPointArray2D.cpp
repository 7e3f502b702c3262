/*
 * Keeps a chain of points in a vector and sets modified whenever points are added or another chain
 * is assigned.
 */
#include "VXLibNG/VXGeoPointArray2D.h"

#include "VXLibNG/VXGeoSegment2D.h"

#include <stdexcept>

// Only the points are copied: the new array starts with modified at 1 and a default spare.
VXGeoPointArray2D::VXGeoPointArray2D(const VXGeoPointArray2D& other) : m_points(other.m_points) {}

VXGeoPointArray2D& VXGeoPointArray2D::operator=(const VXGeoPointArray2D& other)
{
    if (this != &other)
    {
        m_points = other.m_points;
        modified = 1;
    }
    return *this;
}

void VXGeoPointArray2D::AddBack(const VXGeoPoint2D& p)
{
    m_points.push_back(p);
    modified = 1;
}

void VXGeoPointArray2D::Insert(u32 i, const VXGeoPoint2D& p)
{
    if (i > m_points.size())
        throw std::out_of_range("VXGeoPointArray2D::Insert: index beyond the end");
    m_points.insert(m_points.begin() + i, p);
    modified = 1;
}

VXGeoSegment2D VXGeoPointArray2D::GetEdge(u32 i) const
{
    // Point i + 1 is read too, so with n points the last valid i is n - 2.
    return VXGeoSegment2D(m_points[i], m_points[i + 1]);
}

void VXGeoPointArray2D::Translate(const VXGeoVector2D& v)
{
    for (VXGeoPoint2D& p : m_points)
        p += v;
}
