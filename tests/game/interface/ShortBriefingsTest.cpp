// The short briefings: which ids the two lists keep, and their savegame record.

#include "TempDir.h"
#include "VXLibNG/VXFile.h"
#include "game/interface/TFShortBriefings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{

using Records = std::vector<std::pair<u32, u8>>;

// Flattens one list into id and flag pairs, so a single comparison checks the order, the ids and
// the flags together.
Records List(const TFShortBriefings& briefings, bool first)
{
    Records records;
    for (const TFShortBriefings::Record& r : briefings.GetList(first))
        records.emplace_back(r.id, r.inactive);
    return records;
}

TEST(ShortBriefingsTest, AnIdStandsOnceAndOnlyEverBecomesInactive)
{
    TFShortBriefings briefings(false);
    briefings.Add(4, true);
    briefings.Add(2, false);
    briefings.Add(7, true);
    briefings.Deactivate(2);
    // Given again, in either list, a briefing stays where it is as it is.
    briefings.Add(2, true);
    // Id 4 already stands in the first list, so the second does not receive it; the same lookup
    // across both lists kept id 2 out of the first.
    briefings.Add(4, false);
    // Unknown ids change nothing; deactivating twice changes nothing more.
    briefings.Deactivate(9);
    briefings.Deactivate(2);
    EXPECT_EQ(List(briefings, true), (Records{{4, 0}, {7, 0}}));
    EXPECT_EQ(List(briefings, false), (Records{{2, 1}}));
    EXPECT_EQ(briefings.Count(true), 2u);
    EXPECT_EQ(briefings.Count(false), 1u);
    // Without a layout there is nothing to take away.
    briefings.Clear();
    EXPECT_FALSE(briefings.IsDisplayed());
}

class ShortBriefingsSaveTest : public ::testing::Test
{
protected:
    // The file is closed before the result of Serialize is looked at, so the close happens even
    // after a failed write, and a failure of either one fails the whole.
    bool Write(TFShortBriefings& briefings)
    {
        VXFile file;
        if (file.Open(m_path, VXFILE_WRITE) != VXFILE_OK)
            return false;
        const bool ok = briefings.Serialize(&file);
        return file.Close() == VXFILE_OK && ok;
    }
    // Calls the same Serialize as Write; only the mode the file was opened in makes it load
    // instead of save.
    bool Read(TFShortBriefings& briefings)
    {
        VXFile file;
        if (file.Open(m_path, VXFILE_READ) != VXFILE_OK)
            return false;
        return briefings.Serialize(&file);
    }
    std::string Bytes()
    {
        std::ifstream in(m_path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void SetBytes(const std::string& bytes)
    {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the following Read opens it.
        std::ofstream(m_path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<long>(bytes.size()));
    }

    // Must stay declared before m_path, whose initializer uses it: members are initialized in
    // declaration order.
    TempDir m_dir;
    std::string m_path = m_dir / "briefings.sav";
};

TEST_F(ShortBriefingsSaveTest, BothListsComeBackInOrderWithTheirFlags)
{
    TFShortBriefings empty(false);
    ASSERT_TRUE(Write(empty));
    const size_t emptySize = Bytes().size(); // signature and two counts
    TFShortBriefings saved(false);
    saved.Add(3, true);
    saved.Add(0, true);
    saved.Add(5, false);
    saved.Deactivate(0);
    ASSERT_TRUE(Write(saved));
    // Each record takes five bytes, a four-byte id and a one-byte flag, so three records add 15.
    EXPECT_EQ(Bytes().size(), emptySize + 3 * 5);
    TFShortBriefings loaded(false);
    loaded.Add(9, true); // replaced by the record
    ASSERT_TRUE(Read(loaded));
    EXPECT_EQ(List(loaded, true), (Records{{3, 0}, {0, 1}}));
    EXPECT_EQ(List(loaded, false), (Records{{5, 0}}));
}

TEST_F(ShortBriefingsSaveTest, ABrokenRecordIsReportedAsAFailure)
{
    TFShortBriefings saved(false);
    saved.Add(3, true);
    saved.Add(4, true);
    saved.Add(5, false);
    ASSERT_TRUE(Write(saved));
    const std::string whole = Bytes();
    // What remains after both lists: 4 + 2 * 5 = 14 bytes for the first and 4 + 5 = 9 for the
    // second.
    const size_t signature = whole.size() - (4 + 2 * 5) - (4 + 5);
    struct Case
    {
        const char* name;
        std::string bytes;
        Records first, second;
    };
    std::string hugeCount = whole;
    // The second count starts 14 bytes after the signature. Its fourth byte is the highest in
    // little-endian order, so a count of 1 becomes 0x7F000001.
    hugeCount[signature + 4 + 10 + 3] = '\x7F';
    // A list is taken whole or not at all: with 7 of its 10 record bytes present, the first stays
    // empty although id 3 is complete. A first list already read survives a failure in the second.
    const std::vector<Case> cases = {
        {"a first list longer than the bytes left", whole.substr(0, signature + 4 + 5 + 2), {}, {}},
        {"cut before the second count", whole.substr(0, signature + 4 + 10), {{3, 0}, {4, 0}}, {}},
        {"a count beyond the file", hugeCount, {{3, 0}, {4, 0}}, {}},
        {"no record at all", whole.substr(0, 3), {{8, 0}}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetBytes(c.bytes);
        TFShortBriefings loaded(false);
        // Shows how far a failed read got: id 8 remains only when the three-byte file ends the
        // read before the lists are replaced.
        loaded.Add(8, true);
        EXPECT_FALSE(Read(loaded));
        EXPECT_EQ(List(loaded, true), c.first);
        EXPECT_EQ(List(loaded, false), c.second);
    }
}

} // namespace
