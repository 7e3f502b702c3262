// The player characters a level file places itself: a mission's 'TOTO' chunk, read record by
// record against the demo level's grid and the demo campaign.

#include "fuzz/FuzzDemoLevel.h"

#include "VXLibNG/VXChunk.h"
#include "game/characters/TFElementActorPC.h"
#include "game/script/TFSequenceManager.h"
#include "tools/CharacterChunkWriter.h"
#include "tools/DemoLevel.h"

#include <memory>

void FuzzOneInput(const uint8_t* data, size_t size)
{
    FuzzLoadedLevel();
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
    FuzzLoadedLevel();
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
