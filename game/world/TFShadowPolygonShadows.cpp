// Shadows of sight-blocking obstacles in the view cone: the silhouette chains of each wall as
// seen from the eye, clipped against each surface, projected from the eye onto it and handed to
// the rasteriser as shadow edges of class 0 (hidden at the surface) or 1 (hidden 40 above it).

#include "game/world/TFShadowPolygon.h"

#include "game/world/TFFastFindGrid.h"
#include "game/world/TFSightObstacle.h"

#include <algorithm>
#include <cmath>

namespace
{

// Heights of a wall's shadow pass: the class-1 pass looks at the height 40 above the surface.
constexpr float kShadowUpperLevel = 40.0f;
// Projected points further than this beside the apex are far: their edges leave the surface.
constexpr float kShadowFar = 10000.0f;

VXGeoVector3D ShadowVertex(const TFSightObstacle& o, u32 i, bool top)
{
    const TFSightPoint& p = o.points[i];
    return VXGeoVector3D(p.x, p.y, top ? p.top : p.bottom);
}

// The turn of edge k (from vertex k-1 to vertex k) seen from the apex.
double ShadowTurn(const TFSightObstacle& o, u32 k, const VXGeoPoint2D& apex)
{
    const u32 n = static_cast<u32>(o.points.size());
    const TFSightPoint& a = o.points[k == 0 ? n - 1 : k - 1];
    const TFSightPoint& b = o.points[k];
    const double ex = static_cast<double>(b.x) - a.x, ey = static_cast<double>(b.y) - a.y;
    const double px = static_cast<double>(b.x) - apex.x, py = static_cast<double>(b.y) - apex.y;
    // The cross product of the edge and the line from the apex to its end vertex; the casts come
    // before the subtractions so large coordinates keep their precision. For an edge from (0,0) to
    // (10,0), an apex at (5,-10) gives 10*10 = 100, turned toward it, and one at (5,10) gives
    // -100, turned away. Zero means the edge points straight at the apex.
    return ex * py - ey * px;
}

} // namespace

void TFShadowPolygon::CollectWalls()
{
    if (!m_grid)
        return;
    TFIndexedList<TFSightObstacle*> found;
    m_grid->CollectSightObstaclesInBox(found, 0, m_coneBox, TF_SIGHT_BLOCK2);
    for (TFSightObstacle* o : found)
    {
        const u32 n = static_cast<u32>(o->points.size());
        if (n < 3 || !IsBoxInCone(o->groundBox))
            continue;
        auto wall = std::make_unique<TFConeWall>();
        wall->obstacle = o;
        // The eye against the plane through the last two vertices and the first, normal upwards.
        auto eyeAbove = [&](bool top) {
            // A wall's top and bottom may slope, so the eye is tested against a plane and not a
            // height. With a level top at 50 and the eye at 120, b - m_eye has z -70, the dot with
            // an upward normal is negative, and the eye is above. The flip on normal.z makes the
            // answer independent of the outline's winding.
            const VXGeoVector3D a = ShadowVertex(*o, n - 2, top), b = ShadowVertex(*o, n - 1, top),
                                c = ShadowVertex(*o, 0, top);
            const VXGeoVector3D normal = (a - b).CrossProduct(c - b);
            const bool above = (b - m_eye).Dot(normal) < 0.0;
            return normal.z < 0.0f ? !above : above;
        };
        wall->aboveTop = eyeAbove(true) ? 1 : 0;
        // A grounded wall keeps 0 here even with the eye high above it, so seen from over its top
        // it gets the single mixed chain in BuildSilhouettes and not the runs used for raised
        // obstacles.
        wall->aboveBottom = !o->grounded && eyeAbove(false) ? 1 : 0;
        // This flag and the next are early filters for AddShadowEdges: this one admits the passes
        // that look down on a level, topNearEye those where the eye is not above the level 40 up.
        wall->bottomBelowEye = o->grounded || o->box3D.minZ < m_eye.z || o->GetBottomAt(m_eye.x, m_eye.y) < m_eye.z;
        wall->topNearEye = o->box3D.maxZ + kShadowUpperLevel > m_eye.z ||
                           o->GetTopAt(m_eye.x, m_eye.y) + kShadowUpperLevel > m_eye.z;
        m_walls.push_back(std::move(wall));
    }
}

