/*
 * Sells one blazon through a small yes/no popup. Initialize lays out the buttons, binds the keys
 * and writes the offer from the campaign's money and the mission's cost; OnEvent carries out the
 * answer. The mission pointer is kept between the two and is not owned, so the mission must
 * outlive the popup.
 */
#include "game/menus/TFMenuBuyBlazon.h"

#include "VXLibNG/VXWideFormat.h"
#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/menus/TFMenuLayout.h"
#include "game/start/TFGame.h"
#include "platform/KeyCodes.h"

#include <algorithm>

namespace
{

constexpr u32 kYesPicture = 145;
constexpr u32 kNoPicture = 146;
constexpr u32 kYesTip = 330;
constexpr u32 kNoTip = 331;
constexpr u32 kMoneyText = 244;
constexpr u32 kPriceText = 240;
constexpr u32 kQuestionText = 239;
constexpr u16 kKeypadEnter = 0x9C;

} // namespace

TFMenuBuyBlazon::TFMenuBuyBlazon(void* owner, TFMenuLayout* layout)
    : TFMenuScreen(owner, layout, kPicture, true, true)
{
    VXFont* font = layout ? layout->GetFont("Debrief") : nullptr;
    m_yes.Create(layout, u"", kYesPicture);
    m_no.Create(layout, u"", kNoPicture);
    m_yes.SetTooltip(::GetText(kYesTip));
    m_yes.SetTooltipOn(true);
    m_no.SetTooltip(::GetText(kNoTip));
    m_no.SetTooltipOn(true);
    m_text.Create(u"Price", VXGeoBoundingBox2D(50, 50, 350, 125), 0, 0);
    m_text.GetRenderer().SetFonts(font, font, font, font);
    m_text.GetRenderer().SetAlwaysRedraw(true);
}

TFMenuBuyBlazon::~TFMenuBuyBlazon()
{
    RemoveWidget(nullptr);
}

// Adding in 32 bits lets the limit take hold: 65000 + 1000 gives 66000 and is cut to 65535, where
// 16 bits would leave 464.
u16 TFMenuBuyBlazon::NextPrice(u16 price, u16 step)
{
    return static_cast<u16>(std::min<u32>(static_cast<u32>(price) + step, 0xFFFF));
}

bool TFMenuBuyBlazon::Initialize(TFMission* mission)
{
    Create(u"Buy blazons background", VXGeoBoundingBox2D(0, 0, 400, 200), 0);
    AddWidget(&m_no);
    AddWidget(&m_yes);
    AddWidget(&m_text);
    m_yes.Move(VXGeoPoint2D(0, 135));
    ArrangeRow({&m_yes, &m_no}, 20);
    TFFocusManager& focus = GetFocusManager();
    // Neither button can be reached by the arrows, so no arrow focus can take Return away from
    // yes; the mapped keys below do the work.
    focus.AddButton(&m_yes, false);
    focus.AddButton(&m_no, false);
    focus.MapKey(&m_yes, KeyCode::Return);
    focus.MapKey(&m_yes, kKeypadEnter);
    focus.MapKey(&m_no, KeyCode::Escape);
    m_mission = mission;
    const TFCampaign* campaign = TFCampaign::GetInstance();
    const int money = campaign ? campaign->GetValue(1) : 0;
    const int price = mission ? mission->cost : 0;
    m_text.SetText(VXFormatWide(::GetText(kMoneyText).c_str(), money) + u"\n" +
                   VXFormatWide(::GetText(kPriceText).c_str(), price) + u"\n" + ::GetText(kQuestionText));
    InvalidateAll();
    return true;
}

void TFMenuBuyBlazon::OnEvent(const VXWidgetEvent* event)
{
    if (event->kind != VXEVENT_CLICK)
        return;
    if (event->sender == static_cast<VXWidget*>(&m_no))
    {
        Close();
        return;
    }
    // Both buttons are compared through their VXWidget base, the form in which a sender is
    // identified.
    if (event->sender != static_cast<VXWidget*>(&m_yes))
        return;
    TFCampaign* campaign = TFCampaign::GetInstance();
    // Without a campaign, mission or profile nothing is paid or added, yet the popup still closes.
    if (campaign && m_mission && m_mission->profile)
    {
        // The price shown is paid before it is raised; swapping the two would charge the player
        // the next price.
        campaign->SetValue(1, campaign->GetValue(1) - m_mission->cost);
        campaign->AddValue(3, 1);
        m_mission->cost = NextPrice(m_mission->cost, m_mission->profile->value39);
    }
    Close();
    // The mission screen is this popup's owner, the campaign map the screen's.
    auto* screen = static_cast<TFMenuWindow*>(GetOwner());
    // Runs after the purchase so that the game reads the new blazon count; a no returns earlier
    // and refreshes nothing.
    if (TFGame* game = TFGame::GetInstance())
        game->UpdateBlazonNumber(screen ? static_cast<TFMenuWindow*>(screen->GetOwner()) : nullptr, screen, nullptr,
                                 false);
}
