// Line of sight and segment traces against the sight obstacles: prisms over an outline, bounded
// above by a top plane and, for raised slabs, below by a bottom plane; the ground is z = 0.

#include "game/world/TFFastFindGrid.h"

#include "game/world/TFMobileObstacles.h"
#include "game/world/TFSightObstacle.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

constexpr u32 kSightCacheSlots = 2000;

// The main direction of a sight line: the axis of its larger coordinate change, and the sign.
enum SightTravel : u32
{
    SightTravelMinusX = 0,
    SightTravelPlusX = 1,
    SightTravelPlusY = 2,
    SightTravelMinusY = 3,
};

bool SightFinite(const VXGeoVector3D& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Both points finite, tested at once: v - v is 0 for a finite v and NaN for an infinite or NaN one.
bool SightBothFinite(const VXGeoVector3D& a, const VXGeoVector3D& b)
{
    const float sum = (a.x - a.x) + (a.y - a.y) + (a.z - a.z) + (b.x - b.x) + (b.y - b.y) + (b.z - b.z);
    return sum == 0.0f;
}

// One point above the ground plane and the other below it; a point at 0 counts as either side.
bool SightOnOppositeSides(const VXGeoVector3D& a, const VXGeoVector3D& b)
{
    return (a.z > 0.0f && b.z < 0.0f) || (a.z < 0.0f && b.z > 0.0f);
}

// How a segment meets an outline edge.
enum class SightCrossing
{
    None,
    Point,   // one point, q
    Overlap, // collinear, sharing more than a point or touching end to end
};

// Segment a-b against the edge p-q, in double precision; ends count.
SightCrossing SightCross(const VXGeoPoint2D& a, const VXGeoPoint2D& b, const TFSightPoint& p, const TFSightPoint& q,
                         VXGeoPoint2D& at)
{
    const double rx = static_cast<double>(b.x) - a.x, ry = static_cast<double>(b.y) - a.y;
    const double sx = static_cast<double>(q.x) - p.x, sy = static_cast<double>(q.y) - p.y;
    const double wx = static_cast<double>(p.x) - a.x, wy = static_cast<double>(p.y) - a.y;
    const double denom = rx * sy - ry * sx;
    if (denom == 0.0)
    {
        // Parallel: only collinear pieces meet.
        if (wx * ry - wy * rx != 0.0)
            return SightCrossing::None;
        const double rr = rx * rx + ry * ry;
        if (rr == 0.0)
        {
            // The segment is a point: on the edge or not.
            const double ss = sx * sx + sy * sy;
            if (ss == 0.0)
                return wx == 0.0 && wy == 0.0 ? SightCrossing::Point : SightCrossing::None;
            const double u = -(wx * sx + wy * sy) / ss;
            if (u < 0.0 || u > 1.0)
                return SightCrossing::None;
            at = a;
            return SightCrossing::Point;
        }
        const double t0 = (wx * rx + wy * ry) / rr;
        const double t1 = t0 + (sx * rx + sy * ry) / rr;
        const double lo = std::min(t0, t1), hi = std::max(t0, t1);
        if (hi < 0.0 || lo > 1.0)
            return SightCrossing::None;
        return SightCrossing::Overlap;
    }
    // Clearly outside either edge's ends: rejected before dividing (signs are exact, and a
    // numerator beyond the denominator by this much divides to more than 1 however it rounds).
    // The sign is taken off by a multiplication (exact) and the tests joined bitwise: which way
    // an edge runs and which test fails vary from edge to edge, and branches on them mispredict.
    const double sign = denom < 0.0 ? -1.0 : 1.0;
    const double nt = sign * (wx * sy - wy * sx), nu = sign * (wx * ry - wy * rx), d = std::fabs(denom);
    if ((nt < 0.0) | (nu < 0.0) | (nt > d * 1.000001) | (nu > d * 1.000001))
        return SightCrossing::None;
    const double t = (wx * sy - wy * sx) / denom;
    const double u = (wx * ry - wy * rx) / denom;
    if (t < 0.0 || t > 1.0 || u < 0.0 || u > 1.0)
        return SightCrossing::None;
    at = VXGeoPoint2D(static_cast<float>(a.x + t * rx), static_cast<float>(a.y + t * ry));
    return SightCrossing::Point;
}

// Whether SightCross finds any crossing, without the crossing point: where both numerators lie
// within the denominator, the quotients lie within 0..1 however they round, and no division is
// needed.
inline bool SightMeets(const VXGeoPoint2D& a, const VXGeoPoint2D& b, const TFSightPoint& p, const TFSightPoint& q)
{
    const double rx = static_cast<double>(b.x) - a.x, ry = static_cast<double>(b.y) - a.y;
    const double sx = static_cast<double>(q.x) - p.x, sy = static_cast<double>(q.y) - p.y;
    const double wx = static_cast<double>(p.x) - a.x, wy = static_cast<double>(p.y) - a.y;
    const double denom = rx * sy - ry * sx;
    if (denom != 0.0)
    {
        const double sign = denom < 0.0 ? -1.0 : 1.0;
        const double nt = sign * (wx * sy - wy * sx), nu = sign * (wx * ry - wy * rx), d = std::fabs(denom);
        if ((nt < 0.0) | (nu < 0.0) | (nt > d * 1.000001) | (nu > d * 1.000001))
            return false;
        if ((nt <= d) & (nu <= d))
            return true;
    }
    VXGeoPoint2D at;
    return SightCross(a, b, p, q, at) != SightCrossing::None;
}

// The box of a segment, widened so far beyond any rounding of SightCross at 16-bit coordinates
// that an edge wholly outside it cannot be found to cross the segment: such edges are passed
// over without the exact test.
struct SightReach
{
    SightReach(const VXGeoPoint2D& a, const VXGeoPoint2D& b)
        : minX(std::min(a.x, b.x) - kMargin), minY(std::min(a.y, b.y) - kMargin),
          maxX(std::max(a.x, b.x) + kMargin), maxY(std::max(a.y, b.y) + kMargin)
    {
    }
    bool Misses(const TFSightPoint& p, const TFSightPoint& q) const
    {
        return ((p.x < minX) & (q.x < minX)) | ((p.x > maxX) & (q.x > maxX)) | ((p.y < minY) & (q.y < minY)) |
               ((p.y > maxY) & (q.y > maxY));
    }
    static constexpr float kMargin = 1e-2f;
    float minX, minY, maxX, maxY;
};

// The heights of an obstacle's top and bottom over a ground point, as GetTopAt and GetBottomAt
// give them, step for step, without a call.
inline float SightTop(const TFSightObstacle& o, float x, float y)
{
    return static_cast<float>(static_cast<double>(o.topPlane.a) * x + static_cast<double>(o.topPlane.b) * y +
                              o.topPlane.c);
}

inline float SightBottom(const TFSightObstacle& o, float x, float y)
{
    return static_cast<float>(static_cast<double>(o.bottomPlane.a) * x + static_cast<double>(o.bottomPlane.b) * y +
                              o.bottomPlane.c);
}

// The point of a-b where a value that is ha at a and hb at b passes 0.
VXGeoPoint2D SightPassPoint(const VXGeoPoint2D& a, const VXGeoPoint2D& b, float ha, float hb)
{
    const float t = ha / (ha - hb);
    return VXGeoPoint2D(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
}

// The height line of a segment, computed the first time an obstacle needs it.
struct SightHeightLine
{
    const VXGeoVector3D& a;
    const VXGeoVector3D& b;
    bool ready = false;
    bool xBased = false;
    float s = 0.0f, c = 0.0f;

    float At(const VXGeoPoint2D& q)
    {
        if (!ready)
        {
            xBased = TFFastFindGrid::ComputeHeightLine(a, b, s, c);
            ready = true;
        }
        return s * (xBased ? q.x : q.y) + c;
    }
};

// Whether the obstacle blocks the line a-b (the per-obstacle rule of the list test).
bool SightBlockedBy(const TFSightObstacle& o, const VXGeoVector3D& a, const VXGeoVector3D& b, SightHeightLine& line)
{
    const VXGeoPoint2D a2(a.x, a.y), b2(b.x, b.y);
    const float a1 = a.z - SightTop(o, a.x, a.y), b1 = b.z - SightTop(o, b.x, b.y);
    const bool upA = a1 > 0.0f, upB = b1 > 0.0f;
    if (upA & upB)
        return false; // over the top
    float a2h = 0.0f, b2h = 0.0f;
    bool downA = false, downB = false;
    if (!o.grounded)
    {
        a2h = a.z - SightBottom(o, a.x, a.y);
        b2h = b.z - SightBottom(o, b.x, b.y);
        downA = a2h < 0.0f;
        downB = b2h < 0.0f;
        if (downA && downB)
            return false; // under the slab
    }
    const bool anyFlag = upA || upB || downA || downB;
    const size_t n = o.points.size();
    const TFSightPoint* points = o.points.data();
    const SightReach reach(a2, b2);
    // The edges that may cross are found first, 32 at a time and without a branch each (most
    // are clearly beside the segment, and which ones varies from query to query), by the same
    // rejection that SightCross and SightMeets begin with; then only those are tested, in order.
    const double rx = static_cast<double>(b2.x) - a2.x, ry = static_cast<double>(b2.y) - a2.y;
    for (size_t base = 0; base < n; base += 32)
    {
        u32 near = 0;
        const size_t last = std::min(n, base + 32);
        for (size_t k = base; k < last; ++k)
        {
            const TFSightPoint& from = points[k == 0 ? n - 1 : k - 1];
            const TFSightPoint& to = points[k];
            const double sx = static_cast<double>(to.x) - from.x, sy = static_cast<double>(to.y) - from.y;
            const double wx = static_cast<double>(from.x) - a2.x, wy = static_cast<double>(from.y) - a2.y;
            const double denom = rx * sy - ry * sx;
            const double sign = denom < 0.0 ? -1.0 : 1.0;
            const double nt = sign * (wx * sy - wy * sx), nu = sign * (wx * ry - wy * rx),
                         d = std::fabs(denom);
            const bool beside =
                (denom != 0.0) & ((nt < 0.0) | (nu < 0.0) | (nt > d * 1.000001) | (nu > d * 1.000001));
            near |= static_cast<u32>(!beside & !reach.Misses(from, to)) << (k - base);
        }
        for (; near != 0; near &= near - 1)
        {
            const size_t k = base + static_cast<size_t>(__builtin_ctz(near));
            const TFSightPoint& from = points[k == 0 ? n - 1 : k - 1];
            const TFSightPoint& to = points[k];
            if (!anyFlag)
            {
                if (SightMeets(a2, b2, from, to))
                    return true; // through the side, within the heights at both ends
                continue;
            }
            VXGeoPoint2D q;
            const SightCrossing crossing = SightCross(a2, b2, from, to, q);
            if (crossing != SightCrossing::Point)
                continue;
            const float z = line.At(q);
            if (SightTop(o, q.x, q.y) >= z && (o.grounded || SightBottom(o, q.x, q.y) <= z))
                return true;
        }
    }
    if (upA != upB)
    {
        const VXGeoPoint2D q = SightPassPoint(a2, b2, a1, b1);
        if (o.ContainsGround(q))
            return true; // through the top face
    }
    if (!o.grounded && downA != downB)
    {
        const VXGeoPoint2D q = SightPassPoint(a2, b2, a2h, b2h);
        if (o.ContainsGround(q))
            return true; // through the bottom face
    }
    return false;
}

bool SightFreeAmong(TFSightObstacle* const* first, TFSightObstacle* const* last, const VXGeoVector3D& a,
                    const VXGeoVector3D& b)
{
    const VXGeoSegment2D segment(VXGeoPoint2D(a.x, a.y), VXGeoPoint2D(b.x, b.y));
    SightHeightLine line{a, b};
    for (auto it = first; it != last; ++it)
    {
        const TFSightObstacle& o = **it;
        if (o.groundBox.IntersectsSegment(segment) && SightBlockedBy(o, a, b, line))
            return false;
    }
    return true;
}

// Truncated toward zero to 64 bits; out-of-range values saturate (NaN gives 0).
i64 SightSaturate(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 9.2233720368547758e18)
        return std::numeric_limits<i64>::max();
    if (v <= -9.2233720368547758e18)
        return std::numeric_limits<i64>::min();
    return static_cast<i64>(v);
}

// A candidate hit of a trace.
struct SightHit
{
    VXGeoVector3D point;
    TFSightObstacle* obstacle = nullptr;
    u32 kind = TF_HIT_GROUND;
    VXGeoVector3D normal;
};

// The point of the segment's line where its height reaches 0 (the ground).
VXGeoVector3D SightGroundPoint(const VXGeoVector3D& from, const VXGeoVector3D& to)
{
    float s = 0.0f, c = 0.0f;
    const bool xBased = TFFastFindGrid::ComputeHeightLine(from, to, s, c);
    const double dx = static_cast<double>(to.x) - from.x, dy = static_cast<double>(to.y) - from.y;
    if (s == 0.0f)
        return VXGeoVector3D(from.x, from.y, 0.0f);
    const double base = -static_cast<double>(c) / s;
    if (xBased)
        return VXGeoVector3D(static_cast<float>(base), static_cast<float>(from.y + (base - from.x) * dy / dx), 0.0f);
    return VXGeoVector3D(static_cast<float>(from.x + (base - from.y) * dx / dy), static_cast<float>(base), 0.0f);
}

// The nearest of a trace's candidate hits to its start, weighed as they come, the first of
// equal distance kept.
struct SightNearest
{
    explicit SightNearest(const VXGeoVector3D& start) : from(start) {}
    void Consider(const SightHit& h)
    {
        const double ex = static_cast<double>(h.point.x) - from.x, ey = static_cast<double>(h.point.y) - from.y,
                     ez = static_cast<double>(h.point.z) - from.z;
        const double distance = ex * ex + ey * ey + ez * ez;
        if (!found || distance < bestDistance)
        {
            best = h;
            bestDistance = distance;
            found = true;
        }
    }
    VXGeoVector3D from;
    SightHit best;
    bool found = false;
    double bestDistance = std::numeric_limits<double>::infinity();
};

// A trace's segment with what its obstacles' hits are computed from.
struct SightTraceLine
{
    SightTraceLine(const VXGeoVector3D& f, const VXGeoVector3D& t)
        : from(f), to(t), a2(f.x, f.y), b2(t.x, t.y), d(t.x - f.x, t.y - f.y), reach(a2, b2), line{f, t}
    {
    }
    const VXGeoVector3D& from;
    const VXGeoVector3D& to;
    VXGeoPoint2D a2, b2;
    VXGeoVector2D d;
    SightReach reach;
    SightHeightLine line;
};

// Hands each hit of the trace on the obstacle to the nearest, in a fixed order: the faces turned
// toward the start edge by edge, then the top, then the bottom.
void SightObstacleHits(TFSightObstacle* o, SightTraceLine& t, SightNearest& nearest)
{
    const VXGeoVector3D& from = t.from;
    const VXGeoVector3D& to = t.to;
    const float a1 = from.z - SightTop(*o, from.x, from.y), b1 = to.z - SightTop(*o, to.x, to.y);
    const float a2h = from.z - SightBottom(*o, from.x, from.y), b2h = to.z - SightBottom(*o, to.x, to.y);
    const bool upA = a1 > 0.0f, upB = b1 > 0.0f, downA = a2h < 0.0f, downB = b2h < 0.0f;
    if ((upA & upB) | (downA & downB))
        return;
    const size_t count = o->points.size();
    const TFSightPoint* points = o->points.data();
    // Only faces turned toward the start are entered: those within the segment's reach are
    // found first, 32 at a time and without a branch each, then tested in their order.
    for (size_t base = 0; base < count; base += 32)
    {
        u32 entered = 0;
        const size_t last = std::min(count, base + 32);
        for (size_t k = base; k < last; ++k)
        {
            const TFSightPoint& e0 = points[k == 0 ? count - 1 : k - 1];
            const TFSightPoint& e1 = points[k];
            const float ex = e1.x - e0.x, ey = e1.y - e0.y;
            const bool facing = static_cast<double>(ex) * t.d.y - static_cast<double>(ey) * t.d.x > 0.0;
            entered |= static_cast<u32>(facing & !t.reach.Misses(e0, e1)) << (k - base);
        }
        for (; entered != 0; entered &= entered - 1)
        {
            const size_t k = base + static_cast<size_t>(__builtin_ctz(entered));
            const TFSightPoint& e0 = points[k == 0 ? count - 1 : k - 1];
            const TFSightPoint& e1 = points[k];
            VXGeoPoint2D q;
            if (SightCross(t.a2, t.b2, e0, e1, q) != SightCrossing::Point)
                continue;
            const float z = t.line.At(q);
            if (SightTop(*o, q.x, q.y) >= z && SightBottom(*o, q.x, q.y) <= z)
            {
                const float ex = e1.x - e0.x, ey = e1.y - e0.y;
                const float length = std::sqrt(ex * ex + ey * ey);
                nearest.Consider(SightHit{VXGeoVector3D(q.x, q.y, z), o, TF_HIT_EDGE,
                                          VXGeoVector3D(ey / length, -ex / length, 0.0f)});
            }
        }
    }
    if (upA && !upB)
    {
        const VXGeoPoint2D q = SightPassPoint(t.a2, t.b2, a1, b1);
        if (o->ContainsGround(q))
            nearest.Consider(
                SightHit{VXGeoVector3D(q.x, q.y, SightTop(*o, q.x, q.y)), o, TF_HIT_TOP, o->topPlane.GetNormal()});
    }
    if (!o->grounded && downA && !downB)
    {
        const VXGeoPoint2D q = SightPassPoint(t.a2, t.b2, a2h, b2h);
        if (o->ContainsGround(q))
            nearest.Consider(SightHit{VXGeoVector3D(q.x, q.y, SightBottom(*o, q.x, q.y)), o, TF_HIT_BOTTOM,
                                      o->bottomPlane.GetNormal()});
    }
}

} // namespace

