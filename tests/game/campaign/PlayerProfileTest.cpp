// The player profiles archive: the first start, the profile list's rules, a byte-stable round
// trip, and archives that are damaged or hold what the game cannot use.

#include "CampaignFixture.h"
#include "TempDir.h"
#include "VXLibNG/VXFile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace
{

// The profile manager on a savegame folder of the test's own, emptied before and after.
class ProfileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedFolder = manager.GetBaseFolder();
        manager.Reset();
        manager.SetBaseFolder(dir / "Savegame");
        // The program entry makes the savegame folder before the profiles load.
        dir.Write("Savegame/.keep", "");
    }
    void TearDown() override
    {
        manager.Reset();
        manager.SetBaseFolder(m_savedFolder);
    }

    std::string Archive() const { return TempDir::Read(dir / "Savegame/Profiles"); }
    void WriteArchive(const std::string& bytes) const { dir.Write("Savegame/Profiles", bytes); }
    bool FolderExists(u32 id) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "Savegame/Profile_%03u", id);
        return std::filesystem::is_directory(dir / name);
    }
    static std::string Name(const TFPlayerProfile& profile)
    {
        return std::string(profile.GetName().begin(), profile.GetName().end());
    }

    TempDir dir;
    TFPlayerProfileManager& manager = TFPlayerProfileManager::Instance();

private:
    std::string m_savedFolder;
};

