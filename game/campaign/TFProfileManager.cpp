/*
 * Holds the campaign's tables of weapons, shoot weapons, characters, soldiers, missions and
 * civilians, filled from CSV files or from one binary cache of the same records. The constructor
 * takes the cache when it is wanted and present; a damaged one is thrown away and rebuilt from the
 * CSV files. One set of Serialize methods both writes and reads the cache, the mode of the file
 * deciding which. Characters must be loaded before missions, because missions refer to them, and
 * mission files are scanned afterwards for start slots and needed actions. The tables own their
 * records, and the newest manager is the one GetInstance returns.
 */
#include "game/campaign/TFProfileManager.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/TFCsvTable.h"
#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"
#include "game/campaign/TFFileReplace.h"
#include "game/campaign/TFTokenizer.h"
#include "game/start/TFStartupRecord.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>

namespace
{

TFProfileManager* g_currentManager = nullptr;

// Table files and their heading rows.
const char* const kWeaponFile = "Hand To Hand Weapon.csv";
const char* const kShootWeaponFile = "Shoot Weapon.csv";
const char* const kCharacterFile = "characters.csv";
const char* const kSoldierFile = "soldiers.csv";
const char* const kMissionFile = "Missions.csv";
const char* const kCivilianFile = "civilians.csv";
const char* const kCacheFile = "profile.cpf";

// The smallest cache record of each table (every string empty, every list empty): a count read
// from the cache is trusted only when the bytes left can hold that many records.
constexpr u32 kWeaponRecordBytes = 348;
// Two range blocks of 20 two-byte values, 40 bytes apiece, and the one-byte flag between them: 40
// + 1 + 40 = 81.
constexpr u32 kShootWeaponRecordBytes = 81;
// The 6 stands for the three strings of the record, two bytes apiece when empty; the 94 for its
// fields of fixed size. A field added to the record in SerializeCharacters must be added here too.
constexpr u32 kCharacterRecordBytes = 6 + 94;
constexpr u32 kSoldierRecordBytes = 6 + 80;
// Counts six empty strings at 2 bytes and three empty lists at 4 bytes (their counts alone), 24
// together, and 61 bytes of fixed fields.
constexpr u32 kMissionRecordBytes = 85;
// Three empty strings make the 6, and the kind, the attitude and the voice code, four bytes
// apiece, make the 12.
constexpr u32 kCivilianRecordBytes = 6 + 12;

// A start slot record of a mission file: 22 bytes, ten need flags, the name flag and the last byte.
constexpr u32 kSlotRecordMinimumBytes = 22 + 10 + 1 + 1;

// The mission file's need flags in file order, as action codes.
constexpr u32 kNeedFlagActions[10] = {21, 22, 28, 1, 25, 27, 2, 9, 13, 23};

// One pair of a keyword list: the text a table cell may hold and the number stored for it. Several
// texts may share a number, as "hit hard" and "hit harder" do.
struct Word
{
    const char* text;
    u32 value;
};

// The action parser's closed list; "end" carries the default.
const Word kActions[] = {
    {"none", 0},          {"bow", 1},          {"hit", 2},           {"hit hard", 3},      {"hit harder", 3},
    {"purse", 4},         {"stone", 5},        {"slingshot", 5},     {"shield", 6},        {"big shield", 7},
    {"bigger shield", 7}, {"strangle", 8},     {"lever", 9},         {"help to climb", 10}, {"apple", 11},
    {"eat", 13},          {"guzzle", 14},      {"listen", 15},       {"heal", 16},         {"net", 17},
    {"beggar", 18},       {"wasp", 19},        {"climb", 21},        {"jump", 22},         {"megajump", 22},
    {"search", 23},       {"resuscitate", 24}, {"bramwell carry", 25}, {"farmer carry", 26}, {"tie", 27},
    {"lockpick", 28},     {"kill on ground", 29}, {"net", 17},       {"ale", 12},          {"execute", 29},
    {"whistle", 20},      {"test", 30},        {"end", 0},
};
// The "end" pair must stay last, because FindInClosedList refuses the last entry by its position.
// A new type goes in before it; the value 7 is also what ParseMissionType falls back to.
const Word kMissionTypes[] = {{"historical", 0}, {"attack", 1}, {"rescue", 2},   {"ambush", 3},
                              {"hq", 4},         {"pseudo", 5}, {"tactical", 6}, {"end", 7}};
// Closed by its "end" pair like the mission types, with 10 as the fallback of
// ParseMissionLocation.
const Word kMissionLocations[] = {{"Cross 1", 1},  {"Cross 2", 2},   {"Cross 3", 3},  {"Dunmarch", 4},
                                  {"Leyholt", 5},  {"Lindcrest", 6}, {"Caldmere", 7}, {"Wendmoor", 8},
                                  {"Yarrowby", 9}, {"end", 10}};
// This list and those below it have no "end" pair and are searched with closedList false, so their
// last word counts as a real entry. Searching one of them as a closed list would lose that word.
const Word kWeaponMaterials[] = {{"wood", 0}, {"steel", 1}, {"cast iron", 2}, {"steel and wood", 3}};
const Word kArmorMaterials[] = {{"leather", 0}, {"chainmail", 1}, {"plate", 2}};
const Word kAttitudes[] = {{"friendly", 1}, {"hostile", 0}};
const Word kCivilianKinds[] = {{"man", 0},   {"woman", 1},  {"old man", 2},
                               {"child", 3}, {"beggar", 4}, {"vip", 5}};
const Word kThrustTargets[] = {{"head", 0}, {"throat", 1}, {"chest", 2}, {"back", 3}, {"legs", 4}};
const Word kThrustKinds[] = {{"straight", 0},    {"lateral", 1},           {"push aside", 2},
                             {"true half circle", 3}, {"true circle", 4}, {"false half circle", 5},
                             {"false circle", 6}};

// Whole-text comparison that ignores the case of A to Z only.
bool SameWord(const std::string& a, const char* b)
{
    // The index outlives the loop, since the test after it needs to know where the comparison
    // stopped.
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
    {
        // Works on plain character ranges instead of the C library's tolower, so the result does
        // not hang on the locale, and accented bytes compare exactly.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    // Both texts must end together: "bow" does not match "bowl", nor "bow " with a blank behind
    // it, as nothing here trims the cell.
    return i == a.size() && b[i] == '\0';
}

// Returns the first match in list order, or null. The pointer leads into the list itself, which is
// what lets FindInClosedList tell which entry was hit.
template <size_t N> const Word* FindWord(const Word (&words)[N], const std::string& cell)
{
    for (const Word& word : words)
        if (SameWord(cell, word.text))
            return &word;
    return nullptr;
}

// The closed lists stop at their "end" pair, so a cell reading "end" is not recognised.
template <size_t N> const Word* FindInClosedList(const Word (&words)[N], const std::string& cell)
{
    // Compares addresses, not texts: whatever entry sits at N - 1 is refused.
    const Word* found = FindWord(words, cell);
    return found && found != &words[N - 1] ? found : nullptr;
}

// A keyword cell: the word's value, or the reported default. The message takes the cell's row,
// column and text.
template <size_t N>
u32 Keyword(TFProfileManager& tables, const Word (&words)[N], bool closedList, const std::string& cell, i32 row,
            i32 column, u32 fallback, const char* message)
{
    // An empty cell matches no word of these lists, so it ends in the report and the fallback like
    // a misspelt one.
    if (const Word* word = closedList ? FindInClosedList(words, cell) : FindWord(words, cell))
        return word->value;
    // Every message passed in must take two integers and a string in this order, or the formatting
    // in Report reads the wrong arguments.
    tables.Report(message, row, column, cell.c_str());
    return fallback;
}

// A std::string must not be built from a null pointer, so a null folder becomes an empty text. The
// callers add the backslash themselves.
std::string Folder(const char* folder)
{
    return folder ? std::string(folder) : std::string();
}

// Transfers the fields of one cache record; stops at the first failure, which it reports.
class CacheFields
{
public:
    // Keeps a reference, so the file must outlive this object. The same chain of calls reads or
    // writes, depending on how the file was opened.
    explicit CacheFields(VXFile& file) : m_file(file) {}

    // Transfers the raw bytes of the value, so the type of a field fixes its width in the cache:
    // changing a u16 member to u32 changes the file format and the smallest record size above.
    // Returns itself so that fields can be chained in file order.
    template <class T> CacheFields& operator()(T& value)
    {
        if (m_ok && m_file.Serialize(&value, sizeof(value)) != VXFILE_OK)
            Fail();
        return *this;
    }
    // Writes no count, since the length is part of the array's type; a longer array makes a longer
    // record.
    template <class T, size_t N> CacheFields& Array(T (&values)[N])
    {
        for (T& value : values)
            (*this)(value);
        return *this;
    }
    CacheFields& Text(std::string& text)
    {
        // The test of m_ok comes first, so after an earlier failure the file is not touched again
        // and the failure is not forgotten.
        m_ok = m_ok && SerializeString(m_file, text);
        return *this;
    }
    CacheFields& Box(VXGeoBoundingBox2D& box)
    {
        m_ok = m_ok && box.Serialize(m_file);
        return *this;
    }
    CacheFields& Point(VXGeoPoint2D& point)
    {
        m_ok = m_ok && point.Serialize(m_file);
        return *this;
    }
    // A count that, when read, the bytes left must be able to hold at perItem bytes each.
    CacheFields& Count(u32& count, u32 perItem)
    {
        (*this)(count);
        // Dividing the bytes left avoids multiplying count by perItem, which could wrap around in
        // 32 bits and let a huge count through. With 10 bytes left and 4 per item the limit is 2,
        // so a count of 3 is refused. perItem must not be 0.
        if (m_ok && m_file.IsReading() && count > BytesLeft(m_file) / perItem)
        {
            ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s",
                        "a count exceeds the bytes left in the file");
            m_ok = false;
        }
        return *this;
    }
    // Stored as a u32 count followed by the elements. Reading replaces what the vector held.
    template <class T> CacheFields& List(std::vector<T>& values)
    {
        u32 count = static_cast<u32>(values.size());
        // The count is checked before the vector is sized from it, so a damaged count cannot ask
        // for gigabytes of memory.
        Count(count, sizeof(T));
        if (m_ok && m_file.IsReading())
            values.assign(count, T());
        // After a failed count this loop still runs over the old elements, but the operator does
        // nothing once m_ok is false.
        for (T& value : values)
            (*this)(value);
        return *this;
    }
    // Worth asking once at the end of a chain: a failure anywhere in it sticks, and the calls
    // after it did nothing.
    bool Ok() const { return m_ok; }

    static u32 BytesLeft(const VXFile& file)
    {
        // The sizes are unsigned, so a position past the end must give 0 explicitly; the
        // subtraction would wrap to a huge number and defeat the check in Count.
        return file.GetSize() > file.GetPosition() ? file.GetSize() - file.GetPosition() : 0;
    }

private:
    void Fail()
    {
        ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s", m_file.GetLastErrorText().c_str());
        m_ok = false;
    }

    VXFile& m_file;
    // Goes from true to false and never back. SerializeBlock therefore makes a new object for each
    // record.
    bool m_ok = true;
};

// One cache block: the u32 count, then each record's fields. Reading replaces the table.
template <class T, class Fields>
bool SerializeBlock(VXFile& file, std::vector<T*>& table, u32 recordBytes, Fields fields)
{
    // Holds the table's size when writing; when reading it is overwritten by the count in the
    // file.
    u32 count = static_cast<u32>(table.size());
    // Comes before the old records are deleted, so a count that cannot be right leaves the table
    // as it was.
    if (!CacheFields(file).Count(count, recordBytes).Ok())
        return false;
    if (file.IsReading())
    {
        // The table owns its records, so they are deleted before their pointers are dropped.
        // Pointers to them held elsewhere are dead from here on.
        for (T* record : table)
            delete record;
        table.clear();
        // All records are created before the first one is filled. If a later record fails to read,
        // it and those behind it keep their initial values, and the caller has to discard the
        // table.
        for (u32 i = 0; i < count; ++i)
            table.push_back(new T());
    }
    for (size_t i = 0; i < table.size(); ++i)
    {
        // The first record that fails ends the block, because the place where the next one would
        // start is no longer known.
        CacheFields archive(file);
        fields(archive, *table[i]);
        if (!archive.Ok())
            return false;
    }
    return true;
}

// Clearing the vector after the loop keeps it from holding dead pointers, so a second call does
// nothing.
template <class T> void DeleteAll(std::vector<T*>& table)
{
    for (T* record : table)
        delete record;
    table.clear();
}

// Looks for the same object, not for equal contents, with a linear search. Gives -1 for null and
// for a record that belongs to another manager.
template <class T> i32 IndexOf(const std::vector<T*>& table, const T* record)
{
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i] == record)
            return static_cast<i32>(i);
    return -1;
}

