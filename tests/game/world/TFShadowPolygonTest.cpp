/*
 * Checks the steps of the view cone one at a time: its setup and radius, the walls and their
 * silhouettes, projection onto a surface, the edge and count records for the rasteriser, and
 * finally the blending, the span writers and the occlusion mask. The geometry tests share a small
 * level and use a cone without a draw manager, set up by SetupCone and then Reset before any later
 * step is called. The writer and mask tests leave out the grid instead and give the cone only a
 * screen size and, where pixels are drawn, two surfaces. The record pool is tested by itself at
 * the end.
 */
#include "support/GridLevelLoader.h"

#include "VXLibNG/VXDrawManager.h"
#include "game/world/TFMask.h"
#include "game/world/TFShadowPolygon.h"
#include "game/world/TFSightObstacle.h"
#include "platform/DisplayDevice.h"

#include <cmath>
#include <map>

namespace
{

using V = VXGeoVector3D;
using P = VXGeoPoint2D;

constexpr float kMap = 1280.0f;

// The arguments are not in the order of the struct, which starts with the proportional flag and
// ends with the range.
TFViewConeParams Params(VXGeoVector2D direction, float halfAngle = 0.5f, u16 range = 400, u8 proportional = 0)
{
    return TFViewConeParams{proportional, halfAngle, direction, range};
}

// A level of one grounded square (100 high), one raised slab (60 to 80), a floor of layer 1
// (top 30, painted by the cone) and a dark place.
grid::Level ConeLevel()
{
    grid::Level level;
    grid::MotionArea meadow;
    meadow.polygon = Rect(0, 0, 1279, 959);
    grid::MotionArea deck;
    deck.polygon = Rect(600, 600, 700, 700);
    level.layers = {{meadow}, {deck}};
    grid::SightObstacle square = grid::GridWriter::Prism(Rect(100, 100, 140, 140), 100.0f);
    grid::SightObstacle slab = grid::GridWriter::Prism(Rect(300, 100, 340, 140), 80.0f, 60.0f);
    grid::SightObstacle floor = grid::GridWriter::Prism(Rect(600, 600, 700, 700), 30.0f);
    floor.ground = true;
    floor.areaId = 1;
    floor.layer = 1;
    floor.blocks1 = floor.blocks2 = 0;
    floor.painted = 1;
    // The tests reach these by position through Obstacle(i): 0 is the square, 1 the slab, 2 the
    // floor. A new obstacle belongs at the end.
    level.obstacles = {square, slab, floor};
    // The centre is (400, 800); the eye positions in the light test are worked out from it.
    level.darks = {{0, Rect(390, 790, 410, 810), 0xFFFFFFFF}};
    return level;
}

// A level in fog: its dark places are lights.
class FogHost : public TFGridHost
{
public:
    u32 GetAmbiance() const override { return 2; }
};

class ShadowPolygonTest : public GridLevelTest
{
protected:
    void SetUp() override
    {
        Load(ConeLevel(), &m_fog);
        // Setup, walls, projection and edge records need no surface, so the draw manager is null
        // here. A test that writes pixels needs the fixture with surfaces further down.
        cone = std::make_unique<TFShadowPolygon>(m_grid.get(), nullptr);
        cone->InitForLevel(0, 64, 64);
    }
    void PlaceCone(const V& eye, const TFViewConeParams& params)
    {
        // The view is the whole map at zoom 1, so screen and map coordinates agree. A failed
        // ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(cone->SetupCone(VXGeoBoundingBox2D(0, 0, kMap, 960), 1.0f, nullptr, eye, params));
        cone->Reset();
    }
    TFSightObstacle& Obstacle(size_t i) { return *m_grid->GetSightObstacles().at(i); }

