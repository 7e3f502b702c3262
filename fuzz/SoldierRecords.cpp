// The level's soldiers: a mission's 'BORG' chunk read record by record against the demo level's
// grid and the demo tables (first byte 0), and a soldier's savegame record (first byte 1).

#include "fuzz/FuzzDemoLevel.h"

#include "VXLibNG/VXChunk.h"
#include "game/characters/TFElementActorSoldier.h"
#include "game/script/TFSequenceManager.h"
#include "tools/DemoLevel.h"
#include "tools/SoldierChunkWriter.h"

#include <memory>

namespace
{

std::string Tagged(char tag, const std::string& bytes)
{
    return std::string(1, tag) + bytes;
}

} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    FuzzLoadedLevel();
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
    FuzzLoadedLevel();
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
