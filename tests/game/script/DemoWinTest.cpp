// The demo mission in the game folder the demo data tool writes, with the campaign's gang: won by
// walking the hero to the place the mission's script marked, through the running game's ticks,
// after the script's texts of the hero coming near it (a briefing, the dialogue, a popup text);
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
#include "game/interface/TFShortBriefings.h"
#include "game/menus/TFMenuDialogue.h"
#include "game/menus/TFMenuLayout.h"
#include "game/menus/TFMenuPopupText.h"
#include "game/script/TFScriptHandles.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/start/TFGame.h"
#include "game/start/TFGameDevices.h"
#include "game/start/TFMessenger.h"
#include "game/start/TFPassHook.h"
#include "game/start/TFStartupRecord.h"
#include "platform/FileSystem.h"
#include "platform/ManualClock.h"
#include "VXLibNG/VXInputEvent.h"
#include "VXLibNG/VXThreadedInput.h"
#include "VXLibNG/VXWideFormat.h"
#include "VXLibNG/WinToolbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
        TFPassHook::Set(nullptr);
        TFMenuLayout::SetWindowObserver(nullptr);
        g_windowDestroyed = 0;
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
    // The texts the script shows as the hero comes near the mark, each page turned by Return
    // pressed in its own loop; the briefings as they stand when the first one opens.
    std::vector<std::string> opened;
    std::vector<TFShortBriefings::Record> briefingsAtTheTalk;
    TFMenuLayout::SetWindowObserver(
        [&](TFMenuWindow* window, bool open)
        {
            if (!open)
                return;
            if (opened.empty())
                briefingsAtTheTalk = game.GetEngine()->GetShortBriefings()->GetList(true);
            if (dynamic_cast<TFMenuDialogue*>(window))
                opened.push_back("dialogue");
            else if (auto* popup = dynamic_cast<TFMenuPopupText*>(window))
                opened.push_back("popup " + VXNarrow(popup->GetTextWidget().GetText()).substr(0, 15));
            else
                opened.push_back("other");
        });
    u32 passes = 0;
    TFPassHook::Set(
        [&passes](TFPassHook::Kind kind)
        {
            if (kind != TFPassHook::kMenu)
                return;
            if (passes % 3 < 2)
            {
                VXInputEvent event;
                event.kind = VXINPUT_EVENT_KEYBOARD;
                event.offset = 28; // Return: down, up, then a pass without keys
                event.data = passes % 3 == 0 ? 0x80 : 0;
                VXThreadedInput::PushEvent(event);
            }
            if (++passes > 200)
                g_windowDestroyed = 1;
        });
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
    // Coming near the mark played the dialogue and the carter's note once each (the victory
    // popup follows), with the first briefing done and the second given.
    ASSERT_GE(opened.size(), 2u);
    EXPECT_EQ(opened[0], "dialogue");
    EXPECT_EQ(opened[1], "popup A carter's note");
    EXPECT_EQ(std::count(opened.begin(), opened.end(), "dialogue"), 1);
    ASSERT_EQ(briefingsAtTheTalk.size(), 2u);
    EXPECT_EQ(briefingsAtTheTalk[0].id, 0u);
    EXPECT_EQ(briefingsAtTheTalk[0].inactive, 1);
    EXPECT_EQ(briefingsAtTheTalk[1].id, 1u);
    EXPECT_EQ(briefingsAtTheTalk[1].inactive, 0);
}

// run_level walks the hero with tools/inputs/win.txt: the run prints the dialogue's three
// sentences and the note's two pages as they open, then the win.
TEST_F(DemoWinTest, TheRunPrintsTheTextsOfTheMarkAndTheWin)
{
    const std::string runLevel = TF_BINARY_DIR "/run_level";
    if (!fs::exists(runLevel))
        GTEST_SKIP() << "run_level is not built";
    TempDir dir;
    ASSERT_TRUE(demo_data::CopyTo(dir.Path()));
    const std::string command = "cd '" + dir.Path() + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + runLevel +
                                "' . HF --frames 440 --input '" TF_SOURCE_DIR "/tools/inputs/win.txt' 2>/dev/null";
    std::string lines;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            if (std::strncmp(buffer, "dialogue", 8) == 0 || std::strncmp(buffer, "popup", 5) == 0 ||
                std::strncmp(buffer, "mission:", 8) == 0)
                lines += buffer;
        pclose(pipe);
    }
    EXPECT_EQ(lines, "dialogue opened\n"
                     "dialogue sentence 0\n"
                     "dialogue sentence 1\n"
                     "dialogue sentence 2\n"
                     "popup page: picture 164, text \"A carter's note, folded twice: 'The key \"\n"
                     "popup page: picture 164, text \"chalked wheel, and below it, in a smalle\"\n"
                     "mission: won\n");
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
