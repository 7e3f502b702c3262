/*
 * Shows the missions the player can choose as markers on a map, with the story's pictures and a
 * status line. The constructor builds the widgets from fixed tables indexed by location or story
 * state; Initialize and Refresh then fill them in the order Reset, ShowMissions, ShowAres, because
 * ShowAres reads the missions that ShowMissions has placed. OnEvent leads a marker's click to the
 * mission screen, whose result may close the map or reveal more missions. Two timers, -1 when
 * idle, bring back the status line after a message and delay the report on a pseudo mission.
 */
#include "game/menus/TFMenuCampaignMap.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXResourceManager.h"
#include "VXLibNG/VXWideFormat.h"
#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/menus/TFMenuLayout.h"
#include "game/menus/TFMenuMissionInfo.h"
#include "game/menus/TFTextPages.h"
#include "game/script/CResDataBase.h"
#include "game/start/TFStartupRecord.h"

#include <cstdio>

namespace
{

struct Point
{
    float x, y;
};

// Per location value: the marker (point, resource), the attack icon, the taken-city picture
// (resource 0: none). Locations 0 and 8 (the home camp) have no marker.
struct LocationPlace
{
    bool marker;
    Point markerAt;
    u32 markerResource;
    Point iconAt;
    u32 iconResource;
    Point cityAt;
    u32 cityResource;
};

// The row number is the location value, so rows must not be reordered. The rows with a city
// picture, 4, 5, 6, 7 and 9, are the ones kCityOrder names; ShowAres shows those pictures without
// checking the table.
const LocationPlace kPlaces[TFMenuCampaignMap::kLocations] = {
    {false, {0, 0}, 0, {0, 0}, 0, {0, 0}, 0},
    {true, {214, 145}, 130, {220, 178}, 238, {0, 0}, 0},
    {true, {240, 298}, 131, {246, 331}, 238, {0, 0}, 0},
    {true, {349, 137}, 132, {355, 170}, 238, {0, 0}, 0},
    {true, {70, 198}, 128, {102, 260}, 239, {109, 176}, 225},
    {true, {413, 339}, 129, {443, 369}, 239, {452, 316}, 225},
    {true, {427, 57}, 126, {474, 106}, 239, {486, 33}, 225},
    {true, {307, 238}, 127, {349, 299}, 239, {319, 217}, 225},
    {false, {0, 0}, 0, {0, 0}, 0, {0, 0}, 0},
    {true, {126, 48}, 125, {171, 89}, 239, {173, 33}, 225},
};

// The story state's pictures: place and resource by state 0 to 9.
const Point kAresAt[10] = {{0, 0},     {144, 173}, {493, 159}, {255, 26},  {141, 322},
                           {65, 106},  {77, 24},   {250, 123}, {179, 115}, {0, 0}};
constexpr u32 kAresFirstResource = 227;
// States 1 to 8 run from 227 to 234, but 0 and 9 use 235 and 236, so the resource cannot be had by
// adding the state to a first number.
constexpr u32 kAresResources[10] = {235, 227, 228, 229, 230, 231, 232, 233, 234, 236};
// The location each story state's picture belongs to.
constexpr u32 kAresLocation[10] = {0, 5, 6, 6, 4, 4, 9, 9, 7, 0};
// Cities taken in this order; how many by story state.
constexpr u32 kCityOrder[5] = {5, 6, 4, 9, 7};
// State 5, for example, has 3 cities taken: the first three of kCityOrder, locations 5, 6 and 4.
constexpr u32 kCitiesByState[10] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5};

constexpr u32 kTypeAttack = 1;
constexpr u32 kTypePseudo = 5;
constexpr u32 kTypeTactical = 6;
constexpr u32 kOkResource = 124;
constexpr u32 kMoneyText = 244;
constexpr u32 kScoreText = 64;
constexpr u32 kSparedText = 243;
constexpr u32 kLostText = 259;
constexpr u32 kWonText = 260;

