// The view cone: its geometry from the eye, direction, angle and range, and its surfaces (the
// ground and every floor top it touches), each clipped to the visible part of the map.

#include "game/world/TFShadowPolygon.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXGeoPolygon2D.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFShapePainter.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFSectorDark.h"
#include "game/world/TFSightObstacle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

// 1 / 0.35^2: the view volume's vertical half-axis is 0.35 times the range.
constexpr float kConeFlattening = 8.163265f;
// Views and eyes beyond this are no map's: they draw no cone (and keep the integer maths in range).
constexpr float kConeCoordinateLimit = 1e7f;

bool ConeFiniteWithin(float v)
{
    return std::isfinite(v) && std::fabs(v) < kConeCoordinateLimit;
}

VXGeoVector2D ConeTurn(const VXGeoVector2D& v, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return VXGeoVector2D(static_cast<float>(v.x * c - v.y * s), static_cast<float>(v.x * s + v.y * c));
}

VXGeoBoundingBox2D ConePolygonBox(const VXGeoPolygon2D& polygon)
{
    VXGeoBoundingBox2D box;
    for (const VXGeoPoint2D& p : polygon)
        box.AddPoint(p);
    return box;
}

} // namespace

TFShadowPolygon::TFShadowPolygon(TFFastFindGrid* grid, VXDrawManager* drawManager)
    : m_grid(grid ? grid : TFFastFindGrid::GetInstance()),
      m_draw(drawManager ? drawManager : VXDrawManager::GetInstance()),
      m_edgePool(std::make_unique<TFRecordPool<TFConeEdge>>(kPoolBlock)),
      m_eventPool(std::make_unique<TFRecordPool<TFConeEvent>>(kPoolBlock))
{
    SelectSpanWriters(0);
}

TFShadowPolygon::~TFShadowPolygon()
{
    Reset();
    static_cast<void>(m_groundCopy.Reset()); // one already gone was reported by the manager
    m_eventPool.reset();
    m_edgePool.reset();
}

void TFShadowPolygon::InitForLevel(u8 stippleOption, u16 screenWidth, u16 screenHeight)
{
    if (m_grid)
        m_mapBox = m_grid->GetMapBox();
    if (const TFEngine* engine = TFEngine::GetInstance())
        SetLevelSurface(engine->mapSurface, engine->ambiance == 2 || engine->ambiance == 4);
    SelectSpanWriters(stippleOption);
    SetScreenSize(screenWidth, screenHeight);
    tintRed = tintGreen = tintBlue = 255;
}

void TFShadowPolygon::SetLevelSurface(VXSurfaceId background, bool fogOrNight)
{
    m_background = background;
    m_backgroundWidth = m_backgroundHeight = 0;
    if (m_draw && background != VXSURFACE_INVALID && m_draw->HasSurface(background))
    {
        m_backgroundWidth = m_draw->GetSurfaceWidth(background);
        m_backgroundHeight = m_draw->GetSurfaceHeight(background);
    }
    m_fogOrNight = fogOrNight ? 1 : 0;
    m_maxIntensity = fogOrNight ? 120 : 192;
}

void TFShadowPolygon::SetScreenSize(u16 width, u16 height)
{
    m_mask.assign(static_cast<size_t>(width) * height, 255);
    m_maskWidth = width;
    m_maskHeight = height;
}

void TFShadowPolygon::Compute(const VXGeoBoundingBox2D& view, float zoom, TFElement* viewer, const VXGeoVector3D& eye,
                              const TFViewConeParams& params, VXSurfaceId target)
{
    m_stats = Stats{};
    ++m_computeCount;
    // A zoomed-out view wider than a small map would start left of or above it.
    if (view.min.x < 0.0f || view.min.y < 0.0f)
        ReportError(1, __FILE__, __LINE__, "Shadow polygon : unable to zoom in because of too small map !");
    m_targetId = target;
    const bool cone = SetupCone(view, zoom, viewer, eye, params);
    Reset();
    if (!cone)
        return;
    BuildSurfaces();
    CollectWalls();
    BuildSilhouettes();
    DropChainsOutsideCone();
    BuildOcclusionMask();
    PrepareGroundCopy();
    for (const std::unique_ptr<TFConeSurface>& surface : m_surfaces)
    {
        ResetSurfaceRecords();
        if (!PrepareSurface(*surface))
            continue;
        BuildEdges(*surface);
        if (m_zoom == 1.0f)
            DrawSurface(*surface);
        else if (m_zoom < 1.0f)
            DrawSurfaceHalf(*surface);
        else
            DrawSurfaceDouble(*surface);
    }
    m_stats.surfaces = static_cast<u32>(m_surfaces.size());
    m_stats.walls = static_cast<u32>(m_walls.size());
}

