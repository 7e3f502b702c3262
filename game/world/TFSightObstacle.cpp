/*
 * Fills sight obstacles and answers height questions about them. Vertices come from a level
 * record, or from a unit square that is later reshaped into a turned box; both routes lay two
 * planes through the first three vertices, and the height queries read those planes, not the
 * vertices. Switching or moving an obstacle notifies the running grid, and the memos take their
 * tick from that same grid.
 */
#include "game/world/TFSightObstacle.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXGeoVector2D.h"
#include "game/campaign/TFSaveFields.h"
#include "game/engine/TFShapePainter.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHunkReader.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSectorSight.h"
#include "game/world/TFSectorText.h"

#include <algorithm>
#include <cmath>

u32 TFSightObstacle::s_nextId = 0;

namespace
{

struct Memo
{
    u32 key = 0;
    float value = 0.0f;
    u32 tick = 0;
};

Memo g_staticMemo;

// A plane that gives a height everywhere: its first three vertices do not lie on one line seen
// from above, and no value is out of range.
bool IsPlaneUsable(const VXGeoPlane3D& plane)
{
    return std::isfinite(plane.a) && std::isfinite(plane.b) && std::isfinite(plane.c);
}

void VoidSightCache(const TFSightObstacle* changed)
{
    if (TFFastFindGrid* grid = TFFastFindGrid::GetInstance())
        grid->NoteSightObstacleChanged(changed);
}

// Without a running grid the tick is 0 each time, so a memo stored then does not age until a grid
// reports another tick.
u32 CurrentTick()
{
    const TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
    return grid ? grid->GetHost().GetTick() : 0;
}

} // namespace

TFSightObstacle::TFSightObstacle() : id(s_nextId++) {}

TFSightObstacle::TFSightObstacle(u32 k) : kind(k), id(s_nextId++) {}

void TFSightObstacle::ComputePlanes()
{
    if (points.size() < 3)
        return;
    auto set = [&](const TFSightPoint& a, const TFSightPoint& b, const TFSightPoint& c) {
        topPlane.Set(VXGeoVector3D(a.x, a.y, a.top), VXGeoVector3D(b.x, b.y, b.top), VXGeoVector3D(c.x, c.y, c.top));
        topPlane.Compute();
        bottomPlane.Set(VXGeoVector3D(a.x, a.y, a.bottom), VXGeoVector3D(b.x, b.y, b.bottom),
                        VXGeoVector3D(c.x, c.y, c.bottom));
        bottomPlane.Compute();
    };
    set(points[0], points[1], points[2]);
    // The sign of a normal's z depends only on the x, y winding, which top and bottom share, so
    // testing the top settles both. Swapping two vertices reverses the winding and turns the
    // normals upward.
    if (topPlane.GetNormal().z < 0.0f)
        set(points[1], points[0], points[2]);
}

// The byte count is summed by hand beside the reads, so the two must change together. A floor with
// 4 vertices and 1 material takes 2 + 64 + 24 + 1 = 91, then 4, 7 and 2 more: 104.
u32 TFSightObstacle::Load(VXFile& file, const std::vector<TFSectorText*>& table)
{
    TFHunkReader in(file);
    const u16 n = in.U16();
    in.CheckCount(n, 16, "sight obstacle vertices");
    // The planes come from the first three vertices: fewer leave the obstacle without a top.
    if (n < 3)
        ReportError(1, __FILE__, __LINE__, "Broken level: sight obstacle with %u vertices", n);
    float minMapY = 1e30f, maxMapY = -1e30f;
    points.reserve(n);
    for (u16 i = 0; i < n; ++i)
    {
        TFSightPoint p;
        p.x = in.F32();
        p.y = in.F32();
        p.bottom = in.F32();
        p.top = in.F32();
        // Bottoms under 0.1, negative ones included, count as ground level: 0.05 becomes 0.
        // Loading only ever clears grounded, so a single raised vertex is enough to lose it.
        if (p.bottom < 0.1f)
            p.bottom = 0.0f;
        if (p.bottom != 0.0f)
            grounded = 0;
        points.push_back(p);
        outline.AddVertex(VXGeoPoint2D(p.x, p.y));
        // Map y is ground y less height: a vertex at y 200 with top 50 lies at 150. Only tops
        // enter here, so mapBox fits the polygon that CreateSightSector builds.
        minMapY = std::min(minMapY, p.y - p.top);
        maxMapY = std::max(maxMapY, p.y - p.top);
    }
    outline.GetConvexity();
    ComputePlanes();
    if (!IsPlaneUsable(topPlane) || !IsPlaneUsable(bottomPlane))
        ReportError(1, __FILE__, __LINE__, "Broken level: sight obstacle whose first vertices give no plane");

    // Declarators in one declaration are evaluated left to right, which keeps the reads in record
    // order; as arguments of a single call their order would not be fixed.
    const float minX = in.F32(), minY = in.F32(), minZ = in.F32();
    const float maxX = in.F32(), maxY = in.F32(), maxZ = in.F32();
    box3D.SetMins(minX, minY, minZ);
    box3D.SetMaxs(maxX, maxY, maxZ);
    groundBox = VXGeoBoundingBox2D(minX, minY, maxX, maxY);
    mapBox = VXGeoBoundingBox2D(minX, minMapY, maxX, maxMapY);

    u32 bytes = 2 + 16u * n + 24 + 1;
    if (in.U8())
    {
        kind |= TF_SIGHT_FLOOR;
        motionAreaId = in.S16();
        layer = in.U16();
        bytes += 4;
    }
    else
    {
        layer = 65535;
        motionAreaId = -1;
    }
    // Has to clear as well as set, because the default kind 3 already holds both block bits.
    // Stored bytes 0 and 1 turn 3 into 1.
    auto setBit = [&](u32 bit, bool on) { kind = on ? (kind | bit) : (kind & ~bit); };
    setBit(TF_SIGHT_BLOCK2, in.U8() != 0);
    setBit(TF_SIGHT_BLOCK1, in.U8() != 0);
    // Both bytes are consumed whatever the kind, or the later reads would slip; the first one
    // matters only when BLOCK1 is set.
    const u8 a = in.U8();
    const u8 b = in.U8();
    if (b)
        kind |= TF_SIGHT_PAINTED;
    if (kind & TF_SIGHT_BLOCK1)
        setBit(TF_SIGHT_EXTRA, a != 0);
    material = in.U8();
    const u16 m = in.U16();
    in.CheckCount(m, 2, "sight obstacle materials");
    bytes += 7;
    for (u16 i = 0; i < m; ++i)
    {
        const u16 index = in.U16();
        if (index >= table.size())
            ReportError(1, __FILE__, __LINE__,
                        "HALT ! STEHENBLEIBEN ! : Trying to associate non-existing material with sight obstacle !");
        materials.Append(table[index]);
    }
    return bytes + 2u * m;
}

