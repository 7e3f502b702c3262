// The level database: file names, records kept in id order, and files that end early or hold
// counts their bytes or the text resources cannot.

#include "TempDir.h"
#include "game/script/CResDataBase.h"
#include "tools/LevelDatabaseWriter.h"

#include <gtest/gtest.h>

namespace
{

TFLevelRecord Sample(u32 id)
{
    TFLevelRecord record(id);
    record.missionText = 2000;
    record.missionPicture = 2100;
    record.dialogues.push_back({2200, 3100, {0, 3, 15}});
    record.dialogues.push_back({2201, 3101, {}});
    record.popupText = 2300;
    record.popupPictures = {2400, 2401};
    record.wonTextCount = 2;
    record.wonText = 2500;
    record.lostTextCount = 1;
    record.lostText = 2501;
    record.briefingCount = 3;
    record.briefingText = 2600;
    return record;
}

class LevelDatabaseTest : public ::testing::Test
{
protected:
    void Write(const std::string& name, const std::string& bytes) { dir.Write(name, bytes); }

    TempDir dir;
    CResDataBase database;
};

TEST_F(LevelDatabaseTest, NamesFilesByTheIdsCharacters)
{
    EXPECT_EQ(database.MakeFileName(0x4948), "TFLevelHI.red");
    EXPECT_EQ(database.MakeFileName(0x4648), "TFLevelHF.red");
    EXPECT_EQ(database.MakeFileName(0x41), "TFLevelA.red");
    EXPECT_EQ(database.MakeFileName(0), "TFLevel.red");
}

// Only letters and digits name a file, and a zero byte below a non-zero one would cut the name.
TEST_F(LevelDatabaseTest, IdsThatNameNoFileAreNotOpened)
{
    for (u32 id : {0x4648u, 0x3941u, 0x7A61u, 0x41424344u, 0u})
        EXPECT_TRUE(CResDataBase::IsFileNameId(id)) << std::hex << id;
    for (u32 id : {0x2E2E2Fu /* "/.." */, 0x5C41u /* "A\\" */, 0x2E41u /* "A." */, 0x4100u, 0x41004100u, 0x80u})
        EXPECT_FALSE(CResDataBase::IsFileNameId(id)) << std::hex << id;
    // The file the cut name would give is there, and still not read.
    Write("TFLevel.red", level_database::Bytes(Sample(0x4100)));
    EXPECT_FALSE(database.Load(0x4100, dir.Path()));
    EXPECT_EQ(database.Find(0x4100), nullptr);
}

TEST_F(LevelDatabaseTest, ReadsWhatTheWriterWrites)
{
    // The smallest description: no dialogue, no popup picture.
    TFLevelRecord empty(0x4141);
    EXPECT_EQ(level_database::Bytes(empty).size(), 44u);
    ASSERT_TRUE(level_database::Write(dir.Path(), Sample(0x4648)));
    ASSERT_TRUE(database.Load(0x4648, dir.Path()));
    const TFLevelRecord* record = database.Find(0x4648);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(level_database::Bytes(*record), level_database::Bytes(Sample(0x4648)));
    // A second load of the same id reads the new file over the one record.
    TFLevelRecord changed = Sample(0x4648);
    changed.dialogues.resize(1);
    changed.dialogues[0].speakers = {7};
    ASSERT_TRUE(level_database::Write(dir.Path(), changed));
    ASSERT_TRUE(database.Load(0x4648, dir.Path()));
    ASSERT_EQ(database.GetRecords().size(), 1u);
    EXPECT_EQ(level_database::Bytes(*database.Find(0x4648)), level_database::Bytes(changed));
    EXPECT_FALSE(database.Load(0x5858, dir.Path())); // no file
}

TEST_F(LevelDatabaseTest, KeepsRecordsInIdOrder)
{
    for (u32 id : {7u, 3u, 1u})
        database.FindOrCreate(id);
    ASSERT_EQ(database.GetRecords().size(), 3u);
    EXPECT_EQ(database.GetRecords()[0].id, 1u);
    EXPECT_EQ(database.GetRecords()[2].id, 7u);
    for (u32 id : {1u, 3u, 7u})
        EXPECT_NE(database.Find(id), nullptr) << id;
    for (u32 id : {0u, 2u, 5u, 8u})
        EXPECT_EQ(database.Find(id), nullptr) << id;
    database.RemoveRecord(3);
    EXPECT_EQ(database.Find(3), nullptr);
    EXPECT_NE(database.Find(7), nullptr);
}

TEST_F(LevelDatabaseTest, ABrokenFileLeavesNoRecord)
{
    const std::string good = level_database::Bytes(Sample(0x4648));
    auto withWord = [&good](size_t at, u32 value)
    {
        std::string bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"ends inside the dialogues", good.substr(0, 30)},
        {"ends before the briefings", good.substr(0, good.size() - 2)},
        {"more dialogues than bytes", withWord(8, 0x10000000)},
        {"more speakers than bytes", withWord(20, 0xFFFFFFFF)},
        {"more popup pictures than bytes", withWord(48, 0x40000000)},
        // A text resource holds at most 65535 texts: a larger count names none of them.
        {"more won texts than a resource holds", withWord(64, 0xFFFFFFFF)},
        {"more lost texts than a resource holds", withWord(72, 0x10000)},
        {"more short briefings than a resource holds", withWord(80, 0x10000)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A record loaded before is removed too.
        ASSERT_TRUE(level_database::Write(dir.Path(), Sample(0x4648)));
        ASSERT_TRUE(database.Load(0x4648, dir.Path()));
        Write(database.MakeFileName(0x4648), c.bytes);
        EXPECT_FALSE(database.Load(0x4648, dir.Path()));
        EXPECT_EQ(database.Find(0x4648), nullptr);
    }
    // The largest count a text resource holds still reads.
    Write(database.MakeFileName(0x4648), withWord(80, 0xFFFF));
    ASSERT_TRUE(database.Load(0x4648, dir.Path()));
    EXPECT_EQ(database.Find(0x4648)->briefingCount, 0xFFFFu);
}

} // namespace