bool TFShadowPolygon::SetupCone(const VXGeoBoundingBox2D& view, float zoom, TFElement* viewer,
                                const VXGeoVector3D& eye, const TFViewConeParams& params)
{
    if (!ConeFiniteWithin(view.min.x) || !ConeFiniteWithin(view.min.y) || !ConeFiniteWithin(view.max.x) ||
        !ConeFiniteWithin(view.max.y) || !(zoom > 0.0f) || !std::isfinite(zoom))
        return false;
    if (!ConeFiniteWithin(eye.x) || !ConeFiniteWithin(eye.y) || !ConeFiniteWithin(eye.z) ||
        !std::isfinite(params.direction.x) || !std::isfinite(params.direction.y))
        return false;
    const double halfAngle = params.halfAngle;
    if (!(halfAngle >= 0.0 && halfAngle <= std::numbers::pi))
        return false;

    // 1. The view; its pixels come from the background, so it ends where the background does.
    m_viewBox = VXGeoBoundingBox2D(view.min.x, view.min.y, view.max.x - 1.0f, view.max.y - 1.0f);
    if (m_backgroundWidth > 0 && m_backgroundHeight > 0)
    {
        m_viewBox.max.x = std::min(m_viewBox.max.x, m_backgroundWidth - 1.0f);
        m_viewBox.max.y = std::min(m_viewBox.max.y, m_backgroundHeight - 1.0f);
    }
    if (m_viewBox.max.x < m_viewBox.min.x || m_viewBox.max.y < m_viewBox.min.y)
        return false;
    m_zoom = zoom;
    m_viewX = static_cast<i32>(view.min.x);
    m_viewY = static_cast<i32>(view.min.y);
    // 2. The viewer and its eye.
    m_viewer = viewer;
    m_eye = eye;
    m_apex = VXGeoPoint2D(eye.x, eye.y);
    // 3. The axis, made unit; a zero axis looks along x.
    m_axis = params.direction;
    if (m_axis.x == 0.0f && m_axis.y == 0.0f)
        m_axis = VXGeoVector2D(1.0f, 0.0f);
    else
    {
        const double length = std::hypot(static_cast<double>(m_axis.x), static_cast<double>(m_axis.y));
        if (!(length > 0.0) || !std::isfinite(length))
            return false;
        m_axis = VXGeoVector2D(static_cast<float>(m_axis.x / length), static_cast<float>(m_axis.y / length));
    }
    // 4. The range, and whether heights scale with it.
    m_heightProportional = params.heightProportional;
    m_range = params.range;
    // 5. The edges, foreshortened.
    m_left = ConeTurn(m_axis, -halfAngle);
    m_right = ConeTurn(m_axis, halfAngle);
    m_left.y *= kIsometric;
    m_right.y *= kIsometric;
    // 6. One rim direction per 90 / range radians of opening; the count is kept to what a u16
    // and a sane fan hold.
    double arcs = 2.0 * halfAngle / (90.0 / static_cast<double>(m_range));
    if (!(arcs >= 0.0))
        arcs = 0.0;
    const u32 n = static_cast<u32>(std::floor(std::min(arcs, 1024.0)));
    const double step = 2.0 * halfAngle / (n + 1.0);
    // 7. The fan of rays from edge to edge.
    m_fan.clear();
    m_fan.push_back(m_left);
    for (u32 k = 1; k <= n; ++k)
    {
        VXGeoVector2D d = ConeTurn(m_axis, -halfAngle + k * step);
        d.y *= kIsometric;
        m_fan.push_back(d);
    }
    m_fan.push_back(m_right);
    // 8. The box that holds the whole cone.
    m_coneBox = VXGeoBoundingBox2D(m_apex);
    for (const VXGeoVector2D& d : m_fan)
        m_coneBox.AddPoint(m_apex + d * m_range);
    return true;
}

