#pragma once

#include "VXLibNG/VXTypes.h"

#include <string>
#include <vector>

class TFSaveGame;
class VXFile;

// The savegame list of one player profile: the counter that names new savegames and the entries
// of the savegame files in the profile's folder. The profile supplies the folder.
//
// Savegame files are not written yet, so the list stays empty: a stored list with entries is
// refused when it is read, and no lookup finds anything.
class TFSaveGameManager
{
public:
    TFSaveGameManager() = default;
    virtual ~TFSaveGameManager() = default;
    TFSaveGameManager(const TFSaveGameManager&) = delete;
    TFSaveGameManager& operator=(const TFSaveGameManager&) = delete;

    // The folder that holds the list's files.
    virtual std::string GetFolder() const = 0;

    // "Savegame_%03i" with the counter, which then grows: a number is never handed out twice.
    std::string MakeNewName();
    // The first entry whose file path is the folder, "\" and the name; null when none is.
    TFSaveGame* FindSaveGame(const std::string& name) const;
    u32 GetCount() const { return static_cast<u32>(m_saveGames.size()); }
    u32 GetNextNumber() const { return m_nextNumber; }

    // Class signature, the counter, the count of entries, then the entries. False when a field
    // fails, and when a stored list holds entries.
    bool Serialize(VXFile& file);

    // The record's size with an empty list.
    static constexpr u32 kEmptyRecordBytes = 16 + 4 + 4;

private:
    u32 m_nextNumber = 0;
    std::vector<TFSaveGame*> m_saveGames;
};