// Appends its vertices, so it expects an obstacle that has none. The square mainly fixes the
// vertex count: SetFromBox overwrites the corners in place. The kind is replaced outright, which
// drops the default BLOCK2 bit.
void TFSightObstacle::InitBody()
{
    const VXGeoPoint2D corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (const VXGeoPoint2D& c : corners)
    {
        points.push_back(TFSightPoint{c.x, c.y, 0.0f, 1.0f});
        outline.AddVertex(c);
    }
    grounded = 0;
    outline.GetConvexity();
    ComputePlanes();
    kind = TF_SIGHT_BODY | TF_SIGHT_BLOCK1;
}

// size.x is the width across the direction, size.y the depth along it, size.z the height. Position
// (100, 100, 0), direction (1, 0) and size (10, 4, 30) give centre (120, 100), x from 118 to 122,
// and y 100 plus or minus 5 times the isometric factor.
void TFSightObstacle::SetFromBox(const VXGeoVector3D& position, const VXGeoVector2D& dir, const VXGeoVector3D& size)
{
    VXGeoVector2D d = dir.GetNormalized(1.0f);
    VXGeoVector2D p = d.GetRotated90(true, 1.0f);
    // Squashed only after the perpendicular is taken: rotating an already squashed vector would
    // not give the squashed image of a right angle.
    d.y *= TFPositionInterface::kIsometricFactor;
    p.y *= TFPositionInterface::kIsometricFactor;
    const VXGeoPoint2D centre(position.x + 20.0f * d.x, position.y + 20.0f * d.y);
    const float base = position.z;
    const float top = base + size.z;
    box3D.Reset();
    mapBox.Invalidate();
    const VXGeoVector2D w = p * (size.x * 0.5f);
    const VXGeoVector2D h = d * (size.y * 0.5f);
    const VXGeoPoint2D corners[4] = {centre - w - h, centre - w + h, centre + w + h, centre + w - h};
    points.resize(4);
    for (u32 i = 0; i < 4; ++i)
    {
        const VXGeoPoint2D& c = corners[i];
        points[i] = TFSightPoint{c.x, c.y, top, base};
        if (i < outline.GetCount())
            outline.SetVertex(i, c);
        else
            outline.AddVertex(c);
        box3D.AddPoint(c.x, c.y, base);
        box3D.AddPoint(c.x, c.y, top);
        for (float z : {top, base})
        {
            const VXGeoPoint2D m(c.x, c.y - z);
            if (mapBox.IsValid())
                mapBox.AddPoint(m);
            else
                mapBox = VXGeoBoundingBox2D(m);
        }
    }
    grounded = 0;
    ComputePlanes();
}

void TFSightObstacle::SetEnabled(bool on)
{
    if (m_enabled == (on ? 1 : 0))
        return;
    m_enabled = on ? 1 : 0;
    VoidSightCache(this);
}

void TFSightObstacle::MoveBy(const VXGeoVector2D& v)
{
    VoidSightCache(this);
    for (TFSightPoint& p : points)
        p.x += v.x, p.y += v.y;
    // A sideways move keeps the slopes, so the planes are shifted instead of rebuilt: with a =
    // 0.5, moving 10 along x lowers c by 5, and each vertex keeps its height.
    topPlane.TranslateXY(v);
    bottomPlane.TranslateXY(v);
    box3D.minX += v.x, box3D.maxX += v.x, box3D.minY += v.y, box3D.maxY += v.y;
    groundBox += v;
    mapBox += v;
}

