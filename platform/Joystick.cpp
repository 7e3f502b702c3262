#include "platform/Joystick.h"

#include <SDL.h>

#include <algorithm>

namespace platform
{

namespace
{

bool EnsureJoysticks()
{
    if (SDL_WasInit(SDL_INIT_JOYSTICK))
        return true;
    return SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
}

std::string GuidText(SDL_JoystickGUID guid)
{
    char text[64];
    SDL_JoystickGetGUIDString(guid, text, sizeof text);
    return text;
}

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
        found.push_back(Info{name ? name : "", GuidText(SDL_JoystickGetDeviceGUID(i)), i});
    }
    return found;
}

int32_t Joystick::ApplyDeadZone(int32_t raw)
{
    raw = std::clamp<int32_t>(raw, -32768, 32767);
    const int32_t zone = 32768 * kDeadZone / 10000;
    if (raw > -zone && raw < zone)
        return 0;
    if (raw > 0)
        return static_cast<int32_t>(static_cast<int64_t>(raw - zone) * 32767 / (32767 - zone));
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
    default:
        return 0xFFFFFFFFu;
    }
}

Joystick::~Joystick()
{
    Close();
}

bool Joystick::Open(const std::string& guid)
{
    Close();
    if (!EnsureJoysticks())
        return false;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
    {
        if (GuidText(SDL_JoystickGetDeviceGUID(i)) == guid)
        {
            joystick_ = SDL_JoystickOpen(i);
            return joystick_ != nullptr;
        }
    }
    return false;
}

void Joystick::Close()
{
    if (joystick_)
        SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
}

bool Joystick::Read(JoystickState& state)
{
    if (!joystick_)
        return false;
    SDL_JoystickUpdate();
    if (!SDL_JoystickGetAttached(joystick_))
        return false;
    state = JoystickState();
    int axes = SDL_JoystickNumAxes(joystick_);
    auto axis = [&](int index) -> int16_t
    { return index < axes ? SDL_JoystickGetAxis(joystick_, index) : 0; };
    state.x = ApplyDeadZone(axis(0));
    state.y = ApplyDeadZone(axis(1));
    state.z = ToUnsignedRange(axis(2));
    state.rx = ToUnsignedRange(axis(3));
    state.ry = ToUnsignedRange(axis(4));
    state.rz = ToUnsignedRange(axis(5));
    state.sliders[0] = ToUnsignedRange(axis(6));
    state.sliders[1] = ToUnsignedRange(axis(7));
    int hats = std::min(SDL_JoystickNumHats(joystick_), 4);
    for (int i = 0; i < hats; ++i)
        state.pov[i] = HatToPov(SDL_JoystickGetHat(joystick_, i));
    int buttons = std::min(SDL_JoystickNumButtons(joystick_), 32);
    for (int i = 0; i < buttons; ++i)
        state.buttons[i] = SDL_JoystickGetButton(joystick_, i) ? 0x80 : 0;
    return true;
}

} // namespace platform