// Stores a record pointer as its position in the table. The number is meaningful only against a
// table in the same order, so reordering rows changes what a stored reference points to.
template <class T> bool SerializeReference(VXFile& file, const std::vector<T*>& table, T*& record)
{
    // A null record and one not found in the table write the same number, as -1 turned into u32 is
    // 0xFFFFFFFF. When reading, this value is overwritten by the one in the file.
    u32 index = record ? static_cast<u32>(IndexOf(table, record)) : 0xFFFFFFFFu;
    if (file.Serialize(&index, 4) != VXFILE_OK)
    {
        ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s", file.GetLastErrorText().c_str());
        return false;
    }
    // An index past the table (a savegame made with other tables) loads as null.
    if (file.IsReading())
        record = index < table.size() ? table[index] : nullptr;
    return true;
}

// The detour through i32 brings the sign back: "-5" parses to 4294967291, which becomes -5 as i32
// and then -5.0. Converting the u32 directly would give a coordinate of about four billion.
float WholeNumber(const std::string& cell)
{
    return static_cast<float>(static_cast<i32>(TFProfileManager::ParseNumber(cell)));
}

// Letters, digits, blanks, "_" and "-": a mission name that becomes a file name can neither
// climb out of the levels folder nor carry a path of its own.
bool IsPlainMissionName(const std::string& name)
{
    // Without this test an empty name would pass the loop below and make a path of nothing but the
    // extension.
    if (name.empty())
        return false;
    for (char c : name)
    {
        // Dots, slashes, backslashes and colons are all missing from the list, which rules out
        // "..", subfolders and drive letters. Letters outside A to Z are refused as well.
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                     c == '_' || c == '-';
        if (!plain)
            return false;
    }
    return true;
}

// Where the innermost open chunk ends: its size counts the version word read with its header.
u32 ChunkEnd()
{
    // The reference leads into the chunk stack, so it must not be kept across opening or closing a
    // chunk.
    const ChunkStackEntry& chunk = ChunkStack::Entries().back();
    return chunk.start + chunk.size - 4;
}

u32 ChunkBytesLeft(const VXFile& file)
{
    // Gives 0 when reading has run past the end, where the unsigned difference would wrap and keep
    // the scanning loops going.
    return ChunkEnd() > file.GetPosition() ? ChunkEnd() - file.GetPosition() : 0;
}

// Leaves the innermost chunk from anywhere, even from past its end after a child chunk that
// claimed more bytes than its parent holds.
void AbandonChunk(VXFile& file)
{
    // Inside the file: opening the chunk checked that its size fits.
    static_cast<void>(file.Seek(static_cast<i32>(ChunkEnd()), 0));
    // Comes after the seek, because ChunkEnd needs the chunk to be on the stack still and the
    // parent goes on reading from this position.
    CloseChunk(file);
}

} // namespace

// --- Construction --------------------------------------------------------------------------------

TFProfileManager::TFProfileManager()
{
    g_currentManager = this;
}

// Fills the tables from the cache or from the CSV files in the folder. With useCache false the
// cache is neither read nor written.
TFProfileManager::TFProfileManager(const char* folder, bool useCache)
{
    const std::string cachePath = Folder(folder) + "\\" + kCacheFile;
    // The age of the cache is not compared with that of the tables. While a sound cache exists,
    // edited CSV files have no effect; it has to be deleted for them to be read.
    if (useCache && VXFile::Exists(cachePath))
    {
        // A failed read may have filled some tables already, which is why the branch below clears
        // them before it reads anything else.
        if (!ReadCache(cachePath))
        {
            // A damaged or short cache is not trusted for a single record: start again from the tables.
            Report("Profile cache %s is damaged, rebuilding it from the tables\n", cachePath.c_str());
            ReportError(0, __FILE__, __LINE__, "Profile cache '%s' is damaged; rebuilding it", cachePath.c_str());
            // Must come before ReadTables, which appends to the tables: records left from the
            // damaged cache would otherwise stand in front of the real ones and shift every index.
            ClearTables();
            ReadTables(folder);
            WriteCache(cachePath);
        }
    }
    else
    {
        ReadTables(folder);
        if (useCache)
            WriteCache(cachePath);
    }
    g_currentManager = this;
}

