/*
 * Draws view cones through the full Compute call onto a small off-screen target and checks the
 * pixels against stored pictures, against a second render, and against values worked out by hand.
 * A level is loaded into the grid first, then the draw manager and its two surfaces are built,
 * then the cone, which is constructed from raw pointers to grid and manager. The target is filled
 * with a known colour before each Compute, so pixels that still hold it are the ones the cone left
 * alone.
 */
#include "support/GoldenTarga.h"
#include "support/GridLevelLoader.h"

#include "VXLibNG/VXDrawManager.h"
#include "game/world/TFShadowPolygon.h"
#include "platform/DisplayDevice.h"

#include <cmath>
#include <functional>

namespace
{

using V = VXGeoVector3D;

// 96 x 64 pictures of a 192 x 128 map (3 x 2 cells), around its middle.
constexpr int kWidth = 96, kHeight = 64;
constexpr int kMapWidth = 192, kMapHeight = 128;

// A deck goes into a layer of its own after the ground, which makes it area 1 on layer 1, the
// numbers that Deck() writes into its obstacle. Scenes with a floor must pass the same outline to
// both.
grid::Level Meadow(bool withDeck, const grid::Polygon& deck = {})
{
    grid::Level level;
    grid::MotionArea meadow;
    meadow.polygon = Rect(0, 0, kMapWidth - 1, kMapHeight - 1);
    level.layers = {{meadow}};
    if (withDeck)
    {
        grid::MotionArea area;
        area.polygon = deck;
        level.layers.push_back({area});
    }
    return level;
}

// A floor of layer 1 that the cone paints on (sector 1 of the level with a deck).
grid::SightObstacle Deck(const grid::Polygon& outline, float top)
{
    grid::SightObstacle floor = grid::GridWriter::Prism(outline, top);
    floor.ground = true;
    floor.areaId = 1;
    floor.layer = 1;
    floor.blocks1 = floor.blocks2 = 0;
    floor.painted = 1;
    return floor;
}

// The level is stored as a function, so each use builds a fresh one that a test may change. The
// params are listed as proportional flag, half-angle, direction and range.
struct Scene
{
    const char* name;
    std::function<grid::Level()> level;
    V eye;
    TFViewConeParams params;
    bool fog;
};

// The eye stays at map point (120, 70) and looks mostly left, while its height, the range and the
// obstacles vary. The walls test takes entry 1 by index, so keep that place.
std::vector<Scene> Scenes()
{
    return {
        {"open", [] { return Meadow(false); }, {120, 70, 20}, {0, 0.6f, {-1.0f, 0.3f}, 90}, false},
        {"walls",
         [] {
             grid::Level level = Meadow(false);
             level.obstacles = {grid::GridWriter::Prism(Rect(70, 50, 78, 66), 100.0f),
                                grid::GridWriter::Prism(Rect(86, 72, 92, 90), 25.0f)};
             return level;
         },
         {120, 70, 45}, {0, 0.7f, {-1.0f, 0.1f}, 200}, false},
        {"floor_above",
         [] {
             grid::Level level = Meadow(true, Rect(55, 55, 95, 85));
             level.obstacles = {Deck(Rect(55, 55, 95, 85), 20.0f)};
             return level;
         },
         {120, 70, 50}, {0, 0.6f, {-1.0f, 0.0f}, 150}, false},
        {"floor_below",
         [] {
             grid::Level level = Meadow(true, Rect(55, 55, 95, 85));
             level.obstacles = {Deck(Rect(55, 55, 95, 85), 20.0f)};
             return level;
         },
         {120, 70, 10}, {0, 0.6f, {-1.0f, 0.0f}, 100}, false},
        {"mask_under_floor",
         [] {
             grid::Level level = Meadow(true, Rect(50, 40, 80, 60));
             level.obstacles = {Deck(Rect(50, 40, 80, 60), 20.0f)};
             // The crown covers x 56 to 103 and y 36 to 75, partly over the deck and partly over
             // open ground. Being on layer 0, it hides the cone on the ground but not on the deck
             // of layer 1.
             grid::Mask crown;
             crown.layer = 0;
             crown.flags = 0x4;
             crown.x = 56, crown.y = 36, crown.width = 48, crown.height = 40;
             // A round crown with a chequered fringe.
             crown.data = grid::GridWriter::EncodeMask(48, 40, [](int x, int y) {
                 // Rows count 1.2 times, so the solid part is an oval with a radius of 16 columns
                 // but about 13 rows. In the fringe (45, 20) has d = 21 and an odd sum, so it is
                 // covered, while (44, 20) has an even sum and stays clear.
                 const float d = std::hypot(x - 24.0f, (y - 20.0f) * 1.2f);
                 return d < 16.0f || (d < 22.0f && ((x + y) & 1));
             });
             level.masks = {crown};
             return level;
         },
         {120, 70, 40}, {0, 0.6f, {-1.0f, -0.2f}, 150}, false},
        {"fog_light",
         [] {
             grid::Level level = Meadow(false);
             level.darks = {{0, Rect(64, 58, 76, 70), 0xFFFFFFFF}};
             return level;
         },
         {120, 70, 15}, {0, 0.5f, {-1.0f, 0.0f}, 60}, true},
    };
}

// A night-and-fog level: its dark places are lights.
class FoggyHost : public TFGridHost
{
public:
    u32 GetAmbiance() const override { return 2; }
};

class ShadowPolygonGoldenTest : public GridLevelTest
{
protected:
    void TearDown() override
    {
        // The cone goes before the manager whose pointer it holds. The default format is static
        // state, so a case that ended in 555 would otherwise carry over into later tests.
        cone.reset();
        manager.reset();
        platform::DisplayDevice::SetDefaultFormat(platform::PixelFormat::Rgb565);
    }

