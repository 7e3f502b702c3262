// The cone's column rasteriser: an edge-list scan converter over each surface's screen box,
// column by column from the left. Edges enter and leave an active list through events sorted by
// column; each column's active edges are walked from the top with two visibility counts and an
// inside flag, and every run inside the cone that is visible at the surface (class-0 count 0) is
// drawn with the full tint, one visible only 40 above it (class-1 count 0) with half the tint,
// at an intensity that falls from the apex to the rim.
//
// Crossing an edge downwards: a cone outline edge toggles the inside flag and changes both counts
// by -1 when it runs left to right, +1 when right to left; any other edge changes the count of
// its class by +1 left to right, -1 right to left. Polygons run clockwise on the screen, so the
// top of each runs left to right.

#include "game/world/TFShadowPolygon.h"

#include "VXLibNG/VXDrawManager.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFSectorSight.h"
#include "game/world/TFSightObstacle.h"

#include <algorithm>
#include <cmath>

namespace
{

// Rows further from the top than this could overflow a 16.16 row: such edges are cut first.
constexpr float kRasterRowLimit = 32767.0f;
// Where tall edges are cut below the box (the box's own last row when it reaches further down).
constexpr float kRasterCutRow = 1000.0f;

// Truncated toward zero; far values saturate (the callers drop non-finite ones first).
i32 RasterWhole(float v)
{
    // Both limits lie inside the i32 range of about ±2147483647, so no finite value can overflow
    // the cast, and small steps added to a saturated row or column still fit.
    if (v >= 2e9f)
        return 2000000000;
    if (v <= -2e9f)
        return -2000000000;
    return static_cast<i32>(v);
}

bool RasterFinite(const VXGeoPoint2D& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Active order: by row; at equal rows class 0 first, then by slope.
bool RasterBefore(const TFConeEdge* a, const TFConeEdge* b)
{
    // Compares the full 16.16 rows, not whole pixels, so two edges on the same pixel row are still
    // ordered by their fractions.
    if (a->row != b->row)
        return a->row < b->row;
    // Reached only when the classes differ, so one test is enough: a goes first exactly when it is
    // the class-0 edge.
    if (a->cls != b->cls)
        return a->cls == 0;
    return a->slope < b->slope;
}

// Sorts in place with neighbour swaps. From one column to the next only edges that cross change
// places, so the list is nearly sorted and usually takes few passes. The comparison is strict, so
// edges that compare equal are not swapped and the loop ends. An empty or single-entry list passes
// straight through.
void RasterBubble(std::vector<TFConeEdge*>& edges)
{
    for (bool swapped = true; swapped;)
    {
        swapped = false;
        for (size_t i = 0; i + 1 < edges.size(); ++i)
            if (RasterBefore(edges[i + 1], edges[i]))
            {
                std::swap(edges[i], edges[i + 1]);
                swapped = true;
            }
    }
}

// Gives a 16.16 change per column, truncated toward zero: dy 3 over dx 2 is 98304, or 1.5 rows.
// The i64 arguments keep the product from overflowing for saturated coordinates. dx must not be 0;
// each caller returns early when x0 equals x1.
i64 RasterSlope(i64 dy, i64 dx)
{
    return dy * 65536 / dx;
}

} // namespace

// The lists, m_upper and m_lower hold bare pointers to pool records, so they are emptied together
// with the pools; a pointer kept past this call would refer to a record that the next surface may
// take over. The walls themselves stay and lose only the outlines projected for the previous
// surface.
void TFShadowPolygon::ResetSurfaceRecords()
{
    m_edgePool->Reset();
    m_eventPool->Reset();
    m_edges.clear();
    m_active.clear();
    m_events.clear();
    m_eventHead = 0;
    m_upper = m_lower = nullptr;
    for (const std::unique_ptr<TFConeWall>& wall : m_walls)
        wall->outlines.clear();
}

void TFShadowPolygon::SetSweepBox(i32 firstColumn, i32 lastColumn, i32 firstRow, i32 lastRow)
{
    m_firstColumn = firstColumn;
    m_lastColumn = lastColumn;
    m_firstRow = firstRow;
    m_lastRow = lastRow;
}

// Sets up the sweep box, the starting counts and the eye height before any edge is added, because
// AddEdge tests against the box and may change m_counts at once. False means that no even column
// or row is left; no shadow edges have been added then.
bool TFShadowPolygon::PrepareSurface(TFConeSurface& surface)
{
    m_current = &surface;
    m_firstColumn = RasterWhole(surface.screenBox.min.x);
    m_lastColumn = RasterWhole(surface.screenBox.max.x);
    m_firstRow = RasterWhole(surface.screenBox.min.y);
    m_lastRow = RasterWhole(surface.screenBox.max.y);
    if (m_zoom < 1.0f)
    {
        // Every second column and row is drawn at half size: they start on even ones.
        m_firstColumn += m_firstColumn & 1;
        // First values round up and last values round down: 101..205 becomes 102..204. A box one
        // odd pixel wide, 5..5, turns into 6..4 and is rejected below.
        m_firstRow += m_firstRow & 1;
        m_lastColumn -= m_lastColumn & 1;
        m_lastRow -= m_lastRow & 1;
        if (m_lastColumn < m_firstColumn || m_lastRow < m_firstRow)
            return false;
    }
    m_upper = m_lower = nullptr;
    if (!surface.obstacle)
    {
        // The count above the cone is 1, so that entering through the top outline edge (-1) brings
        // it to 0, which means visible.
        m_counts[0] = m_counts[1] = 1;
        m_h = m_eye.z;
    }
    else
    {
        // A floor needs two steps down to reach 0: one for entering the cone and one for entering
        // the floor's own top, whose reversed edges BuildEdges adds. Inside the cone but beside
        // the floor the count stays at 1, and nothing is drawn.
        m_counts[0] = m_counts[1] = 2;
        // The top is taken at the eye's own map position, and the result is negative when the eye
        // is below it.
        m_h = m_eye.z - surface.obstacle->GetTopAt(m_eye.x, m_eye.y);
    }
    AddShadowEdges(m_h);
    return true;
}

// Needs PrepareSurface first, for the box, the counts and m_h. Its edges join the shadow edges
// already in m_active and m_events, so the sort at the end covers both.
void TFShadowPolygon::BuildEdges(TFConeSurface& surface)
{
    const VXGeoVector2D topLeft(m_viewBox.min.x, m_viewBox.min.y);
    // 1. The clipped cone.
    const u32 n = surface.clipped.GetCount();
    // Each edge runs from the previous vertex to the current one; i = 0 closes the polygon from
    // the last vertex. The vertex order must be kept, since the direction of an edge decides the
    // sign of its count change.
    for (u32 i = 0; i < n; ++i)
        AddOutlineEdge(surface.clipped.GetVertex(i == 0 ? n - 1 : i - 1) - topLeft, surface.clipped.GetVertex(i) - topLeft);
    // 2-3. Floor tops over the surface: another floor's hides what lies under it (class 1 only:
    // its edge is a line 40 above the ground at most), the surface's own top reversed cuts the
    // cone to the floor.
    if (m_grid)
    {
        TFIndexedList<TFSector*> tops;
        m_grid->CollectSectorsInBox(tops, 0, surface.visibleBox, TF_SECTOR_SIGHT);
        const TFSector* own = surface.obstacle ? surface.obstacle->sightSector : nullptr;
        // Keeps the polygon's direction, so a class-1 count rises by 1 inside the floor and the
        // half tint is suppressed there. The class-0 count, and with it the full tint, is
        // unaffected.
        auto forward = [&](const TFSector& s, u8 cls) {
            const u32 count = s.polygon.GetCount();
            for (u32 i = 0; i < count; ++i)
                AddEdge(s.polygon.GetVertex(i == 0 ? count - 1 : i - 1) - topLeft, s.polygon.GetVertex(i) - topLeft, cls);
        };
        // Runs the same edges backwards, which lowers the count by 1 inside the polygon. Three
        // vertices give 0 to 2, 2 to 1 and 1 to 0. An empty polygon must return first, because
        // count - 1 is unsigned and would wrap.
        auto reverse = [&](const TFSector& s, u8 cls) {
            const u32 count = s.polygon.GetCount();
            if (count == 0)
                return;
            AddEdge(s.polygon.GetVertex(0) - topLeft, s.polygon.GetVertex(count - 1) - topLeft, cls);
            for (u32 i = count - 1; i > 0; --i)
                AddEdge(s.polygon.GetVertex(i) - topLeft, s.polygon.GetVertex(i - 1) - topLeft, cls);
        };
        const u16 surfaceLayer = surface.obstacle ? surface.obstacle->layer : 0;
        const u32 topLayer = m_grid->GetLayerCount() > 0 ? m_grid->GetLayerCount() - 1u : 0u;
        auto others = [&]() {
            for (TFSector* s : tops)
            {
                const auto* sight = dynamic_cast<const TFSectorSight*>(s);
                if (s == own || !sight || !sight->obstacle)
                    continue;
                // Floors of lower layers and of the last layer are passed over. With four layers,
                // 0 to 3, and a surface on layer 1, only floors of layers 1 and 2 are added.
                if (sight->obstacle->layer >= surfaceLayer && sight->obstacle->layer != topLayer)
                    forward(*s, 1);
            }
        };
        if (surface.obstacle)
        {
            if (own)
            {
                // Class 1 is cut to the floor in either case. Class 0 is cut only when the eye is
                // above the top; otherwise its count does not get the second step down from 2, and
                // the floor's top alone cannot give the full tint.
                reverse(*own, 1);
                if (m_h > 0.0f)
                    reverse(*own, 0);
            }
            others();
        }
        else if (m_h > 0.0f)
            for (TFSector* s : tops)
                forward(*s, 1);
    }
    // 4. The fading: full at the apex (less for a cone cut short by the eye's height), 4 at the rim.
    i32 intensity = m_maxIntensity;
    // A cone of radius 200 within a range of 400 starts at half of m_maxIntensity, 96 instead of
    // 192. The lower bound of 4 keeps the apex from being fainter than the rim.
    if (surface.radius < m_range && m_range > 0.0f)
        intensity = std::max(4, static_cast<i32>(intensity * surface.radius / m_range));
    const u32 count = surface.polygon.GetCount();
    if (count > 0)
    {
        // The fading follows surface.polygon, whose vertex 0 is the apex, and not the clipped
        // outline: corners made by clipping lie somewhere between apex and rim and carry no
        // intensity of their own. The edges on either side of vertex 0 run between the apex value
        // and 4, and those of the arc stay at 4.
        const VXGeoPoint2D apex = surface.polygon.GetVertex(0) - topLeft;
        for (u32 i = 0; i < count; ++i)
        {
            const VXGeoPoint2D p = surface.polygon.GetVertex(i == 0 ? count - 1 : i - 1) - topLeft;
            const VXGeoPoint2D q = surface.polygon.GetVertex(i) - topLeft;
            if (i == 0)
                AddIntensityEdge(p, 4, apex, intensity);
            else if (i == 1)
                AddIntensityEdge(apex, intensity, q, 4);
            else
                AddIntensityEdge(p, 4, q, 4);
        }
    }
    // 5. The active edges are sorted.
    if (m_active.size() > 1)
        RasterBubble(m_active);
}

// The meaning of subtype depends on the kind. For Edge, 3 enters and 4 leaves; for Count, 3 adds 1
// and 4 subtracts 1; for Intensity, 3 sets the upper edge and 4 the lower. The column must be
// filled in before InsertEvent, which sorts by it.
TFConeEvent* TFShadowPolygon::NewEvent(u32 kind, u32 subtype, u8 cls, TFConeEdge* edge, i32 column)
{
    TFConeEvent* event = m_eventPool->Allocate();
    event->cls = cls;
    event->kind = kind;
    event->subtype = subtype;
    event->edge = edge;
    event->column = column;
    InsertEvent(event);
    return event;
}

// Applies a change of +1 or -1 to columns x0 to x1 - 1 without an edge in the active list. With a
// box of columns 0..99, x0 = -5 and x1 = 20, a change of +1 is added to m_counts now and taken
// back by an event at column 20. A change still in force at the last column gets no closing event.
// Events carry steps of 1 only, so other values of change would not balance.
void TFShadowPolygon::CountChange(u8 cls, i32 change, i32 x0, i32 x1)
{
    const u32 on = change > 0 ? 3u : 4u, off = change > 0 ? 4u : 3u;
    if (x0 > m_firstColumn)
        NewEvent(TFConeEvent::Count, on, cls, nullptr, x0);
    else
        m_counts[cls & 1] += change;
    if (x1 <= m_lastColumn)
        NewEvent(TFConeEvent::Count, off, cls, nullptr, x1);
}

void TFShadowPolygon::AddEdge(const VXGeoPoint2D& from, const VXGeoPoint2D& to, u8 cls)
{
    AddSplitEdge(from, to, cls, 0);
}

// The tests run from cheap to costly: drop, turn into a count change, cut and recurse, and only
// then take an edge record. The order matters for far edges, since those wholly above or below the
// box are settled before any cutting.
void TFShadowPolygon::AddSplitEdge(const VXGeoPoint2D& from, const VXGeoPoint2D& to, u8 cls, u32 depth)
{
    if (!RasterFinite(from) || !RasterFinite(to))
        return;
    // 1. Oriented left to right.
    const bool leftToRight = from.x <= to.x;
    // Only the end points are swapped; leftToRight keeps the original direction, which still
    // decides the sign of the count change.
    const VXGeoPoint2D& a = leftToRight ? from : to;
    const VXGeoPoint2D& b = leftToRight ? to : from;
    const i32 x0 = RasterWhole(a.x), y0 = RasterWhole(a.y), x1 = RasterWhole(b.x), y1 = RasterWhole(b.y);
    // 2. Outside the box, or upright: nothing to draw.
    if (x0 > m_lastColumn || x1 < m_firstColumn || x0 == x1 || (y0 > m_lastRow && y1 > m_lastRow))
        return;
    // 3. Wholly above the box: it only changes the counts of its columns.
    if (y0 <= m_firstRow && y1 <= m_firstRow)
    {
        // The walk down a column would have crossed this edge before its first row, so the
        // crossing goes into the starting count instead.
        CountChange(cls, leftToRight ? 1 : -1, x0, x1);
        return;
    }
    // 4. Far ends are cut off first, so that rows stay within 16.16.
    if (std::fabs(to.y - from.y) > kRasterRowLimit || std::fabs(from.y) > kRasterRowLimit ||
        std::fabs(to.y) > kRasterRowLimit)
    {
        // Equal rows would make crossing divide by zero, and the depth limit bounds the recursion.
        if (depth > 4 || from.y == to.y)
            return;
        // The cut lies below the box's last row, so whatever is beyond it can be dropped without
        // changing a visible row. A last row of 767 gives 1000, and one of 1199 gives 1200.
        const float cut = std::max(kRasterCutRow, static_cast<float>(m_lastRow) + 1.0f);
        auto crossing = [&](float row) {
            const double t = (static_cast<double>(row) - from.y) / (static_cast<double>(to.y) - from.y);
            return VXGeoPoint2D(static_cast<float>(from.x + t * (static_cast<double>(to.x) - from.x)), row);
        };
        if (from.y < 0.0f)
        {
            // The part above row 0 is flattened onto row 0, not dropped, because it still changes
            // the counts of its columns. For (0, -40000) to (100, 60000) the crossing is at column
            // 40: columns 0 to 39 get a flat edge, and the rest is cut again at the lower limit.
            const VXGeoPoint2D c = crossing(0.0f);
            AddSplitEdge(VXGeoPoint2D(from.x, 0.0f), c, cls, depth + 1);
            AddSplitEdge(c, to, cls, depth + 1);
        }
        else if (from.y > cut)
            AddSplitEdge(crossing(cut), to, cls, depth + 1);
        else if (to.y < 0.0f)
        {
            const VXGeoPoint2D c = crossing(0.0f);
            AddSplitEdge(from, c, cls, depth + 1);
            AddSplitEdge(c, VXGeoPoint2D(to.x, 0.0f), cls, depth + 1);
        }
        else if (to.y > cut)
            AddSplitEdge(from, crossing(cut), cls, depth + 1);
        return;
    }
    // 5. The edge joins the active list.
    TFConeEdge* edge = m_edgePool->Allocate();
    edge->direction = leftToRight ? 1 : 0;
    edge->outline = 0;
    edge->cls = cls;
    edge->x0 = x0, edge->y0 = y0, edge->x1 = x1, edge->y1 = y1;
    // The slope comes from the whole-pixel end points, so the edge meets y1 at column x1 to within
    // the truncation.
    edge->slope = RasterSlope(static_cast<i64>(y1) - y0, static_cast<i64>(x1) - x0);
    edge->intensity = edge->step = 0;
    m_edges.push_back(edge);
    if (x0 > m_firstColumn)
    {
        edge->row = static_cast<i64>(y0) * 65536;
        NewEvent(TFConeEvent::Edge, 3, cls, edge, x0);
    }
    else
    {
        // Moves the row on to the first column of the box: from x0 = -10 and y0 = 20 with a slope
        // of half a row, the edge stands at row 25 in column 0.
        edge->row = static_cast<i64>(y0) * 65536 + static_cast<i64>(m_firstColumn - x0) * edge->slope;
        // Appended without regard to order; BuildEdges sorts the list once all edges are in.
        m_active.push_back(edge);
    }
    // The edge covers columns x0 .. x1 - 1: it leaves at x1, the last column included.
    if (x1 <= m_lastColumn)
        NewEvent(TFConeEvent::Edge, 4, cls, edge, x1);
}

// Has no shortcut for edges above the box, because an outline edge must also toggle the inside
// flag and therefore has to be met in the walk. An edge that ends at or before the first column is
// put in the active list and taken out by the first RunEvents.
void TFShadowPolygon::AddOutlineEdge(const VXGeoPoint2D& from, const VXGeoPoint2D& to)
{
    if (!RasterFinite(from) || !RasterFinite(to))
        return;
    const bool leftToRight = from.x <= to.x;
    const VXGeoPoint2D& a = leftToRight ? from : to;
    const VXGeoPoint2D& b = leftToRight ? to : from;
    const i32 x0 = RasterWhole(a.x), y0 = RasterWhole(a.y), x1 = RasterWhole(b.x), y1 = RasterWhole(b.y);
    if (x0 == x1)
        return;
    TFConeEdge* edge = m_edgePool->Allocate();
    edge->direction = leftToRight ? 1 : 0;
    edge->outline = 1;
    // Sweep changes both counts for an outline edge, so the class only decides the order: at equal
    // rows it sorts after class-0 edges.
    edge->cls = 1;
    edge->x0 = x0, edge->y0 = y0, edge->x1 = x1, edge->y1 = y1;
    edge->slope = RasterSlope(static_cast<i64>(y1) - y0, static_cast<i64>(x1) - x0);
    edge->intensity = edge->step = 0;
    m_edges.push_back(edge);
    if (x0 > m_firstColumn)
    {
        edge->row = static_cast<i64>(y0) * 65536;
        NewEvent(TFConeEvent::Edge, 3, 1, edge, x0);
    }
    else
    {
        edge->row = static_cast<i64>(y0) * 65536 + static_cast<i64>(m_firstColumn - x0) * edge->slope;
        m_active.push_back(edge);
    }
    if (x1 <= m_lastColumn)
        NewEvent(TFConeEvent::Edge, 4, 1, edge, x1);
}

// These edges are kept out of m_edges and m_active, as they carry only the fading. On a clockwise
// polygon an edge running left to right is the upper one and the other kind the lower. There is no
// leaving event: an edge stays until the next one on its side replaces it.
void TFShadowPolygon::AddIntensityEdge(const VXGeoPoint2D& from, i32 fromIntensity, const VXGeoPoint2D& to,
                                       i32 toIntensity)
{
    if (!RasterFinite(from) || !RasterFinite(to))
        return;
    const bool leftToRight = from.x <= to.x;
    const VXGeoPoint2D& a = leftToRight ? from : to;
    const VXGeoPoint2D& b = leftToRight ? to : from;
    const i32 i0 = leftToRight ? fromIntensity : toIntensity, i1 = leftToRight ? toIntensity : fromIntensity;
    const i32 x0 = RasterWhole(a.x), y0 = RasterWhole(a.y), x1 = RasterWhole(b.x), y1 = RasterWhole(b.y);
    // An edge that ends at the first column is dropped too; with no event to remove it, it could
    // displace the edge that really covers that column.
    if (x0 == x1 || x0 > m_lastColumn || x1 <= m_firstColumn)
        return;
    TFConeEdge* edge = m_edgePool->Allocate();
    edge->direction = leftToRight ? 1 : 0;
    edge->outline = 0;
    edge->cls = 0;
    edge->x0 = x0, edge->y0 = y0, edge->x1 = x1, edge->y1 = y1;
    edge->slope = RasterSlope(static_cast<i64>(y1) - y0, static_cast<i64>(x1) - x0);
    // Intensity per column in 65536ths: from 192 at the apex to 4 at the rim over 100 columns the
    // step is -123207, a little under 2 levels.
    edge->step = RasterSlope(static_cast<i64>(i1) - i0, static_cast<i64>(x1) - x0);
    edge->row = static_cast<i64>(y0) * 65536;
    edge->intensity = static_cast<i64>(i0) * 65536;
    if (x0 <= m_firstColumn)
    {
        edge->row += static_cast<i64>(m_firstColumn - x0) * edge->slope;
        edge->intensity += static_cast<i64>(m_firstColumn - x0) * edge->step;
        (leftToRight ? m_upper : m_lower) = edge;
    }
    else
        NewEvent(TFConeEvent::Intensity, leftToRight ? 3 : 4, 0, edge, x0);
}

// Searches only the events not yet run, so the part before m_eventHead is left as it is. Among
// equal columns the newest comes first; this cannot put an edge's end before its start, because x0
// is less than x1 for each edge recorded.
void TFShadowPolygon::InsertEvent(TFConeEvent* event)
{
    const auto at = std::lower_bound(m_events.begin() + static_cast<std::ptrdiff_t>(m_eventHead), m_events.end(),
                                     event->column,
                                     [](const TFConeEvent* e, i32 column) { return e->column < column; });
    m_events.insert(at, event);
}

void TFShadowPolygon::InsertActiveEdge(TFConeEdge* edge)
{
    // Looks at row and slope but not at class, so an edge entering at an equal row gets its class
    // order from the RasterBubble at the end of the column.
    const auto at = std::find_if(m_active.begin(), m_active.end(), [edge](const TFConeEdge* e) {
        return e->row > edge->row || (e->row == edge->row && e->slope > edge->slope);
    });
    m_active.insert(at, edge);
}

// Takes the edge out of the list only; its record stays in the pool. An edge that is not in the
// list is ignored.
void TFShadowPolygon::RemoveActiveEdge(TFConeEdge* edge)
{
    const auto at = std::find(m_active.begin(), m_active.end(), edge);
    if (at != m_active.end())
        m_active.erase(at);
}

// Runs each event up to and including this column once. Since events are sorted by column, an edge
// that starts and ends between two drawn columns enters before it leaves.
void TFShadowPolygon::RunEvents(i32 column)
{
    while (m_eventHead < m_events.size() && m_events[m_eventHead]->column <= column)
    {
        TFConeEvent* event = m_events[m_eventHead++];
        TFConeEdge* edge = event->edge;
        // An event of a column the sweep stepped over (half size) catches up with this column.
        const i64 late = static_cast<i64>(column) - event->column;
        switch (event->kind)
        {
        case TFConeEvent::Edge:
            if (event->subtype == 3)
            {
                // The row was computed for the edge's own first column. An edge starting at column
                // 7 and met at column 8 moves on by one slope step.
                edge->row += late * edge->slope;
                InsertActiveEdge(edge);
            }
            else
                RemoveActiveEdge(edge);
            break;
        case TFConeEvent::Count:
            m_counts[event->cls & 1] += event->subtype == 3 ? 1 : -1;
            break;
        case TFConeEvent::Intensity:
            edge->row += late * edge->slope;
            edge->intensity += late * edge->step;
            (event->subtype == 3 ? m_upper : m_lower) = edge;
            break;
        default:
            break;
        }
    }
}

// Locks both surfaces or neither: when the source cannot be had, the target is given back. Sweep
// calls it at the first span of a column, so columns without a span take no lock.
bool TFShadowPolygon::LockColumn()
{
    if (m_locked)
        return true;
    if (!m_draw || !m_draw->GetViewport(m_targetId, m_target))
        return false;
    if (!m_draw->GetViewport(m_sourceId, m_source))
    {
        m_draw->ReleaseViewport(m_target);
        return false;
    }
    m_locked = true;
    return true;
}

void TFShadowPolygon::ReleaseColumn()
{
    if (!m_locked)
        return;
    m_draw->ReleaseViewport(m_source);
    m_draw->ReleaseViewport(m_target);
    m_locked = false;
}

// For each column: run its events, walk the active edges from the top, unlock, then move all edges
// on and sort them again. It uses up the events and changes m_counts and the edge rows, so the
// surface must be prepared afresh before another sweep.
void TFShadowPolygon::Sweep(TFConeSurface& surface, SpanWriter writer, i32 every)
{
    // Capped at 127 to fit i8, the same cap BuildOcclusionMask puts on the layers it paints, so
    // the two remain comparable.
    const i8 layer = static_cast<i8>(std::min<u16>(surface.obstacle ? surface.obstacle->layer : 0, 127));
    enum State
    {
        Hidden,
        Full,
        Half
    };
    for (i32 c = m_firstColumn; c <= m_lastColumn; c += every)
    {
        RunEvents(c);
        if (!m_active.empty())
        {
            bool inside = false, intensityReady = false;
            // A copy, because the walk changes the counts while m_counts must keep the value above
            // the first row for the next column.
            i32 counts[2] = {m_counts[0], m_counts[1]};
            i64 previousEnd = static_cast<i64>(m_firstRow) - every;
            i64 start = 0, upperIntensity = 4 * 65536, intensityStep = 0, upperRow = 0;
            State state = Hidden;
            for (const TFConeEdge* edge : m_active)
            {
                const i64 row = edge->row >> 16;
                if (edge->outline)
                {
                    inside = !inside;
                    const i32 d = edge->direction ? -1 : 1;
                    counts[0] += d;
                    counts[1] += d;
                }
                else
                    counts[edge->cls & 1] += edge->direction ? 1 : -1;
                // Take a ground surface with counts 1, 1, the outline entered at row 10, a class-0
                // shadow from row 30 to 50 and the outline left at row 80. The counts go 0, 0,
                // then 1, 0, then 0, 0, which gives full tint on rows 10 to 30, half on 31 to 50
                // and full on 51 to 80.
                const State next = !inside ? Hidden : counts[0] == 0 ? Full : counts[1] == 0 ? Half : Hidden;
                if (next == state)
                    continue;
                if (state != Hidden)
                {
                    // The span ends on this edge's row.
                    if (row >= start)
                    {
                        // A failed lock gives up the rest of this surface, not just the column.
                        if (!LockColumn())
                        {
                            ReleaseColumn();
                            return;
                        }
                        // Row and slope of the fading are worked out once per column, at its first
                        // span. Without both intensity edges the column keeps the rim value of 4
                        // throughout.
                        if (!intensityReady)
                        {
                            intensityReady = true;
                            if (m_upper && m_lower)
                            {
                                upperRow = m_upper->row >> 16;
                                const i64 lowerRow = m_lower->row >> 16;
                                upperIntensity = m_upper->intensity;
                                intensityStep = lowerRow == upperRow
                                                    ? 0
                                                    : (m_lower->intensity - m_upper->intensity) / (lowerRow - upperRow);
                            }
                            else
                                upperRow = start;
                        }
                        // With 100 at row 20 and 4 at row 52 the step is -3 per row, so a span
                        // starting at row 30 begins at 70, passed on as 70 * 65536. Rows above the
                        // upper edge take that edge's value instead of extrapolating.
                        const i64 at = start <= upperRow ? upperIntensity
                                                         : upperIntensity + (start - upperRow) * intensityStep;
                        const u32 weight = static_cast<u32>(std::clamp<i64>(at, 0, 16777216));
                        const i32 step = static_cast<i32>(std::clamp<i64>(intensityStep, -16777216, 16777216));
                        const i32 first = static_cast<i32>(std::clamp<i64>(start, -2000000000, 2000000000));
                        const i32 last = static_cast<i32>(std::clamp<i64>(row, -2000000000, 2000000000));
                        if (state == Full)
                        {
                            (this->*writer)(layer, c, first, last, weight, step);
                            ++m_stats.fullSpans;
                        }
                        else
                        {
                            // The writer takes no colour argument, so half tint is made by halving
                            // the tint members for this one call. They must be restored at once,
                            // or the next spans and surfaces would darken further.
                            const u16 r = tintRed, g = tintGreen, b = tintBlue;
                            tintRed >>= 1, tintGreen >>= 1, tintBlue >>= 1;
                            (this->*writer)(layer, c, first, last, weight, step);
                            tintRed = r, tintGreen = g, tintBlue = b;
                            ++m_stats.halfSpans;
                        }
                    }
                    // Set even when the span was empty, so that the next start is measured from
                    // this edge.
                    previousEnd = row;
                }
                // A span's last row belongs to it, so the next span starts one step further down.
                // After a hidden stretch the span starts on the edge's own row, unless the
                // previous span already drew that row.
                if (next != Hidden)
                    start = state != Hidden ? previousEnd + every : (row == previousEnd ? row + every : row);
                state = next;
            }
        }
        ReleaseColumn();
        for (TFConeEdge* edge : m_active)
            edge->row += edge->slope * every;
        // Edges may have crossed on the way to the next column, and both the walk and
        // InsertActiveEdge depend on a sorted list.
        RasterBubble(m_active);
        if (m_upper)
            m_upper->row += m_upper->slope * every, m_upper->intensity += m_upper->step * every;
        // The comparison keeps a record shared by both pointers from being moved on twice.
        if (m_lower && m_lower != m_upper)
            m_lower->row += m_lower->slope * every, m_lower->intensity += m_lower->step * every;
    }
}

void TFShadowPolygon::DrawSurface(TFConeSurface& surface)
{
    Sweep(surface, m_writer1, 1);
}

// Still visits every view column; any enlargement is left to the writer.
void TFShadowPolygon::DrawSurfaceDouble(TFConeSurface& surface)
{
    Sweep(surface, m_writer2, 1);
}

// Steps two columns at a time and relies on PrepareSurface having moved the box to even columns
// and rows.
void TFShadowPolygon::DrawSurfaceHalf(TFConeSurface& surface)
{
    Sweep(surface, m_writerHalf, 2);
}
