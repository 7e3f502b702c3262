// A portrait's action buttons (a ring of three that arms the PC's actions) and its slot icons
// (the PC's recorded commands: shown, marked as running, blinking, sliding up, placed after a load).

#include "TempDir.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/WidgetFixture.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFSaveGame.h"
#include "game/interface/TFWidgetActionButton.h"
#include "game/interface/TFWidgetPortrait.h"
#include "game/interface/TFWidgetSlidingTitbitButton.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFMessageListener.h"
#include "game/start/TFMessenger.h"

#include <fstream>
#include <string>
#include <vector>

namespace
{

// The button messages that reach the messenger: code and value.
class ButtonLog : public TFMessageListener
{
public:
    // Registration lasts as long as the object, so a log sees just the messages sent during its
    // own scope. As a local of a test body it is gone before TearDown destroys the messenger.
    ButtonLog() { TFMessenger::Instance().AddListener(this); }
    ~ButtonLog() override { TFMessenger::Instance().RemoveListener(this); }
    void ProcessMessage(TFMessage& message) override
    {
        // The kind check makes the downcast valid, and other kinds are dropped. Code and value are
        // packed into one number, so code 22 with value 5 is logged as 2205. Values have to stay
        // below 100, or two different messages could give the same number.
        if (message.Is(TFMessageKind::Button))
            codes.push_back(static_cast<TFButtonMessage&>(message).code * 100 + message.value);
    }
    std::vector<u32> codes;
};

class PortraitActionsTest : public WidgetFixture
{
protected:
    // The portrait boxes expected below, such as x 343 for place 2, hold for 800 x 600. The
    // profile is shared through Current(), so its resolution is saved before it is overwritten and
    // put back in TearDown.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        m_resolution = TFPlayerProfileManager::Current().graphic.resolution;
        TFPlayerProfileManager::Current().graphic.resolution = VXGeoVector2D(800, 600);
    }
    void TearDown() override
    {
        TFPlayerProfileManager::Current().graphic.resolution = m_resolution;
        // Destroying the messenger keeps listeners and messages of one test from reaching the
        // next. The base fixture goes last, mirroring SetUp.
        TFMessenger::DestroyInstance();
        WidgetFixture::TearDown();
    }

private:
    VXGeoVector2D m_resolution;
};

// Three ring buttons side by side (20 x 10 each, at x 0, 30, 60) with their messages.
struct Ring
{
    // The buttons hold pointers to each other and to the messages inside this same object, so a
    // Ring has to stay where it was built. A copied pointer would still lead into the original.
    explicit Ring(u32 resource)
    {
        for (u32 i = 0; i < 3; ++i)
        {
            buttons[i].Create(u"", VXGeoBoundingBox2D(30.0f * i, 0, 30.0f * i + 20, 10), 0, resource);
            // The modulo closes the chain 0, 1, 2 and back to 0, so a walk from whichever button
            // is clicked reaches the other two.
            buttons[i].ringNext = &buttons[(i + 1) % 3];
            buttons[i].clickMessage = &select[i];
            buttons[i].rightClickSelectedMessage = &none;
            buttons[i].rightClickIdleMessage = &dropOne;
            buttons[i].rightDoubleClickMessage = &dropFive;
        }
    }
    // Reads the three flags in ring order, so one comparison shows both the armed button and that
    // its neighbours were released.
    std::vector<bool> Selected() const
    {
        return {buttons[0].IsSelected(), buttons[1].IsSelected(), buttons[2].IsSelected()};
    }
    // The third number is the value that ends up in the log: arming buttons 0, 1 and 2 gives 2205,
    // 2206 and 2207, and the value 0 of the disarming message gives 2200.
    TFButtonMessage select[3] = {{BtnSetPendingAction, 1, 5}, {BtnSetPendingAction, 1, 6}, {BtnSetPendingAction, 1, 7}};
    TFButtonMessage none{BtnSetPendingAction, 1, 0};
    TFButtonMessage dropOne{BtnLaunchGeneric, 1, 5};
    TFButtonMessage dropFive{BtnLaunchGenericB, 1, 5};
    // Declared after the messages, so the buttons are destroyed first and their message pointers
    // stay valid for as long as they exist.
    TFWidgetActionButton buttons[3];
};

