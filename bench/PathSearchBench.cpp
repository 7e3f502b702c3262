// Path search on a seeded 4096 x 4096 field of a few hundred houses, its sector graph baked by
// tools/MotionGraphBaker.h (untimed) and read by the game's readers, over 200 start and goal
// pairs of mixed length:
// - TFPathFinder::FindPath, the whole search: seeding, expansion, goal tests, corners and
//   straightening;
// - Boost.Graph's astar_search over the same portals, from the same seeds (with their costs)
//   to the node FindPath accepted: the floor of any search on this graph;
// - Detour on a navigation mesh Recast bakes from the same houses with the class's half width
//   as agent radius: findNearestPoly twice, findPath and findStraightPath;
// - the worker: 1000 requests queued and pumped through Update against 1000 direct calls.
// The ratios are printed at the end of the run. The three searches are timed in processor time
// of their thread; the worker against direct calls in wall time, which is what it is about.

#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXFile.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPathFinder.h"
#include "game/world/TFPathRequest.h"
#include "game/world/TFSectorMotionArea.h"
#include "tools/HouseField.h"
#include "tools/MotionGraphBaker.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>
#include <benchmark/benchmark.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

constexpr int kMapSide = 4096;
constexpr int kHouses = 420;
constexpr int kPairs = 200;
constexpr u16 kClass = 0;
const bake::MotionGraphBaker::Classes kClasses = {{10.0f, 6.0f}};

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The calling thread's processor seconds: the single-thread searches are compared by the work
// they do, which a busy machine's preemptions leave alone.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

using BoostGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                         boost::property<boost::edge_weight_t, float>>;
using Vertex = boost::graph_traits<BoostGraph>::vertex_descriptor;

struct Pair
{
    VXGeoPoint2D start, goal;
    std::vector<std::pair<Vertex, float>> seeds; // node and its cost from the start
    Vertex accepted = 0;
};

// Ear clipping of a simple polygon wound with its inside to the right (y down).
std::vector<std::array<grid::Point, 3>> Triangles(grid::Polygon p)
{
    std::vector<std::array<grid::Point, 3>> out;
    auto cross = [](const grid::Point& a, const grid::Point& b, const grid::Point& c) {
        return static_cast<int64_t>(b.x - a.x) * (c.y - a.y) - static_cast<int64_t>(b.y - a.y) * (c.x - a.x);
    };
    while (p.size() > 3)
    {
        bool cut = false;
        for (size_t i = 0; i < p.size() && !cut; ++i)
        {
            const grid::Point& a = p[(i + p.size() - 1) % p.size()];
            const grid::Point& b = p[i];
            const grid::Point& c = p[(i + 1) % p.size()];
            if (cross(a, b, c) <= 0)
                continue;
            bool empty = true;
            for (const grid::Point& q : p)
                if (&q != &a && &q != &b && &q != &c && cross(a, b, q) > 0 && cross(b, c, q) > 0 && cross(c, a, q) > 0)
                    empty = false;
            if (!empty)
                continue;
            out.push_back({a, b, c});
            p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
            cut = true;
        }
        if (!cut)
            break;
    }
    if (p.size() == 3)
        out.push_back({p[0], p[1], p[2]});
    return out;
}

struct DetourWorld
{
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    ~DetourWorld()
    {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }

