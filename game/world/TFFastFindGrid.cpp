/*
 * Builds the spatial index of one level and answers the basic lookups on it. SetSize comes first,
 * then LoadMotionAreas, which creates the build lists that the Add methods fill by layer and by
 * cell. Compact copies these lists into one pointer pool per object type, links the doors and
 * drops the lists; from then on, registering an object no longer puts it in a cell. Sectors are
 * also kept in a table by id, which serves the references in level records and savegames.
 */
#include "game/world/TFFastFindGrid.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "game/world/TFDoor.h"
#include "game/world/TFDoorConnection.h"
#include "game/world/TFHunkReader.h"
#include "game/world/TFMask.h"
#include "game/world/TFMotionEdgeLine.h"
#include "game/world/TFObstacleLine.h"
#include "game/world/TFPatch.h"
#include "game/world/TFPatchEdgeLine.h"
#include "game/world/TFScriptEdgeLine.h"
#include "game/world/TFSectorDark.h"
#include "game/world/TFSectorLift.h"
#include "game/world/TFSectorMotionArea.h"
#include "game/world/TFSectorPatch.h"
#include "game/world/TFSightObstacle.h"
#include "game/world/TFTacticLists.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

// Growable lists of one cell while the level loads. Freeze copies them in order, so the compacted
// lists keep the order of registration.
struct TFFastFindGrid::BuildCell
{
    std::vector<TFMapPoint*> points;
    std::vector<TFLine*> lines;
    std::vector<TFSector*> sectors;
    std::vector<TFSightObstacle*> sightObstacles;
    std::vector<TFMask*> masks;
};

// The same lists for a whole layer. Patches appear only here: a patch itself is never filed in
// cells, only its sectors and trigger outlines are.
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

// Must agree with the shift by 6 in CellCoordinate and with the literal 64 in WalkSegmentCells.
constexpr float kCellSize = 64.0f;

VXGeoBoundingBox2D CellBox(i32 cx, i32 cy)
{
    return VXGeoBoundingBox2D(cx * kCellSize, cy * kCellSize, (cx + 1) * kCellSize, (cy + 1) * kCellSize);
}

// Copies a build list into the pool and points the compacted list at it. The pool was reserved
// in full beforehand, so the arrays never move.
template <typename T> void Freeze(const std::vector<T*>& from, std::vector<T*>& pool, TFGridList<T>& to)
{
    // The compacted list counts in 16 bits, so a longer list would lose entries silently in the
    // cast below.
    if (from.size() > 65535)
        ReportError(1, __FILE__, __LINE__, "Broken level: %u objects in one grid list",
                    static_cast<u32>(from.size()));
    to.count = static_cast<u16>(from.size());
    if (from.empty())
        return;
    // Taken before the insert, this is the address where the first copied pointer will land. With
    // 5 pointers in the pool and 3 to copy, the list starts at slot 5 and the pool ends at 8. It
    // stays valid only while the insert fits the reserved capacity.
    to.items = pool.data() + pool.size();
    pool.insert(pool.end(), from.begin(), from.end());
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
    // The table has null gaps where an id was never registered; deleting null does nothing. Areas,
    // sub-sectors, patch sectors and the fallback area all passed through KeepSector, so they go
    // here. Lines, points, obstacles and masks follow when their owning vectors are destroyed
    // after this body.
    for (TFSector* sector : m_sectors)
        delete sector;
    for (TFPassage* door : m_doors)
        delete door;
    for (TFPatch* patch : m_patches)
        delete patch;
    TFPassage::Connections().clear();
    // A newer grid may have registered itself before this one dies; its registration must survive.
    if (g_grid == this)
        g_grid = nullptr;
}

TFFastFindGrid* TFFastFindGrid::GetInstance()
{
    return g_grid;
}

// Ids serve as slots in the sector table, so the counters have to restart before the first object
// of a new level is created.
void TFFastFindGrid::ResetIdCounters()
{
    TFSector::ResetIdCounter();
    TFSightObstacle::ResetIdCounter();
}

void TFFastFindGrid::SetHost(TFGridHost* host)
{
    // m_host is never null, so Compact and GetHost use it without a test.
    m_host = host ? host : &m_defaultHost;
}

