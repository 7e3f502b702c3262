// Grid queries on a 4000 x 3000 map of two layers (about 4,000 motion lines, 500 sectors,
// 300 sight obstacles, 200 masks) written through the level writers and read by the real
// readers, against plain baselines: a scan of every sector for point lookups, and a uniform
// grid of the same cells with std::unordered_set dedupe (Amanatides-Woo for segments) for
// box and segment collections. The ratios are printed at the end of the run.

#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXFile.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFJumpLine.h"
#include "game/world/TFJumpZone.h"
#include "game/world/TFLine.h"
#include "game/world/TFMask.h"
#include "game/world/TFSector.h"
#include "game/world/TFTacticLists.h"
#include "tools/GridLevelFile.h"
#include "tools/GridWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace
{

// Each query kind is a pair of benchmarks fed the same seeded inputs, one going through
// TFFastFindGrid and one through a baseline over the same loaded objects. The first call of
// TheWorld builds the level, loads it into the grid and copies the grid's cell lists, which the
// box and segment baselines walk. Timed stores seconds per iteration in Results under a text name.
// The destructor of the static g_report looks those names up at program exit, so a name changed in
// a benchmark must be changed there too.
constexpr int kMapWidth = 4000;
constexpr int kMapHeight = 3000;

// Eight corners at 45-degree steps around the centre, each at its own distance of 0.7 to 1.0 times
// r, so r = 300 gives corners 210 to 300 away. Rising angles keep the corners in order around the
// outline. The casts drop the fraction, so coordinates are whole map units.
grid::Polygon Octagon(std::mt19937& rng, int cx, int cy, int r)
{
    grid::Polygon p;
    for (int i = 0; i < 8; ++i)
    {
        const double a = i * M_PI / 4.0;
        const double rr = r * std::uniform_real_distribution<double>(0.7, 1.0)(rng);
        p.push_back({static_cast<int16_t>(cx + rr * std::cos(a)), static_cast<int16_t>(cy + rr * std::sin(a))});
    }
    return p;
}

grid::Level MakeLevel()
{
    // The fixed seed makes repeated runs of one build measure the same level. The draws share this
    // one generator, so adding or reordering any of them changes everything generated after it.
    std::mt19937 rng(42);
    auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    grid::Level level;
    level.layers.resize(2);
    // 2 x 25 areas with 9 holes each: 500 sectors of 8 edges, 4,000 motion lines.
    for (auto& areas : level.layers)
        for (int a = 0; a < 25; ++a)
        {
            grid::MotionArea area;
            // Keeping the centre 300 away from the borders, the same as the largest corner
            // distance, leaves the whole area on the map.
            const int cx = in(300, kMapWidth - 300), cy = in(300, kMapHeight - 300);
            area.polygon = Octagon(rng, cx, cy, 300);
            for (int h = 0; h < 9; ++h)
                area.subSectors.push_back({0, Octagon(rng, cx + in(-150, 150), cy + in(-150, 150), in(10, 40))});
            areas.push_back(area);
        }
    for (int i = 0; i < 300; ++i)
    {
        // The corner stops 200 short of the far borders because the sides added below are at most
        // 200 long. The side lengths are separate draws, so the outline is an irregular
        // quadrilateral and not a rectangle.
        const int x = in(0, kMapWidth - 200), y = in(0, kMapHeight - 200);
        level.obstacles.push_back(grid::GridWriter::Prism(
            {{static_cast<int16_t>(x), static_cast<int16_t>(y)},
             {static_cast<int16_t>(x + in(20, 200)), static_cast<int16_t>(y)},
             {static_cast<int16_t>(x + in(20, 200)), static_cast<int16_t>(y + in(20, 200))},
             {static_cast<int16_t>(x), static_cast<int16_t>(y + in(20, 200))}},
            static_cast<float>(in(20, 150))));
    }
    for (int i = 0; i < 200; ++i)
    {
        grid::Mask m;
        m.layer = static_cast<uint16_t>(in(0, 1));
        m.flags = 0x1 | 0x4;
        // The upper limit leaves room for the largest width of 300, so a mask ends at 4000 at the
        // latest; the next line does the same for the height.
        m.x = static_cast<int16_t>(in(0, kMapWidth - 300));
        m.y = static_cast<int16_t>(in(0, kMapHeight - 300));
        m.width = static_cast<int16_t>(in(30, 300));
        m.height = static_cast<int16_t>(in(30, 300));
        // A two-point line along the mask's edge at y + height, running from its left end to its
        // right end.
        m.first = {{m.x, static_cast<int16_t>(m.y + m.height)},
                   {static_cast<int16_t>(m.x + m.width), static_cast<int16_t>(m.y + m.height)}};
        level.masks.push_back(m);
    }
    return level;
}

// The level, loaded once through the readers.
struct World
{
    World()
    {
        TFFastFindGrid::ResetIdCounters();
        // Whole-number division gives 62 x 46 cells, which span 3968 x 2944 units. The baselines
        // clamp coordinates in the remaining strip to the last column or row.
        grid.SetSize(kMapWidth / 64, kMapHeight / 64);
        ChunkWriter w;
        grid::GridWriter::WriteLevel(w, MakeLevel());
        grid::LoadGridLevelWritten(grid, w);
        // Has to follow the load, since it copies the cell lists the readers have filled.
        BuildBaseline();
    }

    // The baseline's uniform grid: the same cells with the same objects, plain vectors.
    void BuildBaseline()
    {
        // The count includes one block of cells more than there are layers: with two layers, 3 x
        // 2852 = 8556. Indices for which GetCell returns null keep empty vectors, so the baselines
        // can walk them without a check.
        const size_t cells = static_cast<size_t>(grid.GetWidth()) * grid.GetHeight() * (grid.GetLayerCount() + 1u);
        sectorCells.resize(cells);
        maskCells.resize(cells);
        lineCells.resize(cells);
        for (size_t i = 0; i < cells; ++i)
            if (const TFGridCell* c = grid.GetCell(static_cast<u32>(i)))
            {
                // Pointers are copied, not objects, so both sides test the same active and enabled
                // flags.
                sectorCells[i].assign(c->sectors.begin(), c->sectors.end());
                maskCells[i].assign(c->masks.begin(), c->masks.end());
                lineCells[i].assign(c->lines.begin(), c->lines.end());
            }
        for (u16 l = 0; l < grid.GetLayerCount(); ++l)
        {
            size_t n = 0;
            // Adds one for a line whose kind has bit 2 set; the total serves the printed report
            // and no query.
            for (TFLine* line : grid.GetLayer(l)->lines)
                n += (line->kind & 2) != 0;
            motionLines += n;
            sectorCount += grid.GetLayer(l)->sectors.count;
        }
    }

    TFFastFindGrid grid;
    // These three tables share one flat index, (layer * height + row) * width + column. An object
    // lying in several cells is listed in each of them, which is why the queries need a set to
    // drop repeats.
    std::vector<std::vector<TFSector*>> sectorCells;
    std::vector<std::vector<TFMask*>> maskCells;
    std::vector<std::vector<TFLine*>> lineCells;
    size_t motionLines = 0;
    size_t sectorCount = 0;
};

// Kept past the end of the run: the report at exit still reads it.
World& TheWorld()
{
    // Built on the first call. The benchmarks call this before Timed, so loading the level is not
    // part of a measurement.
    static World* world = new World();
    return *world;
}

// Seconds per iteration of each benchmark's last run, printed as ratios at exit.
std::map<std::string, double>& Results()
{
    // Allocated and never deleted because g_report reads it in its destructor. A plain local
    // static would be constructed later than g_report and therefore destroyed before it.
    static auto* results = new std::map<std::string, double>();
    return *results;
}

// Takes wall-clock time around the whole loop, independently of the library's own figures. The
// library may call a benchmark several times with different iteration counts, and each call
// overwrites the entry. A loop of 0.5 s over 100 iterations stores 0.005; the lower bound of 1
// avoids dividing by zero.
template <typename F> void Timed(benchmark::State& state, const char* name, F body)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        body();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Results()[name] = seconds / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

std::vector<VXGeoPoint2D> Points()
{
    // Seeded here on every call, so the grid and the scan get the same 10,000 points.
    std::mt19937 rng(3);
    std::vector<VXGeoPoint2D> points;
    for (int i = 0; i < 10000; ++i)
        points.emplace_back(std::uniform_real_distribution<float>(0, kMapWidth)(rng),
                            std::uniform_real_distribution<float>(0, kMapHeight)(rng));
    return points;
}

std::vector<VXGeoBoundingBox2D> Boxes()
{
    std::mt19937 rng(4);
    std::vector<VXGeoBoundingBox2D> boxes;
    for (int i = 0; i < 2000; ++i)
    {
        // The first corner may be anywhere on the map, so a box can reach up to 512 beyond the far
        // borders. With cells of 64, a box touches from one to nine columns, and likewise rows.
        const float x = std::uniform_real_distribution<float>(0, kMapWidth)(rng);
        const float y = std::uniform_real_distribution<float>(0, kMapHeight)(rng);
        const float w = std::uniform_real_distribution<float>(32, 512)(rng);
        const float h = std::uniform_real_distribution<float>(32, 512)(rng);
        boxes.emplace_back(x, y, x + w, y + h);
    }
    return boxes;
}

std::vector<VXGeoSegment2D> Segments()
{
    std::mt19937 rng(5);
    std::vector<VXGeoSegment2D> segments;
    for (int i = 0; i < 2000; ++i)
    {
        // The first end lies on the map, while the second may fall outside it on any side, so
        // walks along these segments have to cope with cells that do not exist.
        const VXGeoPoint2D a(std::uniform_real_distribution<float>(0, kMapWidth)(rng),
                             std::uniform_real_distribution<float>(0, kMapHeight)(rng));
        const float length = std::uniform_real_distribution<float>(10, 3000)(rng);
        const float angle = std::uniform_real_distribution<float>(0, 2 * static_cast<float>(M_PI))(rng);
        segments.emplace_back(a, VXGeoPoint2D(a.x + length * std::cos(angle), a.y + length * std::sin(angle)));
    }
    return segments;
}

void BM_FindSectorUnderPoint_Grid(benchmark::State& state)
{
    World& w = TheWorld();
    const std::vector<VXGeoPoint2D> points = Points();
    Timed(state, "point/grid", [&] {
        // Declared once per pass, so out and layer carry over from one point to the next; the scan
        // below starts each point with a null sector.
        TFSector* out = nullptr;
        u16 layer = 0;
        u32 sum = 0;
        for (const VXGeoPoint2D& p : points)
            sum += w.grid.FindSectorUnderPoint(p, VXGeoPoint2D(0, 0), out, layer);
        // Makes the sum count as used, so the compiler cannot drop the queries that produced it.
        benchmark::DoNotOptimize(sum);
    });
}

void BM_FindSectorUnderPoint_Scan(benchmark::State& state)
{
    World& w = TheWorld();
    const std::vector<VXGeoPoint2D> points = Points();
    Timed(state, "point/scan", [&] {
        u32 sum = 0;
        for (const VXGeoPoint2D& p : points)
        {
            TFSector* out = nullptr;
            u16 result = 65535;
            // Goes from the highest layer down and stops at the first one that returns something
            // other than 65534. If all of them return 65534, the 65535 set above is added. The
            // index is signed because it must reach -1 to end the loop.
            for (i32 l = w.grid.GetLayerCount() - 1; l >= 0; --l)
            {
                const u16 r = grid::ScanSectorsOnLayer(w.grid, p, VXGeoPoint2D(0, 0), static_cast<u16>(l), out);
                if (r != 65534)
                {
                    result = r;
                    break;
                }
            }
            sum += result;
        }
        benchmark::DoNotOptimize(sum);
    });
}

// Appends the objects listed in the cells the box touches that pass keep. The box itself just
// selects cells, so an exact overlap test is up to keep. Neither out nor seen is cleared, so
// callers pass fresh ones for each box.
template <typename T, typename Keep>
void UniformBox(World& w, const std::vector<std::vector<T*>>& cells, u16 layer, const VXGeoBoundingBox2D& box,
                std::vector<T*>& out, std::unordered_set<T*>& seen, Keep keep)
{
    // Clamping keeps the indices inside the tables: a column of 64 becomes 61 on a grid 62 wide. A
    // box wholly outside the grid therefore still reads border cells.
    const i32 x0 = std::clamp(TFFastFindGrid::CellCoordinate(box.min.x), 0, w.grid.GetWidth() - 1);
    const i32 x1 = std::clamp(TFFastFindGrid::CellCoordinate(box.max.x), 0, w.grid.GetWidth() - 1);
    const i32 y0 = std::clamp(TFFastFindGrid::CellCoordinate(box.min.y), 0, w.grid.GetHeight() - 1);
    const i32 y1 = std::clamp(TFFastFindGrid::CellCoordinate(box.max.y), 0, w.grid.GetHeight() - 1);
    // For layer 1, row 2, column 3 on the 62 x 46 grid the index is (46 + 2) * 62 + 3 = 2979.
    // Testing keep before the insert leaves rejected objects out of the set.
    for (i32 cy = y0; cy <= y1; ++cy)
        for (i32 cx = x0; cx <= x1; ++cx)
            for (T* object : cells[(static_cast<size_t>(layer) * w.grid.GetHeight() + cy) * w.grid.GetWidth() + cx])
                if (keep(*object) && seen.insert(object).second)
                    out.push_back(object);
}

void BM_SectorsInBox_Grid(benchmark::State& state)
{
    World& w = TheWorld();
    const std::vector<VXGeoBoundingBox2D> boxes = Boxes();
    Timed(state, "sectors/grid", [&] {
        size_t n = 0;
        for (size_t i = 0; i < boxes.size(); ++i)
        {
            // A new list per box puts its set-up cost inside the measurement, as the baseline's
            // vector and set are too. The low bit of i alternates the queries between layers 0 and
            // 1.
            TFIndexedList<TFSector*> out;
            w.grid.CollectSectorsInBox(out, static_cast<u16>(i & 1), boxes[i], TF_SECTOR_MOTION);
            n += static_cast<size_t>(out.GetCount());
        }
        benchmark::DoNotOptimize(n);
    });
}

void BM_SectorsInBox_Uniform(benchmark::State& state)
{
    World& w = TheWorld();
    const std::vector<VXGeoBoundingBox2D> boxes = Boxes();
    Timed(state, "sectors/uniform", [&] {
        size_t n = 0;
        for (size_t i = 0; i < boxes.size(); ++i)
        {
            std::vector<TFSector*> out;
            std::unordered_set<TFSector*> seen;
            UniformBox(w, w.sectorCells, static_cast<u16>(i & 1), boxes[i], out, seen, [](const TFSector& s) {
                // All bits of TF_SECTOR_MOTION must be set, not just one of them. There is no test
                // against the box, so a sector counts as soon as a touched cell lists it.
                return s.active && (s.kind & TF_SECTOR_MOTION) == TF_SECTOR_MOTION;
            });
            n += out.size();
        }
        benchmark::DoNotOptimize(n);
    });
}

void BM_MasksInBox_Grid(benchmark::State& state)
{
    World& w = TheWorld();
    const std::vector<VXGeoBoundingBox2D> boxes = Boxes();
    Timed(state, "masks/grid", [&] {
        size_t n = 0;
        for (size_t i = 0; i < boxes.size(); ++i)
        {
            TFIndexedList<TFMask*> out;
            w.grid.CollectMasksInBox(out, static_cast<u16>(i & 1), boxes[i]);
            n += static_cast<size_t>(out.GetCount());
        }
        benchmark::DoNotOptimize(n);
    });
}

void BM_MasksInBox_Uniform(benchmark::State& state)
{
    World& w = TheWorld();
    const std::vector<VXGeoBoundingBox2D> boxes = Boxes();
    Timed(state, "masks/uniform", [&] {
        size_t n = 0;
        for (size_t i = 0; i < boxes.size(); ++i)
        {
            std::vector<TFMask*> out;
            std::unordered_set<TFMask*> seen;
            const VXGeoBoundingBox2D& box = boxes[i];
            UniformBox(w, w.maskCells, static_cast<u16>(i & 1), box, out, seen, [&](const TFMask& m) {
                // The box test is needed because sharing a cell does not mean overlapping: a box
                // ending at x = 10 and a mask starting at x = 50 both lie in column 0.
                return m.active && (m.flags & TF_MASK_VIEW_CONE) && m.box.Intersects(box);
            });
            n += out.size();
        }
        benchmark::DoNotOptimize(n);
    });
}

void BM_LinesAlongSegment_Grid(benchmark::State& state)
{
    World& w = TheWorld();
    const std::vector<VXGeoSegment2D> segments = Segments();
    Timed(state, "lines/grid", [&] {
        size_t n = 0;
        for (size_t i = 0; i < segments.size(); ++i)
        {
            TFIndexedList<TFLine*> out;
            w.grid.CollectLinesAlongSegment(out, static_cast<u16>(i & 1), segments[i], 0);
            n += static_cast<size_t>(out.GetCount());
        }
        benchmark::DoNotOptimize(n);
    });
}

// Amanatides-Woo: the cells a segment passes through, stepping across the nearer border.
void BM_LinesAlongSegment_Uniform(benchmark::State& state)
{
    World& w = TheWorld();
    const std::vector<VXGeoSegment2D> segments = Segments();
    const i32 width = w.grid.GetWidth(), height = w.grid.GetHeight();
    Timed(state, "lines/uniform", [&] {
        size_t n = 0;
        for (size_t i = 0; i < segments.size(); ++i)
        {
            const VXGeoSegment2D& s = segments[i];
            // Index of the layer's first cell: 0 for even segments, 46 * 62 = 2852 for odd ones.
            const size_t base = (i & 1) * static_cast<size_t>(height) * width;
            std::vector<TFLine*> out;
            std::unordered_set<TFLine*> seen;
            i32 cx = std::clamp(static_cast<i32>(std::floor(s.p1.x / 64)), 0, width - 1);
            i32 cy = std::clamp(static_cast<i32>(std::floor(s.p1.y / 64)), 0, height - 1);
            const i32 ex = std::clamp(static_cast<i32>(std::floor(s.p2.x / 64)), 0, width - 1);
            const i32 ey = std::clamp(static_cast<i32>(std::floor(s.p2.y / 64)), 0, height - 1);
            const double dx = s.p2.x - s.p1.x, dy = s.p2.y - s.p1.y;
            const i32 sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
            // Distances are measured as fractions of the segment, 0 at p1 and 1 at p2. With dx =
            // 256, crossing one column takes 64 / 256 = 0.25. An axis without movement gets 1e30,
            // so the other axis is always the nearer one.
            const double tdx = dx != 0 ? 64.0 / std::fabs(dx) : 1e30, tdy = dy != 0 ? 64.0 / std::fabs(dy) : 1e30;
            // Fraction at which the first column border is met. From x = 100 in column 1 with dx =
            // 256 that is (128 - 100) / 256 = 0.109; with dx = -256 the left border counts, (64 -
            // 100) / -256 = 0.141.
            double tx = dx != 0 ? ((sx > 0 ? (cx + 1) * 64.0 : cx * 64.0) - s.p1.x) / dx : 1e30;
            double ty = dy != 0 ? ((sy > 0 ? (cy + 1) * 64.0 : cy * 64.0) - s.p1.y) / dy : 1e30;
            // The normal way out is reaching the end cell; the bound stops a walk that never meets
            // it. A diagonal of 3000 units crosses about 66 borders, far below 4096.
            for (int guard = 0; guard < 4096; ++guard)
            {
                // Takes the enabled lines listed in the cell, without testing whether they cross
                // the segment.
                for (TFLine* line : w.lineCells[base + static_cast<size_t>(cy) * width + cx])
                    if (line->enabled && seen.insert(line).second)
                        out.push_back(line);
                // Tested after the cell is read, so the end cell is included and a segment within
                // one cell reads that cell once.
                if (cx == ex && cy == ey)
                    break;
                if (tx < ty)
                {
                    tx += tdx;
                    // Where the segment runs off the map the column stays on the border. Its cells
                    // may then be read again, and seen drops the repeats.
                    cx = std::clamp(cx + sx, 0, width - 1);
                }
                else
                {
                    ty += tdy;
                    cy = std::clamp(cy + sy, 0, height - 1);
                }
            }
            n += out.size();
        }
        benchmark::DoNotOptimize(n);
    });
}

// The unit affects the library's own output; the ratios use the seconds kept by Timed.
BENCHMARK(BM_FindSectorUnderPoint_Grid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindSectorUnderPoint_Scan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SectorsInBox_Grid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SectorsInBox_Uniform)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MasksInBox_Grid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MasksInBox_Uniform)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinesAlongSegment_Grid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinesAlongSegment_Uniform)->Unit(benchmark::kMillisecond);

