// Asks a level's grid about the line between two 3-D points, without running the level: reads
// the proto-level and its mission with the grid's readers (the grid sized by the level's map
// picture), then prints "free" or "blocked" for the line of sight with the obstacle kind mask
// (2 unless given), and the segment trace's first hit: "hit <x> <y> <z> kind <k> obstacle <n>"
// (n the obstacle's place in the level's sight hunk, "ground" for the ground), or "clear".
//
//   sight_query <game folder> <level> <x1> <y1> <z1> <x2> <y2> <z2> [mask]
//
// Points are map x, map y and the height above the ground. Kinds: 1 ground or a vertical trace,
// 2 a side, 3 a top, 4 a bottom. Bad arguments or a level that cannot be found end with code 2;
// a broken level ends as the game would.

#include "VXLibNG/VXPicture16.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPathFinder.h"
#include "game/world/TFSightObstacle.h"
#include "tools/LevelFiles.h"
#include "tools/LevelGridReader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace
{

int Usage(const char* why)
{
    std::fprintf(stderr,
                 "sight_query: %s\nusage: sight_query <game folder> <level> <x1> <y1> <z1> <x2> <y2> <z2> [mask]\n",
                 why);
    return 2;
}

std::optional<float> Number(const char* text)
{
    char* end = nullptr;
    const float v = std::strtof(text, &end);
    if (end == text || *end != '\0' || !(v >= -32768.0f && v <= 32767.0f))
        return std::nullopt;
    return v;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 9 && argc != 10)
        return Usage("eight or nine arguments expected");
    const std::string level = argv[2];
    if (!TFEngine::IsSafeFileName(level))
        return Usage("the level must be a plain name");
    std::optional<float> v[6];
    for (int i = 0; i < 6; ++i)
        if (!(v[i] = Number(argv[3 + i])))
            return Usage("coordinates must be numbers");
    u32 mask = 2;
    if (argc == 10)
    {
        const std::optional<float> m = Number(argv[9]);
        if (!m || *m < 0 || *m != static_cast<float>(static_cast<u16>(*m)))
            return Usage("the mask must be a whole number");
        mask = static_cast<u32>(*m);
    }
    std::error_code ec;
    std::filesystem::current_path(argv[1], ec);
    if (ec)
        return Usage("cannot enter the game folder");
    platform::FileSystem::ForgetListings();

    const std::string proto = std::string(level_files::kLevels) + level + ".tfp";
    const std::optional<u32> stamp = level_files::LevelStamp(proto);
    if (!stamp)
        return Usage("no proto-level of that name");
    const std::optional<std::string> mapPath = level_files::MapOfLevel(*stamp);
    VXPicture16 map;
    if (!mapPath || !map.Load(*mapPath))
        return Usage("no mission of the level names a map picture");

    TFFastFindGrid::ResetIdCounters();
    TFFastFindGrid grid;
    grid.SetSize(static_cast<u16>(map.GetWidth() / 64), static_cast<u16>(map.GetHeight() / 64));
    TFPathFinder paths(grid);
    level_grid::ReadLevel(grid, paths, proto);

    const VXGeoVector3D a(*v[0], *v[1], *v[2]), b(*v[3], *v[4], *v[5]);
    std::printf("%s\n", grid.IsLineOfSightFree(a, b, mask) ? "free" : "blocked");
    VXGeoVector3D hit, normal;
    u32 kind = 0;
    TFSightObstacle* obstacle = nullptr;
    if (grid.TraceSegmentWithNormal(a, b, hit, normal, kind, obstacle, mask))
    {
        std::printf("clear\n");
        return 0;
    }
    const auto& all = grid.GetSightObstacles();
    const auto at = std::find(all.begin(), all.end(), obstacle);
    const std::string which = !obstacle ? "ground" : at != all.end() ? std::to_string(at - all.begin()) : "moving";
    std::printf("hit %.1f %.1f %.1f kind %u obstacle %s\n", static_cast<double>(hit.x), static_cast<double>(hit.y),
                static_cast<double>(hit.z), kind, which.c_str());
    return 0;
}
