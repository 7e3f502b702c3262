/*
 * Ties a savegame entry to its two files, whose paths are built from the owner's folder and the
 * entry's names. The entry's own record holds only names and title; mission and time are taken
 * from the savegame file by RefreshInfo, which runs after a copy and after the record is moved.
 * SerializeHeader is the shared gate for the file's first 16 bytes and also sets the archive
 * version for what follows. Names are checked on reading before any path is built from them.
 */
#include "game/campaign/TFSaveGame.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"
#include "game/campaign/TFFileReplace.h"
#include "game/campaign/TFSaveGameManager.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <tuple>

namespace
{

// Both IsSpecial and IsValidName search this list, so a name added here becomes special and
// loadable at once.
constexpr std::array<const char*, 5> kFixedNames = {"Continue", "QuickSave", "ExQuickSave", "Restart", "Wendmoor"};

auto TimeKey(const platform::SystemTime& t)
{
    // Tuples compare from the first member on, so the order must run from year down to
    // milliseconds: a later month outweighs any day.
    return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second, t.milliseconds);
}

} // namespace

TFSaveGame::TFSaveGame(TFSaveGameManager* owner) : m_owner(owner)
{
}

TFSaveGame::TFSaveGame(TFSaveGameManager* owner, const std::string& name, const std::u16string& title)
    : m_owner(owner), m_name(name), m_pictureName(name + "_t"), m_title(title)
{
}

std::string TFSaveGame::GetFilePath() const
{
    // The owner is used without a null test, so it must be set and must outlive the entry.
    return m_owner->GetFolder() + "\\" + m_name;
}

std::string TFSaveGame::GetPicturePath() const
{
    return m_owner->GetFolder() + "\\" + m_pictureName;
}

bool TFSaveGame::IsSpecial() const
{
    return std::find(kFixedNames.begin(), kFixedNames.end(), m_name) != kFixedNames.end();
}

bool TFSaveGame::IsNewerThan(const TFSaveGame& other) const
{
    return TimeKey(m_time) > TimeKey(other.m_time);
}

bool TFSaveGame::IsValidName(const std::string& name)
{
    if (std::find(kFixedNames.begin(), kFixedNames.end(), name) != kFixedNames.end())
        return true;
    static const std::string prefix = "Savegame_";
    // The prefix has 9 characters, so at least 12 are needed: "Savegame_007" passes, "Savegame_07"
    // with 11 does not. The length test also ensures that there are digits for the scan below to
    // look at.
    if (name.size() < prefix.size() + 3 || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

bool TFSaveGame::CopyFrom(const TFSaveGame& source)
{
    // The savegame first: a copy that fails (a full disk) leaves this entry's files as they were,
    // its picture too, so no picture stands without its savegame.
    if (!TFFileReplace::Copy(source.GetFilePath(), GetFilePath()))
    {
        ReportError(0, "TFSaveGame", __LINE__, "Unable to copy the savegame file '%s' to '%s'",
                    source.GetFilePath().c_str(), GetFilePath().c_str());
        RefreshInfo();
        return false;
    }
    // The picture follows: a source without one (a failed thumbnail), or a picture that cannot
    // be copied, leaves none rather than the picture of the game this one replaced.
    const bool pictured = platform::FileSystem::Exists(source.GetPicturePath());
    // A missing source picture skips the copy and goes straight to the deletion, without a report.
    if (!pictured || !TFFileReplace::Copy(source.GetPicturePath(), GetPicturePath()))
    {
        if (pictured)
            ReportError(0, "TFSaveGame", __LINE__, "Unable to copy the savegame file '%s' to '%s'",
                        source.GetPicturePath().c_str(), GetPicturePath().c_str());
        platform::FileSystem::DeleteFile(GetPicturePath());
    }
    RefreshInfo();
    // A lost picture does not fail the copy; only the savegame file decides the result.
    return true;
}

void TFSaveGame::RefreshInfo()
{
    const std::string path = GetFilePath();
    if (!platform::FileSystem::Exists(path))
        return;
    VXFile file;
    if (file.Open(path, VXFILE_READ) != VXFILE_OK)
    {
        ReportError(0, "TFSaveGame", __LINE__, "Unable to access a savegame file.");
        return;
    }
    file.GetLastWriteTime(m_time);
    TFSaveGameHeader header;
    // Seeded with the present mission, so a read that stops before reaching that field keeps the
    // old id instead of kNoMission. An id of -1 survives the casts to unsigned and back.
    header.missionId = static_cast<u32>(m_missionId);
    SerializeHeader(file, header);
    m_missionId = static_cast<i32>(header.missionId);
    static_cast<void>(file.Close()); // read only: nothing to lose
}

bool TFSaveGame::Serialize(VXFile& file)
{
    if (file.IsReading() && !PeekClassSignature(file, "TFSaveGame", 6))
    {
        ReportError(0, "TFSaveGame", __LINE__, "Serialize failed reason is %s", "not a savegame entry");
        return false;
    }
    if (!SerializeClassSignature(file, "TFSaveGame") || !SerializeString(file, m_name) ||
        !SerializeString(file, m_pictureName) || !SerializeWideString(file, m_title))
        return false;
    // The picture name has to follow from the name, "Savegame_001" with "Savegame_001_t", because
    // it is turned into a path of its own.
    if (file.IsReading() && (!IsValidName(m_name) || m_pictureName != m_name + "_t"))
    {
        ReportError(0, "TFSaveGame", __LINE__, "Serialize failed reason is %s", "a savegame name that is no savegame");
        return false;
    }
    // A savegame file that is missing or cannot be opened does not fail the record; time and
    // mission just keep their values.
    RefreshInfo();
    return true;
}

bool TFSaveGame::SerializeHeader(VXFile& file, TFSaveGameHeader& header)
{
    file.SetVersion(kArchiveVersion);
    if (file.Serialize(&header.magic, 4) != VXFILE_OK || file.Serialize(&header.version, 4) != VXFILE_OK ||
        file.Serialize(&header.missionId, 4) != VXFILE_OK)
    {
        ReportError(0, "TFSaveGame", __LINE__, "Serialize failed reason is %s", file.GetLastErrorText().c_str());
        return false;
    }
    u32 archiveVersion = kArchiveVersion;
    // The result is kept instead of returned at once, so that a file ending after 12 bytes is
    // still tested for its magic before it is refused.
    const bool haveArchiveVersion = file.Serialize(&archiveVersion, 4) == VXFILE_OK;
    if (!file.IsReading())
        return true;
    if (!haveArchiveVersion)
        archiveVersion = 0;
    // On reading, the file takes its own stored version in place of the one set at the top, even
    // when a test below then refuses it.
    file.SetVersion(archiveVersion);
    if (header.magic != TFSaveGameHeader::kMagic)
    {
        ReportError(0, "TFSaveGame", __LINE__, "Warning: trying to load an invalid savegame file.");
        return false;
    }
    // Another format version or an archive from a later game would be read field by field against
    // guards that do not describe it.
    if (header.version != TFSaveGameHeader::kVersion || !haveArchiveVersion || archiveVersion > kArchiveVersion)
    {
        ReportError(0, "TFSaveGame", __LINE__, "Warning: trying to load an invalid savegame file.");
        return false;
    }
    return true;
}
