#pragma once

#include <cstdint>
#include <string>

namespace platform
{

// An auto-reset event: one Set releases one Wait; Sets without a waiter count as one.
// All events share one lock and one condition, so a thread can wait for either of two events.
class Event
{
public:
    static constexpr uint32_t kInfinite = 0xFFFFFFFFu;

    explicit Event(std::string name = std::string());
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    const std::string& Name() const { return name_; }

    void Set();
    void Reset();
    // True when the event was signalled (the signal is consumed), false when the time ran out.
    bool Wait(uint32_t milliseconds);
    // Waits until 'first' or 'second' is signalled. Returns 0 or 1 for the event whose signal was
    // consumed (the first one wins when both are set), -1 when the time ran out.
    static int WaitAny(Event& first, Event& second, uint32_t milliseconds);

private:
    std::string name_;
    bool signalled_ = false;
};

} // namespace platform
