#pragma once

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoSegment2D.h"
#include "VXLibNG/VXTypes.h"
#include "game/world/TFSightObstacle.h"

#include <algorithm>
#include <cmath>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstddef>
#include <unordered_map>
#include <vector>

class TFFastFindGrid;

// The sight obstacles of a compacted grid's ground cells, laid out for segment queries: each
// cell's obstacles, in the cell's own order, as a run of numbers into one packed table of the
// obstacles' boxes, kinds and switches. A query then reads a few small arrays instead of the
// cells' lists and every obstacle's own memory, and meets each obstacle once through a stamp
// of its own. The table copies only what changes at run time through calls that move the
// grid's sight generation (switching and moving an obstacle, loading); Refresh copies it again
// when that generation moved.
class TFSightCellIndex
{
public:
    // One query's segment with its extremes, computed once.
    struct Query
    {
        explicit Query(const VXGeoSegment2D& s)
            : segment(s), minX(std::min(s.p1.x, s.p2.x)), minY(std::min(s.p1.y, s.p2.y)),
              maxX(std::max(s.p1.x, s.p2.x)), maxY(std::max(s.p1.y, s.p2.y))
        {
        }
        VXGeoSegment2D segment;
        float minX, minY, maxX, maxY;
        // The direction in double, as the box test takes it.
        double dx = static_cast<double>(segment.p2.x) - segment.p1.x;
        double dy = static_cast<double>(segment.p2.y) - segment.p1.y;
        // The heights the segment keeps within, widened far beyond the rounding of the heights
        // the exact tests compute along it; obstacles wholly above or below are passed over.
        // Unset (or for a near-vertical segment, whose heights along it round badly) nothing is.
        float zLo = -std::numeric_limits<float>::infinity();
        float zHi = std::numeric_limits<float>::infinity();
        void SetHeights(float za, float zb)
        {
            const double run = std::max(std::fabs(dx), std::fabs(dy));
            const double rise = std::fabs(static_cast<double>(zb) - za);
            if (!(run >= 1.0) || !(rise <= 64.0 * run))
                return;
            const double margin = 1.0 + 1e-4 * (std::fabs(za) + std::fabs(zb) + rise / run * 65536.0);
            zLo = static_cast<float>(std::min(za, zb) - margin);
            zHi = static_cast<float>(std::max(za, zb) + margin);
        }
    };

    // Lays out the obstacles of the grid's layer-0 cells; the grid must be compacted.
    void Build(const TFFastFindGrid& grid, u32 generation);
    void Clear();
    bool IsBuilt() const { return !m_cellStart.empty(); }
    // Copies the boxes, kinds and switches again when the generation is not the one copied.
    void Refresh(u32 generation)
    {
        if (generation != m_generation)
            RefreshEntries(generation);
    }
    // The same for the given obstacles alone, when only they may have changed.
    void RefreshChanged(u32 generation, const std::vector<const TFSightObstacle*>& changed);
    // Starts a query: from now on each obstacle is handed out at most once.
    void BeginQuery()
    {
        if (++m_stamp == 0)
            RestartStamps();
    }

    // Whether both ends lie in cells of the grid within 16-bit coordinates, where a point's cell
    // is its coordinates divided by 64 and no clamping or wrapping can change which one it is.
    bool CoversSegment(const VXGeoSegment2D& s) const;
    // Whether VisitAlong serves the segment: both ends within 16-bit coordinates, not below 0,
    // and either within the grid or beyond it only where no obstacle reaches out of the grid
    // (the cells never list what lies beyond them, so there the blocks' answer could differ).
    bool CoversNear(const VXGeoSegment2D& s) const
    {
        // Most segments lie within the grid: that case needs no call.
        const float minX = std::min(s.p1.x, s.p2.x), maxX = std::max(s.p1.x, s.p2.x);
        const float minY = std::min(s.p1.y, s.p2.y), maxY = std::max(s.p1.y, s.p2.y);
        // The grid's size is 0 until built, so that an index not built covers nothing here.
        const float limitX = std::min(static_cast<float>(m_width) * 64.0f, 32768.0f);
        const float limitY = std::min(static_cast<float>(m_height) * 64.0f, 32768.0f);
        if ((minX >= 0.0f) & (minY >= 0.0f) & (maxX < limitX) & (maxY < limitY))
            return true;
        return CoversNearEdge(s);
    }