u32 TFShadowPolygon::DrawRangeOutline()
{
    const TFShapePainter* painter = TFShapePainter::GetInstance();
    VXViewport locked;
    if (!m_draw || !painter || !(m_range > 0.0f) || !m_draw->GetViewport(VXSURFACE_SCREEN, locked))
        return 0;
    u32 slices = 0;
    // The slices stay on the map view: the interface's rows under it are not the level's.
    VXViewport view = locked;
    if (const TFEngine* engine = TFEngine::GetInstance())
        view.height = static_cast<u16>(std::clamp(engine->MapArea().y, 0.0f, static_cast<float>(view.height)));
    // The sight sphere cut by horizontal planes 10 units apart, as far up and down as 0.35 of the
    // range (beyond it the map's flattening, 1 / 0.35 squared = 8.163265, leaves no circle): the
    // slice at the eye's own height stands out.
    const float limit = 0.35f * m_range;
    const float range2 = m_range * m_range;
    constexpr float kFlattening = 8.163265f;
    for (int i = -50; i <= 50; ++i)
    {
        const float h = 10.0f * static_cast<float>(i);
        if (std::fabs(h) >= limit)
            continue;
        const u16 radius = static_cast<u16>(static_cast<i32>(std::sqrt(range2 - h * h * kFlattening)));
        painter->PaintGroundCircle(view, VXGeoPoint2D(m_eye.x, m_eye.y - m_eye.z - h), radius, i == 0 ? 64000 : 0);
        ++slices;
    }
    // Where the sphere meets the ground.
    if (m_eye.z < limit)
    {
        const u16 radius = static_cast<u16>(static_cast<i32>(std::sqrt(range2 - m_eye.z * m_eye.z * kFlattening)));
        painter->PaintGroundCircle(view, VXGeoPoint2D(m_eye.x, m_eye.y), radius, 65535);
        ++slices;
    }
    m_draw->ReleaseViewport(locked);
    return slices;
}

void TFShadowPolygon::Reset()
{
    m_surfaces.clear();
    m_walls.clear();
    m_current = nullptr;
    m_edgePool->Reset();
    m_eventPool->Reset();
    m_edges.clear();
    m_active.clear();
    m_events.clear();
    m_eventHead = 0;
}

float TFShadowPolygon::GetSurfaceHeight(const TFConeSurface& surface, float x, float y) const
{
    return surface.obstacle ? surface.obstacle->GetTopAt(x, y) : 0.0f;
}

float TFShadowPolygon::GetEyeHeight(const TFConeSurface& surface) const
{
    if (!surface.obstacle)
        return m_eye.z;
    const VXGeoPlane3D& top = surface.obstacle->topPlane;
    return static_cast<float>((m_eye - top.p0).Dot(top.GetNormal()));
}

float TFShadowPolygon::GetSurfaceRadius(const TFConeSurface& surface) const
{
    const float h = GetEyeHeight(surface);
    const float range = m_range;
    float r = 0.0f;
    if (!m_heightProportional)
    {
        // The view volume: an ellipsoid around the eye, range wide and 0.35 range high. At its
        // very top the radicand can round below 0: that is no circle at all.
        // At the top of the ellipsoid (h = 0.35 range) it has shrunk to nothing.
        const float radicand = range * range - h * h * kConeFlattening;
        const bool within = (!surface.obstacle || -0.35f * range < h) && h < 0.35f * range;
        r = within && radicand > 0.0f ? std::sqrt(radicand) : 0.0f;
    }
    else if (surface.obstacle ? (0.0f < h && h < range) : h <= range)
        r = 0.8f * h;
    // A negative height gives no circle either.
    return r > 0.0f ? r : 0.0f;
}

