// Sight queries and the view cone on a 4000 x 3000 map of 300 sight obstacles (walls standing on
// the ground, slabs hanging over it and sloped floors of a second layer; kinds 1, 2 and 3) and a
// dozen lights, written through the grid writer and read by the real readers.
//
// IsLineOfSightFree on 10,000 distinct segments (cache misses) and on 1,000 segments asked again
// and again (cache hits), and TraceSegment, against Embree's rtcOccluded1 / rtcIntersect1 on the
// same prisms as triangles (one scene per kind mask, the ground a quad at height 0; building them
// is not timed), with the share of equal answers. TFShadowPolygon::Compute at 1024 x 768 at each
// zoom, by day and in fog, full and stippled, against the 40 ms frame. Ratios printed at the end.

#include "VXLibNG/VXDrawManager.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFShadowPolygon.h"
#include "game/world/TFSightObstacle.h"
#include "game/world/TFViewConeParams.h"
#include "tools/GridLevelFile.h"
#include "tools/GridWriter.h"

#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

constexpr int kMapWidth = 4000;
constexpr int kMapHeight = 3000;
constexpr u16 kScreenWidth = 1024, kScreenHeight = 768;

// Corners run around the rectangle, starting at (x0, y0). The casts to int16_t hold because the
// coordinates used here stay at or below 4000.
grid::Polygon Box(int x0, int y0, int x1, int y1)
{
    return {{static_cast<int16_t>(x0), static_cast<int16_t>(y0)},
            {static_cast<int16_t>(x1), static_cast<int16_t>(y0)},
            {static_cast<int16_t>(x1), static_cast<int16_t>(y1)},
            {static_cast<int16_t>(x0), static_cast<int16_t>(y1)}};
}

// Builds the same level on each run from a fixed seed. The draws share one generator, so adding,
// removing or moving one changes everything drawn after it.
grid::Level MakeLevel()
{
    std::mt19937 rng(42);
    // Both bounds are included.
    auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    grid::Level level;
    // The meadow over the whole map, and one raised area that the floors belong to.
    level.layers.resize(2);
    grid::MotionArea meadow;
    meadow.polygon = Box(0, 0, kMapWidth - 1, kMapHeight - 1);
    level.layers[0].push_back(meadow);
    grid::MotionArea deck;
    deck.polygon = Box(0, 0, kMapWidth - 1, kMapHeight - 1);
    level.layers[1].push_back(deck);
    // The index decides the sort of obstacle: 0 to 199 are walls, 200 to 259 slabs, 260 to 299
    // floors.
    for (int i = 0; i < 300; ++i)
    {
        // The margin of 220 exceeds the largest side of 200, so an obstacle ends at 3980 by 2980
        // at the most and stays on the map.
        const int x = in(0, kMapWidth - 220), y = in(0, kMapHeight - 220);
        const int w = in(20, 200), h = in(i < 200 ? 6 : 20, 200);
        grid::SightObstacle o;
        if (i < 200) // walls and houses
            o = grid::GridWriter::Prism(Box(x, y, x + w, y + h), static_cast<float>(in(20, 150)));
        else if (i < 260) // slabs to pass under
        {
            // The underside is drawn first and the thickness of 10 to 60 added to it, so the tops
            // lie between 50 and 150.
            const float bottom = static_cast<float>(in(40, 90));
            o = grid::GridWriter::Prism(Box(x, y, x + w, y + h), bottom + static_cast<float>(in(10, 60)), bottom);
        }
        else // floors of the raised layer, their tops rising eastwards
        {
            // The flat heights of 0 are placeholders; each corner gets its own below.
            o = grid::GridWriter::Prism(Box(x, y, x + w, y + h), 0.0f, 0.0f);
            const float base = static_cast<float>(in(20, 80)), slope = static_cast<float>(in(0, 20)) / 100.0f;
            for (grid::SightPoint& p : o.points)
            {
                // With base 50, slope 0.10 and a width of 100, the western corners have their top
                // at 50 and the eastern ones at 60, with the undersides at 42 and 52.
                p.top = base + slope * (p.x - static_cast<float>(x));
                p.bottom = p.top - 8.0f;
            }
            // The bounds have to follow the new corner heights, as the prism was made with heights
            // of 0: in the example above they become 42 and 60.
            o.min[2] = base - 8.0f;
            o.max[2] = base + slope * static_cast<float>(w);
            o.ground = true;
            // Area 0 of layer 1 is the deck pushed above; both numbers must change if the layers
            // are built differently.
            o.areaId = 0;
            o.layer = 1;
        }
        // Bit 1 and bit 2 are set apart below. As the kinds alternate with the index, walls, slabs
        // and floors each contain all three.
        const int kinds = 1 + i % 3; // 1, 2 or 3
        o.blocks1 = (kinds & 1) != 0;
        o.blocks2 = (kinds & 2) != 0;
        level.obstacles.push_back(o);
    }
    for (int i = 0; i < 12; ++i)
    {
        const int x = in(0, kMapWidth - 200), y = in(0, kMapHeight - 200);
        level.darks.push_back({0, Box(x, y, x + in(60, 200), y + in(60, 200)), 0xFFFFFFFF});
    }
    return level;
}

