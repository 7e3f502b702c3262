// The demo mission's party: each PC's portrait carries its profile's action buttons and its three
// slot icons, the game answers the messenger's questions about them from the PC, and the
// interface commands of the slots and buttons change what the portraits show.

#include "DemoGameSuite.h"
#include "TempDir.h"
#include "game/campaign/TFCharacterProfile.h"
#include "game/characters/TFElementActorPC.h"
#include "game/engine/TFEngine.h"
#include "game/interface/TFPartyBar.h"
#include "game/interface/TFWidgetPortrait.h"
#include "game/script/TFSequence.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFGame.h"
#include "game/start/TFMessenger.h"
#include "VXLibNG/VXWidgetMouse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{

class GameSlotActionsTest : public DemoGameSuite
{
protected:
    void SetUp() override
    {
        StartRun();
        if (HasFatalFailure())
            return;
        game = m_run->StartDemoMission();
        ASSERT_NE(game, nullptr);
        engine = game->GetEngine();
        for (u32 i = 0; i < engine->pcs.Size(); ++i)
            if (auto* pc = dynamic_cast<TFElementActorPC*>(engine->pcs[i]); pc && pc->GetPortrait())
                pcs.push_back(pc);
        ASSERT_FALSE(pcs.empty());
    }
    void TearDown() override { m_run.reset(); }

    static void Send(u32 code, u32 actor, u32 value)
    {
        TFButtonMessage message(code, actor, value);
        TFMessenger::Instance().Dispatch(message);
    }

    TFGame* game = nullptr;
    TFEngine* engine = nullptr;
    std::vector<TFElementActorPC*> pcs;
};

TEST_F(GameSlotActionsTest, TheGameAnswersForThePortraitButtonsFromThePC)
{
    TFElementActorPC* pc = pcs[0];
    const u32 handle = pc->GetHandle();
    TFWidgetPortrait* portrait = pc->GetPortrait();
    for (u16 slot = 0; slot < 3; ++slot)
    {
        SCOPED_TRACE(slot);
        const u32 action = pc->GetProfile()->actions[slot];
        EXPECT_EQ(game->GetSlotAction(handle, slot), action);
        if (action != 0)
            EXPECT_EQ(game->GetActionSlot(handle, static_cast<u16>(action)), slot);
        EXPECT_EQ(game->IsPortraitButtonEnabled(handle, slot), portrait->IsActionButtonEnabled(slot));
    }
    EXPECT_EQ(game->GetSlotAction(0, 0), 0);
    EXPECT_EQ(game->GetActionSlot(handle, 29), 65535); // an action the hero lacks
    EXPECT_FALSE(game->IsPortraitButtonEnabled(0, 0));

    // Selecting an action arms its button alone; a locked button counts as disabled.
    const u32 second = pc->GetProfile()->actions[1];
    game->SelectAction(handle, static_cast<u16>(second));
    EXPECT_TRUE(portrait->GetActionButton(1).IsSelected());
    EXPECT_FALSE(portrait->GetActionButton(0).IsSelected());
    EXPECT_EQ(pc->selectedAction, second);
    EXPECT_FALSE(game->IsSlotDisabled(handle, 1));
    pc->LockAction(1);
    EXPECT_TRUE(game->IsSlotDisabled(handle, 1));
    EXPECT_FALSE(portrait->GetActionButton(1).IsSelected());
}

TEST_F(GameSlotActionsTest, InterfaceCommandsChangeTheButtonsAndSlotIcons)
{
    TFElementActorPC* pc = pcs[0];
    const u32 handle = pc->GetHandle();
    TFWidgetPortrait* portrait = pc->GetPortrait();
    portrait->RefreshActionButtons();
    struct Step
    {
        const char* name;
        u32 code, value;
        bool button0Enabled, button1Enabled;
    };
    const std::vector<Step> steps = {
        {"committed: all disabled", BtnActionCommitted, 0, false, false},
        {"enabled while locked stays disabled", BtnActionSlotEnabled, 0, false, false},
        {"released: all enabled", BtnActionReleased, 0, true, true},
    };
    pc->actionLocked[0] = 1;
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.name);
        Send(s.code, handle, s.value);
        EXPECT_EQ(portrait->IsActionButtonEnabled(0), s.button0Enabled);
        EXPECT_EQ(portrait->IsActionButtonEnabled(1), s.button1Enabled);
    }
    pc->actionLocked[0] = 0;

    // A slot holding a recorded command keeps its icon; a run or emptied one loses it.
    EXPECT_FALSE(TFEngine::HasPCSlotAction(pc, 0));
    pc->SetSlotKind(1, 0, -1); // a recorded crouch
    EXPECT_TRUE(TFEngine::HasPCSlotAction(pc, 0));
    Send(BtnGroupSlotOn, 0, 0); // the clock's group mode ends only after it began
    Send(BtnGroupSlotOff, handle, 0);
    EXPECT_TRUE(portrait->GetSlotIconWidget(0).IsEnabled());
    EXPECT_TRUE(game->quickStartShown);
    Send(BtnSlotActionLaunched, handle, 0);
    EXPECT_TRUE(portrait->IsSlotIconMarked(0));
    Send(BtnLaunchSlotAction, handle, 0); // the engine runs the crouch first
    EXPECT_FALSE(TFEngine::HasPCSlotAction(pc, 0));
    EXPECT_FALSE(portrait->GetSlotIconWidget(0).IsEnabled());
    EXPECT_FALSE(portrait->IsSlotIconMarked(0));
    EXPECT_FALSE(game->quickStartShown);
    pc->SetSlotKind(2, 1, -1);
    Send(BtnGroupSlotNext, 0, 1);
    EXPECT_EQ(game->groupSlot, 1);
    pc->ResetActionSlot(1);
    Send(BtnCancelSlotAction, handle, 1);
    EXPECT_FALSE(portrait->GetSlotIconWidget(1).IsEnabled());

    // A slot that cannot run tells the interface, which marks its icon.
    TFSequence* walk = new TFSequence();
    pc->SetSlotSequences(walk, nullptr, 2, -1);
    EXPECT_TRUE(TFEngine::HasPCSlotAction(pc, 2));
    EXPECT_FALSE(pc->ExecuteActionSlot(2)); // an empty recorded sequence runs nothing
    EXPECT_TRUE(portrait->IsSlotIconMarked(2));
    pc->ResetActionSlot(2);
    // Emptying slot 2 for every PC moves the icons up from there (the bar slides them in).
    game->partyBar->Update();
    Send(BtnCancelSlotAction, 0, 2);
    EXPECT_EQ(portrait->GetSlotIconWidget(2).countdown, 24);
    EXPECT_FALSE(portrait->GetSlotIconWidget(2).IsEnabled());
}