u32 Word(const std::string& bytes, size_t at)
{
    u32 value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

void PutWord(std::string& bytes, size_t at, u32 value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

TEST_F(ProfileTest, FirstStartMakesTheDefaultProfileAndStoresIt)
{
    EXPECT_TRUE(manager.Load());
    ASSERT_EQ(manager.GetCount(), 1u);
    const TFPlayerProfile* profile = manager.GetCurrentProfile();
    ASSERT_EQ(profile, manager.GetProfileAt(0));
    EXPECT_EQ(Name(*profile), "Tavish");
    EXPECT_EQ(profile->id, 0u);
    EXPECT_EQ(profile->difficulty, 1u);
    EXPECT_EQ(profile->ransomMoney, 100);
    EXPECT_EQ(manager.GetNextId(), 1u);
    EXPECT_TRUE(manager.IsFirstRun());
    EXPECT_TRUE(FolderExists(0));
    const std::string archive = Archive();
    ASSERT_GE(archive.size(), 20u);
    EXPECT_EQ(archive.substr(0, 4), "FORP"); // the magic's characters in reverse order
    EXPECT_EQ(Word(archive, 4), 6u);
    EXPECT_EQ(Word(archive, archive.size() - 4), 0u); // the current index
    // The next start reads what the first one stored and asks nobody's name again.
    manager.Reset();
    EXPECT_TRUE(manager.Load());
    EXPECT_FALSE(manager.IsFirstRun());
    ASSERT_NE(manager.GetCurrentProfile(), nullptr);
    EXPECT_EQ(Name(*manager.GetCurrentProfile()), "Tavish");
}

TEST_F(ProfileTest, AnEmptyArchiveGivesItsNextIdToTheDefaultProfile)
{
    std::string bytes(16, '\0');
    PutWord(bytes, 0, TFPlayerProfileManager::kMagic);
    PutWord(bytes, 4, 6);
    PutWord(bytes, 8, 7);
    WriteArchive(bytes);
    EXPECT_TRUE(manager.Load());
    ASSERT_EQ(manager.GetCount(), 1u);
    EXPECT_EQ(manager.GetProfileAt(0)->id, 7u);
    EXPECT_EQ(manager.GetNextId(), 8u);
    EXPECT_FALSE(std::filesystem::exists(dir / "Savegame/Profiles.bad")); // nothing was wrong with it
}

TEST_F(ProfileTest, DeletingKeepsIdsAndTheCurrentProfileAsTheRulesSay)
{
    TFPlayerProfile* a = manager.CreateProfile(u"Ash", 0);
    TFPlayerProfile* b = manager.CreateProfile(u"Birch", 2);
    TFPlayerProfile* c = manager.CreateProfile(u"Cedar", 1);
    EXPECT_EQ(manager.GetCurrentProfile(), nullptr); // creating makes no profile current
    manager.SetCurrentProfile(c);
    EXPECT_TRUE(manager.DeleteProfile(b));
    EXPECT_EQ(manager.GetCurrentProfile(), c);
    EXPECT_FALSE(FolderExists(1));
    EXPECT_TRUE(manager.DeleteProfileAt(static_cast<u32>(manager.IndexOf(c))));
    EXPECT_EQ(manager.GetCurrentProfile(), nullptr);
    EXPECT_EQ(manager.IndexOf(a), 0);
    EXPECT_EQ(manager.CreateProfile(u"Dogwood", 1)->id, 3u); // ids are never reused
    manager.SetCurrentProfileAt(5);
    EXPECT_EQ(manager.GetCurrentProfile(), nullptr);
}

TEST_F(ProfileTest, TheSummaryComesFromTheCampaign)
{
    struct Case
    {
        i32 spared, killed;
        u32 percent;
    };
    const Case cases[] = {{2, 1, 66}, {0, 0, 0}, {0, 4, 0}, {3, 0, 100}};
    TableFolder folder;
    folder.Write("Missions.csv", MissionTable({}));
    TFCampaign campaign(folder.Path(), false);
    TFPlayerProfile profile(dir / "Savegame");
    for (const Case& c : cases)
    {
        campaign.SetValue(4, c.spared);
        campaign.SetValue(5, c.killed);
        campaign.SetValue(2, 1500);
        campaign.SetValue(6, 40);
        profile.UpdateFromCampaign(campaign);
        EXPECT_EQ(profile.sparedPercent, c.percent) << c.spared << " spared, " << c.killed << " killed";
        EXPECT_EQ(profile.score, 1500);
        EXPECT_EQ(profile.ransomMoney, 100);
    }
    EXPECT_EQ(profile.playTime, 160u); // every update adds the game's seconds
}

TEST_F(ProfileTest, StoringWhatWasReadGivesTheSameBytes)
{
    TFPlayerProfile* first = manager.CreateProfile(u"Hollin Marsh", 2);
    first->score = 4200;
    first->playTime = 3725;
    first->completionPercent = 40;
    *first->keys.GetKeyPtr(3) = 0x1F;
    first->sound.music = 3;
    first->sound.remarkLevel = 8;
    first->graphic.resolution = VXGeoVector2D(1024, 768);
    first->minimapPosition = VXGeoPoint2D(12, 34);
    manager.CreateProfile(u"", 0);
    manager.SetCurrentProfileAt(1);
    ASSERT_TRUE(manager.Save());
    const std::string stored = Archive();

    manager.Reset();
    ASSERT_TRUE(manager.Load());
    ASSERT_EQ(manager.GetCount(), 2u);
    EXPECT_EQ(manager.GetCurrentProfile(), manager.GetProfileAt(1));
    const TFPlayerProfile& read = *manager.GetProfileAt(0);
    EXPECT_EQ(Name(read), "Hollin Marsh");
    EXPECT_EQ(read.difficulty, 2u);
    EXPECT_EQ(read.playTime, 3725u);
    EXPECT_EQ(*read.keys.GetKeyPtr(3), 0x1F);
    EXPECT_EQ(read.sound.remarkLevel, 8);
    EXPECT_EQ(read.graphic.resolution.x, 1024.0f);
    EXPECT_EQ(read.minimapPosition.y, 34.0f);
    ASSERT_TRUE(manager.Save());
    EXPECT_EQ(Archive(), stored);

    // A full disc: the store fails and the archive keeps every profile it held.
    // On a full disk a new profile is refused, and said, not accepted for the next start to lose.
    const u32 count = manager.GetCount();
    std::filesystem::create_symlink("/dev/full", dir / "Savegame/Profiles.tmp");
    EXPECT_EQ(manager.CreateProfile(u"Lost", 1), nullptr);
    EXPECT_EQ(manager.GetCount(), count);
    EXPECT_NE(manager.GetCreateRefusal().find("Profiles"), std::string::npos);
    EXPECT_EQ(Archive(), stored);
    std::filesystem::create_symlink("/dev/full", dir / "Savegame/Profiles.tmp");
    EXPECT_FALSE(manager.Save());
    EXPECT_EQ(Archive(), stored);

    // The sound record of a profile with default settings: signature, then its twelve bytes.
    TFPlayerProfile fresh(dir / "Savegame");
    VXFile file;
    ASSERT_EQ(file.Open(dir / "sound.rec", VXFILE_WRITE), VXFILE_OK);
    ASSERT_TRUE(fresh.sound.Serialize(file));
    EXPECT_EQ(file.Close(), VXFILE_OK);
    EXPECT_EQ(TempDir::Read(dir / "sound.rec").substr(16), std::string("\0\0\x09\0\x09\0\x09\0\x09\0\x05\0", 12));
}

// Offsets of a one-profile archive written by the game (the profile named "Rowan").
struct Layout
{
    static constexpr size_t kCount = 12;
    static constexpr size_t kProfile = 16;
    static constexpr size_t kKeys = kProfile + 16 + 28;
    static constexpr size_t kGraphic = kKeys + 2 * 76 + 28;
    static constexpr size_t kWidth = kGraphic + 16 + 4;
    static constexpr size_t kNameCount = kGraphic + 28 + 8;
    static constexpr size_t kList = kNameCount + 4 + 10;
    static constexpr size_t kListCount = kList + 16 + 4;
};

TEST_F(ProfileTest, ADamagedArchiveIsKeptAsideAndReplaced)
{
    manager.CreateProfile(u"Rowan", 0);
    manager.SetCurrentProfileAt(0);
    ASSERT_TRUE(manager.Save());
    const std::string good = Archive();
    ASSERT_EQ(good.size(), Layout::kListCount + 4 + 4);

    struct Case
    {
        const char* what;
        std::function<void(std::string&)> damage;
        bool recordReads; // Rowan's record itself is whole
    };
    const Case cases[] = {
        {"cut inside the header", [](std::string& b) { b.resize(10); }, false},
        {"cut inside a profile", [](std::string& b) { b.resize(Layout::kKeys + 40); }, false},
        {"cut before the current index", [](std::string& b) { b.resize(b.size() - 2); }, true},
        {"another class where the keys belong", [](std::string& b) { b[Layout::kKeys + 3] ^= 0x55; }, false},
        {"a profile's own signature broken", [](std::string& b) { b[Layout::kProfile] ^= 1; }, false},
        {"more profiles than the bytes hold", [](std::string& b) { PutWord(b, Layout::kCount, 0x40000000); }, true},
        {"a name longer than the file", [](std::string& b) { PutWord(b, Layout::kNameCount, 0xFFFFFFF0); }, false},
        {"a savegame list with entries", [](std::string& b) { PutWord(b, Layout::kListCount, 1); }, false},
        {"a foreign file", [](std::string& b) { b.replace(0, 4, "JUNK"); }, false},
        {"another version", [](std::string& b) { PutWord(b, 4, 5); }, false},
    };
    // Rowan's folder holds a savegame that no later profile may take.
    dir.Write("Savegame/Profile_000/Continue", "Rowan's game");
    std::vector<std::string> kept;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        c.damage(bytes);
        WriteArchive(bytes);
        // No last good archive: only what reads of the damaged one comes back.
        std::filesystem::remove(dir / "Savegame/Profiles.last");
        manager.Reset();
        EXPECT_TRUE(manager.Load());
        ASSERT_EQ(manager.GetCount(), 1u);
        EXPECT_NE(manager.GetArchiveProblem().find("damaged"), std::string::npos);
        if (c.recordReads)
        {
            EXPECT_EQ(Name(*manager.GetCurrentProfile()), "Rowan");
            EXPECT_EQ(manager.GetCurrentProfile()->id, 0u);
            EXPECT_FALSE(manager.IsFirstRun());
        }
        else
        {
            // Nothing reads: the new profile takes a folder of its own.
            EXPECT_EQ(Name(*manager.GetCurrentProfile()), "Tavish");
            EXPECT_TRUE(manager.IsFirstRun());
            EXPECT_NE(manager.GetCurrentProfile()->id, 0u);
        }
        EXPECT_EQ(TempDir::Read(dir / "Savegame/Profile_000/Continue"), "Rowan's game");
        // Every damaged archive is kept, the older ones too.
        kept.push_back(bytes);
        for (size_t i = 0; i < kept.size(); ++i)
            EXPECT_EQ(TempDir::Read(dir / ("Savegame/Profiles.bad" + (i ? std::to_string(i) : std::string()))), kept[i]);
        manager.Reset();
        EXPECT_TRUE(manager.Load()); // the replacement reads back
        EXPECT_FALSE(manager.IsFirstRun());
        EXPECT_TRUE(manager.GetArchiveProblem().empty());
    }
}

TEST_F(ProfileTest, TheLastGoodArchiveAndTheRecordsThatReadComeBack)
{
    for (const char16_t* name : {u"Ash", u"Birch", u"Cedar"})
        ASSERT_NE(manager.CreateProfile(name, 1), nullptr);
    manager.SetCurrentProfileAt(2);
    ASSERT_TRUE(manager.Save());
    const std::string three = Archive();
    ASSERT_NE(manager.CreateProfile(u"Dogwood", 1), nullptr); // stored at once
    // The save kept the archive it replaced.
    EXPECT_EQ(TempDir::Read(dir / "Savegame/Profiles.last"), three);

    // Birch's record (the second) damaged in the newest archive: Ash, Cedar and Dogwood read
    // from it, Birch comes from the last good archive, and the damaged file is kept.
    std::string bytes = Archive();
    const size_t birch = bytes.find(std::string("B\0i\0r\0c\0h\0", 10));
    ASSERT_NE(birch, std::string::npos);
    PutWord(bytes, birch - 4, 0xFFFFFFF0);
    WriteArchive(bytes);
    manager.Reset();
    EXPECT_TRUE(manager.Load());
    std::vector<std::string> names;
    for (u32 i = 0; i < manager.GetCount(); ++i)
        names.push_back(Name(*manager.GetProfileAt(i)));
    EXPECT_EQ(names, (std::vector<std::string>{"Ash", "Cedar", "Dogwood", "Birch"}));
    EXPECT_FALSE(manager.IsFirstRun());
    EXPECT_NE(manager.GetArchiveProblem().find("Profiles.last"), std::string::npos) << manager.GetArchiveProblem();
    EXPECT_EQ(TempDir::Read(dir / "Savegame/Profiles.bad"), bytes);

    // The newest archive gone altogether (a save cut between its two renames): the last good one.
    std::filesystem::remove(dir / "Savegame/Profiles");
    manager.Reset();
    EXPECT_TRUE(manager.Load());
    EXPECT_EQ(manager.GetCount(), 3u);
    EXPECT_NE(manager.GetArchiveProblem().find("Profiles.last"), std::string::npos);
}

// Ids name the profiles' folders: an archive in which a changed byte makes two profiles share one,
// or gives one that the counter never handed out, is damaged. It is kept aside and the last good
// archive gives the profiles back, each with its own folder; the last good archive and every
// savegame stay as they were.
TEST_F(ProfileTest, AnArchiveWhoseIdsNameAnotherFolderIsDamaged)
{
    for (const char16_t* name : {u"Ash", u"Birch", u"Cedar"})
        ASSERT_NE(manager.CreateProfile(name, 1), nullptr);
    manager.SetCurrentProfileAt(0);
    ASSERT_TRUE(manager.Save());
    ASSERT_TRUE(manager.Save());
    const std::string good = Archive();
    const std::string last = TempDir::Read(dir / "Savegame/Profiles.last");
    ASSERT_EQ(last, good);
    dir.Write("Savegame/Profile_000/QuickSave", "Ash's game");
    dir.Write("Savegame/Profile_001/QuickSave", "Birch's game");
    const size_t ashId = Layout::kProfile + 16;
    ASSERT_EQ(Word(good, ashId), 0u);
    struct Case
    {
        const char* what;
        size_t at;
        u32 value;
    };
    const Case cases[] = {
        {"Ash's id made Birch's", ashId, 1},
        {"Ash's id beyond the counter", ashId, 0x01000000},
        {"the counter below Cedar's id", 8, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        PutWord(bytes, c.at, c.value);
        WriteArchive(bytes);
        std::filesystem::remove(dir / "Savegame/Profiles.bad");
        manager.Reset();
        EXPECT_TRUE(manager.Load());
        EXPECT_NE(manager.GetArchiveProblem().find("damaged"), std::string::npos)
            << manager.GetArchiveProblem();
        EXPECT_NE(manager.GetArchiveProblem().find("Profiles.last"), std::string::npos)
            << manager.GetArchiveProblem();
        EXPECT_TRUE(TempDir::Read(dir / "Savegame/Profiles.bad") == bytes)
            << "the damaged archive is not kept";
        EXPECT_TRUE(TempDir::Read(dir / "Savegame/Profiles.last") == last) << "the last good archive changed";
        ASSERT_EQ(manager.GetCount(), 3u);
        std::map<std::string, u32> ids;
        for (u32 i = 0; i < manager.GetCount(); ++i)
            ids[Name(*manager.GetProfileAt(i))] = manager.GetProfileAt(i)->id;
        EXPECT_EQ(ids, (std::map<std::string, u32>{{"Ash", 0}, {"Birch", 1}, {"Cedar", 2}}));
        EXPECT_GT(manager.GetNextId(), 2u);
        EXPECT_EQ(Name(*manager.GetCurrentProfile()), "Ash");
        EXPECT_EQ(TempDir::Read(dir / "Savegame/Profile_000/QuickSave"), "Ash's game");
        EXPECT_EQ(TempDir::Read(dir / "Savegame/Profile_001/QuickSave"), "Birch's game");
        // The replacement reads as a good archive.
        manager.Reset();
        EXPECT_TRUE(manager.Load());
        EXPECT_TRUE(manager.GetArchiveProblem().empty());
        WriteArchive(good);
        std::filesystem::copy_file(dir / "Savegame/Profiles", dir / "Savegame/Profiles.last",
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

// A process killed while saving leaves its unfinished ".tmp" files, beside the archive, in the
// profile folders and beside the campaign backup in the game folder; the next start removes them
// and keeps the finished files beside them.
TEST_F(ProfileTest, ACrashedSavesLeftoversGoAtTheNextStart)
{
    // The campaign backup lies in the working folder: the test's own, for the time of the test.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    TFPlayerProfile* profile = manager.CreateProfile(u"Ash", 1);
    ASSERT_NE(profile, nullptr);
    const std::string folder = profile->GetFolder();
    dir.Write("Savegame/Profiles.tmp", "half an archive");
    dir.Write("Campaign.bck", "a whole backup");
    dir.Write("Campaign.bck.tmp", "half a backup");
    std::filesystem::path inFolder = platform::FileSystem::ToNative(folder);
    std::ofstream(inFolder / "Savegame_000") << "a whole savegame";
    std::ofstream(inFolder / "Savegame_001.tmp") << "half a savegame";
    manager.Reset();
    EXPECT_TRUE(manager.Load());
    std::filesystem::current_path(previous);
    EXPECT_FALSE(std::filesystem::exists(dir / "Savegame/Profiles.tmp"));
    EXPECT_FALSE(std::filesystem::exists(inFolder / "Savegame_001.tmp"));
    EXPECT_FALSE(std::filesystem::exists(dir / "Campaign.bck.tmp"));
    EXPECT_TRUE(std::filesystem::exists(inFolder / "Savegame_000"));
    EXPECT_EQ(TempDir::Read(dir / "Campaign.bck"), "a whole backup");
}

TEST_F(ProfileTest, AnArchiveThatCannotBeReadIsNeverOverwritten)
{
    // A folder where the archive belongs stands for a file that is there but cannot be read
    // (permissions mean nothing to a test run by the administrator).
    dir.Write("Savegame/Profiles/inside", "the player's profiles");
    manager.Reset();
    EXPECT_FALSE(manager.Load());
    ASSERT_NE(manager.GetCurrentProfile(), nullptr); // the run plays on a default profile
    EXPECT_NE(manager.GetArchiveProblem().find("cannot be read"), std::string::npos);
    EXPECT_FALSE(manager.Save());
    EXPECT_EQ(TempDir::Read(dir / "Savegame/Profiles/inside"), "the player's profiles");
    EXPECT_FALSE(std::filesystem::exists(dir / "Savegame/Profiles.bad"));

    // Only a missing archive is made anew, without a word to the player.
    std::filesystem::remove_all(dir / "Savegame/Profiles");
    manager.Reset();
    EXPECT_TRUE(manager.Load());
    EXPECT_TRUE(manager.GetArchiveProblem().empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "Savegame/Profiles"));
}

TEST_F(ProfileTest, UnusableValuesAreReadAsTheGameCanUseThem)
{
    manager.CreateProfile(u"Rowan", 0);
    ASSERT_TRUE(manager.Save());
    const std::string good = Archive();
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float width, height;
        float wantWidth, wantHeight;
    };
    const Case cases[] = {
        {1024, 768, 1024, 768}, {320, 4096, 320, 4096}, {319, 600, 800, 600},
        {640, 4097, 800, 600},  {nan, 600, 800, 600},    {640, inf, 800, 600},
    };
    for (const Case& c : cases)
    {
        std::string bytes = good;
        std::memcpy(bytes.data() + Layout::kWidth, &c.width, 4);
        std::memcpy(bytes.data() + Layout::kWidth + 4, &c.height, 4);
        WriteArchive(bytes);
        manager.Reset();
        ASSERT_TRUE(manager.Load());
        EXPECT_EQ(manager.GetProfileAt(0)->graphic.resolution.x, c.wantWidth) << c.width << " x " << c.height;
        EXPECT_EQ(manager.GetProfileAt(0)->graphic.resolution.y, c.wantHeight) << c.width << " x " << c.height;
    }

    // A name of 40 units is cut to the first 30.
    manager.Reset();
    manager.CreateProfile(u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN", 1);
    ASSERT_TRUE(manager.Save());
    manager.Reset();
    ASSERT_TRUE(manager.Load());
    EXPECT_EQ(Name(*manager.GetProfileAt(0)), "abcdefghijklmnopqrstuvwxyzABCD");
}

} // namespace