// The steps run on one ring without a reset, so each expectation builds on the selection left by
// the step before. Reordering or inserting a step changes what the later ones must expect.
TEST_F(PortraitActionsTest, ActionButtonsArmOneActionOfTheRingAtATime)
{
    Ring ring(kButton);
    ButtonLog log;
    struct Step
    {
        const char* name;
        u32 button;
        u16 mouse;
        u32 kind;
        std::vector<u32> messages; // code * 100 + value
        std::vector<bool> selected;
        // The mouse phase of the button that was clicked, not of the armed one. In the idle right
        // click, button 0 is checked while button 1 stays armed.
        u32 phase;
    };
    const std::vector<Step> steps = {
        {"click arms the first", 0, VXMOUSE_LEFT_CLICK, VXEVENT_CLICK, {2205}, {true, false, false}, 9},
        {"second click on it", 0, VXMOUSE_LEFT_CLICK, 7, {}, {true, false, false}, 9},
        {"click on the next releases the first", 1, VXMOUSE_LEFT_CLICK, VXEVENT_CLICK, {2206}, {false, true, false}, 9},
        {"right click idle drops one", 0, VXMOUSE_RIGHT_CLICK, 5, {3505}, {false, true, false}, 6},
        {"right double click drops five", 2, VXMOUSE_RIGHT_DOUBLE_CLICK, 6, {3605}, {false, true, false}, 6},
        {"right click on the armed one disarms it", 1, VXMOUSE_RIGHT_CLICK, VXEVENT_RIGHT_CLICK, {2200},
         {false, false, false}, 5},
        {"double click arms", 2, VXMOUSE_LEFT_DOUBLE_CLICK, VXEVENT_CLICK, {2207}, {false, false, true}, 9},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.name);
        // Emptied before the mouse is handled, so the comparison covers this step alone, including
        // steps that must post nothing, such as the second click on an armed button.
        log.codes.clear();
        TFWidgetActionButton& button = ring.buttons[s.button];
        // Aims at the middle of the 20 x 10 button: button 2 starts at x 60, so the pointer is at
        // (70, 5).
        const VXWidgetMouse mouse = Mouse(30.0f * s.button + 10, 5, s.mouse);
        const VXWidgetEvent* event = button.HandleMouse(&mouse);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->kind, s.kind);
        EXPECT_EQ(log.codes, s.messages);
        EXPECT_EQ(ring.Selected(), s.selected);
        EXPECT_EQ(button.GetMousePhase(), s.phase);
    }
    // Leaving a button keeps its selection: the over phase rests.
    const VXWidgetMouse away = Mouse(200, 200);
    // Button 2 is still armed by the last step. With the pointer outside it returns no event, and
    // its phase must fall back to the checked idle one, not the unchecked one.
    EXPECT_EQ(ring.buttons[2].HandleMouse(&away), nullptr);
    EXPECT_EQ(ring.buttons[2].GetMousePhase(), TFWidgetActionButton::kIdleChecked);
    // Releasing a ring from a button up to itself changes nothing.
    TFWidgetActionButton::ReleaseRing(&ring.buttons[2], &ring.buttons[2]);
    EXPECT_EQ(ring.Selected(), (std::vector<bool>{false, false, true}));
}

// Two disabled buttons get the same pointer position and differ in their picture resource. The
// event must depend on the presence of a disabled picture, not on the tooltip flag, which is off
// on the first button.
TEST_F(PortraitActionsTest, ADisabledActionButtonExplainsItselfWithoutItsTooltipFlag)
{
    Ring ring(kButton);
    ring.buttons[0].SetEnabled(false);
    EXPECT_FALSE(ring.buttons[0].IsTooltipOn());
    const VXWidgetMouse over = Mouse(10, 5);
    const VXWidgetEvent* event = ring.buttons[0].HandleMouse(&over);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->kind, VXEVENT_DISABLED_OVER);
    EXPECT_EQ(ring.buttons[0].GetState(), 0u);
    // Without a disabled picture there is nothing to explain.
    TFWidgetActionButton bare;
    bare.Create(u"", VXGeoBoundingBox2D(0, 0, 20, 10), 0, kNoDisabled);
    bare.SetEnabled(false);
    EXPECT_EQ(bare.HandleMouse(&over), nullptr);
}