// Fog: the level's dark places are its lights.
class FoggyHost : public TFGridHost
{
public:
    u32 GetAmbiance() const override { return 2; }
};

// The same prisms as triangles for Embree: one scene per kind mask, each with the ground.
class EmbreeScenes
{
public:
    // Takes the obstacles from the loaded grid rather than from MakeLevel, so both sides are
    // compared on what the readers produced. The grid must therefore be loaded first.
    explicit EmbreeScenes(const TFFastFindGrid& grid) : m_device(rtcNewDevice(nullptr))
    {
        for (u32 mask = 1; mask <= 3; ++mask)
        {
            RTCScene scene = rtcNewScene(m_device);
            std::vector<float> v;
            std::vector<unsigned> t;
            // Appends one point and returns its index, counted in points: v holds three floats for
            // each, so the first call gives 3 / 3 - 1 = 0.
            auto vertex = [&](float x, float y, float z) {
                v.insert(v.end(), {x, y, z});
                return static_cast<unsigned>(v.size() / 3 - 1);
            };
            // The ground reaches far past the map on all sides. The seeded segments have both ends
            // at height 1 or more and so pass above it.
            const unsigned g0 = vertex(-100000, -100000, 0), g1 = vertex(100000, -100000, 0),
                           g2 = vertex(100000, 100000, 0), g3 = vertex(-100000, 100000, 0);
            t.insert(t.end(), {g0, g1, g2, g0, g2, g3});
            for (TFSightObstacle* o : grid.GetSightObstacles())
            {
                // An obstacle belongs to a scene only when it has all bits of the mask: kind 3
                // goes into all three scenes, kind 1 only into the first, and the scene for mask 3
                // holds kind 3 alone.
                if ((o->kind & mask) != mask)
                    continue;
                const size_t n = o->points.size();
                std::vector<unsigned> top(n), bottom(n);
                for (size_t i = 0; i < n; ++i)
                {
                    top[i] = vertex(o->points[i].x, o->points[i].y, o->points[i].top);
                    bottom[i] = vertex(o->points[i].x, o->points[i].y, o->points[i].bottom);
                }
                // Two triangles for each side; the modulo joins the last corner to the first,
                // which closes the prism.
                for (size_t i = 0; i < n; ++i)
                {
                    const size_t j = (i + 1) % n;
                    t.insert(t.end(), {bottom[i], bottom[j], top[j], bottom[i], top[j], top[i]});
                }
                // Top and bottom are fans from corner 0, which is right for convex outlines such
                // as the boxes of this level. A box gives 8 side triangles and 4 for its caps, 12
                // in all.
                for (size_t i = 1; i + 1 < n; ++i)
                    t.insert(t.end(), {top[0], top[i], top[i + 1], bottom[0], bottom[i + 1], bottom[i]});
            }
            RTCGeometry geometry = rtcNewGeometry(m_device, RTC_GEOMETRY_TYPE_TRIANGLE);
            // Embree allocates and owns both buffers; the points and indices are copied in, so v
            // and t may go at the end of the turn.
            auto* vb = static_cast<float*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0,
                                                                   RTC_FORMAT_FLOAT3, 3 * sizeof(float), v.size() / 3));
            std::copy(v.begin(), v.end(), vb);
            auto* ib = static_cast<unsigned*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0,
                                                                      RTC_FORMAT_UINT3, 3 * sizeof(unsigned),
                                                                      t.size() / 3));
            std::copy(t.begin(), t.end(), ib);
            // The geometry has to be committed before the scene that uses it, and the scene before
            // the first query.
            rtcCommitGeometry(geometry);
            rtcAttachGeometry(scene, geometry);
            // Attaching gave the scene its own reference, so this drops only ours and the geometry
            // lives as long as the scene.
            rtcReleaseGeometry(geometry);
            rtcCommitScene(scene);
            m_scenes[mask] = scene;
        }
    }
    ~EmbreeScenes()
    {
        // Slot 0 stays null because masks start at 1, hence the test. The scenes are released
        // before the device they were made on.
        for (RTCScene scene : m_scenes)
            if (scene)
                rtcReleaseScene(scene);
        rtcReleaseDevice(m_device);
    }

    // The direction is b - a, not normalised, so the range 0 to 1 covers exactly the segment and a
    // hit distance is a fraction of it.
    static RTCRay Ray(const VXGeoVector3D& a, const VXGeoVector3D& b)
    {
        RTCRay ray{};
        ray.org_x = a.x, ray.org_y = a.y, ray.org_z = a.z;
        ray.dir_x = b.x - a.x, ray.dir_y = b.y - a.y, ray.dir_z = b.z - a.z;
        ray.tnear = 0.0f;
        ray.tfar = 1.0f;
        // All bits set, so the ray itself filters nothing; the kinds are told apart by the choice
        // of scene.
        ray.mask = 0xFFFFFFFF;
        return ray;
    }

    bool IsFree(const VXGeoVector3D& a, const VXGeoVector3D& b, u32 mask) const
    {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRay ray = Ray(a, b);
        rtcOccluded1(m_scenes[mask], &context, &ray);
        // On a hit rtcOccluded1 sets tfar to minus infinity; otherwise it keeps the 1 from Ray.
        return ray.tfar >= 0.0f;
    }

    // True when nothing is hit; else the hit point.
    bool Trace(const VXGeoVector3D& a, const VXGeoVector3D& b, u32 mask, VXGeoVector3D& hit) const
    {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRayHit rh{};
        rh.ray = Ray(a, b);
        // Must be set before the query: a miss leaves it untouched, and that is how the miss is
        // recognised below.
        rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(m_scenes[mask], &context, &rh);
        if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID)
            return true;
        // From x 100 to x 300, a t of 0.25 puts the hit at x 150.
        const float t = rh.ray.tfar;
        hit = VXGeoVector3D(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
        return false;
    }

