// The running game's interface members: the bottom strip and its layout, the mission buttons and
// their locks, the campaign panel and the blazon counter, the play timer, the campaign map of the
// home camp, the mission state popup and the text of a campaign that is over.

#include "game/start/TFGame.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXResourceManager.h"
#include "VXLibNG/VXThreadedInput.h"
#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFRandom.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFGangMember.h"
#include "game/engine/TFEngine.h"
#include "game/interface/TFMinimap.h"
#include "game/interface/TFPartyBar.h"
#include "game/interface/TFWidgetBlazonBar.h"
#include "game/interface/TFWidgetPortrait.h"
#include "game/interface/TFWidgetRequirements.h"
#include "game/menus/TFMenuCampaignMap.h"
#include "game/menus/TFMenuDebriefing.h"
#include "game/menus/TFMenuInGame.h"
#include "game/menus/TFMenuLayout.h"
#include "game/menus/TFMenuMissionInfo.h"
#include "game/menus/TFMenuMissionState.h"
#include "game/menus/TFTextPages.h"
#include "game/script/CResDataBase.h"
#include "game/sound/TFSound.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFCommandMessage.h"
#include "game/start/TFKeyConfig.h"
#include "game/start/TFKeyboardInput.h"
#include "game/start/TFMessenger.h"
#include "game/start/TFPointerMessage.h"
#include "game/start/TFSkillPanel.h"
#include "game/start/TFStartupRecord.h"
#include "platform/Clock.h"

#include <algorithm>

namespace
{

// Mission types and the profile's location of the home camp.
constexpr u32 kTypeAttack = 1;
constexpr u32 kTypeAmbush = 3;
constexpr u32 kTypePseudo = 5;
constexpr u32 kTypeTactical = 6;
// Campaign values: blazons, seconds played in this game.
constexpr u32 kBlazons = 3;
// Counted in whole seconds: StopPlayTimer adds to it and GetPlayTime multiplies it by 1000 to get
// milliseconds.
constexpr u32 kSecondsPlayed = 6;
// The bottom strip's height, the camp alert button's blinking (state 1 between frames 1 and 2,
// 25 draws each), the blazon bar's height.
constexpr float kStripHeight = 80.0f;
constexpr u32 kAlertResource = 251;
constexpr u32 kAlertTip = 297;
constexpr u32 kAlertPeriod = 25;
constexpr u32 kMissionAResource = 281;
constexpr u32 kMissionBResource = 282;
constexpr u32 kClockResource = 1;
constexpr u32 kClockTip = 285;
constexpr u32 kDownArrowResource = 2;
constexpr u32 kUpArrowResource = 3;
constexpr u32 kZoomInResource = 4;
constexpr u32 kZoomOutResource = 5;
constexpr u32 kQuickStartResource = 23;
// "Quick Start" slides in from the right edge, 3 pixels a frame.
constexpr u16 kQuickStartSlide = 30;
constexpr u16 kQuickStartSlideStep = 3;
constexpr u32 kPreviousResource = 184;
constexpr u32 kNextResource = 185;
constexpr u32 kSelectAllResource = 240;
constexpr u32 kMissionInfoResource = 60;
constexpr u32 kCampResource = 241;
// The frame pieces; the bottom-centre piece has one picture for 800 and one for 1024 pixels, and so
// has the top piece, whose right bar runs down the screen's right edge.
constexpr u32 kBorderTopLeftResource = 46;
constexpr u32 kBorderTop800Resource = 47;
constexpr u32 kBorderBottomLeftResource = 48;
constexpr u32 kBorderBottomRightResource = 49;
constexpr u32 kBorderCenter800Resource = 50;
constexpr u32 kBorderCenter1024Resource = 51;
// The home camp's party bar pages once it holds more portraits than it has slots.
constexpr u32 kPortraitSlots = 5;
// The height is given to the blazon bar twice, in RebuildCampaignPanel when it is created and in
// Layout when the screen size changes.
constexpr float kBlazonBarHeight = 150.0f;
// Keys the campaign map leaves to the game: quick load, quick save and the game menu.
constexpr u32 kMapKeyMask = 7;
// The text shown when a game starts with the campaign over and no description says more.
constexpr u32 kPseudoFallbackText = 259;

// A missing mission or one without a profile counts as neither type, so the result of
// GetCurrentMission can be passed straight in.
bool IsAttackOrTactical(const TFMission* mission)
{
    return mission && mission->profile &&
           (mission->profile->type == kTypeAttack || mission->profile->type == kTypeTactical);
}

} // namespace

// Creates the strip's widgets and sets their first state. The screen size and the inWendmoor and
// campaignInterface flags are read here, so they have to be set before. The widgets get an empty
// box and have no useful place until Layout has run.
void TFGame::BuildInterface()
{
    // 10. The bottom strip and its buttons, at provisional places until Layout.
    const VXGeoBoundingBox2D provisional(0, 0, 0, 0);
    characterSelection.Create(u"Character Selection", VXGeoBoundingBox2D(0, 0, screenWidth, kStripHeight), 0);
    border.Create(u"Border", VXGeoBoundingBox2D(0, 0, screenWidth, kStripHeight), 0);
    // The widgets are of different classes, hence the generic parameter. A tip of 0 would leave a
    // widget without a tooltip.
    auto create = [&provisional](auto& widget, const char16_t* text, u32 resource, u32 tip)
    {
        widget.Create(text, provisional, 0, resource);
        if (tip != 0)
        {
            widget.SetTooltip(::GetText(tip));
            widget.SetTooltipOn(true);
        }
    };
    create(clockWidget, u"Clock", kClockResource, kClockTip);
    create(selectAllButton, u"Select All", kSelectAllResource, 294);
    create(previousPortraitButton, u"Previous portrait", kPreviousResource, 295);
    create(nextPortraitButton, u"Next Portrait", kNextResource, 296);
    create(downArrowButton, u"Down Arrow", kDownArrowResource, 283);
    create(upArrowButton, u"Up Arrow", kUpArrowResource, 284);
    create(zoomInButton, u"Zoom+", kZoomInResource, 289);
    create(zoomOutButton, u"Zoom-", kZoomOutResource, 290);
    create(missionInfoButton, u"", kMissionInfoResource, 288);
    create(campButton, u"", kCampResource, 299);
    create(campAlertButton, u"", kAlertResource, kAlertTip);
    previousPortraitButton.SetEnabled(false);
    nextPortraitButton.SetEnabled(false);
    campButton.SetEnabled(false);
    campAlertButton.GetRenderer().SetCycle(1, 1, 2, kAlertPeriod);
    // 11. The zoom buttons; "Border" lies under "Character Selection".
    characterSelection.AddWidget(&zoomInButton);
    characterSelection.AddWidget(&zoomOutButton);
    widgetManager.AddWindow(&border);
    widgetManager.AddWindow(&characterSelection);
    // A first place: on a screen 768 high the strip starts at 705 here, and Layout then sets it to
    // 688, which is 768 less the strip's 80 pixels.
    characterSelection.Move(VXGeoPoint2D(0.0f, static_cast<float>(screenHeight) - 63.0f));
    zoomInRunning = zoomOutRunning = partyScrollUp = partyScrollDown = 0;
    // 13. The posture arrows wait, hidden, for a selection that can stand or crouch.
    for (TFWidgetCheckButton* arrow : {&downArrowButton, &upArrowButton})
    {
        // Both arrows end up neither enabled nor checked. UpdateInterfaceButtons reads exactly
        // that state as "nothing to show", so they stay hidden until UpdateInterfacePass turns one
        // of them.
        characterSelection.AddWidget(arrow);
        arrow->SetEnabled(false);
        characterSelection.HideWidget(arrow);
        arrow->SetChecked(false);
    }
    // 14. The frame around the view; "Quick Start" waits for a slot entry; the mission buttons,
    // hidden until asked for, then the tooltips of the mode.
    borderTopLeft.Create(u"Border top-left", provisional, 0, kBorderTopLeftResource);
    borderBottomLeft.Create(u"Border bottom-left", provisional, 0, kBorderBottomLeftResource);
    borderBottomRight.Create(u"Border bottom-right", provisional, 0, kBorderBottomRightResource);
    borderBottomCenter.Create(u"Border bottom-center", provisional, 0, kBorderCenter800Resource);
    for (VXWidgetPicture* piece : {&borderTopLeft, &borderBottomLeft, &borderBottomRight, &borderBottomCenter})
        border.AddWidget(piece);
    create(quickStartButton, u"Quick Start", kQuickStartResource, 287);
    quickStartButton.SetEnabled(false);
    missionButtonA.Create(u"Start mission", provisional, 0, kMissionAResource);
    missionButtonB.Create(u"Quit mission", provisional, 0, kMissionBResource);
    characterSelection.AddWidget(&missionButtonA);
    characterSelection.AddWidget(&missionButtonB);
    // With the locks clear, the first ShowMissionButton call can enable a button at once.
    missionButtonALocked = missionButtonBLocked = 0;
    RefreshMissionButtonTips();
}

