/*
 * Translates between the game's key codes, SDL scan codes, virtual keys and characters. One list
 * of pairs is expanded on first use into two lookup arrays, one for each direction. VirtualKey and
 * Character first settle the keys that no layout changes, then both ask LayoutCharacter, which
 * prefers SDL's key map and falls back to the US rows. Character finally applies the modifiers,
 * which Current can supply. The key map is asked on every call, so a layout switch takes effect
 * without a reset.
 */
#include "platform/KeyLayout.h"

#include "platform/KeyCodes.h"

#include <SDL.h>

#include <array>
#include <cctype>
#include <cstring>

namespace platform
{

namespace
{

// One key in both numberings. Extended keys have their high bit set: Return is 0x1C and keypad
// Enter 0x9C. Neither number may repeat in the list, since a later row would overwrite the earlier
// one.
struct CodePair
{
    uint8_t code;
    SDL_Scancode sdl;
};

// Scan codes of the keyboard against SDL's USB-based scan codes.
constexpr CodePair kCodes[] = {
    {0x01, SDL_SCANCODE_ESCAPE},
    {0x02, SDL_SCANCODE_1},
    {0x03, SDL_SCANCODE_2},
    {0x04, SDL_SCANCODE_3},
    {0x05, SDL_SCANCODE_4},
    {0x06, SDL_SCANCODE_5},
    {0x07, SDL_SCANCODE_6},
    {0x08, SDL_SCANCODE_7},
    {0x09, SDL_SCANCODE_8},
    {0x0A, SDL_SCANCODE_9},
    {0x0B, SDL_SCANCODE_0},
    {0x0C, SDL_SCANCODE_MINUS},
    {0x0D, SDL_SCANCODE_EQUALS},
    {0x0E, SDL_SCANCODE_BACKSPACE},
    {0x0F, SDL_SCANCODE_TAB},
    {0x10, SDL_SCANCODE_Q},
    {0x11, SDL_SCANCODE_W},
    {0x12, SDL_SCANCODE_E},
    {0x13, SDL_SCANCODE_R},
    {0x14, SDL_SCANCODE_T},
    {0x15, SDL_SCANCODE_Y},
    {0x16, SDL_SCANCODE_U},
    {0x17, SDL_SCANCODE_I},
    {0x18, SDL_SCANCODE_O},
    {0x19, SDL_SCANCODE_P},
    {0x1A, SDL_SCANCODE_LEFTBRACKET},
    {0x1B, SDL_SCANCODE_RIGHTBRACKET},
    {0x1C, SDL_SCANCODE_RETURN},
    {0x1D, SDL_SCANCODE_LCTRL},
    {0x1E, SDL_SCANCODE_A},
    {0x1F, SDL_SCANCODE_S},
    {0x20, SDL_SCANCODE_D},
    {0x21, SDL_SCANCODE_F},
    {0x22, SDL_SCANCODE_G},
    {0x23, SDL_SCANCODE_H},
    {0x24, SDL_SCANCODE_J},
    {0x25, SDL_SCANCODE_K},
    {0x26, SDL_SCANCODE_L},
    {0x27, SDL_SCANCODE_SEMICOLON},
    {0x28, SDL_SCANCODE_APOSTROPHE},
    {0x29, SDL_SCANCODE_GRAVE},
    {0x2A, SDL_SCANCODE_LSHIFT},
    {0x2B, SDL_SCANCODE_BACKSLASH},
    {0x2C, SDL_SCANCODE_Z},
    {0x2D, SDL_SCANCODE_X},
    {0x2E, SDL_SCANCODE_C},
    {0x2F, SDL_SCANCODE_V},
    {0x30, SDL_SCANCODE_B},
    {0x31, SDL_SCANCODE_N},
    {0x32, SDL_SCANCODE_M},
    {0x33, SDL_SCANCODE_COMMA},
    {0x34, SDL_SCANCODE_PERIOD},
    {0x35, SDL_SCANCODE_SLASH},
    {0x36, SDL_SCANCODE_RSHIFT},
    {0x37, SDL_SCANCODE_KP_MULTIPLY},
    {0x38, SDL_SCANCODE_LALT},
    {0x39, SDL_SCANCODE_SPACE},
    {0x3A, SDL_SCANCODE_CAPSLOCK},
    {0x3B, SDL_SCANCODE_F1},
    {0x3C, SDL_SCANCODE_F2},
    {0x3D, SDL_SCANCODE_F3},
    {0x3E, SDL_SCANCODE_F4},
    {0x3F, SDL_SCANCODE_F5},
    {0x40, SDL_SCANCODE_F6},
    {0x41, SDL_SCANCODE_F7},
    {0x42, SDL_SCANCODE_F8},
    {0x43, SDL_SCANCODE_F9},
    {0x44, SDL_SCANCODE_F10},
    {0x45, SDL_SCANCODE_NUMLOCKCLEAR},
    {0x46, SDL_SCANCODE_SCROLLLOCK},
    {0x47, SDL_SCANCODE_KP_7},
    {0x48, SDL_SCANCODE_KP_8},
    {0x49, SDL_SCANCODE_KP_9},
    {0x4A, SDL_SCANCODE_KP_MINUS},
    {0x4B, SDL_SCANCODE_KP_4},
    {0x4C, SDL_SCANCODE_KP_5},
    {0x4D, SDL_SCANCODE_KP_6},
    {0x4E, SDL_SCANCODE_KP_PLUS},
    {0x4F, SDL_SCANCODE_KP_1},
    {0x50, SDL_SCANCODE_KP_2},
    {0x51, SDL_SCANCODE_KP_3},
    {0x52, SDL_SCANCODE_KP_0},
    {0x53, SDL_SCANCODE_KP_PERIOD},
    {0x56, SDL_SCANCODE_NONUSBACKSLASH},
    {0x57, SDL_SCANCODE_F11},
    {0x58, SDL_SCANCODE_F12},
    {0x64, SDL_SCANCODE_F13},
    {0x65, SDL_SCANCODE_F14},
    {0x66, SDL_SCANCODE_F15},
    {0x70, SDL_SCANCODE_INTERNATIONAL2},
    {0x73, SDL_SCANCODE_INTERNATIONAL1},
    {0x79, SDL_SCANCODE_INTERNATIONAL4},
    {0x7B, SDL_SCANCODE_INTERNATIONAL5},
    {0x7D, SDL_SCANCODE_INTERNATIONAL3},
    {0x8D, SDL_SCANCODE_KP_EQUALS},
    {0x9C, SDL_SCANCODE_KP_ENTER},
    {0x9D, SDL_SCANCODE_RCTRL},
    {0xA0, SDL_SCANCODE_MUTE},
    {0xAE, SDL_SCANCODE_VOLUMEDOWN},
    {0xB0, SDL_SCANCODE_VOLUMEUP},
    {0xB3, SDL_SCANCODE_KP_COMMA},
    {0xB5, SDL_SCANCODE_KP_DIVIDE},
    {0xB7, SDL_SCANCODE_PRINTSCREEN},
    {0xB8, SDL_SCANCODE_RALT},
    {0xC5, SDL_SCANCODE_PAUSE},
    {0xC7, SDL_SCANCODE_HOME},
    {0xC8, SDL_SCANCODE_UP},
    {0xC9, SDL_SCANCODE_PAGEUP},
    {0xCB, SDL_SCANCODE_LEFT},
    {0xCD, SDL_SCANCODE_RIGHT},
    {0xCF, SDL_SCANCODE_END},
    {0xD0, SDL_SCANCODE_DOWN},
    {0xD1, SDL_SCANCODE_PAGEDOWN},
    {0xD2, SDL_SCANCODE_INSERT},
    {0xD3, SDL_SCANCODE_DELETE},
    {0xDB, SDL_SCANCODE_LGUI},
    {0xDC, SDL_SCANCODE_RGUI},
    {0xDD, SDL_SCANCODE_APPLICATION},
    {0xDE, SDL_SCANCODE_POWER},
    {0xDF, SDL_SCANCODE_SLEEP},
};

// Both directions of kCodes as directly indexed arrays, where 0 stands for no match. The 256
// entries of toSdl cover every uint8_t, so a key code needs no range check.
struct Tables
{
    std::array<uint8_t, SDL_NUM_SCANCODES> fromSdl{};
    std::array<SDL_Scancode, 256> toSdl{};
    Tables()
    {
        toSdl.fill(SDL_SCANCODE_UNKNOWN);
        for (const CodePair& pair : kCodes)
        {
            // The row for A, for example, stores 0x1E at SDL's scan code 4 and 4 at 0x1E.
            fromSdl[pair.sdl] = pair.code;
            toSdl[pair.code] = pair.sdl;
        }
    }
};

const Tables& GetTables()
{
    // Built once, at the first call; C++ makes this initialisation safe across threads.
    static const Tables tables;
    return tables;
}

// The US layout's unshifted characters by scan code, used when SDL has no key map.
uint32_t UsCharacter(uint8_t code)
{
    // Each string is a run of neighbouring scan codes beginning at the matching kStarts entry.
    // Code 0x2C falls in the last row, 0x2C - 0x2B = 1, and gives 'z'.
    static const char* const kRows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
    static const uint8_t kStarts[] = {0x02, 0x10, 0x1E, 0x2B};
    for (size_t row = 0; row < 4; ++row)
    {
        size_t length = std::strlen(kRows[row]);
        if (code >= kStarts[row] && code < kStarts[row] + length)
            return static_cast<unsigned char>(kRows[row][code - kStarts[row]]);
    }
    if (code == KeyCode::Space)
        return ' ';
    if (code == KeyCode::Oem102)
        return '\\';
    return 0;
}

// The character a layout puts on a key, unshifted; control keys give none here.
uint32_t LayoutCharacter(uint8_t code)
{
    // Extended and keypad keys give nothing here; Character supplies the keypad operators itself.
    if (code >= 0x80 || (code >= KeyCode::Numpad7 && code <= KeyCode::Decimal) || code == KeyCode::Multiply)
        return 0;
    // The US rows decide which keys type at all. Without this test, SDL's key values for Escape
    // (27) or Return (13) would pass for layout characters.
    if (UsCharacter(code) == 0)
        return 0;
    if (SDL_WasInit(SDL_INIT_VIDEO))
    {
        SDL_Keycode key = SDL_GetKeyFromScancode(GetTables().toSdl[code]);
        // SDL marks keys without a character by the scan code mask bit. Those, unknown keys and
        // values above 16 bits fall back to the US character.
        if (key > 0 && (key & SDLK_SCANCODE_MASK) == 0 && key <= 0xFFFF)
            return static_cast<uint32_t>(key);
    }
    return UsCharacter(code);
}

// The two strings run in parallel: '2' is at index 1 of the first, and index 1 of the second is
// '@'. A character outside the US pairs comes back unchanged.
uint32_t ShiftedUs(uint32_t c)
{
    static const char kPlain[] = "1234567890-=[]\\;'`,./";
    static const char kShifted[] = "!@#$%^&*()_+{}|:\"~<>?";
    // strchr also finds the terminator, so 0 must be ruled out, and it compares single chars, so
    // larger values must not reach it.
    if (const char* at = c < 0x80 ? std::strchr(kPlain, static_cast<int>(c)) : nullptr; at && c != 0)
        return static_cast<unsigned char>(kShifted[at - kPlain]);
    return c;
}

// Lower-case letters of ASCII and Latin-1 whose capital lies exactly 0x20 lower, as Character
// relies on. The range leaves out the division sign 0xF7, and also 0xDF and 0xFF, which have no
// such capital.
bool IsLetter(uint32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
}

// Virtual keys that depend on the scan code alone; 0 tells the caller to ask the layout. The
// keypad digits give their navigation keys, because Num Lock is not consulted.
uint32_t FixedVirtualKey(uint8_t code)
{
    switch (code)
    {
    case KeyCode::Escape:
        return VirtualKey::Escape;
    case KeyCode::Back:
        return VirtualKey::Back;
    case KeyCode::Tab:
        return VirtualKey::Tab;
    case KeyCode::Return:
        return VirtualKey::Return;
    case KeyCode::LControl:
        return VirtualKey::Control;
    case KeyCode::LShift:
    case KeyCode::RShift:
        return VirtualKey::Shift;
    case KeyCode::Multiply:
        return VirtualKey::Multiply;
    case KeyCode::LAlt:
        return VirtualKey::Menu;
    case KeyCode::Space:
        return VirtualKey::Space;
    case KeyCode::Capital:
        return VirtualKey::Capital;
    case KeyCode::NumLock:
        return VirtualKey::NumLock;
    case KeyCode::Scroll:
        return VirtualKey::Scroll;
    case KeyCode::Numpad7:
        return VirtualKey::Home;
    case KeyCode::Numpad8:
        return VirtualKey::Up;
    case KeyCode::Numpad9:
        return VirtualKey::Prior;
    case KeyCode::Subtract:
        return VirtualKey::Subtract;
    case KeyCode::Numpad4:
        return VirtualKey::Left;
    case KeyCode::Numpad5:
        return VirtualKey::Clear;
    case KeyCode::Numpad6:
        return VirtualKey::Right;
    case KeyCode::Add:
        return VirtualKey::Add;
    case KeyCode::Numpad1:
        return VirtualKey::End;
    case KeyCode::Numpad2:
        return VirtualKey::Down;
    case KeyCode::Numpad3:
        return VirtualKey::Next;
    case KeyCode::Numpad0:
        return VirtualKey::Insert;
    case KeyCode::Decimal:
        return VirtualKey::Delete;
    // The codes of F11 and F12 do not follow F10, so the range test below cannot cover them.
    case KeyCode::F11:
        return VirtualKey::F1 + 10;
    case KeyCode::F12:
        return VirtualKey::F1 + 11;
    default:
        break;
    }
    // F1 to F10 are consecutive in both numberings, so the distance from F1 carries over: the
    // third key gives F1 + 2.
    if (code >= KeyCode::F1 && code <= KeyCode::F10)
        return VirtualKey::F1 + (code - KeyCode::F1);
    return 0;
}

// Maps an unshifted character to its virtual key: letters to their capital's code, digits to
// themselves, US punctuation to the Oem keys. Anything else gives 0, on which VirtualKey falls
// back to the key's place.
uint32_t CharacterVirtualKey(uint32_t c)
{
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 'A';
    if (c >= '0' && c <= '9')
        return c;
    switch (c)
    {
    case ';':
        return VirtualKey::Oem1;
    case '=':
        return VirtualKey::OemPlus;
    case ',':
        return VirtualKey::OemComma;
    case '-':
        return VirtualKey::OemMinus;
    case '.':
        return VirtualKey::OemPeriod;
    case '/':
        return VirtualKey::Oem2;
    case '`':
        return VirtualKey::Oem3;
    case '[':
        return VirtualKey::Oem4;
    case '\\':
        return VirtualKey::Oem5;
    case ']':
        return VirtualKey::Oem6;
    case '\'':
        return VirtualKey::Oem7;
    default:
        return 0;
    }
}

} // namespace

uint8_t KeyLayout::FromSdlScancode(int sdlScancode)
{
    // Checked while still an int, since a negative or too large value would index outside the
    // table.
    if (sdlScancode <= 0 || sdlScancode >= SDL_NUM_SCANCODES)
        return 0;
    return GetTables().fromSdl[static_cast<size_t>(sdlScancode)];
}

int KeyLayout::ToSdlScancode(uint8_t code)
{
    return GetTables().toSdl[code];
}

uint32_t KeyLayout::VirtualKey(uint8_t code)
{
    if (code >= 0x80)
        return 0;
    // Fixed keys come first because LayoutCharacter gives 0 for most of them, which would end the
    // search.
    if (uint32_t fixed = FixedVirtualKey(code))
        return fixed;
    // Must precede the layout lookup: the US character of this key is a backslash, which would
    // turn it into Oem5.
    if (code == KeyCode::Oem102)
        return VirtualKey::Oem102;
    uint32_t c = LayoutCharacter(code);
    if (c == 0)
        return 0;
    // The virtual key follows the character, so on a French layout code 0x10 types 'a' and gives
    // 'A'. On a German one 0x27 types 0xF6, which has no virtual key, and its US character ';'
    // gives Oem1.
    if (uint32_t key = CharacterVirtualKey(c))
        return key;
    // A letter the US layout does not have: the key keeps the virtual key of its place.
    return CharacterVirtualKey(UsCharacter(code));
}

uint32_t KeyLayout::Character(uint8_t code, const KeyModifiers& modifiers)
{
    if (code >= 0x80)
        return 0;
    uint32_t c = 0;
    // LayoutCharacter gives 0 for the keys named here, so their characters are set by hand.
    switch (code)
    {
    case KeyCode::Escape:
        c = 0x1B;
        break;
    case KeyCode::Back:
        c = 0x08;
        break;
    case KeyCode::Tab:
        c = 0x09;
        break;
    case KeyCode::Return:
        c = 0x0D;
        break;
    case KeyCode::Multiply:
        c = '*';
        break;
    case KeyCode::Subtract:
        c = '-';
        break;
    case KeyCode::Add:
        c = '+';
        break;
    default:
        c = LayoutCharacter(code);
        break;
    }
    if (c == 0)
        return 0;
    // Control is settled before Shift and Caps Lock, so neither changes a control character.
    if (modifiers.control)
    {
        // Control together with Alt types nothing, not even a control character.
        if (modifiers.alt)
            return 0;
        // Letters give 1 to 26, so Control+C gives 3. It goes by the layout's letter, not the
        // key's place.
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 1;
        switch (c)
        {
        case '[':
            return 0x1B;
        case '\\':
            return 0x1C;
        case ']':
            return 0x1D;
        // Return becomes a line feed and Backspace becomes DEL under Control, while Escape and
        // Space stay as they are. Tab, digits and the remaining characters give 0.
        case 0x0D:
            return 0x0A;
        case 0x08:
            return 0x7F;
        case 0x1B:
        case ' ':
            return c;
        default:
            return 0;
        }
    }
    // Shift and Caps Lock cancel each other, so both together give the small letter. With one of
    // them, 0xE4 becomes 0xC4.
    if (IsLetter(c))
        return (modifiers.shift != modifiers.capsLock) ? c - 0x20 : c;
    // Caps Lock has no effect on anything but letters.
    return modifiers.shift ? ShiftedUs(c) : c;
}

KeyModifiers KeyLayout::Current()
{
    KeyModifiers modifiers;
    // Without the video subsystem the answer is that no modifier is held.
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return modifiers;
    SDL_Keymod mod = SDL_GetModState();
    // Each mask covers the left and the right key, so either one sets the flag.
    modifiers.shift = (mod & KMOD_SHIFT) != 0;
    modifiers.control = (mod & KMOD_CTRL) != 0;
    modifiers.alt = (mod & KMOD_ALT) != 0;
    modifiers.capsLock = (mod & KMOD_CAPS) != 0;
    return modifiers;
}

} // namespace platform