// The range test comes first and keeps a location value from outside the table from being used as
// an index.
bool IsMarkerLocation(u32 location)
{
    return location < TFMenuCampaignMap::kLocations && kPlaces[location].marker;
}

// A box without size, as the tables give corners only.
VXGeoBoundingBox2D At(const Point& p)
{
    return VXGeoBoundingBox2D(p.x, p.y, p.x, p.y);
}

} // namespace

TFMenuCampaignMap::TFMenuCampaignMap(void* owner, TFMenuLayout* layout)
    : TFMenuWindow(owner, layout, kPicture, false), m_font(layout ? layout->GetFont("Default") : nullptr),
      m_description(layout)
{
    for (u32 i = 0; i < kLocations; ++i)
    {
        const LocationPlace& place = kPlaces[i];
        TFCampaignMapLocation& location = m_locations[i];
        // Points into the same array element, so the marker and its icon live and die together.
        location.marker.attackIcon = &location.attackIcon;
        if (!place.marker)
            continue;
        location.marker.Create(u"", At(place.markerAt), 0, place.markerResource);
        location.attackIcon.Create(u"", At(place.iconAt), 0, place.iconResource);
        if (place.cityResource != 0)
            location.takenCity.Create(u"", At(place.cityAt), 0, place.cityResource);
    }
    for (u32 state = 0; state < 10; ++state)
        m_aresPictures[state].Create(u"", At(kAresAt[state]), 0, kAresResources[state]);
    m_status.Create(u"MoneyScoreWarCrimes", VXGeoBoundingBox2D(100, 460, 540, 480), 0, 0);
    m_status.GetRenderer().SetFonts(m_font, m_font, m_font, m_font);
    m_status.GetRenderer().SetAlwaysRedraw(true);
    m_ok.Create(u"OK", VXGeoBoundingBox2D(574, 5, 595, 26), 0, kOkResource);
    m_description.Initialize();
    (void)kAresFirstResource;
}

TFMenuCampaignMap::~TFMenuCampaignMap()
{
    RemoveWidget(nullptr);
}

// A mission without a profile gets 10, one past the table's last row, and so ends as -1 like any
// location without a marker.
i32 TFMenuCampaignMap::MarkerLocation(const TFMission& mission)
{
    const u32 location = mission.profile ? mission.profile->location : 10;
    return IsMarkerLocation(location) ? static_cast<i32>(location) : -1;
}

bool TFMenuCampaignMap::Initialize()
{
    if (!Create(u"Campaign Map", VXGeoBoundingBox2D(0, 0, 629, 480), 0))
        return false;
    for (VXWidgetPicture& picture : m_aresPictures)
        AddWidget(&picture);
    for (u32 i = 0; i < kLocations; ++i)
    {
        if (!kPlaces[i].marker)
            continue;
        TFCampaignMapLocation& location = m_locations[i];
        AddWidget(&location.marker);
        AddWidget(&location.attackIcon);
        if (kPlaces[i].cityResource != 0)
            AddWidget(&location.takenCity);
        HideWidget(&location.attackIcon);
        location.attackIcon.SetEnabled(false);
    }
    TFCampaign* campaign = TFCampaign::GetInstance();
    // Reset has to come first: the two calls after it mostly switch things on and rely on the rest
    // being hidden already.
    Reset();
    const std::vector<TFMission*> accessible =
        campaign ? campaign->GetAccessibleMissions() : std::vector<TFMission*>();
    ShowMissions(accessible);
    ShowAres(campaign ? campaign->GetARES() : TFCampaign::kAresUnset);
    // The OK button appears only when there is no mission to choose, as the way to leave the map.
    if (accessible.empty())
    {
        AddWidget(&m_ok);
        ReportError(0, "TFMenuCampaignMap", __LINE__, "Campaign map : warning no missions are accessible.");
    }
    AddWidget(&m_status);
    BuildStatusLine();
    // Comes last because a waiting report disables the whole map.
    CheckPseudoReport();
    return true;
}

