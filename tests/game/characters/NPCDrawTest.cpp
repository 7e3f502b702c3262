// How an NPC draws itself on the demo level: through the highlight blend (its shadow darkens the
// ground instead of covering it), with the outline a hover asks for or its timed silhouette, and
// with the gauges that a selected PC fighting it asks for. Each frame is drawn into a grey surface
// and the pixels that tell are read back.

#include "game/engine/DemoLevelFixture.h"

#include "VXLibNG/VXDrawManager.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFElementActorSoldier.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFShapePainter.h"
#include "tools/DemoLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace
{

constexpr u32 kDrawnHero = 1; // the demo campaign's row of the hero's town profile

// The demo soldiers and the hero on the meadow west of the sentry, drawn into a 320 x 240 surface
// whose view is centred a little above the sentry's feet.
class NPCDrawLevel : public DemoLevelFixture
{
public:
    // The sentry is seen (unblipped) unless 'spotted' is false.
    explicit NPCDrawLevel(bool spotted = true)
    {
        level::LevelCharacter record;
        record.x = demo_level::kSentryX - 60;
        record.y = demo_level::kSentryY;
        record.direction = 4;
        record.character = kDrawnHero;
        LoadContents({.pcs = {record}, .soldiers = demo_level::Soldiers()});
        manager = VXDrawManager::GetInstance();
        surface = manager->CreateSurface(320, 240);
        grey = static_cast<u16>(manager->MakeColor(128, 128, 128));
        sentry = dynamic_cast<TFElementActorSoldier*>(engine->soldiers[0]);
        hero = engine->pcs.Size() ? dynamic_cast<TFElementActorPC*>(engine->pcs[0]) : nullptr;
        if (sentry && spotted)
            sentry->UnBlip();
        const VXGeoPoint2D feet = sentry ? sentry->GetMapPoint() : VXGeoPoint2D();
        view = VXGeoBoundingBox2D(feet.x - 160, feet.y - 160, feet.x + 160, feet.y + 80);
        TFShapePainter::Acquire(manager).SetTarget(surface, view, 1.0f, engine->mapSurface);
    }
    ~NPCDrawLevel() { manager->DeleteSurface(surface); }

    // The surface after one drawing step of the sentry (and first of the hero, with 'heroFlags').
    std::vector<u16> Draw(bool withHero = false, u32 heroFlags = 0)
    {
        manager->Fill(surface, nullptr, grey);
        if (withHero)
            hero->Animate(surface, 1.0f, view, heroFlags);
        sentry->Animate(surface, 1.0f, view, 0);
        VXViewport v;
        std::vector<u16> pixels;
        if (!manager->GetViewport(surface, v))
            return pixels;
        for (i32 y = 0; y < v.height; ++y)
            for (i32 x = 0; x < v.width; ++x)
                pixels.push_back(v.At(x, y));
        manager->ReleaseViewport(v);
        return pixels;
    }
    // The pixel at a map point.
    static u16 At(const std::vector<u16>& pixels, const NPCDrawLevel& level, float x, float y)
    {
        const i32 px = static_cast<i32>(x - level.view.min.x), py = static_cast<i32>(y - level.view.min.y);
        return pixels[static_cast<size_t>(py * 320 + px)];
    }

    VXDrawManager* manager = nullptr;
    VXSurfaceId surface = VXSURFACE_INVALID;
    u16 grey = 0;
    TFElementActorSoldier* sentry = nullptr;
    TFElementActorPC* hero = nullptr;
    VXGeoBoundingBox2D view;
};

u8 Red(u16 p) { return static_cast<u8>(p >> 11); }
u8 Green(u16 p) { return static_cast<u8>((p >> 5) & 63); }

} // namespace

// Unspotted, the sentry draws as his blip: a small marker at his feet. Spotted, his figure.
TEST(NPCDraw, AnUnspottedNPCDrawsAsHisBlipAtHisFeet)
{
    NPCDrawLevel level(false);
    ASSERT_TRUE(level.sentry);
    TFElementActorSoldier& sentry = *level.sentry;
    sentry.highlightMode = 0;
    ASSERT_EQ(sentry.blip, 1);
    const VXGeoPoint2D feet = sentry.GetMapPoint();
    auto drawn = [&](const std::vector<u16>& pixels, float reach)
    {
        size_t near = 0, far = 0;
        for (size_t i = 0; i < pixels.size(); ++i)
            if (pixels[i] != level.grey)
            {
                const float x = level.view.min.x + static_cast<float>(i % 320);
                const float y = level.view.min.y + static_cast<float>(i / 320);
                (std::fabs(x - feet.x) <= reach && std::fabs(y - feet.y) <= reach ? near : far) += 1;
            }
        return std::pair(near, far);
    };
    const auto [blipNear, blipFar] = drawn(level.Draw(), 9.0f);
    EXPECT_GT(blipNear, 40u) << "the marker";
    EXPECT_EQ(blipFar, 0u) << "nothing of the figure";
    sentry.UnBlip();
    const auto [figureNear, figureFar] = drawn(level.Draw(), 9.0f);
    EXPECT_GT(figureFar, 200u) << "the figure";
}