float TFShadowPolygon::GetLitRadius(float radius, const TFConeSurface& surface)
{
    VXGeoPoint2D q = m_apex + m_axis * (radius * 0.5f);
    q.y -= GetSurfaceHeight(surface, q.x, q.y);
    const VXGeoBoundingBox2D search =
        VXGeoBoundingBox2D(q.x - 400.0f, q.y - 400.0f, q.x + 400.0f, q.y + 400.0f).GetIntersection(m_mapBox);
    if (!search.IsValid() || !m_grid)
        return radius;
    TFIndexedList<TFSector*> lights;
    const u16 layer = surface.obstacle ? surface.obstacle->layer : 0;
    m_grid->CollectSectorsInBox(lights, layer, search, TF_SECTOR_DARK);
    if (lights.IsEmpty())
        return radius;
    VXGeoPoint2D samples[3] = {q, m_apex + m_left * (radius * 0.5f), m_apex + m_right * (radius * 0.5f)};
    for (u32 i = 1; i < 3; ++i)
        samples[i].y -= GetSurfaceHeight(surface, samples[i].x, samples[i].y);
    float factor = 0.5f;
    for (TFSector* sector : lights)
    {
        auto* light = dynamic_cast<TFSectorDark*>(sector);
        if (!light)
            continue;
        if (m_viewer && !m_grid->IsLineOfSightFree(m_eye, light->centre3D, 2))
            continue;
        for (const VXGeoPoint2D& s : samples)
        {
            const float d = std::hypot(s.x - light->centre.x, s.y - light->centre.y);
            const float f = d < 10.0f ? 1.0f : d <= 110.0f ? 1.05f - 0.005f * d : 0.5f;
            factor = std::max(factor, f);
        }
    }
    factor = std::clamp(factor, 0.5f, 1.0f);
    const float k = 2.0f * factor - 1.0f;
    return (1.0f - k) * radius + k * 400.0f;
}

void TFShadowPolygon::BuildSurfaces()
{
    m_visibleBox.Invalidate();
    // 2. The ground.
    if (m_coneBox.Intersects(m_viewBox))
    {
        auto surface = std::make_unique<TFConeSurface>();
        float r = GetSurfaceRadius(*surface);
        if (r > 0.0f)
        {
            surface->radius = r;
            surface->litRadius = m_fogOrNight ? GetLitRadius(r, *surface) : r;
            r = surface->litRadius;
            surface->polygon.AddVertex(m_apex);
            for (const VXGeoVector2D& d : m_fan)
                surface->polygon.AddVertex(m_apex + d * r);
            m_viewBox.ClipPolygon(surface->polygon, surface->clipped);
            if (surface->clipped.GetCount() > 0)
            {
                surface->visibleBox = ConePolygonBox(surface->clipped);
                surface->workingBox = surface->visibleBox;
                surface->workingBox.AddPoint(m_apex);
                surface->screenBox = surface->visibleBox - VXGeoVector2D(m_viewBox.min.x, m_viewBox.min.y);
                m_visibleBox = surface->visibleBox;
                m_surfaces.push_back(std::move(surface));
            }
        }
    }
    // 3. Floors that the cone paints on.
    AddFloorSurfaces();
    // 4. Lower layers first; equal layers keep their order, the ground stays first.
    std::stable_sort(m_surfaces.begin(), m_surfaces.end(), [](const auto& a, const auto& b) {
        const u16 la = a->obstacle ? a->obstacle->layer : 0, lb = b->obstacle ? b->obstacle->layer : 0;
        return la < lb;
    });
}

void TFShadowPolygon::AddFloorSurfaces()
{
    if (!m_grid)
        return;
    TFIndexedList<TFSightObstacle*> floors;
    m_grid->CollectSightObstaclesInBox(floors, 0, m_coneBox, TF_SIGHT_FLOOR | TF_SIGHT_PAINTED);
    for (TFSightObstacle* floor : floors)
    {
        auto surface = std::make_unique<TFConeSurface>();
        surface->obstacle = floor;
        surface->workingBox = floor->groundBox.GetIntersection(m_coneBox);
        if (!surface->workingBox.IsValid() || !IsBoxInCone(surface->workingBox))
            continue;
        surface->workingBox.AddPoint(m_apex);
        surface->visibleBox = m_viewBox.GetIntersection(floor->mapBox);
        if (!surface->visibleBox.IsValid())
            continue;
        float r = GetSurfaceRadius(*surface);
        if (r <= 0.0f)
            continue;
        surface->radius = r;
        surface->litRadius = m_fogOrNight ? GetLitRadius(r, *surface) : r;
        r = surface->litRadius;
        surface->polygon.AddVertex(VXGeoPoint2D(m_apex.x, m_apex.y - floor->GetTopAt(m_apex.x, m_apex.y)));
        for (const VXGeoVector2D& d : m_fan)
        {
            VXGeoPoint2D p = m_apex + d * r;
            p.y -= floor->GetTopAt(p.x, p.y);
            surface->polygon.AddVertex(p);
        }
        const VXGeoBoundingBox2D clip = ConePolygonBox(surface->polygon).GetIntersection(surface->visibleBox);
        if (!clip.IsValid())
            continue;
        clip.ClipPolygon(surface->polygon, surface->clipped);
        if (surface->clipped.GetCount() == 0)
            continue;
        surface->visibleBox = ConePolygonBox(surface->clipped);
        surface->screenBox = surface->visibleBox - VXGeoVector2D(m_viewBox.min.x, m_viewBox.min.y);
        if (m_visibleBox.IsValid())
            m_visibleBox.AddBox(surface->visibleBox);
        else
            m_visibleBox = surface->visibleBox;
        m_surfaces.push_back(std::move(surface));
    }
}

