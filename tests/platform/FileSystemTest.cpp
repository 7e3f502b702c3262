/*
 * Checks how the file layer turns foreign path spellings into real ones, which names it keeps
 * inside a folder, how it matches wildcards and splits file times, and how mapped files report
 * failures. The path tests build a small tree in a temporary folder, ask for it with other case or
 * separators, and compare with the spelling on disk. The temporary folder's own path is passed
 * with its true case, so the differences lie below it.
 */
#include "platform/FileSystem.h"
#include "platform/MappedFile.h"

#include "TempDir.h"

#include <gtest/gtest.h>

using platform::FileSystem;

TEST(FileSystem, ResolvesBackslashPathsIgnoringCase)
{
    TempDir dir;
    dir.Write("Data/Configuration/Release.LOG", "x");
    EXPECT_EQ(FileSystem::ToNative(dir.Path() + "\\data\\CONFIGURATION\\release.log"),
              dir.Path() + "/Data/Configuration/Release.LOG");
    EXPECT_TRUE(FileSystem::Exists(dir.Path() + "\\DATA\\configuration\\RELEASE.log"));
}

TEST(FileSystem, KeepsUnmatchedTailForNewFiles)
{
    TempDir dir;
    dir.Write("Data/a.txt", "x");
    // Data exists and takes its spelling from disk. New does not, so from there on the caller's
    // spelling stays and just the separators change.
    EXPECT_EQ(FileSystem::ToNative(dir.Path() + "\\DATA\\New\\File.txt"), dir.Path() + "/Data/New/File.txt");
}

TEST(FileSystem, PrefersTheExactNameWhenTwoMatch)
{
    TempDir dir;
    // Needs a file system that keeps case apart, otherwise both writes would land in one file.
    dir.Write("Save/x", "1");
    dir.Write("save/x", "2");
    EXPECT_EQ(FileSystem::ToNative(dir.Path() + "/save/x"), dir.Path() + "/save/x");
    EXPECT_EQ(FileSystem::ToNative(dir.Path() + "/Save/x"), dir.Path() + "/Save/x");
}

TEST(FileSystem, SeesFilesCreatedAfterAListingWasCached)
{
    TempDir dir;
    dir.Write("Folder/one", "1");
    // This lookup has to come before the second write, or no older listing could be in the way of
    // the lookup after it.
    EXPECT_TRUE(FileSystem::Exists(dir.Path() + "/folder/ONE"));
    dir.Write("Folder/Two", "2");
    EXPECT_TRUE(FileSystem::Exists(dir.Path() + "/folder/two"));
}

TEST(FileSystem, RefusesNamesThatLeaveTheFolder)
{
    struct Case
    {
        const char* name;
        bool confined;
    } cases[] = {
        {"Data\\Levels\\a.tfm", true}, {"a/b/c", true},         {"..\\secret", false},
        {"Data/../../x", false},       {"/etc/passwd", false}, {"\\Windows", false},
        {"C:\\boot.ini", false},       {"name..with.dots", true}, {"", true},
    };
    // "Data/../../x" goes one level down and two up, so it ends outside. In "name..with.dots" the
    // dots are part of a longer name and do not climb.
    for (const Case& c : cases)
        EXPECT_EQ(FileSystem::IsConfined(c.name), c.confined) << c.name;
    EXPECT_EQ(FileSystem::ToNativeConfined("../x"), "");
}

TEST(FileSystem, WildcardsMatchIgnoringCase)
{
    TempDir dir;
    dir.Write("Saves/Savegame_001", "x");
    EXPECT_TRUE(FileSystem::WildcardMatches(dir.Path() + "/Saves/savegame_*"));
    EXPECT_FALSE(FileSystem::WildcardMatches(dir.Path() + "/Saves/Profile*"));
}

TEST(FileSystem, ConvertsFileTimesToCalendarTime)
{
    // 2000-01-01 00:00:00.250 UTC, a Saturday.
    uint64_t t = 116444736000000000ULL + 946684800ULL * 10000000ULL + 2500000ULL;
    platform::SystemTime s = FileSystem::ToSystemTime(t);
    EXPECT_EQ(s.year, 2000);
    EXPECT_EQ(s.month, 1);
    EXPECT_EQ(s.day, 1);
    // Days count from Sunday as 0, so Saturday is 6.
    EXPECT_EQ(s.dayOfWeek, 6);
    EXPECT_EQ(s.milliseconds, 250);
}

// Each step of mapping a file fails on its own, so that the file layer can say which one did.
TEST(MappedFile, TellsWhichStepFailed)
{
    TempDir dir;
    platform::MappedFile file;
    ASSERT_NE(file.Map(dir.Write("bank.bin", "abc")), nullptr);
    EXPECT_EQ(file.LastFailure(), platform::MappedFile::Failure::None);
    // The same object is mapped again, so each attempt must replace the result of the one before.
    EXPECT_EQ(file.Map(dir / "absent.bin"), nullptr);
    EXPECT_EQ(file.LastFailure(), platform::MappedFile::Failure::Open);
    EXPECT_FALSE(file.LastErrorText().empty());
    // A folder opens but has no bytes to map.
    EXPECT_EQ(file.Map(dir.Path()), nullptr);
    EXPECT_EQ(file.LastFailure(), platform::MappedFile::Failure::View);
}
