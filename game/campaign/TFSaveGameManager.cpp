/*
 * Keeps the savegame entries of one folder and undoes the list's changes when a save is refused.
 * Such changes come in two halves: CreateSaveGame with ForgetUnwritten, Retitle with EndRetitle,
 * PrepareQuickSave with EndQuickSave. The first half stores the old state in a member, the second
 * consumes or discards it once the save's result is known. There is one slot for each kind of
 * change, so a second first half overwrites what the earlier one stored. Serialize stores the
 * counter and the entries; the held state is not part of the record.
 */
#include "game/campaign/TFSaveGameManager.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"
#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFFileReplace.h"
#include "game/campaign/TFSaveGame.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace
{

constexpr u32 kContinueSaveTitle = 246;
constexpr u32 kQuickSaveEntryTitle = 248;
constexpr u32 kExQuickSaveEntryTitle = 249;

// Pads to at least three digits: 7 gives "Savegame_007", 1000 gives "Savegame_1000". The longest
// u32 makes 19 characters, so the buffer cannot cut a name short.
std::string NameFor(u32 number)
{
    char name[32];
    std::snprintf(name, sizeof name, "Savegame_%03u", static_cast<unsigned>(number));
    return name;
}

} // namespace

// Both are defined here because destroying the unique_ptr entries needs the complete TFSaveGame,
// which the header only declares.
TFSaveGameManager::TFSaveGameManager() = default;
TFSaveGameManager::~TFSaveGameManager() = default;

TFSaveGame* TFSaveGameManager::AddSaveGame(const std::u16string& title, const std::string& name)
{
    TFSaveGame* entry = FindSaveGame(name);
    if (!entry)
    {
        m_saveGames.push_back(std::make_unique<TFSaveGame>(this, name, title));
        entry = m_saveGames.back().get();
    }
    // Needed for an entry that was found; a new one already has this title.
    entry->SetTitle(title);
    return entry;
}

u32 TFSaveGameManager::CreateSaveGame(const std::u16string& title)
{
    m_saveGames.push_back(std::make_unique<TFSaveGame>(this, MakeNewName(), title));
    // The index holds until the list is next sorted or loses an entry; a pointer to the entry
    // survives sorting and growth.
    return GetCount() - 1;
}

// Tries numbers until one has no file. With the counter at 5 and files 005 and 006 present, it
// returns "Savegame_007", leaves the counter at 8 and remembers 5 for ForgetUnwritten.
std::string TFSaveGameManager::MakeNewName()
{
    // A file left by a list that was not stored (a crash, a damaged profile) keeps its number.
    m_numberBeforeLastMade = m_nextNumber;
    for (;;)
    {
        const std::string name = NameFor(m_nextNumber);
        ++m_nextNumber;
        if (!platform::FileSystem::Exists(GetFolder() + "\\" + name))
        {
            m_lastMadeName = name;
            return name;
        }
    }
}

TFSaveGame* TFSaveGameManager::FindSaveGame(const std::string& name) const
{
    // Whole paths are compared, so the separator must match the one GetFilePath uses.
    const std::string path = GetFolder() + "\\" + name;
    for (const auto& entry : m_saveGames)
    {
        if (entry->GetFilePath() == path)
            return entry.get();
    }
    return nullptr;
}

void TFSaveGameManager::DeleteSaveGameAt(u32 index)
{
    // The paths come from the entry, so both files go before the erase destroys it.
    platform::FileSystem::DeleteFile(m_saveGames[index]->GetFilePath());
    platform::FileSystem::DeleteFile(m_saveGames[index]->GetPicturePath());
    platform::FileSystem::ForgetListings();
    m_saveGames.erase(m_saveGames.begin() + index);
}