TFProfileManager::~TFProfileManager()
{
    ClearTables();
    // A newer manager may have taken over meanwhile; destroying an older one must not take that
    // one away.
    if (g_currentManager == this)
        g_currentManager = nullptr;
}

// Never returns null. The pointer can change whenever another manager is built, so a caller that
// keeps it may be holding an older one.
TFProfileManager* TFProfileManager::GetInstance()
{
    // The empty managers live to the end of the program: one stands in until the campaign
    // builds its own, and code may still hold it.
    static std::vector<std::unique_ptr<TFProfileManager>> standIns;
    if (!g_currentManager)
        standIns.push_back(std::make_unique<TFProfileManager>());
    return g_currentManager;
}

// Deletes the records of all six tables together, since missions point at characters: clearing the
// characters alone would leave requiredCharacters full of dead pointers.
void TFProfileManager::ClearTables()
{
    DeleteAll(m_characters);
    DeleteAll(m_soldiers);
    DeleteAll(m_weapons);
    DeleteAll(m_shootWeapons);
    DeleteAll(m_missions);
    DeleteAll(m_civilians);
}

// False when the file cannot be opened, a block fails or bytes are left over. The tables may then
// be partly filled, and the caller has to clear them.
bool TFProfileManager::ReadCache(const std::string& path)
{
    VXFile file;
    if (file.Open(path, VXFILE_READ) != VXFILE_OK)
        return false;
    // Every byte must belong to a record: trailing bytes mean tables of another shape.
    bool ok = Serialize(file) && file.GetPosition() == file.GetSize();
    static_cast<void>(file.Close()); // read only: nothing to lose
    return ok;
}

// A failure is reported and nothing more: the tables in memory are complete, and the next start
// finds either the old cache or none.
void TFProfileManager::WriteCache(const std::string& path)
{
    // Written beside the old cache and renamed over it only once complete and on the disk, so a
    // failed write or a power loss never leaves a cut cache behind.
    VXFile file;
    // The serializing methods write what the tables hold, so the tables must be filled before this
    // call.
    bool ok = file.Open(TFFileReplace::TemporaryPath(path), VXFILE_WRITE) == VXFILE_OK;
    ok = ok && Serialize(file);
    // The last bytes reach the disk only at the close: a full disk shows there.
    ok = file.Close() == VXFILE_OK && ok;
    // Removes the unfinished temporary file. Commit is then not tried, because the test below
    // stops at !ok.
    if (!ok)
        TFFileReplace::Discard(path);
    if (!ok || !TFFileReplace::Commit(path))
        ReportError(0, __FILE__, __LINE__, "Unable to write the profile cache '%s'", path.c_str());
}

// A table that cannot be loaded is reported and not passed on as an exception, so the remaining
// tables still load.
void TFProfileManager::LoadTable(TFCsvTable& table, const std::string& path)
{
    try
    {
        table.Load(path);
    }
    catch (const CSVFileError& error)
    {
        ReportError(1, __FILE__, __LINE__, "%s: %s", error.what(), path.c_str());
    }
    // Empty rows go before anything is counted, so a blank line makes no record and does not push
    // the headings down. The row numbers in later messages count the rows that remain, starting at
    // 0.
    table.RemoveEmptyRows();
}

// Appends to what the tables hold already, so a reload needs ClearTables first.
void TFProfileManager::ReadTables(const char* folder)
{
    const std::string base = Folder(folder) + "\\";
    ReadWeapons(base + kWeaponFile);
    ReadShootWeapons(base + kShootWeaponFile);
    // Has to run before ReadMissions, which turns the character names in its cells into pointers
    // to these records.
    ReadCharacters(base + kCharacterFile);
    ReadSoldiers(base + kSoldierFile);
    ReadMissions(base + kMissionFile);
    ReadCivilians(base + kCivilianFile);
}

// The order of the blocks is the layout of the cache, the same for writing and reading. Characters
// come before missions, because a mission record stores its characters as indexes into that table.
bool TFProfileManager::Serialize(VXFile& file)
{
    // Every block runs even after a failure, and any failure fails the whole cache.
    bool ok = SerializeWeapons(file);
    // The call stands on the left of && so that it is made even when ok is already false.
    ok = SerializeShootWeapons(file) && ok;
    ok = SerializeCharacters(file) && ok;
    ok = SerializeSoldiers(file) && ok;
    ok = SerializeMissions(file) && ok;
    ok = SerializeCivilians(file) && ok;
    return ok;
}

// --- Lookups and references ----------------------------------------------------------------------

i32 TFProfileManager::IndexOfWeapon(const TFWeaponProfile* record) const
{
    // Gives -1 for a null record or one that is not in this manager's table, as do the other index
    // lookups below.
    return IndexOf(m_weapons, record);
}

i32 TFProfileManager::IndexOfShootWeapon(const TFShootWeaponProfile* record) const
{
    return IndexOf(m_shootWeapons, record);
}

i32 TFProfileManager::IndexOfCharacter(const TFCharacterProfile* record) const
{
    return IndexOf(m_characters, record);
}

i32 TFProfileManager::IndexOfMission(const TFMissionProfile* record) const
{
    return IndexOf(m_missions, record);
}

bool TFProfileManager::SerializeWeaponReference(VXFile& file, TFWeaponProfile*& record)
{
    // Transfers four bytes and sets the pointer when reading. The record stays owned by the table,
    // so the reference ends with this manager or its next ClearTables.
    return SerializeReference(file, m_weapons, record);
}

bool TFProfileManager::SerializeShootWeaponReference(VXFile& file, TFShootWeaponProfile*& record)
{
    return SerializeReference(file, m_shootWeapons, record);
}

bool TFProfileManager::SerializeCharacterReference(VXFile& file, TFCharacterProfile*& record)
{
    return SerializeReference(file, m_characters, record);
}

bool TFProfileManager::SerializeMissionReference(VXFile& file, TFMissionProfile*& record)
{
    return SerializeReference(file, m_missions, record);
}

// Compares the lookup name with its case, unlike FindMissionCharacter. An unknown name gives the
// first character, so null comes back only when the table is empty.
TFCharacterProfile* TFProfileManager::FindCharacterByName(const std::string& name)
{
    for (TFCharacterProfile* character : m_characters)
        if (character->lookupName == name)
            return character;
    // Must come before the fallback, which takes element 0.
    if (m_characters.empty())
        return nullptr;
    Report("No character is named %s, defaulting to the first character\n", name.c_str());
    return m_characters[0];
}

// Adds a mission that stands in no table row. It goes to the end, so the indexes of the missions
// before it do not change, and the table owns it like the others.
TFMissionProfile* TFProfileManager::AddForcedMissionProfile(const std::string& level, const std::string& mission,
                                                            const std::string& title)
{
    ReportError(0, __FILE__, __LINE__, "ACHTUNG : Adding a forced mission profile !");
    auto* profile = new TFMissionProfile();
    profile->levelName = level;
    profile->missionName = mission;
    profile->title = title;
    // This one mission gets its win and loss values here, since it has no table row to take them
    // from; other forced missions keep the initial ones.
    if (mission == "WendmoorOutro")
    {
        profile->aresOnWin = 11;
        profile->aresOnLoss = 11;
    }
    // The mark FindOrAddForcedMissionProfile searches for; without it each request would add
    // another record.
    profile->forced = 1;
    m_missions.push_back(profile);
    return profile;
}

// Asking twice for the same level and mission gives the same record, and the title of the first
// request stays. Null means that one of the two names is not plain.
TFMissionProfile* TFProfileManager::FindOrAddForcedMissionProfile(const std::string& level,
                                                                  const std::string& mission,
                                                                  const std::string& title)
{
    if (!IsPlainMissionName(level) || !IsPlainMissionName(mission))
        return nullptr;
    // Only forced records are compared, so a mission from the table with the same names is not
    // returned, and a forced one is added beside it.
    for (TFMissionProfile* profile : m_missions)
        if (profile->forced && profile->levelName == level && profile->missionName == mission)
            return profile;
    return AddForcedMissionProfile(level, mission, title);
}

