/*
 * Blocks threads on a signal that one of them takes, either on one event or on a choice of two.
 * The flag signalled_, guarded by lock_, is the whole state; the conditions only tell a sleeper to
 * look again. A thread cannot sleep on two conditions, so WaitAny lists one Watcher with both
 * events, and Set wakes it through that list. Waiters of both kinds compete, and one that finds
 * the signal gone goes back to sleep.
 */
#include "platform/Event.h"

#include <algorithm>
#include <chrono>

namespace platform
{

Event::Event(std::string name) : name_(std::move(name)) {}

Event::~Event() = default;

void Event::Set()
{
    std::lock_guard<std::mutex> guard(lock_);
    signalled_ = true;
    // Auto-reset: one waiter takes the signal, so waking one is enough.
    condition_.notify_one();
    for (Watcher* watcher : watchers_)
    {
        // Set still holds lock_ here, so Unwatch cannot finish, and the Watcher on the waiter's
        // stack stays alive until the loop is done.
        std::lock_guard<std::mutex> watcherGuard(watcher->lock);
        watcher->woken = true;
        watcher->condition.notify_one();
    }
}

void Event::Reset()
{
    std::lock_guard<std::mutex> guard(lock_);
    signalled_ = false;
}

bool Event::Wait(uint32_t milliseconds)
{
    std::unique_lock<std::mutex> lock(lock_);
    auto ready = [this] { return signalled_; };
    if (milliseconds == kInfinite)
        condition_.wait(lock, ready);
    else if (!condition_.wait_for(lock, std::chrono::milliseconds(milliseconds), ready))
        return false;
    signalled_ = false;
    return true;
}

bool Event::TryConsume()
{
    std::lock_guard<std::mutex> guard(lock_);
    if (!signalled_)
        return false;
    signalled_ = false;
    return true;
}

void Event::Watch(Watcher* watcher)
{
    std::lock_guard<std::mutex> guard(lock_);
    watchers_.push_back(watcher);
}

void Event::Unwatch(Watcher* watcher)
{
    std::lock_guard<std::mutex> guard(lock_);
    // Takes out every entry of this watcher, also when WaitAny was given the same event twice.
    watchers_.erase(std::remove(watchers_.begin(), watchers_.end(), watcher), watchers_.end());
}

int Event::WaitAny(Event& first, Event& second, uint32_t milliseconds)
{
    // The watcher is registered before the first look, so a Set between a look and the wait
    // leaves it woken and the wait returns at once.
    Watcher watcher;
    first.Watch(&watcher);
    second.Watch(&watcher);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    int result = -1;
    bool expired = false;
    for (;;)
    {
        if (first.TryConsume())
        {
            result = 0;
            break;
        }
        if (second.TryConsume())
        {
            result = 1;
            break;
        }
        // Both events were looked at once more after the time ran out, so a signal that came at
        // the last moment still counts.
        if (expired)
            break;
        std::unique_lock<std::mutex> lock(watcher.lock);
        auto woken = [&watcher] { return watcher.woken; };
        if (milliseconds == kInfinite)
            watcher.condition.wait(lock, woken);
        else
            expired = !watcher.condition.wait_until(lock, deadline, woken);
        watcher.woken = false;
    }
    first.Unwatch(&watcher);
    second.Unwatch(&watcher);
    return result;
}

} // namespace platform
