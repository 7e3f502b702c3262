// The sample cache: its readers on banks and speech sets from our own writers, the entries' rules,
// ageing; samples' sizes and durations; the sound settings' record.

#include "RecordingSoundLibrary.h"

#include "ChildProcess.h"
#include "ScopedSearchPaths.h"
#include "TempDir.h"

#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXResourceManager.h"
#include "game/campaign/TFRandom.h"
#include "game/sound/TFExclamationFileWriter.h"
#include "game/sound/TFSoundBankWriter.h"
#include "game/sound/TFSoundCache.h"
#include "game/sound/TFSoundConfig.h"
#include "game/start/TFStartupRecord.h"
#include "tools/ResourceFileWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{

class SoundCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_startupRecord.Fill();
        static_cast<void>(VXFile::AddSearchPath(dir.Path())); // one listed already is as good
        std::filesystem::create_directories(dir / "Data/Sounds/Menu");
        std::filesystem::create_directories(dir / "Data/Sounds/Exclamations");
    }

    void ReadEffects(const TFSoundBankWriter& bank)
    {
        ASSERT_TRUE(bank.Save(dir / "effects.fxg"));
        VXFile file;
        ASSERT_EQ(file.Open(dir / "effects.fxg", VXFILE_READ), VXFILE_OK);
        cache.ReadEffectBank(file);
    }

    TempDir dir;
    ScopedSearchPaths paths;
    RecordingSoundLibrary library;
    TFSoundCache cache{&library};
};

} // namespace

// A name without an extension gets ".wav": "abcd" is four characters and has none; "ab.wav" has
// one; "abcde" does not.
TEST_F(SoundCacheTest, BankNamesGetTheirExtension)
{
    TFSoundBankWriter bank;
    bank.AddSingle(1, "abcd");
    bank.AddSingle(2, "ab.wav");
    bank.AddSingle(3, "abcde");
    bank.AddRandomGroup(4, 0, {"x1", "x2"});
    bank.AddOther(7, 5);
    ReadEffects(bank);
    const char* const expected[] = {"abcd", "ab.wav", "abcde.wav"};
    for (u32 id = 1; id <= 3; ++id)
    {
        const TFSoundGroup* group = cache.FindEffectGroup(id);
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->members.size(), 1u);
        EXPECT_EQ(cache.GetEffectPool().At(group->members[0])->name, expected[id - 1]);
    }
    EXPECT_EQ(cache.FindEffectGroup(4)->members.size(), 2u);
    // A record of another kind has no body and plays nothing.
    ASSERT_NE(cache.FindEffectGroup(5), nullptr);
    EXPECT_EQ(cache.GetEffectEntry(true, 5, 0), nullptr);
}

// A material group picks by material: 8 is the last of nine, 9 is reported and silent, and a
// material past a smaller group's size plays nothing.
TEST_F(SoundCacheTest, MaterialGroupsPickByMaterial)
{
    TFSoundBankWriter bank;
    std::vector<std::string> nine, three = {"mark0", "mark1", "mark2"};
    for (int m = 0; m < 9; ++m)
        nine.push_back("note" + std::to_string(m));
    bank.AddMaterialGroup(1, nine);
    bank.AddMaterialGroup(2, three);
    ReadEffects(bank);
    for (int m = 0; m < 9; ++m)
        library.samples["note" + std::to_string(m) + ".wav"] = {};
    EXPECT_TRUE(cache.IsMaterialGroup(1));
    TFSoundCacheEntry* last = cache.GetEffectEntry(true, 1, 8);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->name, "note8.wav");
    EXPECT_EQ(cache.GetEffectEntry(true, 1, 9), nullptr);
    EXPECT_EQ(cache.GetEffectEntry(true, 2, 5), nullptr);
    EXPECT_NE(cache.GetEffectEntry(false, 2, 2), nullptr);
}

// A random group of three with one silent slot plays nothing about a quarter of the time.
TEST_F(SoundCacheTest, SilentSlotsOfRandomGroups)
{
    TFSoundBankWriter bank;
    bank.AddRandomGroup(3, 1, {"r0", "r1", "r2"});
    ReadEffects(bank);
    TFRandom::Seed(11);
    int silent = 0;
    for (int i = 0; i < 4000; ++i)
        silent += cache.GetEffectEntry(false, 3, 0) == nullptr;
    EXPECT_NEAR(silent, 1000, 100);
}