// Needs the walls from CollectWalls. Each wall's chains are rebuilt from nothing, so
// DropChainsOutsideCone has to run after this and before AddShadowEdges, or the dropped chains
// come back.
void TFShadowPolygon::BuildSilhouettes()
{
    for (const std::unique_ptr<TFConeWall>& wall : m_walls)
        BuildSilhouettes(*wall);
}

void TFShadowPolygon::BuildSilhouettes(TFConeWall& wall) const
{
    wall.chains.clear();
    const TFSightObstacle& o = *wall.obstacle;
    const u32 n = static_cast<u32>(o.points.size());
    if (n < 3)
        return;
    std::vector<double> turns(n);
    for (u32 k = 0; k < n; ++k)
        turns[k] = ShadowTurn(o, k, m_apex);
    auto entry = [](u32 vertex, bool top) { return TFSilhouetteChain::Entry{static_cast<u16>(vertex), u8(top ? 1 : 0)}; };

    if (wall.aboveTop == wall.aboveBottom)
    {
        // Looking down on a raised obstacle (both set), the faces turned away from the apex
        // outline it; from below its top (neither set), those turned toward it.
        const bool fromAbove = wall.aboveTop != 0;
        // An edge in line with the apex (turn 0) joins a run only when it is edge 0, the closing
        // edge from the last vertex to the first; any other one ends the run.
        auto inRun = [&](u32 k) {
            if (fromAbove)
                return k == 0 ? turns[k] <= 0.0 : turns[k] < 0.0;
            return k == 0 ? turns[k] >= 0.0 : turns[k] > 0.0;
        };
        // Starting after an edge outside every run keeps a run that crosses index 0 in one piece.
        // With four edges and the run 3, 0, the start is edge 1, the walk goes 2, 3, 0, 1, and the
        // run comes out as vertices 2, 3, 0.
        u32 start = n;
        for (u32 k = 0; k < n && start == n; ++k)
            if (!inRun(k))
                start = k;
        if (start == n)
            return; // every edge: no silhouette
        // Runs in cyclic order, beginning after an edge outside every run.
        u32 k = (start + 1) % n;
        for (u32 seen = 0; seen < n;)
        {
            if (!inRun(k))
            {
                k = (k + 1) % n;
                ++seen;
                continue;
            }
            // The run opens with the vertex its first edge comes from, so m edges give m + 1
            // vertices.
            std::vector<u32> vertices{k == 0 ? n - 1 : k - 1};
            while (seen < n && inRun(k))
            {
                vertices.push_back(k);
                k = (k + 1) % n;
                ++seen;
            }
            // The chain is a closed loop round the faces of the run: back along one height, then
            // forward along the other. Seen from above, vertices 2, 3, 0 give 0, 3, 2 at the
            // bottom, then 2, 3, 0 at the top.
            TFSilhouetteChain chain;
            for (auto it = vertices.rbegin(); it != vertices.rend(); ++it)
                chain.entries.push_back(entry(*it, !fromAbove));
            for (u32 v : vertices)
                chain.entries.push_back(entry(v, fromAbove));
            wall.chains.push_back(std::move(chain));
        }
        return;
    }
    // Over one plane and under the other: one chain round the whole outline, at the bottom where
    // an edge turns toward the apex and at the top where it turns away (mirrored when only the
    // bottom plane lies below the eye, and built backwards).
    const bool overTop = wall.aboveTop != 0;
    TFSilhouetteChain chain;
    auto add = [&](u32 vertex, bool top) {
        if (overTop)
            chain.entries.push_back(entry(vertex, top));
        else
            chain.entries.insert(chain.entries.begin(), entry(vertex, !top));
    };
    // Edge 0 sets the starting state and is itself handled last (i == n), so every edge is
    // compared with the one before it, also across the end of the list.
    bool previousPositive = turns[0] > 0.0;
    for (u32 i = 1; i <= n; ++i)
    {
        const u32 k = i % n;
        const u32 from = k == 0 ? n - 1 : k - 1;
        const bool positive = turns[k] > 0.0;
        // Where the turn changes sign the shared vertex is entered at both heights, which gives
        // the chain its upright edge there. With four vertices and only edge 1 positive, the eye
        // over the top gives 0 and 1 at the bottom, then 1, 2, 3, 0 at the top; the step from the
        // last entry back to the first is the other upright.
        if (positive)
        {
            if (!previousPositive)
                add(from, false);
            add(k, false);
        }
        else
        {
            if (previousPositive)
                add(from, true);
            add(k, true);
        }
        previousPositive = positive;
    }
    wall.chains.push_back(std::move(chain));
}

