/*
 * Builds the page shown before each game and turns its button clicks into a result code for the
 * caller. Initialize creates the widgets, asks for a player when needed and fills in the profile
 * texts; from then on OnEvent does the work. Sub-menus run to their end inside the click handler,
 * after which the page is redrawn, or closed with kShowAgain when the screen size has changed. A
 * handler that ends the page sets m_result before Close, so the caller finds the reason in
 * GetResult.
 */
#include "game/menus/TFMenuMain.h"

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXSoundSeam.h"
#include "VXLibNG/VXThreadedInput.h"
#include "VXLibNG/VXWideFormat.h"
#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/menus/TFCreditsRoll.h"
#include "game/menus/TFMenuLayout.h"
#include "game/menus/TFMenuNewProfile.h"
#include "game/menus/TFMenuOptions.h"
#include "game/menus/TFMenuProfiles.h"
#include "game/menus/TFMenuQuestion.h"
#include "game/menus/TFMenuSaveGames.h"
#include "game/menus/TFMenuVideos.h"

namespace
{

// Button captions and the texts of the summary.
constexpr u32 kPlayText = 0;
constexpr u32 kProfilesText = 1;
constexpr u32 kVideosText = 2;
constexpr u32 kCreditsText = 3;
constexpr u32 kQuitText = 4;
constexpr u32 kLoadText = 10;
constexpr u32 kOptionsText = 12;
constexpr u32 kQuitQuestion = 263;
constexpr u32 kDifficultyLabel = 67;
// Text 63 is itself a format string: it is given one int, so a translation must keep one matching
// placeholder.
constexpr u32 kMoneyFormat = 63;
constexpr u32 kScoreLabel = 64;
constexpr u32 kSparedLabel = 65;
constexpr u32 kCampaignLabel = 66;
constexpr u32 kTimeLabel = 258;

// Without a profile the size counts as 800 x 600, so the handlers compare sizes without null
// checks: going from no profile to one at 800 x 600 is no change.
VXGeoVector2D Resolution(const TFPlayerProfile* profile)
{
    return profile ? profile->graphic.resolution : VXGeoVector2D(800, 600);
}

} // namespace

TFMenuMain::TFMenuMain(TFMenuLayout* layout) : TFMenuScreen(nullptr, layout, false, false)
{
}

TFMenuMain::~TFMenuMain()
{
    // Has to happen here: this body runs while the member widgets still exist, whereas the base
    // class destructor runs only after they are gone.
    RemoveWidget(nullptr);
}

bool TFMenuMain::Initialize()
{
    TFMenuLayout* layout = GetLayout();
    Create(u"Intro", VXGeoBoundingBox2D(0, 0, 640, 480), 0);
    VXFont* text = GetFont("MenuText");
    VXFont* edit = GetFont("EditField");
    // The order of this table is the order in the column and of the focus registration; it differs
    // from the declaration order of the members.
    const std::pair<TFWidgetMenuButton*, u32> buttons[] = {
        {&m_play, kPlayText},      {&m_load, kLoadText},       {&m_profiles, kProfilesText},
        {&m_options, kOptionsText}, {&m_videos, kVideosText},   {&m_credits, kCreditsText},
        {&m_quit, kQuitText}};
    for (const auto& [button, caption] : buttons)
        button->Create(layout, ::GetText(caption), kButtonPicture);
    m_name.Create(u"", VXGeoBoundingBox2D(0, 100, 480, 480), 0, 0);
    m_name.GetRenderer().SetFonts(edit, edit, edit, edit);
    m_summary.Create(u"", VXGeoBoundingBox2D(0, 125, 480, 480), 0, 0);
    m_summary.GetRenderer().SetFonts(text, text, text, text);
    std::vector<VXWidget*> column;
    for (const auto& button : buttons)
    {
        AddWidget(button.first);
        column.push_back(button.first);
    }
    AddWidget(&m_name);
    AddWidget(&m_summary);
    ArrangeColumn(column, 2);
    for (const auto& button : buttons)
        GetFocusManager().AddButton(button.first, true);

    TFPlayerProfileManager& profiles = TFPlayerProfileManager::Instance();
    if (profiles.IsFirstRun() || profiles.GetCount() == 0)
    {
        // Cleared before the question, so that declining it does not bring the first-run question
        // back while a profile exists.
        profiles.ClearFirstRun();
        AskForPlayer();
    }
    BuildProfileTexts();
    return true;
}

bool TFMenuMain::AskForPlayer()
{
    TFPlayerProfileManager& profiles = TFPlayerProfileManager::Instance();
    TFMenuNewProfile popup(GetLayout());
    BuildAndOpen(popup);
    if (!popup.IsAccepted())
        return false;
    // Made before the first profile goes: a refused one leaves the player the profile there was.
    TFPlayerProfile* profile = popup.CreateProfile();
    if (!profile)
        return false;
    profiles.DeleteProfileAt(0);
    profiles.SetCurrentProfile(profile);
    profiles.Save();
    return true;
}

