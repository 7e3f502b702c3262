#pragma once

#include "game/interface/TFWidgetMenuButton.h"
#include "game/menus/TFMenuScreen.h"
#include "game/menus/TFWidgetMenuText.h"

class TFSaveGame;

// The front menu before every game: seven buttons down the right-hand side, the current player's
// name and standing on the left. Its result tells the outer loop what comes next. Loading waits
// for its menu and is shown disabled.
class TFMenuMain : public TFMenuScreen
{
public:
    enum Result : u32
    {
        kOpen = 0,
        kQuit = 1,
        kPlay = 2,
        kLoad = 3,
        kShowAgain = 4,
    };
    static constexpr u32 kButtonPicture = 190;
    static constexpr u32 kLayoutPicture = 187;

    explicit TFMenuMain(TFMenuLayout* layout);
    ~TFMenuMain() override;

    // Builds the page; on the first start (or without any profile) asks for the player first.
    bool Initialize();
    u32 GetResult() const { return m_result; }
    TFSaveGame* GetSelectedSaveGame() const { return m_saveGame; }
    void OnEvent(const VXWidgetEvent* event) override;

    // The current profile's name and standing; with no current profile the first one becomes
    // current.
    void BuildProfileTexts();
    const std::u16string& GetProfileName() const { return m_name.GetText(); }
    const std::u16string& GetProfileSummary() const { return m_summary.GetText(); }

    TFWidgetMenuButton& GetPlayButton() { return m_play; }
    TFWidgetMenuButton& GetQuitButton() { return m_quit; }
    TFWidgetMenuButton& GetProfilesButton() { return m_profiles; }
    TFWidgetMenuButton& GetCreditsButton() { return m_credits; }
    TFWidgetMenuButton& GetLoadButton() { return m_load; }
    TFWidgetMenuButton& GetOptionsButton() { return m_options; }
    TFWidgetMenuButton& GetVideosButton() { return m_videos; }

private:
    // The first-start question for a name and a difficulty; true when a profile was made.
    bool AskForPlayer();
    void OnProfiles();
    void OnOptions();

    TFWidgetMenuButton m_play;
    TFWidgetMenuButton m_load;
    TFWidgetMenuButton m_profiles;
    TFWidgetMenuButton m_videos;
    TFWidgetMenuButton m_credits;
    TFWidgetMenuButton m_quit;
    TFWidgetMenuButton m_options;
    TFWidgetMenuText m_name;
    TFWidgetMenuText m_summary;
    u32 m_result = kOpen;
    u32 m_saveGameCode = 0;
    TFSaveGame* m_saveGame = nullptr;
};
