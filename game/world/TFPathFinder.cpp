#include "game/world/TFPathFinder.h"

#include "VXLibNG/ReportError.h"
#include "game/engine/TFShapePainter.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHunkReader.h"
#include "game/world/TFPortalClassRecord.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorMotionArea.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{

// Smallest records, for the count checks against the chunk's remaining bytes.
constexpr u32 kClassRecord = 8;
constexpr u32 kGroupRecord = 2;
constexpr u32 kNodeRecord = 2 + 4 + 4 + 4 + 4 + 2;
constexpr u32 kPortalRecord = 8 + 8 + 4 + 4 + 2;
constexpr u32 kClassQuadrantRecord = 1;

void Broken(const char* what, u32 value, u32 limit)
{
    ReportError(1, __FILE__, __LINE__, "Broken level: %s %u out of range (limit %u) in 'STAT'", what, value, limit);
}

// Moves the entries of `from` that `move` picks, walking from the last, to the end of `to`.
template <typename T, typename Pred> void MoveWhere(TFIndexedList<T>& from, TFIndexedList<T>& to, Pred move)
{
    for (i32 i = from.GetCount() - 1; i >= 0; --i)
    {
        T value = *from.GetAt(i);
        if (move(value))
        {
            from.RemoveAt(i);
            to.Append(value);
        }
    }
}

// Open portals that a door state gates, and those that are always open.
constexpr u16 kGatedPortalColour = 64000;
constexpr u16 kPlainPortalColour = 19386;
constexpr u16 kNodeColour = 65535;
constexpr float kQuadrantStroke = 10.0f;

// The corner of a quadrant for a body of half size (w, h). The search's own corner helper reads
// the worker's current class, which the drawing must not touch.
VXGeoPoint2D DrawnCorner(const VXGeoPoint2D& p, u8 quadrant, const VXGeoVector2D& half)
{
    switch (quadrant)
    {
    case TF_QUADRANT_TOP_LEFT:
        return VXGeoPoint2D(p.x - half.x, p.y - half.y);
    case TF_QUADRANT_TOP_RIGHT:
        return VXGeoPoint2D(p.x + half.x, p.y - half.y);
    case TF_QUADRANT_BOTTOM_RIGHT:
        return VXGeoPoint2D(p.x + half.x, p.y + half.y);
    case TF_QUADRANT_BOTTOM_LEFT:
        return VXGeoPoint2D(p.x - half.x, p.y + half.y);
    default: return VXGeoPoint2D(0, 0);
    }
}

} // namespace

TFPathFinder::TFPathFinder(TFFastFindGrid& grid) : m_grid(grid) {}

TFPathFinder::~TFPathFinder()
{
    StopThread();
    for (TFPathRequest* request : m_queue)
        delete request;
}

void TFPathFinder::Clear()
{
    m_classes.clear();
    m_groups.clear();
    m_rows.clear();
    m_nodes.clear();
    m_search.clear();
    m_stamp = 0;
    m_nodeBlocks.clear();
    m_nodeCount = 0;
    m_portals.clear();
    m_records.clear();
    m_doorWords.clear();
    m_conversion.clear();
}

