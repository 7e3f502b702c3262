#pragma once

#include "platform/Clock.h"

#include <atomic>
#include <cstdint>

namespace platform
{

// A virtual clock for tests, tools and benchmarks: time stands still until it is advanced or
// slept on. Installs itself as the clock's source while it lives, and puts back the source it
// replaced when it goes.
class ManualClock : public Clock::Source
{
public:
    explicit ManualClock(uint32_t start = 1000);
    ~ManualClock() override;
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    uint32_t Now() override { return m_now.load(); }
    void Sleep(uint32_t milliseconds) override { Advance(milliseconds); }
    void Advance(uint32_t milliseconds) { m_now.fetch_add(milliseconds); }

private:
    std::atomic<uint32_t> m_now;
    Clock::Source* m_previous;
};

} // namespace platform
