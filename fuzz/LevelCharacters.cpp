// The player characters a level file places itself: a mission's 'TOTO' chunk, read record by
// record against the demo level's grid and the demo campaign.

#include "fuzz/FuzzTables.h"

#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXDrawManager.h"
#include "game/characters/TFElementActorPC.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFFrameHolder.h"
#include "game/script/TFSequenceManager.h"
#include "game/start/TFStartupRecord.h"
#include "platform/FileSystem.h"
#include "tools/CharacterChunkWriter.h"
#include "tools/DemoLevel.h"
#include "tools/DemoSprites.h"
#include "tools/LoadingPack.h"

#include <filesystem>
#include <memory>

namespace
{

// The demo level loaded once, with the character sprites its PCs need.
struct LoadedLevel
{
    TFFrameHolder frames;
    std::unique_ptr<VXDrawManager> manager;
    std::unique_ptr<TFEngine> engine;

    LoadedLevel()
    {
        FuzzCampaign();
        g_startupRecord.levelsFolder = "Data\\Levels";
        g_startupRecord.interfaceFolder = "Data\\Interface";
        g_startupRecord.scriptsEnabled = 0;
        demo_level::Write();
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

LoadedLevel& Level()
{
    static LoadedLevel level;
    return level;
}

} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    Level();
    // A fatal report leaves the chunk of the last input open.
    ChunkStack::Entries().clear();
    // Each input starts from a new campaign's gang.
    FuzzCampaign().Reset();
    const std::string path = WriteFuzzFile("toto.bin", data, size);
    VXFile file;
    if (file.Open(path, VXFILE_READ) != VXFILE_OK)
        return;
    // The PCs' sequences go before the PCs, which the list frees first.
    TFSequenceManager sequences;
    std::vector<std::unique_ptr<TFElementActorPC>> placed;
    TFElementActorPC::LoadLevelChunk(file, [&placed](TFElementActorPC* pc) { placed.emplace_back(pc); });
}

std::vector<std::string> FuzzSeeds()
{
    Level();
    level::LevelCharacter walkway;
    walkway.x = 600;
    walkway.y = 320;
    walkway.direction = 5;
    walkway.initialAction = 162;
    walkway.projectionArea = 0;
    walkway.sectorId = demo_level::HamletId(4);
    walkway.layer = 1;
    walkway.material = 5;
    walkway.character = 3;
    level::LevelCharacter meadow;
    meadow.x = 300;
    meadow.y = 1200;
    meadow.character = 1;
    meadow.scriptClass = "Watcher";
    ChunkWriter w;
    level::WriteLevelCharacters(w, {walkway, meadow});
    return {std::string(w.Data().begin(), w.Data().end())};
}
