/*
 * Runs the debriefing screens one after another on a shared layout and keeps the player's choice
 * in a file-wide request. The show functions build a screen on the stack, open it, and look at its
 * leftover text and at the request once it has closed. Leftover text goes to a fresh screen, and
 * ShowDebriefing adds the statistics unless the request says to leave. ShowDebriefing and
 * ShowDebriefingList clear the request when they start, so GetRequest and IsLeaveRequested
 * describe the latest run and are meant to be read after it.
 */
#include "game/menus/TFMenuDebriefing.h"

#include "VXLibNG/VXResourceManager.h"
#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFMissionStat.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/engine/TFEngine.h"
#include "game/menus/TFLevelTexts.h"
#include "game/menus/TFMenuLayout.h"
#include "game/menus/TFMenuSaveGames.h"
#include "game/script/TFLevelRecord.h"
#include "platform/KeyCodes.h"

#include <memory>

namespace
{

constexpr u16 kDebriefKeypadEnter = 156;
constexpr u32 kDebriefSecondsPlayed = 6;

// The code and the savegame say what to do, while leave says whether to stop showing pages. They
// are kept apart because a load screen that returns another code than kLoadRequest is recorded
// too, yet the debriefing goes on.
struct DebriefingRequest
{
    u32 code = 0;
    TFSaveGame* saveGame = nullptr;
    u8 leave = 0;
};
DebriefingRequest g_request;

std::unique_ptr<TFMenuLayout> DebriefingLayout()
{
    return std::make_unique<TFMenuLayout>(0, 0, true, true, TFLevelTexts::GameWidgetManager());
}

// Null statistics give an empty page body, and without a campaign the report is made for zero
// seconds played.
std::u16string StatisticsText(const TFMissionStat* statistics)
{
    if (!statistics)
        return std::u16string();
    const TFCampaign* campaign = TFCampaign::GetInstance();
    const u32 seconds = campaign ? static_cast<u32>(campaign->GetValue(kDebriefSecondsPlayed)) : 0;
    return statistics->GetReportText(seconds);
}

} // namespace

// Both public constructors delegate to this one and differ in the body text and its font style.
// With a null layout both fonts stay null.
TFMenuDebriefing::TFMenuDebriefing(TFMenuLayout* layout, std::u16string body, const char* bodyStyle, bool won,
                                   bool offer)
    : TFMenuScreen(nullptr, layout, kBackground, false, false),
      m_titleFont(layout ? layout->GetFont("MissionTitle") : nullptr),
      m_bodyFont(layout ? layout->GetFont(bodyStyle) : nullptr), m_titleText(::GetText(won ? kWonTitle : kLostTitle)),
      m_bodyText(std::move(body)), m_won(won ? 1 : 0), m_offer(offer ? 1 : 0)
{
}

TFMenuDebriefing::TFMenuDebriefing(TFMenuLayout* layout, const std::u16string& text, bool won, bool offer)
    : TFMenuDebriefing(layout, text, "PopupScroll", won, offer)
{
}

TFMenuDebriefing::TFMenuDebriefing(TFMenuLayout* layout, const TFMissionStat* statistics, bool won, bool offer)
    : TFMenuDebriefing(layout, StatisticsText(statistics), "Debrief", won, offer)
{
}

TFMenuDebriefing::~TFMenuDebriefing()
{
    // The child widgets are members and are destroyed before the base class destructor runs, so
    // this call has to come here, while they still exist.
    RemoveWidget(nullptr);
}

bool TFMenuDebriefing::Initialize()
{
    TFMenuLayout* layout = GetLayout();
    if (!Create(u"Debriefing", VXGeoBoundingBox2D(0, 0, 496, 463), 0))
        return false;
    m_next.Create(layout, u"", kNextPicture);
    m_next.Move(VXGeoPoint2D(0, 384));
    m_next.SetTooltip(::GetText(kNextTip));
    m_next.SetTooltipOn(true);
    AddWidget(&m_next);
    TFFocusManager& focus = GetFocusManager();
    focus.AddButton(&m_next, false);
    focus.MapKey(&m_next, KeyCode::Return);
    focus.MapKey(&m_next, kDebriefKeypadEnter);
    // The corner is read after m_next was moved but before ArrangeRow handles it. The other two
    // buttons are set 50 and 100 to the right of it: from (0, 384) they land at (50, 384) and
    // (100, 384).
    const VXGeoPoint2D corner = m_next.GetArea().min;
    m_restart.Create(layout, u"", kRestartPicture);
    m_restart.SetTooltip(::GetText(kRestartTip));
    m_restart.SetTooltipOn(true);
    m_restart.Move(corner + VXGeoVector2D(50, 0));
    m_load.Create(layout, u"", kLoadPicture);
    m_load.SetTooltip(::GetText(kLoadTip));
    m_load.SetTooltipOn(true);
    m_load.Move(corner + VXGeoVector2D(100, 0));
    AddWidget(&m_restart);
    AddWidget(&m_load);
    // The buttons are created and added even without the offer, so GetRestartButton and
    // GetLoadButton return finished widgets in both cases.
    if (!m_offer)
    {
        HideWidget(&m_restart);
        HideWidget(&m_load);
    }
    ArrangeRow({&m_next}, 0);
    m_title.Create(m_titleText, VXGeoBoundingBox2D(50, 50, 450, 200), 0, 0);
    m_body.Create(m_bodyText, VXGeoBoundingBox2D(50, 90, 450, 375), 0, 0);
    m_title.GetRenderer().SetFonts(m_titleFont, m_titleFont, m_titleFont, m_titleFont);
    m_body.GetRenderer().SetFonts(m_bodyFont, m_bodyFont, m_bodyFont, m_bodyFont);
    m_body.GetRenderer().SetAlignment(4);
    AddWidget(&m_title);
    AddWidget(&m_body);
    return true;
}

