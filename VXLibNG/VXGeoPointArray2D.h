#pragma once

#include "VXLibNG/VXGeoPoint2D.h"

#include <vector>

class VXGeoSegment2D;
class VXGeoVector2D;

// A chain of points in one contiguous array (outlines of sectors, obstacles and effects).
class VXGeoPointArray2D
{
public:
    VXGeoPointArray2D() = default;
    VXGeoPointArray2D(const VXGeoPointArray2D& other);
    VXGeoPointArray2D& operator=(const VXGeoPointArray2D& other);
    ~VXGeoPointArray2D() = default;

    u32 GetCount() const { return static_cast<u32>(m_points.size()); }
    void AddBack(const VXGeoPoint2D& p);
    // Inserts before point i; i equal to the count appends; beyond it throws std::out_of_range.
    void Insert(u32 i, const VXGeoPoint2D& p);
    void SetAt(u32 i, const VXGeoPoint2D& p) { m_points[i] = p; }
    VXGeoPoint2D& GetAt(u32 i) { return m_points[i]; }
    const VXGeoPoint2D& GetAt(u32 i) const { return m_points[i]; }
    // The segment from point i to point i + 1 (no wrap to point 0).
    VXGeoSegment2D GetEdge(u32 i) const;
    void Translate(const VXGeoVector2D& v);

    const VXGeoPoint2D* begin() const { return m_points.data(); }
    const VXGeoPoint2D* end() const { return m_points.data() + m_points.size(); }

    // Set by every addition; only the owner clears it.
    u8 modified = 1;
    // A point for the owner's use; the array's own operations never touch it.
    VXGeoPoint2D spare;

private:
    std::vector<VXGeoPoint2D> m_points;
};