    FogHost m_fog;
    std::unique_ptr<TFShadowPolygon> cone;
};

TEST_F(ShadowPolygonTest, FanAndItsLimits)
{
    PlaceCone(V(500, 500, 0), Params(VXGeoVector2D(0, 0), 0.5f, 400));
    // The sizes in this test fit two edge directions plus the arc between them: 4 + 2 = 6 here, 0
    // + 2 = 2 for half-angle 0, and 1024 + 2 = 1026 at the cap.
    EXPECT_EQ(cone->GetFan().size(), 6u) << "apex, 4 arc directions between the two edges";
    EXPECT_GT(cone->GetFan()[2].x, 0.99f) << "a null direction looks along +x";
    EXPECT_LT(cone->GetLeftEdge().y, 0.0f) << "the left edge points up the screen for +x";
    PlaceCone(V(500, 500, 0), Params(VXGeoVector2D(3, 0), 0.0f));
    EXPECT_EQ(cone->GetFan().size(), 2u) << "half-angle 0: both edges on the axis";

    // No cone at all for broken parameters; the arc count never runs away.
    const VXGeoBoundingBox2D view(0, 0, kMap, 960);
    // A half-angle must lie between 0 and pi: -0.1 and 3.2 are refused while 3.14 passes. A NaN
    // eye or an infinite direction is refused too, whereas a null direction was accepted above.
    EXPECT_FALSE(cone->SetupCone(view, 1.0f, nullptr, V(500, 500, 0), Params(VXGeoVector2D(1, 0), -0.1f)));
    EXPECT_FALSE(cone->SetupCone(view, 1.0f, nullptr, V(500, 500, 0), Params(VXGeoVector2D(1, 0), 3.2f)));
    EXPECT_FALSE(cone->SetupCone(view, 1.0f, nullptr, V(NAN, 500, 0), Params(VXGeoVector2D(1, 0))));
    EXPECT_FALSE(cone->SetupCone(view, 1.0f, nullptr, V(500, 500, 0), Params(VXGeoVector2D(INFINITY, 0))));
    ASSERT_TRUE(cone->SetupCone(view, 1.0f, nullptr, V(500, 500, 0), Params(VXGeoVector2D(1, 0), 3.14f, 65535)));
    EXPECT_EQ(cone->GetFan().size(), 1026u) << "the arc count stops at 1024";
}

TEST_F(ShadowPolygonTest, RadiusRulesAtTheirBounds)
{
    // Left with its default obstacle, a surface stands for the ground at height 0; the floor takes
    // its height from the obstacle's top.
    TFConeSurface ground;
    TFConeSurface floor;
    floor.obstacle = &Obstacle(2); // top at 30
    struct Case
    {
        const char* what;
        TFConeSurface* surface;
        float eyeHeight;
        u8 proportional;
        float radius;
    };
    // Without the flag the radius is sqrt(range^2 - h^2 x 8.163265), where h is the eye's distance
    // from the surface, up or down. The factor is (400 / 140)^2, so the radius reaches 0 at h =
    // 140, and from there on it stays 0. Eye 130 over the floor at 30 gives h = 100 and a radius
    // of about 280. With the flag the radius is 0.8 x h, so 100 gives 80, and it is 0 for an eye
    // under the surface or when h exceeds the range.
    const Case cases[] = {
        {"ground, eye on it", &ground, 0, 0, 400},
        {"ground, just under the top of the view", &ground, 139, 0, std::sqrt(160000.0f - 139.0f * 139.0f * 8.163265f)},
        {"ground, the very top of the view", &ground, 140, 0, 0},
        {"ground, above the view", &ground, 150, 0, 0},
        {"floor, eye 100 above it", &floor, 130, 0, std::sqrt(160000.0f - 100.0f * 100.0f * 8.163265f)},
        {"floor, eye under it", &floor, 0, 0, std::sqrt(160000.0f - 30.0f * 30.0f * 8.163265f)},
        {"floor, eye far under it", &floor, -120, 0, 0},
        {"proportional ground, eye on it", &ground, 0, 1, 0},
        {"proportional ground", &ground, 100, 1, 80},
        {"proportional ground, at the range", &ground, 400, 1, 320},
        {"proportional ground, beyond the range", &ground, 401, 1, 0},
        {"proportional floor, eye under it", &floor, 10, 1, 0},
        {"proportional floor", &floor, 130, 1, 80},
    };
    for (const Case& c : cases)
    {
        PlaceCone(V(650, 650, c.eyeHeight), Params(VXGeoVector2D(1, 0), 0.5f, 400, c.proportional));
        EXPECT_NEAR(cone->GetSurfaceRadius(*c.surface), c.radius, 0.01) << c.what;
    }
}

TEST_F(ShadowPolygonTest, LightsRestoreTheRadiusInFog)
{
    // The fog flag outlives SetupCone and Reset, so one call serves the three placements below. No
    // valid surface is needed, since nothing is drawn.
    cone->SetLevelSurface(VXSURFACE_INVALID, true);
    EXPECT_EQ(cone->GetMaxIntensity(), 120);
    TFConeSurface ground;
    // The centre of the cone's middle (apex + axis x r / 2) right on the light: daylight range.
    PlaceCone(V(300, 800, 0), Params(VXGeoVector2D(1, 0), 0.5f, 400));
    EXPECT_NEAR(cone->GetLitRadius(200, ground), 400, 0.01);
    // 60 from the light: factor 0.75, halfway from r to 400.
    PlaceCone(V(190, 800, 0), Params(VXGeoVector2D(1, 0), 0.5f, 400));
    EXPECT_NEAR(cone->GetLitRadius(300, ground), 350, 0.01);
    // Far from any light the radius stays.
    PlaceCone(V(900, 200, 0), Params(VXGeoVector2D(1, 0), 0.5f, 400));
    EXPECT_NEAR(cone->GetLitRadius(300, ground), 300, 0.01);
}

TEST_F(ShadowPolygonTest, BoxesInTheConeByQuadrant)
{
    const VXGeoVector2D directions[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (const VXGeoVector2D& d : directions)
    {
        PlaceCone(V(500, 500, 0), Params(d, 0.3f));
        const VXGeoVector2D u = d.GetNormalized(1.0f);
        auto boxAt = [](float x, float y) { return VXGeoBoundingBox2D(x - 10, y - 10, x + 10, y + 10); };
        // Along the axis the y step is scaled by 0.57357645, because the cone is flattened in y on
        // the map. For direction (1, 1) the box is centred at about (641, 581), not (641, 641).
        // The other two boxes sit at right angles to the axis, far outside a half-angle of 0.3.
        EXPECT_TRUE(cone->IsBoxInCone(boxAt(500 + u.x * 200, 500 + u.y * 200 * 0.57357645f))) << d.x << "," << d.y;
        EXPECT_FALSE(cone->IsBoxInCone(boxAt(500 - u.y * 200, 500 + u.x * 200))) << d.x << "," << d.y << " beside";
        EXPECT_FALSE(cone->IsBoxInCone(boxAt(500 + u.y * 200, 500 - u.x * 200))) << d.x << "," << d.y << " beside";
    }
}

TEST_F(ShadowPolygonTest, SilhouettesOfTheFourCases)
{
    using E = TFSilhouetteChain::Entry;
    // A chain is a list of vertex numbers, each with a flag for the top or bottom edge. Vertices 0
    // and 3 form the face nearest the eye, 1 and 2 the far one. Start and direction matter, as
    // entries are compared one by one. The grounded square expects aboveBottom 0 even with the eye
    // at 150: only the raised slab, with its bottom at 60, sets that flag.
    struct Case
    {
        const char* what;
        size_t obstacle;
        float eyeHeight;
        u8 aboveTop, aboveBottom;
        std::vector<E> chain;
    };
    const Case cases[] = {
        {"below the top of a grounded square: its near face, tops back, then bottoms", 0, 45, 0, 0,
         {{0, 1}, {3, 1}, {3, 0}, {0, 0}}},
        {"over a grounded top: round the whole outline", 0, 150, 1, 0, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {3, 0}, {0, 0}}},
        {"over a raised slab: the far faces, bottoms back, then tops", 1, 150, 1, 1,
         {{3, 0}, {2, 0}, {1, 0}, {0, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}}},
        {"between a slab's bottom and top: round the outline, built backwards", 1, 70, 0, 1,
         {{0, 1}, {3, 1}, {3, 0}, {2, 0}, {1, 0}, {0, 0}}},
    };
    for (const Case& c : cases)
    {
        const TFSightPoint& first = Obstacle(c.obstacle).points[0];
        // The eye 40 left of the obstacle's middle row, looking right.
        PlaceCone(V(first.x - 40, first.y + 20, c.eyeHeight), Params(VXGeoVector2D(1, 0), 0.6f));
        // CollectWalls has to run first, as it makes the wall and sets the two flags;
        // BuildSilhouettes then fills the chains of that same wall in place.
        cone->CollectWalls();
        auto& walls = cone->GetWalls();
        const auto it = std::find_if(walls.begin(), walls.end(),
                                     [&](const auto& w) { return w->obstacle == &Obstacle(c.obstacle); });
        ASSERT_NE(it, walls.end()) << c.what;
        TFConeWall& wall = **it;
        EXPECT_EQ(wall.aboveTop, c.aboveTop) << c.what;
        EXPECT_EQ(wall.aboveBottom, c.aboveBottom) << c.what;
        cone->BuildSilhouettes(wall);
        ASSERT_EQ(wall.chains.size(), 1u) << c.what;
        const auto& got = wall.chains[0].entries;
        ASSERT_EQ(got.size(), c.chain.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ(got[i].vertex, c.chain[i].vertex) << c.what << " entry " << i;
            EXPECT_EQ(got[i].top, c.chain[i].top) << c.what << " entry " << i;
        }
        EXPECT_TRUE(cone->IsChainInCone(Obstacle(c.obstacle), wall.chains[0])) << c.what;
    }
    // Every vertex beyond the left edge: the chain goes.
    PlaceCone(V(60, 300, 45), Params(VXGeoVector2D(1, 0), 0.2f));
    TFConeWall wall;
    // The wall is filled by hand instead of by CollectWalls. The square lies 160 to 200 rows above
    // the eye but only 40 to 80 columns to the right, far off a cone of half-angle 0.2.
    wall.obstacle = &Obstacle(0);
    cone->BuildSilhouettes(wall);
    ASSERT_FALSE(wall.chains.empty());
    EXPECT_FALSE(cone->IsChainInCone(Obstacle(0), wall.chains[0]));
}

TEST_F(ShadowPolygonTest, ProjectionClasses)
{
    PlaceCone(V(100, 100, 50), Params(VXGeoVector2D(1, 0)));
    struct Case
    {
        V point;
        float h;
        bool belowEye;
        TFShadowPolygon::Projection kind;
        P at;
    };
    using TP = TFShadowPolygon;
    // Heights count from the surface and h is the eye's height over it. A point between the two
    // moves away from the eye by h / (h - z): with z = 25 the factor is 50 / 25 = 2, so x goes
    // from 120 to 100 + 20 x 2 = 140. A point past the eye's height gets a negative factor and
    // lands on the other side, as z = 75 does at x 60. Points less than 0.5 from eye level, or on
    // the far side of the surface, are returned unmoved.
    const Case cases[] = {
        {{120, 100, 0}, 50, false, TP::ProjectNormal, {120, 100}},
        {{120, 100, 49.6f}, 50, false, TP::ProjectEyeLevel, {120, 100}},
        {{120, 100, 49.5f}, 50, false, TP::ProjectNormal, {2100, 100}}, // factor 50 / 0.5
        {{120, 100, 25}, 50, false, TP::ProjectNormal, {140, 100}},
        {{120, 100, -5}, 50, false, TP::ProjectNormal, {120, 100}},
        {{120, 100, 75}, 50, false, TP::ProjectBehind, {60, 100}},
        {{600, 100, 48}, 50, false, TP::ProjectFar, {12600, 100}},
        {{120, 100, 5}, -10, true, TP::ProjectNormal, {120, 100}},
        {{120, 100, -20}, -10, true, TP::ProjectBehind, {80, 100}},
        {{120, 100, -5}, -10, true, TP::ProjectNormal, {140, 100}},
    };
    for (const Case& c : cases)
    {
        P out;
        EXPECT_EQ(cone->Project(c.point, c.h, c.belowEye, out), c.kind) << c.point.z << " at " << c.h;
        EXPECT_NEAR(out.x, c.at.x, 0.01) << c.point.z << " at " << c.h;
        EXPECT_NEAR(out.y, c.at.y, 0.01) << c.point.z << " at " << c.h;
    }
    // A vertical ray leaves through the top or bottom even far beside the box.
    TFConeSurface surface;
    surface.workingBox = VXGeoBoundingBox2D(0, 50, 100, 150);
    cone->SetCurrentSurface(&surface);
    u8 side = 0;
    // Exits lie well outside the working box: 100 rows above its top, so 50 - 100 = -50, and 10000
    // columns beyond its right side, so 100 + 10000 = 10100. An upright ray has no x step, so it
    // can't be cut against the sides.
    const P top = cone->RayExit(P(5000, 120), VXGeoVector2D(0, -1), side);
    EXPECT_EQ(side, TP::SideTop);
    EXPECT_EQ(top, P(5000, -50));
    const P right = cone->RayExit(P(50, 100), VXGeoVector2D(2, 1), side);
    EXPECT_EQ(side, TP::SideRight);
    EXPECT_NEAR(right.x, 10100, 0.01);
    EXPECT_NEAR(right.y, 100 + 10050 / 2.0, 0.01);
    // The surface is a local variable while the cone belongs to the fixture, so the pointer is
    // cleared before the surface goes.
    cone->SetCurrentSurface(nullptr);
}

// The count changes that the rasteriser's lists hold: column -> change (the first column's
// immediate changes included).
std::map<i32, i32> CountChanges(TFShadowPolygon& cone, i32 firstColumn, i32 before)
{
    // A change on the first column of the sweep goes straight into the class count and leaves no
    // event, so it is found by comparing with the count read before. The events are not filtered
    // by class: the result holds only if nothing but class 1 was added since the records were
    // reset.
    std::map<i32, i32> changes;
    if (cone.GetClassCount(1) != before)
        changes[firstColumn] += cone.GetClassCount(1) - before;
    for (const TFConeEvent* e : cone.GetEvents())
        if (e->kind == TFConeEvent::Count)
            changes[e->column] += e->subtype == 3 ? 1 : -1;
    // A rise and a fall on the same column cancel out, and such columns are removed so that maps
    // compare equal. erase returns the next iterator, since the erased one is no longer valid.
    for (auto it = changes.begin(); it != changes.end();)
        it = it->second == 0 ? changes.erase(it) : std::next(it);
    return changes;
}

TEST_F(ShadowPolygonTest, BorderWalkBySidePair)
{
    using TP = TFShadowPolygon;
    PlaceCone(V(100, 100, 50), Params(VXGeoVector2D(1, 0)));
    TFConeSurface surface;
    surface.screenBox = VXGeoBoundingBox2D(10, 20, 90, 60);
    surface.workingBox = surface.screenBox;
    // The walk from p to q runs clockwise on the screen: right along the top, down the right side,
    // left along the bottom, up the left side. Only the stretch along the top changes counts, up
    // where it starts and down where it ends, clipped to columns 10 and 90. Hence right to left
    // along the lower way gives nothing, while bottom to right has to pass the whole top and gives
    // the full width.
    const std::map<i32, i32> across = {{10, 1}, {90, -1}};
    const std::map<i32, i32> none;
    struct Case
    {
        const char* what;
        P p;
        u8 pSide;
        P q;
        u8 qSide;
        std::map<i32, i32> changes;
    };
    const Case cases[] = {
        {"top to top, onwards", {30, -80}, TP::SideTop, {60, -80}, TP::SideTop, {{30, 1}, {60, -1}}},
        {"top to top, back", {60, -80}, TP::SideTop, {30, -80}, TP::SideTop, {{10, 1}, {30, -1}, {60, 1}, {90, -1}}},
        {"top to right", {60, -80}, TP::SideTop, {9000, 40}, TP::SideRight, {{60, 1}, {90, -1}}},
        {"left to top", {-9000, 40}, TP::SideLeft, {30, -80}, TP::SideTop, {{10, 1}, {30, -1}}},
        {"right to right, downwards", {9000, 30}, TP::SideRight, {9000, 50}, TP::SideRight, none},
        {"right to right, upwards", {9000, 50}, TP::SideRight, {9000, 30}, TP::SideRight, across},
        {"bottom to bottom, rightwards", {30, 200}, TP::SideBottom, {60, 200}, TP::SideBottom, across},
        {"bottom to bottom, leftwards", {60, 200}, TP::SideBottom, {30, 200}, TP::SideBottom, none},
        {"left to left, downwards", {-9000, 30}, TP::SideLeft, {-9000, 50}, TP::SideLeft, across},
        {"left to left, upwards", {-9000, 50}, TP::SideLeft, {-9000, 30}, TP::SideLeft, none},
        {"right to bottom", {9000, 30}, TP::SideRight, {30, 200}, TP::SideBottom, none},
        {"right to left", {9000, 30}, TP::SideRight, {-9000, 30}, TP::SideLeft, none},
        {"bottom to left", {30, 200}, TP::SideBottom, {-9000, 30}, TP::SideLeft, none},
        {"bottom to right", {30, 200}, TP::SideBottom, {9000, 30}, TP::SideRight, across},
        {"left to right", {-9000, 30}, TP::SideLeft, {9000, 30}, TP::SideRight, across},
        {"left to bottom", {-9000, 30}, TP::SideLeft, {30, 200}, TP::SideBottom, across},
    };
    for (const Case& c : cases)
    {
        cone->ResetSurfaceRecords();
        cone->SetCurrentSurface(&surface);
        // The order is both columns, then both rows, unlike the boxes. The count is read only
        // after the reset and this call, so that it is the right base for the comparison.
        cone->SetSweepBox(10, 90, 20, 60);
        const i32 before = cone->GetClassCount(1);
        cone->BorderWalk(c.p, c.pSide, c.q, c.qSide, 1);
        EXPECT_EQ(CountChanges(*cone, 10, before), c.changes) << c.what;
        EXPECT_TRUE(cone->GetEdges().empty()) << c.what << ": the walk lies above the box";
    }
    cone->SetCurrentSurface(nullptr);
}

TEST_F(ShadowPolygonTest, EdgesAboveTheBoxAndFarEndsAreCut)
{
    PlaceCone(V(100, 100, 50), Params(VXGeoVector2D(1, 0)));
    // Wholly above the first row: the counts of exactly the columns x0 .. x1 - 1.
    cone->ResetSurfaceRecords();
    cone->SetSweepBox(0, 95, 20, 63);
    i32 before = cone->GetClassCount(0);
    // Columns 20 to 49 lie under the edge, so the count rises at 20 and falls at 50. Both are past
    // the sweep's first column 0, which is why the class count itself must stay as it was.
    cone->AddEdge(P(20, 5), P(50, 10), 0);
    std::map<i32, i32> changes;
    for (const TFConeEvent* e : cone->GetEvents())
        changes[e->column] += e->subtype == 3 ? 1 : -1;
    EXPECT_EQ(changes, (std::map<i32, i32>{{20, 1}, {50, -1}}));
    EXPECT_EQ(cone->GetClassCount(0), before);

    // From far above: a horizontal part on row 0 (counts), then the rest as an edge.
    cone->ResetSurfaceRecords();
    cone->SetSweepBox(0, 95, 0, 63);
    before = cone->GetClassCount(1);
    // The line meets row 0 after 40000 / 40100 of its length, at x = 49.9, which is cut to 49.
    // Columns 0 to 48 therefore become count changes, and only the part from (49, 0) to (50, 100)
    // is kept as an edge.
    cone->AddEdge(P(0, -40000), P(50, 100), 1);
    EXPECT_EQ(CountChanges(*cone, 0, before), (std::map<i32, i32>{{0, 1}, {49, -1}}));
    ASSERT_EQ(cone->GetEdges().size(), 1u);
    const TFConeEdge& rest = *cone->GetEdges()[0];
    EXPECT_EQ(rest.x0, 49);
    EXPECT_EQ(rest.y0, 0);
    EXPECT_EQ(rest.y1, 100);

    // From row 33000 to row 500: within 32767 of each other, yet cut where it enters the view.
    cone->ResetSurfaceRecords();
    cone->SetSweepBox(0, 95, 0, 700);
    // The row is kept with 16 fractional bits, and 33000 x 65536 = 2162688000 doesn't fit a signed
    // 32-bit number. The start is cut to row 1000, 300 below the sweep's last row.
    cone->AddEdge(P(0, 33000), P(10, 500), 0);
    ASSERT_EQ(cone->GetEdges().size(), 1u);
    EXPECT_EQ(cone->GetEdges()[0]->y0, 1000);
    EXPECT_EQ(cone->GetEdges()[0]->y1, 500);
    EXPECT_EQ(cone->GetEdges()[0]->row, 1000 * 65536);

    // Far ends saturate, non-finite ones are dropped, upright edges never cross a column.
    cone->ResetSurfaceRecords();
    cone->SetSweepBox(0, 95, 0, 63);
    // The limit of 2000000000 keeps the column inside a signed 32-bit number. Of the three edges
    // added here only this one may remain.
    cone->AddEdge(P(-1e12f, 30), P(1e12f, 40), 0);
    cone->AddEdge(P(NAN, 30), P(20, 40), 0);
    cone->AddEdge(P(30, 10), P(30, 50), 0);
    ASSERT_EQ(cone->GetEdges().size(), 1u);
    EXPECT_EQ(cone->GetEdges()[0]->x0, -2000000000);
}

TEST(ConeSpanWriters, BlendPerFormat)
{
    // Intensity is a weight from 0 to 256 times 65536, so 12582912 is 192 / 256 and 16777216 is
    // the full tint. In 565 the green result has five bits shifted by 6, which leaves its lowest
    // bit clear: full white gives 0xFFDF.
    struct Case
    {
        const char* what;
        u16 source;
        bool format565;
        u32 intensity;
        u16 expected;
    };
    const Case cases[] = {
        // 0.75 of white over black: 191.25 in 8 bits, 23 in 5 bits.
        {"565, three quarters", 0x0000, true, 12582912, 23 << 11 | 23 << 6 | 23},
        {"555, three quarters", 0x0000, false, 12582912, 23 << 10 | 23 << 5 | 23},
        {"565, no tint keeps five bits of green", 0xFFFF, true, 0, 0xFFDF},
        {"555, no tint", 0x7FFF, false, 0, 0x7FFF},
        {"565, full tint", 0x0000, true, 16777216, 0xFFDF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TFShadowPolygon::Blend(c.source, c.format565, c.intensity, 255, 255, 255), c.expected) << c.what;
}

// The writers on two 16 x 16 surfaces of a headless draw manager.
class ConeWriterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        platform::DisplayDevice::SetDefaultFormat(platform::PixelFormat::Rgb565);
        manager = std::make_unique<VXDrawManager>(false);
        ASSERT_TRUE(manager->Initialize(64, 48, 1));
        source = manager->CreateSurface(16, 16);
        target = manager->CreateSurface(16, 16);
        ASSERT_TRUE(manager->Fill(source, nullptr, 0));
        ASSERT_TRUE(manager->Fill(target, nullptr, 0x1234));
        // No grid is needed to write spans. The screen size must be set before spans are written,
        // and with the origin at (0, 0) map and source coordinates agree.
        cone = std::make_unique<TFShadowPolygon>(nullptr, manager.get());
        cone->SetScreenSize(16, 16);
        ASSERT_TRUE(manager->GetViewport(source, cone->SourceViewport()));
        ASSERT_TRUE(manager->GetViewport(target, cone->TargetViewport()));
        cone->SetSourceOrigin(0, 0);
    }
    void TearDown() override
    {
        // The viewports live inside the cone but belong to the manager's surfaces, so they are
        // released while both still exist.
        manager->ReleaseViewport(cone->SourceViewport());
        manager->ReleaseViewport(cone->TargetViewport());
        cone.reset();
        manager.reset();
    }
    // The target's pixels that differ from its fill.
    std::vector<std::pair<i32, i32>> Written() const
    {
        std::vector<std::pair<i32, i32>> out;
        for (i32 y = 0; y < 16; ++y)
            for (i32 x = 0; x < 16; ++x)
                if (cone->TargetViewport().At(x, y) != 0x1234)
                    out.emplace_back(x, y);
        return out;
    }

