/*
 * Tests sight lines, traces and picking against a grid of prisms, first with cases worked out by
 * hand and then against slower answers. The hand cases share one level of five obstacles and rely
 * on the order in which these are listed. The random ones build levels from fixed seeds, collect
 * obstacles the plain way and compare the sight lines and the packed cell index with that result;
 * traces are compared with a second trace forced onto the longer walk. Changes to obstacles void
 * stored answers through the sight generation, so the index built here must be refreshed before it
 * is asked again.
 */
#include "support/GridLevelLoader.h"

#include "game/world/TFMobileObstacles.h"
#include "game/world/TFSightCellIndex.h"
#include "game/world/TFSightObstacle.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

namespace
{

using V = VXGeoVector3D;

// A grounded wall (kind 2, 50 high), a raised slab (kind 3, 60 to 80), a low hedge (kind 1, 30
// high), a second wall beyond the first along x and a floor (kind 4) to pick.
grid::Level SightLevel()
{
    // The order of the list at the end fixes the indices that the tests pass to Obstacle: wall 0,
    // slab 1, hedge 2, far wall 3, floor 4.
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

// The level is loaded anew before each test, so one that moves, disables or alters an obstacle
// leaves nothing behind for the next.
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
    // An obstacle counts only if it has all the bits of the mask: 2 & 3 is 2, not 3, so mask 3
    // passes the kind-2 wall. Touching an edge or corner blocks, while a segment that stays inside
    // and below the top crosses nothing. The descent from 100 to 40 is still at 55 over x = 200,
    // clear of the wall's 50. The climb from 30 to 110 enters the slab's outline at 50, below its
    // bottom, and leaves at 90, above its top, so neither edge crossing alone would show the hit.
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
        // Swapping the ends keeps the midpoint and so the slot, which lets the first call's answer
        // serve the second; it must hold in both directions.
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
    // Both pairs have the midpoint (200, 300, 10). The first passes between wall and hedge at y =
    // 300; the second crosses the wall, being at x = 175 when y = 200.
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

    // An obstacle changed by hand, then every answer voided: the sight index takes it afresh too.
    TFSightObstacle& hedge = Obstacle(2);
    const V h1(150, 380, 10), h2(150, 440, 10);
    EXPECT_TRUE(g().IsLineOfSightFree(h1, h2, 2));
    // A plain write to a field raises no generation, so without the call below the free answer
    // just stored would be given again.
    hedge.kind = 3;
    g().InvalidateSightCache();
    EXPECT_FALSE(g().IsLineOfSightFree(h1, h2, 2)) << "a hedge made by hand to block mask 2";
}

TEST_F(SightQueryTest, CacheKeySaturates)
{
    // Sums far beyond 64 bits give the same slot as the largest key, not undefined behaviour.
    const V huge(3e30f, 3e30f, 3e30f);
    // The key stops at the 32-bit maximum before it is spread over 2000 slots: 4294967295 % 2000 =
    // 1295.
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
    // Placed in the outputs beforehand, the nines show what a trace leaves alone: a side hit
    // writes only x and y of the normal, giving (-1, 0, 9), and a sloping hit on the ground writes
    // none of it.
    const V none(9, 9, 9);
    // The fall from 100 to 0 over x 120 to 180 is at the top's 50 halfway, x = 150; the climb from
    // (430, 30) rises 1 per unit and meets the slab's bottom at x = 460. A vertical trace reports
    // TF_HIT_GROUND even for an obstacle's face, so the obstacle pointer tells them apart. A
    // bottom gives the same upward normal as a top. A start below the ground is hit at once,
    // lifted to height 0; a non-finite end gives back the start.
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
        // Starts as a real obstacle, so a ground hit passes only if the trace writes null.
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
    // True means nothing was met down to the limit; the ground at 0 lies below 10 and so is not
    // reached.
    EXPECT_TRUE(g().TraceDown(V(600, 600, 100), 10, hit, o, 2)) << "empty cell, limit above the ground";
    EXPECT_TRUE(g().TraceDown(V(150, 150, 100), 60, hit, o, 2)) << "the top lies below the limit";
    EXPECT_FALSE(g().TraceDown(V(150, 150, 10), 20, hit, o, 2)) << "asked to go up";
    // A limit on the wrong side of the start counts as a hit at once, at the limit's own height.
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
    // Row 320 on the screen is y = 320 + 30 = 350 on the floor, within its 300 to 400.
    g().PickGroundPoint(picked, VXGeoPoint2D(650, 320), TF_SIGHT_FLOOR);
    EXPECT_NEAR(picked.x, 650, 0.01);
    EXPECT_NEAR(picked.y, 350, 0.01) << "the floor's top at 30 is drawn 30 rows higher";
    EXPECT_NEAR(picked.z, 30, 0.01);
    // Open ground is the point itself (a click there aims at it, never at a stale point).
    picked = V(1, 2, 3);
    g().PickGroundPoint(picked, VXGeoPoint2D(900, 800), TF_SIGHT_FLOOR);
    EXPECT_NEAR(picked.x, 900, 0.01);
    EXPECT_NEAR(picked.y, 800, 0.01);
    EXPECT_NEAR(picked.z, 0, 0.01);
}

class SightOracleTest : public GridLevelTest
{
};

// Collected along the segment through the cells, or scanned over every obstacle: the same answer.
TEST_F(SightOracleTest, CellCollectionAgreesWithAScanOfAllObstacles)
{
    // Fixed seeds repeat the run within one build, but the standard leaves the distributions'
    // algorithm and the order of argument evaluation open, so a failing pair number may name
    // another pair elsewhere.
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
            // Obstacles stay within the map, apart from a second corner that can rise to y = -10.
            // When h is 10 and that corner drops by 10, it falls on the third one and leaves an
            // edge of no length.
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
                // Ends may lie 50 beyond the map and 20 under the ground, so cells at the border
                // and the ground test are exercised too.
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

namespace
{

// Walls, slabs and diagonal wedges of kinds 1 to 3 over the default 20 x 15-cell map: wedges
// give boxes that a segment crosses far from the outline, in cells the outline never reaches.
grid::Level CrossCheckLevel(std::mt19937& rng)
{
    auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    grid::Level level;
    grid::MotionArea meadow;
    meadow.polygon = Rect(0, 0, 1279, 959);
    level.layers = {{meadow}};
    for (int i = 0; i < 60; ++i)
    {
        const int x = in(0, 1100), y = in(0, 800), w = in(8, 170), h = in(8, 150);
        const auto px = [](int v) { return static_cast<int16_t>(v); };
        // One in three is a triangle with its right angle at the lower left; the upper right half
        // of its box is empty, so a line can cross the box and miss the outline.
        grid::Polygon outline = in(0, 2) == 0
                                    ? grid::Polygon{{px(x), px(y)}, {px(x + w), px(y + h)}, {px(x), px(y + h)}}
                                    : Rect(x, y, x + w, y + h);
        const float bottom = in(0, 3) == 0 ? static_cast<float>(in(10, 60)) : 0.0f;
        grid::SightObstacle o = grid::GridWriter::Prism(outline, bottom + static_cast<float>(in(10, 120)), bottom);
        const int kind = in(1, 3);
        o.blocks1 = kind & 1;
        o.blocks2 = (kind >> 1) & 1;
        level.obstacles.push_back(o);
    }
    // Two walls reaching past the grid's right and bottom edges, where the cells end.
    for (const grid::Polygon& outline : {Rect(1240, 300, 1330, 340), Rect(600, 930, 640, 1010)})
        level.obstacles.push_back(grid::GridWriter::Prism(outline, 80.0f));
    // Roofs and slabs on steep slopes, whose planes rise far beyond their outlines: the heights
    // an obstacle keeps within are taken over its outline, not where a segment's ends lie.
    for (int i = 0; i < 8; ++i)
    {
        const int x = in(0, 1100), y = in(0, 800), w = in(20, 150), h = in(20, 150);
        grid::SightObstacle o = grid::GridWriter::Prism(Rect(x, y, x + w, y + h), 0.0f);
        // Slopes go up to 3 per unit either way: over a width of 150 a top can climb 450, or fall
        // from 20 to -430 and end under the ground.
        const float base = static_cast<float>(in(20, 80)), slope = static_cast<float>(in(-300, 300)) / 100.0f;
        const bool slab = i % 2 == 1;
        // The prism's height range came from its flat top, so it is set inside out here and each
        // point below widens it to the new planes. The x and y bounds stay valid, as no corner
        // moves sideways.
        o.min[2] = 1e9f, o.max[2] = -1e9f;
        for (grid::SightPoint& p : o.points)
        {
            p.top = base + slope * (p.x - static_cast<float>(x)) + (slab ? 40.0f : 0.0f);
            p.bottom = slab ? p.top - 30.0f : 0.0f;
            o.min[2] = std::min(o.min[2], p.bottom), o.max[2] = std::max(o.max[2], p.top);
        }
        level.obstacles.push_back(o);
    }
    return level;
}

// Whether the segment meets the obstacle's outline: crosses or touches an edge, or starts or
// ends inside.
bool MeetsOutline(const TFSightObstacle& o, const VXGeoSegment2D& s)
{
    const size_t n = o.points.size();
    for (size_t k = 0; k < n; ++k)
    {
        const TFSightPoint& p = o.points[k];
        const TFSightPoint& q = o.points[(k + 1) % n];
        if (s.Intersects(VXGeoSegment2D(VXGeoPoint2D(p.x, p.y), VXGeoPoint2D(q.x, q.y))))
            return true;
    }
    return o.outline.IsPointInside(s.p1) || o.outline.IsPointInside(s.p2);
}

} // namespace

// The packed index against the plain walk over the cells' own lists, on segments with fractional
// ends inside and beyond the map, while obstacles are switched off and moved between rounds: the
// exact walk hands out the same obstacles in the same order, the walk by blocks at least those
// whose outline the segment meets, and the line of sight answers as the plain list test does.
TEST_F(SightOracleTest, PackedIndexMatchesThePlainCellWalk)
{
    for (u32 seed : {11u, 12u})
    {
        std::mt19937 rng(seed);
        auto real = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
        TFFastFindGrid& g = Load(CrossCheckLevel(rng));
        const std::vector<TFSightObstacle*>& obstacles = g.GetSightObstacles();
        // Built apart from the grid, so that its walks can be called directly and its refresh is
        // driven by hand.
        TFSightCellIndex index;
        index.Build(g, g.GetSightGeneration());
        for (int round = 0; round < 3; ++round)
        {
            if (round > 0)
                for (size_t i = static_cast<size_t>(round); i < obstacles.size(); i += 7)
                {
                    // Round 1 turns off obstacles 1, 8, 15 and so on; round 2 takes 2, 9, 16 and
                    // so on, leaving the even ones on and turning the odd ones off. The two sets
                    // do not overlap, so those of round 1 stay off.
                    obstacles[i]->SetEnabled(round == 2 && i % 2 == 0);
                    obstacles[i]->MoveBy(VXGeoVector2D(real(-30, 30), real(-30, 30)));
                }
            // Must follow the changes and precede the queries: otherwise the index still describes
            // the former places and states.
            index.Refresh(g.GetSightGeneration());
            for (int i = 0; i < 1500; ++i)
            {
                // Most segments short and inside the map; some reach beyond it; some end on cell borders.
                const bool beyond = i % 10 == 0;
                V a(real(beyond ? -200 : 0, beyond ? 1500 : 1279), real(beyond ? -200 : 0, beyond ? 1200 : 959),
                    real(-20, 200));
                // Every third segment can be 900 long, and those are also the ones with mask 1,
                // since both depend on i % 3.
                const float length = real(0, i % 3 == 0 ? 900 : 250), angle = real(0, 6.2832f);
                V b(a.x + length * std::cos(angle), a.y + length * std::sin(angle), real(-20, 200));
                // Rounding moves only a's x and b's y: 100 / 64 = 1.56 becomes 2, so x is 128, on
                // a border of the 64-wide cells.
                if (i % 7 == 0)
                    a.x = std::round(a.x / 64) * 64, b.y = std::round(b.y / 64) * 64;
                // Some segments graze an obstacle's top or bottom at one end or both.
                if (i % 5 == 0)
                {
                    const TFSightObstacle& o = *obstacles[static_cast<size_t>(i / 5) % obstacles.size()];
                    const float at = i % 2 == 0 ? o.GetTopAt(a.x, a.y) : o.GetBottomAt(a.x, a.y);
                    // If the plane gives no finite height there, the drawn one is kept. With i
                    // also divisible by 3 the segment runs level at a's height.
                    a.z = std::isfinite(at) ? at : a.z;
                    b.z = i % 3 == 0 ? a.z : b.z;
                }
                const u32 mask = static_cast<u32>(1 + i % 3);
                const VXGeoSegment2D segment(VXGeoPoint2D(a.x, a.y), VXGeoPoint2D(b.x, b.y));
                TFIndexedList<TFSightObstacle*> plain;
                // The reference list: taken from the cells' own lists, in the order the exact walk
                // must repeat.
                g.CollectSightObstaclesAlongSegment(plain, 0, segment, mask);
                const std::string where = "seed " + std::to_string(seed) + " round " + std::to_string(round) +
                                          " segment " + std::to_string(i);
                if (index.CoversSegment(segment))
                {
                    const TFSightCellIndex::Query query(segment);
                    std::vector<TFSightObstacle*> exact;
                    index.BeginQuery();
                    index.VisitExact(query, mask, [&](TFSightObstacle* o) {
                        exact.push_back(o);
                        return false;
                    });
                    // Comparing whole vectors checks order and repeats as well as which obstacles
                    // came out.
                    ASSERT_EQ(exact, std::vector<TFSightObstacle*>(plain.begin(), plain.end())) << where;
                }
                if (index.CoversNear(segment))
                {
                    const TFSightCellIndex::Query query(segment);
                    std::vector<TFSightObstacle*> near;
                    index.BeginQuery();
                    index.VisitAlong(query, mask, [&](TFSightObstacle* o) {
                        near.push_back(o);
                        return false;
                    });
                    // Checked in one direction only: the walk by blocks may give extra obstacles,
                    // and in another order. Those in the plain list whose outline the segment
                    // misses are excused, since sharing a cell is enough to be listed there.
                    for (TFSightObstacle* o : plain)
                        if (MeetsOutline(*o, segment))
                            ASSERT_NE(std::find(near.begin(), near.end(), o), near.end()) << where;
                    // Told the segment's heights, the walk may leave out only obstacles that
                    // neither block the line nor give the trace a hit.
                    TFSightCellIndex::Query high(segment);
                    high.SetHeights(a.z, b.z);
                    std::vector<TFSightObstacle*> kept;
                    index.BeginQuery();
                    index.VisitAlong(high, mask, [&](TFSightObstacle* o) {
                        kept.push_back(o);
                        return false;
                    });
                    for (TFSightObstacle* o : near)
                    {
                        if (std::find(kept.begin(), kept.end(), o) != kept.end())
                            continue;
                        // One obstacle to a list, so the answer speaks for the dropped one and not
                        // for its neighbours.
                        TFIndexedList<TFSightObstacle*> alone;
                        alone.Append(o);
                        ASSERT_TRUE(g.IsLineOfSightFreeInList(a, b, alone, 0)) << where;
                    }
                }
                ASSERT_EQ(g.IsLineOfSightFree(a, b, mask), g.IsLineOfSightFreeInList(a, b, plain, 1)) << where;
                // A trace that takes the nearby obstacles alone, and the same trace made to walk the
                // exact cells by a piece of (empty) moving scenery on the map.
                struct Trace
                {
                    bool clear;
                    V hit, normal;
                    u32 kind;
                    TFSightObstacle* obstacle;
                };
                auto trace = [&] {
                    // Both traces start from the same values, so outputs that neither writes
                    // compare equal.
                    Trace t{false, V(-1, -1, -1), V(-1, -1, -1), 0, nullptr};
                    t.clear = g.TraceSegmentWithNormal(a, b, t.hit, t.normal, t.kind, t.obstacle, mask);
                    return t;
                };
                const Trace quick = trace();
                TFMobileObstacles scenery;
                scenery.layer = 1;
                // The grid is given the address of a local, so it has to be removed before the
                // loop body ends. That happens ahead of the ASSERT lines, as a failing one leaves
                // the test at once and would skip the removal.
                g.AddMobile(&scenery);
                const Trace walked = trace();
                g.RemoveMobile(&scenery);
                ASSERT_EQ(quick.clear, walked.clear) << where;
                ASSERT_EQ(quick.obstacle, walked.obstacle) << where;
                ASSERT_EQ(quick.kind, walked.kind) << where;
                // Compared exactly and not within a tolerance: both ways must arrive at the very
                // same numbers. A NaN would fail here even if both traces gave it.
                for (const auto& [p, q] : {std::pair{quick.hit, walked.hit}, std::pair{quick.normal, walked.normal}})
                    ASSERT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z) << where;
            }
        }
    }
}
