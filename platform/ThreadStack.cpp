/*
 * Finds the calling thread's stack range through pthread attributes and copies raw bytes from a
 * given address.
 */
#include "platform/ThreadStack.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform
{

bool ThreadStack::Bounds(uintptr_t& low, uintptr_t& high)
{
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0)
        return false;
    void* addr = nullptr;
    size_t size = 0;
    bool ok = pthread_attr_getstack(&attr, &addr, &size) == 0;
    // The attributes hold resources once filled, so they are released before the result is
    // checked.
    pthread_attr_destroy(&attr);
    if (!ok)
        return false;
    low = reinterpret_cast<uintptr_t>(addr);
    high = low + size;
    return true;
}

bool ThreadStack::IsMainThread()
{
    // On Linux the main thread's id equals the process id.
    return static_cast<pid_t>(syscall(SYS_gettid)) == getpid();
}

__attribute__((no_sanitize("address", "undefined"))) void ThreadStack::CopyRaw(void* dest, uintptr_t from,
                                                                               uintptr_t count)
{
    // Volatile forces byte-by-byte reads, so the loop cannot become a memcpy call that sanitizers
    // intercept.
    volatile const unsigned char* src = reinterpret_cast<const unsigned char*>(from);
    unsigned char* out = static_cast<unsigned char*>(dest);
    for (uintptr_t i = 0; i < count; ++i)
        out[i] = src[i];
}

} // namespace platform
