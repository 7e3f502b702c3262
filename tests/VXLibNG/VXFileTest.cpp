/*
 * Exercises VXFile on real files, mostly in a temporary folder: finding, reading, writing,
 * seeking, mapping and file times. Serialize moves bytes in the direction set by the mode given to
 * Open, and failures come back as negative codes with a matching error text. The search folders
 * and the not-found callback are static and shared by all VXFile objects, so tests that change
 * them put them back.
 */
#include "VXLibNG/VXFile.h"

#include "ScopedSearchPaths.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace
{

int g_callbackCalls = 0;
// Asks for another try on the first call and gives up on the second. The counter has to be set to
// 0 before each use.
int RetryOnce(std::string&)
{
    return ++g_callbackCalls == 1 ? 1 : 0;
}

} // namespace

TEST(VXFile, FindsFilesInSearchFoldersAndResolvesTheirPath)
{
    TempDir dir;
    ScopedSearchPaths restore;
    dir.Write("first/other.txt", "o");
    dir.Write("second/only-here.txt", "hello");
    static_cast<void>(VXFile::AddSearchPath(dir / "first"));  // one listed already is as good
    static_cast<void>(VXFile::AddSearchPath(dir / "second")); // one listed already is as good

    VXFile file;
    // The first folder lacks the file, so the bare name is found only if the search goes on to the
    // second.
    ASSERT_EQ(file.Open("only-here.txt", VXFILE_READ), 0);
    EXPECT_EQ(file.GetSize(), 5u);
    char bytes[5];
    EXPECT_EQ(file.Serialize(bytes, 5), 0);
    EXPECT_EQ(std::string(bytes, 5), "hello");

    std::string name = "only-here.txt";
    EXPECT_EQ(VXFile::ResolvePath(name, 0), 0);
    // The name is replaced in place by folder, backslash and file name. When nothing is found it
    // stays as it was, so callers can still report it.
    EXPECT_EQ(name, (dir / "second") + "\\only-here.txt");
    std::string missing = "nowhere.txt";
    EXPECT_EQ(VXFile::ResolvePath(missing, 0), -1);
    EXPECT_EQ(missing, "nowhere.txt");
}

// Folders are compared with case, so the upper-case spelling counts as a new entry. The test
// creates neither folder.
TEST(VXFile, AddSearchPathRefusesExactDuplicatesOnly)
{
    ScopedSearchPaths restore;
    EXPECT_EQ(VXFile::AddSearchPath("/tmp/tf-dup-folder"), 0);
    EXPECT_EQ(VXFile::AddSearchPath("/tmp/tf-dup-folder"), -10);
    EXPECT_EQ(VXFile::AddSearchPath("/tmp/TF-DUP-FOLDER"), 0);
}

TEST(VXFile, MissingFileAsksTheCallbackUntilItDeclines)
{
    g_callbackCalls = 0;
    VXFile::SetFileNotFoundCallback(RetryOnce);
    VXFile file;
    EXPECT_EQ(file.Open("/nonexistent/tf-missing.bin", VXFILE_READ), -1);
    // One call that asks for a retry, then one that declines after the retry fails too.
    EXPECT_EQ(g_callbackCalls, 2);
    EXPECT_EQ(file.GetLastErrorText(), "file not found");

    g_callbackCalls = 0;
    EXPECT_EQ(file.Open("/nonexistent/folder/out.bin", VXFILE_WRITE), -1);
    // A file that cannot be created for writing fails at once; the callback is not consulted.
    EXPECT_EQ(g_callbackCalls, 0);
    // The callback is static and would otherwise still be called for missing files in later tests.
    VXFile::SetFileNotFoundCallback(nullptr);
}

TEST(VXFile, ReadLineSplitsCrLfAndReportsTheLastLine)
{
    TempDir dir;
    std::string path = dir.Write("lines.txt", "a\r\nb\r\nc");
    VXFile file;
    ASSERT_EQ(file.Open(path, VXFILE_READ), 0);
    std::string line;
    EXPECT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, "a");
    EXPECT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, "b");
    // False means that no line end followed, not that nothing was read: the line still holds "c".
    // A loop that stops on false has to handle that last line.
    EXPECT_FALSE(file.ReadLine(line));
    EXPECT_EQ(line, "c");
}