TEST_F(GameSlotActionsTest, AnArmedActionAimsAtAPortraitOnlyWhenItMayRun)
{
    game->partyBar->Update();
    TFWidgetPortrait* portrait = pcs[0]->GetPortrait();
    ASSERT_TRUE(portrait->IsActive());
    engine->selection.Clear();
    engine->selection.Append(pcs[0]);
    const VXGeoBoundingBox2D face = portrait->GetPictureWidget().GetArea();
    auto mouse = [&face](u16 buttons)
    {
        VXWidgetMouse m;
        m.position = VXGeoPoint2D((face.min.x + face.max.x) / 2, (face.min.y + face.max.y) / 2);
        m.buttons = buttons;
        return m;
    };
    TFMessenger& messenger = TFMessenger::Instance();
    struct Case
    {
        const char* name;
        u16 armed;
        u8 partnerPending;
        u16 buttons;
        bool cursor; // kind 17 asked
        std::vector<u32> cursors;
    };
    const std::vector<Case> cases = {
        {"nothing armed", 0, 0, 0, false, {}},
        {"7 armed, pending point clear: hover falls through", 7, 0, 0, false, {}},
        {"7 armed, pending point set", 7, 1, 0, true, {98, 268}},
        {"16 armed is never blocked", 16, 0, 0, true, {105, 106}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        messenger.pendingAction = c.armed;
        engine->partnerStepPending = c.partnerPending;
        const VXWidgetMouse m = mouse(c.buttons);
        const VXWidgetEvent* event = portrait->HandleMouse(&m);
        const bool asked = event && event->kind == 17;
        EXPECT_EQ(asked, c.cursor);
        if (asked)
        {
            EXPECT_NE(std::find(c.cursors.begin(), c.cursors.end(), event->param), c.cursors.end()) << event->param;
        }
    }
    messenger.pendingAction = 0;
    EXPECT_EQ(portrait->GetDoubleClickGuard(), 0);
}

TEST_F(GameSlotActionsTest, TheClockStartsGroupModeInTheFirstFreeSlotAndThenCycles)
{
    TFElementActorPC* pc = pcs[0];
    engine->selection.Clear();
    engine->selection.Append(pc);
    struct Case
    {
        const char* name;
        std::vector<u16> taken; // slots holding a recorded command
        bool selected;
        u16 free;
    };
    const std::vector<Case> cases = {
        {"all free", {}, true, 0},
        {"first taken", {0}, true, 1},
        {"first two taken", {0, 1}, true, 2},
        {"a gap", {0, 2}, true, 1},
        {"all taken: the first", {0, 1, 2}, true, 0},
        {"held by a PC not selected", {0, 1}, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (u16 slot = 0; slot < 3; ++slot)
            pc->ResetActionSlot(slot);
        for (u16 slot : c.taken)
            pc->SetSlotKind(1, slot, -1);
        engine->selection.Clear();
        if (c.selected)
            engine->selection.Append(pc);
        EXPECT_EQ(game->FindFreeGroupSlot(), c.free);
    }

    // The first click starts group mode in the free slot; later ones cycle through the three.
    for (u16 slot = 0; slot < 3; ++slot)
        pc->ResetActionSlot(slot);
    pc->SetSlotKind(1, 0, -1);
    engine->selection.Clear();
    engine->selection.Append(pc);
    game->ClickClock();
    EXPECT_EQ(game->groupMode, 1);
    EXPECT_EQ(game->groupSlot, 1);
    for (u16 expected : {2, 0, 1})
    {
        game->ClickClock();
        EXPECT_EQ(game->groupSlot, expected);
        EXPECT_EQ(game->groupMode, 1);
    }
    pc->ResetActionSlot(0);
}

} // namespace

// Clicking the portrait of a PC that is already selected makes it flash again as when it was
// first selected; selecting it afresh leaves the flash to the drawing.
TEST_F(GameSlotActionsTest, ClickingASelectedPCAgainRestartsItsSelectionFlash)
{
    TFElementActorPC* pc = pcs[0];
    const u32 handle = pc->GetHandle();
    Send(BtnSelectOnly, handle, 0);
    ASSERT_TRUE(engine->IsSelectedHandle(handle));
    pc->selectionFlashStarted = 1; // its flash has run
    Send(BtnSelectOnly, handle, 0);
    EXPECT_EQ(pc->selectionFlashStarted, 0);
    if (pcs.size() > 1)
    {
        pcs[1]->selectionFlashStarted = 1;
        Send(BtnSelectOnly, pcs[1]->GetHandle(), 0); // not selected before: no restart
        EXPECT_EQ(pcs[1]->selectionFlashStarted, 1);
    }
}