// Formats like printf and collects the text in m_reports. Cell texts must be passed as arguments
// and not as the format, or a percent sign in a table would be taken as a placeholder.
void TFProfileManager::Report(const char* format, ...)
{
    // vsnprintf cuts a longer message at the buffer's end.
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    m_reports.emplace_back(buffer);
}

// --- Cell parsers ----------------------------------------------------------------------------------

bool TFProfileManager::ParseYesNo(const std::string& cell, i32, i32)
{
    // Anything but "yes" or "x", in either case, means no, an empty cell included, and nothing is
    // reported. That is why the row and column have no names here.
    return SameWord(cell, "yes") || SameWord(cell, "x");
}

// Packs the first four characters into a number, the first in the lowest byte: "AB" gives 0x41 +
// 0x42 * 256 = 0x4241. Shorter texts leave the upper bytes 0 and further characters are ignored.
u32 TFProfileManager::ParseVoiceCode(const std::string& text)
{
    if (SameWord(text, "NONE"))
        return 0;
    u32 code = 0;
    // The cast to u8 keeps a character above 127 from being extended with its sign, which would
    // fill all higher bytes with ones.
    for (size_t i = 0; i < text.size() && i < 4; ++i)
        code |= static_cast<u32>(static_cast<u8>(text[i])) << (8 * i);
    return code;
}

u32 TFProfileManager::ParseWeaponMaterial(const std::string& cell, i32 row, i32 column)
{
    return Keyword(*this, kWeaponMaterials, false, cell, row, column, 0,
                   "In profile at (%d,%d) : type of weapon material not recognized (%s), defaulting to WOOD\n");
}

u32 TFProfileManager::ParseArmorMaterial(const std::string& cell, i32 row, i32 column)
{
    return Keyword(*this, kArmorMaterials, false, cell, row, column, 0,
                   "In profile at (%d,%d) : type of armor material not recognized (%s), defaulting to LEATHER\n");
}

u32 TFProfileManager::ParseAttitude(const std::string& cell, i32 row, i32 column)
{
    // Falls back to 1, which is "friendly" in its list, where most of the other parsers here fall
    // back to 0.
    return Keyword(*this, kAttitudes, false, cell, row, column, 1,
                   "In civilian profile at (%d,%d) : unknow attitude descriptor (%s), defaulting to friendly\n");
}

u32 TFProfileManager::ParseCivilianKind(const std::string& cell, i32 row, i32 column)
{
    return Keyword(*this, kCivilianKinds, false, cell, row, column, 0,
                   "In civilian profile at (%d,%d) : type of civilian not recognized (%s), defaulting to "
                   "CIVILIAN_MAN\n");
}

u32 TFProfileManager::ParseThrustTarget(const std::string& cell, i32 row, i32 column)
{
    return Keyword(*this, kThrustTargets, false, cell, row, column, 0,
                   "In weapon profile at (%d,%d) : target of thrust not recognized (%s), defaulting to HEAD\n");
}

u32 TFProfileManager::ParseThrustKind(const std::string& cell, i32 row, i32 column)
{
    return Keyword(*this, kThrustKinds, false, cell, row, column, 0,
                   "In weapon profile at (%d,%d) : kind of thrust not recognized (%s) defaulting to straight\n");
}

// Gives 0 for left, 1 for right and 2 for any other text, an empty cell included, without a
// report.
u32 TFProfileManager::ParseThrustSide(const std::string& cell)
{
    if (SameWord(cell, "left"))
        return 0;
    return SameWord(cell, "right") ? 1 : 2;
}

// Serves both the action and the ability columns of the character table. An unknown word is stored
// as 0, the same as "none", so only the report tells them apart.
u32 TFProfileManager::ParseAction(const std::string& cell, i32 row, i32 column)
{
    return Keyword(*this, kActions, true, cell, row, column, 0,
                   "In character profile at (%d,%d) : action not recognized (%s) defaulting to none\n");
}

u32 TFProfileManager::ParseMissionType(const std::string& cell, i32 row, i32 column)
{
    return Keyword(*this, kMissionTypes, true, cell, row, column, 7,
                   "In mission profile at (%d,%d) : mission type not recognized (%s) defaulting to none\n");
}

u32 TFProfileManager::ParseMissionLocation(const std::string& cell, i32 row, i32 column)
{
    return Keyword(*this, kMissionLocations, true, cell, row, column, 10,
                   "In mission profile at (%d,%d) : mission location not recognized (%s) defaulting to none\n");
}

// Packs a two-letter id into a number, the first letter in the low byte: "AB" gives 66 * 256 + 65
// = 16961. Mission ids and the lists of required and forbidden missions all pass through here, so
// they compare as equal numbers.
i32 TFProfileManager::ParseMissionId(const std::string& cell, i32 row, i32 column)
{
    // A wrong length is reported but does not stop the parsing: a missing letter counts as 0, and
    // letters after the second are ignored.
    if (cell.size() != 2)
        Report("In mission profile at (%d,%d) : illegal mission ID\n", row, column);
    // Characters count as signed bytes, as the tables were written.
    i32 first = cell.size() > 0 ? static_cast<signed char>(cell[0]) : 0;
    i32 second = cell.size() > 1 ? static_cast<signed char>(cell[1]) : 0;
    // With signed letters the result can be negative. The callers cast it to u32 in the same way
    // everywhere, so equal texts still give equal ids.
    return second * 256 + first;
}

// Reads leading blanks, one sign and then digits up to the first other character: "12abc" gives
// 12, and an empty cell gives 0. Nothing is reported for a cell without digits.
u32 TFProfileManager::ParseNumber(const std::string& cell)
{
    size_t i = 0;
    while (i < cell.size() && (cell[i] == ' ' || cell[i] == '\t'))
        ++i;
    bool negative = false;
    // The index moves on inside the comparison, so the sign is consumed whether it is a minus or a
    // plus.
    if (i < cell.size() && (cell[i] == '-' || cell[i] == '+'))
        negative = cell[i++] == '-';
    // Unsigned arithmetic wraps, so a long digit run keeps its low bits instead of overflowing.
    u32 value = 0;
    for (; i < cell.size() && cell[i] >= '0' && cell[i] <= '9'; ++i)
        value = value * 10u + static_cast<u32>(cell[i] - '0');
    // A negative number comes back as its two's complement: "-5" gives 0xFFFFFFFB. Cast to i32 it
    // is -5 again, but a caller that cuts it to u16 stores 65531.
    return negative ? 0u - value : value;
}

u32 TFProfileManager::ParseAbsoluteNumber(const std::string& cell)
{
    u32 value = ParseNumber(cell);
    // Takes the top bit as the sign and negates: "-5" arrives as 0xFFFFFFFB and leaves as 5.
    // Numbers from 2147483648 upwards count as negative here too.
    return value & 0x80000000u ? 0u - value : value;
}

// --- CSV tables --------------------------------------------------------------------------------------

namespace
{

// The entries of a list cell; none when the cell is empty or starts with a separator.
std::vector<std::string> ListTokens(const std::string& cell)
{
    TFTokenizer tokens;
    tokens.Split(cell, ",;-");
    // An empty first entry drops the whole cell, the entries behind it included. Empty entries
    // further along are passed on to the caller.
    if (tokens.GetTokens().empty() || tokens.GetTokens()[0].empty())
        return {};
    return tokens.GetTokens();
}

// Runs the common rules over a loaded table: heading rows skipped, one new record per further
// row, every cell of the row handed to cell(record, row, column, text).
template <class T, class Cell>
void ReadRows(const TFCsvTable& table, i32 headings, std::vector<T*>& records, Cell cell)
{
    // A table that failed to load or holds nothing but headings adds no records.
    if (table.GetRowCount() <= headings)
        return;
    for (i32 row = headings; row < table.GetRowCount(); ++row)
    {
        auto* record = new T();
        // The table owns the record before any cell is parsed, so it is not lost if a cell parser
        // throws.
        records.push_back(record);
        // Goes by the number of cells in this very row. In a short row the fields of the missing
        // columns keep the values that new T() gave them, and nothing is reported.
        for (i32 column = 0; column < table.GetColumnCount(row); ++column)
            cell(*record, row, column, table.GetCell(row, column));
    }
}

} // namespace

