// The mission statistics: the text the mission-end menu shows, formats from data that do not fit
// their numbers, and the saved record with its refusals.

#include "TempDir.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXResourceManager.h"
#include "game/campaign/TFMissionStat.h"
#include "tools/ResourceFileWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>

namespace
{

// The interface texts the statistics read; others stay empty.
class MissionStatTest : public ::testing::Test
{
protected:
    // Stores the wording as text table 1000507 in a new resource file and loads that file into a
    // new manager, so a test can call this again to change the texts.
    void UseTexts(const std::map<u32, std::u16string>& wording)
    {
        // The ids index this vector directly, so each must stay below 90; the highest one used
        // here is 85.
        std::vector<std::u16string> texts(90);
        for (const auto& [id, text] : wording)
            texts[id] = text;
        ResourceFileWriter writer;
        writer.AddTexts(1000507, texts);
        // The counter gives each call a file name of its own, so a later call does not write over
        // a file that an earlier manager was given.
        const std::string path = dir / ("texts" + std::to_string(++m_files) + ".res");
        ASSERT_TRUE(writer.Save(path));
        resources = std::make_unique<VXResourceManager>();
        ASSERT_TRUE(resources->AddFile(path));
    }

    static std::map<u32, std::u16string> Wording()
    {
        return {{73, u"gained %i"},   {74, u"soldiers %i/%i"}, {75, u"joined %i"},
                {76, u"joined"},      {77, u"lost %i"},        {78, u"score %i"},
                {80, u"time %s"},     {84, u"fled %i"},        {85, u"found %i = %i + %i"}};
    }

    // Declared before the resource manager and so destroyed after it: the folder outlives the
    // manager that was given files from it.
    TempDir dir;
    VXDrawManager drawManager{false};
    std::unique_ptr<VXResourceManager> resources;

private:
    int m_files = 0;
};

TEST_F(MissionStatTest, ReportShowsOnlyTheLinesThatHappened)
{
    UseTexts(Wording());
    struct Case
    {
        const char* what;
        TFMissionStat stat;
        std::u16string text;
    };
    // With only the mission's head count set, the money, recruit name and fled lines vanish, while
    // soldiers, joined, lost, score and time stay and show zeros.
    TFMissionStat quiet;
    quiet.soldiersInMission = 4;
    TFMissionStat busy;
    busy.moneyGained = -20;
    busy.moneyInBonuses = 30;
    busy.moneyCarried = 5;
    busy.soldiersAlive = 2;
    busy.soldiersInMission = 4;
    // The joined line adds the peasants and the named recruits: 3 + 2 = 5. The found line adds
    // bonuses and carried money: 30 + 5 = 35.
    busy.peasantsRecruited = 3;
    busy.recruitNames = {u"Ailsa", u"Brom"};
    busy.peasantsLost = 1;
    busy.soldiersLeft = 2;
    busy.scoreGained = 700;
    const Case cases[] = {
        {"nothing happened", quiet, u"\nsoldiers 0/4\njoined 0\nlost 0\n\nscore 0\ntime 01:01\n"},
        {"every line",
         busy,
         u"gained -20\nfound 35 = 30 + 5\n\nsoldiers 2/4\njoined 5\nAilsa joined\nBrom joined\nlost 1\nfled 2\n\n"
         u"score 700\ntime 01:01\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // 3660 seconds are one hour and one minute, shown as 01:01.
        EXPECT_EQ(c.stat.GetReportText(3660), c.text);
    }
}

TEST_F(MissionStatTest, FormatsThatDoNotFitTheirNumbersShowAsText)
{
    struct Case
    {
        std::u16string format;
        // One letter for each argument in order: d for a number, s for a string.
        const char* kinds;
        bool fits;
    };
    // Conversions and arguments must agree in number and kind. "%%" takes no argument and a width
    // is allowed, but "*" is refused, as it would take an argument more.
    const Case cases[] = {
        {u"%i of %d", "dd", true},  {u"100%% %5i", "d", true}, {u"%s", "d", false}, {u"%i %i", "d", false},
        {u"%i", "dd", false},       {u"%n", "d", false},       {u"%*i", "d", false}, {u"%s", "s", true},
        {u"%", "d", false},         {u"plain", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TFMissionStat::FitsArguments(c.format, c.kinds), c.fits) << c.kinds;

    auto wording = Wording();
    // Text 74 is given two numbers and text 80 a string, so neither format fits. Both appear
    // unformatted while the other lines are still filled in.
    wording[74] = u"soldiers %s";
    wording[80] = u"time %i";
    UseTexts(wording);
    TFMissionStat stat;
    EXPECT_EQ(stat.GetReportText(60), u"\nsoldiers %s\njoined 0\nlost 0\n\nscore 0\ntime %i\n");
}

TEST_F(MissionStatTest, RecordRoundTripsAndRefusesDamage)
{
    TFMissionStat stat;
    stat.moneyGained = -3;
    stat.scoreGained = 99;
    // The empty second name checks that a name without characters keeps its place in the list.
    stat.recruitNames = {u"Ailsa", u""};
    {
        VXFile file;
        ASSERT_EQ(file.Open(dir / "stat", VXFILE_WRITE), VXFILE_OK);
        ASSERT_TRUE(stat.Serialize(file));
    }
    const std::string stored = TempDir::Read(dir / "stat");
    TFMissionStat read;
    {
        VXFile file;
        ASSERT_EQ(file.Open(dir / "stat", VXFILE_READ), VXFILE_OK);
        ASSERT_TRUE(read.Serialize(file));
    }
    EXPECT_EQ(read.moneyGained, -3);
    EXPECT_EQ(read.scoreGained, 99);
    EXPECT_EQ(read.recruitNames, stat.recruitNames);

    // The name count follows the signature and nine counters.
    std::string huge = stored;
    // 16 signature bytes and 9 * 4 counter bytes put the count at byte 52. It becomes 4294967295,
    // far more names than the file can hold.
    std::memcpy(huge.data() + 16 + 36, "\xFF\xFF\xFF\xFF", 4);
    std::string foreign = stored;
    foreign[0] ^= 1;
    // The cut at 30 bytes falls inside the fourth counter, since 16 + 3 * 4 = 28; the last case
    // lacks just the final byte.
    for (const std::string& bytes : {huge, foreign, stored.substr(0, 30), stored.substr(0, stored.size() - 1)})
    {
        dir.Write("bad", bytes);
        VXFile file;
        ASSERT_EQ(file.Open(dir / "bad", VXFILE_READ), VXFILE_OK);
        TFMissionStat target;
        EXPECT_FALSE(target.Serialize(file));
    }
}

} // namespace