TEST(VXFile, ShortReadFailsAndKeepsThePosition)
{
    TempDir dir;
    std::string path = dir.Write("short.bin", "abcdefgh");
    VXFile file;
    ASSERT_EQ(file.Open(path, VXFILE_READ), 0);
    char buffer[10];
    ASSERT_EQ(file.Serialize(buffer, 4), 0);
    // Only 4 of the 10 bytes are left. The call fails as a whole and the position goes back to 4,
    // so the same bytes can be read again.
    EXPECT_EQ(file.Serialize(buffer, 10), -5);
    EXPECT_EQ(file.GetLastErrorText(), "read error");
    EXPECT_EQ(file.GetPosition(), 4u);
    EXPECT_EQ(file.Serialize(buffer, 4), 0);
    EXPECT_EQ(std::string(buffer, 4), "efgh");
}

TEST(VXFile, SerializeWritesAndReadsBackWithSizes)
{
    TempDir dir;
    std::string path = dir / "archive.bin";
    u32 value = 0x12345678;
    {
        // There is no Close here: the destructor at the end of this block has to write the bytes,
        // or the reader below would not find 4 of them.
        VXFile out;
        ASSERT_EQ(out.Open(path, VXFILE_WRITE), 0);
        EXPECT_EQ(out.GetSize(), 0u);
        EXPECT_EQ(out.Serialize(&value, 4), 0);
        EXPECT_EQ(out.GetPosition(), 4u);
    }
    VXFile in;
    ASSERT_EQ(in.Open(path, VXFILE_READ), 0);
    EXPECT_TRUE(in.IsReading());
    EXPECT_EQ(in.GetSize(), 4u);
    u32 back = 0;
    EXPECT_EQ(in.Serialize(&back, 4), 0);
    EXPECT_EQ(back, value);
    EXPECT_EQ(in.Seek(1, 0), 0);
    EXPECT_EQ(in.GetPosition(), 1u);
}

// Written bytes wait in memory for one write at the end: a seek back, a rewrite and Tell must
// still see the file as stdio would, and a file read whole must seek and stop like a stream.
TEST(VXFile, GatheredWritesSeekAndTellLikeTheStream)
{
    TempDir dir;
    std::string path = dir / "patched.bin";
    {
        VXFile out;
        ASSERT_EQ(out.Open(path, VXFILE_WRITE), 0);
        char head[] = "abcdef";
        ASSERT_EQ(out.Serialize(head, 6), 0);
        EXPECT_EQ(out.Tell(), 6u);
        // The second argument picks the origin: 0 the start, 1 the current position, 2 the end.
        // Writing "XY" at 1 turns "abcdef" into "aXYdef" and leaves the position at 3; the "X"
        // added at the end makes 7 bytes.
        ASSERT_EQ(out.Seek(1, 0), 0);
        char patch[] = "XY";
        ASSERT_EQ(out.Serialize(patch, 2), 0);
        EXPECT_EQ(out.Tell(), 3u);
        ASSERT_EQ(out.Seek(0, 2), 0);
        ASSERT_EQ(out.Serialize(patch, 1), 0);
        EXPECT_EQ(out.Close(), VXFILE_OK);
    }
    VXFile in;
    ASSERT_EQ(in.Open(path, VXFILE_READ), 0);
    EXPECT_EQ(in.GetSize(), 7u);
    char all[7];
    ASSERT_EQ(in.Serialize(all, 7), 0);
    EXPECT_EQ(std::string(all, 7), "aXYdefX");
    EXPECT_EQ(in.Seek(-3, 1), 0);
    EXPECT_EQ(in.Tell(), 4u);
    // From 4 this would lead to -1, before the start, and is refused.
    EXPECT_EQ(in.Seek(-5, 1), VXFILE_SEEK_ERROR);
    // Seeking past the end is allowed: 7 + 3 gives 10. Only the read there fails, and the position
    // stays at 10.
    EXPECT_EQ(in.Seek(3, 2), 0);
    EXPECT_EQ(in.Serialize(all, 1), VXFILE_READ_ERROR);
    EXPECT_EQ(in.GetPosition(), 10u);
}

