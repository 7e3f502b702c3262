/*
 * Checks input at three levels: the devices behind VXInput, the key states derived from keyboard
 * snapshots, and the button flags of the mouse cursor. The VXInput tests share the keyboard and
 * mouse that InputDevice hands out, so what one test acquires or posts has to be reset before the
 * next. The keyboard tests pass key buffers and tick counts to VXKeyboardState themselves, so no
 * real time passes in them. The cursor tests call ProcessMouse once per frame and read the flags
 * afterwards, with time counted in calls.
 */
#include "VXLibNG/VXInput.h"
#include "VXLibNG/VXKeyboardState.h"
#include "VXLibNG/VXMouseCursor.h"
#include "platform/InputDevice.h"
#include "platform/KeyCodes.h"

#include <gtest/gtest.h>

#include <thread>

using platform::InputDevice;

namespace
{

// TearDown runs after the test body's VXInput is gone, and also after a failed ASSERT. Without it,
// posted records or an acquired device could reach the next test through the shared InputDevice
// objects.
class InputTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        InputDevice::Keyboard().Reset();
        InputDevice::Mouse().Reset();
    }
};

} // namespace

TEST_F(InputTest, ConflictingFlagsCreateNoDevice)
{
    VXInput input;
    // The constructor alone sets g_pInput; Initialize has not run yet.
    EXPECT_EQ(g_pInput, &input);
    EXPECT_FALSE(input.Initialize(VXINPUT_KEYBOARD_BUFFERED | VXINPUT_KEYBOARD_EXCLUSIVE, &input));
    EXPECT_FALSE(input.HasKeyboard());
    EXPECT_FALSE(input.HasMouse());
    // The keyboard part is set up before conflicting mouse flags are found.
    EXPECT_FALSE(input.Initialize(
        VXINPUT_KEYBOARD_BUFFERED | VXINPUT_MOUSE_EIGHT_BUTTONS | VXINPUT_MOUSE_FOUR_BUTTONS, &input));
    // A failed Initialize can leave a working keyboard behind, so false does not mean that no
    // device exists.
    EXPECT_TRUE(input.HasKeyboard());
    EXPECT_FALSE(input.HasMouse());
}

TEST_F(InputTest, AcquireAndReleaseFollowTheAcquiredFlag)
{
    VXInput input;
    ASSERT_TRUE(input.Initialize(
        VXINPUT_KEYBOARD_BUFFERED | VXINPUT_MOUSE_EIGHT_BUTTONS | VXINPUT_MOUSE_EXCLUSIVE, &input));
    EXPECT_TRUE(input.Acquire(false)); // not acquired: nothing to do
    EXPECT_FALSE(InputDevice::Keyboard().IsAcquired());
    EXPECT_TRUE(input.Acquire(true));
    EXPECT_TRUE(input.Acquire(true)); // the second call only takes the devices back
    EXPECT_TRUE(input.IsAcquired());
    EXPECT_TRUE(InputDevice::Mouse().IsAcquired());
    // Exclusive mode was asked for through the Initialize flags, but it is checked on the device
    // itself once acquired.
    EXPECT_TRUE(InputDevice::Mouse().IsExclusive());
    EXPECT_TRUE(input.Acquire(false));
    EXPECT_FALSE(input.IsAcquired());
    EXPECT_FALSE(InputDevice::Keyboard().IsAcquired());
}

// The input thread takes the devices while the main thread releases and retakes them around a
// prompt: the acquired flag ends as the last call left it, without a data race.
TEST_F(InputTest, AcquireFromTwoThreads)
{
    VXInput input;
    ASSERT_TRUE(input.Initialize(VXINPUT_KEYBOARD_BUFFERED | VXINPUT_MOUSE_EIGHT_BUTTONS, &input));
    // No ASSERT may stand between here and the join: leaving the test early would destroy a
    // joinable std::thread, which terminates the process.
    std::thread other(
        [&]
        {
            for (int i = 0; i < 2000; ++i)
            {
                input.Acquire(true);
                input.ReacquireDevices();
            }
        });
    for (int i = 0; i < 2000; ++i)
    {
        input.Acquire(false);
        (void)input.IsAcquired();
        // Each pass ends with true and the other thread passes nothing but true, so the flag ends
        // set whichever thread finishes last.
        input.Acquire(true);
    }
    other.join();
    EXPECT_TRUE(input.IsAcquired());
    EXPECT_TRUE(InputDevice::Keyboard().IsAcquired());
}

