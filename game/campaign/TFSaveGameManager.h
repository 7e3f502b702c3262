#pragma once

#include "VXLibNG/VXTypes.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class TFSaveGame;
class VXFile;

// The savegame list of one player profile: the counter that names new savegames and one entry per
// savegame file in the profile's folder. The profile supplies the folder; the list owns its
// entries (their files stay on disk when an entry is destroyed).
class TFSaveGameManager
{
    template <class> friend struct TFSavedMembersProbe;

public:
    TFSaveGameManager();
    virtual ~TFSaveGameManager();
    TFSaveGameManager(const TFSaveGameManager&) = delete;
    TFSaveGameManager& operator=(const TFSaveGameManager&) = delete;

    // The folder that holds the list's files.
    virtual std::string GetFolder() const = 0;

    // The entry of that name, made and appended when there is none; its title becomes the given
    // one either way. No file is touched.
    TFSaveGame* AddSaveGame(const std::u16string& title, const std::string& name);
    // Appends an entry with a generated name; its index.
    u32 CreateSaveGame(const std::u16string& title);
    // "Savegame_%03i" with the counter, which then grows past every number the folder's files
    // already use: a number is never handed out twice.
    std::string MakeNewName();
    // The first entry whose file path is the folder, "\" and the name; null when none is.
    TFSaveGame* FindSaveGame(const std::string& name) const;
    u32 GetCount() const { return static_cast<u32>(m_saveGames.size()); }
    // index < GetCount().
    TFSaveGame* GetSaveGameAt(u32 index) const { return m_saveGames[index].get(); }
    // Deletes both files of the entry and the entry; the others keep their order.
    void DeleteSaveGameAt(u32 index);
    // A save into the entry was refused: an entry whose file was never written leaves the list
    // (destroyed), and when its name was the last one generated the counter goes back to where
    // it stood before. An entry with a file stays.
    void ForgetUnwritten(const TFSaveGame& saveGame);
    // A save over a listed savegame under another title: the entry takes the title now, for the
    // save and the list, and the old title is held until the save is done.
    void Retitle(TFSaveGame& saveGame, const std::u16string& title);
    // The save into the entry is done: a refused one gives it back the title Retitle held. The
    // held title goes either way.
    void EndRetitle(const TFSaveGame& saveGame, bool saved);
    // Copies source's files onto target, whose title then becomes title. False when a copy failed.
    bool CopySaveGame(TFSaveGame& source, TFSaveGame& target, const std::u16string& title);
    // Newest first; equal times end in any order.
    void SortNewestFirst();
    u32 GetNextNumber() const { return m_nextNumber; }

    // Quick save's first step: "QuickSave" made (title 248) or, when it exists, copied onto
    // "ExQuickSave" (title 249). The entry to save into.
    TFSaveGame& PrepareQuickSave();
    // Quick save's last step, told whether the save went through: a refused one puts
    // "ExQuickSave" back as PrepareQuickSave found it (files, their times and its title), or
    // takes out the one it made.
    void EndQuickSave(bool saved);
    // After a successful save or load of saveGame: unless it is "Continue" or "Restart", "Continue"
    // (title 246) becomes a copy of it. False when a copy failed.
    bool KeepContinue(TFSaveGame& saveGame);

    // Class signature, the counter, the count of entries, then each entry's record. False when a
    // field fails; reading also refuses a count that the bytes left cannot hold, and entries whose
    // names are no savegame names.
    bool Serialize(VXFile& file);

    // The record's size with an empty list.
    static constexpr u32 kEmptyRecordBytes = 16 + 4 + 4;

private:
    u32 m_nextNumber = 0;
    std::vector<std::unique_ptr<TFSaveGame>> m_saveGames;
    // The last generated name and the counter before it: a refused save of that savegame gives
    // the counter back as it stood.
    std::string m_lastMadeName;
    u32 m_numberBeforeLastMade = 0;
    // The entry Retitle named anew and its title before.
    struct HeldTitle
    {
        std::string name;
        std::u16string title;
    };
    HeldTitle m_retitled;
    // What "ExQuickSave" held before PrepareQuickSave copied over it.
    struct HeldQuickSave
    {
        u8 active = 0;
        u8 listed = 0;
        std::u16string title;
        std::vector<u8> file;
        std::vector<u8> picture;
        std::filesystem::file_time_type fileTime{};
        std::filesystem::file_time_type pictureTime{};
    };
    HeldQuickSave m_held;
};