// On Linux /dev/full can be opened but refuses written data as if the disk were full. Serialize
// only buffers, so the error first shows in Close, whose result callers need to check.
TEST(VXFile, CloseReportsBytesThatCouldNotBeWritten)
{
    TempDir dir;
    struct Case
    {
        std::string path;
        i32 result;
    } cases[] = {{dir / "archive.bin", VXFILE_OK}, {"/dev/full", VXFILE_WRITE_ERROR}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        VXFile file;
        ASSERT_EQ(file.Open(c.path, VXFILE_WRITE), VXFILE_OK);
        u32 value = 0x12345678;
        EXPECT_EQ(file.Serialize(&value, 4), VXFILE_OK); // still in the stream's buffer
        EXPECT_EQ(file.Close(), c.result);
        EXPECT_EQ(file.GetLastError(), c.result);
        // The file counts as closed even after a failed write, so a second Close has nothing to do
        // and succeeds.
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(file.Close(), VXFILE_OK);
    }
}

TEST(VXFile, OperationsWithoutAnOpenFileFail)
{
    VXFile file;
    char c;
    EXPECT_EQ(file.Serialize(&c, 1), -4);
    EXPECT_EQ(file.Seek(0, 0), -4);
    EXPECT_EQ(file.GetLastErrorText(), "no file actually opened");
    EXPECT_EQ(file.Open("x", 3), -1);
}

TEST(VXFile, MapsAWholeFile)
{
    TempDir dir;
    std::string path = dir.Write("bank.bin", "0123456789");
    VXFile file;
    const char* view = static_cast<const char*>(file.MapFile(path, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(file.GetMappedSize(), 10u);
    // The mapped bytes have no terminating zero, so the length has to be given.
    EXPECT_EQ(std::string(view, 10), "0123456789");
    EXPECT_EQ(file.MapFile(dir / "absent.bin", 0), nullptr);
}

TEST(VXFile, ExistsSeesFoldersAndWildcards)
{
    TempDir dir;
    dir.Write("Savegames/Savegame_000", "x");
    EXPECT_TRUE(VXFile::Exists(dir / "Savegames"));
    // A wildcard in the last part of the path matches if at least one entry fits.
    EXPECT_TRUE(VXFile::Exists(dir / "Savegames/Savegame_*"));
    EXPECT_FALSE(VXFile::Exists(dir / "Savegames/Profile*"));
    EXPECT_TRUE(VXFile::CreateDirectory(dir / "New"));
    EXPECT_TRUE(VXFile::DeleteFile(dir / "Savegames/Savegame_000"));
    // The file is already gone, so deleting it again reports failure.
    EXPECT_FALSE(VXFile::DeleteFile(dir / "Savegames/Savegame_000"));
}

TEST(VXFile, AppendGoesToTheEndAndOpeningReadsTheThreeTimes)
{
    TempDir dir;
    const std::string path = dir.Write("log.txt", "first\n");
    // 2001-02-03 04:05:06 UTC for the last access, a day later for the last write.
    const timespec times[2] = {{981173106, 0}, {981259506, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    // File times count 100-nanosecond ticks from 1601: ten million a second, with kEpoch as the
    // distance to 1970.
    constexpr u64 kTicks = 10000000ULL, kEpoch = 116444736000000000ULL;

    VXFile file;
    ASSERT_EQ(file.Open(path, VXFILE_APPEND), 0);
    EXPECT_EQ(file.GetTimes().lastAccess, kEpoch + 981173106ULL * kTicks);
    EXPECT_EQ(file.GetTimes().lastWrite, kEpoch + 981259506ULL * kTicks);
    // utimensat cannot set the creation time, so only a lower bound is checked.
    EXPECT_GT(file.GetTimes().creation, kEpoch);
    platform::SystemTime written;
    ASSERT_TRUE(file.GetLastWriteTime(written));
    EXPECT_EQ(written.year, 2001);
    EXPECT_EQ(written.month, 2);
    // The two times lie 86400 seconds apart, so day 4 proves that this is the last write and not
    // the last access, which was on day 3.
    EXPECT_EQ(written.day, 4);
    EXPECT_EQ(file.GetSize(), 6u);
    char more[] = "second\n";
    ASSERT_EQ(file.Serialize(more, 7), 0);
    EXPECT_EQ(file.Close(), VXFILE_OK);
    EXPECT_EQ(TempDir::Read(path), "first\nsecond\n");

    // A file about to be emptied still gives the times it had.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    // Opening for writing empties the file and thereby changes its last write time, so the old
    // times have to be read before that happens.
    ASSERT_EQ(file.Open(path, VXFILE_WRITE), 0);
    EXPECT_EQ(file.GetTimes().lastWrite, kEpoch + 981259506ULL * kTicks);
    EXPECT_EQ(file.Close(), VXFILE_OK);
    EXPECT_EQ(TempDir::Read(path), "");
}
