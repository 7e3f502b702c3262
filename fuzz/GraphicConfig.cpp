// The graphic configuration as a profile stores it: signature, four switches, screen size.
#include "fuzz/FuzzTarget.h"

#include "game/start/TFGraphicConfig.h"
#include "VXLibNG/VXFile.h"

// The input goes through a file because Serialize works on an open VXFile; the config is local, so
// each input fills a new one.
void FuzzOneInput(const uint8_t* data, size_t size)
{
    std::string path = WriteFuzzFile("graphic.cfg", data, size);
    VXFile file;
    if (file.Open(path, VXFILE_READ) != VXFILE_OK)
        return;
    TFGraphicConfig config;
    config.Serialize(file);
}

std::vector<std::string> FuzzSeeds()
{
    TFGraphicConfig config;
    config.effects = 1;
    config.viewConeSetting = 2;
    VXFile file;
    if (file.Open(FuzzFolder() + "/seed.cfg", VXFILE_WRITE) != VXFILE_OK)
        return {};
    config.Serialize(file);
    // Closed here, not at scope end, so that the seed is read back from a finished file and a
    // failed close gives no seed.
    if (file.Close() != VXFILE_OK)
        return {};
    return {ReadFuzzFile("seed.cfg")};
}
