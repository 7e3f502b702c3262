#pragma once

#include <mutex>

namespace platform
{

// A re-entrant lock: the thread that holds it may enter it again.
// Also usable with std::lock_guard / std::unique_lock.
class CriticalSection
{
public:
    void Enter() { mutex_.lock(); }
    bool TryEnter() { return mutex_.try_lock(); }
    void Leave() { mutex_.unlock(); }

    void lock() { Enter(); }
    bool try_lock() { return TryEnter(); }
    void unlock() { Leave(); }

private:
    std::recursive_mutex mutex_;
};

} // namespace platform