// Has to run before LoadMotionAreas, which sizes the cell array from these values. A map of 10 x 8
// cells gives a grid of 10 x 12, while the map box stays 0 to 639 by 0 to 511: the spare rows lie
// outside it.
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
    // The shift rounds down where the cast rounded toward zero: -0.5 becomes 0 and stays in cell
    // 0, -100.5 becomes -100 and gives cell -2. Values past the 16-bit range wrap, so 40000
    // becomes -25536 and gives -399, which the callers clamp to 0.
    return static_cast<i16>(whole) >> 6;
}

// In a grid 10 wide and 12 high, the point (130, 70) on layer 1 is in column 2, row 1, so its
// index is (1 x 12 + 1) x 10 + 2 = 132. The layer is not clamped; a too large one gives an index
// that GetCell and BuildCellAt reject.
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
    // The comparison includes the layer count itself, because the extra layer sits at that index.
    // Before Compact there is no array and the result is null.
    return m_layers && layer <= m_layerCount ? &m_layers[layer] : nullptr;
}

void TFFastFindGrid::ForEachSegmentCell(const VXGeoSegment2D& s, const std::function<void(i32, i32)>& visit) const
{
    WalkSegmentCells(s, visit);
}

u32 TFFastFindGrid::NextStamp()
{
    // Zero is skipped when the counter wraps, so no query ever gets the stamp 0.
    if (++m_stamp == 0)
        m_stamp = 1;
    return m_stamp;
}

// ---- registration --------------------------------------------------------------------------

TFFastFindGrid::BuildLayer* TFFastFindGrid::BuildLayerAt(u16 layer)
{
    // Null before LoadMotionAreas and again after Compact has emptied the lists, so callers test
    // the result.
    return layer < m_buildLayers.size() ? m_buildLayers[layer].get() : nullptr;
}

TFFastFindGrid::BuildCell* TFFastFindGrid::BuildCellAt(u32 index)
{
    if (index >= m_buildCells.size())
        return nullptr;
    // Cells are created at their first object. Untouched ones stay null, and Compact skips them.
    if (!m_buildCells[index])
        m_buildCells[index] = std::make_unique<BuildCell>();
    return m_buildCells[index].get();
}

void TFFastFindGrid::KeepSector(TFSector* sector)
{
    if (sector->id >= kMaxSectors)
        ReportError(1, __FILE__, __LINE__, "Broken level: more than %u sectors", kMaxSectors);
    // Ids need not arrive in order; the slots between stay null until their sector comes.
    if (m_sectors.size() <= sector->id)
        m_sectors.resize(sector->id + 1u, nullptr);
    // Saved references name sectors by id: one id for two sectors would name the wrong one.
    if (m_sectors[sector->id] && m_sectors[sector->id] != sector)
        ReportError(1, __FILE__, __LINE__, "Broken level: two sectors with the id %u", sector->id);
    m_sectors[sector->id] = sector;
}

void TFFastFindGrid::AddSector(TFSector* sector, u16 layer, bool toLayerList)
{
    // Comes before the early return, so that a sector without a polygon, such as the fallback
    // area, or one added after compaction is still owned and found by id.
    KeepSector(sector);
    if (sector->polygon.GetCount() == 0 || IsCompacted())
        return;
    if (toLayerList)
        if (BuildLayer* l = BuildLayerAt(layer))
            l->sectors.push_back(sector);
    ForEachCellInBox(sector->box, layer, [&](u32 index, i32 cx, i32 cy) {
        // The bounding box only proposes cells. The polygon test drops those a slanted or hollow
        // shape does not reach.
        if (sector->polygon.IntersectsBox(CellBox(cx, cy)))
            if (BuildCell* cell = BuildCellAt(index))
                cell->sectors.push_back(sector);
    });
}

void TFFastFindGrid::AddPoint(TFMapPoint* point, u16 layer, bool toLayerList)
{
    // The flag decides ownership as well as the layer list. Without it the cell still refers to
    // the point, so the caller must keep the point alive as long as the grid uses it.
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
    // The segment walk yields only columns and rows, so the layer's offset is added here, by the
    // same formula as in GetCellIndex.
    const u32 layerBase = static_cast<u32>(layer) * m_height;
    WalkSegmentCells(line->segment, [&](i32 cx, i32 cy) {
        if (BuildCell* cell = BuildCellAt((layerBase + static_cast<u32>(cy)) * m_width + static_cast<u32>(cx)))
            cell->lines.push_back(line);
    });
}

