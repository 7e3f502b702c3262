#include "game/world/TFFastFindGrid.h"

#include "VXLibNG/ReportError.h"
#include "game/world/TFLocation.h"
#include "game/world/TFMapPoint.h"
#include "game/world/TFSightObstacle.h"

#include <algorithm>

namespace
{

// Appends when the object is not yet listed; `stamp` marks what the list holds.
template <typename T> void AppendStamped(TFIndexedList<T*>& out, T* object, u32 stamp)
{
    if (object->queryStamp == stamp)
        return;
    object->queryStamp = stamp;
    out.Append(object);
}

template <typename T> void StampListed(TFIndexedList<T*>& out, u32 stamp)
{
    for (T* object : out)
        if (object)
            object->queryStamp = stamp;
}

} // namespace

// Visits the cell indices of the box on the layer, rows from the top, columns from the left,
// the box's cell coordinates clamped into the grid.
template <typename F> static void VisitBoxCells(const TFFastFindGrid& grid, const VXGeoBoundingBox2D& box, u16 layer,
                                                F visit)
{
    const i32 w = grid.GetWidth(), h = grid.GetHeight();
    if (w == 0 || h == 0)
        return;
    const i32 x0 = std::clamp(TFFastFindGrid::CellCoordinate(box.min.x), 0, w - 1);
    const i32 x1 = std::clamp(TFFastFindGrid::CellCoordinate(box.max.x), 0, w - 1);
    const i32 y0 = std::clamp(TFFastFindGrid::CellCoordinate(box.min.y), 0, h - 1);
    const i32 y1 = std::clamp(TFFastFindGrid::CellCoordinate(box.max.y), 0, h - 1);
    for (i32 cy = y0; cy <= y1; ++cy)
        for (i32 cx = x0; cx <= x1; ++cx)
            visit((static_cast<u32>(layer) * static_cast<u32>(h) + static_cast<u32>(cy)) * static_cast<u32>(w) +
                  static_cast<u32>(cx));
}

void TFFastFindGrid::CollectPointsInCell(TFIndexedList<TFMapPoint*>& out, u32 cell, u32 kindMask)
{
    const TFGridCell* c = GetCell(cell);
    if (!c)
        return;
    const u32 stamp = NextStamp();
    StampListed(out, stamp);
    for (TFMapPoint* point : c->points)
        if (point->active && (point->kind & kindMask) == kindMask)
            AppendStamped(out, point, stamp);
}

void TFFastFindGrid::CollectPointsInBox(TFIndexedList<TFMapPoint*>& out, u16 layer, const VXGeoBoundingBox2D& box,
                                        u32 kindMask)
{
    if (layer <= m_layerCount)
        VisitBoxCells(*this, box, layer, [&](u32 cell) { CollectPointsInCell(out, cell, kindMask); });
    if (kindMask & 2)
        CollectMobileLinesInsideBox(out, layer, box);
}

void TFFastFindGrid::CollectSightObstaclesInCell(TFIndexedList<TFSightObstacle*>& out, u32 cell, u32 kindMask)
{
    const TFGridCell* c = GetCell(cell);
    if (!c)
        return;
    const u32 stamp = NextStamp();
    StampListed(out, stamp);
    for (TFSightObstacle* obstacle : c->sightObstacles)
        if (obstacle->IsEnabled() && (obstacle->kind & kindMask) == kindMask)
            AppendStamped(out, obstacle, stamp);
}

void TFFastFindGrid::CollectSightObstaclesInBox(TFIndexedList<TFSightObstacle*>& out, u16 layer,
                                                const VXGeoBoundingBox2D& box, u32 kindMask)
{
    const i32 first = out.GetCount();
    VisitBoxCells(*this, box, 0, [&](u32 cell) { CollectSightObstaclesInCell(out, cell, kindMask); });
    if (kindMask & 3)
        CollectMobileSightObstaclesInBox(out, layer, box);
    for (i32 i = out.GetCount() - 1; i >= first; --i)
        if (!(*out.GetAt(i))->groundBox.Intersects(box))
            out.RemoveAt(i);
}

u32 TFFastFindGrid::AddStaticRepulsivePoint(const TFLocation& where, float first, float second, u32 flags)
{
    TFObstacleLine point;
    point.point = where.point;
    if (second > 0.0f)
    {
        point.SetAltitudeRange(first, second);
        for (u32 k = 0; k < 4; ++k)
            point.repel[k] = (flags >> k) & 1u;
    }
    else
    {
        // A range of no width would divide by zero in every distance rule: it repels nobody.
        point.outer = point.inner = first;
        point.factor = point.offset = 0.0f;
        std::fill(std::begin(point.repel), std::end(point.repel), u8{0});
    }
    m_repulsivePoints.push_back(point);
    m_repulsiveLayers.push_back(where.layer);
    return point.id;
}

void TFFastFindGrid::RemoveStaticRepulsivePoint(u32 id)
{
    for (size_t i = 0; i < m_repulsivePoints.size(); ++i)
        if (m_repulsivePoints[i].id == id)
        {
            m_repulsivePoints.erase(m_repulsivePoints.begin() + static_cast<std::ptrdiff_t>(i));
            m_repulsiveLayers.erase(m_repulsiveLayers.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    ReportError(0, __FILE__, __LINE__, "ACHTUNG : Trying to delete inexisting static repulsive point (ID : %d)",
                static_cast<i32>(id));
}

bool TFFastFindGrid::CollectStaticRepulsivePoints(TFIndexedList<TFObstacleLine*>& out, u16 layer,
                                                  const VXGeoBoundingBox2D& box, u32 actorKind)
{
    i32 flag;
    switch (actorKind)
    {
    case 12: flag = 0; break;
    case 20: flag = 1; break;
    case 4: flag = 2; break;
    case 0: flag = 3; break;
    default: return true;
    }
    for (size_t i = 0; i < m_repulsivePoints.size(); ++i)
        if (m_repulsiveLayers[i] == layer && m_repulsivePoints[i].repel[flag] && box.Contains(m_repulsivePoints[i].point))
            out.Append(&m_repulsivePoints[i]);
    return true;
}