// Markers stay visible but disabled, while icons, city and story pictures are hidden. Dropping the
// mission pointers keeps a location from offering a mission that is no longer accessible.
void TFMenuCampaignMap::Reset()
{
    for (u32 i = 0; i < kLocations; ++i)
    {
        TFCampaignMapLocation& location = m_locations[i];
        location.mission = nullptr;
        if (!kPlaces[i].marker)
            continue;
        location.marker.SetEnabled(false);
        location.marker.lastTry = 0;
        HideWidget(&location.takenCity);
        HideWidget(&location.attackIcon);
        location.attackIcon.SetEnabled(false);
    }
    for (VXWidgetPicture& picture : m_aresPictures)
        HideWidget(&picture);
}

// Adds to what the map already shows, which lets revealed missions join the others without a
// Reset. Of two missions at one location the later one in the list takes the marker.
void TFMenuCampaignMap::ShowMissions(const std::vector<TFMission*>& missions)
{
    bool reported = false;
    for (TFMission* mission : missions)
    {
        const i32 index = mission ? MarkerLocation(*mission) : -1;
        if (index < 0)
        {
            // The map has no place for it; the player cannot reach it from here.
            if (mission && mission->profile && !reported)
                ReportError(0, "TFMenuCampaignMap", __LINE__,
                            "Campaign map : the mission '%s' stands at location %u, which has no marker.",
                            mission->profile->missionName.c_str(), static_cast<unsigned>(mission->profile->location));
            reported = true;
            continue;
        }
        TFCampaignMapLocation& location = m_locations[index];
        // The profile exists here, since MarkerLocation gives -1 without one.
        const TFMissionProfile& profile = *mission->profile;
        location.marker.SetEnabled(true);
        location.marker.blinkPeriod = 1000;
        // With an age limit of 3, a mission of age 2 is on its last try, as 2 + 1 equals 3; at age
        // 0 or 1 it does not blink.
        location.marker.lastTry = mission->age + 1 == profile.ageLimit ? 1 : 0;
        const bool attack = profile.type == kTypeAttack || profile.type == kTypeTactical;
        if (attack)
            ShowWidget(&location.attackIcon);
        else
            HideWidget(&location.attackIcon);
        location.attackIcon.SetEnabled(attack);
        location.mission = mission;
    }
}

void TFMenuCampaignMap::ShowAres(u8 state)
{
    if (state == TFCampaign::kAresUnset)
        return;
    for (u32 i = 0; i < 10; ++i)
    {
        if (i != state)
        {
            HideWidget(&m_aresPictures[i]);
            continue;
        }
        // The picture needs a pseudo or attack mission at its location. When there is none it is
        // not hidden here but stays as Reset left it, hidden.
        const TFMission* mission = m_locations[kAresLocation[i]].mission;
        if (mission && mission->profile && (mission->profile->type == kTypePseudo || mission->profile->type == kTypeAttack))
            ShowWidget(&m_aresPictures[i]);
    }
    // A state past the tables counts as no city taken instead of reading beyond the array.
    const u32 taken = state < 10 ? kCitiesByState[state] : 0;
    for (u32 i = 0; i < 5; ++i)
    {
        VXWidgetPicture& city = m_locations[kCityOrder[i]].takenCity;
        if (i < taken)
            ShowWidget(&city);
        else
            HideWidget(&city);
    }
}

std::u16string TFMenuCampaignMap::StatusLine()
{
    const TFCampaign* campaign = TFCampaign::GetInstance();
    const i32 money = campaign ? campaign->GetValue(1) : 0;
    const i32 score = campaign ? campaign->GetValue(2) : 0;
    // The 64-bit counts keep spared * 100 from overflowing. With 150 spared and 50 killed the
    // result is 15000 / 200 = 75; with none of either it is 0, which avoids dividing by zero.
    const i64 spared = campaign ? campaign->GetValue(4) : 0;
    const i64 killed = campaign ? campaign->GetValue(5) : 0;
    const int percent = spared + killed != 0 ? static_cast<int>(spared * 100 / (spared + killed)) : 0;
    const std::u16string money_ = VXFormatWide(::GetText(kMoneyText).c_str(), static_cast<int>(money));
    return VXFormatWide(u"%s -  %s : %d  -  %s : %d%%", money_.c_str(), ::GetText(kScoreText).c_str(),
                        static_cast<int>(score), ::GetText(kSparedText).c_str(), percent);
}

