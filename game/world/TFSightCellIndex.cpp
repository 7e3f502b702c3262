/*
 * Flattens the obstacle lists of a grid's cells into numbered tables and keeps the copied values
 * in step with the obstacles. Build numbers the obstacles, fills one run of numbers per cell, and
 * from these runs derives blocks that hold boxes and heights in groups of four. The blocks then
 * stay as built: a refresh rewrites the entries only, compares them with a snapshot taken at the
 * build, and sets m_moved while one differs, which sends block walks back to the cells. Build and
 * the queries share one stamp and one array of marks, so queries on the same index must not
 * overlap.
 */
#include "game/world/TFSightCellIndex.h"

#include "game/world/TFFastFindGrid.h"

#include <unordered_map>

void TFSightCellIndex::Build(const TFFastFindGrid& grid, u32 generation)
{
    Clear();
    m_width = grid.GetWidth();
    m_height = grid.GetHeight();
    const u32 cells = static_cast<u32>(m_width) * m_height;
    m_cellStart.reserve(cells + 1);
    std::unordered_map<const TFSightObstacle*, u32>& numbers = m_numbers;
    for (u32 cell = 0; cell < cells; ++cell)
    {
        // The start is recorded before the null check, so a cell without data still gets a run, an
        // empty one. Cells with 2, 0 and 1 obstacles give the starts 0, 2, 2, 3, the last one
        // pushed after the loop.
        m_cellStart.push_back(static_cast<u32>(m_cellItems.size()));
        const TFGridCell* c = grid.GetCell(cell);
        if (!c)
            continue;
        for (TFSightObstacle* o : c->sightObstacles)
        {
            // emplace keeps the number of an obstacle already met in an earlier cell, so one
            // spanning several cells has a single entry and a single mark. The number is the
            // obstacle's position in m_obstacles, which holds only if both grow together.
            const auto [at, added] = numbers.emplace(o, static_cast<u32>(m_obstacles.size()));
            if (added)
                m_obstacles.push_back(o);
            m_cellItems.push_back(at->second);
        }
    }
    m_cellStart.push_back(static_cast<u32>(m_cellItems.size()));
    // Each block lists every obstacle of its cells once.
    constexpr u32 kCellsPerBlock = 1u << (kBlockShift - 6);
    // Rounds up so that a partly filled last block is kept: with 8 cells to a block, a width of 20
    // gives (20 + 7) / 8 = 3 blocks, the last covering 4 columns.
    m_blockWidth = static_cast<u16>((m_width + kCellsPerBlock - 1) / kCellsPerBlock);
    const u32 blockHeight = (m_height + kCellsPerBlock - 1) / kCellsPerBlock;
    m_blockHeight = static_cast<u16>(blockHeight);
    m_seen.assign(m_obstacles.size(), 0);
    std::vector<u32> inBlock;
    for (u32 by = 0; by < blockHeight; ++by)
        for (u32 bx = 0; bx < m_blockWidth; ++bx)
        {
            inBlock.clear();
            // Borrows the query stamp to drop duplicates within the block. Clear set the stamp to
            // 0 and the marks are 0 too, so the first block runs with stamp 1 and finds nothing
            // marked.
            BeginQuery();
            for (u32 cy = by * kCellsPerBlock; cy < std::min<u32>((by + 1) * kCellsPerBlock, m_height); ++cy)
                for (u32 cx = bx * kCellsPerBlock; cx < std::min<u32>((bx + 1) * kCellsPerBlock, m_width); ++cx)
                {
                    const u32 cell = cy * m_width + cx;
                    for (u32 k = m_cellStart[cell]; k < m_cellStart[cell + 1]; ++k)
                        if (m_seen[m_cellItems[k]] != m_stamp)
                        {
                            m_seen[m_cellItems[k]] = m_stamp;
                            inBlock.push_back(m_cellItems[k]);
                        }
                }
            // The list number is itself the kind mask: list 0 takes every valid obstacle, and an
            // obstacle of kind 5 goes into lists 0 and 1 but not 2 or 3.
            for (u32 list = 0; list < 4; ++list)
            {
                std::vector<BlockQuad>& quads = m_blockQuads[list];
                m_blockStart[list].push_back(static_cast<u32>(quads.size()));
                u32 lane = 4;
                for (u32 i : inBlock)
                {
                    // A box that is not valid meets nothing; should it become valid, the
                    // obstacle counts as moved and the walk goes by the exact cells.
                    const TFSightObstacle& o = *m_obstacles[i];
                    if ((o.kind & list) != list || !o.groundBox.IsValid())
                        continue;
                    // Starting lane at 4 opens a quad only when an obstacle needs one, so a block
                    // with nothing to list adds none. Five obstacles take two quads, the second
                    // with three empty lanes.
                    if (lane == 4)
                    {
                        quads.push_back(EmptyQuad());
                        lane = 0;
                    }
                    const BlockItem item = NearBox(o, i);
                    // The heights come from the same function that fills m_entries below, so the
                    // snapshot describes exactly what the quads hold.
                    const Entry entry = EntryOf(o);
                    BlockQuad& quad = quads.back();
                    quad.minX[lane] = item.minX, quad.maxX[lane] = item.maxX;
                    quad.minY[lane] = item.minY, quad.maxY[lane] = item.maxY;
                    quad.minZ[lane] = entry.minZ, quad.maxZ[lane] = entry.maxZ;
                    quad.index[lane] = i;
                    ++lane;
                }
            }
        }
    for (u32 list = 0; list < 4; ++list)
        m_blockStart[list].push_back(static_cast<u32>(m_blockQuads[list].size()));
    const float limitX = static_cast<float>(m_width) * 64.0f, limitY = static_cast<float>(m_height) * 64.0f;
    for (u32 i = 0; i < m_obstacles.size(); ++i)
    {
        const BlockItem item = NearBox(*m_obstacles[i], i);
        // A box that ends exactly on the grid's far border does not count as outside: at a width
        // of 100 cells, a maxX of 6400 stays in.
        if (item.minX < 0.0f || item.minY < 0.0f || item.maxX > limitX || item.maxY > limitY)
            m_outside.push_back(item);
    }
    m_entries.resize(m_obstacles.size());
    m_generation = generation;
    CopyEntries();
    // The snapshot must follow CopyEntries, since later refreshes measure every change against it.
    m_builtEntries = m_entries;
    m_moved = false;
    m_movedCount = 0;
}

