#include "game/start/TFOuterLoop.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXResourceManager.h"
#include "VXLibNG/VXSoundSeam.h"
#include "VXLibNG/VXTextLayout.h"
#include "VXLibNG/VXThreadedInput.h"
#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFSaveGame.h"
#include "game/campaign/TFSaveGameManager.h"
#include "game/menus/TFMenuLayout.h"
#include "game/menus/TFMenuMain.h"
#include "game/menus/TFMenuPopupText.h"
#include "VXLibNG/VXWideFormat.h"
#include "game/start/AviToolbox.h"
#include "game/start/TFGame.h"
#include "game/start/TFGameDevices.h"
#include "game/start/TFKeyboardInput.h"
#include "game/start/TFStartupRecord.h"
#include "platform/FileSystem.h"

namespace
{

// Game results.
constexpr u32 kMissionOverA = 2;
constexpr u32 kMissionOverB = 3;
constexpr u32 kBackToMenu = 6;
constexpr u32 kLoadGame = 7;

const char* const kOutroMovie = "Data\\Cinematics\\Outro.vid";

// A running game as the loop sees it.
class RunningGame : public TFOuterLoop::Game
{
public:
    explicit RunningGame(TFMission* mission) : m_game(TFGame::Create(mission)) {}
    u32 Run() override { return m_game->Run(); }
    u32 GetRequestCode() const override { return m_game->requestCode; }
    u32 GetRequestArgument() const override { return m_game->requestArgument; }
    void SetRequest(u32 code, u32 argument) override
    {
        m_game->requestCode = code;
        m_game->requestArgument = argument;
    }
    TFSaveGame* GetRequestSaveGame() const override { return m_game->requestSaveGame; }
    void SetLoadRequest(TFSaveGame* saveGame) override
    {
        m_game->requestCode = kLoadGame;
        m_game->requestSaveGame = saveGame;
        m_game->leaveOnRefusedLoad = 1;
    }
    std::string GetLoadRefusal() const override { return m_game->leaveOnRefusedLoad ? m_game->lastRefusal : std::string(); }
    std::string GetLostGame() const override
    {
        return m_game->lostToRefusal.empty() ? std::string() : m_game->lastRefusal;
    }

private:
    std::unique_ptr<TFGame> m_game;
};

void RestartThreadCursor()
{
    const bool on = VXThreadedInput::IsThreadCursorEnabled();
    VXThreadedInput::EnableThreadCursor(false);
    VXThreadedInput::EnableThreadCursor(on);
}

} // namespace

TFOuterLoop::TFOuterLoop(TFCampaign& campaign)
    : m_campaign(campaign), m_makeGame(RunningGames()), m_mainMenu(RunMainMenu), m_playCinematic(PlayMovie),
      m_notice(ShowNotice)
{
}

void TFOuterLoop::ShowNotice(const std::string& text)
{
    // Flush left, not justified as the level's texts are: a notice names files, and a path that
    // fills a line alone would be spread into gaps.
    TFMenuPopupText::ShowText(VXWiden(text), std::string(), VXTEXT_LEFT);
}

TFOuterLoop::GameFactory TFOuterLoop::RunningGames()
{
    return [](TFMission* mission) -> std::unique_ptr<Game> { return std::make_unique<RunningGame>(mission); };
}

TFOuterLoop::MenuChoice TFOuterLoop::RunMainMenu()
{
    // Without the interface's pictures the menus show nothing to click: the player could only
    // look at an empty screen, so the program ends and names the file.
    VXResourceManager* resources = VXResourceManager::GetInstance();
    if (resources && !resources->HasPicture(TFMenuMain::kLayoutPicture))
        ReportError(1, __FILE__, __LINE__, "The menus cannot run without their pictures: the resource file '%s' is missing or damaged",
                    TFGameDevices::kInterfaceResources);
    TFMenuLayout layout(0, TFMenuMain::kLayoutPicture, 0, nullptr);
    TFMenuMain menu(&layout);
    TFMenuWindow::BuildAndOpen(menu);
    return MenuChoice{menu.GetResult(), menu.GetSelectedSaveGame()};
}

void TFOuterLoop::PlayMovie(const std::string& path)
{
    std::string movie = path;
    PlayCinematicIfExists(movie);
}

