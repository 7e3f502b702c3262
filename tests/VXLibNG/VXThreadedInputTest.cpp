#include "VXLibNG/VXThreadedInput.h"
#include "TempDir.h"
#include "TestPictures.h"
#include "VXLibNG/VXCursorSource.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXInput.h"
#include "VXLibNG/VXKeyboardState.h"
#include "VXLibNG/VXMouseCursor.h"
#include "VXLibNG/VXResourceManager.h"
#include "platform/Clock.h"
#include "platform/InputDevice.h"
#include "platform/KeyCodes.h"
#include "platform/ManualClock.h"
#include "platform/MessagePump.h"
#include "tools/ResourceFileWriter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

using platform::InputDevice;
using platform::MessagePump;

namespace
{

// Records are fed where the message pump makes them: SDL events translated on this thread.
void Key(SDL_Scancode code, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    MessagePump::Translate(e);
}

void Move(int dx, int dy)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    MessagePump::Translate(e);
    SDL_Event flush{};
    flush.type = SDL_MOUSEWHEEL; // a zero wheel event posts the summed motion and nothing else
    MessagePump::Translate(flush);
}

void Button(Uint8 button, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    MessagePump::Translate(e);
}

VXInputEvent Mouse(u32 offset, i32 data)
{
    VXInputEvent e;
    e.kind = VXINPUT_EVENT_MOUSE;
    e.offset = offset;
    e.data = static_cast<u32>(data);
    return e;
}

bool WaitForCount(u32 count)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (VXThreadedInput::GetEventCount() < count && std::chrono::steady_clock::now() < until)
        VXThreadedInput::WaitForInput(20);
    return VXThreadedInput::GetEventCount() >= count;
}

class ThreadedInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MessagePump::Reset();
        input = std::make_unique<VXInput>();
        ASSERT_TRUE(input->Initialize(
            VXINPUT_KEYBOARD_BUFFERED | VXINPUT_MOUSE_EIGHT_BUTTONS | VXINPUT_MOUSE_EXCLUSIVE, input.get()));
        ASSERT_TRUE(input->Acquire(true));
        threaded = std::make_unique<VXThreadedInput>();
        VXThreadedInput::SetCursorArea(VXGeoBoundingBox2D(0, 0, 640, 480));
        VXThreadedInput::SetCursorPosition(VXGeoPoint2D(100, 100), VXGeoVector2D());
    }

    void StartThread()
    {
        ASSERT_TRUE(threaded->Start());
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!threaded->IsListening() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(threaded->IsListening());
    }

    void TearDown() override
    {
        threaded.reset();
        input.reset();
        InputDevice::Keyboard().Reset();
        InputDevice::Mouse().Reset();
        MessagePump::Reset();
    }

    std::unique_ptr<VXInput> input;
    std::unique_ptr<VXThreadedInput> threaded;
};

} // namespace