    // Hands each obstacle of the cell (row-major index of layer 0) not yet handed out in this
    // query, switched on, of the kind mask (all of its bits) and whose ground box meets the
    // segment, in the cell's order, to visit; stops and returns true as soon as visit does.
    template <typename F> bool VisitCell(u32 cell, const Query& q, u32 mask, F visit);
    // The same over the obstacles near a segment that CoversSegment accepts, in no set order,
    // walking the blocks of 8 x 8 cells under the segment's box: every obstacle whose outline
    // the segment meets in one of its own cells, and maybe others whose ground box it meets. A
    // block passes on only the obstacles whose outline's box meets the segment, so an
    // obstacle whose box the segment meets beside its outline may be left out: callers whose
    // answer depends on more than the obstacles whose outline the segment meets walk exact
    // cells. With the query's heights set, obstacles wholly above or below them are left out
    // too. An obstacle moved (or given another kind or heights) since the build may lie outside its own
    // cells, and the grid's answers go by its cells: then this walks the exact cells.
    // Takes any segment that CoversNear accepts.
    template <typename F> bool VisitAlong(const Query& q, u32 mask, F visit);
    // The same over exactly the cells whose closed box a segment that CoversSegment accepts
    // meets, row by row from the top and each row from the left, as the grid's own walk goes.
    template <typename F> bool VisitExact(const Query& q, u32 mask, F visit);

private:
    struct Entry
    {
        float minX, minY, maxX, maxY;
        // Below and above the obstacle's bottom and top over its outline, by a margin.
        float minZ, maxZ;
        u32 kind;
        u8 enabled;
        u8 valid;
    };
    // A block's obstacle with the box of its ground box and outline together, as built: read in
    // place, it lets the walk pass over the obstacles away from the segment without following
    // their numbers. It serves while no obstacle moved.
    struct BlockItem
    {
        float minX, minY, maxX, maxY;
        u32 index;
    };
    // Four of a block's items side by side, so that one comparison tests all four boxes; a
    // block's last quad is filled up with empty boxes (min +inf, max -inf) that meet nothing.
    // The heights are the entries' as built: an obstacle wholly above or below the segment is
    // dropped there, before it is gathered.
    struct alignas(16) BlockQuad
    {
        float minX[4], maxX[4], minY[4], maxY[4];
        float minZ[4], maxZ[4];
        u32 index[4];
    };
    // The box of an obstacle's ground box and outline together.
    static BlockItem NearBox(const TFSightObstacle& o, u32 index);
    static BlockQuad EmptyQuad();
    void RefreshEntries(u32 generation);
    bool CoversNearEdge(const VXGeoSegment2D& s) const;
    // After the stamp wrapped, an old mark could carry the new number.
    void RestartStamps();
    void CopyEntries();
    Entry EntryOf(const TFSightObstacle& o) const;
    bool DiffersFromBuild(u32 i) const;
    static void Heights(const TFSightObstacle& o, float& minZ, float& maxZ);
    // VXGeoBoundingBox2D::IntersectsSegment on the packed box, step for step, without a call.
    static bool BoxMeetsSegment(const Entry& e, const Query& q);
    template <typename F> bool VisitPending(u32* pending, u32& count, const Query& q, u32 mask, F visit);
    template <typename F> bool VisitRun(const u32* first, const u32* last, const Query& q, u32 mask, F visit);

    // A block is 8 x 8 cells: a segment crosses one or two rows of blocks where it crosses many
    // cells (each row a run of its own, whose length varies), and the obstacles of a block are
    // still few enough for the packed box test to reject them cheaply.
    static constexpr u32 kBlockShift = 9;
    // How many obstacles VisitAlong gathers before handing them out.
    static constexpr u32 kPending = 64;

