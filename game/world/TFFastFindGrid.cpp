#include "game/world/TFFastFindGrid.h"

#include "game/ai/TFArtificialIntelligence.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXFile.h"
#include "game/world/TFBondLine.h"
#include "game/world/TFBushMarker.h"
#include "game/world/TFDoor.h"
#include "game/world/TFDoorConnection.h"
#include "game/world/TFHunkReader.h"
#include "game/world/TFSeekPoint.h"
#include "game/world/TFJumpLine.h"
#include "game/world/TFJumpPassage.h"
#include "game/world/TFJumpZone.h"
#include "game/world/TFLocation.h"
#include "game/world/TFMask.h"
#include "game/world/TFMotionEdgeLine.h"
#include "game/world/TFObstacleLine.h"
#include "game/world/TFPatch.h"
#include "game/world/TFPatchEdgeLine.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFScriptEdgeLine.h"
#include "game/world/TFSectorArchery.h"
#include "game/world/TFSectorBuilding.h"
#include "game/world/TFSectorDark.h"
#include "game/world/TFSectorLift.h"
#include "game/world/TFSectorLiftCabin.h"
#include "game/world/TFSectorPatch.h"
#include "game/world/TFSectorScript.h"
#include "game/world/TFSectorSight.h"
#include "game/world/TFSectorText.h"
#include "game/world/TFSeekLocation.h"
#include "game/world/TFSightObstacle.h"
#include "game/world/TFTacticLists.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <unordered_set>

struct TFFastFindGrid::BuildCell
{
    std::vector<TFMapPoint*> points;
    std::vector<TFLine*> lines;
    std::vector<TFSector*> sectors;
    std::vector<TFSightObstacle*> sightObstacles;
    std::vector<TFMask*> masks;
};

struct TFFastFindGrid::BuildLayer
{
    std::vector<TFMapPoint*> points;
    std::vector<TFLine*> lines;
    std::vector<TFSector*> sectors;
    std::vector<TFSightObstacle*> sightObstacles;
    std::vector<TFMask*> masks;
    std::vector<TFPatch*> patches;
};

namespace
{

TFFastFindGrid* g_grid = nullptr;

constexpr float kCellSize = 64.0f;

VXGeoBoundingBox2D CellBox(i32 cx, i32 cy)
{
    return VXGeoBoundingBox2D(cx * kCellSize, cy * kCellSize, (cx + 1) * kCellSize, (cy + 1) * kCellSize);
}

// Copies a build list into the pool and points the compacted list at it. The pool was reserved
// in full beforehand, so the arrays never move.
template <typename T> void Freeze(const std::vector<T*>& from, std::vector<T*>& pool, TFGridList<T>& to)
{
    if (from.size() > 65535)
        ReportError(1, __FILE__, __LINE__, "Broken level: %u objects in one grid list",
                    static_cast<u32>(from.size()));
    to.count = static_cast<u16>(from.size());
    if (from.empty())
        return;
    to.items = pool.data() + pool.size();
    pool.insert(pool.end(), from.begin(), from.end());
}

// Appends when the object is not yet in the caller's list (its stamp tells).
template <typename T> void AppendOnce(TFIndexedList<T*>& out, T* object, u32 stamp)
{
    if (object->queryStamp == stamp)
        return;
    object->queryStamp = stamp;
    out.Append(object);
}

} // namespace

TFFastFindGrid::TFFastFindGrid()
{
    g_grid = this;
}

TFFastFindGrid::~TFFastFindGrid()
{
    // The AI's tactic records point into these sectors.
    TFTacticLists::Release(this);
    for (TFSector* sector : m_sectors)
        delete sector;
    for (TFPassage* door : m_doors)
        delete door;
    for (TFPatch* patch : m_patches)
        delete patch;
    TFPassage::Connections().clear();
    if (g_grid == this)
        g_grid = nullptr;
}

TFFastFindGrid* TFFastFindGrid::GetInstance()
{
    return g_grid;
}

void TFFastFindGrid::ResetIdCounters()
{
    TFSector::ResetIdCounter();
    TFSightObstacle::ResetIdCounter();
}

void TFFastFindGrid::SetHost(TFGridHost* host)
{
    m_host = host ? host : &m_defaultHost;
}

void TFFastFindGrid::SetSize(u16 widthCells, u16 heightCells)
{
    m_width = widthCells;
    m_height = static_cast<u16>(heightCells + 4);
    m_mapBox = VXGeoBoundingBox2D(0.0f, 0.0f, widthCells * kCellSize - 1.0f, heightCells * kCellSize - 1.0f);
}

// ---- cells ---------------------------------------------------------------------------------

i32 TFFastFindGrid::CellCoordinate(float v)
{
    // Truncated toward zero to 16 bits as the level data's coordinates are; values no integer
    // holds (and NaN) count as 0.
    const i32 whole = v > -2147483648.0f && v < 2147483647.0f ? static_cast<i32>(v) : 0;
    return static_cast<i16>(whole) >> 6;
}

u32 TFFastFindGrid::GetCellIndex(const VXGeoPoint2D& p, u16 layer) const
{
    if (m_width == 0 || m_height == 0)
        return 0;
    const i32 cx = std::clamp(CellCoordinate(p.x), 0, m_width - 1);
    const i32 cy = std::clamp(CellCoordinate(p.y), 0, m_height - 1);
    return (static_cast<u32>(layer) * m_height + static_cast<u32>(cy)) * m_width + static_cast<u32>(cx);
}

const TFGridCell* TFFastFindGrid::GetCell(u32 index) const
{
    return m_cells && index < m_cellCount ? &m_cells[index] : nullptr;
}

const TFGridCell& TFFastFindGrid::WalkCell(u32 index) const
{
    // A level without motion areas ('STAT') has a grid size but no cells.
    static const TFGridCell kNoCell {};
    return m_cells && index < m_cellCount ? m_cells[index] : kNoCell;
}

const TFGridLayer* TFFastFindGrid::GetLayer(u16 layer) const
{
    return m_layers && layer <= m_layerCount ? &m_layers[layer] : nullptr;
}

template <typename F> void TFFastFindGrid::ForEachCellInBox(const VXGeoBoundingBox2D& box, u16 layer, F visit) const
{
    if (m_width == 0 || m_height == 0 || layer > m_layerCount)
        return;
    const i32 x0 = std::clamp(CellCoordinate(box.min.x), 0, m_width - 1);
    const i32 x1 = std::clamp(CellCoordinate(box.max.x), 0, m_width - 1);
    const i32 y0 = std::clamp(CellCoordinate(box.min.y), 0, m_height - 1);
    const i32 y1 = std::clamp(CellCoordinate(box.max.y), 0, m_height - 1);
    const u32 layerBase = static_cast<u32>(layer) * m_height;
    for (i32 cy = y0; cy <= y1; ++cy)
        for (i32 cx = x0; cx <= x1; ++cx)
            visit((layerBase + static_cast<u32>(cy)) * m_width + static_cast<u32>(cx), cx, cy);
}

void TFFastFindGrid::ForEachSegmentCell(const VXGeoSegment2D& s, const std::function<void(i32, i32)>& visit) const
{
    WalkSegmentCells(s, visit);
}

u32 TFFastFindGrid::NextStamp()
{
    if (++m_stamp == 0)
        m_stamp = 1;
    return m_stamp;
}

template <typename T> void TFFastFindGrid::MarkListed(TFIndexedList<T*>& out, u32 stamp) const
{
    for (T* object : out)
        if (object)
            object->queryStamp = stamp;
}