TFSectorSight* TFSightObstacle::CreateSightSector()
{
    auto* sector = new TFSectorSight(this);
    for (const TFSightPoint& p : points)
        sector->polygon.AddVertex(VXGeoPoint2D(p.x, p.y - p.top));
    sector->polygon.GetConvexity();
    sector->box = mapBox;
    return sector;
}

void TFSightObstacle::DrawOutline(VXDrawManager& draw, u16 colour, const VXGeoBoundingBox2D& viewBox, float zoom,
                                  u32) const
{
    for (size_t i = 0; i < points.size(); ++i)
    {
        const TFSightPoint& p = points[i];
        const TFSightPoint& q = points[i == 0 ? points.size() - 1 : i - 1];
        TFShapePainter::PaintSegment(draw, VXSURFACE_SCREEN, viewBox, zoom,
                                     VXGeoSegment2D({p.x, p.y - p.top}, {p.x, p.y - p.bottom}), colour);
        TFShapePainter::PaintSegment(draw, VXSURFACE_SCREEN, viewBox, zoom,
                                     VXGeoSegment2D({q.x, q.y - q.top}, {p.x, p.y - p.top}), colour);
        TFShapePainter::PaintSegment(draw, VXSURFACE_SCREEN, viewBox, zoom,
                                     VXGeoSegment2D({q.x, q.y - q.bottom}, {p.x, p.y - p.bottom}), colour);
    }
}

bool TFSightObstacle::Serialize(VXFile& file)
{
    // Sight and shadows are worked out from these: each is a number. The planes and the solid's
    // box move with their own routines.
    TFSaveFields f(file);
    bool ok = true;
    // The number of points is not stored, so on reading the obstacle must already have as many as
    // when it was saved. Kind, layer and materials are not in this record either.
    for (size_t i = 0; i < points.size() && ok; ++i)
    {
        TFSightPoint& p = points[i];
        // A point without an outline vertex still passes a dummy pair through, which keeps the
        // record at six numbers per point.
        VXGeoPoint2D vertex = i < outline.GetCount() ? outline.GetVertex(static_cast<u32>(i)) : VXGeoPoint2D();
        ok = f.Coordinate("TFSightObstacle point", p.x) && f.Coordinate("TFSightObstacle point", p.y) &&
             f.Coordinate("TFSightObstacle top", p.top) && f.Coordinate("TFSightObstacle bottom", p.bottom) &&
             f.Coordinate("TFSightObstacle vertex", vertex.x) &&
             f.Coordinate("TFSightObstacle vertex", vertex.y);
        if (ok && file.IsReading() && i < outline.GetCount())
            outline.SetVertex(static_cast<u32>(i), vertex);
    }
    if (!ok)
        return false;
    if (!topPlane.Serialize(file) || !bottomPlane.Serialize(file) || !box3D.Serialize(file))
        return TFSaveFields(file).Failed("sight obstacle");
    for (VXGeoBoundingBox2D* box : {&groundBox, &mapBox})
        if (!f.Coordinate("TFSightObstacle box", box->min.x) ||
            !f.Coordinate("TFSightObstacle box", box->min.y) ||
            !f.Coordinate("TFSightObstacle box", box->max.x) ||
            !f.Coordinate("TFSightObstacle box", box->max.y) || !f.Flag("TFSightObstacle box", box->valid))
            return false;
    return f.Plain("TFSightObstacle grounded", grounded);
}

// The plane has no edges: a point outside the outline gets a height too.
float TFSightObstacle::GetTopAt(float x, float y) const
{
    return static_cast<float>(topPlane.GetZ(x, y));
}

float TFSightObstacle::GetBottomAt(float x, float y) const
{
    return static_cast<float>(bottomPlane.GetZ(x, y));
}

// A miss returns 0, which a caller cannot tell from a stored 0. There is one slot per obstacle: a
// value stored under key 7 is gone once key 8 is stored or the tick advances.
float TFSightObstacle::GetCachedValue(u32 key) const
{
    return key == cacheKey && cacheTick == CurrentTick() ? cacheValue : 0.0f;
}

void TFSightObstacle::SetCachedValue(u32 key, float value)
{
    cacheKey = key;
    cacheValue = value;
    cacheTick = CurrentTick();
}

void TFSightObstacle::ResetCache()
{
    cacheKey = 0;
    cacheTick = 0;
}

float TFSightObstacle::GetStaticCachedValue(u32 key)
{
    return key == g_staticMemo.key && g_staticMemo.tick == CurrentTick() ? g_staticMemo.value : 0.0f;
}

void TFSightObstacle::SetStaticCachedValue(u32 key, float value)
{
    // One slot serves the whole program, so a store for any obstacle replaces the last one.
    g_staticMemo = Memo{key, value, CurrentTick()};
}

void TFSightObstacle::ResetStaticCache()
{
    g_staticMemo = Memo{};
}