TEST_F(ThreadedInputTest, KeyboardAndMouseReachTheFrameStateThroughTheThread)
{
    StartThread();
    VXKeyboardState keys(500);
    VXMouseCursor cursor;
    cursor.SetBounds(VXGeoBoundingBox2D(0, 0, 640, 480));
    cursor.SetPositionAndHotspot(VXGeoPoint2D(100, 100), VXGeoVector2D());
    u8 keyState[256] = {};
    VXMouseState mouse;
    keys.Update(keyState);

    // One frame: reads every queued record into the state, then feeds the per-frame machines.
    auto frame = [&](u32 expectedRecords)
    {
        ASSERT_TRUE(WaitForCount(expectedRecords));
        mouse.x = mouse.y = mouse.wheel = 0;
        while (VXThreadedInput::PopEvent(mouse, keyState))
        {
        }
        cursor.ProcessMouse(mouse);
        keys.Update(keyState);
    };

    Key(SDL_SCANCODE_A, true);
    Move(5, 3);
    frame(3);
    EXPECT_EQ(keyState[KeyCode::A], 0x80);
    EXPECT_EQ(keys.GetKeyState(KeyCode::A), VXKEY_DOWN);
    EXPECT_EQ(mouse.x, 5);
    EXPECT_EQ(mouse.y, 3);
    EXPECT_EQ(cursor.GetPosition(), VXGeoPoint2D(105, 103));
    EXPECT_EQ(VXThreadedInput::GetCursorPosition(), VXGeoPoint2D(105, 103)); // moved by the thread

    Key(SDL_SCANCODE_A, false);
    Button(SDL_BUTTON_LEFT, true);
    frame(2);
    EXPECT_EQ(keys.GetKeyState(KeyCode::A), VXKEY_RELEASED);
    EXPECT_EQ(cursor.GetButtonFlags(), VXMOUSE_LEFT_HELD);

    Button(SDL_BUTTON_LEFT, false);
    frame(1);
    EXPECT_EQ(cursor.GetButtonFlags(), VXMOUSE_LEFT_CLICK);
    Button(SDL_BUTTON_LEFT, true);
    frame(1);
    Button(SDL_BUTTON_LEFT, false);
    frame(1);
    EXPECT_EQ(cursor.GetButtonFlags(), VXMOUSE_LEFT_DOUBLE_CLICK);

    Button(SDL_BUTTON_MIDDLE, true);
    frame(1);
    EXPECT_EQ(cursor.GetButtonFlags(), VXMOUSE_MIDDLE_PRESSED);
    frame(0);
    EXPECT_EQ(cursor.GetButtonFlags(), 0); // pressed only in the first frame
}

TEST_F(ThreadedInputTest, PopEventPairsDiagonalMoves)
{
    VXMouseState mouse;
    u8 keys[256] = {};
    EXPECT_FALSE(VXThreadedInput::PopEvent(mouse, keys));

    VXThreadedInput::PushEvent(Mouse(VXMOUSE_X, 4));
    VXThreadedInput::PushEvent(Mouse(VXMOUSE_Y, -6));
    VXThreadedInput::PushEvent(Mouse(VXMOUSE_Y, 7));
    VXThreadedInput::PushEvent(Mouse(VXMOUSE_X, -8));
    VXThreadedInput::PushEvent(Mouse(VXMOUSE_X, 1));
    VXThreadedInput::PushEvent(Mouse(VXMOUSE_X, 2));
    ASSERT_TRUE(VXThreadedInput::PopEvent(mouse, keys));
    EXPECT_EQ(mouse.x, 4);
    EXPECT_EQ(mouse.y, -6);
    ASSERT_TRUE(VXThreadedInput::PopEvent(mouse, keys));
    EXPECT_EQ(mouse.x, -8);
    EXPECT_EQ(mouse.y, 7);
    ASSERT_TRUE(VXThreadedInput::PopEvent(mouse, keys));
    EXPECT_EQ(mouse.x, 1);
    ASSERT_TRUE(VXThreadedInput::PopEvent(mouse, keys));
    EXPECT_EQ(mouse.x, 2);
    EXPECT_EQ(VXThreadedInput::GetEventCount(), 0u);

    // Tracking mode takes motion and wheel out without effect; buttons still count.
    VXThreadedInput::SetTrackingMode(true);
    mouse = VXMouseState();
    VXThreadedInput::PushEvent(Mouse(VXMOUSE_X, 9));
    VXThreadedInput::PushEvent(Mouse(VXMOUSE_Y, 9));
    VXThreadedInput::PushEvent(Mouse(VXMOUSE_WHEEL, 120));
    VXThreadedInput::PushEvent(Mouse(VXMOUSE_RIGHT, 0x80));
    while (VXThreadedInput::PopEvent(mouse, keys))
    {
    }
    VXThreadedInput::SetTrackingMode(false);
    EXPECT_EQ(mouse.x, 0);
    EXPECT_EQ(mouse.wheel, 0);
    EXPECT_EQ(mouse.right, 1);
}