void TFOuterLoop::ShowOutro()
{
    VXDrawManager* drawManager = VXDrawManager::GetInstance();
    VXSoundSeam::Get().SetActivation(0);
    VXThreadedInput::EnableThreadCursor(false);
    if (drawManager)
        drawManager->SetResolution(640, 480, 16);
    m_playCinematic(kOutroMovie);
    const TFGraphicConfig& graphics = TFPlayerProfileManager::Current().graphic;
    if (drawManager)
        drawManager->SetResolution(static_cast<u16>(graphics.resolution.x), static_cast<u16>(graphics.resolution.y),
                                   16);
    VXSoundSeam::Get().SetActivation(1);
    VXThreadedInput::EnableThreadCursor(true);
}

TFSaveGame* TFOuterLoop::ChooseSaveGameToContinue(TFPlayerProfile* profile)
{
    if (!profile)
        return nullptr;
    // An entry without its file (listed, never written) is no game to resume.
    auto written = [profile](const char* name) -> TFSaveGame*
    {
        TFSaveGame* saveGame = profile->FindSaveGame(name);
        if (!saveGame || !platform::FileSystem::Exists(saveGame->GetFilePath()))
            return nullptr;
        saveGame->RefreshInfo();
        return saveGame;
    };
    TFSaveGame* kept = written("Continue");
    TFSaveGame* restart = written("Restart");
    if (kept && (!restart || kept->IsNewerThan(*restart)))
        return kept;
    return restart;
}

