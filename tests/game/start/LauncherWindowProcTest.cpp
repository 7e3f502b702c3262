/*
 * Drives LauncherWindowProc through the message pump and checks what activation, deactivation,
 * minimising and closing do to the input devices, the cursor count and the global flags. Events
 * enter as SDL events, which the pump turns into messages, or as messages handed directly to the
 * procedure. The activation hooks are replaced by recorders, so the tests can count the calls to
 * sound, keyboard translator and engine without having any of them.
 */
#include "game/start/LauncherWindowProc.h"

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXInput.h"
#include "VXLibNG/WinToolbox.h"
#include "platform/InputDevice.h"
#include "platform/MessageBox.h"
#include "platform/MessagePump.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using platform::MessagePump;
namespace Id = platform::WindowMessageId;

namespace
{

class WindowProcTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Pump, flags and devices are shared by the whole process, so each test sets them to a
        // known state here and TearDown clears them again.
        MessagePump::Reset();
        g_applicationActive = 1;
        g_windowDestroyed = 0;
        input = std::make_unique<VXInput>();
        ASSERT_TRUE(input->Initialize(VXINPUT_KEYBOARD_BUFFERED | VXINPUT_MOUSE_EIGHT_BUTTONS, input.get()));
        ASSERT_TRUE(input->Acquire(true));
        // The window is created with the procedure under test, and must then be made the main
        // window for the helpers below to address it.
        drawManager = std::make_unique<VXDrawManager>(false, &LauncherWindowProc);
        ASSERT_TRUE(drawManager->Initialize(64, 48, 1));
        MessagePump::SetMainWindow(drawManager->GetWindow());
        VXActivationHooks& hooks = GetActivationHooks();
        hooks.setSoundActivation = [this](u32 mode) { sound.push_back(mode); };
        hooks.clearKeyboardTranslator = [this] { ++translatorClears; };
        hooks.resetEngineInput = [this] { ++engineResets; };
    }

    void TearDown() override
    {
        // The hooks capture this fixture, so they are dropped before it is destroyed.
        GetActivationHooks() = VXActivationHooks();
        MessagePump::Reset();
        drawManager.reset();
        input.reset();
        platform::InputDevice::Keyboard().Reset();
        platform::InputDevice::Mouse().Reset();
        g_applicationActive = 1;
        g_windowDestroyed = 0;
    }

    // Hands a window event straight to the pump's translation, bypassing SDL's queue. The
    // resulting message still waits for DispatchAll.
    static void WindowEvent(SDL_WindowEventID id)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = id;
        e.window.windowID = MessagePump::GetMainWindow()->GetEventWindowId();
        MessagePump::Translate(e);
    }

    // Empties the pump. PeekMessage runs only once PeekAndDispatchMessage reports 0; a message it
    // finds is dispatched here and then blanked, because pending is static and would otherwise be
    // dispatched again on the next round.
    static void DispatchAll()
    {
        while (PeekAndDispatchMessage() != 0 || MessagePump::PeekMessage(pending))
            if (pending.message)
            {
                MessagePump::Dispatch(pending);
                pending = platform::WindowMessage();
            }
    }

    static inline platform::WindowMessage pending;
    std::unique_ptr<VXInput> input;
    std::unique_ptr<VXDrawManager> drawManager;
    std::vector<u32> sound;
    int translatorClears = 0;
    int engineResets = 0;
};

// Calls the procedure at once, without queueing, and gives back its answer.
i64 Send(u32 message, u64 wParam = 0)
{
    return MessagePump::Dispatch(platform::WindowMessage{message, wParam, 0});
}

} // namespace

TEST_F(WindowProcTest, DeactivationAndActivationFromWindowEvents)
{
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    DispatchAll();
    EXPECT_EQ(g_applicationActive, 0);
    EXPECT_FALSE(input->IsAcquired());
    EXPECT_EQ(MessagePump::CursorDisplayCount(), 1);
    EXPECT_EQ(sound, std::vector<u32>{0});

    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    DispatchAll();
    EXPECT_EQ(g_applicationActive, 1);
    EXPECT_TRUE(input->IsAcquired());
    // The count behaves like the Win32 cursor counter: deactivation adds one, activation subtracts
    // until it is negative.
    EXPECT_LT(MessagePump::CursorDisplayCount(), 0);
    EXPECT_EQ(sound, (std::vector<u32>{0, 1}));
    EXPECT_EQ(translatorClears, 1);
    EXPECT_EQ(engineResets, 1);
}

TEST_F(WindowProcTest, HeadlessCopyIgnoresASecondCopysNotice)
{
    // The expectations below hold for a headless run, so the test insists on one.
    ASSERT_TRUE(platform::MessageBox::IsHeadless());
    NotifySecondCopy();
    DispatchAll();
    EXPECT_EQ(g_applicationActive, 1);
    EXPECT_TRUE(input->IsAcquired());
}