// The x and y bounds alone reject an unused lane; its heights are left unbounded. The index still
// has to be set, because the walk copies all four before keeping those that met.
TFSightCellIndex::BlockQuad TFSightCellIndex::EmptyQuad()
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    BlockQuad quad;
    for (u32 lane = 0; lane < 4; ++lane)
    {
        quad.minX[lane] = quad.minY[lane] = inf;
        quad.maxX[lane] = quad.maxY[lane] = -inf;
        quad.minZ[lane] = -inf;
        quad.maxZ[lane] = inf;
        quad.index[lane] = 0;
    }
    return quad;
}

// An invalid ground box is replaced by the first outline point, so its bounds cannot distort the
// result; without points the box shrinks to the origin.
TFSightCellIndex::BlockItem TFSightCellIndex::NearBox(const TFSightObstacle& o, u32 index)
{
    BlockItem item{o.groundBox.min.x, o.groundBox.min.y, o.groundBox.max.x, o.groundBox.max.y, index};
    if (!o.groundBox.IsValid())
        item = BlockItem{o.points.empty() ? 0.0f : o.points[0].x, o.points.empty() ? 0.0f : o.points[0].y,
                         o.points.empty() ? 0.0f : o.points[0].x, o.points.empty() ? 0.0f : o.points[0].y, index};
    // A level's ground box need not hold its outline.
    for (const TFSightPoint& p : o.points)
    {
        item.minX = std::min(item.minX, p.x), item.maxX = std::max(item.maxX, p.x);
        item.minY = std::min(item.minY, p.y), item.maxY = std::max(item.maxY, p.y);
    }
    return item;
}