// Reads a fixed head of 15 columns (eleven parameters, two flags, two more parameters) and then
// blocks of equal width, one for each thrust. Three heading rows are skipped.
void TFProfileManager::ReadWeapons(const std::string& path)
{
    TFCsvTable table;
    LoadTable(table, path);
    ReadRows(table, 3, m_weapons,
             [this](TFWeaponProfile& w, i32 row, i32 column, const std::string& cell)
             {
                 if (column < 11)
                     w.parameters[column] = static_cast<u16>(ParseNumber(cell));
                 else if (column == 11)
                     w.flagA = ParseYesNo(cell, row, column);
                 else if (column == 12)
                     w.flagB = ParseYesNo(cell, row, column);
                 else if (column == 13)
                     w.parameter11 = static_cast<u16>(ParseNumber(cell));
                 else if (column == 14)
                     w.parameter12 = static_cast<u16>(ParseNumber(cell));
                 else if (column < TFWeaponProfile::kColumnCount)
                 {
                     // Division picks the thrust and the remainder the field in it. A column
                     // kThrustColumns + 5 past the first thrust column gives thrust 1, field 5,
                     // which is its kind.
                     const i32 relative = column - TFWeaponProfile::kFirstThrustColumn;
                     // Stays inside the array as long as kColumnCount ends with the last thrust
                     // block; the test above this branch depends on that.
                     TFWeaponThrust& thrust = w.thrusts[relative / TFWeaponProfile::kThrustColumns];
                     const i32 field = relative % TFWeaponProfile::kThrustColumns;
                     if (field == 0)
                         thrust.target = ParseThrustTarget(cell, row, column);
                     else if (field <= 4)
                         thrust.value[field - 1] = static_cast<u16>(ParseNumber(cell));
                     else if (field == 5)
                         thrust.kind = ParseThrustKind(cell, row, column);
                     else if (field == 6)
                         thrust.side = ParseThrustSide(cell);
                     else if (field <= 9)
                         thrust.angle[field - 7] = static_cast<u16>(ParseAbsoluteNumber(cell));
                     else if (field == 10)
                         thrust.value5 = static_cast<u16>(ParseNumber(cell));
                     else if (field == 11)
                         thrust.value6 = static_cast<u16>(ParseNumber(cell));
                     else
                         thrust.value7 = static_cast<u16>(ParseNumber(cell));
                 }
                 else
                     Report("In Weapon Profile: column out of bound at line %d\n", row);
             });
}

// Both range blocks have the same layout and share one piece of code. The lambda captures nothing,
// as this table reports neither bad cells nor surplus columns.
void TFProfileManager::ReadShootWeapons(const std::string& path)
{
    TFCsvTable table;
    LoadTable(table, path);
    ReadRows(table, 2, m_shootWeapons,
             [](TFShootWeaponProfile& w, i32 row, i32 column, const std::string& cell)
             {
                 // This flag is taken out first because it belongs to neither block; the field
                 // arithmetic below would treat it as a number.
                 if (column == 20)
                 {
                     w.longRange = ParseYesNo(cell, row, column);
                     return;
                 }
                 if (column >= TFShootWeaponProfile::kColumnCount)
                     return; // this table ignores further cells
                 // Columns from the long block on are shifted back to start at 0, so that field
                 // means the same in both blocks.
                 const bool longBlock = column >= TFShootWeaponProfile::kLongBlockColumn;
                 TFShootRange& range = w.ranges[longBlock ? 1 : 0];
                 const i32 field = longBlock ? column - TFShootWeaponProfile::kLongBlockColumn : column;
                 // The sign is dropped, so "-30" is stored as 30.
                 const u16 value = static_cast<u16>(ParseAbsoluteNumber(cell));
                 // Field 0 is the range, 1 to 18 are three curves of six points and 19 is the last
                 // value. Field 9 gives (9 - 1) / 6 = 1 and (9 - 1) % 6 = 2, so it lands in
                 // curves[1][2].
                 if (field == 0)
                     range.range = value;
                 else if (field == 19)
                     range.value = value;
                 else
                     range.curves[(field - 1) / 6][(field - 1) % 6] = value;
             });
}

void TFProfileManager::ReadCharacters(const std::string& path)
{
    TFCsvTable table;
    LoadTable(table, path);
    // Remembers where the new records begin, so the numbering below starts at 0 for this file even
    // if the table was not empty.
    const size_t first = m_characters.size();
    ReadRows(table, 1, m_characters,
             [this](TFCharacterProfile& c, i32 row, i32 column, const std::string& cell)
             {
                 using C = TFCharacterProfile;
                 switch (column)
                 {
                 case C::ColumnTypeName:
                     c.typeName = cell;
                     break;
                 case C::ColumnLookupName:
                     c.lookupName = cell;
                     break;
                 case C::ColumnReplacementProfile:
                     c.replacementProfile = cell;
                     // Records whether the cell held a name, so that users of the record need not
                     // test the string.
                     c.replacementGiven = cell.empty() ? 0 : 1;
                     break;
                 case C::ColumnHero:
                     c.hero = ParseYesNo(cell, row, column);
                     break;
                 case C::ColumnSkill1Level:
                     c.skill1Level = static_cast<u16>(ParseNumber(cell));
                     break;
                 case C::ColumnSkill0Level:
                     c.skill0Level = static_cast<u16>(ParseNumber(cell));
                     break;
                 case C::ColumnValue6:
                     c.value6 = static_cast<u16>(ParseNumber(cell));
                     break;
                 case C::ColumnVoice:
                     c.voice = ParseVoiceCode(cell);
                     break;
                 case C::ColumnHandToHandWeapon:
                     c.handToHandWeapon = ParseNumber(cell);
                     break;
                 case C::ColumnShootWeapon:
                     c.shootWeapon = ParseNumber(cell);
                     break;
                 case C::ColumnAction1:
                 case C::ColumnAction2:
                 case C::ColumnAction3:
                     // Actions and their counts take turns in the table, so the actions lie two
                     // columns apart: the third is 4 columns after the first, and 4 / 2 gives slot
                     // 2.
                     c.actions[(column - C::ColumnAction1) / 2] = ParseAction(cell, row, column);
                     break;
                 case C::ColumnActionCount1:
                 case C::ColumnActionCount2:
                 case C::ColumnActionCount3:
                     c.actionCounts[(column - C::ColumnActionCount1) / 2] =
                         static_cast<u16>(ParseNumber(cell));
                     break;
                 case C::ColumnAbility1:
                 case C::ColumnAbility2:
                 case C::ColumnAbility3:
                 case C::ColumnAbility4:
                     // The ability columns are adjacent, so the distance is the slot itself
                     // without halving.
                     c.abilities[column - C::ColumnAbility1] = ParseAction(cell, row, column);
                     break;
                 case C::ColumnOffsetIndex:
                     c.offsetIndex = static_cast<u8>(ParseNumber(cell));
                     break;
                 case C::ColumnBoxMinimumX:
                     // Any one of the four box cells marks the box as valid. A row too short to
                     // reach them leaves it in its initial state.
                     c.box.min.x = WholeNumber(cell), c.box.valid = 1;
                     break;
                 case C::ColumnBoxMinimumY:
                     c.box.min.y = WholeNumber(cell), c.box.valid = 1;
                     break;
                 case C::ColumnBoxMaximumX:
                     c.box.max.x = WholeNumber(cell), c.box.valid = 1;
                     break;
                 case C::ColumnBoxMaximumY:
                     c.box.max.y = WholeNumber(cell), c.box.valid = 1;
                     break;
                 case C::ColumnPointX:
                     c.point.x = WholeNumber(cell);
                     break;
                 case C::ColumnPointY:
                     c.point.y = WholeNumber(cell);
                     break;
                 case C::ColumnRegenerationPeriod:
                     c.regenerationPeriod = static_cast<u16>(ParseNumber(cell));
                     break;
                 case C::ColumnWeaponMaterial:
                     c.weaponMaterial = ParseWeaponMaterial(cell, row, column);
                     break;
                 case C::ColumnArmourMaterial:
                     c.armourMaterial = ParseArmorMaterial(cell, row, column);
                     break;
                 case C::ColumnValue30:
                     c.value30 = static_cast<u16>(ParseNumber(cell));
                     break;
                 case C::ColumnValue31:
                     c.value31 = static_cast<u16>(ParseNumber(cell));
                     break;
                 default:
                     Report("In Character Profile: column out of bound at line %d\n", row);
                     break;
                 }
             });
    // Needs the finished table, since both values follow from a record's position in it and not
    // from a cell.
    for (size_t n = first; n < m_characters.size(); ++n)
    {
        m_characters[n]->index = static_cast<u32>(n - first);
        // Earlier rows weigh more: the first character gets 10, the second 9 and the eleventh 0.
        // Moving rows in the table therefore changes these weights.
        m_characters[n]->orderWeight = static_cast<u16>(10 - (n - first));
    }
}

