#pragma once

#include <cstdint>

namespace platform
{

// Millisecond time as the game counts it: a 32-bit tick that wraps after about 49.7 days.
// Tests, tools and benchmarks can install a source of their own, which the game then reads and
// sleeps on instead of the wall clock.
class Clock
{
public:
    // A replacement time: Now is the tick, Sleep lets that much time pass (a virtual clock simply
    // advances). Both are called from any thread.
    class Source
    {
    public:
        virtual ~Source() = default;
        virtual uint32_t Now() = 0;
        virtual void Sleep(uint32_t milliseconds) = 0;
    };

    static uint32_t TickCount();
    // The wall clock's tick, whatever source is installed: for timing the machine itself (the
    // processor's speed), which a virtual clock cannot do.
    static uint32_t SystemTickCount();
    static void Sleep(uint32_t milliseconds);
    // Null puts the wall clock back. The installer keeps the source alive while it is installed.
    static void SetSource(Source* source);
    static Source* GetSource();
};

} // namespace platform
