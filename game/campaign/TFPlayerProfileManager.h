#pragma once

#include "VXLibNG/VXTypes.h"
#include "game/campaign/TFPlayerProfile.h"

#include <memory>
#include <string>
#include <vector>

// The player profiles of the program: all profiles, the next profile number, the current profile,
// and the profiles archive "Profiles" in the savegame folder that stores them together.
//
// While the game runs there is always a current profile (loading creates a default one when none
// is stored). Tools and tests that load no archive read and change a default profile the manager
// keeps instead (Current).
class TFPlayerProfileManager
{
public:
    static constexpr u32 kMagic = 0x50524F46; // "PROF", its first character the most significant
    static constexpr u32 kVersion = 6;
    static constexpr u32 kMaximumProfiles = 10;
    static constexpr const char* kDefaultName = "Tavish";

    // The one manager of the program.
    static TFPlayerProfileManager& Instance();
    // The current profile, or the default profile while none is current.
    static TFPlayerProfile& Current();

    // Reads the archive; a missing one is replaced by the default profile, stored at once; a
    // foreign or damaged one is moved aside (as "Profiles.bad", else the first free
    // "Profiles.badN") and replaced by the records that read from it and from the last good
    // archive "Profiles.last", else by the default profile. One that exists but cannot be read, or cannot be
    // moved aside, is never overwritten: the run plays on an unstored default profile. The result
    // of reading, or of storing the replacement; GetArchiveProblem tells the player what happened.
    bool Load();
    const std::string& GetArchiveProblem() const { return m_archiveProblem; }
    // Writes every profile and the current one's index; false when the file cannot be written
    // or is an archive that could not be read.
    bool Save();
    // A new profile numbered from the next id, with the current profile's screen size (else the
    // display's, else 800 x 600); appended, not made current, not stored. Null, with nothing
    // appended, when its savegame folder cannot be made or the archive that holds it cannot be
    // written: GetCreateRefusal then says why.
    TFPlayerProfile* CreateProfile(const std::u16string& name, u32 difficulty);
    const std::string& GetCreateRefusal() const { return m_createRefusal; }
    // One profile "Tavish" of difficulty 1, current, with the first-start flag set; stored.
    bool CreateDefaultProfiles();

    TFPlayerProfile* GetCurrentProfile() const { return m_current; }
    void SetCurrentProfile(TFPlayerProfile* profile) { m_current = profile; }
    // An index at or beyond the count leaves no current profile.
    void SetCurrentProfileAt(u32 index);
    TFPlayerProfile* GetProfileAt(u32 index) const;
    i32 IndexOf(const TFPlayerProfile* profile) const;
    u32 GetCount() const { return static_cast<u32>(m_profiles.size()); }
    u32 GetNextId() const { return m_nextId; }
    // Deletes the profile's folder with its files and the profile; a deleted current profile
    // leaves none current. Always true.
    bool DeleteProfileAt(u32 index);
    bool DeleteProfile(TFPlayerProfile* profile);

    // Set when the default profile was made: the main menu then asks the player for a name once.
    bool IsFirstRun() const { return m_firstRun != 0; }
    void ClearFirstRun() { m_firstRun = 0; }

    // The savegame folder that holds the archive and the profile folders ("Data\Savegame").
    const std::string& GetBaseFolder() const { return m_baseFolder; }
    void SetBaseFolder(const std::string& folder) { m_baseFolder = folder; }
    std::string GetArchivePath() const { return m_baseFolder + "\\Profiles"; }
    // The archive as it was before the last save, kept beside it by every save.
    std::string GetLastGoodArchivePath() const { return GetArchivePath() + ".last"; }

    // Forgets every profile (not their folders), the counter and the first-start flag.
    void Reset();
    TFPlayerProfile& GetDefaultProfile() { return m_default; }

private:
    TFPlayerProfileManager();
    // What one archive file gave: the records that read, and whether all of it read.
    struct ArchiveRead
    {
        bool complete = false;
        u32 nextId = 0;
        i32 current = -1;
        std::vector<std::unique_ptr<TFPlayerProfile>> profiles;
    };
    // Reads an archive file; a damaged record is passed over to the next record's signature, so
    // the records around it still come back. Records whose id another record shares, or that is
    // not below the archive's next id, are passed over as damaged: their folders may be another
    // profile's.
    ArchiveRead ReadArchive(const std::string& path) const;
    // Removes the unfinished ".tmp" files that a killed process left beside the archive, in the
    // profile folders and beside the campaign backup.
    void RemoveLitter() const;
    // The damaged archive moved aside; the profiles that read from it and from the last good
    // archive brought back, else the default profile.
    bool ReplaceDamagedArchive(ArchiveRead damaged);
    void KeepUnreadableArchive(const char* what);
    // CreateProfile's profile, appended whether or not its folder could be made: the default
    // profile must exist for the run to play on, stored or not.
    TFPlayerProfile* AppendProfile(const std::u16string& name, u32 difficulty);

    u32 m_nextId = 0;
    std::vector<std::unique_ptr<TFPlayerProfile>> m_profiles;
    TFPlayerProfile* m_current = nullptr;
    u8 m_firstRun = 0;
    u8 m_archiveKept = 0;
    std::string m_archiveProblem;
    std::string m_createRefusal;
    std::string m_baseFolder;
    TFPlayerProfile m_default;
};
