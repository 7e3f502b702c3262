#include "MenuFixture.h"
#include "VXLibNG/VXPicture.h"
#include "VXLibNG/VXWidgetContainer.h"
#include "VXLibNG/VXWidgetManager.h"
#include "game/menus/TFMenuLayout.h"
#include "game/menus/TFMenuScreen.h"
#include "game/start/TFGameServices.h"
#include "game/start/TFKeyboardInput.h"
#include "platform/Clock.h"
#include "platform/KeyCodes.h"
#include "platform/ManualClock.h"

#include <functional>
#include <memory>
#include <vector>

namespace
{

// A 100 x 60 screen with one button at (40, 25) in it; it records what its level delivers and
// runs the test's script on events and frames. A loop that runs away is closed with a failure.
class ScriptedScreen : public TFMenuScreen
{
public:
    static constexpr int kFrameLimit = 300;

    ScriptedScreen(TFMenuLayout* layout, u32 buttonResource) : TFMenuScreen(nullptr, layout, false, false)
    {
        Create(u"", VXGeoBoundingBox2D(0, 0, 100, 60), 0);
        button.Create(u"", VXGeoBoundingBox2D(40, 25, 40, 25), 1, buttonResource);
        AddWidget(&button);
    }
    ~ScriptedScreen() override { RemoveWidget(nullptr); }

    void OnEvent(const VXWidgetEvent* event) override
    {
        if (event->sender == static_cast<VXWidget*>(&button))
            kinds.push_back(event->kind);
        if (event->kind == VXEVENT_TIMER)
            timers.push_back(TFMenuLayout::GetTimerId(*event));
        if (onEvent)
            onEvent(*event);
    }
    void OnFrame() override
    {
        if (++frames > kFrameLimit)
        {
            ADD_FAILURE() << "the modal loop did not end";
            GetLayout()->CloseAll();
        }
        if (onFrame)
            onFrame(frames);
    }
    int Count(u32 kind) const { return static_cast<int>(std::count(kinds.begin(), kinds.end(), kind)); }

    KeyButton button;
    std::vector<u32> kinds;
    std::vector<u32> timers;
    int frames = 0;
    std::function<void(const VXWidgetEvent&)> onEvent;
    std::function<void(int)> onFrame;
};

class LayoutTest : public MenuFixture
{
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        VXThreadedInput::SetCursorPosition(VXGeoPoint2D(0, 0), VXGeoVector2D());
        layout = std::make_unique<TFMenuLayout>(0, kPanel, 0x0001, nullptr);
    }
    void TearDown() override
    {
        layout.reset();
        MenuFixture::TearDown();
    }

    std::vector<u16> Words(VXSurfaceId surface)
    {
        VXPicture copy;
        EXPECT_TRUE(copy.CopyFromSurface(drawManager.get(), surface));
        const u16* words = reinterpret_cast<const u16*>(copy.GetPixels());
        return std::vector<u16>(words, words + copy.GetDataSize() / 2);
    }

    // The centred screen's button lies at (150, 115)-(170, 125) of the 320 x 240 screen.
    static void QueueClickOnButton()
    {
        QueueMove(160, 120);
        QueueLeft(true);
        QueueLeft(false);
    }

    std::unique_ptr<TFMenuLayout> layout;
};

} // namespace

TEST_F(LayoutTest, TintMakesADarkBlueGreenPicture)
{
    const std::pair<u16, u16> cases[] = {
        {0xFFFF, 0x3309}, {0xF800, 0x0306}, {0x07E0, 0x0183}, {0x0000, 0x0000}};
    const VXSurfaceId surface = drawManager->CreateSurface(4, 1);
    VXViewport view;
    ASSERT_TRUE(drawManager->GetViewport(surface, view));
    for (int i = 0; i < 4; ++i)
        view.At(i, 0) = cases[i].first;
    drawManager->ReleaseViewport(view);
    TFMenuLayout::Tint(surface, 150.0f, 0.2f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Pixel(i, 0, surface), cases[i].second) << std::hex << cases[i].first;
    drawManager->DeleteSurface(surface);
}