// Printed once the run is over.
struct RatioReport
{
    ~RatioReport()
    {
        auto& r = Results();
        // Gives 0.0 when either benchmark did not run, for example because of a filter, so a
        // printed zero means no measurement. The count checks come first because r[a] would insert
        // a missing name.
        auto ratio = [&](const char* a, const char* b) {
            return r.count(a) && r.count(b) && r[b] > 0 ? r[a] / r[b] : 0.0;
        };
        // With nothing timed, returning here also avoids building the level just to print its
        // size.
        if (r.empty())
            return;
        World& w = TheWorld();
        std::printf("\nLevel: %zu sectors, %zu motion lines, %zu sight obstacles\n", w.sectorCount, w.motionLines,
                    w.grid.GetSightObstacles().size());
        // This ratio has the baseline on top, so higher is better: 50 ms against 5 ms prints
        // 10.0x. The three below have the grid on top, so lower is better.
        std::printf("FindSectorUnderPoint: scan / grid = %.1fx (target at least 5x)\n",
                    ratio("point/scan", "point/grid"));
        std::printf("CollectSectorsInBox: grid / uniform grid = %.2f (target at most 1.2)\n",
                    ratio("sectors/grid", "sectors/uniform"));
        std::printf("CollectMasksInBox: grid / uniform grid = %.2f (target at most 1.2)\n",
                    ratio("masks/grid", "masks/uniform"));
        std::printf("Lines along a segment: grid / uniform grid = %.2f (target at most 1.2)\n",
                    ratio("lines/grid", "lines/uniform"));
        TFTacticLists::Clear();
    }
} g_report;

} // namespace
