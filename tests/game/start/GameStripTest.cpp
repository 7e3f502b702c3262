// The bottom strip of the demo mission and of the home camp: which buttons each place gets and
// where Layout puts them, the posture arrows, zoom buttons and "Quick Start" following the
// interface's commands and clicks, and the home camp's "Select All" and paging buttons following
// the party bar.

#include "DemoGameSuite.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/characters/TFElementActorPC.h"
#include "game/engine/TFEngine.h"
#include "game/interface/TFMinimap.h"
#include "game/interface/TFPartyBar.h"
#include "game/interface/TFWidgetPortrait.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFCommandMessage.h"
#include "game/start/TFGame.h"
#include "game/start/TFMessenger.h"
#include "VXLibNG/VXInputEvent.h"
#include "VXLibNG/VXThreadedInput.h"
#include "VXLibNG/VXWidgetEvent.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Fixture for the strip tests. Each test starts its own mission or camp, then drives it through
// two channels: messages dispatched to the messenger, and widget events handed to the game's
// Update. The results are read from the widgets themselves.
class GameStripTest : public DemoGameSuite
{
protected:
    // Only the run is started here, because each test picks its own location through Start.
    void SetUp() override { StartRun(); }
    void TearDown() override { m_run.reset(); }

    // Location 0 gives the demo mission. The returned reference points into the game the run owns,
    // so it must not be used once m_run->game has been reset.
    TFGame& Start(u32 location = 0)
    {
        TFGame* game = m_run->StartDemoMission(location);
        EXPECT_NE(game, nullptr);
        return *game;
    }
    static void Command(u32 code, u32 value = 0)
    {
        TFCommandMessage message(code, value);
        TFMessenger::Instance().Dispatch(message);
    }
    // The actor handle comes before the value, and the deselecting call passes 0 for it.
    static void Button(u32 code, u32 actor, u32 value = 0)
    {
        TFButtonMessage message(code, actor, value);
        TFMessenger::Instance().Dispatch(message);
    }
    // One event of the kind from the widget, as the widget manager hands it to the game.
    static void Click(TFGame& game, VXWidget& widget, u32 kind = VXEVENT_CLICK)
    {
        VXWidgetEvent event;
        event.kind = kind;
        // The sender is what tells the game which button was clicked, since the helper sets
        // nothing else but the kind.
        event.sender = static_cast<VXWidget*>(&widget);
        game.Update(&event);
    }
    // Both conditions matter: a button can be missing from the panel altogether, as Quick Start is
    // in the home camp, or be a child that is currently hidden. The hidden state is asked only for
    // a real child.
    static bool Shown(TFWidgetPanel& panel, VXWidget& widget)
    {
        return panel.HasChild(&widget) && !panel.IsWidgetHidden(&widget);
    }
};

