// A walker on the demo level moved by nothing but the engine's tick: it walks straight across the
// hamlet's square, around the granary along the path the pathfinder delivers, through the
// paddock's gate, and then idles. Every tick it may take one stride and never stands in a house;
// saved in the middle of its first walk, it reads back to the same bytes and walks on.

#include "DemoDataFolder.h"
#include "EngineLevelFiles.h"
#include "EngineTestSupport.h"

#include "TempDir.h"
#include "game/characters/TFOrder.h"
#include "game/elements/TFElementActor.h"
#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFSprite.h"
#include "game/engine/TFSpriteLevel.h"
#include "game/engine/TFSpriteScriptor.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFLine.h"
#include "game/world/TFSector.h"
#include "tools/DemoLevel.h"
#include "tools/DemoSprites.h"
#include "VXLibNG/VXFile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

// A villager in the demo companion's figure: it walks 4 units a frame, has every transition the
// walks play, and may pass the paddock's gate as villagers do.
class Walker : public TFElementActor
{
public:
    Walker(TFFastFindGrid& level, VXGeoPoint2D at) : TFElementActor(ElementCivilian)
    {
        sprite->SetScriptProfile(TFSpriteScriptor::kCharacters, "FellHandA", "Paysan A", 0);
        TFPositionInterface& p = GetPlacement();
        const VXGeoVector2D body = level.GetClassFootprints()[0];
        p.footprint = VXGeoBoundingBox2D(-body.x, -body.y, body.x, body.y);
        p.movementClass = 0;
        p.layer = 0;
        p.sector = level.GetSector(demo_level::kMeadowSector);
        p.SetMapPoint(at);
        p.Validate();
        SetPostureAndActionState(1, 1);
        SyncFromSprite();
    }
    // It stands for a character, and only characters live.
    bool IsDead() const override { return false; }
    void OnElementEnded(TFSequenceElement* element) override
    {
        ended.push_back(element);
        TFElementActor::OnElementEnded(element);
    }
    bool HasEnded(const TFSequenceElement* element) const
    {
        return std::find(ended.begin(), ended.end(), element) != ended.end();
    }

    // Elements that ended, by address only: their sequences may be gone by the time they are asked.
    std::vector<const TFSequenceElement*> ended;
};

class EngineWalkTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        savedServices = TFElement::Services();
        savedIds[0] = TFSequenceElement::NextId();
        savedIds[1] = TFSequence::NextId();
        savedIds[2] = TFOrder::SerialCounter();
        savedLevel[0] = TFSpriteLevel::ambiance;
        savedLevel[1] = TFSpriteLevel::animationPaused;
        ASSERT_TRUE(demo_level::Write({}, {}, {}, {}, false, {}, demo_data::Folder()));
        std::filesystem::create_directories("Data/Characters");
        std::filesystem::create_directories("Data/Animations");
        ASSERT_TRUE(demo::WriteDemoSprites(demo_data::Folder()));
        platform::FileSystem::ForgetListings();
        ASSERT_TRUE(holder.Load());
        MakeEngine(1024, 768);
        ASSERT_TRUE(engine->LoadLevel(DemoMission()));
        // One free PC keeps the mission going.
        engine->AddElement(new FakeElement(ElementPC), false, true);
        engine->StartPathfinder();
    }
    void TearDown() override
    {
        if (engine)
            engine->StopPathfinder();
        EngineFixture::TearDown();
        TFSpriteScriptor::Destroy();
        TFSpriteLevel::ambiance = savedLevel[0];
        TFSpriteLevel::animationPaused = static_cast<u8>(savedLevel[1]);
        TFSequenceElement::NextId() = savedIds[0];
        TFSequence::NextId() = savedIds[1];
        TFOrder::SerialCounter() = savedIds[2];
        TFElement::Services() = savedServices;
    }

    Walker* AddWalker(VXGeoPoint2D at)
    {
        auto* walker = new Walker(engine->grid, at);
        engine->AddElement(walker, false, true);
        return walker;
    }

    // Ticks the engine until the element has ended, checking every tick's step; the ticks taken,
    // or -1. Path searches run on the worker thread, so a tick waiting for one gives it time.
    int TickUntilEnded(Walker& walker, const TFSequenceElement* element, int limit = 3000)
    {
        for (int t = 1; t <= limit; ++t)
        {
            if (walker.GetCurrentActionCode() == 23)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const VXGeoPoint2D before = walker.GetPlacement().mapPoint;
            EXPECT_EQ(engine->Tick(), 0u);
            CheckStep(walker, before, t);
            if (walker.HasEnded(element))
                return t;
        }
        return -1;
    }

    // One stride at most (4 units, 8 for the double-stepping turns), and never inside a house:
    // outside a doorway the walker's box is free ground.
    void CheckStep(Walker& walker, VXGeoPoint2D before, int t)
    {
        TFPositionInterface& p = walker.GetPlacement();
        const VXGeoPoint2D now = p.mapPoint;
        EXPECT_LE(std::hypot(now.x - before.x, now.y - before.y), 8.01f) << "tick " << t;
        if (walker.GetCurrentActionCode() != 19)
        {
            // Paths run along the houses at exactly the body's clearance: a touch is no overlap.
            VXGeoBoundingBox2D box = p.GetBoundingBox();
            box.min.x += 0.5f, box.min.y += 0.5f, box.max.x -= 0.5f, box.max.y -= 0.5f;
            EXPECT_TRUE(engine->grid.IsBoxFree(box, p.layer))
                << "tick " << t << " at " << now.x << "," << now.y;
        }
        path.push_back(now);
    }

    // The sequences and the walker as a level save holds them; reading resolves the references.
    bool SaveWalk(Walker& walker, const std::string& path, u32 openMode)
    {
        VXFile file;
        if (file.Open(path, openMode) != VXFILE_OK)
            return false;
        file.SetVersion(48);
        if (!engine->sequenceManager.Serialize(file) || !walker.Serialize(file))
            return false;
        if (file.IsReading())
            engine->sequenceManager.ResolvePointers();
        return true;
    }

    static float Distance(VXGeoPoint2D a, VXGeoPoint2D b) { return std::hypot(a.x - b.x, a.y - b.y); }

    TempDir folder;
    InFolder in{folder.Path()};
    TFFrameHolder holder;
    TFElementServices savedServices;
    u32 savedIds[3] = {};
    u32 savedLevel[2] = {};
    std::vector<VXGeoPoint2D> path;
};

TEST_F(EngineWalkTest, TheLoadedLevelLendsItsManagersToElementsUntilTheEngineGoes)
{
    const TFElementServices& shared = TFElement::Services();
    EXPECT_EQ(shared.sequenceManager, &engine->sequenceManager);
    EXPECT_EQ(shared.grid, &engine->grid);
    EXPECT_EQ(shared.pathFinder, engine->pathFinder.get());
    EXPECT_EQ(shared.drawManager, manager.get());
    EXPECT_EQ(shared.frameHolder, &holder);
    Walker* walker = AddWalker(VXGeoPoint2D(1250, 980));
    EXPECT_EQ(walker->sequenceManager, &engine->sequenceManager);
    EXPECT_EQ(walker->grid, &engine->grid);
    EXPECT_EQ(walker->pathFinder, engine->pathFinder.get());

    engine->StopPathfinder();
    engine.reset();
    EXPECT_EQ(shared.sequenceManager, nullptr);
    EXPECT_EQ(shared.grid, nullptr);
    EXPECT_EQ(shared.pathFinder, nullptr);
    EXPECT_EQ(shared.drawManager, nullptr);
    EXPECT_EQ(shared.frameHolder, nullptr);
}