void TFSaveGameManager::ForgetUnwritten(const TFSaveGame& saveGame)
{
    if (platform::FileSystem::Exists(saveGame.GetFilePath()))
        return;
    // Matched by address, so an object the list does not own changes neither the list nor the
    // counter.
    const auto found = std::find_if(m_saveGames.begin(), m_saveGames.end(),
                                    [&saveGame](const auto& entry) { return entry.get() == &saveGame; });
    if (found == m_saveGames.end())
        return;
    // Going back is possible for the last generated name alone; clearing it keeps a later call
    // from resetting the counter again.
    if (!m_lastMadeName.empty() && saveGame.GetName() == m_lastMadeName)
    {
        m_nextNumber = m_numberBeforeLastMade;
        m_lastMadeName.clear();
    }
    // Destroys the object saveGame refers to, so this must stay the last step; the caller's
    // reference dangles from here on.
    m_saveGames.erase(found);
}

void TFSaveGameManager::Retitle(TFSaveGame& saveGame, const std::u16string& title)
{
    // Held by name instead of by pointer, so EndRetitle can look the entry up afresh. The old
    // title must be taken before SetTitle replaces it.
    m_retitled = {saveGame.GetName(), saveGame.GetTitle()};
    saveGame.SetTitle(title);
}

void TFSaveGameManager::EndRetitle(const TFSaveGame& saveGame, bool saved)
{
    // A moved-from string has no guaranteed content, hence the explicit reset after the move.
    HeldTitle held = std::move(m_retitled);
    m_retitled = HeldTitle();
    // A title held for another entry is dropped here, not applied to this one.
    if (saved || held.name.empty() || held.name != saveGame.GetName())
        return;
    if (TFSaveGame* entry = FindSaveGame(held.name))
        entry->SetTitle(held.title);
}

bool TFSaveGameManager::CopySaveGame(TFSaveGame& source, TFSaveGame& target, const std::u16string& title)
{
    // The title is set even when the copy fails, so a caller that wants the old one back must hold
    // it beforehand, as PrepareQuickSave does.
    const bool copied = target.CopyFrom(source);
    target.SetTitle(title);
    return copied;
}

void TFSaveGameManager::SortNewestFirst()
{
    std::sort(m_saveGames.begin(), m_saveGames.end(),
              [](const auto& a, const auto& b) { return a->IsNewerThan(*b); });
}

TFSaveGame& TFSaveGameManager::PrepareQuickSave()
{
    // Clears what an earlier quick save held. When "QuickSave" does not exist yet, active stays 0
    // and EndQuickSave has nothing to undo.
    m_held = HeldQuickSave();
    TFSaveGame* quick = FindSaveGame("QuickSave");
    if (!quick)
        return *AddSaveGame(GetText(kQuickSaveEntryTitle), "QuickSave");
    // A new "ExQuickSave" is listed only after its copy is made (a full disk leaves no entry
    // without a file); an old one keeps its file when the copy fails, and its files are held
    // until the quick save is done.
    m_held.active = 1;
    if (TFSaveGame* previous = FindSaveGame("ExQuickSave"))
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        // Tells EndQuickSave which way to undo: 1 restores the old "ExQuickSave", 0 deletes the
        // one made below.
        m_held.listed = 1;
        m_held.title = previous->GetTitle();
        if (TFFileReplace::Read(previous->GetFilePath(), m_held.file))
            m_held.fileTime =
                fs::last_write_time(platform::FileSystem::ToNative(previous->GetFilePath()), ec);
        if (TFFileReplace::Read(previous->GetPicturePath(), m_held.picture))
            m_held.pictureTime =
                fs::last_write_time(platform::FileSystem::ToNative(previous->GetPicturePath()), ec);
        CopySaveGame(*quick, *previous, GetText(kExQuickSaveEntryTitle));
    }
    else
    {
        auto previousEntry = std::make_unique<TFSaveGame>(this, "ExQuickSave", GetText(kExQuickSaveEntryTitle));
        // On a failed copy the unlisted entry is destroyed with its unique_ptr. On success the
        // push may move the vector's storage, but quick points to the entry itself and stays
        // valid.
        if (CopySaveGame(*quick, *previousEntry, GetText(kExQuickSaveEntryTitle)))
            m_saveGames.push_back(std::move(previousEntry));
    }
    return *quick;
}