void TFPathFinder::LoadMotionHunk(VXFile& file)
{
    Clear();
    TFHunkReader in(file);
    const u16 classCount = in.U16();
    in.CheckCount(classCount, kClassRecord, "movement classes");
    for (u16 c = 0; c < classCount; ++c)
    {
        const float w = in.F32();
        const float h = in.F32();
        m_classes.emplace_back(w, h);
        m_grid.GetClassFootprints().emplace_back(w, h);
    }

    auto& areas = m_grid.GetActiveAreas();
    const u16 layerCount = in.U16();
    if (layerCount != areas.size())
        Broken("graph layer count", layerCount, static_cast<u32>(areas.size()));
    // Per layer, area and group: the node block and its size, to resolve portal ends.
    std::vector<std::vector<std::vector<std::pair<TFPathNode*, u16>>>> blocks(layerCount);
    std::vector<std::pair<TFPathNode*, std::vector<u16>>> nodePortals;
    for (u16 layer = 0; layer < layerCount; ++layer)
    {
        const u16 areaCount = in.U16();
        if (areaCount != areas[layer].size())
            Broken("graph area count", areaCount, static_cast<u32>(areas[layer].size()));
        m_groups.emplace_back(areaCount);
        m_doorWords.emplace_back(areaCount, 0u);
        blocks[layer].resize(areaCount);
        for (u16 area = 0; area < areaCount; ++area)
        {
            const u16 groupCount = in.U16();
            in.CheckCount(groupCount, kGroupRecord, "node groups");
            m_groups[layer][area].resize(groupCount);
            for (u16 group = 0; group < groupCount; ++group)
            {
                const u16 nodeCount = in.U16();
                in.CheckCount(nodeCount, kNodeRecord, "path nodes");
                m_nodeBlocks.push_back(std::make_unique<TFPathNode[]>(nodeCount));
                m_nodeCount += nodeCount;
                TFPathNode* block = m_nodeBlocks.back().get();
                blocks[layer][area].emplace_back(block, nodeCount);
                for (u16 k = 0; k < nodeCount; ++k)
                {
                    TFPathNode& node = block[k];
                    node.index = static_cast<u32>(m_nodes.size());
                    node.layer = layer;
                    node.area = area;
                    m_nodes.push_back(&node);
                    const u16 n = in.U16();
                    in.CheckCount(n, kClassQuadrantRecord, "class quadrants");
                    for (u16 c = 0; c < n; ++c)
                    {
                        node.classQuadrants.push_back(in.U8());
                        if (c < TFPathNode::kNearClasses)
                            node.nearQuadrants[c] = node.classQuadrants.back();
                    }
                    node.position.x = in.S16();
                    node.position.y = in.S16();
                    node.edge2.x = in.S16();
                    node.edge2.y = in.S16();
                    node.edge1.x = in.S16();
                    node.edge1.y = in.S16();
                    node.doorMask = in.U32();
                    const u16 p = in.U16();
                    in.CheckCount(p, 2, "node portals");
                    std::vector<u16> indices(p);
                    for (u16& index : indices)
                        index = in.U16();
                    nodePortals.emplace_back(&node, std::move(indices));
                    m_groups[layer][area][group].active.Append(&node);
                }
            }
        }
    }

    auto nodeAt = [&](u16 layer, u16 area, u16 group, u16 node) -> TFPathNode* {
        if (layer >= blocks.size())
            Broken("portal layer", layer, static_cast<u32>(blocks.size()));
        if (area >= blocks[layer].size())
            Broken("portal area", area, static_cast<u32>(blocks[layer].size()));
        if (group >= blocks[layer][area].size())
            Broken("portal group", group, static_cast<u32>(blocks[layer][area].size()));
        if (node >= blocks[layer][area][group].second)
            Broken("portal node", node, blocks[layer][area][group].second);
        return &blocks[layer][area][group].first[node];
    };
    const u16 portalCount = in.U16();
    in.CheckCount(portalCount, kPortalRecord, "portals");
    m_portals.resize(portalCount);
    std::vector<std::vector<u16>> portalRecords(portalCount);
    for (u16 i = 0; i < portalCount; ++i)
    {
        TFPathPortal& portal = m_portals[i];
        u16 t[8];
        for (u16& v : t)
            v = in.U16();
        portal.destination = nodeAt(t[0], t[1], t[2], t[3]);
        portal.source = nodeAt(t[4], t[5], t[6], t[7]);
        portal.cost = in.F32();
        // A portal back to its own corner, or one that lowers the cost, lets the search go round
        // for ever: the walk back along the parents would never reach a start.
        if (portal.destination == portal.source)
            ReportError(1, __FILE__, __LINE__, "Broken level: portal %u leads from a node to itself in 'STAT'", i);
        if (!(portal.cost >= 0.0f) || !std::isfinite(portal.cost))
            ReportError(1, __FILE__, __LINE__, "Broken level: portal %u costs %g in 'STAT'", i,
                        static_cast<double>(portal.cost));
        portal.doorMask = in.U32();
        const u16 c = in.U16();
        in.CheckCount(c, 2, "portal class records");
        portalRecords[i].resize(c);
        for (u16& index : portalRecords[i])
            index = in.U16();
    }

    const u16 recordCount = in.U16();
    in.CheckCount(recordCount, 1, "class records");
    m_records.resize(recordCount);
    for (TFPortalClassRecord& record : m_records)
    {
        record.kind = in.U8();
        if (record.kind == 255)
            continue;
        record.entryQuadrants = in.U8();
        const u16 s = in.U16();
        in.CheckCount(s, 1, "source quadrants");
        for (u16 k = 0; k < s; ++k)
            record.sourceQuadrants.Append(in.U8());
        const u16 d = in.U16();
        in.CheckCount(d, 1, "destination quadrants");
        for (u16 k = 0; k < d; ++k)
            record.destinationQuadrants.Append(in.U8());
    }

    for (u16 i = 0; i < portalCount; ++i)
        for (u16 index : portalRecords[i])
        {
            if (index >= recordCount)
                Broken("class record index", index, recordCount);
            const bool usable = m_records[index].kind != 255;
            const i32 cls = m_portals[i].classRecords.GetCount();
            m_portals[i].classRecords.Append(usable ? &m_records[index] : nullptr);
            if (usable && cls < 32)
                m_portals[i].classMask |= 1u << cls;
        }
    for (auto& [node, indices] : nodePortals)
        for (u16 index : indices)
        {
            if (index >= portalCount)
                Broken("portal index", index, portalCount);
            // The walk back follows each portal to its source: one listed by another node
            // would let the parents go round.
            if (m_portals[index].source != node)
                ReportError(1, __FILE__, __LINE__, "Broken level: a node lists portal %u, which leaves another node in 'STAT'",
                            index);
            node->openPortals.Append(&m_portals[index]);
        }
    m_search.assign(m_nodes.size(), NodeSearch{});
    for (TFPathNode* node : m_nodes)
    {
        NodeSearch& s = m_search[node->index];
        s.x = node->position.x, s.y = node->position.y;
        s.home = static_cast<u32>(node->layer) << 16 | node->area;
        std::copy(std::begin(node->nearQuadrants), std::end(node->nearQuadrants), s.quadrants);
    }
    for (u16 layer = 0; layer < m_groups.size(); ++layer)
        for (u16 area = 0; area < m_groups[layer].size(); ++area)
            RefreshSearchLists(layer, area);

    // The areas' own sector ids, as the grid numbered them: other chunks may have made sectors
    // before 'STAT', so no running number can stand in for them.
    for (u16 layer = 0; layer < layerCount; ++layer)
        for (u16 area = 0; area < areas[layer].size(); ++area)
        {
            TFSectorMotionArea* sector = areas[layer][area]->area;
            m_conversion.emplace_back(sector->id, area);
            sector->areaIndex = area;
        }
}

