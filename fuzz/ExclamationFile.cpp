// Speech sets ("NEUF"): a speaker's exclamations and the wave names they draw on.
#include "fuzz/FuzzTarget.h"

#include "VXLibNG/VXResourceManager.h"
#include "game/sound/TFExclamationFileWriter.h"
#include "game/sound/TFSoundCache.h"
#include "tests/game/sound/RecordingSoundLibrary.h"
#include "tools/ResourceFileWriter.h"

namespace
{

// The wave names of the speech sets, from a resource file made once.
VXResourceManager& Resources()
{
    static VXResourceManager* resources = []
    {
        ResourceFileWriter actors;
        actors.AddWaves(3000, {"one.wav", "two.wav", "three.wav"});
        actors.Save(FuzzFolder() + "/actors.res");
        auto* manager = new VXResourceManager;
        manager->AddFile(FuzzFolder() + "/actors.res");
        return manager;
    }();
    return *resources;
}

} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    Resources();
    const std::string path = WriteFuzzFile("actorFUZZ.dat", data, size);
    RecordingSoundLibrary library;
    TFSoundCache cache(&library);
    VXFile file;
    if (file.Open(path, VXFILE_READ) != VXFILE_OK)
        return;
    cache.ReadExclamations(file, "actorFUZZ.dat", 0x5A5A0000);
}

std::vector<std::string> FuzzSeeds()
{
    TFExclamationFileWriter set(3000);
    set.AddExclamation({0, 1});
    set.AddExclamation({2});
    set.AddExclamation({});
    const std::vector<u8> bytes = set.Bytes();
    return {std::string(bytes.begin(), bytes.end())};
}
