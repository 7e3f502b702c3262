#pragma once

#include "game/interface/TFWidgetMenuButton.h"
#include "game/menus/TFMenuScreen.h"

#include <memory>

class TFSaveGame;
class TFShortBriefings;

// The pause menu of a running game: six buttons down the right-hand side, the mission's short
// briefings on the left, over a dimmed snapshot of the game. Its result is a request code (and
// a savegame) that the game acts on once the menu has closed.
class TFMenuInGame : public TFMenuScreen
{
public:
    enum Request : u32
    {
        kResume = 0,
        kRestart = 5,
        kQuit = 6,
        kLoad = 7,
        kSave = 8,
    };
    static constexpr u32 kButtonPicture = 190;
    static constexpr u32 kQuitQuestion = 31;
    static constexpr u32 kHomeForest = 8;

    // ownBriefings: the menu shows every briefing of the mission in a panel of its own; otherwise
    // the engine's panel.
    TFMenuInGame(TFMenuLayout* layout, bool ownBriefings);
    ~TFMenuInGame() override;

    bool Initialize();
    u32 GetRequest() const { return m_request; }
    TFSaveGame* GetSaveGame() const { return m_saveGame; }
    bool NeedsRebuild() const { return m_rebuild != 0; }
    bool OptionsChanged() const { return m_optionsChanged != 0; }
    void OnEvent(const VXWidgetEvent* event) override;

    // Every briefing of the mission, over a snapshot of the running game; the result is not read.
    static void ShowStatic();

    TFWidgetMenuButton& GetResumeButton() { return m_resume; }
    TFWidgetMenuButton& GetRestartButton() { return m_restart; }
    TFWidgetMenuButton& GetQuitButton() { return m_quit; }
    TFShortBriefings* GetBriefings() const { return m_briefings; }

private:
    TFWidgetMenuButton m_resume;
    TFWidgetMenuButton m_load;
    TFWidgetMenuButton m_save;
    TFWidgetMenuButton m_options;
    TFWidgetMenuButton m_restart;
    TFWidgetMenuButton m_quit;
    u32 m_request = kResume;
    TFSaveGame* m_saveGame = nullptr;
    std::unique_ptr<TFShortBriefings> m_ownBriefings;
    TFShortBriefings* m_briefings = nullptr;
    u8 m_rebuild = 0;
    u8 m_optionsChanged = 0;
};
