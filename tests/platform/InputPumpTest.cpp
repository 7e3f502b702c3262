/*
 * Feeds hand-made SDL events into the message pump and checks both outputs: records in the
 * keyboard and mouse buffers, and window messages in the queue. Pump and devices are shared by the
 * whole process, so the fixture resets them around each of its tests. The later tests need no pump
 * and check key tables, joystick conversions and the answers of message boxes without a display.
 */
#include "platform/Event.h"
#include "platform/InputDevice.h"
#include "platform/Joystick.h"
#include "platform/KeyCodes.h"
#include "platform/KeyLayout.h"
#include "platform/MessageBox.h"
#include "platform/MessagePump.h"
#include "platform/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

using platform::DeviceRecord;
using platform::InputDevice;
using platform::MessagePump;
namespace DeviceResult = platform::DeviceResult;
namespace Id = platform::WindowMessageId;

namespace
{

// Starts each test with an empty pump and two acquired devices. The helpers go straight to
// Translate, so what a test sees does not depend on SDL's own event queue.
class PumpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MessagePump::Reset();
        for (InputDevice* device : {&InputDevice::Keyboard(), &InputDevice::Mouse()})
        {
            device->Reset();
            // The overflow test below counts on this size of 16.
            device->SetBufferSize(16);
            device->Acquire();
        }
    }
    void TearDown() override
    {
        InputDevice::Keyboard().Reset();
        InputDevice::Mouse().Reset();
        MessagePump::Reset();
    }

    static std::vector<DeviceRecord> Drain(InputDevice& device)
    {
        // Takes records out one at a time until the device reports none. A result other than Ok
        // also ends the loop, so a device that is not acquired looks the same as an empty one.
        std::vector<DeviceRecord> records;
        for (;;)
        {
            DeviceRecord record;
            // Count goes in as the room available and comes back as the number delivered, so it
            // must be set to 1 again on each round.
            uint32_t count = 1;
            if (device.GetData(&record, count, false) != DeviceResult::Ok || count == 0)
                return records;
            records.push_back(record);
        }
    }

    static void Key(SDL_Scancode code, bool down, Uint16 mod = KMOD_NONE, bool repeat = false)
    {
        // The event starts zeroed and the key symbol is never filled in, so the pump has to work
        // from the scan code, the modifiers and the repeat flag.
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = code;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat ? 1 : 0;
        MessagePump::Translate(e);
    }

    static void Window(SDL_WindowEventID id)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = id;
        MessagePump::Translate(e);
    }

    static std::vector<platform::WindowMessage> Messages()
    {
        // Peeking removes the message, which is what ends this loop. A second call therefore
        // returns just what has arrived since the first.
        std::vector<platform::WindowMessage> out;
        platform::WindowMessage m;
        while (MessagePump::PeekMessage(m))
            out.push_back(m);
        return out;
    }
};

} // namespace

TEST_F(PumpTest, KeysBecomeScanCodeRecordsWithExtendedCodesAndNoRepeats)
{
    platform::Event keyboardEvent("Keyboard Event");
    // The fixture left the keyboard acquired. It is released while the notification is set and
    // acquired again before the first key.
    ASSERT_EQ(InputDevice::Keyboard().Unacquire(), DeviceResult::Ok);
    ASSERT_EQ(InputDevice::Keyboard().SetNotification(&keyboardEvent), DeviceResult::Ok);
    InputDevice::Keyboard().Acquire();

    Key(SDL_SCANCODE_A, true);
    Key(SDL_SCANCODE_A, true, KMOD_NONE, true); // auto-repeat: the device has none
    Key(SDL_SCANCODE_A, false);
    Key(SDL_SCANCODE_UP, true);
    Key(SDL_SCANCODE_RCTRL, true);
    // A wait of 0 does not block, so the event must have been signalled by the keys already
    // translated.
    EXPECT_TRUE(keyboardEvent.Wait(0));

    std::vector<DeviceRecord> records = Drain(InputDevice::Keyboard());
    // Five key events give four records, because the repeat is dropped.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].offset, KeyCode::A);
    EXPECT_EQ(records[0].data, 0x80u);
    EXPECT_EQ(records[1].offset, KeyCode::A);
    EXPECT_EQ(records[1].data, 0u);
    // Extended keys have the high bit set: 0xC8 is 0x48 with 0x80 added, and right Control's 0x9D
    // is 0x1D with 0x80 added.
    EXPECT_EQ(records[2].offset, 0xC8u);
    EXPECT_EQ(records[3].offset, 0x9Du);
    EXPECT_LT(records[0].sequence, records[1].sequence);
    // The event is a local and is destroyed before TearDown runs, so the device must let go of its
    // pointer here.
    InputDevice::Keyboard().SetNotification(nullptr);
}