// The same two buttons do different things in the camp and in a mission, so their texts follow
// inWendmoor, and for the first button in the camp also campaignInterface. Call it again whenever
// one of these flags changes, as SetInterfaceMode does.
void TFGame::RefreshMissionButtonTips()
{
    missionButtonA.SetTooltipOn(true);
    missionButtonB.SetTooltipOn(true);
    if (inWendmoor)
    {
        missionButtonA.SetTooltip(::GetText(campaignInterface ? 325 : 298));
        missionButtonB.SetTooltip(::GetText(300));
    }
    else
    {
        missionButtonA.SetTooltip(::GetText(293));
        missionButtonB.SetTooltip(::GetText(292));
    }
}

// Computes each place from the given size and not from the previous place, so it can run again
// after any change of display mode. RebuildCampaignPanel also calls it to place a newly built
// panel, which means that rebuilding the panel also retires an existing popup at the end of this
// method. The result is true in every case and carries no information.
bool TFGame::Layout(u16 width, u16 height)
{
    screenWidth = width;
    screenHeight = height;
    SetScrollDeadZones();
    widgetManager.SetSurface(VXSURFACE_SCREEN);
    const float w = width, h = height;
    characterSelection.SetArea(VXGeoBoundingBox2D(0.0f, h - kStripHeight, w, h));
    border.SetArea(VXGeoBoundingBox2D(0.0f, h - kStripHeight, w, h));
    const VXGeoPoint2D origin = characterSelection.GetArea().min;
    // Moves the top left corner and keeps the widget's present size, which is why the widgets must
    // have been created before.
    auto placeAt = [](VXWidget& widget, const VXGeoPoint2D& at)
    {
        const VXGeoBoundingBox2D area = widget.GetArea();
        widget.SetArea(VXGeoBoundingBox2D(at, at + (area.max - area.min)));
    };
    previousPortraitButton.Move(origin + VXGeoVector2D(10.0f, 0.0f));
    nextPortraitButton.Move(origin + VXGeoVector2D(w - 40.0f, 0.0f));
    placeAt(zoomInButton, VXGeoPoint2D(w - 26.0f, 0.0f));
    placeAt(zoomOutButton, VXGeoPoint2D(w - 26.0f, 46.0f));
    placeAt(missionInfoButton, VXGeoPoint2D(w - 100.0f, 0.0f));
    placeAt(campButton, VXGeoPoint2D(w - 100.0f, 0.0f));
    placeAt(campAlertButton, VXGeoPoint2D(w - 100.0f, 0.0f));
    placeAt(quickStartButton, origin + VXGeoVector2D(w - 29.0f, -15.0f));
    placeAt(clockWidget, origin + VXGeoVector2D(w - 60.0f, 13.0f));
    placeAt(downArrowButton, origin + VXGeoVector2D(0.0f, 33.0f));
    placeAt(upArrowButton, origin + VXGeoVector2D(1.0f, -27.0f));
    // The strip's own offset cancels the screen height: (h - 80) + 185 - h puts the first button
    // at y 105 on any screen, and the second one, with 230, at 150. Changing kStripHeight would
    // therefore move both.
    placeAt(missionButtonA, origin + VXGeoVector2D(w - 45.0f, 185.0f - h));
    placeAt(missionButtonB, origin + VXGeoVector2D(w - 45.0f, 230.0f - h));
    borderTopLeft.Move(VXGeoPoint2D(0.0f, 0.0f));
    borderBottomLeft.Move(VXGeoPoint2D(0.0f, h - 165.0f));
    borderBottomRight.Move(VXGeoPoint2D(w - 320.0f, h - 165.0f));
    borderBottomCenter.Move(VXGeoPoint2D(320.0f, h - 110.0f));
    if (blazonBar && drawManager)
        blazonBar->SetArea(VXGeoBoundingBox2D(0.0f, 0.0f, drawManager->GetSurfaceWidth(0), kBlazonBarHeight));
    // The box has no height, as both y values are 2; it hands over the left and right edges and
    // the top line. The minimap below likewise gets a bare point, not an area.
    if (requirementsPanel)
        requirementsPanel->SetArea(VXGeoBoundingBox2D(40.0f, 2.0f, w - 40.0f, 2.0f));
    if (inWendmoor)
    {
        // Centred across the screen with its lower edge 10 pixels above the bottom: a button 100
        // wide on a screen of 1024 starts at x 462.
        const VXGeoVector2D size = selectAllButton.GetArea().max - selectAllButton.GetArea().min;
        selectAllButton.Move(VXGeoPoint2D((w - size.x) * 0.5f, h - size.y - 10.0f));
    }
    else if (minimap)
        minimap->SetArea(VXGeoBoundingBox2D(VXGeoPoint2D(w - 83.0f, 38.0f), VXGeoPoint2D(w - 83.0f, 38.0f)));
    // The bottom-centre piece spans what the corner pieces leave: none at 640 pixels; other widths
    // keep the picture they have.
    if (width == 640)
        borderBottomCenter.SetEnabled(false);
    else if (width == 800 || width == 1024)
    {
        // Both pieces are set for either width, so a change from 800 to 1024 and back swaps both
        // pictures. At 1024 the top piece returns to the resource it was created with.
        borderBottomCenter.SetResource(width == 800 ? kBorderCenter800Resource : kBorderCenter1024Resource);
        borderTopLeft.SetResource(width == 800 ? kBorderTop800Resource : kBorderTopLeftResource);
        borderBottomCenter.Move(VXGeoPoint2D(320.0f, h - 110.0f));
        borderBottomCenter.SetEnabled(true);
    }
    // The portraits take their places across the new width.
    if (partyBar)
        partyBar->PlaceAll();
    // A popup made for the old size goes; it may still be asking its question, so it is deleted
    // at the next frame.
    if (popupWindow)
    {
        // The widget manager was given the raw pointer, so the window is taken out of it before
        // the ownership moves on. popupWindow is empty afterwards, and ShowMissionStatePopup
        // builds a new one when the next question comes.
        widgetManager.RemoveWindow(popupWindow.get());
        m_retiredPopup = std::move(popupWindow);
    }
    return true;
}

// --- Mission buttons -------------------------------------------------------------------------------

void TFGame::ShowMissionButton(TFWidgetSoundButton& button, bool show, u8& shown, u8 locked)
{
    // The wish is recorded even while the button is locked, because LockMissionButton reads it
    // when the lock is lifted.
    shown = show ? 1 : 0;
    // Under a lock a request to show leaves the button as the lock left it, disabled. For example,
    // show with locked at 1 sets shown to 1 and the button stays hidden; unlocking then enables
    // and shows it. A request to hide is carried out whether locked or not.
    if (!(show && locked))
        button.SetEnabled(show);
    if (button.IsEnabled())
        characterSelection.ShowWidget(&button);
    else
        characterSelection.HideWidget(&button);
}

