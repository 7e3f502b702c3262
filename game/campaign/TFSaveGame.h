#pragma once

#include "VXLibNG/VXTypes.h"
#include "game/campaign/TFArchiveVersion.h"
#include "platform/FileSystem.h"

#include <string>

class TFSaveGameManager;
class VXFile;

// The fixed part at the start of every savegame file.
struct TFSaveGameHeader
{
    // "TFSG" with the first character in the most significant byte: the file shows it reversed.
    static constexpr u32 kMagic = ('T' << 24) | ('F' << 16) | ('S' << 8) | 'G';
    static constexpr u32 kVersion = 48;
    // The mission a header names before it is read or given one ("BAD").
    static constexpr u32 kNoMission = 0xBAD;

    u32 magic = kMagic;
    u32 version = kVersion;
    u32 missionId = kNoMission;
};

// One savegame of a player profile: a savegame file and its thumbnail "<name>_t" in the owner's
// folder, the title the menus show, and the file's mission and last-write time as last read.
class TFSaveGame
{
    template <class> friend struct TFSavedMembersProbe;

public:
    // The archive version written; files above it come from no known game and are refused.
    static constexpr u32 kArchiveVersion = ArchiveProjectileDropFlag;

    // An empty entry for a list being read.
    explicit TFSaveGame(TFSaveGameManager* owner);
    TFSaveGame(TFSaveGameManager* owner, const std::string& name, const std::u16string& title);

    TFSaveGameManager* GetOwner() const { return m_owner; }
    std::string GetFilePath() const;
    std::string GetPicturePath() const;
    const std::string& GetName() const { return m_name; }
    const std::u16string& GetTitle() const { return m_title; }
    void SetTitle(const std::u16string& title) { m_title = title; }
    const platform::SystemTime& GetTime() const { return m_time; }
    // The mission of the file as last read; -1 until a file was read.
    i32 GetMissionId() const { return m_missionId; }

    // Names compare exactly: "continue" is no special savegame.
    bool IsContinue() const { return m_name == "Continue"; }
    bool IsRestart() const { return m_name == "Restart"; }
    bool IsHomeCamp() const { return m_name == "Wendmoor"; }
    bool IsSpecial() const;
    // Strictly later; equal times are newer in neither direction.
    bool IsNewerThan(const TFSaveGame& other) const;

    // Copies the source's savegame file and thumbnail over this entry's, then refreshes. The title
    // stays. False (reported) when a copy failed; a failed copy leaves the old file whole.
    bool CopyFrom(const TFSaveGame& source);
    // Time and mission from the savegame file; a missing or unreadable file changes nothing.
    void RefreshInfo();

    // The entry's record in the profiles archive: signature, name, picture name, title. Reading
    // refuses names that are not a fixed savegame name or "Savegame_NNN", since names become paths.
    bool Serialize(VXFile& file);
    // The 16-byte header; sets the file's archive version. Reading refuses (false, reported) a
    // wrong magic, another version, or an archive version above the one this game writes.
    static bool SerializeHeader(VXFile& file, TFSaveGameHeader& header);

    // True for the five fixed names and "Savegame_" followed by three or more digits.
    static bool IsValidName(const std::string& name);
    // The record's size with empty strings.
    static constexpr u32 kMinimumRecordBytes = 16 + 2 + 2 + 2;

private:
    TFSaveGameManager* m_owner;
    i32 m_missionId = -1;
    std::string m_name;
    std::string m_pictureName;
    std::u16string m_title;
    platform::SystemTime m_time{};
};
