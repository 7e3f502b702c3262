#include "support/GridLevelLoader.h"

#include "game/world/TFMotionEdgeLine.h"

namespace
{

// A 640 x 640 map whose only motion line is the one given, with the normal given.
struct OneLineGrid
{
    OneLineGrid(VXGeoPoint2D a, VXGeoPoint2D b, VXGeoVector2D normal = VXGeoVector2D(0, 0))
    {
        grid.SetSize(10, 10);
        ChunkWriter w;
        grid::GridWriter::WriteStatHunk(w, {{}}); // one layer without areas
        EXPECT_TRUE(grid::LoadGridLevelFile(grid, dir.Write("level.bin", ToBytes(w)), false));
        auto* line = new TFMotionEdgeLine();
        line->segment = VXGeoSegment2D(a, b);
        line->normal = normal;
        grid.AddLine(line, 0, true);
        grid.Compact();
    }
    TempDir dir;
    TFFastFindGrid grid;
};

TEST(GridMotion, BoxFreeNeedsTheMapAndNoTouchingLine)
{
    OneLineGrid g(VXGeoPoint2D(100, 100), VXGeoPoint2D(200, 100));
    EXPECT_FALSE(g.grid.IsBoxFree(VXGeoBoundingBox2D(-50, -50, -10, -10), 0));
    EXPECT_TRUE(g.grid.IsBoxFree(VXGeoBoundingBox2D(-50, -50, 10, 10), 0));
    EXPECT_FALSE(g.grid.IsBoxFree(VXGeoBoundingBox2D(140, 90, 160, 100), 0));
    EXPECT_TRUE(g.grid.IsBoxFree(VXGeoBoundingBox2D(140, 101, 160, 120), 0));
}

// Body half extent (10, 10): the corridor is 9 units to each side; a horizontal one reaches
// 10 to the left of its left end and 8 to the right of its right end, whichever way it goes.
TEST(GridMotion, CorridorEndsAndInclusion)
{
    const struct
    {
        const char* what;
        VXGeoPoint2D a, b;     // the line
        VXGeoPoint2D from, to; // the move
        bool free;
    } cases[] = {
        {"left end outside", {289.5f, 280}, {289.5f, 320}, {300, 300}, {400, 300}, true},
        {"left end inside", {290.5f, 280}, {290.5f, 320}, {300, 300}, {400, 300}, false},
        {"right end outside", {408.5f, 280}, {408.5f, 320}, {300, 300}, {400, 300}, true},
        {"right end inside", {407.5f, 280}, {407.5f, 320}, {300, 300}, {400, 300}, false},
        {"leftward left end inside", {290.5f, 280}, {290.5f, 320}, {400, 300}, {300, 300}, false},
        {"leftward right end outside", {408.5f, 280}, {408.5f, 320}, {400, 300}, {300, 300}, true},
        {"vertical start end inside", {280, 291.5f}, {320, 291.5f}, {300, 300}, {300, 400}, false},
        {"vertical start end outside", {280, 290.5f}, {320, 290.5f}, {300, 300}, {300, 400}, true},
        {"vertical far end outside", {280, 409.5f}, {320, 409.5f}, {300, 300}, {300, 400}, true},
        {"wholly inside", {340, 300}, {350, 302}, {300, 300}, {400, 300}, false},
        {"first end on an end side", {408, 300}, {400, 300}, {300, 300}, {400, 300}, true},
        {"second end on an end side", {400, 300}, {408, 300}, {300, 300}, {400, 300}, false},
        {"diagonal crossing", {340, 350}, {380, 350}, {300, 300}, {400, 400}, false},
        {"diagonal beside", {400, 300}, {440, 300}, {300, 300}, {400, 400}, true},
        {"diagonal backwards crossing", {340, 330}, {380, 330}, {400, 400}, {300, 300}, false},
        {"no move", {300, 300}, {310, 300}, {300, 300}, {300, 300}, true},
    };
    for (const auto& c : cases)
    {
        OneLineGrid g(c.a, c.b);
        EXPECT_EQ(g.grid.IsCorridorFree(c.from, c.to, 0, VXGeoVector2D(10, 10)), c.free) << c.what;
    }
}

TEST(GridMotion, StraightMovesAndSegments)
{
    OneLineGrid g(VXGeoPoint2D(300, 200), VXGeoPoint2D(300, 400));
    const VXGeoBoundingBox2D body(-10, -10, 10, 10);
    EXPECT_FALSE(g.grid.CanMoveStraight(VXGeoPoint2D(200, 300), VXGeoPoint2D(400, 300), 0, body));
    EXPECT_FALSE(g.grid.CanMoveStraight(VXGeoPoint2D(200, 300), VXGeoPoint2D(295, 300), 0, body)); // ends on it
    EXPECT_TRUE(g.grid.CanMoveStraight(VXGeoPoint2D(200, 300), VXGeoPoint2D(250, 300), 0, body));
    EXPECT_TRUE(g.grid.CanMoveStraight(VXGeoPoint2D(200, 150), VXGeoPoint2D(400, 150), 0, body));
    EXPECT_FALSE(g.grid.IsSegmentFree(VXGeoPoint2D(200, 400), VXGeoPoint2D(400, 400), 0)); // touches the end
    EXPECT_TRUE(g.grid.IsSegmentFree(VXGeoPoint2D(200, 401), VXGeoPoint2D(400, 401), 0));
}

TEST(GridMotion, ExtractionPushesToTheNormalsSide)
{
    // A wall along x = 300 whose free side is x > 300.
    OneLineGrid g(VXGeoPoint2D(300, 100), VXGeoPoint2D(300, 500), VXGeoVector2D(1, 0));
    VXGeoBoundingBox2D box(295, 290, 315, 310);
    EXPECT_TRUE(g.grid.ExtractBoxFromObstacles(box, 0));
    EXPECT_EQ(box.min.x, 301.0f);
    EXPECT_TRUE(g.grid.IsBoxFree(box, 0));

    // Centre behind the wall: the wall is ignored and the box stays stuck.
    VXGeoBoundingBox2D behind(285, 290, 305, 310);
    EXPECT_FALSE(g.grid.ExtractBoxFromObstacles(behind, 0));
    EXPECT_EQ(behind.min.x, 285.0f);

    // Toward a reference on the free side the same box gets out.
    EXPECT_TRUE(g.grid.ExtractBoxFromObstaclesToward(behind, VXGeoPoint2D(400, 300), 0));
    EXPECT_EQ(behind.min.x, 301.0f);

    // Along a path: first the way to the reference, then the box.
    VXGeoBoundingBox2D far(250, 290, 270, 310);
    EXPECT_TRUE(g.grid.ExtractBoxFromObstaclesAlongPath(far, VXGeoPoint2D(400, 300), 0));
    EXPECT_GT(far.min.x, 300.0f);
    EXPECT_TRUE(g.grid.IsBoxFree(far, 0));

    // A box wholly left of the map is first moved to x = 0.
    VXGeoBoundingBox2D off(-60, 10, -40, 30);
    EXPECT_TRUE(g.grid.ExtractBoxFromObstacles(off, 0));
    EXPECT_EQ(off.min.x, 0.0f);
    EXPECT_EQ(off.max.x, 20.0f);
}

} // namespace
