#pragma once

// The demo level loaded once in an engine, with the demo tables, campaign and sprites, for the
// targets that read characters' records against a live level (its grid, sectors and tables).

#include "fuzz/FuzzDemoData.h"
#include "fuzz/FuzzTables.h"

#include "VXLibNG/VXDrawManager.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFFrameHolder.h"
#include "game/start/TFStartupRecord.h"
#include "platform/FileSystem.h"
#include "tools/DemoLevel.h"
#include "tools/DemoSprites.h"
#include "tools/LoadingPack.h"

#include <filesystem>
#include <memory>

struct FuzzDemoLevel
{
    TFFrameHolder frames;
    std::unique_ptr<VXDrawManager> manager;
    std::unique_ptr<TFEngine> engine;

    FuzzDemoLevel()
    {
        FuzzCampaign();
        g_startupRecord.levelsFolder = "Data\\Levels";
        g_startupRecord.interfaceFolder = "Data\\Interface";
        g_startupRecord.scriptsEnabled = 0;
        demo_level::Write({}, {}, {}, {}, false, {}, FuzzPaintedData());
        WriteFallbackLoadingPack(g_startupRecord.interfaceFolder);
        for (const char* folder : {"Data/Characters", "Data/Animations"})
            std::filesystem::create_directories(folder);
        platform::FileSystem::ForgetListings();
        demo::WriteDemoSprites(FuzzPaintedData());
        frames.Load();
        TFEngine::ProfileGraphics().resolution = VXGeoVector2D(128, 96);
        manager = std::make_unique<VXDrawManager>(false);
        manager->Initialize(128, 96, 0);
        engine = std::make_unique<TFEngine>(manager.get(), nullptr);
        TFMissionRecord record;
        record.levelName = demo_level::kLevelName;
        record.missionName = demo_level::kMissionName;
        engine->LoadLevel(record);
    }
};

// Made on first use, inside the run's game folder.
inline FuzzDemoLevel& FuzzLoadedLevel()
{
    static FuzzDemoLevel level;
    return level;
}
