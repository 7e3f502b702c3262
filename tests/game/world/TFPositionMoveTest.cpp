#include "support/GridLevelLoader.h"

#include "game/elements/TFElement.h"
#include "game/world/TFMobileObstacles.h"
#include "game/world/TFMotionEdgeLine.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFPositionInterfaceHost.h"
#include "game/world/TFSector.h"

#include <cmath>
#include <map>
#include <memory>

namespace
{

constexpr u32 kSoldier = 20; // a human actor
constexpr u32 kCrate = 3;    // an object

// An open 640 x 640 map with one layer and no areas, walls added by hand, and the elements the
// movement step reads through its host. Every element stands for itself with one round post.
class MoveLevel : public TFPositionInterfaceHost
{
public:
    struct Body
    {
        std::unique_ptr<TFElement> element;
        std::unique_ptr<TFPositionInterface> position;
        std::unique_ptr<TFObstacleLine> post;
        bool doorway = false;
        bool obstacle = true;
    };

    MoveLevel()
    {
        grid.SetSize(10, 10);
        ChunkWriter w;
        grid::GridWriter::WriteStatHunk(w, {{}});
        EXPECT_TRUE(grid::LoadGridLevelFile(grid, dir.Write("level.bin", ToBytes(w)), false));
        TFPositionInterface::SetHost(this);
    }
    ~MoveLevel() override { TFPositionInterface::SetHost(nullptr); }

    // A one-sided wall whose normal points to the side bodies come from.
    void AddWall(VXGeoPoint2D a, VXGeoPoint2D b, VXGeoVector2D normal)
    {
        auto* line = new TFMotionEdgeLine();
        line->segment = VXGeoSegment2D(a, b);
        line->normal = normal;
        line->direction = VXGeoVector2D(a, b).GetNormalized(1.0f);
        grid.AddLine(line, 0, true);
    }
    void Finish() { grid.Compact(); }

    Body& Add(u32 kind, VXGeoPoint2D at, float radius = 8.0f)
    {
        auto body = std::make_unique<Body>();
        body->element = std::make_unique<TFElement>(kind);
        body->position = std::make_unique<TFPositionInterface>(kind);
        body->position->layer = 0;
        body->position->footprint = VXGeoBoundingBox2D(-5, -5, 5, 5);
        body->position->SetMapPoint(at);
        body->post = std::make_unique<TFObstacleLine>(at, radius, 6.0f);
        all.push_back(body->element.get());
        bodies[body->element.get()] = body.get();
        owned.push_back(std::move(body));
        return *owned.back();
    }

    // A walker heading for the destination.
    static void Head(TFPositionInterface& p, VXGeoPoint2D destination)
    {
        p.destination = destination;
        p.directionFlags = 0;
        p.Advance(true);
        p.direction = p.targetDirection;
        p.ResetProgress();
    }

    const std::vector<TFElement*>& GetAllElements() const override { return all; }
    const TFPositionInterface* GetPosition(const TFElement* e) const override
    {
        const auto it = bodies.find(e);
        return it == bodies.end() ? nullptr : it->second->position.get();
    }
    bool IsActive(const TFElement* e) const override { return e->inWorld != 0; }
    bool IsObstacleObject(const TFElement* e) const override { return bodies.at(e)->obstacle; }
    bool IsInDoorway(const TFElement* e) const override { return bodies.at(e)->doorway; }
    void CollectObstacles(const TFElement* e, TFIndexedList<TFObstacleLine*>& posts, TFIndexedList<TFMotionEdgeLine*>&,
                          const TFElement*) const override
    {
        asked.push_back(e);
        posts.Append(bodies.at(e)->post.get());
    }

