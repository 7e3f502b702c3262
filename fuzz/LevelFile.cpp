// A level's two chunk files as the engine loads them: the chunks the engine reads itself
// ('FOOT', 'SPOK', start records, actor records, building tenants) and the dispatch of every
// other chunk. The first input byte chooses the file (even: the mission file, odd: the
// proto-level file), the rest is that file; the other file and the map pictures are the demo
// level's.

#include "fuzz/FuzzLeaks.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzDemoData.h"

#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXDrawManager.h"
#include "game/engine/TFEngine.h"
#include "game/start/TFMessenger.h"
#include "game/start/TFStartupRecord.h"
#include "platform/FileSystem.h"
#include "tools/DemoLevel.h"
#include "tools/LoadingPack.h"

#include <memory>

namespace
{

std::string LevelFile(bool mission)
{
    return std::string("Data\\Levels\\") + (mission ? demo_level::kMissionName : demo_level::kLevelName) +
           (mission ? ".tfm" : ".tfp");
}

// The demo level's files as written, and the game set up around them once.
struct DemoLevel
{
    std::string mission;
    std::string proto;
    std::unique_ptr<VXDrawManager> manager;

    DemoLevel()
    {
        g_startupRecord.levelsFolder = "Data\\Levels";
        g_startupRecord.interfaceFolder = "Data\\Interface";
        g_startupRecord.scriptsEnabled = 0;
        demo_level::Write({}, {}, {}, {}, false, {}, FuzzPaintedData());
        WriteFallbackLoadingPack(g_startupRecord.interfaceFolder);
        mission = ReadFuzzFile(platform::FileSystem::ToNative(LevelFile(true)));
        proto = ReadFuzzFile(platform::FileSystem::ToNative(LevelFile(false)));
        TFEngine::ProfileGraphics().resolution = VXGeoVector2D(128, 96);
        manager = std::make_unique<VXDrawManager>(false);
        manager->Initialize(128, 96, 0);
    }
};

DemoLevel& Level()
{
    static DemoLevel level;
    return level;
}

} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    // A fatal report leaves the chunks of the last input open.
    ChunkStack::Entries().clear();
    DemoLevel& level = Level();
    if (size < 1)
        return;
    const bool mission = (data[0] & 1) == 0;
    WriteFuzzFile(platform::FileSystem::ToNative(LevelFile(mission)), data + 1, size - 1);
    const std::string& other = mission ? level.proto : level.mission;
    WriteFuzzFile(platform::FileSystem::ToNative(LevelFile(!mission)), other.data(), other.size());
    TFMissionRecord record;
    record.levelName = demo_level::kLevelName;
    record.missionName = demo_level::kMissionName;
    {
        FuzzLeakPause fatalPathsKeepTheirObject;
        TFEngine engine(level.manager.get(), nullptr);
        engine.LoadLevel(record);
    }
    TFMessenger::DestroyInstance();
}

std::vector<std::string> FuzzSeeds()
{
    DemoLevel& level = Level();
    // The mission with the things lying near the start: its bonus records.
    demo_level::WriteLevelFiles({}, {}, demo_level::Bonuses());
    const std::string withBonuses = ReadFuzzFile(platform::FileSystem::ToNative(LevelFile(true)));
    return {std::string(1, '\0') + level.mission, std::string(1, '\1') + level.proto,
            std::string(1, '\0') + withBonuses};
}