    u16 m_width = 0;
    u16 m_height = 0;
    u16 m_blockWidth = 0;
    u16 m_blockHeight = 0;
    // The boxes (ground box and outline) of the obstacles that reach beyond the grid's cells.
    std::vector<BlockItem> m_outside;
    u32 m_generation = 0;
    std::vector<TFSightObstacle*> m_obstacles;
    std::vector<Entry> m_entries;
    // The boxes and kinds at the build, and whether any obstacle's box or kind is no longer
    // the one it was built with.
    std::vector<Entry> m_builtEntries;
    bool m_moved = false;
    // How many entries differ from their build, and each obstacle's number.
    u32 m_movedCount = 0;
    std::unordered_map<const TFSightObstacle*, u32> m_numbers;
    // Per cell and per block, the run of obstacle numbers (one start more than cells or blocks).
    std::vector<u32> m_cellStart;
    std::vector<u32> m_cellItems;
    // Blocks list their obstacles four times: all of them, and those of kind bits 1, 2 and 3,
    // the masks that lines of sight ask with; runs count quads.
    std::vector<u32> m_blockStart[4];
    std::vector<BlockQuad> m_blockQuads[4];
    std::vector<u32> m_seen;
    u32 m_stamp = 0;
};

template <typename F>
inline bool TFSightCellIndex::VisitRun(const u32* first, const u32* last, const Query& q, u32 mask, F visit)
{
    for (const u32* it = first; it != last; ++it)
    {
        const u32 i = *it;
        if (m_seen[i] == m_stamp)
            continue;
        m_seen[i] = m_stamp;
        const Entry& e = m_entries[i];
        if (e.enabled && (e.kind & mask) == mask && BoxMeetsSegment(e, q) && visit(m_obstacles[i]))
            return true;
    }
    return false;
}

inline bool TFSightCellIndex::BoxMeetsSegment(const Entry& e, const Query& q)
{
    // Bitwise rather than short-circuit: the outcomes vary from box to box, and branches on
    // them are mispredicted more often than not.
    if (!e.valid | (q.maxX < e.minX) | (q.minX > e.maxX) | (q.maxY < e.minY) | (q.minY > e.maxY))
        return false;
    const VXGeoPoint2D& a = q.segment.p1;
    const VXGeoPoint2D& b = q.segment.p2;
    auto contains = [&](const VXGeoPoint2D& p) {
        return (e.minX <= p.x) & (p.x <= e.maxX) & (e.minY <= p.y) & (p.y <= e.maxY);
    };
    if (contains(a) | contains(b))
        return true;
    // (A vertical or horizontal segment beside the box was rejected with the boxes above.)
    // The line meets the box unless all four corners lie strictly on one side of it.
    auto side = [&](float qx, float qy) {
        return q.dx * (static_cast<double>(qy) - a.y) - q.dy * (static_cast<double>(qx) - a.x);
    };
    const double c0 = side(e.minX, e.minY), c1 = side(e.maxX, e.minY), c2 = side(e.maxX, e.maxY),
                 c3 = side(e.minX, e.maxY);
    const bool allAbove = (c0 > 0.0) & (c1 > 0.0) & (c2 > 0.0) & (c3 > 0.0);
    const bool allBelow = (c0 < 0.0) & (c1 < 0.0) & (c2 < 0.0) & (c3 < 0.0);
    return !(allAbove | allBelow);
}

template <typename F> inline bool TFSightCellIndex::VisitCell(u32 cell, const Query& q, u32 mask, F visit)
{
    const u32* items = m_cellItems.data();
    return VisitRun(items + m_cellStart[cell], items + m_cellStart[cell + 1], q, mask, visit);
}

