/*
 * Builds the full screen for one mission and records what the player decides there. Initialize
 * lays out picture, title and description, then picks the buttons by mission type: types 1 and 5
 * get the blazon row with trade, buy and reveal, type 1 also a start button, and the others only
 * start; close is always last. OnEvent passes a choice on through m_result, the campaign's chosen
 * mission and the game's interface mode. The static text lookup also serves the short description
 * popup.
 */
#include "game/menus/TFMenuMissionInfo.h"

#include "VXLibNG/VXResourceManager.h"
#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/engine/TFEngine.h"
#include "game/interface/TFBlazonRow.h"
#include "game/menus/TFMenuBuyBlazon.h"
#include "game/menus/TFMenuLayout.h"
#include "game/start/TFGame.h"
#include "platform/KeyCodes.h"

namespace
{

// These two type numbers are repeated in TFMenuMissionDescription.cpp; both places must agree on
// which missions have blazons.
constexpr u32 kTypeAttack = 1;
constexpr u32 kTypePseudo = 5;
constexpr u32 kClosePicture = 146;
constexpr u32 kTradePicture = 158;
constexpr u32 kBuyPicture = 157;
constexpr u32 kRevealPicture = 159;
constexpr u32 kAttackStartPicture = 160;
constexpr u32 kStartPicture = 145;
constexpr u32 kCloseTip = 333;
constexpr u32 kStartTip = 323;
constexpr u32 kTradeTip = 325;
constexpr u32 kBuyTip = 326;
constexpr u32 kRevealTip = 327;
constexpr u16 kKeypadEnter = 0x9C;

void Tip(TFWidgetMenuButton& button, u32 text)
{
    button.SetTooltip(::GetText(text));
    button.SetTooltipOn(true);
}

} // namespace

// The blazon row gets only the pointer to this window here. Its Build call waits for Initialize,
// which makes it for types 1 and 5 alone.
TFMenuMissionInfo::TFMenuMissionInfo(void* owner, TFMenuLayout* layout, TFMission* mission)
    : TFMenuScreen(owner, layout, kPicture, true, false), m_mission(mission),
      m_blazons(std::make_unique<TFBlazonRow>(mission, this))
{
}

TFMenuMissionInfo::~TFMenuMissionInfo()
{
    m_blazons.reset();
    RemoveWidget(nullptr);
}

const TFLevelRecord* TFMenuMissionInfo::MissionRecord(const TFMission* mission)
{
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine || !mission || !mission->profile)
        return nullptr;
    return engine->GetMissionResources(mission->profile->id);
}

// Index 0 is used for the title, 1 for the short description and 2 for the long one. A mission
// without a record yields the caller's withoutRecord, which must not be null because it is turned
// into a string; a text that cannot be fetched yields the fixed message instead.
std::u16string TFMenuMissionInfo::MissionText(const TFMission* mission, u32 index, const char16_t* withoutRecord)
{
    const TFLevelRecord* record = MissionRecord(mission);
    if (!record)
        return withoutRecord;
    std::u16string text;
    VXResourceManager* resources = VXResourceManager::GetInstance();
    if (!resources || !resources->GetText(record->missionText, index, text))
        return u"Invalid resource ID...";
    return text;
}