// The layer argument is ignored: sight obstacles are filed on layer 0, which is where the sight
// queries look.
void TFFastFindGrid::AddSightObstacle(TFSightObstacle* obstacle, u16, bool toLayerList)
{
    if (toLayerList)
    {
        m_ownedObstacles.emplace_back(obstacle);
        if (BuildLayer* l = BuildLayerAt(0))
            l->sightObstacles.push_back(obstacle);
    }
    // An obstacle without a valid ground box is still owned and listed on the layer, but no cell
    // query can find it.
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
    // Masks go into every cell of their box, without a finer test of their shape.
    ForEachCellInBox(mask->box, layer, [&](u32 index, i32, i32) {
        if (BuildCell* cell = BuildCellAt(index))
            cell->masks.push_back(mask);
    });
}

// Creates the lines of each polygon edge and hands them to take, which becomes responsible for
// them. The kind bits choose the line classes, and one edge can yield several lines lying on each
// other, one per matching kind.
template <typename F>
void TFFastFindGrid::MakeOutlineLinesInto(const TFSector& sector, u32 kind, F take) const
{
    const u32 n = sector.polygon.GetCount();
    const u32 walkable = kind & TF_SECTOR_WALKABLE;
    for (u32 k = 0; k < n; ++k)
    {
        // The closing edge comes first: a polygon of four vertices gives the edges 3-0, 0-1, 1-2
        // and 2-3.
        const VXGeoPoint2D& a = sector.polygon.GetVertex(k == 0 ? n - 1 : k - 1);
        const VXGeoPoint2D& b = sector.polygon.GetVertex(k);
        auto made = [&](TFLine* line) {
            line->segment = VXGeoSegment2D(a, b);
            line->enabled = sector.active;
            take(line);
        };
        // Motion excludes the other kinds: the edge gets its motion line alone, and the loop moves
        // on to the next edge.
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
        // The lines keep a non-const pointer to their sector; nothing here changes the sector
        // through it.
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
    // The grid owns the patch whatever the flag says. The flag governs only the patch's place in
    // the layer list; its sectors and trigger lines are added to the layer in either case.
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
                                 // A trigger's kind may also produce lines of other classes. Those
                                 // have no patch field and are registered as they are.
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

// Makes a post at each corner that sticks out into the space actors move in. The sign of the turn
// decides, and a walkable sector wants the opposite sign from an obstacle.
template <typename F> void TFFastFindGrid::MakeCornerPointsInto(const TFSector& sector, F take) const
{
    const u32 n = sector.polygon.GetCount();
    if (n < 3)
        return;
    const bool walkable = (sector.kind & TF_SECTOR_WALKABLE) != 0;
    // Runs through the vertices 1 to n - 1 and then 0, which fixes the order in which the posts
    // are registered.
    for (u32 step = 1; step <= n; ++step)
    {
        const u32 k = step % n;
        const VXGeoPoint2D& prev = sector.polygon.GetVertex((k + n - 1) % n);
        const VXGeoPoint2D& at = sector.polygon.GetVertex(k);
        const VXGeoPoint2D& next = sector.polygon.GetVertex((k + 1) % n);
        const VXGeoVector2D in(prev, at), out(at, next);
        // For the square (0,0), (10,0), (10,10), (0,10), the edges at (10,0) are (10,0) and
        // (0,10), so the cross product is 100. All four corners turn this way: as an obstacle the
        // square gets four posts, as a walkable area none. A vertex on a straight edge gives 0 and
        // no post.
        const float cross = in.x * out.y - in.y * out.x;
        if (!(walkable ? cross < 0.0f : cross > 0.0f))
            continue;
        auto* corner = new TFObstacleLine(at, 0.0f, 5.0f);
        // Each normal is its edge turned by a quarter: the edge (10, 0) gives (0, 10). They are
        // passed with the edge's length, not scaled to 1.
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
    // Compaction happens once. A second call would find the build lists gone.
    if (IsCompacted())
        return;
    // A level's sight answers start afresh.
    InvalidateSightCache();
    const u32 layers = m_layerCount + 1u;
    m_cellCount = m_layered ? static_cast<u32>(m_width) * m_height * layers : 0;
    // The cells and the layers share the pools, so both are counted before anything is copied. If
    // a pool had to grow during Freeze, the lists already pointing into it would dangle.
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

    // At least one cell is allocated even for a level without motion areas, since IsCompacted
    // tests this pointer.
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
    // The run of cell i lies between entries i and i + 1, which is why there is one entry more
    // than cells. Cells with 2, 0 and 3 motion lines give 0, 2, 2, 5.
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
    // From here on BuildCellAt and BuildLayerAt return null. The objects themselves are untouched,
    // as the lists held plain pointers.
    m_buildCells.clear();
    m_buildCells.shrink_to_fit();
    m_buildLayers.clear();

    // Offers each pair once, the earlier door first; four doors make six calls. Doors added later
    // are not linked here.
    for (size_t i = 0; i < m_doors.size(); ++i)
        for (size_t j = i + 1; j < m_doors.size(); ++j)
            m_doors[i]->Connect(*m_doors[j]);

    // Runs after the cells are in place, because ComputeCentre is handed this grid. The cast
    // relies on the dark bit being set only on TFSectorDark objects.
    const u32 ambiance = m_host->GetAmbiance();
    if (ambiance == 2 || ambiance == 4)
        for (TFSector* sector : m_sectors)
            if (sector && (sector->kind & TF_SECTOR_DARK))
                static_cast<TFSectorDark*>(sector)->ComputeCentre(*this);
    // Empties the list without deleting the sectors, so GetMaterials returns nothing after
    // compaction.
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
    // 65535 is settled before the motion area check, so without fallback the result is null even
    // when a motion area is required.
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

// ---- motion areas --------------------------------------------------------------------------

namespace
{

// Smallest records, for the count checks: a polygon record is at least 4 bytes.
constexpr u32 kMinAreaRecord = 1 + 4 + 4 + 2 + 4 + 2;
// A door mask and an empty polygon.
constexpr u32 kMinSubSectorRecord = 4 + 4;

} // namespace

// The reader and the file advance through the same chunk in turn, so the order of the statements
// is the record's layout. Kind and polygon must be set before the corner and outline calls, which
// derive their results from both.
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
    // Taken before the entry is appended, so it is the entry's own index in the layer.
    area->areaIndex = static_cast<u16>(m_activeAreas[layer].size());
    AddSector(area, layer, true);
    AddCornerPoints(area, layer, true);
    AddOutlineLines(area, layer, true);

    const u16 wallCount = in.U16();
    in.CheckCount(wallCount, 8, "walls");
    entry->walls.reserve(wallCount);
    for (u16 i = 0; i < wallCount; ++i)
    {
        // Separate declarators are read from left to right. As arguments of a single call the four
        // reads would have no guaranteed order.
        const float x1 = in.S16(), y1 = in.S16(), x2 = in.S16(), y2 = in.S16();
        entry->walls.emplace_back(VXGeoPoint2D(x1, y1), VXGeoPoint2D(x2, y2));
    }
    area->animationLock = in.U32() != 0 ? 1 : 0;

    const u16 subCount = in.U16();
    in.CheckCount(subCount, kMinSubSectorRecord, "obstacle sub-sectors");
    for (u16 i = 0; i < subCount; ++i)
    {
        // Created without the walkable bit, so its posts stand at the corners of the opposite turn
        // from those of a walkable area.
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
    // Appended together with the active entry, so that both lists share their indices.
    m_inactiveAreas[layer].push_back(std::make_unique<TFMotionAreaEntry>());
}

void TFFastFindGrid::LoadMotionAreas(VXFile& file)
{
    TFHunkReader in(file);
    const u16 layerCount = in.U16();
    // Computed in 64 bits and checked before the resize, so a broken layer count cannot overflow
    // the product or ask for a huge array. A grid of 100 x 104 with 2 layers needs 100 x 104 x 3 =
    // 31200 cells.
    const u64 cells = static_cast<u64>(m_width) * m_height * (layerCount + 1u);
    if (cells > kMaxCells)
        ReportError(1, __FILE__, __LINE__, "Broken level: %u x %u cells on %u layers is too large", m_width,
                    m_height, layerCount);
    m_layerCount = layerCount;
    m_layered = true;
    m_buildLayers.clear();
    // Includes the extra layer. The lists must exist before the areas are read, because
    // registration passes over a missing layer or cell without a message.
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
    // It has no polygon, so it enters neither cells nor a layer list and no position query on them
    // finds it; it is reached through m_fallbackArea or its id.
    m_fallbackArea = new TFSectorMotionArea();
    m_fallbackArea->layer = static_cast<i16>(layerCount);
    AddSector(m_fallbackArea, layerCount, false);
}