// Emptying m_cellStart is what makes IsBuilt false, and the zero size makes the coverage tests
// refuse segments.
void TFSightCellIndex::Clear()
{
    m_width = m_height = 0;
    m_obstacles.clear();
    m_entries.clear();
    m_cellStart.clear();
    m_cellItems.clear();
    for (u32 list = 0; list < 4; ++list)
    {
        m_blockStart[list].clear();
        m_blockQuads[list].clear();
    }
    m_blockWidth = m_blockHeight = 0;
    m_outside.clear();
    m_seen.clear();
    m_builtEntries.clear();
    m_moved = false;
    m_movedCount = 0;
    m_numbers.clear();
    m_stamp = 0;
}

// Recounts from nothing, so an obstacle that has returned to its built state no longer counts and
// the block walk can resume.
void TFSightCellIndex::RefreshEntries(u32 generation)
{
    m_generation = generation;
    CopyEntries();
    m_movedCount = 0;
    for (u32 i = 0; i < m_entries.size(); ++i)
        m_movedCount += DiffersFromBuild(i);
    m_moved = m_movedCount != 0;
}

void TFSightCellIndex::RefreshChanged(u32 generation, const std::vector<const TFSightObstacle*>& changed)
{
    if (generation == m_generation)
        return;
    m_generation = generation;
    for (const TFSightObstacle* o : changed)
    {
        const auto found = m_numbers.find(o);
        if (found == m_numbers.end())
            continue; // not in a ground cell: the queries meet it elsewhere
        const u32 i = found->second;
        // The old state has to be subtracted before the entry is overwritten. An obstacle moved
        // back to its built place gives -1 + 0, one moved further gives -1 + 1, and one listed
        // twice changes nothing the second time.
        m_movedCount -= DiffersFromBuild(i);
        m_entries[i] = EntryOf(*o);
        m_movedCount += DiffersFromBuild(i);
    }
    m_moved = m_movedCount != 0;
}

// The enabled switch is left out of the comparison on purpose: the blocks do not store it, and
// visits read it from the current entry, so switching an obstacle does not force the exact walk.
bool TFSightCellIndex::DiffersFromBuild(u32 i) const
{
    const Entry& now = m_entries[i];
    const Entry& built = m_builtEntries[i];
    // The blocks hold the heights as built too (equal, or both unordered).
    auto same = [](float p, float q) { return p == q || (p != p && q != q); };
    return !(now.minX == built.minX && now.minY == built.minY && now.maxX == built.maxX && now.maxY == built.maxY &&
             now.valid == built.valid && now.kind == built.kind && same(now.minZ, built.minZ) &&
             same(now.maxZ, built.maxZ));
}

TFSightCellIndex::Entry TFSightCellIndex::EntryOf(const TFSightObstacle& o) const
{
    float minZ = 0.0f, maxZ = 0.0f;
    Heights(o, minZ, maxZ);
    return Entry{o.groundBox.min.x, o.groundBox.min.y, o.groundBox.max.x, o.groundBox.max.y, minZ, maxZ,
                 o.kind, static_cast<u8>(o.IsEnabled() ? 1 : 0), static_cast<u8>(o.groundBox.IsValid() ? 1 : 0)};
}

void TFSightCellIndex::CopyEntries()
{
    for (size_t i = 0; i < m_obstacles.size(); ++i)
        m_entries[i] = EntryOf(*m_obstacles[i]);
}

