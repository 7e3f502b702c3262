#pragma once

#include "VXLibNG/VXGeoPoint2D.h"

#include <list>

class VXGeoPointArray2D;

// A chain of points in a doubly linked list, reached by index through a cached cursor so that
// consecutive indices cost one step each. Indices are the caller's to keep in range.
class VXGeoPointList2D
{
public:
    using const_iterator = std::list<VXGeoPoint2D>::const_iterator;

    VXGeoPointList2D() = default;
    VXGeoPointList2D(const VXGeoPointList2D& other);
    explicit VXGeoPointList2D(const VXGeoPointArray2D& array);
    VXGeoPointList2D& operator=(const VXGeoPointList2D& other);
    ~VXGeoPointList2D() = default;

    u32 GetCount() const { return m_count; }
    void AddFront(const VXGeoPoint2D& p);
    void AddBack(const VXGeoPoint2D& p);
    // The list must not be empty.
    void RemoveFront();
    void RemoveAt(u32 i);
    void Clear();
    // Exchanges the points (not the spares) in constant time.
    void Swap(VXGeoPointList2D& other);
    VXGeoPoint2D& GetAt(u32 i);
    const VXGeoPoint2D& GetAt(u32 i) const;

    // Whether two edges of the open chain cross (adjacent edges and the closing edge are not tested).
    bool IsSelfIntersecting() const;

    const_iterator begin() const { return m_points.begin(); }
    const_iterator end() const { return m_points.end(); }

    // A point for the owner's use; the list's own operations never touch it.
    VXGeoPoint2D spare;

private:
    using Node = std::list<VXGeoPoint2D>::iterator;

    Node Seek(u32 i) const;

    // The cursor is a cache: finding a point through a const list may move it.
    mutable std::list<VXGeoPoint2D> m_points;
    u32 m_count = 0;
    mutable Node m_cursor;
    mutable u8 m_cursorInvalid = 1;
    mutable i32 m_cursorIndex = 0;
};