bool TFFastFindGrid::ComputeHeightLine(const VXGeoVector3D& a, const VXGeoVector3D& b, float& s, float& c)
{
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    if (std::fabs(dx) > std::fabs(dy))
    {
        s = dz / dx;
        c = a.z - s * a.x;
        return true;
    }
    if (dy == 0.0f)
    {
        // No horizontal extent: no slope to take.
        s = 0.0f;
        c = a.z;
        return false;
    }
    s = dz / dy;
    c = a.z - s * a.y;
    return false;
}

namespace
{

// The number the cache slot is taken from; the same for either order of the ends.
u32 SightCacheKey(const VXGeoVector3D& a, const VXGeoVector3D& b)
{
    const double sx = static_cast<double>(a.x) + b.x;
    const double sy = static_cast<double>(a.y) + b.y;
    const double sz = static_cast<double>(a.z) + b.z;
    return static_cast<u32>(static_cast<u64>(SightSaturate(sx + 7.0 * sy * sy + 3.0 * sz * sz * sz)));
}

// A slot's tag, bit 0 left for the answer. Equal tags only let the slot itself be compared: a
// cached answer of the same ends, mask and generation always has the same tag. The keys of one
// slot differ by multiples of the slot count, never in bit 0 alone; the key is taken as it is,
// so that a hit waits on no multiplication of it.
u32 SightCacheTag(u32 key, u32 mask, u32 generation)
{
    return (key ^ mask * 0x85EBCA77u ^ generation * 0xC2B2AE3Du) & ~1u;
}

} // namespace

