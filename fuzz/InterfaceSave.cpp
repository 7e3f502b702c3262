// The interface's savegame records: the short briefings' two lists of ids and flags, a PC
// portrait's look and the minimap's state with its revealed list (read as the current archive
// version and as the oldest one each knows).

#include "fuzz/FuzzTarget.h"

#include "VXLibNG/VXFile.h"
#include "game/interface/TFMinimap.h"
#include "game/interface/TFShortBriefings.h"
#include "game/interface/TFWidgetPortrait.h"

namespace
{

void TransferBriefings(TFShortBriefings& briefings, const std::string& path, u32 mode)
{
    VXFile file;
    if (file.Open(path, mode) != VXFILE_OK)
        return;
    briefings.Serialize(&file);
    // Both ways a transfer is what the target exercises; a seed cut short still seeds.
    static_cast<void>(file.Close());
}

void TransferPortrait(TFWidgetPortrait& portrait, const std::string& path, u32 mode, u32 version)
{
    VXFile file;
    if (file.Open(path, mode) != VXFILE_OK)
        return;
    file.SetVersion(version);
    portrait.Serialize(&file);
    // Both ways a transfer is what the target exercises; a seed cut short still seeds.
    static_cast<void>(file.Close());
}

void TransferMinimap(TFMinimap& minimap, const std::string& path, u32 mode, u32 version)
{
    VXFile file;
    if (file.Open(path, mode) != VXFILE_OK)
        return;
    file.SetVersion(version);
    minimap.Serialize(&file);
    // Both ways a transfer is what the target exercises; a seed cut short still seeds.
    static_cast<void>(file.Close());
}

} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteFuzzFile("interface.sav", data, size);
    TFShortBriefings briefings(false);
    TransferBriefings(briefings, path, VXFILE_READ);
    for (u32 version : {14u, 48u})
    {
        TFWidgetPortrait portrait(0, nullptr);
        TransferPortrait(portrait, path, VXFILE_READ, version);
    }
    for (u32 version : {24u, 48u})
    {
        TFMinimap minimap(nullptr);
        TransferMinimap(minimap, path, VXFILE_READ, version);
    }
}

std::vector<std::string> FuzzSeeds()
{
    TFShortBriefings briefings(false);
    briefings.Add(0, true);
    briefings.Add(3, true);
    briefings.Add(1, false);
    briefings.Deactivate(0);
    TransferBriefings(briefings, FuzzFolder() + "/seed.sav", VXFILE_WRITE);
    TFWidgetPortrait portrait(2, nullptr);
    portrait.SetCounter(1, 12);
    portrait.ShowButtons();
    TransferPortrait(portrait, FuzzFolder() + "/portrait.sav", VXFILE_WRITE, 48);
    TFMinimap minimap(nullptr);
    minimap.Show(true, true);
    TransferMinimap(minimap, FuzzFolder() + "/minimap.sav", VXFILE_WRITE, 48);
    return {ReadFuzzFile("seed.sav"), ReadFuzzFile("portrait.sav"), ReadFuzzFile("minimap.sav")};
}