// Runs the same table of places twice, once for the mission and once for the home camp, each with
// a fresh game.
TEST_F(GameStripTest, EachPlaceGetsItsButtonsWhereLayoutPutsThem)
{
    for (const bool camp : {false, true})
    {
        SCOPED_TRACE(camp ? "home camp" : "mission");
        TFGame& g = Start(camp ? TFCampaign::kHomeCampLocation : 0);
        g.Layout(1024, 768);
        const float w = 1024, h = 768;
        // One expected widget: the panel that should hold it, whether the mission and the camp
        // have it, and the top-left corner it should get from Layout.
        struct Place
        {
            const char* name;
            VXWidget& widget;
            TFWidgetPanel& panel;
            bool inMission, inCamp;
            VXGeoPoint2D at;
        };
        // Read after Layout, because the expected place of Select All depends on its own size: a
        // button 100 wide would be centred at x = (1024 - 100) / 2 = 462.
        const VXGeoVector2D selectAllSize = g.selectAllButton.GetArea().max - g.selectAllButton.GetArea().min;
        // Places are written relative to the edge they hang on, so at 1024x768 Quick Start belongs
        // at (995, 673) and the bottom-right border at (704, 603). The mission info, camp and camp
        // alert buttons share the corner at (924, 0).
        const std::vector<Place> places = {
            {"Zoom+", g.zoomInButton, g.characterSelection, true, true, {w - 26, 0}},
            {"Zoom-", g.zoomOutButton, g.characterSelection, true, true, {w - 26, 46}},
            {"Down Arrow", g.downArrowButton, g.characterSelection, true, true, {0, h - 47}},
            {"Up Arrow", g.upArrowButton, g.characterSelection, true, true, {1, h - 107}},
            {"Quick Start", g.quickStartButton, g.border, true, false, {w - 29, h - 95}},
            {"Previous portrait", g.previousPortraitButton, g.characterSelection, false, true, {10, h - 80}},
            {"Next Portrait", g.nextPortraitButton, g.characterSelection, false, true, {w - 40, h - 80}},
            {"Select All", g.selectAllButton, g.characterSelection, false, true,
             {(w - selectAllSize.x) * 0.5f, h - selectAllSize.y - 10}},
            {"mission info", g.missionInfoButton, g.characterSelection, true, false, {w - 100, 0}},
            {"camp", g.campButton, g.characterSelection, false, true, {w - 100, 0}},
            {"camp alert", g.campAlertButton, g.characterSelection, false, true, {w - 100, 0}},
            {"Border top-left", g.borderTopLeft, g.border, true, true, {0, 0}},
            {"Border bottom-left", g.borderBottomLeft, g.border, true, true, {0, h - 165}},
            {"Border bottom-right", g.borderBottomRight, g.border, true, true, {w - 320, h - 165}},
            {"Border bottom-center", g.borderBottomCenter, g.border, true, true, {320, h - 110}},
        };
        for (const Place& p : places)
        {
            SCOPED_TRACE(p.name);
            // This tests membership of the panel, not visibility, so the up arrow counts here
            // although it is hidden at the start.
            EXPECT_EQ(p.panel.HasChild(&p.widget), camp ? p.inCamp : p.inMission);
            // A widget that does not belong to this place has no position to compare.
            if (!p.panel.HasChild(&p.widget))
                continue;
            EXPECT_EQ(p.widget.GetArea().min.x, p.at.x);
            EXPECT_EQ(p.widget.GetArea().min.y, p.at.y);
            EXPECT_GT(p.widget.GetArea().max.x, p.at.x) << "the widget has its picture's size";
        }
        // The minimap button is a mission's: the home camp's corner holds its camp buttons. Its
        // object stays for the level's savegame record.
        ASSERT_NE(g.GetMinimap(), nullptr);
        EXPECT_EQ(g.GetWidgetManager().HasWindow(g.GetMinimap()), !camp);
        // Nobody crouches, and no slot entry or page is offered at the start.
        EXPECT_FALSE(Shown(g.characterSelection, g.upArrowButton));
        // In the mission the button is a hidden child; in the camp it is no child at all. Shown
        // gives false for both.
        EXPECT_FALSE(Shown(g.border, g.quickStartButton));
        EXPECT_FALSE(g.previousPortraitButton.IsEnabled());
        EXPECT_FALSE(g.nextPortraitButton.IsEnabled());
        // A second Layout with the same size moves nothing.
        const VXGeoBoundingBox2D before = g.zoomOutButton.GetArea();
        // Zoom- hangs on the right edge and below Zoom+, so offsets added up from one Layout to
        // the next would show in these two coordinates.
        g.Layout(1024, 768);
        EXPECT_EQ(g.zoomOutButton.GetArea().min.y, before.min.y);
        EXPECT_EQ(g.zoomOutButton.GetArea().max.x, before.max.x);
        // Drops this pass's game before the next Start. The reference g and the widget references
        // in the table end with it.
        m_run->game.reset();
    }
}

// One game is laid out at five sizes in a row, so the order of the list matters: the bottom-centre
// piece carries its picture from one size to the next.
TEST_F(GameStripTest, TheFramePiecesSpanEachWidth)
{
    TFGame& g = Start();
    struct Width
    {
        u16 width, height;
        bool enabled;
        float pieceWidth; // the gap between the corner pieces
    };
    // 640 leaves no bottom gap; a width the pictures do not know keeps the last picture.
    for (const Width& c : std::vector<Width>{{800, 600, true, 160}, {640, 480, false, 160}, {1024, 768, true, 384},
                                             {1280, 1024, true, 384}, {800, 600, true, 160}})
    {
        SCOPED_TRACE(c.width);
        g.Layout(c.width, c.height);
        // State 255 is read as disabled. The two corner pieces take 320 each, so 640 leaves a gap
        // of 0, 800 leaves 160 and 1024 leaves 384. At 1280 the gap would be 640, yet the piece
        // stays 384 wide from the step before.
        EXPECT_EQ(g.borderBottomCenter.GetState() != 255, c.enabled);
        const VXGeoBoundingBox2D area = g.borderBottomCenter.GetArea();
        EXPECT_EQ(area.min.x, 320.0f);
        // The position is expected even while the piece is disabled: at 640x480 it still stands at
        // y = 370.
        EXPECT_EQ(area.min.y, c.height - 110.0f);
        EXPECT_EQ(area.max.x - area.min.x, c.pieceWidth);
        // The top piece's right bar stands at the screen's right edge.
        if (c.width == 800 || c.width == 1024)
        {
            const VXGeoBoundingBox2D top = g.borderTopLeft.GetArea();
            EXPECT_EQ(top.min, VXGeoPoint2D(0, 0));
            // The top piece reaches 8 pixels below the line where the bottom corners begin: at
            // height 600 they start at 435 and it ends at 443.
            EXPECT_EQ(top.max, VXGeoPoint2D(c.width, c.height - 165 + 8));
        }
    }
}