void TFShadowPolygon::DropChainsOutsideCone()
{
    for (const std::unique_ptr<TFConeWall>& wall : m_walls)
    {
        auto& chains = wall->chains;
        chains.erase(std::remove_if(chains.begin(), chains.end(),
                                    [&](const TFSilhouetteChain& c) { return !IsChainInCone(*wall->obstacle, c); }),
                     chains.end());
    }
}

// The two borders may be met by different vertices, so a chain that spans the cone with no vertex
// inside it is kept. With left (-1,-1) and right (1,-1), the offset (5,-1) passes only the left
// test and (-5,-1) only the right; together they keep the chain. A vertex exactly on a border does
// not count for it.
bool TFShadowPolygon::IsChainInCone(const TFSightObstacle& obstacle, const TFSilhouetteChain& chain) const
{
    bool insideLeft = false, insideRight = false;
    for (const TFSilhouetteChain::Entry& e : chain.entries)
    {
        if (e.vertex >= obstacle.points.size())
            continue;
        const TFSightPoint& p = obstacle.points[e.vertex];
        const double px = static_cast<double>(p.x) - m_apex.x, py = static_cast<double>(p.y) - m_apex.y;
        insideLeft = insideLeft || m_left.x * py - m_left.y * px > 0.0;
        insideRight = insideRight || m_right.x * py - m_right.y * px < 0.0;
        if (insideLeft && insideRight)
            return true;
    }
    return false;
}

VXGeoPoint2D TFShadowPolygon::ToView(const VXGeoPoint2D& p) const
{
    const float height = m_current ? GetSurfaceHeight(*m_current, p.x, p.y) : 0.0f;
    // Height moves a point up the screen: y 500 on a surface 30 high, with the view box starting
    // at 100, becomes 370. Without a current surface the height is taken as 0.
    return VXGeoPoint2D(p.x - m_viewBox.min.x, p.y - height - m_viewBox.min.y);
}

// h is the eye's height over the current surface. At h = 100 both classes look down, class 1 with
// 60 left above its level; at h = 30 class 1 has -10 and looks up from under its level, so it uses
// the wall parts below that level. At h of 0 or less class 0 is left out altogether.
void TFShadowPolygon::AddShadowEdges(float h)
{
    if (!m_current)
        return;
    const TFConeSurface& surface = *m_current;
    auto reachesAbove = [&](const TFSightObstacle& o) {
        for (const TFSightPoint& p : o.points)
            if (p.top >= GetSurfaceHeight(surface, p.x, p.y) + kShadowUpperLevel)
                return true;
        return false;
    };
    auto startsBelow = [&](const TFSightObstacle& o) {
        for (const TFSightPoint& p : o.points)
            if (p.bottom <= GetSurfaceHeight(surface, p.x, p.y) + kShadowUpperLevel)
                return true;
        return false;
    };
    if (h > 0.0f)
    {
        for (const std::unique_ptr<TFConeWall>& w : m_walls)
        {
            TFConeWall& wall = *w;
            // A floor casts no shadow on itself.
            if (surface.obstacle && wall.obstacle == surface.obstacle)
                continue;
            if (wall.bottomBelowEye)
            {
                ClipChains(wall, 0.0f, false);
                AddShadow(wall, 0, h, false);
            }
            const float upper = h - kShadowUpperLevel;
            // The outlines are scratch space shared by both passes of a wall, so the class-0 ones
            // must be gone before class 1 is drawn.
            wall.outlines.clear();
            if (upper > 0.0f)
            {
                if (wall.bottomBelowEye && reachesAbove(*wall.obstacle))
                {
                    ClipChains(wall, kShadowUpperLevel, false);
                    AddShadow(wall, 1, upper, false);
                }
            }
            else if (wall.topNearEye && startsBelow(*wall.obstacle))
            {
                ClipChains(wall, kShadowUpperLevel, true);
                AddShadow(wall, 1, upper, true);
            }
        }
        return;
    }
    const float upper = h - kShadowUpperLevel;
    for (const std::unique_ptr<TFConeWall>& w : m_walls)
        if (w->topNearEye && startsBelow(*w->obstacle))
        {
            ClipChains(*w, kShadowUpperLevel, true);
            AddShadow(*w, 1, upper, true);
        }
}