u32 TFFastFindGrid::SightCacheSlot(const VXGeoVector3D& a, const VXGeoVector3D& b)
{
    return SightCacheKey(a, b) % kSightCacheSlots;
}

void TFFastFindGrid::InvalidateSightCache()
{
    NextSightGeneration();
    m_sightChangedAll = true;
}

void TFFastFindGrid::NextSightGeneration()
{
    if (++m_sightGeneration == 0)
    {
        // After a wrap an old entry could carry the new number: void them all for real.
        for (SightCacheEntry& entry : m_sightCache)
            entry.generation = 0;
        m_sightGeneration = 1;
    }
}

void TFFastFindGrid::NoteSightObstacleChanged(const TFSightObstacle* o)
{
    NextSightGeneration();
    if (m_sightChanged.size() < kSightChangedLimit)
        m_sightChanged.push_back(o);
    else
        m_sightChangedAll = true;
}

void TFFastFindGrid::GatherSightObstacles(std::vector<TFSightObstacle*>& out, u16 layer,
                                          const VXGeoSegment2D& segment, u32 mask)
{
    out.clear();
    if (IsCompacted())
    {
        TFSightCellIndex& index = SightIndex();
        const TFSightCellIndex::Query query(segment);
        // Exact cells, in walk order: a trace's clusters depend on the order obstacles come in.
        // (Callers have already found that the obstacles near the segment cannot decide.)
        auto take = [&](TFSightObstacle* o) {
            out.push_back(o);
            return false;
        };
        index.BeginQuery();
        if (index.CoversSegment(segment))
            index.VisitExact(query, mask, take);
        else
            WalkSegmentCells(segment, [&](i32 cx, i32 cy) {
                index.VisitCell(static_cast<u32>(cy) * m_width + static_cast<u32>(cx), query, mask, take);
            });
    }
    if (mask & 3)
        for (TFMobileObstacles* mobile : m_mobiles)
            if (mobile->layer == layer && mobile->box.IntersectsSegment(segment))
                for (TFSightObstacle* o : mobile->sightObstacles)
                    if (o->groundBox.IntersectsSegment(segment) &&
                        std::find(out.begin(), out.end(), o) == out.end())
                        out.push_back(o);
}

