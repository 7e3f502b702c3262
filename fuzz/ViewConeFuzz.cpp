// The view cone and the sight queries on a level made from the input: sight obstacles (walls,
// slabs, floors of any heights and kinds), cone masks with their run-length pictures, a light,
// then an eye, the cone's parameters, the zoom and the view for TFShadowPolygon::Compute, and
// points for the line of sight, the traces and the ground pick. Heights, angles and points are
// taken as raw floats, so infinities, NaNs and huge values reach the cone and the queries.

#include "fuzz/FuzzLeaks.h"
#include "fuzz/FuzzTarget.h"

#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXDrawManager.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFShadowPolygon.h"
#include "game/world/TFSightObstacle.h"
#include "tools/ChunkWriter.h"
#include "tools/GridLevelFile.h"
#include "tools/GridWriter.h"

#include <cstring>
#include <memory>

namespace
{

// A 512 x 512 map (8 x 8 cells) seen on a 256 x 192 screen.
constexpr int kMapSize = 512;
constexpr u16 kScreenWidth = 256, kScreenHeight = 192;

struct Screen
{
    std::unique_ptr<VXDrawManager> manager;
    VXSurfaceId background = VXSURFACE_INVALID;
    VXSurfaceId target = VXSURFACE_INVALID;
};

Screen& TheScreen()
{
    static Screen screen = [] {
        Screen s;
        s.manager = std::make_unique<VXDrawManager>(false);
        s.manager->Initialize(kScreenWidth, kScreenHeight, 0);
        s.background = s.manager->CreateSurface(kMapSize, kMapSize);
        s.target = s.manager->CreateSurface(kScreenWidth, kScreenHeight);
        s.manager->Fill(s.background, nullptr, 0x4208);
        return s;
    }();
    return screen;
}

// Reads the input front to back; past its end every value is 0.
class Bytes
{
public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t U8() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint16_t U16() { return static_cast<uint16_t>(U8() | U8() << 8); }
    int16_t S16() { return static_cast<int16_t>(U16()); }
    float F32()
    {
        uint32_t bits = static_cast<uint32_t>(U16()) | static_cast<uint32_t>(U16()) << 16;
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    VXGeoVector3D Point() { return VXGeoVector3D(F32(), F32(), F32()); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// The writer of the same layout, for the seeds.
class SeedWriter
{
public:
    void U8(uint8_t v) { bytes.push_back(static_cast<char>(v)); }
    void U16(uint16_t v) { U8(static_cast<uint8_t>(v)), U8(static_cast<uint8_t>(v >> 8)); }
    void S16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void F32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        U16(static_cast<uint16_t>(bits)), U16(static_cast<uint16_t>(bits >> 16));
    }
    void Point(float x, float y, float z) { F32(x), F32(y), F32(z); }
    std::string bytes;
};

grid::Level ReadLevel(Bytes& in)
{
    grid::Level level;
    grid::MotionArea meadow;
    meadow.polygon = grid::Polygon{{0, 0}, {kMapSize - 1, 0}, {kMapSize - 1, kMapSize - 1}, {0, kMapSize - 1}};
    level.layers = {{meadow}};
    const uint8_t obstacles = in.U8() % 9;
    for (uint8_t i = 0; i < obstacles; ++i)
    {
        const uint8_t n = 3 + in.U8() % 4;
        grid::Polygon outline;
        for (uint8_t k = 0; k < n; ++k)
            outline.push_back({in.S16(), in.S16()});
        const float bottom = in.F32(), top = in.F32();
        grid::SightObstacle o = grid::GridWriter::Prism(outline, top, bottom);
        const uint8_t flags = in.U8();
        o.blocks1 = flags & 1;
        o.blocks2 = (flags >> 1) & 1;
        o.painted = (flags >> 2) & 1;
        o.ground = (flags >> 3) & 1; // a floor of the meadow
        level.obstacles.push_back(o);
    }
    const uint8_t masks = in.U8() % 4;
    for (uint8_t i = 0; i < masks; ++i)
    {
        grid::Mask m;
        m.flags = 0x4;
        m.x = in.S16(), m.y = in.S16(), m.width = in.S16(), m.height = in.S16();
        const uint8_t length = in.U8();
        for (uint8_t k = 0; k < length; ++k)
            m.data.push_back(in.U8());
        level.masks.push_back(m);
    }
    if (in.U8() & 1)
        level.darks = {{0, {{in.S16(), in.S16()}, {in.S16(), in.S16()}, {in.S16(), in.S16()}}, 0xFFFFFFFF}};
    return level;
}

// A level in fog, so that its dark places are lights.
class FogHost : public TFGridHost
{
public:
    u32 GetAmbiance() const override { return 2; }
};

} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    ChunkStack::Entries().clear();
    Screen& screen = TheScreen();
    Bytes in(data, size);
    const grid::Level level = ReadLevel(in);
    ChunkWriter w;
    grid::GridWriter::WriteLevel(w, level);
    const std::string path = WriteFuzzFile("fuzz.sight", w.Data().data(), w.Data().size());