// A left click turns the pick mode on and a right click on the same button turns it off again,
// clearing the engine's current actor as well.
TEST_F(GameStripTest, TheMissionInfoButtonArmsAndPutsAwayThePickCursor)
{
    TFGame& g = Start();
    TFMessenger& messenger = TFMessenger::Instance();
    TFEngine& engine = *g.GetEngine();
    Click(g, g.missionInfoButton);
    EXPECT_EQ(messenger.pickMode, 1);
    engine.SelectActor(engine.pcs[0], true);
    // Without a current actor at this point, the null check after the right click would pass
    // without proving anything.
    ASSERT_EQ(engine.currentActor, engine.pcs[0]);
    Click(g, g.missionInfoButton, VXEVENT_RIGHT_CLICK);
    EXPECT_EQ(messenger.pickMode, 0);
    EXPECT_EQ(engine.currentActor, nullptr) << "the picked character is forgotten";
}

TEST_F(GameStripTest, TheHomeCampShowsItsAlertButtonUntilAMissionIsChosenThenItsCampButton)
{
    TFGame& g = Start(TFCampaign::kHomeCampLocation);
    TFCampaign& campaign = *m_run->campaign;
    // The alert button is expected only while no mission is chosen, so the test must begin in that
    // state.
    ASSERT_EQ(campaign.GetChosenMission(), nullptr);
    EXPECT_FALSE(Shown(g.characterSelection, g.campButton));
    EXPECT_TRUE(Shown(g.characterSelection, g.campAlertButton));
    TFMission* fair = nullptr;
    // Missions without a profile are skipped. The address of the campaign's own entry is kept,
    // because the chosen mission is compared by pointer below.
    for (TFMission& mission : campaign.GetMissions())
        if (mission.profile && mission.profile->missionName == "HarrowdaleFair")
            fair = &mission;
    ASSERT_NE(fair, nullptr);
    campaign.ForceMission(fair->profile->missionName, fair->profile->levelName, false);
    ASSERT_EQ(campaign.GetChosenMission(), fair);
    // The camp's buttons are checked only after this refresh, which brings them in line with the
    // mission just forced.
    g.RefreshAfterLoad();
    EXPECT_TRUE(Shown(g.characterSelection, g.campButton));
    EXPECT_FALSE(Shown(g.characterSelection, g.campAlertButton));
    // The gang sets off only when the selection all belongs to the next-mission team and fits
    // the mission's start places.
    Click(g, g.selectAllButton);
    g.UpdateInterfaceButtons();
    const u32 count = g.partyBar->GetCount();
    ASSERT_GT(count, 0u);
    // The expected value is computed from the two conditions instead of being fixed, so the test
    // holds whether or not the demo gang fits the mission's start places.
    EXPECT_EQ(g.campButton.IsEnabled(), count <= fair->profile->pcSlotCount && g.AreSelectedInNextTeam());
    // With the team emptied, none of the selected characters belongs to it, so the button must be
    // disabled whatever their number.
    campaign.ClearNextMissionTeam();
    g.UpdateInterfaceButtons();
    EXPECT_FALSE(g.AreSelectedInNextTeam());
    EXPECT_FALSE(g.campButton.IsEnabled());
    g.partyBar->Clear();
}

