// The level's townsfolk: a mission's 'OILE' chunk read record by record against the demo level's
// grid and the demo tables, a beggar's hint lists and script names included.

#include "fuzz/FuzzTables.h"

#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXDrawManager.h"
#include "game/characters/TFElementActorCivilian.h"
#include "game/elements/TFElementScroll.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFFrameHolder.h"
#include "game/script/TFSequenceManager.h"
#include "game/start/TFStartupRecord.h"
#include "platform/FileSystem.h"
#include "tools/CivilianChunkWriter.h"
#include "tools/DemoLevel.h"
#include "tools/DemoSprites.h"
#include "tools/LoadingPack.h"

#include <filesystem>
#include <memory>

namespace
{

// The demo level loaded once, with the sprites its townsfolk need.
struct CivilianFuzzLevel
{
    TFFrameHolder frames;
    std::unique_ptr<VXDrawManager> manager;
    std::unique_ptr<TFEngine> engine;

    CivilianFuzzLevel()
    {
        FuzzCampaign();
        g_startupRecord.levelsFolder = "Data\\Levels";
        g_startupRecord.interfaceFolder = "Data\\Interface";
        g_startupRecord.scriptsEnabled = 0;
        demo_level::Write({}, {});
        WriteFallbackLoadingPack(g_startupRecord.interfaceFolder);
        for (const char* folder : {"Data/Characters", "Data/Animations"})
            std::filesystem::create_directories(folder);
        platform::FileSystem::ForgetListings();
        demo::WriteDemoSprites();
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

CivilianFuzzLevel& FuzzLevel()
{
    static CivilianFuzzLevel level;
    return level;
}

} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    FuzzLevel();
    // A fatal report leaves the chunk of the last input open.
    ChunkStack::Entries().clear();
    TFSequenceManager sequences;
    const std::string path = WriteFuzzFile("oile.bin", data, size);
    VXFile file;
    if (file.Open(path, VXFILE_READ) != VXFILE_OK)
        return;
    std::vector<std::unique_ptr<TFElementActorCivilian>> placed;
    std::vector<TFElement*> read;
    TFElementActorCivilian::LoadLevelChunk(file, [&](TFElementActorCivilian* c) {
        placed.emplace_back(c);
        read.push_back(c);
    });
    TFElementActorCivilian::CheckHintScrolls(read, TFElementScroll::LevelScrolls().size());
}

std::vector<std::string> FuzzSeeds()
{
    FuzzLevel();
    level::LevelCivilian wife;
    wife.x = 600;
    wife.y = 760;
    wife.sectorId = demo_level::kMeadowSector;
    wife.money = 5;
    level::LevelCivilian beggar = wife;
    beggar.profile = 1;
    beggar.beggar = true;
    beggar.hints[0] = {0};
    beggar.hints[2] = {0, 0};
    beggar.scriptClass = "Alms";
    ChunkWriter w;
    level::WriteLevelCivilians(w, {wife, beggar});
    return {std::string(w.Data().begin(), w.Data().end())};
}
