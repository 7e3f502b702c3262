#pragma once

#include "VXLibNG/VXTypes.h"

// Click states of a key.
enum VXKeyClickState : u32
{
    VXKEY_IDLE = 0,
    VXKEY_DOWN = 1,
    VXKEY_RELEASED = 2,
    VXKEY_RELEASED_TWICE = 3, // released again within the double-press time of the previous press
};

// Repeat states of a held key.
enum VXKeyRepeatState : u32
{
    VXKEY_REPEAT_UP = 0,      // up, or the update of the press itself
    VXKEY_REPEAT_WAITING = 1, // held, waiting for the first repeat
    VXKEY_REPEAT_NOW = 2,     // a repeat tick
    VXKEY_REPEAT_HELD = 3,    // held between repeats
};

// Turns the 256-byte key buffer of each frame into per-key edges (down, released, released twice
// quickly) and auto-repeat ticks (first after 400 ms, then every 50 ms).
class VXKeyboardState
{
public:
    static constexpr u32 kFirstRepeat = 400;
    static constexpr u32 kNextRepeat = 50;

    explicit VXKeyboardState(u32 doublePressTime);
    virtual ~VXKeyboardState() = default;

    // False on the first call, which only takes the buffer.
    bool Update(const u8* buffer);
    // The same with a given tick count (milliseconds), for callers that keep their own clock.
    bool Update(const u8* buffer, u32 now);
    u32 GetKeyState(u32 key) const { return m_clickState[key & 0xFF]; }
    bool HasKeyChanged(u32 key) const { return m_clickState[key & 0xFF] != m_previousClickState[key & 0xFF]; }
    bool HasChanged() const { return m_changed != 0; }
    u32 GetRepeatState(u32 key) const { return m_repeatState[key & 0xFF]; }
    // Marks a change and forgets the double-press and repeat times; click and repeat states stay.
    u32 Reset();
    const u8* GetPreviousBuffer() const { return m_previousBuffer; }

private:
    u8 m_initialized = 0;
    u8 m_changed = 0;
    u32 m_clickState[256];
    u32 m_previousClickState[256];
    u32 m_repeatState[256];
    u32 m_lastClickTime[256];
    u32 m_repeatTime[256];
    u32 m_doublePressTime;
    u8 m_previousBuffer[256];
};