private:
    RTCDevice m_device;
    // Indexed directly by the mask, 1 to 3.
    RTCScene m_scenes[4] = {};
};

// The level loaded once through the readers, with its Embree twin and a screen for the cone.
struct World
{
    // The order matters: the grid gets its size and host before the level is read into it, and
    // Embree's scenes are built from the obstacles after that.
    World()
    {
        TFFastFindGrid::ResetIdCounters();
        grid.SetSize(kMapWidth / 64, kMapHeight / 64);
        grid.SetHost(&host);
        ChunkWriter w;
        grid::GridWriter::WriteLevel(w, MakeLevel());
        grid::LoadGridLevelWritten(grid, w);
        embree = std::make_unique<EmbreeScenes>(grid);

        manager = std::make_unique<VXDrawManager>(false);
        manager->Initialize(kScreenWidth, kScreenHeight, 0);
        background = manager->CreateSurface(kMapWidth, kMapHeight);
        target = manager->CreateSurface(kScreenWidth, kScreenHeight);
        VXViewport view;
        // A viewport obtained here has to be released again. The fill is a repeating pattern, red
        // 60 to 123 and green 110 to 141, so the cone works on varied pixels and the casts to u8
        // lose nothing.
        if (manager->GetViewport(background, view))
        {
            for (int y = 0; y < kMapHeight; ++y)
                for (int x = 0; x < kMapWidth; ++x)
                    view.At(x, y) = static_cast<u16>(manager->MakeColor(static_cast<u8>(60 + (x & 63)),
                                                                         static_cast<u8>(110 + (y & 31)), 50));
            manager->ReleaseViewport(view);
        }
    }

    // Declared before the grid, which is given its address, so that it is destroyed after it.
    FoggyHost host;
    TFFastFindGrid grid;
    std::unique_ptr<EmbreeScenes> embree;
    std::unique_ptr<VXDrawManager> manager;
    VXSurfaceId background = VXSURFACE_INVALID, target = VXSURFACE_INVALID;
};

// Built on first use, so that a run which needs no level does not pay for it, and deliberately not
// deleted: the report reads the grid from a static destructor at program exit.
World& TheWorld()
{
    static World* world = new World();
    return *world;
}

