/*
 * Recomputes a route for one body class from the pathfinder's own nodes, portals and wall tests.
 * Find gathers the nodes of one layer and area, seeds those the body can reach from the start, and
 * expands through portals until a node can reach the goal. It then follows the parent portals
 * back, lets Corners choose the points at each node, and drops points that a free corridor skips.
 * Find sets the layer, class, half sizes and state table that the private helpers read, so they
 * have meaning only during a Find.
 */
#pragma once

// The path search in its plain form, step by step, held against TFPathFinder::FindPath: the
// same seeding, open-list order (lowest f first, of equal f the newest), goal test, expansion,
// walk back over the corners and straightening, with every test done the slow and obvious way
// (corridors over every cell of their box, each node's corners chosen from every rotation tried)
// and the search fields kept in a table of its own, so that every node the search meets starts
// afresh. It reads the layer, area and class of the
// pathfinder's last search: call it right after FindPath with the same arguments.

#include "game/world/TFFastFindGrid.h"
#include "game/world/TFLine.h"
#include "game/world/TFPathFinder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace path_reference
{

struct Outcome
{
    bool found = false;
    // Runs from start to goal with both included, except for the direct path of an extracted
    // search, which holds the goal alone. Empty when nothing was found.
    std::vector<VXGeoPoint2D> points;
    // Every node seeded from the start with its distance, in seeding order, and the node the
    // goal was reached from (null without a path).
    std::vector<std::pair<TFPathNode*, float>> seeds;
    TFPathNode* accepted = nullptr;
};

// Holds references, so the pathfinder and the grid must outlive it.
class ReferenceSearch
{
public:
    ReferenceSearch(TFPathFinder& paths, TFFastFindGrid& grid) : m_paths(paths), m_grid(grid) {}

    // With `extracted` set, a free straight line to the goal answers at once, without any node,
    // seed or accepted node.
    Outcome Find(u16 layer, u16 startSectorId, u16 cls, const VXGeoPoint2D& start, const VXGeoPoint2D& goal,
                 bool extracted = false)
    {
        Outcome out;
        m_state.clear();
        m_layer = layer;
        m_class = cls;
        u16 area = 0;
        // The order matters: the layer is checked before GetAreaCount uses it, and the area is
        // compared only once FindArea has supplied it. Non-finite points are turned away before
        // they reach the cell conversion.
        const bool finite = std::isfinite(start.x) && std::isfinite(start.y) && std::isfinite(goal.x) &&
                            std::isfinite(goal.y);
        if (!finite || layer >= m_paths.GetLayerCount() || cls >= m_paths.GetClassCount() ||
            !m_paths.FindArea(startSectorId, area) || area >= m_paths.GetAreaCount(layer))
            return out;
        m_w = m_paths.GetClassHalfSize(cls).x;
        m_h = m_paths.GetClassHalfSize(cls).y;
        std::vector<TFPathNode*> nodes;
        // The order of this list is the seeding order, and so also decides which of two seeds with
        // equal f counts as newer.
        for (TFPathNodeGroup& group : m_paths.GetGroups(layer, area))
            for (TFPathNode* n : group.active)
                nodes.push_back(n);

        if (!GoalBoxFree(goal))
            return out;
        if (extracted && m_paths.IsWallFree(start, goal) && m_paths.IsCorridorFreeInBox(start, goal))
        {
            out.found = true;
            out.points = {goal};
            return out;
        }

        // Limits seeds only; portals may still lead outside. A start of (0, 0) and a goal of (100,
        // 50) give a box from (-400, -400) to (500, 450).
        VXGeoBoundingBox2D seedBox(start);
        seedBox.AddPoint(goal);
        seedBox.min.x -= 400, seedBox.min.y -= 400, seedBox.max.x += 400, seedBox.max.y += 400;
        std::vector<Entry> open;
        u32 order = 0;
        auto push = [&](TFPathNode* n)
        {
            open.push_back({At(n).f, order++, n});
            std::push_heap(open.begin(), open.end(), After);
        };
        for (TFPathNode* n : nodes)
        {
            if (!n->GetQuadrants(cls) || !seedBox.Contains(n->position) || !Facing(*n, start) ||
                !m_paths.IsWallFree(start, n->position))
                continue;
            const u8 reach = Reachable(*n, start);
            if (!reach)
                continue;
            // A seed keeps a null parent, which ends the walk back, unless a cheaper way in
            // through a portal is found later; the walk then passes through it.
            State& s = At(n);
            s.startQuadrants = reach;
            s.g = Distance(start, n->position);
            s.h = Distance(n->position, goal);
            s.f = s.g + s.h;
            s.visited = true;
            out.seeds.emplace_back(n, s.g);
            push(n);
        }

        TFPathNode* goalNode = nullptr;
        u8 arrival = 0;
        while (!open.empty())
        {
            std::pop_heap(open.begin(), open.end(), After);
            TFPathNode* n = open.back().node;
            open.pop_back();
            State& s = At(n);
            const u8 c = n->GetQuadrants(cls);
            // 5 is 1 with 4 and 10 is 2 with 8, two quadrants opposite each other. Such a node
            // neither accepts the goal nor expands, though it can be seeded and reached.
            const bool pinch = c == 5 || c == 10;
            if (!pinch && m_paths.IsWallFree(goal, n->position))
            {
                arrival = Reachable(*n, goal);
                if (arrival && s.f < 2e10f)
                {
                    goalNode = n;
                    break;
                }
            }
            if (pinch)
                continue;
            for (TFPathPortal* p : n->openPortals)
            {
                if (!p->IsUsableBy(cls))
                    continue;
                State& d = At(p->destination);
                const float g = p->cost + s.g;
                // An improved node is pushed again and its older entry stays in the heap. Popping
                // that leftover reads the current state, so with g unchanged it improves no
                // neighbour.
                if (g < d.g && g < 2e10f)
                {
                    d.parent = p;
                    d.g = g;
                    // The distance to the goal does not change, so it is worked out only on the
                    // first visit.
                    if (!d.visited)
                        d.h = Distance(p->destination->position, goal);
                    d.f = g + d.h;
                    d.visited = true;
                    push(p->destination);
                }
            }
        }
        if (!goalNode)
            return out;

        out.accepted = goalNode;
        std::vector<VXGeoPoint2D> front{goal};
        u8 q = arrival;
        TFPathNode* n = goalNode;
        while (TFPathPortal* portal = At(n).parent)
        {
            // The parent portal leads into n, so its entry quadrants are where the path arrives at
            // n and its source quadrants are where it leaves the node before.
            TFPortalClassRecord* record = *portal->classRecords.GetAt(cls);
            const u8 e = Corners(*n, record->entryQuadrants, q, front);
            u8 next = 0;
            const i32 pairs =
                std::min(record->sourceQuadrants.GetCount(), record->destinationQuadrants.GetCount());
            // The two lists pair up by index. With destinations 1, 2 and sources 4, 8, an entry of
            // 2 gives 8; an entry of 0, when no rotation fitted, takes both and gives 12.
            for (i32 j = 0; j < pairs; ++j)
                if (e == 0 || *record->destinationQuadrants.GetAt(j) == e)
                    next |= *record->sourceQuadrants.GetAt(j);
            q = next;
            n = portal->source;
        }
        Corners(*n, At(n).startQuadrants, q, front);
        front.push_back(start);
        std::vector<VXGeoPoint2D> path(front.rbegin(), front.rend());
        // Start, one corner and goal stay as they are. In longer paths p0 is the last point kept,
        // p1 the one on trial and p2 the one after it.
        if (path.size() > 3)
        {
            VXGeoPoint2D p0 = path[0], p1 = path[1];
            for (size_t i = 2; i < path.size(); ++i)
            {
                const VXGeoPoint2D p2 = path[i];
                // Draws each end of the tested corridor inwards by 1/20000 of the span, 0.05 for a
                // length of 1000, so it stops short of the points themselves.
                const float dx = 0.00005f * (p2.x - p0.x), dy = 0.00005f * (p2.y - p0.y);
                if (m_paths.IsCorridorFreeInBox(VXGeoPoint2D(p0.x + dx, p0.y + dy),
                                                VXGeoPoint2D(p2.x - dx, p2.y - dy)))
                {
                    // Stepping i back cancels the loop's increment, as the later points have moved
                    // down one. For A B C D with A to C free, B goes and A to D is tried next.
                    // Start and goal are never erased.
                    path.erase(path.begin() + static_cast<std::ptrdiff_t>(i - 1));
                    --i;
                }
                else
                    p0 = p1;
                p1 = p2;
            }
        }
        out.found = true;
        out.points = std::move(path);
        return out;
    }

private:
    // The defaults mean "not reached": any g below 1e10 replaces them, and f is the sum of g and
    // h.
    struct State
    {
        bool visited = false;
        float g = 1e10f, h = 1e10f, f = 2e10f;
        TFPathPortal* parent = nullptr;
        u8 startQuadrants = 0;
    };
    // Keeps f as it was when pushed, so later changes to the node's state cannot disturb the heap
    // order.
    struct Entry
    {
        float f;
        u32 order;
        TFPathNode* node;
    };
    // The standard heap puts the greatest element in front, so "greater" here means "popped
    // later". With equal f, order 7 comes out before order 3.
    static bool After(const Entry& a, const Entry& b)
    {
        return a.f > b.f || (a.f == b.f && a.order < b.order);
    }
    static float Distance(const VXGeoPoint2D& a, const VXGeoPoint2D& b)
    {
        return std::hypot(b.x - a.x, b.y - a.y);
    }
    // Quadrants are single bits in the ring 1, 2, 4, 8 and back to 1; these steps expect exactly
    // one bit set.
    static u8 Clockwise(u8 q) { return q == 8 ? 1 : static_cast<u8>(q << 1); }
    static u8 CounterClockwise(u8 q) { return q == 1 ? 8 : static_cast<u8>(q >> 1); }
    static bool Single(u8 q) { return q != 0 && (q & (q - 1)) == 0; }

    // Creates a default state on first use. References into a std::map survive later insertions,
    // which Find needs when it holds the states of two nodes at once.
    State& At(TFPathNode* n) { return m_state[n]; }

    bool GoalBoxFree(const VXGeoPoint2D& goal) const
    {
        // One unit smaller than the body on every side: half size 10 at x = 100 covers 91 to 109,
        // so a wall exactly 10 away does not block the goal.
        const VXGeoBoundingBox2D box(goal.x - (m_w - 1), goal.y - (m_h - 1), goal.x + (m_w - 1),
                                     goal.y + (m_h - 1));
        const i32 x0 = TFFastFindGrid::CellCoordinate(box.min.x),
                  x1 = TFFastFindGrid::CellCoordinate(box.max.x);
        const i32 y0 = TFFastFindGrid::CellCoordinate(box.min.y),
                  y1 = TFFastFindGrid::CellCoordinate(box.max.y);
        // A box reaching outside the grid counts as blocked, which also keeps the cell index below
        // in range.
        if (x0 < 0 || y0 < 0 || x1 >= m_grid.GetWidth() || y1 >= m_grid.GetHeight())
            return false;
        // Layers follow each other in whole blocks of rows: in a 20 by 15 grid, layer 1, row 2,
        // column 3 is cell (15 + 2) * 20 + 3 = 343. Only enabled motion lines block.
        for (i32 cy = y0; cy <= y1; ++cy)
            for (i32 cx = x0; cx <= x1; ++cx)
                for (const TFLine* line :
                     m_grid
                         .GetCell((static_cast<u32>(m_layer) * m_grid.GetHeight() + cy) * m_grid.GetWidth() +
                                  cx)
                         ->lines)
                    if ((line->kind & TF_LINE_MOTION) && line->enabled &&
                        box.IntersectsSegment(line->segment))
                        return false;
        return true;
    }

    // True when any corner of the body's box at x has a positive cross product with either edge.
    // For an edge (1, 0) and an offset (5, 3) it is 3, so the node faces x; an offset lying
    // exactly on the edge's line gives 0 and does not count.
    bool Facing(const TFPathNode& n, const VXGeoPoint2D& x) const
    {
        const float sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
        for (int k = 0; k < 4; ++k)
        {
            const float cx = x.x + sx[k] * m_w - n.position.x, cy = x.y + sy[k] * m_h - n.position.y;
            if (n.edge1.x * cy - n.edge1.y * cx > 0 || n.edge2.x * cy - n.edge2.y * cx > 0)
                return true;
        }
        return false;
    }

    // Gives a mask of the node's usable quadrants whose corner is tangent as seen from x and has a
    // free corridor to it; 0 when there is none.
    u8 Reachable(const TFPathNode& n, const VXGeoPoint2D& x) const
    {
        u8 found = 0;
        for (u8 b = 1; b <= 8; b = static_cast<u8>(b << 1))
            if (n.GetQuadrants(m_class) & b)
            {
                const VXGeoPoint2D corner = m_paths.GetCorner(n, b);
                if (TFPathFinder::IsTangent(b, x, corner) && m_paths.IsCorridorFreeInBox(x, corner))
                    found |= b;
            }
        return found;
    }

    // The corners from the leaving quadrants q round to an entry quadrant, put before `front`'s
    // end (the path is built backwards); the entry quadrant reached, 0 for none. Every rotation is
    // tried: from each leaving quadrant, either way, over 0 to 3 steps that each land on a usable
    // quadrant. Of those that end on an entry quadrant the fewest steps win, then the lower leaving
    // quadrant, then counter-clockwise for a single leaving quadrant and clockwise for several.
    u8 Corners(const TFPathNode& n, u8 entry, u8 q, std::vector<VXGeoPoint2D>& front) const
    {
        const u8 usable = n.GetQuadrants(m_class);
        std::vector<u8> best;
        std::array<i32, 3> bestRank{};
        for (i32 bit = 0; bit < 4; ++bit)
        {
            const u8 from = static_cast<u8>(1 << bit);
            if (!(q & from))
                continue;
            for (const bool clockwise : {true, false})
            {
                std::vector<u8> walk{from};
                for (i32 steps = 0; steps <= 3; ++steps)
                {
                    if (steps > 0)
                    {
                        const u8 next = clockwise ? Clockwise(walk.back()) : CounterClockwise(walk.back());
                        // An unusable quadrant blocks this direction for good, since a walk cannot
                        // jump over it.
                        if (!(usable & next))
                            break;
                        walk.push_back(next);
                    }
                    if (!(entry & walk.back()))
                        continue;
                    const bool preferred = Single(q) ? !clockwise : clockwise;
                    // Arrays compare element by element, so steps outweigh the leaving quadrant
                    // and that outweighs the direction. With all four usable, q = 1 and entry = 4,
                    // both ways take two steps; q is single, so counter-clockwise wins with 1, 8,
                    // 4.
                    const std::array<i32, 3> rank{steps, bit, steps == 0 || preferred ? 0 : 1};
                    if (best.empty() || rank < bestRank)
                    {
                        best = walk;
                        bestRank = rank;
                    }
                }
            }
        }
        // The leaving corner goes in first and the entry corner last, matching the goal-to-start
        // order of `front`. Without a match nothing is added.
        for (const u8 k : best)
            front.push_back(m_paths.GetCorner(n, k));
        return best.empty() ? 0 : best.back();
    }

    TFPathFinder& m_paths;
    TFFastFindGrid& m_grid;
    std::map<TFPathNode*, State> m_state;
    u16 m_layer = 0, m_class = 0;
    float m_w = 0, m_h = 0;
};

} // namespace path_reference
