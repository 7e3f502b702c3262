// The engine's view cone: the free debug cone over the demo level's sight props, its console
// switches and steering, and flat effects drawn under the tint without marking the background.

#include "DemoDataFolder.h"
#include "EngineLevelFiles.h"
#include "EngineTestSupport.h"

#include "TempDir.h"
#include "VXLibNG/VXPicture16.h"
#include "game/start/TFConsole.h"
#include "game/start/TFMessenger.h"
#include "game/world/TFSightObstacle.h"
#include "tools/DemoLevel.h"

#include <string>
#include <vector>

namespace
{

class EngineViewConeTest : public EngineFixture
{
protected:
    void TearDown() override
    {
        TFConsole::Destroy();
        EngineFixture::TearDown();
    }

    // Runs a console command as a typed alias does; returns its replies.
    std::vector<std::string> Console(const std::string& command)
    {
        std::vector<std::string> replies;
        TFConsole::Output output;
        output.print = [&](const char* line) { replies.emplace_back(line); };
        TFConsole::Instance()->SetOutput(output);
        std::string word = command;
        char* words[] = {word.data()};
        TFConsole::Instance()->RunHandlerOf(command, 1, words);
        output.print = [](const char*) {};
        TFConsole::Instance()->SetOutput(output);
        return replies;
    }
};

// 5-6-5 green and red of a pixel: the full tint (white) raises them.
int Green(u16 pixel)
{
    return (pixel >> 5) & 63;
}

int Red(u16 pixel)
{
    return pixel >> 11;
}

TEST_F(EngineViewConeTest, FreeConeOverTheDemoProps)
{
    TempDir folder;
    InFolder in(folder.Path());
    ASSERT_TRUE(demo_level::Write({}, {}, {}, {}, false, {}, demo_data::Folder()));
    MakeEngine(1024, 768);
    TFMissionRecord record;
    record.levelName = demo_level::kLevelName;
    record.missionName = demo_level::kMissionName;
    engine->placeGang = [](TFElementKindList&, const std::vector<TFBeamMe>&) {};
    ASSERT_TRUE(engine->LoadLevel(record));
    EXPECT_EQ(Console("SHADOW"), std::vector<std::string>{"Free shadow polygon enabled"});
    engine->SetOrigin(VXGeoPoint2D(0, 0));

    VXPicture16 map;
    ASSERT_TRUE(map.Load("Data\\Levels\\Day\\harrowdale.map"));
    const u16* mapPixels = reinterpret_cast<const u16*>(map.GetPixels());
    auto shot = [&](std::vector<VXGeoPoint2D> points) {
        engine->viewBufferValid = 0;
        engine->UpdateView();
        VXViewport view;
        EXPECT_TRUE(manager->GetViewport(VXSURFACE_BACKBUFFER, view));
        std::vector<std::pair<u16, u16>> seen; // screen, map
        for (const VXGeoPoint2D& p : points)
        {
            const i32 x = static_cast<i32>(p.x), y = static_cast<i32>(p.y);
            seen.emplace_back(view.At(x, y), mapPixels[y * 2048 + x]);
        }
        manager->ReleaseViewport(view);
        return seen;
    };
    const VXGeoPoint2D openGround(465, 504), behindHouse(270, 485), underCrown(278, 552), behindLowWall(360, 465);
    // An NPC's cone drawn before left the shared polygon black: the free cone is white again.
    engine->viewCone->tintRed = engine->viewCone->tintGreen = engine->viewCone->tintBlue = 0;
    const auto seen = shot({openGround, behindHouse, underCrown, behindLowWall});
    const TFShadowPolygon::Stats stats = engine->viewCone->GetStats();
    EXPECT_EQ(stats.surfaces, 1u);
    EXPECT_GT(stats.walls, 3u);
    EXPECT_GT(stats.fullSpans, 0u);
    EXPECT_GT(stats.halfSpans, 0u);
    EXPECT_GT(Green(seen[0].first), Green(seen[0].second)) << "tint on open ground";
    EXPECT_EQ(seen[1].first, seen[1].second) << "the map's own pixel behind the house";
    EXPECT_EQ(seen[2].first, seen[2].second) << "the map's own pixel under the crown";
    // Behind the low wall: tinted, but less than with the wall gone.
    TFSightObstacle* lowWall = engine->grid.GetSightObstacles().at(3);
    ASSERT_EQ(lowWall->groundBox.min, VXGeoPoint2D(380, 450));
    lowWall->SetEnabled(false);
    const auto open = shot({behindLowWall});
    lowWall->SetEnabled(true);
    // Half the tint is the tint's colour halved, so it pulls the meadow toward a dim grey.
    EXPECT_NE(seen[3].first, seen[3].second) << "half tint behind the low wall";
    EXPECT_LT(Red(seen[3].first), Red(open[0].first)) << "less than the full tint without the wall";
}

TEST_F(EngineViewConeTest, ConsoleSwitchesAndSteering)
{
    MakeEngine(320, 240);
    EXPECT_EQ(TFConsole::Instance()->GetEngine(), engine.get());
    EXPECT_EQ(Console("SHADOW"), std::vector<std::string>{"Free shadow polygon enabled"});
    EXPECT_EQ(Console("SHADOW"), std::vector<std::string>{"Free shadow polygon disabled"});
    EXPECT_TRUE(Console("SPHERE").empty());
    EXPECT_EQ(engine->showShadowSphere, 1);

    // The scroll keys steer the free cone instead of the camera.
    engine->mapSize = VXGeoVector2D(2000, 2000);
    Console("SHADOW");
    const VXGeoPoint2D origin = engine->origin;
    engine->ScrollLeft();
    engine->ScrollDown();
    EXPECT_EQ(engine->freeShadowEye.x, 499.0f);
    EXPECT_EQ(engine->freeShadowEye.y, 501.0f);
    EXPECT_EQ(engine->scrollVelocity, VXGeoVector2D(0, 0)) << "the camera stays";
    TFMessenger& messenger = TFMessenger::Instance();
    messenger.addModifier = 1;
    engine->ScrollUp();
    EXPECT_EQ(engine->freeShadowEye.z, 101.0f);
    engine->freeShadowEye.z = 1.0f;
    engine->ScrollDown();
    EXPECT_EQ(engine->freeShadowEye.z, 1.0f) << "never below 1";
    engine->ScrollRight();
    EXPECT_NEAR(engine->freeShadowParams.direction.y, -std::sin(0.01), 1e-6) << "turned a hundredth of a radian";
    messenger.addModifier = 0;
    messenger.selectModifier = 1;
    engine->ScrollRight();
    EXPECT_EQ(engine->freeShadowEye.x, 499.0f);
    EXPECT_GT(engine->scrollVelocity.x, 0.0f) << "with the select key the camera scrolls";
    messenger.selectModifier = 0;
    EXPECT_EQ(engine->origin, origin);

    // The switches go with the engine.
    engine.reset();
    EXPECT_EQ(TFConsole::Instance()->GetEngine(), nullptr);
    EXPECT_TRUE(Console("SHADOW").empty());
}

// A flat effect (code 0x1001 on the ground) that draws a red square at its place.
class FlatEffect : public FakeElement
{
public:
    FlatEffect(float px, float py) : FakeElement(1, px, py) { code = 0x1001; }
    void DrawOnGround(VXSurfaceId surface, float, const VXGeoBoundingBox2D& box) override
    {
        const VXGeoBoundingBox2D square(x - box.min.x, y - box.min.y, x - box.min.x + 4, y - box.min.y + 4);
        VXDrawManager::GetInstance()->Fill(surface, &square, 0xF800);
    }
};

TEST_F(EngineViewConeTest, FlatEffectsShowUnderTheTintWithoutMarkingTheMap)
{
    MakeEngine(320, 240);
    MakeMap(640, 480);
    engine->viewCone->InitForLevel(0, 320, 240);
    engine->freeShadowPolygon = 1;
    engine->freeShadowEye = VXGeoVector3D(300, 100, 10);
    engine->sightRange = 250;
    auto* effect = new FlatEffect(200, 100);
    engine->AddElement(effect, false, true);
    // The two places the effect takes, as the back buffer shows them after the free cone.
    auto draw = [&] {
        engine->DrawFreeShadowPolygon(VXSURFACE_BACKBUFFER, engine->GetVisibleBox());
        VXViewport view;
        EXPECT_TRUE(manager->GetViewport(VXSURFACE_BACKBUFFER, view));
        const std::pair<u16, u16> seen(view.At(201, 101), view.At(161, 101));
        manager->ReleaseViewport(view);
        return seen;
    };
    effect->code = 0;
    const auto plain = draw();
    effect->code = 0x1001;
    const auto first = draw();
    EXPECT_NE(first.first, plain.first) << "the effect under the tint";
    EXPECT_EQ(first.second, plain.second);
    effect->x = 160;
    const auto second = draw();
    EXPECT_EQ(second.first, plain.first) << "no trace of the effect where it was";
    EXPECT_NE(second.second, plain.second) << "the effect where it is";
    // The background never had the effect drawn into it.
    VXViewport mapView;
    ASSERT_TRUE(manager->GetViewport(engine->mapSurface, mapView));
    EXPECT_EQ(mapView.At(201, 101), MapPixel(201, 101));
    EXPECT_EQ(mapView.At(161, 101), MapPixel(161, 101));
    manager->ReleaseViewport(mapView);
}

} // namespace