// The menu bank keeps its groups' first two members: a group of five registers two, a group of
// one what it has; another kind of group is a broken bank.
TEST_F(SoundCacheTest, MenuGroupsKeepTwoSounds)
{
    TFSoundBankWriter menu;
    menu.AddMaterialGroup(2, {"first", "second", "third", "fourth", "fifth"});
    menu.AddMaterialGroup(11, {"only.wav"});
    ASSERT_TRUE(menu.Save(dir / "Data/Sounds/Menu/menu.fxg"));
    cache.LoadMenuBank();
    EXPECT_EQ(cache.GetMenuEntryCount(), 3u);
    library.samples["second.wav"] = {};
    TFSoundCacheEntry* entry = cache.GetMenuEntry((2u << 16) | 1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->name, "\\Menu\\second.wav");
    EXPECT_TRUE(entry->IsLoaded());
    EXPECT_EQ(cache.GetMenuEntry((2u << 16) | 2), nullptr);
    EXPECT_NE(cache.GetMenuEntry(11u << 16), nullptr);
}

// A speech set names its waves through the resource files; exclamation e of a speaker is the
// group (code with its low 16 bits cleared) | e.
TEST_F(SoundCacheTest, SpeechSetsNameTheirWaves)
{
    ResourceFileWriter actors;
    actors.AddWaves(3000, {"one.wav", "two.wav", "three.wav"});
    ASSERT_TRUE(actors.Save(dir / "actors.res"));
    VXResourceManager resources;
    ASSERT_TRUE(resources.AddFile(dir / "actors.res"));
    TFExclamationFileWriter set(3000);
    set.AddExclamation({0, 2});
    set.AddExclamation({1});
    ASSERT_TRUE(set.Save(dir / "Data/Sounds/Exclamations/actorTEST.dat"));
    cache.LoadExclamations("actorTEST.dat", 0x54530000);
    const TFSoundGroup* first = cache.FindSpeechGroup(0x54530000);
    const TFSoundGroup* second = cache.FindSpeechGroup(0x54530001);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->members.size(), 2u);
    library.samples["three.wav"] = {};
    TFSoundCacheEntry* entry = cache.GetSpeechEntry(true, 0x54530000, 1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->name, "Exclamations\\three.wav");
    // A variant the group does not have is reported and silent.
    EXPECT_EQ(cache.GetSpeechEntry(true, 0x54530001, 1), nullptr);
}

// A sample touched once is unloaded 80 frames later; one touched every 30 frames stays.
TEST_F(SoundCacheTest, IdleSamplesAgeOut)
{
    TFSoundBankWriter bank;
    bank.AddSingle(1, "once.wav");
    bank.AddSingle(2, "often.wav");
    ReadEffects(bank);
    library.samples["once.wav"] = {};
    library.samples["often.wav"] = {};
    TFSoundCacheEntry* once = cache.GetEffectEntry(true, 1, 0);
    TFSoundCacheEntry* often = cache.GetEffectEntry(true, 2, 0);
    for (int frame = 1; frame <= 300; ++frame)
    {
        if (frame % 30 == 0)
            cache.GetEffectEntry(true, 2, 0);
        cache.AgeSamples();
        if (frame == 79)
            EXPECT_TRUE(once->IsLoaded());
        if (frame == 80)
            EXPECT_FALSE(once->IsLoaded());
    }
    EXPECT_TRUE(often->IsLoaded());
    // A sample that a channel plays never ages.
    u32 stats[12];
    cache.GetStatistics(stats);
    EXPECT_EQ(stats[1], 2u);  // effect loads
    EXPECT_EQ(stats[0], 10u); // effect hits
}

