#pragma once

#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXGeoSegment2D.h"
#include "VXLibNG/VXTypes.h"

#include <vector>

// Turns the per-frame key state (256 bytes by DirectInput key code, 0x80 = down) into messenger
// messages: a message for each bound key that went down, went up or is held, for a few fixed
// keys, and for the pointer's screen-edge scrolling and wheel zoom. The running game owns one;
// g_keyboardInput names it while it exists.
class TFKeyboardInput
{
public:
    // Bits of Update's 'allowed' mask.
    enum Allowed : u8
    {
        AllowQuickLoad = 1,
        AllowQuickSave = 2,
        AllowGameMenu = 4,
        AllowOther = 8,
    };

    TFKeyboardInput();
    ~TFKeyboardInput();
    TFKeyboardInput(const TFKeyboardInput&) = delete;
    TFKeyboardInput& operator=(const TFKeyboardInput&) = delete;

    // Copies the current profile's 28 bindings again (after the key menu changed them).
    void ReloadBindings();
    // Binds the recording, slow motion, overlay and debug button keys.
    void EnableDebugKeys();
    // Forgets the previous key state, so that no release is seen until a key was seen down.
    int Clear();

    void ClearScrollBlockers();
    void AddScrollBlocker(const VXGeoPoint2D& a, const VXGeoPoint2D& b);
    bool IsScrollBlocked(const VXGeoPoint2D& point) const;

    // Posts the key messages; true when at least one was posted. Then remembers the state.
    bool Update(const u8* keyState, u8 allowed);
    // Posts the edge-scroll and wheel-zoom messages for the pointer.
    void ScrollAndZoom(const VXGeoPoint2D& position, i32 wheel);

    const u16* GetBindings() const { return m_bindings; }
    const u8* GetPreviousKeys() const { return m_previous; }

private:
    bool Released(const u8* keys, u16 code) const
    {
        return code != 0 && code < 256 && m_previous[code] != 0 && keys[code] == 0;
    }
    bool Pressed(const u8* keys, u16 code) const
    {
        return code != 0 && code < 256 && m_previous[code] == 0 && keys[code] != 0;
    }
    bool Held(const u8* keys, u16 code) const { return code != 0 && code < 256 && keys[code] != 0; }
    bool BindingReleased(const u8* keys, u16 slot) const { return Released(keys, m_bindings[slot]); }

    u8 m_previous[256];
    std::vector<VXGeoSegment2D> m_scrollBlockers;
    u8 m_scrollBlockersChanged = 0;
    u16 m_bindings[29];
    u16 m_gameMenuKey = 1;     // Escape
    u16 m_recordingKey = 0;    // keypad Enter with the debug keys
    u16 m_screenshotKey = 183; // SysRq
    u16 m_consoleKey = 87;     // F11
    u16 m_slowMotionKey = 0;   // Scroll Lock with the debug keys
    u16 m_overlayKey = 0;      // End with the debug keys
    u16 m_debugButtonKey = 0;  // Home with the debug keys
    u16 m_spareKey = 0;        // never bound
};

extern TFKeyboardInput* g_keyboardInput;