// The counterpart of ShowMissionButton: a lock disables the button whatever was asked for, and
// lifting it restores the last request kept in shown. In both methods the visibility follows the
// enabled state, so a button that takes no clicks is not drawn.
void TFGame::LockMissionButton(TFWidgetSoundButton& button, bool lock, u8& locked, u8 shown)
{
    locked = lock ? 1 : 0;
    button.SetEnabled(lock ? false : shown != 0);
    if (button.IsEnabled())
        characterSelection.ShowWidget(&button);
    else
        characterSelection.HideWidget(&button);
}

void TFGame::ShowMissionButtonA(bool show)
{
    ShowMissionButton(missionButtonA, show, missionButtonAShown, missionButtonALocked);
}

void TFGame::ShowMissionButtonB(bool show)
{
    ShowMissionButton(missionButtonB, show, missionButtonBShown, missionButtonBLocked);
}

void TFGame::LockMissionButtonA(bool lock)
{
    LockMissionButton(missionButtonA, lock, missionButtonALocked, missionButtonAShown);
}

void TFGame::LockMissionButtonB(bool lock)
{
    LockMissionButton(missionButtonB, lock, missionButtonBLocked, missionButtonBShown);
}

// --- Campaign panel --------------------------------------------------------------------------------

void TFGame::SetInterfaceMode(bool campaign)
{
    // The flag has to change first, since the tooltips and the panel are chosen by it. The panel
    // comes last because in the camp, with a mission chosen, RebuildCampaignPanel may overrule the
    // first button and offer it according to the team.
    campaignInterface = campaign ? 1 : 0;
    ShowMissionButtonA(campaign);
    ShowMissionButtonB(campaign);
    RefreshMissionButtonTips();
    RebuildCampaignPanel();
}

// Tests the next mission's team against the profile without needing a panel; RefreshCampaignPanel
// falls back on it when no requirements panel exists. Each required character must be in the team
// in person, while a needed action counts as soon as the team has it. An empty team fails even
// when the mission asks for nothing.
bool TFGame::AreRequirementsMet(const TFMission& mission)
{
    const TFCampaign* campaign = TFCampaign::GetInstance();
    if (!campaign || !mission.profile)
        return false;
    const std::vector<TFGangMember*>& team = campaign->GetNextMissionTeam();
    if (team.empty())
        return false;
    for (const TFCharacterProfile* character : mission.profile->requiredCharacters)
        if (!TFCampaign::IsProfileInTeam(character, team))
            return false;
    for (u32 action : mission.profile->neededActions)
        if (!TFCampaign::TeamHasAction(action, team))
            return false;
    return true;
}

// Drops both panels and then builds at most one of them, so the blazon bar and the requirements
// never share the top of the screen. Each panel leaves the widget manager before it is destroyed,
// because the manager was given a raw pointer to it.
void TFGame::RebuildCampaignPanel()
{
    if (blazonBar)
    {
        widgetManager.RemoveWindow(blazonBar.get());
        blazonBar.reset();
    }
    if (requirementsPanel)
    {
        widgetManager.RemoveWindow(requirementsPanel.get());
        requirementsPanel.reset();
    }
    TFCampaign* campaign = TFCampaign::GetInstance();
    // The blazon bar belongs to attack and tactical missions and to the camp's campaign interface.
    // Otherwise the camp shows what the chosen mission requires, unless that mission is a pseudo
    // mission or none is chosen.
    if (campaign && (IsAttackOrTactical(campaign->GetCurrentMission()) || (campaignInterface && inWendmoor)))
    {
        blazonBar = std::make_unique<TFWidgetBlazonBar>(campaignInterface != 0);
        const float width = drawManager ? drawManager->GetSurfaceWidth(0) : screenWidth;
        blazonBar->Create(VXGeoBoundingBox2D(0.0f, 0.0f, width, kBlazonBarHeight));
        blazonBar->UpdateRow(0);
        widgetManager.AddWindow(blazonBar.get());
    }
    else if (campaign && inWendmoor && campaign->GetChosenMission() && campaign->GetChosenMission()->profile &&
             campaign->GetChosenMission()->profile->type != kTypePseudo)
    {
        requirementsPanel = std::make_unique<TFWidgetRequirements>();
        requirementsPanel->Create(campaign->GetChosenMission());
        requirementsPanel->SetSurface(VXSURFACE_SCREEN);
        widgetManager.AddWindow(requirementsPanel.get());
        // The panel itself reports whether the team meets the requirements, and that answer
        // decides whether the start button is offered.
        ShowMissionButtonA(requirementsPanel->UpdateTeam(campaign->GetNextMissionTeam()));
        RefreshRequirementsPanel();
    }
    const TFGraphicConfig& graphics = TFEngine::ProfileGraphics();
    // Needed in each case, even when no panel was built: Layout gives the new panel its place. The
    // size comes from the player's profile and not from the present screenWidth and screenHeight.
    Layout(static_cast<u16>(graphics.resolution.x), static_cast<u16>(graphics.resolution.y));
}

// Brings the first mission button and the bar up to date after the team has changed, without
// building a panel anew. Without a special mission it does nothing, not even for the requirements
// of a chosen mission.
void TFGame::RefreshCampaignPanel()
{
    TFCampaign* campaign = TFCampaign::GetInstance();
    if (!campaign || !campaign->GetSpecialMission())
        return;
    TFMission& special = *campaign->GetSpecialMission();
    if (campaignInterface)
    {
        ShowMissionButtonA(campaign->CanTradePeasantsForBlazon(special));
        const u16 quotation = special.profile ? special.profile->peasantsPerBlazon : 0;
        // The row shows how many whole blazons the peasants would buy: 7 peasants at 3 for a
        // blazon give 2. A quotation of 0 means no trade and must not reach the division.
        if (blazonBar)
            blazonBar->UpdateRow(quotation != 0 ? campaign->GetBlazonTradeCount() / quotation : 0);
        return;
    }
    TFMission* chosen = campaign->GetChosenMission();
    if (inWendmoor && chosen && chosen->profile && chosen->profile->type != kTypePseudo)
        ShowMissionButtonA(requirementsPanel ? requirementsPanel->UpdateTeam(campaign->GetNextMissionTeam())
                                             : AreRequirementsMet(*chosen));
}

// Does nothing in the campaign interface, so the callers need not check the mode or whether the
// panel exists.
void TFGame::RefreshRequirementsPanel()
{
    if (!campaignInterface && requirementsPanel && engine)
        requirementsPanel->ShowSelection(engine->selection);
}

