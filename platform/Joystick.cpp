/*
 * Lists the attached joysticks and reads one opened device into the fixed JoystickState layout.
 * Enumerate yields GUID texts, Open searches for one of them, and Read then polls the device. Open
 * leaves either a controller handle with the joystick it owns, or a joystick alone, and Read picks
 * its mapping by which of the two is set. Both mappings share the dead zone, right-stick and hat
 * conversions. The SDL subsystems are started on first need and are not shut down here.
 */
#include "platform/Joystick.h"

#include <SDL.h>

#include <algorithm>

namespace platform
{

namespace
{

// SDL counts subsystem starts, so returning early when both are up keeps repeated calls from
// raising the count.
bool EnsureJoysticks()
{
    if (SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        return true;
    return SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0;
}

std::string GuidText(SDL_JoystickGUID guid)
{
    // SDL writes 32 hex digits and a terminator, 33 bytes, so the text is not cut.
    char text[64];
    SDL_JoystickGetGUIDString(guid, text, sizeof text);
    return text;
}

// Shifts a signed axis so that -32768 gives 0, the centre 0 gives 32768 and 32767 gives 65535.
// Widening comes first because the sum does not fit 16 bits.
int32_t ToUnsignedRange(int16_t raw)
{
    return static_cast<int32_t>(raw) + 32768;
}

} // namespace

std::vector<Joystick::Info> Joystick::Enumerate(size_t limit)
{
    std::vector<Info> found;
    if (!EnsureJoysticks())
        return found;
    int count = SDL_NumJoysticks();
    for (int i = 0; i < count && found.size() < limit; ++i)
    {
        const char* name = SDL_JoystickNameForIndex(i);
        // SDL may have no name for a device, and a std::string must not be built from null. The
        // index holds only until devices come or go, which is why Open searches by GUID.
        found.push_back(Info{name ? name : "", GuidText(SDL_JoystickGetDeviceGUID(i)), i});
    }
    return found;
}

int32_t Joystick::ApplyDeadZone(int32_t raw)
{
    raw = std::clamp<int32_t>(raw, -32768, 32767);
    // With kDeadZone at 500 this is 16384000 / 10000, cut to 1638.
    const int32_t zone = 32768 * kDeadZone / 10000;
    if (raw > -zone && raw < zone)
        return 0;
    // Subtracting the zone first makes the output start near 0 at its edge instead of jumping, and
    // the end still reaches full scale: 16384 gives 14746 * 32767 / 31129 = 15521, and 32767 gives
    // 32767.
    if (raw > 0)
        return static_cast<int32_t>(static_cast<int64_t>(raw - zone) * 32767 / (32767 - zone));
    // The negative side is one step longer, so it has its own scale: -32768 gives -31130 * 32768 /
    // 31130 = -32768.
    return static_cast<int32_t>(static_cast<int64_t>(raw + zone) * 32768 / (32768 - zone));
}

uint32_t Joystick::HatToPov(uint8_t hat)
{
    switch (hat)
    {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    // Centred and combinations that are no real direction, such as up with down or three at once,
    // end here.
    default:
        return 0xFFFFFFFFu;
    }
}

int32_t Joystick::RightStickAxis(int16_t raw, int32_t rest)
{
    // The dead zone works on the signed value, so it must come before the shift to 0..65535. Just
    // outside it, 1639 becomes 1 and then 32769.
    const int32_t value = ApplyDeadZone(raw);
    if (value == 0)
        return rest;
    return std::clamp<int32_t>(value + 32768, 0, 65535);
}

int Joystick::AttachVirtualController(bool plain)
{
#if SDL_VERSION_ATLEAST(2, 24, 0)
    if (!EnsureJoysticks())
        return -1;
    // Zeroing leaves the fields not set below, the hat count and the callbacks among them, empty
    // instead of random.
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = plain ? SDL_JOYSTICK_TYPE_UNKNOWN : SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // Eight axes match the indexes 0 to 7 that Read takes from a plain joystick.
    desc.naxes = plain ? 8 : SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = plain ? 12 : SDL_CONTROLLER_BUTTON_MAX;
    desc.name = plain ? "Virtual stick" : "Virtual pad";
    return SDL_JoystickAttachVirtualEx(&desc);
#else
    (void)plain;
    return -1;
#endif
}

bool Joystick::DetachVirtualController(int deviceIndex)
{
#if SDL_VERSION_ATLEAST(2, 24, 0)
    return SDL_JoystickDetachVirtual(deviceIndex) == 0;
#else
    (void)deviceIndex;
    return false;
#endif
}

bool Joystick::SetVirtualAxis(int axis, int16_t value)
{
    // SDL applies the value at its next joystick update, which Read performs, so a test sees it in
    // the following Read.
    return joystick_ && SDL_JoystickSetVirtualAxis(joystick_, axis, value) == 0;
}

bool Joystick::SetVirtualButton(int button, bool down)
{
    return joystick_ && SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0) == 0;
}

Joystick::~Joystick()
{
    Close();
}

bool Joystick::Open(const std::string& guid)
{
    // Releases the earlier device first, so a failed Open leaves the object closed and not on the
    // old device.
    Close();
    if (!EnsureJoysticks())
        return false;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
    {
        // Identical models can share a GUID; the first match in device order is taken.
        if (GuidText(SDL_JoystickGetDeviceGUID(i)) == guid)
        {
            if (SDL_IsGameController(i))
            {
                controller_ = SDL_GameControllerOpen(i);
                // If the controller cannot be opened, the same device is still tried as a plain
                // joystick below.
                if (controller_)
                {
                    // This pointer is borrowed from the controller and must not be closed on its
                    // own.
                    joystick_ = SDL_GameControllerGetJoystick(controller_);
                    return true;
                }
            }
            joystick_ = SDL_JoystickOpen(i);
            return joystick_ != nullptr;
        }
    }
    return false;
}

void Joystick::Close()
{
    if (controller_)
        SDL_GameControllerClose(controller_); // closes its joystick too
    else if (joystick_)
        SDL_JoystickClose(joystick_);
    // Clearing both makes a second Close do nothing, which matters as Open and the destructor both
    // call it.
    controller_ = nullptr;
    joystick_ = nullptr;
}

void Joystick::ReadController(JoystickState& state)
{
    auto axis = [&](SDL_GameControllerAxis a) { return SDL_GameControllerGetAxis(controller_, a); };
    auto button = [&](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(controller_, b) != 0; };
    state.x = ApplyDeadZone(axis(SDL_CONTROLLER_AXIS_LEFTX));
    state.y = ApplyDeadZone(axis(SDL_CONTROLLER_AXIS_LEFTY));
    // The translator takes the right stick's rest as 32768 across and 32767 down: without the dead
    // zone and these rests the pointer creeps and a gesture never ends.
    state.rz = RightStickAxis(axis(SDL_CONTROLLER_AXIS_RIGHTX), 32768);
    state.sliders[0] = RightStickAxis(axis(SDL_CONTROLLER_AXIS_RIGHTY), 32767);
    // The standard layout has nothing for these axes, so they stay at their centre; the zeros of a
    // fresh state would read as full deflection.
    state.z = 32768;
    state.rx = 32768;
    state.ry = 32768;
    state.sliders[1] = 32767;
    uint8_t hat = SDL_HAT_CENTERED;
    if (button(SDL_CONTROLLER_BUTTON_DPAD_UP))
        hat |= SDL_HAT_UP;
    if (button(SDL_CONTROLLER_BUTTON_DPAD_DOWN))
        hat |= SDL_HAT_DOWN;
    if (button(SDL_CONTROLLER_BUTTON_DPAD_LEFT))
        hat |= SDL_HAT_LEFT;
    if (button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT))
        hat |= SDL_HAT_RIGHT;
    state.pov[0] = HatToPov(hat); // opposite directions together are no direction
    const SDL_GameControllerButton order[] = {
        SDL_CONTROLLER_BUTTON_Y,          SDL_CONTROLLER_BUTTON_B,        SDL_CONTROLLER_BUTTON_A,
        SDL_CONTROLLER_BUTTON_X,          SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER};
    // The place in the array is the button number in the state, so reordering it remaps the
    // buttons.
    for (size_t i = 0; i < std::size(order); ++i)
        state.buttons[i] = button(order[i]) ? 0x80 : 0;
    // Triggers are axes from 0 to 32767, so 16384 is the first value that counts as pressed.
    state.buttons[6] = axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 16383 ? 0x80 : 0;
    state.buttons[7] = axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 16383 ? 0x80 : 0;
    state.buttons[8] = button(SDL_CONTROLLER_BUTTON_BACK) ? 0x80 : 0;
    state.buttons[9] = button(SDL_CONTROLLER_BUTTON_START) ? 0x80 : 0;
    state.buttons[10] = button(SDL_CONTROLLER_BUTTON_LEFTSTICK) ? 0x80 : 0;
    state.buttons[11] = button(SDL_CONTROLLER_BUTTON_RIGHTSTICK) ? 0x80 : 0;
}

