#pragma once

// Bakes the sector graph of a level (the pathfinder's half of 'STAT') from its motion areas.
// The free-space tests run on a grid that the game's own readers load from the grid's half of
// 'STAT', so what the baker calls free is what the search will find free:
// - nodes: the corners the grid makes on each area outline and obstacle sub-sector, one group
//   per polygon, with the sub-sector's door mask and the two edges pointing so that a point on
//   the open side of either edge faces the corner;
// - a class may use a corner's quadrant when its body box (half size - 1) at that corner point
//   touches no motion line and lies inside the area, outside every sub-sector;
// - portals join the corners of one area: per class, the quadrant pairs whose legs pass the
//   tangent test at both ends and the search's corridor test; the cost is the node distance. A
//   leg that a door-switched sub-sector blocks on its own needs that door in its other state.
// - the walls of each area are its outline edges, each cut back by one unit at both ends so that
//   a leg ending on a corner of the outline does not touch them.
// Corners a class can pass only on two opposite sides (quadrants 5 or 10) get no portals for
// that class: the search never leaves them.

#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXFile.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFLine.h"
#include "game/world/TFMotionAreaEntry.h"
#include "game/world/TFDoorConnection.h"
#include "game/world/TFObstacleLine.h"
#include "game/world/TFPassage.h"
#include "game/world/TFPathFinder.h"
#include "game/world/TFSectorMotionArea.h"
#include "tools/GraphWriter.h"
#include "tools/GridWriter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace bake
{

struct Options
{
    // Portals between nodes further apart than this are left out (0: no limit). Big maps need
    // it to stay within the format's 65535 portals.
    float maxPortalLength = 0.0f;
};

class MotionGraphBaker
{
public:
    using Layers = std::vector<std::vector<grid::MotionArea>>;
    using Classes = std::vector<std::pair<float, float>>;

    // Turns every polygon so that its inside lies to the right of its edges on the screen (the
    // winding the grid's corner rule expects), sets each area's walls to its outline edges and
    // returns the graph for the grid of `widthCells` x `heightCells`. Builds a grid of its own:
    // sector ids restart from 0 and the grid singleton is unset afterwards. Throws
    // std::runtime_error when the graph does not fit the format.
    static graph::Graph Bake(Layers& layers, uint16_t widthCells, uint16_t heightCells, const Classes& classes,
                             const Options& options = {})
    {
        for (auto& areas : layers)
            for (grid::MotionArea& area : areas)
            {
                Orient(area.polygon);
                for (grid::SubSector& sub : area.subSectors)
                    Orient(sub.polygon);
                area.walls = OutlineWalls(area.polygon);
            }
        LoadedGrid loaded(layers, widthCells, heightCells);
        MotionGraphBaker baker(loaded.grid, classes, options);
        graph::Graph g;
        g.classes = classes;
        for (uint16_t layer = 0; layer < layers.size(); ++layer)
        {
            g.layers.emplace_back();
            for (uint16_t area = 0; area < layers[layer].size(); ++area)
                g.layers.back().push_back(baker.BakeArea(g, layer, area));
        }
        if (g.portals.size() > 65535 || g.records.size() > 65535)
            throw std::runtime_error("motion graph too large: " + std::to_string(g.portals.size()) + " portals");
        return g;
    }

    // Twice the signed area; positive when the inside lies to the right of the edges (y down).
    static int64_t Winding(const grid::Polygon& polygon)
    {
        int64_t sum = 0;
        for (size_t i = 0; i < polygon.size(); ++i)
        {
            const grid::Point& a = polygon[i];
            const grid::Point& b = polygon[(i + 1) % polygon.size()];
            sum += static_cast<int64_t>(a.x) * b.y - static_cast<int64_t>(b.x) * a.y;
        }
        return sum;
    }

private:
    // The grid's half of 'STAT' written to a scratch file and read back by the grid.
    struct LoadedGrid
    {
        LoadedGrid(const Layers& layers, uint16_t widthCells, uint16_t heightCells)
            : connections(std::exchange(TFPassage::Connections(), {}))
        {
            static std::atomic<int> counter{0};
            const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                               ("motion-bake-" + std::to_string(getpid()) + "-" +
                                                std::to_string(counter++) + ".bin");
            ChunkWriter w;
            grid::GridWriter::WriteStatHunk(w, layers);
            if (!w.SaveTo(path.string()))
                throw std::runtime_error("cannot write " + path.string());
            TFFastFindGrid::ResetIdCounters();
            grid.SetSize(widthCells, heightCells);
            VXFile file;
            const bool opened = file.Open(path.string(), VXFILE_READ) == VXFILE_OK;
            if (opened)
            {
                OpenChunk(file, MakeChunkId("STAT"), 2);
                grid.LoadMotionAreas(file);
                CloseChunk(file);
                static_cast<void>(file.Close()); // read only: nothing to lose
            }
            std::error_code ec;
            std::filesystem::remove(path, ec);
            if (!opened)
                throw std::runtime_error("cannot read " + path.string());
            grid.Compact();
        }

        // A grid's end empties the door connections of the whole program: the level's own
        // (if one is loaded) are kept aside and put back.
        ~LoadedGrid()
        {
            owned.reset();
            TFPassage::Connections() = std::move(connections);
        }

        std::vector<std::unique_ptr<TFDoorConnection>> connections;
        std::unique_ptr<TFFastFindGrid> owned = std::make_unique<TFFastFindGrid>();
        TFFastFindGrid& grid = *owned;
    };

    struct BakedNode
    {
        VXGeoPoint2D position;
        uint32_t doorMask = 0;
        uint16_t group = 0, index = 0;
        std::vector<uint8_t> quadrants; // per class
    };

    // One usable leg: class, quadrant at the source, quadrant at the destination.
    struct Leg
    {
        uint16_t from, to; // node indices in the area
        uint16_t cls;
        uint8_t qFrom, qTo;
    };

    MotionGraphBaker(TFFastFindGrid& grid, const Classes& classes, const Options& options)
        : m_grid(grid), m_classes(classes), m_options(options)
    {
    }

    static void Orient(grid::Polygon& polygon)
    {
        if (Winding(polygon) < 0)
            std::reverse(polygon.begin(), polygon.end());
    }

    static int16_t Toward(int16_t from, int16_t to)
    {
        return static_cast<int16_t>(from + (to > from) - (to < from));
    }

    static std::vector<grid::Segment> OutlineWalls(const grid::Polygon& polygon)
    {
        std::vector<grid::Segment> walls;
        for (size_t i = 0; i < polygon.size(); ++i)
        {
            const grid::Point& a = polygon[i];
            const grid::Point& b = polygon[(i + 1) % polygon.size()];
            walls.push_back({Toward(a.x, b.x), Toward(a.y, b.y), Toward(b.x, a.x), Toward(b.y, a.y)});
        }
        return walls;
    }

    static VXGeoPoint2D Corner(const VXGeoPoint2D& p, uint8_t quadrant, float w, float h)
    {
        const float sx = (quadrant == 1 || quadrant == 8) ? -1.0f : 1.0f;
        const float sy = (quadrant == 1 || quadrant == 2) ? -1.0f : 1.0f;
        return VXGeoPoint2D(p.x + sx * w, p.y + sy * h);
    }

    static bool IsPinch(uint8_t q) { return q == 5 || q == 10; }

    // The other state of every door a mask names.
    static uint32_t OtherState(uint32_t mask)
    {
        uint32_t other = 0;
        for (int d = 0; d < 16; ++d)
        {
            const uint32_t field = (mask >> (2 * d)) & 3;
            if (field == 1 || field == 2)
                other |= (3u ^ field) << (2 * d);
        }
        return other;
    }

    // A mask no door word satisfies: some door asked for in both states.
    static bool Conflicting(uint32_t mask) { return ((mask & 0x55555555u) & ((mask >> 1) & 0x55555555u)) != 0; }

    void SetLines(const TFSector* sector, bool on) { m_grid.SetSectorLinesActive(on ? 1 : 0, m_layer, sector); }

    // Switches the door-switched sub-sectors that can stand while `mask` holds on, the others off.
    void SwitchDoors(uint32_t mask)
    {
        for (const TFSector* s : m_doorSubs)
            SetLines(s, !Conflicting(mask | s->doorMask));
    }

    bool IsInsideFreeSpace(const VXGeoPoint2D& p) const
    {
        if (!m_entry->area->Contains(p))
            return false;
        for (const TFSector* s : m_entry->subSectors)
            if (s->Contains(p))
                return false;
        return true;
    }

    uint8_t Quadrants(const VXGeoPoint2D& p, float w, float h)
    {
        uint8_t usable = 0;
        for (uint8_t b = 1; b <= 8; b = static_cast<uint8_t>(b << 1))
        {
            const VXGeoPoint2D k = Corner(p, b, w, h);
            const VXGeoBoundingBox2D box(k.x - (w - 1), k.y - (h - 1), k.x + (w - 1), k.y + (h - 1));
            if (IsInsideFreeSpace(k) && m_grid.IsBoxFree(box, m_layer))
                usable |= b;
        }
        return usable;
    }

    // A quick refusal: an enabled motion line crossing the middle of the leg blocks its corridor
    // too (the end boxes being free). Cells are sampled along the segment; a missed cell only
    // leaves the answer to the full corridor test.
    bool IsMiddleBlocked(const VXGeoPoint2D& a, const VXGeoPoint2D& b) const
    {
        const VXGeoSegment2D s(a, b);
        const float length = std::hypot(b.x - a.x, b.y - a.y);
        const int steps = std::max(1, static_cast<int>(length / 16.0f));
        i32 last = -1;
        for (int i = 0; i <= steps; ++i)
        {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            const i32 cx = TFFastFindGrid::CellCoordinate(a.x + t * (b.x - a.x));
            const i32 cy = TFFastFindGrid::CellCoordinate(a.y + t * (b.y - a.y));
            if (cx < 0 || cy < 0 || cx >= m_grid.GetWidth() || cy >= m_grid.GetHeight())
                continue;
            const i32 index = (static_cast<i32>(m_layer) * m_grid.GetHeight() + cy) * m_grid.GetWidth() + cx;
            if (index == last)
                continue;
            last = index;
            if (const TFGridCell* cell = m_grid.GetCell(static_cast<u32>(index)))
                for (const TFLine* line : cell->lines)
                    if ((line->kind & TF_LINE_MOTION) && line->enabled && line->segment.Intersects(s))
                        return true;
        }
        return false;
    }

    bool IsLegFree(const Leg& leg)
    {
        const auto [w, h] = m_classes[leg.cls];
        const VXGeoPoint2D a = Corner(m_nodes[leg.from].position, leg.qFrom, w, h);
        const VXGeoPoint2D b = Corner(m_nodes[leg.to].position, leg.qTo, w, h);
        return m_grid.IsCorridorFree(a, b, m_layer, VXGeoVector2D(w, h));
    }

    // The corners of one polygon, in the grid's order.
    void AddNodes(const TFSector& sector, uint32_t doorMask, uint16_t group, bool walkable)
    {
        TFIndexedList<TFMapPoint*> corners;
        m_grid.MakeCornerPoints(corners, sector);
        uint16_t index = 0;
        for (TFMapPoint* p : corners)
        {
            const auto* corner = static_cast<TFObstacleLine*>(p);
            BakedNode n;
            n.position = corner->point;
            n.doorMask = doorMask;
            n.group = group;
            n.index = index++;
            // The normals are the edges turned by 90 degrees; an obstacle's open side is on the
            // left of its edges, a walkable area's on the right.
            const float s = walkable ? 1.0f : -1.0f;
            m_edges.push_back({VXGeoVector2D(s * corner->normal1.y, -s * corner->normal1.x),
                               VXGeoVector2D(s * corner->normal2.y, -s * corner->normal2.x)});
            for (const auto& [w, h] : m_classes)
                n.quadrants.push_back(Quadrants(n.position, w, h));
            m_nodes.push_back(std::move(n));
            delete p;
        }
    }

    // Every leg of the area with the door-switched sub-sectors off.
    std::vector<Leg> OpenLegs()
    {
        std::vector<Leg> legs;
        const float limit = m_options.maxPortalLength;
        for (uint16_t i = 0; i < m_nodes.size(); ++i)
            for (uint16_t j = static_cast<uint16_t>(i + 1); j < m_nodes.size(); ++j)
            {
                const BakedNode& a = m_nodes[i];
                const BakedNode& b = m_nodes[j];
                if (Conflicting(a.doorMask | b.doorMask))
                    continue;
                if (limit > 0 && std::hypot(a.position.x - b.position.x, a.position.y - b.position.y) > limit)
                    continue;
                for (uint16_t c = 0; c < m_classes.size(); ++c)
                {
                    const uint8_t ua = a.quadrants[c], ub = b.quadrants[c];
                    if (!ua || !ub || IsPinch(ua) || IsPinch(ub))
                        continue;
                    const auto [w, h] = m_classes[c];
                    for (uint8_t qa = 1; qa <= 8; qa = static_cast<uint8_t>(qa << 1))
                    {
                        if (!(ua & qa))
                            continue;
                        const VXGeoPoint2D ka = Corner(a.position, qa, w, h);
                        for (uint8_t qb = 1; qb <= 8; qb = static_cast<uint8_t>(qb << 1))
                        {
                            if (!(ub & qb))
                                continue;
                            const VXGeoPoint2D kb = Corner(b.position, qb, w, h);
                            if (ka == kb || !TFPathFinder::IsTangent(qa, kb, ka) ||
                                !TFPathFinder::IsTangent(qb, ka, kb) || IsMiddleBlocked(ka, kb))
                                continue;
                            const Leg leg{i, j, c, qa, qb};
                            if (IsLegFree(leg))
                                legs.push_back(leg);
                        }
                    }
                }
            }
        return legs;
    }

    // The door states each open leg needs: the nodes' masks, plus the other state of every door
    // whose sub-sector alone blocks it. Legs no door word lets through are dropped.
    std::vector<std::pair<Leg, uint32_t>> DoorMasks(const std::vector<Leg>& legs)
    {
        std::vector<std::pair<Leg, uint32_t>> out;
        std::vector<uint32_t> masks(legs.size());
        for (size_t i = 0; i < legs.size(); ++i)
            masks[i] = m_nodes[legs[i].from].doorMask | m_nodes[legs[i].to].doorMask;
        if (m_doorSubs.empty())
        {
            for (size_t i = 0; i < legs.size(); ++i)
                out.emplace_back(legs[i], masks[i]);
            return out;
        }
        // Legs free with every sub-sector their nodes allow standing are done.
        std::vector<size_t> blocked;
        std::map<uint32_t, std::vector<size_t>> byMask;
        for (size_t i = 0; i < legs.size(); ++i)
            byMask[masks[i]].push_back(i);
        for (const auto& [mask, indices] : byMask)
        {
            SwitchDoors(mask);
            for (size_t i : indices)
            {
                if (IsLegFree(legs[i]))
                    out.emplace_back(legs[i], mask);
                else
                    blocked.push_back(i);
            }
        }
        // The doors whose sub-sector blocks a leg on its own.
        std::vector<uint32_t> extra(legs.size(), 0);
        for (const TFSector* door : m_doorSubs)
        {
            for (const TFSector* s : m_doorSubs)
                SetLines(s, s == door);
            for (size_t i : blocked)
                if (!Conflicting(masks[i] | door->doorMask) && !IsLegFree(legs[i]))
                    extra[i] |= OtherState(door->doorMask);
        }
        byMask.clear();
        for (size_t i : blocked)
            if (extra[i] && !Conflicting(masks[i] | extra[i]))
                byMask[masks[i] | extra[i]].push_back(i);
        for (const auto& [mask, indices] : byMask)
        {
            SwitchDoors(mask);
            for (size_t i : indices)
                if (IsLegFree(legs[i]))
                    out.emplace_back(legs[i], mask);
        }
        SwitchDoors(0);
        return out;
    }

    uint16_t Record(graph::Graph& g, const graph::ClassRecord& r)
    {
        const auto key = std::make_tuple(r.kind, r.entryQuadrants, r.sourceQuadrants, r.destinationQuadrants);
        auto [it, added] = m_records.try_emplace(key, static_cast<uint16_t>(g.records.size()));
        if (added)
            g.records.push_back(r);
        return it->second;
    }

    graph::Area BakeArea(graph::Graph& g, uint16_t layer, uint16_t areaIndex)
    {
        m_layer = layer;
        m_entry = m_grid.GetActiveAreas()[layer][areaIndex].get();
        m_nodes.clear();
        m_edges.clear();
        m_doorSubs.clear();
        for (TFSector* s : m_entry->subSectors)
            if (s->doorMask)
                m_doorSubs.push_back(s);

        // Corners: the outline's, then each sub-sector's with its own lines on.
        graph::Area area;
        uint16_t group = 0;
        auto addGroup = [&](const TFSector& sector, uint32_t mask, bool walkable) {
            const size_t before = m_nodes.size();
            AddNodes(sector, mask, group, walkable);
            if (m_nodes.size() > before)
                ++group;
        };
        for (const TFSector* s : m_doorSubs)
            SetLines(s, false);
        addGroup(*m_entry->area, 0, true);
        for (const TFSector* s : m_entry->subSectors)
        {
            if (s->doorMask)
                SetLines(s, true);
            addGroup(*s, s->doorMask, false);
            if (s->doorMask)
                SetLines(s, false);
        }
        if (m_nodes.size() > 65535)
            throw std::runtime_error("too many corners in one motion area");

        // Legs, their door masks, then one portal per source, destination and mask.
        std::map<std::tuple<uint16_t, uint16_t, uint32_t>, std::vector<Leg>> portals;
        for (const auto& [leg, mask] : DoorMasks(OpenLegs()))
        {
            portals[{leg.from, leg.to, mask}].push_back(leg);
            portals[{leg.to, leg.from, mask}].push_back({leg.to, leg.from, leg.cls, leg.qTo, leg.qFrom});
        }
        for (const BakedNode& n : m_nodes)
        {
            if (n.group >= area.size())
                area.emplace_back();
            graph::Node out;
            out.classQuadrants = n.quadrants;
            out.x = static_cast<int16_t>(n.position.x);
            out.y = static_cast<int16_t>(n.position.y);
            const auto& [edge1, edge2] = m_edges[&n - m_nodes.data()];
            out.edge1x = static_cast<int16_t>(edge1.x), out.edge1y = static_cast<int16_t>(edge1.y);
            out.edge2x = static_cast<int16_t>(edge2.x), out.edge2y = static_cast<int16_t>(edge2.y);
            out.doorMask = n.doorMask;
            area[n.group].push_back(std::move(out));
        }
        graph::ClassRecord none;
        none.kind = 255;
        for (const auto& [key, legs] : portals)
        {
            const auto [from, to, mask] = key;
            const BakedNode& a = m_nodes[from];
            const BakedNode& b = m_nodes[to];
            graph::Portal p;
            p.source = {layer, areaIndex, a.group, a.index};
            p.destination = {layer, areaIndex, b.group, b.index};
            p.cost = std::hypot(a.position.x - b.position.x, a.position.y - b.position.y);
            p.doorMask = mask;
            for (uint16_t c = 0; c < m_classes.size(); ++c)
            {
                graph::ClassRecord r;
                r.kind = 1;
                for (const Leg& leg : legs)
                    if (leg.cls == c)
                    {
                        r.entryQuadrants |= leg.qTo;
                        r.sourceQuadrants.push_back(leg.qFrom);
                        r.destinationQuadrants.push_back(leg.qTo);
                    }
                p.records.push_back(Record(g, r.sourceQuadrants.empty() ? none : r));
            }
            area[a.group][a.index].portals.push_back(static_cast<uint16_t>(g.portals.size()));
            g.portals.push_back(std::move(p));
            if (g.portals.size() > 65535)
                throw std::runtime_error("motion graph too large: over 65535 portals");
        }
        return area;
    }

    TFFastFindGrid& m_grid;
    const Classes& m_classes;
    Options m_options;
    uint16_t m_layer = 0;
    TFMotionAreaEntry* m_entry = nullptr;
    std::vector<BakedNode> m_nodes;
    std::vector<std::pair<VXGeoVector2D, VXGeoVector2D>> m_edges;
    std::vector<const TFSector*> m_doorSubs;
    std::map<std::tuple<uint8_t, uint8_t, std::vector<uint8_t>, std::vector<uint8_t>>, uint16_t> m_records;
};

} // namespace bake
