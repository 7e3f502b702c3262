/*
 * Holds a chain of points in a std::list and finds them by index through a cached cursor. Seek
 * chooses where to start walking, GetAt leaves the cursor on the node it found, and whatever adds,
 * removes or swaps points marks the cursor invalid. m_count is kept by hand beside the list, so
 * the two must change together.
 */
#include "VXLibNG/VXGeoPointList2D.h"

#include "VXLibNG/VXGeoPointArray2D.h"
#include "VXLibNG/VXGeoSegment2D.h"

#include <iterator>
#include <utility>
#include <vector>

// Copies points only. The cursor stays invalid, since a copied one would point into the other
// list's nodes.
VXGeoPointList2D::VXGeoPointList2D(const VXGeoPointList2D& other)
{
    for (const VXGeoPoint2D& p : other.m_points)
        AddBack(p);
}

VXGeoPointList2D::VXGeoPointList2D(const VXGeoPointArray2D& array)
{
    for (u32 i = 0; i < array.GetCount(); ++i)
        AddBack(array.GetAt(i));
}

VXGeoPointList2D& VXGeoPointList2D::operator=(const VXGeoPointList2D& other)
{
    if (this == &other)
        return *this;
    Clear();
    for (const VXGeoPoint2D& p : other.m_points)
        AddBack(p);
    return *this;
}

void VXGeoPointList2D::AddFront(const VXGeoPoint2D& p)
{
    m_points.push_front(p);
    ++m_count;
    m_cursorInvalid = 1;
}

void VXGeoPointList2D::AddBack(const VXGeoPoint2D& p)
{
    m_points.push_back(p);
    ++m_count;
    m_cursorInvalid = 1;
}

void VXGeoPointList2D::RemoveFront()
{
    if (m_count == 0)
        return;
    m_points.pop_front();
    --m_count;
    m_cursorInvalid = 1;
}

void VXGeoPointList2D::RemoveAt(u32 i)
{
    Node node = Seek(i);
    m_points.erase(node);
    --m_count;
    // The cursor may have been the erased node, and the indices after it have shifted by one.
    m_cursorInvalid = 1;
}

void VXGeoPointList2D::Clear()
{
    m_points.clear();
    m_count = 0;
    m_cursorInvalid = 1;
}

void VXGeoPointList2D::Swap(VXGeoPointList2D& other)
{
    m_points.swap(other.m_points);
    std::swap(m_count, other.m_count);
    // List iterators follow their nodes, so each cursor now refers to a node of the other list.
    m_cursorInvalid = 1;
    other.m_cursorInvalid = 1;
}

VXGeoPoint2D& VXGeoPointList2D::GetAt(u32 i)
{
    Node node = Seek(i);
    m_cursor = node;
    m_cursorIndex = static_cast<i32>(i);
    m_cursorInvalid = 0;
    return *node;
}

// Even this const lookup rewrites the cursor, so two threads must not index the same list at once.
const VXGeoPoint2D& VXGeoPointList2D::GetAt(u32 i) const
{
    return const_cast<VXGeoPointList2D*>(this)->GetAt(i);
}

VXGeoPointList2D::Node VXGeoPointList2D::Seek(u32 i) const
{
    // Walk from whichever of the front, the cursor and the end lies nearest.
    i32 n = static_cast<i32>(m_count);
    i32 idx = static_cast<i32>(i);
    if (m_cursorInvalid)
    {
        if (idx <= (n + 1) / 2)
            return std::next(m_points.begin(), idx);
        return std::prev(m_points.end(), n - idx);
    }
    // With 10 points and the cursor at 6, index 2 is reached from the front, 4 by two steps back
    // from the cursor, 7 by one step forward and 9 by one step back from the end.
    i32 c = m_cursorIndex;
    if (idx == c)
        return m_cursor;
    if (idx < c)
    {
        if (idx < (c + 1) / 2)
            return std::next(m_points.begin(), idx);
        return std::prev(m_cursor, c - idx);
    }
    if (idx < (c + n) / 2)
        return std::next(m_cursor, idx - c);
    return std::prev(m_points.end(), n - idx);
}

bool VXGeoPointList2D::IsSelfIntersecting() const
{
    if (m_count < 4)
        return false;
    // The chain's points in order, so that each edge is at hand by index.
    std::vector<VXGeoPoint2D> pts(m_points.begin(), m_points.end());
    i32 n = static_cast<i32>(m_count);
    // Edge k stops at i - 2 because neighbouring edges share a point. With 5 points the pairs are
    // 3-1, 3-0 and 2-0.
    for (i32 i = n - 2; i >= 2; --i)
    {
        VXGeoSegment2D ei(pts[i], pts[i + 1]);
        for (i32 k = i - 2; k >= 0; --k)
        {
            if (ei.Intersects(VXGeoSegment2D(pts[k], pts[k + 1])))
                return true;
        }
    }
    return false;
}
