/*
 * Answers whether boxes, segments and moving footprints are free of motion lines, and pushes boxes
 * out of such lines. The tests and extractions rest on two collectors, one for a box and one for a
 * segment, which visit the grid cells concerned and then drop the lines that miss the exact shape.
 * Each collection takes a new query stamp and writes it into the lines it meets, so queries change
 * shared line state and must not run interleaved. The collectors add nothing until the grid is
 * compacted.
 */
#include "game/world/TFFastFindGrid.h"

#include "game/world/TFLine.h"
#include "game/world/TFMotionEdgeLine.h"

#include <algorithm>

namespace
{

constexpr u32 kMotionMask = TF_LINE_MOTION;
// Bounds the extraction when lines keep pushing the box back and forth, or when a line in the way
// has no normal and can never be cleared.
constexpr i32 kExtractPasses = 50;

// The sign tells on which side of a the vector b lies: (1, 0) and (0, 1) give 1, swapped they give
// -1. CorridorFree relies on this for its inside test.
float Cross(const VXGeoVector2D& a, const VXGeoVector2D& b)
{
    return a.x * b.y - a.y * b.x;
}

float Dot(const VXGeoVector2D& a, const VXGeoVector2D& b)
{
    return a.x * b.x + a.y * b.y;
}

// Collects the listed lines of one cell without duplicates (stamps mark what `out` holds).
void TakeCellLines(TFIndexedList<TFLine*>& out, const TFGridCell* cell, u32 mask, u32 stamp)
{
    if (!cell)
        return;
    // The line must carry every bit of the mask, not just one of them. A line listed in several
    // cells is taken at the first and skipped at the others by its stamp.
    for (TFLine* line : cell->lines)
        if (line->enabled && (line->kind & mask) == mask && line->queryStamp != stamp)
        {
            line->queryStamp = stamp;
            out.Append(line);
        }
}

// The push of the extractions: a line seen from its normal's side pushes each box corner in
// turn to one unit on that side. Lines without a normal push nothing.
void PushBox(VXGeoBoundingBox2D& box, const TFLine& line, const VXGeoPoint2D& s)
{
    const auto* edge = dynamic_cast<const TFMotionEdgeLine*>(&line);
    if (!edge)
        return;
    const VXGeoVector2D& n = edge->normal;
    const VXGeoPoint2D& p1 = line.segment.p1;
    // Seen from behind, or from a point exactly on the line, the line does not push.
    if (Dot(n, VXGeoVector2D(s.x - p1.x, s.y - p1.y)) <= 0.0f)
        return;
    // Each corner is read from the box as already moved. With a line along y = 0, normal (0, 1)
    // and a box from y = -3 to 5, the min corner gives d = 3 and moves the box by 4 to 1..9; the
    // other corners then need no push.
    for (i32 k = 0; k < 4; ++k)
    {
        const VXGeoPoint2D corner = k == 0   ? box.min
                                    : k == 1 ? box.max
                                    : k == 2 ? VXGeoPoint2D(box.max.x, box.min.y)
                                             : VXGeoPoint2D(box.min.x, box.max.y);
        const float d = Dot(n, VXGeoVector2D(p1.x - corner.x, p1.y - corner.y));
        // Corners up to 0.1 in front of the line are pushed too. With a unit normal, a pushed
        // corner ends one unit in front, well past this limit, so the same line does not push it
        // again.
        if (d > -0.1f)
            box += VXGeoVector2D(n.x * (d + 1.0f), n.y * (d + 1.0f));
    }
}

// Up to 50 passes of: collect the lines, done when there are none, else push the box by each
// (seen from the test point of the moment) and empty the list.
template <typename Collect, typename Point>
bool PushPasses(TFIndexedList<TFLine*>& lines, VXGeoBoundingBox2D& box, Collect collect, Point testPoint)
{
    // Success is reported only by a pass that collects nothing; the result of the last push is not
    // checked again. On failure the box stays where the pushes left it.
    for (i32 pass = 0; pass < kExtractPasses; ++pass)
    {
        collect();
        if (lines.IsEmpty())
            return true;
        for (TFLine* line : lines)
            PushBox(box, *line, testPoint());
        // The collectors append and keep what is there, so without this the list would never
        // become empty. It also leaves the list empty for a following run after a failure.
        lines.Clear();
    }
    return false;
}

} // namespace