    TempDir dir;
    TFFastFindGrid grid;
    std::vector<TFElement*> all;
    std::map<const TFElement*, Body*> bodies;
    std::vector<std::unique_ptr<Body>> owned;
    mutable std::vector<const TFElement*> asked;
};

TEST(PositionMove, AloneTheStepIsStraightAndANullStepWithObstaclesMovesNothing)
{
    MoveLevel level;
    level.Finish();
    MoveLevel::Body& walker = level.Add(kSoldier, VXGeoPoint2D(100, 100));
    MoveLevel::Head(*walker.position, VXGeoPoint2D(300, 200));
    const VXGeoVector2D dir = walker.position->mapDirection;
    u8 blocked = 7;
    EXPECT_FALSE(walker.position->Update(walker.element.get(), 3.0f, blocked, false));
    EXPECT_EQ(blocked, 0);
    EXPECT_FLOAT_EQ(walker.position->mapPoint.x, 100 + 3.0f * dir.x);
    EXPECT_FLOAT_EQ(walker.position->mapPoint.y, 100 + 3.0f * dir.y);
    EXPECT_EQ(walker.position->positionFlags, TFPositionInterface::kMapValid);

    level.Add(kCrate, VXGeoPoint2D(110, 106));
    const VXGeoPoint2D before = walker.position->mapPoint;
    EXPECT_TRUE(walker.position->Update(walker.element.get(), 0.0f, blocked, false));
    EXPECT_EQ(walker.position->mapPoint, before);
}

// Which elements the step asks for obstacles: actors only from 5.0 ahead, and never a human in
// a doorway or in action state 7, the followed element, an inactive one or one elsewhere.
TEST(PositionMove, WhomTheStepAsks)
{
    MoveLevel level;
    level.Finish();
    TFSector elsewhere;
    MoveLevel::Body& walker = level.Add(kSoldier, VXGeoPoint2D(100, 100));
    MoveLevel::Head(*walker.position, VXGeoPoint2D(400, 100)); // facing +x exactly
    const struct
    {
        const char* what;
        u32 kind;
        float ahead;
        int tweak; // 1 doorway, 2 state 7, 3 followed, 4 inactive, 5 layer 1, 6 other sector, 7 not an obstacle
        bool asked;
    } cases[] = {
        {"actor 5.0 ahead", kSoldier, 5.0f, 0, true},
        {"actor 4.9 ahead", kSoldier, 4.9f, 0, false},
        {"actor behind", kSoldier, -20.0f, 0, false},
        {"actor in a doorway", kSoldier, 20.0f, 1, false},
        {"human in state 7", kSoldier, 20.0f, 2, false},
        {"followed actor", kSoldier, 20.0f, 3, false},
        {"inactive actor", kSoldier, 20.0f, 4, false},
        {"actor on another layer", kSoldier, 20.0f, 5, false},
        {"actor in another sector", kSoldier, 20.0f, 6, false},
        {"actor beyond the search box", kSoldier, 80.0f, 0, false},
        {"object behind", kCrate, -20.0f, 0, true},
        {"object that blocks nobody", kCrate, 20.0f, 7, false},
        {"effect", 1, 20.0f, 0, false},
    };
    for (const auto& c : cases)
    {
        MoveLevel::Body& other = level.Add(c.kind, VXGeoPoint2D(100 + c.ahead, 130));
        other.position->SetMapPoint(VXGeoPoint2D(100 + c.ahead, 100.0f + (c.kind == kCrate ? 30.0f : 0.0f)));
        other.doorway = c.tweak == 1;
        other.element->posture = c.tweak == 2 ? 7 : 0;
        walker.position->SetFollowed(c.tweak == 3 ? other.element.get() : nullptr, nullptr);
        other.element->inWorld = c.tweak == 4 ? 0 : 1;
        other.position->layer = c.tweak == 5 ? 1 : 0;
        other.position->sector = c.tweak == 6 ? &elsewhere : nullptr;
        other.obstacle = c.tweak != 7;
        level.asked.clear();
        walker.position->SetMapPoint(VXGeoPoint2D(100, 100));
        u8 blocked = 0;
        walker.position->Update(walker.element.get(), 0.0f, blocked, false);
        EXPECT_EQ(!level.asked.empty(), c.asked) << c.what;
        other.element->inWorld = 0; // out of the next cases
        other.obstacle = false;
    }
}

TEST(PositionMove, AnActorAheadDeflectsTheStepAroundIt)
{
    MoveLevel level;
    level.Finish();
    MoveLevel::Body& walker = level.Add(kSoldier, VXGeoPoint2D(100, 100));
    level.Add(kSoldier, VXGeoPoint2D(114, 101));
    MoveLevel::Head(*walker.position, VXGeoPoint2D(400, 100));
    u8 blocked = 0;
    EXPECT_TRUE(walker.position->Update(walker.element.get(), 3.0f, blocked, false));
    EXPECT_EQ(blocked, 0);
    const VXGeoVector2D moved(VXGeoPoint2D(100, 100), walker.position->mapPoint);
    EXPECT_NEAR(moved.GetLength(1.0f), 3.0f, 1e-3f);
    EXPECT_LT(moved.y, -0.1f); // away from the actor, which stands a little below the line
    EXPECT_EQ(walker.position->extracting, 1);
    EXPECT_EQ(walker.position->blockedCounter, 0);
}

TEST(PositionMove, RankingDropsWhatCannotBeTouchedAndKeepsTiesInOrder)
{
    TFPositionInterface p(kSoldier);
    p.SetMapPoint(VXGeoPoint2D(100, 100));
    TFObstacleLine near(VXGeoPoint2D(110, 110), 2.0f, 6.0f), farAway(VXGeoPoint2D(110, 40), 2.0f, 6.0f);
    TFObstacleLine tieA(VXGeoPoint2D(120, 108), 2.0f, 6.0f), tieB(VXGeoPoint2D(130, 108), 2.0f, 6.0f);
    std::vector<TFPositionInterface::Ranked<TFObstacleLine>> posts = {
        {&farAway, 0}, {&tieA, 0}, {&near, 0}, {&tieB, 0}};
    std::vector<TFPositionInterface::Ranked<TFMotionEdgeLine>> walls;
    // Moving along +x the clearance is the offset toward +y: far above, out of reach, drops.
    p.RankObstacles(VXGeoPoint2D(103, 100), posts, walls);
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[0].obstacle, &near);
    EXPECT_EQ(posts[1].obstacle, &tieA);
    EXPECT_EQ(posts[2].obstacle, &tieB);
    EXPECT_FLOAT_EQ(posts[0].clearance, -10.0f - 4.0f - 2.0f);
}

