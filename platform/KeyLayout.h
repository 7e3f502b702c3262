#pragma once

#include <cstdint>

namespace platform
{

struct KeyModifiers
{
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool capsLock = false;
};

// Turns the game's key codes (scan codes, extended keys at +0x80) into SDL scan codes, virtual keys
// and characters of the current keyboard layout. The layout is SDL's key map; without a video
// subsystem a US layout stands in. Dead keys cannot be seen through SDL's key map, so they give the
// key's plain character.
class KeyLayout
{
public:
    // 0 when the SDL scan code has no key code.
    static uint8_t FromSdlScancode(int sdlScancode);
    // SDL_SCANCODE_UNKNOWN (0) when the key code has no SDL scan code.
    static int ToSdlScancode(uint8_t code);
    // The virtual key of a scan code (0x00-0x7F) under the layout; extended codes and codes without
    // a key give 0. Left and right modifiers give the combined modifier keys.
    static uint32_t VirtualKey(uint8_t code);
    // The character the key types with these modifiers; 0 when it types none.
    static uint32_t Character(uint8_t code, const KeyModifiers& modifiers);
    // Shift, Control, Alt and Caps Lock as SDL sees them now.
    static KeyModifiers Current();
};

} // namespace platform