void TFSightCellIndex::Heights(const TFSightObstacle& o, float& minZ, float& maxZ)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The planes' heights at the vertices, as the exact tests compute them: a plane's extremes
    // over the outline lie there. The margin covers crossing points found a little beyond the
    // outline, on steep planes too; a standing obstacle reaches down without end.
    double top = -inf, bottom = inf;
    for (const TFSightPoint& p : o.points)
    {
        top = std::max(top, static_cast<double>(static_cast<float>(
                                static_cast<double>(o.topPlane.a) * p.x + static_cast<double>(o.topPlane.b) * p.y +
                                o.topPlane.c)));
        bottom = std::min(bottom, static_cast<double>(static_cast<float>(
                                      static_cast<double>(o.bottomPlane.a) * p.x +
                                      static_cast<double>(o.bottomPlane.b) * p.y + o.bottomPlane.c)));
    }
    // The margin grows with the plane's slope and height: for a = 0.5, b = 0 and a top of 100 it
    // is 1 + 0.025 + 0.01, so maxZ becomes 101.035.
    auto margin = [](const VXGeoPlane3D& plane, double height) {
        return 1.0 + 0.05 * (std::fabs(static_cast<double>(plane.a)) + std::fabs(static_cast<double>(plane.b))) +
               1e-4 * std::fabs(height);
    };
    // Without vertices, or with heights that are not finite, nothing is passed over.
    const bool usable = !o.points.empty() && std::isfinite(top) && std::isfinite(bottom);
    maxZ = usable ? static_cast<float>(top + margin(o.topPlane, top)) : std::numeric_limits<float>::infinity();
    minZ = usable && !o.grounded ? static_cast<float>(bottom - margin(o.bottomPlane, bottom))
                                 : -std::numeric_limits<float>::infinity();
}

// Runs when the stamp has wrapped to 0. Marks are reset to 0 and the stamp restarts at 1, so no
// obstacle looks already handed out.
void TFSightCellIndex::RestartStamps()
{
    std::fill(m_seen.begin(), m_seen.end(), 0u);
    m_stamp = 1;
}

bool TFSightCellIndex::CoversSegment(const VXGeoSegment2D& s) const
{
    // The far limit is exclusive: with 100 columns, x = 6400 would fall into column 100, which
    // does not exist.
    const float limitX = std::min(static_cast<float>(m_width) * 64.0f, 32768.0f);
    const float limitY = std::min(static_cast<float>(m_height) * 64.0f, 32768.0f);
    auto inside = [&](const VXGeoPoint2D& p) { return p.x >= 0.0f && p.y >= 0.0f && p.x < limitX && p.y < limitY; };
    return IsBuilt() && inside(s.p1) && inside(s.p2);
}

bool TFSightCellIndex::CoversNearEdge(const VXGeoSegment2D& s) const
{
    if (!IsBuilt())
        return false;
    auto inRange = [](const VXGeoPoint2D& p) {
        return (p.x >= 0.0f) & (p.y >= 0.0f) & (p.x < 32768.0f) & (p.y < 32768.0f);
    };
    if (!(inRange(s.p1) & inRange(s.p2)))
        return false;
    const float limitX = static_cast<float>(m_width) * 64.0f, limitY = static_cast<float>(m_height) * 64.0f;
    const float minX = std::min(s.p1.x, s.p2.x), maxX = std::max(s.p1.x, s.p2.x);
    const float minY = std::min(s.p1.y, s.p2.y), maxY = std::max(s.p1.y, s.p2.y);
    if (maxX < limitX && maxY < limitY)
        return true;
    // Beyond the grid the walk by blocks needs its own cells; a moved obstacle sends it to them.
    if (m_moved)
        return false;
    // These boxes date from the build and are only valid because a moved obstacle has already
    // returned false above. Touching edges count as meeting, and the segment's whole box is
    // tested, so a refusal may be stricter than needed.
    for (const BlockItem& o : m_outside)
        if (o.minX <= maxX && o.maxX >= minX && o.minY <= maxY && o.maxY >= minY)
            return false;
    return true;
}