TEST_F(PumpTest, MouseMotionIsSummedIntoXThenYBeforeButtonsAndWheel)
{
    // Two motions in a row, 3 then 4 across and -2 then 0 down, must come out as one X record of 7
    // and one Y record of -2.
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = 3;
    e.motion.yrel = -2;
    MessagePump::Translate(e);
    e.motion.xrel = 4;
    e.motion.yrel = 0;
    MessagePump::Translate(e);
    SDL_Event b{};
    b.type = SDL_MOUSEBUTTONDOWN;
    b.button.button = SDL_BUTTON_RIGHT;
    MessagePump::Translate(b);
    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    w.wheel.y = -2;
    MessagePump::Translate(w);
    b.type = SDL_MOUSEBUTTONUP;
    b.button.button = SDL_BUTTON_MIDDLE;
    MessagePump::Translate(b);

    std::vector<DeviceRecord> r = Drain(InputDevice::Mouse());
    // One X and one Y record for both motions, then right button, wheel and middle button in the
    // order they came.
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].offset, 0u);
    EXPECT_EQ(static_cast<int32_t>(r[0].data), 7);
    EXPECT_EQ(r[1].offset, 4u);
    EXPECT_EQ(static_cast<int32_t>(r[1].data), -2);
    EXPECT_EQ(r[2].offset, 13u); // right button
    EXPECT_EQ(r[2].data, 0x80u);
    EXPECT_EQ(r[3].offset, 8u);
    // Each wheel notch counts 120, so -2 notches give -240. The data field is unsigned, hence the
    // cast before comparing.
    EXPECT_EQ(static_cast<int32_t>(r[3].data), -240);
    EXPECT_EQ(r[4].offset, 14u); // middle button released
    EXPECT_EQ(r[4].data, 0u);
}

TEST_F(PumpTest, DeviceBuffersHoldSixteenAndKeepTheRestWaiting)
{
    InputDevice& keyboard = InputDevice::Keyboard();
    // Four more than the buffer holds. Each post uses its own offset, so no two records are alike.
    for (uint32_t i = 0; i < 20; ++i)
        keyboard.Post(i, 0x80);
    uint32_t count = 0;
    // With no destination and the last argument true, the call just counts what is in the buffer
    // and removes nothing, as the 20 records drained next show.
    ASSERT_EQ(keyboard.GetData(nullptr, count, true), DeviceResult::Ok);
    EXPECT_EQ(count, 16u);
    // Reading makes room, and the four waiting records move in behind the first sixteen.
    EXPECT_EQ(Drain(keyboard).size(), 20u); // nothing was lost

    keyboard.Unacquire();
    EXPECT_FALSE(keyboard.Post(1, 0x80)); // a released device takes nothing
    EXPECT_EQ(keyboard.GetData(nullptr, count, true), DeviceResult::NotAcquired);
    EXPECT_EQ(keyboard.Acquire(), DeviceResult::Ok);
    // Acquiring a device twice is no error, but the second call answers False to say that nothing
    // changed.
    EXPECT_EQ(keyboard.Acquire(), DeviceResult::False);
}