// ---- registration --------------------------------------------------------------------------

TFFastFindGrid::BuildLayer* TFFastFindGrid::BuildLayerAt(u16 layer)
{
    return layer < m_buildLayers.size() ? m_buildLayers[layer].get() : nullptr;
}

TFFastFindGrid::BuildCell* TFFastFindGrid::BuildCellAt(u32 index)
{
    if (index >= m_buildCells.size())
        return nullptr;
    if (!m_buildCells[index])
        m_buildCells[index] = std::make_unique<BuildCell>();
    return m_buildCells[index].get();
}

void TFFastFindGrid::KeepSector(TFSector* sector)
{
    if (sector->id >= kMaxSectors)
        ReportError(1, __FILE__, __LINE__, "Broken level: more than %u sectors", kMaxSectors);
    if (m_sectors.size() <= sector->id)
        m_sectors.resize(sector->id + 1u, nullptr);
    // Saved references name sectors by id: one id for two sectors would name the wrong one.
    if (m_sectors[sector->id] && m_sectors[sector->id] != sector)
        ReportError(1, __FILE__, __LINE__, "Broken level: two sectors with the id %u", sector->id);
    m_sectors[sector->id] = sector;
}

void TFFastFindGrid::AddSector(TFSector* sector, u16 layer, bool toLayerList)
{
    KeepSector(sector);
    if (sector->polygon.GetCount() == 0 || IsCompacted())
        return;
    if (toLayerList)
        if (BuildLayer* l = BuildLayerAt(layer))
            l->sectors.push_back(sector);
    ForEachCellInBox(sector->box, layer, [&](u32 index, i32 cx, i32 cy) {
        if (sector->polygon.IntersectsBox(CellBox(cx, cy)))
            if (BuildCell* cell = BuildCellAt(index))
                cell->sectors.push_back(sector);
    });
}

void TFFastFindGrid::AddPoint(TFMapPoint* point, u16 layer, bool toLayerList)
{
    if (toLayerList)
    {
        m_ownedPoints.emplace_back(point);
        if (BuildLayer* l = BuildLayerAt(layer))
            l->points.push_back(point);
    }
    if (layer <= m_layerCount && !IsCompacted())
        if (BuildCell* cell = BuildCellAt(GetCellIndex(point->point, layer)))
            cell->points.push_back(point);
}

void TFFastFindGrid::AddLine(TFLine* line, u16 layer, bool toLayerList)
{
    if (toLayerList)
    {
        m_ownedLines.emplace_back(line);
        if (BuildLayer* l = BuildLayerAt(layer))
            l->lines.push_back(line);
    }
    if (layer > m_layerCount || IsCompacted())
        return;
    const u32 layerBase = static_cast<u32>(layer) * m_height;
    WalkSegmentCells(line->segment, [&](i32 cx, i32 cy) {
        if (BuildCell* cell = BuildCellAt((layerBase + static_cast<u32>(cy)) * m_width + static_cast<u32>(cx)))
            cell->lines.push_back(line);
    });
}

void TFFastFindGrid::AddSightObstacle(TFSightObstacle* obstacle, u16, bool toLayerList)
{
    if (toLayerList)
    {
        m_ownedObstacles.emplace_back(obstacle);
        if (BuildLayer* l = BuildLayerAt(0))
            l->sightObstacles.push_back(obstacle);
    }
    if (IsCompacted() || !obstacle->groundBox.IsValid())
        return;
    ForEachCellInBox(obstacle->groundBox, 0, [&](u32 index, i32 cx, i32 cy) {
        if (obstacle->outline.IntersectsBox(CellBox(cx, cy)))
            if (BuildCell* cell = BuildCellAt(index))
                cell->sightObstacles.push_back(obstacle);
    });
}

void TFFastFindGrid::AddMask(TFMask* mask, u16 layer, bool toLayerList)
{
    if (toLayerList)
    {
        m_ownedMasks.emplace_back(mask);
        if (BuildLayer* l = BuildLayerAt(layer))
            l->masks.push_back(mask);
    }
    if (IsCompacted())
        return;
    ForEachCellInBox(mask->box, layer, [&](u32 index, i32, i32) {
        if (BuildCell* cell = BuildCellAt(index))
            cell->masks.push_back(mask);
    });
}

template <typename F>
void TFFastFindGrid::MakeOutlineLinesInto(const TFSector& sector, u32 kind, F take) const
{
    const u32 n = sector.polygon.GetCount();
    const u32 walkable = kind & TF_SECTOR_WALKABLE;
    for (u32 k = 0; k < n; ++k)
    {
        const VXGeoPoint2D& a = sector.polygon.GetVertex(k == 0 ? n - 1 : k - 1);
        const VXGeoPoint2D& b = sector.polygon.GetVertex(k);
        auto made = [&](TFLine* line) {
            line->segment = VXGeoSegment2D(a, b);
            line->enabled = sector.active;
            take(line);
        };
        if (kind & TF_SECTOR_MOTION)
        {
            auto* line = new TFMotionEdgeLine();
            line->kind |= walkable;
            line->segment = VXGeoSegment2D(a, b);
            line->SetRange(0.0f, 5.0f);
            line->ComputeNormal();
            line->sectorId = sector.id;
            line->enabled = sector.active;
            take(line);
            continue;
        }
        TFSector* owner = const_cast<TFSector*>(&sector);
        if ((kind & TF_SECTOR_PATCH) && !(kind & TF_SECTOR_FLOOR_LEVEL))
        {
            auto* line = new TFPatchEdgeLine();
            line->kind |= walkable;
            made(line);
        }
        if (kind & TF_SECTOR_MATERIAL)
        {
            auto* line = new TFLine(a, b, TF_LINE_MATERIAL | TF_LINE_TRACKED);
            line->owner = owner;
            made(line);
        }
        if (kind & TF_SECTOR_SCRIPT)
        {
            auto* line = new TFScriptEdgeLine();
            line->sector = owner;
            line->owner = owner;
            made(line);
        }
        if (kind & TF_SECTOR_EXTRA_OUTLINE)
        {
            auto* line = new TFLine(a, b, TF_LINE_EXTRA | TF_LINE_TRACKED);
            line->owner = owner;
            made(line);
        }
    }
}

void TFFastFindGrid::AddPatch(TFPatch* patch, u16 layer, bool toLayerList)
{
    m_patches.push_back(patch);
    if (toLayerList && !IsCompacted())
        if (BuildLayer* l = BuildLayerAt(layer))
            l->patches.push_back(patch);
    for (TFSectorPatch* sector : patch->sectorsOn)
        AddSector(sector, layer, true);
    for (TFSectorPatch* sector : patch->sectorsOff)
        AddSector(sector, layer, true);
    // The trigger zones take part in the sector queries, and their outlines tell crossing PCs
    // which patch they belong to.
    for (TFSectorPatch* trigger : {patch->triggerSector, patch->secondTriggerSector})
    {
        if (!trigger)
            continue;
        AddSector(trigger, layer, true);
        MakeOutlineLinesInto(*trigger, trigger->kind,
                             [&](TFLine* line)
                             {
                                 if (auto* edge = dynamic_cast<TFPatchEdgeLine*>(line))
                                     edge->patch = patch;
                                 AddLine(line, layer, true);
                             });
    }
}

