#include "support/BakedLevel.h"

#include "VXLibNG/VXChunk.h"
#include "game/world/TFObstacleLine.h"
#include "game/world/TFPathFinder.h"
#include "game/world/TFSectorMotionArea.h"
#include "tools/DemoLevel.h"
#include "tools/HouseField.h"
#include "tools/MotionGraphBaker.h"

#include <random>

namespace
{

bool Single(uint8_t q)
{
    return q != 0 && (q & (q - 1)) == 0;
}

uint8_t Turn(uint8_t q, bool clockwise)
{
    return clockwise ? (q == 8 ? 1 : static_cast<uint8_t>(q << 1)) : (q == 1 ? 8 : static_cast<uint8_t>(q >> 1));
}

// From `leave`, one of the two rotations through usable quadrants reaches an entry quadrant.
bool Rotates(uint8_t leave, uint8_t usable, uint8_t entry)
{
    if (entry & leave)
        return true;
    for (bool clockwise : {true, false})
        for (uint8_t q = Turn(leave, clockwise); q != leave && (usable & q); q = Turn(q, clockwise))
            if (entry & q)
                return true;
    return false;
}

TEST(MotionGraphBakerTest, RandomFieldsCloseTheirRotationsAndSearchFreeLegs)
{
    for (uint32_t seed : {3u, 17u, 40u})
    {
        SCOPED_TRACE(seed);
        grid::MotionArea field = houses::Field(seed, 1280, 960, 14);
        if (seed == 40) // an L-shaped meadow: its inner corner is a node too
            field.polygon = {{0, 0}, {800, 0}, {800, 400}, {1279, 400}, {1279, 959}, {0, 959}};
        BakedLevel level({{field}}, 20, 15);
        const graph::Graph& g = level.graph;
        ASSERT_FALSE(g.portals.empty());

        // The grid's corners and the graph's nodes are the same, in the same order.
        size_t nodes = 0, corners = 0;
        for (const graph::Group& group : g.layers[0][0])
            nodes += group.size();
        for (TFMapPoint* p : level.grid->GetLayer(0)->points)
            corners += dynamic_cast<TFObstacleLine*>(p) != nullptr;
        EXPECT_EQ(nodes, corners);

        // A body at a usable corner point faces the node: it is on the open side of an edge.
        for (const graph::Group& group : g.layers[0][0])
            for (const graph::Node& n : group)
                for (uint8_t q = 1; q <= 8; q = static_cast<uint8_t>(q << 1))
                {
                    if (!(n.classQuadrants[0] & q))
                        continue;
                    const float dx = (q == 1 || q == 8) ? -10.0f : 10.0f, dy = q <= 2 ? -6.0f : 6.0f;
                    EXPECT_TRUE(n.edge1x * dy - n.edge1y * dx > 0 || n.edge2x * dy - n.edge2y * dx > 0)
                        << n.x << ", " << n.y << " quadrant " << int(q);
                }

        // Every usable quadrant a path can leave a portal's destination by rotates to an entry
        // quadrant of the portal.
        for (const graph::Portal& p : g.portals)
        {
            const graph::Node& dest = g.layers[0][0][p.destination.group][p.destination.node];
            const graph::Node& src = g.layers[0][0][p.source.group][p.source.node];
            for (size_t c = 0; c < BakedLevel::kClasses.size(); ++c)
            {
                const graph::ClassRecord& r = g.records[p.records[c]];
                if (r.kind == 255)
                    continue;
                const uint8_t usable = dest.classQuadrants[c];
                for (uint8_t q = 1; q <= 8; q = static_cast<uint8_t>(q << 1))
                {
                    if (usable & q)
                    {
                        EXPECT_TRUE(Rotates(q, usable, r.entryQuadrants)) << int(q) << " " << int(usable);
                    }
                }
                for (size_t j = 0; j < r.sourceQuadrants.size(); ++j)
                {
                    EXPECT_TRUE(Single(r.sourceQuadrants[j]) && (src.classQuadrants[c] & r.sourceQuadrants[j]));
                    EXPECT_TRUE(Single(r.destinationQuadrants[j]) && (usable & r.destinationQuadrants[j]));
                }
            }
        }

        // Searches between free points: most are found, and every leg is free.
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> x(30, 1250), y(30, 930);
        int found = 0, tried = 0;
        while (tried < 60)
        {
            // Drawn one at a time: in one call's arguments the order of the draws is the compiler's.
            const float ay = std::round(y(rng)), ax = std::round(x(rng));
            const float by = std::round(y(rng)), bx = std::round(x(rng));
            const VXGeoPoint2D a(ax, ay), b(bx, by);
            const u16 cls = static_cast<u16>(tried % 2);
            const float w = BakedLevel::kClasses[cls].first + 1, h = BakedLevel::kClasses[cls].second + 1;
            auto free = [&](const VXGeoPoint2D& p) {
                if (!level.grid->GetActiveAreas()[0][0]->area->Contains(p))
                    return false;
                if (!level.grid->IsBoxFree(VXGeoBoundingBox2D(p.x - w, p.y - h, p.x + w, p.y + h), 0))
                    return false;
                for (const TFSector* s : level.grid->GetActiveAreas()[0][0]->subSectors)
                    if (s->Contains(p))
                        return false;
                return true;
            };
            if (!free(a) || !free(b))
                continue;
            ++tried;
            found += level.Find(cls, a, b);
        }
        EXPECT_GE(found, 54);
    }
}

TEST(MotionGraphBakerTest, AGateClosesTheWayUntilItsDoorTurns)
{
    grid::MotionArea meadow = GatedFence();
    // Written the other way round: the baker turns it.
    std::reverse(meadow.subSectors[0].polygon.begin(), meadow.subSectors[0].polygon.end());
    BakedLevel level({{meadow}}, 20, 15);

    bool gatePortal = false;
    for (const graph::Portal& p : level.graph.portals)
        gatePortal = gatePortal || p.doorMask == 0x2;
    EXPECT_TRUE(gatePortal);
    // The gate's own corners exist only while it stands.
    EXPECT_EQ(level.graph.layers[0][0].back().front().doorMask, 0x1u);

    const VXGeoPoint2D west(560, 435), east(700, 435);
    EXPECT_TRUE(level.Find(0, west, VXGeoPoint2D(560, 150))); // around the fence's end on its own side
    EXPECT_FALSE(level.Find(0, west, east));

    TFIndexedList<TFSector*> activated;
    level.paths->SetPortalState(0, level.area, 0, activated);
    for (u16 cls : {0, 1})
    {
        ASSERT_TRUE(level.Find(cls, west, east)) << cls;
        // Straight through the gap.
        for (const VXGeoPoint2D& p : level.paths->GetResult())
            EXPECT_TRUE(p.y > 400 && p.y < 470) << p.x << ", " << p.y;
    }
}

TEST(MotionGraphBakerTest, TheDemoHamletIsWalkedAroundNotInto)
{
    BakedLevel level(demo_level::Geometry().layers, demo_level::kMapWidth / 64, demo_level::kMapHeight / 64);
    size_t paddockNodes = 0;
    for (const graph::Group& group : level.graph.layers[0][2])
        paddockNodes += group.size();
    EXPECT_EQ(paddockNodes, 8u); // the byre's corners and those of the shut gate's bar

    // From the fair to the far side of the hamlet, between the houses.
    EXPECT_TRUE(level.Find(0, VXGeoPoint2D(700, 880), VXGeoPoint2D(1990, 600)));
    EXPECT_GT(level.paths->GetResult().GetCount(), 2u);
    EXPECT_FALSE(level.Find(0, VXGeoPoint2D(1300, 250), VXGeoPoint2D(1420, 130))); // into the inn
    // The cart bars the lane between forge and store until door 0 turns.
    ASSERT_TRUE(level.Find(1, VXGeoPoint2D(1480, 520), VXGeoPoint2D(1480, 680)));
    EXPECT_GT(level.paths->GetResult().GetCount(), 2u);
    TFIndexedList<TFSector*> activated;
    EXPECT_TRUE(level.paths->SetPortalState(0, level.area, 0, activated));
    ASSERT_TRUE(level.Find(1, VXGeoPoint2D(1480, 520), VXGeoPoint2D(1480, 680)));
    EXPECT_EQ(level.paths->GetResult().GetCount(), 2u);
}

} // namespace