TEST_F(PumpTest, WindowEventsBecomeActivationDestroyAndPaintMessages)
{
    // Relies on the pump counting as active after the reset in SetUp.
    Window(SDL_WINDOWEVENT_FOCUS_GAINED); // already active: nothing
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    Window(SDL_WINDOWEVENT_MINIMIZED); // already inactive: no second message
    EXPECT_TRUE(MessagePump::IsMinimised());
    // Restoring is enough to activate the game again, without a focus event: it gives the second
    // ActivateApp message, with wParam 1.
    Window(SDL_WINDOWEVENT_RESTORED);
    EXPECT_FALSE(MessagePump::IsMinimised());
    Window(SDL_WINDOWEVENT_EXPOSED);
    Window(SDL_WINDOWEVENT_CLOSE);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    MessagePump::Translate(quit); // the window is already gone: no second destroy

    std::vector<platform::WindowMessage> m = Messages();
    // Seven events leave four messages: deactivate, activate, paint and destroy. The gained focus,
    // the minimising and the quit event add none, as each finds its state already reached.
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].message, Id::ActivateApp);
    EXPECT_EQ(m[0].wParam, 0u);
    EXPECT_EQ(m[1].message, Id::ActivateApp);
    EXPECT_EQ(m[1].wParam, 1u);
    EXPECT_EQ(m[2].message, Id::Paint);
    EXPECT_EQ(m[3].message, Id::Destroy);
}

TEST_F(PumpTest, TerminationSignalsCloseTheWindowAtTheNextPumpOnce)
{
    // Must come before the first raise, since the default action of both signals would end the
    // test program.
    MessagePump::CatchTermination();
    std::raise(SIGTERM); // caught: the process goes on
    std::raise(SIGINT);
    // The signals turn into a message when the queue is read. Two signals before that read still
    // make one Destroy.
    std::vector<platform::WindowMessage> m = Messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].message, Id::Destroy);
    std::raise(SIGTERM); // the window is already gone: no second destroy
    EXPECT_TRUE(Messages().empty());
    // Signal handlers belong to the process, so the defaults are put back and later tests can be
    // interrupted as usual.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

TEST_F(PumpTest, AltCombinationsAndF10AlsoGiveSystemKeyMessages)
{
    // F4 counts because Alt is held, and F10 counts without it. B has neither reason, so it gives
    // a keyboard record but no message.
    Key(SDL_SCANCODE_F4, true, KMOD_LALT);
    Key(SDL_SCANCODE_F10, false);
    Key(SDL_SCANCODE_B, true);
    std::vector<platform::WindowMessage> m = Messages();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].message, Id::SysKeyDown);
    EXPECT_EQ(m[1].message, Id::SysKeyUp);
    EXPECT_EQ(Drain(InputDevice::Keyboard()).size(), 3u); // the keys still reach the keyboard
}

TEST_F(PumpTest, MinimiseDeactivatesThroughTheProcedureAndDispatchRoutesMessages)
{
    // Static so that the lambda, which captures nothing, can name it. It outlives the test, so it
    // is cleared first in case the test is run again in the same process.
    static std::vector<uint32_t> seen;
    seen.clear();
    MessagePump::SetWindowProcedure(
        [](platform::Window*, uint32_t message, uint64_t wParam, int64_t) -> int64_t
        {
            // Packs both values into one number: ActivateApp with wParam 0 is ActivateApp * 10,
            // and with wParam 1 it would be one more.
            seen.push_back(message * 10 + static_cast<uint32_t>(wParam));
            return 5;
        });
    MessagePump::Minimise();
    MessagePump::Minimise(); // already inactive
    EXPECT_TRUE(MessagePump::IsMinimised());
    // No message has been read yet, so Minimise must have called the procedure itself, and just
    // the first of the two calls did.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], Id::ActivateApp * 10);
    MessagePump::Restore();
    EXPECT_FALSE(MessagePump::IsMinimised());
    EXPECT_TRUE(MessagePump::IsForeground());

    MessagePump::PostQuit(0);
    platform::WindowMessage m;
    ASSERT_TRUE(MessagePump::PeekMessage(m));
    EXPECT_EQ(MessagePump::Dispatch(m), 0); // quit reaches no procedure
    EXPECT_TRUE(MessagePump::QuitPosted());
    // Still one entry, so neither Restore nor the quit message reached the procedure. Its return
    // value of 5 would also have shown up in the result of Dispatch.
    EXPECT_EQ(seen.size(), 1u);
}

