#pragma once

#include "VXLibNG/VXTypes.h"

#include <functional>
#include <memory>
#include <string>

class TFCampaign;
class TFMission;
class TFPlayerProfile;
class TFSaveGame;

// The last phase of the program: the main menu and the games in turn. The menu's choice becomes a
// campaign and a first mission; one running game is built per mission, run and deleted, and its
// result sends the loop on to the campaign's next mission, back to the main menu or into another
// game. A won campaign plays the outro, and with every relic the epilogue follows at once. The
// loop ends when the player quits or the window is destroyed.
//
// The games, the main menu and the outro come through settable functions, so that tests run the
// loop on fake games; the program entry installs the real ones.
class TFOuterLoop
{
public:
    // What the loop needs of a running game.
    class Game
    {
    public:
        virtual ~Game() = default;
        // 2 and 3 mission over, 4 the mission was left, 6 back to the main menu, 7 load another game.
        virtual u32 Run() = 0;
        virtual u32 GetRequestCode() const = 0;
        virtual u32 GetRequestArgument() const = 0;
        virtual void SetRequest(u32 code, u32 argument) = 0;
        // The savegame a load request (7) names: the one to read in place, or, at the end of a
        // game, the one whose mission the next game plays.
        virtual TFSaveGame* GetRequestSaveGame() const = 0;
        // A game built to load a savegame ends at once when the savegame is refused; this names
        // the file, the record and the reason (empty otherwise).
        virtual void SetLoadRequest(TFSaveGame* saveGame) = 0;
        virtual std::string GetLoadRefusal() const { return std::string(); }
        // A game left because a refused load could not put it back (the campaign is back as it
        // was): why, for the main menu to say.
        virtual std::string GetLostGame() const { return std::string(); }
    };
    // The main menu's result (1 quit, 2 play on, 3 load, 4 show the menu again) and its savegame.
    struct MenuChoice
    {
        u32 result = 0;
        TFSaveGame* saveGame = nullptr;
    };
    using GameFactory = std::function<std::unique_ptr<Game>(TFMission* mission)>;
    using MainMenu = std::function<MenuChoice()>;
    using Cinematic = std::function<void(const std::string& path)>;
    // Tells the player something went wrong (a refused savegame, a lost profiles archive).
    using Notice = std::function<void(const std::string& text)>;

    // Story states that winning the last mission, the outro and the epilogue set.
    static constexpr u8 kCampaignWon = 9;
    static constexpr u8 kOutroShown = 10;
    static constexpr u8 kEpilogueForced = 11;
    static constexpr size_t kRelics = 7;

    explicit TFOuterLoop(TFCampaign& campaign);

    void SetGameFactory(GameFactory factory) { m_makeGame = std::move(factory); }
    void SetMainMenu(MainMenu menu) { m_mainMenu = std::move(menu); }
    void SetCinematicPlayer(Cinematic player) { m_playCinematic = std::move(player); }
    void SetNotice(Notice notice) { m_notice = std::move(notice); }

    void Run();

    // The real parts: the running game, the main menu on its own page, a movie at 640 x 480.
    static GameFactory RunningGames();
    static MenuChoice RunMainMenu();
    static void PlayMovie(const std::string& path);
    // What playing on resumes: the newer of the profile's written "Continue" and "Restart" (on
    // equal times "Restart"); null without either, or without a profile.
    static TFSaveGame* ChooseSaveGameToContinue(TFPlayerProfile* profile);
    // A popup with the text and its OK button.
    static void ShowNotice(const std::string& text);

private:
    void ShowOutro();

    TFCampaign& m_campaign;
    GameFactory m_makeGame;
    MainMenu m_mainMenu;
    Cinematic m_playCinematic;
    Notice m_notice;
};