    std::unique_ptr<VXDrawManager> manager;
    VXSurfaceId source = 0, target = 0;
    std::unique_ptr<TFShadowPolygon> cone;
};

TEST_F(ConeWriterTest, RowsParityZoomAndMask)
{
    using Cells = std::vector<std::pair<i32, i32>>;
    using W = TFShadowPolygon::SpanWriter;
    struct Case
    {
        const char* what;
        W writer;
        i32 x, first, last;
        Cells written;
    };
    const u32 half = 8388608;
    // A span includes its first and last row, yet one whose rows are equal draws nothing.
    // Stippling goes by the map pixel, not the target pixel: doubled, map pixel (1, 1) fills a
    // whole 2 x 2 block and (1, 2) is skipped. At half size rows 10 and 12 of the span land on
    // target rows 5 and 6. The 15 writers run on a 565 target here, which is fine because only the
    // positions are compared, not the colours.
    const Case cases[] = {
        {"rows first to last", &TFShadowPolygon::WriteSpan16, 3, 2, 4, {{3, 2}, {3, 3}, {3, 4}}},
        {"one row draws nothing", &TFShadowPolygon::WriteSpan16, 3, 2, 2, {}},
        {"stippled, odd start moves a row down", &TFShadowPolygon::WriteSpanStippled16, 3, 0, 1, {{3, 1}}},
        {"stippled, even start", &TFShadowPolygon::WriteSpanStippled15, 2, 0, 3, {{2, 0}, {2, 2}}},
        {"double: 2 x 2 blocks", &TFShadowPolygon::WriteSpanDouble16, 1, 1, 2, {{2, 2}, {3, 2}, {2, 3}, {3, 3}, {2, 4}, {3, 4}, {2, 5}, {3, 5}}},
        {"double stippled", &TFShadowPolygon::WriteSpanDoubleStippled15, 1, 1, 2, {{2, 2}, {3, 2}, {2, 3}, {3, 3}}},
        {"half: every second row", &TFShadowPolygon::WriteSpanHalf16, 10, 10, 13, {{5, 5}, {5, 6}}},
        {"at the buffer's edge", &TFShadowPolygon::WriteSpan16, 15, 14, 40, {{15, 14}, {15, 15}}},
    };
    for (const Case& c : cases)
    {
        manager->Fill(target, nullptr, 0x1234);
        (cone.get()->*c.writer)(0, c.x, c.first, c.last, half, 0);
        EXPECT_EQ(Written(), c.written) << c.what;
    }
}

