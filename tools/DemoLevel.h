#pragma once

// The demo level "Harrowdale": the demo grid's meadow with its pond, wall, lift, storehouse,
// walkway and copse, on a map of 2048 x 1536 units (twice a 1024 x 768 view, so that the camera
// can zoom out), the meadow reaching over the whole map and its far part laid out in fields. On
// the far meadow stands a hamlet: a dozen houses (which block the view), an inn with its door, a
// cart barring a lane and a paddock behind a gate; the sight props west of the path block walking
// too; the sector graph of the motion areas is baked from them. The map
// picture is painted from the same geometry. Written through the level and grid writers into
// the levels folder below the current folder:
//   Data\Levels\Harrowdale.tfp, Data\Levels\HarrowdaleFair.tfm,
//   Data\Levels\Day\harrowdale.map and .min.

#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXPicture16.h"
#include "platform/FileSystem.h"
#include "tools/CharacterChunkWriter.h"
#include "tools/DemoArt.h"
#include "tools/DemoGrid.h"
#include "tools/DemoPatrols.h"
#include "tools/LevelWriter.h"
#include "tools/MotionGraphBaker.h"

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
constexpr uint16_t kMeadowSector = 0; // the grid writer's first motion area

// ---- the hamlet: houses on the far meadow, a paddock behind a gate, and the graph ----------

// Body half sizes of the movement classes: a walker, and a walker with a load on the back.
inline std::vector<std::pair<float, float>> BodyClasses()
{
    return {{10.0f, 6.0f}, {16.0f, 9.0f}};
}

inline grid::Polygon Shape(std::initializer_list<std::pair<int, int>> points)
{
    grid::Polygon p;
    for (const auto& [x, y] : points)
        p.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y)});
    return p;
}

// A dozen houses of the hamlet, all obstacles of the meadow; the first is the inn, entered by a
// door on its south side.
inline std::vector<grid::Polygon> Houses()
{
    using grid::DemoRect;
    return {
        DemoRect(1320, 80, 1440, 180),                                                              // inn
        Shape({{1520, 60}, {1680, 60}, {1680, 200}, {1600, 200}, {1600, 130}, {1520, 130}}),     // long house
        Shape({{1830, 70}, {1950, 110}, {1920, 200}, {1800, 160}}),                                // tilted barn
        Shape({{1370, 300}, {1470, 300}, {1500, 330}, {1500, 390}, {1470, 420}, {1370, 420}, {1340, 390},
               {1340, 330}}), // hall
        DemoRect(1600, 320, 1700, 480),                                                             // tower
        Shape({{1780, 360}, {1940, 360}, {1940, 520}, {1860, 520}, {1860, 440}, {1780, 440}}),   // L-shaped farmhouse
        DemoRect(1360, 560, 1460, 640),                                                             // forge
        DemoRect(1500, 560, 1600, 640),                                                             // smithy store
        Shape({{1780, 640}, {1900, 660}, {1880, 780}, {1760, 760}}),                               // leaning shed
        DemoRect(1380, 800, 1520, 900),                                                             // granary
        Shape({{200, 1050}, {320, 1050}, {320, 1180}, {260, 1180}, {260, 1110}, {200, 1110}}),   // mill house
        Shape({{820, 1060}, {940, 1060}, {980, 1120}, {940, 1180}, {820, 1180}, {780, 1120}}),   // chapel
    };
}

// The meadow's obstacle sub-sectors that the hamlet adds: the houses, the cart between forge and
// store, then the footprints of the sight props west of the path.
constexpr uint16_t kHamletHouseSubSectors = 13; // the houses and the cart
constexpr uint16_t kSightPropSubSectors = 8;
constexpr uint16_t kHamletSubSectors = kHamletHouseSubSectors + kSightPropSubSectors;
constexpr uint32_t kCartDoorMask = 0x1;    // the cart stands while door 0 of the meadow is in state 1

// The paddock in the south-east corner, cut out of the meadow, with its byre.
inline grid::MotionArea Paddock()
{
    grid::MotionArea paddock;
    paddock.polygon = grid::DemoRect(1600, 1100, kMapWidth - 1, kMapHeight - 1);
    paddock.subSectors = {{0, grid::DemoRect(1760, 1240, 1900, 1340)}};
    return paddock;
}

// Sector ids move when 'STAT' gains sectors: the hamlet's sub-sectors come after the meadow's
// two, and the paddock with its byre after the lift.
inline uint16_t HamletId(uint16_t id)
{
    if (id == 65535 || id < 3)
        return id;
    return static_cast<uint16_t>(id == 3 ? id + kHamletSubSectors : id + kHamletSubSectors + 2);
}