template <typename F> inline bool TFSightCellIndex::VisitAlong(const Query& q, u32 mask, F visit)
{
    if (m_moved)
        return VisitExact(q, mask, visit);
    // Blocks beyond the grid list nothing: the walk stops at its last row and column.
    const i32 x0 = std::min<i32>(static_cast<i32>(q.minX) >> kBlockShift, m_blockWidth - 1);
    const i32 x1 = std::min<i32>(static_cast<i32>(q.maxX) >> kBlockShift, m_blockWidth - 1);
    const i32 y0 = std::min<i32>(static_cast<i32>(q.minY) >> kBlockShift, m_blockHeight - 1);
    const i32 y1 = std::min<i32>(static_cast<i32>(q.maxY) >> kBlockShift, m_blockHeight - 1);
    const u32 list = mask <= 3 ? mask : 0;
    const BlockQuad* quads = m_blockQuads[list].data();
    const u32* starts = m_blockStart[list].data();
    // Every block of the segment's box is walked, each row of them one run of quads, and each
    // box is tested against the segment itself: its box, and its line passing between the
    // box's corners. Both in single precision widened far beyond their rounding at 16-bit
    // coordinates (0.002 a coordinate, and the line's value off by well under 0.2 of its
    // normal's length), so that no box the segment meets is left out; the exact test follows.
    // Unlike cutting the segment row by row, this needs no sums per row and no branch on how
    // many rows and blocks a segment crosses, which varies from query to query.
    const float ax = q.segment.p1.x, ay = q.segment.p1.y;
    const float nx = q.segment.p1.y - q.segment.p2.y, ny = q.segment.p2.x - q.segment.p1.x;
    const float reach = std::fabs(nx) + std::fabs(ny);
    constexpr float kWiden = 1e-2f;
    const float loF = q.minX - kWiden, hiF = q.maxX + kWiden;
    const float topF = q.minY - kWiden, bottomF = q.maxY + kWiden;
#if defined(__SSE2__)
    const __m128 vlo = _mm_set1_ps(loF), vhi = _mm_set1_ps(hiF);
    const __m128 vtop = _mm_set1_ps(topF), vbottom = _mm_set1_ps(bottomF);
    const __m128 vax = _mm_set1_ps(ax), vay = _mm_set1_ps(ay), vnx = _mm_set1_ps(nx), vny = _mm_set1_ps(ny);
    const __m128 vabove = _mm_set1_ps(reach), vbelow = _mm_set1_ps(-reach);
    const __m128 vzLo = _mm_set1_ps(q.zLo), vzHi = _mm_set1_ps(q.zHi);
#endif
    // The obstacles whose boxes met, gathered and then handed out together.
    u32 pending[kPending];
    u32 count = 0;
    for (i32 by = y0; by <= y1; ++by)
    {
        const u32 row = static_cast<u32>(by) * m_blockWidth;
        const BlockQuad* it = quads + starts[row + static_cast<u32>(x0)];
        const BlockQuad* const end = quads + starts[row + static_cast<u32>(x1) + 1];
        for (; it != end; ++it)
        {
#if defined(__SSE2__)
            const __m128 minX = _mm_load_ps(it->minX), maxX = _mm_load_ps(it->maxX);
            const __m128 minY = _mm_load_ps(it->minY), maxY = _mm_load_ps(it->maxY);
            const __m128 inX = _mm_and_ps(_mm_cmple_ps(minX, vhi), _mm_cmpge_ps(maxX, vlo));
            const __m128 inY = _mm_and_ps(_mm_cmple_ps(minY, vbottom), _mm_cmpge_ps(maxY, vtop));
            // The line's value at the corners: the least and the greatest of the x and y terms.
            const __m128 px0 = _mm_mul_ps(vnx, _mm_sub_ps(minX, vax));
            const __m128 px1 = _mm_mul_ps(vnx, _mm_sub_ps(maxX, vax));
            const __m128 py0 = _mm_mul_ps(vny, _mm_sub_ps(minY, vay));
            const __m128 py1 = _mm_mul_ps(vny, _mm_sub_ps(maxY, vay));
            const __m128 least = _mm_add_ps(_mm_min_ps(px0, px1), _mm_min_ps(py0, py1));
            const __m128 most = _mm_add_ps(_mm_max_ps(px0, px1), _mm_max_ps(py0, py1));
            const __m128 across = _mm_and_ps(_mm_cmple_ps(least, vabove), _mm_cmpge_ps(most, vbelow));
            // Not wholly below or above: the negated tests keep an unordered height, as the entries' do.
            const __m128 inZ = _mm_and_ps(_mm_cmpngt_ps(vzLo, _mm_load_ps(it->maxZ)),
                                          _mm_cmpnlt_ps(vzHi, _mm_load_ps(it->minZ)));
            const u32 bits = static_cast<u32>(
                _mm_movemask_ps(_mm_and_ps(_mm_and_ps(inX, inY), _mm_and_ps(across, inZ))));
#else
            u32 bits = 0;
            for (u32 k = 0; k < 4; ++k)
            {
                const float px0 = nx * (it->minX[k] - ax), px1 = nx * (it->maxX[k] - ax);
                const float py0 = ny * (it->minY[k] - ay), py1 = ny * (it->maxY[k] - ay);
                const float least = std::min(px0, px1) + std::min(py0, py1);
                const float most = std::max(px0, px1) + std::max(py0, py1);
                bits |= static_cast<u32>((it->minX[k] <= hiF) & (it->maxX[k] >= loF) & (it->minY[k] <= bottomF) &
                                         (it->maxY[k] >= topF) & (least <= reach) & (most >= -reach) &
                                         !(q.zLo > it->maxZ[k]) & !(q.zHi < it->minZ[k]))
                        << k;
            }
#endif
            // All four lanes are written and only those whose box met kept: how many meet
            // varies from quad to quad, and a branch on it is mispredicted more often than not.
            for (u32 k = 0; k < 4; ++k)
            {
                pending[count] = it->index[k];
                count += (bits >> k) & 1;
            }
            if (count > kPending - 4 && VisitPending(pending, count, q, mask, visit))
                return true;
        }
    }
    return count != 0 && VisitPending(pending, count, q, mask, visit);
}