void TFMenuCampaignMap::BuildStatusLine()
{
    m_status.SetText(StatusLine());
}

// The first call with a result waiting starts the delay; a call made while that timer runs shows
// the report at once. Without a result nothing happens, so it may be called after any change.
void TFMenuCampaignMap::CheckPseudoReport()
{
    TFCampaign* campaign = TFCampaign::GetInstance();
    if (!campaign || campaign->GetPseudoResult() == 0)
        return;
    if (m_resultTimer < 0)
    {
        // The map takes no input until the report comes up.
        SetEnabled(false);
        m_resultTimer = static_cast<i32>(GetLayout()->AddTimer(kReportDelayMs));
        return;
    }
    ShowPseudoReport();
}

// Expects the result timer to be running. The timer is removed first so that it cannot fire again,
// and the map is enabled before the early return, or it could stay without input.
void TFMenuCampaignMap::ShowPseudoReport()
{
    TFMenuLayout* layout = GetLayout();
    layout->RemoveTimer(static_cast<u32>(m_resultTimer));
    m_resultTimer = -1;
    SetEnabled(true);
    TFCampaign* campaign = TFCampaign::GetInstance();
    if (!campaign)
        return;
    // A result of 1 is a win; any other that is not 0 gets the text for a loss.
    const bool won = campaign->GetPseudoResult() == 1;
    CResDataBase database;
    const u32 id = campaign->GetPseudoMissionId();
    std::u16string text;
    // A description that fails to load is reported but does not stop the report: the text stays
    // empty and the general won or lost text takes its place.
    if (!database.Load(id, g_startupRecord.textFolder))
        ReportError(0, "TFMenuCampaignMap", __LINE__,
                    "Warning: unable to load the resource description for the mission '%s'\n",
                    database.MakeFileName(id).c_str());
    else if (const TFLevelRecord* record = database.Find(id))
        if (VXResourceManager* resources = VXResourceManager::GetInstance())
            resources->GetText(won ? record->wonText : record->lostText, 0, text);
    if (text.empty())
        text = ::GetText(won ? kWonText : kLostText);
    TFTextPages::Show(*layout, text, won);
    layout->RedrawAll();
    // Clearing the result ends the matter; otherwise the next CheckPseudoReport would start the
    // delay again.
    campaign->ClearPseudoResult();
    if (campaign->GetARES() == 0)
        layout->CloseAll();
}

// Repeats the filling steps of Initialize on widgets that are already in the window. HasChild
// keeps the OK button from being added twice when Refresh runs again.
void TFMenuCampaignMap::Refresh()
{
    TFCampaign* campaign = TFCampaign::GetInstance();
    Reset();
    if (campaign)
    {
        ShowMissions(campaign->GetAccessibleMissions());
        ShowAres(campaign->GetARES());
    }
    // A special mission held in the camp may leave no mission on the map: without the OK button
    // the map would have no way out.
    if ((!campaign || campaign->GetAccessibleMissions().empty()) && !HasChild(&m_ok))
    {
        AddWidget(&m_ok);
        ReportError(0, "TFMenuCampaignMap", __LINE__, "Campaign map : warning no missions are accessible.");
    }
    GetLayout()->RedrawAll();
}

void TFMenuCampaignMap::ShowMessage(const std::u16string& text)
{
    m_status.SetText(text);
    // The timer of an earlier message is removed, or it would cut the new one short. When the new
    // timer fires, OnEvent puts the status line back.
    if (m_messageTimer >= 0)
        GetLayout()->RemoveTimer(static_cast<u32>(m_messageTimer));
    m_messageTimer = static_cast<i32>(GetLayout()->AddTimer(kMessageMs));
}