bool TFMenuMissionInfo::Initialize()
{
    TFMenuLayout* layout = GetLayout();
    if (!Create(u"", VXGeoBoundingBox2D(0, 0, 496, 463), 0))
        return false;
    VXFont* title = GetFont("MissionTitle");
    VXFont* scroll = GetFont("PopupScroll");
    const TFLevelRecord* record = MissionRecord(m_mission);
    const u32 picture = record && record->missionPicture != TFLevelRecord::kNone ? record->missionPicture
                                                                                 : kNoRecordPicture;
    // The picture's right edge at x = 450, its top at y = 40.
    m_picture.Create(u"", VXGeoBoundingBox2D(50, 40, 50, 40), 0, picture);
    // The width is known only once the picture exists. At a width of 150 the picture moves to x =
    // 300, and the title then ends at 290. The area is read again after the move because the
    // layout below depends on its final place.
    const float width = m_picture.GetArea().max.x - m_picture.GetArea().min.x;
    m_picture.Move(VXGeoPoint2D(450.0f - width, 40.0f));
    const VXGeoBoundingBox2D pictureArea = m_picture.GetArea();

    m_close.Create(layout, u"", kClosePicture);
    Tip(m_close, kCloseTip);
    const char16_t* missing = u"Unable to find the mission resource...";
    m_title.Create(MissionText(m_mission, 0, missing), VXGeoBoundingBox2D(50, 50, pictureArea.min.x - 10, 125), 0, 0);
    AddWidget(&m_close);
    AddWidget(&m_picture);
    AddWidget(&m_title);

    std::vector<VXWidget*> row;
    TFFocusManager& focus = GetFocusManager();
    // Without a mission or profile the type becomes 7, which is neither 1 nor 5, so the plain
    // layout with a start button is used.
    const u32 type = m_mission && m_mission->profile ? m_mission->profile->type : 7;
    TFCampaign* campaign = TFCampaign::GetInstance();
    if (type == kTypePseudo || type == kTypeAttack)
    {
        m_description.Create(MissionText(m_mission, 2, missing),
                             VXGeoBoundingBox2D(50, pictureArea.max.y + 5, 450, 385), 0, 0);
        AddWidget(&m_description);
        m_blazons->Build(VXGeoBoundingBox2D(50, 125, pictureArea.min.x - 20, 463), &focus);
        m_trade.Create(layout, u"", kTradePicture);
        Tip(m_trade, kTradeTip);
        m_buy.Create(layout, u"", kBuyPicture);
        Tip(m_buy, kBuyTip);
        m_reveal.Create(layout, u"", kRevealPicture);
        Tip(m_reveal, kRevealTip);
        m_trade.Move(VXGeoPoint2D(0, 384));
        AddWidget(&m_trade);
        AddWidget(&m_buy);
        AddWidget(&m_reveal);
        row = {&m_trade, &m_buy, &m_reveal};
        if (campaign && m_mission)
        {
            m_buy.SetEnabled(campaign->CanBuyBlazon(*m_mission));
            m_trade.SetEnabled(campaign->CanTradePeasantsForBlazon(*m_mission));
            m_reveal.SetEnabled(campaign->CanWinSpecialBlazon(*m_mission));
        }
        for (TFWidgetMenuButton* button : {&m_trade, &m_buy, &m_reveal})
            focus.AddButton(button, true);
        // Comes after the campaign's answers so that it overrides them: with no peasants per
        // blazon, trade and reveal are off whatever the campaign allows, while buy keeps its
        // state. The profile needs no null check, as type 5 can only have come from one.
        if (type == kTypePseudo && m_mission->profile->peasantsPerBlazon == 0)
        {
            m_trade.SetEnabled(false);
            m_reveal.SetEnabled(false);
        }
        if (type == kTypeAttack)
        {
            m_start.Create(layout, u"", kAttackStartPicture);
            Tip(m_start, kStartTip);
            m_start.Move(VXGeoPoint2D(0, 384));
            AddWidget(&m_start);
            focus.AddButton(&m_start, true);
            focus.MapKey(&m_start, KeyCode::Return);
            focus.MapKey(&m_start, kKeypadEnter);
            row.push_back(&m_start);
        }
    }
    else
    {
        // This box runs across the full width and under the picture. For a picture 150 wide and
        // 200 high, ending at y = 240, the spacing below is 160 by 120: the width plus 10, and the
        // 115 rows shared with the text plus 5.
        m_description.Create(MissionText(m_mission, 2, missing), VXGeoBoundingBox2D(50, 125, 450, 385), 0, 0);
        // The text flows around the picture.
        m_description.GetRenderer().SetSpacing(static_cast<i32>(width + 10.0f),
                                               static_cast<i32>(pictureArea.max.y - 120.0f));
        AddWidget(&m_description);
        m_start.Create(layout, u"", kStartPicture);
        Tip(m_start, kStartTip);
        m_start.Move(VXGeoPoint2D(0, 384));
        AddWidget(&m_start);
        focus.AddButton(&m_start, true);
        focus.MapKey(&m_start, KeyCode::Return);
        focus.MapKey(&m_start, kKeypadEnter);
        row.push_back(&m_start);
    }
    focus.AddButton(&m_close, true);
    focus.MapKey(&m_close, KeyCode::Escape);
    focus.AddPassThrough(&m_picture);
    row.push_back(&m_close);
    ArrangeRow(row, 8);
    // Fonts and spacing wait until here because the description is created in one of the two
    // branches above.
    m_title.GetRenderer().SetFonts(title, title, title, title);
    m_title.GetRenderer().SetLineStepReduction(4);
    m_description.GetRenderer().SetFonts(scroll, scroll, scroll, scroll);
    m_description.GetRenderer().SetAlignment(4);
    m_description.GetRenderer().SetLineStepReduction(2);
    return true;
}

// Replaces the states chosen in Initialize; start and close are not affected. The order is reveal,
// buy, trade, the reverse of the row on screen, and the compiler cannot notice swapped bools.
void TFMenuMissionInfo::SetButtonsEnabled(bool reveal, bool buy, bool trade)
{
    m_reveal.SetEnabled(reveal);
    m_buy.SetEnabled(buy);
    m_trade.SetEnabled(trade);
}

void TFMenuMissionInfo::OnBuy()
{
    TFMenuBuyBlazon popup(this, GetLayout());
    popup.Initialize(m_mission);
    popup.Open(true, true);
    popup.ReleaseBackground();
    // A purchase can change both the blazons and whether another can be bought, so the row is
    // updated and the campaign asked again. Trade and reveal keep their states.
    m_blazons->Update(0);
    if (TFCampaign* campaign = TFCampaign::GetInstance(); campaign && m_mission)
        m_buy.SetEnabled(campaign->CanBuyBlazon(*m_mission));
    // The blazon update may have closed this screen already.
    if (GetLayout()->IsWindowOpen(this))
        GetLayout()->RedrawAll();
}

void TFMenuMissionInfo::OnEvent(const VXWidgetEvent* event)
{
    if (event->kind != VXEVENT_CLICK)
        return;
    const void* sender = event->sender;
    TFCampaign* campaign = TFCampaign::GetInstance();
    if (sender == static_cast<VXWidget*>(&m_close))
        Close();
    else if (sender == static_cast<VXWidget*>(&m_reveal))
    {
        m_result = kReveal;
        Close();
    }
    else if (sender == static_cast<VXWidget*>(&m_buy))
        OnBuy();
    else if (sender == static_cast<VXWidget*>(&m_trade))
    {
        // Trade and start both end with kChosen and the same chosen mission; the interface mode,
        // true here and false for start, is what tells them apart. A missing game or campaign
        // skips its own step, and the screen still closes with kChosen.
        if (TFGame* game = TFGame::GetInstance())
            game->SetInterfaceMode(true);
        if (campaign)
            campaign->SetChosenMission(m_mission);
        m_result = kChosen;
        Close();
    }
    else if (sender == static_cast<VXWidget*>(&m_start))
    {
        if (campaign)
            campaign->SetChosenMission(m_mission);
        if (TFGame* game = TFGame::GetInstance())
            game->SetInterfaceMode(false);
        m_result = kChosen;
        Close();
    }
}