// A click on the camp's tent, as the player gives it through the input queue, stays on the
// button: the selected hero does not walk there. The same click beside the button, on the
// ground, sends him.
TEST_F(GameStripTest, AClickOnAnInterfaceButtonMovesNoCharacter)
{
    auto mouse = [](u32 offset, i16 data)
    {
        VXInputEvent event;
        event.kind = VXINPUT_EVENT_MOUSE;
        event.offset = offset;
        // Movements are signed but the event field is unsigned, so the cast keeps the bit pattern:
        // -5 travels as 65531.
        event.data = static_cast<u16>(data);
        VXThreadedInput::PushEvent(event);
    };
    for (const bool onTheButton : {true, false})
    {
        SCOPED_TRACE(onTheButton ? "on the tent" : "on the ground below it");
        TFGame& g = Start(TFCampaign::kHomeCampLocation);
        TFCampaign& campaign = *m_run->campaign;
        for (TFMission& mission : campaign.GetMissions())
            if (mission.profile && mission.profile->missionName == "HarrowdaleFair")
                campaign.ForceMission(mission.profile->missionName, mission.profile->levelName, false);
        g.RefreshAfterLoad();
        ASSERT_TRUE(Shown(g.characterSelection, g.campButton));
        TFEngine& engine = *g.GetEngine();
        TFElement* hero = engine.pcs[0];
        // The hero has to be selected, or the click on the ground would have nobody to send and
        // the second pass would fail.
        engine.SelectActor(hero, true);
        const VXGeoBoundingBox2D button = g.campButton.GetArea();
        // Both targets share the button's middle x. Only y differs: the middle of the button, or
        // 60 pixels below its lower edge.
        const VXGeoPoint2D target((button.min.x + button.max.x) / 2,
                                  onTheButton ? (button.min.y + button.max.y) / 2 : button.max.y + 60);
        float startX = 0, startY = 0;
        // Feeds the input by frame number while Run is looping: the pointer moves in x at frame 2
        // and in y at frame 3, the button goes down at 6 and up at 8, and the game is left at 60,
        // which gives a walk about fifty frames to show. The lambda holds locals by reference,
        // which is fine because Run returns before they go out of scope.
        g.frameHook = [&](TFGame& game)
        {
            const u32 frame = game.GetActiveFrameCount();
            // Mouse input is relative, so each move is the difference between the target and where
            // the cursor stands in that frame.
            const VXGeoPoint2D at = game.GetWidgetManager().GetCursorPosition();
            if (frame == 2)
            {
                startX = hero->x;
                startY = hero->y;
                mouse(VXMOUSE_X, static_cast<i16>(target.x - at.x));
            }
            else if (frame == 3)
                mouse(VXMOUSE_Y, static_cast<i16>(target.y - at.y));
            else if (frame == 6)
                mouse(VXMOUSE_LEFT, 0x80);
            else if (frame == 8)
                mouse(VXMOUSE_LEFT, 0);
            else if (frame == 60)
                game.requestCode = GameRequestLeave;
        };
        g.Run();
        // If the pointer had missed its target, the check on the hero's movement would say nothing
        // about the button.
        EXPECT_EQ(g.GetWidgetManager().GetCursorPosition(), target);
        // Compared with the position taken at frame 2, before the click, so that anything placing
        // him earlier does not count as walking.
        const bool moved = hero->x != startX || hero->y != startY;
        EXPECT_EQ(moved, !onTheButton);
        m_run->game.reset();
    }
}

TEST_F(GameStripTest, PostureArrowsFollowTheSelectionAndTheirRequests)
{
    TFGame& g = Start();
    TFElementActorPC* hero = nullptr;
    for (TFElement* pc : g.GetEngine()->pcs)
        if (pc->IsHero())
            hero = dynamic_cast<TFElementActorPC*>(pc);
    ASSERT_NE(hero, nullptr);
    Button(BtnSelectOnly, hero->GetHandle());
    // The action to take, then the expected state of each arrow: shown, enabled, and checked as
    // the chosen request.
    struct Step
    {
        const char* name;
        std::function<void()> act;
        bool downShown, downEnabled, downChosen;
        bool upShown, upEnabled, upChosen;
    };
    // The clicks' requests are taken with nobody selected, so that no posture changes under them.
    const std::vector<Step> steps = {
        {"the standing hero offers crouching", [] { Command(CmdActionStateChanged); }, true, true, false, false,
         false, false},
        {"a click on the down arrow asks to crouch", [&] {
             Button(BtnDeselect, 0);
             Click(g, g.downArrowButton);
         }, true, false, true, false, true, false},
        {"a click on the up arrow asks to stand", [&] { Click(g, g.upArrowButton); }, false, true, false, true, false,
         true},
        // The messenger follows it with the selection's posture: nobody selected offers nothing.
        {"a changed actor state drops a request", [&] {
             g.partyScrollDown = 1;
             Command(CmdActorStateChanged);
         }, false, false, false, false, false, false},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.name);
        s.act();
        // The arrows are compared after an interface pass, which follows every step.
        g.UpdateInterfacePass();
        EXPECT_EQ(Shown(g.characterSelection, g.downArrowButton), s.downShown);
        EXPECT_EQ(g.downArrowButton.IsEnabled(), s.downEnabled);
        EXPECT_EQ(g.downArrowButton.IsChecked(), s.downChosen);
        EXPECT_EQ(Shown(g.characterSelection, g.upArrowButton), s.upShown);
        EXPECT_EQ(g.upArrowButton.IsEnabled(), s.upEnabled);
        EXPECT_EQ(g.upArrowButton.IsChecked(), s.upChosen);
    }
}