TEST_F(ThreadedInputTest, WaitForKeyReturnsOnTheReleaseAndEndsWithoutInput)
{
    StartThread();
    Key(SDL_SCANCODE_A, true);
    Key(SDL_SCANCODE_A, false);
    EXPECT_EQ(VXThreadedInput::WaitForKey(2000), 65u); // capital whatever Caps Lock says
    Key(SDL_SCANCODE_UP, true);
    Key(SDL_SCANCODE_UP, false);
    EXPECT_EQ(VXThreadedInput::WaitForKey(2000), 257u);
    Button(SDL_BUTTON_LEFT, true); // anything but a key release is dropped
    Key(SDL_SCANCODE_INSERT, false);
    EXPECT_EQ(VXThreadedInput::WaitForKey(2000), 264u);

    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(VXThreadedInput::WaitForKey(50), 0u); // nothing comes: it ends instead of spinning
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(ThreadedInputTest, WaitForKeyWithoutKeyboardEndsAtOnce)
{
    VXInput mouseOnly;
    ASSERT_TRUE(mouseOnly.Initialize(VXINPUT_MOUSE_EIGHT_BUTTONS, &mouseOnly));
    EXPECT_EQ(VXThreadedInput::WaitForKey(), 0u);
}

// A player pressing Escape on the game's clock: each sleep lets the time pass and makes the key
// records of the presses whose moment has come, as the message pump would.
class PressingClock : public platform::ManualClock
{
public:
    using ManualClock::ManualClock;
    void Sleep(uint32_t milliseconds) override
    {
        Advance(milliseconds);
        while (next < presses.size() && presses[next] <= Now())
        {
            Key(SDL_SCANCODE_ESCAPE, true);
            Key(SDL_SCANCODE_ESCAPE, false);
            ++next;
        }
    }
    std::vector<u32> presses;
    size_t next = 0;
};

// Dropping the rest of a burst of presses (the keys that skipped the intro): it waits until no key
// has come for the quiet time, counted from the last key the queue took or the last one it found
// and dropped, drops every key record on the way (in the keyboard's buffer or queued) and keeps
// the pointer's.
TEST_F(ThreadedInputTest, KeysAreDroppedUntilTheyStopComing)
{
    constexpr u32 kStart = 100000, kQuiet = 500, kLongest = 2000;
    struct Case
    {
        const char* what;
        u32 sinceSkip;            // from the skipping press the queue took to the start of the drop
        bool releaseQueued;       // that press's release still waits in the queue
        std::vector<u32> presses; // from the start of the drop
        u32 waited;
    } cases[] = {
        {"the last key long ago", 5000, false, {}, 0},
        {"nothing after the skip", 10, false, {}, kQuiet - 10},
        {"the skip's release still queued", 10, true, {}, kQuiet},
        {"one press more", 10, false, {150}, 150 + kQuiet},
        {"presses that keep coming", 10, false, {200, 400, 600, 800, 1000, 1200, 1400, 1600, 1800, 2000, 2200}, kLongest},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        VXThreadedInput::ClearEvents();
        PressingClock clock(kStart);
        VXInputEvent skip;
        skip.kind = VXINPUT_EVENT_KEYBOARD;
        skip.offset = KeyCode::Escape;
        skip.data = 0x80;
        VXThreadedInput::PushEvent(skip);
        VXMouseState mouse;
        u8 keys[256] = {};
        ASSERT_TRUE(VXThreadedInput::PopEvent(mouse, keys)); // the intro took it
        if (c.releaseQueued)
        {
            skip.data = 0;
            VXThreadedInput::PushEvent(skip);
        }
        clock.Advance(c.sinceSkip);
        VXThreadedInput::PushEvent(Mouse(VXMOUSE_X, 7));
        const u32 begun = clock.Now();
        for (u32 at : c.presses)
            clock.presses.push_back(begun + at);

        VXThreadedInput::DropKeysUntilQuiet(kQuiet, kLongest);
        EXPECT_EQ(clock.Now() - begun, c.waited);
        EXPECT_EQ(VXThreadedInput::GetEventCount(), 1u) << "only the pointer's record is left";
        u32 count = 64;
        EXPECT_EQ(InputDevice::Keyboard().GetData(nullptr, count, true), platform::DeviceResult::Ok);
        EXPECT_EQ(count, 0u) << "nothing waits with the keyboard";
    }
    VXThreadedInput::ClearEvents();
}

TEST_F(ThreadedInputTest, WheelDirection)
{
    struct Case
    {
        i16 sum;
        u32 direction;
        i16 after;
    };
    for (Case c : {Case{20, 2, 20}, Case{-20, 2, -20}, Case{21, 0, 0}, Case{-21, 1, 0}})
    {
        VXThreadedInput::SetWheelSum(c.sum);
        EXPECT_EQ(VXThreadedInput::GetWheelDirection(), c.direction) << c.sum;
        EXPECT_EQ(VXThreadedInput::GetWheelSum(), c.after);
    }
}

TEST_F(ThreadedInputTest, CursorStaysInItsArea)
{
    VXThreadedInput::SetCursorPosition(VXGeoPoint2D(640, 480), VXGeoVector2D());
    VXThreadedInput::ClampCursor();
    EXPECT_EQ(VXThreadedInput::GetCursorPosition(), VXGeoPoint2D(639, 479));
    VXThreadedInput::SetCursorPosition(VXGeoPoint2D(-5, 10), VXGeoVector2D());
    VXThreadedInput::ClampCursor();
    EXPECT_EQ(VXThreadedInput::GetCursorPosition(), VXGeoPoint2D(0, 10));
    VXThreadedInput::SetCursorArea(VXGeoBoundingBox2D(100, 100, 200, 200));
    EXPECT_EQ(VXThreadedInput::GetCursorPosition(), VXGeoPoint2D(100, 100));
}

TEST_F(ThreadedInputTest, InjectedMovesAndButtons)
{
    EXPECT_FALSE(VXThreadedInput::InjectMouseMove(VXGeoPoint2D(700, 10)));
    EXPECT_EQ(VXThreadedInput::GetEventCount(), 0u);
    EXPECT_TRUE(VXThreadedInput::InjectMouseMove(VXGeoPoint2D(90.7f, 130)));
    EXPECT_EQ(VXThreadedInput::GetCursorPosition(), VXGeoPoint2D(90.7f, 130));
    EXPECT_TRUE(VXThreadedInput::InjectButtonPress(2));
    EXPECT_TRUE(VXThreadedInput::InjectButtonRelease(2));
    EXPECT_FALSE(VXThreadedInput::InjectButtonPress(3));
    VXMouseState mouse;
    u8 keys[256] = {};
    ASSERT_TRUE(VXThreadedInput::PopEvent(mouse, keys));
    EXPECT_EQ(mouse.x, -9); // truncated toward zero
    EXPECT_EQ(mouse.y, 30);
    ASSERT_TRUE(VXThreadedInput::PopEvent(mouse, keys));
    EXPECT_EQ(mouse.middle, 1);
    ASSERT_TRUE(VXThreadedInput::PopEvent(mouse, keys));
    EXPECT_EQ(mouse.middle, 0);
}

TEST_F(ThreadedInputTest, ThreadCursorSwitch)
{
    StartThread();
    VXThreadedInput::PushEvent(Mouse(VXMOUSE_LEFT, 0x80));
    VXThreadedInput::EnableThreadCursor(true); // already on: the queue stays
    EXPECT_EQ(VXThreadedInput::GetEventCount(), 1u);

    VXThreadedInput::EnableThreadCursor(false);
    Move(10, 0);
    ASSERT_TRUE(WaitForCount(2));
    EXPECT_EQ(VXThreadedInput::GetCursorPosition(), VXGeoPoint2D(100, 100)); // records queue, cursor stays
    VXThreadedInput::EnableThreadCursor(true);
    EXPECT_EQ(VXThreadedInput::GetEventCount(), 0u); // turned on again: gathered records are dropped

    VXThreadedInput::SetTrackingMode(true);
    Move(30, -10);
    ASSERT_TRUE(WaitForCount(2));
    VXThreadedInput::SetTrackingMode(false);
    EXPECT_EQ(VXThreadedInput::GetWheelSum(), 40);
    EXPECT_EQ(VXThreadedInput::GetCursorPosition(), VXGeoPoint2D(100, 100));
}

TEST_F(ThreadedInputTest, TheThreadTakesTheCursorLockInsideTheQueueLock)
{
    StartThread();
    // Whether another thread holds the queue lock; asked from a third thread, because this one
    // must not take the queue lock while it holds the cursor lock.
    auto queueHeld = []
    {
        bool held = false;
        std::thread probe(
            [&]
            {
                held = !VXThreadedInput::GetQueueLock().TryEnter();
                if (!held)
                    VXThreadedInput::GetQueueLock().Leave();
            });
        probe.join();
        return held;
    };
    platform::CriticalSection& cursorLock = VXThreadedInput::GetCursorLock();
    cursorLock.Enter(); // as the draw pass does around cursor and flip
    Move(1, 1);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!queueHeld() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(queueHeld()); // the thread waits for the cursor lock with the queue lock held
    cursorLock.Leave();
    VXThreadedInput::ShakeMouse(); // the queue lock comes free: no deadlock
    EXPECT_FALSE(queueHeld());
    EXPECT_EQ(VXThreadedInput::GetEventCount(), 2u);
}

TEST_F(ThreadedInputTest, TerminateStopsAndJoinsTheThread)
{
    StartThread();
    Key(SDL_SCANCODE_B, true);
    ASSERT_TRUE(WaitForCount(1));
    EXPECT_TRUE(threaded->Terminate());
    EXPECT_FALSE(threaded->IsRunning());
    EXPECT_FALSE(threaded->IsStarted());
    Key(SDL_SCANCODE_B, false); // no thread, no bound event: nothing is queued, nothing breaks
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(VXThreadedInput::GetEventCount(), 1u);
    StartThread(); // can run again
    EXPECT_TRUE(threaded->Terminate());
}

// ---------------------------------------------------------------------------------------------
// Cursor drawing onto headless surfaces

namespace
{

constexpr u16 kFrameColour = 0x1234;
constexpr u16 kBackground = 0x0842;

class TestCursors : public VXCursorSource
{
public:
    u32 GetFrameCount(u16 id) override { return missing.count(id) ? 0 : static_cast<u32>(frames.size()); }
    bool GetFrameSurface(u16, u16 frame, u32& surfaceId) override
    {
        if (frame >= frames.size())
            return false;
        surfaceId = frames[frame];
        return true;
    }
    VXGeoVector2D GetHotspot(u16) override { return VXGeoVector2D(2, 3); }
    u8 GetDrawMode(u16) override { return drawMode; }
    u32 GetFrameDelay(u16) override { return frameDelay; }

    std::vector<u32> frames;
    std::set<u16> missing; // ids the data lacks
    u8 drawMode = 1;
    u32 frameDelay = 4;
};

class CursorDrawTest : public ThreadedInputTest
{
protected:
    void SetUp() override
    {
        ThreadedInputTest::SetUp();
        drawManager = std::make_unique<VXDrawManager>(FullScreen());
        ASSERT_TRUE(drawManager->Initialize(64, 48, 1));
        for (int i = 0; i < 2; ++i)
        {
            u32 frame = drawManager->CreateSurface(8, 6);
            drawManager->Fill(frame, nullptr, static_cast<u16>(kFrameColour + i));
            cursors.frames.push_back(frame);
        }
        VXThreadedInput::SetCursorSource(&cursors);
        threaded->AttachDisplay(0);
        ASSERT_TRUE(threaded->Start());
        VXThreadedInput::SetCursor(VXThreadedInput::kStartCursor, true);
        VXThreadedInput::SetCursorPosition(VXGeoPoint2D(20, 10), VXGeoVector2D(2, 3));
        drawManager->Fill(0, nullptr, kBackground);
    }

    void TearDown() override
    {
        VXThreadedInput::SetCursorSource(nullptr);
        threaded.reset();
        drawManager.reset();
        ThreadedInputTest::TearDown();
    }

    // The game's own display: full screen, whose flip swaps the buffers; the tools show a window.
    virtual bool FullScreen() const { return false; }

    u16 Pixel(i32 x, i32 y)
    {
        VXViewport view;
        EXPECT_TRUE(drawManager->GetViewport(0, view));
        u16 value = view.At(x, y);
        drawManager->ReleaseViewport(view);
        return value;
    }

    std::unique_ptr<VXDrawManager> drawManager;
    TestCursors cursors;
};

} // namespace

TEST_F(CursorDrawTest, PlainCursorIsDrawnAtThePositionMinusTheHotspot)
{
    EXPECT_EQ(VXThreadedInput::GetCursorFrameSize(), VXGeoVector2D(8, 6));
    EXPECT_EQ(VXThreadedInput::GetCursorFrameHeight(), 6);
    EXPECT_EQ(VXThreadedInput::GetCursorArea().max, VXGeoPoint2D(64, 48));

    EXPECT_TRUE(VXThreadedInput::DrawSoftwareCursor(true)); // from the thread: nothing drawn
    EXPECT_EQ(Pixel(18, 7), kBackground);
    VXThreadedInput::EnableThreadCursor(false);
    EXPECT_TRUE(VXThreadedInput::DrawSoftwareCursor(false)); // not thread-tracked: nothing drawn
    EXPECT_EQ(Pixel(18, 7), kBackground);
    VXThreadedInput::EnableThreadCursor(true);

    {
        std::lock_guard<platform::CriticalSection> lock(VXThreadedInput::GetCursorLock());
        EXPECT_TRUE(VXThreadedInput::DrawSoftwareCursor(false));
    }
    EXPECT_EQ(Pixel(18, 7), kFrameColour); // top-left corner: (20 - 2, 10 - 3)
    EXPECT_EQ(Pixel(25, 12), kFrameColour);
    EXPECT_EQ(Pixel(26, 12), kBackground);
    EXPECT_EQ(Pixel(17, 7), kBackground);

    // A cursor partly off the screen is clipped.
    VXThreadedInput::SetCursorPosition(VXGeoPoint2D(63, 47), VXGeoVector2D(0, 0));
    EXPECT_TRUE(VXThreadedInput::DrawSoftwareCursor(false));
    EXPECT_EQ(Pixel(63, 47), kFrameColour);

    cursors.frames.clear();
    EXPECT_FALSE(VXThreadedInput::DrawSoftwareCursor(false)); // no frames: false
}

// A cursor the data does not hold shows the arrow instead of nothing.
TEST_F(CursorDrawTest, CursorTheDataLacksShowsTheArrow)
{
    cursors.missing = {35};
    VXThreadedInput::SetCursor(35, true);
    EXPECT_EQ(VXThreadedInput::GetCursorId(), VXThreadedInput::kStartCursor);
    EXPECT_TRUE(VXThreadedInput::DrawSoftwareCursor(false));
    EXPECT_EQ(Pixel(18, 7), kFrameColour);
    VXThreadedInput::SetCursor(36, true);
    EXPECT_EQ(VXThreadedInput::GetCursorId(), 36);
}

TEST_F(CursorDrawTest, CursorAnimationAdvancesAfterItsFrameDelay)
{
    cursors.frameDelay = 2; // 50 ms
    VXThreadedInput::SetCursor(5, true);
    EXPECT_EQ(VXThreadedInput::GetCursorFrame(), 0);
    VXThreadedInput::AnimateCursor();
    EXPECT_EQ(VXThreadedInput::GetCursorFrame(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    VXThreadedInput::DrawSoftwareCursor(false);
    EXPECT_EQ(VXThreadedInput::GetCursorFrame(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    VXThreadedInput::AnimateCursor();
    EXPECT_EQ(VXThreadedInput::GetCursorFrame(), 0); // wrapped
    VXThreadedInput::SetCursor(5, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    VXThreadedInput::DrawSoftwareCursor(false); // not animated
    EXPECT_EQ(VXThreadedInput::GetCursorFrame(), 0);
}

// On the game's clock the frame is the clock's alone: a delay of 100 ms at 40 ms ticks shows each
// frame for three ticks; neither the draws before nor a new pointer change which frame shows.
TEST_F(CursorDrawTest, OnTheGameClockTheFrameFollowsTheTicks)
{
    cursors.frameDelay = 4;
    cursors.frames.push_back(drawManager->CreateSurface(8, 6)); // three frames
    struct Case
    {
        u32 ticks;
        u16 frame;
    };
    for (const Case c : {Case{0, 0}, Case{2, 0}, Case{3, 1}, Case{8, 2}, Case{9, 0}, Case{31, 1}})
    {
        VXThreadedInput::FollowGameClock(c.ticks, 40);
        EXPECT_EQ(VXThreadedInput::GetCursorFrame(), c.frame) << c.ticks;
        VXThreadedInput::DrawSoftwareCursor(false); // draws that frame; its animation step keeps it
        EXPECT_EQ(VXThreadedInput::GetCursorFrame(), c.frame) << c.ticks;
    }
    VXThreadedInput::SetCursor(5, true);
    EXPECT_EQ(VXThreadedInput::GetCursorFrame(), 1);
    // A pointer that does not animate stays on its first frame.
    VXThreadedInput::SetCursor(6, false);
    VXThreadedInput::FollowGameClock(3, 40);
    EXPECT_EQ(VXThreadedInput::GetCursorFrame(), 0);
    // Back on the tick count a new pointer starts at its first frame.
    VXThreadedInput::LeaveGameClock();
    VXThreadedInput::SetCursor(7, true);
    EXPECT_EQ(VXThreadedInput::GetCursorFrame(), 0);
}

class FlipChainCursorTest : public CursorDrawTest
{
protected:
    bool FullScreen() const override { return true; }
};

TEST_F(FlipChainCursorTest, WidgetCursorPutsTheBackgroundBackAfterTheFlip)
{
    ASSERT_TRUE(drawManager->FlipSwapsBuffers());
    drawManager->Fill(0, nullptr, kBackground);
    threaded->DrawCursor(); // draw count 1: boxes and save surface B take the background at (18, 7)
    drawManager->Flip();
    drawManager->Fill(0, nullptr, 0x5555);
    threaded->RestoreCursorBackground(false); // count odd: restores A, which holds nothing yet
    EXPECT_EQ(Pixel(18, 7), 0x5555);

    VXThreadedInput::SetCursorPosition(VXGeoPoint2D(40, 30), VXGeoVector2D(2, 3));
    threaded->DrawCursor(); // count 2: A takes 0x5555 at (38, 27)
    drawManager->Fill(0, nullptr, 0x7777);
    threaded->RestoreCursorBackground(false); // count even: B, saved by the draw before the last
    EXPECT_EQ(Pixel(18, 7), kBackground);
    EXPECT_EQ(Pixel(25, 12), kBackground);
    EXPECT_EQ(Pixel(26, 12), 0x7777);
    EXPECT_EQ(Pixel(38, 27), 0x7777);

    threaded->DrawCursor(); // count 3: B again, now at (38, 27)
    drawManager->Fill(0, nullptr, 0x1111);
    threaded->RestoreCursorBackground(false); // odd: A
    EXPECT_EQ(Pixel(38, 27), 0x5555);

    threaded->ResetCursorBackgrounds();
    drawManager->Fill(0, nullptr, 0x7777);
    threaded->RestoreCursorBackground(false); // forgotten: nothing restored
    threaded->RestoreCursorBackground(true);
    EXPECT_EQ(Pixel(38, 27), 0x7777);
}

// A window's flip copies the back buffer and keeps it: the pointer just drawn is taken off it
// again, so a pointer that rests and then moves leaves no copy behind (a menu draws only what
// changed, the rest of the buffer stays from pass to pass).
TEST_F(CursorDrawTest, AWindowsPointerLeavesNoCopyWhereItRested)
{
    ASSERT_FALSE(drawManager->FlipSwapsBuffers());
    for (int pass = 0; pass < 3; ++pass) // resting at (20, 10), hot spot (2, 3)
    {
        threaded->DrawCursor();
        EXPECT_NE(Pixel(18, 7), kBackground) << pass; // drawn into the buffer the flip shows
        drawManager->Flip();
        threaded->RestoreCursorBackground(false);
        EXPECT_EQ(Pixel(18, 7), kBackground) << pass;
    }
    VXThreadedInput::SetCursorPosition(VXGeoPoint2D(40, 30), VXGeoVector2D(2, 3));
    for (int pass = 0; pass < 2; ++pass)
    {
        threaded->DrawCursor();
        drawManager->Flip();
        threaded->RestoreCursorBackground(false);
    }
    for (const auto& [x, y] : {std::pair{18, 7}, {25, 12}, {38, 27}, {45, 32}})
        EXPECT_EQ(Pixel(x, y), kBackground) << x << "," << y;
}

TEST_F(CursorDrawTest, GlowLevelRisesAndFalls)
{
    cursors.drawMode = 2;
    VXThreadedInput::SetGlowMode(true);
    std::vector<u16> levels;
    for (int i = 0; i < 23; ++i)
    {
        levels.push_back(VXThreadedInput::GetGlowLevel());
        VXThreadedInput::DrawSoftwareCursor(false);
    }
    std::vector<u16> expected = {0,  10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 90,
                                 80, 70, 60, 50, 40, 30, 20, 10, 0,  10, 20};
    EXPECT_EQ(levels, expected);
    VXThreadedInput::SetGlowMode(false);
    EXPECT_TRUE(VXThreadedInput::DrawSoftwareCursor(false)); // the shadow path draws too
}

TEST_F(CursorDrawTest, LensLevelSettlesAfterTheCursorStops)
{
    cursors.drawMode = 4;
    VXThreadedInput::SetCursorPosition(VXGeoPoint2D(30, 30), VXGeoVector2D(0, 0));
    VXThreadedInput::DrawSoftwareCursor(false); // moved from (0, 0): level 6
    std::vector<u32> levels;
    for (int i = 0; i < 60; ++i)
    {
        VXThreadedInput::DrawSoftwareCursor(false);
        levels.push_back(VXThreadedInput::GetLensLevel());
    }
    std::vector<u32> expected;
    for (u32 level : {6u, 7u, 8u, 9u, 10u, 11u, 10u, 9u, 8u, 7u, 6u, 5u, 4u, 3u, 2u, 1u, 0u})
        for (int i = 0; i < 3; ++i)
            expected.push_back(level);
    while (expected.size() < levels.size())
        expected.push_back(0);
    expected.resize(levels.size());
    EXPECT_EQ(levels, expected);
}

// ---------------------------------------------------------------------------------------------
// The program's cursors come from the resource manager.

TEST_F(ThreadedInputTest, AnimatedCursorFromTheResourceFile)
{
    TempDir dir;
    auto drawManager = std::make_unique<VXDrawManager>(false);
    ASSERT_TRUE(drawManager->Initialize(64, 48, 1));
    auto resources = std::make_unique<VXResourceManager>();
    VXPicture16 first, second;
    FillPicture(first, 4, 3, std::vector<u16>(12, 0x1111));
    FillPicture(second, 4, 3, std::vector<u16>(12, 0x2222));
    ResourceFileWriter writer;
    writer.AddCursor(VXThreadedInput::kStartCursor, 1, 1, 2, 1, {&first, &second});
    ASSERT_TRUE(writer.Save(dir / "cursors.res"));
    ASSERT_TRUE(resources->AddFile(dir / "cursors.res"));

    threaded->AttachDisplay(0);
    ASSERT_TRUE(threaded->Start());
    VXThreadedInput::SetCursor(VXThreadedInput::kStartCursor, true);
    EXPECT_EQ(VXThreadedInput::GetCursorHotspot(), VXGeoVector2D(1, 2));
    EXPECT_EQ(VXThreadedInput::GetCursorFrameSize(), VXGeoVector2D(4, 3));
    VXThreadedInput::SetCursorPosition(VXGeoPoint2D(10, 10), VXThreadedInput::GetCursorHotspot());
    drawManager->Fill(0, nullptr, 0);

    auto pixel = [&](i32 x, i32 y)
    {
        VXViewport view;
        EXPECT_TRUE(drawManager->GetViewport(0, view));
        u16 value = view.At(x, y);
        drawManager->ReleaseViewport(view);
        return value;
    };
    ASSERT_TRUE(VXThreadedInput::DrawSoftwareCursor(false));
    EXPECT_EQ(pixel(9, 8), 0x1111);
    std::this_thread::sleep_for(std::chrono::milliseconds(40)); // frame delay 1: 25 ms
    VXThreadedInput::DrawSoftwareCursor(false);
    EXPECT_EQ(VXThreadedInput::GetCursorFrame(), 1);
    drawManager->Fill(0, nullptr, 0);
    VXThreadedInput::DrawSoftwareCursor(false);
    EXPECT_EQ(pixel(9, 8), 0x2222);

    threaded.reset();
    resources.reset();
    drawManager.reset();
}