const std::vector<TFMask*>* TFFastFindGrid::BuildLayerMasks(u16 layer) const
{
    return layer < m_buildLayers.size() && m_buildLayers[layer] ? &m_buildLayers[layer]->masks : nullptr;
}

void TFFastFindGrid::AddOutlineLines(TFSector* sector, u16 layer, bool toLayerList)
{
    MakeOutlineLinesInto(*sector, sector->kind, [&](TFLine* line) { AddLine(line, layer, toLayerList); });
}

void TFFastFindGrid::MakeOutlineLines(TFIndexedList<TFLine*>& out, const TFSector& sector) const
{
    // Moving scenery asks for the motion edges of its polygon whatever its own kind.
    MakeOutlineLinesInto(sector, (sector.kind & TF_SECTOR_WALKABLE) | TF_SECTOR_MOTION,
                         [&](TFLine* line) { out.Append(line); });
}

template <typename F> void TFFastFindGrid::MakeCornerPointsInto(const TFSector& sector, F take) const
{
    const u32 n = sector.polygon.GetCount();
    if (n < 3)
        return;
    const bool walkable = (sector.kind & TF_SECTOR_WALKABLE) != 0;
    for (u32 step = 1; step <= n; ++step)
    {
        const u32 k = step % n;
        const VXGeoPoint2D& prev = sector.polygon.GetVertex((k + n - 1) % n);
        const VXGeoPoint2D& at = sector.polygon.GetVertex(k);
        const VXGeoPoint2D& next = sector.polygon.GetVertex((k + 1) % n);
        const VXGeoVector2D in(prev, at), out(at, next);
        const float cross = in.x * out.y - in.y * out.x;
        if (!(walkable ? cross < 0.0f : cross > 0.0f))
            continue;
        auto* corner = new TFObstacleLine(at, 0.0f, 5.0f);
        corner->SetNormals(VXGeoVector2D(-in.y, in.x), VXGeoVector2D(-out.y, out.x));
        take(corner);
    }
}

void TFFastFindGrid::AddCornerPoints(TFSector* sector, u16 layer, bool toLayerList)
{
    MakeCornerPointsInto(*sector, [&](TFMapPoint* p) { AddPoint(p, layer, toLayerList); });
}

void TFFastFindGrid::MakeCornerPoints(TFIndexedList<TFMapPoint*>& out, const TFSector& sector) const
{
    MakeCornerPointsInto(sector, [&](TFMapPoint* p) { out.Append(p); });
}

// ---- compaction ----------------------------------------------------------------------------

void TFFastFindGrid::Compact()
{
    if (IsCompacted())
        return;
    // A level's sight answers start afresh.
    InvalidateSightCache();
    const u32 layers = m_layerCount + 1u;
    m_cellCount = m_layered ? static_cast<u32>(m_width) * m_height * layers : 0;
    size_t points = 0, lines = 0, sectors = 0, obstacles = 0, masks = 0, patches = 0;
    for (const auto& c : m_buildCells)
        if (c)
            points += c->points.size(), lines += c->lines.size(), sectors += c->sectors.size(),
                obstacles += c->sightObstacles.size(), masks += c->masks.size();
    for (const auto& l : m_buildLayers)
        points += l->points.size(), lines += l->lines.size(), sectors += l->sectors.size(),
            obstacles += l->sightObstacles.size(), masks += l->masks.size(), patches += l->patches.size();
    m_pointPool.reserve(points);
    m_linePool.reserve(lines);
    m_sectorPool.reserve(sectors);
    m_obstaclePool.reserve(obstacles);
    m_maskPool.reserve(masks);
    m_patchPool.reserve(patches);

    m_cells = std::make_unique<TFGridCell[]>(std::max<u32>(m_cellCount, 1));
    for (u32 i = 0; i < m_cellCount && i < m_buildCells.size(); ++i)
    {
        const BuildCell* from = m_buildCells[i].get();
        if (!from)
            continue;
        TFGridCell& to = m_cells[i];
        Freeze(from->points, m_pointPool, to.points);
        Freeze(from->lines, m_linePool, to.lines);
        Freeze(from->sectors, m_sectorPool, to.sectors);
        Freeze(from->sightObstacles, m_obstaclePool, to.sightObstacles);
        Freeze(from->masks, m_maskPool, to.masks);
    }
    m_motionLineStart.assign(static_cast<size_t>(m_cellCount) + 1, 0);
    for (u32 i = 0; i < m_cellCount; ++i)
    {
        for (TFLine* line : m_cells[i].lines)
            if (line->kind & TF_LINE_MOTION)
                m_motionLines.push_back({line->segment, line});
        m_motionLineStart[i + 1] = static_cast<u32>(m_motionLines.size());
    }
    m_layers = std::make_unique<TFGridLayer[]>(layers);
    for (u32 i = 0; i < layers && i < m_buildLayers.size(); ++i)
    {
        const BuildLayer& from = *m_buildLayers[i];
        TFGridLayer& to = m_layers[i];
        Freeze(from.points, m_pointPool, to.points);
        Freeze(from.lines, m_linePool, to.lines);
        Freeze(from.sectors, m_sectorPool, to.sectors);
        Freeze(from.sightObstacles, m_obstaclePool, to.sightObstacles);
        Freeze(from.masks, m_maskPool, to.masks);
        Freeze(from.patches, m_patchPool, to.patches);
    }
    m_buildCells.clear();
    m_buildCells.shrink_to_fit();
    m_buildLayers.clear();

    for (size_t i = 0; i < m_doors.size(); ++i)
        for (size_t j = i + 1; j < m_doors.size(); ++j)
            m_doors[i]->Connect(*m_doors[j]);

    const u32 ambiance = m_host->GetAmbiance();
    if (ambiance == 2 || ambiance == 4)
        for (TFSector* sector : m_sectors)
            if (sector && (sector->kind & TF_SECTOR_DARK))
                static_cast<TFSectorDark*>(sector)->ComputeCentre(*this);
    m_materials.clear();
}

// ---- tables --------------------------------------------------------------------------------

TFSector* TFFastFindGrid::GetSector(u16 id) const
{
    return id < m_sectors.size() ? m_sectors[id] : nullptr;
}

TFSector* TFFastFindGrid::GetSectorOrFallback(u16 id) const
{
    return id == kNoSectorId ? m_fallbackArea : GetSector(id);
}

TFSector* TFFastFindGrid::ResolveSectorId(u16 id, bool fallback, bool requireMotionArea, const char* what) const
{
    if (id == kNoSectorId)
    {
        if (fallback && !m_fallbackArea)
            ReportError(1, __FILE__, __LINE__, "Broken level: %s needs the motion areas, which are not loaded", what);
        return fallback ? m_fallbackArea : nullptr;
    }
    TFSector* sector = GetSector(id);
    if (!sector)
        ReportError(1, __FILE__, __LINE__, "Broken level: %s names sector %u, which does not exist", what, id);
    if (requireMotionArea && !dynamic_cast<TFSectorMotionArea*>(sector))
        ReportError(1, __FILE__, __LINE__, "Broken level: %s names sector %u, which is not a motion area", what, id);
    return sector;
}

// ---- level hunks ---------------------------------------------------------------------------

