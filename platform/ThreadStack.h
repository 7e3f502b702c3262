#pragma once

#include <cstdint>

namespace platform
{

// Where the calling thread's stack lies, for the crash dump.
class ThreadStack
{
public:
    // Lowest and one-past-highest address of the calling thread's stack.
    static bool Bounds(uintptr_t& low, uintptr_t& high);
    static bool IsMainThread();
    // Copies stack memory without the sanitizers' checks: the dump reads across frames.
    static void CopyRaw(void* dest, uintptr_t from, uintptr_t count);
};

} // namespace platform
