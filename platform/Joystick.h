#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct _SDL_Joystick;
struct _SDL_GameController;

namespace platform
{

// The immediate state of a game controller in the layout the game reads (80 bytes): x and y in
// -32768..32767 with a 5 % dead zone, the other axes and the sliders in 0..65535, four
// point-of-view hats in hundredths of a degree (0xFFFFFFFF when centred), 32 buttons (0x80 down).
struct JoystickState
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    int32_t rx = 0;
    int32_t ry = 0;
    int32_t rz = 0;
    int32_t sliders[2] = {};
    uint32_t pov[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    uint8_t buttons[32] = {};
};
static_assert(sizeof(JoystickState) == 80, "the controller state is 80 bytes");

// One game controller through SDL's joystick interface. A device that SDL knows as a game
// controller is read through its standard layout: left stick x and y; right stick x as rz and y as
// slider 0 (0..65535, at rest exactly 32768 and 32767); the d-pad as hat 0; buttons Y 0, B 1, A 2,
// X 3, left shoulder 4, right shoulder 5, left trigger past half 6, right trigger 7, back 8,
// start 9, left stick 10, right stick 11. Any other device keeps the raw joystick layout.
class Joystick
{
public:
    struct Info
    {
        std::string name;
        std::string guid; // stays the same while the device is attached
        int deviceIndex = -1;
    };

    // The attached controllers, at most 'limit'.
    static std::vector<Info> Enumerate(size_t limit);
    // The dead zone, in ten-thousandths of the axis range (500 = 5 %).
    static constexpr int32_t kDeadZone = 500;
    // Scales a raw axis into -32768..32767 with the dead zone around the centre.
    static int32_t ApplyDeadZone(int32_t raw);
    // Hundredths of a degree of an SDL hat position.
    static uint32_t HatToPov(uint8_t hat);
    // A right-stick axis of the standard layout in 0..65535 with the dead zone, 'rest' when inside it.
    static int32_t RightStickAxis(int16_t raw, int32_t rest);

    // A virtual game controller for tests (plain: a joystick of eight axes that SDL does not know
    // as a game controller): its index in the attached devices, -1 when SDL has none.
    static int AttachVirtualController(bool plain = false);
    static bool DetachVirtualController(int deviceIndex);
    // Sets a standard axis, button or d-pad button of the virtual controller opened here.
    bool SetVirtualAxis(int axis, int16_t value);
    bool SetVirtualButton(int button, bool down);

    Joystick() = default;
    ~Joystick();
    Joystick(const Joystick&) = delete;
    Joystick& operator=(const Joystick&) = delete;

    // Opens the attached device with this identifier.
    bool Open(const std::string& guid);
    void Close();
    bool IsOpen() const { return joystick_ != nullptr; }
    bool IsGameController() const { return controller_ != nullptr; }
    // False when the device was detached.
    bool Read(JoystickState& state);

private:
    void ReadController(JoystickState& state);

    _SDL_Joystick* joystick_ = nullptr;
    _SDL_GameController* controller_ = nullptr;
};

} // namespace platform