// Seconds per pass by name, filled by Timed. Kept on the heap without being freed for the same
// reason as the world: the report reads it at exit.
std::map<std::string, double>& Results()
{
    static auto* results = new std::map<std::string, double>();
    return *results;
}

// Shares of equal answers, filled once by the comparisons below.
std::map<std::string, double>& Agreement()
{
    static auto* agreement = new std::map<std::string, double>();
    return *agreement;
}

// Runs body once per iteration and keeps its own mean time per pass under name, for the ratios
// printed at the end. Anything a benchmark prepares before calling this stays out of that time.
template <typename F> void Timed(benchmark::State& state, const std::string& name, F body)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        body();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // At least 1, so that a run without iterations does not divide by zero.
    const double each = seconds / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    // Over repetitions the fastest run counts: on a busy machine the others measure its load.
    const auto [at, added] = Results().emplace(name, each);
    // emplace leaves an existing entry alone, so the smaller value is put in by hand: 2.1 ms
    // followed by 1.9 ms keeps 1.9.
    if (!added)
        at->second = std::min(at->second, each);
}

struct Segment
{
    VXGeoVector3D a, b;
    u32 mask;
};

// 10,000 seeded segments of 20 to 800 units across the map, ends 1 to 180 above the ground.
const std::vector<Segment>& Segments()
{
    // Made once and shared, so the grid and Embree get the same segments in the same order and
    // their times can be divided directly.
    static const std::vector<Segment> segments = [] {
        std::mt19937 rng(7);
        auto real = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
        std::vector<Segment> out;
        for (int i = 0; i < 10000; ++i)
        {
            const float length = real(20, 800), angle = real(0, 2 * static_cast<float>(M_PI));
            const float x = real(0, kMapWidth), y = real(0, kMapHeight);
            const VXGeoVector3D a(x, y, real(1, 180));
            // An end that falls off the map is pulled back to its edge, so such a segment can be
            // shorter than the length drawn.
            const VXGeoVector3D b(std::clamp(x + length * std::cos(angle), 0.0f, kMapWidth - 1.0f),
                                  std::clamp(y + length * std::sin(angle), 0.0f, kMapHeight - 1.0f), real(1, 180));
            out.push_back({a, b, static_cast<u32>(1 + i % 3)});
        }
        return out;
    }();
    return segments;
}

// Asks both sides every segment once and stores the shares of equal answers. Later calls return at
// once, as the library may enter a benchmark several times.
void CompareAnswers()
{
    World& w = TheWorld();
    if (!Agreement().empty())
        return;
    size_t sightEqual = 0, traceEqual = 0;
    for (const Segment& s : Segments())
    {
        // Emptied before each query, so that the answer compared is computed and not taken from
        // the cache.
        w.grid.InvalidateSightCache();
        sightEqual += w.grid.IsLineOfSightFree(s.a, s.b, s.mask) == w.embree->IsFree(s.a, s.b, s.mask);
        VXGeoVector3D ours, theirs;
        TFSightObstacle* obstacle = nullptr;
        const bool clearOurs = w.grid.TraceSegment(s.a, s.b, ours, obstacle, s.mask);
        const bool clearTheirs = w.embree->Trace(s.a, s.b, s.mask, theirs);
        // Traces agree when both are clear, or when both are blocked and the hit points differ by
        // less than half a unit on each axis. The points are looked at only after a hit, since a
        // clear trace by Embree leaves its point unset.
        traceEqual += clearOurs == clearTheirs &&
                      (clearOurs || (std::fabs(ours.x - theirs.x) < 0.5f && std::fabs(ours.y - theirs.y) < 0.5f &&
                                     std::fabs(ours.z - theirs.z) < 0.5f));
    }
    // With 9,950 equal answers out of 10,000 this is 0.995, printed as 99.5 %.
    Agreement()["sight"] = static_cast<double>(sightEqual) / static_cast<double>(Segments().size());
    Agreement()["trace"] = static_cast<double>(traceEqual) / static_cast<double>(Segments().size());
}

void BM_LineOfSight_Misses(benchmark::State& state)
{
    World& w = TheWorld();
    // Done ahead of the timed loop, so the comparison does not count. It is called from this
    // benchmark alone, so the shares are filled only when this one runs.
    CompareAnswers();
    Timed(state, "sight/misses", [&] {
        // Each pass starts from an empty cache, so every one of the distinct segments misses.
        w.grid.InvalidateSightCache();
        u32 free = 0;
        for (const Segment& s : Segments())
            free += w.grid.IsLineOfSightFree(s.a, s.b, s.mask);
        // The sum is handed over so that the compiler cannot drop the queries as unused; the other
        // benchmarks do the same.
        benchmark::DoNotOptimize(free);
    });
}