void TFFastFindGrid::CollectLinesInBox(TFIndexedList<TFLine*>& out, u16 layer, const VXGeoBoundingBox2D& box, u32 mask)
{
    if (!IsCompacted() || layer > m_layerCount || m_width == 0 || m_height == 0)
        return;
    // Entries from before the call belong to the caller: they are stamped so they are not added
    // twice, and the exact test below leaves them alone.
    const i32 first = out.GetCount();
    const u32 stamp = NextStamp();
    for (TFLine* line : out)
        if (line)
            line->queryStamp = stamp;
    // A box reaching past the map uses the border cells; the exact test below removes lines that
    // do not touch it.
    const i32 x0 = std::clamp(CellCoordinate(box.min.x), 0, m_width - 1);
    const i32 x1 = std::clamp(CellCoordinate(box.max.x), 0, m_width - 1);
    const i32 y0 = std::clamp(CellCoordinate(box.min.y), 0, m_height - 1);
    const i32 y1 = std::clamp(CellCoordinate(box.max.y), 0, m_height - 1);
    // Cells are numbered by layer, then row, then column: with width 10 and height 8, layer 1, row
    // 2, column 3 is (8 + 2) * 10 + 3 = 103.
    for (i32 cy = y0; cy <= y1; ++cy)
        for (i32 cx = x0; cx <= x1; ++cx)
            TakeCellLines(out, GetCell((static_cast<u32>(layer) * m_height + cy) * m_width + cx), mask, stamp);
    // Runs backward so that a removal does not shift entries still to be tested.
    for (i32 i = out.GetCount() - 1; i >= first; --i)
        if (!box.IntersectsSegment((*out.GetAt(i))->segment))
            out.RemoveAt(i);
}

void TFFastFindGrid::CollectObstaclesAlongSegment(TFIndexedList<TFLine*>& out, u16 layer,
                                                  const VXGeoSegment2D& segment, u32 mask)
{
    if (!IsCompacted() || layer > m_layerCount)
        return;
    const i32 first = out.GetCount();
    const u32 stamp = NextStamp();
    for (TFLine* line : out)
        if (line)
            line->queryStamp = stamp;
    ForEachSegmentCell(segment, [&](i32 cx, i32 cy) {
        TakeCellLines(out, GetCell((static_cast<u32>(layer) * m_height + cy) * m_width + cx), mask, stamp);
    });
    for (i32 i = out.GetCount() - 1; i >= first; --i)
        if (!segment.Intersects((*out.GetAt(i))->segment))
            out.RemoveAt(i);
}

bool TFFastFindGrid::IsBoxFree(const VXGeoBoundingBox2D& box, u16 layer)
{
    // A box wholly off the map counts as blocked although no line touches it.
    if (!box.Intersects(m_mapBox))
        return false;
    TFIndexedList<TFLine*> lines;
    CollectLinesInBox(lines, layer, box, kMotionMask);
    return lines.IsEmpty();
}

bool TFFastFindGrid::CanMoveStraight(const VXGeoPoint2D& from, const VXGeoPoint2D& to, u16 layer,
                                     const VXGeoBoundingBox2D& footprint)
{
    // The footprint is relative to the mover's position. Its max corner serves as the half extent
    // below, so it must be centred on the origin.
    const VXGeoVector2D at(to.x, to.y);
    if (!IsBoxFree(footprint + at, layer))
        return false;
    return IsCorridorFree(from, to, layer, VXGeoVector2D(footprint.max.x, footprint.max.y));
}