TEST_F(GameStripTest, ZoomButtonsShowWhatTheViewCanStillDoAndHoldWhileItZooms)
{
    TFGame& g = Start();
    struct Step
    {
        const char* name;
        u32 code, value;
        bool inShown, outShown;
        u32 inState, outState; // 3: held pressed
    };
    // In the done commands the low half of the value says whether zooming out is still possible
    // and the high half whether zooming in is: 1 leaves only out, 0x10000 only in, 0x10001 both.
    // The started commands carry 0 and leave visibility as it was, so the order of the steps
    // matters.
    const std::vector<Step> steps = {
        {"a zoom in runs", CmdZoomInStarted, 0, true, true, 3, 1},
        {"done, only out is left", CmdZoomInDone, 1, false, true, 0, 1},
        {"a zoom out runs", CmdZoomOutStarted, 0, false, true, 0, 3},
        {"done, only in is left", CmdZoomOutDone, 0x10000, true, false, 1, 0},
        {"both ways again", CmdZoomOutDone, 0x10001, true, true, 1, 1},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.name);
        // Both buttons are set to the same mouse phase before each step, so the states read below
        // come from the command and not from an earlier pointer phase.
        g.zoomInButton.SetMousePhase(VXPHASE_AWAY);
        g.zoomOutButton.SetMousePhase(VXPHASE_AWAY);
        Command(s.code, s.value);
        g.UpdateInterfacePass();
        EXPECT_EQ(Shown(g.characterSelection, g.zoomInButton), s.inShown);
        EXPECT_EQ(Shown(g.characterSelection, g.zoomOutButton), s.outShown);
        EXPECT_EQ(g.zoomInButton.GetState(), s.inState);
        EXPECT_EQ(g.zoomOutButton.GetState(), s.outState);
    }
    // A click asks the view for the zoom it offers.
    TFEngine& engine = *g.GetEngine();
    ASSERT_TRUE(engine.CanZoomIn() || engine.CanZoomOut());
    // Which way is open depends on the view the mission starts with, so the test clicks whichever
    // button has something to offer.
    const bool in = engine.CanZoomIn();
    Click(g, in ? g.zoomInButton : g.zoomOutButton);
    // The request may already have moved on to its pending flag by the time it is read, so either
    // flag counts.
    EXPECT_TRUE(in ? engine.zoomInRequested || engine.zoomInPending : engine.zoomOutRequested || engine.zoomOutPending);
}