void TFOuterLoop::Run()
{
    TFStartupRecord& record = g_startupRecord;
    TFMission* next = nullptr;
    u32 pendingCode = 0;
    u32 pendingArgument = 0;
    TFSaveGame* pendingSaveGame = nullptr;
    // The campaign as it stood before a savegame's campaign was read: a game that then refuses
    // the savegame's level gives it back.
    std::vector<u8> campaignBeforeLoad;
    // The menus run over their music, from the first: the program and the run tools alike.
    VXSoundSeam::Get().SetActivation(2);
    if (const std::string& problem = TFPlayerProfileManager::Instance().GetArchiveProblem(); !problem.empty())
        m_notice(problem);
    for (;;)
    {
        // 1. Top.
        if (record.quitRequested == 1 || g_windowDestroyed)
            return;
        bool leaveGames = false;
        bool showMenuAgain = false;
        if (record.directMissionName.empty())
        {
            // 2-3. The main menu, until it asks for neither a new page nor nothing.
            do
            {
                showMenuAgain = false;
                const MenuChoice choice = m_mainMenu();
                switch (choice.result)
                {
                case TFMenuMain::kQuit:
                    record.quitRequested = 1;
                    break;
                case TFMenuMain::kPlay:
                {
                    record.quitRequested = 0;
                    // Playing on resumes the current profile's game (whichever profile the menu
                    // left current, whatever campaign is in memory); without one a new campaign
                    // starts.
                    if (TFSaveGame* resumed =
                            ChooseSaveGameToContinue(TFPlayerProfileManager::Instance().GetCurrentProfile()))
                    {
                        pendingCode = kLoadGame;
                        pendingSaveGame = resumed;
                    }
                    else
                        m_campaign.Reset();
                    next = nullptr;
                    break;
                }
                case TFMenuMain::kLoad:
                    record.quitRequested = 0;
                    pendingCode = kLoadGame;
                    pendingSaveGame = choice.saveGame;
                    next = nullptr;
                    break;
                case TFMenuMain::kShowAgain:
                    showMenuAgain = true;
                    break;
                default:
                    break;
                }
            } while (showMenuAgain && !g_windowDestroyed);
        }
        // 4. Games.
        if (record.quitRequested == 1 || g_windowDestroyed)
            return;
        showMenuAgain = false;
        for (;;)
        {
            // 5. The menu again, or a closed window ends all.
            if (showMenuAgain || g_windowDestroyed)
            {
                if (g_windowDestroyed)
                    return;
                break;
            }
            // 6. The thread cursor comes back, unless a mission was asked for directly.
            if (record.directMissionName.empty())
                RestartThreadCursor();
            // 7. No mission chosen yet: a savegame or the campaign names it.
            if (!next)
            {
                // A savegame to load: its campaign comes first and names the mission; the game
                // built for it reads the rest in place.
                if (pendingCode == kLoadGame && pendingSaveGame)
                {
                    campaignBeforeLoad = m_campaign.SaveImage();
                    pendingSaveGame->RefreshInfo();
                    if (m_campaign.LoadSaveGame(*pendingSaveGame))
                    {
                        // The savegame's own mission; one the campaign does not know leaves the
                        // mission the loaded campaign was playing. The campaign's chosen mission
                        // stays as loaded: in the home camp it is the mission picked on the map.
                        TFMission* saved = pendingSaveGame->GetMissionId() >= 0
                                               ? m_campaign.FindMission(static_cast<u32>(pendingSaveGame->GetMissionId()))
                                               : nullptr;
                        next = saved ? saved : m_campaign.GetCurrentMission();
                        if (next)
                            continue;
                    }
                    // The campaign stays as it was; the player reads why, at the main menu.
                    ReportError(0, "TFOuterLoop", __LINE__, "The savegame '%s' cannot be loaded",
                                pendingSaveGame->GetFilePath().c_str());
                    std::string refusal = m_campaign.GetLoadRefusal();
                    if (refusal.empty())
                    {
                        m_campaign.RestoreImage(campaignBeforeLoad);
                        refusal = "load refused: " + pendingSaveGame->GetFilePath() + ": campaign: it names no current mission";
                    }
                    m_notice(refusal);
                    pendingCode = 0;
                    pendingSaveGame = nullptr;
                    showMenuAgain = true;
                    continue;
                }
                next = m_campaign.SelectNextMission();
                continue;
            }
            // 8-9. The savegame's campaign was loaded at step 7; the game reads the rest in place.
            std::unique_ptr<Game> game = m_makeGame(next);
            if (pendingCode == kLoadGame && pendingSaveGame)
            {
                game->SetLoadRequest(pendingSaveGame);
                pendingCode = 0;
                pendingSaveGame = nullptr;
            }
            else if (pendingCode == kLoadGame && pendingArgument != 0)
            {
                game->SetRequest(pendingCode, pendingArgument);
                pendingCode = 0;
            }
            // 10. The mission runs, from a clean keyboard.
            if (g_keyboardInput)
                g_keyboardInput->Clear();
            const u32 result = game->Run();
            const std::string loadRefusal = game->GetLoadRefusal();
            const std::string lostGame = game->GetLostGame();
            if (result == kMissionOverA || result == kMissionOverB)
            {
                RestartThreadCursor();
                leaveGames = false;
                const TFMission* played = next;
                if (played && played->profile && played->profile->aresOnWin == kCampaignWon &&
                    played->state == TFMission::kWon && m_campaign.GetARES() == kCampaignWon)
                {
                    if (record.soundEnabled == 1)
                        ShowOutro();
                    m_campaign.SetARES(kOutroShown);
                }
                else if (m_campaign.GetARES() != TFCampaign::kAresUnset && m_campaign.GetARES() > kCampaignWon)
                    leaveGames = true;
            }
            else if (result == kBackToMenu)
            {
                showMenuAgain = true;
                leaveGames = true;
                if (!record.directMissionName.empty())
                    record.quitRequested = 1;
            }
            else if (result == kLoadGame)
            {
                pendingCode = game->GetRequestCode();
                pendingArgument = game->GetRequestArgument();
                pendingSaveGame = game->GetRequestSaveGame();
            }
            // 11. The mission's game goes.
            game.reset();
            next = nullptr;
            if (!loadRefusal.empty())
            {
                // The savegame's level was refused: its campaign goes too, and the player is told.
                m_campaign.RestoreImage(campaignBeforeLoad);
                m_notice(loadRefusal);
                showMenuAgain = true;
                continue;
            }
            if (!lostGame.empty())
            {
                m_notice(lostGame);
                showMenuAgain = true;
                continue;
            }
            // 12. After the outro, the ending the relics earned.
            if (m_campaign.GetARES() == kOutroShown)
            {
                if (m_campaign.GetRelics().size() >= kRelics)
                {
                    m_campaign.ForceMission("WendmoorOutro", "Wendmoor", true);
                    m_campaign.FillTeamWithHeroes();
                    m_campaign.SetARES(kEpilogueForced);
                }
                else
                    break;
            }
            // 13. Leaving the games goes back to the menu.
            if (leaveGames)
                break;
        }
        // 14. A quit asked for ends the program.
        if (record.quitRequested != 0)
            return;
    }
}