// Settles what follows from the present number of blazons. In the camp a pseudo mission is
// completed once the number is reached; in a mission the outcome depends on the current mission's
// type and on flag. Each of the three menus may be null, and the first two are used as a campaign
// map and a mission info screen where the casts confirm it.
void TFGame::UpdateBlazonNumber(TFMenuWindow* first, TFMenuWindow* second, TFMenuWindow* third, bool flag)
{
    TFCampaign* campaign = TFCampaign::GetInstance();
    TFMission* special = campaign ? campaign->GetSpecialMission() : nullptr;
    if (!special || !special->profile)
    {
        ReportError(0, "TFGame", __LINE__,
                    "ACHTUNG ! Couldn't update blazon number because the game is not running in campaign mode !");
        return;
    }
    const i32 required = special->profile->blazonTotal;
    const i32 offset = special->profile->blazonOffset;
    const i32 blazons = campaign->GetValue(kBlazons);
    auto* screen = dynamic_cast<TFMenuMissionInfo*>(second);
    if (inWendmoor)
    {
        if (special->profile->type == kTypePseudo)
        {
            if (blazons >= required)
            {
                // The price is subtracted, so a surplus survives: 7 blazons with 5 required leave
                // 2. The special mission is then marked as won, taken off the accessible ones and
                // no longer chosen before the list is updated, and the map is refreshed after that
                // so that it draws the new list.
                campaign->AddValue(kBlazons, -required);
                campaign->SetMissionResult(true, special);
                campaign->TakeFromAccessible(special);
                campaign->ClearChosenMission();
                campaign->UpdateAccessibleMissions();
                if (third)
                    third->Close();
                if (second)
                    second->Close();
                if (auto* map = dynamic_cast<TFMenuCampaignMap*>(first))
                    map->Refresh();
                RequestMissionEndDialog();
            }
            else if (screen)
                screen->SetButtonsEnabled(campaign->CanWinSpecialBlazon(*special), campaign->CanBuyBlazon(*special),
                                          campaign->CanTradePeasantsForBlazon(*special));
        }
        else if (blazons >= required - offset)
        {
            // Enough blazons have been gathered for this stage: with 5 required and an offset of 2
            // this holds from 3 on. The screen's three ways to gain another one are switched off.
            if (third)
                third->Close();
            if (screen)
                screen->SetButtonsEnabled(false, false, false);
        }
        if (blazonBar)
            blazonBar->UpdateRow(0);
        return;
    }
    const TFMission* current = campaign->GetCurrentMission();
    // 7 stands for "no current mission" here; it matches neither of the types tested below, so
    // nothing happens.
    const u32 kind = current && current->profile ? current->profile->type : 7;
    if (kind == kTypeAttack)
    {
        if (blazonBar)
            blazonBar->UpdateRow(0);
        if (blazons >= required)
        {
            // With flag set the blazons are used up and the count restarts at 0, surplus included.
            // Without it, reaching the number wins the running mission through the engine.
            if (flag)
                campaign->SetValue(kBlazons, 0);
            else if (engine)
                engine->WinMission(true);
        }
    }
    else if (kind == kTypeTactical)
    {
        if (flag && blazons >= required)
        {
            // Reaching the full number with flag set also closes the special mission, so it is
            // marked as won and can't be chosen again.
            campaign->SetValue(kBlazons, 0);
            campaign->SetMissionResult(true, special);
            campaign->TakeFromAccessible(special);
        }
        else if (blazons > required - offset)
        {
            // A tactical mission can't bring more than the required number less the offset. With 5
            // required, an offset of 2 and 4 blazons the value is cut back to 3, and the bar is
            // told about the 1 above the limit. The same cut applies with flag set as long as the
            // full number is not reached.
            campaign->SetValue(kBlazons, required - offset);
            if (blazonBar)
                blazonBar->ShowGain(static_cast<u32>(blazons - (required - offset)));
        }
        if (blazonBar)
            blazonBar->UpdateRow(0);
    }
}

// Gives up members of the next mission's team for blazons at the chosen mission's rate. It returns
// without a change when no mission is chosen or when the rate is 0, which would otherwise be a
// divisor below.
void TFGame::TradePeasantsForBlazons()
{
    TFCampaign* campaign = TFCampaign::GetInstance();
    if (!campaign || !campaign->GetChosenMission() || !campaign->GetChosenMission()->profile)
        return;
    const u16 quotation = campaign->GetChosenMission()->profile->peasantsPerBlazon;
    if (quotation == 0)
        return;
    const u16 count = campaign->GetBlazonTradeCount();
    // A copy on purpose: members leave the gang inside the loop, and the campaign's own team may
    // change with them.
    const std::vector<TFGangMember*> team = campaign->GetNextMissionTeam();
    u16 traded = 0;
    for (TFGangMember* member : team)
    {
        if (traded >= count)
            break;
        // One who already left the gang is not traded and pays nothing.
        if (!campaign->IsGangMember(member))
            continue;
        ++traded;
        // A member with more life points than the draw survives the trade and may be recruited
        // again; any other leaves the gang for good.
        const u32 draw = TFRandom::Next() % 200;
        // The comparison is strict: with 100 life points a draw of 99 lets the member survive and
        // a draw of 100 does not. A member with 0 life points is lost whatever the draw.
        if (member->GetHealth() > draw)
            campaign->MoveToCandidatePool(member);
        else
            campaign->RemoveGangMember(member);
        // Either way the member leaves the level too, or a figure would remain in the camp for
        // someone who is no longer in the gang.
        if (engine)
            engine->RemovePCByProfile(member);
    }
    campaign->ClearNextMissionTeam();
    // Whole blazons only: 7 traded at 3 for a blazon pay 2. traded counts those who really were in
    // the gang, so it can be lower than the trade count that the bar was computed from.
    campaign->AddValue(kBlazons, traded / quotation);
}

// --- Play timer ------------------------------------------------------------------------------------

void TFGame::StartPlayTimer()
{
    // A start value of 0 means "stopped", so a tick count of 0 is raised to 1. Starting a running
    // timer changes nothing and keeps the time it has gathered.
    if (playTimerStart == 0)
        playTimerStart = std::max<u32>(platform::Clock::TickCount(), 1);
}

void TFGame::StopPlayTimer()
{
    if (playTimerStart == 0)
        return;
    // The time is booked in whole seconds and the rest is dropped: 3999 milliseconds add 3.
    // Setting the start back to 0 afterwards keeps a second stop from booking the same time twice,
    // and it happens without a campaign as well.
    if (TFCampaign* campaign = TFCampaign::GetInstance())
        campaign->AddValue(kSecondsPlayed, static_cast<i32>((platform::Clock::TickCount() - playTimerStart) / 1000));
    playTimerStart = 0;
}

u32 TFGame::GetPlayTime() const
{
    const TFCampaign* campaign = TFCampaign::GetInstance();
    // Milliseconds: the booked seconds plus what the running timer has gathered since its start.
    // With 90 seconds booked and 2500 milliseconds running the result is 92500. Asking does not
    // stop or restart the timer.
    u32 time = campaign ? static_cast<u32>(campaign->GetValue(kSecondsPlayed)) * 1000 : 0;
    if (playTimerStart != 0)
        time += platform::Clock::TickCount() - playTimerStart;
    return time;
}

// --- Dialogs ---------------------------------------------------------------------------------------

void TFGame::ShowMissionEndDialog()
{
    missionEndDialogRequested = 1;
    missionEndDialogOpen = 1;
    bool closedByResult = false;
    // Each round builds the layout and the map from scratch, as both take their size when they are
    // created. One round is the normal case.
    for (;;)
    {
        TFMenuLayout layout(0, 0, true, true, &widgetManager);
        TFMenuCampaignMap map(nullptr, &layout);
        // Lets CloseMenuWindow reach the map while it is open. The map lives on this loop's stack,
        // so the pointer is cleared before the round ends.
        menuWindow = &map;
        menuWindowClosed = 0;
        layout.SetGameKeys(kMapKeyMask);
        map.Initialize();
        map.Open(true, true);
        map.ReleaseBackground();
        closedByResult = layout.IsClosed();
        menuWindow = nullptr;
        // A change of display mode closed the map: it is built again at the new size.
        if (!menuWindowClosed || requestCode != GameRequestNone)
            break;
    }
    TFCampaign* campaign = TFCampaign::GetInstance();
    // This replaces whatever request the map may have left behind.
    if (campaign && campaign->GetARES() == 0)
        requestCode = GameRequestContinue;
    // A camp whose map has no mission left offers no trade for one and no way back to that map.
    const bool missionLeft = !inWendmoor || !campaign || !campaign->GetAccessibleMissions().empty() ||
                             campaign->GetChosenMission();
    // Outside the camp missionLeft is true. In the camp without a mission the interface leaves
    // campaign mode first; the second mission button is set after that, since SetInterfaceMode
    // changes it too.
    if (!missionLeft)
        SetInterfaceMode(false);
    ShowMissionButtonB(missionLeft);
    // The alert has been answered by opening the map, so the camp button takes its place. The two
    // shown flags must be set before ShowCampButtons, which decides by them.
    campAlertButton.SetEnabled(false);
    campButton.SetEnabled(true);
    campButtonShown = 1;
    campAlertShown = 0;
    ShowCampButtons();
    RebuildCampaignPanel();
    RefreshCampaignPanel();
    missionEndDialogRequested = 0;
    menuWindowClosed = 0;
    // The open flag stays set when the layout reported itself closed. RunInGameMenu also reads
    // this flag to decide whether a save has to be written at once.
    if (!closedByResult)
        missionEndDialogOpen = 0;
    TellPointerAfterMenu();
}

