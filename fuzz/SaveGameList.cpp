// A player's savegame list as the profiles archive stores it: the name counter and the entries,
// whose names become paths, and the header of each entry's savegame file.
#include "fuzz/FuzzTarget.h"

#include "game/campaign/TFSaveGame.h"
#include "game/campaign/TFSaveGameManager.h"

namespace
{
class FuzzList : public TFSaveGameManager
{
public:
    std::string GetFolder() const override { return FuzzFolder() + "/Profile_000"; }
};

bool Transfer(FuzzList& list, const std::string& path, u32 mode)
{
    return FuzzTransfer(
        path, mode, [&list](VXFile& file) { return list.Serialize(file); }, [] {});
}
} // namespace

bool FuzzFatalFails()
{
    return true;
}

void FuzzOneInput(const uint8_t* data, size_t size)
{
    FuzzList list;
    Transfer(list, WriteFuzzFile("list.sav", data, size), VXFILE_READ);
    // The header reader takes the same bytes as a savegame file.
    VXFile file;
    if (file.Open(FuzzFolder() + "/list.sav", VXFILE_READ) == VXFILE_OK)
    {
        TFSaveGameHeader header;
        TFSaveGame::SerializeHeader(file, header);
    }
}

std::vector<std::string> FuzzSeeds()
{
    FuzzList list;
    list.CreateSaveGame(u"By the mill");
    list.AddSaveGame(u"Quick", "QuickSave");
    if (!Transfer(list, FuzzFolder() + "/seed.sav", VXFILE_WRITE))
        return {};
    return {ReadFuzzFile("seed.sav")};
}