    // The ground as one walkable heightfield, every house cut out, eroded by the agent radius.
    void Build(const grid::MotionArea& field, float radius)
    {
        rcContext ctx(false);
        const float cs = 2.0f, ch = 1.0f;
        const float bmin[3] = {0, -2, 0}, bmax[3] = {kMapSide, 20, kMapSide};
        int w = 0, h = 0;
        rcCalcGridSize(bmin, bmax, cs, &w, &h);
        rcHeightfield* hf = rcAllocHeightfield();
        rcCreateHeightfield(&ctx, *hf, w, h, bmin, bmax, cs, ch);
        const float ground[12] = {0, 0, 0, 0, 0, kMapSide, kMapSide, 0, kMapSide, kMapSide, 0, 0};
        const int tris[6] = {0, 1, 2, 0, 2, 3};
        const unsigned char areas[2] = {RC_WALKABLE_AREA, RC_WALKABLE_AREA};
        rcRasterizeTriangles(&ctx, ground, 4, tris, areas, 2, *hf);
        rcCompactHeightfield* chf = rcAllocCompactHeightfield();
        rcBuildCompactHeightfield(&ctx, 10, 2, *hf, *chf);
        rcFreeHeightField(hf);
        for (const grid::SubSector& house : field.subSectors)
            for (const auto& t : Triangles(house.polygon))
            {
                float v[9];
                for (int k = 0; k < 3; ++k)
                    v[3 * k] = t[k].x, v[3 * k + 1] = 0, v[3 * k + 2] = t[k].y;
                rcMarkConvexPolyArea(&ctx, v, 3, -5, 15, RC_NULL_AREA, *chf);
            }
        rcContourSet* cset = rcAllocContourSet();
        rcPolyMesh* pmesh = rcAllocPolyMesh();
        const bool built = rcErodeWalkableArea(&ctx, static_cast<int>(std::ceil(radius / cs)), *chf) &&
                           rcBuildRegionsMonotone(&ctx, *chf, 0, 8, 20) && rcBuildContours(&ctx, *chf, 1.3f, 0, *cset) &&
                           rcBuildPolyMesh(&ctx, *cset, 6, *pmesh);
        if (!built)
            std::printf("Recast failed\n");
        for (int i = 0; i < pmesh->npolys; ++i)
            pmesh->flags[i] = 1;

        dtNavMeshCreateParams params{};
        params.verts = pmesh->verts;
        params.vertCount = pmesh->nverts;
        params.polys = pmesh->polys;
        params.polyAreas = pmesh->areas;
        params.polyFlags = pmesh->flags;
        params.polyCount = pmesh->npolys;
        params.nvp = pmesh->nvp;
        // A flat ground needs no detail mesh: Detour makes one from the polygons.
        params.walkableHeight = 10;
        params.walkableRadius = radius;
        params.walkableClimb = 2;
        rcVcopy(params.bmin, pmesh->bmin);
        rcVcopy(params.bmax, pmesh->bmax);
        params.cs = cs;
        params.ch = ch;
        params.buildBvTree = true;
        unsigned char* data = nullptr;
        int size = 0;
        const bool made = dtCreateNavMeshData(&params, &data, &size);
        std::printf("Detour mesh: %d polygons, %d vertices%s\n", pmesh->npolys, pmesh->nverts, made ? "" : " (failed)");
        std::fflush(stdout);
        rcFreePolyMesh(pmesh);
        rcFreeContourSet(cset);
        rcFreeCompactHeightfield(chf);
        mesh = dtAllocNavMesh();
        mesh->init(data, size, DT_TILE_FREE_DATA);
        query = dtAllocNavMeshQuery();
        query->init(mesh, 8192);
    }

    // The four calls of one search; the straight path's corner count.
    int Search(const VXGeoPoint2D& a, const VXGeoPoint2D& b) const
    {
        dtQueryFilter filter;
        const float extents[3] = {16, 8, 16};
        const float from[3] = {a.x, 0, a.y}, to[3] = {b.x, 0, b.y};
        dtPolyRef start = 0, end = 0;
        float nearFrom[3], nearTo[3];
        query->findNearestPoly(from, extents, &filter, &start, nearFrom);
        query->findNearestPoly(to, extents, &filter, &end, nearTo);
        if (!start || !end)
            return 0;
        dtPolyRef polys[2048];
        int count = 0;
        query->findPath(start, end, nearFrom, nearTo, &filter, polys, &count, 2048);
        float straight[3 * 256];
        unsigned char flags[256];
        dtPolyRef refs[256];
        int corners = 0;
        query->findStraightPath(nearFrom, nearTo, polys, count, straight, flags, refs, &corners, 256);
        return corners;
    }
};

struct World
{
    std::unique_ptr<TFFastFindGrid> grid;
    std::unique_ptr<TFPathFinder> paths;
    u16 area = 0;
    std::vector<TFPathNode*> nodes;
    std::map<const TFPathNode*, Vertex> index;
    BoostGraph boost;
    Vertex source = 0;
    std::vector<Pair> pairs;
    DetourWorld detour;

    World()
    {
        bake::MotionGraphBaker::Layers layers = {{houses::Field(2026, kMapSide, kMapSide, kHouses, 180, 40)}};
        const auto bakeStart = Clock::now();
        const graph::Graph g =
            bake::MotionGraphBaker::Bake(layers, kMapSide / 64, kMapSide / 64, kClasses, {480.0f});
        std::printf("Baked %zu houses: %zu portals, %zu records in %.1f s\n", layers[0][0].subSectors.size(),
                    g.portals.size(), g.records.size(), Seconds(bakeStart, Clock::now()));
        std::fflush(stdout);
        Load(layers, g);
        detour.Build(layers[0][0], kClasses[kClass].first);
        for (TFPathNodeGroup& group : paths->GetGroups(0, 0))
            for (TFPathNode* n : group.active)
                index[n] = nodes.size(), nodes.push_back(n);
        for (size_t i = 0; i <= nodes.size(); ++i)
            boost::add_vertex(boost);
        source = nodes.size();
        for (const TFPathPortal& p : paths->GetPortals())
            if (p.IsUsableBy(kClass))
                boost::add_edge(index[p.source], index[p.destination], p.cost, boost);
        std::printf("Graph: %zu nodes, %zu edges for the class\n", nodes.size(), boost::num_edges(boost));
        MakePairs();
    }

