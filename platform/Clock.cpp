/*
 * Serves ticks and sleeps from one process-wide source pointer, or from the steady clock and a
 * real thread sleep while it is null.
 */
#include "platform/Clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace platform
{

namespace
{
std::atomic<Clock::Source*> g_source{nullptr};
} // namespace

uint32_t Clock::TickCount()
{
    // Loaded once, so a concurrent SetSource(nullptr) cannot null the pointer between test and
    // call.
    if (Source* source = g_source.load())
        return source->Now();
    return SystemTickCount();
}

uint32_t Clock::SystemTickCount()
{
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Keeps the low 32 bits.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void Clock::Sleep(uint32_t milliseconds)
{
    if (Source* source = g_source.load())
    {
        source->Sleep(milliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void Clock::SetSource(Source* source)
{
    g_source.store(source);
}

Clock::Source* Clock::GetSource()
{
    return g_source.load();
}

} // namespace platform