    // A draw manager of the format with a painted background and a black target.
    void Screen(bool format565)
    {
        cone.reset();
        manager.reset();
        platform::DisplayDevice::SetDefaultFormat(format565 ? platform::PixelFormat::Rgb565
                                                            : platform::PixelFormat::Rgb555);
        manager = std::make_unique<VXDrawManager>(false);
        ASSERT_TRUE(manager->Initialize(kWidth, kHeight, 1));
        background = manager->CreateSurface(kMapWidth, kMapHeight);
        target = manager->CreateSurface(kWidth, kHeight);
        VXViewport view;
        ASSERT_TRUE(manager->GetViewport(background, view));
        for (int y = 0; y < kMapHeight; ++y)
            for (int x = 0; x < kMapWidth; ++x)
            {
                // Squares of 16 x 16 switch the second channel between 120 and 100, while the
                // first climbs from 60 to 123 across and the third from 40 to 103 down. Nothing
                // comes near black, so a tinted pixel stands out from the black target.
                const bool stripe = ((x / 16 + y / 16) & 1) != 0;
                view.At(x, y) = static_cast<u16>(manager->MakeColor(static_cast<u8>(60 + x / 3),
                                                                     static_cast<u8>(stripe ? 120 : 100),
                                                                     static_cast<u8>(40 + y / 2)));
            }
        manager->ReleaseViewport(view);
        black = 0;
    }

    void Cone(u8 stipple, bool fog)
    {
        // Needs a loaded grid and a call of Screen() first. A new cone each time keeps state of
        // the last picture out of the next.
        cone = std::make_unique<TFShadowPolygon>(m_grid.get(), manager.get());
        cone->InitForLevel(stipple, kWidth, kHeight);
        cone->SetLevelSurface(background, fog);
    }

    golden::Picture Shoot(bool format565)
    {
        golden::Picture picture{kWidth, kHeight, std::vector<uint8_t>(kWidth * kHeight * 3)};
        VXViewport view;
        EXPECT_TRUE(manager->GetViewport(target, view));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                golden::Widen(view.At(x, y), format565, &picture.rgb[(static_cast<size_t>(y) * kWidth + x) * 3]);
        manager->ReleaseViewport(view);
        return picture;
    }

    static VXGeoBoundingBox2D ViewAt(float zoom)
    {
        // The view shrinks as the zoom grows, always around (96, 64): zoom 1 shows x 48 to 144,
        // zoom 2 shows 72 to 120, and zoom 0.5 shows the whole map.
        const float w = kWidth / zoom, h = kHeight / zoom;
        return VXGeoBoundingBox2D(kMapWidth / 2.0f - w / 2, kMapHeight / 2.0f - h / 2, kMapWidth / 2.0f + w / 2,
                                  kMapHeight / 2.0f + h / 2);
    }