bool TFPathFinder::FindArea(u16 sectorId, u16& area) const
{
    for (const auto& [id, index] : m_conversion)
        if (id == sectorId)
        {
            area = index;
            return true;
        }
    return false;
}

u16 TFPathFinder::ConvertSector(u16 sectorId) const
{
    u16 area = 0;
    if (!FindArea(sectorId, area))
        ReportError(0, __FILE__, __LINE__, "ConvertSector failed (sector %d)", static_cast<i32>(sectorId));
    return area;
}

bool TFPathFinder::SetPortalState(u16 layer, u16 sectorId, u16 doorIndex, TFIndexedList<TFSector*>& activated)
{
    u16 area = 0;
    if (!FindArea(sectorId, area))
    {
        ReportError(0, __FILE__, __LINE__, "ConvertSector failed (sector %d)", static_cast<i32>(sectorId));
        return false;
    }
    // Sixteen doors per area: a larger index would shift past the word.
    if (doorIndex >= 16 || layer >= m_doorWords.size() || area >= m_doorWords[layer].size())
        return false;
    const u32 mask = 1u << (2 * doorIndex);
    u32 word = m_doorWords[layer][area];
    word = (word & mask) ? word + mask : word - mask; // state 1 becomes 2 and back
    return ApplyDoorState(layer, area, word, activated);
}

void TFPathFinder::RefreshSearchLists(u16 layer, u16 area)
{
    if (m_rows.size() <= layer)
        m_rows.resize(m_groups.size());
    if (m_rows[layer].size() <= area)
        m_rows[layer].resize(m_groups[layer].size());
    std::vector<SearchRow>& rows = m_rows[layer][area];
    rows.clear();
    auto refresh = [&](TFPathNode* node) {
        node->searchEdges.clear();
        for (TFPathPortal* p : node->openPortals)
            node->searchEdges.push_back({p->destination->index, p->cost, p->classMask,
                                         static_cast<u32>(p - m_portals.data())});
    };
    for (TFPathNodeGroup& group : m_groups[layer][area])
    {
        for (TFPathNode* node : group.active)
        {
            m_search[node->index].row = static_cast<u32>(rows.size());
            SearchRow row{node->position.x, node->position.y, node->index, {}};
            std::copy(std::begin(node->nearQuadrants), std::end(node->nearQuadrants), row.quadrants);
            rows.push_back(row);
            refresh(node);
        }
        // A portal may lead to a node the doors switched off: the search reads its edges too.
        for (TFPathNode* node : group.inactive)
        {
            m_search[node->index].row = kNone;
            refresh(node);
        }
    }
}

