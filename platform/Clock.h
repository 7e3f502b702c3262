#pragma once

#include <cstdint>

namespace platform
{

// Millisecond time as the game counts it: a 32-bit tick that wraps after about 49.7 days.
class Clock
{
public:
    static uint32_t TickCount();
    static void Sleep(uint32_t milliseconds);
};

} // namespace platform
