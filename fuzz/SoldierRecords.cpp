// The level's soldiers: a mission's 'BORG' chunk read record by record against the demo level's
// grid and the demo tables (first byte 0), and a soldier's savegame record (first byte 1).

#include "fuzz/FuzzTables.h"

#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXDrawManager.h"
#include "game/characters/TFElementActorSoldier.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFFrameHolder.h"
#include "game/script/TFSequenceManager.h"
#include "game/start/TFStartupRecord.h"
#include "platform/FileSystem.h"
#include "tools/DemoLevel.h"
#include "tools/DemoSprites.h"
#include "tools/LoadingPack.h"
#include "tools/SoldierChunkWriter.h"

#include <filesystem>
#include <memory>

namespace
{

// The demo level loaded once, with the sprites its soldiers need.
struct SoldierLevel
{
    TFFrameHolder frames;
    std::unique_ptr<VXDrawManager> manager;
    std::unique_ptr<TFEngine> engine;

    SoldierLevel()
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

SoldierLevel& Level()
{
    static SoldierLevel level;
    return level;
}

std::string Tagged(char tag, const std::string& bytes)
{
    return std::string(1, tag) + bytes;
}

} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    Level();
    if (size == 0)
        return;
    // A fatal report leaves the chunk of the last input open.
    ChunkStack::Entries().clear();
    TFSequenceManager sequences;
    if (data[0] == 0)
    {
        const std::string path = WriteFuzzFile("borg.bin", data + 1, size - 1);
        VXFile file;
        if (file.Open(path, VXFILE_READ) != VXFILE_OK)
            return;
        std::vector<std::unique_ptr<TFElementActorSoldier>> placed;
        TFElementActorSoldier::LoadLevelChunk(file, [&placed](TFElementActorSoldier* s) { placed.emplace_back(s); });
        return;
    }
    TFElement::SerialCounter() = 0;
    TFElementActorSoldier soldier;
    FuzzTransferElement(soldier, sequences, WriteFuzzFile("soldier.sav", data + 1, size - 1), VXFILE_READ);
}

std::vector<std::string> FuzzSeeds()
{
    Level();
    std::vector<level::LevelSoldier> soldiers = demo_level::Soldiers();
    soldiers[1].scriptClass = "Warden";
    ChunkWriter w;
    level::WriteLevelSoldiers(w, soldiers);
    std::vector<std::string> seeds = {Tagged(0, std::string(w.Data().begin(), w.Data().end()))};
    TFSequenceManager sequences;
    TFElement::SerialCounter() = 0;
    TFElementActorSoldier soldier;
    soldier.health = 37;
    soldier.arrows = 4;
    soldier.money = 30;
    soldier.appleHitTime = 700;
    if (FuzzTransferElement(soldier, sequences, FuzzFolder() + "/seed.sav", VXFILE_WRITE))
        seeds.push_back(Tagged(1, ReadFuzzFile("seed.sav")));
    return seeds;
}
