/*
 * Checks how a sight obstacle is built and what stays in step when it changes. Records written
 * into a small level come back from the loader as obstacles with planes, a map box, kind bits and,
 * for a floor, a sight sector in the grid. Bodies are made by hand: InitBody, then SetFromBox,
 * after which MoveBy and Serialize work on the result. The last tests cover state reached without
 * naming a grid: memos tied to the host's tick, and the id counter.
 */
#include "support/GridLevelLoader.h"

#include "game/world/TFSectorSight.h"
#include "game/world/TFSightObstacle.h"

#include <cmath>

namespace
{

class TickHost : public TFGridHost
{
public:
    u32 GetTick() const override { return tick; }
    u32 tick = 5;
};

class SightObstacleTest : public GridLevelTest
{
protected:
    // Loads one obstacle through the sight hunk and returns it.
    TFSightObstacle& LoadOne(const grid::SightObstacle& record)
    {
        grid::Level level;
        grid::MotionArea meadow;
        meadow.polygon = Rect(0, 0, 1279, 959);
        level.layers = {{meadow}};
        level.obstacles = {record};
        return *Load(level).GetSightObstacles().at(0);
    }
};

TEST_F(SightObstacleTest, RecordsGiveGroundedSlabsAndUpwardPlanes)
{
    grid::SightObstacle low = grid::GridWriter::Prism(Rect(0, 0, 100, 100), 30.0f, 0.05f);
    TFSightObstacle& o = LoadOne(low);
    EXPECT_EQ(o.grounded, 1) << "bottoms below 0.1 count as 0";
    EXPECT_EQ(o.points[2].bottom, 0.0f);
    EXPECT_EQ(o.kind, 3u);
    EXPECT_EQ(o.layer, 65535);
    // The box bounds the drawn top, where height lifts a point up the map: y runs from 0 - 30 =
    // -30 to 100 - 30 = 70.
    EXPECT_EQ(o.mapBox.min, VXGeoPoint2D(0, -30));
    EXPECT_EQ(o.mapBox.max, VXGeoPoint2D(100, 70));
    EXPECT_GT(o.topPlane.GetNormal().z, 0.0f);
    EXPECT_NEAR(o.GetTopAt(50, 50), 30.0f, 1e-4);

    // Counter-clockwise on the screen, the first three vertices give a downward normal: the
    // planes are built again with the first two swapped.
    grid::SightObstacle flipped = grid::GridWriter::Prism({{0, 0}, {0, 100}, {100, 100}, {100, 0}}, 40.0f, 10.0f);
    flipped.blocks1 = 0;
    flipped.extra = 1;
    flipped.painted = 1;
    TFSightObstacle& f = LoadOne(flipped);
    EXPECT_GT(f.topPlane.GetNormal().z, 0.0f);
    EXPECT_EQ(f.grounded, 0);
    EXPECT_NEAR(f.GetBottomAt(20, 30), 10.0f, 1e-4);
    EXPECT_EQ(f.kind, 0x2u | 0x20u) << "the extra flag needs bit 0x1";
}

TEST_F(SightObstacleTest, FloorsGetTheirSightSector)
{
    grid::SightObstacle floor = grid::GridWriter::Prism(Rect(100, 100, 200, 150), 20.0f);
    floor.ground = true;
    floor.areaId = 0;
    floor.layer = 0;
    TFSightObstacle& o = LoadOne(floor);
    EXPECT_EQ(o.kind & TF_SIGHT_FLOOR, TF_SIGHT_FLOOR);
    ASSERT_NE(o.sightSector, nullptr);
    EXPECT_EQ(o.sightSector->obstacle, &o);
    // Vertex 0 is drawn at its height: 100 - 20 = 80. The sector thus spans rows 80 to 130, and
    // the point (150, 100) below falls in it.
    EXPECT_EQ(o.sightSector->polygon.GetVertex(0), VXGeoPoint2D(100, 80));
    EXPECT_EQ(m_grid->GetGroundObstacles().size(), 2u) << "the default ground, then the floor";
    TFIndexedList<TFSector*> found;
    m_grid->CollectSectorsInCell(found, m_grid->GetCellIndex(VXGeoPoint2D(150, 100), 0), TF_SECTOR_SIGHT);
    EXPECT_EQ(found.GetCount(), 1);
}

TEST(SightObstacle, BodyFromABox)
{
    TFSightObstacle body;
    body.InitBody();
    EXPECT_EQ(body.kind, 17u);
    body.SetFromBox(VXGeoVector3D(100, 100, 0), VXGeoVector2D(1, 0), VXGeoVector3D(10, 4, 30));
    ASSERT_EQ(body.points.size(), 4u);
    for (const TFSightPoint& p : body.points)
    {
        // The box is centred 20 ahead along the direction, so x is 120 plus or minus half the
        // depth of 4. Half the width of 10 is shortened on y by a factor of about 0.5736: 100 plus
        // or minus 2.868.
        EXPECT_TRUE(p.x == 118.0f || p.x == 122.0f) << p.x;
        EXPECT_TRUE(std::fabs(p.y - 97.132f) < 1e-3 || std::fabs(p.y - 102.868f) < 1e-3) << p.y;
        EXPECT_EQ(p.top, 30.0f);
        EXPECT_EQ(p.bottom, 0.0f);
    }
    EXPECT_NEAR(body.mapBox.min.x, 118.0f, 1e-4);
    // The drawn top sets the upper edge, 97.132 - 30 = 67.132, while the base at height 0 sets the
    // lower one.
    EXPECT_NEAR(body.mapBox.min.y, 67.132f, 1e-3);
    EXPECT_NEAR(body.mapBox.max.x, 122.0f, 1e-4);
    EXPECT_NEAR(body.mapBox.max.y, 102.868f, 1e-3);

    const VXGeoPoint2D outlineBefore = body.outline.GetVertex(0);
    const float topBefore = body.GetTopAt(0, 0);
    body.MoveBy(VXGeoVector2D(10, 0));
    EXPECT_NEAR(body.points[0].x, 128.0f, 1e-4);
    EXPECT_NEAR(body.mapBox.min.x, 128.0f, 1e-4);
    EXPECT_NEAR(body.box3D.minX, 128.0f, 1e-4);
    EXPECT_NEAR(body.topPlane.p0.x, 128.0f, 1e-4);
    EXPECT_NEAR(body.GetTopAt(0, 0), topBefore, 1e-3) << "a level top stays level";
    EXPECT_EQ(body.outline.GetVertex(0), outlineBefore) << "the outline does not move";
}

TEST(SightObstacle, BodyRecordRoundTrip)
{
    TempDir dir;
    TFSightObstacle body;
    body.InitBody();
    body.SetFromBox(VXGeoVector3D(50, 60, 5), VXGeoVector2D(0, 1), VXGeoVector3D(8, 6, 40));
    {
        VXFile out;
        ASSERT_EQ(out.Open(dir / "body.bin", VXFILE_WRITE), VXFILE_OK);
        ASSERT_TRUE(body.Serialize(out));
    }
    TFSightObstacle copy;
    copy.InitBody();
    VXFile in;
    ASSERT_EQ(in.Open(dir / "body.bin", VXFILE_READ), VXFILE_OK);
    // Serialize goes both ways; the mode the file was opened in decides whether it writes the body
    // or fills it.
    ASSERT_TRUE(copy.Serialize(in));
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(copy.points[i].x, body.points[i].x);
        EXPECT_EQ(copy.points[i].top, body.points[i].top);
        EXPECT_EQ(copy.outline.GetVertex(static_cast<u32>(i)), body.outline.GetVertex(static_cast<u32>(i)));
    }
    EXPECT_EQ(copy.topPlane.c, body.topPlane.c);
    EXPECT_EQ(copy.mapBox.max, body.mapBox.max);
    EXPECT_EQ(copy.box3D.maxZ, body.box3D.maxZ);
    EXPECT_EQ(copy.grounded, 0);
}