    void Load(const bake::MotionGraphBaker::Layers& layers, const graph::Graph& g)
    {
        ChunkWriter w;
        graph::GraphWriter::WriteStatHunk(w, layers, g);
        const std::string path =
            (std::filesystem::temp_directory_path() / ("path-bench-" + std::to_string(getpid()) + ".bin")).string();
        w.SaveTo(path);
        TFFastFindGrid::ResetIdCounters();
        grid = std::make_unique<TFFastFindGrid>();
        grid->SetSize(kMapSide / 64, kMapSide / 64);
        paths = std::make_unique<TFPathFinder>(*grid);
        VXFile file;
        file.Open(path, VXFILE_READ);
        OpenChunk(file, MakeChunkId("STAT"), 2);
        grid->LoadMotionAreas(file);
        paths->LoadMotionHunk(file);
        CloseChunk(file);
        file.Close();
        std::filesystem::remove(path);
        grid->Compact();
        paths->ResetDoorStates();
        area = grid->GetActiveAreas()[0][0]->area->id;
    }

    bool IsFree(const VXGeoPoint2D& p) const
    {
        const float w = kClasses[kClass].first + 1, h = kClasses[kClass].second + 1;
        if (!grid->IsBoxFree(VXGeoBoundingBox2D(p.x - w, p.y - h, p.x + w, p.y + h), 0))
            return false;
        for (const TFSector* s : grid->GetActiveAreas()[0][0]->subSectors)
            if (s->Contains(p))
                return false;
        return true;
    }

    // A search that leaves the seeds and the accepted node in the nodes' quadrant fields.
    bool Find(const VXGeoPoint2D& a, const VXGeoPoint2D& b)
    {
        for (TFPathNode* n : nodes)
            n->startQuadrants = n->arrivalQuadrants = 0;
        return paths->FindPath(0, area, kClass, a, b);
    }

    // Short, middle and long pairs in turn, each one FindPath finds.
    void MakePairs()
    {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> coordinate(40, kMapSide - 40);
        const float bands[3][2] = {{100, 600}, {600, 1800}, {1800, 5000}};
        while (pairs.size() < kPairs)
        {
            const float* band = bands[pairs.size() % 3];
            const VXGeoPoint2D a(std::round(coordinate(rng)), std::round(coordinate(rng)));
            const VXGeoPoint2D b(std::round(coordinate(rng)), std::round(coordinate(rng)));
            const float d = std::hypot(b.x - a.x, b.y - a.y);
            if (d < band[0] || d >= band[1] || !IsFree(a) || !IsFree(b) || !Find(a, b))
                continue;
            Pair p{a, b, {}, 0};
            for (TFPathNode* n : nodes)
            {
                if (n->startQuadrants)
                    p.seeds.emplace_back(index[n], std::hypot(n->position.x - a.x, n->position.y - a.y));
                if (n->arrivalQuadrants)
                    p.accepted = index[n];
            }
            pairs.push_back(std::move(p));
        }
    }
};

World& TheWorld()
{
    static World world;
    return world;
}

std::map<std::string, double>& Results()
{
    static std::map<std::string, double> results;
    return results;
}

struct Found
{
};

struct StopAtTarget : boost::default_astar_visitor
{
    Vertex target;
    void examine_vertex(Vertex u, const BoostGraph&) const
    {
        if (u == target)
            throw Found{};
    }
};