void BM_LineOfSight_Hits(benchmark::State& state)
{
    World& w = TheWorld();
    // 1,000 segments that keep their own cache slots, so that every repeated query is a hit.
    std::vector<Segment> repeated;
    // One flag per cache slot; SightCacheSlot must give numbers below this size, as they index the
    // vector.
    std::vector<bool> taken(2000, false);
    for (const Segment& s : Segments())
    {
        const u32 slot = TFFastFindGrid::SightCacheSlot(s.a, s.b);
        // The first segment to claim a slot keeps it and later ones for that slot are passed over,
        // since two sharing one would push each other out.
        if (repeated.size() < 1000 && !taken[slot])
            taken[slot] = true, repeated.push_back(s);
    }
    // Starts from an empty cache, then one untimed pass fills it, so the timed passes find their
    // answers there.
    w.grid.InvalidateSightCache();
    for (const Segment& s : repeated)
        w.grid.IsLineOfSightFree(s.a, s.b, s.mask);
    Timed(state, "sight/hits", [&] {
        u32 free = 0;
        for (const Segment& s : repeated)
            free += w.grid.IsLineOfSightFree(s.a, s.b, s.mask);
        benchmark::DoNotOptimize(free);
    });
    // The factor 10 rests on there being 1,000 repeated segments: 0.02 ms for them becomes 0.2 ms
    // for 10,000. It is worked out again from the fastest run on each entry.
    Results()["sight/hits/10000"] = Results()["sight/hits"] * 10.0; // per 10,000 queries, as the others
}

// Walks the same 10,000 segments as the misses, so its time is the divisor for both sight ratios.
void BM_LineOfSight_Embree(benchmark::State& state)
{
    World& w = TheWorld();
    Timed(state, "sight/embree", [&] {
        u32 free = 0;
        for (const Segment& s : Segments())
            free += w.embree->IsFree(s.a, s.b, s.mask);
        benchmark::DoNotOptimize(free);
    });
}

void BM_Trace(benchmark::State& state)
{
    World& w = TheWorld();
    Timed(state, "trace/grid", [&] {
        u32 clear = 0;
        VXGeoVector3D hit;
        TFSightObstacle* obstacle = nullptr;
        // Only the number of clear segments is used; the hit point and the obstacle are
        // overwritten from one segment to the next.
        for (const Segment& s : Segments())
            clear += w.grid.TraceSegment(s.a, s.b, hit, obstacle, s.mask);
        benchmark::DoNotOptimize(clear);
    });
}

// The hit point is computed here too, so that both sides deliver the same thing for the trace
// ratio.
void BM_Trace_Embree(benchmark::State& state)
{
    World& w = TheWorld();
    Timed(state, "trace/embree", [&] {
        u32 clear = 0;
        VXGeoVector3D hit;
        for (const Segment& s : Segments())
            clear += w.embree->Trace(s.a, s.b, s.mask, hit);
        benchmark::DoNotOptimize(clear);
    });
}