TFSightCellIndex& TFFastFindGrid::SightIndex()
{
    if (!m_sightIndex.IsBuilt())
        m_sightIndex.Build(*this, m_sightGeneration);
    else if (m_sightChangedAll)
        m_sightIndex.Refresh(m_sightGeneration);
    else if (!m_sightChanged.empty())
        m_sightIndex.RefreshChanged(m_sightGeneration, m_sightChanged);
    m_sightChanged.clear();
    m_sightChangedAll = false;
    return m_sightIndex;
}

void TFFastFindGrid::CollectSightObstaclesAlongSegment(TFIndexedList<TFSightObstacle*>& out, u16 layer,
                                                       const VXGeoSegment2D& segment, u32 mask)
{
    // The plain walk over the cells' own lists, which the queries' packed index must match.
    std::vector<TFSightObstacle*> found;
    if (IsCompacted())
    {
        const u32 stamp = NextStamp();
        WalkSegmentCells(segment, [&](i32 cx, i32 cy) {
            for (TFSightObstacle* o : WalkCell(static_cast<u32>(cy) * m_width + static_cast<u32>(cx)).sightObstacles)
            {
                if (o->queryStamp == stamp)
                    continue;
                o->queryStamp = stamp;
                if (o->IsEnabled() && (o->kind & mask) == mask && o->groundBox.IntersectsSegment(segment))
                    found.push_back(o);
            }
        });
    }
    if (mask & 3)
        for (TFMobileObstacles* mobile : m_mobiles)
            if (mobile->layer == layer && mobile->box.IntersectsSegment(segment))
                for (TFSightObstacle* o : mobile->sightObstacles)
                    if (o->groundBox.IntersectsSegment(segment) &&
                        std::find(found.begin(), found.end(), o) == found.end())
                        found.push_back(o);
    for (TFSightObstacle* o : found)
        out.AddUnique(o);
}