TEST_F(InputTest, ReadsReportWhetherMoreRecordsRemain)
{
    VXInput input;
    ASSERT_TRUE(input.Initialize(VXINPUT_KEYBOARD_BUFFERED | VXINPUT_MOUSE_EIGHT_BUTTONS, &input));
    ASSERT_TRUE(input.Acquire(true));

    VXInputRecord record;
    // The preset offsets are markers. A read returns false both for an empty queue and for the
    // last record, so an unchanged offset is what tells a caller that nothing was delivered.
    record.offset = 65535;
    EXPECT_FALSE(input.ReadKeyboard(record));
    EXPECT_EQ(record.offset, 65535u); // untouched
    record.offset = 77;
    EXPECT_FALSE(input.ReadMouse(record));
    EXPECT_EQ(record.offset, 77u);

    for (u32 i = 0; i < 3; ++i)
    {
        // Queues three records per device: keys A, A + 1 and A + 2, and mouse offsets 0, 4 and 8.
        InputDevice::Keyboard().Post(KeyCode::A + i, 0x80);
        InputDevice::Mouse().Post(i * 4, 5);
    }
    // The third read still fills the record; its false says that the queue is now empty.
    // Alternating the two devices shows that neither read takes from the other's queue.
    bool expected[3] = {true, true, false};
    for (u32 i = 0; i < 3; ++i)
    {
        EXPECT_EQ(input.ReadKeyboard(record), expected[i]) << i;
        EXPECT_EQ(record.offset, KeyCode::A + i);
        EXPECT_EQ(input.ReadMouse(record), expected[i]) << i;
        EXPECT_EQ(record.offset, i * 4);
    }
}

TEST_F(InputTest, ControllersAreFoundByName)
{
    VXInput input;
    input.Initialize(0, &input);
    // The machine running the test may have controllers attached, so just the upper limit can be
    // checked.
    EXPECT_LE(input.EnumerateControllers().size(), VXInput::kMaxControllers);
    EXPECT_EQ(input.OpenController("no such pad", 0, nullptr), -1);
    // Neither index was opened, so closing or reading there must fail without touching a device.
    EXPECT_FALSE(input.CloseController(0));
    EXPECT_FALSE(input.CloseController(16));
    VXJoystickState state;
    EXPECT_FALSE(input.ReadController(0, state));
}

TEST_F(InputTest, KeyTextFollowsCaseModeAndGivenModifiers)
{
    VXInput input;
    char16_t text[4] = {u'x', u'x', u'x', 0};
    // The result counts the terminating zero: 'A' plus 0 gives 2. The last argument picks the
    // case, 1 for upper and 2 for lower.
    EXPECT_EQ(input.KeyToChar(KeyCode::A, text, 2, 1), 2);
    EXPECT_EQ(text[0], u'A');
    EXPECT_EQ(text[1], 0);
    EXPECT_EQ(input.KeyToChar(KeyCode::A, text, 2, 2), 2);
    EXPECT_EQ(text[0], u'a');
    // Just the terminator is written, hence 1. A result of 0 is different: the key could not be
    // translated or the buffer was too small.
    EXPECT_EQ(input.KeyToChar(KeyCode::F1, text, 2, 1), 1); // a key without a character
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(input.KeyToChar(KeyCode::Up, text, 2, 1), 0); // extended: no virtual key
    EXPECT_EQ(input.KeyToChar(KeyCode::A, text, 1, 1), 0);  // no room for the character

    u8 keys[256] = {};
    // The 256 bytes are indexed by key code, and 0x80 marks a key as held. These given modifiers
    // are used instead of the real keyboard's.
    keys[KeyCode::RShift] = 0x80;
    EXPECT_EQ(input.KeyToCharWithModifiers(KeyCode::Key2, text, keys, 2), 2);
    EXPECT_EQ(text[0], u'@');
    keys[KeyCode::RShift] = 0;
    keys[KeyCode::RControl] = 0x80;
    EXPECT_EQ(input.KeyToCharWithModifiers(KeyCode::C, text, keys, 2), 2);
    // Control turns a letter into its control character: 'C' is 0x43, and its low five bits give
    // 3.
    EXPECT_EQ(text[0], 3);

    // Bit 0x80 marks the extended keys. With it masked off the code maps to the arrow's virtual
    // key; with it set, or with a code beyond the table, the result is 0.
    EXPECT_EQ(input.KeyToVirtualKey(KeyCode::Left & 0x7F), VirtualKey::Left);
    EXPECT_EQ(input.KeyToVirtualKey(KeyCode::Left), 0u);
    EXPECT_EQ(input.KeyToVirtualKey(0x1234), 0u);
}

// ---------------------------------------------------------------------------------------------

