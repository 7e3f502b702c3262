// The controller's standard layout read into the game's joystick state, on SDL's virtual pad.

#include "platform/Joystick.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

// SDL's standard axes and buttons, in SDL's order (the virtual pad's indices).
enum PadAxis
{
    // The position in this list is the axis index given to the virtual pad. Read below also relies
    // on the two triggers coming last, from index 4 on.
    LeftX,
    LeftY,
    RightX,
    RightY,
    TriggerLeft,
    TriggerRight
};
enum PadButton
{
    // Again the position is the index. DpadRight has to stay last, since Read releases the buttons
    // from 0 up to it.
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight
};

// Attaches a virtual pad for each test and opens it through the same listing a real one would use.
// Where SDL offers no virtual pads, the tests are skipped.
class VirtualPadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The last argument 0 keeps a video driver that the environment has already chosen.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        device = platform::Joystick::AttachVirtualController();
        if (device < 0)
            GTEST_SKIP() << "this SDL has no virtual controllers";
        // Other controllers may be listed too, so the new pad is found by its device index and
        // then opened by its guid.
        for (const auto& info : platform::Joystick::Enumerate(16))
            if (info.deviceIndex == device)
                ASSERT_TRUE(pad.Open(info.guid));
        ASSERT_TRUE(pad.IsOpen());
        ASSERT_TRUE(pad.IsGameController());
    }
    void TearDown() override
    {
        // Runs after a skip as well, when device is still negative and there is nothing to detach.
        // The pad is closed before its device goes away.
        pad.Close();
        if (device >= 0)
            platform::Joystick::DetachVirtualController(device);
    }

    platform::JoystickState Read(std::initializer_list<std::pair<int, int>> axes, std::initializer_list<int> held)
    {
        // The pad keeps its values between calls, so everything goes back to rest before the new
        // input is set. Sticks rest at 0, but triggers rest at the low end, -32768.
        for (int axis = 0; axis < 6; ++axis)
            pad.SetVirtualAxis(axis, axis >= TriggerLeft ? -32768 : 0);
        for (int button = 0; button <= DpadRight; ++button)
            pad.SetVirtualButton(button, false);
        for (const auto& [axis, value] : axes)
            pad.SetVirtualAxis(axis, static_cast<int16_t>(value));
        for (int button : held)
            pad.SetVirtualButton(button, true);
        platform::JoystickState state;
        EXPECT_TRUE(pad.Read(state));
        return state;
    }

    int device = -1;
    platform::Joystick pad;
};

} // namespace

TEST_F(VirtualPadTest, SticksRestExactlyAndKeepADeadZone)
{
    // All three offsets are below the dead zone of about 1638, so the sticks read as untouched.
    // The right stick's rest values differ by one: 32768 across and 32767 down.
    const platform::JoystickState rest = Read({{RightX, 300}, {RightY, -300}, {LeftX, 1000}}, {});
    EXPECT_EQ(rest.rz, 32768);
    EXPECT_EQ(rest.sliders[0], 32767);
    EXPECT_EQ(rest.x, 0); // inside the 5 % dead zone
    // The right stick is moved to an unsigned range, so its ends read 65535 and 0, while the left
    // stick keeps signed values.
    const platform::JoystickState pushed = Read({{RightX, 32767}, {RightY, -32768}, {LeftY, 32767}}, {});
    EXPECT_EQ(pushed.rz, 65535);
    EXPECT_EQ(pushed.sliders[0], 0);
    EXPECT_EQ(pushed.y, 32767);
}

TEST_F(VirtualPadTest, TheDpadIsTheFirstHat)
{
    // Angles are hundredths of a degree clockwise from up, and two neighbouring buttons give the
    // diagonal between them. Up and down together cancel out and read as centred.
    const struct
    {
        std::initializer_list<int> held;
        uint32_t pov;
    } cases[] = {
        {{}, 0xFFFFFFFFu},           {{DpadUp}, 0},          {{DpadUp, DpadRight}, 4500},
        {{DpadRight}, 9000},         {{DpadDown, DpadRight}, 13500}, {{DpadDown}, 18000},
        {{DpadDown, DpadLeft}, 22500}, {{DpadLeft}, 27000},  {{DpadUp, DpadLeft}, 31500},
        {{DpadUp, DpadDown}, 0xFFFFFFFFu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read({}, c.held).pov[0], c.pov) << c.pov;
}

TEST_F(VirtualPadTest, ButtonsTakeTheGamesNumbers)
{
    // The triggers are axes on the pad but appear as buttons 6 and 7. Their range is centred on 0,
    // so 20000 lies past the middle and counts as pressed.
    const struct
    {
        std::initializer_list<int> held;
        std::initializer_list<std::pair<int, int>> axes;
        int number;
    } cases[] = {
        {{Y}, {}, 0},           {{B}, {}, 1},          {{A}, {}, 2},          {{X}, {}, 3},
        {{LeftShoulder}, {}, 4}, {{RightShoulder}, {}, 5}, {{}, {{TriggerLeft, 20000}}, 6},
        {{}, {{TriggerRight, 20000}}, 7}, {{Back}, {}, 8}, {{Start}, {}, 9},   {{LeftStick}, {}, 10},
        {{RightStick}, {}, 11},
    };
    for (const auto& c : cases)
    {
        const platform::JoystickState state = Read(c.axes, c.held);
        // Looks at all 32 buttons, so an input that also set a second one would fail.
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ(state.buttons[i], i == c.number ? 0x80 : 0) << "button " << c.number << " at " << i;
    }
    EXPECT_EQ(Read({{TriggerLeft, -10000}}, {}).buttons[6], 0); // a quarter pressed: not past half
}

// A joystick that SDL does not know as a game controller: its right stick (axes 5 and 6) rests
// where the translator expects it, with the dead zone, or a gesture would never end.
TEST(PlainJoystickTest, RightStickRestsAsTheTranslatorExpects)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    // The argument true asks for a pad meant to be a plain joystick, so the reading goes by raw
    // axis numbers instead of the standard layout.
    const int device = platform::Joystick::AttachVirtualController(true);
    if (device < 0)
        GTEST_SKIP() << "this SDL has no virtual joysticks";
    platform::Joystick stick;
    for (const auto& info : platform::Joystick::Enumerate(16))
        if (info.deviceIndex == device)
            stick.Open(info.guid);
    if (!stick.IsOpen() || stick.IsGameController())
    {
        // This test has no fixture to clean up after it, so the device is detached before
        // skipping.
        platform::Joystick::DetachVirtualController(device);
        GTEST_SKIP() << "this SDL maps the virtual joystick as a controller";
    }
    // Raw axis values and the readings they must give. An offset of 300 is inside the dead zone
    // and reads the same as rest, and full deflection reaches 65535 and 0.
    const struct
    {
        int16_t rz, slider;
        int32_t readRz, readSlider;
    } cases[] = {{0, 0, 32768, 32767}, {300, -300, 32768, 32767}, {32767, -32768, 65535, 0}};
    for (const auto& c : cases)
    {
        stick.SetVirtualAxis(5, c.rz);
        stick.SetVirtualAxis(6, c.slider);
        platform::JoystickState state;
        ASSERT_TRUE(stick.Read(state));
        EXPECT_EQ(state.rz, c.readRz) << c.rz;
        EXPECT_EQ(state.sliders[0], c.readSlider) << c.slider;
    }
    // Closed before its device is detached, as in the fixture.
    stick.Close();
    platform::Joystick::DetachVirtualController(device);
}
