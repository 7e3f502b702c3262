#pragma once

// The home camp "Wendmoor": a clearing in the forest where the band rests between missions, with
// a few tents, a store and the fire. A map of 1600 x 1152 units (larger than a 1024 x 768 view),
// one open ground with the tents as obstacles, three start records by the fire, and the sector
// graph baked from it. Written through the level and grid writers below the current folder:
//   Data\Levels\Wendmoor.tfp, Data\Levels\Wendmoor.tfm, Data\Levels\Day\wendmoor.map and .min.

#include "VXLibNG/VXPicture16.h"
#include "platform/FileSystem.h"
#include "tools/CharacterChunkWriter.h"
#include "tools/DemoArt.h"
#include "tools/DemoGrid.h"
#include "tools/LevelWriter.h"
#include "tools/MotionGraphBaker.h"
#include "tools/RailWriter.h"

#include <cmath>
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

inline std::unique_ptr<VXPicture16> PaintMap()
{
    std::vector<uint16_t> pixels(static_cast<size_t>(kMapWidth) * kMapHeight);
    // Grass, darker towards the forest's edge; trees round the border; a worn path to the fire.
    for (int y = 0; y < kMapHeight; ++y)
        for (int x = 0; x < kMapWidth; ++x)
        {
            const float dx = (x - 820.0f) / 800.0f, dy = (y - 600.0f) / 580.0f;
            const float edge = std::sqrt(dx * dx + dy * dy);
            const int shade = static_cast<int>(std::clamp(edge, 0.0f, 1.0f) * 40.0f);
            pixels[static_cast<size_t>(y) * kMapWidth + x] = grid::Demo565(96 - shade, 146 - shade, 70 - shade / 2);
        }
    for (int i = 0; i < 90; ++i)
    {
        const float a = i * 0.0698f;
        const int cx = 820 + static_cast<int>(760 * std::cos(a)), cy = 600 + static_cast<int>(540 * std::sin(a));
        grid::FillDemoPolygon(pixels, kMapWidth, kMapHeight, grid::DemoRect(cx - 40, cy - 40, cx + 40, cy + 40),
                              grid::Demo565(34, 70, 36));
    }
    grid::FillDemoPolygon(pixels, kMapWidth, kMapHeight,
                          {{0, 560}, {800, 580}, {800, 620}, {0, 640}}, grid::Demo565(150, 128, 96));
    // The stones round the way out, a ring of grey blocks along its edge.
    const grid::Polygon way = WayOut();
    const int x0 = static_cast<int>(way[0].x), y0 = static_cast<int>(way[0].y);
    const int x1 = static_cast<int>(way[2].x), y1 = static_cast<int>(way[2].y);
    for (int x = x0; x <= x1 - 10; x += 20)
        for (int y : {y0, y1 - 10})
            grid::FillDemoPolygon(pixels, kMapWidth, kMapHeight, grid::DemoRect(x, y, x + 10, y + 10),
                                  grid::Demo565(170, 170, 160));
    for (int y = y0 + 20; y <= y1 - 30; y += 20)
        for (int x : {x0, x1 - 10})
            grid::FillDemoPolygon(pixels, kMapWidth, kMapHeight, grid::DemoRect(x, y, x + 10, y + 10),
                                  grid::Demo565(170, 170, 160));
    for (const grid::Polygon& tent : Tents())
        grid::FillDemoPolygon(pixels, kMapWidth, kMapHeight, tent, grid::Demo565(150, 110, 70));
    grid::FillDemoPolygon(pixels, kMapWidth, kMapHeight, grid::DemoRect(800, 560, 840, 600), grid::Demo565(230, 140, 50));
    return demo::Canvas::PictureFrom565(pixels, kMapWidth, kMapHeight, VXPICTURE_ZLIB);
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