void TFSaveGameManager::EndQuickSave(bool saved)
{
    // Taking the held state out first frees the file bytes on each path and makes a repeated call
    // do nothing.
    HeldQuickSave held = std::move(m_held);
    m_held = HeldQuickSave();
    TFSaveGame* previous = FindSaveGame("ExQuickSave");
    if (saved || !held.active || !previous)
        return;
    if (!held.listed)
    {
        // Made for this quick save: it goes with its files.
        for (u32 i = 0; i < GetCount(); ++i)
            if (m_saveGames[i].get() == previous)
                DeleteSaveGameAt(i);
        return;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    auto putBack = [&ec](const std::string& path, const std::vector<u8>& bytes, fs::file_time_type time)
    {
        // Writing stamps the file with the current time, so the held time is set afterwards, and
        // only if the write succeeded.
        if (TFFileReplace::Write(path, bytes))
            fs::last_write_time(platform::FileSystem::ToNative(path), time, ec);
    };
    if (!held.file.empty())
        putBack(previous->GetFilePath(), held.file, held.fileTime);
    // Nothing held means no picture was read before the copy, so one lying there now came from
    // "QuickSave" and is removed.
    if (!held.picture.empty())
        putBack(previous->GetPicturePath(), held.picture, held.pictureTime);
    else
        platform::FileSystem::DeleteFile(previous->GetPicturePath());
    platform::FileSystem::ForgetListings();
    previous->SetTitle(held.title);
    // Runs last, when the files, their times and the title are back in place.
    previous->RefreshInfo();
}

bool TFSaveGameManager::KeepContinue(TFSaveGame& saveGame)
{
    if (saveGame.IsContinue() || saveGame.IsRestart())
        return true;
    TFSaveGame* kept = AddSaveGame(GetText(kContinueSaveTitle), "Continue");
    // Keeps the entry from being copied onto itself when AddSaveGame finds the very savegame
    // passed in.
    if (kept == &saveGame)
        return true;
    return CopySaveGame(saveGame, *kept, GetText(kContinueSaveTitle));
}

bool TFSaveGameManager::Serialize(VXFile& file)
{
    // The signature is peeked first, so a foreign record is reported before the list's own fields
    // are touched.
    if (file.IsReading() && !PeekClassSignature(file, "TFSaveGameManager", 8))
    {
        ReportError(0, "TFSaveGameManager", __LINE__, "Serialize failed reason is %s", "not a savegame list");
        return false;
    }
    if (!SerializeClassSignature(file, "TFSaveGameManager"))
        return false;
    u32 count = GetCount();
    if (file.Serialize(&m_nextNumber, 4) != VXFILE_OK || file.Serialize(&count, 4) != VXFILE_OK)
    {
        ReportError(0, "TFSaveGameManager", __LINE__, "Serialize failed reason is %s",
                    file.GetLastErrorText().c_str());
        return false;
    }
    if (file.IsReading())
    {
        // The sizes are unsigned: without the comparison, a position past the end would wrap to a
        // huge remainder.
        const u32 left = file.GetSize() > file.GetPosition() ? file.GetSize() - file.GetPosition() : 0;
        // Dividing the bytes left avoids the overflow that multiplying a damaged count could
        // cause. The check precedes the clear, so a refused count leaves the old entries listed
        // and allocates nothing.
        if (count > left / TFSaveGame::kMinimumRecordBytes)
        {
            ReportError(0, "TFSaveGameManager", __LINE__, "Serialize failed reason is %s",
                        "more savegames than the record holds");
            return false;
        }
        m_saveGames.clear();
        for (u32 i = 0; i < count; ++i)
            m_saveGames.push_back(std::make_unique<TFSaveGame>(this));
    }
    for (auto& entry : m_saveGames)
    {
        if (!entry->Serialize(file) && file.IsReading())
        {
            // Names become paths: a list that holds a foreign one is not kept.
            m_saveGames.clear();
            return false;
        }
    }
    return true;
}