TEST_F(EngineWalkTest, AWalkerCrossesTheHamletAroundAHouseAndThroughTheGateThenIdles)
{
    Walker* walker = AddWalker(VXGeoPoint2D(1300, 700));
    TFPositionInterface& p = walker->GetPlacement();
    const VXGeoVector2D body = engine->grid.GetClassFootprints()[0];

    // 1. Straight down the square: a free corridor, walked without a path.
    const VXGeoPoint2D square(1300, 960);
    ASSERT_TRUE(engine->grid.IsCorridorFree(p.mapPoint, square, 0, body));
    auto* straight = new TFSequenceElementMovement(1, 20, walker, 6, square, nullptr, 0.0f, 0);
    engine->sequenceManager.LaunchElement(straight);
    for (int t = 0; t < 30; ++t)
    {
        const VXGeoPoint2D before = p.mapPoint;
        engine->Tick();
        CheckStep(*walker, before, t);
    }
    ASSERT_EQ(walker->currentElement, straight);
    const VXGeoPoint2D midway = p.mapPoint;
    ASSERT_GT(Distance(midway, VXGeoPoint2D(1300, 700)), 20.0f);

    // Saved mid-walk and read back, it saves to the same bytes and walks on from where it was.
    const std::string first = folder / "first", second = folder / "second";
    ASSERT_TRUE(SaveWalk(*walker, first, VXFILE_WRITE));
    ASSERT_TRUE(SaveWalk(*walker, first, VXFILE_READ));
    ASSERT_TRUE(SaveWalk(*walker, second, VXFILE_WRITE));
    EXPECT_EQ(TempDir::Read(first), TempDir::Read(second));
    walker->ended.clear(); // the elements read back may take the addresses of the dropped ones
    const TFSequenceElement* resumed = walker->currentElement;
    ASSERT_NE(resumed, nullptr);
    EXPECT_EQ(resumed->actionCode, 22u);
    EXPECT_EQ(p.mapPoint, midway);
    ASSERT_GT(TickUntilEnded(*walker, resumed), 0);
    EXPECT_EQ(resumed->state, ElementStateDone);
    EXPECT_LT(Distance(p.mapPoint, square), 1.0f);
    for (const VXGeoPoint2D& point : path)
        EXPECT_NEAR(point.x, 1300.0f, 0.5f) << "a straight line";

    // 2. Past the granary (x 1380 to 1520, y 800 to 900): the corridor is blocked, the walk waits
    // for its path, then follows it around a corner.
    const VXGeoPoint2D start(1340, 850), yard(1570, 850);
    auto* toStart = new TFSequenceElementMovement(1, 20, walker, 6, start, nullptr, 0.0f, 0);
    engine->sequenceManager.LaunchElement(toStart);
    ASSERT_GT(TickUntilEnded(*walker, toStart), 0);
    ASSERT_FALSE(engine->grid.IsCorridorFree(p.mapPoint, yard, 0, body));
    auto* around = new TFSequenceElementMovement(1, 20, walker, 6, yard, nullptr, 0.0f, 0);
    engine->sequenceManager.LaunchElement(around);
    path.clear();
    engine->Tick();
    EXPECT_EQ(around->actionCode, 23u) << "waiting for its path";
    ASSERT_GT(TickUntilEnded(*walker, around), 0);
    EXPECT_EQ(around->state, ElementStateDone);
    EXPECT_LT(Distance(p.mapPoint, yard), 1.0f);
    bool turned = false;
    for (const VXGeoPoint2D& point : path)
        turned = turned || std::fabs(point.y - 850.0f) > 40.0f;
    EXPECT_TRUE(turned) << "the path leaves the straight line to go round";

    // 3. Into the paddock: the path builders route the walk through the gate, crossing it (19).
    TFSector* meadow = engine->grid.GetSector(demo_level::kMeadowSector);
    TFSector* paddock = engine->grid.GetSector(static_cast<u16>(4 + demo_level::kHamletSubSectors));
    ASSERT_TRUE(meadow && paddock);
    const VXGeoPoint2D pasture(1715, 1200);
    TFPathMovementRequest request;
    request.actor = walker;
    request.walkStyle = 6;
    request.start = {p.mapPoint, meadow, 0};
    request.destination = {pasture, paddock, 0};
    auto sequence = std::make_unique<TFSequence>();
    u16 level = 1;
    ASSERT_TRUE(sequence->AddPathMovement(level, request));
    std::vector<u32> codes;
    for (const TFSequenceElement* element : sequence->elements)
        codes.push_back(element->actionCode);
    ASSERT_EQ(codes, (std::vector<u32>{2, 20, 2, 19, 2, 20}));
    const TFSequenceElement* crossing = sequence->elements[3];
    const TFSequenceElement* last = sequence->elements.back();
    engine->sequenceManager.Launch(sequence.release());
    path.clear();
    ASSERT_GT(TickUntilEnded(*walker, last), 0);
    EXPECT_TRUE(walker->HasEnded(crossing));
    const VXGeoPoint2D gate(1715, 1100);
    EXPECT_TRUE(std::any_of(path.begin(), path.end(), [&](VXGeoPoint2D at) { return Distance(at, gate) < 1.0f; }))
        << "through the gate's middle";
    EXPECT_LT(Distance(p.mapPoint, pasture), 1.0f);
    EXPECT_EQ(p.sector, paddock);
    EXPECT_EQ(p.door, nullptr);

    // 4. Nothing left to do: the walker idles standing.
    for (int i = 0; i < 20; ++i)
        engine->Tick();
    EXPECT_EQ(walker->currentElement, walker->idleElement);
    EXPECT_EQ(walker->GetCurrentActionCode(), 161u);
    ASSERT_NE(walker->currentOrder, nullptr);
    EXPECT_LE(walker->currentOrder->code, 1u) << "standing idle or fidgeting";
    EXPECT_EQ(walker->GetActionState(), 1u);
    EXPECT_EQ(walker->GetPosture(), 1u);
    EXPECT_LT(Distance(p.mapPoint, pasture), 1.0f);
}