bool TFGame::ShowDebriefingChoice()
{
    // Past the campaign's end (ARES 10 and up, read as a signed byte so that unset counts as
    // below) a mission ends with no debriefing, and so with no choice.
    const TFCampaign* campaign = TFCampaign::GetInstance();
    // The limit itself is excluded: 9 still shows the debriefing and 10 does not, while 255 reads
    // as -1 and shows it. Without a campaign it is shown as well.
    const bool shown = !campaign || static_cast<i8>(campaign->GetARES()) < 10;
    // The menu music of the debriefing waits for the mission's jingle, which it would pause.
    if (shown && sound)
        sound->SwitchToMenuMusicAfterJingle();
    if (shown)
        TFMenuDebriefing::ShowDebriefing(engine ? engine->debriefingId : 0, requestCode == GameRequestWon,
                                         true);
    if (sound)
        sound->SetActivation(2);
    // False means that nobody asked to leave, either because the debriefing was not shown or
    // because it ran to its normal end. The timer and the sound are then left as they are.
    if (!shown || !TFMenuDebriefing::IsLeaveRequested())
        return false;
    // A load request is passed on as the game's own request together with the chosen save game.
    // Any other code leaves requestCode untouched, and the caller learns from the result true that
    // the player left.
    const auto [code, saveGame] = TFMenuDebriefing::GetRequest();
    if (code == TFMenuDebriefing::kLoadRequest)
    {
        requestCode = GameRequestLoad;
        requestArgument = 0;
        requestSaveGame = saveGame;
    }
    StartPlayTimer();
    if (sound)
        sound->SetActivation(3);
    return true;
}

void TFGame::CloseMenuWindow()
{
    // The flag is set even when no window is open. ShowMissionEndDialog takes it, as long as no
    // game request is pending, as the order to build the map again.
    if (menuWindow)
        menuWindow->Close();
    menuWindowClosed = 1;
}

namespace
{

// What the popup needs for one question: the text's id, the command it is given, and whether it
// belongs to the first mission button or the second. The table below has a row for each value up
// to QuestionLast, in the order of the enumeration, so a new question needs its row at the
// matching place.
struct MissionQuestionForm
{
    u32 text, command;
    bool buttonA;
};

// Indexed by TFMissionQuestion.
constexpr MissionQuestionForm kMissionQuestions[QuestionLast + 1] = {
    {0, 0, true},
    {235, CmdLeaveMission, true},
    {238, CmdLeaveMission, false},
    {241, CmdConfirmMissionButtonA, true},
    {253, CmdConfirmMissionButtonA, true},
    {255, CmdConfirmMissionButtonB, false},
};

} // namespace

void TFGame::ShowMissionStatePopup(TFMissionQuestion question)
{
    // The range check protects the table lookup below. A popup that is still active keeps its
    // question, and the new one is dropped, not queued.
    if (question == QuestionNone || question > QuestionLast || (popupWindow && popupWindow->IsActive()))
        return;
    if (!popupWindow)
    {
        // Built for the first question and kept for later ones. Layout gives it away when the
        // screen is laid out again, so this can happen more than once in a game.
        popupWindow = std::make_unique<TFMenuMissionState>();
        popupWindow->Initialize();
        popupWindow->SetSurface(VXSURFACE_SCREEN);
        widgetManager.AddWindow(popupWindow.get());
    }
    const MissionQuestionForm& form = kMissionQuestions[question];
    m_popupQuestion = question;
    popupWindow->SetButton(form.buttonA,
                           form.buttonA ? static_cast<VXWidget*>(&missionButtonA) : &missionButtonB);
    popupWindow->SetText(::GetText(form.text));
    popupWindow->SetCommand(form.command);
    popupWindow->Show(true);
    popupWindow->SetActive(true);
}

void TFGame::ShowPseudoMissionText()
{
    TFCampaign* campaign = TFCampaign::GetInstance();
    const u32 id = campaign ? campaign->GetPseudoMissionId() : 0;
    CResDataBase database;
    std::u16string text;
    // A failed load costs no more than a warning. A missing file, a missing record, a missing
    // resource manager and an empty text all leave text empty and so end in the fallback text
    // below.
    if (!database.Load(id, g_startupRecord.textFolder))
        ReportError(0, "TFgame", __LINE__, "Warning: unable to load the resource description for the mission '%s'\n",
                    database.MakeFileName(id).c_str());
    else if (const TFLevelRecord* record = database.Find(id))
        if (resourceManager)
            resourceManager->GetText(record->lostText, 0, text);
    if (text.empty())
        text = ::GetText(kPseudoFallbackText);
    TFMenuLayout layout(0, 0, true, true, &widgetManager);
    TFTextPages::Show(layout, text, false);
}

// --- In-game menu ----------------------------------------------------------------------------------

void TFGame::OpenInGameMenu()
{
    // The picture is taken before the menu is opened and covers the view.
    if (engine)
        engine->CaptureThumbnail();
    if (sound)
        sound->SetActivation(2);
    resumeSoundPending = 1;
    RunInGameMenu();
}

void TFGame::RunInGameMenu()
{
    // The time spent in the menu does not count as played. StartPlayTimer at the end begins a new
    // stretch, so each way out of the loop has to reach it.
    StopPlayTimer();
    u32 request = TFMenuInGame::kResume;
    TFSaveGame* saveGame = nullptr;
    for (;;)
    {
        TFMenuLayout layout(0, 0, true, true, &widgetManager);
        TFMenuInGame menu(&layout, false);
        layout.SetGameKeys(TFKeyboardInput::AllowQuickLoad | TFKeyboardInput::AllowQuickSave);
        menu.Initialize();
        menu.Open(true, true);
        menu.ReleaseBackground();
        request = menu.GetRequest();
        // The request and the save game are read while the menu still exists; it is destroyed at
        // the end of each round.
        saveGame = menu.GetSaveGame();
        if (!menu.NeedsRebuild())
            break;
        // The options changed the display mode: the game and the menu are laid out again.
        const TFPlayerProfile* profile = TFPlayerProfileManager::Instance().GetCurrentProfile();
        if (profile)
            Layout(static_cast<u16>(profile->graphic.resolution.x), static_cast<u16>(profile->graphic.resolution.y));
        // No menu of this loop is registered in menuWindow, so this reaches a campaign map lying
        // underneath. It closes, and ShowMissionEndDialog builds it again at the new size.
        CloseMenuWindow();
    }
    // 4. The keys and options the menu may have changed take effect.
    if (engine)
        engine->ApplyProfileOptions();
    if (keyboard)
    {
        // The bindings are read anew before the keyboard's state is cleared, so that keys handled
        // under the old bindings leave nothing behind for the new ones. The widgets' own hotkeys
        // are renewed just below.
        keyboard->ReloadBindings();
        keyboard->Clear();
    }
    ApplyWidgetHotkeys();
    // A game key inside the menu (quick load) has already set its own request.
    if (requestCode == GameRequestNone)
    {
        requestCode = request;
        requestArgument = 0;
        requestSaveGame = saveGame;
    }
    // Over the campaign map the frame loop waits for the map: a save is written now, so that it
    // holds the camp as it stands, the map still open, and not what the map's choice makes of it.
    if (requestCode == GameRequestSave && missionEndDialogOpen)
    {
        u32 unused = 0;
        HandleRequest(unused);
    }
    TellPointerAfterMenu();
    StartPlayTimer();
}