void TFProfileManager::ReadSoldiers(const std::string& path)
{
    TFCsvTable table;
    LoadTable(table, path);
    ReadRows(table, 1, m_soldiers,
             [this](TFSoldierProfile& s, i32 row, i32 column, const std::string& cell)
             {
                 // Sets or clears one bit and leaves the others alone, because six yes/no columns
                 // share the byte.
                 auto flag = [&](u8 bit)
                 {
                     if (ParseYesNo(cell, row, column))
                         s.flags = static_cast<u8>(s.flags | bit);
                     else
                         s.flags = static_cast<u8>(s.flags & ~bit);
                 };
                 // Worked out for every cell, text cells included, where the result goes unused.
                 // It is cut to 16 bits, so the weapon columns below parse the cell again to keep
                 // all 32.
                 const u16 number = static_cast<u16>(ParseNumber(cell));
                 using S = TFSoldierProfile;
                 switch (column)
                 {
                 case S::ColumnSpriteScript:
                     s.spriteScript = cell;
                     break;
                 case S::ColumnSpriteProfile:
                     s.spriteProfile = cell;
                     break;
                 case S::ColumnThirdName:
                     s.thirdName = cell;
                     break;
                 case S::ColumnValue3:
                 case S::ColumnValue4:
                 case S::ColumnValue5:
                 case S::ColumnValue6:
                 case S::ColumnValue7:
                     // These five columns are adjacent and fill the array in table order.
                     s.values3To7[column - S::ColumnValue3] = number;
                     break;
                 case S::ColumnFlag8:
                     s.flag8 = ParseYesNo(cell, row, column);
                     break;
                 case S::ColumnSkill1Level:
                     s.skill1Level = number;
                     break;
                 case S::ColumnSkill0Level:
                     s.skill0Level = number;
                     break;
                 case S::ColumnValue11:
                     s.value11 = number;
                     break;
                 case S::ColumnRank:
                     // Any text but "knight" and "officer", in either case, gives rank 0 without a
                     // report.
                     s.rank = SameWord(cell, "knight") ? 2 : SameWord(cell, "officer") ? 1 : 0;
                     break;
                 case S::ColumnVoice:
                     s.voice = ParseVoiceCode(cell);
                     break;
                 case S::ColumnValue14:
                     s.value14 = number;
                     break;
                 case S::ColumnFlagBit0:
                 case S::ColumnFlagBit1:
                 case S::ColumnFlagBit2:
                 case S::ColumnFlagBit3:
                 case S::ColumnFlagBit4:
                     // The distance from the first flag column is the bit number: three columns
                     // further on gives 1 << 3 = 0x08. The five columns must stay adjacent for
                     // this.
                     flag(static_cast<u8>(1u << (column - S::ColumnFlagBit0)));
                     break;
                 case S::ColumnValue20:
                     s.value20 = number;
                     break;
                 case S::ColumnValue21:
                     s.value21 = number;
                     break;
                 case S::ColumnValue22:
                     s.value22 = number;
                     break;
                 case S::ColumnValue23:
                     s.value23 = number;
                     break;
                 case S::ColumnFlagBit5:
                     // Bit 5 has its own case because its column does not follow the other five.
                     flag(0x20);
                     break;
                 case S::ColumnHandToHandWeapon:
                     s.handToHandWeapon = ParseNumber(cell);
                     break;
                 case S::ColumnShootWeapon:
                     s.shootWeapon = ParseNumber(cell);
                     break;
                 case S::ColumnOffsetIndex:
                     s.offsetIndex = static_cast<u8>(ParseNumber(cell));
                     break;
                 case S::ColumnBoxMinimumX:
                     s.box.min.x = WholeNumber(cell), s.box.valid = 1;
                     break;
                 case S::ColumnBoxMinimumY:
                     s.box.min.y = WholeNumber(cell), s.box.valid = 1;
                     break;
                 case S::ColumnBoxMaximumX:
                     s.box.max.x = WholeNumber(cell), s.box.valid = 1;
                     break;
                 case S::ColumnBoxMaximumY:
                     s.box.max.y = WholeNumber(cell), s.box.valid = 1;
                     break;
                 case S::ColumnPointX:
                     s.point.x = WholeNumber(cell);
                     break;
                 case S::ColumnPointY:
                     s.point.y = WholeNumber(cell);
                     break;
                 case S::ColumnRegenerationPeriod:
                     s.regenerationPeriod = number;
                     break;
                 case S::ColumnWeaponMaterial:
                     s.weaponMaterial = ParseWeaponMaterial(cell, row, column);
                     break;
                 case S::ColumnArmourMaterial:
                     s.armourMaterial = ParseArmorMaterial(cell, row, column);
                     break;
                 default: Report("In Soldier Profile: column out of bound at line %d\n", row); break;
                 }
             });
}

// Fills the mission table and then scans each new mission's file. Characters must be loaded before
// this, or every name in the required characters column is reported as unknown.
void TFProfileManager::ReadMissions(const std::string& path)
{
    TFCsvTable table;
    LoadTable(table, path);
    // Limits the scan at the end to the missions of this file; scanning one twice would append its
    // needed actions again.
    const size_t first = m_missions.size();
    ReadRows(table, 2, m_missions,
             [this](TFMissionProfile& m, i32 row, i32 column, const std::string& cell)
             {
                 // Turns a list cell into mission ids. The position -1, -1 goes into the message
                 // for a bad id, since the entries of a list have no column of their own.
                 auto idList = [this, &cell](std::vector<u32>& ids)
                 {
                     for (const std::string& token : ListTokens(cell))
                         ids.push_back(static_cast<u32>(ParseMissionId(token, -1, -1)));
                 };
                 const u32 number = ParseNumber(cell);
                 using M = TFMissionProfile;
                 switch (column)
                 {
                 case M::ColumnId:
                     m.id = static_cast<u32>(ParseMissionId(cell, row, column));
                     break;
                 case M::ColumnLevelName:
                     m.levelName = cell;
                     break;
                 case M::ColumnMissionName:
                     m.missionName = cell;
                     break;
                 case M::ColumnTitle:
                     m.title = cell;
                     break;
                 case M::ColumnType:
                     m.type = ParseMissionType(cell, row, column);
                     break;
                 case M::ColumnLocation:
                     m.location = ParseMissionLocation(cell, row, column);
                     break;
                 case M::ColumnHubFlag:
                     m.hubFlag = ParseYesNo(cell, row, column);
                     break;
                 case M::ColumnAgeLimit:
                     m.ageLimit = static_cast<u16>(number);
                     break;
                 case M::ColumnObligatory:
                     m.obligatory = ParseYesNo(cell, row, column);
                     break;
                 case M::ColumnValue9:
                     m.value9 = static_cast<u16>(number);
                     break;
                 case M::ColumnUnused10:
                     // The column is accepted and ignored; without this case each row would be
                     // reported as having a column out of bounds.
                     break;
                 case M::ColumnMoneyMinimum:
                     m.moneyMinimum = number;
                     break;
                 case M::ColumnMoneyMaximum:
                     m.moneyMaximum = number;
                     break;
                 case M::ColumnRequiredMissions:
                     idList(m.requiredMissions);
                     break;
                 case M::ColumnForbiddenMissions:
                     idList(m.forbiddenMissions);
                     break;
                 case M::ColumnGangMinimum:
                     m.gangMinimum = static_cast<u16>(number);
                     break;
                 case M::ColumnGangMaximum:
                     m.gangMaximum = static_cast<u16>(number);
                     break;
                 case M::ColumnOfferChance:
                     m.offerChance = static_cast<u16>(number);
                     break;
                 case M::ColumnPriority:
                     m.priority = static_cast<u16>(number);
                     break;
                 case M::ColumnRequiredCharacters:
                     // An unknown name is reported and left out, so the list never holds a null
                     // pointer, and the mission no longer asks for that character.
                     for (const std::string& token : ListTokens(cell))
                         if (TFCharacterProfile* character = FindMissionCharacter(token))
                             m.requiredCharacters.push_back(character);
                     break;
                 case M::ColumnAresRule:
                     m.aresRule = ParseYesNo(cell, row, column);
                     break;
                 case M::ColumnAresOnWin:
                     m.aresOnWin = static_cast<u8>(number);
                     break;
                 case M::ColumnAresOnLoss:
                     m.aresOnLoss = static_cast<u8>(number);
                     break;
                 case M::ColumnAresOnExpiry:
                     m.aresOnExpiry = static_cast<u8>(number);
                     break;
                 case M::ColumnRecruitsMinimum:
                     m.recruitsMinimum = static_cast<u16>(number);
                     break;
                 case M::ColumnRecruitsMaximum:
                     m.recruitsMaximum = static_cast<u16>(number);
                     break;
                 case M::ColumnBlazonTotal:
                     m.blazonTotal = static_cast<u16>(number);
                     break;
                 case M::ColumnBlazonOffset:
                     m.blazonOffset = static_cast<u16>(number);
                     break;
                 case M::ColumnBlazonPrice:
                     m.blazonPrice = static_cast<u16>(number);
                     break;
                 case M::ColumnValue39:
                     m.value39 = static_cast<u16>(number);
                     break;
                 case M::ColumnPeasantsPerBlazon:
                     m.peasantsPerBlazon = static_cast<u16>(number);
                     break;
                 case M::ColumnText41:
                 case M::ColumnText42:
                 case M::ColumnText43:
                     m.texts[column - M::ColumnText41] = cell;
                     break;
                 default:
                     // The flag columns form one adjacent run, tested by range here. The cases
                     // above are looked at first, so the run must not overlap any of them.
                     if (column >= M::ColumnFirstAresFlag &&
                         column < M::ColumnFirstAresFlag + M::kAresFlagCount)
                         m.aresFlags[column - M::ColumnFirstAresFlag] = ParseYesNo(cell, row, column);
                     else
                         Report("In Mission Profile: column out of bound at line %d\n", row);
                     break;
                 }
             });
    // Runs after all rows are in. The start slots and needed actions come from the mission file
    // and have no column in the table.
    for (size_t i = first; i < m_missions.size(); ++i)
        ScanMissionFile(*m_missions[i]);
}