TEST_F(LayoutTest, APictureWindowLeavesTheBackgroundAsItFoundIt)
{
    // The layout's background: the fill colour with the 40 x 8 picture in the middle.
    EXPECT_EQ(Pixel(0, 0, layout->GetBackground()), 0x0001);
    EXPECT_EQ(Pixel(160, 120, layout->GetBackground()), 0x2222);
    const std::vector<u16> before = Words(layout->GetBackground());
    drawManager->Fill(0, nullptr, 0x4444); // the screen the window is made over
    {
        TFMenuWindow window(nullptr, layout.get(), kButton, true);
        EXPECT_EQ(Pixel(0, 0, layout->GetBackground()), 0x4444);            // the screen taken in
        EXPECT_EQ(Pixel(151, 116, layout->GetBackground()), kButtonColour); // the picture over it
        window.ReleaseBackground();
        EXPECT_EQ(Words(layout->GetBackground()), before);
        drawManager->Fill(layout->GetBackground(), nullptr, 0x5555);
        window.ReleaseBackground(); // a second call changes nothing
        EXPECT_EQ(Pixel(0, 0, layout->GetBackground()), 0x5555);
    }
    EXPECT_EQ(Pixel(0, 0, layout->GetBackground()), 0x5555); // nor does the destructor
}

TEST_F(LayoutTest, AClickFromTheQueueClosesTheModalWindow)
{
    ScriptedScreen screen(layout.get(), kButton);
    screen.onEvent = [&](const VXWidgetEvent& event)
    {
        if (event.kind == VXEVENT_CLICK && event.sender == static_cast<VXWidget*>(&screen.button))
            screen.Close();
    };
    QueueClickOnButton();
    screen.Open(true, true);
    EXPECT_EQ(screen.GetArea().min, VXGeoPoint2D(110, 90)); // centred
    EXPECT_EQ(screen.Count(VXEVENT_CLICK), 1);
    EXPECT_EQ(layout->GetDepth(), 0u);
    EXPECT_FALSE(layout->IsWindowOpen(&screen));
    EXPECT_FALSE(layout->IsClosed());
    EXPECT_EQ(VXThreadedInput::GetCursorId(), TFMenuLayout::kMenuCursor);
}

TEST_F(LayoutTest, NestedModalWindowsDeactivateTheirOpener)
{
    ScriptedScreen outer(layout.get(), kButton), inner(layout.get(), kWideButton);
    bool outerWasInactive = false;
    outer.onEvent = [&](const VXWidgetEvent& event)
    {
        if (event.kind != VXEVENT_CLICK)
            return;
        inner.Open(true, false); // runs its own loop until the inner level closes
        EXPECT_TRUE(outer.IsActive());
        EXPECT_TRUE(outer.IsEnabled());
        EXPECT_EQ(layout->GetDepth(), 1u);
    };
    inner.onFrame = [&](int frames)
    {
        outerWasInactive = !outer.IsActive() && !outer.IsEnabled();
        if (frames == 3)
            inner.Close();
    };
    outer.onFrame = [&](int frames)
    {
        if (frames == 2)
            outer.Close();
    };
    QueueClickOnButton();
    outer.Open(true, true);
    EXPECT_TRUE(outerWasInactive);
    EXPECT_EQ(inner.frames, 3);
    EXPECT_EQ(layout->GetDepth(), 0u);
}