bool TFFastFindGrid::IsLineOfSightFreeInList(const VXGeoVector3D& a, const VXGeoVector3D& b,
                                             TFIndexedList<TFSightObstacle*>& obstacles, u8 checkGroundSides)
{
    if (!SightFinite(a) || !SightFinite(b))
        return false;
    if (checkGroundSides && SightOnOppositeSides(a, b))
        return false;
    m_sightScratch.clear();
    for (TFSightObstacle* o : obstacles)
        if (o)
            m_sightScratch.push_back(o);
    return SightFreeAmong(m_sightScratch.data(), m_sightScratch.data() + m_sightScratch.size(), a, b);
}

bool TFFastFindGrid::IsLineOfSightFree(const VXGeoVector3D& a, const VXGeoVector3D& b, u32 mask)
{
    if (!SightBothFinite(a, b) || SightOnOppositeSides(a, b))
        return false;
    if (m_sightCache.empty())
    {
        m_sightCache.resize(kSightCacheSlots);
        m_sightCacheTag.resize(kSightCacheSlots);
    }
    const u32 key = SightCacheKey(a, b);
    const u32 slot = key % kSightCacheSlots;
    const u32 tag = SightCacheTag(key, mask, m_sightGeneration);
    // The slot is read only when its tag matches: most misses end at the tag.
    if ((m_sightCacheTag[slot] & ~1u) == tag)
    {
        const SightCacheEntry& entry = m_sightCache[slot];
        auto same = [](const VXGeoVector3D& p, const VXGeoVector3D& q) {
            return p.x == q.x && p.y == q.y && p.z == q.z;
        };
        if (entry.generation == m_sightGeneration && entry.mask == mask &&
            ((same(entry.a, a) && same(entry.b, b)) || (same(entry.a, b) && same(entry.b, a))))
            return (m_sightCacheTag[slot] & 1u) != 0;
    }
    const bool free = SightFreeUncached(a, b, mask);
    SightCacheEntry& entry = m_sightCache[slot];
    entry.a = a;
    entry.b = b;
    entry.mask = mask;
    entry.generation = m_sightGeneration;
    m_sightCacheTag[slot] = tag | (free ? 1u : 0u);
    return free;
}

