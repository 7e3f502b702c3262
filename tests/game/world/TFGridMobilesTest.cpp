/*
 * Compares what the grid reports about moving scenery with a plain scan over all pieces. A seeded
 * generator owns the pieces, the grid gets pointers to them, and 200 random boxes are put to each
 * collecting method; an answer must hold the scanned members exactly once, in whatever order. A
 * smaller test places one wall by hand and checks that it blocks the corridor query that counts
 * scenery but not the plain one.
 */
#include "support/GridLevelLoader.h"

#include "game/world/TFMobileObstacles.h"
#include "game/world/TFMotionEdgeLine.h"
#include "game/world/TFSightObstacle.h"

#include <algorithm>
#include <memory>
#include <random>
#include <set>

namespace
{

// Moving scenery scattered over two layers of a 1280 x 960 map, each piece with a few posts,
// walls and sight obstacles around its place.
struct Scenery
{
    explicit Scenery(unsigned seed)
    {
        // Expected results are worked out from these same objects and not stored, so it does no
        // harm if another standard library turns a seed into another layout.
        std::mt19937 rng(seed);
        auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
        for (int m = 0; m < 12; ++m)
        {
            auto mobile = std::make_unique<TFMobileObstacles>();
            // Even pieces go to layer 0 and odd ones to layer 1, six each; the queries take turns
            // in the same way.
            mobile->layer = static_cast<u16>(m % 2);
            const VXGeoPoint2D at(uniform(0, 1280), uniform(0, 960));
            for (int k = 0; k < 4; ++k)
            {
                // The vectors below own the parts and the piece keeps plain pointers. These stay
                // valid when a vector grows, because each part has an allocation of its own.
                posts.push_back(std::make_unique<TFObstacleLine>(
                    VXGeoPoint2D(at.x + uniform(-60, 60), at.y + uniform(-60, 60)), 4.0f, 4.0f));
                mobile->posts.Append(posts.back().get());
                auto wall = std::make_unique<TFMotionEdgeLine>();
                wall->segment = VXGeoSegment2D(VXGeoPoint2D(at.x + uniform(-60, 60), at.y + uniform(-60, 60)),
                                               VXGeoPoint2D(at.x + uniform(-60, 60), at.y + uniform(-60, 60)));
                // A disabled wall must still be reported among the walls but be missing from the
                // line query.
                wall->enabled = k != 3; // one disabled wall each
                mobile->walls.Append(wall.get());
                walls.push_back(std::move(wall));
                auto sight = std::make_unique<TFSightObstacle>(1u);
                const VXGeoPoint2D c(at.x + uniform(-60, 60), at.y + uniform(-60, 60));
                sight->groundBox = VXGeoBoundingBox2D(c.x - 10, c.y - 10, c.x + 10, c.y + 10);
                mobile->sightObstacles.Append(sight.get());
                sights.push_back(std::move(sight));
            }
            // A fresh box is not valid yet and starts as its first point; later points widen it.
            // The void cast gives both branches of the conditional the same type.
            auto grow = [](VXGeoBoundingBox2D& b, const VXGeoPoint2D& p) { b.IsValid() ? b.AddPoint(p) : void(b = VXGeoBoundingBox2D(p)); };
            for (TFObstacleLine* p : mobile->posts)
                grow(mobile->obstacleBox, p->point);
            for (TFMotionEdgeLine* w : mobile->walls)
            {
                grow(mobile->obstacleBox, w->segment.p1);
                grow(mobile->obstacleBox, w->segment.p2);
            }
            // obstacleBox must be complete before this copy. It covers posts and walls, disabled
            // ones included, and box then grows by the sight obstacles, so box contains
            // obstacleBox.
            mobile->box = mobile->obstacleBox;
            for (TFSightObstacle* s : mobile->sightObstacles)
            {
                mobile->box.AddPoint(s->groundBox.min);
                mobile->box.AddPoint(s->groundBox.max);
            }
            mobiles.push_back(std::move(mobile));
        }
    }
    std::vector<std::unique_ptr<TFMobileObstacles>> mobiles;
    std::vector<std::unique_ptr<TFObstacleLine>> posts;
    std::vector<std::unique_ptr<TFMotionEdgeLine>> walls;
    std::vector<std::unique_ptr<TFSightObstacle>> sights;
};

// Keeps repeated entries, which the next check looks for.
template <typename T> std::vector<T> Items(TFIndexedList<T>& list)
{
    std::vector<T> out;
    for (T v : list)
        out.push_back(v);
    return out;
}

// Sorting by pointer takes the order out of the comparison. Repeats are reported by themselves
// first: {A, A} against {A} gives a set of 1 for a list of 2.
template <typename T> void ExpectSameMembersOnce(std::vector<T> got, std::vector<T> want, const char* what)
{
    EXPECT_EQ(std::set<T>(got.begin(), got.end()).size(), got.size()) << what << ": listed twice";
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << what;
}

class GridMobilesTest : public GridLevelTest, public testing::WithParamInterface<unsigned>
{
};

TEST_P(GridMobilesTest, CollectionsMatchAScanOfAllScenery)
{
    // The expectations count scenery alone, so this level must bring no points, lines or sight
    // obstacles of its own.
    TFFastFindGrid& grid = Load(grid::Level{});
    Scenery scenery(GetParam());
    for (auto& m : scenery.mobiles)
        grid.AddMobile(m.get());
    // Seeded differently from the scenery, so that the boxes do not replay the numbers that placed
    // the pieces.
    std::mt19937 rng(GetParam() * 7919u);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    for (int q = 0; q < 200; ++q)
    {
        const u16 layer = static_cast<u16>(q % 2);
        // Boxes can start 100 units before the map or just past its far sides, so some lie wholly
        // outside it.
        const float x = uniform(-100, 1300), y = uniform(-100, 1000);
        const VXGeoBoundingBox2D box(x, y, x + uniform(1, 200), y + uniform(1, 200));

        std::vector<TFMobileObstacles*> wantMobiles;
        std::vector<TFObstacleLine*> wantPosts;
        std::vector<TFMotionEdgeLine*> wantWalls;
        std::vector<TFLine*> wantLines;
        std::vector<TFSightObstacle*> wantSights;
        for (auto& m : scenery.mobiles)
        {
            if (m->layer != layer)
                continue;
            // A piece is expected only if it gave a post or a wall; a sight obstacle in the box
            // does not list it.
            bool gave = false;
            for (TFObstacleLine* p : m->posts)
                if (m->obstacleBox.Intersects(box) && box.Contains(p->point))
                    wantPosts.push_back(p), gave = true;
            for (TFMotionEdgeLine* w : m->walls)
            {
                if (m->obstacleBox.Intersects(box) && box.IntersectsSegment(w->segment))
                    wantWalls.push_back(w), gave = true;
                // Lines follow other rules than walls: the larger box is the first test, and
                // disabled walls are left out.
                if (m->box.Intersects(box) && w->enabled && box.IntersectsSegment(w->segment))
                    wantLines.push_back(w);
            }
            for (TFSightObstacle* s : m->sightObstacles)
                if (m->box.Intersects(box) && s->groundBox.Intersects(box))
                    wantSights.push_back(s);
            if (gave)
                wantMobiles.push_back(m.get());
        }

        // Twice into the same lists: nothing is listed a second time.
        TFIndexedList<TFMobileObstacles*> gotMobiles;
        TFIndexedList<TFObstacleLine*> gotPosts;
        TFIndexedList<TFMotionEdgeLine*> gotWalls;
        // The return value tells whether the box holds scenery, not whether the lists grew, so the
        // second pass must answer the same although it adds nothing.
        for (int pass = 0; pass < 2; ++pass)
            EXPECT_EQ(grid.CollectMobileObstacles(gotMobiles, gotPosts, gotWalls, layer, box), !wantMobiles.empty());
        ExpectSameMembersOnce(Items(gotMobiles), wantMobiles, "mobiles");
        ExpectSameMembersOnce(Items(gotPosts), wantPosts, "posts");
        ExpectSameMembersOnce(Items(gotWalls), wantWalls, "walls");

        TFIndexedList<TFLine*> gotLines;
        grid.CollectMobileLinesInBox(gotLines, layer, box);
        grid.CollectMobileLinesInBox(gotLines, layer, box);
        ExpectSameMembersOnce(Items(gotLines), wantLines, "lines");

        TFIndexedList<TFMapPoint*> gotPoints;
        grid.CollectPointsInBox(gotPoints, layer, box, 2);
        grid.CollectPointsInBox(gotPoints, layer, box, 2);
        // The grid hands out posts as TFMapPoint pointers, so the copy converts each expected post
        // to that type before comparing.
        ExpectSameMembersOnce(Items(gotPoints), std::vector<TFMapPoint*>(wantPosts.begin(), wantPosts.end()), "points");
        TFIndexedList<TFMapPoint*> noPoints;
        grid.CollectPointsInBox(noPoints, layer, box, 64);
        EXPECT_TRUE(noPoints.IsEmpty()) << "scenery posts only for obstacle queries";

        TFIndexedList<TFSightObstacle*> gotSights;
        grid.CollectSightObstaclesInBox(gotSights, layer, box, 1);
        grid.CollectSightObstaclesInBox(gotSights, layer, box, 1);
        ExpectSameMembersOnce(Items(gotSights), wantSights, "sight obstacles");
        TFIndexedList<TFSightObstacle*> noSights;
        grid.CollectSightObstaclesInBox(noSights, layer, box, 4);
        EXPECT_TRUE(noSights.IsEmpty()) << "only sight-blocking queries ask the scenery";
    }
    // The scenery is local and the grid outlives this body, so the grid must let go of the
    // pointers before the pieces are freed.
    for (auto& m : scenery.mobiles)
        grid.RemoveMobile(m.get());
    EXPECT_TRUE(grid.GetMobiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Seeds, GridMobilesTest, testing::Values(1u, 2u, 3u, 4u));

TEST(GridMobiles, SceneryWallsCloseOnlyTheCorridorThatCountsThem)
{
    TempDir dir;
    TFFastFindGrid grid;
    grid.SetSize(10, 10);
    ChunkWriter w;
    grid::GridWriter::WriteStatHunk(w, {{}});
    ASSERT_TRUE(grid::LoadGridLevelFile(grid, dir.Write("level.bin", ToBytes(w)), false));
    grid.Compact();
    TFMotionEdgeLine gate;
    gate.segment = VXGeoSegment2D(VXGeoPoint2D(350, 250), VXGeoPoint2D(350, 350));
    TFMobileObstacles cart;
    cart.layer = 0;
    // Both boxes are filled in by hand to enclose the gate, as Scenery does for its pieces.
    cart.box = cart.obstacleBox = VXGeoBoundingBox2D(340, 250, 360, 350);
    cart.walls.Append(&gate);
    grid.AddMobile(&cart);
    grid.AddMobile(&cart); // once only
    EXPECT_EQ(grid.GetMobiles().size(), 1u);
    const VXGeoVector2D body(10, 10);
    EXPECT_TRUE(grid.IsCorridorFree(VXGeoPoint2D(300, 300), VXGeoPoint2D(400, 300), 0, body));
    EXPECT_FALSE(grid.IsCorridorFreeWithMobiles(VXGeoPoint2D(300, 300), VXGeoPoint2D(400, 300), 0, body));
    EXPECT_TRUE(grid.IsCorridorFreeWithMobiles(VXGeoPoint2D(300, 300), VXGeoPoint2D(400, 300), 1, body));
    // With a half extent of 10, a body at y = 380 reaches up to 370 and stays clear of the gate's
    // end at 350.
    EXPECT_TRUE(grid.IsCorridorFreeWithMobiles(VXGeoPoint2D(300, 380), VXGeoPoint2D(400, 380), 0, body));
    // The cart holds a pointer to the gate, so the change has to count at the next query without
    // adding the cart again.
    gate.enabled = 0;
    EXPECT_TRUE(grid.IsCorridorFreeWithMobiles(VXGeoPoint2D(300, 300), VXGeoPoint2D(400, 300), 0, body));
}

} // namespace