namespace
{

// Couples a key state that has a double-press time of 500 ms with the buffer and clock that feed
// it. A test edits the buffer, then calls Frame.
struct KeyFeed
{
    VXKeyboardState state{500};
    u8 buffer[256] = {};
    u32 now = 100000;

    // The clock moves on before the update, so 'elapsed' is the time since the previous frame.
    // Tests begin with Frame(0) because the first update just stores the buffer.
    void Frame(u32 elapsed) { state.Update(buffer, now += elapsed); }
};

} // namespace

TEST(KeyboardStateTest, FirstUpdateOnlyTakesTheBuffer)
{
    KeyFeed f;
    f.buffer[KeyCode::A] = 0x80;
    // There is no earlier buffer to compare with, so a key already held at the start is not taken
    // for a press.
    EXPECT_FALSE(f.state.Update(f.buffer, f.now));
    EXPECT_EQ(f.state.GetKeyState(KeyCode::A), VXKEY_IDLE);
    f.buffer[KeyCode::A] = 0;
    EXPECT_TRUE(f.state.Update(f.buffer, f.now + 40));
    EXPECT_EQ(f.state.GetKeyState(KeyCode::A), VXKEY_IDLE); // never down, so no click
    EXPECT_TRUE(f.state.HasChanged());
}

TEST(KeyboardStateTest, PressAndReleaseWithinOneFrameShowNothing)
{
    KeyFeed f;
    f.Frame(0);
    // The state sees snapshots, not events. A key pressed and released between two updates leaves
    // both snapshots at zero and is lost.
    f.Frame(40);
    EXPECT_FALSE(f.state.HasChanged());
    EXPECT_EQ(f.state.GetKeyState(KeyCode::B), VXKEY_IDLE);
}

TEST(KeyboardStateTest, DoublePressesWithinTheDoublePressTime)
{
    struct Case
    {
        u32 gap;
        u32 second;
    };
    // The two gaps lie one millisecond to either side of the 500 ms limit.
    for (Case c : {Case{499, VXKEY_RELEASED_TWICE}, Case{501, VXKEY_RELEASED}})
    {
        KeyFeed f;
        f.Frame(0);
        f.buffer[KeyCode::Space] = 0x80;
        f.Frame(10);
        EXPECT_EQ(f.state.GetKeyState(KeyCode::Space), VXKEY_DOWN);
        EXPECT_TRUE(f.state.HasKeyChanged(KeyCode::Space));
        f.buffer[KeyCode::Space] = 0;
        f.Frame(10);
        EXPECT_EQ(f.state.GetKeyState(KeyCode::Space), VXKEY_RELEASED);
        f.Frame(10); // a released state lasts one update
        EXPECT_EQ(f.state.GetKeyState(KeyCode::Space), VXKEY_IDLE);
        // The buffer did not change in this update; the fall from released to idle counts as a
        // change by itself.
        EXPECT_TRUE(f.state.HasChanged());
        f.buffer[KeyCode::Space] = 0x80;
        // For a gap of 499 the frames after the first release add up to 10 + 479 + 10 = 499. Both
        // presses last 10 ms, so the presses are 499 apart as well.
        f.Frame(c.gap - 20); // the second release comes 'gap' after the first
        f.buffer[KeyCode::Space] = 0;
        f.Frame(10);
        EXPECT_EQ(f.state.GetKeyState(KeyCode::Space), c.second) << c.gap;
    }
}

TEST(KeyboardStateTest, HeldKeyRepeatsAfter400ThenEvery50Milliseconds)
{
    KeyFeed f;
    f.Frame(0);
    f.buffer[KeyCode::Left] = 0x80;
    f.Frame(10);
    EXPECT_EQ(f.state.GetRepeatState(KeyCode::Left), VXKEY_REPEAT_UP); // the press itself
    f.Frame(200);
    EXPECT_EQ(f.state.GetRepeatState(KeyCode::Left), VXKEY_REPEAT_WAITING);
    f.Frame(200);
    EXPECT_EQ(f.state.GetRepeatState(KeyCode::Left), VXKEY_REPEAT_WAITING); // exactly 400: not yet
    // 200 + 200 + 1 = 401 ms since the press, the first moment past the delay of 400.
    f.Frame(1);
    EXPECT_EQ(f.state.GetRepeatState(KeyCode::Left), VXKEY_REPEAT_NOW);
    f.Frame(20);
    EXPECT_EQ(f.state.GetRepeatState(KeyCode::Left), VXKEY_REPEAT_HELD);
    // 20 + 31 = 51 ms since the last repeat, just past the interval of 50.
    f.Frame(31);
    EXPECT_EQ(f.state.GetRepeatState(KeyCode::Left), VXKEY_REPEAT_NOW);
    EXPECT_EQ(f.state.GetKeyState(KeyCode::Left), VXKEY_DOWN);

    f.state.Reset(); // keeps the click state, forgets the times
    EXPECT_EQ(f.state.GetKeyState(KeyCode::Left), VXKEY_DOWN);
    EXPECT_TRUE(f.state.HasChanged());
    f.buffer[KeyCode::Left] = 0;
    f.Frame(10);
    EXPECT_EQ(f.state.GetRepeatState(KeyCode::Left), VXKEY_REPEAT_UP);
}