void TFMenuMain::BuildProfileTexts()
{
    TFPlayerProfileManager& profiles = TFPlayerProfileManager::Instance();
    // The profile menu can close with none chosen: the first profile stands in, and without any
    // the player is asked for one.
    if (!profiles.GetCurrentProfile())
        profiles.SetCurrentProfileAt(0);
    // The player is asked only if there is still no current profile, and declining leads to the
    // default profiles. Either step can change the current profile, so it is read again below.
    if (!profiles.GetCurrentProfile() && AskForPlayer() == false)
        profiles.CreateDefaultProfiles();
    const TFPlayerProfile* profile = profiles.GetCurrentProfile();
    if (!profile)
        return;
    m_name.SetText(profile->GetName());
    const std::u16string money = VXFormatWide(::GetText(kMoneyFormat).c_str(), static_cast<int>(profile->ransomMoney));
    // Gives six lines: difficulty, money, score, spared, campaign and time. Eleven placeholders
    // match eleven arguments in order, and the casts supply the int that %i expects; a
    // sparedPercent of 40 ends its line in "40 %", since %% prints one percent sign.
    const std::u16string summary = VXFormatWide(
        u"%s : %s\n%s\n%s : %i\n%s : %i %%\n%s : %i %%\n%s : %s", ::GetText(kDifficultyLabel).c_str(),
        TFPlayerProfile::GetDifficultyText(profile->difficulty).c_str(), money.c_str(), ::GetText(kScoreLabel).c_str(),
        static_cast<int>(profile->score), ::GetText(kSparedLabel).c_str(), static_cast<int>(profile->sparedPercent),
        ::GetText(kCampaignLabel).c_str(), static_cast<int>(profile->completionPercent), ::GetText(kTimeLabel).c_str(),
        FormatHoursMinutes(profile->playTime).c_str());
    m_summary.SetText(summary);
}

void TFMenuMain::OnProfiles()
{
    TFPlayerProfileManager& profiles = TFPlayerProfileManager::Instance();
    // Taken as a copy before the menu runs, because the current profile may be another one, or
    // none, afterwards.
    const VXGeoVector2D before = Resolution(profiles.GetCurrentProfile());
    TFMenuProfiles::Run(&GetLayout()->GetWidgetManager());
    VXSoundSeam::Get().PlayMenuMusic();
    if (!profiles.GetCurrentProfile())
        profiles.SetCurrentProfileAt(0);
    const VXGeoVector2D after = Resolution(profiles.GetCurrentProfile());
    // A change on one axis is enough: from 800 x 600 to 800 x 480 sets the new mode, confines the
    // pointer to it and has the page built again. At an unchanged size only the texts are
    // refreshed.
    if (after.x != before.x || after.y != before.y)
    {
        const u16 width = static_cast<u16>(after.x), height = static_cast<u16>(after.y);
        if (VXDrawManager* drawManager = VXDrawManager::GetInstance())
            drawManager->SetResolution(width, height, 16);
        VXThreadedInput::SetCursorArea(VXGeoBoundingBox2D(0, 0, width, height));
        m_result = kShowAgain;
        Close();
    }
    else
        BuildProfileTexts();
    GetLayout()->RedrawAll();
}

void TFMenuMain::OnOptions()
{
    TFPlayerProfileManager& profiles = TFPlayerProfileManager::Instance();
    const VXGeoVector2D before = Resolution(profiles.GetCurrentProfile());
    if (TFMenuOptions::Run(&GetLayout()->GetWidgetManager()))
    {
        const VXGeoVector2D after = Resolution(profiles.GetCurrentProfile());
        // The options menu applied the new size already: this page is built again at it.
        if (after.x != before.x || after.y != before.y)
        {
            m_result = kShowAgain;
            Close();
        }
    }
    GetLayout()->RedrawAll();
}

void TFMenuMain::OnEvent(const VXWidgetEvent* event)
{
    if (event->kind != VXEVENT_CLICK)
        return;
    // The sender is an untyped pointer, so each button is cast to VXWidget* before the comparison:
    // the address of a base part can differ from that of the whole object, and then an uncast
    // pointer would not match.
    const void* sender = event->sender;
    if (sender == static_cast<VXWidget*>(&m_credits))
    {
        VXThreadedInput::EnableThreadCursor(false);
        TFCreditsRoll::Run();
        VXThreadedInput::EnableThreadCursor(true);
        GetLayout()->RedrawAll();
    }
    else if (sender == static_cast<VXWidget*>(&m_quit))
    {
        if (TFMenuQuestion::Ask(GetLayout(), ::GetText(kQuitQuestion)))
        {
            m_result = kQuit;
            TFPlayerProfileManager::Instance().Save();
            Close();
        }
        else
            GetLayout()->RedrawAll();
    }
    else if (sender == static_cast<VXWidget*>(&m_profiles))
        OnProfiles();
    else if (sender == static_cast<VXWidget*>(&m_options))
        OnOptions();
    else if (sender == static_cast<VXWidget*>(&m_videos))
    {
        TFMenuVideos::ShowVideoMenu(&GetLayout()->GetWidgetManager());
        GetLayout()->RedrawAll();
    }
    else if (sender == static_cast<VXWidget*>(&m_load))
    {
        // The save game is kept only with kLoadRequest; with another code m_saveGame and m_result
        // stay as they were and the page remains open.
        const auto [code, saveGame] = TFMenuSaveGames::Run(&GetLayout()->GetWidgetManager(), true);
        if (code == TFMenuSaveGames::kLoadRequest)
        {
            m_saveGame = saveGame;
            m_result = kLoad;
            Close();
        }
        else
            GetLayout()->RedrawAll();
    }
    else if (sender == static_cast<VXWidget*>(&m_play))
    {
        m_result = kPlay;
        Close();
    }
}
