// A PC's portrait when it is out of action (the amulet that wakes it, the guard that stands by
// it, the trumpet that calls a new member), the numbers under its action buttons, the fight
// indicator, and the bottom strip's clock, over the demo mission's running game.

#include "DemoGameSuite.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXWidgetMouse.h"
#include "game/campaign/TFCharacterProfile.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFPCStatus.h"
#include "game/engine/TFEngine.h"
#include "game/interface/TFWidgetPortrait.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFMessageListener.h"
#include "game/start/TFMessenger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The button messages that reach the messenger, as code * 100 + value.
class RescueButtonLog : public TFMessageListener
{
public:
    RescueButtonLog() { TFMessenger::Instance().AddListener(this); }
    ~RescueButtonLog() override { TFMessenger::Instance().RemoveListener(this); }
    void ProcessMessage(TFMessage& message) override
    {
        if (message.Is(TFMessageKind::Button))
            codes.push_back(static_cast<TFButtonMessage&>(message).code * 100 + message.value);
    }
    std::vector<u32> codes;
};

VXGeoPoint2D CentreOf(const VXGeoBoundingBox2D& box)
{
    return VXGeoPoint2D((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f);
}

VXWidgetEvent* ClickAt(TFWidgetPortrait& portrait, const VXGeoPoint2D& at, u16 buttons = VXMOUSE_LEFT_CLICK)
{
    VXWidgetMouse mouse;
    mouse.position = at;
    mouse.buttons = buttons;
    return portrait.HandleMouse(&mouse);
}

class PortraitRescueTest : public DemoGameSuite
{
protected:
    void SetUp() override
    {
        StartRun();
        ASSERT_NE(m_run->StartDemoMission(), nullptr);
        engine = m_run->game->GetEngine();
        pc = dynamic_cast<TFElementActorPC*>(engine->pcs[0]);
        ASSERT_NE(pc, nullptr);
        portrait = pc->GetPortrait();
        ASSERT_NE(portrait, nullptr);
        portrait->SetActive(true);
        ASSERT_GT(engine->npcs.Size(), 0u);
        other = engine->npcs[0];
    }
    void TearDown() override { m_run.reset(); }

    // The middle of the box from the gauge's top-left corner to the strip's bottom-right one.
    VXGeoPoint2D RescueCentre()
    {
        return CentreOf(VXGeoBoundingBox2D(portrait->GetGaugeWidget().GetArea().min,
                                           portrait->GetBarWidget().GetArea().max));
    }

    TFEngine* engine = nullptr;
    TFElementActorPC* pc = nullptr;
    TFWidgetPortrait* portrait = nullptr;
    TFElement* other = nullptr;
};

TEST_F(PortraitRescueTest, TheAmuletWakesAKnockedOutPCAndAGuardTakesItsPlaceWhileOneStandsBy)
{
    VXWidgetButtonBitmap& amulet = portrait->GetAmuletWidget();
    TFWidgetButtonCycling& guard = portrait->GetGuardWidget();
    EXPECT_EQ(amulet.GetRenderer().GetResourceId(), 165u);
    EXPECT_EQ(guard.GetRenderer().GetResourceId(), 209u);
    EXPECT_TRUE(portrait->IsWidgetHidden(&amulet));
    EXPECT_FALSE(amulet.IsEnabled());

    pc->GetPCStatus()->SetKnockedOut(1);
    portrait->EnterOutOfAction();
    EXPECT_FALSE(portrait->IsWidgetHidden(&amulet));
    EXPECT_TRUE(amulet.IsEnabled());
    EXPECT_TRUE(portrait->IsWidgetHidden(&portrait->GetPictureWidget()));
    const VXGeoPoint2D middle = RescueCentre();
    EXPECT_NEAR(CentreOf(amulet.GetArea()).x, middle.x, 1.0f);
    EXPECT_NEAR(CentreOf(amulet.GetArea()).y, middle.y, 1.0f);

    // A guard arrives: its button replaces the amulet; once it is gone the amulet comes back.
    pc->guardingElement = other->GetHandle();
    portrait->Draw();
    EXPECT_TRUE(portrait->IsWidgetHidden(&amulet));
    EXPECT_FALSE(portrait->IsWidgetHidden(&guard));
    EXPECT_TRUE(guard.IsEnabled());
    portrait->CycleGuard();
    EXPECT_NE(ClickAt(*portrait, CentreOf(guard.GetArea())), nullptr);
    EXPECT_TRUE(pc->GetPCStatus()->GetKnockedOut() != 0); // the guard's button wakes nobody
    pc->guardingElement = 0;
    portrait->Draw();
    EXPECT_FALSE(portrait->IsWidgetHidden(&amulet));
    EXPECT_TRUE(portrait->IsWidgetHidden(&guard));

    // A double click does nothing out of action; a click on the amulet wakes the PC.
    EXPECT_EQ(ClickAt(*portrait, CentreOf(amulet.GetArea()), VXMOUSE_LEFT_DOUBLE_CLICK), nullptr);
    EXPECT_TRUE(portrait->IsOutOfAction());
    ClickAt(*portrait, CentreOf(amulet.GetArea()));
    EXPECT_EQ(pc->GetPCStatus()->GetKnockedOut(), 0);
    EXPECT_EQ(pc->GetHealth(), 50);
    EXPECT_FALSE(portrait->IsOutOfAction());
    EXPECT_FALSE(portrait->IsWidgetHidden(&portrait->GetPictureWidget()));
    EXPECT_TRUE(portrait->IsWidgetHidden(&amulet));
    EXPECT_FALSE(amulet.IsEnabled());
}

TEST_F(PortraitRescueTest, TheTrumpetOfAPCThatLeftCallsOnceAndIsCentredOverTheStrip)
{
    RescueButtonLog log;
    VXWidgetButtonBitmap& trumpet = portrait->GetTrumpetWidget();
    EXPECT_EQ(trumpet.GetRenderer().GetResourceId(), 224u);
    EXPECT_FLOAT_EQ(trumpet.GetArea().max.x - trumpet.GetArea().min.x, 94);
    // Disabled, a click on it does nothing.
    portrait->EnterOutOfAction();
    ClickAt(*portrait, CentreOf(trumpet.GetArea()));
    EXPECT_TRUE(log.codes.empty());
    // Not knocked out: no amulet, the gauge and strip are off, the trumpet sits in the middle.
    EXPECT_TRUE(portrait->IsWidgetHidden(&portrait->GetAmuletWidget()));
    EXPECT_FALSE(portrait->GetGaugeWidget().IsEnabled());
    const VXGeoPoint2D middle = RescueCentre();
    EXPECT_NEAR(CentreOf(trumpet.GetArea()).x, middle.x, 1.0f);
    EXPECT_NEAR(CentreOf(trumpet.GetArea()).y, middle.y, 1.0f);
    portrait->EnableTrumpet();
    portrait->Draw(); // hits are tested on the picture last drawn
    ClickAt(*portrait, CentreOf(trumpet.GetArea()));
    EXPECT_EQ(log.codes, std::vector<u32>{BtnPortraitSignal * 100});
    EXPECT_FALSE(portrait->IsTrumpetEnabled());
    ClickAt(*portrait, CentreOf(trumpet.GetArea()));
    EXPECT_EQ(log.codes.size(), 1u);
}

TEST_F(PortraitRescueTest, TheNumbersUnderTheButtonsFollowThePCsSupplies)
{
    const TFCharacterProfile* profile = pc->GetProfile();
    ASSERT_NE(profile, nullptr);
    i32 counted = -1;
    for (u32 i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const i32 action = static_cast<i32>(profile->actions[i]);
        if (action == 0)
            continue;
        // An action without a supply shows no number (0xFFFF).
        EXPECT_EQ(portrait->GetCounter(i), static_cast<u16>(pc->GetAmmunition(action)));
        if (pc->GetAmmunition(action) > 1)
            counted = static_cast<i32>(i);
    }
    ASSERT_GE(counted, 0) << "the demo hero has an action with a supply";
    const i32 action = static_cast<i32>(profile->actions[counted]);
    const u16 before = portrait->GetCounter(static_cast<u32>(counted));
    pc->UseAmmunition(action, 1, 1);
    EXPECT_EQ(portrait->GetCounter(static_cast<u32>(counted)), before - 1);
    pc->AddAmmunition(action, 1);
    EXPECT_EQ(portrait->GetCounter(static_cast<u32>(counted)), before);
    pc->SetAmmunition(action, 0);
    EXPECT_EQ(portrait->GetCounter(static_cast<u32>(counted)), 0); // 0 is drawn as "0"
}

// While a won mission waits for a held PC, its portrait blinks: five frames drawn, five left
// out; a held PC of a mission not yet won, or one set free, is drawn every frame.
TEST_F(PortraitRescueTest, AHeldPCsPortraitFlashesOnlyWhileAWonMissionWaitsForIt)
{
    VXDrawManager* draw = VXDrawManager::GetInstance();
    const VXGeoBoundingBox2D window = portrait->GetArea();
    constexpr u16 kUnderneath = 0x1234;
    // One frame: the tick, then the window drawn over a plain box; drawn when any pixel changed.
    auto frameDrawsWindow = [&]
    {
        engine->Tick();
        draw->Fill(VXSURFACE_SCREEN, &window, kUnderneath);
        portrait->Draw();
        for (i32 y = static_cast<i32>(window.min.y); y < static_cast<i32>(window.max.y); ++y)
            for (i32 x = static_cast<i32>(window.min.x); x < static_cast<i32>(window.max.x); ++x)
            {
                u16 pixel = kUnderneath;
                if (draw->ReadPixel(VXSURFACE_SCREEN, x, y, pixel) && pixel != kUnderneath)
                    return true;
            }
        return false;
    };
    auto drawnFrames = [&](int frames)
    {
        std::string shown;
        for (int i = 0; i < frames; ++i)
            shown += frameDrawsWindow() ? '#' : '.';
        return shown;
    };
    pc->captor = other;
    EXPECT_EQ(drawnFrames(6), "######") << "held in a mission not yet won";
    engine->missionWon = 1;
    EXPECT_EQ(drawnFrames(14), "####.....#####");
    pc->captor = nullptr;
    EXPECT_EQ(drawnFrames(6), "######") << "set free";
}

TEST_F(PortraitRescueTest, TheSwordShowsOverTheFaceOnlyWhileThePCFights)
{
    TFWidgetPictureCycling& sword = portrait->GetFightWidget();
    EXPECT_EQ(sword.GetRenderer().GetResourceId(), TFWidgetPortrait::kFightResource);
    EXPECT_EQ(sword.GetArea().min, portrait->GetPictureWidget().GetArea().min);
    portrait->Draw();
    EXPECT_FALSE(sword.GetRenderer().IsCycling());
    auto* human = dynamic_cast<TFElementActorHuman*>(other);
    ASSERT_NE(human, nullptr);
    pc->links.push_back(TFFightLink{human, nullptr});
    portrait->Draw();
    EXPECT_TRUE(sword.GetRenderer().IsCycling());
    pc->links.clear();
}

TEST_F(PortraitRescueTest, TheClockStartsGroupModeInAFreeSlotAndStepsThroughTheSlots)
{
    TFGame& game = *m_run->game;
    // 640 x 480: 60 from the right, 67 from the bottom.
    EXPECT_EQ(game.clockWidget.GetArea().min, VXGeoPoint2D(580, 413));
    EXPECT_EQ(game.clockWidget.GetRenderer().GetResourceId(), 1u);
    RescueButtonLog log;
    VXWidgetEvent click;
    click.kind = VXEVENT_CLICK;
    click.sender = &game.clockWidget;
    // Nobody selected: the clock does nothing.
    while (engine->selection.GetCount() != 0)
        engine->DeselectActor(*engine->selection.GetAt(0));
    game.Update(&click);
    EXPECT_EQ(game.groupMode, 0);
    engine->SelectActors(pc, false, false);
    game.Update(&click);
    EXPECT_EQ(game.groupMode, 1);
    EXPECT_EQ(game.groupSlot, 0);
    click.kind = VXEVENT_REPEATED_CLICK; // held: the next slot
    game.Update(&click);
    EXPECT_EQ(game.groupSlot, 1);
    // A right click cancels every PC's first slot.
    log.codes.clear();
    click.kind = VXEVENT_RIGHT_CLICK;
    game.Update(&click);
    EXPECT_NE(std::find(log.codes.begin(), log.codes.end(), BtnCancelSlotAction * 100u), log.codes.end());
}

} // namespace