inline void RenumberForHamlet(grid::Level& level)
{
    for (grid::Lift& l : level.lifts)
    {
        l.sectorId = HamletId(l.sectorId);
        for (grid::Door& d : l.doors)
            d.a.sectorId = HamletId(d.a.sectorId), d.b.sectorId = HamletId(d.b.sectorId);
    }
    for (grid::FarmEntry& e : level.farm)
        for (grid::Door& d : e.doors)
            d.a.sectorId = HamletId(d.a.sectorId), d.b.sectorId = HamletId(d.b.sectorId);
    for (grid::SightObstacle& o : level.obstacles)
        o.areaId = HamletId(o.areaId);
    for (grid::JumpZone& z : level.jumpZones)
        z.areaId = HamletId(z.areaId);
    for (grid::Bush& b : level.tactic.bushes)
        b.sectorId = HamletId(b.sectorId);
    for (grid::SeekSpot& s : level.tactic.seekSpots)
        s.sectorId = HamletId(s.sectorId);
    for (grid::Archery& a : level.tactic.archery)
    {
        a.areaId = HamletId(a.areaId);
        for (grid::ArcheryPath& p : a.paths)
            p.sectorId = HamletId(p.sectorId);
    }
    for (grid::Reinforcement& r : level.tactic.reinforcements)
        r.sectorId = HamletId(r.sectorId);
    for (grid::Location& l : level.locations)
        l.sectorId = HamletId(l.sectorId);
    for (grid::ScriptZone& z : level.scriptZones)
        z.areaId = HamletId(z.areaId);
}

inline grid::Door HamletDoor(uint8_t type, const grid::Polygon& polygon, grid::DoorEnd a, int16_t x, int16_t y,
                             grid::DoorEnd b)
{
    grid::Door d;
    d.type = type;
    d.polygon = polygon;
    d.a = a;
    d.x = static_cast<uint16_t>(x), d.y = static_cast<uint16_t>(y);
    d.b = b;
    return d;
}

inline void AddHamlet(grid::Level& level)
{
    RenumberForHamlet(level);
    grid::MotionArea& meadow = level.layers[0][0];
    meadow.polygon = Shape({{0, 0}, {kMapWidth - 1, 0}, {kMapWidth - 1, 1100}, {1600, 1100}, {1600, kMapHeight - 1},
                            {0, kMapHeight - 1}});
    for (const grid::Polygon& house : Houses())
        meadow.subSectors.push_back({0, house});
    meadow.subSectors.push_back({kCartDoorMask, grid::DemoRect(1460, 585, 1500, 615)});
    for (const grid::SightProp& prop : grid::SightProps())
        if (prop.footprint)
            meadow.subSectors.push_back({0, prop.outline});
    // The houses block the view too, 90 to 160 high.
    const std::vector<grid::Polygon> houses = Houses();
    for (size_t i = 0; i < houses.size(); ++i)
        level.obstacles.push_back(grid::GridWriter::Prism(houses[i], 90.0f + static_cast<float>((i * 29) % 71)));
    level.layers[0].push_back(Paddock());
    const uint16_t paddockId = static_cast<uint16_t>(4 + kHamletSubSectors);
    // The paddock gate on the fence's west end, and the inn's door.
    level.farm.push_back({false, {HamletDoor(0, grid::DemoRect(1690, 1080, 1740, 1120), {1715, 1060, kMeadowSector, 0},
                                             1715, 1100, {1715, 1140, paddockId, 0})}});
    level.farm.push_back({true, {HamletDoor(1, grid::DemoRect(1370, 170, 1390, 190), {1380, 210, kMeadowSector, 0},
                                            1380, 180, {1380, 150, 65535, 0})}});
}

// The demo grid with its meadow grown to the whole map.
inline grid::Level Geometry()
{
    grid::Level level = grid::DemoLevel();
    level.layers[0][0].polygon = grid::DemoRect(0, 0, kMapWidth - 1, kMapHeight - 1);
    AddHamlet(level);
    return level;
}

// 'STAT': the motion areas and their baked sector graph.
inline void WriteMotionAndGraph(ChunkWriter& w, grid::Level& g)
{
    const graph::Graph baked =
        bake::MotionGraphBaker::Bake(g.layers, kMapWidth / 64, kMapHeight / 64, BodyClasses());
    graph::GraphWriter::WriteStatHunk(w, g.layers, baked);
}

// Roofs, the cart and the paddock's fence and gate, painted over the ground.
inline void PaintHamlet(std::vector<uint16_t>& pixels)
{
    const grid::Level g = Geometry();
    const uint16_t roof = grid::Demo565(150, 70, 50), cart = grid::Demo565(120, 90, 40);
    const auto& subs = g.layers[0][0].subSectors;
    const size_t first = subs.size() - kHamletSubSectors;
    for (size_t i = first; i < first + kHamletHouseSubSectors; ++i)
        grid::FillDemoPolygon(pixels, kMapWidth, kMapHeight, subs[i].polygon, subs[i].doorMask ? cart : roof);
    const grid::MotionArea& paddock = g.layers[0][2];
    grid::FillDemoPolygon(pixels, kMapWidth, kMapHeight, grid::DemoRect(1600, 1096, kMapWidth - 1, 1104),
                          grid::Demo565(90, 70, 40));
    grid::FillDemoPolygon(pixels, kMapWidth, kMapHeight, grid::DemoRect(1596, 1100, 1604, kMapHeight - 1),
                          grid::Demo565(90, 70, 40));
    grid::FillDemoPolygon(pixels, kMapWidth, kMapHeight, g.farm[2].doors[0].polygon, grid::Demo565(170, 140, 90));
    grid::FillDemoPolygon(pixels, kMapWidth, kMapHeight, paddock.subSectors[0].polygon, roof);
    grid::FillDemoPolygon(pixels, kMapWidth, kMapHeight, g.farm[3].doors[0].polygon, grid::Demo565(90, 50, 30));
}

