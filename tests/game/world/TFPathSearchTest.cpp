#include "support/GridLevelLoader.h"

#include "PathGraphFixture.h"
#include "VXLibNG/VXChunk.h"
#include "game/world/TFPathFinder.h"
#include "game/world/TFSectorMotionArea.h"
#include "tools/GraphWriter.h"

#include <limits>

namespace
{

// The shared square-block fixture as a file's bytes.
std::string SquareLevel()
{
    ChunkWriter w;
    path_fixture::WriteSquareBlockStat(w);
    return ToBytes(w);
}

class PathSearchTest : public testing::Test
{
protected:
    PathSearchTest()
    {
        EXPECT_TRUE(path_fixture::ReadSquareBlockStat(m_dir.Write("level.bin", SquareLevel()), m_grid, m_paths));
        m_paths.ResetDoorStates();
        m_area = m_grid.GetActiveAreas()[0][0]->area->id;
    }

    std::vector<VXGeoPoint2D> Path() const { return {m_paths.GetResult().begin(), m_paths.GetResult().end()}; }

    TempDir m_dir;
    TFFastFindGrid m_grid;
    TFPathFinder m_paths{m_grid};
    u16 m_area = 0;
};

TEST_F(PathSearchTest, GoesAroundTheBlockByItsCorners)
{
    ASSERT_TRUE(m_paths.FindPath(0, m_area, 0, VXGeoPoint2D(200, 350), VXGeoPoint2D(500, 350)));
    EXPECT_EQ(Path(), (std::vector<VXGeoPoint2D>{{200, 350}, {290, 290}, {410, 290}, {500, 350}}));
    // Every leg is a free corridor.
    const std::vector<VXGeoPoint2D> path = Path();
    for (size_t i = 1; i < path.size(); ++i)
        EXPECT_TRUE(m_paths.IsCorridorFree(path[i - 1], path[i])) << i;

    ASSERT_TRUE(m_paths.FindPath(0, m_area, 0, VXGeoPoint2D(350, 500), VXGeoPoint2D(350, 200)));
    EXPECT_EQ(Path().size(), 4u);
    EXPECT_EQ(Path()[1].y, 410.0f);
    EXPECT_EQ(Path()[2].y, 290.0f);
}

TEST_F(PathSearchTest, RefusalsGiveAnEmptyPath)
{
    const struct
    {
        const char* what;
        u16 layer, sector, cls;
        VXGeoPoint2D goal;
    } cases[] = {
        {"goal touching the block", 0, m_area, 0, {305, 350}},
        {"goal box off the grid", 0, m_area, 0, {5, 350}},
        {"unknown class", 0, m_area, 3, {500, 350}},
        {"unknown layer", 2, m_area, 0, {500, 350}},
        {"start in no motion area", 0, 999, 0, {500, 350}},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(m_paths.FindPath(c.layer, c.sector, c.cls, VXGeoPoint2D(200, 350), c.goal)) << c.what;
        EXPECT_EQ(m_paths.GetResult().GetCount(), 0u) << c.what;
    }
    m_paths.SetAbort(1);
    EXPECT_FALSE(m_paths.FindPath(0, m_area, 0, VXGeoPoint2D(200, 350), VXGeoPoint2D(500, 350)));
    m_paths.SetAbort(0);
}

// The load refuses what lets parents go round; should a graph in memory still do it, the walk
// back gives up instead of hanging the worker.
TEST_F(PathSearchTest, ParentsGoingRoundGiveNoPathInsteadOfHanging)
{
    // Corner 3's way back to corner 0 made endlessly cheap: 0 and 3 become each other's parents.
    TFPathNode* corner3 = *m_paths.GetGroups(0, 0)[0].active.GetAt(3);
    for (TFPathNode::Edge& edge : corner3->searchEdges)
        if (edge.destination == (*m_paths.GetGroups(0, 0)[0].active.GetAt(0))->index)
            edge.cost = -std::numeric_limits<float>::infinity();
    EXPECT_FALSE(m_paths.FindPath(0, m_area, 0, VXGeoPoint2D(200, 350), VXGeoPoint2D(500, 350)));
    EXPECT_EQ(m_paths.GetResult().GetCount(), 0u);
}

TEST_F(PathSearchTest, ExtractedStartWithAClearLineGoesStraight)
{
    ASSERT_TRUE(m_paths.FindPath(0, m_area, 0, VXGeoPoint2D(200, 100), VXGeoPoint2D(500, 100), true));
    EXPECT_EQ(Path(), (std::vector<VXGeoPoint2D>{{500, 100}}));
    // Blocked straight line: the corners are searched as usual.
    ASSERT_TRUE(m_paths.FindPath(0, m_area, 0, VXGeoPoint2D(200, 350), VXGeoPoint2D(500, 350), true));
    EXPECT_EQ(Path().size(), 4u);
}

} // namespace