// Each draw takes the step off the countdown and stops at zero: 24 becomes 14, then 4, then 0, as
// 4 is less than the step of 10. A countdown of 5 ends on its first draw.
TEST_F(PortraitActionsTest, ASlotIconSlidesInWhileOnlyItsHitAreaMoves)
{
    struct Case
    {
        u16 countdown, step;
        std::vector<float> offsets; // of the hit area, one per draw, until it rests
    };
    for (const Case& c : {Case{24, 10, {14, 4, 0}}, Case{5, 10, {0}}})
    {
        SCOPED_TRACE(c.countdown);
        TFWidgetSlidingTitbitButton icon;
        const VXGeoBoundingBox2D box(100, 50, 120, 60);
        icon.Create(u"", box, 0, kButton);
        icon.SetSurface(0);
        icon.countdown = c.countdown;
        icon.step = c.step;
        icon.slideBox = box;
        for (float offset : c.offsets)
        {
            // The icon's own state is passed in, so no state change is involved. The pending slide
            // alone must ask for a redraw, or the animation would stop after one frame.
            EXPECT_EQ(icon.GetStateChange(icon.GetState()), c.countdown ? VXCHANGE_DRAW : VXCHANGE_NONE);
            icon.Draw();
            // The hit area is moved right by what is left of the countdown, while the renderer
            // keeps its resting box and receives the same distance as its shift.
            EXPECT_FLOAT_EQ(icon.GetArea().min.x, box.min.x + offset);
            EXPECT_FLOAT_EQ(icon.GetRenderer().GetArea().min.x, box.min.x);
            EXPECT_EQ(icon.GetRenderer().shift, static_cast<u16>(offset));
        }
        // At rest the countdown, the step and the slide box are all reset, so no part of the
        // finished slide is left over for the next one.
        EXPECT_EQ(icon.countdown, 0);
        EXPECT_EQ(icon.step, 0);
        EXPECT_FALSE(icon.slideBox.IsValid());
    }
}

TEST_F(PortraitActionsTest, ActionButtonsTakeTheirBoxesAndFollowTheLook)
{
    TFWidgetPortrait portrait(2, nullptr);
    for (u16 i = 0; i < 3; ++i)
        portrait.SetActionButton(i, kButton, nullptr, nullptr, nullptr, nullptr, nullptr, i == 1 ? u"Bow" : u"");
    // 800 x 600, place 2: X = 343; buttons 40, 32 and 40 wide over y 539..574.
    const float threeX[3][2] = {{343, 383}, {383, 415}, {415, 455}};
    for (u32 i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        // GetBox takes the look as an argument, so the expanded boxes can be read while the
        // portrait is still collapsed. Boxes 3 to 5 belong to the action buttons, 6 to 8 to the
        // slot icons.
        EXPECT_FLOAT_EQ(portrait.GetBox(true, 3 + i).min.x, threeX[i][0]);
        EXPECT_FLOAT_EQ(portrait.GetBox(true, 3 + i).max.x, threeX[i][1]);
        EXPECT_FLOAT_EQ(portrait.GetBox(true, 3 + i).min.y, 539);
        EXPECT_FLOAT_EQ(portrait.GetBox(true, 3 + i).max.y, 574);
        EXPECT_FLOAT_EQ(portrait.GetBox(true, 6 + i).min.y, 446);
        EXPECT_FLOAT_EQ(portrait.GetBox(true, 6 + i).max.y, 479);
        EXPECT_TRUE(portrait.IsWidgetHidden(&portrait.GetActionButton(i)));
    }
    EXPECT_TRUE(portrait.GetActionButton(1).IsTooltipOn());
    EXPECT_FALSE(portrait.GetActionButton(0).IsTooltipOn());
    portrait.ShowButtons();
    for (u32 i = 0; i < 3; ++i)
        EXPECT_FALSE(portrait.IsWidgetHidden(&portrait.GetActionButton(i)));
    // The slot icons follow the look along with the gauge: 446 when expanded, and 35 pixels lower,
    // at 481, when collapsed.
    EXPECT_FLOAT_EQ(portrait.GetSlotIconWidget(0).GetArea().min.y, 446);
    portrait.HideButtons();
    EXPECT_FLOAT_EQ(portrait.GetSlotIconWidget(0).GetArea().min.y, 481); // 20 above the collapsed gauge
    // Two actions: two 56-pixel buttons; the third stays hidden and can be neither enabled nor armed.
    portrait.RemoveThirdAction();
    portrait.ShowButtons();
    // The two remaining buttons share the full width of 112 pixels: 343 + 56 = 399 is the end of
    // the first and the start of the second, and 399 + 56 = 455 the end of the row.
    EXPECT_FLOAT_EQ(portrait.GetBox(true, 3).max.x, 399);
    EXPECT_FLOAT_EQ(portrait.GetBox(true, 4).min.x, 399);
    EXPECT_FLOAT_EQ(portrait.GetActionButton(1).GetArea().max.x, 455);
    EXPECT_TRUE(portrait.IsWidgetHidden(&portrait.GetActionButton(2)));
    portrait.EnableActionButton(2);
    portrait.SelectActionButton(2);
    EXPECT_FALSE(portrait.IsActionButtonEnabled(2));
    EXPECT_FALSE(portrait.GetActionButton(2).IsSelected());
    // Out of action hides the buttons; back in action they return with the collapsed look.
    portrait.EnterOutOfAction();
    EXPECT_TRUE(portrait.IsWidgetHidden(&portrait.GetActionButton(0)));
    portrait.LeaveOutOfAction();
    EXPECT_FALSE(portrait.IsExpanded());
}