TEST_F(ConeWriterTest, HalfSizeReadsTheNextPixelAndMasksHide)
{
    // Map pixel (11, 11) of the view is what zoom 0.5 shows at (5, 5).
    cone->SourceViewport().At(11, 11) = 0xFFFF;
    // The span starts on map pixel (10, 10), but the colour comes from one pixel right and down.
    // Rows 10 to 11 are the shortest span that draws anything.
    cone->WriteSpanHalf16(0, 10, 10, 11, 16777216 / 2, 0);
    EXPECT_EQ(cone->TargetViewport().At(5, 5), TFShadowPolygon::Blend(0xFFFF, true, 16777216 / 2, 255, 255, 255));

    // A mask of the surface's layer keeps the background; one below it does not.
    TFMask mask;
    mask.data = {2, 0x81, 0xFF, 2, 0x81, 0xFF};
    // The box ends before its second corner, so only row 3 is masked and rows 2 and 4 are still
    // drawn. A span is hidden where the mask's layer is at least its own. The mask stays in the
    // buffer for both spans; only the target is refilled.
    cone->PaintMask(mask, VXGeoBoundingBox2D(0, 3, 8, 4), 0, 0, 1);
    manager->Fill(target, nullptr, 0x1234);
    cone->WriteSpan16(1, 3, 2, 4, 16777216 / 2, 0);
    EXPECT_EQ(Written(), (std::vector<std::pair<i32, i32>>{{3, 2}, {3, 4}})) << "layer 1 under a layer-1 mask";
    manager->Fill(target, nullptr, 0x1234);
    cone->WriteSpan16(2, 3, 2, 4, 16777216 / 2, 0);
    EXPECT_EQ(Written().size(), 3u) << "a floor of layer 2 over it";
}