TEST(PositionMove, ADeadEndStallsTheWalker)
{
    MoveLevel level;
    level.AddWall(VXGeoPoint2D(120, 40), VXGeoPoint2D(120, 160), VXGeoVector2D(-1, 0));
    level.Finish();
    MoveLevel::Body& walker = level.Add(kSoldier, VXGeoPoint2D(114, 100));
    MoveLevel::Head(*walker.position, VXGeoPoint2D(300, 100));
    walker.position->extracting = 1; // deflected before: the walls count
    u8 blocked = 0;
    for (int i = 1; i <= 51; ++i)
    {
        EXPECT_TRUE(walker.position->Update(walker.element.get(), 2.0f, blocked, false)) << i;
        EXPECT_EQ(walker.position->blockedCounter, i);
        EXPECT_NEAR(walker.position->avoidanceRadius, std::max(4.0f - 0.2f * i, 0.9f), 0.11f) << i;
        EXPECT_LE(walker.position->mapPoint.x + 4.0f, 120.0f) << "the slim body never passes the wall";
        EXPECT_EQ(walker.position->HasStalled(), i > 50);
    }
    EXPECT_EQ(walker.position->extracting, 1);
}

TEST(PositionMove, ExtractionTakesTheFirstFreeShorterStep)
{
    MoveLevel level;
    level.AddWall(VXGeoPoint2D(110, 40), VXGeoPoint2D(110, 160), VXGeoVector2D(-1, 0));
    level.Finish();
    const struct
    {
        float step;
        float x; // where the walker ends, starting at 100 with the slim body reaching 4 units
    } cases[] = {
        {4.0f, 104.0f},           // free at once
        {10.0f, 100.0f + 5.12f},  // 10, 8 and 6.4 touch the wall; 5.12 is free
        {0.2f, 100.2f},           // still above 0.1
        {0.1f, 100.0f},           // straight to the push out, which finds the box free
    };
    for (const auto& c : cases)
    {
        TFPositionInterface p(kSoldier);
        p.layer = 0;
        p.footprint = VXGeoBoundingBox2D(-5, -5, 5, 5);
        p.SetMapPoint(VXGeoPoint2D(100, 100));
        p.destination = VXGeoPoint2D(200, 100);
        p.Extract(c.step);
        EXPECT_NEAR(p.mapPoint.x, c.x, 1e-3f) << c.step;
        EXPECT_FLOAT_EQ(p.mapPoint.y, 100.0f) << c.step;
        EXPECT_EQ(p.targetDirection, 4) << c.step;
    }
    // At its destination the walker has no way to head for: only the push is left (no NaN).
    TFPositionInterface p(kSoldier);
    p.layer = 0;
    p.footprint = VXGeoBoundingBox2D(-5, -5, 5, 5);
    p.SetMapPoint(VXGeoPoint2D(107, 100));
    p.destination = p.mapPoint;
    p.Extract(2.0f);
    EXPECT_TRUE(std::isfinite(p.mapPoint.x) && std::isfinite(p.mapPoint.y));
    EXPECT_LT(p.mapPoint.x + 5.2f, 110.0f);
    // Centred on the wall (as one leaving a house stands on the door's point) no shorter step is
    // free and the plain push sees the wall edge-on; the body is pushed out toward its destination.
    p.SetMapPoint(VXGeoPoint2D(110, 100));
    p.destination = VXGeoPoint2D(50, 100);
    p.Extract(4.0f);
    EXPECT_LT(p.mapPoint.x + 5.2f, 110.0f);
    EXPECT_GT(p.mapPoint.x, 100.0f) << "pushed just clear of the wall";
    EXPECT_FLOAT_EQ(p.mapPoint.y, 100.0f);
}

