/*
 * Turns a click into a request code, closes the menu, and leaves the code in m_request for the
 * opener to read. Options, savegames and the quit question run as nested menus inside OnEvent;
 * when one of them ends without a result that closes this menu, the layout is redrawn and the menu
 * goes on. The briefing panel belongs either to the menu or to the engine, and m_briefings points
 * at whichever is in use.
 */
#include "game/menus/TFMenuInGame.h"

#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/engine/TFEngine.h"
#include "game/interface/TFShortBriefings.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/menus/TFMenuLayout.h"
#include "game/menus/TFMenuOptions.h"
#include "game/menus/TFMenuQuestion.h"
#include "game/menus/TFMenuSaveGames.h"
#include "game/start/TFGame.h"

namespace
{

constexpr u32 kInGameResumeText = 9;
constexpr u32 kInGameLoadText = 10;
constexpr u32 kInGameSaveText = 11;
constexpr u32 kInGameOptionsText = 12;
constexpr u32 kInGameRestartText = 13;
constexpr u32 kInGameQuitText = 14;
constexpr u16 kInGameEscapeKey = 1;
const VXGeoBoundingBox2D kInGameBriefingBox(2, 2, 440, 480);

// A missing campaign, mission or mission profile counts as not being in the home forest, so
// restart stays enabled then.
bool InGameInHomeForest()
{
    const TFCampaign* campaign = TFCampaign::GetInstance();
    const TFMission* mission = campaign ? campaign->GetCurrentMission() : nullptr;
    return mission && mission->profile && mission->profile->location == TFMenuInGame::kHomeForest;
}

} // namespace

// m_briefings never owns the panel; ownership, if any, lies in m_ownBriefings. It stays null when
// the engine's panel is wanted but no engine exists, which is why the other methods test it.
TFMenuInGame::TFMenuInGame(TFMenuLayout* layout, bool ownBriefings) : TFMenuScreen(nullptr, layout, false, false)
{
    if (ownBriefings)
    {
        m_ownBriefings = std::make_unique<TFShortBriefings>(true);
        m_briefings = m_ownBriefings.get();
    }
    else if (TFEngine* engine = TFEngine::GetInstance())
        m_briefings = engine->GetShortBriefings();
}

TFMenuInGame::~TFMenuInGame()
{
    for (TFWidgetMenuButton* button : {&m_resume, &m_load, &m_save, &m_options, &m_restart, &m_quit})
        RemoveWidget(button);
    // Display was given this menu as its parent, and the engine's panel is not destroyed with the
    // menu, so it has to let go of it here. The menu's own panel is still alive at this point,
    // because members are destroyed after the destructor body.
    if (m_briefings)
        m_briefings->Clear();
    RemoveWidget(nullptr);
}

bool TFMenuInGame::Initialize()
{
    TFMenuLayout* layout = GetLayout();
    Create(u"", VXGeoBoundingBox2D(0, 0, 640, 480), 0);
    const std::pair<TFWidgetMenuButton*, u32> buttons[] = {{&m_resume, kInGameResumeText},   {&m_load, kInGameLoadText},
                                                           {&m_save, kInGameSaveText},       {&m_options, kInGameOptionsText},
                                                           {&m_restart, kInGameRestartText}, {&m_quit, kInGameQuitText}};
    std::vector<VXWidget*> column;
    for (const auto& [button, caption] : buttons)
    {
        button->Create(layout, ::GetText(caption), kButtonPicture);
        AddWidget(button);
        column.push_back(button);
    }
    GetFocusManager().MapKey(&m_resume, kInGameEscapeKey);
    for (const auto& button : buttons)
        GetFocusManager().AddButton(button.first, true);
    ArrangeColumn(column, 2);
    if (m_briefings)
        m_briefings->Display(this, kInGameBriefingBox);
    // Disabling the button does not stop its mapped key, so OnEvent tests the enabled state again.
    if (InGameInHomeForest())
        m_restart.SetEnabled(false);
    return true;
}

void TFMenuInGame::OnEvent(const VXWidgetEvent* event)
{
    if (event->kind != VXEVENT_CLICK)
        return;
    const void* sender = event->sender;
    if (sender == static_cast<VXWidget*>(&m_resume))
    {
        m_request = kResume;
        Close();
    }
    else if (sender == static_cast<VXWidget*>(&m_options))
    {
        // A new resolution needs a new game layout and a new menu: the opener builds both.
        const TFPlayerProfile* before = TFPlayerProfileManager::Instance().GetCurrentProfile();
        // The size is copied by value because the profile's graphic settings can be overwritten in
        // place while the nested menu runs; reading it through the old pointer afterwards would
        // compare the new size with itself.
        const VXGeoVector2D resolution = before ? before->graphic.resolution : VXGeoVector2D();
        if (TFMenuOptions::Run(&GetLayout()->GetWidgetManager()))
        {
            m_optionsChanged = 1;
            const TFPlayerProfile* after = TFPlayerProfileManager::Instance().GetCurrentProfile();
            if (after && (after->graphic.resolution.x != resolution.x || after->graphic.resolution.y != resolution.y))
            {
                // m_request keeps kResume here, so the opener must ask NeedsRebuild and not rely
                // on the request alone. Going from 800 by 600 to 1024 by 768 ends up here; a
                // change of other options leaves the menu open.
                m_rebuild = 1;
                Close();
            }
        }
        GetLayout()->RedrawAll();
    }
    else if (sender == static_cast<VXWidget*>(&m_restart))
    {
        // A disabled button's mapped key still reaches here: the home forest has no restart.
        if (!m_restart.IsEnabled())
            return;
        m_request = kRestart;
        Close();
    }
    else if (sender == static_cast<VXWidget*>(&m_load) || sender == static_cast<VXWidget*>(&m_save))
    {
        const bool load = sender == static_cast<VXWidget*>(&m_load);
        const auto [code, saveGame] = TFMenuSaveGames::Run(&GetLayout()->GetWidgetManager(), load);
        // The nested menu must answer with the code of the mode it was opened in: 7 for load, 8
        // for save. Another code counts as backing out, and neither the request nor the savegame
        // is touched.
        if (code == (load ? kLoad : kSave))
        {
            m_request = code;
            m_saveGame = saveGame;
            Close();
        }
        else
            GetLayout()->RedrawAll();
    }
    else if (sender == static_cast<VXWidget*>(&m_quit))
    {
        if (TFMenuQuestion::Ask(GetLayout(), ::GetText(kQuitQuestion)))
        {
            m_request = kQuit;
            Close();
        }
        else
            GetLayout()->RedrawAll();
    }
}

void TFMenuInGame::ShowStatic()
{
    TFGame* game = TFGame::GetInstance();
    // Source surface 0 is copied after the game has been drawn once more, and then dimmed. The
    // layout is declared before the menu because it must outlive it.
    TFMenuLayout layout(0, 0, true, true, game ? &game->GetWidgetManager() : nullptr);
    TFMenuInGame menu(&layout, true);
    BuildAndOpen(menu);
}