TEST(KeyboardStateTest, TickWrapStillMeasuresDoublePresses)
{
    KeyFeed f;
    // 256 ticks before the wrap. The first release comes 56 ticks before it and the second 144
    // after it, so unsigned subtraction still gives 200 ms, well inside the 500.
    f.now = 0xFFFFFF00u;
    f.Frame(0);
    for (u32 expected : {u32(VXKEY_RELEASED), u32(VXKEY_RELEASED_TWICE)})
    {
        f.buffer[KeyCode::Z] = 0x80;
        f.Frame(100);
        f.buffer[KeyCode::Z] = 0;
        f.Frame(100); // crosses the wrap of the tick count
        EXPECT_EQ(f.state.GetKeyState(KeyCode::Z), expected);
    }
}

// ---------------------------------------------------------------------------------------------

TEST(MouseCursorTest, StaysOnTheScreen)
{
    VXMouseCursor cursor;
    cursor.SetBounds(VXGeoBoundingBox2D(0, 0, 640, 480));
    cursor.SetPositionAndHotspot(VXGeoPoint2D(600, 10), VXGeoVector2D(3, 3));
    VXMouseState mouse;
    // Mouse values are movements added to the position: 600 + 500 is cut to 639 and 10 - 50 to 0.
    // The limits are the last pixels inside the bounds, and the hotspot does not shift them.
    mouse.x = 500;
    mouse.y = -50;
    cursor.ProcessMouse(mouse);
    EXPECT_EQ(cursor.GetPosition(), VXGeoPoint2D(639, 0));
}

TEST(MouseCursorTest, DoubleClickWithinFifteenFrames)
{
    struct Case
    {
        int gap;
        u16 second;
    };
    for (Case c : {Case{15, VXMOUSE_LEFT_CLICK}, Case{14, VXMOUSE_LEFT_DOUBLE_CLICK}})
    {
        VXMouseCursor cursor;
        VXMouseState mouse;
        mouse.left = 1;
        cursor.ProcessMouse(mouse);
        EXPECT_EQ(cursor.GetButtonFlags(), VXMOUSE_LEFT_HELD);
        mouse.left = 0;
        cursor.ProcessMouse(mouse);
        EXPECT_EQ(cursor.GetButtonFlags(), VXMOUSE_LEFT_CLICK);
        mouse.left = 1;
        // Makes gap - 1 calls with the button held, so the release below is call number 'gap'.
        // With 14 that is 13 held frames and a release on the 14th, the last that still counts as
        // a double click.
        for (int frame = 1; frame < c.gap; ++frame)
            cursor.ProcessMouse(mouse);
        mouse.left = 0;
        cursor.ProcessMouse(mouse); // 'gap' frames after the first release
        EXPECT_EQ(cursor.GetButtonFlags(), c.second) << c.gap;
    }
}

TEST(MouseCursorTest, MiddlePressCountsOnceRightHeldEveryFrame)
{
    VXMouseCursor cursor;
    VXMouseState mouse;
    mouse.middle = 1;
    mouse.right = 1;
    cursor.ProcessMouse(mouse);
    EXPECT_EQ(cursor.GetButtonFlags(), VXMOUSE_MIDDLE_PRESSED | VXMOUSE_RIGHT_HELD);
    cursor.ProcessMouse(mouse);
    EXPECT_EQ(cursor.GetButtonFlags(), VXMOUSE_RIGHT_HELD);
    mouse = VXMouseState();
    cursor.ProcessMouse(mouse);
    EXPECT_EQ(cursor.GetButtonFlags(), VXMOUSE_MIDDLE_CLICK | VXMOUSE_RIGHT_CLICK);
    // The next right release comes two calls after this one, close enough to pair up with it if
    // the click were still remembered.
    cursor.ResetClicks();
    mouse.right = 1;
    cursor.ProcessMouse(mouse);
    mouse.right = 0;
    cursor.ProcessMouse(mouse);
    EXPECT_EQ(cursor.GetButtonFlags(), VXMOUSE_RIGHT_CLICK); // the reset forgot the first click
}