bool TFPathFinder::ApplyDoorState(u16 layer, u16 area, u32 word, TFIndexedList<TFSector*>& activated)
{
    if (layer >= m_groups.size() || area >= m_groups[layer].size())
        return false;
    m_doorWords[layer][area] = word;
    auto open = [word](u32 mask) { return (word & mask) == mask; };
    auto updatePortals = [&](TFPathNode* node) {
        MoveWhere(node->openPortals, node->closedPortals, [&](TFPathPortal* p) { return !open(p->doorMask); });
        MoveWhere(node->closedPortals, node->openPortals, [&](TFPathPortal* p) { return open(p->doorMask); });
    };
    for (TFPathNodeGroup& group : m_groups[layer][area])
    {
        MoveWhere(group.active, group.inactive, [&](TFPathNode* n) {
            if (open(n->doorMask))
            {
                updatePortals(n);
                return false;
            }
            return true;
        });
        MoveWhere(group.inactive, group.active, [&](TFPathNode* n) {
            if (!open(n->doorMask))
                return false;
            updatePortals(n);
            return true;
        });
    }
    RefreshSearchLists(layer, area);

    TFMotionAreaEntry& on = *m_grid.GetActiveAreas()[layer][area];
    TFMotionAreaEntry& off = *m_grid.GetInactiveAreas()[layer][area];
    bool changed = false;
    MoveWhere(on.subSectors, off.subSectors, [&](TFSector* s) {
        if (open(s->doorMask))
            return false;
        s->active = 0;
        m_grid.SetSectorLinesActive(0, layer, s);
        return changed = true;
    });
    MoveWhere(off.subSectors, on.subSectors, [&](TFSector* s) {
        if (!open(s->doorMask))
            return false;
        s->active = 1;
        m_grid.SetSectorLinesActive(1, layer, s);
        activated.Append(s);
        return changed = true;
    });
    return changed;
}

void TFPathFinder::ApplyAllDoorStates()
{
    TFIndexedList<TFSector*> activated;
    for (u16 layer = 0; layer < m_doorWords.size(); ++layer)
        for (u16 area = 0; area < m_doorWords[layer].size(); ++area)
            ApplyDoorState(layer, area, m_doorWords[layer][area], activated);
}

void TFPathFinder::ResetDoorStates()
{
    for (auto& words : m_doorWords)
        for (u32& word : words)
            word = 0x55555555u;
    ApplyAllDoorStates();
}

void TFPathFinder::DrawNodes(VXDrawManager& draw, const VXGeoBoundingBox2D& view, float zoom, u16 movementClass) const
{
    for (const TFPathNode* node : m_nodes)
    {
        if (!node || !view.Contains(node->position))
            continue;
        const u8 quadrants = node->GetQuadrants(movementClass);
        for (u8 q = 1; q <= 8; q = static_cast<u8>(q << 1))
            if (quadrants & q)
                TFShapePainter::PaintSegment(
                    draw, VXSURFACE_SCREEN, view, zoom,
                    VXGeoSegment2D(node->position,
                                   DrawnCorner(node->position, q, VXGeoVector2D(kQuadrantStroke, kQuadrantStroke))),
                    kNodeColour);
    }
}

void TFPathFinder::DrawPortals(VXDrawManager& draw, const VXGeoBoundingBox2D& view, float zoom,
                               u16 movementClass) const
{
    if (movementClass >= m_classes.size())
        return;
    const VXGeoVector2D& half = m_classes[movementClass];
    // Only the nodes the door states leave active: a node switched off keeps the portal lists it
    // had, which door changes no longer sort.
    for (const auto& layer : m_groups)
        for (const auto& area : layer)
            for (const TFPathNodeGroup& group : area)
                for (const TFPathNode* node : group.active)
                    DrawOpenPortals(draw, view, zoom, movementClass, half, *node);
}

void TFPathFinder::DrawOpenPortals(VXDrawManager& draw, const VXGeoBoundingBox2D& view, float zoom, u16 movementClass,
                                   const VXGeoVector2D& half, const TFPathNode& node) const
{
    for (const TFPathPortal* portal : node.openPortals)
    {
        if (!portal || !portal->source || !portal->destination)
            continue;
        auto& records = const_cast<TFIndexedList<TFPortalClassRecord*>&>(portal->classRecords);
        const TFPortalClassRecord* record =
            movementClass < records.GetCount() ? *records.GetAt(movementClass) : nullptr;
        if (!record)
            continue;
        auto& from = const_cast<TFIndexedList<u8>&>(record->sourceQuadrants);
        auto& to = const_cast<TFIndexedList<u8>&>(record->destinationQuadrants);
        const u16 colour = portal->doorMask ? kGatedPortalColour : kPlainPortalColour;
        const i32 pairs = std::min(from.GetCount(), to.GetCount());
        for (i32 j = 0; j < pairs; ++j)
            TFShapePainter::PaintSegment(
                draw, VXSURFACE_SCREEN, view, zoom,
                VXGeoSegment2D(DrawnCorner(portal->source->position, *from.GetAt(j), half),
                               DrawnCorner(portal->destination->position, *to.GetAt(j), half)),
                colour);
    }
}