void TFGame::TellPointerAfterMenu()
{
    // The frame that opened the screen found the pointer over the interface, and the map took no
    // part; the screen covered all of it since.
    widgetManager.SetCursorPosition(VXThreadedInput::GetCursorPosition());
    if (engine)
        engine->pickUnderCursor = 1;
    // The mouse itself has not moved, so a move message is made up to have the listeners look at
    // the pointer again. Its position is read back from the widget manager, which is why that was
    // updated first.
    TFPointerMessage move(PtrMove, widgetManager.GetCursorPosition());
    TFMessenger::Instance().Dispatch(move);
}

// --- Party bar -------------------------------------------------------------------------------------

void TFGame::AddToPartyBar(TFWidgetPortrait* portrait)
{
    // The party bar may be missing, and this method and the next ones then do nothing, so their
    // callers need no check.
    if (!partyBar || !portrait)
        return;
    partyBar->Add(portrait);
}

void TFGame::RemoveFromPartyBar(TFWidgetPortrait* portrait)
{
    if (partyBar && portrait)
        partyBar->Remove(portrait);
}

void TFGame::ClearPartyBar()
{
    if (partyBar)
        partyBar->RemoveAll();
}

void TFGame::RefreshPartyBar()
{
    if (partyBar)
        partyBar->Update();
}

// Null is a normal answer: there may be no engine, the handle may belong to something other than a
// PC, or the PC may have no portrait.
TFWidgetPortrait* TFGame::FindPortrait(u32 actor) const
{
    if (!engine)
        return nullptr;
    auto* pc = dynamic_cast<TFElementActorPC*>(engine->ElementFromHandle(actor));
    return pc ? pc->GetPortrait() : nullptr;
}

u32 TFGame::GetPartyBarActor(u16 index)
{
    const TFWidgetPortrait* portrait = partyBar ? partyBar->GetPortrait(index) : nullptr;
    // 0 stands for "no actor": no bar, no portrait at this index, or a portrait without a PC.
    return portrait && portrait->GetPC() ? portrait->GetPC()->GetHandle() : 0;
}

namespace
{

// Shared by the lookups below. It turns a handle into a PC and gives null without an engine or for
// an element of another kind, so each caller chooses its own neutral answer.
TFElementActorPC* PCOf(TFEngine* engine, u32 actor)
{
    return engine ? dynamic_cast<TFElementActorPC*>(engine->ElementFromHandle(actor)) : nullptr;
}

} // namespace

u16 TFGame::GetActionSlot(u32 actor, u16 action)
{
    // 65535, the highest u16, means that no slot can be named. It lies outside the three slots 0
    // to 2, so it can't be mistaken for one.
    const TFElementActorPC* pc = PCOf(engine.get(), actor);
    return pc && pc->GetProfile() ? static_cast<u16>(pc->GetActionIndex(action)) : 65535;
}

u16 TFGame::GetSlotAction(u32 actor, u16 slot)
{
    const TFElementActorPC* pc = PCOf(engine.get(), actor);
    // A slot of 3 or more is answered with 0 before GetAction is asked.
    return pc && pc->GetProfile() && slot < 3 ? static_cast<u16>(pc->GetAction(slot)) : 0;
}

bool TFGame::IsSlotDisabled(u32 actor, u16 slot)
{
    const TFElementActorPC* pc = PCOf(engine.get(), actor);
    // Either flag is enough to block the slot. An unknown actor or a slot of 3 or more counts as
    // not disabled, so false does not prove that the slot can be used.
    return pc && slot < 3 && (pc->actionDisabled[slot] || pc->actionLocked[slot]);
}

bool TFGame::IsPortraitButtonEnabled(u32 actor, u16 slot)
{
    const TFElementActorPC* pc = PCOf(engine.get(), actor);
    return pc && pc->GetPortrait() && pc->GetPortrait()->IsActionButtonEnabled(slot);
}

void TFGame::SelectAction(u32 actor, u16 action)
{
    if (TFElementActorPC* pc = PCOf(engine.get(), actor))
        pc->SelectAction(action);
}

void TFGame::RestartSelectionHighlight(u32 actor)
{
    if (TFElementActorPC* pc = PCOf(engine.get(), actor))
        pc->selectionFlashStarted = 0;
}

// Forces the slot's icon on for the whole selection, even for those who have no action in it: in
// group mode it marks who will receive one. RestoreSlotButtonsOfSelected undoes this by setting
// the icon to what the PC really holds.
void TFGame::ShowSlotButtonsOfSelected(u16 slot)
{
    if (!engine)
        return;
    for (u32 i = 0; i < engine->pcs.Size(); ++i)
    {
        auto* pc = dynamic_cast<TFElementActorPC*>(engine->pcs[i]);
        if (pc && pc->GetPortrait() && engine->IsSelectedHandle(pc->GetHandle()))
            pc->GetPortrait()->ShowSlotIcon(slot, true);
    }
}

void TFGame::RestoreSlotButtonsOfSelected(u16 slot)
{
    if (!engine)
        return;
    for (u32 i = 0; i < engine->pcs.Size(); ++i)
    {
        auto* pc = dynamic_cast<TFElementActorPC*>(engine->pcs[i]);
        if (pc && pc->GetPortrait() && engine->IsSelectedHandle(pc->GetHandle()))
            pc->GetPortrait()->ShowSlotIcon(slot, TFEngine::HasPCSlotAction(pc, slot));
    }
}

// The same restoring for those outside the selection. It is needed when the selection changes in
// group mode, since a PC that was just deselected would otherwise keep its forced icon.
void TFGame::RestoreSlotButtonsOfOthers(u16 slot)
{
    if (!engine)
        return;
    for (u32 i = 0; i < engine->pcs.Size(); ++i)
    {
        auto* pc = dynamic_cast<TFElementActorPC*>(engine->pcs[i]);
        if (pc && pc->GetPortrait() && !engine->IsSelectedHandle(pc->GetHandle()))
            pc->GetPortrait()->ShowSlotIcon(slot, TFEngine::HasPCSlotAction(pc, slot));
    }
}

// A key without a binding entry leaves the widget's present hotkey in place. The minimap is
// skipped in the camp. The result is true in each case, even without a key configuration.
bool TFGame::ApplyWidgetHotkeys()
{
    const TFKeyConfig* keys = GetKeyConfig();
    if (!keys)
        return true;
    if (const u16* up = keys->GetKeyPtr(KeyStandUp))
        upArrowButton.SetHotKey(*up);
    if (const u16* down = keys->GetKeyPtr(KeyCrouch))
        downArrowButton.SetHotKey(*down);
    if (const u16* clock = keys->GetKeyPtr(KeyClock))
        clockWidget.SetHotKey(*clock);
    if (const u16* map = keys->GetKeyPtr(KeyMinimap); map && minimap && !inWendmoor)
        minimap->SetHotKey(*map);
    return true;
}

void TFGame::ClickClock()
{
    if (groupMode)
    {
        // Steps through the slots in a circle: 0, 1, 2 and back to 0. groupSlot is not changed
        // here, because ProcessButton needs the old slot to restore its icons and stores the new
        // one itself.
        TFButtonMessage next(BtnGroupSlotNext, 0, (groupSlot + 1u) % 3u);
        TFMessenger::Instance().Dispatch(next);
        return;
    }
    // Here the slot has to be stored before the message goes out: the BtnGroupSlotOn case works
    // with groupSlot and does not look at the message's value.
    groupSlot = FindFreeGroupSlot();
    TFButtonMessage on(BtnGroupSlotOn, 0, groupSlot);
    TFMessenger::Instance().Dispatch(on);
}