// The mission screen lives on the stack and its result is read right after Open, so everything
// below runs once the player is done with it.
void TFMenuCampaignMap::OnMarkerClick(u32 index)
{
    TFMenuLayout* layout = GetLayout();
    TFMenuMissionInfo screen(this, layout, m_locations[index].mission);
    // The description box is closed before the mission screen opens, so it does not stay behind
    // over the map.
    if (layout->IsWindowOpen(&m_description))
        layout->CloseWindow(&m_description);
    screen.Initialize();
    // The game's keys rest while the mission screen is open over the map.
    const bool gameKeys = layout->HasGameKeys();
    // The mask is saved and put back as it was, and only if the game keys were on, so opening a
    // mission never switches them on.
    const u32 keyMask = layout->GetGameKeyMask();
    if (gameKeys)
        layout->SetGameKeys(0);
    screen.Open(true, true);
    if (gameKeys)
        layout->SetGameKeys(keyMask);
    m_lastScreenResult = static_cast<i32>(screen.GetResult());
    TFCampaign* campaign = TFCampaign::GetInstance();
    switch (screen.GetResult())
    {
    case TFMenuMissionInfo::kChosen:
        // The map may already be closed by the time the screen returns, so it is asked first.
        if (layout->IsWindowOpen(this))
            Close();
        break;
    case TFMenuMissionInfo::kReveal:
        if (campaign)
        {
            // The list is copied and shown before the merge, so the markers are set from the
            // revealed missions alone, whatever the merge does to the campaign's own list.
            const std::vector<TFMission*> revealed = campaign->GetTacticalMissions();
            ShowMissions(revealed);
            campaign->MergeTacticalMissions();
        }
        break;
    default:
        break;
    }
    // The money may have changed on the mission screen, and a pseudo mission's result may be
    // waiting.
    BuildStatusLine();
    CheckPseudoReport();
    screen.ReleaseBackground();
    if (layout->IsWindowOpen(this))
        layout->RedrawAll();
}

void TFMenuCampaignMap::OnEvent(const VXWidgetEvent* event)
{
    TFMenuLayout* layout = GetLayout();
    if (event->kind == VXEVENT_TIMER)
    {
        // Timer events are matched by id and end here, so they never reach the comparison of
        // senders below.
        const i32 id = static_cast<i32>(TFMenuLayout::GetTimerId(*event));
        if (id == m_messageTimer)
        {
            layout->RemoveTimer(static_cast<u32>(m_messageTimer));
            m_messageTimer = -1;
            BuildStatusLine();
        }
        else if (id == m_resultTimer)
            ShowPseudoReport();
        return;
    }
    if (event->kind == VXEVENT_CLICK && event->sender == static_cast<VXWidget*>(&m_ok))
    {
        Close();
        return;
    }
    for (u32 i = 0; i < kLocations; ++i)
    {
        if (!kPlaces[i].marker || event->sender != static_cast<VXWidget*>(&m_locations[i].marker))
            continue;
        // A click opens the mission screen, while entering and leaving the marker open and close
        // the description. The mission is set before the box opens, so it does not come up with
        // the previous one.
        if (event->kind == VXEVENT_CLICK)
            OnMarkerClick(i);
        else if (event->kind == VXEVENT_OVER && !layout->IsWindowOpen(&m_description))
        {
            m_description.SetMission(m_locations[i].mission);
            layout->OpenWindow(&m_description, false, false);
        }
        else if (event->kind == VXEVENT_LEAVE && layout->IsWindowOpen(&m_description))
        {
            // The area is read before the window closes and is then the only part redrawn, as the
            // box covered no more than that.
            const VXGeoBoundingBox2D area = m_description.GetArea();
            layout->CloseWindow(&m_description);
            layout->RedrawBox(area);
        }
        return;
    }
}

// Moves the description with the cursor frame by frame, since it stays open for as long as the
// pointer is on the marker.
void TFMenuCampaignMap::OnFrame()
{
    if (GetLayout()->IsWindowOpen(&m_description))
        m_description.FollowCursor();
}
