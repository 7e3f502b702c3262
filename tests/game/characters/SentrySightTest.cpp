// The demo mission's sentry and the hero: held still in the sentry's cone at a quarter of its
// range, the hero is scored 0.9583 x 2 (profile visibility 100) = 1.92, 38 points a tick, so the
// sentry's AI is told EVENT-VIEW on the 27th scoring tick (1,026 points).

#include "DemoDataFolder.h"
#include "DemoGameRun.h"
#include "TempDir.h"
#include "game/ai/TFArtificialIntelligence.h"
#include "game/ai/TFArtificialIntelligenceHost.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/characters/TFElementActorPC.h"
#include "game/engine/TFEngine.h"
#include "game/start/TFGame.h"
#include "game/world/TFPositionInterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

constexpr u32 kPlaceAt = 40;

TEST(SentrySight, HeroHeldInTheConeIsSeenOnTheScoredTick)
{
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    TFArtificialIntelligence::ResetGlobals();
    TFArtificialIntelligenceHost::NextNumber() = 0;
    DemoGameRun run(folder.Path());
    TFGame* game = run.StartDemoMission();
    ASSERT_NE(game, nullptr);
    TFElementActorNPC* sentry = nullptr;
    TFElementActorPC* hero = nullptr;
    std::vector<u16> awareness;
    u32 firstScored = 0, viewTick = 0;
    bool unblipped = false;
    game->frameHook = [&](TFGame& g)
    {
        TFEngine& engine = *g.GetEngine();
        engine.waitForPaths = 1;
        const u32 done = g.GetActiveFrameCount();
        if (!sentry)
        {
            sentry = dynamic_cast<TFElementActorNPC*>(engine.npcs[0]);
            hero = dynamic_cast<TFElementActorPC*>(engine.pcs[0]);
        }
        if (!sentry || !hero)
        {
            g.requestCode = GameRequestLeave;
            return;
        }
        unblipped = unblipped || !sentry->blip;
        if (done == kPlaceAt)
        {
            // A quarter of the range from the sentry's eye, straight along its view (3-D).
            VXGeoVector3D eye, centre;
            sentry->GetEyePoint(eye);
            TFPositionInterface& p = hero->GetPlacement();
            p.SetMapPoint(VXGeoPoint2D(eye.x + 100.0f, sentry->GetMapPoint().y));
            p.Validate();
            hero->SyncFromSprite();
            hero->GetCenterPoint(centre);
            const float dz = centre.z - eye.z, dy = (centre.y - eye.y) * TFPositionInterface::kInverseIsometricFactor;
            p.SetMapPoint(VXGeoPoint2D(eye.x + std::sqrt(100.0f * 100.0f - dz * dz - dy * dy), sentry->GetMapPoint().y));
            p.Validate();
            hero->SyncFromSprite();
        }
        if (done > kPlaceAt && !viewTick)
        {
            awareness.push_back(sentry->awareness[0]);
            if (!firstScored && sentry->awareness[0] > 0)
                firstScored = done;
            for (i32 k = 0; k < sentry->eventHistory.GetCount(); ++k)
            {
                const auto& entry = *sentry->eventHistory.GetAt(k);
                if (entry.kind == TFArtificialIntelligence::HistoryEvent && entry.value == NPCEventView)
                    viewTick = done;
            }
        }
        if (done >= kPlaceAt + 80)
            g.requestCode = GameRequestLeave;
    };
    game->Run();
    ASSERT_TRUE(unblipped) << "the hero spots the sentry first";
    ASSERT_NE(firstScored, 0u);
    EXPECT_EQ(viewTick, firstScored + 26) << "27 ticks of 38 points";
    ASSERT_GE(awareness.size(), 3u);
    // Every scoring tick adds 38 until the report empties the list's awareness.
    for (size_t i = 1; i < awareness.size(); ++i)
        if (awareness[i - 1] > 0 && awareness[i] > 0)
            EXPECT_EQ(awareness[i] - awareness[i - 1], 38) << "tick " << i;
}

} // namespace
