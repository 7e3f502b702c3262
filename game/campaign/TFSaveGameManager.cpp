#include "game/campaign/TFSaveGameManager.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"

#include <cstdio>

std::string TFSaveGameManager::MakeNewName()
{
    char name[32];
    std::snprintf(name, sizeof name, "Savegame_%03u", static_cast<unsigned>(m_nextNumber));
    ++m_nextNumber;
    return name;
}

TFSaveGame* TFSaveGameManager::FindSaveGame(const std::string&) const
{
    // No entry exists until savegame files are written.
    return nullptr;
}

bool TFSaveGameManager::Serialize(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFSaveGameManager"))
        return false;
    u32 count = static_cast<u32>(m_saveGames.size());
    if (file.Serialize(&m_nextNumber, 4) != VXFILE_OK || file.Serialize(&count, 4) != VXFILE_OK)
    {
        ReportError(0, "TFSaveGameManager", __LINE__, "Serialize failed reason is %s",
                    file.GetLastErrorText().c_str());
        return false;
    }
    if (file.IsReading() && count != 0)
    {
        ReportError(0, "TFSaveGameManager", __LINE__, "Serialize failed reason is %s",
                    "a savegame list with entries cannot be read");
        return false;
    }
    return true;
}