bool TFFastFindGrid::SightFreeUncached(const VXGeoVector3D& a, const VXGeoVector3D& b, u32 mask)
{
    const VXGeoSegment2D segment(VXGeoPoint2D(a.x, a.y), VXGeoPoint2D(b.x, b.y));
    if (!IsCompacted() || !SightIndex().CoversNear(segment))
    {
        GatherSightObstacles(m_sightScratch, 0, segment, mask);
        return SightFreeAmong(m_sightScratch.data(), m_sightScratch.data() + m_sightScratch.size(), a, b);
    }
    // Whether the line is free does not depend on the order obstacles come in: each is tested
    // as it is met, and the first that blocks ends the walk.
    SightHeightLine line{a, b};
    auto blocks = [&](TFSightObstacle* o) { return SightBlockedBy(*o, a, b, line); };
    m_sightIndex.BeginQuery();
    TFSightCellIndex::Query query(segment);
    query.SetHeights(a.z, b.z);
    if (m_sightIndex.VisitAlong(query, mask, blocks))
        return false;
    if (mask & 3)
        for (TFMobileObstacles* mobile : m_mobiles)
            if (mobile->layer == 0 && mobile->box.IntersectsSegment(segment))
                for (TFSightObstacle* o : mobile->sightObstacles)
                    if (o->groundBox.IntersectsSegment(segment) && blocks(o))
                        return false;
    return true;
}

bool TFFastFindGrid::TraceSegment(const VXGeoVector3D& from, const VXGeoVector3D& to, VXGeoVector3D& hit,
                                  TFSightObstacle*& hitObstacle, u32 mask)
{
    u32 kind = 0;
    return TraceCore(from, to, hit, nullptr, kind, hitObstacle, mask);
}

bool TFFastFindGrid::TraceSegmentWithNormal(const VXGeoVector3D& from, const VXGeoVector3D& to, VXGeoVector3D& hit,
                                            VXGeoVector3D& normal, u32& hitKind, TFSightObstacle*& hitObstacle,
                                            u32 mask)
{
    return TraceCore(from, to, hit, &normal, hitKind, hitObstacle, mask);
}

