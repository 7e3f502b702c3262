// The program's last phase on fake games and a scripted main menu: which games are built and in
// which order, when the main menu comes back, and when the loop ends.

#include "game/start/TFOuterLoop.h"

#include "VXLibNG/WinToolbox.h"
#include "TempDir.h"
#include "VXLibNG/VXFile.h"
#include "game/campaign/CampaignFixture.h"
#include "game/campaign/TFPlayerProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/campaign/TFSaveGame.h"
#include "game/menus/TFMenuMain.h"
#include "game/start/TFStartupRecord.h"

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{

// What one fake game does when run: its result, and what it leaves behind.
struct Turn
{
    u32 result = 6;
    u32 request = 0;       // the request code the game holds at its end (a load's savegame)
    u32 argument = 0;
    bool destroyWindow = false;
    bool winCampaign = false; // wins its mission and sets the campaign's state as the last mission does
    const char* lost = "";    // why the game was left after a refused load it could not undo
};

class OuterLoop : public CampaignFixture
{
protected:
    // A game that plays the next turn and writes down what it was built for and given.
    class ScriptedGame : public TFOuterLoop::Game
    {
    public:
        ScriptedGame(OuterLoop& test, TFMission* mission) : m_test(test), m_mission(mission) {}
        u32 Run() override
        {
            const Turn turn = m_test.m_turns.empty() ? Turn {} : m_test.m_turns.front();
            if (!m_test.m_turns.empty())
                m_test.m_turns.pop_front();
            m_request = turn.request;
            m_argument = turn.argument;
            m_lost = turn.lost;
            if (turn.destroyWindow)
                g_windowDestroyed = 1;
            if (turn.winCampaign)
            {
                for (size_t i = 0; i < m_test.m_relics; ++i)
                    m_test.m_campaign->AddRelic(static_cast<u32>(100 + i));
                m_test.m_campaign->SetMissionResult(true, m_mission);
                m_test.m_campaign->SetARES(TFOuterLoop::kCampaignWon);
            }
            return turn.result;
        }
        u32 GetRequestCode() const override { return m_request; }
        u32 GetRequestArgument() const override { return m_request ? m_argument : 0; }
        void SetRequest(u32 code, u32 argument) override
        {
            m_test.m_log.push_back("request " + std::to_string(code) + " " + std::to_string(argument));
        }
        TFSaveGame* GetRequestSaveGame() const override { return nullptr; }
        std::string GetLostGame() const override { return m_lost; }
        void SetLoadRequest(TFSaveGame* saveGame) override
        {
            m_test.m_log.push_back("load " + (saveGame ? saveGame->GetName() : std::string("?")));
        }

    private:
        OuterLoop& m_test;
        TFMission* m_mission;
        u32 m_request = 0;
        u32 m_argument = 0;
        std::string m_lost;
    };

    void SetUp() override
    {
        CampaignFixture::SetUp();
        m_saved = g_startupRecord;
        g_startupRecord.quitRequested = 0;
        g_startupRecord.directMissionName.clear();
        g_startupRecord.soundEnabled = 1;
        g_windowDestroyed = 0;
    }
    void TearDown() override
    {
        g_windowDestroyed = 0;
        g_startupRecord = m_saved;
        CampaignFixture::TearDown();
    }

    // Runs the loop on the campaign with the menu's choices and the games' turns.
    // beforeMenu runs before each pass of the main menu with its number (the player's doings in it).
    void Run(TFCampaign& campaign, std::deque<u32> menu, std::deque<Turn> turns,
             std::function<void(size_t)> beforeMenu = nullptr)
    {
        m_turns = std::move(turns);
        TFOuterLoop loop(campaign);
        loop.SetMainMenu(
            [this, menu, beforeMenu, pass = size_t(0)]() mutable
            {
                if (beforeMenu)
                    beforeMenu(pass++);
                m_log.push_back("menu");
                const u32 result = menu.empty() ? TFMenuMain::kQuit : menu.front();
                if (!menu.empty())
                    menu.pop_front();
                return TFOuterLoop::MenuChoice {result, nullptr};
            });
        loop.SetGameFactory(
            [this](TFMission* mission) -> std::unique_ptr<TFOuterLoop::Game>
            {
                m_log.push_back("game " + (mission && mission->profile ? mission->profile->missionName : "?"));
                return std::make_unique<ScriptedGame>(*this, mission);
            });
        loop.SetCinematicPlayer([this](const std::string& path) { m_log.push_back("movie " + path); });
        loop.SetNotice([this](const std::string& text) { m_log.push_back("notice " + text); });
        loop.Run();
    }

    std::deque<Turn> m_turns;
    std::vector<std::string> m_log;
    size_t m_relics = 0;

private:
    TFStartupRecord m_saved;
};

using Log = std::vector<std::string>;

} // namespace

