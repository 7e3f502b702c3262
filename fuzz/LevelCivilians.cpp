// The level's townsfolk: a mission's 'OILE' chunk read record by record against the demo level's
// grid and the demo tables, a beggar's hint lists and script names included.

#include "fuzz/FuzzDemoLevel.h"

#include "VXLibNG/VXChunk.h"
#include "game/characters/TFElementActorCivilian.h"
#include "game/elements/TFElementScroll.h"
#include "game/script/TFSequenceManager.h"
#include "tools/CivilianChunkWriter.h"
#include "tools/DemoLevel.h"

#include <memory>

void FuzzOneInput(const uint8_t* data, size_t size)
{
    FuzzLoadedLevel();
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
    FuzzLoadedLevel();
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
