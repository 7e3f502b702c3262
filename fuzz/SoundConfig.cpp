// A profile's sound settings: signature, two switches and five steps.
#include "fuzz/FuzzTarget.h"

#include "game/sound/TFSoundConfig.h"

// Writes the input to a file and lets a fresh TFSoundConfig read it through Serialize. The seed
// comes from the same method on a file opened for writing, and is read back only after Close has
// succeeded.
void FuzzOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteFuzzFile("sound.cfg", data, size);
    VXFile file;
    if (file.Open(path, VXFILE_READ) != VXFILE_OK)
        return;
    TFSoundConfig config;
    config.Serialize(file);
}

std::vector<std::string> FuzzSeeds()
{
    TFSoundConfig config;
    config.music = 4;
    config.lowQuality = 1;
    VXFile file;
    if (file.Open(FuzzFolder() + "/seed.cfg", VXFILE_WRITE) != VXFILE_OK)
        return {};
    config.Serialize(file);
    if (file.Close() != VXFILE_OK)
        return {};
    return {ReadFuzzFile("seed.cfg")};
}