TEST_F(GameStripTest, QuickStartIsOfferedWhileASlotHoldsAnEntryAndRunsTheFirstSlots)
{
    TFGame& g = Start();
    auto* pc = dynamic_cast<TFElementActorPC*>(g.GetEngine()->pcs[0]);
    ASSERT_NE(pc, nullptr);
    pc->SetSlotKind(1, 0, -1); // a recorded crouch in the first slot
    g.UpdateQuickStartButton();
    EXPECT_TRUE(Shown(g.border, g.quickStartButton));
    EXPECT_TRUE(g.quickStartButton.IsEnabled());
    // It slides in from the right edge and comes to rest on its place.
    const float place = g.quickStartButton.GetArea().min.x;
    g.quickStartButton.Draw();
    EXPECT_GT(g.quickStartButton.GetArea().min.x, place);
    float last = g.quickStartButton.GetArea().min.x;
    // Twenty more draws must never move the button to the right, and they must be enough to bring
    // it exactly to its resting place.
    for (int frame = 0; frame < 20; ++frame)
    {
        g.quickStartButton.Draw();
        EXPECT_LE(g.quickStartButton.GetArea().min.x, last);
        last = g.quickStartButton.GetArea().min.x;
    }
    EXPECT_EQ(last, place);
    g.UpdateQuickStartButton();
    g.quickStartButton.Draw();
    EXPECT_EQ(g.quickStartButton.GetArea().min.x, place) << "a button already shown does not slide again";
    // While the clock gathers a group, a click runs nothing.
    g.groupMode = 1;
    // The slot must still hold its entry after this click; the same click with group mode off
    // empties it.
    Click(g, g.quickStartButton);
    EXPECT_TRUE(TFEngine::HasPCSlotAction(pc, 0));
    g.groupMode = 0;
    Click(g, g.quickStartButton);
    EXPECT_FALSE(TFEngine::HasPCSlotAction(pc, 0));
    // No update is called in between: the click itself must withdraw the button once the last
    // entry has run.
    EXPECT_FALSE(Shown(g.border, g.quickStartButton));
    EXPECT_FALSE(g.quickStartButton.IsEnabled());
}

TEST_F(GameStripTest, TheHomeCampOffersSelectAllWhileTheBarIsEmptyAndPagesOnlyPastFivePortraits)
{
    TFGame& g = Start(TFCampaign::kHomeCampLocation);
    // Starts from an empty bar whatever the camp put into it, since Select All is offered only
    // then.
    g.partyBar->Clear();
    g.UpdateInterfaceButtons();
    ASSERT_EQ(g.partyBar->GetCount(), 0u);
    EXPECT_TRUE(Shown(g.characterSelection, g.selectAllButton));
    // Select All shows every selectable PC's portrait, which hides it.
    Click(g, g.selectAllButton);
    g.UpdateInterfaceButtons();
    const u32 count = g.partyBar->GetCount();
    EXPECT_GT(count, 0u);
    EXPECT_FALSE(Shown(g.characterSelection, g.selectAllButton));
    // The filling loop further down also relies on this: it starts at count and must add at least
    // one portrait.
    ASSERT_LE(count, TFPartyBar::kSlots) << "the demo gang fits the bar";
    EXPECT_FALSE(g.previousPortraitButton.IsEnabled());
    EXPECT_FALSE(g.nextPortraitButton.IsEnabled());
    Click(g, g.nextPortraitButton);
    g.UpdateInterfaceButtons();
    EXPECT_EQ(g.partyBar->GetOffset(), 0u) << "five or fewer portraits do not page";

    // Past five portraits the paging buttons take over from the arrows and page cyclically.
    std::vector<std::unique_ptr<TFWidgetPortrait>> more;
    // The bound is inclusive, so the bar ends one past its slots: with 3 portraits and 5 slots, i
    // runs over 3, 4 and 5 and the total becomes 6.
    for (u32 i = count; i <= TFPartyBar::kSlots; ++i)
    {
        more.push_back(std::make_unique<TFWidgetPortrait>(0, nullptr));
        // The bar is handed a plain pointer while the vector keeps ownership, so the portraits
        // must outlive their stay in the bar.
        g.partyBar->Add(more.back().get());
    }
    g.UpdateInterfaceButtons();
    ASSERT_EQ(g.partyBar->GetCount(), TFPartyBar::kSlots + 1);
    EXPECT_TRUE(g.previousPortraitButton.IsEnabled());
    EXPECT_TRUE(g.nextPortraitButton.IsEnabled());
    EXPECT_FALSE(Shown(g.characterSelection, g.downArrowButton));
    EXPECT_FALSE(Shown(g.characterSelection, g.upArrowButton));
    Click(g, g.nextPortraitButton);
    g.UpdateInterfaceButtons();
    EXPECT_EQ(g.partyBar->GetOffset(), 1u);
    // A repeated click pages just like a single one: the offset goes from 1 to 0 here, and the
    // next click wraps it round to the last portrait.
    Click(g, g.previousPortraitButton, VXEVENT_REPEATED_CLICK);
    Click(g, g.previousPortraitButton);
    g.UpdateInterfaceButtons();
    EXPECT_EQ(g.partyBar->GetOffset(), TFPartyBar::kSlots) << "back past the first to the last";
    // Empties the bar before the vector destroys the added portraits, so it is not left with
    // pointers to them.
    g.partyBar->Clear();
}

} // namespace
