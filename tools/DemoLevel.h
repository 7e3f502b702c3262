#pragma once

// The demo level "Harrowdale": the demo grid's meadow with its pond, wall, lift, storehouse,
// walkway and copse, on a map of 2048 x 1536 units (twice a 1024 x 768 view, so that the camera
// can zoom out), the meadow reaching over the whole map and its far part laid out in fields. The
// map picture is painted from the same geometry. Written through the level and grid writers into
// the levels folder below the current folder:
//   Data\Levels\Harrowdale.tfp, Data\Levels\HarrowdaleFair.tfm,
//   Data\Levels\Day\harrowdale.map and .min.

#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXPicture16.h"
#include "platform/FileSystem.h"
#include "tools/DemoArt.h"
#include "tools/DemoGrid.h"
#include "tools/DemoPatrols.h"
#include "tools/LevelWriter.h"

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

// The demo grid with its meadow grown to the whole map.
inline grid::Level Geometry()
{
    grid::Level level = grid::DemoLevel();
    level.layers[0][0].polygon = grid::DemoRect(0, 0, kMapWidth - 1, kMapHeight - 1);
    return level;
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

// Writes the level's two chunk files; returns false when one cannot be written.
inline bool WriteLevelFiles()
{
    const grid::Level g = Geometry();
    ChunkWriter proto;
    proto.Begin("MEUH", 2);
    level::WriteSpok(proto, kStamp, 0, kDefaultMaterial);
    level::WriteStat(proto, g.layers, {{10.0f, 6.0f}, {16.0f, 9.0f}});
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
    level::WriteEmptyCounted(mission, "TOTO", 2);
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
    // The mini-map: the map at an eighth of its size.
    return map->Resize(VXGeoPoint2D(kMapWidth / 8, kMapHeight / 8), 1) && map->Save(base + ".min");
}

} // namespace demo_level