// The game puts the system pointer on a point of its frame (under the drawn pointer after a change
// of screen size): a full-screen frame of 800 x 600 is shown scaled over the desktop, so the point
// lies where the window shows it, not at the same window pixel.
TEST_F(PumpTest, APointerWarpLandsWhereTheWindowShowsTheFramePoint)
{
    SDL_Rect desktop{0, 0, 0, 0};
    platform::Window window("VXDRAW", "Title", true, 800, 600, nullptr, nullptr);
    // With a desktop 800 wide the horizontal scale would be 1, and a warp that forgot to scale
    // would pass as well.
    if (!window.HasVideo() || SDL_GetDisplayBounds(0, &desktop) != 0 || desktop.w == 800)
        GTEST_SKIP() << "no video driver with a desktop of another size";
    MessagePump::SetMainWindow(&window);
    for (const auto& [x, y] : {std::pair{400, 300}, std::pair{100, 450}})
    {
        MessagePump::WarpPointer(x, y);
        // Lets SDL take in the pointer move before its position is asked for.
        SDL_PumpEvents();
        int shownX = 0, shownY = 0;
        SDL_GetMouseState(&shownX, &shownY);
        int expectedX = 0, expectedY = 0;
        window.FrameToWindow(x, y, expectedX, expectedY);
        EXPECT_EQ(std::pair(shownX, shownY), std::pair(expectedX, expectedY)) << x << ", " << y;
        // Checks FrameToWindow itself against plain scaling. On a desktop 1920 wide, frame column
        // 400 must land on 1920 * 400 / 800 = 960, and column 100 on 240.
        EXPECT_EQ(expectedX, desktop.w * x / 800) << x;
    }
    // The window is a local, so the pump must forget it before it is destroyed.
    MessagePump::SetMainWindow(nullptr);
}

TEST_F(PumpTest, AKeyOrAClickOnAWindowNobodyRestoredBringsTheGameBack)
{
    // Without a window manager the minimised window stays on screen and is never restored: a
    // fresh key press or a button press on it resumes the game; releases and key repeats do not.
    auto resumedBy = [](auto input)
    {
        MessagePump::Minimise();
        // Throws away what minimising may have queued, so that the count below covers the input
        // alone.
        Messages();
        input();
        std::vector<platform::WindowMessage> m = Messages();
        const bool resumed = !MessagePump::IsMinimised() && MessagePump::IsForeground();
        EXPECT_EQ(resumed, m.size() == 1 && m[0].message == Id::ActivateApp && m[0].wParam == 1u);
        return resumed;
    };
    EXPECT_FALSE(resumedBy([] { Key(SDL_SCANCODE_TAB, false); }));
    EXPECT_FALSE(resumedBy([] { Key(SDL_SCANCODE_TAB, true, KMOD_NONE, true); }));
    EXPECT_TRUE(resumedBy([] { Key(SDL_SCANCODE_SPACE, true); }));
    EXPECT_TRUE(resumedBy(
        []
        {
            SDL_Event b{};
            b.type = SDL_MOUSEBUTTONDOWN;
            b.button.button = SDL_BUTTON_LEFT;
            MessagePump::Translate(b);
        }));
    // Once the game is in front, input changes nothing.
    Key(SDL_SCANCODE_SPACE, true);
    // The queue was emptied inside resumedBy and the game is already in front, so this key press
    // must leave no activation behind.
    EXPECT_TRUE(Messages().empty());
}