TEST_F(PortraitActionsTest, TheRingFollowsSelectionDisablingAndCommitting)
{
    TFWidgetPortrait portrait(0, nullptr);
    for (u16 i = 0; i < 3; ++i)
        portrait.SetActionButton(i, kButton, nullptr, nullptr, nullptr, nullptr, nullptr, u"");
    auto selected = [&portrait]
    {
        return std::vector<bool>{portrait.GetActionButton(0).IsSelected(), portrait.GetActionButton(1).IsSelected(),
                                 portrait.GetActionButton(2).IsSelected()};
    };
    portrait.SelectActionButton(0);
    portrait.SelectActionButton(2);
    // Selecting in code obeys the same ring rule as a click: arming button 2 releases button 0.
    // The phase must follow too, although no mouse was involved.
    EXPECT_EQ(selected(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(portrait.GetActionButton(2).GetMousePhase(), TFWidgetActionButton::kIdleChecked);
    portrait.DisableActionButton(2);
    // Disabling the armed button also disarms it, so no action stays armed behind a button that
    // cannot be used.
    EXPECT_EQ(selected(), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(portrait.IsActionButtonEnabled(2));
    // Without a PC every action is available.
    portrait.RefreshActionButtons();
    EXPECT_TRUE(portrait.IsActionButtonEnabled(2));
    portrait.SelectActionButton(1);
    portrait.DeselectActionButtons();
    EXPECT_EQ(selected(), (std::vector<bool>{false, false, false}));
    // Deselecting has to reset the phase as well as the flag, otherwise the button would go on in
    // its checked phase.
    EXPECT_EQ(portrait.GetActionButton(1).GetMousePhase(), TFWidgetActionButton::kIdleUnchecked);
    portrait.DisableActionButtons();
    for (u16 i = 0; i < 3; ++i)
        EXPECT_FALSE(portrait.IsActionButtonEnabled(i));
}

TEST_F(PortraitActionsTest, SlotIconsShowMarkBlinkAndShift)
{
    ButtonLog log;
    TFButtonMessage over(BtnSlotActionHover, 1, 0), run(BtnLaunchSlotAction, 1, 0), empty(BtnCancelSlotAction, 1, 0);
    TFWidgetPortrait portrait(0, nullptr);
    for (u16 i = 0; i < 3; ++i)
        portrait.SetSlotIcon(i, kButton, kWideButton, &over, &run, &empty);
    // A reference to the portrait's own widget, so the later checks on icon see what the
    // portrait's methods do to slot 0.
    TFWidgetSlidingTitbitButton& icon = portrait.GetSlotIconWidget(0);
    EXPECT_FALSE(icon.IsEnabled());
    EXPECT_TRUE(icon.IsTooltipOn());

    // Marking swaps in the running picture and disables the icon; showing swaps it back.
    portrait.ShowSlotIcon(0, true);
    EXPECT_TRUE(icon.IsEnabled());
    EXPECT_EQ(portrait.GetSlotIcon(0), -1); // no PC, no titbit
    portrait.MarkSlotIcon(0);
    // If this call swapped the pictures again, the normal one would come back while the icon still
    // counted as marked.
    portrait.MarkSlotIcon(0); // a second mark keeps the swap
    EXPECT_TRUE(portrait.IsSlotIconMarked(0));
    EXPECT_EQ(icon.GetResource(), kWideButton);
    EXPECT_FALSE(icon.IsEnabled());
    portrait.ShowSlotIcon(0, false);
    EXPECT_FALSE(portrait.IsSlotIconMarked(0));
    EXPECT_EQ(icon.GetResource(), kButton);
    portrait.MarkSlotIcon(1);
    portrait.RestoreSlotIcons();
    EXPECT_EQ(portrait.GetSlotIconWidget(1).GetResource(), kButton);

    // A click on an enabled icon posts the run message before its event.
    portrait.ShowSlotIcon(0, true);
    portrait.SetSurface(0);
    const VXGeoBoundingBox2D area = icon.GetArea();
    // Five pixels in from the corner, because the test picture has its colour key there and a
    // click on that pixel would not count.
    const VXWidgetMouse click = Mouse(area.min.x + 5, area.min.y + 5, VXMOUSE_LEFT_CLICK);
    const VXWidgetEvent* event = icon.HandleMouse(&click);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->kind, VXEVENT_CLICK);
    // Run code 1 with value 0 is logged as 100. The list has to match exactly, so neither the
    // hover message nor the empty one may be posted by this click.
    EXPECT_EQ(log.codes, (std::vector<u32>{100}));

    // Blinking: six phases of five frames, shown first, then the icon stays shown.
    portrait.BlinkSlotIcon(2);
    std::vector<u8> shown;
    // Six phases of five frames make 30. Two more frames check that the icon stays shown once the
    // blink is over.
    for (int frame = 0; frame < 32; ++frame)
    {
        portrait.UpdateBlinking();
        shown.push_back(portrait.GetSlotIconWidget(2).GetRenderer().showTitbit);
    }
    // Shown, hidden, shown... five frames each; the last hidden phase ends shown.
    std::vector<u8> expected;
    for (int phase = 0; phase < 6; ++phase)
        expected.insert(expected.end(), 5, phase % 2 == 0 ? 1 : 0);
    // Index 29 is the thirtieth frame, the last of the sixth phase. That phase is a hidden one,
    // but the update that ends the blink shows the icon in the same frame, so just four frames of
    // it are hidden.
    expected[29] = 1;
    expected.insert(expected.end(), 2, 1);
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(portrait.GetSlotIconWidget(2).IsEnabled());

    // Shifting: icon 0 takes icon 1's titbit, slides from 24 pixels right, and is enabled only
    // while the PC (none here) holds a command in that slot.
    portrait.GetSlotIconWidget(1).GetRenderer().titbit = 3;
    portrait.GetSlotIconWidget(1).GetRenderer().doubleTitbit = 1;
    portrait.ShiftSlotIcon(0);
    EXPECT_EQ(portrait.GetSlotIcon(0), 3);
    EXPECT_EQ(portrait.GetSlotDouble(0), 1);
    EXPECT_EQ(icon.countdown, 24);
    EXPECT_EQ(icon.step, 10);
    EXPECT_FALSE(icon.IsEnabled());
}

} // namespace

TEST_F(PortraitActionsTest, AnOutOfActionPortraitLoadedAtPlaceZeroTakesItsSlotIconsToItsOwnSlot)
{
    // The load lays the saved out-of-action look over the window at place 0; the party bar then
    // puts it in slot 2 (x 343 at 800 x 600), and its icons go along, 20 above the collapsed gauge.
    TempDir dir;
    const std::string path = dir / "portrait.sav";
    {
        // Saved from place 2 but loaded at place 0, so the final positions have to come from
        // PlaceInSlot after the load. The writing file goes out of scope before the same path is
        // opened for reading.
        TFWidgetPortrait saved(2, nullptr);
        saved.EnterOutOfAction();
        VXFile file;
        ASSERT_EQ(file.Open(path, VXFILE_WRITE), VXFILE_OK);
        file.SetVersion(TFSaveGame::kArchiveVersion);
        ASSERT_TRUE(saved.Serialize(&file));
    }
    TFWidgetPortrait loaded(0, nullptr);
    {
        VXFile file;
        ASSERT_EQ(file.Open(path, VXFILE_READ), VXFILE_OK);
        file.SetVersion(TFSaveGame::kArchiveVersion);
        ASSERT_TRUE(loaded.Serialize(&file));
    }
    ASSERT_TRUE(loaded.IsOutOfAction());
    loaded.PlaceInSlot(2);
    for (u32 i = 0; i < 3; ++i)
    {
        // Icons stand 33 pixels apart: 343, 376 and 409.
        EXPECT_FLOAT_EQ(loaded.GetSlotIconWidget(i).GetArea().min.x, 343.0f + 33.0f * i) << i;
        EXPECT_FLOAT_EQ(loaded.GetSlotIconWidget(i).GetArea().min.y, 481.0f) << i;
    }
}

TEST_F(PortraitActionsTest, ASavedPortraitKeepsItsRunningIconsAndRefusesStatesNoStepLeaves)
{
    TempDir dir;
    const std::string path = dir / "portrait.sav";
    {
        TFWidgetPortrait saved(0, nullptr);
        saved.SetSlotIcon(1, 14, 15, nullptr, nullptr, nullptr);
        saved.MarkSlotIcon(1);
        saved.BlinkSlotIcon(2);
        // Seven updates stop the blink inside its second phase: five frames shown, then two of the
        // five hidden ones.
        for (int i = 0; i < 7; ++i)
            saved.UpdateBlinking();
        VXFile file;
        ASSERT_EQ(file.Open(path, VXFILE_WRITE), VXFILE_OK);
        file.SetVersion(TFSaveGame::kArchiveVersion);
        ASSERT_TRUE(saved.Serialize(&file));
    }
    const std::string good = TempDir::Read(path);
    auto load = [&](const std::string& bytes, TFWidgetPortrait& loaded)
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is opened again.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        VXFile file;
        if (file.Open(path, VXFILE_READ) != VXFILE_OK)
            return false;
        file.SetVersion(TFSaveGame::kArchiveVersion);
        return loaded.Serialize(&file);
    };
    {
        TFWidgetPortrait loaded(0, nullptr);
        loaded.SetSlotIcon(1, 14, 15, nullptr, nullptr, nullptr);
        ASSERT_TRUE(load(good, loaded));
        EXPECT_TRUE(loaded.IsSlotIconMarked(1));
        EXPECT_EQ(loaded.GetSlotIconWidget(1).GetRenderer().GetResourceId(), 15u);
        // Seventh frame of the blink: hidden three more frames, then shown.
        std::vector<u8> shown;
        for (int i = 0; i < 5; ++i)
        {
            loaded.UpdateBlinking();
            shown.push_back(loaded.GetSlotIconWidget(2).GetRenderer().showTitbit);
        }
        // These are frames 8 to 12 of the blink: the last three of the hidden second phase, then
        // the first two of the shown third phase. A load that restarted the phase or lost its
        // timer would give another pattern.
        EXPECT_EQ(shown, (std::vector<u8>{0, 0, 0, 1, 1}));
    }
    // The running states close the record: marks, blink counts, blink timers, flash, guard,
    // target, recording flag and slot.
    struct Case
    {
        const char* name;
        // Distance of the first changed byte from the end of the record. Counting back: slot 2
        // bytes, recording flag 1 (at 3), target 4 (at 7), guard 2 (at 9), flash 2 (at 11), three
        // timers 6 (at 17), three counts 6 (at 23), three marks 3 (at 26). A field added behind
        // these moves all the offsets.
        size_t fromEnd;
        std::string bytes;
    };
    // The strings are built with an explicit length because many contain zero bytes, which would
    // otherwise end them early. Multi-byte values have the low byte first. The marks, counts and
    // timers changed here are those of icon 0, which was neither marked nor blinking when saved.
    const Case cases[] = {
        {"a mark 2", 26, std::string("\x02", 1)},
        {"a blink of seven phases", 23, std::string("\x07\x00", 2)},
        {"a blink timer with no blink", 17, std::string("\x03\x00", 2)},
        {"a double click awaited six frames", 9, std::string("\x06\x00", 2)},
        {"a targeted click on no character", 7, std::string("\x4d\x00\x00\x00", 4)},
        {"a recording flag 2", 3, std::string("\x02", 1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string bad = good;
        // Replaces as many bytes as it writes, so the size and the other fields stay as saved. The
        // load must therefore fail on the value itself, not on a record that is too short.
        bad.replace(bad.size() - c.fromEnd, c.bytes.size(), c.bytes);
        TFWidgetPortrait loaded(0, nullptr);
        EXPECT_FALSE(load(bad, loaded));
    }
}