namespace
{

constexpr u32 kStat = MakeChunkId("STAT");
constexpr u32 kText = MakeChunkId("TEXT");
constexpr u32 kDark = MakeChunkId("DARK");
constexpr u32 kLift = MakeChunkId(" AZ ");
constexpr u32 kFarm = MakeChunkId("FARM");
constexpr u32 kBond = MakeChunkId("007 ");
constexpr u32 kSight = MakeChunkId("WOAW");
constexpr u32 kTactic = MakeChunkId("HIRN");
constexpr u32 kBush = MakeChunkId("BUSH");
constexpr u32 kHole = MakeChunkId("HOLE");
constexpr u32 kArchery = MakeChunkId("NLIP");
constexpr u32 kReinforcement = MakeChunkId("POW ");
constexpr u32 kJump = MakeChunkId("PPPP");
constexpr u32 kScript = MakeChunkId("GULP");
constexpr u32 kMask = MakeChunkId("FACE");

// Smallest records, for the count checks: a polygon record is at least 4 bytes.
constexpr u32 kMinAreaRecord = 1 + 4 + 4 + 2 + 4 + 2;
constexpr u32 kMinSubSectorRecord = 4 + 4;
constexpr u32 kMinMaterialRecord = 1 + 4;
constexpr u32 kMinDarkRecord = 2 + 4 + 4;
constexpr u32 kMinObstacleRecord = 2 + 24 + 1 + 4 + 1 + 2;
constexpr u32 kMinZoneRecord = 4 + 5;
constexpr u32 kJumpPairRecord = 2 * 14 + 1;
constexpr u32 kMinScriptZoneRecord = 4 + 5;
constexpr u32 kMinMaskRecord = 2 + 1 + 8 + 2;
constexpr u32 kMinArcheryRecord = 4 + 4 + 2;
constexpr u32 kChunkHeader = 12;

} // namespace

void TFFastFindGrid::ReadMotionArea(TFHunkReader& in, VXFile& file, u16 layer)
{
    auto entry = std::make_unique<TFMotionAreaEntry>();
    entry->isLift = in.U8();
    TFSectorMotionArea* area = entry->isLift ? new TFSectorLift() : new TFSectorMotionArea();
    entry->area = area;
    area->doorMask = in.U32();
    area->kind |= TF_SECTOR_FLOOR_LEVEL;
    area->LoadPolygon(file, true);
    area->layer = static_cast<i16>(layer);
    area->areaIndex = static_cast<u16>(m_activeAreas[layer].size());
    AddSector(area, layer, true);
    AddCornerPoints(area, layer, true);
    AddOutlineLines(area, layer, true);

    const u16 wallCount = in.U16();
    in.CheckCount(wallCount, 8, "walls");
    entry->walls.reserve(wallCount);
    for (u16 i = 0; i < wallCount; ++i)
    {
        const float x1 = in.S16(), y1 = in.S16(), x2 = in.S16(), y2 = in.S16();
        entry->walls.emplace_back(VXGeoPoint2D(x1, y1), VXGeoPoint2D(x2, y2));
    }
    area->animationLock = in.U32() != 0 ? 1 : 0;

    const u16 subCount = in.U16();
    in.CheckCount(subCount, kMinSubSectorRecord, "obstacle sub-sectors");
    for (u16 i = 0; i < subCount; ++i)
    {
        auto* sub = new TFSector(TF_SECTOR_MOTION | TF_SECTOR_FLOOR_LEVEL);
        entry->subSectors.Append(sub);
        sub->doorMask = in.U32();
        sub->LoadPolygon(file, true);
        sub->layer = static_cast<i16>(layer);
        AddSector(sub, layer, true);
        AddCornerPoints(sub, layer, true);
        AddOutlineLines(sub, layer, true);
    }
    m_activeAreas[layer].push_back(std::move(entry));
    m_inactiveAreas[layer].push_back(std::make_unique<TFMotionAreaEntry>());
}

void TFFastFindGrid::LoadMotionAreas(VXFile& file)
{
    TFHunkReader in(file);
    const u16 layerCount = in.U16();
    const u64 cells = static_cast<u64>(m_width) * m_height * (layerCount + 1u);
    if (cells > kMaxCells)
        ReportError(1, __FILE__, __LINE__, "Broken level: %u x %u cells on %u layers is too large", m_width,
                    m_height, layerCount);
    m_layerCount = layerCount;
    m_layered = true;
    m_buildLayers.clear();
    for (u32 i = 0; i <= layerCount; ++i)
        m_buildLayers.push_back(std::make_unique<BuildLayer>());
    m_buildCells.clear();
    m_buildCells.resize(cells);

    for (u16 layer = 0; layer < layerCount; ++layer)
    {
        const u16 areaCount = in.U16();
        in.CheckCount(areaCount, kMinAreaRecord, "motion areas");
        m_activeAreas.emplace_back();
        m_inactiveAreas.emplace_back();
        for (u16 i = 0; i < areaCount; ++i)
            ReadMotionArea(in, file, layer);
    }
    m_fallbackArea = new TFSectorMotionArea();
    m_fallbackArea->layer = static_cast<i16>(layerCount);
    AddSector(m_fallbackArea, layerCount, false);
}

void TFFastFindGrid::LoadMaterialHunk(VXFile& file)
{
    OpenChunk(file, kText, 2);
    TFHunkReader in(file);
    const u16 count = in.U16();
    in.CheckCount(count, kMinMaterialRecord, "materials");
    for (u16 i = 0; i < count; ++i)
    {
        auto* sector = new TFSectorText();
        const u8 material = in.U8();
        sector->material = material >= 9 ? m_defaultMaterial : material;
        sector->LoadPolygon(file, false);
        KeepSector(sector);
        m_materials.push_back(sector);
    }
    CloseChunk(file);
}

void TFFastFindGrid::LoadLightHunk(VXFile& file)
{
    OpenChunk(file, kDark, 2);
    TFHunkReader in(file);
    const u16 count = in.U16();
    in.CheckCount(count, kMinDarkRecord, "dark sectors");
    for (u16 i = 0; i < count; ++i)
    {
        const u16 layer = in.U16();
        TFHunkReader::CheckLayer(layer, m_layerCount, "dark sector");
        auto* sector = new TFSectorDark();
        sector->layer = static_cast<i16>(layer);
        sector->LoadPolygon(file, false);
        const u32 ambianceMask = in.U32();
        if (m_host->GetAmbiance() & ambianceMask)
            AddSector(sector, layer, true);
        else
            delete sector;
    }
    CloseChunk(file);
}

void TFFastFindGrid::LoadLiftHunk(VXFile& file)
{
    OpenChunk(file, kLift, 2);
    TFHunkReader in(file);
    const u16 count = in.U16();
    in.CheckCount(count, 4, "lifts");
    for (u16 i = 0; i < count; ++i)
    {
        const u16 id = in.U16();
        in.U16();
        TFSector* sector = GetSector(id);
        auto* lift = dynamic_cast<TFSectorLift*>(sector);
        if (!lift || !(sector->kind & TF_SECTOR_LIFT))
            ReportError(1, __FILE__, __LINE__, "DA FALLEN MIR DIE OHREN AB : Illegal lift sector : %d !\n", id);
        lift->LoadDetails(file, *this);
    }
    CloseChunk(file);
}