// The occlusion mask painters on a 1366 x 3 buffer (a screen width that is no multiple of 4).
class ConeMaskTest : public testing::Test
{
protected:
    void SetUp() override
    {
        cone = std::make_unique<TFShadowPolygon>(nullptr, nullptr);
        cone->SetScreenSize(1366, 3);
    }
    // The buffer holds one byte per pixel with rows of exactly 1366 bytes, not rounded up to a
    // multiple of 4. A value of 255 means no mask, any other is a layer.
    u8 At(i32 x, i32 y) const { return cone->GetMaskBuffer()[static_cast<size_t>(y) * 1366 + x]; }
    std::string Row(i32 y, i32 from, i32 count) const
    {
        std::string s;
        for (i32 x = from; x < from + count; ++x)
            s += At(x, y) == 255 ? '.' : static_cast<char>('0' + At(x, y));
        return s;
    }
    std::unique_ptr<TFShadowPolygon> cone;
};

TEST_F(ConeMaskTest, RunsOfEveryKind)
{
    struct Case
    {
        const char* what;
        std::vector<u8> data;
        u16 dx;
        float width;
        std::string row;
    };
    // The column offset enters a row partway through its runs, and the width cuts it on the right.
    // Rows 0 and 2 are checked as well, so a run that spills out of its row is noticed even when
    // row 1 looks right.
    const Case cases[] = {
        {"one uniform covered run", {2, 0x82, 0xFF}, 0, 16, "0000000000000000"},
        {"a pattern run", {2, 0x82, 0x55}, 0, 16, ".0.0.0.0.0.0.0.0"},
        {"a clear run, then a bit run", {4, 0x81, 0x00, 0x01, 0xF0}, 0, 16, "........0000...."},
        {"entering a bit run at column 13: byte 2, bit 0x04", {5, 0x04, 0x00, 0x04, 0x00, 0x00}, 13, 8,
         "0..............."},
        {"the box cuts a run", {2, 0x82, 0xFF}, 0, 5, "00000..........."},
        {"a run longer than its row stops", {2, 0x0F, 0xFF}, 0, 16, "................"},
        {"a row longer than the data stops", {9, 0x81, 0xFF}, 0, 16, "00000000........"},
        {"no data at all", {}, 0, 16, "................"},
    };
    for (const Case& c : cases)
    {
        cone->ClearMaskBox(VXGeoBoundingBox2D(0, 0, 1365, 2));
        TFMask mask;
        mask.data = c.data;
        cone->PaintMask(mask, VXGeoBoundingBox2D(100, 1, 100 + c.width, 2), c.dx, 0, 0);
        EXPECT_EQ(Row(1, 100, 16), c.row) << c.what;
        EXPECT_EQ(Row(0, 100, 16), "................") << c.what;
        EXPECT_EQ(Row(2, 100, 16), "................") << c.what;
    }
}

