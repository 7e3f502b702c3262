#pragma once

#include "VXLibNG/VXTypes.h"
#include "game/campaign/TFCharacterProfile.h"
#include "game/campaign/TFCivilianProfile.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/campaign/TFShootWeaponProfile.h"
#include "game/campaign/TFSoldierProfile.h"
#include "game/campaign/TFWeaponProfile.h"

#include <string>
#include <vector>

class TFCsvTable;
class VXFile;

// The six game data tables, read once at start-up from the CSV files of the configuration folder
// or from their cache "profile.cpf". Owns every record; a record's index is its position in its
// table and is what savegames store. Bad cells are reported into the report list and take
// defaults; loading never stops for them.
class TFProfileManager
{
    template <class> friend struct TFSavedMembersProbe;

public:
    // Empty tables; becomes the current manager.
    TFProfileManager();
    // Reads the cache of the folder when it is sound, else the CSV files, then rewrites the cache.
    // Without useCache the cache is neither read nor written. Becomes the current manager.
    explicit TFProfileManager(const char* folder, bool useCache = true);
    virtual ~TFProfileManager();
    TFProfileManager(const TFProfileManager&) = delete;
    TFProfileManager& operator=(const TFProfileManager&) = delete;

    // The current manager; an empty one is made when there is none yet.
    static TFProfileManager* GetInstance();

    // Parses the six CSV files of the folder, appending to the tables. A missing file ends the
    // program through a fatal report that names it.
    void ReadTables(const char* folder);
    // Reads or writes the six cache blocks by the file's direction; false when any block failed.
    [[nodiscard]] bool Serialize(VXFile& file);

    const std::vector<TFWeaponProfile*>& GetWeapons() const { return m_weapons; }
    const std::vector<TFShootWeaponProfile*>& GetShootWeapons() const { return m_shootWeapons; }
    const std::vector<TFCharacterProfile*>& GetCharacters() const { return m_characters; }
    const std::vector<TFSoldierProfile*>& GetSoldiers() const { return m_soldiers; }
    const std::vector<TFMissionProfile*>& GetMissions() const { return m_missions; }
    const std::vector<TFCivilianProfile*>& GetCivilians() const { return m_civilians; }
    const std::vector<std::string>& GetReports() const { return m_reports; }

    i32 IndexOfWeapon(const TFWeaponProfile* record) const;
    i32 IndexOfShootWeapon(const TFShootWeaponProfile* record) const;
    i32 IndexOfCharacter(const TFCharacterProfile* record) const;
    i32 IndexOfMission(const TFMissionProfile* record) const;

    // A record reference as its u32 table index, -1 for none; an index past the table loads as null.
    bool SerializeWeaponReference(VXFile& file, TFWeaponProfile*& record);
    bool SerializeShootWeaponReference(VXFile& file, TFShootWeaponProfile*& record);
    bool SerializeCharacterReference(VXFile& file, TFCharacterProfile*& record);
    bool SerializeMissionReference(VXFile& file, TFMissionProfile*& record);

    // The character whose lookup name equals the name exactly; the first character (reported)
    // when none does; null with an empty table.
    TFCharacterProfile* FindCharacterByName(const std::string& name);
    // Appends an unscanned, uncached profile for a mission that no row describes.
    TFMissionProfile* AddForcedMissionProfile(const std::string& level, const std::string& mission,
                                              const std::string& title);
    // The forced profile of these names added before, else a new one; null for a name that cannot
    // be a mission's (a savegame names it).
    TFMissionProfile* FindOrAddForcedMissionProfile(const std::string& level, const std::string& mission,
                                                    const std::string& title);

    // Appends a printf-formatted message to the report list.
    void Report(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Cell parsers: a word outside the vocabulary is reported (where the parser reports) with the
    // cell's row and column, and gives the parser's default.
    static bool ParseYesNo(const std::string& cell, i32 row, i32 column);
    static u32 ParseVoiceCode(const std::string& text);
    u32 ParseWeaponMaterial(const std::string& cell, i32 row, i32 column);
    u32 ParseArmorMaterial(const std::string& cell, i32 row, i32 column);
    u32 ParseAttitude(const std::string& cell, i32 row, i32 column);
    u32 ParseCivilianKind(const std::string& cell, i32 row, i32 column);
    u32 ParseThrustTarget(const std::string& cell, i32 row, i32 column);
    u32 ParseThrustKind(const std::string& cell, i32 row, i32 column);
    static u32 ParseThrustSide(const std::string& cell);
    u32 ParseAction(const std::string& cell, i32 row, i32 column);
    u32 ParseMissionType(const std::string& cell, i32 row, i32 column);
    u32 ParseMissionLocation(const std::string& cell, i32 row, i32 column);
    i32 ParseMissionId(const std::string& cell, i32 row, i32 column);
    // A decimal integer cell as its low 32 bits: blanks, a sign, digits; 0 without digits.
    static u32 ParseNumber(const std::string& cell);
    // The magnitude of the cell's 32-bit value.
    static u32 ParseAbsoluteNumber(const std::string& cell);

    // Reads the start slots of the mission's file: the PC slot count and the needed actions.
    void ScanMissionFile(TFMissionProfile& profile);
    // The character whose lookup name equals the token ignoring case; reported null when none.
    TFCharacterProfile* FindMissionCharacter(const std::string& token);
    i32 GetMissionCharacterIndex(const TFCharacterProfile* record);

    // The six table readers and cache blocks, in the order ReadTables and Serialize run them.
    void ReadWeapons(const std::string& path);
    void ReadShootWeapons(const std::string& path);
    void ReadCharacters(const std::string& path);
    void ReadSoldiers(const std::string& path);
    void ReadMissions(const std::string& path);
    void ReadCivilians(const std::string& path);
    bool SerializeWeapons(VXFile& file);
    bool SerializeShootWeapons(VXFile& file);
    bool SerializeCharacters(VXFile& file);
    bool SerializeSoldiers(VXFile& file);
    bool SerializeMissions(VXFile& file);
    bool SerializeCivilians(VXFile& file);

private:
    // Loads a table file with empty rows removed; a missing file is fatal, naming the path.
    static void LoadTable(TFCsvTable& table, const std::string& path);
    bool ReadCache(const std::string& path);
    void WriteCache(const std::string& path);
    void ClearTables();

    std::vector<std::string> m_reports;
    std::vector<TFCharacterProfile*> m_characters;
    std::vector<TFSoldierProfile*> m_soldiers;
    std::vector<TFWeaponProfile*> m_weapons;
    std::vector<TFShootWeaponProfile*> m_shootWeapons;
    std::vector<TFMissionProfile*> m_missions;
    std::vector<TFCivilianProfile*> m_civilians;
};