void TFFastFindGrid::LoadBuildingHunk(VXFile& file)
{
    OpenChunk(file, kFarm, 4);
    TFHunkReader in(file);
    const u16 count = in.U16();
    in.CheckCount(count, 3, "building entries");
    for (u16 i = 0; i < count; ++i)
    {
        if (in.U8())
        {
            if (m_layerCount == 0)
                ReportError(1, __FILE__, __LINE__, "Broken level: a building in a level without layers");
            auto* building = new TFSectorBuilding();
            building->layer = static_cast<i16>(m_layerCount - 1);
            KeepSector(building);
            building->LoadDetails(file, *this);
            m_buildings.push_back(building);
            AddSector(building, static_cast<u16>(m_layerCount - 1), true);
            continue;
        }
        const u16 doorCount = in.U16();
        in.CheckCount(doorCount, TFDoor::kMinRecordSize, "doors");
        for (u16 d = 0; d < doorCount; ++d)
        {
            auto* door = new TFDoor();
            m_doors.push_back(door);
            door->Load(file, *this, nullptr);
            if (door->type != 0 && door->type != 3 && door->type != 7)
                ReportError(1, __FILE__, __LINE__,
                            "VERBOTEN : Non-building & non-lift doors must be of type DEFAULT or GATE (%d,%d) !",
                            static_cast<int>(door->position.x), static_cast<int>(door->position.y));
        }
    }
    CloseChunk(file);
}

void TFFastFindGrid::LoadBondHunk(VXFile& file)
{
    OpenChunk(file, kBond, 2);
    TFHunkReader in(file);
    const u16 count = in.U16();
    in.CheckCount(count, 14, "bond lines");
    for (u16 i = 0; i < count; ++i)
    {
        auto line = std::make_unique<TFBondLine>();
        line->Load(file, m_sightObstacles);
        const u16 layer = in.U16();
        TFHunkReader::CheckLayer(layer, m_layerCount, "bond line");
        AddLine(line.release(), layer, true);
    }
    CloseChunk(file);
}

void TFFastFindGrid::LoadSightHunk(VXFile& file)
{
    OpenChunk(file, kSight, 3);
    TFHunkReader in(file);
    auto* ground = new TFSightObstacle(TF_SIGHT_FLOOR);
    m_ownedObstacles.emplace_back(ground);
    ground->topPlane.Set(VXGeoVector3D(0, 0, 0), VXGeoVector3D(10, 0, 0), VXGeoVector3D(0, 10, 0));
    ground->topPlane.Compute();
    ground->bottomPlane = ground->topPlane;
    ground->groundBox = VXGeoBoundingBox2D(0, 0, 2000, 2000);
    ground->mapBox = ground->groundBox;
    ground->motionAreaId = 0;
    ground->layer = 0;
    m_groundObstacles.push_back(ground);

    const u16 defaultCount = in.U16();
    in.CheckCount(defaultCount, 2, "default materials");
    for (u16 i = 0; i < defaultCount; ++i)
    {
        const u16 index = in.U16();
        if (index >= m_materials.size())
            ReportError(1, __FILE__, __LINE__,
                        "HALT ! STEHENBLEIBEN ! : Trying to associate non-existing material with default sight "
                        "obstacle !");
        ground->materials.Append(m_materials[index]);
        AddSector(m_materials[index], 0, true);
        AddOutlineLines(m_materials[index], 0, true);
    }

    const u16 count = in.U16();
    in.CheckCount(count, kMinObstacleRecord, "sight obstacles");
    for (u16 i = 0; i < count; ++i)
    {
        auto* obstacle = new TFSightObstacle();
        obstacle->Load(file, m_materials);
        if (obstacle->layer != 65535)
            TFHunkReader::CheckLayer(obstacle->layer, m_layerCount, "sight obstacle");
        // Materials of an obstacle without a layer have no layer to be entered on: kept only.
        if (obstacle->layer <= m_layerCount)
            for (TFSectorText* material : obstacle->materials)
            {
                AddSector(material, obstacle->layer, true);
                AddOutlineLines(material, obstacle->layer, true);
            }
        if (obstacle->kind & TF_SIGHT_FLOOR)
        {
            m_groundObstacles.push_back(obstacle);
            auto* area = dynamic_cast<TFSectorMotionArea*>(GetSector(static_cast<u16>(obstacle->motionAreaId)));
            if (!area || !area->HasKind(kWalkableMotionArea))
                ReportError(1, __FILE__, __LINE__, "Illegal sight obstacle/motion area association !\n");
            area->floors.Append(obstacle);
            TFSectorSight* sight = obstacle->CreateSightSector();
            obstacle->sightSector = sight;
            sight->layer = 0;
            AddSector(sight, 0, true);
        }
        AddSightObstacle(obstacle, 0, true);
        m_sightObstacles.push_back(obstacle);
    }
    CloseChunk(file);
}

void TFFastFindGrid::LoadTacticHunk(VXFile& file)
{
    OpenChunk(file, kTactic, 2);
    TFHunkReader in(file);
    TFTacticLists::Claim(this);
    TFTacticLists::SeekLocations().clear();
    TFTacticLists::SeekPoints().clear();
    TFTacticLists::Bushes().clear();
    const u16 count = in.U16();
    in.CheckCount(count, kChunkHeader, "tactic sub-hunks");
    for (u16 i = 0; i < count; ++i)
        LoadHirnSubHunk(file);
    CloseChunk(file);
}

void TFFastFindGrid::LoadHirnSubHunk(VXFile& file)
{
    const u32 id = PeekChunkId(file);
    switch (id)
    {
    case kBush:
        LoadBushHunk(file);
        return;
    case kHole:
        LoadHoleHunk(file);
        return;
    case kArchery:
        LoadArcheryHunk(file);
        return;
    case kReinforcement:
        LoadReinforcementHunk(file);
        return;
    default:
    {
        const char text[5] = {static_cast<char>(id >> 24), static_cast<char>(id >> 16), static_cast<char>(id >> 8),
                              static_cast<char>(id), '\0'};
        ReportError(0, __FILE__, __LINE__, "ACHTUNG : Unimplemented or unknown chunk %s, skipped", text);
        SkipChunk(file);
    }
    }
}

namespace
{

// A tactic sub-hunk of records each read by a new T into the AI's list.
template <typename T>
void ReadTacticRecords(TFFastFindGrid& grid, VXFile& file, u32 id, u32 minRecord, const char* what,
                       std::vector<std::unique_ptr<T>>& list)
{
    OpenChunk(file, id, 2);
    TFHunkReader in(file);
    const u16 count = in.U16();
    in.CheckCount(count, minRecord, what);
    for (u16 i = 0; i < count; ++i)
    {
        auto record = std::make_unique<T>();
        record->Load(file, grid);
        list.push_back(std::move(record));
    }
    CloseChunk(file);
}

} // namespace

void TFFastFindGrid::LoadBushHunk(VXFile& file)
{
    ReadTacticRecords(*this, file, kBush, 8, "bushes", TFTacticLists::Bushes());
}

void TFFastFindGrid::LoadHoleHunk(VXFile& file)
{
    const size_t first = TFTacticLists::SeekLocations().size();
    ReadTacticRecords(*this, file, kHole, 10, "seek spots", TFTacticLists::SeekLocations());
    // The AI merges the spots into its seek points (spots close together make one).
    for (size_t i = first; i < TFTacticLists::SeekLocations().size(); ++i)
        TFArtificialIntelligence::AddSeekPoint(*TFTacticLists::SeekLocations()[i]);
}

void TFFastFindGrid::LoadArcheryHunk(VXFile& file)
{
    TFTacticLists::Claim(this);
    TFTacticLists::ArcherySectors().clear();
    ReadTacticRecords(*this, file, kArchery, kMinArcheryRecord, "archery sectors", TFTacticLists::ArcherySectors());
}