TEST_F(LayoutTest, CloseAllEndsEveryLoopAndOtherWindowsCloseAlone)
{
    ScriptedScreen outer(layout.get(), kButton), inner(layout.get(), kButton), side(layout.get(), kButton);
    side.Create(u"", VXGeoBoundingBox2D(0, 0, 10, 10), 0);
    outer.onFrame = [&](int frames)
    {
        if (frames == 1)
        {
            layout->OpenWindow(&side, false, false); // joins the top level
            EXPECT_EQ(layout->GetDepth(), 1u);
            layout->CloseWindow(&side); // not the level's first: only it goes
            EXPECT_FALSE(layout->IsWindowOpen(&side));
            EXPECT_EQ(layout->GetDepth(), 1u);
        }
        if (frames == 2)
            inner.Open(true, false);
    };
    inner.onFrame = [&](int frames)
    {
        if (frames == 2)
            layout->CloseAll();
    };
    outer.Open(true, false);
    EXPECT_TRUE(layout->IsClosed());
    EXPECT_EQ(outer.frames, 2); // the outer loop did not draw again after the inner returned
    EXPECT_EQ(layout->GetDepth(), 0u);
    EXPECT_TRUE(layout->GetWidgetManager().GetWindows().empty());
}

TEST_F(LayoutTest, WithoutALevelClosingOrAddingAWindowChangesNothing)
{
    ScriptedScreen screen(layout.get(), kButton);
    layout->CloseWindow(&screen);
    layout->OpenWindow(&screen, false, true);
    EXPECT_EQ(layout->GetDepth(), 0u);
    EXPECT_FALSE(layout->IsWindowOpen(&screen));
    EXPECT_EQ(screen.GetArea().min, VXGeoPoint2D(0, 0));
}

TEST_F(LayoutTest, TimersFireOnTheClockAndIdsAreNeverReused)
{
    platform::ManualClock clock;
    ScriptedScreen screen(layout.get(), kButton);
    EXPECT_EQ(layout->AddTimer(5), 0u);
    layout->RemoveTimer(0);
    layout->RemoveTimer(42); // unknown: nothing
    const u32 everyPass = layout->AddTimer(0);
    const u32 slow = layout->AddTimer(100);
    EXPECT_EQ(everyPass, 1u);
    EXPECT_EQ(slow, 2u);
    screen.onFrame = [&](int frames)
    {
        clock.Advance(40);
        if (frames == 10)
            screen.Close();
    };
    screen.Open(true, false);
    const auto count = [&](u32 id) { return std::count(screen.timers.begin(), screen.timers.end(), id); };
    EXPECT_EQ(count(everyPass), 10);
    EXPECT_EQ(count(0u), 0);
    // 40 ms a pass: due at 120, 240 and 360 ms, that is in passes 4, 7 and 10.
    EXPECT_EQ(count(slow), 3);
}

TEST_F(LayoutTest, APassWaitsOutTheRestOfItsTwentyMilliseconds)
{
    // The clock of each pass's frame step: a pass that took 5 ms is waited out to 20, one that
    // took 35 ms goes on at once.
    platform::ManualClock clock;
    ScriptedScreen screen(layout.get(), kButton);
    std::vector<u32> at;
    screen.onFrame = [&](int frames)
    {
        at.push_back(platform::Clock::TickCount());
        clock.Advance(frames == 2 ? 35 : 5);
        if (frames == 4)
            screen.Close();
    };
    screen.Open(true, false);
    ASSERT_EQ(at.size(), 4u);
    EXPECT_EQ(at[1] - at[0], 20u);
    EXPECT_EQ(at[2] - at[1], 35u);
    EXPECT_EQ(at[3] - at[2], 20u);
}

TEST_F(LayoutTest, AnEmptyQueueStillRunsTheInputPass)
{
    // The pointer rests on the button before the layout takes it: no record is ever queued,
    // and still the button reports hovering in every pass.
    layout.reset();
    VXThreadedInput::SetCursorPosition(VXGeoPoint2D(160, 120), VXGeoVector2D());
    layout = std::make_unique<TFMenuLayout>(0, kPanel, 0x0001, nullptr);
    ScriptedScreen screen(layout.get(), kButton);
    screen.onFrame = [&](int frames)
    {
        if (frames == 5)
            screen.Close();
    };
    screen.Open(true, true);
    EXPECT_EQ(VXThreadedInput::GetEventCount(), 0u);
    EXPECT_EQ(screen.Count(VXEVENT_OVER), 5);
}