void TFProfileManager::ReadCivilians(const std::string& path)
{
    TFCsvTable table;
    LoadTable(table, path);
    ReadRows(table, 1, m_civilians,
             [this](TFCivilianProfile& c, i32 row, i32 column, const std::string& cell)
             {
                 using C = TFCivilianProfile;
                 switch (column)
                 {
                 case C::ColumnSpriteScript:
                     c.spriteScript = cell;
                     break;
                 case C::ColumnSpriteProfile:
                     c.spriteProfile = cell;
                     break;
                 case C::ColumnThirdName:
                     c.thirdName = cell;
                     break;
                 case C::ColumnKind:
                     c.kind = ParseCivilianKind(cell, row, column);
                     break;
                 case C::ColumnAttitude:
                     c.attitude = ParseAttitude(cell, row, column);
                     break;
                 case C::ColumnVoice:
                     c.voice = ParseVoiceCode(cell);
                     break;
                 default:
                     Report("In Civilian Profile: column out of bound at line %d\n", row);
                     break;
                 }
             });
}

// --- Mission characters and files -----------------------------------------------------------------

TFCharacterProfile* TFProfileManager::FindMissionCharacter(const std::string& token)
{
    for (TFCharacterProfile* character : m_characters)
        if (SameWord(token, character->lookupName.c_str()))
            return character;
    Report("In mission profile : character not recognized (%s) defaulting to none\n", token.c_str());
    return nullptr;
}

// Gives -1 and a report for a character outside the table. SerializeMissions stores that as
// 0xFFFFFFFF, which no table reaches, so the entry is dropped when the cache is read back.
i32 TFProfileManager::GetMissionCharacterIndex(const TFCharacterProfile* record)
{
    i32 index = IndexOfCharacter(record);
    if (index < 0)
        Report("In mission profile : character not recognized (%s) defaulting to none\n",
               record ? record->lookupName.c_str() : "");
    return index;
}

// Reads pcSlotCount and neededActions from the mission's .tfm file, which nests a DUTY chunk, BOYZ
// chunks in it and SCOT chunks in those. If the name is not plain or the file does not open, the
// profile stays as it is.
void TFProfileManager::ScanMissionFile(TFMissionProfile& profile)
{
    // The name comes from a table or a cache and becomes part of a path, so it is checked before
    // any file is opened.
    if (!IsPlainMissionName(profile.missionName))
    {
        Report("In mission profile : mission name (%s) is not a plain file name, mission file not read\n",
               profile.missionName.c_str());
        return;
    }
    const std::string& levels = g_startupRecord.levelsFolder;
    const std::string path = (levels.empty() ? std::string("Data\\Levels") : levels) + "\\" + profile.missionName + ".tfm";
    VXFile file;
    if (file.Open(path, VXFILE_READ) != VXFILE_OK)
    {
        ReportError(0, __FILE__, __LINE__, "STRENGSTENS UNTERSAGT : Unable to open mission file !");
        return;
    }
    // Used when a chunk has the right name but another version. Its contents cannot be read with
    // this layout, so five slots are assumed.
    auto outOfDate = [&profile]
    {
        ReportError(0, __FILE__, __LINE__, "Warning: A mission in the missions list is not up to date.");
        profile.pcSlotCount = 5;
    };
    auto read = [&file](void* data, u32 bytes) { return file.Serialize(data, bytes) == VXFILE_OK; };

    OpenChunk(file, MakeChunkId("DUTY"), 2);
    // Goes on while a whole chunk header still fits, so a few stray bytes at the end are not taken
    // for a chunk.
    while (ChunkBytesLeft(file) >= sizeof(ChunkHeader))
    {
        // Tested by name first, so that chunks of other kinds are skipped quietly and only a BOYZ
        // chunk of the wrong version counts as out of date.
        if (PeekChunkId(file) != MakeChunkId("BOYZ"))
        {
            SkipChunk(file);
            continue;
        }
        if (!IsNextChunk(file, MakeChunkId("BOYZ"), 3))
        {
            outOfDate();
            SkipChunk(file);
            continue;
        }
        OpenChunk(file, MakeChunkId("BOYZ"), 3);
        u16 entries = 0;
        read(&entries, 2);
        // Two limits hold together: the stored count and the bytes left. A count that is too large
        // ends at the border of the chunk.
        for (u16 entry = 0; entry < entries && ChunkBytesLeft(file) >= sizeof(ChunkHeader); ++entry)
        {
            if (!IsNextChunk(file, MakeChunkId("SCOT"), 4))
            {
                // IsNextChunk also fails for a foreign chunk, so the name is looked at again: only
                // a SCOT chunk of another version sets the assumed slot count. Either kind uses up
                // one entry.
                if (PeekChunkId(file) == MakeChunkId("SCOT"))
                    outOfDate();
                SkipChunk(file);
                continue;
            }
            OpenChunk(file, MakeChunkId("SCOT"), 4);
            u16 slots = 0;
            // A slot takes at least 22 + 10 + 1 + 1 = 34 bytes, so with 340 bytes left no more
            // than 10 slots are believed.
            bool ok = read(&slots, 2) && slots <= ChunkBytesLeft(file) / kSlotRecordMinimumBytes;
            // Set before the slots are read, and kept even if one of them turns out cut short.
            // With several SCOT chunks the last one decides.
            if (ok)
                profile.pcSlotCount = slots;
            for (u16 slot = 0; ok && slot < slots; ++slot)
            {
                u8 skipped[22];
                u8 needs[10];
                u8 hasName = 0;
                // The 22 bytes are read only to move past them. The && chain stops at the first
                // failed read, so later fields are not taken from the wrong place.
                ok = read(skipped, sizeof(skipped)) && read(needs, sizeof(needs)) && read(&hasName, 1);
                for (size_t i = 0; ok && i < 10; ++i)
                    if (needs[i])
                        profile.neededActions.push_back(kNeedFlagActions[i]);
                if (ok && hasName)
                {
                    u16 length = 0;
                    // The length must be less than the bytes left, not equal, because the byte
                    // after the name still has to fit: with 10 bytes left a name of 9 passes and
                    // one of 10 does not.
                    ok = read(&length, 2) && length < ChunkBytesLeft(file);
                    // The name is not used afterwards; reading it moves the file on to the last
                    // byte. A refused length makes an empty string, so no memory is taken for it.
                    std::string name(ok ? length : 0, '\0');
                    ok = ok && (length == 0 || read(name.data(), length));
                }
                u8 last = 0;
                ok = ok && read(&last, 1);
            }
            if (!ok)
                Report("In mission profile : start slots of %s do not fit their chunk\n", profile.missionName.c_str());
            // Jumps to the end of the chunk whether its slots were read fully, partly or not at
            // all, so the next entry starts at the right place.
            AbandonChunk(file);
        }
        AbandonChunk(file);
    }
    // The chunks are left from the inside out, SCOT, BOYZ and DUTY, since AbandonChunk always
    // works on the innermost one.
    AbandonChunk(file);
}