TEST_F(PumpTest, WaitMessageReturnsAPostedMessageOrTimesOut)
{
    platform::WindowMessage m;
    // The queue is empty, so this call can end just by its 20 ms limit.
    EXPECT_FALSE(MessagePump::WaitMessage(m, 20));
    MessagePump::PostMessage(Id::Paint);
    // The message is posted beforehand on the same thread. Without it an endless wait would hang
    // the test.
    EXPECT_TRUE(MessagePump::WaitMessage(m, platform::Event::kInfinite));
    EXPECT_EQ(m.message, Id::Paint);
}

TEST_F(PumpTest, CursorDisplayCounterShowsAtZeroAndAbove)
{
    // The counter stands at 0 after the reset. Each call moves it by one and returns the new
    // value, so hiding twice after showing once ends at -1.
    EXPECT_EQ(MessagePump::ShowCursor(true), 1);
    EXPECT_EQ(MessagePump::ShowCursor(false), 0);
    EXPECT_EQ(MessagePump::ShowCursor(false), -1);
    EXPECT_EQ(MessagePump::CursorDisplayCount(), -1);
}

TEST(KeyLayoutTest, ScanCodesMapBothWays)
{
    struct Case
    {
        SDL_Scancode sdl;
        uint8_t code;
    };
    // Each pair is looked up in both directions, so a code that came back as a different key would
    // be noticed. The last four rows but F12 are extended codes with the high bit set.
    for (Case c :
         {Case{SDL_SCANCODE_ESCAPE, 0x01}, Case{SDL_SCANCODE_A, 0x1E}, Case{SDL_SCANCODE_Z, 0x2C},
          Case{SDL_SCANCODE_KP_ENTER, 0x9C}, Case{SDL_SCANCODE_UP, 0xC8}, Case{SDL_SCANCODE_DELETE, 0xD3},
          Case{SDL_SCANCODE_F12, 0x58}, Case{SDL_SCANCODE_RALT, 0xB8}})
    {
        EXPECT_EQ(platform::KeyLayout::FromSdlScancode(c.sdl), c.code) << c.sdl;
        EXPECT_EQ(platform::KeyLayout::ToSdlScancode(c.code), c.sdl) << int(c.code);
    }
    // 0 is the answer for a key without a scan code.
    EXPECT_EQ(platform::KeyLayout::FromSdlScancode(SDL_SCANCODE_UNKNOWN), 0);
}

TEST(KeyLayoutTest, VirtualKeysComeFromTheLowSevenBitsAndExtendedCodesHaveNone)
{
    using platform::KeyLayout;
    EXPECT_EQ(KeyLayout::VirtualKey(KeyCode::A), 'A');
    EXPECT_EQ(KeyLayout::VirtualKey(KeyCode::Key1), '1');
    EXPECT_EQ(KeyLayout::VirtualKey(KeyCode::Return), VirtualKey::Return);
    // Up is 0xC8, and its high bit means no virtual key. With & 0x7F it becomes 0x48, which does
    // have one.
    EXPECT_EQ(KeyLayout::VirtualKey(KeyCode::Up), 0u);
    EXPECT_EQ(KeyLayout::VirtualKey(KeyCode::Up & 0x7F), VirtualKey::Up); // keypad 8 acts as up
    EXPECT_EQ(KeyLayout::VirtualKey(KeyCode::NumpadEnter & 0x7F), VirtualKey::Return);
    // The right Shift key gives the general Shift code, so a caller cannot tell the sides apart by
    // it.
    EXPECT_EQ(KeyLayout::VirtualKey(KeyCode::RShift), VirtualKey::Shift);
    EXPECT_EQ(KeyLayout::VirtualKey(KeyCode::Semicolon), VirtualKey::Oem1);
}