    FoggyHost host;
    std::unique_ptr<VXDrawManager> manager;
    std::unique_ptr<TFShadowPolygon> cone;
    VXSurfaceId background = 0, target = 0;
    u16 black = 0;
};

TEST_F(ShadowPolygonGoldenTest, ScenesAtEachZoomFormatAndFill)
{
    const std::string folder = std::string(TF_SOURCE_DIR) + "/tests/game/world/golden";
    for (const Scene& scene : Scenes())
    {
        // One loaded level serves the ten pictures of a scene: four each at zoom 1 and 2, two at
        // 0.5. The foggy host is used for all scenes; only the fog flag given to Cone differs.
        Load(scene.level(), &host, kMapWidth / 64, kMapHeight / 64);
        for (float zoom : {1.0f, 2.0f, 0.5f})
            for (bool format565 : {true, false})
                for (u8 stipple : {0, 1})
                {
                    if (zoom < 1.0f && stipple)
                        continue; // half size has one writer for both
                    Screen(format565);
                    Cone(stipple, scene.fog);
                    manager->Fill(target, nullptr, black);
                    cone->Compute(ViewAt(zoom), zoom, nullptr, scene.eye, scene.params, target);
                    // Gives names such as cone_open_z05_555_full. Changing a scene name or this
                    // pattern orphans the stored picture.
                    const std::string name = std::string("cone_") + scene.name + "_z" +
                                             (zoom == 1.0f ? "1" : zoom == 2.0f ? "2" : "05") +
                                             (format565 ? "_565" : "_555") + (stipple ? "_stippled" : "_full");
                    golden::Expect(folder, name, Shoot(format565));
                }
    }
}

// The walls scene against the same cone over open ground: the tall wall's shadow keeps the map
// untouched, the low one (below the height 40 above the ground) is drawn with half the tint.
TEST_F(ShadowPolygonGoldenTest, TallWallsHideLowWallsHalfHide)
{
    const Scene walls = Scenes()[1];
    auto shoot = [&](bool withWalls) {
        grid::Level level = walls.level();
        if (!withWalls)
            level.obstacles.clear();
        Load(level, &host, kMapWidth / 64, kMapHeight / 64);
        Screen(true);
        Cone(0, false);
        manager->Fill(target, nullptr, black);
        cone->Compute(ViewAt(1.0f), 1.0f, nullptr, walls.eye, walls.params, target);
        return Shoot(true);
    };
    // The render with walls must come last: each call replaces the cone, and the statistics below
    // are read from the one that is left.
    const golden::Picture open = shoot(false);
    const golden::Picture shaded = shoot(true);
    EXPECT_GT(cone->GetStats().halfSpans, 0u);
    EXPECT_EQ(cone->GetStats().walls, 2u);
    int hidden = 0, dimmed = 0;
    for (size_t i = 0; i < open.rgb.size(); i += 3)
    {
        const bool tinted = open.rgb[i] || open.rgb[i + 1] || open.rgb[i + 2];
        const bool still = shaded.rgb[i] || shaded.rgb[i + 1] || shaded.rgb[i + 2];
        // Hidden pixels were tinted over open ground and are black with the walls; dimmed ones are
        // still lit but with less green. Pixels that were black in the open render count for
        // neither.
        hidden += tinted && !still;
        dimmed += tinted && still && shaded.rgb[i + 1] < open.rgb[i + 1];
    }
    EXPECT_GT(hidden, 100) << "behind the tall wall";
    EXPECT_GT(dimmed, 50) << "behind the low wall";
}

TEST_F(ShadowPolygonGoldenTest, HandComputedPixels)
{
    // White over black, looking right from (10, 32) on the ground: radius = range = 80, so the
    // apex weight is 192 / 256; the rim (x 80) has 4 / 256. Both intensity edges run from the
    // apex to the rim over 70 columns: step ((4 - 192) x 65536) / 70 = -176010 per column.
    Load(Meadow(false), &host, kMapWidth / 64, kMapHeight / 64);
    Screen(true);
    manager->Fill(background, nullptr, 0);
    Cone(0, false);
    manager->Fill(target, nullptr, 0x1234);
    const TFViewConeParams params{0, 0.5f, {1.0f, 0.0f}, 80};
    cone->Compute(VXGeoBoundingBox2D(0, 0, kWidth, kHeight), 1.0f, nullptr, V(10, 32, 0), params, target);
    // Column 45: 192 x 65536 - 35 x 176010 = 6422562; 255 x 6422562 >> 16 = 24990; >> 11 = 12.
    VXViewport view;
    ASSERT_TRUE(manager->GetViewport(target, view));
    EXPECT_EQ(view.At(45, 32), 12 << 11 | 12 << 6 | 12);
    EXPECT_EQ(view.At(45, 40), 12 << 11 | 12 << 6 | 12) << "the weight is the same down a column";
    // At column 45 the cone reaches at most 35 x tan 0.5 = 19 rows from row 32, so row 5 lies
    // outside it.
    EXPECT_EQ(view.At(45, 5), 0x1234) << "outside the cone";
    EXPECT_EQ(view.At(5, 32), 0x1234) << "behind the apex";
    manager->ReleaseViewport(view);
    EXPECT_GT(cone->GetStats().fullSpans, 60u);
    EXPECT_EQ(cone->GetStats().halfSpans, 0u);

    // Stippled: only x + y even.
    Cone(1, false);
    // The fill wipes the pixels of the first pass, which would otherwise still show at odd
    // positions. The background stays black from before, so an even position such as 45 + 33 = 78
    // gets the same colour as in the full pass.
    manager->Fill(target, nullptr, 0x1234);
    cone->Compute(VXGeoBoundingBox2D(0, 0, kWidth, kHeight), 1.0f, nullptr, V(10, 32, 0), params, target);
    ASSERT_TRUE(manager->GetViewport(target, view));
    EXPECT_EQ(view.At(45, 32), 0x1234);
    EXPECT_EQ(view.At(45, 33), 12 << 11 | 12 << 6 | 12);
    manager->ReleaseViewport(view);
}

} // namespace