bool TFFastFindGrid::CorridorFree(const VXGeoPoint2D& from, const VXGeoPoint2D& to, u16 layer,
                                  const VXGeoVector2D& halfExtent, bool withMobiles)
{
    // No move is free without looking at the place itself; CanMoveStraight tests the destination
    // box beforehand.
    if (from == to)
        return true;
    // The corridor is one unit slimmer per side: a half extent of 10 is tested as 9.
    const float hx = halfExtent.x - 1.0f, hy = halfExtent.y - 1.0f;
    const float dx = to.x - from.x, dy = to.y - from.y;
    auto at = [](const VXGeoPoint2D& p, float ox, float oy) { return VXGeoPoint2D(p.x + ox, p.y + oy); };
    VXGeoPoint2D p1, p2, p3, p4, b1, b2;
    if (dx == 0.0f)
    {
        // Flipping both offsets with the direction keeps the corners in the same turning order,
        // which the inside test needs.
        const float s = dy > 0.0f ? 1.0f : -1.0f;
        p1 = at(from, s * hx, -s * hy);
        p2 = at(to, s * hx, s * hy);
        p3 = at(to, -s * hx, s * hy);
        p4 = at(from, -s * hx, -s * hy);
        b1 = p4;
        b2 = p2;
    }
    else if (dy == 0.0f)
    {
        // The rectangle reaches one unit further at its left end and one less at its right end.
        const VXGeoPoint2D& left = dx > 0.0f ? from : to;
        const VXGeoPoint2D& right = dx > 0.0f ? to : from;
        // For a move between x = 100 and 200 with half extent 10, hx is 9 and the rectangle runs
        // from 90 to 208.
        p1 = at(left, -(hx + 1.0f), -hy);
        p2 = at(right, hx - 1.0f, -hy);
        p3 = at(right, hx - 1.0f, hy);
        p4 = at(left, -(hx + 1.0f), hy);
        b1 = p1;
        b2 = p3;
    }
    else
    {
        // Diagonal moves, written for a move to the right; a move to the left swaps the ends.
        const bool right = dx > 0.0f;
        // From (0, 0) to (100, 50) with hx = hy = 9, the long sides run (9, -9) to (109, 41) and
        // (91, 59) to (-9, 9). The slanted ends leave out the outermost corner of the box at
        // either end, while b1 and b2 still span them.
        const VXGeoPoint2D& a = right ? from : to;
        const VXGeoPoint2D& b = right ? to : from;
        const bool down = right ? dy > 0.0f : dy < 0.0f;
        if (down)
        {
            p1 = at(a, hx, -hy);
            p2 = at(b, hx, -hy);
            p3 = at(b, -hx, hy);
            p4 = at(a, -hx, hy);
            b1 = at(a, -hx, -hy);
            b2 = at(b, hx, hy);
        }
        else
        {
            p1 = at(a, -hx, -hy);
            p2 = at(b, -hx, -hy);
            p3 = at(b, hx, hy);
            p4 = at(a, hx, hy);
            b1 = at(a, -hx, hy);
            b2 = at(b, hx, -hy);
        }
    }
    VXGeoBoundingBox2D box(b1);
    box.AddPoint(b2);
    TFIndexedList<TFLine*> lines;
    CollectLinesInBox(lines, layer, box, kMotionMask);
    if (withMobiles)
        CollectMobileLinesInBox(lines, layer, box);
    if (lines.IsEmpty())
        return true;
    const VXGeoSegment2D side1(p1, p2), side2(p3, p4);
    const VXGeoVector2D e1(p2.x - p1.x, p2.y - p1.y), e2(p3.x - p2.x, p3.y - p2.y);
    const VXGeoVector2D e3(p4.x - p3.x, p4.y - p3.y), e4(p1.x - p4.x, p1.y - p4.y);
    for (TFLine* line : lines)
        if (line->segment.Intersects(side1) || line->segment.Intersects(side2))
            return false;
    // A line wholly inside the corridor crosses neither long side. Its first end then lies to the
    // inner side of all four edges, where all four cross products are positive.
    for (TFLine* line : lines)
    {
        const VXGeoPoint2D& w = line->segment.p1;
        if (Cross(e1, VXGeoVector2D(w.x - p1.x, w.y - p1.y)) > 0.0f &&
            Cross(e3, VXGeoVector2D(w.x - p3.x, w.y - p3.y)) > 0.0f &&
            Cross(e2, VXGeoVector2D(w.x - p2.x, w.y - p2.y)) > 0.0f &&
            Cross(e4, VXGeoVector2D(w.x - p4.x, w.y - p4.y)) > 0.0f)
            return false;
    }
    return true;
}

