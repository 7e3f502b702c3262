#include "support/GridLevelLoader.h"

#include "VXLibNG/VXChunk.h"
#include "game/world/TFPathFinder.h"
#include "game/world/TFSectorMotionArea.h"
#include "tools/GraphWriter.h"

namespace
{

// One meadow with a square block (300..400) and its four outside corners as nodes, joined
// around the block both ways; one body class of half size 10.
std::string SquareLevel()
{
    grid::MotionArea meadow;
    meadow.polygon = Rect(0, 0, 1279, 959);
    meadow.subSectors = {{0, Rect(300, 300, 400, 400)}};
    graph::Graph g;
    g.classes = {{10, 10}};
    struct Corner
    {
        int16_t x, y, sx, sy;
        uint8_t q;
    };
    const Corner corners[4] = {{300, 300, -1, -1, 1}, {400, 300, 1, -1, 2}, {400, 400, 1, 1, 4}, {300, 400, -1, 1, 8}};
    graph::Group group;
    for (uint16_t i = 0; i < 4; ++i)
    {
        const Corner& c = corners[i];
        // Edges chosen so that points beyond either side of the corner face it.
        graph::Node n{{c.q}, c.x, c.y, c.sy, 0, 0, static_cast<int16_t>(-c.sx), 0, {}};
        for (uint16_t next : {static_cast<uint16_t>((i + 1) % 4), static_cast<uint16_t>((i + 3) % 4)})
        {
            n.portals.push_back(static_cast<uint16_t>(g.portals.size()));
            g.portals.push_back({{0, 0, 0, next}, {0, 0, 0, i}, 100.0f, 0, {static_cast<uint16_t>(g.records.size())}});
            g.records.push_back({1, corners[next].q, {c.q}, {corners[next].q}});
        }
        group.push_back(n);
    }
    g.layers = {{{group}}};
    ChunkWriter w;
    graph::GraphWriter::WriteStatHunk(w, {{meadow}}, g);
    return ToBytes(w);
}

class PathSearchTest : public testing::Test
{
protected:
    PathSearchTest()
    {
        TFFastFindGrid::ResetIdCounters();
        m_grid.SetSize(20, 15);
        VXFile file;
        EXPECT_EQ(file.Open(m_dir.Write("level.bin", SquareLevel()), VXFILE_READ), VXFILE_OK);
        OpenChunk(file, MakeChunkId("STAT"), 2);
        m_grid.LoadMotionAreas(file);
        m_paths.LoadMotionHunk(file);
        CloseChunk(file);
        m_grid.Compact();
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

TEST_F(PathSearchTest, ExtractedStartWithAClearLineGoesStraight)
{
    ASSERT_TRUE(m_paths.FindPath(0, m_area, 0, VXGeoPoint2D(200, 100), VXGeoPoint2D(500, 100), true));
    EXPECT_EQ(Path(), (std::vector<VXGeoPoint2D>{{500, 100}}));
    // Blocked straight line: the corners are searched as usual.
    ASSERT_TRUE(m_paths.FindPath(0, m_area, 0, VXGeoPoint2D(200, 350), VXGeoPoint2D(500, 350), true));
    EXPECT_EQ(Path().size(), 4u);
}

} // namespace
