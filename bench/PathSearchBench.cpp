// Path search on a seeded 4096 x 4096 field of a few hundred houses, its sector graph baked by
// tools/MotionGraphBaker.h (untimed) and read by the game's readers, over 200 start and goal
// pairs of mixed length:
// - TFPathFinder::FindPath, the whole search: seeding, expansion, goal tests, corners and
//   straightening;
// - Boost.Graph's astar_search over the same portals, from the same seeds (with their costs)
//   to the node FindPath accepted: the floor of any search on this graph;
// - Detour on a navigation mesh Recast bakes from the same houses with the class's half width
//   as agent radius: findNearestPoly twice, findPath and findStraightPath, the whole job of a
//   player's click as FindPath does it;
// - the worker: 1000 requests queued and pumped through Update against 1000 direct calls.
// Everything is timed on the processor clocks of the threads that do the work, which a busy
// machine's preemptions leave alone. The goals are judged on the median over the pairs of each
// pair's ratio (the best of a few rounds of each search), printed at the end of the run with the
// totals; the worker's cost is its own thread's time plus the main thread's hand-overs.

#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXFile.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPathFinder.h"
#include "game/world/TFPathRequest.h"
#include "game/world/TFSectorMotionArea.h"
#include "tests/PathSearchReference.h"
#include "tools/HouseField.h"
#include "tools/MotionGraphBaker.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>
#include <benchmark/benchmark.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <pthread.h>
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

// Processor seconds of another thread, read through its clock.
double ClockSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A pathfinder whose worker tells which thread it runs on, so that the main thread can read
// that thread's processor clock while it lives.
class TimedPathFinder : public TFPathFinder
{
public:
    using TFPathFinder::TFPathFinder;

    // Forgets the worker of the last run; its next search names the new one.
    void Rearm() { m_known.store(false); }
    bool WorkerKnown() const { return m_known.load(); }
    // The worker's processor seconds since its first search of the run.
    double WorkerSeconds() const { return ClockSeconds(m_clock) - m_first; }

protected:
    void RunSearch(const TFPathRequest& request) override
    {
        if (!m_known.load())
        {
            pthread_getcpuclockid(pthread_self(), &m_clock);
            m_first = ThreadSeconds();
            m_known.store(true);
        }
        TFPathFinder::RunSearch(request);
    }

private:
    std::atomic<bool> m_known{false};
    clockid_t m_clock{};
    double m_first = 0;
};

struct World
{
    std::unique_ptr<TFFastFindGrid> grid;
    std::unique_ptr<TimedPathFinder> paths;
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
        paths = std::make_unique<TimedPathFinder>(*grid);
        VXFile file;
        if (file.Open(path, VXFILE_READ) != VXFILE_OK)
            std::abort(); // the graph was just written there
        OpenChunk(file, MakeChunkId("STAT"), 2);
        grid->LoadMotionAreas(file);
        paths->LoadMotionHunk(file);
        CloseChunk(file);
        static_cast<void>(file.Close()); // read only: nothing to lose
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