// Finds the lowest slot in which nobody selected holds an action. If one PC uses slot 0 and
// another slot 1, the answer is 2. With all three taken, or without an engine, it is 0, so that
// result does not guarantee a free slot. An empty selection gives 0 as well.
u16 TFGame::FindFreeGroupSlot()
{
    if (!engine)
        return 0;
    for (u16 slot = 0; slot < 3; ++slot)
    {
        bool taken = false;
        for (TFElement* actor : engine->selection)
            taken = taken || TFEngine::HasPCSlotAction(dynamic_cast<TFElementActorPC*>(actor), slot);
        if (!taken)
            return slot;
    }
    return 0;
}

void TFGame::UpdateQuickStartButton()
{
    // The previous state is needed below to tell a first appearance from a refresh; without it
    // each call would start the slide again.
    const u8 wasShown = quickStartShown;
    quickStartShown = 0;
    for (u32 i = 0; engine && i < engine->pcs.Size() && !quickStartShown; ++i)
    {
        auto* pc = dynamic_cast<TFElementActorPC*>(engine->pcs[i]);
        // One action held by one PC is enough; the outer loop then stops through its condition.
        for (u16 slot = 0; pc && slot < 3; ++slot)
            if (TFEngine::HasPCSlotAction(pc, slot))
                quickStartShown = 1;
    }
    // Shown, it also takes clicks: a button on offer that ignored them would offer nothing.
    quickStartButton.SetEnabled(quickStartShown != 0);
    if (quickStartShown && !wasShown)
    {
        // It slides in from the screen's right edge onto its place.
        const VXGeoBoundingBox2D place(characterSelection.GetArea().min +
                                           VXGeoVector2D(static_cast<float>(screenWidth) - 29.0f, -15.0f),
                                       characterSelection.GetArea().min +
                                           VXGeoVector2D(static_cast<float>(screenWidth) - 29.0f, -15.0f) +
                                           (quickStartButton.GetArea().max - quickStartButton.GetArea().min));
        // The target place uses the same offsets as Layout, 29 pixels from the right edge and 15
        // above the strip, and the two have to be changed together.
        quickStartButton.slideBox = place;
        quickStartButton.countdown = kQuickStartSlide;
        quickStartButton.step = kQuickStartSlideStep;
    }
    if (quickStartShown)
        border.ShowWidget(&quickStartButton);
    else
        border.HideWidget(&quickStartButton);
}

void TFGame::ShowZoomButtons(u32 ability)
{
    // The two abilities sit in separate halves of the value: 0x10000 allows zooming in and 1
    // zooming out, so 0x10001 shows both buttons and 0 hides both.
    zoomInShown = (ability & 0x10000) ? 1 : 0;
    zoomOutShown = (ability & 1) ? 1 : 0;
    for (auto [button, shown] : {std::pair<VXWidgetButtonBitmap*, u8>{&zoomInButton, zoomInShown},
                                 {&zoomOutButton, zoomOutShown}})
    {
        button->SetEnabled(shown != 0);
        if (shown)
            characterSelection.ShowWidget(button);
        else
            characterSelection.HideWidget(button);
    }
}

// Carries out what other code has noted in flags since the last pass: the running zooms and the
// posture that was asked for.
void TFGame::UpdateInterfacePass()
{
    for (auto [button, running] : {std::pair<VXWidgetButtonBitmap*, u8>{&zoomInButton, zoomInRunning},
                                   {&zoomOutButton, zoomOutRunning}})
        if (running)
        {
            // Repeated in each pass while the zoom runs, so the button looks held down even when
            // the zoom was not started by clicking it.
            button->SetMousePhase(VXPHASE_PRESSED);
            characterSelection.ShowWidget(button);
        }
    // The arrow asked for is shown chosen and takes no second click; the other one waits hidden.
    auto turn = [this](TFWidgetCheckButton& chosen, TFWidgetCheckButton& other)
    {
        characterSelection.HideWidget(&other);
        other.SetEnabled(true);
        other.SetChecked(false);
        characterSelection.ShowWidget(&chosen);
        chosen.SetEnabled(false);
        chosen.SetChecked(true);
    };
    // ProcessButton sets these flags on BtnPosture. If both were set since the last pass, the
    // upward turn runs second and decides. They are cleared afterwards, so each request turns the
    // arrows once.
    if (partyScrollDown)
        turn(downArrowButton, upArrowButton);
    if (partyScrollUp)
        turn(upArrowButton, downArrowButton);
    partyScrollDown = partyScrollUp = 0;
}

void TFGame::UpdateInterfaceButtons()
{
    if (partyBar)
        partyBar->Update();
    // The rest concerns the camp, where the bar holds the selection and not a fixed party.
    if (!inWendmoor || !partyBar)
        return;
    const u32 count = partyBar->GetCount();
    // Five portraits fit without paging; the sixth brings the paging buttons and hides the posture
    // arrows.
    const bool paging = count > kPortraitSlots;
    for (TFWidgetCheckButton* arrow : {&downArrowButton, &upArrowButton})
        if (paging)
            characterSelection.HideWidget(arrow);
        else if (arrow->IsEnabled() || arrow->IsChecked())
            characterSelection.ShowWidget(arrow);
    previousPortraitButton.SetEnabled(paging);
    nextPortraitButton.SetEnabled(paging);
    // The gang sets off only when it fits the chosen mission's start places (the campaign
    // interface has no such limit) and the selection all belongs to it.
    const TFCampaign* campaign = TFCampaign::GetInstance();
    if (const TFMission* chosen = campaign ? campaign->GetChosenMission() : nullptr)
    {
        const u32 places = chosen->profile ? chosen->profile->pcSlotCount : 0;
        // With 4 start places, 4 portraits can set off and 5 can't, except in the campaign
        // interface. A mission without a profile has 0 places and so blocks any gang outside that
        // interface. When no mission is chosen the button keeps its state.
        campButton.SetEnabled(count > 0 && (count <= places || campaignInterface) && AreSelectedInNextTeam());
    }
    if (count > 0)
        characterSelection.HideWidget(&selectAllButton);
    else
        characterSelection.ShowWidget(&selectAllButton);
}

// An empty selection passes, and so does a missing engine or campaign, as there is nothing to
// object to. One selected element that is not a PC, or whose profile is not in the team, makes the
// answer false.
bool TFGame::AreSelectedInNextTeam() const
{
    const TFCampaign* campaign = TFCampaign::GetInstance();
    if (!engine || !campaign)
        return true;
    for (TFElement* actor : engine->selection)
    {
        const auto* pc = dynamic_cast<const TFElementActorPC*>(actor);
        if (!pc || !TFCampaign::IsProfileInTeam(pc->GetProfile(), campaign->GetNextMissionTeam()))
            return false;
    }
    return true;
}

// Outside the camp neither button is touched. The choice depends on campButtonShown alone, so
// callers set that flag first, as ShowMissionEndDialog does.
void TFGame::ShowCampButtons()
{
    if (!inWendmoor)
        return;
    // Both sit on one spot: only the one that applies is drawn and takes clicks.
    if (campButtonShown)
    {
        characterSelection.ShowWidget(&campButton);
        characterSelection.HideWidget(&campAlertButton);
    }
    else
    {
        characterSelection.HideWidget(&campButton);
        characterSelection.ShowWidget(&campAlertButton);
    }
}

