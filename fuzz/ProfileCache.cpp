// The game tables' cache "profile.cpf": its six blocks of records, read back as the start-up
// reads a cache it finds.

#include "fuzz/FuzzTarget.h"

#include "VXLibNG/VXFile.h"
#include "game/campaign/TFProfileManager.h"
#include "platform/FileSystem.h"
#include "tools/DemoTables.h"

void FuzzOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteFuzzFile("Data/Configuration/fuzz.cpf", data, size);
    VXFile file;
    if (file.Open(path, VXFILE_READ) != VXFILE_OK)
        return;
    TFProfileManager manager;
    (void)manager.Serialize(file);
}

std::vector<std::string> FuzzSeeds()
{
    if (!demo::WriteDemoTables("Data\\Configuration"))
        return {};
    {
        // Reading the tables writes their cache beside them.
        TFProfileManager manager("Data\\Configuration");
    }
    return {ReadFuzzFile(platform::FileSystem::ToNative("Data\\Configuration\\profile.cpf"))};
}