// An approach to a place (code 21) becomes a route of its own kind: a box walk keeps its map
// object and its box flag to the last leg, a point walk gets a plain last leg.
TEST_F(EngineWalkTest, AnApproachToAPlaceRoutesItAsTheWalkItIs)
{
    TFSector* paddock = engine->grid.GetSector(static_cast<u16>(4 + demo_level::kHamletSubSectors));
    ASSERT_NE(paddock, nullptr);
    const VXGeoPoint2D pasture(1715, 1200);
    TFLine trough(VXGeoPoint2D(1705, 1195), VXGeoPoint2D(1725, 1205), 0);
    for (const bool box : {true, false})
    {
        SCOPED_TRACE(box ? "a box walk" : "a point walk");
        Walker* walker = AddWalker(VXGeoPoint2D(1300, 700));
        auto* approach =
            box ? new TFSequenceElementMovement(1, 21, walker, 6,
                                                VXGeoBoundingBox2D(trough.GetMinX(), trough.GetMinY(), trough.GetMaxX(), trough.GetMaxY()),
                                                &trough, 0.0f, 0)
                : new TFSequenceElementMovement(1, 21, walker, 6, pasture, nullptr, 0.0f, 0);
        approach->destinationSector = paddock;
        approach->destinationLayer = 0;
        ASSERT_EQ(approach->destination, pasture);
        engine->sequenceManager.LaunchElement(approach);
        engine->sequenceManager.StartPendingElements();
        ASSERT_FALSE(engine->sequenceManager.GetRunningSequences().empty());
        const TFSequence* route = engine->sequenceManager.GetRunningSequences().back();
        std::vector<u32> codes;
        for (const TFSequenceElement* element : route->elements)
            codes.push_back(element->actionCode);
        // The first leg has started (waiting for its path) by now.
        ASSERT_EQ(codes.size(), 6u);
        EXPECT_EQ(codes[3], 19u) << "through the paddock's gate";
        EXPECT_EQ(codes.back(), 20u);
        const auto* last = static_cast<const TFSequenceElementMovement*>(route->elements.back());
        EXPECT_EQ(last->destination, pasture);
        EXPECT_EQ(last->flags & MoveBox, box ? static_cast<u32>(MoveBox) : 0u);
        EXPECT_EQ(last->destinationBox, box ? &trough : nullptr);
        EXPECT_EQ(last->flags & MoveSeekTurnedWalk, static_cast<u32>(MoveSeekTurnedWalk));
        walker->CancelActions(0);
        engine->sequenceManager.DeleteAll();
    }
}

} // namespace
