// Searches one path on a level without running it: reads the proto-level with the grid's and the
// pathfinder's readers (the grid sized by the map picture of the level's mission), sets every
// door to its first state, prints per movement class how many nodes and portals it may use,
// then the path's points, one "x y" a line, or "no path".
//
//   find_path <game folder> <level> <class> <x1> <y1> <x2> <y2>
//
// The start's motion area on layer 0 is the one the grid finds under it. Bad arguments or a
// level that cannot be found end with code 2; a broken level ends as the game would.

#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXPicture16.h"
#include "game/engine/TFEngine.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHunkReader.h"
#include "game/world/TFPathFinder.h"
#include "game/world/TFSectorKind.h"
#include "platform/FileSystem.h"
#include "tools/LevelFiles.h"
#include "tools/LevelGridReader.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace
{

using level_files::kLevels;
using level_files::LevelStamp;
using level_files::MapOfLevel;

int Usage(const char* why)
{
    std::fprintf(stderr, "find_path: %s\nusage: find_path <game folder> <level> <class> <x1> <y1> <x2> <y2>\n", why);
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

void PrintCounts(TFPathFinder& paths)
{
    for (u16 c = 0; c < paths.GetClassCount(); ++c)
    {
        u32 nodes = 0, portals = 0;
        for (u16 layer = 0; layer < paths.GetLayerCount(); ++layer)
            for (u16 area = 0; area < paths.GetAreaCount(layer); ++area)
                for (TFPathNodeGroup& group : paths.GetGroups(layer, area))
                    for (TFPathNode* node : group.active)
                    {
                        nodes += node->GetQuadrants(c) != 0;
                        for (TFPathPortal* p : node->openPortals)
                            portals += p->IsUsableBy(c);
                    }
        const VXGeoVector2D& size = paths.GetClassHalfSize(c);
        std::printf("class %u (%g x %g): %u nodes, %u portals\n", c, static_cast<double>(size.x),
                    static_cast<double>(size.y), nodes, portals);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 8)
        return Usage("seven arguments expected");
    const std::string level = argv[2];
    if (!TFEngine::IsSafeFileName(level))
        return Usage("the level must be a plain name");
    const std::optional<float> cls = Number(argv[3]), x1 = Number(argv[4]), y1 = Number(argv[5]),
                               x2 = Number(argv[6]), y2 = Number(argv[7]);
    if (!cls || !x1 || !y1 || !x2 || !y2 || *cls < 0 || *cls != static_cast<float>(static_cast<u16>(*cls)))
        return Usage("class and coordinates must be numbers");
    std::error_code ec;
    std::filesystem::current_path(argv[1], ec);
    if (ec)
        return Usage("cannot enter the game folder");
    platform::FileSystem::ForgetListings();

    const std::string proto = std::string(kLevels) + level + ".tfp";
    const std::optional<u32> stamp = LevelStamp(proto);
    if (!stamp)
        return Usage("no proto-level of that name");
    const std::optional<std::string> mapPath = MapOfLevel(*stamp);
    VXPicture16 map;
    if (!mapPath || !map.Load(*mapPath))
        return Usage("no mission of the level names a map picture");

    TFFastFindGrid::ResetIdCounters();
    TFFastFindGrid grid;
    grid.SetSize(static_cast<u16>(map.GetWidth() / 64), static_cast<u16>(map.GetHeight() / 64));
    TFPathFinder paths(grid);
    level_grid::ReadLevel(grid, paths, proto);
    PrintCounts(paths);

    const VXGeoPoint2D start(*x1, *y1), goal(*x2, *y2);
    TFSector* sector = nullptr;
    const u16 startSector = grid.FindSectorOnLayer(start, start, 0, sector);
    if (startSector != kNoSectorId && startSector != kNothingOnLayer &&
        paths.FindPath(0, startSector, static_cast<u16>(*cls), start, goal))
    {
        for (const VXGeoPoint2D& p : paths.GetResult())
            std::printf("%g %g\n", static_cast<double>(p.x), static_cast<double>(p.y));
    }
    else
        std::printf("no path\n");
    return 0;
}
