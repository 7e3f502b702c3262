// The demo mission in the game folder the demo data tool writes, with the campaign's gang: won by
// walking the hero to the place the mission's script marked, through the running game's ticks;
// and the home camp's message to the level script at the start.

#include "DemoGameSuite.h"
#include "TempDir.h"
#include "VXLibNG/TFFontManager.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/campaign/TFRandom.h"
#include "game/characters/TFElementActorPC.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFFrameHolder.h"
#include "game/script/TFScriptHandles.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/start/TFGame.h"
#include "game/start/TFGameDevices.h"
#include "game/start/TFMessenger.h"
#include "game/start/TFStartupRecord.h"
#include "platform/FileSystem.h"
#include "platform/ManualClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace
{

namespace fs = std::filesystem;

// The marked place of the demo mission's script (point location 0).
const VXGeoPoint2D kMark(640, 480);

class DemoWinTest : public DemoGameSuite
{
protected:
    void SetUp() override
    {
        m_liveHandles = TFScriptHandles::GetLiveCount();
        StartRun();
    }
    void TearDown() override
    {
        if (m_run)
            m_run->game.reset();
        EXPECT_EQ(TFScriptHandles::GetLiveCount(), m_liveHandles) << "every word the scripts held went stale";
        m_run.reset();
    }

    // The demo mission's game with the campaign's gang placed; 'location' overrides where the
    // mission plays.
    TFGame& StartGame(u32 location = 0)
    {
        TFGame* game = m_run->StartDemoMission(location);
        EXPECT_NE(game, nullptr);
        return *game;
    }

    u32 m_liveHandles = 0;
};

TEST_F(DemoWinTest, TheHeroWalkingToTheMarkWinsTheMission)
{
    TFGame& game = StartGame();
    TFElement* hero = nullptr;
    bool wonBeforeTheWalk = false;
    u32 wonAtFrame = 0;
    game.frameHook = [&](TFGame& g)
    {
        TFEngine& engine = *g.GetEngine();
        const u32 frame = g.GetActiveFrameCount();
        if (frame == 80)
        {
            // Two victory checks have passed with the hero on its start slot.
            wonBeforeTheWalk = engine.missionWon != 0;
            for (TFElement* pc : engine.pcs)
                if (pc->IsHero())
                    hero = pc;
            if (!hero)
            {
                g.requestCode = GameRequestLeave;
                return;
            }
        }
        // Round the sentry's view (he would see the hero straight across the meadow and fight
        // him): west, north, east, then down to the mark.
        const struct
        {
            u32 frame;
            VXGeoPoint2D point;
        } legs[] = {{80, {380, 870}}, {168, {380, 300}}, {308, {640, 300}}, {378, {kMark.x, kMark.y + 25}}};
        for (const auto& leg : legs)
            if (hero && frame == leg.frame)
                engine.sequenceManager.LaunchElement(
                    new TFSequenceElementMovement(1, 20, hero, 6, leg.point, nullptr, 0.0f, 0));
        if (engine.missionWon && !wonAtFrame)
            wonAtFrame = frame;
        if (wonAtFrame || frame == 1500)
            g.requestCode = GameRequestLeave;
    };
    game.Run();
    ASSERT_NE(hero, nullptr) << "the campaign placed no hero";
    EXPECT_FALSE(wonBeforeTheWalk);
    const VXGeoPoint2D at = hero->GetMapPoint();
    EXPECT_GT(wonAtFrame, 80u) << "the hero stands at " << at.x << "," << at.y;
    EXPECT_LT(VXGeoVector2D(at.x - kMark.x, at.y - kMark.y).GetLength(1.0f), 64.0f);
}

TEST_F(DemoWinTest, TheHomeCampsScriptHearsTheBandIsBack)
{
    // The demo script keeps the last message it heard in global 0.
    for (u32 location : {TFCampaign::kHomeCampLocation, 1u})
    {
        TFGame& game = StartGame(location);
        game.frameHook = [](TFGame& g) { g.requestCode = GameRequestLeave; };
        game.Run();
        EXPECT_EQ(game.GetEngine()->scriptGlobals.Words().at(0), location == 1 ? 0u : 1001u) << location;
        m_run->game.reset();
    }
}

} // namespace