namespace
{

// A running game as the menus see it: it draws on request and holds a request code.
class RunningGame : public TFGameServices
{
public:
    bool IsGameRunning() override { return true; }
    u32 GetRequestCode() override { return request; }
    void Draw(bool drawCursor, bool flip) override
    {
        ++draws;
        EXPECT_FALSE(drawCursor || flip); // the snapshot takes the frame without pointer
        VXDrawManager::GetInstance()->Fill(0, nullptr, 0xFFFF);
    }
    u32 request = 0;
    int draws = 0;
};

} // namespace

TEST_F(LayoutTest, MenusOverARunningGameSnapshotItAndCloseOnItsRequests)
{
    RunningGame game;
    TFGameServices::Install(&game);
    {
        TFMenuLayout dimmed(0, 0, true, true, &layout->GetWidgetManager());
        EXPECT_EQ(game.draws, 1);
        EXPECT_EQ(Pixel(5, 5, dimmed.GetBackground()), 0x3309); // the game's frame, tinted
    }
    TFMenuLayout plain(0, 0, false, false, nullptr);
    EXPECT_EQ(game.draws, 1);

    TFKeyboardInput translator;
    plain.SetGameKeys(TFKeyboardInput::AllowGameMenu);
    for (u32 request : {0u, 5u})
    {
        SCOPED_TRACE(request);
        game.request = request;
        ScriptedScreen screen(&plain, kButton);
        screen.onFrame = [&](int frames)
        {
            if (frames == 3)
                screen.Close();
        };
        QueueKey(KeyCode::Escape, true);
        QueueKey(KeyCode::Escape, false); // the game's menu key: a command for the game
        screen.Open(true, false);
        EXPECT_EQ(plain.IsClosed(), request == 5);
        EXPECT_EQ(screen.frames, request == 5 ? 0 : 3); // closed in the input pass: no frame drawn
    }
    TFGameServices::Install(nullptr);
}

// A menu opened over a screen whose tooltip shows (the camp's alert button, pointed at, opens the
// campaign map) takes its snapshot without the tooltip, and the screen shows it no more when it
// comes back: the pointer must rest on a widget afresh.
TEST_F(LayoutTest, AMenuOverAScreenTakesAwayItsTooltip)
{
    VXWidgetManager caller;
    VXWidgetContainer window;
    KeyButton button;
    window.Create(u"", VXGeoBoundingBox2D(0, 0, 100, 100), 0);
    button.Create(u"", VXGeoBoundingBox2D(10, 10, 10, 10), 1, kButton);
    button.SetTooltip(u"News");
    button.SetTooltipOn(true);
    window.AddWidget(&button);
    caller.AddWindow(&window);
    caller.SetSurface(0);
    caller.SetTooltipDelay(25);
    const VXMouseState still;
    u8 keys[256] = {};
    caller.ProcessMouse(still, keys, true);
    for (int frame = 0; frame < 27; ++frame)
    {
        caller.SetCursorPosition(VXGeoPoint2D(15, 15));
        caller.ProcessMouse(still, keys, false);
    }
    ASSERT_TRUE(caller.IsTooltipShown());

    struct Game : RunningGame
    {
        void Draw(bool drawCursor, bool flip) override
        {
            RunningGame::Draw(drawCursor, flip);
            tooltipDrawn = manager->IsTooltipShown();
        }
        const VXWidgetManager* manager = nullptr;
        bool tooltipDrawn = true;
    } game;
    game.manager = &caller;
    TFGameServices::Install(&game);
    {
        TFMenuLayout map(0, 0, true, true, &caller);
        EXPECT_EQ(game.draws, 1);
        EXPECT_FALSE(game.tooltipDrawn);
    }
    EXPECT_FALSE(caller.IsTooltipShown());
    EXPECT_EQ(caller.GetTooltipOwner(), nullptr);
    TFGameServices::Install(nullptr);
    window.RemoveWidget(nullptr);
}