bool TFFastFindGrid::IsSegmentFree(const VXGeoPoint2D& p1, const VXGeoPoint2D& p2, u16 layer)
{
    const VXGeoSegment2D segment(p1, p2);
    VXGeoBoundingBox2D box(p1);
    box.AddPoint(p2);
    TFIndexedList<TFLine*> lines;
    CollectLinesInBox(lines, layer, box, kMotionMask);
    for (TFLine* line : lines)
        if (line->segment.Intersects(segment))
            return false;
    return true;
}

bool TFFastFindGrid::ExtractBoxFromObstacles(VXGeoBoundingBox2D& box, u16 layer)
{
    if (!box.Intersects(m_mapBox))
    {
        // Aligns the box with the map edge it lies beyond: on a map from 0 to 1000, a box at
        // 1010..1030 moves by -30 to 980..1000. An axis that already overlaps stays put.
        auto shift = [](float lo, float hi, float mapLo, float mapHi) {
            if (hi < mapLo)
                return mapLo - lo;
            if (mapHi < lo)
                return mapHi - hi;
            return 0.0f;
        };
        box += VXGeoVector2D(shift(box.min.x, box.max.x, m_mapBox.min.x, m_mapBox.max.x),
                             shift(box.min.y, box.max.y, m_mapBox.min.y, m_mapBox.max.y));
    }
    TFIndexedList<TFLine*> lines;
    // The centre is taken anew for each line, so earlier pushes decide from which side the next
    // line is seen.
    return PushPasses(
        lines, box, [&] { CollectLinesInBox(lines, layer, box, kMotionMask); }, [&] { return box.GetCenter(); });
}

bool TFFastFindGrid::ExtractBoxFromObstaclesToward(VXGeoBoundingBox2D& box, const VXGeoPoint2D& reference, u16 layer)
{
    TFIndexedList<TFLine*> lines;
    return PushPasses(
        lines, box,
        [&] {
            // The fixed reference decides the side here, so lines between it and the box pull the
            // box across to the reference's side. Success means that both the way and the box are
            // clear.
            CollectObstaclesAlongSegment(lines, layer, VXGeoSegment2D(box.GetCenter(), reference), kMotionMask);
            CollectLinesInBox(lines, layer, box, kMotionMask);
        },
        [&] { return reference; });
}

bool TFFastFindGrid::ExtractBoxFromObstaclesAlongPath(VXGeoBoundingBox2D& box, const VXGeoPoint2D& reference,
                                                      u16 layer)
{
    TFIndexedList<TFLine*> lines;
    // First the way to the reference (whatever the outcome), then the box itself.
    PushPasses(
        lines, box,
        [&] { CollectObstaclesAlongSegment(lines, layer, VXGeoSegment2D(box.GetCenter(), reference), kMotionMask); },
        [&] { return reference; });
    // Only this run decides the result. Its pushes may move the box again, so success does not
    // promise that the way to the reference is still clear.
    return PushPasses(
        lines, box, [&] { CollectLinesInBox(lines, layer, box, kMotionMask); }, [&] { return reference; });
}