bool TFFastFindGrid::TraceCore(const VXGeoVector3D& from, const VXGeoVector3D& to, VXGeoVector3D& hit,
                               VXGeoVector3D* normal, u32& hitKind, TFSightObstacle*& hitObstacle, u32 mask)
{
    hitObstacle = nullptr;
    if (!SightFinite(from) || !SightFinite(to))
    {
        hit = from;
        hitKind = TF_HIT_GROUND;
        return false;
    }
    // 1. Vertical traces.
    if (from.x == to.x && from.y == to.y)
    {
        const bool free = from.z < to.z ? TraceUp(from, to.z, hit, hitObstacle, mask)
                                        : TraceDown(from, to.z, hit, hitObstacle, mask);
        hitKind = TF_HIT_GROUND;
        if (normal)
            *normal = hitObstacle ? hitObstacle->topPlane.GetNormal() : VXGeoVector3D(0.0f, 0.0f, 1.0f);
        return free;
    }
    // 2. Obstacles along the segment.
    const VXGeoPoint2D a2(from.x, from.y), b2(to.x, to.y);
    const VXGeoSegment2D segment(a2, b2);
    SightTraceLine line(from, to);
    SightNearest nearest(from);
    // A segment wholly under the ground meets it at once, at its start.
    const bool underground = from.z < 0.0f && to.z < 0.0f;
    auto groundHit = [&]() {
        return underground ? VXGeoVector3D(from.x, from.y, 0.0f) : SightGroundPoint(from, to);
    };
    // 8. The ground, when the segment goes below it; then the answer.
    auto finish = [&]() {
        if ((from.z < 0.0f) != (to.z < 0.0f) || underground)
            nearest.Consider(SightHit{groundHit(), nullptr, TF_HIT_GROUND, VXGeoVector3D()});
        return !nearest.found;
    };
    // Only obstacles whose outline the segment meets have hits. While at most one of them has
    // any, the order and grouping of the obstacles along the way cannot change the answer: the
    // obstacles near the segment decide it without the exact walk. Moving scenery joins after
    // the cells' obstacles, so it leaves this to the exact walk.
    bool decided = false;
    if (IsCompacted() && (!(mask & 3) || m_mobiles.empty()))
    {
        TFSightCellIndex& index = SightIndex();
        if (index.CoversNear(segment))
        {
            u32 hitting = 0;
            index.BeginQuery();
            TFSightCellIndex::Query query(segment);
            query.SetHeights(from.z, to.z);
            index.VisitAlong(query, mask, [&](TFSightObstacle* o) {
                SightNearest own(from);
                SightObstacleHits(o, line, own);
                if (own.found)
                    nearest = own, ++hitting;
                return hitting > 1;
            });
            decided = hitting <= 1;
            if (!decided)
                nearest = SightNearest(from);
        }
    }
    if (!decided)
    {
        m_sightScratch.clear();
        GatherSightObstacles(m_sightScratch, 0, segment, mask);
        // 3. Direction of travel.
        const float dx = to.x - from.x, dy = to.y - from.y;
        const u32 code = std::fabs(dx) > std::fabs(dy) ? (dx < 0.0f ? SightTravelMinusX : SightTravelPlusX)
                                                       : (dy > 0.0f ? SightTravelPlusY : SightTravelMinusY);
        // 5. Clusters of overlapping boxes, in list order; a cluster never merges with another.
        const size_t gathered = m_sightScratch.size();
        m_traceClusterOf.resize(gathered);
        m_traceClusterBoxes.clear();
        for (size_t i = 0; i < gathered; ++i)
        {
            const VXGeoBoundingBox2D& box = m_sightScratch[i]->groundBox;
            u32 c = 0;
            while (c < m_traceClusterBoxes.size() && !m_traceClusterBoxes[c].Intersects(box))
                ++c;
            if (c == m_traceClusterBoxes.size())
                m_traceClusterBoxes.push_back(box);
            else
                m_traceClusterBoxes[c].AddBox(box);
            m_traceClusterOf[i] = c;
        }
        // 6. Bubble sort in the direction of travel.
        auto outOfOrder = [code](const VXGeoBoundingBox2D& p, const VXGeoBoundingBox2D& q) {
            switch (code)
            {
            case SightTravelPlusX:
                return p.min.x > q.max.x;
            case SightTravelMinusX:
                return p.min.x < q.max.x;
            case SightTravelPlusY:
                return p.min.y > q.max.y;
            default: return p.min.y < q.max.y;
            }
        };
        const size_t n = m_traceClusterBoxes.size();
        m_traceClusterOrder.resize(n);
        for (size_t i = 0; i < n; ++i)
            m_traceClusterOrder[i] = static_cast<u32>(i);
        for (size_t pass = 1; pass < n; ++pass)
        {
            bool swapped = false;
            for (size_t i = 0; i + pass < n; ++i)
                if (outOfOrder(m_traceClusterBoxes[m_traceClusterOrder[i]],
                               m_traceClusterBoxes[m_traceClusterOrder[i + 1]]))
                {
                    std::swap(m_traceClusterOrder[i], m_traceClusterOrder[i + 1]);
                    swapped = true;
                }
            if (!swapped)
                break;
        }
        // 7. The hits of the first cluster that has any, and 9. the nearest of them to the start.
        for (const u32 cluster : m_traceClusterOrder)
        {
            for (size_t i = 0; i < gathered; ++i)
                if (m_traceClusterOf[i] == cluster)
                    SightObstacleHits(m_sightScratch[i], line, nearest);
            if (nearest.found)
                break;
        }
    }
    if (finish())
        return true;
    const SightHit& best = nearest.best;
    hit = best.point;
    hitObstacle = best.obstacle;
    hitKind = best.kind;
    if (normal && best.kind != TF_HIT_GROUND)
    {
        if (best.kind == TF_HIT_EDGE)
            normal->x = best.normal.x, normal->y = best.normal.y;
        else
            *normal = best.normal;
    }
    return false;
}