void TFFastFindGrid::LoadReinforcementHunk(VXFile& file)
{
    OpenChunk(file, kReinforcement, 2);
    TFHunkReader in(file);
    const u16 count = in.U16();
    in.CheckCount(count, 18, "reinforcement points");
    for (u16 i = 0; i < count; ++i)
    {
        const float x = in.U16();
        const float y = in.U16();
        // Directions are 16 steps; only the low 4 bits of the stored word carry one.
        const u16 direction = static_cast<u16>(in.U32() & 15);
        in.U32();
        in.U16();
        const u16 sectorId = in.U16();
        const u16 layer = in.U16();
        TFSector* sector = sectorId == kNoSectorId ? m_fallbackArea : GetSector(sectorId);
        if (!sector || !sector->HasKind(kWalkableMotionArea) || !dynamic_cast<TFSectorMotionArea*>(sector))
            ReportError(1, __FILE__, __LINE__,
                        "DA LACHEN DIE HÜHNER ! Reinforcemenent point lies in invalid sector !");
        TFHunkReader::CheckLayer(layer, m_layerCount, "reinforcement point");
        VXGeoPoint2D edge, outside;
        if (!ProjectToMapEdge(edge, outside, VXGeoPoint2D(x, y), direction))
            ReportError(1, __FILE__, __LINE__, "Broken level: reinforcement point (%d,%d) lies outside the map",
                        static_cast<int>(x), static_cast<int>(y));
        auto* door = new TFDoor();
        door->type = 8;
        door->sectorA = m_fallbackArea;
        door->layerA = m_layerCount;
        door->pointA = VXGeoPoint2D(std::trunc(outside.x), std::trunc(outside.y));
        door->sectorB = sector;
        door->layerB = layer;
        door->pointB = VXGeoPoint2D(x, y);
        door->position = VXGeoPoint2D(std::trunc(edge.x), std::trunc(edge.y));
        door->cost = std::hypot(door->pointB.x - door->pointA.x, door->pointB.y - door->pointA.y) + 50.0f;
        m_fallbackArea->AddDoor(door, 1);
        static_cast<TFSectorMotionArea*>(sector)->AddDoor(door, 0);
        m_reinforcementDoors.push_back(door);
        m_doors.push_back(door);
    }
    CloseChunk(file);
}

void TFFastFindGrid::LoadJumpHunk(VXFile& file)
{
    OpenChunk(file, kJump, 4);
    TFHunkReader in(file);
    const u16 zoneCount = in.U16();
    in.CheckCount(zoneCount, kMinZoneRecord, "jump zones");
    std::vector<TFJumpZone*> zones;
    for (u16 i = 0; i < zoneCount; ++i)
    {
        auto* zone = new TFJumpZone();
        KeepSector(zone);
        zone->Load(file, *this);
        zones.push_back(zone);
    }
    const u16 pairCount = in.U16();
    in.CheckCount(pairCount, kJumpPairRecord, "jump pairs");
    for (u16 i = 0; i < pairCount; ++i)
    {
        auto* first = new TFJumpLine();
        auto* second = new TFJumpLine();
        first->Load(file, zones);
        second->Load(file, zones);
        const u8 flag = in.U8();
        first->partner = second;
        second->partner = first;
        for (TFJumpLine* line : {first, second})
        {
            line->pairFlag = flag;
            line->layer = static_cast<u16>(line->partner->zone->layer);
            line->owner = line->partner->zone->motionArea;
            line->partner->zone->motionArea->jumpLines.Append(line);
        }
        AddLine(first, first->layer, true);
        AddLine(second, second->layer, true);
        auto* passage = new TFJumpPassage(first, second);
        m_doors.push_back(passage);
        first->passage = passage;
        second->passage = passage;
    }
    for (TFJumpZone* zone : zones)
    {
        zone->ComputeHeights();
        AddSector(zone, static_cast<u16>(zone->layer), true);
        if (zone->jumpLines.empty())
        {
            const VXGeoPoint2D first = zone->polygon.GetCount() ? zone->polygon.GetVertex(0) : VXGeoPoint2D();
            ReportError(1, __FILE__, __LINE__, "AUF WIEDERSEHEN : Jump-zone (%f,%f) has no jump-line !",
                        static_cast<double>(first.x), static_cast<double>(first.y));
        }
    }
    CloseChunk(file);
}

void TFFastFindGrid::LoadScriptHunk(VXFile& file)
{
    OpenChunk(file, kScript, 2);
    TFHunkReader in(file);
    const u16 locationCount = in.U16();
    in.CheckCount(locationCount, 8, "locations");
    for (u16 i = 0; i < locationCount; ++i)
    {
        auto* location = new TFLocation();
        location->Load(file, *this);
        AddPoint(location, location->layer, true);
        m_scriptObjects.push_back(&location->script);
    }
    const u16 zoneCount = in.U16();
    in.CheckCount(zoneCount, kMinScriptZoneRecord, "script zones");
    for (u16 i = 0; i < zoneCount; ++i)
    {
        auto* zone = new TFSectorScript();
        KeepSector(zone);
        zone->Load(file, *this, m_host->AreScriptsEnabled());
        if (!zone->script.flag)
            zone->kind &= ~static_cast<u32>(TF_SECTOR_OUTLINED);
        if (zone->polygon.GetCount() >= 3)
        {
            AddSector(zone, static_cast<u16>(zone->layer), true);
            AddOutlineLines(zone, static_cast<u16>(zone->layer), true);
        }
        else
            ReportError(0, __FILE__, __LINE__, "ACHTUNG : Script sector with less than 3 points !");
        m_scriptObjects.push_back(&zone->script);
    }
    CloseChunk(file);
}

void TFFastFindGrid::LoadMaskHunk(VXFile& file)
{
    OpenChunk(file, kMask, 2);
    TFHunkReader in(file);
    const u16 count = in.U16();
    in.CheckCount(count, kMinMaskRecord, "masks");
    for (u16 i = 0; i < count; ++i)
    {
        const u16 layer = in.U16();
        TFHunkReader::CheckLayer(layer, m_layerCount, "mask");
        auto* mask = new TFMask();
        mask->Load(file, m_sightObstacles);
        AddMask(mask, layer, true);
        if (mask->flags & TF_MASK_SECOND_OUTLINE)
            AddMask(mask, m_layerCount, false);
    }
    CloseChunk(file);
}

bool TFFastFindGrid::IsGridHunk(u32 chunkId)
{
    switch (chunkId)
    {
    case kText:
    case kDark:
    case kLift:
    case kFarm:
    case kBond:
    case kSight:
    case kTactic:
    case kJump:
    case kScript:
    case kMask:
        return true;
    default:
        return false;
    }
}

bool TFFastFindGrid::LoadHunk(u32 chunkId, VXFile& file)
{
    switch (chunkId)
    {
    case kText:
        LoadMaterialHunk(file);
        return true;
    case kDark:
        LoadLightHunk(file);
        return true;
    case kLift:
        LoadLiftHunk(file);
        return true;
    case kFarm:
        LoadBuildingHunk(file);
        return true;
    case kBond:
        LoadBondHunk(file);
        return true;
    case kSight:
        LoadSightHunk(file);
        return true;
    case kTactic:
        LoadTacticHunk(file);
        return true;
    case kJump:
        LoadJumpHunk(file);
        return true;
    case kScript:
        LoadScriptHunk(file);
        return true;
    case kMask:
        LoadMaskHunk(file);
        return true;
    default:
        return false;
    }
}