// The loop's paths through the menu and the camp: each row's menu choices and game results, and
// the menus and games that follow.
TEST_F(OuterLoop, MenusAndGamesFollowTheResults)
{
    struct Case
    {
        const char* name;
        std::deque<u32> menu;
        std::deque<Turn> turns;
        Log expected;
    };
    const u32 play = TFMenuMain::kPlay, quit = TFMenuMain::kQuit, again = TFMenuMain::kShowAgain;
    const Case cases[] = {
        {"quit at once", {quit}, {}, {"menu"}},
        {"a page of the menu shows it again", {again, quit}, {}, {"menu", "menu"}},
        {"back to the menu from the camp", {play, quit}, {{6}}, {"menu", "game Wendmoor", "menu"}},
        {"a camp left for its mission is followed by the next game",
         {play, quit},
         {{4}, {6}},
         {"menu", "game Wendmoor", "game Wendmoor", "menu"}},
        {"a mission over goes on to the next game",
         {play, quit},
         {{2}, {3}, {6}},
         {"menu", "game Wendmoor", "game Wendmoor", "game Wendmoor", "menu"}},
        {"a load hands its savegame to the game built next",
         {play, quit},
         {{7, 7, 12}, {6}},
         {"menu", "game Wendmoor", "game Wendmoor", "request 7 12", "menu"}},
        {"a load without a savegame hands nothing on",
         {play, quit},
         {{7, 7, 0}, {6}},
         {"menu", "game Wendmoor", "game Wendmoor", "menu"}},
        {"a game left after a refused load it could not undo tells why at the menu",
         {play, quit},
         {{4, 0, 0, false, false, "load refused: the game as it stood could not be read back"}},
         {"menu", "game Wendmoor", "notice load refused: the game as it stood could not be read back",
          "menu"}},
        {"a window destroyed in a game ends the loop",
         {play, quit},
         {{6, 0, 0, true}},
         {"menu", "game Wendmoor"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_log.clear();
        g_windowDestroyed = 0;
        g_startupRecord.quitRequested = 0;
        TFCampaign& campaign = Make({});
        Run(campaign, c.menu, c.turns);
        EXPECT_EQ(m_log, c.expected);
        EXPECT_TRUE(m_turns.empty()) << "turns left unplayed";
    }
}

TEST_F(OuterLoop, PlayStartsANewCampaignEachTime)
{
    TFCampaign& campaign = Make({});
    campaign.SetValue(2, 500);
    Run(campaign, {TFMenuMain::kPlay, TFMenuMain::kQuit}, {{6}});
    EXPECT_EQ(campaign.GetValue(2), 0);
    EXPECT_EQ(g_startupRecord.quitRequested, 1);
}

// Winning the last mission plays the outro (only with sound on) and marks it shown either way;
// with fewer relics than the epilogue needs the menu returns, with all of them the epilogue
// follows at once and the menu returns after it.
TEST_F(OuterLoop, AWonCampaignPlaysTheOutroAndTheEpilogueWithEveryRelic)
{
    struct Case
    {
        const char* name;
        u8 sound;
        size_t relics;
        Log expected;
        u8 ares;
    };
    const char* const outro = "movie Data\\Cinematics\\Outro.vid";
    const Case cases[] = {
        {"sound on", 1, 6, {"menu", "game MissionA1", outro, "menu"}, TFOuterLoop::kOutroShown},
        {"sound off", 0, 6, {"menu", "game MissionA1", "menu"}, TFOuterLoop::kOutroShown},
        {"every relic", 1, TFOuterLoop::kRelics, {"menu", "game MissionA1", outro, "game WendmoorOutro", "menu"},
         TFOuterLoop::kEpilogueForced},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_log.clear();
        g_startupRecord.soundEnabled = c.sound;
        g_startupRecord.quitRequested = 0;
        TFCampaign& campaign = Make({MissionRow("A1", "historical", "Leyholt", {{31, "9"}})});
        Turn win;
        win.result = 2;
        win.winCampaign = true;
        Turn epilogue;
        epilogue.result = 2;
        std::deque<Turn> turns = {win};
        if (c.relics == TFOuterLoop::kRelics)
            turns.push_back(epilogue);
        m_relics = c.relics;
        Run(campaign, {TFMenuMain::kPlay, TFMenuMain::kQuit}, turns);
        EXPECT_EQ(m_log, c.expected);
        EXPECT_EQ(campaign.GetARES(), c.ares);
        EXPECT_TRUE(m_turns.empty()) << "turns left unplayed";
    }
}

// Playing on resumes the current profile's newer savegame of "Continue" and "Restart" (its
// campaign loaded, the game built for its mission and told to read it), "Restart" on equal times;
// a profile with neither starts a new campaign, also after the menu switched to it from a profile
// whose campaign is in memory.
TEST_F(OuterLoop, PlayResumesTheNewerOfContinueAndRestart)
{
    TFPlayerProfileManager& profiles = TFPlayerProfileManager::Instance();
    const std::string savedFolder = profiles.GetBaseFolder();
    TempDir dir;
    dir.Write("Savegame/.keep", "");

    // A savegame whose campaign carries `money` as its ransom, written `age` seconds ago.
    const auto write = [&](TFPlayerProfile& profile, const std::string& name, i32 money, int age)
    {
        TFSaveGame* saveGame = profile.AddSaveGame(u"test", name);
        TFCampaign& campaign = Make({MissionRow("A1", "historical", "Leyholt")});
        campaign.SetValue(2, money);
        std::filesystem::create_directories(platform::FileSystem::ToNative(profile.GetFolder()));
        VXFile file;
        ASSERT_EQ(file.Open(saveGame->GetFilePath(), VXFILE_WRITE), VXFILE_OK);
        TFSaveGameHeader header;
        header.missionId = Record(1).profile->id;
        ASSERT_TRUE(TFSaveGame::SerializeHeader(file, header));
        // The campaign as the mission began, then as it was saved.
        ASSERT_TRUE(campaign.Serialize(file));
        ASSERT_TRUE(campaign.Serialize(file));
        EXPECT_EQ(file.Close(), VXFILE_OK);
        std::filesystem::last_write_time(platform::FileSystem::ToNative(saveGame->GetFilePath()),
                                         std::filesystem::file_time_type::clock::now() - std::chrono::seconds(age));
    };
    struct Saved
    {
        const char* name;
        i32 money;
        int age;
        bool second = false; // in the profile the menu switches to
    };
    struct Case
    {
        const char* name;
        std::vector<Saved> saved;
        bool switchProfile;
        Log expected;
        i32 money; // the campaign's ransom after the game
    };
    const Case cases[] = {
        {"continue only", {{"Continue", 500, 10}}, false, {"menu", "game MissionA1", "load Continue", "menu"}, 500},
        {"restart only", {{"Restart", 700, 10}}, false, {"menu", "game MissionA1", "load Restart", "menu"}, 700},
        {"continue newer", {{"Continue", 500, 10}, {"Restart", 700, 60}}, false,
         {"menu", "game MissionA1", "load Continue", "menu"}, 500},
        {"restart newer", {{"Continue", 500, 60}, {"Restart", 700, 10}}, false,
         {"menu", "game MissionA1", "load Restart", "menu"}, 700},
        {"equal times", {{"Continue", 500, 30}, {"Restart", 700, 30}}, false,
         {"menu", "game MissionA1", "load Restart", "menu"}, 700},
        {"neither", {}, false, {"menu", "game MissionA1", "menu"}, 0},
        {"a listed entry without its file", {}, false, {"menu", "game MissionA1", "menu"}, 0},
        {"switched to a profile with a savegame", {{"Continue", 500, 10}, {"Restart", 900, 30, true}}, true,
         {"menu", "game MissionA1", "load Restart", "menu"}, 900},
        {"switched to a profile with neither", {{"Continue", 500, 10}}, true, {"menu", "game MissionA1", "menu"}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        profiles.Reset();
        profiles.SetBaseFolder(dir / ("Savegame/" + std::string(c.name)));
        dir.Write("Savegame/" + std::string(c.name) + "/.keep", "");
        TFPlayerProfile* first = profiles.CreateProfile(u"First", 1);
        TFPlayerProfile* second = profiles.CreateProfile(u"Second", 1);
        profiles.SetCurrentProfile(first);
        for (const Saved& s : c.saved)
            write(s.second ? *second : *first, s.name, s.money, s.age);
        if (std::string(c.name) == "a listed entry without its file")
            first->AddSaveGame(u"test", "Continue");
        m_log.clear();
        g_startupRecord.quitRequested = 0;
        // The campaign in memory is another one: one of the first profile's, or a played one.
        TFCampaign& campaign = Make({MissionRow("A1", "historical", "Leyholt")});
        campaign.SetValue(2, 333);
        Run(campaign, {TFMenuMain::kPlay, TFMenuMain::kQuit}, {{6}},
            [&](size_t pass)
            {
                if (pass == 0 && c.switchProfile)
                    profiles.SetCurrentProfile(second);
            });
        EXPECT_EQ(m_log, c.expected);
        EXPECT_EQ(campaign.GetValue(2), c.money);
    }
    profiles.Reset();
    profiles.SetBaseFolder(savedFolder);
}