// --- Cache blocks ------------------------------------------------------------------------------------

bool TFProfileManager::SerializeWeapons(VXFile& file)
{
    return SerializeBlock(file, m_weapons, kWeaponRecordBytes,
                          [](CacheFields& f, TFWeaponProfile& w)
                          {
                              f.Array(w.parameters)(w.flagA)(w.flagB)(w.parameter11)(w.parameter12);
                              for (TFWeaponThrust& t : w.thrusts)
                                  f(t.target).Array(t.value)(t.kind)(t.side).Array(t.angle)(t.value5)(t.value6)(
                                      t.value7);
                          });
}

bool TFProfileManager::SerializeShootWeapons(VXFile& file)
{
    // Shared by the normal and the long block, so that their layouts cannot drift apart.
    auto range = [](CacheFields& f, TFShootRange& r)
    {
        f(r.range);
        // The cache interleaves the three curves point by point.
        for (int point = 0; point < 6; ++point)
            f(r.curves[0][point])(r.curves[1][point])(r.curves[2][point]);
        f(r.value);
    };
    return SerializeBlock(file, m_shootWeapons, kShootWeaponRecordBytes,
                          [&range](CacheFields& f, TFShootWeaponProfile& w)
                          {
                              range(f, w.ranges[0]);
                              // Lies between the two blocks, in the same place as column 20 of the
                              // CSV table.
                              f(w.longRange);
                              range(f, w.ranges[1]);
                          });
}

bool TFProfileManager::SerializeCharacters(VXFile& file)
{
    bool ok = SerializeBlock(file, m_characters, kCharacterRecordBytes,
                             [](CacheFields& f, TFCharacterProfile& c)
                             {
                                 // The names come first and the fixed fields after them, in an
                                 // order that differs from the struct's only where this chain says
                                 // so; reading and writing both follow it.
                                 f.Text(c.typeName).Text(c.lookupName).Text(c.replacementProfile);
                                 f(c.replacementGiven)(c.hero)(c.skill1Level)(c.skill0Level)(c.value6);
                                 f(c.voice)(c.handToHandWeapon)(c.shootWeapon);
                                 // Each action is followed by its count, as in the table, and not
                                 // all actions before all counts.
                                 for (int i = 0; i < 3; ++i)
                                     f(c.actions[i])(c.actionCounts[i]);
                                 f.Array(c.abilities)(c.offsetIndex).Box(c.box).Point(c.point);
                                 f(c.regenerationPeriod)(c.weaponMaterial)(c.armourMaterial)(c.value30)(c.value31);
                             });
    // Index and weight are not in the cache, so they are derived from the position, by the same
    // formula as in ReadCharacters. When writing, this sets them again from the order being
    // stored.
    for (size_t n = 0; n < m_characters.size(); ++n)
    {
        m_characters[n]->index = static_cast<u32>(n);
        m_characters[n]->orderWeight = static_cast<u16>(10 - n);
    }
    return ok;
}

bool TFProfileManager::SerializeSoldiers(VXFile& file)
{
    return SerializeBlock(file, m_soldiers, kSoldierRecordBytes,
                          [](CacheFields& f, TFSoldierProfile& s)
                          {
                              f.Text(s.spriteScript).Text(s.spriteProfile).Text(s.thirdName);
                              f.Array(s.values3To7)(s.flag8)(s.skill1Level)(s.skill0Level)(s.value11);
                              // The six yes/no columns travel as the one flags byte they were
                              // packed into by ReadSoldiers.
                              f(s.rank)(s.voice)(s.value14)(s.flags)(s.value20)(s.value21)(s.value22)(s.value23);
                              f(s.handToHandWeapon)(s.shootWeapon)(s.offsetIndex).Box(s.box).Point(s.point);
                              f(s.regenerationPeriod)(s.weaponMaterial)(s.armourMaterial);
                          });
}

bool TFProfileManager::SerializeMissions(VXFile& file)
{
    // Taken once for the whole table, because the record lambda gets a CacheFields, which does not
    // tell the direction.
    const bool reading = file.IsReading();
    bool ok = SerializeBlock(
        file, m_missions, kMissionRecordBytes,
        [this, reading](CacheFields& f, TFMissionProfile& m)
        {
            f(m.id).Text(m.levelName).Text(m.missionName).Text(m.title)(m.type)(m.location)(m.hubFlag);
            f(m.ageLimit)(m.obligatory)(m.value9)(m.moneyMinimum)(m.moneyMaximum);
            f.List(m.requiredMissions).List(m.forbiddenMissions);
            f(m.gangMinimum)(m.gangMaximum)(m.offerChance)(m.priority);
            // Pointers mean nothing in a file, so the required characters travel as indexes into
            // the character table. This local list is filled before writing and emptied into
            // pointers after reading.
            std::vector<u32> characters;
            if (!reading)
                for (const TFCharacterProfile* character : m.requiredCharacters)
                    characters.push_back(static_cast<u32>(GetMissionCharacterIndex(character)));
            f.List(characters);
            // After a failed read the list may hold partial data, so no pointers are made from it.
            if (reading && f.Ok())
            {
                m.requiredCharacters.clear();
                for (u32 index : characters)
                {
                    // Needs the character block to have been read already. An index outside the
                    // table is reported and left out, and the record still counts as read.
                    if (index < m_characters.size())
                        m.requiredCharacters.push_back(m_characters[index]);
                    else
                        Report("In mission profile : cached character index %u is outside the character table\n",
                               index);
                }
            }
            // The tenth ARES flag has no place in the cache: it reads back clear.
            f(m.aresRule);
            for (int i = 0; i < 9; ++i)
                f(m.aresFlags[i]);
            f(m.aresOnWin)(m.aresOnLoss)(m.aresOnExpiry)(m.recruitsMinimum)(m.recruitsMaximum)(m.blazonTotal);
            f(m.blazonOffset)(m.blazonPrice)(m.value39)(m.peasantsPerBlazon);
            f.Text(m.texts[0]).Text(m.texts[1]).Text(m.texts[2]);
        });
    // Slot counts and needed actions are not in the cache, so they come from the mission files
    // again. Missions of type 5, "pseudo", and the one with this name are passed over. Nothing is
    // scanned after a failure, as the tables are then rebuilt.
    if (reading && ok)
        for (TFMissionProfile* mission : m_missions)
            if (mission->type != 5 && mission->missionName != "Impossible_mission")
                ScanMissionFile(*mission);
    return ok;
}

// The simplest block, three texts and three fixed fields, and the last one in the cache: ReadCache
// expects the file to end exactly behind it.
bool TFProfileManager::SerializeCivilians(VXFile& file)
{
    return SerializeBlock(file, m_civilians, kCivilianRecordBytes,
                          [](CacheFields& f, TFCivilianProfile& c)
                          {
                              f.Text(c.spriteScript).Text(c.spriteProfile).Text(c.thirdName);
                              f(c.kind)(c.attitude)(c.voice);
                          });
}
