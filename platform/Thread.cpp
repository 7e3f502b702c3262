/*
 * Runs one body at a time on a std::thread, with a stop flag the body is expected to poll.
 */
#include "platform/Thread.h"

#include <system_error>

namespace platform
{

namespace
{
std::atomic<uint32_t> g_nextThreadId{1};
}

Thread::~Thread()
{
    RequestStop();
    Join();
}

bool Thread::Start(std::function<void()> body)
{
    // A finished body still counts as joinable, so Join must come before another Start.
    if (thread_.joinable() || !body)
        return false;
    stop_.store(false);
    try
    {
        thread_ = std::thread(std::move(body));
    }
    catch (const std::system_error&)
    {
        return false;
    }
    id_ = g_nextThreadId.fetch_add(1);
    return true;
}

void Thread::Join()
{
    // A thread cannot join itself.
    if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id())
        return;
    thread_.join();
}

} // namespace platform