TEST(KeyLayoutTest, CharactersFollowShiftCapsAndControl)
{
    using platform::KeyLayout;
    // Shift and Caps Lock cancel each other for letters, so capsShift expects a small a again.
    platform::KeyModifiers none, shift, caps, capsShift, control;
    shift.shift = true;
    caps.capsLock = true;
    capsShift.capsLock = capsShift.shift = true;
    control.control = true;
    EXPECT_EQ(KeyLayout::Character(KeyCode::A, none), 'a');
    EXPECT_EQ(KeyLayout::Character(KeyCode::A, shift), 'A');
    EXPECT_EQ(KeyLayout::Character(KeyCode::A, caps), 'A');
    EXPECT_EQ(KeyLayout::Character(KeyCode::A, capsShift), 'a');
    EXPECT_EQ(KeyLayout::Character(KeyCode::Key1, caps), '1'); // Caps Lock leaves digits alone
    EXPECT_EQ(KeyLayout::Character(KeyCode::Key1, shift), '!');
    // Control turns a letter into its place in the alphabet, so A gives 1. Keys that make no
    // character give 0.
    EXPECT_EQ(KeyLayout::Character(KeyCode::A, control), 1u);
    EXPECT_EQ(KeyLayout::Character(KeyCode::Return, none), 13u);
    EXPECT_EQ(KeyLayout::Character(KeyCode::F1, none), 0u);
    EXPECT_EQ(KeyLayout::Character(KeyCode::Up, none), 0u);
}

TEST(JoystickTest, DeadZoneAndHats)
{
    using platform::Joystick;
    // 5 % of 32768 is about 1638, so 1600 falls inside the zone and 2000 outside. Both ends of the
    // range must still be reached exactly.
    EXPECT_EQ(Joystick::ApplyDeadZone(0), 0);
    EXPECT_EQ(Joystick::ApplyDeadZone(1600), 0); // inside 5 % of the half range
    EXPECT_EQ(Joystick::ApplyDeadZone(-1600), 0);
    EXPECT_EQ(Joystick::ApplyDeadZone(32767), 32767);
    EXPECT_EQ(Joystick::ApplyDeadZone(-32768), -32768);
    EXPECT_GT(Joystick::ApplyDeadZone(2000), 0);
    // Directions are hundredths of a degree clockwise from up. Up itself is 0, so a centred hat
    // needs a value of its own, with all bits set.
    EXPECT_EQ(Joystick::HatToPov(SDL_HAT_CENTERED), 0xFFFFFFFFu);
    EXPECT_EQ(Joystick::HatToPov(SDL_HAT_UP), 0u);
    EXPECT_EQ(Joystick::HatToPov(SDL_HAT_RIGHT), 9000u);
    EXPECT_EQ(Joystick::HatToPov(SDL_HAT_LEFTUP), 31500u);
    // Without controllers the list is empty and nothing opens.
    Joystick stick;
    EXPECT_FALSE(stick.Open("no such device"));
    platform::JoystickState state;
    EXPECT_FALSE(stick.Read(state));
}

TEST(MessageBoxTest, HeadlessAnswersWithTheCautiousChoice)
{
    using platform::MessageBox;
    // Stops the test here if a display is in use, because a real box would wait for somebody to
    // press a button.
    ASSERT_TRUE(MessageBox::IsHeadless());
    EXPECT_EQ(MessageBox::Show("Retry?", "", MessageBox::kRetryCancel | MessageBox::kIconError),
              MessageBox::kAnswerCancel);
    EXPECT_EQ(MessageBox::Show("Sure?", "Question", MessageBox::kYesNo), MessageBox::kAnswerNo);
    EXPECT_EQ(MessageBox::Show("Done", "Info", MessageBox::kOk), MessageBox::kAnswerOk);
}