TEST(PositionMove, ExtractionEndsWhenTheWayToTheDestinationIsFree)
{
    MoveLevel level;
    level.Finish();
    MoveLevel::Body& walker = level.Add(kSoldier, VXGeoPoint2D(100, 100));
    MoveLevel::Head(*walker.position, VXGeoPoint2D(300, 100));
    walker.position->extracting = 1;
    u8 blocked = 0;
    EXPECT_FALSE(walker.position->Update(walker.element.get(), 2.0f, blocked, false));
    EXPECT_EQ(walker.position->extracting, 0);
    EXPECT_FLOAT_EQ(walker.position->mapPoint.x, 102.0f);
    EXPECT_EQ(walker.position->directionFlags, 7u);
}

// A walker pushed out of the way, with a point after its destination, has arrived once the way
// straight on to that point is free.
TEST(PositionMove, PushedOutAWalkerArrivesWhenItsNextPointIsInReach)
{
    MoveLevel level;
    level.AddWall(VXGeoPoint2D(150, 130), VXGeoPoint2D(150, 190), VXGeoVector2D(-1, 0));
    level.Finish();
    const struct
    {
        VXGeoPoint2D next;
        bool reached;
    } cases[] = {{{200, 60}, true}, {{200, 160}, false}};
    for (const auto& c : cases)
    {
        MoveLevel::Body& walker = level.Add(kSoldier, VXGeoPoint2D(100, 160));
        MoveLevel::Head(*walker.position, VXGeoPoint2D(300, 300));
        walker.position->extracting = 1;
        walker.position->hasNextPoint = 1;
        walker.position->nextPoint = c.next;
        EXPECT_EQ(walker.position->IsDestinationReached(), c.reached) << c.next.y;
    }
}

TEST(PositionMove, MovingSceneryAcrossTheWayBlocksTheWalker)
{
    MoveLevel level;
    level.Finish();
    TFSector cartArea;
    for (VXGeoPoint2D v : {VXGeoPoint2D(103, 80), VXGeoPoint2D(130, 80), VXGeoPoint2D(130, 120), VXGeoPoint2D(103, 120)})
        cartArea.polygon.AddVertex(v);
    TFElement cart(2);
    TFObstacleLine corner(VXGeoPoint2D(110, 101), 8.0f, 6.0f);
    TFMobileObstacles mobile;
    mobile.element = &cart;
    mobile.box = mobile.obstacleBox = VXGeoBoundingBox2D(103, 80, 130, 120);
    mobile.posts.Append(&corner);
    mobile.sector = &cartArea;
    level.grid.AddMobile(&mobile);

    MoveLevel::Body& walker = level.Add(kSoldier, VXGeoPoint2D(100, 100));
    MoveLevel::Head(*walker.position, VXGeoPoint2D(300, 100));
    u8 blocked = 0;
    EXPECT_TRUE(walker.position->Update(walker.element.get(), 2.0f, blocked, false));
    EXPECT_EQ(blocked, 1);
    EXPECT_EQ(walker.position->mapPoint, VXGeoPoint2D(100, 100));
    EXPECT_EQ(walker.position->blocking, &cart);

    level.grid.RemoveMobile(&mobile); // gone: the step goes on
    EXPECT_FALSE(walker.position->Update(walker.element.get(), 2.0f, blocked, false));
    EXPECT_EQ(blocked, 0);
}

} // namespace