bool Joystick::Read(JoystickState& state)
{
    if (!joystick_)
        return false;
    // Updating before the attachment test lets a device that has just been pulled out be noticed
    // in this call.
    SDL_JoystickUpdate();
    if (!SDL_JoystickGetAttached(joystick_))
        return false;
    // Cleared only after the checks, so a failed Read leaves the caller's state as it was.
    state = JoystickState();
    if (controller_)
    {
        SDL_GameControllerUpdate();
        ReadController(state);
        return true;
    }
    int axes = SDL_JoystickNumAxes(joystick_);
    // An axis the device lacks reads as 0, the centre, before conversion.
    auto axis = [&](int index) -> int16_t
    { return index < axes ? SDL_JoystickGetAxis(joystick_, index) : 0; };
    state.x = ApplyDeadZone(axis(0));
    state.y = ApplyDeadZone(axis(1));
    state.z = ToUnsignedRange(axis(2));
    state.rx = ToUnsignedRange(axis(3));
    state.ry = ToUnsignedRange(axis(4));
    // The right stick rests where the translator expects it (32768 across, 32767 down), as a
    // game controller's does: an unsigned axis at rest reads 32768, which would read as a
    // deflection down, creep the pointer and keep a gesture from ever ending.
    state.rz = RightStickAxis(axis(5), 32768);
    state.sliders[0] = RightStickAxis(axis(6), 32767);
    state.sliders[1] = ToUnsignedRange(axis(7));
    // The state has room for 4 hats and 32 buttons; further ones are dropped, and a negative count
    // from an SDL error skips the loop.
    int hats = std::min(SDL_JoystickNumHats(joystick_), 4);
    for (int i = 0; i < hats; ++i)
        state.pov[i] = HatToPov(SDL_JoystickGetHat(joystick_, i));
    int buttons = std::min(SDL_JoystickNumButtons(joystick_), 32);
    for (int i = 0; i < buttons; ++i)
        state.buttons[i] = SDL_JoystickGetButton(joystick_, i) ? 0x80 : 0;
    return true;
}

} // namespace platform