// Turns the chains into outlines whose z is measured from the level, as Project expects, and keeps
// only the part on one side of it. Each chain is treated as a closed loop, and one with nothing on
// the kept side leaves no outline.
void TFShadowPolygon::ClipChains(TFConeWall& wall, float level, bool below)
{
    wall.outlines.clear();
    if (!m_current)
        return;
    const TFConeSurface& surface = *m_current;
    const TFSightObstacle& o = *wall.obstacle;
    // On the ground at level 0 the points are taken as they are.
    const bool whole = !surface.obstacle && level == 0.0f && !below;
    for (const TFSilhouetteChain& chain : wall.chains)
    {
        std::vector<VXGeoVector3D> points;
        points.reserve(chain.entries.size());
        for (const TFSilhouetteChain::Entry& e : chain.entries)
        {
            if (e.vertex >= o.points.size())
                continue;
            VXGeoVector3D v = ShadowVertex(o, e.vertex, e.top != 0);
            // The surface height is taken under each vertex, so a sloping surface clips a wall
            // along its own slope.
            v.z -= GetSurfaceHeight(surface, v.x, v.y) + level;
            points.push_back(v);
        }
        TFShadowOutline outline;
        if (whole)
            outline.points = std::move(points);
        else
        {
            // A point exactly on the level belongs to the upper side only.
            auto kept = [below](const VXGeoVector3D& v) { return below ? v.z < 0.0f : v.z >= 0.0f; };
            const size_t n = points.size();
            for (size_t i = 0; i < n; ++i)
            {
                const VXGeoVector3D& p = points[i == 0 ? n - 1 : i - 1];
                const VXGeoVector3D& q = points[i];
                if (kept(p) != kept(q))
                {
                    // Where the chain passes the level, linearly between the two points (on a
                    // vertex's upright edge when both are the same vertex).
                    const float t = p.z / (p.z - q.z);
                    outline.points.emplace_back(p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), 0.0f);
                }
                if (kept(q))
                    outline.points.push_back(q);
            }
        }
        if (!outline.points.empty())
            wall.outlines.push_back(std::move(outline));
    }
}

