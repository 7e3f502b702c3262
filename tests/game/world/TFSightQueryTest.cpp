#include "support/GridLevelLoader.h"

#include "game/world/TFSightObstacle.h"

#include <cmath>
#include <random>

namespace
{

using V = VXGeoVector3D;

// A grounded wall (kind 2, 50 high), a raised slab (kind 3, 60 to 80), a low hedge (kind 1, 30
// high), a second wall beyond the first along x and a floor (kind 4) to pick.
grid::Level SightLevel()
{
    grid::Level level;
    grid::MotionArea meadow;
    meadow.polygon = Rect(0, 0, 1279, 959);
    level.layers = {{meadow}};
    grid::SightObstacle wall = grid::GridWriter::Prism(Rect(100, 100, 200, 200), 50.0f);
    wall.blocks1 = 0;
    grid::SightObstacle slab = grid::GridWriter::Prism(Rect(400, 100, 500, 200), 80.0f, 60.0f);
    grid::SightObstacle hedge = grid::GridWriter::Prism(Rect(100, 400, 200, 420), 30.0f);
    hedge.blocks2 = 0;
    grid::SightObstacle farWall = grid::GridWriter::Prism(Rect(260, 120, 300, 180), 50.0f);
    grid::SightObstacle floor = grid::GridWriter::Prism(Rect(600, 300, 700, 400), 30.0f);
    floor.ground = true;
    floor.blocks1 = floor.blocks2 = 0;
    level.obstacles = {wall, slab, hedge, farWall, floor};
    return level;
}

class SightQueryTest : public GridLevelTest
{
protected:
    TFFastFindGrid& g() { return *m_grid; }
    TFSightObstacle& Obstacle(size_t i) { return *m_grid->GetSightObstacles().at(i); }
    void SetUp() override { Load(SightLevel()); }
};

TEST_F(SightQueryTest, LineOfSightCases)
{
    struct Case
    {
        const char* what;
        V a, b;
        u32 mask;
        bool free;
    };
    const Case cases[] = {
        {"through a wall's side", {50, 150, 10}, {250, 150, 10}, 2, false},
        {"both ends over a grounded top", {50, 150, 60}, {250, 150, 60}, 2, true},
        {"down past the wall, landing beyond it", {50, 150, 100}, {250, 150, 40}, 2, true},
        {"down into the top face", {50, 150, 100}, {150, 150, 30}, 2, false},
        {"both ends inside below the top", {120, 150, 10}, {180, 150, 20}, 2, true},
        {"along an edge", {100, 50, 10}, {100, 250, 10}, 2, false},
        {"ending on a corner", {50, 50, 10}, {100, 100, 10}, 2, false},
        {"mask 1 ignores a kind-2 wall", {50, 150, 10}, {250, 150, 10}, 1, true},
        {"mask 3 needs both bits", {50, 150, 10}, {250, 150, 10}, 3, true},
        {"hedge of kind 1, mask 1", {150, 380, 10}, {150, 440, 10}, 1, false},
        {"hedge of kind 1, mask 2", {150, 380, 10}, {150, 440, 10}, 2, true},
        {"under the slab", {350, 150, 20}, {550, 150, 20}, 3, true},
        {"through the slab", {350, 150, 70}, {550, 150, 70}, 3, false},
        {"over the slab", {350, 150, 100}, {550, 150, 100}, 3, true},
        {"from under the slab up through its bottom", {430, 150, 30}, {470, 150, 100}, 3, false},
        {"climbing through the slab from outside", {350, 150, 30}, {550, 150, 110}, 3, false},
        {"opposite sides of the ground", {600, 600, 10}, {700, 600, -10}, 2, false},
        {"one end on the ground", {600, 600, 0}, {700, 600, -10}, 2, true},
        {"a non-finite end", {600, 600, NAN}, {700, 600, 10}, 2, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(g().IsLineOfSightFree(c.a, c.b, c.mask), c.free) << c.what;
        EXPECT_EQ(g().IsLineOfSightFree(c.b, c.a, c.mask), c.free) << c.what << " (swapped, cached)";
    }
}

TEST_F(SightQueryTest, CacheAnswersOnlyForItsOwnPointsMaskAndGeneration)
{
    const V a(50, 150, 10), b(250, 150, 10);
    EXPECT_FALSE(g().IsLineOfSightFree(a, b, 2));
    EXPECT_TRUE(g().IsLineOfSightFree(a, b, 1)) << "a mask-2 answer does not serve mask 1";

    // The same midpoint (and so the same slot) for another pair of points.
    const V c(0, 300, 10), d(400, 300, 10), e(150, 100, 10), f(250, 500, 10);
    ASSERT_EQ(TFFastFindGrid::SightCacheSlot(c, d), TFFastFindGrid::SightCacheSlot(e, f));
    EXPECT_TRUE(g().IsLineOfSightFree(c, d, 2));
    EXPECT_FALSE(g().IsLineOfSightFree(e, f, 2)) << "a pair sharing the slot is computed";

    TFSightObstacle& wall = Obstacle(0);
    const u32 before = g().GetSightGeneration();
    wall.SetEnabled(false);
    EXPECT_NE(g().GetSightGeneration(), before);
    EXPECT_TRUE(g().IsLineOfSightFree(a, b, 2)) << "a switched-off wall";
    wall.SetEnabled(true);
    EXPECT_FALSE(g().IsLineOfSightFree(a, b, 2));
    wall.MoveBy(VXGeoVector2D(0, 300));
    EXPECT_TRUE(g().IsLineOfSightFree(a, b, 2)) << "a wall moved away";
}

TEST_F(SightQueryTest, CacheKeySaturates)
{
    // Sums far beyond 64 bits give the same slot as the largest key, not undefined behaviour.
    const V huge(3e30f, 3e30f, 3e30f);
    EXPECT_EQ(TFFastFindGrid::SightCacheSlot(huge, huge), static_cast<u32>(0xFFFFFFFFu) % 2000u);
    EXPECT_TRUE(g().IsLineOfSightFree(V(1e30f, 0, 1), V(1e30f, 1, 1), 2)) << "far off the map, cells clamped";
}

TEST_F(SightQueryTest, TracesHitSidesTopsBottomsAndTheGround)
{
    struct Case
    {
        const char* what;
        V from, to;
        u32 mask;
        bool free;
        V hit;
        i32 obstacle; // index, -1 for the ground
        u32 kind;
        V normal;
    };
    const V none(9, 9, 9);
    const Case cases[] = {
        {"over empty ground", {600, 600, 10}, {900, 600, 20}, 2, true, none, -1, 0, none},
        {"into the ground", {100, 600, 10}, {300, 600, -10}, 2, false, {200, 600, 0}, -1, TF_HIT_GROUND, none},
        {"wholly under the ground", {100, 600, -5}, {300, 600, -10}, 2, false, {100, 600, 0}, -1, TF_HIT_GROUND, none},
        {"a wall's near side", {50, 150, 10}, {250, 150, 10}, 2, false, {100, 150, 10}, 0, TF_HIT_EDGE, {-1, 0, 9}},
        {"the first cluster on the way back", {350, 150, 10}, {50, 150, 10}, 2, false, {300, 150, 10}, 3,
         TF_HIT_EDGE, {1, 0, 9}},
        {"a wall's top", {120, 150, 100}, {180, 150, 0}, 2, false, {150, 150, 50}, 0, TF_HIT_TOP, {0, 0, 1}},
        {"a slab's bottom", {430, 150, 30}, {500, 150, 100}, 3, false, {460, 150, 60}, 1, TF_HIT_BOTTOM, {0, 0, 1}},
        {"a vertical trace down onto a top", {150, 150, 100}, {150, 150, 0}, 2, false, {150, 150, 50}, 0,
         TF_HIT_GROUND, {0, 0, 1}},
        {"a vertical trace up under a slab", {450, 150, 10}, {450, 150, 100}, 3, false, {450, 150, 60}, 1,
         TF_HIT_GROUND, {0, 0, 1}},
        {"a vertical trace down to the ground", {600, 600, 100}, {600, 600, -1}, 2, false, {600, 600, 0}, -1,
         TF_HIT_GROUND, {0, 0, 1}},
        {"a non-finite end", {600, 600, 10}, {NAN, 600, 10}, 2, false, {600, 600, 10}, -1, TF_HIT_GROUND, none},
    };
    for (const Case& c : cases)
    {
        V hit = none, normal = none;
        u32 kind = 0;
        TFSightObstacle* obstacle = &Obstacle(4);
        const bool free = g().TraceSegmentWithNormal(c.from, c.to, hit, normal, kind, obstacle, c.mask);
        ASSERT_EQ(free, c.free) << c.what;
        if (free)
            continue;
        EXPECT_NEAR(hit.x, c.hit.x, 0.01) << c.what;
        EXPECT_NEAR(hit.y, c.hit.y, 0.01) << c.what;
        EXPECT_NEAR(hit.z, c.hit.z, 0.01) << c.what;
        EXPECT_EQ(obstacle, c.obstacle < 0 ? nullptr : &Obstacle(static_cast<size_t>(c.obstacle))) << c.what;
        EXPECT_EQ(kind, c.kind) << c.what;
        EXPECT_NEAR(normal.x, c.normal.x, 1e-4) << c.what;
        EXPECT_NEAR(normal.y, c.normal.y, 1e-4) << c.what;
        EXPECT_NEAR(normal.z, c.normal.z, 1e-4) << c.what;
        // The plain trace agrees.
        V plainHit;
        TFSightObstacle* plainObstacle = nullptr;
        EXPECT_FALSE(g().TraceSegment(c.from, c.to, plainHit, plainObstacle, c.mask));
        EXPECT_EQ(plainObstacle, obstacle) << c.what;
    }
}

TEST_F(SightQueryTest, VerticalTraceLimits)
{
    V hit;
    TFSightObstacle* o = nullptr;
    EXPECT_TRUE(g().TraceDown(V(600, 600, 100), 10, hit, o, 2)) << "empty cell, limit above the ground";
    EXPECT_TRUE(g().TraceDown(V(150, 150, 100), 60, hit, o, 2)) << "the top lies below the limit";
    EXPECT_FALSE(g().TraceDown(V(150, 150, 10), 20, hit, o, 2)) << "asked to go up";
    EXPECT_EQ(hit.z, 20.0f);
    EXPECT_FALSE(g().TraceDown(V(-5, 150, 100), 10, hit, o, 2)) << "outside the grid";
    EXPECT_EQ(hit.z, 0.0f);
    EXPECT_TRUE(g().TraceUp(V(450, 150, 10), 50, hit, o, 3)) << "the bottom lies above the limit";
    EXPECT_FALSE(g().TraceUp(V(450, 150, 100), 50, hit, o, 3)) << "asked to go down";
    EXPECT_EQ(hit.z, 50.0f);
}

TEST_F(SightQueryTest, PickGroundPointFindsTheFloorDrawnThere)
{
    V picked(1, 2, 3);
    g().PickGroundPoint(picked, VXGeoPoint2D(650, 320), TF_SIGHT_FLOOR);
    EXPECT_NEAR(picked.x, 650, 0.01);
    EXPECT_NEAR(picked.y, 350, 0.01) << "the floor's top at 30 is drawn 30 rows higher";
    EXPECT_NEAR(picked.z, 30, 0.01);
    picked = V(1, 2, 3);
    g().PickGroundPoint(picked, VXGeoPoint2D(900, 800), TF_SIGHT_FLOOR);
    EXPECT_EQ(picked.z, 3.0f) << "open ground: no hit, the point stays";
}

class SightOracleTest : public GridLevelTest
{
};

// Collected along the segment through the cells, or scanned over every obstacle: the same answer.
TEST_F(SightOracleTest, CellCollectionAgreesWithAScanOfAllObstacles)
{
    for (u32 seed : {1u, 2u, 3u})
    {
        std::mt19937 rng(seed);
        auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        grid::Level level;
        grid::MotionArea meadow;
        meadow.polygon = Rect(0, 0, 1279, 959);
        level.layers = {{meadow}};
        for (int i = 0; i < 40; ++i)
        {
            const int x = in(0, 1150), y = in(0, 830), w = in(10, 120), h = in(10, 120);
            const float bottom = in(0, 3) == 0 ? static_cast<float>(in(10, 60)) : 0.0f;
            grid::Polygon outline = {{static_cast<int16_t>(x), static_cast<int16_t>(y)},
                                     {static_cast<int16_t>(x + w), static_cast<int16_t>(y + in(-10, 10))},
                                     {static_cast<int16_t>(x + w), static_cast<int16_t>(y + h)},
                                     {static_cast<int16_t>(x + in(0, w / 2)), static_cast<int16_t>(y + h)}};
            grid::SightObstacle o = grid::GridWriter::Prism(outline, bottom + static_cast<float>(in(10, 120)), bottom);
            const int kind = in(1, 3);
            o.blocks1 = kind & 1;
            o.blocks2 = (kind >> 1) & 1;
            level.obstacles.push_back(o);
        }
        TFFastFindGrid& g = Load(level);
        {
            for (int i = 0; i < 3000; ++i)
            {
                const V a(static_cast<float>(in(-50, 1330)), static_cast<float>(in(-50, 1010)),
                          static_cast<float>(in(-20, 200)));
                const V b(static_cast<float>(in(-50, 1330)), static_cast<float>(in(-50, 1010)),
                          static_cast<float>(in(-20, 200)));
                const u32 mask = static_cast<u32>(in(1, 3));
                TFIndexedList<TFSightObstacle*> all;
                for (TFSightObstacle* o : g.GetSightObstacles())
                    if (o->IsEnabled() && (o->kind & mask) == mask)
                        all.Append(o);
                const bool scanned = g.IsLineOfSightFreeInList(a, b, all, 1);
                ASSERT_EQ(g.IsLineOfSightFree(a, b, mask), scanned) << "seed " << seed << " pair " << i;
                ASSERT_EQ(g.IsLineOfSightFree(b, a, mask), scanned) << "cached, seed " << seed << " pair " << i;
            }
        }
    }
}

} // namespace