// ---- sector queries ------------------------------------------------------------------------

void TFFastFindGrid::CollectSectorsInCell(TFIndexedList<TFSector*>& out, u32 cell, u32 mask)
{
    const TFGridCell* c = GetCell(cell);
    if (!c)
        return;
    const u32 stamp = NextStamp();
    MarkListed(out, stamp);
    for (TFSector* sector : c->sectors)
        if (sector->active && (sector->kind & mask) == mask)
            AppendOnce(out, sector, stamp);
}

void TFFastFindGrid::CollectSectorsInBox(TFIndexedList<TFSector*>& out, u16 layer, const VXGeoBoundingBox2D& box,
                                         u32 mask)
{
    if (!IsCompacted())
        return;
    const u32 stamp = NextStamp();
    MarkListed(out, stamp);
    ForEachCellInBox(box, layer, [&](u32 index, i32, i32) {
        for (TFSector* sector : WalkCell(index).sectors)
            if (sector->active && (sector->kind & mask) == mask)
                AppendOnce(out, sector, stamp);
    });
}

u16 TFFastFindGrid::FindSectorOnLayer(const VXGeoPoint2D& p, const VXGeoPoint2D& reference, u16 layer,
                                      TFSector*& out)
{
    const TFGridCell* cell = layer <= m_layerCount ? GetCell(GetCellIndex(p, layer)) : nullptr;
    if (!cell)
        return kNothingOnLayer;
    // A cell's sectors are few: the candidates stay on the stack.
    TFSector* found[64];
    std::vector<TFSector*> more;
    u32 count = 0;
    const u32 stamp = NextStamp();
    for (TFSector* sector : cell->sectors)
    {
        if (!sector->active || !(sector->kind & TF_SECTOR_FLOOR_LEVEL) || sector->queryStamp == stamp)
            continue;
        sector->queryStamp = stamp;
        if (count < 64)
            found[count] = sector;
        else
            more.push_back(sector);
        ++count;
    }
    if (count == 0)
        return kNothingOnLayer;
    auto at = [&](u32 i) -> TFSector*& { return i < 64 ? found[i] : more[i - 64]; };

    // Patches, lifts and doors win at once; those not under the point drop out.
    u32 kept = 0;
    for (u32 i = 0; i < count; ++i)
    {
        TFSector* sector = at(i);
        if (sector->kind & (TF_SECTOR_PATCH | TF_SECTOR_LIFT | TF_SECTOR_DOOR))
        {
            if (sector->Contains(p))
            {
                out = sector;
                return sector->id;
            }
            continue;
        }
        at(kept++) = sector;
    }
    TFSector* candidate = nullptr;
    for (u32 i = 0; i < kept; ++i)
    {
        TFSector* sector = at(i);
        if (!(sector->kind & TF_SECTOR_MOTION) || !sector->Contains(p))
            continue;
        if (!(sector->kind & TF_SECTOR_WALKABLE))
            return kNoSectorId;
        candidate = sector;
    }
    if (!candidate)
        return kNothingOnLayer;
    float best = FLT_MAX;
    for (u32 i = 0; i < kept; ++i)
    {
        TFSector* sector = at(i);
        if (!(sector->kind & TF_SECTOR_JUMP_ZONE) || !sector->Contains(p))
            continue;
        const auto* zone = static_cast<TFJumpZone*>(sector);
        if (zone->jumpLines.empty())
            continue;
        const VXGeoPoint2D middle = zone->jumpLines.front()->GetMiddle();
        const float d = (middle.x - reference.x) * (middle.x - reference.x) +
                        (middle.y - reference.y) * (middle.y - reference.y);
        if (d < best)
        {
            best = d;
            candidate = sector;
        }
    }
    out = candidate;
    return candidate->id;
}

namespace
{

// A lift cabin found under a point stands for its lift.
TFSectorLift* LiftOfCabin(TFSector* sector)
{
    if (!sector || !(sector->kind & TF_SECTOR_LIFT_CABIN))
        return nullptr;
    TFSectorLift* lift = static_cast<TFSectorLiftCabin*>(sector)->lift;
    return lift && (lift->kind & TF_SECTOR_LIFT) ? lift : nullptr;
}

} // namespace

u16 TFFastFindGrid::FindSectorUnderPoint(const VXGeoPoint2D& p, const VXGeoPoint2D& reference, TFSector*& out,
                                         u16& layerOut)
{
    for (i32 layer = m_layerCount - 1; layer >= 0; --layer)
    {
        const u16 result = FindSectorOnLayer(p, reference, static_cast<u16>(layer), out);
        if (result == kNothingOnLayer)
            continue;
        layerOut = static_cast<u16>(layer);
        if (result != kNoSectorId)
            if (TFSectorLift* lift = LiftOfCabin(out))
            {
                out = lift;
                layerOut = static_cast<u16>(lift->layer);
                return lift->id;
            }
        return result;
    }
    layerOut = kNoSectorId;
    return kNoSectorId;
}

u16 TFFastFindGrid::FindWalkableSectorUnderPoint(const VXGeoPoint2D& p, TFSector*& out, u16& layerOut)
{
    const VXGeoPoint2D reference(0.0f, 0.0f);
    for (i32 layer = m_layerCount - 1; layer >= 0; --layer)
    {
        TFSector* found = nullptr;
        const u16 result = FindSectorOnLayer(p, reference, static_cast<u16>(layer), found);
        if (result >= kNothingOnLayer || !found)
            continue;
        if (found->HasKind(kWalkableMotionArea))
        {
            out = found;
            layerOut = static_cast<u16>(layer);
            return result;
        }
        if (TFSectorLift* lift = LiftOfCabin(found))
        {
            out = lift;
            layerOut = m_layerCount;
            return lift->id;
        }
        if (found->kind & TF_SECTOR_JUMP_ZONE)
        {
            auto* zone = static_cast<TFJumpZone*>(found);
            out = zone->motionArea;
            layerOut = static_cast<u16>(zone->layer);
            return zone->motionArea ? zone->motionArea->id : kNoSectorId;
        }
    }
    layerOut = kNoSectorId;
    return kNoSectorId;
}

u16 TFFastFindGrid::FindGroundSectorUnderPoint(const VXGeoPoint2D& p, const VXGeoPoint2D& reference,
                                               TFSector*& out, u16& layerOut)
{
    // The first layer with an answer is kept; a lower layer with one answers instead.
    bool haveUpper = false;
    u16 upperResult = kNothingOnLayer;
    TFSector* upperSector = nullptr;
    u16 upperLayer = kNoSectorId;
    for (i32 layer = m_layerCount - 1; layer >= 0; --layer)
    {
        TFSector* found = nullptr;
        const u16 result = FindSectorOnLayer(p, reference, static_cast<u16>(layer), found);
        if (result == kNothingOnLayer)
            continue;
        if (!haveUpper)
        {
            haveUpper = true;
            upperResult = result;
            upperSector = found;
            upperLayer = static_cast<u16>(layer);
            continue;
        }
        out = found;
        layerOut = static_cast<u16>(layer);
        if (result != kNoSectorId)
            if (TFSectorLift* lift = LiftOfCabin(found))
            {
                out = lift;
                layerOut = static_cast<u16>(lift->layer);
                return lift->id;
            }
        return result;
    }
    if (haveUpper)
    {
        out = upperSector;
        layerOut = upperLayer;
    }
    return upperResult;
}

