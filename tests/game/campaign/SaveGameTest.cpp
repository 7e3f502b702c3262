// Savegame entries and the savegame list: the header's bytes and its refusals, the fixed names,
// copies that lose nothing, the quick-save and "Continue" rules, and the list's stored record.

#include "TempDir.h"
#include "VXLibNG/VXFile.h"
#include "game/campaign/TFFileReplace.h"
#include "game/campaign/TFSaveGame.h"
#include "game/campaign/TFSaveGameManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace
{

// A list whose files lie in a folder given by the test, so that names, copies and deletions work
// on real files there.
class FolderList : public TFSaveGameManager
{
public:
    explicit FolderList(std::string folder) : m_folder(std::move(folder)) {}
    std::string GetFolder() const override { return m_folder; }

private:
    std::string m_folder;
};

// Appends each word as its four bytes in memory order, the form in which the header tests expect
// them in a file. Words({48, 17}) gives 8 bytes.
std::string Words(std::initializer_list<u32> words)
{
    std::string bytes;
    for (u32 w : words)
        bytes.append(reinterpret_cast<const char*>(&w), 4);
    return bytes;
}

class SaveGameTest : public ::testing::Test
{
protected:
    std::string Path(const std::string& name) const { return dir / name; }
    // Sets a file's time explicitly, because two files written one after the other may get the
    // same time and then have no order.
    void SetFileTime(const std::string& name, int secondsAgo) const
    {
        std::filesystem::last_write_time(Path(name),
                                         std::filesystem::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
    }

    // The folder is declared before the list because members are built in declaration order and
    // the list takes its path from it.
    TempDir dir;
    FolderList list{dir.Path()};
};

TEST_F(SaveGameTest, HeaderIsWrittenAsTheFileShowsIt)
{
    VXFile file;
    ASSERT_EQ(file.Open(Path("Savegame_000"), VXFILE_WRITE), VXFILE_OK);
    TFSaveGameHeader header;
    header.missionId = 17;
    ASSERT_TRUE(TFSaveGame::SerializeHeader(file, header));
    // The file is closed before its bytes are read back, so that everything written has reached
    // the disc.
    EXPECT_EQ(file.Close(), VXFILE_OK);
    const std::string bytes = TempDir::Read(Path("Savegame_000"));
    EXPECT_EQ(bytes.substr(0, 4), "GSFT");
    // The comparison runs from byte 4 to the end of the file, so it also shows that nothing
    // follows the archive version: the header is 16 bytes long.
    EXPECT_EQ(bytes.substr(4), Words({48, 17, TFSaveGame::kArchiveVersion}));
}

TEST_F(SaveGameTest, HeadersFromNoKnownGameAreRefused)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool accepted;
        // The version the file object reports after the read, on refusal too. The table expects 48
        // even after a wrong magic, so the words behind it are still read. A cut in the mission
        // leaves the current version, and a cut just before the archive version leaves 0.
        u32 archiveVersion;
    };
    const u32 magic = TFSaveGameHeader::kMagic;
    const u32 current = TFSaveGame::kArchiveVersion;
    // Only the archive version may vary: 38 and the one before the current are taken, one above
    // the current is refused. The second word must be 48, as 47 and 49 show. The cut mission is
    // appended with an explicit length of 2, because its second byte is a zero that would
    // otherwise end the string.
    const Case cases[] = {
        {"current", Words({magic, 48, 5, current}), true, current},
        {"the archive before", Words({magic, 48, 5, current - 1}), true, current - 1},
        {"old archive", Words({magic, 48, 5, 38}), true, 38},
        {"wrong magic", Words({0x12345678, 48, 5, 48}), false, 48},
        {"wrong magic, other version", Words({0x12345678, 47, 5, 48}), false, 48},
        {"other version", Words({magic, 49, 5, 48}), false, 48},
        {"archive from a later game", Words({magic, 48, 5, current + 1}), false, current + 1},
        {"cut in the mission", Words({magic, 48}).append("\x05\x00", 2), false, current},
        {"cut before the archive version", Words({magic, 48, 5}), false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        dir.Write("h", c.bytes);
        VXFile file;
        ASSERT_EQ(file.Open(Path("h"), VXFILE_READ), VXFILE_OK);
        TFSaveGameHeader header;
        EXPECT_EQ(TFSaveGame::SerializeHeader(file, header), c.accepted);
        EXPECT_EQ(file.GetVersion(), c.archiveVersion);
    }
}

TEST_F(SaveGameTest, FixedNamesAreExact)
{
    struct Case
    {
        const char* name;
        bool special, isContinue, isRestart, homeCamp, valid;
    };
    // Names are compared with case, so "continue" is neither special nor valid. Numbered names
    // pass with three or four digits but not with two. Names containing path parts are refused,
    // since a name becomes a file name in the list's folder.
    const Case cases[] = {
        {"Continue", true, true, false, false, true},     {"continue", false, false, false, false, false},
        {"Restart", true, false, true, false, true},      {"QuickSave", true, false, false, false, true},
        {"ExQuickSave", true, false, false, false, true}, {"Wendmoor", true, false, false, true, true},
        {"Savegame_007", false, false, false, false, true}, {"Savegame_1234", false, false, false, false, true},
        {"Savegame_07", false, false, false, false, false}, {"Savegame_..\\x", false, false, false, false, false},
        {"..\\Profiles", false, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // An entry can be built with a name that is not valid. The check is a separate static call
        // that the owner of the name has to make.
        const TFSaveGame entry(&list, c.name, u"t");
        EXPECT_EQ(entry.IsSpecial(), c.special);
        EXPECT_EQ(entry.IsContinue(), c.isContinue);
        EXPECT_EQ(entry.IsRestart(), c.isRestart);
        EXPECT_EQ(entry.IsHomeCamp(), c.homeCamp);
        EXPECT_EQ(TFSaveGame::IsValidName(c.name), c.valid);
    }
}

TEST_F(SaveGameTest, RefreshReadsTimeAndMissionAndOrdersEntries)
{
    // No file stands behind this entry, so the refresh leaves mission -1 and year 0, the marks of
    // an entry without a savegame.
    TFSaveGame never(&list, "Savegame_000", u"a");
    never.RefreshInfo();
    EXPECT_EQ(never.GetMissionId(), -1);
    EXPECT_EQ(never.GetTime().year, 0);

    dir.Write("Savegame_001", Words({TFSaveGameHeader::kMagic, 48, 23, 48}));
    dir.Write("Savegame_002", Words({TFSaveGameHeader::kMagic, 48, 24, 48}));
    // The times run in the order of the names: 001 is 100 seconds old and 002 only 10.
    SetFileTime("Savegame_001", 100);
    SetFileTime("Savegame_002", 10);
    TFSaveGame older(&list, "Savegame_001", u"b"), newer(&list, "Savegame_002", u"c");
    older.RefreshInfo();
    newer.RefreshInfo();
    EXPECT_EQ(older.GetMissionId(), 23);
    EXPECT_TRUE(newer.IsNewerThan(older));
    EXPECT_FALSE(older.IsNewerThan(newer));
    // An entry with a file counts as newer than one without.
    EXPECT_TRUE(older.IsNewerThan(never));
    // The comparison is strict, an entry is not newer than itself, as a sort by it would require.
    EXPECT_FALSE(newer.IsNewerThan(newer));
}

TEST_F(SaveGameTest, CopyKeepsTheTitleAndAFailedCopyLeavesTheOldFiles)
{
    dir.Write("Savegame_000", Words({TFSaveGameHeader::kMagic, 48, 3, 48}));
    dir.Write("Savegame_000_t", "picture");
    dir.Write("Continue", Words({TFSaveGameHeader::kMagic, 48, 9, 48}));
    dir.Write("Continue_t", "old picture");
    // The target has a title, a file with mission 9 and a picture of its own, so the checks can
    // tell what the copy replaces from what it keeps.
    TFSaveGame source(&list, "Savegame_000", u"source"), target(&list, "Continue", u"kept");
    ASSERT_TRUE(target.CopyFrom(source));
    EXPECT_EQ(target.GetTitle(), u"kept");
    // The mission is the 3 of the copied file and no longer 9, without a call to RefreshInfo by
    // the test.
    EXPECT_EQ(target.GetMissionId(), 3);
    EXPECT_EQ(TempDir::Read(Path("Continue_t")), "picture");

    // A full disc: the temporary file cannot be closed, so the copy is refused whole, its
    // picture too.
    dir.Write("Savegame_000", Words({TFSaveGameHeader::kMagic, 48, 4, 48}));
    dir.Write("Savegame_000_t", "new picture");
    // Writes to /dev/full fail for want of space. The link bears the name of the temporary file
    // that the copy writes before it replaces "Continue", so the failure comes before the old file
    // is touched.
    std::filesystem::create_symlink("/dev/full", Path("Continue.tmp"));
    const std::string before = TempDir::Read(Path("Continue"));
    EXPECT_FALSE(target.CopyFrom(source));
    EXPECT_EQ(TempDir::Read(Path("Continue")), before);
    EXPECT_EQ(TempDir::Read(Path("Continue_t")), "picture");
    // The source now holds mission 4. An entry that still says 3 shows that the refused copy did
    // not change the object either.
    EXPECT_EQ(target.GetMissionId(), 3);
    // This removes the link and not the device behind it. The next copy needs the temporary name
    // to be free.
    std::filesystem::remove(Path("Continue.tmp"));

    // A savegame without its picture leaves none, not the picture of the game it replaced.
    std::filesystem::remove(Path("Savegame_000_t"));
    ASSERT_TRUE(target.CopyFrom(source));
    EXPECT_EQ(target.GetMissionId(), 4);
    EXPECT_FALSE(std::filesystem::exists(Path("Continue_t")));
}

// A quick save onto a full disc: no "ExQuickSave" is listed, and no picture of one is left.
TEST_F(SaveGameTest, AFullDiscLeavesNoPreviousQuickSavePicture)
{
    // The first call makes the "QuickSave" entry. The file and picture are then written by hand,
    // as a save would leave them, so the second call has something to keep.
    list.PrepareQuickSave();
    dir.Write("QuickSave", Words({TFSaveGameHeader::kMagic, 48, 1, 48}));
    dir.Write("QuickSave_t", "p1");
    std::filesystem::create_symlink("/dev/full", Path("ExQuickSave.tmp"));
    // This call has to copy "QuickSave" to "ExQuickSave" and fails at the temporary file. It still
    // returns, and the entry, file and picture of the copy must all be absent.
    list.PrepareQuickSave();
    EXPECT_EQ(list.FindSaveGame("ExQuickSave"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(Path("ExQuickSave")));
    EXPECT_FALSE(std::filesystem::exists(Path("ExQuickSave_t")));
}

TEST_F(SaveGameTest, GeneratedNamesNeverRepeat)
{
    // Asking for a name already uses up its number, although no entry is made: the entry created
    // next gets 001.
    EXPECT_EQ(list.MakeNewName(), "Savegame_000");
    // CreateSaveGame returns the entry's index in the list, which GetSaveGameAt and
    // DeleteSaveGameAt take.
    const u32 first = list.CreateSaveGame(u"one");
    EXPECT_EQ(list.GetSaveGameAt(first)->GetName(), "Savegame_001");
    dir.Write("Savegame_001", "x");
    dir.Write("Savegame_001_t", "x");
    // Deleting an entry removes its savegame and its picture from the disc as well.
    list.DeleteSaveGameAt(first);
    EXPECT_FALSE(std::filesystem::exists(Path("Savegame_001")));
    EXPECT_FALSE(std::filesystem::exists(Path("Savegame_001_t")));
    // A file the stored list does not know still holds its number.
    dir.Write("Savegame_002", "x");
    // After 001 the next number would be 002, but a file of that name exists, so it is skipped.
    // The freed 001 is not given out again.
    EXPECT_EQ(list.MakeNewName(), "Savegame_003");
}

TEST_F(SaveGameTest, AddingAnExistingNameOnlyRetitles)
{
    TFSaveGame* first = list.AddSaveGame(u"first", "Savegame_004");
    TFSaveGame* again = list.AddSaveGame(u"second", "Savegame_004");
    // The second call returns the same object with its new title, so a pointer a caller holds
    // stays the entry of that name.
    EXPECT_EQ(first, again);
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(first->GetTitle(), u"second");
    EXPECT_EQ(list.FindSaveGame("Savegame_005"), nullptr);
    EXPECT_EQ(list.FindSaveGame("Savegame_004"), first);
}

TEST_F(SaveGameTest, QuickSavesKeepThePreviousOneAndContinueFollowsSaves)
{
    TFSaveGame& quick = list.PrepareQuickSave();
    EXPECT_EQ(quick.GetName(), "QuickSave");
    EXPECT_EQ(list.GetCount(), 1u);
    dir.Write("QuickSave", Words({TFSaveGameHeader::kMagic, 48, 1, 48}));
    dir.Write("QuickSave_t", "p1");

    TFSaveGame& second = list.PrepareQuickSave();
    // The entry is reused and its address still holds after "ExQuickSave" has joined the list, so
    // the reference taken earlier remains usable.
    EXPECT_EQ(&second, &quick);
    TFSaveGame* previous = list.FindSaveGame("ExQuickSave");
    ASSERT_NE(previous, nullptr);
    // The picture of the earlier quick save is now the previous one's, so the next save can
    // overwrite "QuickSave_t" without losing it.
    EXPECT_EQ(TempDir::Read(Path("ExQuickSave_t")), "p1");

    // "QuickSave" still has its file after the preparation, with mission 1, and it is this file
    // that "Continue" receives.
    EXPECT_TRUE(list.KeepContinue(quick));
    TFSaveGame* kept = list.FindSaveGame("Continue");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetMissionId(), 1);
    // Saving "Continue" itself, or "Restart", copies nothing.
    dir.Write("Continue", "changed");
    // Having nothing to copy counts as success. The file holds text that is no header, so a later
    // copy over it would show.
    EXPECT_TRUE(list.KeepContinue(*kept));
    TFSaveGame* restart = list.AddSaveGame(u"r", "Restart");
    dir.Write("Restart", "restart bytes");
    EXPECT_TRUE(list.KeepContinue(*restart));
    EXPECT_EQ(TempDir::Read(Path("Continue")), "changed");
}

TEST_F(SaveGameTest, ListRecordRoundTripsAndRefusesWhatItCannotHold)
{
    // The created entry takes number 0, which is why the counter read back below is 1. "QuickSave"
    // has a fixed name and uses no number.
    list.CreateSaveGame(u"day one");
    list.AddSaveGame(u"quick", "QuickSave");
    {
        // The inner scope ends the file object's life before the test reads the bytes from the
        // disc.
        VXFile file;
        ASSERT_EQ(file.Open(Path("list"), VXFILE_WRITE), VXFILE_OK);
        ASSERT_TRUE(list.Serialize(file));
    }
    const std::string stored = TempDir::Read(Path("list"));
    FolderList read{dir.Path()};
    {
        VXFile file;
        ASSERT_EQ(file.Open(Path("list"), VXFILE_READ), VXFILE_OK);
        ASSERT_TRUE(read.Serialize(file));
    }
    ASSERT_EQ(read.GetCount(), 2u);
    EXPECT_EQ(read.GetNextNumber(), 1u);
    EXPECT_EQ(read.GetSaveGameAt(0)->GetTitle(), u"day one");
    EXPECT_EQ(read.GetSaveGameAt(1)->GetName(), "QuickSave");

    // The count sits after the signature and the counter.
    std::string huge = stored;
    // The signature and the counter take 20 bytes, so bytes 20 to 23 are the count. It now claims
    // 0xFFFFFFFF entries in a file that holds two.
    std::memcpy(huge.data() + 20, "\xFF\xFF\xFF\xFF", 4);
    std::string foreign = stored;
    const size_t at = foreign.find("QuickSave");
    // The replacement is nine characters long like "QuickSave", so lengths and offsets in the
    // record stay right and only the name itself can be the reason for the refusal.
    foreign.replace(at, 9, "..\\..\\etc");
    // The first 20 bytes followed by a count of zero: a list with no entries is a good record, not
    // an error.
    const std::string empty = stored.substr(0, 20) + Words({0});
    struct Case
    {
        const char* what;
        std::string bytes;
        bool accepted;
        // A refused record leaves the list empty, even when the cut lies in the last entry and the
        // one before it could be read.
        u32 count;
    };
    const Case cases[] = {
        {"count 0xFFFFFFFF", huge, false, 0},
        {"a name that is no savegame", foreign, false, 0},
        {"cut inside an entry", stored.substr(0, stored.size() - 3), false, 0},
        {"empty list", empty, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        dir.Write("bad", c.bytes);
        // Each case reads into a fresh list, so the count cannot come from the case before.
        FolderList target{dir.Path()};
        VXFile file;
        ASSERT_EQ(file.Open(Path("bad"), VXFILE_READ), VXFILE_OK);
        EXPECT_EQ(target.Serialize(file), c.accepted);
        EXPECT_EQ(target.GetCount(), c.count);
    }
}

} // namespace