// Three start records on the open meadow, south of the seek spot.
inline std::vector<level::StartRecord> StartRecords()
{
    std::vector<level::StartRecord> starts;
    for (int i = 0; i < 3; ++i)
    {
        level::StartRecord r;
        r.x = static_cast<uint16_t>(700 + 40 * i);
        r.y = static_cast<uint16_t>(880 + 10 * (i % 2));
        r.direction = 8;
        r.sectorId = kMeadowSector;
        r.material = i == 2 ? 12 : 1; // 12: the level's default material
        starts.push_back(r);
    }
    return starts;
}

// A cheap deterministic hash in 0..1 for the grass texture.
inline float Noise(int x, int y)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

inline std::unique_ptr<VXPicture16> PaintMap()
{
    std::vector<uint16_t> pixels;
    grid::PaintDemoGrid(pixels, kMapWidth, kMapHeight);
    PaintHamlet(pixels);
    grid::PaintDemoSightProps(pixels, kMapWidth, kMapHeight);
    // Only the plain meadow gets texture: tufts everywhere, and crop rows on the far fields.
    const uint16_t grass = grid::Demo565(88, 140, 64);
    const uint16_t tuft = grid::Demo565(104, 156, 72);
    const uint16_t furrow = grid::Demo565(120, 132, 60);
    for (int y = 0; y < kMapHeight; ++y)
        for (int x = 0; x < kMapWidth; ++x)
        {
            uint16_t& p = pixels[static_cast<size_t>(y) * kMapWidth + x];
            if (p != grass)
                continue;
            const bool field = x >= 1300 || y >= 980;
            if (field && (y / 12) % 3 == 0 && ((x / 256 + y / 192) & 1))
                p = furrow;
            else if (Noise(x / 2, y / 2) < 0.18f)
                p = tuft;
        }
    return demo::Canvas::PictureFrom565(pixels, kMapWidth, kMapHeight, VXPICTURE_ZLIB);
}

inline bool Save(const ChunkWriter& w, const std::string& path)
{
    return w.SaveTo(platform::FileSystem::ToNative(path));
}

// Writes the level's two chunk files, with the PCs the level places itself; returns false when
// one cannot be written.
inline bool WriteLevelFiles(const std::vector<level::LevelCharacter>& levelCharacters = {})
{
    grid::Level g = Geometry();
    ChunkWriter proto;
    proto.Begin("MEUH", 2);
    level::WriteSpok(proto, kStamp, 0, kDefaultMaterial);
    WriteMotionAndGraph(proto, g);
    grid::GridWriter::WriteProtoLevelHunks(proto, g);
    level::WriteEmptyCounted(proto, "FLIM", 2);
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
    level::WriteLevelCharacters(mission, levelCharacters);
    mission.End();
    level::WriteEmptyCounted(mission, "ZORG", 2);
    level::WriteEmptyCounted(mission, "POUF", 3);
    level::WriteEmptyCounted(mission, "SKRO", 4);
    level::WriteEmptyCounted(mission, "TING", 3);
    demo_patrols::WriteRail(mission);
    std::vector<std::vector<uint16_t>> tenants;
    for (const grid::FarmEntry& entry : g.farm)
        if (entry.building)
            tenants.emplace_back();
    level::WriteCave(mission, tenants);
    mission.End();

    return Save(proto, std::string("Data\\Levels\\") + kLevelName + ".tfp") &&
           Save(mission, std::string("Data\\Levels\\") + kMissionName + ".tfm");
}

// Writes the whole demo level below the current folder; false when a file cannot be written.
inline bool Write(const std::vector<level::LevelCharacter>& levelCharacters = {})
{
    std::error_code ec;
    std::filesystem::create_directories(platform::FileSystem::ToNative("Data\\Levels\\Day"), ec);
    platform::FileSystem::ForgetListings();
    if (ec || !WriteLevelFiles(levelCharacters))
        return false;
    std::unique_ptr<VXPicture16> map = PaintMap();
    const std::string base = std::string("Data\\Levels\\Day\\") + kMapName;
    if (!map->Save(base + ".map"))
        return false;
    // The mini-map: the map at an eighth of its size.
    return map->Resize(VXGeoPoint2D(kMapWidth / 8, kMapHeight / 8), 1) && map->Save(base + ".min");
}

} // namespace demo_level
