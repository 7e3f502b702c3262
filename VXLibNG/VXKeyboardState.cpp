/*
 * Compares each key buffer with the one before it and keeps a click state and a repeat state for
 * all 256 keys. The one-argument Update supplies the clock's tick count and leaves the work to the
 * other, which saves the old click states first, so that HasKeyChanged can compare, and stores the
 * new buffer last. The states describe the latest Update, so a caller reads them before the next
 * one.
 */
#include "VXLibNG/VXKeyboardState.h"

#include "platform/Clock.h"

#include <cstring>

VXKeyboardState::VXKeyboardState(u32 doublePressTime) : m_doublePressTime(doublePressTime)
{
    std::memset(m_clickState, 0, sizeof m_clickState);
    std::memset(m_previousClickState, 0, sizeof m_previousClickState);
    std::memset(m_repeatState, 0, sizeof m_repeatState);
    std::memset(m_lastClickTime, 0, sizeof m_lastClickTime);
    std::memset(m_repeatTime, 0, sizeof m_repeatTime);
    std::memset(m_previousBuffer, 0, sizeof m_previousBuffer);
}

bool VXKeyboardState::Update(const u8* buffer)
{
    return Update(buffer, platform::Clock::TickCount());
}

bool VXKeyboardState::Update(const u8* buffer, u32 now)
{
    // The first buffer is only a baseline: a key already held then gives no down or release edge
    // until it is pressed anew.
    if (!m_initialized)
    {
        std::memcpy(m_previousBuffer, buffer, sizeof m_previousBuffer);
        m_initialized = 1;
        return false;
    }
    std::memcpy(m_previousClickState, m_clickState, sizeof m_clickState);
    m_changed = 0;
    for (u32 k = 0; k < 256; ++k)
    {
        if (buffer[k] != m_previousBuffer[k])
        {
            m_changed = 1;
            if (buffer[k] != 0)
            {
                m_clickState[k] = VXKEY_DOWN;
                m_repeatTime[k] = now;
                m_repeatState[k] = VXKEY_REPEAT_UP;
            }
            else
            {
                m_repeatState[k] = VXKEY_REPEAT_UP; // a released key stops repeating at once
            }
            // Time runs from release to release. With 250 ms, releases at 1000 and 1200 give
            // RELEASED, then RELEASED_TWICE. The second leaves m_lastClickTime at 1000, so a third
            // at 1260 is a plain release again.
            if (buffer[k] == 0 && m_clickState[k] == VXKEY_DOWN)
            {
                if (now - m_lastClickTime[k] > m_doublePressTime)
                {
                    m_clickState[k] = VXKEY_RELEASED;
                    m_lastClickTime[k] = now;
                }
                else
                {
                    m_clickState[k] = VXKEY_RELEASED_TWICE;
                }
            }
            continue;
        }
        if (buffer[k] != 0)
        {
            // A key pressed at 1000 gets its first tick on the first update after 1400.
            // VXKEY_REPEAT_NOW lasts one update, and later ticks are timed from the last one.
            switch (m_repeatState[k])
            {
            case VXKEY_REPEAT_UP:
                m_repeatState[k] = VXKEY_REPEAT_WAITING;
                break;
            case VXKEY_REPEAT_WAITING:
                if (now - m_repeatTime[k] > kFirstRepeat)
                {
                    m_repeatState[k] = VXKEY_REPEAT_NOW;
                    m_repeatTime[k] = now;
                }
                break;
            case VXKEY_REPEAT_NOW:
                m_repeatState[k] = VXKEY_REPEAT_HELD;
                break;
            default:
                if (now - m_repeatTime[k] > kNextRepeat)
                {
                    m_repeatState[k] = VXKEY_REPEAT_NOW;
                    m_repeatTime[k] = now;
                }
                break;
            }
        }
        else
        {
            m_repeatState[k] = VXKEY_REPEAT_UP;
        }
        // Changed keys have skipped this, so a release state stays readable until the next update
        // and then falls back to idle, which itself counts as a change.
        if (m_clickState[k] == VXKEY_RELEASED || m_clickState[k] == VXKEY_RELEASED_TWICE)
        {
            m_clickState[k] = VXKEY_IDLE;
            m_changed = 1;
        }
    }
    std::memcpy(m_previousBuffer, buffer, sizeof m_previousBuffer);
    return true;
}

// The stored buffer and m_initialized stay, so the next Update still compares instead of taking a
// new baseline.
u32 VXKeyboardState::Reset()
{
    m_changed = 1;
    std::memset(m_lastClickTime, 0, sizeof m_lastClickTime);
    std::memset(m_repeatTime, 0, sizeof m_repeatTime);
    return 0;
}