TEST_F(WindowProcTest, ActivationWhileActiveChangesNothing)
{
    Send(Id::ActivateApp, 1);
    EXPECT_EQ(MessagePump::CursorDisplayCount(), 0); // no hide loop
    EXPECT_EQ(engineResets, 0);
    EXPECT_TRUE(sound.empty());
}

TEST_F(WindowProcTest, TwoDeactivationsShowTheCursorTwiceAndOneActivationHidesIt)
{
    Send(Id::ActivateApp, 0);
    Send(Id::ActivateApp, 0);
    EXPECT_EQ(MessagePump::CursorDisplayCount(), 2);
    Send(Id::ActivateApp, 0x10000); // only the low 16 bits count: still a deactivation
    EXPECT_EQ(MessagePump::CursorDisplayCount(), 3);
    Send(Id::ActivateApp, 1);
    // Three deactivations raised the count to 3; one activation hides four times to reach -1.
    EXPECT_EQ(MessagePump::CursorDisplayCount(), -1);
    EXPECT_EQ(g_applicationActive, 1);
}

TEST_F(WindowProcTest, MinimisedWhileActiveIsRestoredOnActivation)
{
    MessagePump::Minimise(); // a task switch: deactivates through the procedure
    EXPECT_EQ(g_applicationActive, 0);
    // Set by hand to create the mismatch. With the flag at 1 an activation would normally be
    // ignored, but a minimised window makes it run in full.
    g_applicationActive = 1; // flag says active, window is minimised
    Send(Id::ActivateApp, 1);
    EXPECT_FALSE(MessagePump::IsMinimised());
    EXPECT_EQ(engineResets, 1);
}

TEST_F(WindowProcTest, PeekAndDispatchReleasesInputWhenMinimisedWhileActive)
{
    MessagePump::Minimise();
    g_applicationActive = 1;
    // Minimising has already released the devices, so they are acquired again to make the second
    // release visible. The cursor count is read afterwards for the same reason.
    input->Acquire(true);
    int before = MessagePump::CursorDisplayCount();
    PeekAndDispatchMessage();
    EXPECT_EQ(g_applicationActive, 0);
    EXPECT_FALSE(input->IsAcquired());
    EXPECT_EQ(MessagePump::CursorDisplayCount(), before + 1);
}

TEST_F(WindowProcTest, SystemKeysAreSwallowedAndDestroyEndsTheGame)
{
    // The counter is compared with its value at the start, so earlier default calls do not matter.
    u32 defaults = MessagePump::DefaultProcedureCalls();
    EXPECT_EQ(Send(Id::SysKeyDown), 0);
    EXPECT_EQ(Send(Id::SysKeyUp), 0);
    EXPECT_EQ(Send(Id::Paint), 0);
    // A nonzero answer tells the system that the background needs no further erasing.
    EXPECT_EQ(Send(Id::EraseBackground), 1);
    EXPECT_EQ(MessagePump::DefaultProcedureCalls(), defaults);
    Send(999);
    EXPECT_EQ(MessagePump::DefaultProcedureCalls(), defaults + 1);

    WindowEvent(SDL_WINDOWEVENT_CLOSE);
    DispatchAll();
    EXPECT_EQ(g_windowDestroyed, 1);
    EXPECT_TRUE(MessagePump::QuitPosted());
}

TEST_F(WindowProcTest, ActivationBeforeTheDevicesExistIsIgnored)
{
    // The main window pointer is cleared before the draw manager that owns the window goes. The
    // message is a deactivation, which would set the flag to 0 if it were handled.
    MessagePump::SetMainWindow(nullptr);
    drawManager.reset();
    LauncherWindowProc(nullptr, Id::ActivateApp, 0, 0);
    EXPECT_EQ(g_applicationActive, 1);
    EXPECT_TRUE(sound.empty());
}

TEST_F(WindowProcTest, ThePumpTurnsQueuedSdlEventsIntoRecordsAndMessages)
{
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    key.key.windowID = MessagePump::GetMainWindow()->GetEventWindowId();
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    EXPECT_EQ(PeekAndDispatchMessage(), 0); // a key is no window message...
    platform::DeviceRecord record;
    // Goes in as the room in the buffer and comes back as the number of records read.
    u32 count = 1;
    ASSERT_EQ(platform::InputDevice::Keyboard().GetData(&record, count, false), platform::DeviceResult::Ok);
    ASSERT_EQ(count, 1u); // ...but a keyboard record
    // Scancode 1 is Escape in the DirectInput numbering, and 0x80 in the data means pressed.
    EXPECT_EQ(record.offset, 0x01u);
    EXPECT_EQ(record.data, 0x80u);

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    focus.window.windowID = key.key.windowID;
    ASSERT_EQ(SDL_PushEvent(&focus), 1);
    PeekAndDispatchMessage(); // drains SDL's queue, then dispatches the deactivation
    EXPECT_EQ(g_applicationActive, 0);
    EXPECT_FALSE(platform::InputDevice::Keyboard().IsAcquired());
    WaitAndDispatchMessage(); // nothing more: returns after its short wait
    EXPECT_EQ(g_applicationActive, 0);
}