namespace
{

// Outside the grid as the vertical traces judge it: the coordinate truncated toward zero below 0
// or not below the grid's size in map units.
bool SightOutsideGrid(const VXGeoVector3D& p, u16 widthCells, u16 heightCells)
{
    const float x = std::trunc(p.x), y = std::trunc(p.y);
    return x < 0.0f || x >= widthCells * 64.0f || y < 0.0f || y >= heightCells * 64.0f;
}

} // namespace

bool TFFastFindGrid::TraceDown(const VXGeoVector3D& p, float zLimit, VXGeoVector3D& hit,
                               TFSightObstacle*& hitObstacle, u32 mask)
{
    hitObstacle = nullptr;
    if (!SightFinite(p) || !std::isfinite(zLimit))
    {
        hit = p;
        return false;
    }
    if (p.z == zLimit)
        return true;
    if (p.z < zLimit)
    {
        hit = VXGeoVector3D(p.x, p.y, zLimit);
        return false;
    }
    if (SightOutsideGrid(p, m_width, m_height))
    {
        hit = VXGeoVector3D(p.x, p.y, 0.0f);
        return false;
    }
    TFIndexedList<TFSightObstacle*> cell;
    CollectSightObstaclesInCell(cell, GetCellIndex(VXGeoPoint2D(p.x, p.y), 0), mask);
    if (cell.IsEmpty())
    {
        if (zLimit > 0.0f)
            return true;
        hit = VXGeoVector3D(p.x, p.y, 0.0f);
        return false;
    }
    float best = 0.0f;
    const VXGeoPoint2D ground(p.x, p.y);
    for (TFSightObstacle* o : cell)
    {
        if (!o->ContainsGround(ground))
            continue;
        const float top = SightTop(*o, p.x, p.y);
        if (zLimit <= top && top <= p.z && top >= best)
        {
            best = top;
            hitObstacle = o;
        }
    }
    if (best != 0.0f)
    {
        hit = VXGeoVector3D(p.x, p.y, best);
        return false;
    }
    hitObstacle = nullptr;
    if (zLimit >= 0.0f)
        return true;
    hit = VXGeoVector3D(p.x, p.y, 0.0f);
    return false;
}

bool TFFastFindGrid::TraceUp(const VXGeoVector3D& p, float zLimit, VXGeoVector3D& hit, TFSightObstacle*& hitObstacle,
                             u32 mask)
{
    hitObstacle = nullptr;
    if (!SightFinite(p) || !std::isfinite(zLimit))
    {
        hit = p;
        return false;
    }
    if (p.z == zLimit)
        return true;
    if (p.z > zLimit)
    {
        hit = VXGeoVector3D(p.x, p.y, zLimit);
        return false;
    }
    if (SightOutsideGrid(p, m_width, m_height))
    {
        hit = VXGeoVector3D(p.x, p.y, 0.0f);
        return false;
    }
    TFIndexedList<TFSightObstacle*> cell;
    CollectSightObstaclesInCell(cell, GetCellIndex(VXGeoPoint2D(p.x, p.y), 0), mask);
    if (cell.IsEmpty())
        return true;
    float best = 1e15f;
    const VXGeoPoint2D ground(p.x, p.y);
    for (TFSightObstacle* o : cell)
    {
        if (!o->ContainsGround(ground))
            continue;
        const float bottom = SightBottom(*o, p.x, p.y);
        if (p.z <= bottom && bottom <= zLimit && bottom < best)
        {
            best = bottom;
            hitObstacle = o;
        }
    }
    if (hitObstacle)
    {
        hit = VXGeoVector3D(p.x, p.y, best);
        return false;
    }
    if (zLimit > 0.0f)
        return true;
    hit = VXGeoVector3D(p.x, p.y, 0.0f);
    return false;
}

void TFFastFindGrid::PickGroundPoint(VXGeoVector3D& out, const VXGeoPoint2D& viewPoint, u32 mask)
{
    // A point beside the grid, or a grid without its level, shows nothing.
    if (!IsCompacted() || !std::isfinite(viewPoint.x) || !std::isfinite(viewPoint.y) || viewPoint.x < 0.0f || viewPoint.y < 0.0f ||
        viewPoint.x >= static_cast<float>(m_width) * 64.0f || viewPoint.y >= static_cast<float>(m_height) * 64.0f)
        return;
    // Every point of this ray is drawn at viewPoint (x, y - z): the first hit is what shows there.
    // It runs one unit under the ground, so that open ground is a hit at (x, y, 0), not a miss
    // that touches the ground only at its end.
    const float top = static_cast<float>(m_height) * 64.0f;
    VXGeoVector3D hit;
    TFSightObstacle* obstacle = nullptr;
    if (!TraceSegment(VXGeoVector3D(viewPoint.x, top, top - viewPoint.y),
                      VXGeoVector3D(viewPoint.x, viewPoint.y - 1.0f, -1.0f), hit, obstacle, mask))
        out = hit;
}
