#pragma once

// The home camp "Wendmoor": a clearing in the forest where the band rests between missions, with
// its buildings, its two work places, the way out and the fire. A map of 1600 x 1152 units (larger than a 1024 x 768 view),
// one open ground with the tents as obstacles, three start records by the fire, and the sector
// graph baked from it. Written through the level and grid writers below the current folder:
//   Data\Levels\Wendmoor.tfp, Data\Levels\Wendmoor.tfm, Data\Levels\Day\wendmoor.map and .min.

#include "VXLibNG/VXPicture16.h"
#include "platform/FileSystem.h"
#include "tools/CharacterChunkWriter.h"
#include "tools/DemoArt.h"
#include "tools/DemoGrid.h"
#include "tools/DemoMapArt.h"
#include "tools/DemoScenery.h"
#include "tools/LevelWriter.h"
#include "tools/MotionGraphBaker.h"
#include "tools/RailWriter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace demo_hub
{

inline const char* const kLevelName = "Wendmoor";
inline const char* const kMissionName = "Wendmoor";
inline const char* const kMapName = "wendmoor";
constexpr int kMapWidth = 1600;
constexpr int kMapHeight = 1152;
constexpr uint32_t kAmbiance = 1; // day
constexpr uint32_t kStamp = 0x57454E44;
constexpr uint32_t kDefaultMaterial = 2;

// The tents and the store: obstacles of the clearing.
inline std::vector<grid::Polygon> Tents()
{
    using grid::DemoRect;
    return {DemoRect(560, 380, 660, 460), DemoRect(900, 360, 1010, 450), DemoRect(420, 640, 520, 720),
            DemoRect(1040, 620, 1180, 720)};
}

// The way out of the camp: the path's western stretch, ringed with stones on the ground.
inline grid::Polygon WayOut()
{
    return grid::DemoRect(250, 550, 410, 650);
}

inline grid::Level Geometry()
{
    grid::Level level;
    grid::MotionArea clearing;
    clearing.polygon = grid::DemoRect(0, 0, kMapWidth - 1, kMapHeight - 1);
    for (const grid::Polygon& tent : Tents())
        clearing.subSectors.push_back({0, tent});
    level.layers = {{clearing}};
    // The clearing's ground is the one material; the default sight obstacle stands on it.
    level.materials = {{2, grid::DemoRect(0, 0, kMapWidth - 1, kMapHeight - 1)}};
    level.defaultMaterials = {0};
    // The camp's script objects, in the order the hub script names them (GetLocation): the drop
    // points of the fletchers' and the cooks' work (locations 0 and 1), their two production
    // zones (2 and 3), the recruits' place by the store (4), the fire, where the band hears
    // how the camp fared (5), and the way out at the path's western end, where those who go on
    // the next mission gather (6).
    level.locations = {{610, 500, 0, 0}, {1110, 530, 0, 0}};
    level.scriptZones = {{grid::DemoRect(540, 470, 680, 540), 0, 0, ""},
                         {grid::DemoRect(1040, 470, 1180, 580), 0, 0, ""},
                         {grid::DemoRect(560, 560, 700, 640), 0, 0, "CampRecruits"},
                         {grid::DemoRect(700, 500, 880, 570), 0, 0, "CampFire"},
                         {WayOut(), 0, 0, "CampDeparture"}};
    return level;
}

// Three places by the fire, facing it.
inline std::vector<level::StartRecord> StartRecords()
{
    std::vector<level::StartRecord> starts;
    const int places[3][2] = {{760, 600}, {820, 640}, {880, 600}};
    for (const auto& place : places)
    {
        level::StartRecord r;
        r.x = static_cast<uint16_t>(place[0]);
        r.y = static_cast<uint16_t>(place[1]);
        r.direction = 8;
        r.sectorId = 0;
        r.material = 12;
        starts.push_back(r);
    }
    return starts;
}

// The camp's fire: a ring of stones in the middle of the fire's zone, where the hearth's flames
// (a scenery effect) burn and the band sits down to hear the news.
constexpr int kFireX = 790, kFireY = 535;

// What each obstacle of Tents() is, in the same order: the fletchers' hut behind their work place,
// the band's longhouse, the store by the recruits' place and the cookhouse behind the cooks'.
inline std::vector<demo_map::HouseStyle> TentStyles()
{
    using demo::Rgb;
    using demo_map::Roof;
    using demo_map::Walls;
    constexpr auto style = demo_map::MakeHouseStyle;
    return {
        style(Walls::Planks, Rgb(138, 98, 62), Roof::Thatch, Rgb(176, 146, 90), 22, 34, false),  // fletchers' hut
        style(Walls::Planks, Rgb(120, 86, 54), Roof::Shingles, Rgb(112, 98, 84), 26, 42, false), // longhouse
        style(Walls::Stone, Rgb(176, 166, 150), Roof::Thatch, Rgb(184, 152, 96), 22, 34, false), // store
        style(Walls::Planks, Rgb(146, 106, 66), Roof::Shingles, Rgb(120, 104, 90), 24, 38, true), // cookhouse
    };
}

struct CampStanding
{
    float front;
    std::function<void()> paint;
};

inline std::vector<demo::Point> CampFloats(const grid::Polygon& polygon)
{
    std::vector<demo::Point> points;
    for (const grid::Point& p : polygon)
        points.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
    return points;
}

// The clearing painted from the camp's own geometry: grass under the forest's trees, the path
// in from the west to the fire, the four buildings on their obstacles, the fire's ring, the two
// work places on their zones (the fletchers' bench and butt, the cooks' spit and table), the
// recruits' benches by the store and the way out ringed with stones.
inline demo::Canvas PaintCamp()
{
    using demo::Rgb;
    using namespace demo_map;
    Canvas c(kMapWidth, kMapHeight);
    const Light light;
    const grid::Level g = Geometry();
    for (int y = 0; y < kMapHeight; ++y)
        for (int x = 0; x < kMapWidth; ++x)
        {
            const float dx = (x - 820.0f) / 800.0f, dy = (y - 600.0f) / 580.0f;
            const float edge = std::clamp(std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            c.At(x, y) = Mix(Grass(x, y), Rgb(40, 66, 36), edge * edge * 0.6f);
        }
    // Trodden earth round the fire and before the buildings, the path from the west edge.
    ForEachPixel(c, demo_map::Rect(520, 460, 1200, 660), [](int x, int y, Colour& p) {
        const float dx = (x - 830.0f) / 380.0f, dy = (y - 560.0f) / 110.0f;
        const float r = dx * dx + dy * dy;
        if (r < 1)
            p = Mix(p, Rgb(140, 118, 84), (1 - r) * (0.55f + 0.3f * Noise(x / 9.0f, y / 9.0f, 211)));
    });
    PaintLane(c, 0, 600, 410, 600, 34);
    PaintLane(c, 410, 600, 720, 560, 30);
    // The work places: packed ground marked out with pegs at their corners.
    for (size_t zone = 0; zone < 2; ++zone)
    {
        const std::vector<Point> area = CampFloats(g.scriptZones[zone].polygon);
        ForEachPixel(c, area, [](int x, int y, Colour& p) {
            p = Mix(p, Mix(Rgb(150, 126, 88), Rgb(128, 106, 74), Noise(x / 6.0f, y / 6.0f, 223)), 0.6f);
        });
    }
    // The way out: the path's western stretch, its edge set with stones.
    {
        const Box way = Bounds(CampFloats(WayOut()));
        ForEachPixel(c, CampFloats(WayOut()), [](int x, int y, Colour& p) {
            p = Mix(p, Rgb(164, 142, 104), 0.45f + 0.2f * Noise(x / 8.0f, y / 8.0f, 227));
        });
        for (float x = way.x0; x <= way.x1; x += 16)
            for (float y : {way.y0, way.y1})
            {
                c.FillCircle(x, y, 5, Rgb(96, 94, 88));
                c.FillCircle(x - 1, y - 1, 3.5f, Rgb(176, 174, 164));
            }
        for (float y = way.y0 + 16; y < way.y1; y += 16)
            for (float x : {way.x0, way.x1})
            {
                c.FillCircle(x, y, 5, Rgb(96, 94, 88));
                c.FillCircle(x - 1, y - 1, 3.5f, Rgb(176, 174, 164));
            }
    }

    ShadowMask shadows(kMapWidth, kMapHeight);
    std::vector<CampStanding> standing;
    std::vector<Lamp> lamps;
    auto house = [&](const std::vector<Point>& footprint, const HouseStyle& style) {
        shadows.Prism(footprint, CastHeight(style, footprint), light);
        standing.push_back({Bounds(footprint).y1, [&c, &light, &lamps, footprint, style] {
                                PaintHouse(c, footprint, style, light, lamps);
                            }});
    };
    auto tree = [&](float x, float y, float size, const Colour& leaf) {
        shadows.Ellipse(x + light.ShadowX(size * 0.95f), y + light.ShadowY(size * 0.95f), size * 0.42f,
                        size * 0.3f, 0.9f);
        const uint32_t seed = static_cast<uint32_t>(x * 7 + y * 13);
        standing.push_back({y, [&c, &light, x, y, size, leaf, seed] { PaintTree(c, x, y, size, leaf, light, seed); }});
    };
    const std::vector<grid::Polygon> tents = Tents();
    const std::vector<HouseStyle> styles = TentStyles();
    for (size_t i = 0; i < tents.size() && i < styles.size(); ++i)
        house(CampFloats(tents[i]), styles[i]);
    // The fire: a ring of stones with logs laid across; the flames are the hearth's sprite.
    standing.push_back({kFireY + 12.0f, [&c] {
                            c.FillCircle(kFireX, kFireY, 18, Rgb(60, 48, 40));
                            c.FillCircle(kFireX, kFireY, 13, Rgb(34, 26, 22));
                            for (int i = 0; i < 12; ++i)
                            {
                                const float a = 6.2831853f * i / 12;
                                const float sx = kFireX + 17 * std::cos(a), sy = kFireY + 12 * std::sin(a);
                                c.FillCircle(sx, sy, 4.5f, Rgb(120, 116, 108));
                                c.FillCircle(sx - 1, sy - 1, 3, Rgb(170, 166, 156));
                            }
                            c.FillPolygon({{kFireX - 10.0f, kFireY - 4.0f}, {kFireX + 10.0f, kFireY + 2.0f},
                                           {kFireX + 9.0f, kFireY + 5.0f}, {kFireX - 11.0f, kFireY - 1.0f}},
                                          Rgb(96, 64, 36));
                            c.FillPolygon({{kFireX - 9.0f, kFireY + 4.0f}, {kFireX + 10.0f, kFireY - 3.0f},
                                           {kFireX + 11.0f, kFireY}, {kFireX - 8.0f, kFireY + 7.0f}},
                                          Rgb(110, 74, 42));
                            c.FillCircle(kFireX, kFireY, 6, Rgb(230, 120, 40), 0.8f);
                        }});
    // Logs to sit on round the fire.
    for (const auto& log : {std::pair{745.0f, 520.0f}, std::pair{835.0f, 520.0f}, std::pair{790.0f, 560.0f}})
        standing.push_back({log.second + 4, [&c, lx = log.first, ly = log.second] {
                                c.FillRect(lx - 16, ly - 4, 32, 8, Rgb(112, 78, 46));
                                c.FillRect(lx - 16, ly - 4, 32, 2, Rgb(150, 112, 70));
                                c.FillCircle(lx + 16, ly, 4, Rgb(186, 150, 100));
                            }});
    // The fletchers' work place: a bench with bundles of shafts, a quiver rack and a straw butt.
    {
        const Box zone = Bounds(CampFloats(g.scriptZones[0].polygon));
        const float bx = zone.x0 + 20, by = zone.y0 + 24;
        standing.push_back({by + 10, [&c, bx, by] {
                                c.FillRect(bx, by, 50, 10, Rgb(126, 88, 52));
                                c.FillRect(bx, by, 50, 3, Rgb(168, 126, 80));
                                for (float px : {bx + 3, bx + 44})
                                    c.FillRect(px, by + 10, 3, 8, Rgb(80, 56, 34));
                                for (int k = 0; k < 5; ++k)
                                    c.FillRect(bx + 6 + k * 8.0f, by - 10, 2, 12, Rgb(214, 196, 150));
                            }});
        const float tx = zone.x1 - 26, ty = zone.y0 + 36;
        shadows.Ellipse(tx + 10, ty + 6, 12, 6);
        standing.push_back({ty + 4, [&c, tx, ty] {
                                c.FillRect(tx - 2, ty - 4, 3, 12, Rgb(86, 60, 36));
                                c.FillCircle(tx, ty - 16, 14, Rgb(204, 180, 104));
                                c.FillCircle(tx, ty - 16, 10, Rgb(240, 236, 224));
                                c.FillCircle(tx, ty - 16, 6, Rgb(56, 96, 160));
                                c.FillCircle(tx, ty - 16, 2.5f, Rgb(200, 40, 36));
                            }});
    }
    // The cooks' work place: a spit on two forked posts over embers, and a table of boards.
    {
        const Box zone = Bounds(CampFloats(g.scriptZones[1].polygon));
        const float sx = zone.x0 + 44, sy = zone.y0 + 52;
        standing.push_back({sy + 6, [&c, sx, sy] {
                                c.FillCircle(sx, sy, 11, Rgb(48, 36, 30));
                                c.FillCircle(sx, sy, 6, Rgb(210, 96, 36), 0.8f);
                                for (float px : {sx - 18, sx + 16})
                                    c.FillRect(px, sy - 26, 3, 28, Rgb(90, 62, 38));
                                c.FillRect(sx - 20, sy - 26, 40, 2, Rgb(70, 64, 60));
                                c.FillCircle(sx, sy - 22, 6, Rgb(150, 82, 48));
                            }});
        const float tx = zone.x1 - 50, ty = zone.y0 + 40;
        standing.push_back({ty + 14, [&c, tx, ty] {
                                c.FillRect(tx, ty, 36, 14, Rgb(150, 112, 70));
                                c.FillRect(tx, ty, 36, 3, Rgb(184, 146, 96));
                                c.FillRect(tx + 2, ty + 14, 3, 8, Rgb(86, 60, 36));
                                c.FillRect(tx + 31, ty + 14, 3, 8, Rgb(86, 60, 36));
                                c.FillCircle(tx + 10, ty + 4, 4, Rgb(180, 110, 60));
                                c.FillCircle(tx + 24, ty + 5, 4, Rgb(200, 186, 150));
                            }});
    }
    // The recruits' place by the store: two benches facing each other.
    {
        const Box zone = Bounds(CampFloats(g.scriptZones[2].polygon));
        for (float y : {zone.y0 + 20, zone.y1 - 20})
            standing.push_back({y + 4, [&c, zone, y] {
                                    c.FillRect(zone.x0 + 30, y - 4, 70, 7, Rgb(132, 94, 56));
                                    c.FillRect(zone.x0 + 30, y - 4, 70, 2, Rgb(170, 128, 80));
                                    for (float px : {zone.x0 + 34, zone.x0 + 94})
                                        c.FillRect(px, y + 3, 3, 6, Rgb(84, 58, 36));
                                }});
    }
    // The way out's post by the path, where the band gathers.
    {
        const Box way = Bounds(CampFloats(WayOut()));
        const float px = way.x0 + 8, py = way.y0 - 6;
        standing.push_back({py + 2, [&c, px, py] {
                                c.FillRect(px - 2, py - 40, 4, 42, Rgb(96, 68, 42));
                                c.FillPolygon({{px + 2, py - 40}, {px + 34, py - 40}, {px + 42, py - 33},
                                               {px + 34, py - 26}, {px + 2, py - 26}},
                                              Rgb(170, 128, 78));
                                c.FillRect(px + 8, py - 35, 22, 2, Rgb(90, 60, 36));
                                c.FillRect(px + 8, py - 31, 16, 2, Rgb(90, 60, 36));
                            }});
    }
    // The forest round the clearing: trees thick along the edges, a few standing in it.
    const Colour oak = Rgb(66, 108, 48), ash = Rgb(88, 126, 56), dark = Rgb(42, 80, 42);
    for (int i = 0; i < 120; ++i)
    {
        const float a = 6.2831853f * i / 120 + 0.02f * Hash(i, 0, 231);
        const float reach = 0.93f + 0.1f * Hash(i, 1, 231);
        const float x = 820 + 820 * reach * std::cos(a), y = 600 + 600 * reach * std::sin(a);
        // The path leaves the clearing through the trees to the west.
        if (x < 200 && y > 520 && y < 690)
            continue;
        if (x < -20 || y < -10 || x > kMapWidth + 20 || y > kMapHeight + 40)
            continue;
        tree(x, y, 52 + 18 * Hash(i, 2, 231), i % 3 == 0 ? ash : (i % 3 == 1 ? oak : dark));
    }
    for (const auto& [x, y] : {std::pair{300.0f, 380.0f}, std::pair{1320.0f, 420.0f}, std::pair{1280.0f, 860.0f},
                               std::pair{360.0f, 860.0f}, std::pair{760.0f, 300.0f}, std::pair{980.0f, 860.0f}})
        tree(x, y, 50, oak);
    shadows.Apply(c, light);
    std::stable_sort(standing.begin(), standing.end(),
                     [](const CampStanding& a, const CampStanding& b) { return a.front < b.front; });
    for (const CampStanding& s : standing)
        s.paint();
    return c;
}

inline std::unique_ptr<VXPicture16> PaintMap()
{
    return demo::Canvas::PictureFrom565(PaintCamp().To565(false), kMapWidth, kMapHeight, VXPICTURE_ZLIB);
}

// The hearth's flames burn in the fire's ring.
inline std::vector<level::EffectRecord> Effects()
{
    return {demo_scenery::Effect("Hearth", kFireX, kFireY, 1)};
}

inline bool Save(const ChunkWriter& w, const std::string& path)
{
    return w.SaveTo(platform::FileSystem::ToNative(path));
}

inline bool WriteLevelFiles()
{
    grid::Level g = Geometry();
    ChunkWriter proto;
    proto.Begin("MEUH", 2);
    level::WriteSpok(proto, kStamp, 0, kDefaultMaterial);
    const graph::Graph baked =
        bake::MotionGraphBaker::Bake(g.layers, kMapWidth / 64, kMapHeight / 64, {{10.0f, 6.0f}, {16.0f, 9.0f}});
    graph::GraphWriter::WriteStatHunk(proto, g.layers, baked);
    grid::GridWriter::WriteProtoLevelHunks(proto, g);
    level::WriteLevelEffects(proto, Effects());
    level::WriteEmptyCounted(proto, "TUPO", 3);
    proto.End();

    ChunkWriter mission;
    mission.Begin("DUTY", 2);
    level::WriteFoot(mission, kStamp, kAmbiance, kMapName);
    grid::GridWriter::WriteMissionHunks(mission, g);
    mission.Begin("BOYZ", 3);
    mission.U16(5);
    level::WriteEmptyCounted(mission, "OILE", 3);
    level::WriteEmptyCounted(mission, "BORG", 4);
    level::WriteEmptyCounted(mission, "BOOM", 5);
    level::WriteScot(mission, StartRecords());
    level::WriteLevelCharacters(mission, {});
    mission.End();
    level::WriteEmptyCounted(mission, "ZORG", 2);
    level::WriteEmptyCounted(mission, "POUF", 3);
    level::WriteEmptyCounted(mission, "SKRO", 4);
    level::WriteEmptyCounted(mission, "TING", 3);
    rail::WriteRail(mission, {});
    level::WriteCave(mission, {});
    mission.End();
    return Save(proto, std::string("Data\\Levels\\") + kLevelName + ".tfp") &&
           Save(mission, std::string("Data\\Levels\\") + kMissionName + ".tfm");
}

// Writes the whole home camp below the current folder; false when a file cannot be written.
inline bool Write()
{
    std::error_code ec;
    std::filesystem::create_directories(platform::FileSystem::ToNative("Data\\Levels\\Day"), ec);
    platform::FileSystem::ForgetListings();
    if (ec || !WriteLevelFiles())
        return false;
    std::unique_ptr<VXPicture16> map = PaintMap();
    const std::string base = std::string("Data\\Levels\\Day\\") + kMapName;
    if (!map->Save(base + ".map"))
        return false;
    return map->Resize(VXGeoPoint2D(kMapWidth / 8, kMapHeight / 8), 1) && map->Save(base + ".min");
}

} // namespace demo_hub