bool TFFastFindGrid::IsPointInDarkSector(const VXGeoPoint2D& p, u16 layer)
{
    const TFGridCell* cell = layer <= m_layerCount ? GetCell(GetCellIndex(p, layer)) : nullptr;
    if (!cell)
        return false;
    for (TFSector* sector : cell->sectors)
        if (sector->active && (sector->kind & TF_SECTOR_DARK) && sector->polygon.IsPointInside(p))
            return true;
    return false;
}

u32 TFFastFindGrid::GetMaterialAt(const VXGeoPoint2D& p, u16 layer)
{
    const TFGridCell* cell = layer <= m_layerCount ? GetCell(GetCellIndex(p, layer)) : nullptr;
    if (cell)
        for (TFSector* sector : cell->sectors)
            if (sector->active && (sector->kind & TF_SECTOR_MATERIAL) && sector->Contains(p))
                return static_cast<TFSectorText*>(sector)->material;
    return m_defaultMaterial;
}

void TFFastFindGrid::SetSectorLinesActive(u8 active, u16 layer, const TFSector* sector)
{
    const TFGridLayer* l = GetLayer(layer);
    if (!l || !sector)
        return;
    for (TFLine* line : l->lines)
        if (line->kind & TF_LINE_MOTION)
            if (auto* motion = dynamic_cast<TFMotionLine*>(line); motion && motion->sectorId == sector->id)
                motion->enabled = active;
}

// ---- ground points -------------------------------------------------------------------------

VXGeoVector3D TFFastFindGrid::LiftPointToFloor(const VXGeoPoint2D& p, const TFSector* sector) const
{
    auto* area = dynamic_cast<TFSectorMotionArea*>(const_cast<TFSector*>(sector));
    if (TFSightObstacle* floor = area ? area->GetFloorAt(p) : nullptr)
        if (TFPositionInterface::IsFloorPlane(&floor->topPlane))
        {
            const float z = TFPositionInterface::FloorHeight(&floor->topPlane, p.x, p.y);
            return VXGeoVector3D(p.x, p.y + z, z);
        }
    return VXGeoVector3D(p.x, p.y, 0.0f);
}

bool TFFastFindGrid::ProjectToMapEdge(VXGeoPoint2D& edgePoint, VXGeoPoint2D& outsidePoint,
                                      const VXGeoPoint2D& position, u16 direction16) const
{
    if (!m_mapBox.IsValid() || !m_mapBox.Contains(position))
        return false;
    VXGeoVector2D forward;
    forward.SetDirection16(static_cast<u8>(direction16 & 15), 1.0f);
    const VXGeoVector2D back = -forward;
    // The nearest crossing of the half-line with the four edges of the map box.
    double best = 1e15;
    bool found = false;
    const float xs[2] = {m_mapBox.min.x, m_mapBox.max.x};
    const float ys[2] = {m_mapBox.min.y, m_mapBox.max.y};
    auto consider = [&](double t) {
        if (t < 0.0)
            return;
        const VXGeoPoint2D q(static_cast<float>(position.x + back.x * t), static_cast<float>(position.y + back.y * t));
        const double d = (q.x - position.x) * (q.x - position.x) + (q.y - position.y) * (q.y - position.y);
        if (q.x < m_mapBox.min.x - 0.01f || q.x > m_mapBox.max.x + 0.01f || q.y < m_mapBox.min.y - 0.01f ||
            q.y > m_mapBox.max.y + 0.01f || d >= best)
            return;
        best = d;
        edgePoint = q;
        found = true;
    };
    for (float x : xs)
        if (back.x != 0.0f)
            consider((x - position.x) / back.x);
    for (float y : ys)
        if (back.y != 0.0f)
            consider((y - position.y) / back.y);
    if (!found)
        return false;
    outsidePoint = edgePoint;
    // Walk out until an actor's box there no longer meets the map; a bounded walk, since a box
    // 100 units wide leaves any map within its size.
    for (u32 step = 0; step < 100000; ++step)
    {
        const VXGeoBoundingBox2D actor(outsidePoint.x - 50.0f, outsidePoint.y - 70.0f, outsidePoint.x + 50.0f,
                                       outsidePoint.y + 20.0f);
        if (!actor.Intersects(m_mapBox))
            break;
        outsidePoint = outsidePoint + back * 10.0f;
    }
    return true;
}

// ---- masks and lines -----------------------------------------------------------------------

void TFFastFindGrid::CollectMasksInCell(TFIndexedList<TFMask*>& out, u32 cell, u32 flagMask)
{
    const TFGridCell* c = GetCell(cell);
    if (!c)
        return;
    const u32 stamp = NextStamp();
    MarkListed(out, stamp);
    for (TFMask* mask : c->masks)
        if (mask->active && (mask->flags & flagMask) == flagMask)
            AppendOnce(out, mask, stamp);
}

template <typename Keep>
void TFFastFindGrid::CollectMasksWhere(TFIndexedList<TFMask*>& out, u16 layer, const VXGeoBoundingBox2D& box,
                                       u32 flag, Keep keep)
{
    if (!IsCompacted())
        return;
    const u32 stamp = NextStamp();
    MarkListed(out, stamp);
    // Testing before appending keeps exactly the list that appending and then removing the
    // failures would leave, in the same order.
    ForEachCellInBox(box, layer, [&](u32 index, i32, i32) {
        for (TFMask* mask : WalkCell(index).masks)
        {
            if (!mask->active || (mask->flags & flag) != flag || mask->queryStamp == stamp)
                continue;
            mask->queryStamp = stamp;
            if (keep(*mask))
                out.Append(mask);
        }
    });
}

void TFFastFindGrid::CollectMasksForPoint(TFIndexedList<TFMask*>& out, u16 layer, const VXGeoBoundingBox2D& box,
                                          const VXGeoPoint2D& p)
{
    CollectMasksWhere(out, layer, box, TF_MASK_FIRST_OUTLINE,
                      [&](const TFMask& m) { return m.box.Intersects(box) && m.IsBehindFirstOutline(p); });
}

void TFFastFindGrid::CollectMasksForPoint3D(TFIndexedList<TFMask*>& out, u16 layer, const VXGeoBoundingBox2D& box,
                                            const VXGeoVector3D& p, bool bottomTest)
{
    CollectMasksWhere(out, layer, box, TF_MASK_SECOND_OUTLINE,
                      [&](const TFMask& m) { return m.box.Intersects(box) && m.IsBehind(p, bottomTest); });
}

void TFFastFindGrid::CollectMasksInBox(TFIndexedList<TFMask*>& out, u16 layer, const VXGeoBoundingBox2D& box)
{
    CollectMasksWhere(out, layer, box, TF_MASK_VIEW_CONE, [&](const TFMask& m) { return m.box.Intersects(box); });
}

void TFFastFindGrid::CollectLinesAlongSegment(TFIndexedList<TFLine*>& out, u16 layer, const VXGeoSegment2D& segment,
                                              u32 kindMask)
{
    if (!IsCompacted() || layer > m_layerCount)
        return;
    const u32 stamp = NextStamp();
    MarkListed(out, stamp);
    const u32 layerBase = static_cast<u32>(layer) * m_height;
    WalkSegmentCells(segment, [&](i32 cx, i32 cy) {
        for (TFLine* line : WalkCell((layerBase + static_cast<u32>(cy)) * m_width + static_cast<u32>(cx)).lines)
            if (line->enabled && (line->kind & kindMask) == kindMask)
                AppendOnce(out, line, stamp);
    });
}