// Gives the place where the ray from the eye through the point meets the level, and a kind telling
// AddShadow whether that place can be used as it stands. The order of the tests matters: the
// eye-level test must come before the division.
TFShadowPolygon::Projection TFShadowPolygon::Project(const VXGeoVector3D& point, float h, bool belowEye,
                                                     VXGeoPoint2D& out) const
{
    const float z = point.z;
    out = VXGeoPoint2D(point.x, point.y);
    if (z == 0.0f)
        return ProjectNormal;
    // Near the eye's height the ray runs almost level and the divisor nears zero. out keeps the
    // unprojected point, and AddShadow takes only a direction from the apex.
    if (std::fabs(z - h) < 0.5f)
        return ProjectEyeLevel;
    // Points on the side away from the eye stay in place; they occur because ground outlines at
    // level 0 are not clipped.
    if (belowEye ? z > 0.0f : z < 0.0f)
        return ProjectNormal;
    // With h = 100, a point at z 50 gives f = 2 and lands twice as far from the apex. At z 150 f
    // is -2: the result is mirrored through the apex, which is the ProjectBehind case.
    const double f = static_cast<double>(h) / (static_cast<double>(h) - z);
    out = VXGeoPoint2D(static_cast<float>(m_apex.x + (static_cast<double>(point.x) - m_apex.x) * f),
                       static_cast<float>(m_apex.y + (static_cast<double>(point.y) - m_apex.y) * f));
    if (belowEye ? z < h : z > h)
        return ProjectBehind;
    // Only the sideways distance is tested; a point far off in y still counts as normal.
    if (!(out.x <= m_apex.x + kShadowFar && out.x >= m_apex.x - kShadowFar))
        return ProjectFar;
    return ProjectNormal;
}

// Follows a ray from the surface to a point well outside it and reports the side it left by. The
// result is still in world coordinates, so callers pass it through ToView.
VXGeoPoint2D TFShadowPolygon::RayExit(const VXGeoPoint2D& start, const VXGeoVector2D& d, u8& side) const
{
    const VXGeoBoundingBox2D& work = m_current ? m_current->workingBox : m_viewBox;
    if (d.x == 0.0f)
    {
        // A vertical ray leaves through the top or the bottom, wherever it lies beside the box.
        side = d.y <= 0.0f ? SideTop : SideBottom;
        return VXGeoPoint2D(start.x, side == SideTop ? work.min.y - 100.0f : work.max.y + 100.0f);
    }
    side = d.x > 0.0f ? SideRight : SideLeft;
    // With the apex at x 500, a ray from (700,300) along (2,1) ends at x 10500 and y 300 + 9800 /
    // 2 = 5200.
    const double x = static_cast<double>(m_apex.x) + (side == SideRight ? kShadowFar : -kShadowFar);
    const double y = start.y + static_cast<double>(d.y) * (x - start.x) / d.x;
    return VXGeoPoint2D(static_cast<float>(x), static_cast<float>(y));
}

// Closes the gap between leaving and re-entering the surface, so that the counts along a row still
// balance. Clockwise means the top from left to right, the right side down, the bottom from right
// to left and the left side up.
void TFShadowPolygon::BorderWalk(const VXGeoPoint2D& p, u8 pSide, const VXGeoPoint2D& q, u8 qSide, u8 cls)
{
    if (!m_current)
        return;
    // Clockwise on the screen from the exit to the entry; only the pieces along the top border
    // change a count (the sides are upright, the bottom lies below every drawn row).
    const VXGeoPoint2D tl(m_current->screenBox.min.x, m_current->screenBox.min.y);
    const VXGeoPoint2D tr(m_current->screenBox.max.x, m_current->screenBox.min.y);
    auto across = [&]() { AddEdge(tl, tr, cls); };
    if (pSide == SideTop && qSide == SideTop)
    {
        if (q.x + 0.001f >= p.x)
            AddEdge(p, q, cls);
        else
        {
            // The entry lies left of the exit, so the walk goes all the way round and covers the
            // top in two pieces.
            AddEdge(p, tr, cls);
            AddEdge(tl, q, cls);
        }
    }
    else if (pSide == SideTop)
        AddEdge(p, tr, cls);
    else if (qSide == SideTop)
        AddEdge(tl, q, cls);
    else if (pSide == SideRight && qSide == SideRight)
    {
        // Leaving at y 200 and entering at y 400 just goes down the side; the reverse goes all the
        // way round and crosses the whole top. The 0.001 here and below keeps rounding between
        // nearly equal points from adding a full top edge.
        if (!(p.y - 0.001f <= q.y))
            across();
    }
    else if (pSide == SideBottom && qSide == SideBottom)
    {
        if (p.x + 0.001f < q.x)
            across();
    }
    else if (pSide == SideLeft && qSide == SideLeft)
    {
        if (p.y + 0.001f < q.y)
            across();
    }
    else if ((pSide == SideBottom && qSide == SideRight) || (pSide == SideLeft && qSide == SideRight) ||
             (pSide == SideLeft && qSide == SideBottom))
        across();
}