TEST(SightObstacle, MemosHoldForOneTick)
{
    TFFastFindGrid g;
    TickHost host;
    g.SetHost(&host);
    TFSightObstacle o;
    o.SetCachedValue(7, 2.5f);
    EXPECT_EQ(o.GetCachedValue(7), 2.5f);
    // A key that was not stored gives 0, so a stored 0 looks the same as no answer.
    EXPECT_EQ(o.GetCachedValue(8), 0.0f);
    host.tick = 6;
    EXPECT_EQ(o.GetCachedValue(7), 0.0f) << "the next tick";
    TFSightObstacle::SetStaticCachedValue(3, 1.5f);
    EXPECT_EQ(TFSightObstacle::GetStaticCachedValue(3), 1.5f);
    host.tick = 7;
    EXPECT_EQ(TFSightObstacle::GetStaticCachedValue(3), 0.0f);
    // The static memo belongs to the class and outlives the test, so it is emptied for whatever
    // runs next.
    TFSightObstacle::ResetStaticCache();
}

TEST(SightObstacle, IdsRestartWithTheLevel)
{
    TFFastFindGrid::ResetIdCounters();
    TFSightObstacle a, b;
    EXPECT_EQ(a.id, 0u);
    EXPECT_EQ(b.id, 1u);
    TFFastFindGrid::ResetIdCounters();
    // a and b are still alive, so c now shares id 0 with a: ids are unique only between two
    // resets.
    TFSightObstacle c;
    EXPECT_EQ(c.id, 0u);
}

} // namespace