    // Short, middle and long pairs in turn, each one FindPath finds; the plain form of the search
    // names its seeds and the node it reached the goal from.
    void MakePairs()
    {
        path_reference::ReferenceSearch reference(*paths, *grid);
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> coordinate(40, kMapSide - 40);
        const float bands[3][2] = {{100, 600}, {600, 1800}, {1800, 5000}};
        while (pairs.size() < kPairs)
        {
            const float* band = bands[pairs.size() % 3];
            const VXGeoPoint2D a(std::round(coordinate(rng)), std::round(coordinate(rng)));
            const VXGeoPoint2D b(std::round(coordinate(rng)), std::round(coordinate(rng)));
            const float d = std::hypot(b.x - a.x, b.y - a.y);
            if (d < band[0] || d >= band[1] || !IsFree(a) || !IsFree(b) || !paths->FindPath(0, area, kClass, a, b))
                continue;
            const path_reference::Outcome plain = reference.Find(0, area, kClass, a, b);
            Pair p{a, b, {}, index[plain.accepted]};
            for (const auto& [n, g] : plain.seeds)
                p.seeds.emplace_back(index[n], g);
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

// Boost's A* from a pair's seeds to the node FindPath accepted; only the search is timed.
class BoostFloor
{
public:
    explicit BoostFloor(World& world)
        : m_world(world), m_predecessor(boost::num_vertices(world.boost)), m_distance(m_predecessor.size()),
          m_cost(m_predecessor.size()), m_colour(m_predecessor.size())
    {
    }

    double Search(const Pair& p)
    {
        boost::clear_out_edges(m_world.source, m_world.boost);
        for (const auto& [v, g] : p.seeds)
            boost::add_edge(m_world.source, v, g, m_world.boost);
        const VXGeoPoint2D goal = p.goal;
        const std::vector<TFPathNode*>& nodes = m_world.nodes;
        struct H : boost::astar_heuristic<BoostGraph, float>
        {
            const std::vector<TFPathNode*>* nodes;
            VXGeoPoint2D goal;
            float operator()(Vertex v) const
            {
                return v < nodes->size()
                           ? std::hypot((*nodes)[v]->position.x - goal.x, (*nodes)[v]->position.y - goal.y)
                           : 0.0f;
            }
        } h;
        h.nodes = &nodes;
        h.goal = goal;
        StopAtTarget visitor;
        visitor.target = p.accepted;
        auto vertexIndex = boost::get(boost::vertex_index, m_world.boost);
        const double start = ThreadSeconds();
        try
        {
            boost::astar_search(
                m_world.boost, m_world.source, h,
                boost::visitor(visitor)
                    .predecessor_map(boost::make_iterator_property_map(m_predecessor.begin(), vertexIndex))
                    .distance_map(boost::make_iterator_property_map(m_distance.begin(), vertexIndex))
                    .rank_map(boost::make_iterator_property_map(m_cost.begin(), vertexIndex))
                    .color_map(boost::make_iterator_property_map(m_colour.begin(), vertexIndex)));
        }
        catch (const Found&)
        {
        }
        return ThreadSeconds() - start;
    }

private:
    World& m_world;
    std::vector<Vertex> m_predecessor;
    std::vector<float> m_distance, m_cost;
    std::vector<boost::default_color_type> m_colour;
};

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
    BoostFloor floor(world);
    Run(state, "boost", [&] {
        double t = 0;
        for (const Pair& p : world.pairs)
            t += floor.Search(p);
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

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Each pair on its own: every search runs a few times in each of a few rounds, the searches
// taking turns, and keeps its fastest round; the goals take the median of the pairs' ratios.
void BM_PairRatios(benchmark::State& state)
{
    World& world = TheWorld();
    BoostFloor floor(world);
    constexpr int kRounds = 3, kRepeats = 4;
    std::vector<double> toDetour, toBoost;
    double spent = 0;
    for (auto _ : state)
    {
        toDetour.clear(), toBoost.clear();
        const double start = ThreadSeconds();
        for (const Pair& p : world.pairs)
        {
            double ours = 1e9, detour = 1e9, boost = 1e9;
            for (int round = 0; round < kRounds; ++round)
            {
                double t = ThreadSeconds();
                for (int k = 0; k < kRepeats; ++k)
                    benchmark::DoNotOptimize(world.paths->FindPath(0, world.area, kClass, p.start, p.goal));
                ours = std::min(ours, ThreadSeconds() - t);
                t = ThreadSeconds();
                for (int k = 0; k < kRepeats; ++k)
                    benchmark::DoNotOptimize(world.detour.Search(p.start, p.goal));
                detour = std::min(detour, ThreadSeconds() - t);
                double b = 0;
                for (int k = 0; k < kRepeats; ++k)
                    b += floor.Search(p);
                boost = std::min(boost, b);
            }
            toDetour.push_back(ours / detour);
            toBoost.push_back(ours / boost);
        }
        spent = ThreadSeconds() - start;
        state.SetIterationTime(spent);
    }
    Results()["median detour"] = Median(toDetour);
    Results()["median boost"] = Median(toBoost);
    std::sort(toDetour.begin(), toDetour.end());
    Results()["detour p10"] = toDetour[toDetour.size() / 10];
    Results()["detour p90"] = toDetour[toDetour.size() * 9 / 10];
}

constexpr int kRequests = 1000;

// A short wait between two pumps that leaves the worker's core alone: a scheduler call per
// turn would take a share of a core the worker may be sharing.
void Pause()
{
    for (int i = 0; i < 8; ++i)
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#else
        std::this_thread::yield();
#endif
    }
}

double DirectPass(World& world)
{
    const double start = ThreadSeconds();
    for (int i = 0; i < kRequests; ++i)
    {
        const Pair& p = world.pairs[static_cast<size_t>(i) % world.pairs.size()];
        benchmark::DoNotOptimize(world.paths->FindPath(0, world.area, kClass, p.start, p.goal));
    }
    return ThreadSeconds() - start;
}

// The worker's processor time from its first search to the last delivery, plus the main
// thread's in queueing the requests and in the pumps that deliver a path and hand the next one
// over. The pumps that find the worker busy stand for a frame's one look and are not counted.
double WorkerPass(World& world)
{
    const VXGeoBoundingBox2D view(0, 0, 1024, 768);
    world.paths->Rearm();
    double main = ThreadSeconds();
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
    main = ThreadSeconds() - main;
    // What reading the clock around a pump costs by itself, taken off again below.
    double reads = ThreadSeconds();
    for (int i = 0; i < kRequests; ++i)
        benchmark::DoNotOptimize(ThreadSeconds());
    reads = (ThreadSeconds() - reads) / (kRequests + 1);
    int timed = 0;
    world.paths->StartThread();
    VXGeoPointList2D points;
    for (int delivered = 0; delivered < kRequests;)
    {
        TFPathRequest* finished = nullptr;
        const bool done = world.paths->GetState() == TFPathFinder::kDone;
        const double before = done ? ThreadSeconds() : 0;
        const bool got = world.paths->Update(finished, points, view);
        if (done)
            main += ThreadSeconds() - before, ++timed;
        if (got)
        {
            delete finished;
            ++delivered;
        }
        else
            Pause(); // a frame would do its other work here
    }
    const double worker = world.paths->WorkerKnown() ? world.paths->WorkerSeconds() : 0;
    world.paths->StopThread();
    return std::max(main - timed * reads, 0.0) + worker;
}

void BM_DirectCalls(benchmark::State& state)
{
    World& world = TheWorld();
    Run(state, "direct", [&] { return DirectPass(world); });
}

void BM_WorkerQueue(benchmark::State& state)
{
    World& world = TheWorld();
    Run(state, "worker", [&] { return WorkerPass(world); });
}

// Direct calls and the worker in turn, so that both see the same moments of a busy machine;
// the goal takes the median of the rounds' ratios.
void BM_HandOverRounds(benchmark::State& state)
{
    World& world = TheWorld();
    std::vector<double> ratios;
    for (auto _ : state)
    {
        ratios.clear();
        double spent = 0;
        for (int round = 0; round < 9; ++round)
        {
            const double direct = DirectPass(world), worker = WorkerPass(world);
            ratios.push_back(direct / worker);
            spent += direct + worker;
        }
        state.SetIterationTime(spent);
    }
    Results()["hand-over median"] = Median(ratios);
}

BENCHMARK(BM_FindPath)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoostAStar)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Detour)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PairRatios)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectCalls)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkerQueue)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandOverRounds)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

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
        auto verdict = [](bool met) { return met ? "met" : "NOT met"; };
        if (get("boost") > 0 && get("detour") > 0)
            std::printf("Totals over the pairs: FindPath / Boost A* floor %.2f, FindPath / Detour %.2f\n",
                        get("findpath") / get("boost"), get("findpath") / get("detour"));
        if (get("median detour") > 0)
            std::printf("FindPath / Detour, median of %d pairs: %.2f (goal 1.0 or less: %s; tenth %.2f, ninetieth "
                        "percentile %.2f); FindPath / Boost A* floor, median: %.2f\n",
                        kPairs, get("median detour"), verdict(get("median detour") <= 1.0), get("detour p10"),
                        get("detour p90"), get("median boost"));
        if (get("hand-over median") > 0)
            std::printf("Direct calls / worker queue on the threads' processor clocks, median of rounds in turn: %.2f "
                        "(goal 0.9 or more: %s); means of the passes above: %.2f\n",
                        get("hand-over median"), verdict(get("hand-over median") >= 0.9),
                        get("worker") > 0 ? get("direct") / get("worker") : 0.0);
    }
} g_report;

} // namespace
