#include "platform/Event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform
{

namespace
{

std::mutex& EventLock()
{
    static std::mutex lock;
    return lock;
}

std::condition_variable& EventCondition()
{
    static std::condition_variable condition;
    return condition;
}

template <typename Ready> bool WaitFor(std::unique_lock<std::mutex>& lock, uint32_t milliseconds, Ready ready)
{
    if (milliseconds == Event::kInfinite)
    {
        EventCondition().wait(lock, ready);
        return true;
    }
    return EventCondition().wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
}

} // namespace

Event::Event(std::string name) : name_(std::move(name)) {}

Event::~Event() = default;

void Event::Set()
{
    {
        std::lock_guard<std::mutex> guard(EventLock());
        signalled_ = true;
    }
    EventCondition().notify_all();
}

void Event::Reset()
{
    std::lock_guard<std::mutex> guard(EventLock());
    signalled_ = false;
}

bool Event::Wait(uint32_t milliseconds)
{
    std::unique_lock<std::mutex> lock(EventLock());
    if (!WaitFor(lock, milliseconds, [this] { return signalled_; }))
        return false;
    signalled_ = false;
    return true;
}

int Event::WaitAny(Event& first, Event& second, uint32_t milliseconds)
{
    std::unique_lock<std::mutex> lock(EventLock());
    if (!WaitFor(lock, milliseconds, [&] { return first.signalled_ || second.signalled_; }))
        return -1;
    if (first.signalled_)
    {
        first.signalled_ = false;
        return 0;
    }
    second.signalled_ = false;
    return 1;
}

} // namespace platform
