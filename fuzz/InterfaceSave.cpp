// The interface's savegame records: the short briefings' two lists of ids and flags.

#include "fuzz/FuzzTarget.h"

#include "VXLibNG/VXFile.h"
#include "game/interface/TFShortBriefings.h"

namespace
{

void TransferBriefings(TFShortBriefings& briefings, const std::string& path, u32 mode)
{
    VXFile file;
    if (file.Open(path, mode) != VXFILE_OK)
        return;
    briefings.Serialize(&file);
    file.Close();
}

} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    TFShortBriefings briefings(false);
    TransferBriefings(briefings, WriteFuzzFile("briefings.sav", data, size), VXFILE_READ);
}

std::vector<std::string> FuzzSeeds()
{
    TFShortBriefings briefings(false);
    briefings.Add(0, true);
    briefings.Add(3, true);
    briefings.Add(1, false);
    briefings.Deactivate(0);
    TransferBriefings(briefings, FuzzFolder() + "/seed.sav", VXFILE_WRITE);
    return {ReadFuzzFile("seed.sav")};
}
