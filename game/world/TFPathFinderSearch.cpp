#include "game/world/TFPathFinder.h"

#include "game/world/TFFastFindGrid.h"
#include "game/world/TFLine.h"

#include <algorithm>
#include <cmath>

namespace
{

float Distance(const VXGeoPoint2D& a, const VXGeoPoint2D& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

float Cross(float ax, float ay, float bx, float by)
{
    return ax * by - ay * bx;
}

bool IsSingle(u8 q)
{
    return q != 0 && (q & (q - 1)) == 0;
}

u8 Clockwise(u8 q)
{
    return q == 8 ? 1 : static_cast<u8>(q << 1);
}

u8 CounterClockwise(u8 q)
{
    return q == 1 ? 8 : static_cast<u8>(q >> 1);
}

// The cell row or column of a coordinate (a floor); far values saturate.
i32 CellOf(double v)
{
    return static_cast<i32>(std::floor(std::clamp(v, -1e7, 1e7) / 64.0));
}

struct Span
{
    i32 lo, hi;         // the columns that may be touched
    i32 sureLo, sureHi; // the columns crossed well inside, touched for certain
    bool IsEmpty() const { return lo > hi; }
    bool IsSure(i32 c) const { return c >= sureLo && c <= sureHi; }
};

// The columns a side may touch, row by row: its run over the row's band (grown by a unit),
// grown by a unit on each end. Where the side crosses a column a unit or more inside the band
// and the column's borders, the column is touched for certain.
class SideWalk
{
public:
    explicit SideWalk(const VXGeoSegment2D& s)
        : m_x1(s.p1.x), m_y1(s.p1.y), m_xmin(std::min(s.p1.x, s.p2.x)), m_xmax(std::max(s.p1.x, s.p2.x)),
          m_ymin(std::min(s.p1.y, s.p2.y)), m_ymax(std::max(s.p1.y, s.p2.y)),
          m_flat(std::fabs(static_cast<double>(s.p2.y) - s.p1.y) < 1.0),
          m_k(m_flat ? 0.0 : (static_cast<double>(s.p2.x) - s.p1.x) / (static_cast<double>(s.p2.y) - s.p1.y))
    {
    }

    Span At(i32 row) const
    {
        const double top = row * 64.0, bottom = top + 64.0;
        const double ya = std::max(m_ymin, top - 1.0), yb = std::min(m_ymax, bottom + 1.0);
        if (ya > yb)
            return {1, 0, 1, 0};
        if (m_flat) // flatter runs take the whole width, and nothing is sure
            return {CellOf(m_xmin - 1.0), CellOf(m_xmax + 1.0), 1, 0};
        double xa, xb;
        Run(ya, yb, xa, xb);
        Span span{CellOf(xa - 1.0), CellOf(xb + 1.0), 1, 0};
        const double sa = std::max(m_ymin, top + 1.0), sb = std::min(m_ymax, bottom - 1.0);
        if (sa <= sb)
        {
            double inLo, inHi;
            Run(sa, sb, inLo, inHi);
            // Column c holds the run a unit inside when c * 64 + 63 >= inLo and c * 64 + 1 <= inHi.
            span.sureLo = CellOf(inLo + 1.0 - 1e-9);
            span.sureHi = CellOf(inHi - 1.0);
        }
        return span;
    }

private:
    void Run(double from, double to, double& lo, double& hi) const
    {
        const double xs = m_x1 + (from - m_y1) * m_k, xt = m_x1 + (to - m_y1) * m_k;
        lo = std::max(m_xmin, std::min(xs, xt));
        hi = std::min(m_xmax, std::max(xs, xt));
    }

    double m_x1, m_y1, m_xmin, m_xmax, m_ymin, m_ymax;
    bool m_flat;
    double m_k;
};

// The heap keeps the list's order: lowest f first, of equal f the newest.
bool After(const auto& a, const auto& b)
{
    return a.f > b.f || (a.f == b.f && a.order < b.order);
}

} // namespace

VXGeoPoint2D TFPathFinder::GetCorner(const TFPathNode& node, u8 quadrant) const
{
    const VXGeoPoint2D& p = node.position;
    switch (quadrant)
    {
    case TF_QUADRANT_TOP_LEFT:
        return VXGeoPoint2D(p.x - m_w, p.y - m_h);
    case TF_QUADRANT_TOP_RIGHT:
        return VXGeoPoint2D(p.x + m_w, p.y - m_h);
    case TF_QUADRANT_BOTTOM_RIGHT:
        return VXGeoPoint2D(p.x + m_w, p.y + m_h);
    case TF_QUADRANT_BOTTOM_LEFT:
        return VXGeoPoint2D(p.x - m_w, p.y + m_h);
    default: return VXGeoPoint2D(0, 0);
    }
}

bool TFPathFinder::IsTangent(u8 quadrant, const VXGeoPoint2D& x, const VXGeoPoint2D& corner)
{
    const float dx = x.x - corner.x, dy = x.y - corner.y;
    switch (quadrant)
    {
    case TF_QUADRANT_TOP_LEFT:
        return (dx <= 0 && dy > 0) || (dx > 0 && dy <= 0);
    case TF_QUADRANT_TOP_RIGHT:
        return (dx < 0 && dy <= 0) || (dx >= 0 && dy > 0);
    case TF_QUADRANT_BOTTOM_RIGHT:
        return (dx >= 0 && dy < 0) || (dx < 0 && dy >= 0);
    case TF_QUADRANT_BOTTOM_LEFT:
        return (dx > 0 && dy >= 0) || (dx <= 0 && dy < 0);
    default: return false;
    }
}

bool TFPathFinder::IsFacing(const TFPathNode& node, const VXGeoPoint2D& x) const
{
    const float sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
    for (int k = 0; k < 4; ++k)
    {
        const float cx = x.x + sx[k] * m_w - node.position.x, cy = x.y + sy[k] * m_h - node.position.y;
        if (Cross(node.edge1.x, node.edge1.y, cx, cy) > 0 || Cross(node.edge2.x, node.edge2.y, cx, cy) > 0)
            return true;
    }
    return false;
}

bool TFPathFinder::IsWallFree(const VXGeoPoint2D& a, const VXGeoPoint2D& b) const
{
    const VXGeoSegment2D s(a, b);
    for (const VXGeoSegment2D& wall : m_grid.GetActiveAreas()[m_layer][m_area]->walls)
        if (wall.Intersects(s))
            return false;
    return true;
}

bool TFPathFinder::IsGoalBoxFree(const VXGeoPoint2D& goal) const
{
    const VXGeoBoundingBox2D box(goal.x - (m_w - 1), goal.y - (m_h - 1), goal.x + (m_w - 1), goal.y + (m_h - 1));
    const i32 x0 = TFFastFindGrid::CellCoordinate(box.min.x), x1 = TFFastFindGrid::CellCoordinate(box.max.x);
    const i32 y0 = TFFastFindGrid::CellCoordinate(box.min.y), y1 = TFFastFindGrid::CellCoordinate(box.max.y);
    if (x0 < 0 || y0 < 0 || x1 >= m_grid.GetWidth() || y1 >= m_grid.GetHeight())
        return false;
    for (i32 cy = y0; cy <= y1; ++cy)
        for (i32 cx = x0; cx <= x1; ++cx)
            if (const TFGridCell* cell =
                    m_grid.GetCell((static_cast<u32>(m_layer) * m_grid.GetHeight() + cy) * m_grid.GetWidth() + cx))
                for (const TFLine* line : cell->lines)
                    if ((line->kind & TF_LINE_MOTION) && line->enabled && box.IntersectsSegment(line->segment))
                        return false;
    return true;
}

bool TFPathFinder::IsCorridorFree(const VXGeoPoint2D& from, const VXGeoPoint2D& to) const
{
    return CorridorFree(from, to, false);
}

bool TFPathFinder::IsCorridorFreeInBox(const VXGeoPoint2D& from, const VXGeoPoint2D& to) const
{
    return CorridorFree(from, to, true);
}

bool TFPathFinder::CorridorFree(const VXGeoPoint2D& from, const VXGeoPoint2D& to, bool wholeBox) const
{
    if (from == to)
        return true;
    const bool swap = to.x < from.x;
    const VXGeoPoint2D& a = swap ? to : from;
    const VXGeoPoint2D& b = swap ? from : to;
    const float w = m_w - 1, h = m_h - 1;
    const float dx = b.x - a.x, dy = b.y - a.y;
    VXGeoPoint2D s1a, s1b, s2a, s2b, c1, c2;
    if (dx == 0 && dy > 0)
    {
        s1a = {a.x + w, a.y - h}, s1b = {b.x + w, b.y + h}, s2a = {b.x - w, b.y + h}, s2b = {a.x - w, a.y - h};
        c1 = {a.x - w, a.y - h}, c2 = {b.x + w, b.y + h};
    }
    else if (dx == 0)
    {
        s1a = {a.x - w, a.y + h}, s1b = {b.x - w, b.y - h}, s2a = {b.x + w, b.y - h}, s2b = {a.x + w, a.y + h};
        c1 = {a.x + w, a.y + h}, c2 = {b.x - w, b.y - h};
    }
    else if (dy > 0)
    {
        s1a = {a.x + w, a.y - h}, s1b = {b.x + w, b.y - h}, s2a = {b.x - w, b.y + h}, s2b = {a.x - w, a.y + h};
        c1 = {a.x - w, a.y - h}, c2 = {b.x + w, b.y + h};
    }
    else if (dy < 0)
    {
        s1a = {a.x - w, a.y - h}, s1b = {b.x - w, b.y - h}, s2a = {b.x + w, b.y + h}, s2b = {a.x + w, a.y + h};
        c1 = {a.x - w, a.y + h}, c2 = {b.x + w, b.y - h};
    }
    else
    {
        // Horizontal: one unit more behind the left end, one less beyond the right end.
        s1a = {a.x - w - 1, a.y - h}, s1b = {b.x + w - 1, b.y - h};
        s2a = {b.x + w - 1, b.y + h}, s2b = {a.x - w - 1, a.y + h};
        c1 = s1a, c2 = s2a;
    }
    const VXGeoSegment2D side1(s1a, s1b), side2(s2a, s2b);
    VXGeoBoundingBox2D box(c1);
    box.AddPoint(c2);
    const i32 x0 = std::max(TFFastFindGrid::CellCoordinate(box.min.x), 0);
    const i32 x1 = std::min(TFFastFindGrid::CellCoordinate(box.max.x), m_grid.GetWidth() - 1);
    const i32 y0 = std::max(TFFastFindGrid::CellCoordinate(box.min.y), 0);
    const i32 y1 = std::min(TFFastFindGrid::CellCoordinate(box.max.y), m_grid.GetHeight() - 1);
    const VXGeoPoint2D hull[4][2] = {{s1a, s1b}, {s1b, s2a}, {s2a, s2b}, {s2b, s1a}};

    // Lines wholly beyond one of the corridor's two long lines, or wholly before or after it
    // along the move, can neither cross a side nor start inside: a cheap look spares the exact
    // tests (a hundredth of a unit more than needed, for rounding).
    const double ux = static_cast<double>(s1b.x) - s1a.x, uy = static_cast<double>(s1b.y) - s1a.y;
    const double length = std::sqrt(ux * ux + uy * uy);
    const bool strip = !wholeBox && length > 1e-3;
    const double inverse = strip ? 1.0 / length : 0.0;
    double across[2] = {0, 0}, along[2] = {0, 0};
    auto measure = [&](const VXGeoPoint2D& p, double& side, double& ahead) {
        const double px = static_cast<double>(p.x) - s1a.x, py = static_cast<double>(p.y) - s1a.y;
        side = (ux * py - uy * px) * inverse;
        ahead = (ux * px + uy * py) * inverse;
    };
    if (strip)
    {
        across[0] = across[1] = 0.0, along[0] = 0.0, along[1] = length;
        for (const VXGeoPoint2D& corner : {s2a, s2b})
        {
            double side, ahead;
            measure(corner, side, ahead);
            across[0] = std::min(across[0], side), across[1] = std::max(across[1], side);
            along[0] = std::min(along[0], ahead), along[1] = std::max(along[1], ahead);
        }
        across[0] -= 0.01, across[1] += 0.01, along[0] -= 0.01, along[1] += 0.01;
    }
    auto apart = [&](const VXGeoSegment2D& line) {
        double side1, ahead1, side2, ahead2;
        measure(line.p1, side1, ahead1);
        measure(line.p2, side2, ahead2);
        return (side1 < across[0] && side2 < across[0]) || (side1 > across[1] && side2 > across[1]) ||
               (ahead1 < along[0] && ahead2 < along[0]) || (ahead1 > along[1] && ahead2 > along[1]);
    };

    // A cell counts when a side touches its square; a counted cell's lines close the corridor
    // when they cross a side or start inside the hull.
    auto closes = [&](const VXGeoSegment2D& segment) {
        if (segment.Intersects(side1) || segment.Intersects(side2))
            return true;
        const VXGeoPoint2D& p = segment.p1;
        bool inside = true;
        for (const auto& e : hull)
            inside = inside && Cross(e[1].x - e[0].x, e[1].y - e[0].y, p.x - e[0].x, p.y - e[0].y) > 0;
        return inside;
    };
    auto counts = [&](i32 cx, i32 cy, bool touched) {
        if (touched)
            return true;
        const VXGeoBoundingBox2D square(cx * 64.0f, cy * 64.0f, cx * 64.0f + 64.0f, cy * 64.0f + 64.0f);
        return side1.IntersectsBox(square) || side2.IntersectsBox(square);
    };
    const u32 layerBase = static_cast<u32>(m_layer) * m_grid.GetHeight();
    // The plain form: every line object of the cell's list.
    auto blocksInList = [&](i32 cx, i32 cy) {
        if (!counts(cx, cy, false))
            return false;
        const TFGridCell* cell = m_grid.GetCell((layerBase + cy) * m_grid.GetWidth() + cx);
        if (!cell)
            return false;
        for (const TFLine* line : cell->lines)
            if ((line->kind & TF_LINE_MOTION) && line->enabled && closes(line->segment))
                return true;
        return false;
    };
    // The cell's motion lines in their row; a line seen from two cells is tested twice, which
    // is harmless for a yes-or-no answer.
    auto blocks = [&](i32 cx, i32 cy, bool touched) {
        if (!counts(cx, cy, touched))
            return false;
        u32 count = 0;
        const TFCellMotionLine* lines = m_grid.GetMotionLines((layerBase + cy) * m_grid.GetWidth() + cx, count);
        for (u32 k = 0; k < count; ++k)
        {
            const TFCellMotionLine& line = lines[k];
            if ((strip && apart(line.segment)) || !line.line->enabled)
                continue;
            if (closes(line.segment))
                return true;
        }
        return false;
    };

    if (wholeBox || !std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(w) || !std::isfinite(h))
    {
        for (i32 cy = y0; cy <= y1; ++cy)
            for (i32 cx = x0; cx <= x1; ++cx)
                if (blocksInList(cx, cy))
                    return false;
        return true;
    }
    // Only the cells along the two sides can count: row by row, the columns each side spans
    // there (a unit wider, so that rounding never loses a cell the exact test would take).
    const SideWalk walk1(side1), walk2(side2);
    // Rows are walked from the start's end: what blocks a corridor lies near its start more
    // often than not (a corridor from a point to a far corner passes the point's neighbours).
    const i32 top = std::max(y0, CellOf(std::min({s1a.y, s1b.y, s2a.y, s2b.y}) - 1.0));
    const i32 bottom = std::min(y1, CellOf(std::max({s1a.y, s1b.y, s2a.y, s2b.y}) + 1.0));
    const bool down = from.y <= to.y;
    for (i32 k = 0; k <= bottom - top; ++k)
    {
        const i32 cy = down ? top + k : bottom - k;
        const Span first = walk1.At(cy), second = walk2.At(cy);
        Span runs[2] = {first, second};
        if (!first.IsEmpty() && !second.IsEmpty() && first.lo <= second.hi + 1 && second.lo <= first.hi + 1)
        {
            runs[0].lo = std::min(first.lo, second.lo), runs[0].hi = std::max(first.hi, second.hi);
            runs[1].lo = 1, runs[1].hi = 0;
        }
        for (const Span& run : runs)
            for (i32 cx = std::max(run.lo, x0); cx <= std::min(run.hi, x1); ++cx)
                if (blocks(cx, cy, first.IsSure(cx) || second.IsSure(cx)))
                    return false;
    }
    return true;
}

u8 TFPathFinder::TangentQuadrants(const TFPathNode& node, const VXGeoPoint2D& x) const
{
    u8 found = 0;
    const u8 usable = node.GetQuadrants(m_class);
    for (u8 b = 1; b <= 8; b = static_cast<u8>(b << 1))
        if ((usable & b) && IsTangent(b, x, GetCorner(node, b)))
            found |= b;
    return found;
}

u8 TFPathFinder::ReachableQuadrants(const TFPathNode& node, const VXGeoPoint2D& x, u8 quadrants) const
{
    u8 found = 0;
    for (u8 b = 1; b <= 8; b = static_cast<u8>(b << 1))
        if ((quadrants & b) && IsCorridorFree(x, GetCorner(node, b)))
            found |= b;
    return found;
}

void TFPathFinder::PushOpen(u32 node, float f, EntryKind kind, u32 order)
{
    m_open.push_back({f, order, node, kind});
    std::push_heap(m_open.begin(), m_open.end(), [](const OpenEntry& a, const OpenEntry& b) { return After(a, b); });
}

TFPathFinder::OpenEntry TFPathFinder::PopOpen()
{
    std::pop_heap(m_open.begin(), m_open.end(), [](const OpenEntry& a, const OpenEntry& b) { return After(a, b); });
    const OpenEntry top = m_open.back();
    m_open.pop_back();
    return top;
}

TFPathFinder::NodeSearch& TFPathFinder::Look(u32 index)
{
    NodeSearch& s = m_search[index];
    if (s.stamp == m_stamp)
        return s;
    s.stamp = m_stamp;
    s.g = s.h = 1e10f;
    s.f = 2e10f;
    s.parent = kNone;
    s.visited = 0;
    s.startQuadrants = 0;
    s.goalQuadrants = kUntested;
    // A candidate is what the seeding looks at: an active node of the start's area, usable by
    // the class, inside the seed box.
    const u8 usable = m_class < TFPathNode::kNearClasses ? s.quadrants[m_class] : m_nodes[index]->GetQuadrants(m_class);
    const bool candidate = s.home == m_home && s.row != kNone && usable && InSeedBox(s.x, s.y);
    s.seed = candidate ? kUnsettled : kNoSeed;
    s.seedG = candidate ? Distance(m_start, VXGeoPoint2D(s.x, s.y)) : 0.0f;
    return s;
}

void TFPathFinder::Settle(u32 index, NodeSearch& s)
{
    const TFPathNode& node = *m_nodes[index];
    u8 reach = TangentQuadrants(node, m_start);
    if (reach && IsFacing(node, m_start) && IsWallFree(m_start, node.position))
        reach = ReachableQuadrants(node, m_start, reach);
    else
        reach = 0;
    if (!reach)
    {
        s.seed = kNoSeed;
        return;
    }
    s.seed = kSeed;
    s.startQuadrants = reach;
    // A portal may have reached it already for less than the seed's cost: that stays.
    if (!(s.g < s.seedG))
    {
        s.g = s.seedG;
        s.h = Distance(node.position, m_goal);
        s.f = s.g + s.h;
        s.parent = kNone;
        s.visited = 1;
    }
}

u8 TFPathFinder::EmitCorners(const TFPathNode& node, u8 entry, u8 q)
{
    if (q == 0)
        return 0;
    const u8 usable = node.GetQuadrants(m_class);
    const u8 x = entry & q;
    if (IsSingle(x))
    {
        m_result.AddFront(GetCorner(node, x));
        return x;
    }
    // The two-way rotation from each leaving quadrant; the nearest entry quadrant wins (a single
    // leaving quadrant prefers counter-clockwise on a tie, several prefer clockwise).
    u8 bestStart = 0, bestEnd = 0;
    bool bestClockwise = true;
    i32 bestCount = 5;
    for (u8 s = 1; s <= 8; s = static_cast<u8>(s << 1))
    {
        if (!(q & s))
            continue;
        if (entry & s)
        {
            bestStart = bestEnd = s, bestCount = 0;
            break;
        }
        u8 cw = s, ccw = s;
        bool cwOn = true, ccwOn = true;
        for (i32 turn = 1; turn <= 3 && (cwOn || ccwOn); ++turn)
        {
            bool cwReached = false, ccwReached = false;
            if (cwOn)
            {
                cw = Clockwise(cw);
                cwOn = (usable & cw) != 0;
                cwReached = cwOn && (entry & cw);
            }
            if (ccwOn)
            {
                ccw = CounterClockwise(ccw);
                ccwOn = (usable & ccw) != 0;
                ccwReached = ccwOn && (entry & ccw);
            }
            if (IsSingle(q))
            {
                if (ccwReached)
                    bestStart = s, bestEnd = ccw, bestClockwise = false, bestCount = turn;
                else if (cwReached)
                    bestStart = s, bestEnd = cw, bestClockwise = true, bestCount = turn;
            }
            else
            {
                if (cwReached && turn < bestCount)
                    bestStart = s, bestEnd = cw, bestClockwise = true, bestCount = turn;
                if (ccwReached && turn < bestCount)
                    bestStart = s, bestEnd = ccw, bestClockwise = false, bestCount = turn;
            }
            if (cwReached || ccwReached)
                break;
        }
    }
    if (bestEnd == 0)
        return 0; // the level data leads nowhere from here: no corner is added
    for (u8 k = bestStart;; k = bestClockwise ? Clockwise(k) : CounterClockwise(k))
    {
        m_result.AddFront(GetCorner(node, k));
        if (k == bestEnd)
            break;
    }
    return bestEnd;
}

bool TFPathFinder::FindPath(u16 layer, u16 startSectorId, u16 movementClass, const VXGeoPoint2D& start,
                            const VXGeoPoint2D& goal, bool extracted)
{
    m_result.Clear();
    m_open.clear();
    u16 area = 0;
    // Points restored from a savegame may be anything: a NaN would break the open list's order.
    const bool finite = std::isfinite(start.x) && std::isfinite(start.y) && std::isfinite(goal.x) && std::isfinite(goal.y);
    if (!finite || layer >= m_groups.size() || movementClass >= m_classes.size() || !FindArea(startSectorId, area) ||
        area >= m_groups[layer].size() || layer >= m_rows.size() || area >= m_rows[layer].size())
        return false;
    m_layer = layer;
    m_area = area;
    m_class = movementClass;
    m_w = m_classes[movementClass].x;
    m_h = m_classes[movementClass].y;
    // A new stamp forgets every node's fields at once.
    if (++m_stamp == 0)
    {
        for (NodeSearch& s : m_search)
            s.stamp = 0;
        m_stamp = 1;
    }
    float bestF = 2e10f;

    if (!IsGoalBoxFree(goal))
        return false;
    if (extracted && IsWallFree(start, goal) && IsCorridorFree(start, goal))
    {
        m_result.AddBack(goal);
        return true;
    }

    m_start = start;
    m_goal = goal;
    m_home = static_cast<u32>(layer) << 16 | area;
    m_seedBox[0] = std::min(start.x, goal.x) - 400, m_seedBox[1] = std::min(start.y, goal.y) - 400;
    m_seedBox[2] = std::max(start.x, goal.x) + 400, m_seedBox[3] = std::max(start.y, goal.y) + 400;
    // The candidates, in node order, at the cost they would have as seeds.
    const std::vector<SearchRow>& rows = m_rows[layer][area];
    for (u32 k = 0; k < rows.size(); ++k)
    {
        const SearchRow& row = rows[k];
        const u8 usable = m_class < TFPathNode::kNearClasses ? row.quadrants[m_class]
                                                              : m_nodes[row.node]->GetQuadrants(m_class);
        if (!usable || !InSeedBox(row.x, row.y))
            continue;
        const VXGeoPoint2D p(row.x, row.y);
        const float g = Distance(start, p), h = Distance(p, goal);
        m_open.push_back({g + h, k, row.node, kCandidate});
    }
    std::make_heap(m_open.begin(), m_open.end(), [](const OpenEntry& a, const OpenEntry& b) { return After(a, b); });
    m_openOrder = static_cast<u32>(rows.size());

    u32 goalNode = kNone;
    u8 arrival = 0;
    while (!m_open.empty())
    {
        if (m_abort.load())
        {
            m_open.clear();
            return false;
        }
        const OpenEntry top = PopOpen();
        NodeSearch& s = Look(top.node);
        if (top.kind != kPlain)
        {
            if (s.seed == kUnsettled)
                Settle(top.node, s);
            // A candidate the start does not reach, or a seed's conditional entry, never was
            // in the list.
            if ((top.kind == kCandidate) != (s.seed == kSeed))
                continue;
        }
        const TFPathNode& node = *m_nodes[top.node];
        const u8 c = node.GetQuadrants(m_class);
        if (c == 5 || c == 10)
            continue; // a corner passed on two opposite sides: neither a goal nor a way on
        // A node taken again answers the goal test as before.
        if (s.goalQuadrants == kUntested)
        {
            u8 reach = TangentQuadrants(node, goal);
            s.goalQuadrants = reach && IsWallFree(goal, node.position) ? ReachableQuadrants(node, goal, reach) : 0;
        }
        if (s.goalQuadrants && s.f < bestF)
        {
            bestF = s.f;
            arrival = s.goalQuadrants;
            goalNode = top.node;
            break;
        }
        for (const TFPathNode::Edge& edge : node.searchEdges)
        {
            if (m_class < 32 ? !((edge.classMask >> m_class) & 1u) : !m_portals[edge.portal].IsUsableBy(m_class))
                continue;
            NodeSearch& next = Look(edge.destination);
            const float g = edge.cost + s.g;
            // Below the seed's cost the portal wins whether or not the node is a seed; at or
            // above it, only if it is none.
            const bool conditional = next.seed == kUnsettled && !(next.g < next.seedG) && !(g < next.seedG);
            if (g < next.g && g < bestF)
            {
                next.parent = edge.portal;
                next.g = g;
                if (!next.visited)
                    next.h = Distance(VXGeoPoint2D(next.x, next.y), goal);
                next.f = g + next.h;
                next.visited = 1;
                PushOpen(edge.destination, next.f, conditional ? kConditional : kPlain, m_openOrder++);
            }
        }
    }
    m_open.clear();
    if (goalNode == kNone)
        return false;

    m_result.AddFront(goal);
    u8 q = arrival;
    u32 at = goalNode;
    // Each node at most once: a longer chain of parents goes round, which only a broken graph makes.
    for (u32 steps = 0; m_search[at].parent != kNone; ++steps)
    {
        if (steps >= m_nodeCount)
        {
            m_result.Clear();
            return false;
        }
        TFPathPortal& portal = m_portals[m_search[at].parent];
        TFPortalClassRecord* record = *portal.classRecords.GetAt(m_class);
        const u8 e = EmitCorners(*m_nodes[at], record->entryQuadrants, q);
        u8 next = 0;
        const i32 pairs = std::min(record->sourceQuadrants.GetCount(), record->destinationQuadrants.GetCount());
        for (i32 j = 0; j < pairs; ++j)
            if (e == 0 || *record->destinationQuadrants.GetAt(j) == e)
                next |= *record->sourceQuadrants.GetAt(j);
        q = next;
        at = portal.source->index;
    }
    EmitCorners(*m_nodes[at], m_search[at].startQuadrants, q);
    m_result.AddFront(start);

    if (m_result.GetCount() > 3)
    {
        VXGeoPoint2D p0 = m_result.GetAt(0), p1 = m_result.GetAt(1);
        for (u32 i = 2; i < m_result.GetCount(); ++i)
        {
            const VXGeoPoint2D p2 = m_result.GetAt(i);
            const float dx = 0.00005f * (p2.x - p0.x), dy = 0.00005f * (p2.y - p0.y);
            if (IsCorridorFree(VXGeoPoint2D(p0.x + dx, p0.y + dy), VXGeoPoint2D(p2.x - dx, p2.y - dy)))
            {
                m_result.RemoveAt(i - 1);
                --i;
            }
            else
                p0 = p1;
            p1 = p2;
        }
    }
    return true;
}