// Sizes and durations: a 16-bit mono second at 22,050 Hz; a stereo file refused on every load;
// the duration of a long sample worked out in 64 bits; a rate of 0 is no sample.
TEST_F(SoundCacheTest, SamplesLearnTheirSizeAndDuration)
{
    struct Case
    {
        const char* name;
        RecordingSoundLibrary::SampleFile file;
        bool loaded;
        u32 size, duration;
    } cases[] = {
        {"second.wav", {22050, 22050, TFSoundLibrary::k16Bits | TFSoundLibrary::kMono}, true, 44100, 1000},
        {"narrow.wav", {11025, 11025, TFSoundLibrary::kMono}, true, 11025, 1000},
        {"stereo.wav", {22050, 22050, TFSoundLibrary::k16Bits | TFSoundLibrary::kStereo}, false, 0, 0},
        {"long.wav", {5000000, 44100, TFSoundLibrary::k16Bits}, true, 10000000, 113378},
        {"still.wav", {100, 0, TFSoundLibrary::k16Bits}, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        library.samples[c.name] = c.file;
        TFSoundCacheEntry entry(&library);
        entry.name = c.name;
        const bool stereo = (c.file.mode & TFSoundLibrary::kStereo) != 0;
        EXPECT_EQ(entry.Load(false, 400), c.loaded || stereo);
        EXPECT_EQ(entry.IsLoaded(), c.loaded);
        EXPECT_EQ(entry.size, c.size);
        EXPECT_EQ(entry.duration, c.duration);
        entry.Unload();
        EXPECT_EQ(entry.duration, c.duration);
        EXPECT_EQ(entry.Load(false, 400), c.loaded || stereo);
    }
}

TEST(SoundConfig, TheRecordIsSignatureAndTwelveBytes)
{
    TempDir dir;
    TFSoundConfig config;
    {
        VXFile out;
        ASSERT_EQ(out.Open(dir / "config.bin", VXFILE_WRITE), VXFILE_OK);
        ASSERT_TRUE(config.Serialize(out));
    }
    std::ifstream in(dir / "config.bin", std::ios::binary);
    std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 28u);
    EXPECT_EQ(std::vector<u8>(bytes.begin() + 16, bytes.end()),
              std::vector<u8>({0, 0, 9, 0, 9, 0, 9, 0, 9, 0, 5, 0}));
    TFSoundConfig changed;
    changed.music = 3;
    changed.remarkLevel = 8;
    changed.use3D = 1;
    {
        VXFile out;
        ASSERT_EQ(out.Open(dir / "config.bin", VXFILE_WRITE), VXFILE_OK);
        ASSERT_TRUE(changed.Serialize(out));
    }
    TFSoundConfig back;
    VXFile file;
    ASSERT_EQ(file.Open(dir / "config.bin", VXFILE_READ), VXFILE_OK);
    ASSERT_TRUE(back.Serialize(file));
    EXPECT_EQ(back.music, 3);
    EXPECT_EQ(back.remarkLevel, 8);
    EXPECT_EQ(back.use3D, 1);
    // A record cut short fails.
    std::filesystem::resize_file(dir / "config.bin", 20);
    VXFile cut;
    ASSERT_EQ(cut.Open(dir / "config.bin", VXFILE_READ), VXFILE_OK);
    EXPECT_FALSE(back.Serialize(cut));
}

// --- Broken banks are fatal ----------------------------------------------------------------------

namespace
{

// Each broken bank of the table, read in a child: the fatal report ends it.
std::vector<u8> BrokenBank(int which)
{
    TFSoundBankWriter bank;
    switch (which)
    {
    case 0: // a group counting more members than the file holds
    {
        bank.AddMaterialGroup(1, {"a", "b"});
        std::vector<u8> bytes = bank.Bytes();
        bytes[16 + 12] = 0xFF;
        bytes[16 + 13] = 0xFF;
        return bytes;
    }
    case 1:
        bank.AddSingle(1, "..\\..\\outside.wav");
        return bank.Bytes();
    case 2:
        bank.AddSingle(1, "a");
        bank.AddSingle(1, "b");
        return bank.Bytes();
    case 3:
        bank.AddSingle(0x10000, "a");
        return bank.Bytes();
    default:
    {
        bank.AddSingle(1, "a");
        std::vector<u8> bytes = bank.Bytes();
        bytes[12] = 9; // nine records promised, one there
        return bytes;
    }
    }
}

int g_brokenBank = 0;

} // namespace

TEST(SoundBankChild, DISABLED_ReadBrokenBank)
{
    const int which = std::atoi(std::getenv("TF_BROKEN_BANK"));
    const std::vector<u8> bytes = BrokenBank(which);
    std::ofstream("bank.fxg", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    RecordingSoundLibrary library;
    TFSoundCache cache(&library);
    VXFile file;
    ASSERT_EQ(file.Open("bank.fxg", VXFILE_READ), VXFILE_OK);
    cache.ReadEffectBank(file);
    std::exit(0);
}

TEST(SoundBank, BrokenBanksAreFatal)
{
    const char* const reports[] = {"Invalid FX ID bank file", "Invalid FX ID bank file",
                                   "Sound group 1 already allocated", "Found an invalid FX ID : 10000",
                                   "Invalid FX ID bank file"};
    for (g_brokenBank = 0; g_brokenBank < 5; ++g_brokenBank)
    {
        SCOPED_TRACE(g_brokenBank);
        TempDir folder;
        setenv("TF_BROKEN_BANK", std::to_string(g_brokenBank).c_str(), 1);
        std::string errors;
        EXPECT_EQ(RunTestInFolder(folder.Path(), "SoundBankChild.DISABLED_ReadBrokenBank", &errors), 255);
        EXPECT_NE(errors.find(reports[g_brokenBank]), std::string::npos) << errors;
    }
    unsetenv("TF_BROKEN_BANK");
}
