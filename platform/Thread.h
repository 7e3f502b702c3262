#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace platform
{

// A worker thread that is stopped by asking: the body polls StopRequested (or is woken by whatever
// it waits on) and returns; Join then waits for it. A thread is never killed.
class Thread
{
public:
    Thread() = default;
    ~Thread(); // asks the thread to stop and joins it
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // False when a thread is already running or cannot be created.
    bool Start(std::function<void()> body);
    void RequestStop() { stop_.store(true); }
    bool StopRequested() const { return stop_.load(); }
    // Waits for the body to return; does nothing when no thread runs or when called from the thread.
    void Join();
    bool IsStarted() const { return thread_.joinable(); }
    uint32_t Id() const { return id_; }

private:
    std::thread thread_;
    std::atomic<bool> stop_{false};
    uint32_t id_ = 0;
};

} // namespace platform