void TFMenuDebriefing::OnEvent(const VXWidgetEvent* event)
{
    if (event->kind != VXEVENT_CLICK)
        return;
    // The sender is compared as a bare address. The buttons are therefore cast to VXWidget first,
    // since a derived object and its base part need not share one address.
    const void* sender = event->sender;
    if (sender == static_cast<VXWidget*>(&m_next))
    {
        // The leftover text is fetched before closing because ShowTextPages reads it afterwards to
        // decide on another page. Restart and load leave m_remaining empty, which ends the paging.
        m_remaining = m_body.GetRenderer().GetRemainingText();
        Close();
    }
    else if (sender == static_cast<VXWidget*>(&m_restart))
    {
        // Hidden buttons take no clicks; a stray event from one is refused all the same.
        if (!m_offer)
            return;
        // The request is filled only when there is a profile with a "Restart" savegame; the screen
        // closes either way.
        if (TFPlayerProfile* profile = TFPlayerProfileManager::Instance().GetCurrentProfile())
            if (TFSaveGame* restart = profile->FindSaveGame("Restart"))
            {
                g_request.code = kLoadRequest;
                g_request.saveGame = restart;
                g_request.leave = 1;
            }
        Close();
    }
    else if (sender == static_cast<VXWidget*>(&m_load))
    {
        if (!m_offer)
            return;
        const auto [code, saveGame] = TFMenuSaveGames::Run(&GetLayout()->GetWidgetManager(), true);
        // The result is stored whatever the code is, but only kLoadRequest sets leave and closes
        // the page. After any other code the page stays open and is redrawn.
        g_request.code = code;
        g_request.saveGame = saveGame;
        if (code == kLoadRequest)
        {
            g_request.leave = 1;
            Close();
        }
        else
            GetLayout()->RedrawAll();
    }
}

// Each failure returns a readable message in place of the text, so callers show it like an
// ordinary page.
std::u16string TFMenuDebriefing::GetDebriefingText(u32 index, bool won)
{
    const TFLevelRecord* record = TFLevelTexts::CurrentRecord();
    if (!record)
        return u"No dynamic resources for this level...";
    const u32 resource = won ? record->wonText : record->lostText;
    VXResourceManager* resources = VXResourceManager::GetInstance();
    if (!resources || !resources->HasText(resource))
        return u"Unable to find the resource...";
    std::u16string text;
    if (!resources->GetText(resource, index, text))
        return u"Invalid debriefing ID...";
    return text;
}

void TFMenuDebriefing::ShowTextPages(TFMenuLayout* layout, const std::u16string& text, bool won, bool offer)
{
    std::u16string page = text;
    for (;;)
    {
        // The rest of one page becomes the whole text of the next. A text that fills three screens
        // leaves two after the first pass, one after the second and nothing after the third, which
        // ends the loop.
        TFMenuDebriefing screen(layout, page, won, offer);
        BuildAndOpen(screen);
        if (screen.GetRemainingText().empty() || g_request.leave)
            break;
        page = screen.GetRemainingText();
    }
}

void TFMenuDebriefing::ShowStatistics(TFMenuLayout* layout, const TFMissionStat* statistics, bool won, bool offer)
{
    TFMenuDebriefing screen(layout, statistics, won, offer);
    BuildAndOpen(screen);
}

void TFMenuDebriefing::ShowDebriefing(u32 index, bool won, bool offer)
{
    std::unique_ptr<TFMenuLayout> layout = DebriefingLayout();
    g_request = DebriefingRequest();
    if (offer)
        layout->SetGameKeys(1);
    ShowTextPages(layout.get(), GetDebriefingText(index, won), won, offer);
    // A closed layout counts as leaving, just like a restart or load request, and the statistics
    // are then skipped.
    g_request.leave = g_request.leave || layout->IsClosed();
    if (!g_request.leave)
    {
        TFEngine* engine = TFEngine::GetInstance();
        // Without an engine the statistics page still appears, with an empty body.
        ShowStatistics(layout.get(), engine ? &engine->missionStat : nullptr, won, offer);
        g_request.leave = g_request.leave || layout->IsClosed();
    }
}

void TFMenuDebriefing::ShowDebriefingList(const std::vector<u32>& indices, bool won, bool offer)
{
    std::unique_ptr<TFMenuLayout> layout = DebriefingLayout();
    g_request = DebriefingRequest();
    for (u32 index : indices)
    {
        ShowTextPages(layout.get(), GetDebriefingText(index, won), won, offer);
        // An existing leave request is kept; otherwise the layout decides whether the remaining
        // indices are dropped.
        if (!g_request.leave)
            g_request.leave = layout->IsClosed() ? 1 : 0;
        if (g_request.leave)
            break;
    }
}

void TFMenuDebriefing::ShowAllDebriefings()
{
    const TFLevelRecord* record = TFLevelTexts::CurrentRecord();
    if (!record)
        return;
    std::vector<u32> lost, won;
    for (u32 i = 0; i < record->lostTextCount; ++i)
        lost.push_back(i);
    for (u32 i = 0; i < record->wonTextCount; ++i)
        won.push_back(i);
    // Each call makes its own layout and clears the request, so leaving the lost texts early does
    // not keep the won list from starting.
    ShowDebriefingList(lost, false, false);
    ShowDebriefingList(won, true, false);
}

std::pair<u32, TFSaveGame*> TFMenuDebriefing::GetRequest()
{
    return {g_request.code, g_request.saveGame};
}

bool TFMenuDebriefing::IsLeaveRequested()
{
    return g_request.leave != 0;
}
