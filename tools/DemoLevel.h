#pragma once

// The demo level "Harrowdale": a meadow village ringed by forest, with a pond and three houses.
// The map picture is painted to match the level's geometry: the meadow is the one walkable area,
// the houses and the pond are holes in it, the forest border lies outside it. Written through the
// level writer into the levels folder of a game folder (the current folder):
//   Data\Levels\Harrowdale.tfp, Data\Levels\HarrowdaleFair.tfm,
//   Data\Levels\Day\harrowdale.map and .min.

#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXPicture16.h"
#include "platform/FileSystem.h"
#include "tools/DemoArt.h"
#include "tools/LevelWriter.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace demo_level
{

inline const char* const kLevelName = "Harrowdale";
inline const char* const kMissionName = "HarrowdaleFair";
inline const char* const kMapName = "harrowdale";
constexpr int kMapWidth = 2048;
constexpr int kMapHeight = 1536;
constexpr uint32_t kAmbiance = 1; // day
constexpr uint32_t kStamp = 0x48524457;
constexpr uint32_t kDefaultMaterial = 2;

// The level's geometry, shared by the painting and the level files.
struct Geometry
{
    level::Polygon meadow;
    std::vector<level::Polygon> houses;
    level::Polygon pond;
    std::vector<level::StartRecord> starts;
};

inline level::Polygon Rectangle(int16_t left, int16_t top, int16_t width, int16_t height)
{
    return {{left, top}, {int16_t(left + width), top}, {int16_t(left + width), int16_t(top + height)},
            {left, int16_t(top + height)}};
}

inline Geometry MakeGeometry()
{
    Geometry g;
    g.meadow = {{96, 128}, {1020, 72}, {1952, 140}, {1984, 760}, {1930, 1440}, {1000, 1480}, {110, 1430}, {64, 800}};
    g.houses = {Rectangle(400, 300, 240, 180), Rectangle(820, 260, 200, 160), Rectangle(520, 700, 260, 180)};
    for (int i = 0; i < 12; ++i)
    {
        const double a = i * 3.14159265358979 / 6;
        g.pond.push_back({int16_t(1500 + 200 * std::cos(a)), int16_t(1080 + 130 * std::sin(a))});
    }
    // Three start records on the meadow, facing down the road.
    for (int i = 0; i < 3; ++i)
    {
        level::StartRecord r;
        r.x = uint16_t(1000 + 40 * i);
        r.y = uint16_t(1100 + 12 * (i % 2));
        r.direction = 8;
        r.layer = 0;
        r.material = i == 2 ? 12 : 1;
        g.starts.push_back(r);
    }
    return g;
}

inline std::vector<demo::Point> Points(const level::Polygon& polygon)
{
    std::vector<demo::Point> points;
    for (const level::Vertex& v : polygon)
        points.push_back({float(v.x), float(v.y)});
    return points;
}

// A cheap deterministic hash in 0..1 for texture and scatter.
inline float Noise(int x, int y)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

inline std::unique_ptr<VXPicture16> PaintMap(const Geometry& g)
{
    using demo::Rgb;
    demo::Canvas c(kMapWidth, kMapHeight);
    // Forest floor everywhere, then the meadow over it.
    for (int y = 0; y < kMapHeight; ++y)
        for (int x = 0; x < kMapWidth; ++x)
        {
            const float n = Noise(x / 3, y / 3);
            c.At(x, y) = demo::Mix(Rgb(22, 48, 26), Rgb(34, 62, 30), n);
        }
    c.FillPolygon(Points(g.meadow), Rgb(104, 150, 70));
    for (int y = 0; y < kMapHeight; y += 2)
        for (int x = 0; x < kMapWidth; x += 2)
            c.Blend(x, y, Rgb(132, 172, 84), Noise(x, y) * 0.35f);
    // The road from the north edge to the pond, and the village square.
    c.FillPolygon({{980, 60}, {1060, 60}, {1080, 600}, {1420, 980}, {1380, 1010}, {1030, 640}, {990, 600}},
                  Rgb(150, 122, 80));
    c.FillCircle(900, 580, 120, Rgb(160, 134, 92), 0.9f);
    // Trees of the forest ring, in a fixed scatter outside the meadow.
    for (int i = 0; i < 900; ++i)
    {
        const float x = Noise(i, 7) * kMapWidth, y = Noise(i, 11) * kMapHeight;
        const bool border = x < 130 || x > 1940 || y < 150 || y > 1430;
        if (!border)
            continue;
        const float r = 18 + Noise(i, 13) * 26;
        c.FillCircle(x + 6, y + 8, r, Rgb(10, 22, 12), 0.6f);
        c.FillCircle(x, y, r, Rgb(30, 78, 36));
        c.FillCircle(x - r * 0.3f, y - r * 0.3f, r * 0.5f, Rgb(58, 110, 52), 0.8f);
    }
    // The pond with its lighter shore.
    c.FillPolygon(Points(g.pond), Rgb(120, 140, 90));
    level::Polygon water;
    for (const level::Vertex& v : g.pond)
        water.push_back({int16_t(1500 + (v.x - 1500) * 0.9), int16_t(1080 + (v.y - 1080) * 0.88)});
    c.FillPolygon(Points(water), Rgb(48, 92, 140));
    c.Glow(1460, 1050, 90, Rgb(150, 190, 230), 0.35f);
    // Houses: a shadow, the roof's two halves and its ridge.
    for (const level::Polygon& house : g.houses)
    {
        const float l = house[0].x, t = house[0].y, r = house[2].x, b = house[2].y;
        c.FillRect(l + 10, t + 12, r - l, b - t, Rgb(20, 30, 16), 0.5f);
        c.FillRect(l, t, r - l, (b - t) / 2, Rgb(150, 62, 40));
        c.FillRect(l, t + (b - t) / 2, r - l, (b - t) / 2, Rgb(118, 46, 30));
        c.FillRect(l, t + (b - t) / 2 - 3, r - l, 6, Rgb(84, 36, 24));
    }
    return c.ToPicture(VXPICTURE_ZLIB);
}

inline bool MakeFolders()
{
    std::error_code ec;
    std::filesystem::create_directories(platform::FileSystem::ToNative("Data\\Levels\\Day"), ec);
    platform::FileSystem::ForgetListings();
    return !ec;
}

inline bool Save(const ChunkWriter& w, const std::string& path)
{
    return w.SaveTo(platform::FileSystem::ToNative(path));
}

// Writes the level's two chunk files; returns false when one cannot be written.
inline bool WriteLevelFiles(Geometry& g)
{
    level::SectorIds ids;
    ChunkWriter proto;
    proto.Begin("MEUH", 2);
    level::WriteSpok(proto, kStamp, 0, kDefaultMaterial);
    std::vector<std::vector<level::MotionArea>> layers(1);
    level::MotionArea meadow;
    meadow.outline = g.meadow;
    meadow.holes = g.houses;
    meadow.holes.push_back(g.pond);
    layers[0].push_back(meadow);
    level::WriteStat(proto, layers, {{10.0f, 6.0f}, {16.0f, 9.0f}}, ids);
    level::WriteEmptySight(proto);
    level::WriteEmptyCounted(proto, "FLIM", 2);
    level::WriteEmptyCounted(proto, "TUPO", 3);
    proto.End();

    for (level::StartRecord& start : g.starts)
        start.sectorId = layers[0][0].id;
    ChunkWriter mission;
    mission.Begin("DUTY", 2);
    level::WriteFoot(mission, kStamp, kAmbiance, kMapName);
    mission.Begin("BOYZ", 3);
    mission.U16(5);
    level::WriteEmptyCounted(mission, "OILE", 3);
    level::WriteEmptyCounted(mission, "BORG", 4);
    level::WriteEmptyCounted(mission, "BOOM", 5);
    level::WriteScot(mission, g.starts);
    level::WriteEmptyCounted(mission, "TOTO", 2);
    mission.End();
    level::WriteEmptyCounted(mission, "ZORG", 2);
    level::WriteEmptyCounted(mission, "POUF", 3);
    level::WriteEmptyCounted(mission, "SKRO", 4);
    level::WriteEmptyCounted(mission, "TING", 3);
    level::WriteCave(mission, {});
    mission.End();

    return Save(proto, std::string("Data\\Levels\\") + kLevelName + ".tfp") &&
           Save(mission, std::string("Data\\Levels\\") + kMissionName + ".tfm");
}

// Writes the whole demo level below the current folder; false when a file cannot be written.
inline bool Write()
{
    if (!MakeFolders())
        return false;
    Geometry g = MakeGeometry();
    if (!WriteLevelFiles(g))
        return false;
    std::unique_ptr<VXPicture16> map = PaintMap(g);
    const std::string base = std::string("Data\\Levels\\Day\\") + kMapName;
    if (!map->Save(base + ".map"))
        return false;
    // The mini-map: the map at an eighth of its size.
    if (!map->Resize(VXGeoPoint2D(kMapWidth / 8, kMapHeight / 8), 1))
        return false;
    return map->Save(base + ".min");
}

} // namespace demo_level