// Expects the outlines that ClipChains made for the same level and side, with h measured from that
// level. Edges keep the outline's direction, and edges between two unusable points are skipped,
// their place being taken by the border walk.
void TFShadowPolygon::AddShadow(TFConeWall& wall, u8 cls, float h, bool belowEye)
{
    if (!m_current)
        return;
    std::vector<VXGeoPoint2D> projected;
    std::vector<Projection> kinds;
    for (const TFShadowOutline& outline : wall.outlines)
    {
        const size_t n = outline.points.size();
        if (n == 0)
            continue;
        VXGeoBoundingBox2D box;
        for (const VXGeoVector3D& p : outline.points)
            box.AddPoint(VXGeoPoint2D(p.x, p.y));
        // The test uses the wall's own footprint, before projection, not the area of its shadow.
        if (!box.Intersects(m_current->workingBox))
            continue;
        projected.resize(n);
        kinds.resize(n);
        for (size_t i = 0; i < n; ++i)
            kinds[i] = Project(outline.points[i], h, belowEye, projected[i]);
        // exit is the latest point where the outline left the surface without having returned.
        // entry holds a return met before any exit, which happens when the loop begins off the
        // surface; its exit turns up only later.
        bool exitOpen = false, haveEntry = false;
        VXGeoPoint2D exit, entry;
        u8 exitSide = 0, entrySide = 0;
        for (size_t i = 0; i < n; ++i)
        {
            const size_t pi = i == 0 ? n - 1 : i - 1;
            const Projection pk = kinds[pi], qk = kinds[i];
            const VXGeoPoint2D& pp = projected[pi];
            const VXGeoPoint2D& qp = projected[i];
            const VXGeoPoint2D apexToP(outline.points[pi].x - m_apex.x, outline.points[pi].y - m_apex.y);
            const VXGeoPoint2D apexToQ(outline.points[i].x - m_apex.x, outline.points[i].y - m_apex.y);
            if (pk == ProjectNormal && qk == ProjectNormal)
                AddEdge(ToView(pp), ToView(qp), cls);
            else if (pk == ProjectNormal)
            {
                // A far point is aimed at directly. A point behind the eye was mirrored through
                // the apex, so the ray runs the opposite way, and an eye-level point gives the
                // direction from the apex through itself.
                const VXGeoVector2D d = qk == ProjectFar      ? VXGeoVector2D(pp, qp)
                                        : qk == ProjectBehind ? VXGeoVector2D(qp, pp)
                                                              : VXGeoVector2D(apexToQ.x, apexToQ.y);
                u8 side = 0;
                const VXGeoPoint2D x = ToView(RayExit(pp, d, side));
                AddEdge(ToView(pp), x, cls);
                exit = x;
                exitSide = side;
                exitOpen = true;
            }
            else if (qk == ProjectNormal)
            {
                const VXGeoVector2D d = pk == ProjectFar      ? VXGeoVector2D(qp, pp)
                                        : pk == ProjectBehind ? VXGeoVector2D(pp, qp)
                                                              : VXGeoVector2D(apexToP.x, apexToP.y);
                u8 side = 0;
                const VXGeoPoint2D y = ToView(RayExit(qp, d, side));
                if (exitOpen)
                {
                    BorderWalk(exit, exitSide, y, side, cls);
                    exitOpen = false;
                }
                else if (!haveEntry)
                {
                    entry = y;
                    entrySide = side;
                    haveEntry = true;
                }
                AddEdge(y, ToView(qp), cls);
            }
        }
        // Joins the last exit to the entry stored at the start. For the kinds far, normal, normal,
        // far, step 1 stores the entry, step 3 opens the exit, and only this walk closes the
        // outline.
        if (kinds[n - 1] != ProjectNormal && exitOpen && haveEntry)
            BorderWalk(exit, exitSide, entry, entrySide, cls);
    }
}
