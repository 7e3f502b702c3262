// Seek points: the level's spots merging into one point, the time left as a percentage, and the
// savegame records of a seek point and of a reconnaissance report read back as written.

#include "AITestKit.h"

#include "TempDir.h"
#include "VXLibNG/VXFile.h"
#include "game/campaign/TFReconnaissanceReport.h"
#include "game/world/TFSeekLocation.h"
#include "game/world/TFSeekPoint.h"

namespace
{

using AISeekPoints = AIFixture;

TFSeekLocation Spot(float x, float y, u16 direction)
{
    TFSeekLocation spot;
    spot.point = VXGeoPoint2D(x, y);
    spot.direction = direction;
    return spot;
}

TEST_F(AISeekPoints, SpotsWithinTenMergeIntoTheFirst)
{
    // Order matters, as each spot is compared with the points already kept. (110, 90) is 10 off on
    // both axes, about 14 in a straight line, and still joins the first, so the limit holds per
    // axis. (111, 100) is only 5 from the merged (106, 100) but 11 from the kept (100, 100), so it
    // starts a new point.
    for (const TFSeekLocation& spot : {Spot(100, 100, 4), Spot(106, 100, 12), Spot(110, 90, 4), Spot(111, 100, 2),
                                       Spot(300, 300, 8)})
        TFArtificialIntelligence::AddSeekPoint(spot);
    const auto& points = TFTacticLists::SeekPoints();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0]->x, 100.0f) << "a merged spot leaves the point where it is";
    EXPECT_EQ(points[0]->directions, (std::vector<u16>{4, 12})) << "10 apart still merges; a direction once";
    EXPECT_EQ(points[1]->x, 111.0f) << "11 apart is a point of its own";
    EXPECT_EQ(points[2]->id, 2u);
}

TEST_F(AISeekPoints, PercentFollowsTheTimeLeft)
{
    TFSeekPoint point;
    engine->tick = 1000;
    struct Case
    {
        u32 deadline;
        u8 percent;
    };
    // The percentage drops by one for each full 100 ticks left after tick 1000: 3000 leaves 2000,
    // so 100 - 20 = 80, and 10999 leaves 9999, so 100 - 99 = 1. A deadline already past gives 100,
    // and one more than 10000 ahead stays at 0. The first entry names Case because the list's type
    // is deduced from it.
    for (Case c : {Case{900, 100}, {1000, 100}, {1050, 100}, {3000, 80}, {10999, 1}, {11000, 0}, {50000, 0}})
    {
        point.deadline = c.deadline;
        EXPECT_EQ(point.GetPercent(), c.percent) << c.deadline;
    }
    // With the deadline long past, 3 units of 100 ticks count from tick 1000, not from 0.
    point.deadline = 0;
    point.AddTime(3);
    EXPECT_EQ(point.deadline, 1300u) << "from now";
    point.AddTime(255);
    EXPECT_EQ(point.deadline, 11000u) << "at most 10000 ahead";
}

TEST_F(AISeekPoints, SavedRecordsReadBackAsWritten)
{
    LoadLevel({});
    TFSeekPoint point;
    point.x = 320.5f;
    point.y = 240.0f;
    point.sector = meadowSector;
    point.deadline = 7777;
    // Deliberately unsorted, so the comparison after reading also shows that the order is kept.
    point.directions = {9, 1, 15};
    point.percent = 40;
    point.flag = 1;
    TestSoldier* body = AddSoldier(50, 50);
    TFReconnaissanceReport report;
    report.RaiseAlertPoint(4, TFMapLocation{70.0f, 80.0f, meadowSector, 0});
    report.elements.Append(TFElementHandle(body));
    report.element = TFElementHandle(body);
    report.flag = 1;

    const TempDir folder;
    const std::string path = folder / "seek-report.sav";
    {
        // The inner scope ends the writer before the same path is opened for reading.
        VXFile file;
        ASSERT_EQ(file.Open(path, VXFILE_WRITE), VXFILE_OK);
        ASSERT_TRUE(point.SerializeAllData(file));
        ASSERT_TRUE(report.Serialize(file));
    }
    TFSeekPoint readPoint;
    TFReconnaissanceReport readReport;
    {
        VXFile file;
        ASSERT_EQ(file.Open(path, VXFILE_READ), VXFILE_OK);
        // Both records share one file, so they are read in the order they were written.
        ASSERT_TRUE(readPoint.SerializeAllData(file));
        ASSERT_TRUE(readReport.Serialize(file));
    }
    EXPECT_EQ(readPoint.x, point.x);
    EXPECT_EQ(readPoint.y, point.y);
    EXPECT_EQ(readPoint.sector, meadowSector);
    EXPECT_EQ(readPoint.deadline, 7777u);
    EXPECT_EQ(readPoint.directions, point.directions);
    EXPECT_EQ(readPoint.percent, 40);
    EXPECT_EQ(readPoint.flag, 1);
    EXPECT_EQ(readReport.level, 4);
    EXPECT_EQ(readReport.location.x, 70.0f);
    EXPECT_EQ(readReport.location.sector, meadowSector);
    ASSERT_EQ(readReport.elements.GetCount(), 1);
    EXPECT_EQ(readReport.flag, 1);
}

} // namespace
