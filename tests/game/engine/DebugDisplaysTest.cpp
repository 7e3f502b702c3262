// The debug displays drawn into the screen of a headless demo level: the noise display's diamond
// around a PC in water and the inspected NPC's ambient noise, the actor data's obstacle circles
// (left out for a body in a doorway), boxes and facing lines, the doors over the pathfinder's
// graph, and the elevation marks that objects of subtype 10 lack.

#include "game/engine/DemoLevelFixture.h"

#include "VXLibNG/VXDrawManager.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/characters/TFElementActorPC.h"
#include "game/elements/TFElementAle.h"
#include "game/elements/TFElementObject.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFShapePainter.h"
#include "game/world/TFDoor.h"
#include "game/world/TFObstacleLine.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

namespace
{

constexpr u16 kDebugGrey = 0x8410;

// The demo level with the hero and one soldier, the view's top-left corner on (kLeft, kTop) at zoom 1,
// and the shape painter drawing onto the screen.
class DebugDisplayLevel : public DemoLevelFixture
{
public:
    static constexpr float kLeft = 500.0f, kTop = 600.0f;

    DebugDisplayLevel()
    {
        level::LevelCharacter hero;
        hero.x = 650;
        hero.y = 720;
        level::LevelSoldier sentry = demo_level::Soldiers()[0];
        sentry.x = 760;
        sentry.y = 680;
        LoadContents({.pcs = {hero}, .soldiers = {sentry}});
        engine->origin = VXGeoPoint2D(kLeft, kTop);
        engine->zoom = 1.0f;
        visible = VXGeoBoundingBox2D(kLeft, kTop, kLeft + 320.0f, kTop + 240.0f);
        TFShapePainter::Acquire(VXDrawManager::GetInstance()).SetTarget(VXSURFACE_SCREEN, visible, 1.0f);
    }

    // The screen filled grey, then the draw; the pixel at a map point afterwards.
    template <class Draw> void DrawOnGrey(Draw draw)
    {
        VXDrawManager::GetInstance()->Fill(VXSURFACE_SCREEN, nullptr, kDebugGrey);
        draw();
    }
    u16 At(float x, float y) const
    {
        u16 pixel = kDebugGrey;
        EXPECT_TRUE(VXDrawManager::GetInstance()->ReadPixel(VXSURFACE_SCREEN, static_cast<i32>(x - kLeft),
                                                           static_cast<i32>(y - kTop), pixel));
        return pixel;
    }
    // How many pixels of the colour lie within `radius` of a map point.
    int CountNear(float x, float y, int radius, u16 colour) const
    {
        int count = 0;
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
            {
                u16 pixel = kDebugGrey;
                if (VXDrawManager::GetInstance()->ReadPixel(VXSURFACE_SCREEN, static_cast<i32>(x - kLeft) + dx,
                                                            static_cast<i32>(y - kTop) + dy, pixel))
                    count += pixel == colour ? 1 : 0;
            }
        return count;
    }

    TFElementActorPC* Hero() const { return static_cast<TFElementActorPC*>(engine->pcs[0]); }
    TFElementActorNPC* Sentry() const { return static_cast<TFElementActorNPC*>(engine->soldiers[0]); }

