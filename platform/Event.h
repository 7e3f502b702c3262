#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace platform
{

// An auto-reset event: one Set releases one Wait; Sets without a waiter count as one.
// Each event has its own lock and condition, so a Set wakes only the threads that wait on that
// event, and an event that nobody destroys never holds up the end of the program.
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
    // consumed (the first one wins when both are set), -1 when the time ran out. Neither event may
    // be destroyed while the call runs.
    static int WaitAny(Event& first, Event& second, uint32_t milliseconds);

private:
    // One WaitAny in progress, woken by a Set of any event that it watches. Lock order: the
    // event's lock, then the watcher's.
    struct Watcher
    {
        std::mutex lock;
        std::condition_variable condition;
        bool woken = false;
    };

    bool TryConsume();
    void Watch(Watcher* watcher);
    void Unwatch(Watcher* watcher);

    std::string name_;
    std::mutex lock_;
    std::condition_variable condition_;
    bool signalled_ = false;
    std::vector<Watcher*> watchers_;
};

} // namespace platform