    FogHost fog;
    std::unique_ptr<TFFastFindGrid> grid;
    {
        // A broken obstacle ends the input with a fatal report after its object was made.
        FuzzLeakPause fatalPathsKeepTheirObject;
        TFFastFindGrid::ResetIdCounters();
        grid = std::make_unique<TFFastFindGrid>();
        grid->SetHost(&fog);
        grid->SetSize(kMapSize / 64, kMapSize / 64);
        if (!grid::LoadGridLevelFile(*grid, path))
            return;
    }

    TFShadowPolygon cone(grid.get(), screen.manager.get());
    const uint8_t options = in.U8();
    cone.InitForLevel(options & 1, kScreenWidth, kScreenHeight);
    cone.SetLevelSurface(screen.background, (options & 2) != 0);
    TFViewConeParams params;
    params.heightProportional = in.U8() & 1;
    params.halfAngle = in.F32();
    params.direction = VXGeoVector2D(in.F32(), in.F32());
    params.range = in.U16();
    const VXGeoVector3D eye = in.Point();
    const uint8_t zoomChoice = in.U8();
    const float zooms[3] = {0.5f, 1.0f, 2.0f};
    const float zoom = zoomChoice < 252 ? zooms[zoomChoice % 3] : in.F32();
    const float x = in.U16() % kMapSize, y = in.U16() % kMapSize;
    const VXGeoBoundingBox2D view(x, y, x + kScreenWidth / zoom, y + (kScreenHeight - 80) / zoom);
    cone.Compute(view, zoom, nullptr, eye, params, screen.target);

    const VXGeoVector3D a = in.Point(), b = in.Point();
    const u32 mask = in.U8() & 3;
    grid->IsLineOfSightFree(a, b, mask);
    grid->IsLineOfSightFree(b, a, mask);
    VXGeoVector3D hit, normal;
    u32 kind = 0;
    TFSightObstacle* obstacle = nullptr;
    grid->TraceSegmentWithNormal(a, b, hit, normal, kind, obstacle, mask);
    grid->TraceDown(a, b.z, hit, obstacle, mask);
    grid->TraceUp(a, b.z, hit, obstacle, mask);
    VXGeoVector3D picked;
    grid->PickGroundPoint(picked, VXGeoPoint2D(a.x, a.y), 4);
    grid->SetHost(nullptr);
}

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds;
    for (int variant = 0; variant < 3; ++variant)
    {
        SeedWriter s;
        // A tall wall, a low wall, a slab and a painted floor.
        s.U8(4);
        const int16_t rects[4][4] = {{200, 200, 240, 230}, {260, 260, 266, 290}, {150, 300, 190, 320}, {300, 150, 360, 200}};
        const float heights[4][2] = {{0, 140}, {0, 30}, {60, 90}, {0, 20}};
        const uint8_t flags[4] = {3, 3, 3, 4 | 8};
        for (int i = 0; i < 4; ++i)
        {
            s.U8(1); // four vertices
            const int16_t* r = rects[i];
            for (const auto& [px, py] : {std::pair{r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]}, {r[0], r[3]}})
                s.S16(px), s.S16(py);
            s.F32(heights[i][0]);
            s.F32(heights[i][1]);
            s.U8(flags[i]);
        }
        // A crown.
        s.U8(1);
        s.S16(120), s.S16(260), s.S16(48), s.S16(40);
        const std::vector<uint8_t> crown = grid::GridWriter::EncodeMask(48, 40, [](int px, int py) {
            return (px - 24) * (px - 24) + (py - 20) * (py - 20) < 300 || ((px + py) & 1);
        });
        s.U8(static_cast<uint8_t>(std::min<size_t>(crown.size(), 255)));
        for (size_t k = 0; k < std::min<size_t>(crown.size(), 255); ++k)
            s.U8(crown[k]);
        // A light.
        s.U8(1);
        for (int16_t v : {100, 240, 130, 240, 115, 270})
            s.S16(v);
        s.U8(variant == 1 ? 3 : 0);
        s.U8(0);
        s.F32(0.5f);
        s.F32(-1.0f), s.F32(0.1f);
        s.U16(400);
        s.Point(380, 250, variant == 2 ? 10 : 100);
        s.U8(static_cast<uint8_t>(variant));
        s.U16(variant == 0 ? 0 : 100), s.U16(50);
        s.Point(380, 250, 100);
        s.Point(150, 215, 20);
        s.U8(2);
        seeds.push_back(s.bytes);
    }
    return seeds;
}