// Manual time: the seconds of the timed parts of one pass over the pairs.
template <typename Pass> void Run(benchmark::State& state, const char* name, Pass pass)
{
    double total = 0;
    for (auto _ : state)
    {
        const double t = pass();
        state.SetIterationTime(t);
        total += t;
    }
    Results()[name] = total / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

void BM_FindPath(benchmark::State& state)
{
    World& world = TheWorld();
    Run(state, "findpath", [&] {
        const double start = ThreadSeconds();
        for (const Pair& p : world.pairs)
            benchmark::DoNotOptimize(world.paths->FindPath(0, world.area, kClass, p.start, p.goal));
        return ThreadSeconds() - start;
    });
}

void BM_BoostAStar(benchmark::State& state)
{
    World& world = TheWorld();
    const size_t n = boost::num_vertices(world.boost);
    std::vector<Vertex> predecessor(n);
    std::vector<float> distance(n), cost(n);
    std::vector<boost::default_color_type> colour(n);
    auto vertexIndex = boost::get(boost::vertex_index, world.boost);
    Run(state, "boost", [&] {
        double t = 0;
        for (const Pair& p : world.pairs)
        {
            boost::clear_out_edges(world.source, world.boost);
            for (const auto& [v, g] : p.seeds)
                boost::add_edge(world.source, v, g, world.boost);
            const VXGeoPoint2D goal = p.goal;
            const std::vector<TFPathNode*>& nodes = world.nodes;
            auto heuristic = [&](Vertex v) -> float {
                return v < nodes.size() ? std::hypot(nodes[v]->position.x - goal.x, nodes[v]->position.y - goal.y)
                                        : 0.0f;
            };
            struct H : boost::astar_heuristic<BoostGraph, float>
            {
                decltype(heuristic)* f;
                float operator()(Vertex v) const { return (*f)(v); }
            } h;
            h.f = &heuristic;
            StopAtTarget visitor;
            visitor.target = p.accepted;
            const double start = ThreadSeconds();
            try
            {
                boost::astar_search(
                    world.boost, world.source, h,
                    boost::visitor(visitor)
                        .predecessor_map(boost::make_iterator_property_map(predecessor.begin(), vertexIndex))
                        .distance_map(boost::make_iterator_property_map(distance.begin(), vertexIndex))
                        .rank_map(boost::make_iterator_property_map(cost.begin(), vertexIndex))
                        .color_map(boost::make_iterator_property_map(colour.begin(), vertexIndex)));
            }
            catch (const Found&)
            {
            }
            t += ThreadSeconds() - start;
        }
        return t;
    });
}

void BM_Detour(benchmark::State& state)
{
    World& world = TheWorld();
    Run(state, "detour", [&] {
        const double start = ThreadSeconds();
        for (const Pair& p : world.pairs)
            benchmark::DoNotOptimize(world.detour.Search(p.start, p.goal));
        return ThreadSeconds() - start;
    });
}

constexpr int kRequests = 1000;

// A short wait between two pumps that leaves the worker's core alone: a scheduler call per
// turn would take a share of a core the worker may be sharing.
void Pause()
{
    for (int i = 0; i < 32; ++i)
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#else
        std::this_thread::yield();
#endif
    }
}

void BM_DirectCalls(benchmark::State& state)
{
    World& world = TheWorld();
    Run(state, "direct", [&] {
        const auto start = Clock::now();
        for (int i = 0; i < kRequests; ++i)
        {
            const Pair& p = world.pairs[static_cast<size_t>(i) % world.pairs.size()];
            benchmark::DoNotOptimize(world.paths->FindPath(0, world.area, kClass, p.start, p.goal));
        }
        return Seconds(start, Clock::now());
    });
}

void BM_WorkerQueue(benchmark::State& state)
{
    World& world = TheWorld();
    const VXGeoBoundingBox2D view(0, 0, 1024, 768);
    Run(state, "worker", [&] {
        const auto start = Clock::now();
        for (int i = 0; i < kRequests; ++i)
        {
            const Pair& p = world.pairs[static_cast<size_t>(i) % world.pairs.size()];
            auto* r = new TFPathRequest;
            r->startSectorId = world.area;
            r->start = p.start;
            r->goal = p.goal;
            r->movementClass = kClass;
            world.paths->Request(r);
        }
        world.paths->StartThread();
        VXGeoPointList2D points;
        for (int delivered = 0; delivered < kRequests;)
        {
            TFPathRequest* finished = nullptr;
            if (world.paths->Update(finished, points, view))
            {
                delete finished;
                ++delivered;
            }
            else
                Pause(); // a frame would do its other work here
        }
        world.paths->StopThread();
        return Seconds(start, Clock::now());
    });
}

BENCHMARK(BM_FindPath)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoostAStar)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Detour)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectCalls)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkerQueue)->UseManualTime()->Unit(benchmark::kMillisecond);

struct RatioReport
{
    // The results are made first so that they outlive the report.
    RatioReport() { Results(); }
    ~RatioReport()
    {
        const auto& r = Results();
        auto get = [&](const char* k) {
            const auto it = r.find(k);
            return it == r.end() ? 0.0 : it->second;
        };
        if (get("boost") > 0 && get("detour") > 0)
            std::printf("FindPath / Boost A* floor: %.2f (goal 1.5 or less); FindPath / Detour: %.2f\n",
                        get("findpath") / get("boost"), get("findpath") / get("detour"));
        if (get("worker") > 0)
            std::printf("Direct calls / worker queue: %.2f (goal 0.9 or more)\n", get("direct") / get("worker"));
    }
} g_report;

} // namespace