TEST_F(ConeMaskTest, HigherLayersWinAndHalfSizeStartsEven)
{
    TFMask mask;
    mask.data = {2, 0x82, 0xFF, 2, 0x82, 0xFF, 2, 0x82, 0xFF};
    cone->PaintMask(mask, VXGeoBoundingBox2D(0, 0, 8, 1), 0, 0, 0);
    // The two boxes share columns 4 to 7, and there the higher layer 1 replaces layer 0.
    cone->PaintMask(mask, VXGeoBoundingBox2D(4, 0, 12, 1), 0, 0, 1);
    EXPECT_EQ(Row(0, 0, 14), "000011111111..");

    cone->ClearMaskBox(VXGeoBoundingBox2D(0, 0, 1365, 2));
    // Map x 3 is odd: sampling starts at 4, buffer column 2, (15 + 1) / 2 bytes.
    cone->PaintMaskHalf(mask, VXGeoBoundingBox2D(3, 0, 19, 4), 0, 0, 2);
    EXPECT_EQ(Row(0, 0, 12), "..22222222..");
    EXPECT_EQ(Row(1, 0, 12), "..22222222..") << "picture row 2 on buffer row 1";
}

TEST_F(ConeMaskTest, ClearingStaysInItsRowAndBuffer)
{
    // Runs of 1016 covered pixels: two boxes cover the rows, the second cut at the buffer's end.
    TFMask mask;
    mask.data = {2, 0xFF, 0xFF, 2, 0xFF, 0xFF, 2, 0xFF, 0xFF};
    cone->PaintMask(mask, VXGeoBoundingBox2D(0, 0, 1366, 3), 0, 0, 0);
    cone->PaintMask(mask, VXGeoBoundingBox2D(1016, 0, 2000, 3), 0, 0, 0);
    EXPECT_EQ(Row(2, 1360, 6), "000000");
    // x2 a multiple of 4 is cleared too; the columns beside are not.
    cone->ClearMaskBox(VXGeoBoundingBox2D(1, 1, 4, 1));
    EXPECT_EQ(Row(1, 0, 6), "0....0");
    // The last row's last columns, and nothing past the buffer.
    cone->ClearMaskBox(VXGeoBoundingBox2D(1360, 2, 1365, 2));
    EXPECT_EQ(Row(2, 1358, 8), "00......");
    cone->ClearMaskBox(VXGeoBoundingBox2D(1364, 2, 1500, 9));
}

TEST(RecordPool, BlocksGrowAndResetToTheFirst)
{
    TFRecordPool<int> pool(500);
    // The first record plus the 499 from the loop fill the block of 500 exactly. The next one has
    // to come from a new block, which then has 499 left.
    int* first = pool.Allocate();
    for (int i = 1; i < 500; ++i)
        pool.Allocate();
    EXPECT_EQ(pool.GetBlockCount(), 1u);
    int* next = pool.Allocate();
    EXPECT_EQ(pool.GetBlockCount(), 2u) << "the 501st record opens a second block";
    EXPECT_TRUE(next < first || next >= first + 500);
    EXPECT_EQ(pool.GetDescriptors()[1].free, 499u);
    // Reset goes back to one block with all 500 records free and hands out the same addresses
    // again, so pointers taken before it must no longer be used.
    pool.Reset();
    EXPECT_EQ(pool.GetBlockCount(), 1u);
    EXPECT_EQ(pool.GetDescriptors()[0].free, 500u);
    EXPECT_EQ(pool.Allocate(), first) << "record 0 of the first block again";
}

} // namespace
