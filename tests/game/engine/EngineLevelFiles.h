#pragma once

// Level files for engine tests: a working folder laid out as the game's, and a small level
// written through the level writer with the chunks a test adds.

#include "game/engine/TFEngine.h"
#include "game/start/TFStartupRecord.h"
#include "platform/FileSystem.h"
#include "tools/DemoArt.h"
#include "tools/DemoLevel.h"
#include "tools/LevelWriter.h"
#include "tools/LoadingPack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

// Works inside a folder as the game does in its own, and comes back.
class InFolder
{
public:
    explicit InFolder(const std::string& folder) : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
        platform::FileSystem::ForgetListings();
        m_levels = g_startupRecord.levelsFolder;
        g_startupRecord.levelsFolder = "Data\\Levels";
        m_interface = g_startupRecord.interfaceFolder;
        g_startupRecord.interfaceFolder = "Data\\Interface";
        EXPECT_TRUE(WriteFallbackLoadingPack(g_startupRecord.interfaceFolder));
    }
    ~InFolder()
    {
        g_startupRecord.levelsFolder = m_levels;
        g_startupRecord.interfaceFolder = m_interface;
        std::filesystem::current_path(m_previous);
        platform::FileSystem::ForgetListings();
    }

private:
    std::filesystem::path m_previous;
    std::string m_levels;
    std::string m_interface;
};

// A small level in the current folder: 'SPOK' and the given proto-level chunks, 'FOOT' and the
// given mission chunks, and a map of the given size in the given folder below the levels folder.
struct FixtureLevel
{
    uint32_t ambiance = 1;
    std::string mapFolder = "Day\\";
    uint16_t mapWidth = 256, mapHeight = 192;
    std::string mapName = "fixture";
    std::function<void(ChunkWriter&)> proto = [](ChunkWriter&) {};
    std::function<void(ChunkWriter&)> mission = [](ChunkWriter&) {};

    void Write() const
    {
        std::filesystem::create_directories("Data/Levels/" + std::string(mapFolder.empty() ? "" : mapFolder.substr(0, mapFolder.size() - 1)));
        ChunkWriter p;
        p.Begin("MEUH", 2);
        level::WriteSpok(p, 7, 1, 3);
        proto(p);
        p.End();
        ASSERT_TRUE(p.SaveTo("Data/Levels/Fixture.tfp"));
        ChunkWriter m;
        m.Begin("DUTY", 2);
        level::WriteFoot(m, 7, ambiance, mapName);
        mission(m);
        m.End();
        ASSERT_TRUE(m.SaveTo("Data/Levels/FixtureMission.tfm"));
        demo::Canvas c(mapWidth, mapHeight);
        auto picture = c.ToPicture(VXPICTURE_RAW);
        ASSERT_TRUE(picture->Save("Data\\Levels\\" + mapFolder + mapName + ".map"));
        ASSERT_TRUE(picture->Save("Data\\Levels\\" + mapFolder + mapName + ".min"));
        platform::FileSystem::ForgetListings();
    }
};

inline TFMissionRecord FixtureMission()
{
    TFMissionRecord record;
    record.missionName = "FixtureMission";
    record.levelName = "Fixture";
    return record;
}

// The demo mission on the demo level (tools/DemoLevel.h writes both).
inline TFMissionRecord DemoMission()
{
    TFMissionRecord record;
    record.missionName = demo_level::kMissionName;
    record.levelName = demo_level::kLevelName;
    return record;
}