template <typename F>
inline bool TFSightCellIndex::VisitPending(u32* pending, u32& count, const Query& q, u32 mask, F visit)
{
    // First those not yet handed out in this query, then those switched on, of the kind and
    // whose box meets the segment, each kept or dropped without a branch; then the visits.
    u32* seen = m_seen.data();
    const u32 stamp = m_stamp;
    u32 fresh = 0;
    for (u32 j = 0; j < count; ++j)
    {
        const u32 i = pending[j];
        pending[fresh] = i;
        fresh += seen[i] != stamp;
        seen[i] = stamp;
    }
    count = 0;
    const Entry* entries = m_entries.data();
    u32 met = 0;
    for (u32 j = 0; j < fresh; ++j)
    {
        const u32 i = pending[j];
        const Entry& e = entries[i];
        pending[met] = i;
        met += (e.enabled != 0) & ((e.kind & mask) == mask) & !(q.zLo > e.maxZ) & !(q.zHi < e.minZ) &
               BoxMeetsSegment(e, q);
    }
    TFSightObstacle* const* obstacles = m_obstacles.data();
    for (u32 j = 0; j < met; ++j)
        if (visit(obstacles[pending[j]]))
            return true;
    return false;
}

template <typename F> inline bool TFSightCellIndex::VisitExact(const Query& q, u32 mask, F visit)
{
    const i32 x0 = static_cast<i32>(q.minX) >> 6, x1 = static_cast<i32>(q.maxX) >> 6;
    const i32 y0 = static_cast<i32>(q.minY) >> 6, y1 = static_cast<i32>(q.maxY) >> 6;
    const VXGeoPoint2D& a = q.segment.p1;
    const double slope = q.dy != 0.0 ? q.dx / q.dy : 0.0;
    // Within this of a cell border the exact box test decides; elsewhere the row's span does,
    // its rounding being far smaller.
    constexpr double kMargin = 1e-3;
    for (i32 cy = y0; cy <= y1; ++cy)
    {
        double lo = q.minX, hi = q.maxX;
        if (y0 != y1)
        {
            const double ya = std::max(cy * 64.0, static_cast<double>(q.minY));
            const double yb = std::min(cy * 64.0 + 64.0, static_cast<double>(q.maxY));
            const double xa = a.x + (ya - a.y) * slope, xb = a.x + (yb - a.y) * slope;
            lo = std::min(xa, xb);
            hi = std::max(xa, xb);
        }
        const i32 c0 = std::max(x0, static_cast<i32>((lo - kMargin) * (1.0 / 64.0)));
        const i32 c1 = std::min(x1, static_cast<i32>((hi + kMargin) * (1.0 / 64.0)));
        const u32 row = static_cast<u32>(cy) * m_width;
        for (i32 cx = c0; cx <= c1; ++cx)
        {
            const double left = cx * 64.0, right = left + 64.0;
            const bool met = (left <= hi - kMargin && right >= lo + kMargin) ||
                             q.segment.IntersectsBox(VXGeoBoundingBox2D(
                                 static_cast<float>(cx) * 64.0f, static_cast<float>(cy) * 64.0f,
                                 static_cast<float>(cx + 1) * 64.0f, static_cast<float>(cy + 1) * 64.0f));
            if (met && VisitCell(row + static_cast<u32>(cx), q, mask, visit))
                return true;
        }
    }
    return false;
}