// The cone of an eye 45 high looking over the map, for 16 eyes in turn, at zoom
// state.range(0) / 2, by day (range(1) 0) or in fog (1), full (range(2) 0) or stippled (1).
void BM_ConeCompute(benchmark::State& state)
{
    World& w = TheWorld();
    // The argument is twice the zoom, as arguments are whole numbers: 1, 2 and 4 stand for 0.5, 1
    // and 2.
    const float zoom = static_cast<float>(state.range(0)) / 2.0f;
    const bool fog = state.range(1) != 0;
    const u8 stipple = static_cast<u8>(state.range(2));
    TFShadowPolygon cone(&w.grid, w.manager.get());
    // The cone is set up for the screen and then given the level's surface before the first
    // Compute, all outside the timed loop.
    cone.InitForLevel(stipple, kScreenWidth, kScreenHeight);
    cone.SetLevelSurface(w.background, fog);
    // A fixed seed, so every combination of arguments looks from the same 16 eyes.
    std::mt19937 rng(11);
    struct Eye
    {
        VXGeoVector3D eye;
        TFViewConeParams params;
        VXGeoBoundingBox2D view;
    };
    std::vector<Eye> eyes;
    // At zoom 0.5 the screen shows 2048 x 1536 units of the map. Half of that is 1024 x 768, so
    // the margins of 1100 and 800 below keep the view inside the map; a smaller zoom would need
    // wider ones.
    const float viewWidth = kScreenWidth / zoom, viewHeight = kScreenHeight / zoom;
    for (int i = 0; i < 16; ++i)
    {
        const float x = std::uniform_real_distribution<float>(1100, kMapWidth - 1100)(rng);
        const float y = std::uniform_real_distribution<float>(800, kMapHeight - 800)(rng);
        const float angle = std::uniform_real_distribution<float>(0, 2 * static_cast<float>(M_PI))(rng);
        eyes.push_back({VXGeoVector3D(x, y, 45.0f),
                        TFViewConeParams{0, 0.5f, VXGeoVector2D(std::cos(angle), std::sin(angle)), 400},
                        VXGeoBoundingBox2D(x - viewWidth / 2, y - viewHeight / 2, x + viewWidth / 2,
                                           y + viewHeight / 2)});
    }
    // Indexed by the argument itself, so 0 and 3 are empty fillers; a new zoom argument needs its
    // entry here.
    const char* const zooms[] = {"", "0.5", "1", "", "2"};
    // The report finds these entries by the "cone/" in front. An example is "cone/zoom 0.5 fog
    // stippled".
    const std::string name = std::string("cone/zoom ") + zooms[state.range(0)] + (fog ? " fog" : " day") +
                             (stipple ? " stippled" : " full");
    size_t at = 0;
    Timed(state, name, [&] {
        // Takes the eyes in turn, starting again after the sixteenth, so the mean covers different
        // places and directions instead of one view.
        const Eye& e = eyes[at++ % eyes.size()];
        cone.Compute(e.view, zoom, nullptr, e.eye, e.params, w.target);
        benchmark::DoNotOptimize(cone.GetStats().fullSpans);
    });
}

BENCHMARK(BM_LineOfSight_Misses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineOfSight_Hits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineOfSight_Embree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Trace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Trace_Embree)->Unit(benchmark::kMillisecond);
// Three zooms, day or fog, and full or stippled make 12 runs; the order of the lists is that of
// range(0), range(1) and range(2).
BENCHMARK(BM_ConeCompute)
    ->ArgsProduct({{1, 2, 4}, {0, 1}, {0, 1}})
    ->ArgNames({"zoom2x", "fog", "stipple"})
    ->Unit(benchmark::kMicrosecond);

// Printed once the run is over.
struct SightReport
{
    // Runs as a static destructor, after the benchmarks are done.
    ~SightReport()
    {
        auto& r = Results();
        // Without results, as when benchmarks are merely listed, nothing is printed and the level
        // is not built just for its obstacle count.
        if (r.empty())
            return;
        // Gives 0 when either time is missing. count is asked first because r[] would add an empty
        // entry for an unknown name.
        auto ratio = [&](const char* a, const char* b) {
            return r.count(a) && r.count(b) && r[b] > 0 ? r[a] / r[b] : 0.0;
        };
        std::printf("\nLevel: %zu sight obstacles, 10,000 segments of 20-800 units, masks 1-3\n",
                    TheWorld().grid.GetSightObstacles().size());
        std::printf("IsLineOfSightFree misses / rtcOccluded1 = %.2f (goal at most 2), equal answers %.1f %%\n",
                    ratio("sight/misses", "sight/embree"), 100.0 * Agreement()["sight"]);
        std::printf("IsLineOfSightFree hits / rtcOccluded1 = %.3f (goal under 0.25)\n",
                    ratio("sight/hits/10000", "sight/embree"));
        std::printf("TraceSegment / rtcIntersect1 = %.2f (goal at most 2), equal answers %.1f %%\n",
                    ratio("trace/grid", "trace/embree"), 100.0 * Agreement()["trace"]);
        // rfind from position 0 tests for the prefix, and the + 5 skips "cone/" in the printed
        // name. A time of 1 ms is 0.025 of the frame; the goal of 0.05 allows 2 ms.
        for (const auto& [name, seconds] : r)
            if (name.rfind("cone/", 0) == 0)
                std::printf("Compute %s: %.3f ms = %.3f of the 40 ms frame (goal at most 0.05)\n", name.c_str() + 5,
                            seconds * 1000.0, seconds / 0.040);
    }
} g_sightReport;

} // namespace