    VXGeoBoundingBox2D visible;
};

TEST(DebugDisplays, TheNoiseDisplayShowsHowFarAPCWadesAndTheNPCsAmbientNoise)
{
    DebugDisplayLevel level;
    TFEngine& engine = *level.engine;
    engine.showNoises = 1;
    TFElementActorPC* hero = level.Hero();
    const VXGeoPoint2D at = hero->GetMapPoint();
    // A pond from 40 west to 60 east of the hero and from 20 north (34.9 ground units, the
    // nearest edge) to 30 south.
    TFSector pond(0);
    for (const VXGeoPoint2D& corner : {VXGeoPoint2D(at.x - 40, at.y - 20), VXGeoPoint2D(at.x + 60, at.y - 20),
                                       VXGeoPoint2D(at.x + 60, at.y + 30), VXGeoPoint2D(at.x - 40, at.y + 30)})
        pond.AddVertex(corner);
    hero->groundArea = &pond;
    EXPECT_NEAR(hero->GetAreaDistance(), 20.0f * TFPositionInterface::kInverseIsometricFactor, 0.01f);
    hero->GetPlacement().groundMaterial = 5;
    const float half = hero->GetAreaDistance();
    const float halfHeight = half * TFPositionInterface::kIsometricFactor;
    level.DrawOnGrey([&] { engine.DrawNoiseDisplay(level.visible); });
    for (const VXGeoPoint2D& corner : {VXGeoPoint2D(at.x - half, at.y), VXGeoPoint2D(at.x + half, at.y),
                                       VXGeoPoint2D(at.x, at.y - halfHeight), VXGeoPoint2D(at.x, at.y + halfHeight)})
        EXPECT_GT(level.CountNear(corner.x, corner.y, 1, 0x001F), 0) << corner.x << "," << corner.y;
    EXPECT_EQ(level.CountNear(at.x + half + 4, at.y, 2, 0x001F), 0) << "no wider than the distance to the edge";
    // On dry ground, no diamond; without an area, a point.
    hero->GetPlacement().groundMaterial = 3;
    level.DrawOnGrey([&] { engine.DrawNoiseDisplay(level.visible); });
    EXPECT_EQ(level.CountNear(at.x - half, at.y, 1, 0x001F), 0);
    hero->groundArea = nullptr;
    EXPECT_EQ(hero->GetAreaDistance(), 0.0f);

    // The sentry hears its surroundings at 30: a black ellipse 30 pixels wide and 17 high.
    TFElementActorNPC* sentry = level.Sentry();
    const VXGeoPoint2D ear = sentry->GetMapPoint();
    sentry->ambientNoise = 30;
    sentry->ambientNoiseTick = TFElementActorNPC::Clock();
    level.DrawOnGrey([&] { engine.DrawNoiseDisplay(level.visible); });
    for (const VXGeoPoint2D& rim : {VXGeoPoint2D(ear.x + 30, ear.y), VXGeoPoint2D(ear.x - 30, ear.y),
                                    VXGeoPoint2D(ear.x, ear.y + 17), VXGeoPoint2D(ear.x, ear.y - 17)})
        EXPECT_GT(level.CountNear(rim.x, rim.y, 1, 0x0000), 0) << rim.x << "," << rim.y;
    EXPECT_EQ(level.CountNear(ear.x, ear.y - 24, 2, 0x0000), 0) << "half as high as wide, flattened by the map";
    sentry->ambientNoise = 0;
    level.DrawOnGrey([&] { engine.DrawNoiseDisplay(level.visible); });
    EXPECT_EQ(level.CountNear(ear.x + 30, ear.y, 1, 0x0000), 0) << "a quiet place draws no ellipse";
}

// A human in a shield or helping stance (his own action state 12 to 14) blocks sight with an
// obstacle of his own, which the 3-D obstacle and projection displays show with the map's.
TEST(DebugDisplays, SightObstacleDisplaysShowTheOwnObstacleOfAHumanInAStance)
{
    DebugDisplayLevel level;
    TFEngine& engine = *level.engine;
    TFElementActorNPC* sentry = level.Sentry();
    const VXGeoVector3D at = sentry->GetPlacement().worldPoint;
    sentry->sightObstacle.SetFromBox(VXGeoVector3D(at.x, at.y + 20.0f, at.z + 20.0f),
                                     VXGeoVector2D(0.0f, 1.0f), VXGeoVector3D(40.0f, 5.0f, 40.0f));
    const auto shown = [&](u8& display, u32 state)
    {
        sentry->SetActionState(state);
        display = 1;
        level.DrawOnGrey([&] { engine.DrawDebugDisplays(level.visible); });
        display = 0;
        return level.CountNear(at.x, at.y, 30, 0xFFFF);
    };
    for (u8* display : {&engine.show3DObstacles, &engine.showProjectionAreas})
    {
        const int standing = shown(*display, 1);
        for (u32 stance : {12u, 13u, 14u})
            EXPECT_GT(shown(*display, stance), standing) << stance;
        EXPECT_EQ(shown(*display, 15), standing);
    }
}

// A plain object of a subtype, standing still.
class DebugThing : public TFElementObject
{
public:
    explicit DebugThing(u32 subtype) : TFElementObject(ElementObject, 0, subtype) {}
    bool Update() override { return inWorld != 0; }
};

// An object placed on the map, in the world, filed with the engine.
TFElementObject* PlaceObject(TFEngine& engine, TFElementObject* object, const VXGeoPoint2D& at)
{
    object->inWorld = 1;
    object->GetPlacement().SetWorldPoint(VXGeoVector3D(at.x, at.y, 0.0f));
    object->GetPlacement().Validate();
    engine.AddElement(object, false, true);
    return object;
}

TEST(DebugDisplays, ActorDataCirclesEveryElementsObstaclesButABodyInADoorway)
{
    DebugDisplayLevel level;
    TFEngine& engine = *level.engine;
    engine.showActorInfos = 1;
    // Ale laid out on the ground: walkers keep 5 units off it, and slow down 10 further out.
    const VXGeoPoint2D ale(600.0f, 700.0f);
    PlaceObject(engine, new TFElementAle, ale);
    TFIndexedList<TFObstacleLine*> posts;
    TFIndexedList<TFMotionEdgeLine*> walls;
    TFElementActorNPC* sentry = level.Sentry();
    sentry->CollectObstacles(posts, walls, nullptr);
    ASSERT_EQ(posts.GetCount(), 1);
    const TFObstacleLine body = **posts.GetAt(0);
    ASSERT_GT(body.outer, body.inner);
    const float outer = std::trunc(body.outer);
    auto bodyCircled = [&] { return level.CountNear(body.point.x + outer, body.point.y, 1, 0xDDDD); };
    level.DrawOnGrey([&] { engine.DrawDebugDisplays(level.visible); });
    EXPECT_GT(bodyCircled(), 0) << "the sentry's body, its outer radius";
    EXPECT_GT(level.CountNear(ale.x + 15.0f, ale.y, 1, 0xDDDD), 0) << "the ale's outer circle, 5 + 10 units out";
    sentry->inDoorway = 1;
    level.DrawOnGrey([&] { engine.DrawDebugDisplays(level.visible); });
    EXPECT_EQ(bodyCircled(), 0) << "a body lying in a doorway is walked through";
    sentry->inDoorway = 0;
}

// The actor data draws its lines and boxes beside the circles it paints into the locked frame:
// the hero's bounding box, and his facing, 10 units long east and west but flattened by the map
// to under 6 north and south.
TEST(DebugDisplays, ActorDataDrawsEachElementsBoxAndItsFacingAsTheMapShowsIt)
{
    DebugDisplayLevel level;
    TFEngine& engine = *level.engine;
    engine.showActorInfos = 1;
    TFElementActorPC* hero = level.Hero();
    TFPositionInterface& p = hero->GetPlacement();
    const VXGeoPoint2D at = p.mapPoint;
    // The pixels of the facing line, black, in a row or column running out from the map point.
    auto reach = [&](int dx, int dy)
    {
        int last = 0;
        for (int i = 1; i <= 14; ++i)
        {
            u16 pixel = kDebugGrey;
            if (VXDrawManager::GetInstance()->ReadPixel(
                    VXSURFACE_SCREEN, static_cast<i32>(at.x - level.kLeft) + dx * i,
                    static_cast<i32>(at.y - level.kTop) + dy * i, pixel) &&
                pixel == 0x0000)
                last = i;
        }
        return last;
    };
    p.direction = 4; // east
    level.DrawOnGrey([&] { engine.DrawDebugDisplays(level.visible); });
    const VXGeoBoundingBox2D box = p.GetBoundingBox();
    EXPECT_GT(level.CountNear(box.min.x, (box.min.y + box.max.y) * 0.5f, 1, 0xFFFF), 0)
        << "the box's west side";
    EXPECT_GT(level.CountNear(box.max.x, (box.min.y + box.max.y) * 0.5f, 1, 0xFFFF), 0)
        << "the box's east side";
    EXPECT_GE(reach(1, 0), 9);
    p.direction = 0; // north
    level.DrawOnGrey([&] { engine.DrawDebugDisplays(level.visible); });
    EXPECT_GE(reach(0, -1), 4);
    EXPECT_LE(reach(0, -1), 6) << "10 units times the map's 0.57";
}

// The doors lie over the pathfinder's graph, whose portals run through them: every mark of a door
// in view keeps its colour whole where the graph's lines cross it.
TEST(DebugDisplays, TheDoorsAreDrawnOverThePathfinderGraph)
{
    DebugDisplayLevel level;
    TFEngine& engine = *level.engine;
    ASSERT_NE(engine.pathFinder, nullptr);
    // The view over the lift's doors.
    const VXGeoPoint2D corner(800.0f, 570.0f);
    engine.origin = corner;
    const VXGeoBoundingBox2D visible(corner.x, corner.y, corner.x + 320.0f, corner.y + 240.0f);
    TFShapePainter::Acquire(VXDrawManager::GetInstance()).SetTarget(VXSURFACE_SCREEN, visible, 1.0f);
    auto whole = [&](const VXGeoPoint2D& at, u16 colour)
    {
        int count = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                u16 pixel = kDebugGrey;
                if (VXDrawManager::GetInstance()->ReadPixel(VXSURFACE_SCREEN,
                                                            static_cast<i32>(at.x - corner.x) + dx,
                                                            static_cast<i32>(at.y - corner.y) + dy, pixel))
                    count += pixel == colour ? 1 : 0;
            }
        return count == 9;
    };
    engine.showPathGraph = 1;
    engine.showDoors = 1;
    level.DrawOnGrey([&] { engine.DrawDebugDisplays(visible); });
    int marks = 0;
    for (TFPassage* passage : engine.grid.GetDoors())
    {
        if (passage->kind != TFPassage::kDoor)
            continue;
        const auto* door = static_cast<const TFDoor*>(passage);
        for (const auto& [at, colour] :
             {std::pair(door->pointA, u16(0x0CC0)), std::pair(door->pointB, u16(0xFA00))})
        {
            if (!visible.Contains(at - VXGeoVector2D(2.0f, 2.0f)) ||
                !visible.Contains(at + VXGeoVector2D(2.0f, 2.0f)))
                continue;
            ++marks;
            EXPECT_TRUE(whole(at, colour)) << at.x << "," << at.y;
        }
    }
    EXPECT_GT(marks, 0) << "no door in view";
    engine.showPathGraph = 0;
    engine.showDoors = 0;
}

// Every placed object gets its elevation marks but those of subtype 10.
TEST(DebugDisplays, TheElevationDisplayLeavesOutObjectsOfSubtype10)
{
    DebugDisplayLevel level;
    TFEngine& engine = *level.engine;
    engine.showElevation = 1;
    const VXGeoPoint2D plain(560.0f, 650.0f), unplaced(760.0f, 650.0f);
    PlaceObject(engine, new DebugThing(0), plain);
    PlaceObject(engine, new DebugThing(10), unplaced);
    level.DrawOnGrey([&] { engine.DrawDebugDisplays(level.visible); });
    EXPECT_GT(level.CountNear(plain.x, plain.y, 3, 0xF800) + level.CountNear(plain.x, plain.y, 3, 0x0000), 0);
    EXPECT_EQ(level.CountNear(unplaced.x, unplaced.y, 3, 0xF800) + level.CountNear(unplaced.x, unplaced.y, 3, 0x0000), 0);
}

} // namespace