// The blend takes the level's shadow colour as its key: where the plain frame paints its shadow,
// the blended one darkens the grey under it, and every other pixel is the same.
TEST(NPCDraw, TheHighlightBlendDarkensTheGroundUnderTheShadow)
{
    NPCDrawLevel level;
    ASSERT_TRUE(level.sentry && level.hero);
    const u16 shadow = level.engine->shadowColour;
    EXPECT_EQ(level.sentry->highlightColor, shadow) << "the level's ambiance colour";
    level.sentry->highlightMode = 0;
    const std::vector<u16> plain = level.Draw();
    level.sentry->highlightMode = 1;
    const std::vector<u16> blended = level.Draw();
    ASSERT_EQ(plain.size(), blended.size());
    size_t figure = 0, shade = 0;
    for (size_t i = 0; i < plain.size(); ++i)
    {
        if (plain[i] != level.grey)
            ++figure;
        if (plain[i] != shadow)
        {
            EXPECT_EQ(blended[i], plain[i]) << "pixel " << i;
            continue;
        }
        ++shade;
        EXPECT_NE(blended[i], shadow);
        EXPECT_LT(Red(blended[i]), Red(level.grey));
        EXPECT_LT(Green(blended[i]), Green(level.grey));
        EXPECT_GT(Red(blended[i]), Red(shadow)) << "the ground shows through";
    }
    EXPECT_GT(figure, 200u) << "the sentry is in view";
    EXPECT_GT(shade, 20u) << "the sentry casts a shadow";
}

// A hover's outline is a two-pixel rim of the marker colour round the figure, drawn once; a
// timed silhouette reddens the figure's rim while it runs and is gone after its frames.
TEST(NPCDraw, TheRequestedOutlineAndTheTimedSilhouetteRimTheFigure)
{
    NPCDrawLevel level;
    ASSERT_TRUE(level.sentry && level.hero);
    TFElementActorSoldier& sentry = *level.sentry;
    sentry.highlightMode = 0;
    const std::vector<u16> plain = level.Draw();
    const u16 rim = sentry.outlineColors[0];

    sentry.outlineRequested = 1;
    sentry.outlineColorIndex = 0;
    sentry.outlineWidth = 2;
    const std::vector<u16> outlined = level.Draw();
    EXPECT_EQ(sentry.outlineRequested, 0);
    size_t marked = 0;
    for (size_t i = 0; i < plain.size(); ++i)
        if (outlined[i] != plain[i])
        {
            ++marked;
            EXPECT_EQ(outlined[i], rim) << "pixel " << i;
            EXPECT_TRUE(plain[i] == level.grey || plain[i] == level.engine->shadowColour)
                << "the rim lies outside the figure";
        }
    EXPECT_GT(marked, 40u);
    EXPECT_EQ(level.Draw(), plain) << "the outline is drawn once per request";

    sentry.SetTimedMark(0, 2, 1, 1.0f);
    const std::vector<u16> flashing = level.Draw();
    size_t reddened = 0;
    for (size_t i = 0; i < plain.size(); ++i)
        if (flashing[i] != plain[i])
        {
            ++reddened;
            EXPECT_GT(Red(flashing[i]), Green(flashing[i]) / 2) << "pixel " << i;
        }
    EXPECT_GT(reddened, 40u);
    for (int frame = 0; frame < 20; ++frame)
        level.Draw();
    EXPECT_EQ(level.Draw(), plain) << "the silhouette's twenty frames are over";
}

// A selected PC linked with the sentry in a sword fight asks for the sentry's gauges: the next
// drawing of the sentry shows its life (red) and strength (blue) bars under its feet, once.
TEST(NPCDraw, TheOpponentOfASelectedFightingPCShowsItsGauges)
{
    NPCDrawLevel level;
    ASSERT_TRUE(level.sentry && level.hero);
    TFElementActorSoldier& sentry = *level.sentry;
    const VXGeoPoint2D feet = sentry.GetMapPoint();
    const u16 life = static_cast<u16>(level.manager->MakeColor(255, 0, 0));
    const u16 strength = static_cast<u16>(level.manager->MakeColor(3, 205, 255));
    auto gauges = [&](const std::vector<u16>& pixels)
    {
        return std::pair(NPCDrawLevel::At(pixels, level, feet.x - 5, feet.y + 8),
                         NPCDrawLevel::At(pixels, level, feet.x - 5, feet.y + 12));
    };

    level.hero->links.push_back({&sentry, nullptr});
    EXPECT_EQ(gauges(level.Draw(true, 0)), std::pair(level.grey, level.grey)) << "the PC is not selected";
    EXPECT_EQ(sentry.gaugesRequested, 0);
    EXPECT_EQ(gauges(level.Draw(true, 0x80000000u)), std::pair(life, strength));
    EXPECT_EQ(sentry.gaugesRequested, 0) << "the request is spent";
    level.hero->links.clear();
    EXPECT_EQ(gauges(level.Draw(true, 0x80000000u)), std::pair(level.grey, level.grey)) << "no fight, no gauges";
}
