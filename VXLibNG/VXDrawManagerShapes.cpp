/*
 * Draws lines, rectangle outlines and blended polygons directly into a surface's 16-bit pixels.
 * Drawing starts with GetViewport, and once that has succeeded the view must go back through
 * ReleaseViewport on the way out. PaintPolygon is a scanline fill: BuildEdgeTable turns the
 * outline into edges with 16.16 fixed-point x positions, SortActiveEdges puts those crossing the
 * current row in order, and PaintPolygonRow blends the span between two neighbours. These steps
 * share m_edges, m_activeEdges, m_firstRow and m_lastRow, so one polygon must be finished before
 * the same manager starts another.
 */
#include "VXLibNG/VXDrawManager.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXSpanBlitters.h"

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXGeoPolygon2D.h"
#include "VXLibNG/VXGeoVector2D.h"

#include <algorithm>

bool VXDrawManager::DrawLineXY(VXSurfaceId id, i32 ax, i32 ay, i32 bx, i32 by, u16 colour)
{
    VXViewport view;
    if (!GetViewport(id, view))
        return false;
    // Pixels off the surface are left out; the line keeps the course it has on a larger surface.
    auto plot = [&view, colour](i64 x, i64 y)
    {
        if (x >= 0 && y >= 0 && x < view.width && y < view.height)
            view.At(static_cast<i32>(x), static_cast<i32>(y)) = colour;
    };
    // The casts keep the low 16 bits, so coordinates must lie within -32768 to 32767; 65537 would
    // be drawn as 1.
    i64 x0 = static_cast<i16>(ax), y0 = static_cast<i16>(ay), x1 = static_cast<i16>(bx),
        y1 = static_cast<i16>(by);
    const i64 dx = x1 > x0 ? x1 - x0 : x0 - x1;
    const i64 dy = y1 > y0 ? y1 - y0 : y0 - y1;
    // The loop walks the longer axis and plots one pixel per step, so the line has no gaps. The
    // ends are swapped as a pair where needed, because both loops count upwards.
    if (dx < dy)
    {
        if (y0 > y1)
        {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const i64 step = ((x1 - x0) * 65536) / (dy + 1);
        i64 x = x0 * 65536;
        for (i64 y = y0; y <= y1; ++y, x += step)
            plot(x >> 16, y);
    }
    else
    {
        if (x0 > x1)
        {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        // From (0,0) to (9,3) the step is 4 * 65536 / 10 = 26214, so x = 9 gives 235926 >> 16 = 3,
        // the end row. Adding 1 to dx also avoids a division by zero when both ends are the same
        // point.
        const i64 step = ((y1 - y0 + 1) * 65536) / (dx + 1);
        i64 y = y0 * 65536;
        for (i64 x = x0; x <= x1; ++x, y += step)
            plot(x, y >> 16);
    }
    ReleaseViewport(view);
    return true;
}

bool VXDrawManager::DrawLine(VXSurfaceId id, const VXGeoPoint2D& a, const VXGeoPoint2D& b, u16 colour)
{
    return DrawLineXY(id, static_cast<i32>(a.x), static_cast<i32>(a.y), static_cast<i32>(b.x),
                      static_cast<i32>(b.y), colour);
}

bool VXDrawManager::DrawRectangleXY(VXSurfaceId id, float minX, float minY, float maxX, float maxY,
                                    u16 colour)
{
    const float w = m_screenWidth, h = m_screenHeight;
    // Written as a negated test so that a NaN coordinate, which fails every comparison, is
    // rejected before the casts to integer below.
    if (!(minX <= w && maxX >= 0 && minY <= h && maxY >= 0))
        return false;
    VXViewport view;
    if (!GetViewport(id, view))
    {
        ReportError(0, __FILE__, __LINE__, "Cannot get source surface viewport");
        return false;
    }
    const i32 left = static_cast<i32>(std::max(0.0f, minX)), right = static_cast<i32>(std::min(w, maxX));
    const i32 top = static_cast<i32>(std::max(0.0f, minY)), bottom = static_cast<i32>(std::min(h, maxY));
    // An edge is drawn only where clipping left it in place; pixels off the surface are skipped (an edge
    // at the surface's own width or height lies just outside it).
    auto plot = [&view, colour](i32 x, i32 y)
    {
        if (x >= 0 && y >= 0 && x < view.width && y < view.height)
            view.At(x, y) = colour;
    };
    const i32 ix = static_cast<i32>(minX), ax = static_cast<i32>(maxX);
    const i32 iy = static_cast<i32>(minY), ay = static_cast<i32>(maxY);
    for (i32 x = left; x < right; ++x)
    {
        // The clipped integer is compared with the float that was passed in, so an edge counts as
        // unclipped when its coordinate is a whole number within the screen. With minY = -4, top
        // is 0 and no top row is drawn.
        if (top == minY)
            plot(x, iy);
        if (bottom == maxY)
            plot(x, ay);
    }
    for (i32 y = top; y < bottom; ++y)
    {
        if (left == minX)
            plot(ix, y);
        if (right == maxX)
            plot(ax, y);
    }
    ReleaseViewport(view);
    return true;
}

bool VXDrawManager::DrawRectangle(VXSurfaceId id, const VXGeoBoundingBox2D& box, u16 colour, u32 flags)
{
    (void)flags;
    return DrawRectangleXY(id, box.min.x, box.min.y, box.max.x, box.max.y, colour);
}

void VXDrawManager::SortActiveEdges()
{
    // Neighbours in this order become the left and right ends of a span. Edges leaving a shared
    // vertex have the same currentX, so the slope decides: of -65536 and 65536, the first will be
    // further left on the next row.
    std::stable_sort(m_activeEdges.begin(), m_activeEdges.end(),
                     [this](u32 a, u32 b)
                     {
                         const PolygonEdge& ea = m_edges[a];
                         const PolygonEdge& eb = m_edges[b];
                         return ea.currentX != eb.currentX ? ea.currentX < eb.currentX : ea.slope < eb.slope;
                     });
}

bool VXDrawManager::BuildEdgeTable(const VXGeoPolygon2D& polygon, const VXGeoVector2D& offset)
{
    m_edges.clear();
    m_activeEdges.clear();
    const u32 count = polygon.GetCount();
    if (count < 2)
        return false;
    m_edges.reserve(count);
    m_activeEdges.reserve(count);
    // Rows are signed: a polygon may reach above the surface and is clipped when drawn.
    m_firstRow = INT32_MAX;
    m_lastRow = INT32_MIN;
    auto pixel = [&offset](const VXGeoPoint2D& p)
    { return std::pair<i32, i32>(static_cast<i32>(p.x + offset.x), static_cast<i32>(p.y + offset.y)); };
    // Starting from the last vertex makes the first pass build the closing edge, so the polygon
    // need not repeat its first point.
    auto [px, py] = pixel(polygon.GetAt(count - 1));
    for (u32 i = 0; i < count; ++i)
    {
        const auto [cx, cy] = pixel(polygon.GetAt(i));
        // Horizontal edges are left out: the edges at their ends already bound the span, and the
        // slope below would divide by zero.
        if (cy != py)
        {
            m_firstRow = std::min(m_firstRow, cy);
            m_lastRow = std::max(m_lastRow, cy);
            PolygonEdge edge;
            const bool down = cy > py;
            edge.topX = down ? px : cx;
            edge.topRow = down ? py : cy;
            edge.bottomX = down ? cx : px;
            edge.bottomRow = down ? cy : py;
            // 16.16 fixed point in an i32 holds whole pixels from -32768 to 32767, so vertices
            // must stay in that range. An edge from (10,0) to (4,3) gets slope -6 * 65536 / 3 =
            // -131072, two pixels to the left per row.
            edge.currentX = edge.topX * 65536;
            edge.slope = static_cast<i32>((static_cast<i64>(edge.bottomX - edge.topX) * 65536) /
                                          (edge.bottomRow - edge.topRow));
            m_edges.push_back(edge);
        }
        px = cx;
        py = cy;
    }
    // Fewer than two edges means that the outline lies on a single row and has no area to fill.
    if (m_edges.size() < 2)
        return false;
    // Indexes are stored, not copies, so that advancing currentX in m_edges is seen by the sort
    // and by the row painter alike.
    for (u32 i = 0; i < m_edges.size(); ++i)
        if (m_edges[i].topRow == m_firstRow)
            m_activeEdges.push_back(i);
    if (m_activeEdges.size() % 2)
        return false;
    SortActiveEdges();
    return true;
}

void VXDrawManager::PaintPolygonRow(const VXViewport& source, const VXViewport& destination, i32 row,
                                    u32 zoomStep, i32 xOffset, i32 yOffset, u32 colour, u32 weight)
{
    // Rows are counted on the source; the destination row is worked out per zoom step below and
    // checked separately.
    if (row < 0 || row >= source.height)
        return;
    const bool format16 = destination.bitDepth == 16;
    for (size_t i = 0; i + 1 < m_activeEdges.size(); i += 2)
    {
        i32 x = m_edges[m_activeEdges[i]].currentX >> 16;
        const i32 xLast = m_edges[m_activeEdges[i + 1]].currentX >> 16;
        // Both ends are inclusive, hence the + 1: x = -3 and xLast = 5 leave six pixels, 0 to 5,
        // on a wide enough surface. A span wholly to the left, -8 to -2, gives -1 and is skipped.
        i32 count = std::min<i32>(xLast, source.width - 1) - std::max(x, 0) + 1;
        x = std::max(x, 0);
        if (count <= 0)
            continue;
        const u16* from = source.Row(row) + x;
        // zoomStep counts in halves: 2 copies at full size, 1 at half size, and the last branch,
        // meant for 4, at double size. In each, count stays in source pixels.
        if (zoomStep == 2)
        {
            const i32 dy = row - yOffset;
            i32 dx = x - xOffset;
            if (dy < 0 || dy >= destination.height)
                continue;
            // dx is negative here, so subtracting it moves the source forward by the pixels cut
            // off at the left edge.
            if (dx < 0)
            {
                from -= dx;
                count += dx;
                dx = 0;
            }
            count = std::min(count, destination.width - dx);
            if (count > 0)
                (format16 ? BlendColorSpan16 : BlendColorSpan15)(from, destination.Row(dy) + dx,
                                                                 destination.pitch, count, colour, weight);
        }
        else if (zoomStep == 1)
        {
            const i32 dy = (row - yOffset) >> 1;
            i32 dx = (x - xOffset) >> 1;
            if (dy < 0 || dy >= destination.height)
                continue;
            // One destination pixel stands for two source pixels, so what is cut is doubled: x -
            // xOffset = -5 gives dx = -3 and skips six source pixels. The count is then rounded
            // down to an even number.
            if (dx < 0)
            {
                from += 2 * -dx;
                count -= 2 * -dx;
                dx = 0;
            }
            count = 2 * std::min(count / 2, destination.width - dx);
            if (count > 0)
                (format16 ? BlendColorSpan16Half : BlendColorSpan15Half)(
                    from, destination.Row(dy) + dx, destination.pitch, count, colour, weight);
        }
        else
        {
            const i32 dy = ((row - yOffset) * static_cast<i32>(zoomStep)) >> 1;
            i32 dx = ((x - xOffset) * static_cast<i32>(zoomStep)) >> 1;
            // A source row needs two destination rows at this size, so dy + 1 must be on the
            // surface as well.
            if (dy < 0 || dy + 1 >= destination.height)
                continue;
            if (dx < 0)
            {
                // One source pixel spans two destination pixels, so the skip is rounded up to
                // whole source pixels: dx = -4 skips two and continues at 0.
                const i32 skip = (-dx + 1) / 2;
                from += skip;
                count -= skip;
                dx += 2 * skip;
            }
            count = std::min(count, (destination.width - dx) / 2);
            if (count > 0)
                (format16 ? BlendColorSpan16X2 : BlendColorSpan15X2)(
                    from, destination.Row(dy) + dx, destination.pitch, count, colour, weight);
        }
    }
}

bool VXDrawManager::PaintPolygon(VXSurfaceId source, VXSurfaceId destination, const VXGeoPolygon2D& polygon,
                                 u32 zoomStep, i32 xOffset, i32 yOffset, u32 colour, u32 alpha)
{
    source = MapId(source, false);
    destination = MapId(destination, false);
    // Built before any viewport is taken, so this early return has nothing to release.
    if (!BuildEdgeTable(polygon, VXGeoVector2D(0.0f, 0.0f)))
        return false;
    // The colour is scaled once here rather than for each pixel. With alpha 128, 0xFF8040 becomes
    // 0x7F4020 and weight is 128. alpha must not exceed 256, or the unsigned weight wraps round.
    const u32 premultiplied = ((((colour >> 16) & 0xFF) * alpha / 256) << 16) |
                              ((((colour >> 8) & 0xFF) * alpha / 256) << 8) | ((colour & 0xFF) * alpha / 256);
    const u32 weight = 256 - alpha;
    VXViewport destinationView, sourceView;
    if (!GetViewport(destination, destinationView))
    {
        ReportError(0, __FILE__, __LINE__, "Cannot get source surface viewport");
        return false;
    }
    // One surface is taken once and its view shared; the release at the end makes the same
    // comparison, so the two must stay in step.
    if (source == destination)
        sourceView = destinationView;
    else if (!GetViewport(source, sourceView))
    {
        ReleaseViewport(destinationView);
        ReportError(0, __FILE__, __LINE__, "Cannot get source surface viewport");
        return false;
    }

    i32 row = m_firstRow;
    while (row < m_lastRow)
    {
        // Finds the next row where an active edge ends or a waiting one begins. Up to that row the
        // set of active edges cannot change, so the inner loop need not rebuild it.
        i32 eventRow = INT32_MAX;
        for (u32 index : m_activeEdges)
            eventRow = std::min(eventRow, m_edges[index].bottomRow);
        for (const PolygonEdge& edge : m_edges)
            if (!edge.done && edge.topRow > row)
                eventRow = std::min(eventRow, edge.topRow);
        // Without an event row ahead the sweep could not advance, and the loop would never end.
        if (eventRow == INT32_MAX || eventRow <= row)
            break;
        for (; row < eventRow; ++row)
        {
            if (m_activeEdges.size() >= 2)
                PaintPolygonRow(sourceView, destinationView, row, zoomStep, xOffset, yOffset, premultiplied,
                                weight);
            // Done for rows off the surface too; otherwise an edge starting above it would enter
            // at the wrong x.
            for (u32 index : m_activeEdges)
                m_edges[index].currentX += m_edges[index].slope;
        }
        // The rebuild below takes edges that have started and are not done, so ended ones must be
        // marked first or they would come back. For the diamond (10,0), (20,10), (10,20), (0,10),
        // row 10 retires the two upper edges and admits the two lower ones.
        for (u32 index : m_activeEdges)
            if (m_edges[index].bottomRow == row)
                m_edges[index].done = 1;
        m_activeEdges.clear();
        for (u32 i = 0; i < m_edges.size(); ++i)
            if (!m_edges[i].done && m_edges[i].topRow <= row)
                m_activeEdges.push_back(i);
        SortActiveEdges();
    }
    if (row == m_lastRow && m_activeEdges.size() >= 2)
        PaintPolygonRow(sourceView, destinationView, row, zoomStep, xOffset, yOffset, premultiplied, weight);

    if (source != destination)
        ReleaseViewport(sourceView);
    ReleaseViewport(destinationView);
    return true;
}