bool TFShadowPolygon::IsBoxInCone(const VXGeoBoundingBox2D& box) const
{
    auto cross = [this](const VXGeoVector2D& e, float x, float y) {
        return static_cast<double>(e.x) * (static_cast<double>(y) - m_apex.y) -
               static_cast<double>(e.y) * (static_cast<double>(x) - m_apex.x);
    };
    const float x1 = box.min.x, y1 = box.min.y, x2 = box.max.x, y2 = box.max.y;
    // The corner of the box that lies furthest inside each edge.
    const VXGeoVector2D& l = m_left;
    const float lx = l.x > 0.0f ? (l.y > 0.0f ? x1 : x2) : (l.y > 0.0f ? x1 : x2);
    const float ly = l.x > 0.0f ? y2 : y1;
    if (cross(l, lx, ly) < 0.0)
        return false;
    const VXGeoVector2D& r = m_right;
    const float rx = r.x > 0.0f ? (r.y > 0.0f ? x2 : x1) : (r.y > 0.0f ? x2 : x1);
    const float ry = r.x > 0.0f ? y1 : y2;
    return cross(r, rx, ry) <= 0.0;
}

bool TFShadowPolygon::PrepareGroundCopy()
{
    // The writers read the background itself, unless effects lying flat on the ground are in
    // view: those are drawn into a copy of the view's part of the background, so that the
    // background keeps no trace of an animated effect's earlier frames.
    m_sourceId = m_background;
    m_sourceX = m_viewX;
    m_sourceY = m_viewY;
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine || !m_draw || !m_visibleBox.IsValid() || m_background == VXSURFACE_INVALID)
        return false;
    const VXGeoBoundingBox2D seen = m_visibleBox.GetIntersection(m_viewBox);
    if (!seen.IsValid())
        return false;
    const VXGeoBoundingBox2D box(std::floor(seen.min.x), std::floor(seen.min.y), std::floor(seen.max.x) + 1.0f,
                                 std::floor(seen.max.y) + 1.0f);
    if (!engine->HasGroundEffects(box))
        return false;
    const u16 width = static_cast<u16>(box.max.x - box.min.x), height = static_cast<u16>(box.max.y - box.min.y);
    if (m_groundCopy.Get() == VXSURFACE_INVALID || m_groundCopyWidth < width || m_groundCopyHeight < height)
    {
        static_cast<void>(m_groundCopy.Reset()); // the old copy goes before the larger one is made
        m_groundCopyWidth = std::max(m_groundCopyWidth, width);
        m_groundCopyHeight = std::max(m_groundCopyHeight, height);
        m_groundCopy =
            VXOwnedSurface::Create(m_draw, m_groundCopyWidth, m_groundCopyHeight, VXSURFACE_SYSTEMMEMORY);
        if (m_groundCopy.Get() == VXSURFACE_INVALID)
        {
            m_groundCopyWidth = m_groundCopyHeight = 0;
            return false;
        }
    }
    const VXGeoBoundingBox2D copyBox(0.0f, 0.0f, width, height);
    if (!m_draw->Blit(m_background, &box, m_groundCopy.Get(), &copyBox, 0))
        return false;
    engine->PaintGroundEffects(m_groundCopy.Get(), box);
    m_sourceId = m_groundCopy.Get();
    m_sourceX = m_viewX - static_cast<i32>(box.min.x);
    m_sourceY = m_viewY - static_cast<i32>(box.min.y);
    return true;
}