// Brings the interface in line with a button message. The argument is an actor's handle, and 0
// means the whole selection or everybody, depending on the code; the value is a slot number in
// most cases and is checked against the three slots where it comes from the message. Some cases
// send further messages.
void TFGame::ProcessButton(const TFButtonMessage& button)
{
    if (!engine || !partyBar)
        return;
    // pc and portrait are null when the handle is 0 or names something else. A portrait implies a
    // pc, which the cases below rely on when they test the portrait alone.
    auto* pc = dynamic_cast<TFElementActorPC*>(engine->ElementFromHandle(button.argument));
    TFWidgetPortrait* portrait = pc ? pc->GetPortrait() : nullptr;
    const u16 value = static_cast<u16>(button.value);
    // Every PC of the list with a portrait, in list order.
    auto eachPortrait = [this](const auto& visit)
    {
        for (u32 i = 0; i < engine->pcs.Size(); ++i)
            if (auto* each = dynamic_cast<TFElementActorPC*>(engine->pcs[i]); each && each->GetPortrait())
                visit(each, each->GetPortrait());
    };
    switch (button.code)
    {
    case BtnLaunchSlotAction:
    case BtnCancelSlotAction:
    case BtnCancelAllSlotActions:
        if (value < 3)
        {
            bool anyLeft = false;
            // For a single actor just that portrait is corrected; with a handle of 0 every
            // portrait is checked, and anyLeft tells whether somebody still holds an action in
            // this slot.
            if (button.argument)
            {
                if (portrait)
                    portrait->ShowSlotIcon(value, TFEngine::HasPCSlotAction(pc, value));
                anyLeft = TFEngine::HasPCSlotAction(pc, value);
            }
            else
            {
                eachPortrait(
                    [&](TFElementActorPC* each, TFWidgetPortrait* p)
                    {
                        const bool held = TFEngine::HasPCSlotAction(each, value);
                        p->ShowSlotIcon(value, held);
                        anyLeft = anyLeft || held;
                    });
                // After a launch the slot counts as cleared when nobody has an action left in it.
                // After a cancel the message goes out in either case, so the bar refreshes its
                // icons.
                if (button.code != BtnLaunchSlotAction || !anyLeft)
                {
                    TFButtonMessage cleared(BtnSlotActionsCleared, 0, value);
                    TFMessenger::Instance().Dispatch(cleared);
                }
            }
            if (button.code == BtnLaunchSlotAction && engine->interfaceJingles && sound)
                sound->PlayJingle(anyLeft ? 5 : 4);
        }
        // Done even for a value outside the slots, since the button depends on what the PCs hold
        // and not on the message.
        UpdateQuickStartButton();
        break;
    case BtnSlotActionLaunched:
        if (portrait && value < 3)
            portrait->MarkSlotIcon(value);
        break;
    // Group mode marks who would receive an action in groupSlot: the whole selection, or one PC if
    // the message names one. The slot must have been chosen before, as ClickClock does.
    case BtnGroupSlotOn:
        groupMode = 1;
        VXThreadedInput::SetGlowMode(true);
        if (!button.argument)
            ShowSlotButtonsOfSelected(groupSlot);
        else if (portrait)
            portrait->ShowSlotIcon(groupSlot, true);
        break;
    // Leaving group mode puts the forced icons back to the actions really held. The quick start
    // button is checked afterwards, since actions may have been given in the meantime.
    case BtnGroupSlotOff:
        groupMode = 0;
        VXThreadedInput::SetGlowMode(false);
        if (!button.argument)
            RestoreSlotButtonsOfSelected(groupSlot);
        else if (portrait)
            portrait->ShowSlotIcon(groupSlot, TFEngine::HasPCSlotAction(pc, groupSlot));
        UpdateQuickStartButton();
        break;
    case BtnGroupSlotRefresh:
        if (groupMode)
        {
            RestoreSlotButtonsOfOthers(groupSlot);
            ShowSlotButtonsOfSelected(groupSlot);
            UpdateQuickStartButton();
        }
        break;
    case BtnSlotActionsCleared:
        // Starts at the cleared slot and goes on to the last: a value of 1 refreshes slots 1 and
        // 2, and a value of 3 or more refreshes none.
        for (u16 slot = value; slot < 3; ++slot)
            partyBar->RefreshSlotIcons(slot);
        break;
    case BtnGroupSlotNext:
        if (value < 3)
        {
            // The old slot's icons are restored first, while groupSlot still names it; stored too
            // early, the new number would leave the old icons forced on.
            RestoreSlotButtonsOfSelected(groupSlot);
            ShowSlotButtonsOfSelected(value);
            groupSlot = value;
        }
        break;
    case BtnActionSlotDisabled:
        if (portrait && value < 3)
            portrait->DeselectActionButton(value);
        break;
    case BtnActionSlotEnabled:
        // The button comes back only if neither flag still blocks the slot, the same test as in
        // IsSlotDisabled: one of the two reasons may have ended while the other goes on.
        if (portrait && value < 3 && !pc->actionDisabled[value] && !pc->actionLocked[value])
            portrait->EnableActionButton(value);
        break;
    case BtnActionCommitted:
        if (portrait)
            portrait->DisableActionButtons();
        break;
    case BtnActionReleased:
        if (portrait)
            portrait->RefreshActionButtons();
        break;
    case BtnCharacterAvailable:
        if (pc)
            pc->ShowPortrait(false);
        break;
    case BtnCharacterUnavailable:
        // The camp is left out because portraits there come and go with the selection.
        if (pc && !inWendmoor)
            pc->HidePortrait(false);
        break;
    case BtnSelectOnly:
    case BtnSelectAdd:
        if (inWendmoor)
        {
            // The home camp's bar shows the selection, from the last PC to the first.
            for (u32 i = engine->pcs.Size(); i-- > 0;)
            {
                // Without a PC in the message each selectable one with a portrait is added,
                // otherwise just the one named. In a mission the portraits are there already, and
                // the branches below merely show their buttons.
                auto* each = dynamic_cast<TFElementActorPC*>(engine->pcs[i]);
                if (each && (!pc || each == pc) && each->IsSelectable() && each->GetPortrait())
                {
                    each->ShowPortrait(true);
                    each->GetPortrait()->ShowButtons();
                }
            }
            RefreshRequirementsPanel();
        }
        else if (!button.argument)
            partyBar->ShowPortraitButtons(true);
        else if (pc && pc->IsSelectable())
            partyBar->ShowPortraitButtonsAt(pc, true);
        break;
    case BtnSelectOnlyCentred:
    case BtnSelectAddCentred:
        if (pc && pc->GetPortrait())
        {
            if (inWendmoor)
                pc->ShowPortrait(true);
            pc->GetPortrait()->ShowButtons();
        }
        if (inWendmoor)
            RefreshRequirementsPanel();
        break;
    // In the camp a deselected PC loses its portrait, and a handle of 0 empties the bar. In a
    // mission the portraits stay and only their buttons are hidden.
    case BtnDeselect:
        if (inWendmoor)
        {
            if (!button.argument)
                ClearPartyBar();
            else if (pc)
                pc->HidePortrait(true);
            RefreshRequirementsPanel();
        }
        else if (!button.argument)
            partyBar->ShowPortraitButtons(false);
        else if (pc)
            partyBar->ShowPortraitButtonsAt(pc, false);
        break;
    // The request is just noted here; UpdateInterfacePass turns the arrows in its next pass. Any
    // value other than 0 chooses the down arrow, the one that has the crouch key.
    case BtnPosture:
        (value != 0 ? partyScrollDown : partyScrollUp) = 1;
        break;
    case BtnActorHover:
        if (inWendmoor && campPanel)
        {
            // The panel is moved to the pointer before it gets its actor. A handle that is not a
            // PC's passes null, the same as the end of hovering does.
            campPanel->MoveTo(widgetManager.GetCursorPosition());
            campPanel->SetActor(pc);
        }
        break;
    case BtnActorHoverEnd:
        if (inWendmoor && campPanel)
            campPanel->SetActor(nullptr);
        break;
    default:
        break;
    }
}
